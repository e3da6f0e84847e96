// The dialog registry: replacing on and off, dialogs that went away by themselves, the close
// button it takes over, and boxes registered in the same second.
#include "KxClientWindows.h"
#include "controls/CKxPushButton.h"
#include "foundation/CDialogManager.h"
#include "foundation/CKxGeneralDialog.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/MainWindowLink.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeWindowFacility.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every test runs with a clock that stands still and with a fake window facility that records
// calls. Dialogs are made bare and handed over to a registry or freed by the test, and
// flushDeletions() makes pending deletions visible to the checks.
class DialogRegistryTest : public kxclienttest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Keys of message boxes without an id are built from this time, so a fixed second forces
        // the collision that would otherwise depend on how fast the test runs.
        CDialogManager::SetTimeSource(
            [] { return QDateTime(QDate(2026, 3, 4), QTime(9, 30, 15)); });
    }
    void TearDown() override
    {
        // The time source is set through a static call and would carry over into later tests if it
        // stayed.
        CDialogManager::SetTimeSource({});
        // A window that a test installed was a local of its body and is already destroyed here, so
        // there is no pointer left to pass.
        KxClient::removeMainWindow(nullptr);
        // Widgets still waiting for deletion go now, while the fake facility of the fixture is in
        // place.
        flushDeletions();
        WindowTest::TearDown();
    }
    // The caller gets a bare pointer. Whoever takes it must free it: a registry, a delete in the
    // test or a unique_ptr.
    static CKxGeneralDialog *dialog()
    {
        return new CKxGeneralDialog(
            KX_SYSTEM_BUTTON_CLOSE, nullptr, 200, 120, QString(), false, 0, 0, 0, true);
    }
    // deleteLater() only posts an event, and no event loop runs between the steps of a test.
    // Sending the DeferredDelete events for all receivers carries the deletions out at once.
    static void flushDeletions()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Must stay declared before facilityScope, whose initializer reads it; members are built in
    // the order of their declaration.
    std::shared_ptr<FakeWindowFacility> facility = std::make_shared<FakeWindowFacility>();
    KxPlatform::ScopedOverride<IWindowFacility> facilityScope { &KxPlatform::setWindowFacility,
        facility };
};

// The id that the fixed clock yields. The day name comes from Qt instead of being written out,
// because its language can depend on the locale; in English it is Wed.
const QString kSameSecond
    = QStringLiteral("2026-03-04 09:30:15 ") + QDate(2026, 3, 4).toString(QStringLiteral("ddd"));

} // namespace

TEST_F(DialogRegistryTest, KeysJoinIdSeparatorAndType)
{
    EXPECT_EQ(CDialogManager::makeKey(QStringLiteral("bob"), 14), QStringLiteral("bob@_@_14"));
    // An empty id still leaves the separator, so the key is never just the type.
    EXPECT_EQ(CDialogManager::makeKey(QString(), 0), QStringLiteral("@_@_0"));
}

TEST_F(DialogRegistryTest, TheSameKeyReplacesOrBringsTheOpenOneForward)
{
    for (const bool replace : { true, false }) {
        SCOPED_TRACE(replace ? "replacing on" : "replacing off");
        // The fake serves both passes. Without clearing it, calls from the first pass would spoil
        // the count of one expected below.
        facility->clear();
        CDialogManager registry(replace);
        // A QPointer turns null when its widget is destroyed, so the test can ask which dialog is
        // gone without touching freed memory.
        QPointer<CKxGeneralDialog> first = dialog();
        QPointer<CKxGeneralDialog> second = dialog();
        EXPECT_TRUE(registry.addDialog(QStringLiteral("bob"), 13, first, true));
        EXPECT_TRUE(first->isVisible());
        const bool added = registry.addDialog(QStringLiteral("bob"), 13, second, true);
        // Whichever dialog loses may have its deletion merely posted, so the pointers are checked
        // after this.
        flushDeletions();
        const QString key = CDialogManager::makeKey(QStringLiteral("bob"), 13);
        if (replace) {
            EXPECT_TRUE(added);
            EXPECT_TRUE(first.isNull());
            ASSERT_FALSE(second.isNull());
            EXPECT_TRUE(second->isVisible());
            EXPECT_EQ(registry.dialogOf(key), second.data());
        } else {
            // The open card comes forward; the new one is never shown and goes.
            EXPECT_FALSE(added);
            ASSERT_FALSE(first.isNull());
            EXPECT_TRUE(first->isVisible());
            EXPECT_TRUE(second.isNull());
            EXPECT_EQ(registry.dialogOf(key), first.data());
            ASSERT_EQ(facility->count(QStringLiteral("bringToFront")), 1);
            // The recorded window must be that of the first dialog, not that of the refused one.
            EXPECT_EQ(facility->calls().last().window, first->windowHandle());
        }
        // With either setting one key holds one entry.
        EXPECT_EQ(registry.count(), 1);
    }
}

TEST_F(DialogRegistryTest, ADialogThatWentByItselfIsOnlyForgotten)
{
    CDialogManager registry;
    CKxGeneralDialog *gone = dialog();
    ASSERT_TRUE(registry.addDialog(QStringLiteral("x"), 1, gone, false));
    // Kept as a value to look up by. It dangles after the delete, so nothing may dereference it.
    QWidget *stale = gone;
    delete gone;
    // Its entry is still there, recognised as gone by its window; the pointer is not touched.
    EXPECT_TRUE(registry.contains(CDialogManager::makeKey(QStringLiteral("x"), 1)));
    EXPECT_EQ(registry.dialogOf(CDialogManager::makeKey(QStringLiteral("x"), 1)), nullptr);
    // The return value is the number of entries dropped: one now, and zero for the same pointer
    // below, once the entry is gone.
    EXPECT_EQ(registry.removeDialog(stale), 1);
    EXPECT_EQ(registry.count(), 0);
    EXPECT_EQ(registry.removeDialog(stale), 0);

    // A new dialog under the key of one that is gone takes its place, also with replacing off.
    CDialogManager keeping(false);
    CKxGeneralDialog *old = dialog();
    keeping.addDialog(QStringLiteral("y"), 2, old, false);
    delete old;
    QPointer<CKxGeneralDialog> fresh = dialog();
    // With replacing off an open dialog would win and this would return false; a dead entry does
    // not count as open.
    EXPECT_TRUE(keeping.addDialog(QStringLiteral("y"), 2, fresh, true));
    flushDeletions();
    ASSERT_FALSE(fresh.isNull());
    EXPECT_TRUE(fresh->isVisible());
}

TEST_F(DialogRegistryTest, TheCloseButtonClosesAndDeletesAlsoAHideOnCloseDialog)
{
    // Alone, the close button of a hide-on-close dialog only hides it.
    std::unique_ptr<CKxGeneralDialog> alone(dialog());
    alone->SetHideOnClose(true);
    alone->show();
    alone->GetCloseButton()->click();
    EXPECT_FALSE(alone->isVisible());
    flushDeletions();
    EXPECT_NE(alone.get(), nullptr);

    CDialogManager registry;
    QPointer<CKxGeneralDialog> held = dialog();
    held->SetHideOnClose(true);
    registry.addDialog(QStringLiteral("card"), 13, held, true);
    // The entry goes with the click itself, which is why the count is checked before the flush.
    // The widget is checked after it, since its deletion may be posted.
    held->GetCloseButton()->click();
    EXPECT_EQ(registry.count(), 0);
    flushDeletions();
    EXPECT_TRUE(held.isNull());
}

TEST_F(DialogRegistryTest, ClosingByKeyAndAllAtOnce)
{
    CDialogManager registry;
    QPointer<CKxGeneralDialog> a = dialog();
    QPointer<CKxGeneralDialog> b = dialog();
    QPointer<CKxGeneralDialog> c = dialog();
    // The first two share type 1 and differ by id, so closing one by key must leave the other. The
    // third is registered without being shown.
    registry.addDialog(QStringLiteral("a"), 1, a, true);
    registry.addDialog(QStringLiteral("b"), 1, b, true);
    registry.addDialog(QStringLiteral("c"), 2, c, false);
    // A key that is not held changes nothing: of three entries, this call and the next leave two.
    registry.closeDialog(QStringLiteral("nobody"), 1);
    registry.closeDialog(QStringLiteral("a"), 1);
    EXPECT_EQ(registry.count(), 2);
    flushDeletions();
    EXPECT_TRUE(a.isNull());
    {
        CDialogManager *owner = &registry;
        owner->closeAllDialogs();
    }
    EXPECT_EQ(registry.count(), 0);
    flushDeletions();
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(c.isNull());

    // Its end closes what it still holds.
    QPointer<CKxGeneralDialog> d = dialog();
    {
        // The inner scope runs the destructor before the flush, so deletions it posts are carried
        // out in time for the check.
        CDialogManager passing;
        passing.addDialog(QStringLiteral("d"), 1, d, true);
    }
    flushDeletions();
    EXPECT_TRUE(d.isNull());
}

TEST_F(DialogRegistryTest, BoxesOfOneSecondAreAllRecordedWhateverTheFlag)
{
    for (const bool replace : { true, false }) {
        SCOPED_TRACE(replace ? "replacing on" : "replacing off");
        CDialogManager registry(replace);
        QPointer<CKxGeneralDialog> first = dialog();
        QPointer<CKxGeneralDialog> second = dialog();
        QPointer<CKxGeneralDialog> third = dialog();
        // An empty id makes the registry take the time text instead, and boxes are filed under
        // type 14. The expected key is therefore the date, time and day name followed by @_@_14.
        const QString base = CDialogManager::makeKey(kSameSecond, 14);
        EXPECT_EQ(registry.registerMessageBox(first, QString()), base);
        // The first box keeps the plain key. Later ones get a number behind the type, starting at
        // 2, so a key stays unique within the registry.
        EXPECT_EQ(registry.registerMessageBox(second, QString()), base + QStringLiteral("#2"));
        EXPECT_EQ(registry.registerMessageBox(third, QString()), base + QStringLiteral("#3"));
        // A null box gets an empty key and no entry, as the count of three below confirms.
        EXPECT_EQ(registry.registerMessageBox(nullptr, QString()), QString());
        flushDeletions();
        // None was closed, deleted or shown.
        ASSERT_FALSE(first.isNull());
        ASSERT_FALSE(second.isNull());
        ASSERT_FALSE(third.isNull());
        EXPECT_FALSE(first->isVisible() || second->isVisible() || third->isVisible());
        EXPECT_EQ(registry.count(), 3);
        // A given id takes the place of the time. The dialog made here is left to the registry,
        // which closes it when it ends with this pass.
        EXPECT_EQ(registry.registerMessageBox(dialog(), QStringLiteral("bob")),
            QStringLiteral("bob@_@_14"));
    }
}

TEST_F(DialogRegistryTest, ABoxAndANoticeOfOneSecondInTheMainWindowsRegistry)
{
    // The main window's first registry does not replace: two boxes of one second used to share
    // a key there, and the second was deleted before it ran.
    CDialogManager registry(false);
    QWidget mainWindow;
    KxClient::installMainWindow(&mainWindow, { &registry });
    // Boxes are answered with 10, the value that both calls below must return.
    kxclienttest::BoxAnswers answers(10);
    int inner = -1;
    int keysWhileBoth = 0;
    // Runs while a box is open, with that box already in answers.seen. For the question the size
    // is 1, so a notice is opened from inside it and this function is entered again. There the
    // size is 2, and the registry is counted while both boxes are open.
    answers.onBox([&](CKxMessageBox *) {
        if (answers.seen.size() == 1) {
            inner = KxClient::showNotice(QStringLiteral("and a notice"));
        } else {
            keysWhileBoth = registry.count();
        }
    });
    EXPECT_EQ(ShowMessageBox(QString(), QStringLiteral("a question"), &mainWindow,
                  KX_MESSAGEBOX_YESNO, 0, 344, 178),
        10);
    EXPECT_EQ(inner, 10);
    // Two entries at the same moment show that the notice got a key of its own, although both
    // boxes fall in the same second and replacing is off.
    EXPECT_EQ(keysWhileBoth, 2);
    ASSERT_EQ(answers.seen.size(), 2);
    EXPECT_EQ(answers.seen.at(1).text, QStringLiteral("and a notice"));
    // Both entries must be gone once the two calls have returned.
    EXPECT_EQ(registry.count(), 0);
}

TEST_F(DialogRegistryTest, ARegisteredNoticeShowsAtTheCornerAndHidesItself)
{
    // The interval is static. It is shortened here so that the wait below ends soon, and set to
    // 2000 at the end so that later tests do not inherit the short one.
    CKxMessageBoxEx::SetNoticeInterval(1);
    CDialogManager registry;
    QPointer<CKxMessageBoxEx> notice
        = new CKxMessageBoxEx(QString(), QStringLiteral("added"), nullptr, 0, 0, 344, 178, false);
    notice->SetAutoHide(true);
    registry.addDialog(QStringLiteral("f-1"), 12, notice, true);
    ASSERT_FALSE(notice.isNull());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->IsHideTimerRunning());
    // The notice hides by a timer, so the condition has to be polled.
    EXPECT_TRUE(kxtest::waitUntil([&] { return !notice->isVisible(); }));
    // Hiding by itself leaves the result at 0, as nobody pressed a button.
    EXPECT_EQ(notice->result(), 0);
    CKxMessageBoxEx::SetNoticeInterval(2000);
}
