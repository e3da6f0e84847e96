/*
 * Tests the team, member and bulletin records and the messages that embed or list them, mostly by
 * reading JSON, checking getters, writing, and reading the written text into a second object. The
 * main concern is conversion: which JSON kinds a field accepts, and what it holds when the value
 * is missing or does not fit. For 32-bit fields the written number must also match the one that
 * was read. One test needs an installation with its own app key, because merging app keys into
 * account names depends on it, and it ends with the core shutdown.
 */
#include "KxTestModels.h"
#include "KxTestSupport.h"
#include "TeamTestJson.h"
#include "lifecycle/KxCore.h"
#include "models/hub/CIMModels.h"
#include "runtime/CSystemSettings.h"
#include "session/json/CJsonParam.h"
#include "teams/CBulletinParam.h"
#include "teams/CMessageTeamLists.h"
#include "teams/CTeamMemberParam.h"
#include "teams/CTeamParam.h"
#include "teams/CUpdateTeamParam.h"

#include <gtest/gtest.h>

#include <memory>

using kxtest::parseJson;
using teamtest::wire;

TEST(CTeamParam, DefaultsAndLenientReading)
{
    // A new team counts as valid, but a read without "valid" makes it false, as several rows below
    // show. The default therefore does not survive a read.
    CTeamParam fresh;
    EXPECT_TRUE(fresh.getValid());
    EXPECT_EQ(fresh.getMemberCounts(), 0);

    struct Case {
        const char *name;
        const char *json;
        bool valid;
        int members;
        unsigned created;
    } cases[] = {
        {"a string is no boolean", R"({"team_id":"123","valid":"1"})", false, 0, 0},
        {"a number is a boolean", R"({"valid":1})", true, 0, 0},
        {"a numeric text is an integer", R"({"member_num":"25","valid":true})", true, 25, 0},
        {"a boolean is no integer", R"({"member_num":true})", false, 0, 0},
        {"a fraction is no integer", R"({"member_num":2.5,"created_at":1700000000})", false, 0,
         1700000000u},
        {"null reads as all missing", "null", false, 0, 0},
    };
    for (const auto &c : cases) {
        CTeamParam team;
        // The read succeeds in each row, even for null. A member of the wrong kind affects only
        // its own field and does not fail the whole record.
        EXPECT_TRUE(team.getFromJson(parseJson(c.json))) << c.name;
        EXPECT_EQ(team.getValid(), c.valid) << c.name;
        EXPECT_EQ(team.getMemberCounts(), c.members) << c.name;
        EXPECT_EQ(team.getCreateAt(), c.created) << c.name;
    }
}

TEST(CTeamParam, TextsTakeNumbersAndBooleans)
{
    // A 16-digit number must come out digit for digit, with no exponent or rounding. Arrays and
    // objects have no text form here and give an empty text.
    CTeamParam team;
    ASSERT_TRUE(team.getFromJson(
        parseJson(R"({"team_id":1234567890123456,"name":true,"intro":[1],"owner":{"a":1}})")));
    EXPECT_EQ(team.getTeamId(), "1234567890123456");
    EXPECT_EQ(team.getName(), "true");
    EXPECT_EQ(team.getIntro(), "");
    EXPECT_EQ(team.getOwner(), "");
}

TEST(CTeamParam, ArrayIsRefusedAndChangesNothing)
{
    CTeamParam team;
    // Set beforehand so that a refused read can be told from one that cleared the record and then
    // failed.
    team.setName("kept");
    EXPECT_FALSE(team.getFromJson(parseJson(R"([{"name":"x"}])")));
    EXPECT_EQ(team.getName(), "kept");
    CTeamMemberParam member;
    EXPECT_FALSE(member.getFromJson(parseJson("\"text\"")));
    EXPECT_EQ(member.getRole(), CTeamMemberParam::ROLE_MEMBER);
}

TEST(CTeamParam, RoundTripKeepsEveryField)
{
    CTeamParam team;
    // The creation time lies above 2147483647, the largest signed 32-bit number, and the admin
    // limit arrives as a text. Both must come out of the getters as plain unsigned numbers.
    ASSERT_TRUE(team.getFromJson(parseJson(R"({
        "team_id":"1234567890123456","app_key":"k2","type":"discussion","name":"名字",
        "intro":"i","announcement":"a","join_mode":"noVerify","owner":"o","ownerApp":"oa",
        "tag":"t","level":3,"member_num":25,"created_at":4000000000,"updated_at":2,
        "member_updated_at":3,"server_sustom":{"x":[1,2]},"custom":"c","headinfo":"h",
        "valid":false,"inviterule":4,"enable_member_invite":true,"max_admin_count":"5",
        "taskmng_id":"tm"})")));
    EXPECT_TRUE(team.isDisscussion());
    EXPECT_EQ(team.getCreateAt(), 4000000000u);
    EXPECT_EQ(team.getMaxAdminCounts(), 5u);

    // The first write is the yardstick, not the input, since the input gives one number as a text.
    // The getter checks around it tie the written text to the original values.
    const std::string first = wire(team);
    CTeamParam copy;
    ASSERT_TRUE(copy.getFromJson(parseJson(first)));
    EXPECT_EQ(wire(copy), first);
    EXPECT_EQ(copy.getServerCustom()["x"][1].asInt(), 2);
    EXPECT_EQ(copy.getName(), "名字");
}

// What a record read, it reads again from its own write: a negative number in an unsigned
// field used to go out as 2^32 - n, which the reader refuses, so the copy had 0.
TEST(CTeamParam, NegativeNumbersSurviveTheirOwnWrite)
{
    const struct
    {
        const char *json;
        // Selects the class under test: a member record when true, a team record otherwise.
        bool member;
    } cases[] = {
        {R"({"created_at":-1})", false},
        {R"({"updated_at":-1})", false},
        {R"({"member_updated_at":-1})", false},
        {R"({"max_admin_count":-1})", false},
        {R"({"created_at":-2147483648})", false},
        {R"({"joined_at":-1})", true},
        {R"({"updated_at":-1})", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        // Held through the common base, so one sequence of steps serves both classes.
        std::unique_ptr<CJsonParam> first, second;
        if (c.member) {
            first = std::make_unique<CTeamMemberParam>();
            second = std::make_unique<CTeamMemberParam>();
        } else {
            first = std::make_unique<CTeamParam>();
            second = std::make_unique<CTeamParam>();
        }
        ASSERT_TRUE(first->getFromJson(parseJson(c.json)));
        const std::string written = wire(*first);
        ASSERT_TRUE(second->getFromJson(parseJson(written)));
        EXPECT_EQ(wire(*second), written);
        // The field itself kept the number, not only the text.
        const Json::Value sent = parseJson(c.json);
        // Works because each row has exactly one member, so the first name is the key under test.
        // A row with two keys would check only one of them.
        const std::string key = sent.getMemberNames().front();
        // Compares the numbers of input and output, since two equal texts alone could both have
        // lost the value.
        EXPECT_EQ(parseJson(written)[key].asInt(), sent[key].asInt());
    }
    CTeamParam team;
    ASSERT_TRUE(team.getFromJson(parseJson(R"({"member_updated_at":-1})")));
    CTeamParam copy;
    ASSERT_TRUE(copy.getFromJson(parseJson(wire(team))));
    // The getter is unsigned, so -1 appears as 4294967295, which is 0xFFFFFFFF. The record still
    // writes -1, and the copy ends with the same bits.
    EXPECT_EQ(copy.getMemberUpdateAt(), team.getMemberUpdateAt());
    EXPECT_EQ(copy.getMemberUpdateAt(), 0xFFFFFFFFu);
}

// The 32-bit fields take both ranges, signed and unsigned, and write back the number they read;
// outside both they keep what they had.
TEST(CTeamParam, ThirtyTwoBitFieldsTakeBothRangesAndWriteWhatTheyRead)
{
    const struct
    {
        const char *name;
        const char *json;
        // What the getter returns, with negatives wrapped modulo 2^32: -2147483648 gives
        // 0x80000000.
        uint32_t value;
        // The getter's value alone does not decide this text. Both -1 and 4294967295 read back as
        // 0xFFFFFFFF, yet each is written as it came, so the record has to keep the sign apart
        // from the 32 bits.
        const char *written;
    } cases[] = {
        { "above the signed range", R"({"created_at":3594967296})", 3594967296u, "3594967296" },
        { "the largest unsigned", R"({"created_at":4294967295})", 4294967295u, "4294967295" },
        { "the largest signed", R"({"created_at":2147483647})", 2147483647u, "2147483647" },
        { "the smallest signed", R"({"created_at":-2147483648})", 0x80000000u, "-2147483648" },
        { "a negative", R"({"created_at":-1})", 0xFFFFFFFFu, "-1" },
        { "a text above the signed range", R"({"created_at":"3594967296"})", 3594967296u,
            "3594967296" },
        { "past the unsigned range", R"({"created_at":4294967296})", 0u, "0" },
        { "below the signed range", R"({"created_at":-2147483649})", 0u, "0" },
        { "a text past the range", R"({"created_at":"4294967296"})", 0u, "0" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CTeamParam team;
        // Succeeds for values outside both ranges too. The field then keeps what it had, which is
        // 0 in a new team.
        ASSERT_TRUE(team.getFromJson(parseJson(c.json)));
        EXPECT_EQ(team.getCreateAt(), c.value);
        const std::string written = wire(team);
        // The comma closes the number, so an expected "-1" can't match the start of "-12". It
        // relies on another key following this one in the written text.
        EXPECT_NE(written.find(std::string("\"created_at\":") + c.written + ","), std::string::npos)
            << written;
        CTeamParam copy;
        ASSERT_TRUE(copy.getFromJson(parseJson(written)));
        EXPECT_EQ(copy.getCreateAt(), c.value);
        EXPECT_EQ(wire(copy), written);
    }
    // The other records with such fields: a member's times and a bulletin's.
    CTeamMemberParam member;
    ASSERT_TRUE(member.getFromJson(parseJson(R"({"joined_at":3594967296,"updated_at":-1})")));
    // The cast compares the lower 32 bits, so the check holds even where the getter shows
    // 3594967296 as a negative number, here -700000000.
    EXPECT_EQ(uint32_t(member.getJoinTime()), 3594967296u);
    EXPECT_EQ(member.getUpdateTime(), -1);
    const Json::Value memberOut = parseJson(wire(member));
    // Read as 64 bits because 3594967296 is too large for asInt, which would throw.
    EXPECT_EQ(memberOut["joined_at"].asInt64(), 3594967296LL);
    EXPECT_EQ(memberOut["updated_at"].asInt64(), -1);
    CBulletinParam bulletin;
    ASSERT_TRUE(bulletin.getFromJson(parseJson(R"({"created_at":3594967296,"updated_at":-7})")));
    EXPECT_EQ(bulletin.getCreateAt(), 3594967296u);
    const Json::Value bulletinOut = parseJson(wire(bulletin));
    EXPECT_EQ(bulletinOut["created_at"].asInt64(), 3594967296LL);
    EXPECT_EQ(bulletinOut["updated_at"].asInt64(), -7);
}

TEST(CTeamParam, MissingServerCustomIsWrittenAsNull)
{
    CTeamParam team;
    // Gives the record an old value first, so the null afterwards shows that a missing key clears
    // it.
    team.setServerCustom(parseJson(R"({"old":1})"));
    ASSERT_TRUE(team.getFromJson(parseJson(R"({"team_id":"1"})")));
    EXPECT_TRUE(team.getServerCustom().isNull());
    EXPECT_NE(wire(team).find("\"server_sustom\":null"), std::string::npos);
}

TEST(CTeamParam, DiscussionIsExact)
{
    // Near misses for "discussion": another case, a trailing space, another word and an empty
    // text. The comparison neither folds case nor trims.
    for (const char *type : {"Discussion", "discussion ", "group", ""}) {
        CTeamParam team;
        team.setType(type);
        EXPECT_FALSE(team.isDisscussion()) << type;
    }
}

TEST(CTeamMemberParam, RoleAndStatusSurviveARoundTrip)
{
    CTeamMemberParam member;
    // The role and the joining time come as texts and the status as a number. Role 1 is the owner.
    ASSERT_TRUE(member.getFromJson(parseJson(
        R"({"team_id":"t","account":"u1","accountApp":"k","nick_in_team":"n","joined_at":"7",
            "updated_at":8,"role":"1","status":2})")));
    EXPECT_EQ(member.getRole(), CTeamMemberParam::ROLE_OWNER);
    EXPECT_EQ(member.getJoinTime(), 7);
    CTeamMemberParam copy;
    ASSERT_TRUE(copy.getFromJson(parseJson(wire(member))));
    EXPECT_EQ(copy.getRole(), CTeamMemberParam::ROLE_OWNER);
    // Compared as a number, to show that the value 2 itself comes through the write and the second
    // read.
    EXPECT_EQ(static_cast<int>(copy.getStatus()), 2);
    EXPECT_EQ(wire(copy), wire(member));

    // A role that is neither a number nor a text keeps what the record had.
    CTeamMemberParam fresh;
    ASSERT_TRUE(fresh.getFromJson(parseJson(R"({"role":null,"status":[1]})")));
    EXPECT_EQ(fresh.getRole(), CTeamMemberParam::ROLE_MEMBER);
    EXPECT_EQ(fresh.getStatus(), CTeamMemberParam::STATUS_NORMAL);
}

TEST(CTeamParam, MergeAppkeyUsesTheTeamsAppKey)
{
    kxtest::TempInstallation install;
    ASSERT_TRUE(install.isValid());
    // The app key is stored before the models are initialised, so that "own" is known as this
    // installation's key when the merging starts.
    ASSERT_TRUE(install.writeAppKey("own"));
    ASSERT_TRUE(CIMModels::GetInstance()->init("VelkaConnect", "P", "1"));

    const struct {
        const char *appKey;
        // The owner gets a suffix only when the team's app key is set and differs from the
        // installation's. With "k2" the result is "boss@k2"; with "" or "own" it stays "boss". The
        // "ownerApp" value "x" is in each row and never shows up in the result.
        const char *owner;
    } cases[] = {{"", "boss"}, {"own", "boss"}, {"k2", "boss@k2"}};
    for (const auto &c : cases) {
        CTeamParam team;
        ASSERT_TRUE(team.getFromJson(parseJson(std::string(R"({"owner":"boss","ownerApp":"x",)") +
                                           "\"app_key\":\"" + c.appKey + "\"}")));
        team.mergeAppkey();
        EXPECT_EQ(team.getOwner(), c.owner) << c.appKey;
    }
    CTeamMemberParam member;
    member.setAccount("u1");
    member.setAccountApp("k3");
    // A member is merged with its own account app key, set just above, where the team used its
    // team-wide key.
    member.mergeAppkey();
    EXPECT_EQ(member.getAccount(), "u1@k3");
    KxCore::shutdown();
}

TEST(TeamCommandRecords, UpdateTeamReadsAndWritesTheEmbeddedTeam)
{
    CUpdateTeamParam update;
    ASSERT_TRUE(update.getFromJson(parseJson(R"({"from":"u1","fApp":"k","team":{"name":"n"}})")));
    EXPECT_EQ(update.getFrom(), "u1");
    EXPECT_EQ(update.getTeaminfo().getName(), "n");
    const std::string text = wire(update);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The team's own fields after the brace are left open.
    EXPECT_EQ(text.rfind("{\"fApp\":\"k\",\"from\":\"u1\",\"team\":{", 0), 0u) << text;

    // A "from" that is an object is a library error: false, no exception.
    EXPECT_FALSE(update.getFromJson(parseJson(R"({"from":{"a":1}})")));
}

TEST(TeamCommandRecords, ListsReadAndWrite)
{
    CMessageTeamList list;
    // The time tag is a number here and comes back as the text "123".
    ASSERT_TRUE(list.getFromJson(parseJson(R"({"teamlist":[{"team_id":"1"},{"team_id":"2"}],
                                          "timetag":123})")));
    ASSERT_EQ(list.getTeams().size(), 2u);
    EXPECT_EQ(list.getTeams().back().getTeamId(), "2");
    EXPECT_EQ(list.getTimeTag(), "123");
    // A reply without "teamlist" empties the list and the time tag.
    ASSERT_TRUE(list.getFromJson(parseJson("{}")));
    EXPECT_TRUE(list.getTeams().empty());
    EXPECT_EQ(list.getTimeTag(), "");

    CMessageTeamMembers members;
    ASSERT_TRUE(members.getFromJson(
        parseJson(R"({"team_id":"t","timetag":"9","memberlist":[{"account":"a","role":2}]})")));
    ASSERT_EQ(members.getMembers().size(), 1u);
    EXPECT_EQ(members.getMembers().front().getRole(), CTeamMemberParam::ROLE_MANAGER);
    // The copy is read from the written list, so equal texts mean the members survived along with
    // the team id and the time tag.
    CMessageTeamMembers copy;
    ASSERT_TRUE(copy.getFromJson(parseJson(wire(members))));
    EXPECT_EQ(wire(copy), wire(members));

    // Writing into an object that already holds the list replaces it: no doubled members, and a
    // member of another type is no error.
    Json::Value twice(Json::objectValue);
    members.toJson(twice);
    members.toJson(twice);
    EXPECT_EQ(twice["memberlist"].size(), 1u);
    Json::Value stale = parseJson(R"({"memberlist":"old","other":1})");
    members.toJson(stale);
    ASSERT_TRUE(stale["memberlist"].isArray());
    EXPECT_EQ(stale["memberlist"].size(), 1u);
    EXPECT_EQ(stale["other"].asInt(), 1);

    CMessageTeamSearchList search;
    // An unused search list writes null for its teams, as an empty list does, and a total of 0.
    EXPECT_EQ(wire(search), R"({"teamlist":null,"totalcounts":0})");
    Json::Value held = parseJson(R"({"teamlist":[{"name":"gone"}]})");
    // The null has to replace the old array. If the key were skipped for an empty list, the team
    // named "gone" would stay in the output.
    search.toJson(held);
    EXPECT_TRUE(held["teamlist"].isNull());
    ASSERT_TRUE(search.getFromJson(parseJson(R"({"teamlist":[{"name":"x"}],"totalcounts":7})")));
    ASSERT_EQ(search.getTeams().size(), 1u);
    // The total is the number in the reply, not the length of the list, which has one team here.
    EXPECT_EQ(search.getTotalCounts(), 7);
    // "totalcounts" goes through the library's own integer conversion, which refuses a text:
    // the read fails, without an exception, and keeps the count it had.
    EXPECT_FALSE(search.getFromJson(parseJson(R"({"teamlist":[],"totalcounts":"7"})")));
    EXPECT_EQ(search.getTotalCounts(), 7);
}
