// A core in a process of its own (kx-testpeer) follows and talks with the service numbers of
// the local server in this process, and the server's jump page accepts its token.
#include "KxPeerServer.h"
#include "LocalServiceNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using kxtest::peerCommand;

namespace {

// alice follows the News Desk.
const char kNumbers[] = R"({
  "serviceNumbers": {
    "numbers": [
      {"sid": 7, "title": "News Desk", "icon": "png", "iconText": "seven",
       "keywords": {"hello": {"content": "Hi from the desk", "replyType": "text"}}},
      {"sid": 9, "title": "Canteen"}
    ],
    "subscriptions": {"alice": [7]}
  }
})";

} // namespace

// Commands travel to the child through peer.call(), while results come back later as event lines,
// so a step sends a command and then waits for its event number. The servers run in this process,
// so their state can be read directly to confirm what the child did.
TEST(ServiceNumberPeer, SignedInCoreFollowsAndTalksWithServiceNumbers)
{
    kxtest::PeerServer peerServer(QStringLiteral(KX_TESTPEER_PROGRAM));
    QString error;
    ASSERT_TRUE(peerServer.start(kxtest::peerFixtureWith(kNumbers).constData(), &error))
        << error.toStdString();
    CLocalServerSet &servers = peerServer.servers();
    kxtest::TestPeer *signedIn = peerServer.signIn("alice", "alice-pass");
    // signIn() gives a null pointer when it fails, so this must stand before the dereference
    // below.
    ASSERT_TRUE(signedIn);
    kxtest::TestPeer &peer = *signedIn;

    // The subscriptions arrive: group -2, the list event, the icon.
    EXPECT_EQ(peer.waitForEvent(306).value("group").toInt(), -2);
    EXPECT_EQ(peer.waitForEvent(301).value("code").toInt(), 2);
    const QJsonObject icon = peer.waitForEvent(1215);
    EXPECT_EQ(icon.value("sid").toInt(), 7);
    // The icon's bytes are the fixture's iconText, and "seven" is 5 bytes long.
    EXPECT_EQ(icon.value("size").toInt(), 5);
    const QJsonObject state = peer.call(peerCommand("sn_state"));
    EXPECT_TRUE(state.value("listGot").toBool());
    EXPECT_EQ(state.value("subscriptions").toArray().size(), 1);

    // The search ignores case: "canteen" has to find the title "Canteen", sid 9. The items come
    // with event 1209, not with the answer to the command.
    peer.call(peerCommand("sn_search", { { "keywords", "canteen" } }));
    const QJsonArray found = peer.waitForEvent(1209).value("items").toArray();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0).toObject().value("sid").toInt(), 9);

    peer.call(peerCommand("sn_subscribe", { { "sid", 9 }, { "title", "Canteen" } }));
    const QJsonObject sub = peer.waitForEvent(1203);
    EXPECT_EQ(sub.value("sid").toInt(), 9);
    EXPECT_EQ(sub.value("code").toInt(), 0);
    // Read from the server's own table, which shows that the request got there. The comparison
    // depends on order: 9 comes after the 7 from the fixture.
    EXPECT_EQ(servers.serviceNumbers()->subscriptionsOf("alice"), (QList<int> { 7, 9 }));
    EXPECT_EQ(peer.call(peerCommand("sn_name", { { "sid", 9 } })).value("name").toString(), "Canteen");

    peer.call(peerCommand("sn_unsubscribe", { { "sid", 9 } }));
    EXPECT_EQ(peer.waitForEvent(1208).value("sid").toInt(), 9);
    EXPECT_EQ(servers.serviceNumbers()->subscriptionsOf("alice"), QList<int> { 7 });
    // The number is already gone, so the server refuses. Event 2 names the failed command type and
    // code, and 1208 still follows, so 1208 alone does not prove that the server agreed.
    peer.call(peerCommand("sn_unsubscribe", { { "sid", 9 } }));
    const QJsonObject refused = peer.waitForEvent(2);
    EXPECT_EQ(refused.value("type").toInt(), 1508);
    EXPECT_EQ(refused.value("code").toInt(), 2);
    peer.waitForEvent(1208);

    peer.call(peerCommand("sn_keyword", { { "sid", 7 }, { "keywords", "hello" } }));
    EXPECT_EQ(peer.waitForEvent(1212).value("content").toString(), "Hi from the desk");

    // The target holds "?", "&", "=" and a space. Unescaped inside the jump URL, it would be cut
    // at "&x=y z" and the comparison below would fail.
    const QString target = QStringLiteral("https://portal.test/todo?id=5&x=y z");
    EXPECT_TRUE(peer.call(peerCommand("sn_open_jump", { { "id", "j1" }, { "target", target } }))
                    .value("opened")
                    .toBool());
    // Matched by text because this line is marked "page", not with an event number; toString()
    // gives an empty string for a JSON number, so numbered events do not match.
    const QJsonObject page = peer.waitFor(
        [](const QJsonObject &line) { return line.value("event").toString() == "page"; });
    // The body is JSON text inside a JSON string and needs a second parse. If it is no JSON, the
    // object is empty and code reads as 0, so the check fails and prints the body.
    const QJsonObject answer = QJsonDocument::fromJson(page.value("body").toString().toUtf8()).object();
    EXPECT_EQ(answer.value("code").toInt(), 1) << page.value("body").toString().toStdString();
    EXPECT_EQ(answer.value("data").toObject().value("userId").toString(), "alice");
    EXPECT_EQ(answer.value("data").toObject().value("target").toString(), target);

    EXPECT_TRUE(peer.quit());
    // The password was handed to the peer at sign-in; none of the lines it wrote up to its end may
    // repeat it.
    for (const QJsonObject &line : peer.lines())
        EXPECT_FALSE(QJsonDocument(line).toJson().contains("alice-pass"));
}
