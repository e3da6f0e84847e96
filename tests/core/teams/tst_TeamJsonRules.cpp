#include "TeamTestJson.h"
#include "session/json/KxJsonRules.h"
#include "teams/TeamJsonFields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <list>
#include <string>

using teamtest::parseJson;

namespace {

// Reads the member "v" of {"v":<json>} by the plain-number rule.
template <typename T> T plain(const std::string &json)
{
    return teamjson::number<T>(parseJson("{\"v\":" + json + "}"), "v");
}

// A record of the four list and text kinds, walked like the team records walk theirs.
struct Record
{
    std::list<std::string> texts { "stale" };
    std::list<int32_t> ints { 99 };
    std::string name = "kept";
    int32_t page = 5;
    template <typename F> void fields(F &f)
    {
        f.texts("texts", texts);
        f.integers("ints", ints);
        f.stringOnly("name", name);
        f.pageIndex("pageno", page);
    }
};

} // namespace

TEST(TeamJsonRules, PlainNumbersTakeNumbersAndBooleansOnly)
{
    const struct
    {
        const char *json;
        int32_t asInt;
        uint32_t asUnsigned;
        uint64_t asWide;
    } cases[] = {
        { "7", 7, 7u, 7u }, { "\"7\"", 0, 0u, 0u }, // a numeric text is no plain number
        { "2.9", 2, 2u, 2u }, // the fraction is cut off
        { "-2.9", -2, 0u, 0u }, // towards zero; below an unsigned range
        { "true", 1, 1u, 1u }, { "false", 0, 0u, 0u }, { "null", 0, 0u, 0u }, { "[1]", 0, 0u, 0u },
        { "{\"a\":1}", 0, 0u, 0u }, { "-1", -1, 0u, 0u },
        { "2147483647", 2147483647, 2147483647u, 2147483647u },
        { "2147483648", 0, 2147483648u, 2147483648u },
        { "-2147483648", std::numeric_limits<int32_t>::min(), 0u, 0u },
        { "-2147483649", 0, 0u, 0u }, { "4294967295", 0, 4294967295u, 4294967295u },
        { "4294967296", 0, 0u, 4294967296u }, { "5000000000", 0, 0u, 5000000000u },
        { "18446744073709551615", 0, 0u, std::numeric_limits<uint64_t>::max() },
        { "1.5e10", 0, 0u, 15000000000u }, { "1e20", 0, 0u, 0u }, // beyond 64 bits
    };
    for (const auto &c : cases) {
        EXPECT_EQ(plain<int32_t>(c.json), c.asInt) << c.json;
        EXPECT_EQ(plain<uint32_t>(c.json), c.asUnsigned) << c.json;
        EXPECT_EQ(plain<uint64_t>(c.json), c.asWide) << c.json;
    }
    // A value that is no object has no members.
    EXPECT_EQ(teamjson::number<int32_t>(parseJson("[7]"), "v"), 0);
}

TEST(TeamJsonRules, ListsAndPagesByTheFieldReader)
{
    const struct
    {
        const char *name;
        const char *json;
        std::list<std::string> texts;
        std::list<int32_t> ints;
        const char *text;
        int32_t page;
    } cases[] = {
        { "elements by the text and integer rules",
            R"({"texts":["a",5,true,null,[1],{"b":2}],"ints":["3",4,2.5,null],"name":"n","pageno":"3"})",
            { "a", "5", "true", "", "", "" }, { 3, 4, 0, 0 }, "n", 2 },
        { "missing members empty the lists and keep the rest", "{}", {}, {}, "kept", 5 },
        { "a member that is no array reads as an empty list",
            R"({"texts":"a","ints":{"0":1},"name":5,"pageno":1.5})", {}, {}, "kept", 5 },
        { "null reads like an object with nothing in it", "null", {}, {}, "kept", 5 },
    };
    for (const auto &c : cases) {
        Record record;
        ASSERT_TRUE(teamjson::readFields(parseJson(c.json), [&](auto &f) { record.fields(f); }))
            << c.name;
        EXPECT_EQ(record.texts, c.texts) << c.name;
        EXPECT_EQ(record.ints, c.ints) << c.name;
        EXPECT_EQ(record.name, c.text) << c.name;
        EXPECT_EQ(record.page, c.page) << c.name;
    }

    // Anything but an object or null stops the read before a field changes.
    for (const char *json : { "[1]", "\"text\"", "7", "true" }) {
        Record record;
        EXPECT_FALSE(teamjson::readFields(parseJson(json), [&](auto &f) { record.fields(f); }))
            << json;
        EXPECT_EQ(record.texts, std::list<std::string> { "stale" }) << json;
    }

    // Written: empty lists as null, the page one-based.
    Record empty;
    empty.texts.clear();
    empty.ints.clear();
    empty.page = 0;
    Json::Value out(Json::objectValue);
    teamjson::writeFields(out, [&](auto &f) { empty.fields(f); });
    EXPECT_EQ(
        CJsonParam::JsonObjToString(out), R"({"ints":null,"name":"kept","pageno":1,"texts":null})");
}
