// A core in a process of its own (kx-testpeer) follows and talks with the service numbers of
// the local server in this process, and the server's jump page accepts its token.
#include "KxTestPeerProcess.h"
#include "KxTestSupport.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "LocalServiceNumbers.h"
#include "TestCertificateAuthority.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [{"username": "alice", "password": "alice-pass", "accessToken": "alice-token"}],
  "serviceNumbers": {
    "numbers": [
      {"sid": 7, "title": "News Desk", "icon": "png", "iconText": "seven",
       "keywords": {"hello": {"content": "Hi from the desk", "replyType": "text"}}},
      {"sid": 9, "title": "Canteen"}
    ],
    "subscriptions": {"alice": [7]}
  }
})";

QJsonObject command(const char *name, QJsonObject members = QJsonObject())
{
    members.insert("cmd", QString::fromLatin1(name));
    return members;
}

} // namespace

TEST(ServiceNumberPeer, SignedInCoreFollowsAndTalksWithServiceNumbers)
{
    TestCertificateAuthority ca;
    QString error;
    ASSERT_TRUE(ca.create(&error)) << error.toStdString();
    CLocalFixture fixture;
    ASSERT_TRUE(fixture.loadJson(kFixture));
    CLocalServerOptions options;
    options.tlsCertPath = ca.serverCertPath();
    options.tlsKeyPath = ca.serverKeyPath();
    CLocalServerSet servers;
    ASSERT_TRUE(servers.start(fixture, options, &error)) << error.toStdString();

    kxtest::TempDataRoot root;
    kxtest::TestPeer peer;
    kxtest::TestPeer::Options o;
    o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
    o.imPort = servers.imServer()->port();
    o.httpsPort = servers.httpServer()->httpsPort();
    o.user = QStringLiteral("alice");
    o.password = QStringLiteral("alice-pass");
    o.root = root.path();
    o.caFile = ca.caPath();
    ASSERT_TRUE(peer.start(o));
    ASSERT_EQ(peer.waitForEvent(50).value("code").toInt(-1), 0) << peer.errors().toStdString();

    // The subscriptions arrive: group -2, the list event, the icon.
    EXPECT_EQ(peer.waitForEvent(306).value("group").toInt(), -2);
    EXPECT_EQ(peer.waitForEvent(301).value("code").toInt(), 2);
    const QJsonObject icon = peer.waitForEvent(1215);
    EXPECT_EQ(icon.value("sid").toInt(), 7);
    EXPECT_EQ(icon.value("size").toInt(), 5);
    const QJsonObject state = peer.call(command("sn_state"));
    EXPECT_TRUE(state.value("listGot").toBool());
    EXPECT_EQ(state.value("subscriptions").toArray().size(), 1);

    peer.call(command("sn_search", { { "keywords", "canteen" } }));
    const QJsonArray found = peer.waitForEvent(1209).value("items").toArray();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0).toObject().value("sid").toInt(), 9);

    peer.call(command("sn_subscribe", { { "sid", 9 }, { "title", "Canteen" } }));
    const QJsonObject sub = peer.waitForEvent(1203);
    EXPECT_EQ(sub.value("sid").toInt(), 9);
    EXPECT_EQ(sub.value("code").toInt(), 0);
    EXPECT_EQ(servers.serviceNumbers()->subscriptionsOf("alice"), (QList<int> { 7, 9 }));
    EXPECT_EQ(peer.call(command("sn_name", { { "sid", 9 } })).value("name").toString(), "Canteen");

    peer.call(command("sn_unsubscribe", { { "sid", 9 } }));
    EXPECT_EQ(peer.waitForEvent(1208).value("sid").toInt(), 9);
    EXPECT_EQ(servers.serviceNumbers()->subscriptionsOf("alice"), QList<int> { 7 });
    peer.call(command("sn_unsubscribe", { { "sid", 9 } }));
    const QJsonObject refused = peer.waitForEvent(2);
    EXPECT_EQ(refused.value("type").toInt(), 1508);
    EXPECT_EQ(refused.value("code").toInt(), 2);
    peer.waitForEvent(1208);

    peer.call(command("sn_keyword", { { "sid", 7 }, { "keywords", "hello" } }));
    EXPECT_EQ(peer.waitForEvent(1212).value("content").toString(), "Hi from the desk");

    const QString target = QStringLiteral("https://portal.test/todo?id=5&x=y z");
    EXPECT_TRUE(peer.call(command("sn_open_jump", { { "id", "j1" }, { "target", target } }))
                    .value("opened")
                    .toBool());
    const QJsonObject page = peer.waitFor(
        [](const QJsonObject &line) { return line.value("event").toString() == "page"; });
    const QJsonObject answer = QJsonDocument::fromJson(page.value("body").toString().toUtf8()).object();
    EXPECT_EQ(answer.value("code").toInt(), 1) << page.value("body").toString().toStdString();
    EXPECT_EQ(answer.value("data").toObject().value("userId").toString(), "alice");
    EXPECT_EQ(answer.value("data").toObject().value("target").toString(), target);

    EXPECT_TRUE(peer.quit());
    for (const QJsonObject &line : peer.lines())
        EXPECT_FALSE(QJsonDocument(line).toJson().contains("alice-pass"));
}
