/*
 * Checks how answers about roaming messages are read from JSON, and how one item folds
 * installation keys into its ids. The page and count tests hand a parsed answer to getFromJson,
 * then compare its result and the getters, which fixes both what is refused and what passes as
 * empty. The merge test depends on a process-wide source for the own key, installed before the
 * first merge and cleared at the end.
 */
#include "KxTestJson.h"
#include "models/CIMJid.h"
#include "store/messages/CRoamMsgItem.h"

#include <gtest/gtest.h>

namespace {

using kxtest::parseJson;

// Of the four entries two survive: the bare string is no object, and r2 is dropped whole because
// its timestamp is text. r3 lacks most keys and still reads.
const char kPage[]
    = R"({"code":1,"msg":"ok","data":[)"
      R"({"_id":"r1","app_key":"k2","fApp":"own","body":{"x":[1]},"fId":"a","fName":"Ann",)"
      R"("push":"p","remoteExt":"e","sId":"a|b","scene":"p2p","setting":"s","subType":8,)"
      R"("timestamp":1767319200,"toId":"b","type":1},)"
      R"("not a message",)"
      R"({"_id":"r2","timestamp":"soon"},)"
      R"({"_id":"r3","body":"text","fId":["x"]}]})";

} // namespace

TEST(CRoamMsgList, APageKeepsTheMessagesThatRead)
{
    CRoamMsgList page;
    ASSERT_TRUE(page.getFromJson(parseJson(kPage)));
    EXPECT_EQ(page.getCode(), 1);
    EXPECT_EQ(page.getMsg(), "ok");
    const std::list<CRoamMsgItem> items = page.getMsgItems();
    ASSERT_EQ(items.size(), 2u);
    CRoamMsgItem first = items.front();
    EXPECT_EQ(first.getId(), "r1");
    EXPECT_EQ(first.gettype(), "1") << "a number read as text";
    EXPECT_EQ(first.getsubType(), "8");
    EXPECT_EQ(first.gettimestamp(), 1767319200);
    EXPECT_EQ(first.getfrom_appkey(), "own");
    EXPECT_EQ(first.getremoteExt(), "e");
    EXPECT_EQ(CJsonParam::JsonObjToString(first.getbody()), R"({"x":[1]})");
    CRoamMsgItem last = items.back();
    EXPECT_EQ(last.getId(), "r3");
    EXPECT_EQ(last.getfId(), "") << "an array reads as empty text";
    EXPECT_EQ(last.getpush(), "");
    // The body is kept as the JSON value it came as, an object in r1 and plain text here.
    EXPECT_EQ(last.getbody().asString(), "text");
}

// A missing or misshapen data still counts as a successful, empty page, whereas a code given as
// text fails the answer and leaves no items behind.
TEST(CRoamMsgList, AnswerShapes)
{
    struct Case
    {
        const char *name;
        const char *json;
        bool ok;
        size_t items;
    } cases[] = {
        { "empty page", R"({"code":1,"data":[]})", true, 0 },
        { "no data", R"({"code":1})", true, 0 },
        { "data no array", R"({"code":1,"data":{"a":1}})", true, 0 },
        { "code as text", R"({"code":"1","data":[{}]})", false, 0 },
        { "answer no object", R"([{"code":1}])", false, 0 },
    };
    for (const auto &c : cases) {
        CRoamMsgList page;
        EXPECT_EQ(page.getFromJson(parseJson(c.json)), c.ok) << c.name;
        EXPECT_EQ(page.getMsgItems().size(), c.items) << c.name;
    }
}

// Stricter about data than the page: missing is fine and counts 0, but text in its place fails. A
// code of true passes, while 4294967296 is 2^32 and does not fit a 32-bit integer.
TEST(CRoamMsgCountsInfo, CountInsideData)
{
    struct Case
    {
        const char *name;
        const char *json;
        bool ok;
        int counts;
    } cases[] = {
        { "count", R"({"code":1,"msg":"","data":{"count":42}})", true, 42 },
        { "no data", R"({"code":1})", true, 0 },
        { "data no object", R"({"code":1,"data":"42"})", false, 0 },
        { "count as text", R"({"code":1,"data":{"count":"42"}})", false, 0 },
        { "bad code", R"({"code":true,"data":{"count":1}})", true, 1 },
        { "code too large", R"({"code":4294967296,"data":{"count":1}})", false, 0 },
    };
    for (const auto &c : cases) {
        CRoamMsgCountsInfo info;
        EXPECT_EQ(info.getFromJson(parseJson(c.json)), c.ok) << c.name;
        EXPECT_EQ(info.getCounts(), c.counts) << c.name;
    }
}

// An id gains "@" and its key only when that key is neither empty nor the own one: with k2 for the
// receiver, b becomes b@k2.
TEST(CRoamMsgItem, MergeQualifiesForeignInstallations)
{
    CIMJid::setOwnAppKeySource([] { return QStringLiteral("own"); });
    struct Case
    {
        const char *fromKey;
        const char *toKey;
        const char *from;
        const char *to;
    } cases[] = {
        { "own", "k2", "a", "b@k2" },
        { "", "", "a", "b" },
        { "k1", "own", "a@k1", "b" },
    };
    for (const auto &c : cases) {
        CRoamMsgItem item;
        item.setfId("a");
        item.settoId("b");
        item.setfrom_appkey(c.fromKey);
        item.setapp_key(c.toKey);
        item.mergeAppkey();
        EXPECT_EQ(item.getfId(), c.from);
        EXPECT_EQ(item.gettoId(), c.to);
    }
    // Left in place, the source would go on answering "own" in tests that run later.
    CIMJid::setOwnAppKeySource({});
}
