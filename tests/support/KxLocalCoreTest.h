#pragma once

// One core in this process against the in-process local server (IM, and HTTPS with a
// throw-away CA made once per suite), on the fake clock, network and idle time.

#include "KxTestModels.h"
#include "KxTestSupport.h"
#include "LocalHttpServer.h"
#include "LocalServerSet.h"
#include "TestCertificateAuthority.h"
#include "platform/fakes/FakeIdleTime.h"
#include "platform/fakes/FakeNetworkState.h"
#include "runtime/CIMEventHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CIMBussHandlers;
class CIMCommandHandler;
class CIMModels;
class CSystemSettings;

namespace kxtest {

// Copies of the events the bus delivered, of the types recorded.
class EventLog : public CIMEventHandler
{
public:
    // Keeps copies of the events of that type that are of class T; several classes may share
    // a type.
    template <class T> void record(int type)
    {
        m_copiers[type].push_back([](CIMEvent *e) -> std::shared_ptr<CIMEvent> {
            auto *typed = dynamic_cast<T *>(e);
            return typed ? std::make_shared<T>(*typed) : nullptr;
        });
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
        return waitUntil([&] { return all<T>().size() >= count; }, ms);
    }
    template <class T> T last() const
    {
        const QList<T> list = all<T>();
        return list.isEmpty() ? T() : list.last();
    }
    int count() const { return int(m_events.size()); }
    // Before a check that the bus did NOT deliver something: a marker posted now, waited for.
    // The bus delivers in posting order, so every event posted before it has been delivered
    // (but a message event the bus holds until the core is ready).
    bool drain(int ms = 10000);

private:
    int m_nMarkersPosted = 0;
    int m_nMarkersSeen = 0;
    std::map<int, std::vector<std::function<std::shared_ptr<CIMEvent>(CIMEvent *)>>> m_copiers;
    std::vector<std::shared_ptr<CIMEvent>> m_events;
};

class LocalCoreTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // Starts the hub (app key "velka-test"), the server from the fixture and the dispatcher;
    // a failure fails the test (check HasFatalFailure).
    void startCore(const char *fixtureJson);
    void TearDown() override;
    // Signs in and waits for the login result.
    void signIn(const char *user, const char *password);
    // Before a check that something did NOT happen: every command the dispatcher holds has been
    // answered (or has failed), and every event posted until then delivered.
    bool settle(int ms = 10000);

    CIMModels *hub() const;
    CIMBussHandlers *handlers() const;
    QList<LocalHttpServer::Request> requestsTo(const QString &path) const;
    QList<LocalHttpServer::Request> requestsUnder(const QString &pathStart) const;

    static TestCertificateAuthority *s_ca;
    static QString s_caError;

    FakeClock clock;
    TempInstallation install;
    std::shared_ptr<FakeNetworkState> network = std::make_shared<FakeNetworkState>(true);
    std::shared_ptr<FakeIdleTime> idle = std::make_shared<FakeIdleTime>(0);
    std::shared_ptr<INetworkState> previousNetwork;
    std::shared_ptr<IIdleTime> previousIdle;
    FakeLocalizer localizer;
    std::unique_ptr<CLocalServerSet> servers;
    std::unique_ptr<EventLog> events;
    CSystemSettings *settings = nullptr;
    CIMCommandHandler *dispatcher = nullptr;

private:
    bool m_bStarted = false;
};

} // namespace kxtest
