/*
 * Fixes the exact JSON text of the generated control messages and the fields of items built for
 * remote help, a shake and a bulletin. A table pairs each generator with the text it must produce,
 * where notice() supplies the shared header and the case supplies the body. Since whole strings
 * are compared, key order and the choice between null, an empty object and a left-out key matter
 * as much as the values. The expectations rest on "me" being signed in and on a fixed clock.
 */
#include "MessageTestContext.h"
#include "session/messages/CMessageParam.h"
#include "session/records/CVNCControlInfo.h"
#include "store/messages/CMessageItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using kxtest::MessageItemTest;

// The header every generated notice carries, around its own keys.
std::string notice(const std::string &body, const std::string &sessionId, const std::string &scene,
    int subType, const std::string &to, int type = 3)
{
    // The parts are joined without escaping, so body must already be JSON text. Keys stand in byte
    // order, capitals before small letters, which puts sId ahead of scene; a new key has to go in
    // at its sorted place.
    return R"({"app_key":"","body":)" + body
        + R"(,"fApp":"","fId":"me","fName":"Me","mid":"","object":null,"push":"","sId":")"
        + sessionId + R"(","scene":")" + scene + R"(","subType":)" + std::to_string(subType)
        + R"(,"timestamp":1767319200,"timestamp_u":0,"toId":")" + to + R"(","type":)"
        + std::to_string(type) + "}";
}

} // namespace

// A one-to-one conversation id joins both ids in sorted order with a bar, so writing to alice
// gives alice|me and to peer gives me|peer. A team conversation uses the team id alone, both as
// sId and as toId.
TEST_F(MessageItemTest, EveryControlMessageKeyByKey)
{
    QList<QString> ids { "m1", "m2" };
    QList<QString> noIds;
    QStringList sessions { "me|peer", "1234567890123456" };
    // The second id carries a NUL and a tail behind it; only t2 may reach the message.
    QStringList tasks { "t1", QString("t2") + QChar(0) + "tail" };
    QStringList noTasks;
    CVNCControlInfo vnc;
    vnc.setSessionId("s1");
    vnc.setIP("10.0.0.1");
    struct Case
    {
        const char *name;
        // The lambdas capture the lists above by reference, so those must outlive the loop that
        // calls them.
        std::function<bool(CMessageParam &)> generate;
        std::string expected;
    } cases[] = {
        { "withdraw",
            [&](CMessageParam &m) { return CMessageItem::genCancelMessage("peer", ids, "p2p", m); },
            notice(R"({"mids":["m1","m2"]})", "me|peer", "p2p", 2, "peer") },
        { "withdraw of nothing",
            [&](CMessageParam &m) {
                // An empty id list still writes its key, as null, unlike empty session or task
                // lists, whose key is left out.
                return CMessageItem::genCancelMessage("1234567890123456", noIds, "team_g", m);
            },
            notice(R"({"mids":null})", "1234567890123456", "team_g", 2, "1234567890123456") },
        { "read notice is one to one",
            [&](CMessageParam &m) { return CMessageItem::genMsgReadedNotify("alice", ids, m); },
            notice(R"({"mids":["m1","m2"]})", "alice|me", "p2p", 1, "alice") },
        { "read on the own mobile",
            [&](CMessageParam &m) {
                // This notice goes from the user to the user, hence me as receiver and me|me as
                // conversation; the scene p2p_mobile sets it apart from an ordinary chat.
                return CMessageItem::genMyMobileMsgReadedNotify(ids, sessions, m);
            },
            notice(R"({"mids":["m1","m2"],"sids":["me|peer","1234567890123456"]})", "me|me",
                "p2p_mobile", 3, "me") },
        { "read on the own mobile without conversations",
            [&](CMessageParam &m) { return CMessageItem::genMyMobileMsgReadedNotify(ids, {}, m); },
            notice(R"({"mids":["m1","m2"]})", "me|me", "p2p_mobile", 3, "me") },
        { "typing in a team",
            [&](CMessageParam &m) {
                // Typing needs no details: the sub type 103 says it, and the body is null.
                return CMessageItem::genInputStatusMessage("1234567890123456", "team_g", m);
            },
            notice("null", "1234567890123456", "team_g", 103, "1234567890123456") },
        { "offline file received",
            [&](CMessageParam &m) {
                // The second argument must not show up in the message; the search for UNUSED in
                // the loop below relies on this marker.
                return CMessageItem::genOfflineFileReceivedMessage(
                    "peer", "UNUSED", "a.txt", "t9", m);
            },
            notice(R"({"fName":"a.txt","sId":"me|peer","taskId":"t9"})", "me|peer", "p2p", 6,
                "peer") },
        { "online file cancelled, ids end at a NUL",
            [&](CMessageParam &m) {
                return CMessageItem::genOnlineFileCancelNotify("peer", tasks, m);
            },
            notice(R"({"taskIds":["t1","t2"]})", "me|peer", "p2p", 101, "peer") },
        { "online file finished without ids",
            [&](CMessageParam &m) {
                // Without ids the body stays an object, only an empty one. Finish, cancel and the
                // change to offline share this layout and differ by sub type: 100, 101 and 102.
                return CMessageItem::genOnlineFileFinishNotify("peer", noTasks, m);
            },
            notice("{}", "me|peer", "p2p", 100, "peer") },
        { "online file to offline",
            [&](CMessageParam &m) {
                return CMessageItem::genOnlineFileToOfflineNotify("peer", tasks, m);
            },
            notice(R"({"taskIds":["t1","t2"]})", "me|peer", "p2p", 102, "peer") },
        { "remote help",
            [&](CMessageParam &m) {
                // Remote help has type 9 instead of the default 3, and the signal itself becomes
                // the sub type: RC_REQUEST_HELP gives 2, RC_STOP gives 7.
                return CMessageItem::genVNCMessage("peer", &vnc, RC_REQUEST_HELP, m);
            },
            notice(R"({"ip":"10.0.0.1","sessionid":"s1"})", "me|peer", "p2p", 2, "peer", 9) },
        { "remote help without a record",
            [&](CMessageParam &m) {
                // A null record is accepted and yields a null body, so a stop can be sent without
                // one.
                return CMessageItem::genVNCMessage("peer", nullptr, RC_STOP, m);
            },
            notice("null", "me|peer", "p2p", 7, "peer", 9) },
    };
    for (const auto &c : cases) {
        CMessageParam message;
        EXPECT_TRUE(c.generate(message)) << c.name;
        EXPECT_EQ(message.toJsonString(), c.expected) << c.name;
        EXPECT_EQ(message.toJsonString().find("UNUSED"), std::string::npos) << c.name;
    }
}

TEST_F(MessageItemTest, GeneratedItems)
{
    CMessageItem vnc;
    CVNCControlInfo info;
    info.setSessionId("s");
    EXPECT_TRUE(vnc.genVNCItem("peer", &info, RC_ACCEPT_CONTROL));
    EXPECT_EQ(vnc.m_nType, 9);
    EXPECT_EQ(vnc.m_nSubType, 3);
    EXPECT_EQ(vnc.m_strBody, R"({"ip":"","sessionid":"s"})");
    // The stamp is local time as text: 1767319200, the time in the notices above, reads like this
    // eight hours ahead of UTC.
    EXPECT_EQ(vnc.m_strStamp, "2026-01-02 10:00:00");

    CMessageItem shake;
    // Set beforehand to show that genVibrateItem fills only its own fields; a reused item keeps
    // its old body and id type.
    shake.m_nJidType = 7;
    shake.m_strBody = "kept";
    EXPECT_TRUE(shake.genVibrateItem("peer"));
    EXPECT_TRUE(shake.m_strMsgID.startsWith('{') && shake.m_strMsgID.endsWith('}'));
    // A UUID with hyphens has 36 characters, and the two braces make 38.
    EXPECT_EQ(shake.m_strMsgID.size(), 38);
    EXPECT_EQ(shake.m_strFromJID, "me");
    EXPECT_EQ(shake.m_strToJID, "peer");
    EXPECT_EQ(shake.m_nSubType, 15);
    EXPECT_EQ(shake.m_strScene, "p2p");
    EXPECT_EQ(shake.m_nJidType, 7) << "left as it was";
    EXPECT_EQ(shake.m_strBody, "kept");
    EXPECT_EQ(shake.m_strStamp, "2026-01-02 10:00:00");

    CMessageItem bulletin;
    QStringList none;
    EXPECT_TRUE(bulletin.genNewBulletinItem("1234567890123456", "Meeting at 3", none));
    EXPECT_EQ(bulletin.m_strBody, "Meeting at 3");
    EXPECT_EQ(bulletin.m_nSubType, 22);
    EXPECT_EQ(bulletin.m_strScene, "team_g");
    EXPECT_TRUE(bulletin.m_listAtMembers.isEmpty());
    EXPECT_NE(bulletin.m_strMsgID, shake.m_strMsgID);

    QStringList mentions { "x", "me" };
    // The same item is filled a second time, now with mentions. The user's own id among them is
    // entered as read at once, while x is not.
    EXPECT_TRUE(bulletin.genNewBulletinItem("1234567890123456", "All", mentions));
    EXPECT_EQ(bulletin.m_listAtMembers, (QStringList { "x", "me" }));
    EXPECT_EQ(bulletin.m_listReadedMembers, (QStringList { "me" }));
    EXPECT_EQ(bulletin.m_strFromJID, "me");
    EXPECT_EQ(bulletin.m_strToJID, "1234567890123456");
}
