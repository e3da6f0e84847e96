#pragma once

// The user, roster and favourites handlers end to end: one core in this process against the
// in-process local server (IM, and HTTPS with a throw-away CA), with the fake clock and network.

#include "KxLocalCoreTest.h"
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

class UserTest : public kxtest::LocalCoreTest
{
protected:
    void SetUp() override;
    // The local server's fixture; kFixture unless a suite brings its own.
    virtual const char *fixtureJson() const { return kFixture; }

    // Signs in and waits for the login result and its follow-ups.
    void login(const char *user, const char *password);
    CLocalUserService *service() const { return servers->userService(); }
    QString vcard(const QString &name) const { return hub()->getVCardPath() + name; }
};

} // namespace usertest
