// The message boxes on an X server of their own: their results, the Y and N keys, the notice at
// the corner of the work area that hides itself, one box of ShowMessageBox at a time, and their
// look at the screen's factor.
#include "KxClientWindows.h"
#include "KxGrab.h"
#include "KxX11Input.h"
#include "controls/CKxLabel.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CUIPushButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

class MessageBoxesX11 : public kxclienttest::WindowTest
{
protected:
    // The interval is static and applies to later boxes as well, so the short one used by the
    // notice test must not remain.
    void TearDown() override
    {
        CKxMessageBoxEx::SetNoticeInterval(2000);
        WindowTest::TearDown();
    }
    // Returns only when the box is over, so a test first sets up a BoxAnswers that answers it or
    // acts on it.
    int box(int buttons) const
    {
        return ShowMessageBox(QStringLiteral("Question"), QStringLiteral("Go on?"), nullptr,
            buttons, 0, f(344), f(178));
    }
    // Gives the box the keyboard as a click on it would, and waits until it has it.
    static bool focus(CKxMessageBox *shown, kxtest::X11Input &server)
    {
        // The tapped keys go through the X server to whichever window has its focus, so both Qt
        // and the server are told. Neither takes effect at once, hence the wait.
        shown->activateWindow();
        server.focus(shown->winId());
        return kxtest::waitUntil([shown] { return shown->isActiveWindow(); });
    }
};

} // namespace

TEST_F(MessageBoxesX11, ResultsByTheAnswer)
{
    struct Row
    {
        const char *name;
        int buttons;
        int answer;
        // 10 stands for OK and Yes, 11 for No, 12 for Cancel and 0 for closing without an answer.
        int result;
    };
    const Row rows[] = {
        { "OK", 0, 10, 10 },
        { "Yes", KX_MESSAGEBOX_YESNO, 10, 10 },
        { "No", KX_MESSAGEBOX_YESNO, 11, 11 },
        { "Cancel", KX_MESSAGEBOX_YESNO, 12, 12 },
        { "the close button of an OK box", 0, 0, 0 },
        { "the close button of a Yes/No box", KX_MESSAGEBOX_YESNO, 0, 0 },
    };
    for (const Row &row : rows) {
        // Built anew for each row, so that seen starts empty and the count of 1 belongs to this
        // box.
        kxclienttest::BoxAnswers answers(row.answer);
        EXPECT_EQ(box(row.buttons), row.result) << row.name;
        // Must hold before first() is read below, which needs a non-empty list.
        ASSERT_EQ(answers.seen.size(), 1) << row.name;
        EXPECT_EQ(answers.seen.first().yesNo, row.buttons != 0) << row.name;
        EXPECT_FALSE(IsMessageBoxShowing());
    }
}

TEST_F(MessageBoxesX11, ButtonsKeysAndEscapeAsTheUserPressesThem)
{
    kxtest::X11Input server;
    ASSERT_TRUE(server.isValid());
    struct Row
    {
        const char *name;
        int buttons;
        // Runs on the shown box while ShowMessageBox has not yet returned.
        std::function<void(CKxMessageBox *)> press;
        int result;
    };
    // Makes a press function for one key. The symbol is copied because the parameter is gone when
    // the box appears, whereas the server lives as long as the test.
    const auto key = [&server](unsigned long sym) {
        return [&server, sym](CKxMessageBox *shown) {
            ASSERT_TRUE(focus(shown, server));
            server.tapKey(sym);
        };
    };
    const Row rows[] = {
        { "the Y key", KX_MESSAGEBOX_YESNO, key(XK_y), 10 },
        { "the N key", KX_MESSAGEBOX_YESNO, key(XK_n), 11 },
        { "Escape", KX_MESSAGEBOX_YESNO, key(XK_Escape), 0 },
        { "a click on No", KX_MESSAGEBOX_YESNO,
            [](CKxMessageBox *shown) { QTest::mouseClick(shown->GetNoButton(), Qt::LeftButton); },
            11 },
    };
    for (const Row &row : rows) {
        // Here the result has to come from the row's own key or click. Escape gives 0, like the
        // close button, and not the 12 of Cancel.
        kxclienttest::BoxAnswers answers(-1);
        answers.onBox(row.press);
        EXPECT_EQ(box(row.buttons), row.result) << row.name;
    }
}

TEST_F(MessageBoxesX11, OneBoxOfShowMessageBoxAtATime)
{
    kxclienttest::BoxAnswers answers(10);
    // Starts at a value no box returns, so the 0 expected below proves that the inner call was
    // made and came back.
    int second = -1;
    answers.onBox([&](CKxMessageBox *) {
        // Only the first box tries to open another. Without the condition, the box shown at the
        // end would nest a call as well.
        if (answers.seen.size() == 1)
            second = box(0);
    });
    EXPECT_EQ(box(KX_MESSAGEBOX_YESNO), 10);
    // The inner call comes back with 0 and shows no box, so seen stays at 1.
    EXPECT_EQ(second, 0);
    EXPECT_EQ(answers.seen.size(), 1);
    // Once the first is over, the next one shows again.
    EXPECT_EQ(box(0), 10);
    EXPECT_EQ(answers.seen.size(), 2);
}

TEST_F(MessageBoxesX11, ANoticeAtTheCornerHidesItselfAlsoAfterShowingAgain)
{
    CKxMessageBoxEx::SetNoticeInterval(30);
    // The title is left empty on purpose: the box must then show "Notice".
    CKxMessageBoxEx notice(QString(), QStringLiteral("Added to your favourites"), nullptr, 0, 0,
        f(344), f(178), false);
    notice.SetAutoHide(true);
    EXPECT_TRUE(notice.IsButtonsHidden());
    // The mask removes the window hints, so only the type of the window is compared.
    EXPECT_EQ(notice.windowFlags() & Qt::WindowType_Mask, Qt::ToolTip);
    EXPECT_EQ(notice.GetTitleText(), QStringLiteral("Notice"));
    // The available geometry leaves out panels and docks, so the notice is expected beside them,
    // not over them.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The second round shows that the hide timer is armed again by each showing and not just by
    // the first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        notice.ShowBox();
        ASSERT_TRUE(notice.isVisible());
        EXPECT_TRUE(notice.IsHideTimerRunning());
        EXPECT_EQ(notice.frameGeometry().bottomRight(), work.bottomRight());
        EXPECT_FALSE(notice.GetOkButton()->isVisible());
        if (round == 0) {
            // The factor is part of the file name, so pictures taken at different factors do not
            // replace one another.
            EXPECT_FALSE(
                kxtest::grabToFile(&notice, QStringLiteral("notice-%1").arg(f.factor())).isNull());
        }
        EXPECT_TRUE(kxtest::waitUntil([&] { return !notice.isVisible(); }));
        EXPECT_FALSE(notice.IsHideTimerRunning());
        EXPECT_EQ(notice.result(), 0);
    }
    // Shown again before it hid: the time starts again from the second showing.
    CKxMessageBoxEx::SetNoticeInterval(2000);
    // This showing starts with the long time of 2000. The next one must restart the timer with 30
    // while the box is still visible, and not wait for the old time to end.
    notice.ShowBox();
    CKxMessageBoxEx::SetNoticeInterval(30);
    notice.ShowBox();
    EXPECT_TRUE(kxtest::waitUntil([&] { return !notice.isVisible(); }));
}

TEST_F(MessageBoxesX11, AYesNoBoxOnTheDefaultSkinAtTheScreensFactor)
{
    kxclienttest::BoxAnswers answers(-1);
    QImage picture;
    // Filled in while the box is on the screen, since its widgets can no longer be asked once
    // ShowMessageBox has returned.
    QRect icon, text, yes, no;
    int footerTop = 0;
    answers.onBox([&](CKxMessageBox *shown) {
        // Before the window is exposed there is nothing drawn to grab.
        ASSERT_TRUE(kxtest::waitUntil([shown] { return shown->windowHandle()->isExposed(); }));
        picture = kxtest::grabToFile(shown, QStringLiteral("yes-no-box-%1").arg(f.factor()));
        // Maps a widget's corner to the box whatever its depth among the children, so the
        // rectangles can be compared with each other and with pixels of the picture.
        const auto inBox
            = [shown](QWidget *w) { return QRect(w->mapTo(shown, QPoint(0, 0)), w->size()); };
        icon = inBox(shown->GetIconLabel());
        text = inBox(shown->GetTextLabel());
        yes = inBox(shown->GetOkButton());
        no = inBox(shown->GetNoButton());
        footerTop = shown->GetFooterRect().top();
        EXPECT_EQ(shown->GetOkButton()->text(), QStringLiteral("Yes"));
        EXPECT_EQ(shown->GetNoButton()->text(), QStringLiteral("No"));
        EXPECT_TRUE(shown->GetTextLabel()->wordWrap());
        // Comes last because it ends the box; the measurements above need it alive.
        shown->Answer(10);
    });
    EXPECT_EQ(ShowMessageBox(QString(), QStringLiteral("Remove this contact from the list?"),
                  nullptr, KX_MESSAGEBOX_YESNO, 0, f(344), f(178)),
        10);
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(answers.seen.first().title, QStringLiteral("Notice"));
    EXPECT_EQ(answers.seen.first().size, QSize(f(344), f(178)));
    ASSERT_FALSE(picture.isNull());

    // Layout, relative to the box: 40 x 40 icon, 69 x 24 buttons 6 apart and 20 from the right
    // of the content, inside the footer band.
    EXPECT_EQ(icon.size(), QSize(f(40), f(40)));
    EXPECT_EQ(yes.size(), QSize(f(69), f(24)));
    EXPECT_EQ(no.size(), yes.size());
    // 69 wide and 6 apart makes a step of 75, scaled as one number, as the sum of two rounded
    // parts could be a pixel off.
    EXPECT_EQ(no.left() - yes.left(), f(75));
    EXPECT_EQ(yes.top(), no.top());
    EXPECT_GE(yes.top(), footerTop);
    EXPECT_LT(icon.right(), text.left());
    EXPECT_LT(text.bottom(), yes.top());
    const QColor skin(0x2F, 0x9A, 0xF5);
    // At factor 1 this is 8 - 4 = 4, so the next line reads the pixel at 100, 7, near the top of
    // the box, where the skin colour is expected.
    const int m = f(8) - f(4);
    EXPECT_EQ(QColor(picture.pixel(f(100), m + f(3))), skin);
    // Type 2 buttons: white with a blue-grey border.
    EXPECT_EQ(QColor(picture.pixel(yes.left() + f(8), yes.center().y())), QColor(Qt::white));
}
