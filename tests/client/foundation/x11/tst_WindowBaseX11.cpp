// The general dialog on an X server of its own, at the UI factor of its screen: the system
// buttons by the bits asked for, maximising into the work area, the keys, the saved place, the
// tool tips in a new language, pinning, the painted frame and the skin changes.
#include "KxClientWindows.h"
#include "KxGrab.h"
#include "KxX11Input.h"
#include "controls/CKXFrame.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "foundation/CDialogManager.h"
#include "foundation/CKxGeneralDialog.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/KxWindows.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "platform/CWindowFacility.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeWindowFacility.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives general dialogs on a real X server and checks what a user or the rest of the client would
// notice: geometry, buttons, keys, stored positions, texts and painted pixels. Tests usually build
// a dialog with make(), put it on screen with showAt(), which returns after exposure, and then act
// on it by clicks, keys or calls. What the X server or a queue completes later is polled with
// waitUntil, while results due within the call are read at once. Signing in, the language and the
// skin colour are shared state, so the order of steps within a test matters.
class WindowBaseX11 : public kxclienttest::WindowTest
{
protected:
    // The bits in buttons add up: 1 is close, 2 maximise, 4 minimise and 8 pin, so 9 gives pin and
    // close. Width and height are passed on unscaled; a test that wants them at the screen's
    // factor applies f() itself.
    std::unique_ptr<CKxGeneralDialog> make(int buttons, bool painted = false, int header = 0,
        int footer = 0, int width = 400, int height = 300)
    {
        return std::make_unique<CKxGeneralDialog>(
            buttons, nullptr, width, height, QString(), painted, header, footer, 0, true);
    }
    // A failed ASSERT returns from this helper, not from the test that called it.
    static void showAt(CKxGeneralDialog &dialog, QPoint at)
    {
        dialog.move(at);
        dialog.show();
        ASSERT_TRUE(kxtest::waitUntil([&] { return dialog.windowHandle()->isExposed(); }));
    }
    // Found by object name; the result is null if the dialog has no such child.
    static CKXFrame *titleFrame(CKxGeneralDialog &dialog)
    {
        return dialog.findChild<CKXFrame *>(QStringLiteral("dialogtitleframe"));
    }
    QString suffix() const { return QString::number(f.factor()); }
};

} // namespace

TEST_F(WindowBaseX11, SystemButtonsByTheBitsAskedFor)
{
    struct Row
    {
        const char *name;
        int buttons;
        bool pin, min, max, close;
    };
    const Row rows[] = {
        { "none", 0, false, false, false, false },
        { "close", 1, false, false, false, true },
        { "minimise and close", 5, false, true, false, true },
        { "minimise, maximise and close", 7, false, true, true, true },
        { "all four", 15, true, true, true, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto dialog = make(row.buttons);
        showAt(*dialog, QPoint(100, 100));
        // The three arrays share one order, so index i means the same button in each of them. A
        // getter returns null for a button that was not asked for.
        const CKxPushButton *buttons[] = { dialog->GetPinButton(), dialog->GetMinButton(),
            dialog->GetMaxButton(), dialog->GetCloseButton() };
        const bool wanted[] = { row.pin, row.min, row.max, row.close };
        const char *tips[] = { "Keep on top", "Minimize", "Maximize", "Close" };
        // Starts below any valid position so that the first button present passes. Absent ones are
        // skipped without touching it: for 5, close is compared with minimise.
        int lastX = -1;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(buttons[i] != nullptr, wanted[i]) << i;
            if (!buttons[i])
                continue;
            EXPECT_EQ(buttons[i]->size(), QSize(f(30), f(30))) << i;
            EXPECT_EQ(buttons[i]->toolTip(), QString::fromLatin1(tips[i])) << i;
            // Pin, minimise, maximise, close from left to right, at the right end.
            EXPECT_GT(buttons[i]->x(), lastX) << i;
            lastX = buttons[i]->x();
        }
        // Only a window with a maximise button maximises on a double click of its title.
        QTest::mouseDClick(titleFrame(*dialog), Qt::LeftButton, {}, QPoint(f(60), f(15)));
        // The double click maximises in the rows with bit 2 (7 and 15) and must do nothing in the
        // others.
        EXPECT_EQ(dialog->IsMaximizedWindow(), row.max);
        // The logo is the first label among the children. value(0) gives null for an empty list,
        // which the assertion then reports instead of a crash.
        const QLabel *logo = dialog->findChildren<CKxLabel *>().value(0);
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->size(), QSize(f(21), f(20)));
    }
}

TEST_F(WindowBaseX11, MaximisingFillsTheWorkAreaAndMoreAndComesBack)
{
    auto dialog = make(7);
    showAt(*dialog, QPoint(120, 80));
    // Taken after exposure, so the restored window is compared with the geometry it really had.
    const QRect normal = dialog->geometry();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    dialog->GetMaxButton()->click();
    EXPECT_TRUE(dialog->IsMaximizedWindow());
    // Each edge goes f(5) beyond the work area. At a factor of 1, a work area of 1000 by 700 at
    // (0, 0) gives a window of 1010 by 710 at (-5, -5).
    EXPECT_EQ(dialog->geometry(), work.adjusted(-f(5), -f(5), f(5), f(5)));
    EXPECT_EQ(dialog->GetMaxButton()->toolTip(), QStringLiteral("Restore"));
    EXPECT_TRUE(dialog->GetMaxButton()->styleSheet().contains(QStringLiteral("restorebutton.png")));
    dialog->GetMaxButton()->click();
    EXPECT_FALSE(dialog->IsMaximizedWindow());
    // Polled, because the X server may confirm the old geometry only after the click has returned.
    EXPECT_TRUE(kxtest::waitUntil([&] { return dialog->geometry() == normal; }))
        << dialog->geometry().x() << "," << dialog->geometry().y();
    EXPECT_EQ(dialog->GetMaxButton()->toolTip(), QStringLiteral("Maximize"));
    EXPECT_TRUE(dialog->GetMaxButton()->styleSheet().contains(QStringLiteral("maximumbutton.png")));
}

TEST_F(WindowBaseX11, ReturnIsSwallowedAndEscapeRejects)
{
    auto dialog = make(1);
    auto *ok = new QPushButton(QStringLiteral("OK"), dialog.get());
    // In a plain QDialog, Return and Enter click the default button. With one present, a click
    // count of zero shows that the dialog swallowed the keys.
    ok->setDefault(true);
    dialog->SetContentWidget(ok, false, false);
    QSignalSpy clicked(ok, &QPushButton::clicked);
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    showAt(*dialog, QPoint(100, 100));
    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter })
        QTest::keyClick(dialog.get(), key);
    EXPECT_EQ(clicked.size(), 0);
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(rejected.size(), 1);
    EXPECT_FALSE(dialog->isVisible());
    // 0 is QDialog::Rejected.
    EXPECT_EQ(dialog->result(), 0);

    // The close button rejects too, or hides a window that hides on close.
    auto hiding = make(1);
    hiding->SetHideOnClose(true);
    QSignalSpy hidingRejected(hiding.get(), &QDialog::rejected);
    showAt(*hiding, QPoint(100, 100));
    hiding->GetCloseButton()->click();
    EXPECT_FALSE(hiding->isVisible());
    // Hiding on close bypasses reject(), so listeners to rejected() hear nothing.
    EXPECT_EQ(hidingRejected.size(), 0);
}

TEST_F(WindowBaseX11, ThePlaceIsSavedOnlyUnderAKeyWhileSignedIn)
{
    // Fetched once, before anyone signs in, and read in each row, so the test relies on signing in
    // keeping the same settings object.
    CUserSettings *settings = CIMModels::GetInstance()->getUserAccount()->getUserSettings();
    struct Row
    {
        const char *name;
        const char *key;
        bool signedIn;
        bool saved;
    };
    // The row without a sign-in has to be first, since nothing signs out between the rows.
    const Row rows[] = {
        { "a key, nobody signed in", "chat_a", false, false },
        { "no key, signed in", "", true, false },
        { "a key, signed in", "main", true, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.signedIn)
            signIn();
        auto dialog = make(1);
        // Set before the window is shown, so the move and resize that follow already fall under
        // the key.
        dialog->SetPositionKey(QString::fromLatin1(row.key));
        showAt(*dialog, QPoint(200, 150));
        dialog->move(260, 170);
        dialog->resize(420, 320);
        ASSERT_TRUE(
            kxtest::waitUntil([&] { return dialog->geometry().size() == QSize(420, 320); }));
        // A key with nothing stored yields an invalid rectangle, which is how the rows that must
        // not save are recognised.
        const QRect saved = settings->getChatWindowPosition(QString::fromLatin1(row.key));
        if (row.saved) {
            EXPECT_EQ(saved, dialog->geometry());
        } else {
            EXPECT_FALSE(saved.isValid());
        }
    }
}

TEST_F(WindowBaseX11, ANewLanguageRetranslatesTheToolTipsOfEveryWindow)
{
    auto first = make(15);
    auto second = make(5);
    showAt(*first, QPoint(50, 50));
    showAt(*second, QPoint(500, 50));
    // Establishes the English text first, so the later checks prove a change and not a start in
    // the new language.
    ASSERT_EQ(first->GetCloseButton()->toolTip(), QStringLiteral("Close"));
    Localizer::GetInstance()->SetLanguage(Localizer::SimplifiedChinese);
    ASSERT_TRUE(Localizer::GetInstance()->ReloadTranslate());
    // Waits for the window created last; the other tips are then read without a further wait.
    EXPECT_TRUE(kxtest::waitUntil(
        [&] { return second->GetMinButton()->toolTip() == QString::fromUtf8("最小化"); }));
    EXPECT_EQ(first->GetPinButton()->toolTip(), QString::fromUtf8("置顶"));
    EXPECT_EQ(first->GetMaxButton()->toolTip(), QString::fromUtf8("最大化"));
    EXPECT_EQ(first->GetCloseButton()->toolTip(), QString::fromUtf8("关闭"));
    EXPECT_EQ(second->GetCloseButton()->toolTip(), QString::fromUtf8("关闭"));
}

TEST_F(WindowBaseX11, PinningKeepsThePlace)
{
    auto fake = std::make_shared<FakeWindowFacility>();
    {
        // Replaces the window facility until the end of this block. The dialog is declared after
        // it and so is destroyed first, while the fake is still in place; the second half of the
        // test then runs without it.
        KxPlatform::ScopedOverride<IWindowFacility> scope(&KxPlatform::setWindowFacility, fake);
        auto dialog = make(9);
        showAt(*dialog, QPoint(300, 200));
        const QRect place = dialog->windowHandle()->geometry();
        dialog->GetPinButton()->click();
        EXPECT_TRUE(dialog->IsTopMost());
        // Must hold before last() is used below, which needs a list that is not empty.
        ASSERT_EQ(fake->count(QStringLiteral("setTopMost")), 1);
        EXPECT_TRUE(fake->calls().last().on);
        EXPECT_EQ(fake->calls().last().window, dialog->windowHandle());
        EXPECT_EQ(dialog->GetPinButton()->toolTip(), QStringLiteral("Do not keep on top"));
        dialog->GetPinButton()->click();
        EXPECT_FALSE(dialog->IsTopMost());
        EXPECT_FALSE(fake->calls().last().on);
        // The recorded call carries the window's geometry, so unpinning must not have shifted it
        // from the place noted before the first click.
        EXPECT_EQ(fake->calls().last().geometry, place);
        EXPECT_EQ(dialog->GetPinButton()->toolTip(), QStringLiteral("Keep on top"));
    }
    // On the real desktop: the hint, the same native window in the same place.
    auto dialog = make(9);
    showAt(*dialog, QPoint(300, 200));
    // Noted before pinning. Changing the flags through QWidget::setWindowFlags hides a window and
    // may give it a new native one; the same id and a visible window afterwards rule that out.
    const WId id = dialog->winId();
    const QRect place = dialog->geometry();
    dialog->GetPinButton()->click();
    EXPECT_TRUE(dialog->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    kxtest::X11Input server;
    ASSERT_TRUE(server.isValid());
    // Asks the X server and not Qt, whose own idea of the geometry could differ from what is on
    // the screen.
    EXPECT_TRUE(kxtest::waitUntil([&] { return server.windowGeometry(id) == place; }));
    EXPECT_EQ(dialog->winId(), id);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(WindowBaseX11, ThePaintedFrameAtTheScreensFactor)
{
    signIn(QStringLiteral("#2F9AF5"));
    auto dialog = make(1, true, f(30), f(35), f(344), f(178));
    showAt(*dialog, QPoint(100, 100));
    // The margin is the difference of two scaled values, not f(4), because rounding can make the
    // two differ. At a factor of 1 it is 4: in a window of 344 by 178 the header is at y 4, the
    // content at y 34 with a height of 105, and the footer at y 139 with a height of 35.
    const int m = f(8) - f(4);
    const int w = dialog->width();
    const int h = dialog->height();
    EXPECT_EQ(dialog->GetInnerRect(), QRect(m, m, w - 2 * m, h - 2 * m));
    EXPECT_EQ(dialog->GetHeaderRect(), QRect(m, m, w - 2 * m, f(30)));
    EXPECT_EQ(dialog->GetFooterRect(), QRect(m, h - m - f(35), w - 2 * m, f(35)));
    EXPECT_EQ(dialog->GetContentRect(), QRect(m, m + f(30), w - 2 * m, h - 2 * m - f(30) - f(35)));
    const QImage picture
        = kxtest::grabToFile(dialog.get(), QStringLiteral("painted-frame-") + suffix());
    ASSERT_FALSE(picture.isNull());
    const QColor skin(0x2F, 0x9A, 0xF5);
    const auto at = [&](int x, int y) { return QColor(picture.pixel(x, y)); };
    // Under the title: the header band shows the skin colour; the content is white; the
    // footer is white of alpha 241 over the skin.
    EXPECT_EQ(at(w / 3, m + f(30) - 2), skin);
    EXPECT_EQ(at(w / 2, m + f(30) + 4), QColor(Qt::white));
    // Each channel is (skin * 14 + 255 * 241) / 255, where 14 is 255 - 241. Red 47 gives 243 and
    // green 154 gives 249. Blue is not compared.
    const QColor footer(
        (skin.red() * 14 + 255 * 241) / 255, (skin.green() * 14 + 255 * 241) / 255, 255);
    const QColor shown = at(w / 2, h - m - f(35) / 2);
    // One step of difference is allowed, as painting may round the blend differently from the
    // integer division above.
    EXPECT_LE(qAbs(shown.red() - footer.red()), 1);
    EXPECT_LE(qAbs(shown.green() - footer.green()), 1);
    // Outside the body: the shadow, never the body's colours.
    EXPECT_LT(qAlpha(picture.pixel(0, h / 2)), 128);

    dialog->SetBackgroundColor(QColor(250, 240, 200));
    // Grabbed anew, since the earlier picture still shows the white content.
    EXPECT_EQ(QColor(dialog->grab().toImage().pixel(w / 2, m + f(30) + 4)), QColor(250, 240, 200));
    dialog->SetHeaderHeight(f(60));
    EXPECT_EQ(dialog->GetHeaderRect().height(), f(60));
    // With maximised margins the shadow border goes: the inner rectangle is the whole window and
    // the header starts at its corner, keeping the height just set.
    dialog->SetMaximizedMargins(true);
    EXPECT_EQ(dialog->GetInnerRect(), QRect(0, 0, w, h));
    EXPECT_EQ(dialog->GetHeaderRect(), QRect(0, 0, w, f(60)));
}

TEST_F(WindowBaseX11, TheWindowIsKnownFromItsFirstResizeAndTakesSkinChanges)
{
    // Shortens the interval of the skin-change queue so the test need not wait long. The setting
    // is static and outlives this test, so the last line sets it to 100.
    CUIEventInstance::setQueueInterval(5);
    signIn(QStringLiteral("#2F9AF5"));
    // Created but not shown: it has no window id, and the skin change below must pass it by.
    auto never = make(1, true, f(30));
    EXPECT_EQ(never->GetWindowId(), WId(0));
    auto first = make(1, true, f(30));
    auto second = make(1, true, f(30));
    showAt(*first, QPoint(50, 50));
    showAt(*second, QPoint(500, 50));
    EXPECT_EQ(first->GetWindowId(), first->winId());
    EXPECT_TRUE(IsWindow(first->GetWindowId()));

    // The colour is changed before the announcement, so the windows find the new one when their
    // turn comes.
    setSkinColor(QStringLiteral("#F0BC59"));
    CUIEventInstance::GetInstance()->postSkinChanged();
    // Counted before the event loop runs again: one entry for each of the two shown windows, none
    // for the third.
    EXPECT_EQ(CUIEventInstance::GetInstance()->pendingCount(), 2);
    // The windows are handled from a queue, so their colours are read only once it has run empty.
    ASSERT_TRUE(kxtest::waitUntil([] { return !CUIEventInstance::GetInstance()->isDraining(); }));
    for (CKxGeneralDialog *dialog : { first.get(), second.get() }) {
        EXPECT_EQ(dialog->GetSkinColor(), QColor(0xF0, 0xBC, 0x59));
        const int m = f(8) - f(4);
        // Two pixels below the top of the header and a third of the way across, where the band
        // shows the plain skin colour.
        EXPECT_EQ(QColor(dialog->grab().toImage().pixel(dialog->width() / 3, m + 2)),
            QColor(0xF0, 0xBC, 0x59));
        // A light skin: the title dark.
        EXPECT_TRUE(dialog->findChildren<CKxLabel *>().value(1)->styleSheet().contains(
            QStringLiteral("color:#303030;")));
    }
    // The window never shown took nothing.
    EXPECT_FALSE(never->GetSkinColor() == QColor(0xF0, 0xBC, 0x59));
    CUIEventInstance::setQueueInterval(100);
}

TEST_F(WindowBaseX11, TheRegistryKnowsADialogWhoseNativeWindowWasMadeAgain)
{
    // A box turned into a notice after it was recorded leaves its parent and becomes a tool-tip
    // window: its native window is made again, under an id the X server may or may not hand
    // out anew. It is still open and must still be closed and deleted by its key.
    CDialogManager registry;
    // A QPointer, because the registry is to delete the box: it turns null by itself and the test
    // can see the deletion.
    QPointer<CKxMessageBoxEx> held
        = new CKxMessageBoxEx(QString(), QStringLiteral("Saved"), nullptr, 0, 0, 344, 178, false);
    // Registered before SetAutoHide() and ShowBox(), so the entry exists before the native window
    // is made again. The returned key is what the lookup uses from here on.
    const QString key = registry.registerMessageBox(held, QStringLiteral("bob"));
    held->SetAutoHide(true);
    held->ShowBox();
    ASSERT_TRUE(kxtest::waitUntil([&] { return held->windowHandle()->isExposed(); }));
    // The key must still lead to the same object, whatever window id it has by now.
    EXPECT_EQ(registry.dialogOf(key), held.data());

    registry.closeAllDialogs();
    // The box is deleted through a deferred event, so it may still exist when closeAllDialogs()
    // returns; this line carries the deletion out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(held.isNull());
}
