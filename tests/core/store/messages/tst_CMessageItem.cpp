/*
 * Pins how CMessageItem, the stored form of a message, is filled from records and turned back into
 * them. Records come in as CMessageParam, as roamed messages or as service-number pushes;
 * ParseMsgObjects splits a stored body into CMessageObj parts, and genMessageParam builds a record
 * from such parts. The fixture sets the user to "me" and holds the clock at 10:00 on 2 January
 * 2026, which makes names, session ids and timestamps exact. Lists of parts hold raw pointers and
 * are released with FreeMessageObjList, directly or through the Objects holder.
 */
#include "KxTestJson.h"
#include "MessageTestContext.h"
#include "runtime/CUtil.h"
#include "session/json/CJsonParam.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageParam.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CMessageNotificationItem.h"
#include "store/messages/CRoamMsgItem.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kxtest::MessageItemTest;
using kxtest::parseJson;

// A message record read from a JSON text of a test table.
CMessageParam message(const std::string &json)
{
    // EXPECT is used because an ASSERT returns without a value and cannot stand in a function that
    // returns one. A record that does not read is reported with its text and still handed to the
    // test.
    CMessageParam m;
    EXPECT_TRUE(m.getFromJson(parseJson(json))) << json;
    return m;
}

// The objects of an item, freed with the holder.
struct Objects
{
    QList<CMessageObj *> list;
    // This runs also when a failed ASSERT leaves the test early. A copy of the holder would free
    // the same objects twice, so it is passed by reference.
    ~Objects() { CMessageItem::FreeMessageObjList(list); }
};

} // namespace

TEST_F(MessageItemTest, DefaultsAndCopies)
{
    CMessageItem item;
    EXPECT_EQ(item.m_strScene, "p2p");
    EXPECT_EQ(item.m_nJidType, JID_TYPE_USER);
    EXPECT_EQ(item.m_nType, 1);
    EXPECT_EQ(item.m_nMsgState, MSG_STATE_SENDING);
    EXPECT_FALSE(item.isReaded());

    CMessageItem source;
    source.m_strMsgID = "m1";
    source.m_listAtMembers = QStringList { "a" };
    CMessageItem target;
    // The target is marked as read beforehand, so that the check below can tell a kept flag from a
    // copied one.
    target.m_nReadedFlag = 1;
    target.clone(&source);
    EXPECT_EQ(target.m_strMsgID, "m1");
    EXPECT_EQ(target.m_nReadedFlag, 1) << "clone keeps the target's read flag";
    // The copy constructor gives the copy its own list: adding "b" to it leaves the source with
    // one member.
    CMessageItem copy(source);
    copy.m_listAtMembers << "b";
    EXPECT_EQ(source.m_listAtMembers.size(), 1);

    CMessageNotificationItem entry;
    EXPECT_EQ(entry.m_nJIDType, JID_TYPE_UNKNOWN);
    EXPECT_EQ(entry.m_nMsgType, 1);
    EXPECT_TRUE(entry.isPromptFlag());
    EXPECT_TRUE(entry.m_time.isNull());
    // The target already stands for 4 messages. Cloning an entry whose count is 9 takes over its
    // id but not its count.
    CMessageNotificationItem aggregated;
    aggregated.m_nCount = 4;
    entry.m_strJID = "j";
    entry.m_nCount = 9;
    aggregated.clone(&entry);
    EXPECT_EQ(aggregated.m_strJID, "j");
    EXPECT_EQ(aggregated.m_nCount, 4) << "clone keeps the count";
}

TEST_F(MessageItemTest, ConversationKindsAndSessionIds)
{
    // Scene names are compared with case: TEAM_G is not taken for team_g and falls back to the
    // user kind, as the empty scene does.
    struct Kind
    {
        const char *scene;
        JID_TYPE type;
    } kinds[] = { { "team_d", JID_TYPE_DISCUSSION }, { "team_g", JID_TYPE_GROUP },
        { "TEAM_G", JID_TYPE_USER }, { "p2p_mobile", JID_TYPE_MYDEVICE },
        { "p2p_pc", JID_TYPE_MYDEVICE }, { "", JID_TYPE_USER }, { "p2p", JID_TYPE_USER } };
    for (const auto &k : kinds)
        EXPECT_EQ(CMessageItem::getJIDType(k.scene), k.type) << k.scene;

    // For p2p and p2p_mobile the two ids are sorted and joined, so both sides of a chat get the
    // same session id. The sort goes by character code, which puts "B" before "a". A team scene
    // and p2p_pc give the peer's id alone.
    struct Session
    {
        const char *me;
        const char *peer;
        const char *scene;
        const char *expected;
    } sessions[] = {
        { "b", "a", "p2p", "a|b" },
        { "a", "b", "p2p", "a|b" },
        { "a", "a", "p2p", "a|a" },
        { "me", "me", "p2p_mobile", "me|me" },
        { "me", "1234567890123456", "team_g", "1234567890123456" },
        { "me", "peer", "p2p_pc", "peer" },
        { "B", "a", "p2p", "B|a" },
    };
    for (const auto &s : sessions) {
        // The user's own id is not an argument; getSessionId takes it from the context, so each
        // row sets it there first.
        context.userId = s.me;
        EXPECT_EQ(CMessageItem::getSessionId(s.peer, s.scene), s.expected) << s.expected;
    }

    // The first part is returned unless it is the user's own id, in which case the second is. That
    // comparison ignores case: with the user "Me", "me|peer" gives "peer". An empty first part is
    // returned as it is, and a third part is ignored.
    context.userId = "Me";
    struct Sid
    {
        const char *sid;
        const char *expected;
    } sids[] = { { "me|peer", "peer" }, { "peer|Me", "peer" }, { "alone", "alone" }, { "|x", "" },
        { "a|b|c", "a" } };
    for (const auto &s : sids)
        EXPECT_EQ(CMessageItem::getToUserIDFromSID(s.sid), s.expected) << s.sid;
}

TEST_F(MessageItemTest, TalkerAndMentions)
{
    // In a one-to-one chat the talker is the end that is not the user, whichever way the message
    // went. In a group it is the receiver, which is the group's id, even when another member sent
    // the message.
    CMessageItem item;
    item.m_strFromJID = "peer";
    item.m_strToJID = "me";
    EXPECT_EQ(item.GetMessageTalkerID(), "peer");
    EXPECT_FALSE(item.IsSendFromMe());
    item.m_strFromJID = "me";
    item.m_strToJID = "peer";
    EXPECT_EQ(item.GetMessageTalkerID(), "peer");
    EXPECT_TRUE(item.IsSendFromMe());
    item.m_nJidType = JID_TYPE_GROUP;
    item.m_strFromJID = "other";
    item.m_strToJID = "1234567890123456";
    EXPECT_EQ(item.GetMessageTalkerID(), "1234567890123456");

    // The list names the user from the start, so the first check fails on the scene alone. Ids are
    // compared with case here: "Me" is not "me".
    item.m_listAtMembers = QStringList { "x", "me" };
    item.m_strScene = "p2p";
    EXPECT_FALSE(item.hasMessageAtMe()) << "one to one never mentions";
    item.m_strScene = "team_g";
    EXPECT_TRUE(item.hasMessageAtMe());
    item.m_listAtMembers = QStringList { "Me" };
    EXPECT_FALSE(item.hasMessageAtMe());

    // IsFromMyPhone ignores the case of the scene, unlike getJIDType, which takes TEAM_G for an
    // ordinary user scene.
    item.m_strScene = "P2P_PC";
    EXPECT_TRUE(item.IsFromMyPhone());
    // The message type outweighs the stored kind: the item still holds JID_TYPE_GROUP from above,
    // yet it reports the notice kind.
    item.m_nType = MESSAGE_TYPE_TEAM_NOTIFY;
    item.m_strScene = "team_g";
    EXPECT_EQ(item.getMessageJIDType(), JID_TYPE_GROUP_NOTICE);
}

TEST_F(MessageItemTest, MemberListTexts)
{
    // An empty list is written as an empty text, not as "[]". The setters below take an empty text
    // as "no change", so an emptied list that is written and read back into a filled item does not
    // clear that item.
    EXPECT_EQ(CMessageItem::getAtIdsString({}), "");
    EXPECT_EQ(CMessageItem::getAtIdsString({ "a", "b" }), R"(["a","b"])");
    EXPECT_EQ(CMessageItem::getReadedIdsString({ "\"q\"" }), R"(["\"q\""])");

    // Only the empty text keeps the old list. The other rows replace it, and what is no array of
    // ids, broken JSON included, leaves it empty.
    struct Case
    {
        const char *name;
        const char *text;
        QStringList expected;
    } cases[] = {
        { "empty text keeps the list", "", { "x", "y" } },
        { "an array replaces it", R"(["a","b"])", { "a", "b" } },
        { "an empty object empties it", "{}", {} },
        { "an empty array empties it", "[]", {} },
        { "no JSON empties it", "[a", {} },
        { "a number", "5", {} },
    };
    for (const auto &c : cases) {
        CMessageItem item;
        // Both lists start filled, since an empty start could not show the difference between kept
        // and emptied.
        item.m_listAtMembers = QStringList { "x", "y" };
        item.m_listReadedMembers = QStringList { "x", "y" };
        item.setAtIdString(c.text);
        item.setReadedIdsString(c.text);
        EXPECT_EQ(item.m_listAtMembers, c.expected) << c.name;
        EXPECT_EQ(item.m_listReadedMembers, c.expected) << c.name;
    }

    // The count walks the mentioned list and looks up each entry in the read list. In a, b, c, b
    // the id b stands twice and counts twice; z has read but was not mentioned and adds nothing.
    // That gives 2 of 4.
    CMessageItem item;
    item.m_listAtMembers = QStringList { "a", "b", "c", "b" };
    EXPECT_EQ(item.getReadedMemberCounts(), 0);
    item.m_listReadedMembers = QStringList { "b", "z" };
    EXPECT_EQ(item.getReadedMemberCounts(), 2) << "duplicates of the mentioned list count";
    EXPECT_EQ(item.getAtMemberCounts(), 4);
}

TEST_F(MessageItemTest, WithdrawWindowIsInclusiveOn120Seconds)
{
    // Stamps are built from the test clock, so the ages in the table are exact and do not depend
    // on how long the test runs.
    const QDateTime now = clock.currentDateTime();
    // A stamp in the future has a negative age and lies inside the window. An empty or unreadable
    // stamp does not block the withdrawal either.
    struct Case
    {
        const char *name;
        QString stamp;
        bool expected;
    } cases[] = {
        { "just sent", CUtil::getDateTimeString(now), true },
        { "120 seconds", CUtil::getDateTimeString(now.addSecs(-120)), true },
        { "121 seconds", CUtil::getDateTimeString(now.addSecs(-121)), false },
        { "an hour ahead", CUtil::getDateTimeString(now.addSecs(3600)), true },
        { "empty", QString(), true },
        { "no stamp", QStringLiteral("yesterday"), true },
    };
    for (const auto &c : cases) {
        CMessageItem item;
        item.m_strStamp = c.stamp;
        EXPECT_EQ(item.canCanceled(), c.expected) << c.name;
    }
    CMessageItem item;
    item.m_strStamp = CUtil::getDateTimeString(now);
    // Age is counted in whole seconds: after 120,999 ms it is still 120 and the message can be
    // withdrawn, and one millisecond later it is 121.
    clock.advanceMs(120999);
    EXPECT_TRUE(item.canCanceled());
    clock.advanceMs(1);
    EXPECT_FALSE(item.canCanceled());
}

TEST_F(MessageItemTest, CloneFromJsonMessageByKind)
{
    // The result and the body are separate outcomes: a finished online file is accepted while its
    // body stays as it was. Text kinds store plain text, so the number 12 becomes "12". Object
    // bodies are stored as compact JSON with sorted keys, which is why the mixed row comes back
    // with text before type. A picture that arrives as a JSON string keeps its quotes and escapes,
    // whereas a share card sent that way is stored without them.
    struct Case
    {
        const char *name;
        const char *json;
        bool result;
        const char *body;
    } cases[] = {
        { "text", R"({"type":1,"subType":1,"body":"hello"})", true, "hello" },
        { "bulletin", R"({"type":1,"subType":22,"body":"note"})", true, "note" },
        { "text given as a number", R"({"type":1,"subType":1,"body":12})", true, "12" },
        { "text in UTF-8, escaped and not",
            R"({"type":1,"subType":1,"body":"\u00e9t)" "\xC3\xA9" R"( \u4f60"})", true,
            "\xC3\xA9t\xC3\xA9 \xE4\xBD\xA0" },
        { "an empty text", R"({"type":1,"subType":1,"body":""})", true, "" },
        { "a text without a body", R"({"type":1,"subType":1})", true, "" },
        { "share card object", R"({"type":1,"subType":2,"body":{"title":"T"}})", true,
            R"({"title":"T"})" },
        { "share card as text", R"({"type":1,"subType":2,"body":"{\"title\":\"T\"}"})", true,
            R"({"title":"T"})" },
        { "picture", R"({"type":1,"subType":8,"body":{"taskId":"t"}})", true, R"({"taskId":"t"})" },
        { "picture as a JSON string", R"({"type":1,"subType":8,"body":"{\"taskId\":\"t\"}"})", true,
            R"("{\"taskId\":\"t\"}")" },
        { "mixed", R"({"type":1,"subType":11,"body":[{"type":"text","text":"a"}]})", true,
            R"([{"text":"a","type":"text"}])" },
        { "shake", R"({"type":1,"subType":15})", true, "<IDS_TIP_SEND_VIBRATE>[%1|%2]" },
        { "unknown chat kind", R"({"type":1,"subType":4,"body":"x"})", false, "before" },
        { "team notice", R"({"type":2,"subType":4,"body":{"team_id":"1"}})", true,
            R"({"team_id":"1"})" },
        { "offline file received", R"({"type":3,"subType":6,"body":{"fName":"a"}})", true,
            R"({"fName":"a"})" },
        { "online file finished", R"({"type":3,"subType":100,"body":{"taskIds":["t"]}})", true,
            "before" },
        { "read notice", R"({"type":3,"subType":1,"body":{"mids":["m"]}})", false, "before" },
        { "remote help", R"({"type":9,"subType":1,"body":{"ip":"1.2.3.4"}})", true,
            R"({"ip":"1.2.3.4"})" },
        { "service-number push", R"({"type":7,"subType":1,"body":"x"})", false, "before" },
        { "no type", R"({"body":"x"})", false, "before" },
    };
    for (const auto &c : cases) {
        CMessageItem item;
        // The marker shows which rows leave the body untouched; an empty start would hide that.
        item.m_strBody = "before";
        CMessageParam m = message(c.json);
        EXPECT_EQ(item.cloneFromJsonMessage(&m), c.result) << c.name;
        EXPECT_EQ(item.m_strBody, c.body) << c.name;
    }
    CMessageItem item;
    EXPECT_FALSE(item.cloneFromJsonMessage(nullptr));
}

TEST_F(MessageItemTest, CloneCopiesTheHeaderAndKeepsNames)
{
    CMessageItem item;
    // The record carries the name "Ann", but the clone does not take it over, so a name set
    // earlier survives. The old mention list, by contrast, is replaced.
    item.m_strFromName = "kept";
    item.m_listAtMembers = QStringList { "old" };
    CMessageParam m = message(
        R"({"mid":"m1","scene":"team_d","fId":"a","fName":"Ann","toId":"g","type":1,"subType":4,)"
        R"("timestamp":1767319200,"atIds":["x","y"],"readIds":["x"]})");
    // False does not mean that the item is unchanged: after this call it holds the new header
    // together with its old body.
    EXPECT_FALSE(item.cloneFromJsonMessage(&m)) << "the kind is unknown, the header is copied";
    EXPECT_EQ(item.m_strMsgID, "m1");
    EXPECT_EQ(item.m_nJidType, JID_TYPE_DISCUSSION);
    EXPECT_EQ(item.m_strFromJID, "a");
    EXPECT_EQ(item.m_strFromName, "kept");
    EXPECT_EQ(item.m_strToJID, "g");
    EXPECT_EQ(item.m_nSubType, 4);
    EXPECT_EQ(item.m_listAtMembers, (QStringList { "x", "y" }));
    EXPECT_EQ(item.m_listReadedMembers, (QStringList { "x" }));
    // 1767319200 is 02:00:00 UTC on that day, and the pinned zone adds eight hours. Without the
    // pinned zone the expected text would depend on the machine.
    EXPECT_EQ(item.m_strStamp, "2026-01-02 10:00:00") << "local time, eight hours ahead";

    // A timestamp that is no whole number, such as "soon" or 1.5, is read as 0, which is 08:00 on
    // 1 January 1970 in this zone. A negative one is valid and counts back from there.
    struct Stamp
    {
        const char *json;
        const char *stamp;
    } stamps[] = {
        { R"({"type":1,"subType":1,"timestamp":0})", "1970-01-01 08:00:00" },
        { R"({"type":1,"subType":1,"timestamp":-1})", "1970-01-01 07:59:59" },
        { R"({"type":1,"subType":1,"timestamp":"soon"})", "1970-01-01 08:00:00" },
        { R"({"type":1,"subType":1,"timestamp":1.5})", "1970-01-01 08:00:00" },
    };
    for (const auto &s : stamps) {
        CMessageParam bad = message(s.json);
        ASSERT_TRUE(item.cloneFromJsonMessage(&bad)) << s.json;
        EXPECT_EQ(item.m_strStamp, s.stamp) << s.json;
    }
}

TEST_F(MessageItemTest, TaskCardsAreTakenWhenTheyNameTheUser)
{
    // A card from someone else is dropped when its atIds is an array without the user's id, and an
    // empty array counts as such. Without atIds, or with atIds that is no array, the card is for
    // everybody. A card the user sent is taken whomever it names.
    struct Case
    {
        const char *name;
        const char *from;
        const char *card;
        bool taken;
    } cases[] = {
        { "names nobody", "other", R"({"title1":"T"})", true },
        { "names the user", "other", R"({"title1":"T","atIds":["x","me"]})", true },
        { "names others only", "other", R"({"title1":"T","atIds":["x","y"]})", false },
        { "an empty list", "other", R"({"title1":"T","atIds":[]})", false },
        { "sent by the user", "me", R"({"title1":"T","atIds":["x"]})", true },
        { "a list that is no array", "other", R"({"title1":"T","atIds":"x"})", true },
    };
    for (const auto &c : cases) {
        // The body can arrive as text or as a JSON object, and the filter has to find atIds in
        // both, so each row runs in both forms.
        for (const bool asText : { true, false }) {
            Json::Value record(Json::objectValue);
            record["type"] = 1;
            record["subType"] = 16;
            record["fId"] = c.from;
            record["body"] = asText ? Json::Value(c.card) : parseJson(c.card);
            CMessageParam m;
            ASSERT_TRUE(m.getFromJson(record));
            CMessageItem item;
            EXPECT_EQ(item.cloneFromJsonMessage(&m), c.taken) << c.name << " text " << asText;
            if (!c.taken)
                continue;
            // A text body is kept as it came; an object body as its compact text.
            const std::string stored
                = asText ? std::string(c.card) : CJsonParam::JsonObjToString(parseJson(c.card));
            EXPECT_EQ(item.m_strBody.toStdString(), stored) << c.name;
            Objects objects;
            // Whichever form was stored, the body must parse back into one task object with its
            // title.
            CMessageItem::ParseMsgObjects(&item, objects.list);
            ASSERT_EQ(objects.list.size(), 1) << c.name << " text " << asText;
            EXPECT_EQ(objects.list.first()->getType(), MSG_OBJ_TASKMNG);
            EXPECT_EQ(static_cast<CMessageTaskmngObj *>(objects.list.first())->getTitle1(), "T");
        }
    }
    // A card has to be read as JSON before it can be filtered, so a broken one is refused and the
    // old body stays.
    CMessageParam broken = message(R"({"type":1,"subType":17,"body":"{not json"})");
    CMessageItem item;
    item.m_strBody = "kept";
    EXPECT_FALSE(item.cloneFromJsonMessage(&broken));
    EXPECT_EQ(item.m_strBody, "kept");
}

TEST_F(MessageItemTest, ParseMsgObjectsByKind)
{
    // The kinds are expected in body order. A plain text is not parsed, even when it looks like
    // JSON. A picture body that is a JSON string is decoded a second time, and gives nothing if
    // its content is no JSON. A voice body has to be valid JSON but need not be an object: "[1]"
    // still gives an audio object. In a mixed array, entries that are not wanted or not known are
    // skipped and the rest is still read.
    struct Case
    {
        const char *name;
        int type;
        int subType;
        const char *body;
        QList<int> kinds;
    } cases[] = {
        { "text is not parsed", 1, 1, "{\"not\":\"parsed\"}", { MSG_OBJ_TEXT } },
        { "picture", 1, 8, R"({"taskId":"t"})", { MSG_OBJ_IMAGE } },
        { "picture inside a JSON string", 1, 8, R"("{\"taskId\":\"t\"}")", { MSG_OBJ_IMAGE } },
        { "a string holding no JSON", 1, 8, R"("abc")", {} },
        { "file", 1, 7, R"({"fName":"a"})", { MSG_OBJ_FILE } },
        { "location", 1, 6, R"({"desc":"d"})", { MSG_OBJ_LOCATION } },
        { "voice", 1, 9, R"({"duration":3})", { MSG_OBJ_AUDIO } },
        { "a body that is no object still gives the object", 1, 9, "[1]", { MSG_OBJ_AUDIO } },
        { "no JSON", 1, 8, "{", {} },
        { "mixed skips files, places and voices", 1, 11,
            R"([{"type":"text","text":"a"},{"type":"file"},{"type":"image"},{"type":"remind"},)"
            R"({"type":"location"},{"type":"audio"},{"type":"x"},7])",
            { MSG_OBJ_TEXT, MSG_OBJ_IMAGE, MSG_OBJ_REMIND } },
        { "mixed that is no array", 1, 11, R"({"type":"text"})", {} },
        { "task", 1, 16, R"({"title1":"T"})", { MSG_OBJ_TASKMNG } },
        { "share card", 1, 2, R"({"title":"T"})", {} },
        { "not a chat message", 3, 1, "x", {} },
    };
    for (const auto &c : cases) {
        CMessageItem item;
        item.m_nType = c.type;
        item.m_nSubType = c.subType;
        item.m_strBody = c.body;
        Objects objects;
        // The result is 0 in each row, also when nothing could be read, so the list tells what was
        // found and not the return value.
        EXPECT_EQ(CMessageItem::ParseMsgObjects(&item, objects.list), 0);
        QList<int> kinds;
        for (const CMessageObj *o : objects.list)
            kinds << o->getType();
        EXPECT_EQ(kinds, c.kinds) << c.name;
    }
    // The parts belong to the holder passed in and not to the local item, so the returned pointer
    // is valid as long as that holder lives. Null means that the body did not give exactly one
    // part.
    const auto single = [](int subType, const char *body, Objects &objects) {
        CMessageItem item;
        item.m_nSubType = subType;
        item.m_strBody = body;
        CMessageItem::ParseMsgObjects(&item, objects.list);
        return objects.list.size() == 1 ? objects.list.first() : nullptr;
    };
    Objects typed, text;
    const auto *task = static_cast<CMessageTaskmngObj *>(single(17, "{}", typed));
    // The cast keeps a null pointer null, so this check still guards the access below it.
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->getMsgType(), 1);
    const auto *five = static_cast<CMessageTextObj *>(single(1, "five!", text));
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->getText(), "five!");
}

TEST_F(MessageItemTest, GenMessageParamWritesTheChatMessage)
{
    // These helpers return new objects that no one owns yet. The list they are put into is freed
    // at the end of its row.
    auto text = [](const char *t) {
        auto *o = new CMessageTextObj();
        o->setText(t);
        return o;
    };
    auto file = [](bool online) {
        auto *o = new CMessageFileObj();
        o->setFileName("a.txt");
        o->setFilePath("/tmp/a.txt");
        o->setIsOnline(online);
        return o;
    };
    auto task = [](int msgType) {
        auto *o = new CMessageTaskmngObj();
        o->setMsgType(msgType);
        return o;
    };
    // The record is stamped with the test clock, so the expected texts can contain the same
    // second.
    const qint64 now = secs(2026, 1, 2, 10, 0, 0);
    // Without mentions, a one-to-one message names its receiver in atIds, while the team row has
    // no such key. A mention of the user himself also goes into readIds. The push text starts with
    // the sender, in a team followed by the team's name in brackets; the other parts appear there
    // as placeholder texts. Parts of a mixed body name their type, and a body made of one part
    // does not.
    struct Case
    {
        const char *name;
        QList<CMessageObj *> objects;
        const char *scene;
        QStringList mentions;
        std::string expected;
        const char *path;
    } cases[] = {
        { "two texts join", { text("a"), text("b") }, "p2p", {},
            R"({"app_key":"","atIds":["peer"],"body":"ab","fApp":"","fId":"me","fName":"Me",)"
            R"("mid":"","object":null,"push":"Me:ab","sId":"me|peer","scene":"p2p","subType":1,)"
            R"("timestamp":)"
                + std::to_string(now) + R"(,"timestamp_u":0,"toId":"peer","type":1})",
            "" },
        { "text and picture mix", { text("Hi"), new CMessageImageObj() }, "team_g", {},
            R"({"app_key":"","body":[{"bold":0,"color":"","fname":"","fsize":12,"italic":0,)"
            R"("strikeOut":0,"text":"Hi","type":"text","underline":0},{"fSize":0,"height":0,)"
            R"("taskId":"","type":"image","width":0}],"fApp":"","fId":"me","fName":"Me","mid":"",)"
            R"("object":null,"push":"Me(N100(peer)):Hi<IDS_CHAT_REPLACE_IMAGE>[%1|%2]",)"
            R"("sId":"peer","scene":"team_g","subType":11,"timestamp":)"
                + std::to_string(now) + R"(,"timestamp_u":0,"toId":"peer","type":1})",
            "" },
        { "a file gives its path", { file(false) }, "p2p_mobile", { "me" },
            R"({"app_key":"","atIds":["me"],"body":{"fName":"a.txt","fSize":0,"online":0,)"
            R"("taskId":""},"fApp":"","fId":"me","fName":"Me","mid":"","object":null,)"
            R"("push":"<IDS_TITLE_MYCOMPUTER>[%1|%2]:<IDS_MSGBODY_FILE>[%1|%2]","readIds":["me"],)"
            R"("sId":"me|peer","scene":"p2p_mobile","subType":7,"timestamp":)"
                + std::to_string(now) + R"(,"timestamp_u":0,"toId":"peer","type":1})",
            "/tmp/a.txt" },
    };
    for (auto &c : cases) {
        CMessageParam m;
        // A file's local path comes back through its own argument and is not in the record, whose
        // body holds just the file name.
        QString path;
        EXPECT_TRUE(CMessageItem::genMessageParam("peer", c.objects, c.scene, m, path, c.mentions));
        EXPECT_EQ(m.toJsonString(), c.expected) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
        // The call also empties the list, which is why the loop takes its rows by non-const
        // reference.
        CMessageItem::FreeMessageObjList(c.objects);
    }

    // The class of a lone part decides the subtype. Tasks differ by their message type: 0 gives 16
    // and 3 gives 17. A mention alone has no single form and is sent as a mixed array with one
    // entry.
    struct Kind
    {
        const char *name;
        CMessageObj *object;
        int subType;
        bool pushEmpty;
        bool arrayBody;
    } kinds[] = {
        { "one text", text("x"), 1, false, false },
        { "location", new CMessageLocationObj(), 6, false, false },
        { "picture", new CMessageImageObj(), 8, false, false },
        { "voice", new CMessageAudioObj(), 9, false, false },
        { "task", task(0), 16, false, false },
        { "typed task", task(3), 17, false, false },
        { "a mention alone", new CMessageRemindObj(), 11, false, true },
        { "an online file has no push", file(true), 7, true, false },
    };
    for (auto &k : kinds) {
        QList<CMessageObj *> objects { k.object };
        CMessageParam m;
        QString path;
        QStringList none;
        CMessageItem::genMessageParam("peer", objects, "p2p", m, path, none);
        EXPECT_EQ(m.getSubType(), k.subType) << k.name;
        EXPECT_EQ(m.getPush().empty(), k.pushEmpty) << k.name;
        EXPECT_EQ(m.getContent().isArray(), k.arrayBody) << k.name;
        const Json::Value &single = k.arrayBody ? m.getContent()[0] : m.getContent();
        // isObject has to come first: the body of a plain text is a JSON string, and jsoncpp's
        // isMember may only be asked of an object or null.
        EXPECT_EQ(single.isObject() && single.isMember("type"), k.arrayBody) << k.name;
        CMessageItem::FreeMessageObjList(objects);
    }

    // With no parts there is no content and the subtype stays 0, yet the mentions are written all
    // the same, the user's own id to both lists.
    QList<CMessageObj *> none;
    CMessageParam empty;
    QString path;
    QStringList mentions { "x", "me" };
    CMessageItem::genMessageParam("1234567890123456", none, "team_g", empty, path, mentions);
    EXPECT_TRUE(empty.getContent().isNull());
    EXPECT_EQ(empty.getSubType(), 0);
    EXPECT_EQ(empty.getAtIds(), (std::list<std::string> { "x", "me" }));
    EXPECT_EQ(empty.getReadIds(), (std::list<std::string> { "me" }));
    QStringList nobody;
    CMessageParam team;
    CMessageItem::genMessageParam("1234567890123456", none, "team_g", team, path, nobody);
    EXPECT_TRUE(team.getAtIds().empty()) << "a team chat adds no receiver";
}

TEST_F(MessageItemTest, PushSummaryIsCutAfter43Characters)
{
    // The limit applies to the text after "Me:". 43 characters pass whole; with a 44th the first
    // 43 are kept and three dots follow, 46 characters in all. A CR LF pair and a lone LF each
    // become one space, so a message stays on one line there, while a lone CR is left in.
    const QString exact(43, QLatin1Char('x'));
    struct Case
    {
        QString text;
        QString summary;
    } cases[] = {
        { exact, exact },
        { exact + "y", exact + "..." },
        { "a\r\nb\nc\rd", "a b c\rd" },
    };
    for (const auto &c : cases) {
        auto *o = new CMessageTextObj();
        o->setText(c.text.toStdString());
        QList<CMessageObj *> objects { o };
        CMessageParam m;
        QString path;
        QStringList none;
        CMessageItem::genMessageParam("peer", objects, "p2p", m, path, none);
        EXPECT_EQ(QString::fromStdString(m.getPush()), "Me:" + c.summary) << c.text.toStdString();
        CMessageItem::FreeMessageObjList(objects);
    }
}

TEST_F(MessageItemTest, GenMessageItemFillsTheItem)
{
    auto *o = new CMessageTextObj();
    o->setText("hi");
    QList<CMessageObj *> objects { o };
    QStringList none;
    QString path;
    CMessageItem item;
    EXPECT_TRUE(CMessageItem::genMessageItem("peer", objects, "p2p", none, &item, path));
    EXPECT_EQ(item.m_strBody, "hi");
    EXPECT_EQ(item.m_strFromJID, "me");
    // No mentions were passed; the receiver comes from the rule that a one-to-one message names
    // its peer.
    EXPECT_EQ(item.m_listAtMembers, (QStringList { "peer" }));
    EXPECT_EQ(item.m_strStamp, "2026-01-02 10:00:00");
    // A missing item is refused, and the parts stay with the caller, who frees them once below.
    EXPECT_FALSE(CMessageItem::genMessageItem("peer", objects, "p2p", none, nullptr, path));
    CMessageItem::FreeMessageObjList(objects);
    EXPECT_TRUE(objects.isEmpty());
}

TEST_F(MessageItemTest, SendOutJsonHasExactlyItsKeys)
{
    // The raw strings with a "j" delimiter contain a closing bracket followed by a quote, in
    // N(me), which would end a plain raw string too early. The sender's name is looked up through
    // the context. A text body is written as a string, any other body in the table as parsed JSON,
    // or as null when it does not parse. An impossible stamp becomes -1.
    struct Case
    {
        const char *name;
        int type;
        int subType;
        QString body;
        QString stamp;
        std::string expected;
    } cases[] = {
        { "text", 1, 1, "he said \"hi\"", "2026-01-02 10:00:00",
            R"j({"app_key":"","body":"he said \"hi\"","fApp":"","fId":"me","fName":"N(me)",)j"
            R"("mid":"m1","object":null,"push":"","sId":"me|peer","scene":"p2p","subType":1,)"
            R"("timestamp":1767319200,"timestamp_u":0,"toId":"peer","type":1})" },
        { "a file body that is no JSON", 1, 7, "{broken", "2026-01-02 10:00:00",
            R"j({"app_key":"","body":null,"fApp":"","fId":"me","fName":"N(me)","mid":"m1",)j"
            R"("object":null,"push":"","sId":"me|peer","scene":"p2p","subType":7,)"
            R"("timestamp":1767319200,"timestamp_u":0,"toId":"peer","type":1})" },
        { "a picture and a bad stamp", 1, 8, R"({"taskId":"t"})", "2026-13-40 99:00:00",
            R"j({"app_key":"","body":{"taskId":"t"},"fApp":"","fId":"me","fName":"N(me)",)j"
            R"("mid":"m1","object":null,"push":"","sId":"me|peer","scene":"p2p","subType":8,)"
            R"("timestamp":-1,"timestamp_u":0,"toId":"peer","type":1})" },
    };
    for (const auto &c : cases) {
        CMessageItem item;
        item.m_strMsgID = "m1";
        item.m_strFromJID = "me";
        item.m_strToJID = "peer";
        item.m_nType = c.type;
        item.m_nSubType = c.subType;
        item.m_strBody = c.body;
        item.m_strStamp = c.stamp;
        // The mention is set to show that it is not written: no expected text has an atIds key.
        item.m_listAtMembers = QStringList { "x" };
        EXPECT_EQ(item.genSendOutJson().toStdString(), c.expected) << c.name;

        // Reading the text back succeeds for all rows, including the one whose body was lost as
        // null and the one with timestamp -1.
        CMessageItem back;
        EXPECT_TRUE(back.ParseFromFavoriteContent(item.genSendOutJson())) << c.name;
        EXPECT_EQ(back.m_strMsgID, "m1");
        EXPECT_EQ(back.m_nSubType, c.subType);
    }
}

TEST_F(MessageItemTest, FavouriteContentThatDoesNotParseChangesNothing)
{
    // The result tells whether the text was JSON, not whether the kind is known. Type 42 gives
    // true here, where cloneFromJsonMessage gives false for a kind it does not know.
    CMessageItem item;
    item.m_strMsgID = "kept";
    EXPECT_FALSE(item.ParseFromFavoriteContent("{not json"));
    EXPECT_EQ(item.m_strMsgID, "kept");
    EXPECT_TRUE(item.ParseFromFavoriteContent(R"({"mid":"m2","type":42})"));
    EXPECT_EQ(item.m_strMsgID, "m2") << "an unknown type still copies the header";
    EXPECT_EQ(item.m_nType, 42);
}

TEST_F(MessageItemTest, RoamedAndPushedMessages)
{
    // A roamed record differs from a live one: its id is under _id, and type and subtype are
    // strings that must become numbers. The fields remoteExt, setting and app_key are filled here
    // to show that they do not reach the message, whose app_key stays empty.
    CRoamMsgItem roamed;
    ASSERT_TRUE(roamed.getFromJson(
        parseJson(R"({"_id":"r1","fId":"a","fName":"Ann","scene":"p2p","push":"p","sId":"a|me",)"
                  R"("toId":"me","type":"1","subType":"8","timestamp":1767319200,)"
                  R"("body":{"taskId":"t"},"remoteExt":"x","setting":"s","app_key":"k"})")));
    CMessageParam param;
    ASSERT_TRUE(CMessageItem::RoamMessageToMessageParam(&roamed, &param));
    EXPECT_EQ(param.toJsonString(),
        R"({"app_key":"","body":{"taskId":"t"},"fApp":"","fId":"a","fName":"Ann",)"
        R"("mid":"r1","object":null,"push":"p","sId":"a|me","scene":"p2p","subType":8,)"
        R"("timestamp":1767319200,"timestamp_u":0,"toId":"me","type":1})");
    CMessageItem item;
    EXPECT_TRUE(item.cloneFromRoamMessage(&roamed));
    EXPECT_EQ(item.m_strBody, R"({"taskId":"t"})");
    EXPECT_EQ(item.m_strMsgID, "r1");

    // The conversion is strict: "1.0" is not read as 1 but gives 0, as "chat" does. It still
    // reports success, and the failure shows one step later, when the item refuses type 0.
    roamed.settype("chat");
    roamed.setsubType("1.0");
    ASSERT_TRUE(CMessageItem::RoamMessageToMessageParam(&roamed, &param));
    EXPECT_EQ(param.getType(), 0) << "a type that is no number gives 0";
    EXPECT_EQ(param.getSubType(), 0);
    EXPECT_FALSE(item.cloneFromRoamMessage(&roamed));
    EXPECT_FALSE(CMessageItem::RoamMessageToMessageParam(nullptr, &param));

    // Type 7 is refused by cloneFromJsonMessage and has its own entry, cloneFromSNPushMessage,
    // which in turn refuses chat messages. It copies header and body but leaves the mention list
    // alone, although this record has atIds.
    CMessageParam push = message(
        R"({"mid":"s1","type":7,"subType":3,"fId":"service_no_9","toId":"me","body":"card",)"
        R"("timestamp":1767319200,"atIds":["x"]})");
    CMessageItem pushed;
    pushed.m_listAtMembers = QStringList { "kept" };
    EXPECT_TRUE(pushed.cloneFromSNPushMessage(&push));
    EXPECT_EQ(pushed.m_strBody, "card");
    EXPECT_EQ(pushed.m_nType, 7);
    EXPECT_EQ(pushed.m_strStamp, "2026-01-02 10:00:00");
    EXPECT_EQ(pushed.m_listAtMembers, (QStringList { "kept" }));
    CMessageParam chat = message(R"({"type":1,"subType":1})");
    EXPECT_FALSE(pushed.cloneFromSNPushMessage(&chat));
    EXPECT_FALSE(pushed.cloneFromSNPushMessage(nullptr));
}

TEST_F(MessageItemTest, StdListsAppend)
{
    // The list starts filled to show that ids are added behind those already there. The bytes are
    // read as UTF-8, so the two bytes C3 A9 become one character.
    QStringList list { "a" };
    EXPECT_TRUE(CMessageItem::QStringListFromStdList(list, { "b", "\xc3\xa9" }));
    EXPECT_EQ(list, (QStringList { "a", "b", QString::fromUtf8("\xc3\xa9") }));
}
