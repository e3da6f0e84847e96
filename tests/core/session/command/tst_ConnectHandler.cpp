// The connection handler's login follow-ups: what runs after a successful login, and in which
// order.
#include "lifecycle/KxCore.h"
#include "runtime/CIMEventBus.h"
#include "session/command/CIMConnectHandler.h"
#include "session/command/CIMDisconnectEvent.h"
#include "session/command/CIMLoginResultEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Feeds login results straight into a connection handler and checks which registered follow-ups
// run, and in what order. Each test registers small callbacks that append their name to a shared
// list, sends an event through HandleEvent, then compares the list with the names expected. The
// list keeps growing until a test clears it, so a test that logs in twice has to empty it in
// between to see the second run alone.
class LoginFollowUpTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The handler is a fixture member and would otherwise live on past TearDown, so it is
        // destroyed here while the core is still up.
        handler.reset();
        KxCore::shutdown();
    }

    // The name is captured by value because the callback runs long after the argument is gone; the
    // captured fixture has to outlive the callback.
    CIMConnectHandler::LoginFollowUp note(const std::string &name)
    {
        return [this, name] { ran.push_back(name); };
    }
    void loginResult(LOGIN_RESULT_CODE code)
    {
        // The event lives on the stack, so follow-ups have finished by the time the caller checks
        // the list.
        CIMLoginResultEvent event;
        event.setLoginResult(code);
        handler->HandleEvent(&event);
    }

    std::unique_ptr<CIMConnectHandler> handler = std::make_unique<CIMConnectHandler>();
    std::vector<std::string> ran;
};

} // namespace

TEST_F(LoginFollowUpTest, runInOrderThenInTheOrderOfRegistration)
{
    // Registered out of order on purpose: the order constant decides first, and the two "teams"
    // entries, which share one, keep their order of registration.
    handler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_TEAMS, note("teams"));
    handler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_APP_MANAGEMENT, note("mam"));
    handler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_ROLES, note("roles"));
    handler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_TEAMS, note("teams, second"));
    handler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_OFFLINE_MESSAGES, note("offline"));
    // An empty function is refused with 0 and not counted, so the count below is 5 rather than 6.
    EXPECT_EQ(handler->addLoginFollowUp(0, {}), 0);
    EXPECT_EQ(handler->getLoginFollowUpCount(), 5);

    loginResult(LOGIN_RESULT_SUCCESS);
    EXPECT_EQ(
        ran, (std::vector<std::string> { "roles", "offline", "teams", "teams, second", "mam" }));
    // Every successful login runs them again.
    ran.clear();
    loginResult(LOGIN_RESULT_SUCCESS);
    EXPECT_EQ(ran.size(), 5u);
}

TEST_F(LoginFollowUpTest, onlyASuccessfulLoginRunsThem)
{
    handler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_ROLES, note("roles"));
    for (LOGIN_RESULT_CODE code :
        { LOGIN_RESULT_UNREACHABLE, LOGIN_RESULT_REFUSED, LOGIN_RESULT_FAILED }) {
        loginResult(code);
    }
    CIMDisconnectEvent other(EVENT_DISCONNECT_LOST);
    handler->HandleEvent(&other);
    handler->HandleEvent(nullptr);
    EXPECT_TRUE(ran.empty());
}

TEST_F(LoginFollowUpTest, removedFollowUpDoesNotRun)
{
    const int roles = handler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_ROLES, note("roles"));
    handler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_TEAMS, note("teams"));
    EXPECT_TRUE(handler->removeLoginFollowUp(roles));
    // A number works once: removing it again, or passing the 0 that stands for a refused
    // registration, returns false and leaves "teams" registered.
    EXPECT_FALSE(handler->removeLoginFollowUp(roles));
    EXPECT_FALSE(handler->removeLoginFollowUp(0));
    loginResult(LOGIN_RESULT_SUCCESS);
    EXPECT_EQ(ran, (std::vector<std::string> { "teams" }));
}

// A follow-up may change the list while the list runs: removed work does not run any more,
// added work runs from the next login on.
TEST_F(LoginFollowUpTest, followUpsMayChangeTheListWhileItRuns)
{
    // Captured by reference, because the number is only known after the second registration.
    // Setting it back to 0 inside the callback makes the change happen in the first login only, so
    // "usage" is added once.
    int later = 0;
    handler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_ROLES, [&] {
        ran.push_back("roles");
        if (later) {
            handler->removeLoginFollowUp(later);
            later = 0;
            handler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_USAGE_RECORD, note("usage"));
        }
    });
    later = handler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_TEAMS, note("teams"));
    loginResult(LOGIN_RESULT_SUCCESS);
    EXPECT_EQ(ran, (std::vector<std::string> { "roles" }));
    ran.clear();
    loginResult(LOGIN_RESULT_SUCCESS);
    EXPECT_EQ(ran, (std::vector<std::string> { "roles", "usage" }));
}

// A copy of the handler is subscribed on its own; it must not run the follow-ups a second time.
TEST_F(LoginFollowUpTest, copyStartsWithoutFollowUps)
{
    handler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_ROLES, note("roles"));
    CIMConnectHandler copy(*handler);
    EXPECT_EQ(copy.getLoginFollowUpCount(), 0);
    CIMConnectHandler assigned;
    assigned.addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_TEAMS, note("teams"));
    assigned = *handler;
    EXPECT_EQ(assigned.getLoginFollowUpCount(), 1); // keeps its own
    CIMLoginResultEvent event;
    copy.HandleEvent(&event);
    EXPECT_TRUE(ran.empty());
}
