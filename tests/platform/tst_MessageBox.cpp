// The system's message box on Qt: its buttons, what each answer gives, and the copy key.
#include "KxTestLoop.h"
#include "platform/CMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the box once it runs modally.
void whenShown(const std::function<void(QMessageBox *)> &act)
{
    // The box blocks inside show, so the action is queued beforehand and runs from the box's own
    // event loop. If no message box is modal yet, the function queues itself again until one is.
    // The function object is copied into the timer's lambda, because the caller's temporary is
    // gone by the time it fires.
    QTimer::singleShot(0, [act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box)
            act(box);
        else
            whenShown(act);
    });
}

// Sends a press and a release straight to the target, so the window system's focus plays no part.
// sendEvent delivers before it returns and does not take the event over, which is why events on
// the stack will do.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &up);
}

} // namespace

TEST(MessageBox, EachAnswerGivesTheSystemsResult)
{
    // The closed rows hold the less obvious answers: Escape gives IdOk when OK is the only button,
    // IdCancel beside OK and Cancel, and IdNo beside Yes and No.
    const struct
    {
        const char *row;
        unsigned int style;
        QMessageBox::StandardButton click; // NoButton: the box is closed by Escape
        int result;
        // The whole set is compared, so an extra button fails the row just as a missing one does.
        QMessageBox::StandardButtons buttons;
    } rows[] = {
        { "OK", IMessageBox::Ok, QMessageBox::Ok, IMessageBox::IdOk, QMessageBox::Ok },
        { "OK alone, closed", IMessageBox::Ok, QMessageBox::NoButton, IMessageBox::IdOk,
            QMessageBox::Ok },
        { "Cancel", IMessageBox::OkCancel, QMessageBox::Cancel, IMessageBox::IdCancel,
            QMessageBox::Ok | QMessageBox::Cancel },
        { "OK and Cancel, closed", IMessageBox::OkCancel, QMessageBox::NoButton,
            IMessageBox::IdCancel, QMessageBox::Ok | QMessageBox::Cancel },
        { "Yes", IMessageBox::YesNo, QMessageBox::Yes, IMessageBox::IdYes,
            QMessageBox::Yes | QMessageBox::No },
        { "No", IMessageBox::YesNo, QMessageBox::No, IMessageBox::IdNo,
            QMessageBox::Yes | QMessageBox::No },
        { "Yes and No, closed", IMessageBox::YesNo, QMessageBox::NoButton, IMessageBox::IdNo,
            QMessageBox::Yes | QMessageBox::No },
    };
    CMessageBox messageBox;
    for (const auto &row : rows) {
        QMessageBox::StandardButtons shown;
        // Capturing by reference works here because show returns only after this callback has
        // closed the box, while row and shown are still alive.
        whenShown([&](QMessageBox *box) {
            shown = box->standardButtons();
            if (row.click == QMessageBox::NoButton)
                press(box, Qt::Key_Escape);
            else
                box->button(row.click)->click();
        });
        EXPECT_EQ(
            messageBox.show(nullptr, QStringLiteral("text"), QStringLiteral("title"), row.style),
            row.result)
            << row.row;
        EXPECT_EQ(shown, row.buttons) << row.row;
    }
}

TEST(MessageBox, ShowsItsTitleTextAndIconAndCopiesThem)
{
    CMessageBox messageBox;
    QString title;
    QString text;
    // Starts as a value the test does not expect, so the check fails if the callback never ran.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenShown([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // The copy has to come before the click, since OK closes the box.
        press(box, Qt::Key_C, Qt::ControlModifier);
        box->button(QMessageBox::Ok)->click();
    });
    messageBox.show(nullptr, QStringLiteral("Failed to find language resource!"),
        QStringLiteral("Liftgate"), IMessageBox::Ok | IMessageBox::IconWarning);
    EXPECT_EQ(title, QStringLiteral("Liftgate"));
    EXPECT_EQ(text, QStringLiteral("Failed to find language resource!"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    // The copied text has title, message and buttons in that order, set between four dashed rules,
    // with three blanks after the button's caption.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
        QStringLiteral("---------------------------\nLiftgate\n"
                       "---------------------------\nFailed to find language resource!\n"
                       "---------------------------\nOK   \n"
                       "---------------------------\n"));
}
