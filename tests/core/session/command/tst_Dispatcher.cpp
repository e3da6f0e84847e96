// The dispatcher on its own: its tick counted by the test, and results that find their
// handler by number.
#include "KxTestSupport.h"
#include "lifecycle/KxCore.h"
#include "runtime/CIMEventBus.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMTcpCommand.h"
#include "session/command/ICmdResultHandler.h"
#include "session/json/CJsonParam.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class ResultRecorder : public ICmdResultHandler
{
public:
    void OnCmdComplete(CIMBaseCommand *command) override
    {
        results.push_back(
            CJsonParam::JsonObjToString(static_cast<CIMTcpCommand *>(command)->getResult()));
    }
    void OnCmdError(int, const QString &, CIMBaseCommand *) override { results.push_back("error"); }

    std::vector<std::string> results;
};

class DispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override { dispatcher = CIMCommandHandler::GetInstance(); }
    void TearDown() override { KxCore::shutdown(); }

    // Not logged in: a TCP command stays pending without being sent.
    int pendingCommand(ICmdResultHandler *handler)
    {
        return dispatcher->DoCommand(
            new CIMTcpCommand(handler, TCP_CMD_REFRESH_ONLINE_STATUS, nullptr));
    }

    kxtest::FakeClock clock;
    CIMCommandHandler *dispatcher = nullptr;
};

} // namespace

TEST_F(DispatcherTest, tickFailsACommandOnlyOnceItsTimeOutHasPassed)
{
    dispatcher->setCommandTimeout(300);
    ResultRecorder handler;
    const int id = pendingCommand(&handler);
    EXPECT_FALSE(dispatcher->isTimerRunning()); // the test drives the ticks

    clock.advanceMs(300);
    EXPECT_EQ(dispatcher->runTick(), 0);
    EXPECT_TRUE(dispatcher->isCommandPending(id));
    EXPECT_TRUE(handler.results.empty());

    clock.advanceMs(1);
    EXPECT_EQ(dispatcher->runTick(), 1);
    EXPECT_EQ(handler.results, std::vector<std::string> { R"({"code":1000,"msg":"timeout"})" });
    EXPECT_FALSE(dispatcher->isCommandPending(id));
    EXPECT_EQ(dispatcher->runTick(), 0); // failed once
    EXPECT_EQ(handler.results.size(), 1u);
}

// Every way a TCP command ends looks its handler up by number: a handler made at a dead one's
// address gets none of the dead one's results, but its own.
TEST_F(DispatcherTest, resultNeverReachesANewHandlerAtADeadOnesAddress)
{
    const struct
    {
        const char *name;
        std::function<void(int id)> end;
    } ways[] = {
        { "reply",
            [this](int id) {
                dispatcher->SLOT_CmdJsonDataReaded(
                    R"({"sid":"user","sq":)" + std::to_string(id) + R"(,"data":{"n":1}})");
            } },
        { "error reply",
            [this](int id) {
                dispatcher->SLOT_CmdJsonDataReaded(
                    R"({"sq":)" + std::to_string(id) + R"(,"err":{"code":5,"msg":"no"}})");
            } },
        { "send failed", [this](int id) { dispatcher->SLOT_CommandSendFailed(id); } },
        { "time-out",
            [this](int) {
                clock.advanceMs(CIMCommandHandler::DEFAULT_COMMAND_TIMEOUT_MS + 1);
                dispatcher->runTick();
            } },
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        alignas(ResultRecorder) unsigned char storage[sizeof(ResultRecorder)];
        auto *dead = new (storage) ResultRecorder;
        const int id = pendingCommand(dead);
        dead->~ResultRecorder();
        auto *reborn = new (storage) ResultRecorder;

        way.end(id);
        EXPECT_FALSE(dispatcher->isCommandPending(id));
        EXPECT_TRUE(reborn->results.empty());

        const int own = pendingCommand(reborn);
        way.end(own);
        EXPECT_EQ(reborn->results.size(), 1u);
        reborn->~ResultRecorder();
    }
}
