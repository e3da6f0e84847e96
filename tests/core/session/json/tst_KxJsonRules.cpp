/*
 * Checks how the jsonrules readers turn a JSON member of any kind into a plain value, with an
 * empty or zero result where the kind does not fit. A table sends each member through the text,
 * integer and flag readers, so one row shows how they differ on the same input. The other tests
 * cover values that have no members, the check for a readable record, and lists, which are
 * appended to and not replaced.
 */
#include "KxTestJson.h"
#include "session/json/KxJsonRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <string>

namespace {

using kxtest::parseJson;

// Each row is the member "v" of a small object, read by every rule.
struct Case {
    const char *name;
    // JSON source placed after the key; an empty string means an object without the key.
    const char *member;
    const char *text;
    int64_t int64;
    // A negative number gives 0 and does not wrap around.
    uint64_t uint64;
    // A number outside 32 bits gives 0: 4294967296 is kept by the 64-bit columns but is 0 here.
    int32_t whole;
    // Follows the number and not its integer readings: 1e20 is 0 in all three integer columns and
    // still true. A text is false, even "12".
    bool boolean;
};

const Case kCases[] = {
    {"missing", "", "", 0, 0, 0, false},
    {"null", "null", "", 0, 0, 0, false},
    {"text", "\"12\"", "12", 0, 0, 0, false},
    {"empty text", "\"\"", "", 0, 0, 0, false},
    {"integer", "42", "42", 42, 42, 42, true},
    {"negative", "-7", "-7", -7, 0, -7, true},
    {"zero", "0", "0", 0, 0, 0, false},
    {"fraction cut", "2.75", "2.75", 2, 2, 2, true},
    {"negative fraction cut to zero", "-2.75", "-2.75", -2, 0, -2, true},
    {"whole real", "3.0", "3.0", 3, 3, 3, true},
    {"true", "true", "true", 0, 0, 0, true},
    {"false", "false", "false", 0, 0, 0, false},
    {"array", "[1]", "", 0, 0, 0, false},
    {"object", "{\"a\":1}", "", 0, 0, 0, false},
    {"beyond 32 bits", "4294967296", "4294967296", 4294967296LL, 4294967296ULL, 0, true},
    {"largest 64-bit", "9223372036854775807", "9223372036854775807", INT64_MAX,
     9223372036854775807ULL, 0, true},
    {"beyond signed 64 bits", "18446744073709551615", "18446744073709551615", 0, UINT64_MAX, 0,
     true},
    {"huge real", "1e20", "1e+20", 0, 0, 0, true},
};

} // namespace

TEST(KxJsonRules, EveryRuleOnEveryKindOfMember)
{
    for (const Case &c : kCases) {
        const std::string json
            = *c.member ? std::string("{\"v\":") + c.member + "}" : std::string("{}");
        const Json::Value object = parseJson(json);
        EXPECT_EQ(jsonrules::text(object, "v"), c.text) << c.name;
        EXPECT_EQ(jsonrules::int64(object, "v"), c.int64) << c.name;
        EXPECT_EQ(jsonrules::uint64(object, "v"), c.uint64) << c.name;
        EXPECT_EQ(jsonrules::whole(object, "v"), c.whole) << c.name;
        EXPECT_EQ(jsonrules::boolean(object, "v"), c.boolean) << c.name;
    }
}

TEST(KxJsonRules, MembersOfValuesThatAreNoObjectsReadAsMissing)
{
    // The library's own lookup by name raises an error on values that are neither object nor null,
    // so the rules have to test the kind first.
    for (const char *json : {"[1,2]", "\"text\"", "5", "null", "true"}) {
        const Json::Value value = parseJson(json);
        EXPECT_TRUE(jsonrules::member(value, "v").isNull()) << json;
        EXPECT_EQ(jsonrules::text(value, "v"), "") << json;
        EXPECT_EQ(jsonrules::int64(value, "v"), 0) << json;
        std::list<std::string> ids;
        jsonrules::textList(value, "v", ids);
        EXPECT_TRUE(ids.empty()) << json;
    }
    // Null counts as a record with nothing in it; an array is refused even when empty.
    EXPECT_TRUE(jsonrules::readable(parseJson("{}")));
    EXPECT_TRUE(jsonrules::readable(parseJson("null")));
    EXPECT_FALSE(jsonrules::readable(parseJson("[]")));
    EXPECT_FALSE(jsonrules::readable(parseJson("\"{}\"")));
}

TEST(KxJsonRules, TextListTakesEachElementByTheTextRule)
{
    std::list<std::string> ids{"kept"};
    jsonrules::textList(parseJson(R"({"v":["a",2,true,null,[1],{"b":1}]})"), "v", ids);
    // Elements without a text form still take a place as "", so positions match the array: one
    // kept plus six read makes seven.
    EXPECT_EQ(ids, (std::list<std::string>{"kept", "a", "2", "true", "", "", ""}));
    jsonrules::textList(parseJson(R"({"v":"a"})"), "v", ids);
    EXPECT_EQ(ids.size(), 7u);
}
