// Outside text in every text argument of the builders: it reaches the page escaped, never as
// markup, and a placeholder in it is never filled.
#include "PageStyleFixture.h"
#include "runtime/CUtil.h"

#include <QFileInfo>

#include <functional>

using namespace pagetest;

namespace {

// Markup, both quotes, an ampersand and every placeholder, within 30 characters (names and titles
// are shortened beyond that).
const QString kHostile = QStringLiteral("<b x=\"1\">&'%1%2%3%4%5%6%7%8%9");

// One row of the escaping table: a label for the failure trace and a function that calls one
// builder with the given text. The text comes in as a parameter, so the test decides what is
// tried, and the builder runs anew at each factor.
struct Argument
{
    const char *name;
    // Builds with the hostile text in that one argument.
    std::function<QString(CKXWebStyle &, const QString &)> build;
};

// `which` picks the argument that gets `v`: 0 head photo, 1 head link, 2 JID, 3 name, 4 message
// id, 5 message class; the other five keep harmless values, so a failure points at one argument.
// With `incoming` false the flag passed as `!incoming` is set too, which the table relies on for
// its failed own bubble.
QString bubble(CKXWebStyle &s, int which, const QString &v, bool incoming = true)
{
    const QString a[] = { QStringLiteral("file:///h.png"), QStringLiteral("@KXLINK:info:x"),
        QStringLiteral("bob"), QStringLiteral("Bob"), QStringLiteral("m1"),
        QStringLiteral("text") };
    QString args[6];
    for (int i = 0; i < 6; ++i)
        args[i] = i == which ? v : a[i];
    // The content span is not one of the swapped arguments: it is HTML and goes into the page as
    // it is, so hostile text there would rightly come out as markup.
    return s.BuildChatBubble(incoming, args[0], args[1], args[2], args[3],
        QStringLiteral("<span>c</span>"), args[4], true, format("Arial"), !incoming, 1, 2, false, 0,
        true, args[5], false);
}

// The counterpart of bubble() for BuildMessageHtml(), with five replaceable arguments: `which`
// runs from 0 to 4, and there is no message class.
QString service(CKXWebStyle &s, int which, const QString &v)
{
    const QString a[] = { QStringLiteral("file:///h.png"), QStringLiteral("@KXLINK:info:x"),
        QStringLiteral("sn"), QStringLiteral("News"), QStringLiteral("s1") };
    QString args[5];
    for (int i = 0; i < 5; ++i)
        args[i] = i == which ? v : a[i];
    return s.BuildMessageHtml(true, args[0], args[1], args[2], args[3],
        QStringLiteral("<span>c</span>"), args[4], true, format("Arial"));
}

} // namespace

// Each row is built at each factor of the fixture and its output checked three ways. A new
// builder, or a new text argument of an old one, is covered only once it has a row here.
TEST_F(PageStyleTest, OutsideTextIsEscapedInEveryArgument)
{
    const Argument arguments[] = {
        { "incoming bubble: head photo",
            [](CKXWebStyle &s, const QString &v) { return bubble(s, 0, v); } },
        { "incoming bubble: head link",
            [](CKXWebStyle &s, const QString &v) { return bubble(s, 1, v); } },
        { "incoming bubble: sender JID",
            [](CKXWebStyle &s, const QString &v) { return bubble(s, 2, v); } },
        { "incoming bubble: sender name",
            [](CKXWebStyle &s, const QString &v) { return bubble(s, 3, v); } },
        { "failed own bubble: message id",
            [](CKXWebStyle &s, const QString &v) { return bubble(s, 4, v, false); } },
        { "incoming bubble: message class",
            [](CKXWebStyle &s, const QString &v) { return bubble(s, 5, v); } },
        { "incoming bubble: name font family",
            [](CKXWebStyle &s, const QString &v) {
                // Called directly because bubble() fixes the font to Arial; here the hostile text
                // is the font family, and so lands in a style instead of in the shown text.
                return s.BuildChatBubble(true, "", "", "bob", "Bob", "c", "m1", true, format(v),
                    false, 0, 0, false, -1, false, "text", false);
            } },
        { "service bubble: head photo",
            [](CKXWebStyle &s, const QString &v) { return service(s, 0, v); } },
        { "service bubble: head link",
            [](CKXWebStyle &s, const QString &v) { return service(s, 1, v); } },
        { "service bubble: sender JID",
            [](CKXWebStyle &s, const QString &v) { return service(s, 2, v); } },
        { "service bubble: sender name",
            [](CKXWebStyle &s, const QString &v) { return service(s, 3, v); } },
        { "service bubble: message id",
            [](CKXWebStyle &s, const QString &v) { return service(s, 4, v); } },
        { "date line: text",
            [](CKXWebStyle &s, const QString &v) {
                return s.BuildDateSeparator(v, format("Arial"));
            } },
        { "date line: font family",
            [](CKXWebStyle &s, const QString &v) {
                // The row before built a date line in Arial. What is kept from it is dropped
                // first, so that this line is made from the hostile family.
                CKXWebStyle::ForgetDateSeparatorValues();
                return s.BuildDateSeparator("today", format(v));
            } },
        { "history line: text",
            [](CKXWebStyle &s, const QString &v) {
                return s.BuildHistorySeparator(v, format("Arial"));
            } },
        { "history line: font family",
            [](CKXWebStyle &s, const QString &v) {
                return s.BuildHistorySeparator("h", format(v));
            } },
        { "load-more line: text",
            [](CKXWebStyle &s, const QString &v) {
                return s.BuildLoadMoreSeparator(v, format("Arial"));
            } },
        { "view-history line: text",
            [](CKXWebStyle &s, const QString &v) {
                return s.BuildViewHistorySeparator(v, format("Arial"), "link", format("Arial"));
            } },
        { "view-history line: link text",
            [](CKXWebStyle &s, const QString &v) {
                return s.BuildViewHistorySeparator("text", format("Arial"), v, format("Arial"));
            } },
        { "system notice",
            [](CKXWebStyle &s, const QString &v) { return s.BuildSystemNotice(v); } },
        { "file offer: name",
            [](CKXWebStyle &s, const QString &v) { return s.BuildFileOfferCard(v, 10, "m1"); } },
        { "file offer: link",
            [](CKXWebStyle &s, const QString &v) { return s.BuildFileOfferCard("a.txt", 10, v); } },
        { "share card: title",
            [](CKXWebStyle &s, const QString &v) {
                return s.BuildShareCard(v, "sub", "u", "p.png", 1);
            } },
        { "share card: subtitle",
            [](CKXWebStyle &s, const QString &v) {
                return s.BuildShareCard("t", v, "u", "p.png", 1);
            } },
        { "share card: picture",
            [](CKXWebStyle &s, const QString &v) {
                return s.BuildShareCard("t", "sub", "u", v, 1);
            } },
    };
    // The expected text comes from the same encoder the product has, so it says what the page must
    // hold but not that the encoder is right; the two checks for raw markup below do not depend on
    // it.
    const QString escaped = CUtil::HtmlEncode(kHostile);
    for (const Factor &factor : kFactors) {
        setFactor(factor.factor);
        for (const Argument &argument : arguments) {
            SCOPED_TRACE(std::string(factor.name) + ": " + argument.name);
            const QString out = argument.build(m_style, kHostile);
            // The opening of the tag must be gone. The next check finds what this one misses: with
            // only "<" encoded, the quotes and the ">" would still stand there raw.
            EXPECT_FALSE(out.contains(QLatin1String("<b x="))) << out.toStdString();
            EXPECT_FALSE(out.contains(QLatin1String("\"1\">"))) << out.toStdString();
            // The whole text must stand in one piece. Were it put into a template that is filled
            // again afterwards, its "%1" would be replaced by the next value and this search would
            // fail.
            EXPECT_TRUE(out.contains(escaped)) << out.toStdString();
        }
    }
}

// The file cards take a path instead of a text, so the hostile text is the name of a real file. It
// has no slash, which would make it a folder and a name, and adds "#", which has a meaning of its
// own in a link.
TEST_F(PageStyleTest, PathsWithMarkupInFileCards)
{
    // A file name may hold all of it but the separator.
    kxtest::TempDataRoot folder;
    const QString name = QStringLiteral("<i x=\"1\">&'%1%2 #.txt");
    const QString path = folder.filePath(name);
    ASSERT_TRUE(kxtest::writeFile(path, "data"));
    for (int sent = 0; sent < 2; ++sent) {
        SCOPED_TRACE(sent ? "sent card" : "received card");
        const QString out
            = sent ? m_style.BuildSentFileCard(path, 1) : m_style.BuildReceivedFileCard(path);
        EXPECT_FALSE(out.contains(QLatin1String("<i x="))) << out.toStdString();
        EXPECT_FALSE(out.contains(QLatin1String("\"1\">"))) << out.toStdString();
        // The shown name, escaped, with its placeholders as they were.
        EXPECT_TRUE(out.contains(CUtil::HtmlEncode(name))) << out.toStdString();
        // The link argument: "&", "#", "%" and "," URL-encoded first, then escaped; the sent card
        // keeps the apostrophe.
        QString link = CUtil::HtmlEncode(CUtil::fileNameUrlEncode(path));
        if (sent)
            link.replace(QLatin1String("&apos;"), QLatin1String("'"));
        // Both links must carry the same encoded path right after their command word; a path
        // encoded differently in one of them would open one file and locate another.
        EXPECT_TRUE(out.contains(QStringLiteral("@KXLINK:openfile:") + link)) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("@KXLINK:locatefile:") + link));
    }
}

// The notice's width must come from the text as read, not from its encoded form. "a&b<c>" is 6
// characters on the page, but "a&amp;b&lt;c&gt;" has 16, so measuring after the encoding would
// make the notice too wide.
TEST_F(PageStyleTest, NoticeWidthIsMeasuredOnTheShownText)
{
    const QString text = QStringLiteral("a&b<c>");
    const int fontSize = 12;
    const int shown = m_style.TextWidthCapped(text, fontSize, 52);
    // If both forms had the same width, the check below would pass whichever one was measured, so
    // the test stops here in that case.
    ASSERT_NE(shown, m_style.TextWidthCapped(CUtil::HtmlEncode(text), fontSize, 52));
    EXPECT_TRUE(m_style.BuildSystemNotice(text).startsWith(
        QStringLiteral("<div style=\"clear:both;width:%1px;").arg(shown)));
}

// The reverse of the escaping test: these arguments must come through unchanged. The sample shows
// both possible mistakes, since a second encoding would turn "&amp;" into "&amp;amp;" and a later
// fill would replace "%1" or "%2".
TEST_F(PageStyleTest, HtmlArgumentsStandAsTheViewsWroteThem)
{
    // A bubble's content and a centre notice are HTML the views put together.
    const QString content = QStringLiteral("<span class=\"x\">%1 &amp; %2</span>");
    EXPECT_TRUE(m_style
                    .BuildChatBubble(true, "", "", "bob", "", content, "m1", false, format("A"),
                        false, 0, 0, false, -1, false, "text", false)
                    .contains(content));
    EXPECT_TRUE(m_style.BuildCenterNotice(content, 100).contains(content));
    // The content must follow the body tag directly, with nothing put in between.
    EXPECT_TRUE(m_style.BuildPageHtml(content).contains(
        QStringLiteral("<body style='background:#f3f4f5'>") + content));
}
