/*
 * Checks the lenient readers behind the message records, kxjson for single values and msgjson for
 * members and lists. A table reads each kind of member as text, as a 64-bit number and as a flag,
 * and the remaining tests cover values without members and the reading of lists. The results are
 * close to those of the jsonrules readers but not equal: true reads as the number 1 here and as 0
 * there, so one set cannot simply stand in for the other.
 */
#include "KxTestJson.h"
#include "session/messages/MessageJson.h"
#include "session/json/KxJsonRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <string>

namespace {

using kxtest::parseJson;

// Each row is the member "v" of a small object, read by the rules the message fields add to
// the plain numbers the team tests cover: texts, 64-bit numbers (file sizes) and flags.
struct Case
{
    const char *name;
    const char *member;
    const char *text;
    // A fraction is cut towards zero, so -2.75 gives -2. A number outside the signed 64-bit range
    // gives 0 and is not clipped to the nearest limit, while both limits themselves are read
    // exactly. A text gives 0 even when it holds digits.
    int64_t int64;
    // True for a number other than zero, also when the number is too large for the 64-bit column.
    bool boolean;
};

const Case kCases[] = {
    { "missing", "", "", 0, false },
    { "null", "null", "", 0, false },
    { "text", "\"12\"", "12", 0, false },
    { "empty text", "\"\"", "", 0, false },
    { "integer", "42", "42", 42, true },
    { "negative", "-7", "-7", -7, true },
    { "zero", "0", "0", 0, false },
    { "fraction cut", "2.75", "2.75", 2, true },
    { "negative fraction cut towards zero", "-2.75", "-2.75", -2, true },
    { "whole real", "3.0", "3.0", 3, true },
    { "true", "true", "true", 1, true },
    { "false", "false", "false", 0, false },
    { "array", "[1]", "", 0, false },
    { "object", "{\"a\":1}", "", 0, false },
    { "beyond 32 bits", "4294967296", "4294967296", 4294967296LL, true },
    { "largest 64-bit", "9223372036854775807", "9223372036854775807", INT64_MAX, true },
    { "smallest 64-bit", "-9223372036854775808", "-9223372036854775808", INT64_MIN, true },
    { "beyond signed 64 bits", "18446744073709551615", "18446744073709551615", 0, true },
    { "huge real", "1e20", "1e+20", 0, true },
};

} // namespace

TEST(MessageJsonRules, EveryRuleOnEveryKindOfMember)
{
    for (const Case &c : kCases) {
        const std::string json
            = *c.member ? std::string("{\"v\":") + c.member + "}" : std::string("{}");
        const Json::Value object = parseJson(json);
        EXPECT_EQ(kxjson::text(object, "v"), c.text) << c.name;
        EXPECT_EQ(kxjson::number<int64_t>(object, "v"), c.int64) << c.name;
        EXPECT_EQ(kxjson::boolean(object, "v"), c.boolean) << c.name;
    }
}

TEST(MessageJsonRules, MembersOfValuesThatAreNoObjectsReadAsMissing)
{
    // These kinds have no members to look up; each reader must give its empty result and the list
    // must stay as it was.
    for (const char *json : { "[1,2]", "\"text\"", "5", "null", "true" }) {
        const Json::Value value = parseJson(json);
        EXPECT_TRUE(msgjson::member(value, "v").isNull()) << json;
        EXPECT_EQ(kxjson::text(value, "v"), "") << json;
        EXPECT_EQ(kxjson::number<int64_t>(value, "v"), 0) << json;
        std::list<std::string> ids;
        msgjson::texts(value, "v", ids);
        EXPECT_TRUE(ids.empty()) << json;
    }
}

TEST(MessageJsonRules, TextListTakesEachElementByTheTextRule)
{
    std::list<std::string> ids { "kept" };
    msgjson::texts(parseJson(R"({"v":["a",2,true,null,[1],{"b":1}]})"), "v", ids);
    // Null, the array and the object each add an empty text, so no element shifts the ones after
    // it.
    EXPECT_EQ(ids, (std::list<std::string> { "kept", "a", "2", "true", "", "", "" }));
    msgjson::texts(parseJson(R"({"v":"a"})"), "v", ids);
    // A text in place of the array adds nothing, and the earlier seven entries stay.
    EXPECT_EQ(ids.size(), 7u);
}
