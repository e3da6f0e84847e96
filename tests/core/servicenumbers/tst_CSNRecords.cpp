/*
 * Checks how the service number records read server answers and how tolerant they are of odd
 * values. The parsed helper turns a text into a JSON tree, and a record's getFromJson then copies
 * the fields out with the conversions of snjson. The return value says whether the structure could
 * be read; the server's own verdict is in getCode. Pushes and URL details may arrive as JSON text
 * inside a JSON string, which the records unpack themselves.
 */
#include "servicenumbers/CSNResults.h"
#include "servicenumbers/SNJson.h"

#include <gtest/gtest.h>

namespace {
// A text that doesn't parse marks the test as failed but doesn't stop it, so the caller goes on
// with whatever the root holds.
Json::Value parsed(const std::string &text)
{
    Json::Value root;
    EXPECT_TRUE(CJsonParam::parseJson(text, root)) << text;
    return root;
}
} // namespace

// Fractions are cut towards zero, so -3.9 gives -3, and booleans become 1 or 0. A number outside
// the int32 range gives 0 and is neither clamped nor wrapped: 2147483647 is kept, 2147483648 is
// not. A text gives 0 even if it consists of digits.
TEST(SNRecords, IntegerRule)
{
    const struct
    {
        const char *json;
        int32_t expected;
    } cases[] = {
        { "7", 7 },
        { "-2147483648", INT32_MIN },
        { "2147483647", INT32_MAX },
        { "2147483648", 0 },
        { "-2147483649", 0 },
        { "3.9", 3 },
        { "-3.9", -3 },
        { "1e12", 0 },
        { "true", 1 },
        { "false", 0 },
        { "\"12\"", 0 },
        { "null", 0 },
        { "[1]", 0 },
        { "{\"a\":1}", 0 },
    };
    for (const auto &c : cases) {
        // The value is wrapped in an object because integer() looks up a member by its name.
        const Json::Value doc = parsed(std::string("{\"v\":") + c.json + "}");
        EXPECT_EQ(snjson::integer(doc, "v"), c.expected) << c.json;
    }
}

TEST(SNRecords, ListResultsAndTheirCodes)
{
    // The second element has a text as sid and an array as title. It still counts as an item, with
    // sid 0 and an empty title, so one bad field doesn't cost the whole list.
    const std::string twoItems = R"({"code":1,"data":[{"sid":7,"title":"A"},{"sid":"x","title":[]}]})";
    CSNMyListResult mine;
    EXPECT_TRUE(mine.getFromJson(parsed(twoItems)));
    ASSERT_EQ(mine.getItems().size(), 2);
    EXPECT_EQ(mine.getItems()[0].getSid(), 7);
    EXPECT_EQ(mine.getItems()[0].getTitle(), "A");
    EXPECT_EQ(mine.getItems()[1].getSid(), 0);
    EXPECT_EQ(mine.getItems()[1].getTitle(), "");
    // Read twice: only the second list stays.
    EXPECT_TRUE(mine.getFromJson(parsed(R"({"code":1,"data":[{"sid":9}]})")));
    ASSERT_EQ(mine.getItems().size(), 1);
    EXPECT_EQ(mine.getItems()[0].getSid(), 9);

    // The same answer is read by two records. Its code is 2 and its data is an object, not the
    // array a list expects.
    const std::string refused = R"({"code":2,"msg":"no","data":{"releaseType":3,"sid":4,
        "button_list":[{"type":1,"name":"m","act_list":[{"type":1,"value":"https://x"}],
        "sub_button_list":[{"name":"s"}]}]}})";
    CSNMyListResult none;
    // A refused request still reads successfully, only without items. Callers have to look at
    // getCode and can't rely on the return value.
    EXPECT_TRUE(none.getFromJson(parsed(refused)));
    EXPECT_EQ(none.getCode(), 2);
    EXPECT_EQ(none.getMsg(), "no");
    EXPECT_TRUE(none.getItems().isEmpty());
    CSNCustomerMenu menu;
    // The menu is filled although the code is 2, which shows that the code doesn't stop the data
    // from being read. Actions and sub buttons hang below their button.
    EXPECT_TRUE(menu.getFromJson(parsed(refused)));
    EXPECT_EQ(menu.getReleaseType(), 3);
    EXPECT_EQ(menu.getSid(), 4);
    ASSERT_EQ(menu.getMenuItems().size(), 1);
    EXPECT_EQ(menu.getMenuItems()[0].getActions()[0].getValue(), "https://x");
    EXPECT_EQ(menu.getMenuItems()[0].getSubItems()[0].getName(), "s");

    CSNGetImageTextResult article;
    // The article expects a list in data. An object with members fails the read, while an empty
    // object or a plain number passes and leaves no items.
    EXPECT_FALSE(article.getFromJson(parsed(R"({"code":1,"data":{"a":1}})")));
    EXPECT_TRUE(article.getFromJson(parsed(R"({"code":1,"data":{}})")));
    EXPECT_TRUE(article.getItemInfo().isEmpty());
    EXPECT_TRUE(article.getFromJson(parsed(R"({"code":1,"data":5})")));

    CSNAllListResult all;
    EXPECT_TRUE(all.getFromJson(parsed(
        R"({"code":1,"pageNum":2.7,"total":true,"requestUrl":12,"data":[{"sid":1}]})")));
    // The paging fields follow the integer rule: 2.7 becomes 2 and true becomes 1. A number where
    // a text is expected is turned into its digits.
    EXPECT_EQ(all.getPageNum(), 2);
    EXPECT_EQ(all.getTotal(), 1);
    EXPECT_EQ(all.getRequestUrl(), "12");
    EXPECT_EQ(all.getItems().size(), 1);

    CSNHisPushMsgResult history;
    // Here the items are one level deeper, in data.list beside the page count, and each push has
    // its own message list.
    EXPECT_TRUE(history.getFromJson(parsed(
        R"({"code":1,"data":{"pages":3,"list":[{"pushId":5,"pushType":"text","msgList":[{"title":"t"}]}]}})")));
    EXPECT_EQ(history.getPages(), 3);
    ASSERT_EQ(history.getItemInfo().size(), 1);
    EXPECT_EQ(history.getItemInfo()[0].getMsgList()[0].getTitle(), "t");

    CSNKeywordReplyResult reply;
    EXPECT_TRUE(reply.getFromJson(
        parsed(R"({"code":1,"data":{"content":"hi","replyType":2,"msgList":[{"msgId":3}]}})")));
    // The reply type is kept as text, so the number 2 reads as "2".
    EXPECT_EQ(reply.getReplyType(), "2");
    EXPECT_EQ(reply.getItemInfo()[0].getMsgId(), 3);

    CSNAutoReplyResult welcome;
    EXPECT_TRUE(welcome.getFromJson(parsed(R"({"code":1,"data":"welcome"})")));
    EXPECT_EQ(welcome.getData(), "welcome");

    CSNSidInfoResult detail;
    // The detail record needs a single object in data, so the array of twoItems is refused.
    EXPECT_FALSE(detail.getFromJson(parsed(twoItems)));
}

TEST(SNRecords, EnvelopeTextsAndTypeErrors)
{
    CSNCommonResult common;
    EXPECT_TRUE(common.getFromJsonString("[1,2]")); // parses; the inner read fails
    EXPECT_FALSE(common.getFromJsonString("{not json"));
    // Given the tree directly, the array fails. The string variant above reports only whether the
    // text parsed, so its true doesn't prove that any field was filled.
    EXPECT_FALSE(common.getFromJson(parsed("[1,2]")));
    EXPECT_TRUE(common.getFromJsonString(R"({"code":1,"msg":5,"data":{"sid":3}})"));
    EXPECT_EQ(common.getMsg(), "5");
    EXPECT_EQ(common.getData()["sid"].asInt(), 3);

    CSNListItemInfo item;
    // A flag is true for any number other than 0, as the 2 shows, and a boolean in a text field
    // becomes its JSON word.
    EXPECT_TRUE(item.getFromJson(parsed(R"({"defaultSub":2,"summary":true,"icon":null})")));
    EXPECT_TRUE(item.getDefaultSub());
    EXPECT_EQ(item.getSummary(), "true");
    EXPECT_FALSE(item.getFromJson(Json::Value("text")));
    // A null value is taken as a record without members and succeeds, unlike the text in the check
    // before.
    EXPECT_TRUE(item.getFromJson(Json::Value()));
}

TEST(SNRecords, PushesAndTheirBodies)
{
    // Names are compared exactly, so "IMAGE" is unknown, while "image" and "img" lead to the same
    // type.
    const struct
    {
        const char *pushType;
        CSNPushListItem::PUSH_TYPE type;
    } types[] = {
        { "text", CSNPushListItem::PUSH_TYPE_TEXT },
        { "imgtext", CSNPushListItem::PUSH_TYPE_IMGTEXT },
        { "image", CSNPushListItem::PUSH_TYPE_IMAGE },
        { "img", CSNPushListItem::PUSH_TYPE_IMAGE },
        { "IMAGE", CSNPushListItem::PUSH_TYPE_UNKNOWN },
        { "", CSNPushListItem::PUSH_TYPE_UNKNOWN },
    };
    for (const auto &t : types) {
        CSNPushListItem push;
        const std::string inner = std::string(R"({"pushType":")") + t.pushType + "\"}";
        // The push is handed over as a JSON string whose content is again JSON, so getFromJson has
        // to parse that text before it can read the fields.
        EXPECT_TRUE(push.getFromJson(Json::Value(inner))) << t.pushType;
        EXPECT_EQ(push.getPushTypeDefine(), t.type) << t.pushType;
    }

    CSNPushListItem push;
    EXPECT_TRUE(push.getFromJson(parsed(R"({"pushId":5,"sid":2,"msgList":[{"title":"a"}]})")));
    // Reading into a filled push mixes old and new: pushId 5 stays because the second text lacks
    // it, sid changes from 2 to 3, and the message list is emptied. Use a fresh object when
    // leftovers would matter.
    EXPECT_TRUE(push.getFromJson(parsed(R"({"sid":3})")));
    EXPECT_EQ(push.getPushId(), 5); // absent: kept
    EXPECT_EQ(push.getSid(), 3);
    EXPECT_TRUE(push.getMsgList().isEmpty()); // always rebuilt
    EXPECT_FALSE(push.getFromJson(Json::Value("{broken")));

    CSNPushMessageBody body;
    const std::string data = R"({"pushId":8,"pushType":"imgtext","msgList":[{"title":"T"}]})";
    Json::Value message;
    message["icon"] = "https://i/x.png";
    message["sid"] = 4;
    message["pushId"] = 8;
    message["title"] = "News";
    message["data"] = data; // the push as a JSON text
    EXPECT_TRUE(body.getFromJsonString(CJsonParam::JsonObjToString(message)));
    EXPECT_EQ(body.getSid(), 4);
    EXPECT_EQ(body.getPushData().getMsgList()[0].getTitle(), "T");
    EXPECT_FALSE(body.getFromJsonString("nope"));
    // Here the whole body is one quoted JSON string around the push text, a second form that is
    // accepted besides the object.
    EXPECT_TRUE(body.getFromJsonString(Json::valueToQuotedString(data.c_str())));

    QString title, description, icon, wx;
    int32_t range = 0;
    // The outer quotes and backslashes form a JSON string; the object with the fields appears only
    // after that string has been decoded. Results come back through the reference arguments.
    EXPECT_TRUE(parseUrlInfo(QStringLiteral(R"("{\"title\":\"T\",\"shareRange\":2,\"wxUrl\":\"w\"}")"),
        title, description, range, icon, wx));
    EXPECT_EQ(title, "T");
    EXPECT_EQ(range, 2);
    EXPECT_EQ(wx, "w");
    EXPECT_FALSE(parseUrlInfo(QStringLiteral("\"{bad\""), title, description, range, icon, wx));
}

TEST(SNRecords, ListItemWritesTheCacheElement)
{
    CSNListItemInfo item;
    item.setSid(5);
    item.setDefaultSub(true);
    Json::Value value;
    // All seven keys are written even though only two fields were set. They come out compact and
    // in alphabetical order, the same layout as an element of sernoinfo.json.
    item.toJson(value);
    EXPECT_EQ(CJsonParam::JsonObjToString(value),
        R"({"appKey":"","createTime":"","defaultSub":true,"icon":"","sid":5,"summary":"","title":""})");
}
