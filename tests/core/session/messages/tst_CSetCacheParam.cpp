/*
 * Checks the JSON form of CSetCacheParam and CSetPushInfoParam in both directions. Records are
 * filled through setters or getFromJson and then written to text, which is compared as a whole, so
 * the presence and order of keys count too. Reading is stricter than in the jsonrules readers: a
 * member of an unsuitable type makes getFromJson return false. A successful read replaces what the
 * record held before, including members the new JSON does not mention.
 */
#include "KxTestJson.h"
#include "session/json/CJsonParam.h"
#include "session/messages/CSetCacheParam.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kxtest::parseJson;

// Starts from an empty object, so a record that adds no keys is printed as {} and not as null.
std::string write(CJsonParam &record)
{
    Json::Value v(Json::objectValue);
    record.toJson(v);
    return CJsonParam::JsonObjToString(v);
}

} // namespace

TEST(CSetCacheParam, AnEmptyFromGoesOutAsPcAndStays)
{
    CSetCacheParam cache;
    EXPECT_EQ(write(cache),
        R"({"from":"pc","group_invite_confirm":false,"mute_end":0,"mute_start":0,)"
        R"("push_plain":false,"push_shake":false,"push_voice":false,"timestamp":0,)"
        R"("vibrate_ignore":false})");
    // Writing changes the record: the empty value is replaced by "pc" in the object itself and not
    // just in the output.
    EXPECT_EQ(cache.getFrom(), "pc");
}

TEST(CSetCacheParam, MapsAreWrittenOnlyWhenNotEmpty)
{
    CSetCacheParam cache;
    cache.setFrom("mobile");
    cache.setServiceNos({ { "service_no_3", "a" } });
    // Given as g2 before g1 but expected as g1 before g2, because the output is sorted by key.
    cache.setGroups({ { "g2", "m" }, { "g1", "a" } });
    cache.setMuteStart(1320);
    cache.setPushShake(true);
    EXPECT_EQ(write(cache),
        R"({"from":"mobile","group_id":{"g1":"a","g2":"m"},"group_invite_confirm":false,)"
        R"("mute_end":0,"mute_start":1320,"push_plain":false,"push_shake":true,)"
        R"("push_voice":false,"service_id":{"service_no_3":"a"},"timestamp":0,)"
        R"("vibrate_ignore":false})");
}

TEST(CSetCacheParam, ReadingReplacesTheRecordAndRoundTrips)
{
    CSetCacheParam cache;
    cache.setGroups({ { "old", "m" } });
    cache.setVibrateIgnore(true);
    const std::string json
        = R"({"from":"pc","group_id":{"g1":"m"},"group_invite_confirm":true,"mute_end":480,)"
          R"("mute_start":1320,"push_plain":true,"push_shake":false,"push_voice":true,)"
          R"("timestamp":1700000000,"vibrate_ignore":false})";
    ASSERT_TRUE(cache.getFromJson(parseJson(json)));
    EXPECT_EQ(cache.getGroups(), (CSetCacheParam::MuteMap { { "g1", "m" } }));
    EXPECT_TRUE(cache.getServiceNos().empty());
    // Comparing with the input text works because that text already has its keys in sorted order
    // and leaves out the empty service_id.
    EXPECT_EQ(write(cache), json);

    ASSERT_TRUE(cache.getFromJson(parseJson(R"({"timestamp":1,"vibrate_ignore":true})")));
    EXPECT_TRUE(cache.getGroups().empty()) << "a cache without group_id empties the map";
    EXPECT_TRUE(cache.getVibrateIgnore());
    ASSERT_TRUE(cache.getFromJson(parseJson(R"({"timestamp":2})")));
    EXPECT_FALSE(cache.getVibrateIgnore()) << "a push without the flag turns it off";
    // A read without "from" leaves it empty; "pc" is filled in when the record is written.
    EXPECT_EQ(cache.getFrom(), "");
}

TEST(CSetCacheParam, AMemberOfTheWrongTypeFailsTheRecord)
{
    struct Case
    {
        const char *name;
        const char *json;
        // Tells whether getFromJson accepts the record. Conversions between numbers, flags and
        // texts pass in some directions: 1 becomes a flag, 2.0 an integer and 5 a text, while a
        // text becomes neither a flag nor a number. Null counts as a missing member even for
        // group_id.
        bool ok;
    } cases[] = {
        { "a text in timestamp", R"({"timestamp":"1700000000"})", false },
        { "a timestamp beyond 32 bits", R"({"timestamp":4294967296})", false },
        { "an array in from", R"({"from":["pc"]})", false },
        { "a text flag", R"({"push_plain":"true"})", false },
        { "group_id as an array", R"({"group_id":["g1"]})", false },
        { "a mute value that is an object", R"({"service_id":{"s":{"v":"m"}}})", false },
        { "the record itself an array", R"([{"timestamp":1}])", false },
        { "numbers the library converts", R"({"push_plain":1,"mute_end":2.0,"from":5})", true },
        { "nulls read as missing", R"({"timestamp":null,"group_id":null})", true },
    };
    for (const auto &c : cases) {
        CSetCacheParam cache;
        EXPECT_EQ(cache.getFromJson(parseJson(c.json)), c.ok) << c.name;
    }
}

TEST(CSetPushInfoParam, ListsInArrayOrderAndAppendingSetters)
{
    CSetPushInfoParam info;
    EXPECT_EQ(write(info), "{}");
    info.setMuteAdded({ "a" });
    // The setter appends, so two calls leave both ids; calling it with a new list does not clear
    // the old one.
    info.setMuteAdded({ "b" });
    EXPECT_EQ(write(info), R"({"mute_teams_add":["a","b"]})");
    ASSERT_TRUE(info.getFromJson(parseJson(R"({"mute_teams_del":["x",1]})")));
    // Reading, unlike the setter, starts anew: "a" and "b" are gone although the JSON has no
    // mute_teams_add.
    EXPECT_TRUE(info.getMuteAdded().empty());
    EXPECT_EQ(write(info), R"({"mute_teams_del":["x","1"]})");
    EXPECT_FALSE(info.getFromJson(parseJson(R"({"mute_teams_add":[{"a":1}]})")));
    EXPECT_FALSE(info.getFromJson(parseJson(R"([1])")));
    CSetPushInfoParam copy(info);
    // The getter gives access to the list itself, so this changes the copy, and the list in the
    // source must not grow with it.
    copy.getMuteAdded().push_back("z");
    EXPECT_TRUE(info.getMuteAdded().size() != copy.getMuteAdded().size());
}
