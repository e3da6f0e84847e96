#pragma once

// The team handler with one core in this process against the in-process local server and its
// team module, on the fake clock.

#include "KxLocalCoreTest.h"
#include "KxTestJson.h"
#include "LocalImServer.h"
#include "LocalTeamServer.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/group/CIMGroupHandler.h"
#include "session/messages/CMessageParam.h"
#include "store/messages/CIMMessageEvents.h"
#include "teams/TeamEvents.h"

#include <QJsonObject>
#include <QList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace grouptest {

// alice owns Ops (bob manages it, carol and dora of another app are members) and the
// discussion Chat; bob owns Other; dave belongs to nothing.
extern const char kFixture[];
constexpr char OPS[] = "1000000000000001";
constexpr char CHAT[] = "10000000000000002";
constexpr char OTHER[] = "1000000000000003";

// Copies of the team events (and the command errors and new messages) in the order the bus
// delivered them.
class TeamEventLog : public CIMEventHandler
{
public:
    TeamEventLog();
    ~TeamEventLog() override;
    void HandleEvent(CIMEvent *event) override;

    QList<int> types() const;
    int count(int type) const;
    template <class T> QList<const T *> all() const
    {
        QList<const T *> out;
        for (const auto &e : m_events)
            if (auto *typed = dynamic_cast<const T *>(e.get()))
                out.append(typed);
        return out;
    }
    // Message ids of the new-message events.
    QStringList newMessages() const { return m_newMessages; }
    void clear();

private:
    std::map<int, std::function<std::shared_ptr<CIMEvent>(CIMEvent *)>> m_copiers;
    std::vector<std::shared_ptr<CIMEvent>> m_events;
    QStringList m_newMessages;
};

class GroupTest : public kxtest::LocalCoreTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Signs in and waits until the team list and the members of every team are in.
    void login(const char *user, const char *password);
    // Runs the bus until every event posted so far is delivered.
    void drain();
    // The team commands the server received since the last call.
    QList<CLocalTeamServer::Request> takeRequests();
    // A team notice as the receive handler hands it over, stamped by the server as sent by
    // sender (alice owns the teams the notices of these tests are about).
    static CMessageParam notice(
        int subType, const QJsonValue &body, const QString &mid, const QString &sender = "alice");
    void deliver(int subType, const QJsonValue &body, const QString &mid, bool offline = false,
        const QString &sender = "alice");

    CIMGroupModel *model() const { return hub()->GetGroupModel(); }
    CIMGroupHandler *teams() const { return handlers()->GetGroupHandler(); }
    CLocalImServer *im() const { return servers->imServer(); }
    CLocalTeamServer &teamServer() const { return servers->imServer()->teams(); }
    bool waitForCommand(const QString &cid, int count = 1);

    std::unique_ptr<TeamEventLog> teamLog;
    int m_nRequestsTaken = 0;
};

// alice signed in, her team list and members in; the requests and events of the login taken.
class AliceGroupTest : public GroupTest
{
protected:
    void SetUp() override
    {
        GroupTest::SetUp();
        if (HasFatalFailure())
            return;
        login("alice", "alice-pass");
        takeRequests();
        teamLog->clear();
    }
};

} // namespace grouptest
