// The windows stamp the user's keyboard and mouse input into the idle source the idle sign-out
// reads; there is no clock of their own.
#include "KxClientWindows.h"
#include "foundation/CKxGeneralDialog.h"
#include "foundation/MainWindowLink.h"
#include "platform/CIdleTime.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeIdleTime.h"

#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Gives the tests a real, shown dialog from which input sent to its native window can be followed.
class InputStampingTest : public kxclienttest::WindowTest
{
protected:
    std::unique_ptr<CKxGeneralDialog> shownDialog()
    {
        auto dialog = std::make_unique<CKxGeneralDialog>(
            KX_SYSTEM_BUTTON_CLOSE, nullptr, 300, 200, QString(), true, 30, 0, 0, true);
        field = new QLineEdit(dialog.get());
        dialog->SetContentWidget(field, true, false);
        dialog->show();
        // The native window exists only once the dialog is shown, and input goes to that window,
        // so the tests wait here until it is exposed.
        EXPECT_TRUE(kxtest::waitUntil([&] { return dialog->windowHandle()->isExposed(); }));
        return dialog;
    }
    QLineEdit *field = nullptr;
};

} // namespace

TEST_F(InputStampingTest, KeysAndMouseOfAWindowReachTheIdleSource)
{
    auto idle = std::make_shared<FakeIdleTime>(90000);
    // Installed before the dialog is built and declared above it, so the dialog is destroyed while
    // the fake is still in place.
    KxPlatform::ScopedOverride<IIdleTime> scope(&KxPlatform::setIdleTime, idle);
    auto dialog = shownDialog();
    QWindow *window = dialog->windowHandle();
    ASSERT_NE(dialog->GetWindowId(), WId(0));

    struct Row
    {
        const char *name;
        // Run only inside the loop, so the lambda may refer to locals of the test.
        std::function<void()> input;
        // The events it brings at least (a click may bring the move to its place as well).
        int stamps;
    };
    const Row rows[] = {
        { "a key pressed and released", [&] { QTest::keyClick(window, Qt::Key_A); }, 2 },
        { "the mouse moved", [&] { QTest::mouseMove(window, QPoint(40, 50)); }, 1 },
        { "a click", [&] { QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(40, 60)); }, 2 },
        { "a repaint is no input", [&] { dialog->repaint(); }, 0 },
    };
    for (const Row &row : rows) {
        // An input row leaves the idle time at 0, so it is put back to 90000 for each row. The
        // fake's count runs on, so only its difference belongs to the row.
        idle->setIdleMs(90000);
        const int before = idle->notedInputs();
        row.input();
        const int stamps = idle->notedInputs() - before;
        if (row.stamps)
            EXPECT_GE(stamps, row.stamps) << row.name;
        else
            EXPECT_EQ(stamps, 0) << row.name;
        EXPECT_EQ(idle->idleMs(), row.stamps ? 0 : 90000) << row.name;
    }
}

TEST_F(InputStampingTest, TheStampIsTheApplicationInputClock)
{
    // The clock is captured by reference, so it must outlive the idle source. The source counts
    // from its creation at 5000: at 125000 it reports 120000. The stamp moves the start to 125000,
    // and at 126500 the idle time is 1500.
    std::atomic<qint64> now { 5000 };
    auto idle = std::make_shared<CIdleTime>(
        CIdleTime::Mode::ApplicationInput, [&now] { return now.load(); });
    KxPlatform::ScopedOverride<IIdleTime> scope(&KxPlatform::setIdleTime, idle);
    now += 120000;
    ASSERT_EQ(KxPlatform::idleTime()->idleMs(), 120000);
    KxClient::updateLastActiveTime();
    EXPECT_EQ(KxPlatform::idleTime()->idleMs(), 0);
    now += 1500;
    EXPECT_EQ(KxPlatform::idleTime()->idleMs(), 1500);
}
