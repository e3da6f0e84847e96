/*
 * Tests that secret values in text become *** while names and harmless values stay. One table of
 * input and expected text drives most checks: the QString and byte overloads, masking twice, and
 * masking again after names have been added. Two tests then check the message filter, with a
 * recording handler behind it and with a handler that calls back into it. The last tests compare
 * mask() with a run of all patterns on thousands of built texts. Names given to addSecretKeys() go
 * into a table the whole process shares, so later tests run with them too.
 */
#include "runtime/CKxSecretMask.h"

#include <QDebug>

#include <gtest/gtest.h>

#include <random>

namespace {

struct MaskCase
{
    const char *name;
    const char *input;
    const char *expected;
};

// Quoted values keep their quotes, while numbers, arrays and objects are replaced whole by a bare
// ***. Empty JSON values stay. Brackets inside a string do not end a value: in the json object row
// the quoted ]} is skipped and masking runs to the last brace. Percent-encoded text comes back
// decoded when a secret was found inside it, otherwise as it came. A secret word counts at the end
// of a name, so apiToken is masked and token_count is kept. Names ending in key are stricter:
// X-Api-Key is masked, mykey and appKey are not.
const MaskCase kCases[] = {
    { "plain text stays", "login step 3 done", "login step 3 done" },
    { "json password", R"({"account":"bob","token":"hunter2"})",
        R"({"account":"bob","token":"***"})" },
    { "json spaced", R"({ "password" : "p@ss \"quoted\" word" , "x":1})",
        R"({ "password" : "***" , "x":1})" },
    { "json key case ignored", R"({"AccessToken":"abc","SECRETKEY":"def"})",
        R"({"AccessToken":"***","SECRETKEY":"***"})" },
    { "json number", R"({"pwd":123456,"sign":-1.5e3,"count":7})",
        R"({"pwd":***,"sign":***,"count":7})" },
    { "json nested login",
        R"({"sid":"auth","cid":"login","sq":1,"data":{"login":{"appKey":"k1","session":"","account":"bob","token":"pw","accessToken":""}}})",
        R"({"sid":"auth","cid":"login","sq":1,"data":{"login":{"appKey":"k1","session":"","account":"bob","token":"***","accessToken":""}}})" },
    { "json login reply",
        R"({"loginRes":{"secretKey":"s3cr3t","accessToken":"tok","userInfo":{"username":"bob"}}})",
        R"({"loginRes":{"secretKey":"***","accessToken":"***","userInfo":{"username":"bob"}}})" },
    { "json inside a json string",
        R"({"body":"{\"key\":\"0123456789abcdef\",\"sessionid\":\"a\\\"b\",\"ip\":\"10.0.0.1\"}"})",
        R"({"body":"{\"key\":\"***\",\"sessionid\":\"***\",\"ip\":\"10.0.0.1\"}"})" },
    { "identifiers kept",
        R"({"sid":"msg","cid":"offMsg","sId":"a|b","uid":"u1","appKey":"ak","keygen":"true"})",
        R"({"sid":"msg","cid":"offMsg","sId":"a|b","uid":"u1","appKey":"ak","keygen":"true"})" },
    { "empty value kept", R"({"accessToken":""})", R"({"accessToken":""})" },
    { "form fields", "username=bob&password=pa%26ss&encrypt=false&sign=ABCDEF&appKey=k",
        "username=bob&password=***&encrypt=false&sign=***&appKey=k" },
    { "url query", "http://h/u?appKey=k&uid=u&accessToken=XYZ#top",
        "http://h/u?appKey=k&uid=u&accessToken=***#top" },
    { "url with app secret", "mode=4, url=http://h/x?app_key=a&appSecret=b, post_data=",
        "mode=4, url=http://h/x?app_key=a&appSecret=***, post_data=" },
    { "sso link", "https://portal/jump?velka=TOKEN123&connect=http%3A%2F%2Fx",
        "https://portal/jump?velka=***&connect=http%3A%2F%2Fx" },
    { "cookie", "velka_sso_token=abc; path=/", "velka_sso_token=***; path=/" },
    { "test cookie", "velkatest_sso_token=abc%252B; path=/", "velkatest_sso_token=***; path=/" },
    { "header lines", "Authorization: Bearer abc.def\r\nHost: h\r\nCookie: a=b c\r\n",
        "Authorization: ***\r\nHost: h\r\nCookie: ***\r\n" },
    { "key colon line", "session key: 0123456789abcdef", "session key: ***" },
    { "word containing a key", "passing token_count=3 mykey=1 keyboard=2",
        "passing token_count=3 mykey=1 keyboard=2" },
    { "scope operator is no key line",
        "CIMCommandHandler::SendCommandToMsgSession:{\"token\":\"t\"}",
        "CIMCommandHandler::SendCommandToMsgSession:{\"token\":\"***\"}" },
    { "login route of the task board",
        "open https://team.example/app/index.html#/login/AbC%252Bx%253D/task/0/0 now",
        "open https://team.example/app/index.html#/login/***/task/0/0 now" },
    { "login route in json", R"({"url":"https://t/index.html#/login/T0K3N/share/0/7"})",
        R"({"url":"https://t/index.html#/login/***/share/0/7"})" },
    { "other routes kept", "https://t/index.html#/task/0/0 index.html#/login/",
        "https://t/index.html#/task/0/0 index.html#/login/" },
    { "non-ascii value", "{\"password\":\"密码\",\"name\":\"张三\"}",
        "{\"password\":\"***\",\"name\":\"张三\"}" },
    // Shapes a secret may take beyond the plain forms.
    { "token in a percent-encoded url",
        "open https://h/jump?connect=https%3A%2F%2Fm%2Fmap.png%3FaccessToken%3DSECRET1%26uid%3D7 "
        "now",
        "open https://h/jump?connect=https://m/map.png?accessToken=***&uid=7 now" },
    { "token in percent-encoded json", "data=%7B%22token%22%3A%22SECRET2%22%2C%22n%22%3A1%7D",
        R"(data={"token":"***","n":1})" },
    { "encoded text without a secret stays encoded", "next=%2Fhome%3Ftab%3D2 50%",
        "next=%2Fhome%3Ftab%3D2 50%" },
    { "key = value with spaces", "password = SECRET3, token= SECRET4 secret =SECRET5",
        "password = ***, token= *** secret =***" },
    { "json array value", R"({"token":["SECRET6","SECRET7"],"n":1})", R"({"token":***,"n":1})" },
    { "json object value", R"({"secret" : {"a":"SECRET8","b":[1,{"c":"]}"}]},"n":1})",
        R"({"secret" : ***,"n":1})" },
    { "json array inside a json string", R"({"body":"{\"token\":[\"SECRET9\"],\"n\":1}"})",
        R"({"body":"{\"token\":***,\"n\":1}"})" },
    { "custom headers", "X-Auth-Token: SECRET10\r\nX-Api-Key: SECRET11\r\nAccept: */*\r\n",
        "X-Auth-Token: ***\r\nX-Api-Key: ***\r\nAccept: */*\r\n" },
    { "xml elements",
        "<login><account>bob</account><password>SECRET12</password><ns:token "
        "a='1'>SECRET13</ns:token></login>",
        "<login><account>bob</account><password>***</password><ns:token "
        "a='1'>***</ns:token></login>" },
    { "xml and quoted attributes", R"(<login user="bob" password="SECRET14"/> token='SECRET15')",
        R"(<login user="bob" password="***"/> token='***')" },
    { "names outside the table",
        R"(auth_token=SECRET16&apiToken=SECRET17 {"userPassword":"SECRET18","client-secret":"SECRET19"})",
        R"(auth_token=***&apiToken=*** {"userPassword":"***","client-secret":"***"})" },
    { "a scheme's credentials without a header name", "retrying with Bearer SECRET20 now",
        "retrying with Bearer *** now" },
    { "names that only hold a secret word stay",
        "tokenname=velka_sso_token token_count=3 secretary=ann passwords=2 x-identity=abc",
        "tokenname=velka_sso_token token_count=3 secretary=ann passwords=2 x-identity=abc" },
    { "a name inside a word or a path stays",
        R"(firewall: recorded rule "VelkaConnect" allowing /opt/velka/VelkaConnect)",
        R"(firewall: recorded rule "VelkaConnect" allowing /opt/velka/VelkaConnect)" },
    { "json name spaced before its colon", R"({"velka"  :"t1"})", R"({"velka"  :"***"})" },
    { "form name spaced before its sign", "velka_sso_token \t= t3", "velka_sso_token \t= ***" },
    { "xml element with attributes", R"(<ns:Token a="1">t2</ns:Token>)",
        R"(<ns:Token a="1">***</ns:Token>)" },
};

} // namespace

TEST(CKxSecretMask, MasksSecretValuesByTable)
{
    for (const MaskCase &c : kCases) {
        EXPECT_EQ(CKxSecretMask::mask(QString::fromUtf8(c.input)).toStdString(), std::string(c.expected))
            << c.name;
    }
}

// The overloads must agree: a row given as std::string, as C string or as QString has the same
// expected text.
TEST(CKxSecretMask, StdStringOverloadsMatchQString)
{
    for (const MaskCase &c : kCases) {
        EXPECT_EQ(CKxSecretMask::mask(std::string(c.input)), std::string(c.expected)) << c.name;
        EXPECT_EQ(CKxSecretMask::mask(c.input), std::string(c.expected)) << c.name;
    }
    // The cast picks the const char * overload, where a null pointer counts as empty text.
    EXPECT_EQ(CKxSecretMask::mask(static_cast<const char *>(nullptr)), std::string());
}

// A line may pass the mask more than once, so its own output has to be a fixed point: the bare ***
// left after "pwd": must not be wrapped or replaced again.
TEST(CKxSecretMask, MaskingTwiceChangesNothingMore)
{
    for (const MaskCase &c : kCases) {
        const QString once = CKxSecretMask::mask(QString::fromUtf8(c.input));
        EXPECT_EQ(CKxSecretMask::mask(once), once) << c.name;
    }
}

TEST(CKxSecretMask, NamesTheInstallationConfiguresAreMaskedToo)
{
    // Until it is added the name is an ordinary one, so these two checks need a process in which
    // corp_sso was not added before.
    EXPECT_EQ(CKxSecretMask::mask(QStringLiteral("corp_sso=SECRET21; path=/")),
        QStringLiteral("corp_sso=SECRET21; path=/"));
    EXPECT_FALSE(CKxSecretMask::isSecretKey(QStringLiteral("corp_sso")));
    // Three kinds of input at once: a name in mixed case, which is stored in lower case; an empty
    // name, which must not start matching everywhere; and token, which is in the table already and
    // must not appear twice.
    CKxSecretMask::addSecretKeys(
        { QStringLiteral("Corp_SSO"), QString(), QStringLiteral("token") });
    EXPECT_EQ(CKxSecretMask::mask(QStringLiteral("corp_sso=SECRET21; path=/")),
        QStringLiteral("corp_sso=***; path=/"));
    EXPECT_EQ(CKxSecretMask::mask(QStringLiteral("{\"CORP_SSO\":\"SECRET21\"}")),
        QStringLiteral("{\"CORP_SSO\":\"***\"}"));
    EXPECT_TRUE(CKxSecretMask::isSecretKey(QStringLiteral("corp_sso")));
    EXPECT_EQ(CKxSecretMask::secretKeys().count(QStringLiteral("corp_sso")), 1);
    EXPECT_EQ(CKxSecretMask::secretKeys().count(QStringLiteral("token")), 1);
    // The table's rows read as before.
    for (const MaskCase &c : kCases)
        EXPECT_EQ(
            CKxSecretMask::mask(QString::fromUtf8(c.input)).toStdString(), std::string(c.expected))
            << c.name;
}

TEST(CKxSecretMask, KeyTable)
{
    EXPECT_TRUE(CKxSecretMask::isSecretKey(QStringLiteral("accessToken")));
    EXPECT_TRUE(CKxSecretMask::isSecretKey(QStringLiteral("SecretKey")));
    EXPECT_TRUE(CKxSecretMask::isSecretKey(QStringLiteral("key")));
    EXPECT_FALSE(CKxSecretMask::isSecretKey(QStringLiteral("sid")));
    EXPECT_FALSE(CKxSecretMask::isSecretKey(QStringLiteral("cid")));
    // Ends in key and yet stays readable, whereas the bare key tested above is secret.
    EXPECT_FALSE(CKxSecretMask::isSecretKey(QStringLiteral("appKey")));
    // Names that end in a secret word, and not those that merely hold one.
    EXPECT_TRUE(CKxSecretMask::isSecretKey(QStringLiteral("X-Auth-Token")));
    EXPECT_TRUE(CKxSecretMask::isSecretKey(QStringLiteral("userPassword")));
    EXPECT_FALSE(CKxSecretMask::isSecretKey(QStringLiteral("token_count")));
    EXPECT_FALSE(CKxSecretMask::isSecretKey(QStringLiteral("tokenname")));
    for (const QString &k : CKxSecretMask::secretKeys())
        EXPECT_EQ(k, k.toLower());
}

namespace {
QStringList g_seen;
void recordingHandler(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    g_seen << msg;
}
} // namespace

TEST(CKxSecretMask, DebugOutputIsMaskedAlsoInFrontOfALaterHandler)
{
    qInstallMessageHandler(recordingHandler);
    CKxSecretMask::installMessageFilter();
    CKxSecretMask::installMessageFilter();  // twice: still one mask in front of the recorder
    g_seen.clear();
    qDebug("login {\"token\":\"%s\"}", "hunter2");
    qWarning() << "url" << "http://h/x?accessToken=abc&uid=1";
    // The handlers go back before the checks, because a failed ASSERT_EQ leaves the test at once
    // and would keep the recorder installed.
    qInstallMessageHandler(nullptr);  // Qt's own handler, with the mask in front again
    CKxSecretMask::installMessageFilter();
    // Two messages must give two entries: installing the filter twice must not deliver a text
    // twice.
    ASSERT_EQ(g_seen.size(), 2);
    EXPECT_EQ(g_seen[0], QStringLiteral("login {\"token\":\"***\"}"));
    EXPECT_FALSE(g_seen[1].contains(QStringLiteral("abc")));
}

namespace {
QtMessageHandler g_replaced = nullptr;
QStringList g_chained;
int g_depth = 0;
// A program's handler that also hands every message on to the handler it replaced.
void chainingHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    g_chained << msg;
    // Ends a ring that the mask fails to break: the message would be recorded at depths 0 to 4,
    // five entries, and the test would report that count instead of overflowing the stack.
    if (g_depth > 3 || !g_replaced)
        return;
    ++g_depth;
    g_replaced(type, context, msg);
    --g_depth;
}
} // namespace

// The mask is entered twice for a message, first from Qt and then from chainingHandler. The second
// entry must not lead to chainingHandler again, so that the message is recorded once.
TEST(CKxSecretMask, HandlerThatChainsBackToTheMaskSeesEachMessageOnce)
{
    CKxSecretMask::installMessageFilter();
    // qInstallMessageHandler returns the handler it replaces, so the filter has to be installed
    // before this line for g_replaced to hold it.
    g_replaced = qInstallMessageHandler(chainingHandler);
    CKxSecretMask::installMessageFilter();  // the mask in front of the program's handler
    g_chained.clear();
    testing::internal::CaptureStderr();
    qDebug("login {\"token\":\"%s\"}", "hunter2");
    // Taken while the ring is still in place; whatever reached stderr on the way must not contain
    // the password.
    const std::string printed = testing::internal::GetCapturedStderr();
    qInstallMessageHandler(nullptr);
    CKxSecretMask::installMessageFilter();
    g_replaced = nullptr;
    ASSERT_EQ(g_chained.size(), 1) << g_chained.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(g_chained[0], QStringLiteral("login {\"token\":\"***\"}"));
    EXPECT_EQ(printed.find("hunter2"), std::string::npos);
}

TEST(CKxSecretMask, BytesWithoutSecretsComeBackUnchanged)
{
    // The bytes ff, fe and 80 are not valid UTF-8 here, so a round trip through QString would
    // alter them; text without a secret has to be returned as it came. The explicit length counts
    // all seven bytes.
    const std::string binary("\xff\xfe ok \x80", 7);
    EXPECT_EQ(CKxSecretMask::mask(binary), binary);
}

// The quick look that spares clean lines the full passes must never let a secret through: on
// any text it gives what every pattern run in full gives.
class CKxSecretMaskTest : public testing::Test
{
protected:
    static QString maskWithoutPreCheck(const QString &text)
    {
        return CKxSecretMask::maskWithoutPreCheck(text);
    }

    // Texts strung together from names, separators and values in every order, plus the
    // table's rows in capitals and with letters that caseless matching takes for ASCII ones.
    static QStringList corpus(const QStringList &extraNames)
    {
        // The table is read at call time, so names added before the call take part; extraNames
        // lists them again, which makes them turn up more often.
        QStringList names = CKxSecretMask::secretKeys() + extraNames;
        // The Kelvin sign U+212A folds to k and the long s U+017F to s, so a caseless pattern
        // finds token in the odd spelling although a search for the ASCII letters does not.
        names << QStringLiteral("userPassword") << QStringLiteral("X-Auth-Token")
              << QStringLiteral("appKey") << QStringLiteral("searchByKey")
              << QStringLiteral("token_count") << QStringLiteral("Bearer")
              << QStringLiteral("basic") << QStringLiteral("index.html#/login/")
              << QString::fromUtf8("to\u212Aen") << QString::fromUtf8("\u017Fecret")
              << QString::fromUtf8("\u017F\u0131gn") << QString::fromUtf8("张伟");
        // Encoded signs such as %3D are among these, so that some names get their sign only after
        // decoding; the lone % makes broken escapes.
        const QStringList glue = { QStringLiteral("\""), QStringLiteral("\\\""),
            QStringLiteral(":"), QStringLiteral("::"), QStringLiteral(" : "), QStringLiteral("="),
            QStringLiteral(" = "), QStringLiteral("<"), QStringLiteral("<ns:"), QStringLiteral(">"),
            QStringLiteral("</"), QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("\r\n"),
            QStringLiteral("&"), QStringLiteral("?"), QStringLiteral(","), QStringLiteral("["),
            QStringLiteral("{"), QStringLiteral("'"), QStringLiteral("%3D"), QStringLiteral("%22"),
            QStringLiteral("%"), QStringLiteral("/") };
        const QStringList values = { QStringLiteral("v1"), QStringLiteral("A.b~c"),
            QStringLiteral("123"), QString::fromUtf8("密码"), QString() };
        QStringList out;
        // A fixed seed repeats the same random numbers on each run, so a failing text can be found
        // again.
        std::mt19937 random(20261227);
        const auto pick = [&random](const QStringList &from) {
            return from.at(int(random() % unsigned(from.size())));
        };
        for (int n = 0; n < 6000; ++n) {
            QString text;
            // One to seven parts, of which about one in four is a whole name, sign and value; the
            // single pieces give the torn and odd forms in between.
            const int parts = 1 + int(random() % 7);
            for (int i = 0; i < parts; ++i) {
                switch (random() % 4) {
                case 0:
                    text += pick(names);
                    break;
                case 1:
                    text += pick(glue);
                    break;
                case 2:
                    text += pick(values);
                    break;
                default:
                    text += pick(names) + pick(glue) + pick(values);
                }
            }
            out << text;
        }
        // Each row adds six texts: as written, in capitals, and with one letter swapped in four
        // ways.
        for (const MaskCase &c : kCases) {
            const QString input = QString::fromUtf8(c.input);
            out << input << input.toUpper();
            out << QString(input).replace(QLatin1Char('k'), QChar(0x212A));
            out << QString(input).replace(QLatin1Char('s'), QChar(0x17F));
            out << QString(input).replace(QLatin1Char('i'), QChar(0x131));
            out << QString(input).replace(QLatin1Char('I'), QChar(0x130));
        }
        return out;
    }

    // Compares mask() with the full run text by text, then checks that the corpus tests something:
    // if nothing changed, or everything did, equal results would say little. For 6000 texts, more
    // than 600 and fewer than 5400 must change.
    static void expectSameAsEveryPattern(const QStringList &texts)
    {
        int changed = 0;
        for (const QString &text : texts) {
            const QString full = maskWithoutPreCheck(text);
            EXPECT_EQ(CKxSecretMask::mask(text), full) << text.toStdString();
            changed += full != text;
        }
        // The corpus holds both kinds of text.
        EXPECT_GT(changed, texts.size() / 10);
        EXPECT_LT(changed, texts.size() * 9 / 10);
    }
};

TEST_F(CKxSecretMaskTest, QuickLookGivesWhatEveryPatternGives)
{
    expectSameAsEveryPattern(corpus(QStringList()));
    // A line of the directory's search: the search text after "key:" stays hidden, the
    // function names that hold "Key" stay as they are.
    const MaskCase lines[] = {
        { "function name", "tb_org_userTable::searchByKey:张伟",
            "tb_org_userTable::searchByKey:张伟" },
        { "end line", "end tb_org_userTable::searchByKey", "end tb_org_userTable::searchByKey" },
        { "key line", "begin search org,key:张伟", "begin search org,key:***" },
        { "kelvin sign", "to\u212Aen=v1", "to\u212Aen=***" },
    };
    // Checked against fixed texts, because the comparison above cannot notice an error that both
    // ways share.
    for (const MaskCase &c : lines) {
        EXPECT_EQ(CKxSecretMask::mask(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.name;
    }
}

// The first name has an umlaut and is written in capitals in the text, so the quick look must fold
// Ü to ü as well as A to a; folding only ASCII letters would let the value through.
TEST_F(CKxSecretMaskTest, QuickLookFollowsNamesTheInstallationAdds)
{
    const QStringList extra = { QString::fromUtf8("zugangsschlüssel"), QStringLiteral("corp_pin") };
    CKxSecretMask::addSecretKeys(extra);
    EXPECT_EQ(CKxSecretMask::mask(QString::fromUtf8("ZUGANGSSCHLÜSSEL=abc corp_pin=1")),
        QString::fromUtf8("ZUGANGSSCHLÜSSEL=*** corp_pin=***"));
    // The corpus is built after the names were added, so the quick look is tested on texts that
    // hold them.
    expectSameAsEveryPattern(corpus(extra));
}
