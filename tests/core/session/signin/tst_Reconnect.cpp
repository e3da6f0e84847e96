// Losing the connection, reconnecting after the delay, and closing the session while idle.
#include "SigninFixture.h"

#include <QSet>

using namespace signintest;

// Follows one loss from the event to the new login. With the delay of 1000 ms used here, a loss at
// time 0 is due at 1000; at 1000 the ticks do nothing, at 1001 the connect starts. The comparison
// with the due time is exact, so the clock may move only through advanceMs.
TEST_F(SigninTest, DroppedConnectionGivesReasonTwoAndReconnectsAfterTheDelay)
{
    loginAlice();
    server->dropAll();
    ASSERT_TRUE(waitDisconnects(1));
    EXPECT_EQ(events->disconnects.first().getDisconnectType(), EVENT_DISCONNECT_LOST);
    EXPECT_TRUE(events->disconnects.first().getIsReconnecting());
    ASSERT_TRUE(waitStatus(IM_SESSION_NONE));
    ASSERT_TRUE(dispatcher->isReconnectScheduled());
    EXPECT_EQ(dispatcher->getReconnectDueTime() - CKxClock::monotonicMs(), 1000);

    clock.advanceMs(1000); // due, not yet past
    EXPECT_TRUE(ticksStartNoConnection());
    clock.advanceMs(1);
    ASSERT_TRUE(waitLogins(2));
    const CIMLoginResultEvent &again = events->logins.last();
    EXPECT_EQ(again.getErrorCode(), 0);
    EXPECT_TRUE(again.getIsReconnecting()); // every later automatic login says so
    EXPECT_EQ(server->acceptedCount(), 2);
    // The successful login does not set the count back to 0; the one reconnect made stays visible.
    // A Login by the user does start from 0, as LoginAgainOnAConnectionLeftOpenSignsIn shows.
    EXPECT_EQ(dispatcher->getReconnectTries(), 1);
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGGED_IN);
    EXPECT_FALSE(dispatcher->isReconnectScheduled());
}

TEST_F(SigninTest, ReconnectDelayIsFiveToThirtyFourWholeSeconds)
{
    // Puts the default range back in place of the fixed 1000 ms that the other tests see, since
    // the drawing of the delay is the subject here.
    dispatcher->setReconnectDelayRange(
        CIMCommandHandler::DEFAULT_RECONNECT_MIN_MS, CIMCommandHandler::DEFAULT_RECONNECT_MAX_MS);
    loginAlice();
    // Offline, a reconnect that falls due draws a new delay without connecting. That gives 40
    // draws from a single loss, and the count of tries is still 0 at the end.
    network->setAlive(false); // each due time then only moves on
    server->dropAll();
    ASSERT_TRUE(waitDisconnects(1));
    QSet<qint64> seen;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(kxtest::waitUntil([&] { return dispatcher->isReconnectScheduled(); }));
        const qint64 delay = dispatcher->getReconnectDueTime() - CKxClock::monotonicMs();
        EXPECT_GE(delay, 5000);
        EXPECT_LE(delay, 34000);
        EXPECT_EQ(delay % 1000, 0);
        seen.insert(delay);
        const qint64 due = dispatcher->getReconnectDueTime();
        clock.advanceMs(delay + 1);
        // The due time is sure to change: with a delay of 7000 drawn at time 0 the clock goes to
        // 7001, and the next due time is at least 12001. Waiting for the change keeps the loop
        // from measuring the same draw twice.
        ASSERT_TRUE(kxtest::waitUntil([&] { return dispatcher->getReconnectDueTime() != due; }));
    }
    // Whole seconds from 5 to 34 are 30 possible values. More than 5 different ones in 40 draws is
    // a weak demand on purpose, so that chance does not make the test fail.
    EXPECT_GT(seen.size(), 5); // drawn, not fixed
    EXPECT_EQ(dispatcher->getReconnectTries(), 0);
}

// A reconnect that falls due without a network is put off and not counted, so being offline for
// long uses up none of the tries. With the loss at time 0, the due time 1000 is passed at 1001 and
// moves to 2001. Once online, the second step to 2002 passes that one and connects.
TEST_F(SigninTest, OfflineReconnectOnlyMovesTheDueTime)
{
    loginAlice();
    network->setAlive(false);
    server->dropAll();
    ASSERT_TRUE(waitDisconnects(1));
    const qint64 firstDue = dispatcher->getReconnectDueTime();
    clock.advanceMs(1001);
    ASSERT_TRUE(kxtest::waitUntil([&] { return dispatcher->getReconnectDueTime() > firstDue; }));
    EXPECT_TRUE(dispatcher->isReconnectScheduled());
    EXPECT_EQ(dispatcher->getReconnectTries(), 0);
    EXPECT_TRUE(ticksStartNoConnection());
    EXPECT_TRUE(events->logins.size() == 1);

    network->setAlive(true);
    clock.advanceMs(1001);
    ASSERT_TRUE(waitLogins(2));
    EXPECT_TRUE(events->logins.last().getIsReconnecting());
    EXPECT_EQ(dispatcher->getReconnectTries(), 1);
}

TEST_F(SigninTest, ForceReconnectConnectsAtOnceWhenOnline)
{
    loginAlice();
    server->dropAll();
    ASSERT_TRUE(waitDisconnects(1));
    ASSERT_TRUE(waitStatus(IM_SESSION_NONE));
    // Offline first: even a forced reconnect must start nothing. The status is read right after
    // the call and the ticks are checked as well, in case the connect was only put off.
    network->setAlive(false);
    connector->forceReConnect();
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_NONE);
    EXPECT_TRUE(ticksStartNoConnection());

    network->setAlive(true);
    connector->forceReConnect();
    // Already IM_SESSION_CONNECTING when the call returns, so the connect is started by
    // forceReConnect itself and not by a later tick. The result still counts as a reconnect, since
    // getIsReconnecting() is true.
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_CONNECTING);
    ASSERT_TRUE(waitLogins(2)); // without moving the clock
    EXPECT_EQ(events->logins.last().getErrorCode(), 0);
    EXPECT_TRUE(events->logins.last().getIsReconnecting());
}

TEST_F(SigninTest, IdleUserClosesTheSessionUntilHeIsBack)
{
    loginAlice();
    CIMModels::GetInstance()->getUserAccount()->getUserSettings()->setAutoLogoutWhenIdle(true);
    idle->setIdleMs(CIMCommandHandler::DEFAULT_IDLE_LIMIT_MS); // not more than the limit
    runTicks();
    EXPECT_FALSE(dispatcher->isIdleClosed());
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGGED_IN);

    // One millisecond over the limit is enough. The event is of the same type as for a dropped
    // connection; only isIdleClosed() tells the two apart.
    idle->advanceMs(1);
    ASSERT_TRUE(waitDisconnects(1));
    EXPECT_EQ(events->disconnects.first().getDisconnectType(), EVENT_DISCONNECT_LOST);
    EXPECT_TRUE(dispatcher->isIdleClosed());
    ASSERT_TRUE(kxtest::waitUntil([&] { return !server->lastConnection()->isOpen(); }));

    // The delay passes while he is away: nothing happens.
    clock.advanceMs(5000);
    EXPECT_TRUE(ticksStartNoConnection());
    EXPECT_TRUE(dispatcher->isReconnectScheduled());

    // The reconnect is long overdue and was held back by the idle state alone. Input lifts that,
    // so the login follows without moving the clock.
    idle->input();
    ASSERT_TRUE(waitLogins(2));
    EXPECT_EQ(events->logins.last().getErrorCode(), 0);
    EXPECT_TRUE(events->logins.last().getIsReconnecting());
    EXPECT_FALSE(dispatcher->isIdleClosed());
}

TEST_F(SigninTest, LockedWorkstationClosesTheSessionUntilUnlocked)
{
    loginAlice();
    CIMModels::GetInstance()->getUserAccount()->getUserSettings()->setAutoLogoutWhenIdle(true);
    // A lock closes the session without any idle time having to pass, as long as the setting is
    // on. Unlocking is then what lets the overdue reconnect run.
    connector->OnSystemLocked(true);
    EXPECT_TRUE(dispatcher->isSystemLocked());
    ASSERT_TRUE(waitDisconnects(1));
    EXPECT_TRUE(dispatcher->isIdleClosed());

    clock.advanceMs(5000);
    EXPECT_TRUE(ticksStartNoConnection()); // user input does not count while locked
    EXPECT_TRUE(dispatcher->isIdleClosed());

    connector->OnSystemLocked(false);
    ASSERT_TRUE(waitLogins(2));
    EXPECT_TRUE(events->logins.last().getIsReconnecting());
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGGED_IN);
}

TEST_F(SigninTest, IdleRuleClosesOnlyWhenItShould)
{
    // The rows show the order of the conditions. With the setting off or a transfer unfinished,
    // neither a lock nor a huge idle time closes the session. Otherwise a lock is enough by
    // itself, or an idle time above the limit: 300000 against 300000 stays open, 300001 closes,
    // and so does 1001 against a limit of 1000.
    const struct
    {
        const char *name;
        bool settingOn;
        qint64 idleMs;
        bool locked;
        bool transfersUnfinished;
        qint64 limitMs;
        bool closes;
    } cases[] = {
        { "setting off", false, 1000000000, true, false, 300000, false },
        { "idle at the limit", true, 300000, false, false, 300000, false },
        { "transfer unfinished", true, 1000000000, true, true, 300000, false },
        { "idle past the limit", true, 300001, false, false, 300000, true },
        { "injected limit", true, 1001, false, false, 1000, true },
        { "locked, not idle", true, 0, true, false, 300000, true },
    };
    startServer();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // These resets must come before the login. The row before may have left the workstation
        // locked or the user idle, and the new session could be closed again before the row has
        // set its own values.
        idle->input();
        connector->OnSystemLocked(false);
        dispatcher->setIdleLimit(CIMCommandHandler::DEFAULT_IDLE_LIMIT_MS);
        dispatcher->setUnfinishedTransfersCheck({});
        loginAlice();
        // The user is back: a close of the row before is forgotten on the next tick.
        ASSERT_TRUE(kxtest::waitUntil([&] { return !dispatcher->isIdleClosed(); }));
        const int lost = events->disconnects.size();

        CIMModels::GetInstance()->getUserAccount()->getUserSettings()->setAutoLogoutWhenIdle(
            c.settingOn);
        dispatcher->setIdleLimit(c.limitMs);
        const bool unfinished = c.transfersUnfinished;
        // The flag is captured by value, because the dispatcher keeps the function after this pass
        // of the loop, when a reference to the local would no longer be valid.
        dispatcher->setUnfinishedTransfersCheck([unfinished] { return unfinished; });
        connector->OnSystemLocked(c.locked);
        idle->setIdleMs(c.idleMs);

        if (c.closes) {
            ASSERT_TRUE(waitDisconnects(lost + 1));
            EXPECT_EQ(events->disconnects.last().getDisconnectType(), EVENT_DISCONNECT_LOST);
            EXPECT_TRUE(dispatcher->isIdleClosed());
        } else {
            runTicks(); // an idle close is decided by a tick
            EXPECT_EQ(events->disconnects.size(), lost);
            EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGGED_IN);
            EXPECT_FALSE(dispatcher->isIdleClosed());
        }
        connector->LogOut();
        ASSERT_TRUE(waitStatus(IM_SESSION_NONE));
        ASSERT_TRUE(kxtest::waitUntil([&] { return !server->lastConnection()->isOpen(); }));
    }
}

// A connect under way when the idle rule strikes may still fail; a reconnect must remain for
// when the user is back, or the session would stay closed for good.
TEST_F(SigninTest, IdleCloseWhileConnectingKeepsAReconnect)
{
    startServer();
    // An hour between ticks of the session holds the status at IM_SESSION_CONNECTING for as long
    // as the test needs. The dispatcher's own ticks go on and apply the idle rule.
    dispatcher->getMsgSession()->setTickInterval(3600000); // the connect is never carried out
    CIMModels::GetInstance()->getUserAccount()->getUserSettings()->setAutoLogoutWhenIdle(true);
    connector->Login("alice", "alice-pass");
    ASSERT_EQ(dispatcher->getSessionStatus(), IM_SESSION_CONNECTING);
    idle->setIdleMs(CIMCommandHandler::DEFAULT_IDLE_LIMIT_MS + 1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return dispatcher->isIdleClosed(); }));
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_NONE);
    // No connection was ever made, so no loss will come later to schedule a reconnect. It has to
    // be there as soon as the idle rule has closed the session.
    EXPECT_TRUE(dispatcher->isReconnectScheduled());
}
