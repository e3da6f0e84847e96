/*
 * Feeds JSON bodies to the team notice and reply classes and checks what they keep and what they
 * write back. A table of bodies drives two tests: one reads, writes, reads the written text again
 * and compares, the other offers values of the wrong shape and checks that nothing throws. The
 * remaining tests go through single classes for the rules a table can't show, such as number
 * conversion, resets of missing members, list elements of the wrong kind and getters that return
 * copies.
 */
#include "TeamTestJson.h"
#include "teams/TeamNotices.h"
#include "teams/TeamReplyBodies.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

using teamtest::compact;
using teamtest::parseJson;
using teamtest::wire;

namespace {

// One body class with a sample it must reproduce exactly. The sample has to name each key the
// class writes, or the comparison after the round trip fails.
struct BodyCase
{
    const char *name;
    // Gives a new object per call, so the second read of a round trip can't profit from values
    // left by the first.
    std::function<std::unique_ptr<CJsonParam>()> make;
    const char *json; // a body as the server sends it, every key the class knows
    // The body is one record itself: its read reports true whatever the record made of it.
    bool whole = false;
};

// Wraps the concrete class as a CJsonParam factory, so rows of different classes fit one vector.
template <typename T> std::function<std::unique_ptr<CJsonParam>()> make()
{
    return [] { return std::unique_ptr<CJsonParam>(std::make_unique<T>()); };
}

// Shared by the rows whose body consists of just these four keys.
const char *const kNamed
    = R"({"team_id":"1000000000000001","from":"u2","fApp":"k2","teamname":"Chess"})";

const std::vector<BodyCase> &bodyCases()
{
    // Some values are picked for an edge. The shared file of 5000000000 bytes does not fit 32
    // bits, the shared-file list says 9 in total but holds one element, and an account may have an
    // empty app key. The row without managers uses null because an empty list is written as null,
    // so [] would not survive the comparison.
    static const std::vector<BodyCase> cases = {
        { "1 invite", make<CMessageTeamInvite>(), kNamed },
        { "2 apply", make<CMessageTeamApply>(), kNamed },
        { "3 reject", make<CMessageTeamReject>(),
            R"({"team_id":"1","from":"u2","fApp":"k2","teamname":"Chess","operator":"boss"})" },
        { "4 add", make<CMessageTeamAdd>(), kNamed },
        { "5 leave", make<CMessageTeamLeave>(),
            R"({"team_id":"1","from":"u2","fApp":"k2","teamname":"Chess","reason":1})" },
        { "6 transfer", make<CMessageTeamTransfered>(),
            R"({"team_id":"1","from":"u1","fApp":"k1","to":"u2","toApp":"k2"})" },
        { "7 managers", make<CMessageTeamManagerAdded>(),
            R"({"team_id":"1","from":"u1","fApp":"k1","accounts":["u2","u3"],
             "account_appkeys":["k2",""]})" },
        { "8 no managers", make<CMessageTeamManagerAdded>(),
            R"({"team_id":"1","from":"u1","fApp":"k1","accounts":null,"account_appkeys":null})" },
        { "11 dismissed", make<CMessageTeamDismissed>(), kNamed },
        { "19 invite accepted", make<CMessageTeamInviteAccept>(),
            R"({"team_id":"1","from":"u2","fApp":"k2","teamname":"Chess","operator":"u3"})" },
        { "bulletin list", make<CMessageBulletinList>(),
            R"({"team_id":"1","totalcounts":2,"bulletinlist":[
             {"bulletin_id":2,"team_id":"1","account":"u1","subject":"s","content":"newest",
              "tag":"","status":1,"created_at":20,"updated_at":21},
             {"bulletin_id":1,"team_id":"1","account":"u1","subject":"s","content":"older",
              "tag":"","status":1,"created_at":10,"updated_at":11}]})" },
        { "shared-file list", make<CMessageShareFileList>(),
            R"({"team_id":"1","totalcounts":9,"sharefilelist":[
             {"sharefile_id":4,"team_id":"1","account":"u1","accountApp":"k1","task_id":"t4",
              "file_name":"a.txt","file_size":5000000000,"expire_time":1800000000,"status":1,
              "created_at":1700000000,"updated_at":1700000001}]})" },
        { "one bulletin", make<CMessageBulletin>(),
            R"({"bulletin_id":3,"team_id":"1","account":"u1","subject":"s","content":"c","tag":"t",
             "status":1,"created_at":5,"updated_at":6})",
            true },
        { "one shared file", make<CMessageShareFile>(),
            R"({"sharefile_id":4,"team_id":"1","account":"u1","accountApp":"k1","task_id":"t4",
             "file_name":"a.txt","file_size":12,"expire_time":0,"status":1,"created_at":7,
             "updated_at":8})",
            true },
    };
    return cases;
}

} // namespace

TEST(TeamNotices, BodiesSurviveARoundTrip)
{
    for (const BodyCase &c : bodyCases()) {
        const auto body = c.make();
        ASSERT_TRUE(body->getFromJson(parseJson(c.json))) << c.name;
        // The samples contain line breaks and keys in free order, so they pass through compact
        // before they are compared with the written text.
        EXPECT_EQ(wire(*body), compact(c.json)) << c.name;

        // The stored notice is read again from its text, as the message store does.
        const auto again = c.make();
        // Takes the text entry point this time, while the first read was given a parsed value.
        ASSERT_TRUE(again->getFromJsonString(wire(*body))) << c.name;
        EXPECT_EQ(wire(*again), compact(c.json)) << c.name;
    }
}

TEST(TeamNotices, UnreadableBodiesDoNotThrow)
{
    for (const BodyCase &c : bodyCases()) {
        const auto body = c.make();
        ASSERT_TRUE(body->getFromJson(parseJson(c.json))) << c.name;
        // Taken after a good read, so the body holds real values that a bad read could damage.
        const std::string before = wire(*body);
        for (const char *bad : { "[1,2]", "\"text\"", "3", "false" }) {
            // Starts as the opposite of the expected result. If the read throws, the variable
            // keeps that value and the next check fails too.
            bool read = !c.whole;
            EXPECT_NO_THROW(read = body->getFromJson(parseJson(bad))) << c.name << " " << bad;
            EXPECT_EQ(read, c.whole) << c.name << " " << bad;
            // Holds for the single-record bodies as well: they report true for "[1,2]" and still
            // keep their old values.
            EXPECT_EQ(wire(*body), before) << c.name << " " << bad;
        }
        // Members of the wrong kind: texts come out empty, lists empty, numbers 0.
        const auto odd = c.make();
        // One object carries wrong kinds for the keys of many classes, and each class picks out
        // its own. Only the absence of an exception is checked here, not the returned value.
        EXPECT_NO_THROW(odd->getFromJson(parseJson(
            R"({"team_id":{"a":1},"from":[1],"teamname":null,"reason":"1","accounts":"u2",
                "account_appkeys":{"0":"k"},"bulletinlist":{"a":{}},"sharefilelist":"x",
                "totalcounts":"9","timetag":[],"teaminfo":7})")))
            << c.name;
        const Json::Value written = parseJson(wire(*odd));
        for (const char *key : { "team_id", "from" }) {
            // A class writes only the keys it knows, so a key that is absent from the output is no
            // failure.
            if (written.isMember(key)) {
                EXPECT_EQ(written[key].asString(), "") << c.name << " " << key;
            }
        }
        for (const char *key : { "accounts", "account_appkeys", "bulletinlist", "sharefilelist" }) {
            if (written.isMember(key)) {
                // The wrong kinds were read as empty lists, and those go out as null.
                EXPECT_TRUE(written[key].isNull()) << c.name << " " << key;
            }
        }
        for (const char *key : { "reason", "totalcounts" }) {
            if (written.isMember(key)) {
                // The input had the texts "1" and "9", which the plain-number rule does not
                // convert.
                EXPECT_EQ(written[key].asInt(), 0) << c.name << " " << key;
            }
        }
    }
}

TEST(TeamNotices, FieldsReadByTheirRules)
{
    const struct
    {
        const char *json;
        int32_t reason;
    } leaves[] = {
        { R"({"team_id":"1","reason":"1"})", 0 }, // a text is no plain number
        { R"({"reason":1})", 1 },
        { R"({"reason":1.7})", 1 },
        { R"({"reason":true})", 1 },
        { R"({})", 0 },
    };
    for (const auto &c : leaves) {
        CMessageTeamLeave leave;
        // A start value that no row expects. For {} the result 0 thus proves that a missing key
        // resets the field, where an untouched one would still be 5.
        leave.setReason(5);
        ASSERT_TRUE(leave.getFromJson(parseJson(c.json))) << c.json;
        EXPECT_EQ(leave.getReason(), c.reason) << c.json;
    }

    // The operator's app key has no key: lost on the way, everything else kept.
    CMessageTeamReject reject;
    reject.setTeamId("1");
    reject.setFrom("u2");
    reject.setFromApp("k2");
    reject.setTeamName("Chess");
    reject.setOperator("boss");
    reject.setOperatorApp("k9");
    CMessageTeamReject back;
    ASSERT_TRUE(back.getFromJson(parseJson(wire(reject))));
    EXPECT_EQ(back.getOperatorApp(), "");
    EXPECT_EQ(back.getOperator(), "boss");
    EXPECT_EQ(back.getTeamName(), "Chess");
    EXPECT_EQ(back.getFromApp(), "k2");
    // Copied before the source changes, so "boss" in the copy shows that it has its own text.
    CMessageTeamReject copied(back);
    back.setOperator("changed");
    EXPECT_EQ(copied.getOperator(), "boss");

    CMessageTeamManagerAdded managers;
    ASSERT_TRUE(managers.getFromJson(
        parseJson(R"({"team_id":"1","accounts":["u2",3,true],"account_appkeys":["k2"]})")));
    // Elements that are numbers or booleans become texts. The two lists are read independently:
    // three accounts and one app key stay three and one, with no padding.
    EXPECT_EQ(managers.getAccounts(), (std::list<std::string> { "u2", "3", "true" }));
    EXPECT_EQ(managers.getAccountAppkeys(), std::list<std::string> { "k2" });
}

TEST(TeamNotices, TeamBodies)
{
    CTeamParam seed;
    seed.setName("before");
    // The constructor takes over the given team, and the read below then replaces its name.
    CMessageTeamInfo info(seed);
    EXPECT_EQ(info.getTeamInfo().getName(), "before");
    ASSERT_TRUE(info.getFromJson(parseJson(R"({"team_id":"5","name":"A"})")));
    EXPECT_EQ(info.getTeamInfo().getTeamId(), "5");
    EXPECT_EQ(info.getTeamInfo().getName(), "A");
    // The body is the team object itself, not nested.
    Json::Value written(Json::objectValue);
    info.toJson(written);
    EXPECT_EQ(written["team_id"].asString(), "5");
    EXPECT_FALSE(written.isMember("team"));
    CMessageTeamInfo copy(info);
    // Whatever the getter hands out, a change made through the copy must not reach the source.
    copy.getTeamInfo().setName("B");
    EXPECT_EQ(info.getTeamInfo().getName(), "A");

    CMessageTeamUpdated updated;
    ASSERT_TRUE(updated.getFromJson(
        parseJson(R"({"timetag":1700000000,"teaminfo":{"team_id":"5","name":"New"}})")));
    // The tag arrives as a number and is kept as a text.
    EXPECT_EQ(updated.getTimeTag(), "1700000000");
    EXPECT_EQ(updated.getTeamInfo().getName(), "New");
    const Json::Value out = parseJson(wire(updated));
    EXPECT_EQ(out["timetag"].asString(), "1700000000");
    EXPECT_EQ(out["teaminfo"]["name"].asString(), "New");
}

TEST(TeamReplyBodies, ListsKeepOneEntryPerElement)
{
    CMessageBulletinList list;
    ASSERT_TRUE(
        list.getFromJson(parseJson(R"({"team_id":"1","bulletinlist":[],"totalcounts":7})")));
    EXPECT_TRUE(list.getBulletinItems().empty());
    // The total comes from the body and not from the list, which is empty here.
    EXPECT_EQ(list.getTotalCounts(), 7u);
    EXPECT_EQ(wire(list), R"({"bulletinlist":null,"team_id":"1","totalcounts":7})");

    // A number among the elements becomes a default bulletin; the order is the server's.
    ASSERT_TRUE(list.getFromJson(
        parseJson(R"({"bulletinlist":[{"content":"first","bulletin_id":9},5,{"content":"x"}]})")));
    // The getter returns a copy, so the list is held in a variable. A reference into the
    // temporary, such as middle below, would dangle.
    const std::list<CBulletinParam> items = list.getBulletinItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items.front().getContent(), "first");
    const CBulletinParam &middle = *std::next(items.begin());
    EXPECT_EQ(middle.getContent(), "");
    EXPECT_EQ(middle.getBulletinId(), 0);
    EXPECT_EQ(middle.getTeamAccount(), "");
    // The second body has neither a total nor a team id, so the 7 and the "1" of the first read
    // are gone: reading resets what it does not find.
    EXPECT_EQ(list.getTotalCounts(), 0u);
    EXPECT_EQ(list.getTeamId(), "");

    // The getters hand out copies.
    list.getBulletinItems().clear();
    EXPECT_EQ(list.getBulletinItems().size(), 3u);
    CMessageBulletin one;
    // Changes only the temporary copy. To alter the body, the record must be edited separately and
    // passed to setBulletin.
    one.getBulletin().setContent("changed");
    EXPECT_EQ(one.getBulletin().getContent(), "");

    CMessageShareFileList files;
    // A null element still takes a place in the list, so "b" is the second of two entries. A total
    // of 2.0 is accepted as 2.
    ASSERT_TRUE(files.getFromJson(parseJson(R"({"sharefilelist":[null,{"file_name":"b"}],
                                                  "totalcounts":2.0})")));
    ASSERT_EQ(files.getShareFileItems().size(), 2u);
    EXPECT_EQ(files.getShareFileItems().back().getFileName(), "b");
    EXPECT_EQ(files.getTotalCounts(), 2u);
}
