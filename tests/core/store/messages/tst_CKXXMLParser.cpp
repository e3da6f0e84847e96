/*
 * Pins the text helpers of CKXXMLParser: colour strings, escaping, element search, the advance
 * block and the ids mentioned in a body. Most tests walk a table of inputs and expected results,
 * and the text streamed after a check names the row that failed. The parsing calls return a bool
 * and hand their result back through a reference, so several tests start that argument with a
 * known value to tell "left alone" from "overwritten".
 */
#include "store/messages/CKXXMLParser.h"

#include <QDomDocument>

#include <gtest/gtest.h>

TEST(CKXXMLParser, ColourStrings)
{
    // Each channel is written as two upper-case hex digits with a leading zero: 47, 154, 245 give
    // 2F, 9A, F5, and 10 gives 0A. The last row has alpha 7 and still gives #000000, so alpha is
    // lost in the text.
    struct Case
    {
        QColor color;
        const char *text;
    } cases[] = {
        { QColor(47, 154, 245), "#2F9AF5" },
        { QColor(0, 10, 255), "#000AFF" },
        { QColor(255, 255, 255), "#FFFFFF" },
        { QColor(0, 0, 0, 7), "#000000" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CKXXMLParser::CKXXMLGenerateColorString(c.color), c.text) << c.text;

    // The first character is skipped whatever it is, and text after the sixth digit is ignored. A
    // character that is no hex digit counts as 0 in its place: 1G, 2H, 3Z are read as 10, 20, 30
    // hex, which is 16, 32, 48. Three digits are not expanded; like the empty text they give
    // black.
    struct Parse
    {
        const char *text;
        QColor color;
    } parses[] = {
        { "#2f9af5", QColor(47, 154, 245) },
        { "X2F9AF5", QColor(47, 154, 245) },
        { "#2F9AF5FF", QColor(47, 154, 245) },
        { "#GG0000", QColor(0, 0, 0) },
        { "#1G2H3Z", QColor(16, 32, 48) },
        { "#FFF", QColor(0, 0, 0) },
        { "", QColor(0, 0, 0) },
    };
    for (const auto &p : parses) {
        const QColor color = CKXXMLParser::CKXXMLParseColorString(p.text);
        EXPECT_EQ(color, p.color) << p.text;
        // The result is opaque even for the eight-digit row, so a translucent colour does not
        // survive a trip through its string.
        EXPECT_EQ(color.alpha(), 255) << p.text;
    }
}

TEST(CKXXMLParser, EscapingInPlace)
{
    // A space is replaced too, by a non-breaking space entity. An ampersand already in the text is
    // escaped even when it begins an entity, so encoding a text twice changes it twice.
    struct Case
    {
        QString text;
        QString escaped;
    } cases[] = {
        { R"(a<b & "c")", "a&lt;b&nbsp;&amp;&nbsp;&quot;c&quot;" },
        { "&amp;", "&amp;amp;" },
        { "it's > x", "it&apos;s&nbsp;&gt;&nbsp;x" },
        { "", "" },
    };
    for (auto &c : cases) {
        // The call rewrites its argument as well as returning the result, so it gets a copy and
        // the row keeps its input for the failure message.
        QString text = c.text;
        EXPECT_EQ(CKXXMLParser::CKXXMLParseXMLEncode(text), c.escaped) << c.text.toStdString();
        EXPECT_EQ(text, c.escaped) << c.text.toStdString();
    }
}

TEST(CKXXMLParser, FindingElements)
{
    // The element stays usable after the local document is gone, because QDom nodes are
    // reference-counted handles. The false turns namespace processing off, so tag names are
    // compared as written.
    const auto root = [](const char *xml) {
        QDomDocument document;
        EXPECT_TRUE(document.setContent(QString::fromLatin1(xml), false)) << xml;
        return document.documentElement();
    };
    // The start element is tested too, and its own match does not end the search: the outer remind
    // and its child are both found.
    QList<QDomElement> found;
    CKXXMLParser::FindAllXmlChild(root("<remind a='1'><remind a='2'/></remind>"), "remind", found);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(1).attribute("a"), "2");

    // Here the search starts one level higher, at x. Now the outer remind is met on the way down,
    // so a='2' inside it is skipped, while a='3' in the neighbouring branch is still found.
    found.clear();
    CKXXMLParser::FindAllXmlChild(
        root("<x><remind a='1'><remind a='2'/></remind><y><remind a='3'/></y></x>"), "remind",
        found);
    ASSERT_EQ(found.size(), 2) << "a match hides the matches inside it";
    EXPECT_EQ(found.at(0).attribute("a"), "1");
    EXPECT_EQ(found.at(1).attribute("a"), "3");

    QDomElement element;
    EXPECT_TRUE(
        CKXXMLParser::FindXmlChild(root("<x><y><t n='1'/></y><t n='2'/></x>"), "t", element));
    EXPECT_EQ(element.attribute("n"), "1") << "depth first, in document order";
    // Tag names are compared with case, so T is no match for t, and a failed search leaves the
    // caller's element as it was.
    QDomElement untouched = root("<kept/>");
    EXPECT_FALSE(CKXXMLParser::FindXmlChild(root("<x><T/></x>"), "t", untouched));
    EXPECT_EQ(untouched.tagName(), "kept");
}

TEST(CKXXMLParser, AdvanceBlock)
{
    const QString empty = CKXXMLParser::GenerateAtAdvanceBody(QString());
    EXPECT_EQ(empty.size(), 151 - 2);
    EXPECT_EQ(empty,
        "\t<advance xmlns = \"urn:xmpp:tavesh:advance:message:v1\">\t<rule action = "
        "\"alert\">\t<extra name = \"velka_groupchat_confirm\">\t</extra>\t</rule>\t"
        "</advance>\"");
    // A %1 inside the value comes out as text; it is not taken for a placeholder again.
    EXPECT_TRUE(CKXXMLParser::GenerateAtAdvanceBody("v%1").contains(">v%1\t</extra>"));

    // True means that a rule was found, even one without extras. Tag names match without case here
    // (EXTRA, Rule), an extra without a name is skipped, and of two extras with the same name the
    // later stays: a is 1 first and 4 at the end.
    struct Case
    {
        const char *name;
        const char *xml;
        bool ok;
        QMap<QString, QString> extras;
    } cases[] = {
        { "two extras, the later wins",
            "<m><advance><rule><extra name='a'>1</extra><EXTRA name='b'>2</EXTRA>"
            "<extra>no name</extra><note name='c'>3</note><extra name='a'>4</extra></rule>"
            "</advance></m>",
            true, { { "a", "4" }, { "b", "2" } } },
        { "a capital rule", "<advance><Rule><extra name='a'>1</extra></Rule></advance>", true,
            { { "a", "1" } } },
        { "the rule must come first",
            "<advance><note/><rule><extra name='a'>1</extra></rule>"
            "</advance>",
            false, {} },
        { "no advance", "<m><rule/></m>", false, {} },
        { "no XML", "<advance>", false, {} },
        { "an empty rule", "<advance><rule/></advance>", true, {} },
    };
    for (const auto &c : cases) {
        QMap<QString, QString> extras;
        EXPECT_EQ(CKXXMLParser::CKXXMLParseExtraObject(c.xml, extras), c.ok) << c.name;
        EXPECT_EQ(extras, c.extras) << c.name;
    }

    // ParseAtAdvanceBody looks for one extra by its name. A well-formed block that holds another
    // extra gives false and leaves the value alone.
    QString value = "kept";
    EXPECT_TRUE(CKXXMLParser::ParseAtAdvanceBody(
        "<advance xmlns = \"urn:xmpp:tavesh:advance:message:v1\"><rule action = \"alert\">"
        "<extra name = \"velka_groupchat_confirm\">yes</extra></rule></advance>",
        value));
    EXPECT_EQ(value, "yes");
    value = "kept";
    EXPECT_FALSE(CKXXMLParser::ParseAtAdvanceBody(
        "<advance><rule><extra name='other'>x</extra></rule></advance>", value));
    EXPECT_EQ(value, "kept");
}

TEST(CKXXMLParser, MentionedIds)
{
    // Ids are appended to what the list already holds, at whatever depth the remind stands. A
    // remind without a jid is skipped, and the result is false when no id was found.
    QStringList ids { "earlier" };
    EXPECT_TRUE(CKXXMLParser::ParseAtTaveshBody(
        "<body><remind jid='a'/><remind/><p><remind jid='b'/></p></body>", ids));
    EXPECT_EQ(ids, (QStringList { "earlier", "a", "b" }));
    QStringList none;
    EXPECT_FALSE(CKXXMLParser::ParseAtTaveshBody("<body><remind/></body>", none));
    EXPECT_FALSE(CKXXMLParser::ParseAtTaveshBody("not xml", none));
    EXPECT_TRUE(none.isEmpty());
}

// A body from a peer that nests elements without end is refused before a tree is built (the
// tree and its walk recurse); a body nested as deep as real ones is read.
TEST(CKXXMLParser, DeeplyNestedBodiesAreRefused)
{
    const auto nested = [](int depth, const QString &inner) {
        return QStringLiteral("<p>").repeated(depth) + inner
            + QStringLiteral("</p>").repeated(depth);
    };
    // The inner text adds its own levels: remind adds one, and advance, rule and extra add three.
    // So 203 levels are known to be read and 258 to be refused; the rows do not fix the exact
    // limit between them.
    const struct
    {
        const char *name;
        int depth;
        bool read;
    } cases[] = {
        { "200 levels", 200, true },
        { "257 levels", 257, false },
        { "100,000 levels", 100000, false },
    };
    const QString remind = QStringLiteral("<remind jid='a'/>");
    const QString advance
        = QStringLiteral("<advance><rule><extra name='a'>1</extra></rule></advance>");
    for (const auto &c : cases) {
        // Both entry points run at each depth, so that neither can lose the limit unnoticed.
        QStringList ids;
        EXPECT_EQ(CKXXMLParser::ParseAtTaveshBody(nested(c.depth, remind), ids), c.read) << c.name;
        QMap<QString, QString> extras;
        EXPECT_EQ(CKXXMLParser::CKXXMLParseExtraObject(nested(c.depth, advance), extras), c.read)
            << c.name;
    }
}
