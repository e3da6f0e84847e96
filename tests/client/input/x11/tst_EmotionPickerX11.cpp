// The expression picker on a real display, at the UI factor of the screen, over a core signed
// in to the local server: opened above the expression button of a window with an input, it
// shows the emoji and the favourites group; a chosen emoji lands in the input and reaches
// another signed-in core (a kx-testpeer) as its character; a picture added to a new group shows
// on its page and manage mode deletes it. Each grab is checked by its pixels.
#include "KxClientCoreTest.h"
#include "KxGrab.h"
#include "KxTestPeerProcess.h"
#include "LocalImServer.h"
#include "ScreenProbes.h"
#include "controls/CKXEmotionLabel.h"
#include "controls/CKxControls.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "input/CKXChatEdit.h"
#include "input/CKXEMotionPanel.h"
#include "input/CKXEMotionTab.h"
#include "input/CKXEmotionToolbar.h"
#include "input/CKXGroupSelectDlg.h"
#include "input/CKxFaceCreategroupDlg.h"
#include "input/CKxPanelObject.h"
#include "input/CustomExpressions.h"
#include "input/EmojiText.h"
#include "input/IKXEmotionToolbar.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/hub/CIMModels.h"
#include "session/messages/CMessageObj.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A conversation window as the chat window opens the picker: above its expression button,
// arrow down, and closing it once a choice is in the input.
class ExpressionWindow : public QWidget, public IKXEmotionToolbar
{
public:
    explicit ExpressionWindow(double factor)
        : m_factor(factor)
    {
        auto *layout = new QVBoxLayout(this);
        edit = new CKXChatEdit(false, QStringLiteral("bob"));
        button = new QPushButton(QStringLiteral(":-)"));
        button->setFixedSize(int(30 * factor), int(30 * factor));
        layout->addWidget(button, 0, Qt::AlignLeft);
        layout->addWidget(edit);
        connect(button, &QPushButton::clicked, this, [this] { openPicker(); });
    }
    void openPicker()
    {
        CKXEmotionToolbar *picker = CKXEmotionToolbar::GetInstance();
        picker->SetListener(this);
        picker->SetArrowDirect(POPUP_ARROW_BOTTOM);
        picker->SetArrowOffset(-9);
        picker->ShowPopup(false, QPointF(button->mapToGlobal(QPoint(button->width() / 2, 0))));
    }
    void InsertEmotion(const QString &url) override
    {
        edit->InsertImage(url, int(24 * m_factor), int(24 * m_factor), false, -1);
        CKXEmotionToolbar::GetInstance()->hide();
    }
    void InsertExpression(const QString &url) override
    {
        expressions << url;
        CKXEmotionToolbar::GetInstance()->hide();
    }
    void SetEmotionButtonChecked(bool checked) override { shown = checked; }

    // The input's text with every emoji picture as its character, as it is sent.
    QString sendText() const
    {
        QString text;
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.charFormat().isImageFormat()) {
                    text += fragment.text();
                    continue;
                }
                const QString name = fragment.charFormat().toImageFormat().name();
                const QString code
                    = CKXEmotionToolbar::GetEmotionCode(QUrl::fromLocalFile(name).toString());
                text += emojiCodeToText(code);
            }
        return text;
    }

    CKXChatEdit *edit = nullptr;
    QPushButton *button = nullptr;
    QStringList expressions;
    bool shown = false;

private:
    double m_factor;
};

class EmotionPickerX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        m_screen = std::make_unique<inputscreen::ScreenFactor>();
        m_factor = m_screen->factor();
        // The library's font size, which the painted frames' titles take, as the client's.
        m_previousFontSize = CKxControls::getFontSize();
        CKxControls::setFontSize(KxClient::skinStyle()->getFontSize());
        startClient(kxclienttest::kTeamFixture, "alice", "alice-pass");
        if (HasFatalFailure())
            return;
        // The texts a user reads, from the client's translations.
        hub()->SetLocalizer(nullptr);
        CKXEMotionPanel::setDrainInterval(0);
    }
    void TearDown() override
    {
        window.reset();
        CKXEmotionToolbar::Release();
        CKXEMotionPanel::setDrainInterval(100);
        if (bob) {
            EXPECT_TRUE(bob->quit(20000)) << bob->errors().toStdString();
        }
        CKxMsgSender::Release();
        kxclienttest::ClientCoreTest::TearDown();
        m_screen.reset();
        CKxControls::setFontSize(m_previousFontSize);
    }
    int scaled(int n) const { return int(n * m_factor); }
    int m_previousFontSize = 12;
    bool startBob()
    {
        bob = std::make_unique<kxtest::TestPeer>();
        kxtest::TestPeer::Options o;
        o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
        o.imPort = servers->imServer()->port();
        o.httpsPort = servers->httpServer()->httpsPort();
        o.user = QStringLiteral("bob");
        o.password = QStringLiteral("bob-pass");
        o.root = bobRoot.path();
        o.caFile = s_ca->caPath();
        if (!bob->start(o))
            return false;
        return bob->waitForEvent(50, 20000).value("code").toInt(-1) == 0;
    }
    static bool loaded(CKXEMotionPanel *page)
    {
        return kxtest::waitUntil(
            [page] { return !page->isLoaderRunning() && page->queuedCells() == 0; }, 60000);
    }
    // Where a widget lies inside the picker.
    static QRect inPicker(QWidget *widget)
    {
        return QRect(widget->mapTo(CKXEmotionToolbar::GetInstance(), QPoint(0, 0)), widget->size());
    }

    std::unique_ptr<inputscreen::ScreenFactor> m_screen;
    double m_factor = 1.0;
    std::unique_ptr<ExpressionWindow> window;
    kxtest::TempDataRoot bobRoot;
    kxtest::TempDataRoot files;
    std::unique_ptr<kxtest::TestPeer> bob;
};

using KX_PICKER_SUITE = EmotionPickerX11;

} // namespace

TEST_F(KX_PICKER_SUITE, ThePickerOverAWindowOfTheUser)
{
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startBob()) << bob->errors().toStdString();
    const QString favourite = getCustomExpressionRoot() + QStringLiteral("/Favorites/wave.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(favourite).absolutePath()));
    ASSERT_TRUE(kxclienttest::solidImage(QSize(50, 40), qRgb(40, 170, 90)).save(favourite));

    window = std::make_unique<ExpressionWindow>(m_factor);
    window->resize(scaled(420), scaled(200));
    window->move(scaled(300), scaled(500));
    window->show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return window->isVisible(); }));
    QTest::mouseClick(window->button, Qt::LeftButton);
    CKXEmotionToolbar *picker = CKXEmotionToolbar::GetInstance();
    ASSERT_TRUE(kxtest::waitUntil([&] { return picker->isVisible(); }));
    EXPECT_TRUE(window->shown);

    // Above the button, centred on it, the arrow pointing at it.
    const QPoint top = window->button->mapToGlobal(QPoint(window->button->width() / 2, 0));
    EXPECT_EQ(picker->size(), QSize(scaled(489), scaled(296)));
    EXPECT_EQ(picker->pos(), QPoint(top.x() - picker->width() / 2, top.y() - picker->height()));
    ASSERT_NE(picker->arrowFrame(), nullptr);
    const QRect arrow = inPicker(picker->arrowFrame());
    EXPECT_LE(qAbs(picker->mapToGlobal(arrow.center()).x() - top.x()), 1);

    CKXEMotionPanel *emoji = picker->page(0);
    ASSERT_TRUE(loaded(emoji));
    // Everything lies inside the bubble's frame: the title, the page and the tab row. The
    // page's frame gets less than the page's fixed height; it shows at least five rows of the
    // scrolling grid above the tab row.
    const QRect inside
        = inPicker(picker->contentFrame()).adjusted(scaled(4), scaled(4), -scaled(4), -scaled(4));
    const QRect title = inPicker(picker->pageFrame(0)->titleLabel());
    const QRect page = inPicker(emoji);
    const QRect pageArea = inPicker(picker->pageFrame(0));
    const QRect tabs = inPicker(picker->tabBar()->tabFrame());
    EXPECT_TRUE(inside.contains(title)) << title.y() << " in " << inside.y();
    EXPECT_TRUE(inside.contains(tabs)) << tabs.bottom() << " in " << inside.bottom();
    EXPECT_GT(page.top(), title.bottom());
    EXPECT_LT(pageArea.bottom(), tabs.top());
    EXPECT_GE(pageArea.bottom() - page.top(), 5 * scaled(32));
    QApplication::processEvents();
    const QImage grab = kxtest::grabToFile(picker, QStringLiteral("emotion-picker"));
    ASSERT_EQ(grab.size(), picker->size());

    // The first cells show their emoji pictures.
    for (int column = 0; column < 3; ++column) {
        auto *label = emoji->cellWidget(0, column)->findChild<CKXEmotionLabel *>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->size(), QSize(scaled(24), scaled(24)));
        QString why;
        EXPECT_TRUE(inputscreen::showsPicture(
            grab, inPicker(label), QImage(emoji->fileList().at(column)), &why))
            << column << ": " << why.toStdString();
    }
    // The tab row in the light skin colour, the favourites tab with its star and the arrow's
    // tip in the frame colour below the content.
    CKXEMotionTab *bar = picker->tabBar();
    const QRect row = inPicker(bar->tabFrame());
    EXPECT_EQ(grab.pixelColor(row.right() - scaled(60), row.center().y()).rgb(),
        CSkinStyle::getLightSkinColor().rgb());
    const QRect favouriteTab = inPicker(bar->button(5));
    int yellow = 0;
    for (int y = favouriteTab.top(); y <= favouriteTab.bottom(); ++y)
        for (int x = favouriteTab.left(); x <= favouriteTab.right(); ++x) {
            const QColor c = grab.pixelColor(x, y);
            yellow += c.red() > 200 && c.green() > 150 && c.blue() < 140;
        }
    EXPECT_GT(yellow, scaled(10) * scaled(10) / 2);
    EXPECT_GT(qAlpha(grab.pixel(arrow.center().x(), arrow.bottom() - 2)), 200);
    EXPECT_EQ(qAlpha(grab.pixel(arrow.left(), arrow.bottom() - 1)), 0);

    // A chosen emoji lands in the input as its picture and goes to bob as its character.
    QWidget *first = emoji->cellWidget(0, 0);
    QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, first->rect().center());
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(window->shown);
    const QString code = CKXEmotionToolbar::GetEmotionCode(
        QUrl::fromLocalFile(emoji->fileList().first()).toString());
    ASSERT_FALSE(code.isEmpty());
    const QString character = emojiCodeToText(code);
    ASSERT_EQ(window->sendText(), character);
    QString localId;
    auto *text = new CMessageTextObj();
    text->setText(window->sendText().toStdString());
    CKxMsgSender::GetInstance()->SendMessage(
        QStringLiteral("bob"), localId, { text }, QStringLiteral("p2p"), true, nullptr);
    const QJsonObject got = bob->waitFor(
        [](const QJsonObject &line) {
            return line.value("event").toInt() == 700
                && line.value("from").toString() == QStringLiteral("alice");
        },
        20000);
    ASSERT_FALSE(got.isEmpty()) << bob->errors().toStdString();
    EXPECT_TRUE(got.value("body").toString().contains(character))
        << got.value("body").toString().toStdString();

    // A picture added to a new group shows on its page at once.
    window->openPicker();
    ASSERT_TRUE(kxtest::waitUntil([&] { return picker->isVisible(); }));
    const QString picture = files.filePath(QStringLiteral("badge.png"));
    ASSERT_TRUE(kxclienttest::solidImage(QSize(40, 40), qRgb(220, 40, 140)).save(picture));
    picker->AddCustomExpression(picture);
    CKXGroupSelectDlg *chooser = picker->groupChooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(kxtest::waitUntil([&] { return chooser->isVisible(); }));
    QApplication::processEvents();
    const QImage chosen = kxtest::grabToFile(chooser, QStringLiteral("group-chooser"));
    // The painted frame's title band in the skin colour, the picture in its preview, the
    // skin-coloured OK button beside the white-framed Cancel, all inside the window.
    const QColor skin = chooser->GetSkinColor();
    const auto pixel = [](const QImage &grab, QWidget *window, QWidget *child, QPoint at) {
        return grab.pixelColor(child->mapTo(window, at)).rgb();
    };
    EXPECT_EQ(chosen.size(), QSize(scaled(344), scaled(178)));
    const QRect header = chooser->GetHeaderRect();
    EXPECT_EQ(chosen.pixelColor(header.center().x() + scaled(60), header.top() + scaled(4)).rgb(),
        skin.rgb());
    QWidget *preview = chooser->preview();
    EXPECT_EQ(pixel(chosen, chooser, preview, preview->rect().center()), qRgb(220, 40, 140));
    QWidget *ok = chooser->okButton();
    EXPECT_EQ(pixel(chosen, chooser, ok, QPoint(scaled(6), ok->height() / 2)), skin.rgb());
    QWidget *cancel = chooser->cancelButton();
    EXPECT_NE(pixel(chosen, chooser, cancel, QPoint(scaled(6), cancel->height() / 2)), skin.rgb());
    EXPECT_TRUE(chooser->rect().contains(QRect(cancel->mapTo(chooser, QPoint()), cancel->size())));
    chooser->newGroupButton()->click();
    CKxFaceCreategroupDlg *ask = chooser->newGroupDialog();
    ASSERT_NE(ask, nullptr);
    QTest::keyClicks(ask->nameEdit(), QStringLiteral("Team"));
    QApplication::processEvents();
    const QImage asked = kxtest::grabToFile(ask, QStringLiteral("new-group"));
    // The name field's grey frame across the window, the OK button below it.
    EXPECT_EQ(asked.size(), QSize(scaled(344), scaled(178)));
    QWidget *name = ask->nameEdit();
    EXPECT_EQ(pixel(asked, ask, name, QPoint(name->width() / 2, 0)), qRgb(167, 179, 195));
    EXPECT_GT(ask->okButton()->mapTo(ask, QPoint()).y(), name->mapTo(ask, QPoint()).y());
    EXPECT_EQ(pixel(asked, ask, ask->okButton(), QPoint(4, 12)), skin.rgb());
    ask->okButton()->click();
    chooser->okButton()->click();
    ASSERT_TRUE(kxtest::waitUntil([&] { return picker->isVisible(); }));
    const int key = picker->currentKey();
    ASSERT_EQ(key, 6);
    CKXEMotionPanel *team = picker->page(key);
    ASSERT_TRUE(loaded(team));
    ASSERT_NE(team->cellWidget(0, 0), nullptr);
    QApplication::processEvents();
    const QImage added = kxtest::grabToFile(picker, QStringLiteral("new-group-page"));
    auto *badge = team->cellWidget(0, 0)->findChild<CKXEmotionLabel *>();
    ASSERT_NE(badge, nullptr);
    const QRect badgeRect = inPicker(badge);
    EXPECT_EQ(badgeRect.size(), QSize(40, 40)) << "never enlarged";
    EXPECT_EQ(added.pixelColor(badgeRect.center()).rgb(), qRgb(220, 40, 140));

    // Manage mode deletes it.
    picker->SLOT_ManagerExpression();
    CKxPanelObject *frame = picker->pageFrame(key);
    ASSERT_TRUE(frame->isInManageMode());
    QWidget *cell = team->cellWidget(0, 0);
    QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
    EXPECT_TRUE(window->expressions.isEmpty()) << "a click in manage mode chooses nothing";
    ASSERT_EQ(team->selectedItems().size(), 1);
    QApplication::processEvents();
    kxtest::grabToFile(picker, QStringLiteral("manage-mode"));
    const QString stored = team->fileList().first();
    frame->deleteButton()->click();
    EXPECT_FALSE(QFileInfo::exists(stored));
    ASSERT_TRUE(loaded(team));
    EXPECT_EQ(team->rowCount(), 0);
}
