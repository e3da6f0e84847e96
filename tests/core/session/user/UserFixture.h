#pragma once

// The user, roster and favourites handlers end to end: one core in this process against the
// in-process local server (IM, and HTTPS with a throw-away CA), with the fake clock and network.

#include "KxTestJson.h"
#include "KxTestModels.h"
#include "KxTestSupport.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "LocalUserService.h"
#include "TestCertificateAuthority.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeIdleTime.h"
#include "platform/fakes/FakeNetworkState.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/CServerInfo.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMConnectHandler.h"
#include "session/command/CIMLoginResultEvent.h"
#include "session/http/CHttpClient.h"
#include "session/net/CIMMsgSession.h"
#include "session/user/CIMFavoriteHandler.h"
#include "session/user/CIMRosterHandler.h"
#include "session/user/CIMUserHandler.h"
#include "session/user/FavoriteEvents.h"
#include "session/user/RosterEvents.h"
#include "session/user/UserEvents.h"
#include "store/CUserAccount.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace usertest {

// The local server's data for these tests.
const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "secretKey": "alice-key",
     "profile": {"uid": "alice", "name": "Alice Liddell", "title": "Tester"},
     "sign": "first words",
     "headPhoto": {"ext": "png", "text": "alice's photo bytes"},
     "contacts": [
       {"id": 11, "name": "Friends", "type": 1, "members": ["bob", "alice"]},
       {"id": 12, "name": "Partners", "type": 2, "members": ["dora@partner"]}],
     "favorites": [
       {"id": "f-1", "type": 1, "username": "Bob", "content": "{\"mid\":\"m1\"}",
        "time": "2026-01-02 10:00:00"},
       {"id": "f-2", "type": 8, "username": "Bob", "content": "{\"mid\":\"m2\"}",
        "time": "2026-01-02 10:01:00"}]},
    {"username": "bob", "password": "bob-pass", "accessToken": "",
     "profile": {"uid": "bob", "name": "Bob Builder"}},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token"},
    {"username": "../escape", "password": "x", "headPhoto": {"ext": "sh;x", "text": "odd"}}
  ],
  "appManagement": {"signKey": "VelkaSign01", "favoritePageSize": 2,
    "loginHref": [{"hrefName": "Help", "hrefContent": "https://help.example/"}]},
  "phoneAreas": {"13800000001": {"city": "Hangzhou", "province": "Zhejiang"}}
})";

// Copies of the events the bus delivered, in order.
class EventLog : public CIMEventHandler
{
public:
    EventLog();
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
    int count() const { return int(m_events.size()); }
    // Copies events of that type (of class T) from now on too.
    template <class T> void track(int type)
    {
        copier<T>(type);
        subscribeEvent(type);
    }

private:
    template <class T> void copier(int type)
    {
        m_copiers[type].push_back([](CIMEvent *e) -> std::shared_ptr<CIMEvent> {
            auto *typed = dynamic_cast<T *>(e);
            return typed ? std::make_shared<T>(*typed) : nullptr;
        });
    }

    std::map<int, std::vector<std::function<std::shared_ptr<CIMEvent>(CIMEvent *)>>> m_copiers;
    std::vector<std::shared_ptr<CIMEvent>> m_events;
};

class UserTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
    // The local server's fixture; kFixture unless a suite brings its own.
    virtual const char *fixtureJson() const { return kFixture; }

    // Signs in and waits for the login result and its follow-ups.
    void login(const char *user, const char *password);
    CLocalUserService *service() const { return servers->userService(); }
    CIMModels *hub() const { return CIMModels::GetInstance(); }
    CIMBussHandlers *handlers() const { return CIMBussHandlers::GetInstance(); }
    QList<LocalHttpServer::Request> requestsTo(const QString &path) const;
    QString vcard(const QString &name) const { return hub()->getVCardPath() + name; }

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

} // namespace usertest
