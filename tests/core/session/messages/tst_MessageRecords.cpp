/*
 * Checks the message records: what they write, what they accept when reading, and how they move
 * app keys between ids and separate members. Most tests fill a record by setters or getFromJson
 * and compare the written JSON as a whole text. For app keys there are two opposite steps:
 * mergeAppkey runs after reading and joins foreign keys to the ids, and splitAppkey runs before
 * writing and takes them off again. Both depend on the installation's own key, which a fixture
 * sets for the tests that need it.
 */
#include "KxTestJson.h"
#include "models/CIMJid.h"
#include "session/json/CJsonParam.h"
#include "session/messages/CMessageBaseObj.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageOnlineFileNotify.h"
#include "session/messages/CMessageParam.h"
#include "session/messages/CMessageReadedNotify.h"
#include "session/messages/CMessageSendParam.h"
#include "session/messages/CMessageShare.h"
#include "session/messages/CSyncOffineMsgParam.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

namespace {

using kxtest::parseJson;
using Ids = std::list<std::string>;

std::string write(CJsonParam &record)
{
    // An object from the start, so that a record without keys to write gives {}, as the online
    // file notice expects.
    Json::Value v(Json::objectValue);
    record.toJson(v);
    return CJsonParam::JsonObjToString(v);
}

// Message objects take a flag for their "type" key, so they need an overload of their own.
std::string write(CMessageObj &object, bool withType)
{
    Json::Value v(Json::objectValue);
    object.toJson(v, withType);
    return CJsonParam::JsonObjToString(v);
}

// The installation's own app key while a test runs.
class OwnAppKey : public ::testing::Test
{
protected:
    // The source is set through a static function and so is shared by all tests in the process.
    // With it in place "own" is the key that counts as not foreign.
    void SetUp() override
    {
        CIMJid::setOwnAppKeySource([] { return QStringLiteral("own"); });
    }
    // Clears the shared source again, so that tests outside this fixture do not see "own".
    void TearDown() override { CIMJid::setOwnAppKeySource({}); }
};

} // namespace

// A fresh record has null for body and object, while the id and key lists are left out altogether
// until they hold something.
TEST(CMessageParam, FreshRecordWritesEveryScalarAndNoLists)
{
    CMessageParam message;
    EXPECT_EQ(write(message),
        R"({"app_key":"","body":null,"fApp":"","fId":"","fName":"","mid":"","object":null,)"
        R"("push":"","sId":"","scene":"","subType":0,"timestamp":0,"timestamp_u":0,)"
        R"("toId":"","type":0})");
}

TEST(CMessageParam, ReadingFollowsTheLenientRules)
{
    struct Case
    {
        const char *name;
        const char *json;
        // A number may come as text or as a whole real, but 1.5, true and 4294967296 are not taken
        // and leave the field at its initial 0.
        int type;
        int time;
        const char *from;
        // The attachment as JSON text, so "" stands with its quotes. Reading sets a missing
        // "object" to an empty text, where a fresh record has null.
        const char *attach;
    } cases[] = {
        { "type as text", R"({"type":"1"})", 1, 0, "", R"("")" },
        { "type as a whole real", R"({"type":1.0})", 1, 0, "", R"("")" },
        { "a fraction is no type", R"({"type":1.5})", 0, 0, "", R"("")" },
        { "a boolean is no type", R"({"type":true})", 0, 0, "", R"("")" },
        { "a number too large", R"({"type":4294967296,"timestamp":"1700000000"})", 0, 1700000000,
            "", R"("")" },
        { "an id as a number", R"({"fId":12345,"timestamp":1700000000})", 0, 1700000000, "12345",
            R"("")" },
        { "an id as an array", R"({"fId":["a"]})", 0, 0, "", R"("")" },
        { "object kept as text", R"({"object":"{\"k\":1}"})", 0, 0, "", R"("{\"k\":1}")" },
        { "object that is an object reads as empty text", R"({"object":{"k":1}})", 0, 0, "",
            R"("")" },
        { "null reads as all missing", "null", 0, 0, "", R"("")" },
    };
    for (const auto &c : cases) {
        CMessageParam message;
        // None of these rows fails the record: a member of an unsuitable type is passed over or
        // read as empty, and null counts as an empty object.
        ASSERT_TRUE(message.getFromJson(parseJson(c.json))) << c.name;
        EXPECT_EQ(message.getType(), c.type) << c.name;
        EXPECT_EQ(message.getTime(), c.time) << c.name;
        EXPECT_EQ(message.getFrom(), c.from) << c.name;
        EXPECT_EQ(CJsonParam::JsonObjToString(message.getAttach()), c.attach) << c.name;
    }
}

// The kind of the value is tested before any field is touched, so after a failed read the record
// still holds its old id.
TEST(CMessageParam, ValuesThatAreNoObjectsFailAndChangeNothing)
{
    for (const char *json : { "[{\"mid\":\"x\"}]", "\"text\"", "12", "true" }) {
        CMessageParam message;
        message.setMsgID("kept");
        EXPECT_FALSE(message.getFromJson(parseJson(json))) << json;
        EXPECT_EQ(message.getMsgID(), "kept") << json;
    }
}

TEST(CMessageParam, RoundTripKeepsEveryField)
{
    // The keys stand in the sorted order the writer uses, so the texts can be compared directly.
    // The empty first entry of atAppkeys must survive, because entries are matched to atIds by
    // position.
    const std::string json
        = R"({"app_key":"k2","atAppkeys":["","k3"],"atIds":["a","b"],"body":{"x":[1,2]},)"
          R"("fApp":"k1","fId":"u1","fName":"Ann","mid":"m1","object":"o","push":"Ann:hi",)"
          R"("readAppkeys":["k2"],"readIds":["r"],"sId":"u1|u2","scene":"p2p","subType":8,)"
          R"("timestamp":1700000000,"timestamp_u":5,"toId":"u2","type":1})";
    CMessageParam message;
    ASSERT_TRUE(message.getFromJson(parseJson(json)));
    EXPECT_EQ(write(message), json);
    CMessageParam copy(message);
    // The getter gives access to the list itself; the copy must own a separate one for the
    // original to keep its two ids.
    copy.getAtIds().push_back("c");
    EXPECT_EQ(message.getAtIds().size(), 2u);
}

TEST(CMessageParam, ReadingReplacesTheIdLists)
{
    CMessageParam message;
    message.setAtIds({ "old" });
    message.setReadIds({ "old" });
    ASSERT_TRUE(message.getFromJson(parseJson(R"({"atIds":["a",1,null],"readIds":"r"})")));
    EXPECT_EQ(message.getAtIds(), (Ids { "a", "1", "" }));
    // A text in place of the array does not keep the old list: the list is emptied first and then
    // nothing is added.
    EXPECT_TRUE(message.getReadIds().empty());
}

TEST(CMessageParam, ReadingAgainReplacesTextsAndKeepsMissingNumbers)
{
    // Reading into a used record mixes old and new. Texts missing from the second JSON become
    // empty, while missing numbers keep their values: type stays 1 and timestamp stays 7. The two
    // free-form members differ as well, since body goes back to null but object becomes an empty
    // text.
    CMessageParam message;
    ASSERT_TRUE(message.getFromJson(parseJson(
        R"({"mid":"m1","fId":"a","body":"b","object":"o","type":1,"timestamp":7,"sId":"s"})")));
    // Near names and unknown members are no fields.
    ASSERT_TRUE(message.getFromJson(
        parseJson(R"({"mi":"x","midx":"y","toId":"t","subType":3,"other":{"mid":"z"}})")));
    EXPECT_EQ(write(message),
        R"({"app_key":"","body":null,"fApp":"","fId":"","fName":"","mid":"","object":"",)"
        R"("push":"","sId":"","scene":"","subType":3,"timestamp":7,"timestamp_u":0,)"
        R"("toId":"t","type":1})");
}

TEST_F(OwnAppKey, MergeQualifiesForeignIds)
{
    // A foreign id is written as id@key, so "a" with the key k1 becomes a@k1. An empty key or the
    // own key leaves the id bare.
    struct Case
    {
        const char *name;
        const char *json;
        // An empty text here, or in the next column, means that the row does not check that id.
        const char *from;
        const char *to;
        // Ids and keys are paired by position. If the lists differ in length there is no sure
        // pairing, so the ids stay as they are.
        Ids atIds;
        // Readers are compared with the receiver's key and not with the own one: with app_key k2,
        // a reader of k2 stays bare and a reader of the own enterprise becomes r2@own.
        Ids readIds;
    } cases[] = {
        { "own keys leave the ids bare", R"({"fId":"a","fApp":"own","toId":"b","app_key":""})", "a",
            "b", {}, {} },
        { "a foreign sender", R"({"fId":"a","fApp":"k1","toId":"b","app_key":"own"})", "a@k1", "b",
            {}, {} },
        { "a foreign receiver", R"({"fId":"a","fApp":"","toId":"b","app_key":"k2"})", "a", "b@k2",
            {}, {} },
        { "mentions against the own key", R"({"atIds":["x","y","z"],"atAppkeys":["k1","own",""]})",
            "", "", { "x@k1", "y", "z" }, {} },
        { "mention lists of unequal length stay", R"({"atIds":["x","y"],"atAppkeys":["k1"]})", "",
            "", { "x", "y" }, {} },
        { "readers against the receiver's key",
            R"({"app_key":"k2","readIds":["r1","r2","r3"],"readAppkeys":["k2","own","k3"]})", "",
            "", {}, { "r1", "r2@own", "r3@k3" } },
    };
    for (const auto &c : cases) {
        CMessageParam message;
        ASSERT_TRUE(message.getFromJson(parseJson(c.json))) << c.name;
        // Works on the ids and keys that the read has just stored, so it has to come after
        // getFromJson.
        message.mergeAppkey();
        if (*c.from) {
            EXPECT_EQ(message.getFrom(), c.from) << c.name;
        }
        if (*c.to) {
            EXPECT_EQ(message.getTo(), c.to) << c.name;
        }
        EXPECT_EQ(message.getAtIds(), c.atIds) << c.name;
        EXPECT_EQ(message.getReadIds(), c.readIds) << c.name;
    }
}

TEST_F(OwnAppKey, SplitWritesBareIdsWithTheirKeys)
{
    struct Case
    {
        const char *name;
        // Decides which keys are filled in when the ids carry none. In "p2p" both stay empty, in
        // "team_g" the sender gets the own key, and in "team_d" the receiver gets it too.
        const char *scene;
        const char *from;
        // If just one side of a one-to-one message carries a key, the other side gets the own key,
        // so the pair is never half filled: peer@k2 gives app_key k2 and fApp own.
        const char *to;
        // The key list is written when at least one id carries a key, and then has an entry for
        // each id: a@k9 and b give "k9" and "". With bare ids alone it is left out.
        Ids atIds;
        // Each part around the bar loses its key. The cut is at the last at sign, so a@b@c becomes
        // a@b, whereas the sender me@x@y is cut at the first and gives me with the key x@y.
        const char *sessionId;
        const char *expected;
    } cases[] = {
        { "one to one to another enterprise", "p2p", "me", "peer@k2", {}, "me|peer@k2",
            R"({"app_key":"k2","body":null,"fApp":"own","fId":"me","fName":"","mid":"",)"
            R"("object":null,"push":"","sId":"me|peer","scene":"p2p","subType":0,"timestamp":0,)"
            R"("timestamp_u":0,"toId":"peer","type":0})" },
        { "one to one inside the enterprise", "p2p", "me", "peer", {}, "me|peer",
            R"({"app_key":"","body":null,"fApp":"","fId":"me","fName":"","mid":"","object":null,)"
            R"("push":"","sId":"me|peer","scene":"p2p","subType":0,"timestamp":0,)"
            R"("timestamp_u":0,"toId":"peer","type":0})" },
        { "a team message takes the own key for the sender only", "team_g", "me",
            "1234567890123456", { "a", "b" }, "1234567890123456",
            R"({"app_key":"","atIds":["a","b"],"body":null,"fApp":"own","fId":"me","fName":"",)"
            R"("mid":"","object":null,"push":"","sId":"1234567890123456","scene":"team_g",)"
            R"("subType":0,"timestamp":0,"timestamp_u":0,"toId":"1234567890123456","type":0})" },
        { "a discussion gives the receiver the own key too", "team_d", "me", "1234567890123456",
            { "a@k9", "b" }, "",
            R"({"app_key":"own","atAppkeys":["k9",""],"atIds":["a","b"],"body":null,)"
            R"("fApp":"own","fId":"me","fName":"","mid":"","object":null,"push":"","sId":"",)"
            R"("scene":"team_d","subType":0,"timestamp":0,"timestamp_u":0,)"
            R"("toId":"1234567890123456","type":0})" },
        { "an id splits at its first at sign, a session id part at its last", "p2p", "me@x@y",
            "peer", {}, "a@b@c|peer",
            R"({"app_key":"own","body":null,"fApp":"x@y","fId":"me","fName":"","mid":"",)"
            R"("object":null,"push":"","sId":"a@b|peer","scene":"p2p","subType":0,"timestamp":0,)"
            R"("timestamp_u":0,"toId":"peer","type":0})" },
    };
    for (const auto &c : cases) {
        CMessageParam message;
        message.setScene(c.scene);
        message.setFrom(c.from);
        message.setTo(c.to);
        message.setAtIds(c.atIds);
        message.setSessionId(c.sessionId);
        // Comes after all the setters, because it derives the keys from the ids and the scene
        // stored so far.
        message.splitAppkey();
        EXPECT_EQ(write(message), c.expected) << c.name;
    }
}

// The key list is rebuilt from the ids on each call and not appended to. The second call finds the
// bare ids r and s, so no key is left and k1 is lost; a record should be split once, just before
// it is written.
TEST_F(OwnAppKey, SplitKeepsOneKeyEntryPerIdWhenSplitTwice)
{
    CMessageParam message;
    message.setReadIds({ "r@k1", "s" });
    message.splitAppkey();
    message.splitAppkey();
    EXPECT_EQ(message.getReadIds(), (Ids { "r", "s" }));
    EXPECT_TRUE(message.getReadAppkeys().empty());
}

// The lookup is exact, including case: "Text" and the unknown "taskmng" both give MSG_OBJ_NONE.
TEST(CMessageObj, TypeNamesBothWays)
{
    struct Case
    {
        const char *name;
        MSG_OBJ_TYPE type;
    } cases[] = {
        { "text", MSG_OBJ_TEXT },
        { "image", MSG_OBJ_IMAGE },
        { "file", MSG_OBJ_FILE },
        { "location", MSG_OBJ_LOCATION },
        { "audio", MSG_OBJ_AUDIO },
        { "remind", MSG_OBJ_REMIND },
        { "Text", MSG_OBJ_NONE },
        { "", MSG_OBJ_NONE },
        { "taskmng", MSG_OBJ_NONE },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CMessageObj::getObjType(c.name), c.type) << c.name;
    // Walks the enum by number, which relies on the values from MSG_OBJ_TEXT to MSG_OBJ_REMIND
    // having no gaps. Each must write a type name that the lookup turns back into the same value.
    for (int type = MSG_OBJ_TEXT; type <= MSG_OBJ_REMIND; ++type) {
        CMessageObj object(static_cast<MSG_OBJ_TYPE>(type));
        Json::Value v;
        object.toJson(v, true);
        EXPECT_EQ(CMessageObj::getObjType(v["type"].asString()), type);
    }
}

TEST(CMessageObj, EachObjectWritesItsKeys)
{
    CMessageTextObj text;
    CMessageTaskmngObj task;
    CMessageFileObj file;
    file.setFileName("a.txt");
    // Needs more than 32 bits, so a narrower field would show in the output.
    file.setFileSize(5000000000ULL);
    file.setIsOnline(true);
    // Copied before the share-file id is set, so the two rows differ in that id: the key is
    // written for the copy and left out for the original.
    CMessageFileObj shared(file);
    shared.setShareFileId(9);
    CMessageImageObj image;
    // Fits an unsigned 32-bit number but not a signed one, so it must not come out negative.
    image.setFileSize(4000000000u);
    image.setWidth(3);
    CMessageLocationObj location;
    location.setLatitude(1.5);
    location.setLogitude(-2.25);
    location.setDescription("here");
    CMessageAudioObj audio;
    audio.setDuration(7);
    CMessageRemindObj remind;
    remind.setAccount("u1");
    remind.setText("@Ann");
    struct Case
    {
        const char *name;
        // Points to the objects above, which live until the end of the test.
        CMessageObj *object;
        // Asks for the "type" key. The task card writes it as an empty text because it has no type
        // name of its own.
        bool withType;
        const char *expected;
    } cases[] = {
        { "text at its defaults", &text, true,
            R"({"bold":0,"color":"","fname":"","fsize":12,"italic":0,"strikeOut":0,"text":"",)"
            R"("type":"text","underline":0})" },
        { "text without its type", &text, false,
            R"({"bold":0,"color":"","fname":"","fsize":12,"italic":0,"strikeOut":0,"text":"",)"
            R"("underline":0})" },
        { "a task card has an empty type", &task, true,
            R"({"bus_type":"","scene":"","title1":"","title2":"","type":"","url":""})" },
        { "no share-file id", &file, false,
            R"({"fName":"a.txt","fSize":5000000000,"online":1,"taskId":""})" },
        { "a share-file id", &shared, true,
            R"({"fName":"a.txt","fSize":5000000000,"online":1,"shareFileId":9,"taskId":"",)"
            R"("type":"file"})" },
        { "picture", &image, true,
            R"({"fSize":4000000000,"height":0,"taskId":"","type":"image","width":3})" },
        { "location", &location, true,
            R"({"desc":"here","latitude":1.5,"longitude":-2.25,"type":"location"})" },
        { "voice", &audio, true,
            R"({"duration":7,"fName":"","fSize":0,"taskId":"","type":"audio"})" },
        { "mention", &remind, true, R"({"text":"@Ann","type":"remind","uid":"u1"})" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(write(*c.object, c.withType), c.expected) << c.name;
}

// The fields do not share one rule: the same kind of wrong value may be converted, set the field
// to 0 or leave it alone, depending on the field.
TEST(CMessageObj, ReadingTakesTheRulesOfEachField)
{
    CMessageTextObj text;
    // The size arrives as text and is accepted as 14. The fraction in italic and the boolean in
    // underline are not taken, so both keep their 0.
    ASSERT_TRUE(text.getFromJson(
        parseJson(R"({"text":"hi","fsize":"14","bold":1,"italic":2.5,"underline":true})")));
    EXPECT_EQ(text.getText(), "hi");
    EXPECT_EQ(text.getFontSize(), 14u);
    EXPECT_EQ(text.getBold(), 1u);
    EXPECT_EQ(text.getItalic(), 0u) << "a fraction leaves the field";
    EXPECT_EQ(text.getUnderline(), 0u);

    CMessageImageObj image;
    // The fraction is dropped first, giving 4294967297, which is 2 to the power of 32 plus 1; the
    // low 32 bits of that are 1. Width is written by this class but not read back.
    ASSERT_TRUE(image.getFromJson(parseJson(R"({"fSize":4294967297.9,"width":5,"height":6})")));
    EXPECT_EQ(image.getFileSize(), 1u) << "cut to the low 32 bits";
    EXPECT_EQ(image.getWidth(), 0u) << "never read";

    CMessageFileObj file;
    // Set beforehand to show that a read without shareFileId keeps the old id, while a later read
    // with "0" does replace it.
    file.setShareFileId(4);
    ASSERT_TRUE(file.getFromJson(parseJson(R"({"fSize":"12","online":"1"})")));
    EXPECT_EQ(file.getFileSize(), 0u) << "a text gives 0";
    EXPECT_TRUE(file.getIsOnline());
    EXPECT_EQ(file.getShareFileId(), 4) << "kept without the key";
    ASSERT_TRUE(file.getFromJson(parseJson(R"({"shareFileId":"0","online":0})")));
    EXPECT_EQ(file.getShareFileId(), 0);
    EXPECT_FALSE(file.getIsOnline());

    CMessageLocationObj location;
    // Both coordinates take a number given as text or as an integer.
    ASSERT_TRUE(location.getFromJson(parseJson(R"({"latitude":"31.5","longitude":121})")));
    EXPECT_DOUBLE_EQ(location.getLatitude(), 31.5);
    EXPECT_DOUBLE_EQ(location.getLogitude(), 121.0);

    CMessageTaskmngObj task;
    // Has no member in the JSON, so reading must leave it at 1.
    task.setMsgType(1);
    ASSERT_TRUE(task.getFromJson(parseJson(R"({"title1":"T","bus_type":3})")));
    EXPECT_EQ(task.getTitle1(), "T");
    EXPECT_EQ(task.getBusiType(), "3");
    EXPECT_EQ(task.getMsgType(), 1) << "not serialised";

    // The list type is spelled out because the pointers are of different classes and no common
    // type could be deduced from them.
    for (CMessageObj *object :
        std::initializer_list<CMessageObj *> { &text, &image, &file, &location, &task })
        EXPECT_FALSE(object->getFromJson(parseJson("[1]")));
}

TEST(CMessageReceiptParam, WrittenIdsReadBackAndABareArrayReadsToo)
{
    CMessageReceiptParam receipt;
    receipt.setSid("talk");
    receipt.setCid("msg");
    receipt.setSeq(17);
    receipt.setTransferIds({ "t1", "t2" });
    const std::string json = write(receipt);
    // The ids are written inside an object, as data.tids. Reading accepts this form and also an
    // array placed directly in data.
    EXPECT_EQ(json, R"({"cid":"msg","data":{"tids":["t1","t2"]},"sid":"talk","sq":17})");

    CMessageReceiptParam back;
    ASSERT_TRUE(back.getFromJson(parseJson(json)));
    EXPECT_EQ(back.getTransferIds(), (QStringList { "t1", "t2" }));
    EXPECT_EQ(back.getSeq(), 17);

    CMessageReceiptParam bare;
    ASSERT_TRUE(bare.getFromJson(parseJson(R"({"sid":"talk","sq":"3","data":["a",5]})")));
    EXPECT_EQ(bare.getTransferIds(), (QStringList { "a", "5" }));
    EXPECT_EQ(bare.getSeq(), 3);

    CMessageReceiptParam failed;
    // An "err" member turns the receipt into an error: the ids in data are ignored although they
    // are valid.
    ASSERT_TRUE(failed.getFromJson(parseJson(R"({"data":["a"],"err":{"code":1}})")));
    EXPECT_TRUE(failed.getIsError());
    EXPECT_TRUE(failed.getTransferIds().isEmpty());
    // The error is written back in place of data, so an error receipt has no "data" key.
    EXPECT_EQ(write(failed), R"({"cid":"","err":{"code":1},"sid":"","sq":0})");
}

TEST(CMessageRecvParam, KeepsTheMessagesThatReadInOrder)
{
    struct Case
    {
        const char *name;
        const char *json;
        // The ids expected in arrival order. An element that is no object, such as the 5, is
        // dropped and does not fail the push or the messages after it.
        Ids messageIds;
        // Each element is read as text, so 7 becomes "7". A plain text instead of an array gives
        // an empty list.
        QStringList transferIds;
    } cases[] = {
        { "messages and ids", R"({"msgs":[{"mid":"a"},5,{"mid":"b"}],"tids":["t",7]})",
            { "a", "b" }, { "t", "7" } },
        { "msgs not an array", R"({"msgs":{"mid":"a"},"tids":["t"]})", {}, { "t" } },
        { "msgs empty", R"({"msgs":[],"tids":"t"})", {}, {} },
    };
    for (const auto &c : cases) {
        CMessageRecvParam push;
        // Members of the wrong kind still let the read succeed; it fails when the push itself is
        // an array, as checked at the end.
        ASSERT_TRUE(push.getFromJson(parseJson(c.json))) << c.name;
        Ids ids;
        for (const CMessageParam &m : push.getMessages())
            ids.push_back(m.getMsgID());
        EXPECT_EQ(ids, c.messageIds) << c.name;
        EXPECT_EQ(push.getTransferIds(), c.transferIds) << c.name;
    }
    CMessageRecvParam push;
    EXPECT_FALSE(push.getFromJson(parseJson("[]")));
}

TEST(CMessageSendParam, ReadsOnlyAMessageObject)
{
    // Unlike the push, this answer has no use without its message: a missing "msg", a text and an
    // array all fail the read.
    for (const char *json : { "{}", R"({"msg":"x"})", R"({"msg":[{}]})", "[]" }) {
        CMessageSendParam answer;
        EXPECT_FALSE(answer.getFromJson(parseJson(json))) << json;
    }
    CMessageSendParam answer;
    ASSERT_TRUE(answer.getFromJson(parseJson(R"({"msg":{"mid":"m9","type":1}})")));
    EXPECT_EQ(answer.getMessage().getMsgID(), "m9");
    CMessageSendParam send;
    // The getter gives access to the stored message, so the id is set in the record itself.
    send.getMessage().setMsgID("m");
    // Compares just the first 8 characters, enough to see that the message is nested as an object
    // under "msg".
    EXPECT_EQ(write(send).substr(0, 8), R"({"msg":{)");
}

TEST_F(OwnAppKey, ReadNoticeWritesAndSplitsItsLists)
{
    CMessageReadedNotify empty;
    // An empty id list is written as null, while the session and key lists are left out.
    EXPECT_EQ(write(empty), R"({"mids":null})");

    CMessageReadedNotify notice;
    notice.setMsgIds({ "m1", "m2" });
    // Three shapes of session id: one side with a key, a team id without a bar, and both sides
    // with a key. The keys keep the bar, so they can be told apart: "|k2", then an empty entry for
    // the team id, then "k1|own". The own key is kept here and not blanked.
    notice.setSessionIds({ "me|peer@k2", "1234567890123456", "a@k1|b@own" });
    notice.splitAppkey();
    EXPECT_EQ(write(notice),
        R"({"appkeys":["|k2","","k1|own"],"mids":["m1","m2"],)"
        R"("sids":["me|peer","1234567890123456","a|b"]})");

    CMessageReadedNotify arrived;
    ASSERT_TRUE(arrived.getFromJson(
        parseJson(R"({"mids":["m"],"sids":["s1","s2","s3"],"appkeys":["k1","own",""]})")));
    // Merging appends the key to the session id as a whole: s1 with k1 becomes s1@k1. The own key
    // and an empty one add nothing.
    arrived.mergeAppkey();
    EXPECT_EQ(arrived.getSessionIds(), (Ids { "s1@k1", "s2", "s3" }));
    // Reading again replaces the lists, so the earlier message id is gone too.
    ASSERT_TRUE(arrived.getFromJson(parseJson(R"({"sids":["s1"],"appkeys":["k1","k2"]})")));
    arrived.mergeAppkey();
    EXPECT_EQ(arrived.getSessionIds(), (Ids { "s1" })) << "unequal lengths stay";
    EXPECT_TRUE(arrived.getMsgIds().empty());
}

TEST(CMessageOnlineFileNotify, ListsOnlyWhenNotEmpty)
{
    CMessageOnlineFileNotify empty;
    EXPECT_EQ(write(empty), "{}");

    CMessageOnlineFileNotify notice;
    // The text among the tasks is skipped, leaving two. The negative size reads as 0, and members
    // missing from the last task are written back with their default values.
    ASSERT_TRUE(notice.getFromJson(parseJson(
        R"({"taskIds":["t1",2],"tasks":[{"taskId":"t1","fName":"a","fSize":10,"bSender":true},)"
        R"("bad",{"fSize":-1}]})")));
    EXPECT_EQ(notice.getTaskIds(), (Ids { "t1", "2" }));
    ASSERT_EQ(notice.getTasks().size(), 2u);
    EXPECT_EQ(notice.getTasks().back().getFileSize(), 0u);
    EXPECT_EQ(write(notice),
        R"({"taskIds":["t1","2"],"tasks":[{"bSender":true,"fName":"a","fSize":10,)"
        R"("taskId":"t1"},{"bSender":false,"fName":"","fSize":0,"taskId":""}]})");
}

// The whole-number fields cut 2.9 to 2 but give 0 for the text "3", while the text field sid turns
// the number 7 into "7". Keys are written even when empty.
TEST(CMessageShare, WholeNumbersAndEveryKey)
{
    CMessageShare card;
    ASSERT_TRUE(
        card.getFromJson(parseJson(R"({"title":"T","actionType":2.9,"shareRange":"3","sid":7})")));
    EXPECT_EQ(card.getActionType(), 2);
    EXPECT_EQ(card.getShareRange(), 0);
    EXPECT_EQ(write(card),
        R"({"action":"","actionType":2,"imageUrl":"","sharePageTitle":"","shareRange":0,)"
        R"("sid":"7","subTitle":"","title":"T","url":"","widgetExtra":"","widgetId":""})");
}

TEST(CSyncOffineMsgParam, TimestampIsALenientUnsignedNumber)
{
    CSyncOffineMsgParam sync;
    EXPECT_EQ(write(sync), R"({"timestamp":0})");
    ASSERT_TRUE(sync.getFromJson(parseJson(R"({"timestamp":"42"})")));
    EXPECT_EQ(sync.getTimestamp(), 42u);
    // The read succeeds but the fraction is not taken, so the 42 of the read before stays.
    ASSERT_TRUE(sync.getFromJson(parseJson(R"({"timestamp":1.5})")));
    EXPECT_EQ(sync.getTimestamp(), 42u);
}
