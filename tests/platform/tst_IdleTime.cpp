/*
 * Tests CIdleTime, which reports the milliseconds since the last input, and the fake that replaces
 * it behind KxPlatform. Most checks inject a clock the test advances by hand, so they need no
 * sleeping and can expect exact values. The X11 test depends on the machine and skips itself where
 * the display or extension is missing.
 */
#include "KxTestSupport.h"
#include "platform/CIdleTime.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeIdleTime.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>

TEST(IdleTime, CountsFromTheLastInputTheApplicationSees)
{
    std::atomic<qint64> now { 1000 };
    CIdleTime idle(CIdleTime::Mode::ApplicationInput, [&now] { return now.load(); });
    EXPECT_EQ(idle.mode(), CIdleTime::Mode::ApplicationInput);
    // Construction counts as the first input: at clock 1000 the idle time is 0, and at 6000 it is
    // 5000.
    EXPECT_EQ(idle.idleMs(), 0);
    now += 5000;
    EXPECT_EQ(idle.idleMs(), 5000);

    QWidget widget;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // sendEvent delivers before it returns, so no event loop has to run and the widget need not be
    // shown.
    QCoreApplication::sendEvent(&widget, &key);
    EXPECT_EQ(idle.idleMs(), 0);

    now += 300000;
    EXPECT_EQ(idle.idleMs(), 300000);
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
    EXPECT_EQ(idle.idleMs(), 0);

    // Other events are no user input.
    now += 100;
    QEvent paint(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&widget, &paint);
    EXPECT_EQ(idle.idleMs(), 100);
}

TEST(IdleTime, OffscreenFallsBackToApplicationInput)
{
    CIdleTime idle; // the tests run on the offscreen platform
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        EXPECT_EQ(idle.mode(), CIdleTime::Mode::ApplicationInput);
    }
    EXPECT_GE(idle.idleMs(), 0);
}

TEST(IdleTime, X11ScreenSaverCounter)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";
    CIdleTime idle(CIdleTime::Mode::X11);
    // Asking for X11 does not guarantee it; the object may settle on another mode, so the mode is
    // read back before the counter is tested.
    if (idle.mode() != CIdleTime::Mode::X11)
        GTEST_SKIP() << "no screen-saver extension";
    EXPECT_GE(idle.idleMs(), 0);
}

TEST(IdleTime, FakeStandsIn)
{
    auto fake = std::make_shared<FakeIdleTime>(60000);
    KxPlatform::ScopedOverride<IIdleTime> scope(&KxPlatform::setIdleTime, fake);
    EXPECT_EQ(KxPlatform::idleTime()->idleMs(), 60000);
    // The test and KxPlatform share one object, so a change made here shows in the next query.
    fake->advanceMs(1000);
    EXPECT_EQ(KxPlatform::idleTime()->idleMs(), 61000);
    fake->input();
    EXPECT_EQ(KxPlatform::idleTime()->idleMs(), 0);
}

TEST(IdleTime, AStampedInputStartsTheIdleTimeAgain)
{
    std::atomic<qint64> now { 1000 };
    CIdleTime idle(CIdleTime::Mode::ApplicationInput, [&now] { return now.load(); });
    now += 7000;
    ASSERT_EQ(idle.idleMs(), 7000);
    // Resets the count without any Qt event, for input that the application's event handling does
    // not see.
    idle.noteInput();
    EXPECT_EQ(idle.idleMs(), 0);
    now += 250;
    EXPECT_EQ(idle.idleMs(), 250);

    auto fake = std::make_shared<FakeIdleTime>(9000);
    fake->noteInput();
    EXPECT_EQ(fake->idleMs(), 0);
    EXPECT_EQ(fake->notedInputs(), 1);
}
