#pragma once

// The bulletin, shared-file, portrait and task-management handlers against the in-process
// local server (IM, and HTTPS with a throw-away CA), signed in as alice, on the fake clock.

#include "KxTestModels.h"
#include "KxTestSupport.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "TestCertificateAuthority.h"
#include "models/hub/CIMModels.h"
#include "platform/fakes/FakeIdleTime.h"
#include "platform/fakes/FakeNetworkState.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "teams/CTeamParam.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace teamtest {

extern const char kTeamId[];
extern const char kOtherTeamId[];

// Copies of the events the bus delivered, of the types recorded.
class EventLog : public CIMEventHandler
{
public:
    template <class T> void record(int type)
    {
        m_copiers[type] = [](CIMEvent *e) -> std::shared_ptr<CIMEvent> {
            auto *typed = dynamic_cast<T *>(e);
            return typed ? std::make_shared<T>(*typed) : nullptr;
        };
        subscribeEvent(type);
    }
    void HandleEvent(CIMEvent *event) override;

    template <class T> QList<T> all() const
    {
        QList<T> out;
        for (const auto &e : m_events)
            if (auto *typed = dynamic_cast<T *>(e.get()))
                out.append(*typed);
        return out;
    }
    template <class T> bool waitFor(int count = 1, int ms = 10000) const
    {
        return kxtest::waitUntil([&] { return all<T>().size() >= count; }, ms);
    }
    template <class T> T last() const
    {
        const QList<T> list = all<T>();
        return list.isEmpty() ? T() : list.last();
    }

private:
    std::map<int, std::function<std::shared_ptr<CIMEvent>(CIMEvent *)>> m_copiers;
    std::vector<std::shared_ptr<CIMEvent>> m_events;
};

class TeamServicesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    CIMModels *hub() const { return CIMModels::GetInstance(); }
    CIMBussHandlers *handlers() const { return CIMBussHandlers::GetInstance(); }
    // Puts a team of alice with bob as member into the team model.
    void addTeam(const QString &id, const QString &name, const QString &announcement = QString());
    CTeamParam team(const QString &id) const;
    // The "data" of the last command with that cid that reached the IM server.
    QJsonObject lastSent(const QString &cid) const;
    // Answers the team command cid with "data" (or with the error object given as "err").
    void answer(const QString &cid, const QJsonValue &data);
    void answerError(const QString &cid);
    // Lets the command time out: no answer, then the clock passes the dispatcher's time-out.
    void expire(int commandId);
    bool waitDone(int commandId) const;
    QList<LocalHttpServer::Request> requestsTo(const QString &pathStart) const;

    static TestCertificateAuthority *s_ca;
    static QString s_caError;

    kxtest::FakeClock clock;
    kxtest::TempInstallation install;
    std::shared_ptr<FakeNetworkState> network = std::make_shared<FakeNetworkState>(true);
    std::shared_ptr<FakeIdleTime> idle = std::make_shared<FakeIdleTime>(0);
    std::shared_ptr<INetworkState> previousNetwork;
    std::shared_ptr<IIdleTime> previousIdle;
    kxtest::FakeLocalizer localizer;
    std::unique_ptr<CLocalServerSet> servers;
    std::unique_ptr<EventLog> events;
    CSystemSettings *settings = nullptr;
    CIMCommandHandler *dispatcher = nullptr;
};

} // namespace teamtest
