// The login form, the main window and a chat window in each of the four languages, at factor
// 1.0: no raw key on screen, and no one-line text wider than the widget that shows it.
#include "ChatWindowX11.h"
#include "KxGrab.h"
#include "foundation/Localizer.h"
#include "shell/CHiddenWindow.h"
#include "shell/CTransparentDialog.h"
#include "shell/FormLogin.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTextDocument>

namespace {

using namespace kxchattest;

// Pairs a text with the description of the widget it came from. A check looks at the text alone;
// the description lets a failure message name the widget.
struct Shown
{
    QString where;
    QString text;
};

// Gives the class name, plus '#' and the object name when there is one: a QLabel named "title"
// gives "QLabel#title", an unnamed one just "QLabel".
QString describe(const QWidget *widget)
{
    const QString name = widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className())
        + (name.isEmpty() ? QString() : QLatin1Char('#') + name);
}

// Every text a visible widget of the window shows or offers: its title, labels, buttons,
// placeholders and tips.
QList<Shown> shownTexts(QWidget *window)
{
    QList<Shown> texts { { describe(window) + QStringLiteral(" title"), window->windowTitle() } };
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // isVisibleTo asks whether the widget would show if the window did, so the widgets of a
        // hidden page are left out even when the window is on screen.
        if (!widget->isVisibleTo(window))
            continue;
        const QString where = describe(widget);
        texts.append({ where + QStringLiteral(" tip"), widget->toolTip() });
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts.append({ where, label->text() });
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts.append({ where, button->text() });
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            texts.append({ where + QStringLiteral(" placeholder"), edit->placeholderText() });
    }
    return texts;
}

QStringList rawKeys(QWidget *window)
{
    QStringList found;
    for (const Shown &shown : shownTexts(window)) {
        // Looks for the prefix anywhere in the text, so a key inside a longer sentence is caught
        // too. Empty texts, such as a missing tip, can't match and need no check of their own.
        if (shown.text.contains(QLatin1String("IDS_")))
            found << shown.where + QStringLiteral(": ") + shown.text;
    }
    return found;
}

// One-line plain labels and text buttons whose text does not fit their width. Rich text and
// wrapped labels lay themselves out; a text the code elided already fits.
QStringList clippedTexts(QWidget *window)
{
    QStringList found;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisibleTo(window) || widget->width() <= 0)
            continue;
        QString text;
        int room = 0;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->wordWrap() || Qt::mightBeRichText(label->text()))
                continue;
            text = label->text();
            room = label->contentsRect().width() - 2 * label->margin() - label->indent();
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            text = button->text();
            // An icon takes its width away from the text. The icon test is needed because
            // iconSize() has a default value even for a button without an icon.
            room = button->width() - (button->icon().isNull() ? 0 : button->iconSize().width());
        }
        // A mnemonic mark is not drawn as a character, so "&Send" is measured as "Send".
        text.remove(QLatin1Char('&'));
        if (text.isEmpty() || text.contains(QLatin1Char('\n')))
            continue;
        // A text exactly as wide as its room passes: 58 px in 58 fits, 59 px in 58 is reported.
        const int wide = widget->fontMetrics().horizontalAdvance(text);
        if (wide > room)
            found << QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                         .arg(describe(widget), text)
                         .arg(wide)
                         .arg(room);
    }
    return found;
}

// Joins the faults into one message, so a single run lists them all. EXPECT rather than ASSERT
// lets the other windows and languages still be checked.
void expectNone(const QStringList &faults)
{
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
}

struct Language
{
    int index;
    const char *code;
    const char *send; // the chat window's send button, read back
};

// The four send texts all differ, so a window still in the previous round's language fails the
// button check. They are UTF-8, hence fromUtf8 where they are compared.
const Language kLanguages[] = {
    { Localizer::English, "enu", "Send" },
    { Localizer::SimplifiedChinese, "chs", "发送" },
    { Localizer::TraditionalChinese, "cht", "傳送" },
    { Localizer::Japanese, "ja", "送信" },
};

class KX_CHAT_SUITE(Languages) : public ChatWindowX11
{
};

} // namespace

TEST_F(KX_CHAT_SUITE(Languages), EveryWindowFamilyShowsItsLanguage)
{
    for (const Language &language : kLanguages) {
        SCOPED_TRACE(language.code);
        Localizer::GetInstance()->SetLanguage(language.index);
        // Comes before any window is built, because the windows below are expected to come up in
        // the new language. If the reload fails, the later checks would mean nothing, so the test
        // stops.
        ASSERT_TRUE(Localizer::GetInstance()->ReloadTranslate());

        // The login form.
        auto hidden = std::make_unique<CHiddenWindow>();
        CTransparentDialog *login = hidden->loginForm()->loginDialog();
        ASSERT_TRUE(exposed(login));
        expectNone(rawKeys(login));
        expectNone(clippedTexts(login));
        kxtest::grabToFile(login, QStringLiteral("language-login-%1").arg(language.code));
        hidden.reset();

        // The main window and a person's chat window, made anew in the language.
        main.reset();
        MainDialogIntervals intervals;
        // 86400000 is a day in milliseconds, so none of the three intervals runs out during the
        // test.
        intervals.userStatus = intervals.presenceCard = intervals.chatCheck = 86400000;
        main = std::make_unique<CMainDialog>(nullptr, std::make_shared<ChatFactory>(), intervals);
        main->show();
        ASSERT_TRUE(exposed(main.get()));
        expectNone(rawKeys(main.get()));
        expectNone(clippedTexts(main.get()));
        kxtest::grabToFile(main.get(), QStringLiteral("language-main-%1").arg(language.code));

        CChatDialog *chat = open(QStringLiteral("bob"), 0);
        ASSERT_NE(chat, nullptr);
        ASSERT_TRUE(exposed(chat));
        expectNone(rawKeys(chat));
        expectNone(clippedTexts(chat));
        // Collects the texts of all the chat window's buttons, hidden ones included; contains()
        // then wants one that equals the send text exactly.
        QStringList buttons;
        for (QAbstractButton *button : chat->findChildren<QAbstractButton *>())
            buttons << button->text();
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(language.send))) << qPrintable(buttons.join('|'));
        kxtest::grabToFile(chat, QStringLiteral("language-chat-%1").arg(language.code));
        chat->close();
        // Runs pending deferred deletes now, since the loop does not return to an event loop
        // before the next round replaces the main window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
