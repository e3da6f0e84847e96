// JSON base helpers and the command records: byte-exact texts and the reading conventions.
#include "session/json/CJsonParam.h"
#include "session/records/CUserLoginHrefParam.h"
#include "session/records/CUserOnlineStatus.h"
#include "session/records/CUserPhoneAreaParam.h"
#include "session/records/CVNCControlInfo.h"
#include "teams/CUpdateTeamTaskmngParam.h"

#include "KxTestJson.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <thread>

namespace {

using kxtest::parseJson;

// Takes a non-const reference, so the rows below build a named record first and then pass it.
std::string write(CJsonParam &param)
{
    return param.toJsonString();
}

} // namespace

TEST(JsonParam, lenientIntReaders)
{
    // A false row expects 99, the starting value: a refused value leaves the output alone. Text is
    // treated differently from numbers: text that is not wholly a number in range answers true
    // with 0, as "12a" and "99999999999" do, while the number 2147483648 is refused.
    struct Case
    {
        const char *json; // a one-element array holding the value
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"[12]", true, 12},
        {"[-7]", true, -7},
        {"[3.0]", true, 3},
        {"[3.5]", false, 99},
        {"[\"12\"]", true, 12},
        {"[\"12a\"]", true, 0},
        {"[\"\"]", true, 0},
        {"[\"-40\"]", true, -40},
        {"[true]", false, 99},
        {"[null]", false, 99},
        {"[2147483647]", true, 2147483647},
        {"[2147483648]", false, 99},
        {"[-2147483649]", false, 99},
        {"[\"99999999999\"]", true, 0},
        {"[{}]", false, 99},
        {"[[1]]", false, 99},
    };
    for (const Case &c : cases) {
        const Json::Value v = parseJson(c.json)[0];
        int out = 99;
        EXPECT_EQ(CJsonParam::getInt(v, out), c.ok) << c.json;
        EXPECT_EQ(out, c.value) << c.json;
        unsigned int u = 99;
        EXPECT_EQ(CJsonParam::getUnsignedInt(v, u), c.ok) << c.json;
        // The unsigned reader follows the signed one exactly. -7 is accepted and wraps to
        // 4294967289, and 2147483648 is refused although an unsigned int could hold it.
        EXPECT_EQ(u, static_cast<unsigned int>(c.value)) << c.json;
    }
}

TEST(JsonParam, lenientLongAndDoubleReaders)
{
    // Integers are read as 64-bit and cut to 32: 4294967297 is 2^32 + 1 and gives 1, and the
    // largest signed 64-bit number has all low bits set and gives -1. One beyond that range is
    // refused, and 42 stays.
    struct LongCase
    {
        const char *json;
        bool ok;
        int32_t value;
    };
    const LongCase longs[] = {
        {"[5]", true, 5},
        {"[4294967297]", true, 1}, // low 32 bits of a 64-bit number
        {"[-1]", true, -1},
        {"[9223372036854775807]", true, -1},
        {"[18446744073709551615]", false, 42},
        {"[\"77\"]", true, 77},
        {"[\"x\"]", true, 0},
        {"[1.5]", false, 42},
        {"[false]", false, 42},
    };
    for (const LongCase &c : longs) {
        int32_t out = 42;
        EXPECT_EQ(CJsonParam::getLong(parseJson(c.json)[0], out), c.ok) << c.json;
        EXPECT_EQ(out, c.value) << c.json;
    }

    // As with the integers, unreadable text answers true with 0, while true and null are refused
    // and leave -1.
    struct DoubleCase
    {
        const char *json;
        bool ok;
        double value;
    };
    const DoubleCase doubles[] = {
        {"[1.25]", true, 1.25}, {"[3]", true, 3.0},       {"[\"2.5\"]", true, 2.5},
        {"[\"abc\"]", true, 0.0}, {"[true]", false, -1.0}, {"[null]", false, -1.0},
    };
    for (const DoubleCase &c : doubles) {
        double out = -1.0;
        EXPECT_EQ(CJsonParam::getDouble(parseJson(c.json)[0], out), c.ok) << c.json;
        EXPECT_DOUBLE_EQ(out, c.value) << c.json;
    }
}

TEST(JsonParam, textsAndParsing)
{
    Json::Value v;
    // The keys are added as z, a, m but written as a, m, z, because the JSON library keeps object
    // members sorted. The accented letters must come out as raw UTF-8, not as escapes.
    v["z"] = 1;
    v["a"] = "\xC3\xA9t\xC3\xA9";
    v["m"] = Json::Value(Json::arrayValue);
    EXPECT_EQ(CJsonParam::JsonObjToString(v), "{\"a\":\"\xC3\xA9t\xC3\xA9\",\"m\":[],\"z\":1}");

    Json::Value out;
    // Comments are accepted both before the value and inside it.
    EXPECT_TRUE(CJsonParam::parseJson("// note\n{\"a\":1 /* here */}", out));
    EXPECT_EQ(out["a"].asInt(), 1);
    EXPECT_FALSE(CJsonParam::parseJson("{\"a\":", out));
    EXPECT_FALSE(CJsonParam::parseJson("not json", out));
    // A failed text leaves the answer as it was, and nothing of it reaches the next parse.
    EXPECT_EQ(out["a"].asInt(), 1);
    EXPECT_TRUE(CJsonParam::parseJson("[2]", out));
    EXPECT_EQ(CJsonParam::JsonObjToString(out), "[2]");
    // Each thread reads with a reader of its own.
    bool otherOk = false;
    // Written by the other thread and read here only after join(), which makes the access orderly
    // without a lock.
    Json::Value other;
    std::thread reader([&] { otherOk = CJsonParam::parseJson("{\"b\":[true]}", other); });
    reader.join();
    EXPECT_TRUE(otherOk);
    EXPECT_EQ(CJsonParam::JsonObjToString(other), "{\"b\":[true]}");
}

// Past its nesting bound the library throws; the parse answers false instead, and the next
// parse on the same thread reads as before.
TEST(JsonParam, TextsNestedPastTheBoundAreRefusedNotThrown)
{
    // Builds matching brackets with nothing inside: a depth of 3 gives [[[]]].
    const auto nested = [](int depth, char open, char close) {
        return std::string(size_t(depth), open) + std::string(size_t(depth), close);
    };
    const struct
    {
        const char *name;
        std::string text;
        bool parses;
    } cases[] = {
        { "arrays 500 deep", nested(500, '[', ']'), true },
        { "arrays 2,000 deep", nested(2000, '[', ']'), false },
        { "arrays 100,000 deep", nested(100000, '[', ']'), false },
        { "objects 2,000 deep",
            [] {
                // Each object level needs a key, so the helper above cannot build this text. It
                // repeats the opening part 2,000 times, puts a 1 in the middle and closes every
                // level.
                std::string s;
                for (int i = 0; i < 2000; ++i)
                    s += "{\"a\":";
                return s + "1" + std::string(2000, '}');
            }(),
            false },
        { "unclosed 5,000 deep", std::string(5000, '['), false },
    };
    for (const auto &c : cases) {
        // The 7 shows whether a refused parse touched the output.
        Json::Value out(7);
        std::string refusal;
        EXPECT_EQ(CJsonParam::parseJson(c.text, out, &refusal), c.parses) << c.name;
        // The reason is filled exactly when the parse fails, so a caller can take an empty string
        // to mean success.
        EXPECT_EQ(refusal.empty(), c.parses) << c.name;
        if (!c.parses) {
            EXPECT_EQ(out.asInt(), 7) << c.name;
        }
        // The same text through a record must also answer false and not throw. The 500-deep array
        // answers true although it holds no area fields, since only the parsing counts here.
        CUserPhoneAreaParam area;
        EXPECT_EQ(area.getFromJsonString(c.text), c.parses) << c.name;
        EXPECT_TRUE(CJsonParam::parseJson("{\"after\":1}", out)) << c.name;
        EXPECT_EQ(out["after"].asInt(), 1) << c.name;
    }
}

TEST(JsonParam, getFromJsonStringAnswersWhetherTheTextParsed)
{
    CUserPhoneAreaParam area;
    area.setCity("keep");
    // Broken text never reaches the field reader, so the city set before survives.
    EXPECT_FALSE(area.getFromJsonString("{broken"));
    EXPECT_EQ(area.getCity(), "keep");
    // Parses, but "code" is an object: the reader fails, the answer is still true.
    EXPECT_TRUE(area.getFromJsonString(R"({"code":{},"data":[{"city":"x"}]})"));
    EXPECT_EQ(area.getCity(), "keep");
}

TEST(JsonRecords, writtenTexts)
{
    // The expected texts are compared byte for byte. Members come out in alphabetical order
    // whatever the order of the setters: in the first row user_id is set first and written last.
    struct Case
    {
        const char *name;
        std::function<std::string()> build;
        const char *expected;
    };
    const Case cases[] = {
        {"online status",
         [] {
             CUserOnlineStatus s;
             s.setUserId("u1");
             s.setUserApp("app");
             s.setUserPCOnlineStatus(USER_STATUS_ONLINE);
             s.setUserMobileOnlineStatus(0);
             return write(s);
         },
         R"({"app":"app","mobile_online_status":0,"pc_online_status":1,"user_id":"u1"})"},
        {"default online status",
         [] {
             // Fields that were never set are still written, as empty text or 0, so this record
             // has the same four members every time.
             CUserOnlineStatus s;
             return write(s);
         },
         R"({"app":"","mobile_online_status":0,"pc_online_status":0,"user_id":""})"},
        {"presence query",
         [] {
             CUserOnlineStatusParam p;
             p.setUsers({"a", "b"});
             p.setAppkeys({"k1", "k2"});
             return write(p);
         },
         R"({"appkeys":["k1","k2"],"users":["a","b"]})"},
        {"empty presence query writes empty arrays",
         [] {
             // An unset list must appear as [] and not be left out or written as null.
             CUserOnlineStatusParam p;
             return write(p);
         },
         R"({"appkeys":[],"users":[]})"},
        {"login link",
         [] {
             // The slashes in the address are written as they are, without a backslash.
             CUserLoginHrefItemParam i;
             i.setHrefContent("http://x/?a=1");
             i.setHrefName("Mail");
             return write(i);
         },
         R"({"hrefContent":"http://x/?a=1","hrefName":"Mail"})"},
        {"login links are the array itself",
         [] {
             // The outermost value is the array, with no object around it. The second element
             // repeats the first, so equal links are not merged.
             CUserLoginHrefItemParam i;
             i.setHrefName("n");
             CUserLoginHrefParam p;
             p.setHrefInfos({i, i});
             return write(p);
         },
         R"([{"hrefContent":"","hrefName":"n"},{"hrefContent":"","hrefName":"n"}])"},
        {"no login links",
         [] {
             // Even without links the result is an array, not null.
             CUserLoginHrefParam p;
             return write(p);
         },
         R"([])"},
        {"phone area writes nothing",
         [] {
             // The city is set and still nothing is written, so this record cannot be carried
             // through its own text; it only serves for reading.
             CUserPhoneAreaParam p;
             p.setCity("c");
             return write(p);
         },
         "null"},
        {"remote-help control",
         [] {
             CVNCControlInfo v;
             v.setSessionId("s-1");
             // A character outside ASCII checks that the QString is written as UTF-8. The expected
             // text is an ordinary literal because a raw one would not turn the \x escapes into
             // bytes.
             v.setIP(QString::fromUtf8("10.0.0.\xE2\x91\xA0"));
             return write(v);
         },
         "{\"ip\":\"10.0.0.\xE2\x91\xA0\",\"sessionid\":\"s-1\"}"},
        {"remote-help control with the session's password",
         [] {
             // Compared with the row above, the password member appears only when a password has
             // been set; an empty one is left out altogether.
             CVNCControlInfo v;
             v.setSessionId("s-1");
             v.setIP("10.0.0.1");
             v.setPassword("Ab3dE6g");
             return write(v);
         },
         R"({"ip":"10.0.0.1","password":"Ab3dE6g","sessionid":"s-1"})"},
        {"remote-help repeater",
         [] {
             CVNCRepeaterInfo v;
             v.setSessionId("s");
             v.setRepeaterIP("r");
             v.setConnectId("c");
             return write(v);
         },
         R"({"connectid":"c","repeaterip":"r","sessionid":"s"})"},
        {"team task link",
         [] {
             // Some member names differ from the setters: the sender's app is written as fApp and
             // the team id simply as id.
             CUpdateTeamTaskmngParam t;
             t.setFrom("me");
             t.setFromApp("app");
             t.setTeamId("t1");
             t.setTaskmngId("task9");
             return write(t);
         },
         R"({"fApp":"app","from":"me","id":"t1","taskmng_id":"task9"})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.build(), c.expected) << c.name;
}

TEST(JsonRecords, onlineStatusReading)
{
    CUserOnlineStatus s;
    // This record does not follow the lenient getInt: 2.9 is cut to 2 here, whereas getInt refuses
    // 3.5. In return, a status sent as text is refused below, which getInt would accept.
    EXPECT_TRUE(s.getFromJson(parseJson(R"({"user_id":7,"app":"a","pc_online_status":1,"mobile_online_status":2.9})")));
    EXPECT_EQ(s.getUserId(), "7"); // numbers read as their text
    EXPECT_EQ(s.getUserPCOnlineStatus(), USER_STATUS_ONLINE);
    EXPECT_EQ(s.getUserMobileOnlineStatus(), 2);

    // A status sent as text cannot be read as int: false, what was read stays.
    CUserOnlineStatus t;
    EXPECT_FALSE(t.getFromJson(parseJson(R"({"user_id":"u","app":"a","pc_online_status":"1"})")));
    EXPECT_EQ(t.getUserId(), "u");
    // The status that could not be read keeps its initial value, while the user id read before it
    // stays filled.
    EXPECT_EQ(t.getUserPCOnlineStatus(), USER_STATUS_OFFLINE);
    // An array in place of the object is answered with false.
    EXPECT_FALSE(t.getFromJson(parseJson("[1,2]")));

    // Numbers outside the named values are kept as received and written back unchanged.
    for (const int received : {2, -1, 7, 2147483647}) {
        CUserOnlineStatus other;
        Json::Value in(Json::objectValue);
        in["pc_online_status"] = received;
        // Only one member is present: missing members do not make the read fail.
        ASSERT_TRUE(other.getFromJson(in)) << received;
        EXPECT_EQ(static_cast<int>(other.getUserPCOnlineStatus()), received);
        Json::Value out(Json::objectValue);
        other.toJson(out);
        EXPECT_EQ(out["pc_online_status"].asInt(), received);
    }

    CMessageUserOnlineStatusList list;
    EXPECT_TRUE(list.getFromJson(parseJson(R"({"users":[{"user_id":"a","pc_online_status":1},{"user_id":"b"}]})")));
    ASSERT_EQ(list.getOnlineStatusList().size(), 2u);
    EXPECT_EQ(list.getOnlineStatusList().back().getUserId(), "b");
    // The second user cannot be read, so the answer is false. The size of 1 shows that the two
    // earlier users were dropped and the one read before the error was kept.
    EXPECT_FALSE(list.getFromJson(parseJson(R"({"users":[{"user_id":"a"},{"user_id":{}}]})")));
    EXPECT_EQ(list.getOnlineStatusList().size(), 1u);
    // Without a users member the read succeeds and empties the list, so nothing from the previous
    // message lingers.
    EXPECT_TRUE(list.getFromJson(parseJson("{}")));
    EXPECT_TRUE(list.getOnlineStatusList().empty());

    CUserOnlineStatusParam q;
    q.setUsers({"old"});
    // The users read replace the one set before, they are not added to it.
    EXPECT_TRUE(q.getFromJson(parseJson(R"({"users":["x","y"],"appkeys":["k"]})")));
    EXPECT_EQ(q.getUsers(), (std::list<std::string>{"x", "y"}));
    EXPECT_EQ(q.getAppkeys(), (std::list<std::string>{"k"}));
    EXPECT_FALSE(q.getFromJson(parseJson(R"({"users":[{}]})")));
}

TEST(JsonRecords, loginLinksAccumulate)
{
    CUserLoginHrefParam links;
    const Json::Value data = parseJson(R"([{"hrefContent":"c1","hrefName":"n1"},{"hrefName":"n2"}])");
    EXPECT_TRUE(links.getFromJson(data));
    // Reading the same data again adds its links once more: 2 + 2 gives 4, and got[3] is the
    // second link of the second pass. A caller wanting only the latest links has to start from an
    // empty record.
    EXPECT_TRUE(links.getFromJson(data));
    const QList<CUserLoginHrefItemParam> got = links.getHrefInfos();
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0].getHrefContent(), "c1");
    EXPECT_EQ(got[3].getHrefName(), "n2");
    // An object in place of the array counts as success and adds nothing.
    EXPECT_TRUE(links.getFromJson(parseJson(R"({"hrefName":"not an array"})")));
    EXPECT_EQ(links.getHrefInfos().size(), 4);
    // A malformed link still takes a place in the list.
    EXPECT_TRUE(links.getFromJson(parseJson(R"([{"hrefName":[]}])")));
    EXPECT_EQ(links.getHrefInfos().size(), 5);
}

TEST(JsonRecords, phoneAreaReading)
{
    // The last two columns hold what the record must contain after the read, whether it succeeded
    // or not. New values are taken only when code is the number 1 and data is an array with an
    // element, and then from the first element alone.
    struct Case
    {
        const char *name;
        const char *json;
        bool ok;
        const char *city;
        const char *province;
    };
    const Case cases[] = {
        {"code 1 with data", R"({"code":1,"data":[{"city":"Hangzhou","province":"Zhejiang"},{"city":"x"}]})", true, "Hangzhou", "Zhejiang"},
        {"code 0 keeps the fields", R"({"code":0,"data":[{"city":"A","province":"B"}]})", true, "old-c", "old-p"},
        {"empty data array", R"({"code":1,"data":[]})", true, "old-c", "old-p"},
        {"data not an array", R"({"code":1,"data":{"city":"A"}})", true, "old-c", "old-p"},
        {"no members", R"({})", true, "old-c", "old-p"},
        {"code as text is a type error", R"({"code":"1","data":[{"city":"A"}]})", false, "old-c", "old-p"},
        {"city of unreadable type", R"({"code":1,"data":[{"city":{},"province":"P"}]})", false, "old-c", "old-p"},
    };
    for (const Case &c : cases) {
        CUserPhoneAreaParam area;
        // Both fields are filled beforehand, so a read that leaves them alone can be told from one
        // that clears them.
        area.setCity("old-c");
        area.setProvince("old-p");
        EXPECT_EQ(area.getFromJson(parseJson(c.json)), c.ok) << c.name;
        EXPECT_EQ(area.getCity(), c.city) << c.name;
        // In the last row the province itself is readable, but the city before it is not, so
        // neither field changes.
        EXPECT_EQ(area.getProvince(), c.province) << c.name;
    }
}

TEST(JsonRecords, remoteHelpAndTaskReading)
{
    CVNCControlInfo info;
    // The session id arrives as UTF-8 and must become the same text in the QString.
    EXPECT_TRUE(info.getFromJson(parseJson("{\"sessionid\":\"s\xC3\xA9\",\"ip\":\"1.2.3.4\"}")));
    EXPECT_EQ(info.getSessionId(), QString::fromUtf8("s\xC3\xA9"));
    EXPECT_EQ(info.getIP(), "1.2.3.4");
    EXPECT_TRUE(info.getPassword().isEmpty()) << "a signal without a password";
    EXPECT_FALSE(info.getFromJson(parseJson(R"({"sessionid":["x"]})")));
    CVNCControlInfo withPassword;
    withPassword.setSessionId("s");
    withPassword.setPassword("Ab3dE6g");
    CVNCControlInfo read;
    // A password set on one record has to survive writing and reading by another.
    EXPECT_TRUE(read.getFromJsonString(withPassword.toJsonString()));
    EXPECT_EQ(read.getPassword(), "Ab3dE6g");
    // The password may be missing, but if it is present it must be readable as text; an object
    // makes the whole read fail.
    EXPECT_FALSE(read.getFromJson(parseJson(R"({"sessionid":"s","password":{}})")));

    CVNCRepeaterInfo repeater;
    EXPECT_TRUE(repeater.getFromJson(parseJson(R"({"sessionid":"s","repeaterip":"r","connectid":12})")));
    // The id was sent as the number 12 and is held as text, in the same way as the numeric user id
    // above.
    EXPECT_EQ(repeater.getConnectId(), "12");

    CUpdateTeamTaskmngParam task;
    EXPECT_TRUE(task.getFromJson(parseJson(R"({"from":"f","fApp":"a","id":"t","taskmng_id":"k"})")));
    EXPECT_EQ(task.getTaskmngId(), "k");
    EXPECT_FALSE(task.getFromJson(parseJson(R"({"from":{}})")));

    // Round trip through the writer.
    CUpdateTeamTaskmngParam back;
    // The task is written after the failed read above, and the checks rely on its team id and app
    // having survived that failure.
    EXPECT_TRUE(back.getFromJsonString(task.toJsonString()));
    EXPECT_EQ(back.getTeamId(), "t");
    EXPECT_EQ(back.getFromApp(), "a");
}

TEST(JsonRecords, copiesAreIndependent)
{
    CUserOnlineStatusParam a;
    a.setUsers({"x"});
    // Copy construction is tried here and assignment further down, so both ways of copying are
    // covered.
    CUserOnlineStatusParam b(a);
    b.getUsers().push_back("y");
    EXPECT_EQ(a.getUsers().size(), 1u);
    CUserLoginHrefParam l1;
    CUserLoginHrefItemParam item;
    item.setHrefName("n");
    l1.setHrefInfos({item});
    CUserLoginHrefParam l2;
    l2 = l1;
    // Emptying the assigned copy must leave the source with its one link.
    l2.setHrefInfos({});
    EXPECT_EQ(l1.getHrefInfos().size(), 1);
}
