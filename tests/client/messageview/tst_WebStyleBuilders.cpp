// The builders of the message page, byte for byte at both UI factors: bubbles, separators,
// notices, the style sheets and the cards, in the page and in export mode.
#include "PageStyleFixture.h"
#include "PartTemplates.h"
#include "foundation/CSkinStyle.h"
#include "messageview/FileTypeIcons.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

using namespace pagetest;
namespace pt = parttemplates;

namespace {

class WebStyleTest : public PageStyleTest
{
protected:
    // Truncates as the expected pages do: s(9, 1.5) is 13, not 14.
    static int s(int n, double factor) { return int(n * factor); }
    // Asked from the skin at run time, so the expected cards and notices follow the configured
    // font instead of a fixed name.
    static QString font() { return CAppInstance::GetInstance()->getSkinStyle()->getFontName(); }
    QString root() const { return CIMModels::GetInstance()->getRootPath(); }
    // The address an exported page uses for a built-in picture, and whether its copy is there.
    QString exported(const QString &resource) const
    {
        // Drops the leading ":/" and flattens the rest into one file name:
        // ":/file/skin/file/pdf.png" becomes "file_skin_file_pdf.png". The name is then appended
        // to "qrc/" under the root path, which has to end in a slash because none is added.
        QString name = resource.mid(2);
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        return QUrl::fromLocalFile(root() + QStringLiteral("qrc/") + name).toString();
    }
    bool exportedCopyIsThere(const QString &resource) const
    {
        // Goes back from the address to a path, so the file checked is the very one the page
        // refers to.
        const QString file = QUrl(exported(resource)).toLocalFile();
        QFile copy(file);
        QFile original(resource);
        // Both files must open before their bytes are compared; a missing copy therefore gives
        // false and cannot pass as two equal empty reads.
        return copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly)
            && copy.readAll() == original.readAll();
    }
};

// The values a chat bubble is built from.
struct Bubble
{
    // Shown in the failure trace. The fields after it stand in the order of BuildChatBubble's
    // parameters, with nameFamily and nameWeight joined into one format, so a new parameter needs
    // a field at the same place and a value in each row.
    const char *name;
    bool incoming;
    const char *headPhoto;
    const char *headLink;
    const char *jid;
    const char *senderName;
    const char *content;
    const char *id;
    bool showName;
    const char *nameFamily; // empty: a format without a family
    // On Qt's 0 to 99 weight scale, where 50 is normal and 75 is bold.
    int nameWeight;
    bool failed;
    // Read together with confirmTotal: 2 of 3 draws "2 unread", 0 of 2 draws "All read", and a
    // total of 0 draws no confirmation line at all.
    int confirmUnread;
    int confirmTotal;
    // Adds " short" to the class of the content frame, for a plain text and for a card alike.
    bool shortText;
    // On own messages 0 draws "Unread", 1 draws "Read" and -1 leaves the mark out.
    int readState;
    // Adds the voiceinfo element behind the content; when the sender's name is to be shown it also
    // gets the class voiceinfo-top2.
    bool voiceUnread;
    const char *msgClass;
    // Leaves out the head picture and the corner. A card then uses content3 instead of content2,
    // and a picture gains margin_none.
    bool noHead;
    // @HEAD@ the default head photo, @PT@ s(9), @PX@ s(14).
    const char *expected;
};

QString expand(QString text, double factor)
{
    // The same threshold picks the head photo and, further down, the table of style values: factor
    // 1.0 takes the picture ending in _1, 1.5 the one ending in _4.
    const bool high = factor > 1.2;
    text.replace(QStringLiteral("@HEAD@"),
        high ? QStringLiteral("qrc:/Contacts/skin/contacts/default_headphoto_online_4.png")
             : QStringLiteral("qrc:/Contacts/skin/contacts/default_headphoto_online_1.png"));
    text.replace(QStringLiteral("@PT@"), QString::number(int(9 * factor)));
    text.replace(QStringLiteral("@PX@"), QString::number(int(14 * factor)));
    return text;
}

// The frame class follows from the content itself. Markup with received_file or taskmng makes a
// card without a corner, and an img_one picture adds content_img. The card marker has to stand
// after index 0, so row m10, which starts with it, stays ordinary content. Row m4 sets failed
// together with confirmation counts and a read state, to show that failure replaces both lines
// with the resend link. With showName, incoming rows get show_name and left_triangle2, unless the
// head is left out as in m7.
const Bubble kBubbles[] = {
    { "own text the peer has not read", false, "file:///p/alice.png", "@KXLINK:showinfo:alice",
        "alice", "Alice", "<span>hi</span>", "m1", false, "", 50, false, 0, 0, true, 0, false,
        "text", false,
        "<div id=\"m1\" class=\"receiver\"><a href=\"@KXLINK:showinfo:alice\"><img class=\"head\" "
        "id=\"alice\" src=\"file:///p/alice.png\"/></a><div class=\"right_triangle\"></div><div "
        "id=\"msgdiv_m1\" class=\"content short\" msgtype=\"text\"><span>hi</span></div><div "
        "class=\"info\"><span id=\"msgreadflag_m1\" style=\"color:#888;font-size:@PT@pt\">Unread"
        "</span></div></div>" },
    { "own text read, two of three confirmations missing", false, "file:///p/alice.png", "",
        "alice", "", "x", "m2", false, "", 50, false, 2, 3, false, 1, false, "text", false,
        "<div id=\"m2\" class=\"receiver\"><img class=\"head\" id=\"alice\" "
        "src=\"file:///p/alice.png\"/><div class=\"right_triangle\"></div><div id=\"msgdiv_m2\" "
        "class=\"content\" msgtype=\"text\">x</div><div class=\"info\" "
        "style=\"color:#888;font-size:@PT@pt\"><a id=\"msgconfirm_m2\" "
        "href=\"@KXLINK:showmsgconfirm:m2\">2 unread</a></div><div class=\"info\"><span "
        "id=\"msgreadflag_m2\" style=\"color:#888;font-size:@PT@pt\">Read</span></div></div>" },
    { "own text every member confirmed", false, "", "", "alice", "", "x", "m3", false, "", 50,
        false, 0, 2, false, -1, false, "text", false,
        "<div id=\"m3\" class=\"receiver\"><img class=\"head\" id=\"alice\" src=\"@HEAD@\"/><div "
        "class=\"right_triangle\"></div><div id=\"msgdiv_m3\" class=\"content\" "
        "msgtype=\"text\">x</div><div class=\"info\" style=\"color:#888;font-size:@PT@pt\"><a "
        "id=\"msgconfirm_m3\" href=\"@KXLINK:showmsgconfirm:m3\">All read</a></div></div>" },
    { "failed own text: the resend link and no read marks", false, "file:///p/alice.png", "",
        "alice", "", "x", "m4", false, "", 50, true, 1, 2, false, 1, false, "text", false,
        "<div id=\"m4\" class=\"receiver\"><img class=\"head\" id=\"alice\" "
        "src=\"file:///p/alice.png\"/><div class=\"right_triangle\"></div><div id=\"msgdiv_m4\" "
        "class=\"content\" msgtype=\"text\">x</div><div class=\"senderror\"><a "
        "id=\"m4|msgFailed\" href=\"@KXLINK:resendmsg:m4\"><img "
        "src=\"qrc:/ChatDialog/skin/ChatDialog/FileShareTransmitDel_Normal.png\"/></a></div>"
        "</div>" },
    { "group text with the sender's name", true, "", "", "bob", "Bob", "<span>hello</span>", "m5",
        true, "Arial", 75, false, 0, 0, false, -1, false, "text", false,
        "<div id=\"m5\" class=\"sender show_name\"><img class=\"head\" id=\"bob\" "
        "src=\"@HEAD@\"/><div style=\"font-family:'Arial'; font-size:@PX@px;font-weight:600;\">"
        "<span id=\"user_name_bob\" class=\"user_name\">Bob</span></div><div "
        "class=\"left_triangle2\"></div><div id=\"msgdiv_m5\" class=\"content\" "
        "msgtype=\"text\"><span>hello</span></div></div>" },
    { "one picture from a person, name in a format without family", true, "", "@KXLINK:info:bob",
        "bob", "Bob", "<img class=\"img_one\" src=\"a.png\"/>", "m6", false, "", 75, false, 0, 0,
        false, -1, false, "image", false,
        "<div id=\"m6\" class=\"sender\"><a href=\"@KXLINK:info:bob\"><img class=\"head\" "
        "id=\"bob\" src=\"@HEAD@\"/></a><div style=\"\"><span id=\"user_name_bob\" "
        "class=\"user_name\">Bob</span></div><div class=\"left_triangle\"></div><div "
        "id=\"msgdiv_m6\" class=\"content content_img\" msgtype=\"image\"><img class=\"img_one\" "
        "src=\"a.png\"/></div></div>" },
    { "a card without head in a group: no show_name, content3", true, "", "", "bob", "",
        "<div class=\"received_file\">card</div>", "m7", true, "", 50, false, 0, 0, false, -1,
        false, "file", true,
        "<div id=\"m7\" class=\"sender\"><div id=\"msgdiv_m7\" class=\"content3\" "
        "msgtype=\"file\"><div class=\"received_file\">card</div></div></div>" },
    { "a short own card: content2 short, no corner", false, "file:///p/a.png", "", "alice", "",
        "<div class=\"received_file\">c</div>", "m8", false, "", 50, false, 0, 0, true, -1, false,
        "file", false,
        "<div id=\"m8\" class=\"receiver\"><img class=\"head\" id=\"alice\" "
        "src=\"file:///p/a.png\"/><div id=\"msgdiv_m8\" class=\"content2 short\" "
        "msgtype=\"file\"><div class=\"received_file\">c</div></div></div>" },
    { "a task card", false, "file:///p/a.png", "", "alice", "",
        "<a href=\"x\"><div class=\"taskmng\">t</div></a>", "m9", false, "", 50, false, 0, 0, false,
        -1, false, "task", false,
        "<div id=\"m9\" class=\"receiver\"><img class=\"head\" id=\"alice\" "
        "src=\"file:///p/a.png\"/><div id=\"msgdiv_m9\" class=\"content2\" msgtype=\"task\"><a "
        "href=\"x\"><div class=\"taskmng\">t</div></a></div></div>" },
    { "the card's marker at index 0 makes no card", false, "file:///p/a.png", "", "alice", "",
        "class=\"received_file\"", "m10", false, "", 50, false, 0, 0, false, -1, false, "text",
        false,
        "<div id=\"m10\" class=\"receiver\"><img class=\"head\" id=\"alice\" "
        "src=\"file:///p/a.png\"/><div class=\"right_triangle\"></div><div id=\"msgdiv_m10\" "
        "class=\"content\" msgtype=\"text\">class=\"received_file\"</div></div>" },
    { "unplayed voice clip in a group", true, "file:///p/b.png", "", "bob", "", "v", "m11", true,
        "", 50, false, 0, 0, false, -1, true, "voice", false,
        "<div id=\"m11\" class=\"sender show_name\"><img class=\"head\" id=\"bob\" "
        "src=\"file:///p/b.png\"/><div class=\"left_triangle2\"></div><div id=\"msgdiv_m11\" "
        "class=\"content\" msgtype=\"voice\">v</div><div class=\"voiceinfo voiceinfo-top2\" "
        "id=\"msgvoicereadflag_m11\"><i></i></div></div>" },
    { "unplayed voice clip from a person", true, "file:///p/b.png", "", "bob", "", "v", "m12",
        false, "", 50, false, 0, 0, false, -1, true, "voice", false,
        "<div id=\"m12\" class=\"sender\"><img class=\"head\" id=\"bob\" src=\"file:///p/b.png\"/>"
        "<div class=\"left_triangle\"></div><div id=\"msgdiv_m12\" class=\"content\" "
        "msgtype=\"voice\">v</div><div class=\"voiceinfo\" id=\"msgvoicereadflag_m12\"><i></i>"
        "</div></div>" },
    { "a favourite's picture: no head, no corner", true, "", "", "bob", "",
        "<img class=\"img_one\"/>", "m13", false, "", 50, false, 0, 0, false, -1, false, "image",
        true,
        "<div id=\"m13\" class=\"sender\"><div id=\"msgdiv_m13\" class=\"content margin_none "
        "content_img\" msgtype=\"image\"><img class=\"img_one\"/></div></div>" },
};

} // namespace

TEST_F(WebStyleTest, ChatBubbles)
{
    for (const Factor &factor : kFactors) {
        // Has to come before the build, since head photo and font sizes are chosen from the factor
        // in force.
        setFactor(factor.factor);
        for (const Bubble &b : kBubbles) {
            SCOPED_TRACE(std::string(factor.name) + ": " + b.name);
            // The point size 10 in the format never reaches the page: the name is drawn at s(14)
            // pixels whatever the format says.
            const QString out = m_style.BuildChatBubble(b.incoming, b.headPhoto, b.headLink, b.jid,
                QString::fromUtf8(b.senderName), b.content, b.id, b.showName,
                format(b.nameFamily, 10, b.nameWeight), b.failed, b.confirmUnread, b.confirmTotal,
                b.shortText, b.readState, b.voiceUnread, b.msgClass, b.noHead);
            // Compared as std::string, so that a failure prints readable text and the match is
            // byte for byte.
            EXPECT_EQ(out.toStdString(), expand(b.expected, factor.factor).toStdString());
        }
    }
}

TEST_F(WebStyleTest, ServiceNumberBubbles)
{
    for (const Factor &factor : kFactors) {
        SCOPED_TRACE(factor.name);
        setFactor(factor.factor);
        // Service bubbles carry no msgtype attribute, but the blank before the closing bracket of
        // the content tag stays and belongs to the expected bytes. The format without a family
        // leaves an empty style around the name.
        EXPECT_EQ(m_style
                      .BuildMessageHtml(
                          true, "", "", "sn1", "News", "body", "s1", true, format(QString()))
                      .toStdString(),
            expand("<div id=\"s1\" class=\"sender show_name\"><img class=\"head\" id=\"sn1\" "
                   "src=\"@HEAD@\"/><div style=\"\"><span id=\"user_name_sn1\" "
                   "class=\"user_name\">News</span></div><div class=\"left_triangle2\"></div><div "
                   "id=\"msgdiv_s1\" class=\"content\" >body</div></div>",
                factor.factor)
                .toStdString());
        // An own message ignores showName: neither the name "Me" nor the show_name class appears,
        // even though both are passed in. The img_one picture still gives the frame content_img.
        EXPECT_EQ(m_style
                      .BuildMessageHtml(false, "file:///me.png", "@KXLINK:x", "me", "Me",
                          "<img class=\"img_one\"/>", "s2", true, format("Arial"))
                      .toStdString(),
            "<div id=\"s2\" class=\"receiver\"><a href=\"@KXLINK:x\"><img class=\"head\" id=\"me\" "
            "src=\"file:///me.png\"/></a><div class=\"right_triangle\"></div><div "
            "id=\"msgdiv_s2\" class=\"content content_img\" ><img class=\"img_one\"/></div></div>");
        // A card gets no frame of its own here: the service bubble has no card test.
        EXPECT_EQ(m_style
                      .BuildMessageHtml(true, "file:///sn.png", "", "sn1", "",
                          "<div "
                          "class=\"received_file\">c</div>",
                          "s3", false, format(QString()))
                      .toStdString(),
            "<div id=\"s3\" class=\"sender\"><img class=\"head\" id=\"sn1\" "
            "src=\"file:///sn.png\"/>"
            "<div class=\"left_triangle\"></div><div id=\"msgdiv_s3\" class=\"content\" ><div "
            "class=\"received_file\">c</div></div></div>");
    }
}

TEST_F(WebStyleTest, ExportModeDrawsTheContentAlone)
{
    // The flag lives in the style object and steers each later call, so it is switched back before
    // the last check of this test.
    m_style.m_exportMode = true;
    const QString resend
        = QStringLiteral(":/ChatDialog/skin/ChatDialog/FileShareTransmitDel_Normal.png");
    // Nearly every argument is set here to show what export drops: head, link, name, corner,
    // short, confirmation count, read mark and the ids of the frame. What is left is the content
    // and, because the message failed, the resend link.
    EXPECT_EQ(m_style
                  .BuildChatBubble(false, "file:///a.png", "@KXLINK:x", "alice", "Alice", "x", "m1",
                      true, format("Arial"), true, 1, 2, true, 0, true, "text", false)
                  .toStdString(),
        ("<div><div class=\"content\">x</div><div class=\"senderror\"><a id=\"m1|msgFailed\" "
         "href=\"@KXLINK:resendmsg:m1\"><img src=\""
            + exported(resend) + "\"/></a></div></div>")
            .toStdString());
    // Checked after the bubble is built, because building it is what writes the copy the address
    // points to.
    EXPECT_TRUE(exportedCopyIsThere(resend));
    // The same for an incoming message: name, corner and the mark of an unplayed clip are gone,
    // and without a failure only the content remains.
    EXPECT_EQ(m_style
                  .BuildChatBubble(true, "", "", "bob", "Bob", "y", "m2", true, format("Arial"),
                      false, 0, 0, false, -1, true, "text", false)
                  .toStdString(),
        "<div><div class=\"content\">y</div></div>");
    EXPECT_EQ(m_style.BuildMessageHtml(true, "", "", "sn", "News", "z", "s1", true, format("A"))
                  .toStdString(),
        "<div><div class=\"content\">z</div></div>");
    // Exported date lines are aligned left, where the page centres them. The sizes are the
    // unscaled 12 and 26 pixels.
    EXPECT_EQ(m_style.BuildDateSeparator("10:00", format("SimSun")).toStdString(),
        "<div class=\"datetime_separator\" align=\"left\"><span style=\"font-family:'SimSun'; "
        "font-size:12px; line-height:26px; color:#aaa;\">10:00</span></div>");
    const QString pdf = QStringLiteral(":/file/skin/file/pdf.png");
    // The call itself makes the copy that the next line looks for, so the two checks cannot change
    // places.
    EXPECT_EQ(m_style.FileIconUrl("a.pdf"), exported(pdf));
    EXPECT_TRUE(exportedCopyIsThere(pdf));
    m_style.m_exportMode = false;
    // The identical call with export off gives the built-in address again, so the exported one is
    // not remembered.
    EXPECT_EQ(m_style.FileIconUrl("a.pdf").toStdString(), "qrc:/file/skin/file/pdf.png");
}

TEST_F(WebStyleTest, SeparatorsAndNotices)
{
    for (const Factor &factor : kFactors) {
        SCOPED_TRACE(factor.name);
        const double f = factor.factor;
        // The date line is remembered by the style, yet each pass expects sizes of its own factor.
        // setFactor therefore has to leave m_style without the line kept from the pass before; the
        // change further down through KxClient alone does not do that.
        setFactor(f);
        const QString s12 = QString::number(s(12, f));
        // The date line keeps the family, size and line height of its first call.
        const QString date = "<div class=\"datetime_separator\" align=\"center\"><span "
                             "style=\"font-family:'SimSun'; font-size:"
            + s12 + "px; line-height:" + QString::number(s(26, f))
            + "px; color:#aaa;\">%1</span></div>";
        // The first call of the pass, the one that settles the look: SimSun with 12 and 26 pixels
        // at factor 1.0, 18 and 39 at 1.5.
        EXPECT_EQ(
            m_style.BuildDateSeparator("2026-01-02", format("SimSun")), date.arg("2026-01-02"));
        // Switches to the other factor, 1.5 to 1.0 or the reverse, and the next call also passes
        // another font. Neither may show in the output; only the text changes.
        KxClient::setUIFactor(f > 1.2 ? 1.0 : 1.5);
        EXPECT_EQ(m_style.BuildDateSeparator("10:01", format("Arial")), date.arg("10:01"));
        // Put back before the remaining checks, whose expected sizes are computed from f.
        KxClient::setUIFactor(f);

        const QString left
            = QStringLiteral("qrc:/ChatDialog/skin/ChatDialog/HistorySeperatorLeftBar.png");
        const QString right
            = QStringLiteral("qrc:/ChatDialog/skin/ChatDialog/HistorySeperatorRightBar.png");
        // The value for %2 already ends in a semicolon, so the finished style holds two in a row.
        // That is part of the expected text; tidying only one side breaks the match.
        const QString history = QStringLiteral(
            "<div class=\"history_separator\"><img id =\"history_separator_element\" src=\"%1\" "
            "style=\"vertical-align: middle;\"/><span id =\"history_separator_element\" "
            "style=\"%2; vertical-align: middle; color:#adadad;\">&nbsp;%3&nbsp;</span><img id "
            "=\"history_separator_element\" src=\"%4\" style=\"vertical-align: middle;\" "
            "/></div><br/>");
        // The point size is the format's, truncated and not scaled.
        EXPECT_EQ(m_style.BuildHistorySeparator("History", format("Arial", 10.7)),
            successive(
                history, { left, "font-family:'Arial'; font-size:10pt;", "History", right }));
        // Without a family this separator still writes an empty font-family and the size, unlike
        // BuildFontStyle, which then returns nothing.
        EXPECT_EQ(m_style.BuildHistorySeparator("History", format(QString(), 9)),
            successive(history, { left, "font-family:''; font-size:9pt;", "History", right }));

        const QString px14 = QString::number(s(14, f));
        // The fourth and fifth arguments of format are italic and underline. Italic ends up in the
        // link's style, while the point size 10 gives way to s(14) pixels.
        EXPECT_EQ(m_style.BuildLoadMoreSeparator("More", format("Arial", 10, 50, true)),
            successive("<div class=\"loadmore_separator\"><img src=\"%1\" style=\"vertical-align: "
                       "middle;\"/><span>&nbsp;&nbsp;</span><a href = \"@KXLINK:loadmore:\"><span "
                       "style=\"color:#adadad;vertical-align: middle; %2\">%3</span></a></div>"
                       "<br/>",
                { "qrc:/ChatDialog/skin/ChatDialog/HistoryLogo.png",
                    "font-family:'Arial'; font-size:" + px14 + "px;font-style:italic;", "More" }));
        // Two formats are used side by side: the one without a family leaves the first span's
        // style empty, the other styles the link only.
        EXPECT_EQ(m_style.BuildViewHistorySeparator(
                      "Earlier", format(QString()), "View", format("Arial", 10, 50, false, true)),
            successive("<div class=\"viewhistory_separator\"><span style=\"%1\">%2&nbsp;&nbsp;"
                       "</span><a href = \"@KXLINK:viewhistory:\"><span style=\"%3\">%4</span>"
                       "</a></div><br/>",
                { "", "Earlier",
                    "font-family:'Arial'; font-size:" + px14 + "px;text-decoration: underline;",
                    "View" }));

        const QString notice = QStringLiteral("Bob recalled a message");
        // The expected width comes from the measuring method itself, because pixel widths depend
        // on the fonts of the machine. The two checks after it make sure that the text lies
        // strictly between the lower limit and the cap, so neither limit hides a wrong
        // measurement.
        const int width = m_style.TextWidthCapped(notice, s(12, f), s(52, f));
        EXPECT_GT(width, s(52, f));
        EXPECT_LT(width, 300);
        // The frame is as wide as the measured text with s(52) as its lower limit, and the font is
        // the skin's, not one handed in by the caller.
        EXPECT_EQ(m_style.BuildSystemNotice(notice),
            successive("<div style=\"clear:both;width:%1px;margin:0 auto;text-align:center\"><div "
                       "class=\"sys_notify_content\"><span style=\"font-size:%2px; "
                       "font-family:'%3'\"><font color=\"#111\">%4</font></span></div></div>",
                { QString::number(width), s12, font(), notice }));
        // The width 250 is used as given, without scaling, while the margin grows from 10 to 15
        // pixels. The markup passes through unescaped, so a caller with plain text has to encode
        // it first.
        EXPECT_EQ(m_style.BuildCenterNotice("<b>x</b>", 250),
            successive("<div style=\"clear:both;width:%1px;margin:%3px auto %3px "
                       "auto;text-align:center\">%2</div>",
                { "250", "<b>x</b>", QString::number(s(10, f)) }));
        // The cap is 300 pixels at both factors; 600 wide letters run far past it.
        EXPECT_EQ(m_style.TextWidthCapped(QString(600, QLatin1Char('W')), s(12, f), 0), 300);
        // An empty text has no width of its own and gets the lower limit.
        EXPECT_EQ(m_style.TextWidthCapped(QString(), s(12, f), 52), 52);
    }
}

TEST_F(WebStyleTest, FontStylesAndPictureAddresses)
{
    struct Row
    {
        const char *name;
        QTextCharFormat format;
        const char *expected; // @PX@ s(14)
    };
    // A family is the condition for any style at all: the first row sets bold, italic and
    // underline and still yields an empty string. Bold needs more than weight 63; 75 is written as
    // 600. The row with 30 points shows that the format's size is ignored.
    const Row rows[] = {
        { "no family: nothing", format(QString(), 10, 75, true, true), "" },
        { "plain", format("Arial"), "font-family:'Arial'; font-size:@PX@px;" },
        { "bold", format("Arial", 10, 75),
            "font-family:'Arial'; font-size:@PX@px;font-weight:600;" },
        { "demi-bold is no bold", format("Arial", 10, 63),
            "font-family:'Arial'; font-size:@PX@px;" },
        { "the size is always s(14)", format("Arial", 30),
            "font-family:'Arial'; font-size:@PX@px;" },
        { "all three in order", format("Arial", 10, 75, true, true),
            "font-family:'Arial'; font-size:@PX@px;font-weight:600;font-style:italic;"
            "text-decoration: underline;" },
    };
    for (const Factor &factor : kFactors) {
        setFactor(factor.factor);
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(factor.name) + ": " + row.name);
            EXPECT_EQ(m_style.BuildFontStyle(row.format).toStdString(),
                expand(row.expected, factor.factor).toStdString());
        }
    }
    // The method puts "/skin" between the resource prefix and the picture's path and turns the
    // leading ":" into "qrc:".
    EXPECT_EQ(m_style.QrcImagePath(":/ChatDialog", "/ChatDialog/HistoryLogo.png").toStdString(),
        "qrc:/ChatDialog/skin/ChatDialog/HistoryLogo.png");
}

namespace {

// Each list holds the values for one style template, in the order in which its places are filled.
// An added or dropped value shifts those behind it.
struct CssValues
{
    QStringList sender, serviceSender, receiver, serviceReceiver, triangle, file, sysNotify, task,
        span, service;
};

// The values of the page's tables at each factor.
CssValues cssValues(bool high)
{
    CssValues v;
    // Both tables are written out as numbers instead of being computed from one another, because
    // not every value scales. In the sender list 14, 15, 14, 20 in the middle are the same at both
    // factors, while their neighbours grow.
    if (!high) {
        v.sender = numbers({ 2, 30, 30, -28, 30, 10, 40, 6, 12, 15, 2, -8, 14, 15, 14, 20, 8, 2, 12,
            12, 14, 4, 6, -25, -28, 10, 12, -7, 5 });
        // Differs from the sender list in the first four values and the seventh; the rest must
        // stay in step with it.
        v.serviceSender = numbers({ 20, 40, 40, -38, 30, 10, 50, 6, 12, 15, 2, -8, 14, 15, 14, 20,
            8, 2, 12, 12, 14, 4, 6, -25, -28, 10, 12, -7, 5 });
        // The colour is appended separately because it is text, while numbers() is given integers.
        // It fills the last place of the template.
        v.receiver = numbers({ 2, -28, 40, 10, 70, 6, 12, 15, 14, 20, 14, 15, 6, 15, 10, -28, 0, 0,
                         0, -65 })
            << "#888";
        // Only the first three values differ from the receiver list: 14, -38, 50 in place of 2,
        // -28, 40.
        v.serviceReceiver = numbers({ 14, -38, 50, 10, 70, 6, 12, 15, 14, 20, 14, 15, 6, 15, 10,
                                -28, 0, 0, 0, -65 })
            << "#888";
        v.triangle = numbers({ 9, 9, 6, 6, 9, 9, 6, 6, 9, 9, 6, 5 });
        v.file = numbers({ 0, 0, 8, 12 });
        v.sysNotify = numbers({ 5, 300, 5, 8, 4, 15, 10 });
        v.task = numbers({ 0, 12, 14, 5, 8, 4, 20, 18 });
        // The family is fixed here and does not come from the skin, unlike the font of the cards
        // and notices.
        v.span = QStringList { QStringLiteral("微软雅黑"), "13", "23" };
        v.service = numbers({ 20, 480, 12, 17, 15, 10 });
    } else {
        // Where a value scales, it is multiplied by 1.5 and cut toward zero, negative ones too: 15
        // gives 22, -25 gives -37 and -7 gives -10. Rounding down instead would give -38 and -11.
        v.sender = numbers({ 3, 45, 45, -42, 45, 15, 60, 9, 18, 22, 3, -12, 14, 15, 14, 20, 12, 3,
            18, 18, 21, 6, 9, -37, -42, 15, 18, -10, 7 });
        v.serviceSender = numbers({ 30, 60, 60, -57, 45, 15, 75, 9, 18, 22, 3, -12, 14, 15, 14, 20,
            12, 3, 18, 18, 21, 6, 9, -37, -42, 15, 18, -10, 7 });
        v.receiver = numbers({ 3, -42, 60, 15, 105, 9, 18, 22, 14, 20, 14, 15, 9, 22, 15, -42, 0, 0,
                         0, -97 })
            << "#888";
        v.serviceReceiver = numbers({ 21, -57, 75, 15, 105, 9, 18, 22, 14, 20, 14, 15, 9, 22, 15,
                                -42, 0, 0, 0, -97 })
            << "#888";
        // The odd values show the cut again: 9 becomes 13 and 5 becomes 7.
        v.triangle = numbers({ 13, 13, 9, 9, 13, 13, 9, 9, 13, 13, 9, 7 });
        v.file = numbers({ 0, 0, 12, 18 });
        v.sysNotify = numbers({ 7, 450, 7, 12, 6, 22, 15 });
        v.task = numbers({ 0, 18, 21, 7, 12, 6, 30, 27 });
        // 13 and 23 become 19 and 34; the family stays.
        v.span = QStringList { QStringLiteral("微软雅黑"), "19", "34" };
        v.service = numbers({ 30, 720, 18, 25, 22, 15 });
    }
    return v;
}

} // namespace

TEST_F(WebStyleTest, StyleSheetsAndPages)
{
    QString lighter;
    QString darker;
    // Fills both strings. They are read once before the loop, so the same colours are expected at
    // both factors; only the darker one goes into the sheets.
    CAppInstance::GetInstance()->getSkinStyle()->getItemColorStrings(lighter, darker);
    for (const Factor &factor : kFactors) {
        SCOPED_TRACE(factor.name);
        setFactor(factor.factor);
        // Uses the same 1.2 threshold as expand, so any factor above it is checked against the
        // upper table.
        const CssValues v = cssValues(factor.factor > 1.2);
        const QString common = successive(pt::kCommonCss, { "#f3f4f5", darker });
        // The part that chat and service sheets share. The order of the pieces matters twice: the
        // text is compared whole, and in CSS a later rule wins over an earlier one of equal
        // weight.
        const QString tail = successive(pt::kTriangleCss, v.triangle)
            + successive(pt::kReceivedFileCss, v.file) + successive(pt::kSysNotifyCss, v.sysNotify)
            + successive(pt::kTaskCss, v.task) + successive(pt::kSpanCss, v.span)
            + successive(pt::kServiceCss, v.service);
        const QString chat = common + successive(pt::kSenderCss, v.sender)
            + successive(pt::kReceiverCss, v.receiver) + tail;
        // The service sheet differs from the chat sheet in the sender and receiver values only;
        // templates and order are the same.
        const QString service = common + successive(pt::kSenderCss, v.serviceSender)
            + successive(pt::kReceiverCss, v.serviceReceiver) + tail;

        // The single pieces are checked before the assembled sheets, so a wrong value is reported
        // against its own piece as well as inside the long text.
        EXPECT_EQ(
            m_style.SenderCss().toStdString(), successive(pt::kSenderCss, v.sender).toStdString());
        EXPECT_EQ(m_style.ServiceSenderCss().toStdString(),
            successive(pt::kSenderCss, v.serviceSender).toStdString());
        EXPECT_EQ(m_style.ReceiverCss().toStdString(),
            successive(pt::kReceiverCss, v.receiver).toStdString());
        EXPECT_EQ(m_style.ServiceReceiverCss().toStdString(),
            successive(pt::kReceiverCss, v.serviceReceiver).toStdString());
        EXPECT_EQ(m_style.SpanCss().toStdString(), successive(pt::kSpanCss, v.span).toStdString());
        EXPECT_EQ(m_style.BuildChatCss().toStdString(), chat.toStdString());
        EXPECT_EQ(m_style.BuildServiceCss().toStdString(), service.toStdString());
        // The body goes into the page as markup, without encoding.
        EXPECT_EQ(m_style.BuildPageHtml("<p>b</p>"),
            successive(pt::kPage, { chat, "#f3f4f5", "<p>b</p>" }));
        // An empty page is the chat page with nothing in its body, with sheet and background still
        // in place.
        EXPECT_EQ(m_style.BuildEmptyPage(), successive(pt::kPage, { chat, "#f3f4f5", "" }));
        // Takes no body argument; the page starts out empty and differs from the empty chat page
        // by its sheet.
        EXPECT_EQ(
            m_style.BuildServicePageHtml(), successive(pt::kPage, { service, "#f3f4f5", "" }));
    }
}

TEST_F(WebStyleTest, FileOfferAndShareCards)
{
    for (const Factor &factor : kFactors) {
        SCOPED_TRACE(factor.name);
        const double f = factor.factor;
        setFactor(f);
        const QString size = QString::number(s(12, f));
        const QString icon = QString::number(s(36, f));
        // Captures by reference and is made anew in each pass, so size and icon are those of the
        // current factor: 12 and 36, or 18 and 54.
        const auto offer = [&](const QString &name, const QString &link) {
            return successive(pt::kOfferCard,
                { "qrc:/file/skin/file/pdf.png", font(), name, "", link, "Receive", "Save as", size,
                    icon });
        };
        // 30 characters stand whole, 31 are cut to 30 and "...".
        EXPECT_EQ(m_style.BuildFileOfferCard("abcdefghijklmnopqrstuvwxyz.pdf", 1536, "m7"),
            offer("abcdefghijklmnopqrstuvwxyz.pdf(1.50 KB)", "m7"));
        // Only the name is cut; the size is added afterwards and always stands whole. The icon is
        // still the PDF one although the shown name now ends in ".pd...", so it is chosen from the
        // full name. Zero bytes read "0 B", without decimals.
        EXPECT_EQ(m_style.BuildFileOfferCard("abcdefghijklmnopqrstuvwxyz1.pdf", 0, "m8"),
            offer("abcdefghijklmnopqrstuvwxyz1.pd...(0 B)", "m8"));

        // The share card's address stays out; its title's size keeps its %7.
        const QString title = QStringLiteral("A title longer than thirty characters");
        // The title has 37 characters and is cut by the same rule as a file name: 30 characters
        // and three dots.
        const QString share = m_style.BuildShareCard(
            title, "Subtitle", "https://example.com/page", "https://example.com/p.png", 7);
        EXPECT_EQ(share,
            successive(pt::kShareCard,
                { "https://example.com/p.png", font(), "Subtitle", title.left(30) + "...", "7",
                    size }));
        EXPECT_TRUE(share.contains(QLatin1String("font-size:%7px")));
        EXPECT_FALSE(share.contains(QLatin1String("https://example.com/page")));
        // Exported, the picture's address stays as it is.
        m_style.m_exportMode = true;
        // Export copies built-in pictures into a folder, but this picture has a web address and
        // keeps it. The short title also shows that nothing is added when no cut is needed.
        EXPECT_EQ(m_style.BuildShareCard("T", "S", "u", "https://example.com/p.png", 1),
            successive(
                pt::kShareCard, { "https://example.com/p.png", font(), "S", "T", "1", size }));
        // Without this the next pass would expect "qrc:" icons from a style that is still
        // exporting.
        m_style.m_exportMode = false;
    }
}

TEST_F(WebStyleTest, ReceivedAndSentFileCards)
{
    kxtest::TempDataRoot folder;
    const QString plain = folder.filePath(QStringLiteral("report.txt"));
    // Holds the characters that need care in a link or in markup: an ampersand, an apostrophe, a
    // blank and a hash sign.
    const QString odd = folder.filePath(QStringLiteral("a&b's #1.txt"));
    // The cards read the size from disk, 1536 bytes giving "1.50 KB". If the file could not be
    // written, each size check would fail for the wrong reason, so the test stops here.
    ASSERT_TRUE(kxtest::writeFile(plain, QByteArray(1536, 'x')));
    ASSERT_TRUE(kxtest::writeFile(odd, QByteArray(10, 'y')));
    // Never written: the card must still be built, with the icon from the name and a size of "0
    // B".
    const QString missing = folder.filePath(QStringLiteral("gone.pdf"));
    // Computed instead of written out, because the length of the temporary path differs between
    // machines. It is applied to the whole path; the file name shown in the card is not cut.
    const auto shortened
        = [](const QString &t) { return t.size() > 30 ? t.left(30) + QStringLiteral("...") : t; };
    struct Row
    {
        const char *name;
        QString path; // as given
        QString trimmed;
        QString icon; // of the path as given
        QString size;
    };
    // Name, link and size come from the trimmed path, the icon from the path as given. With a
    // blank at the end the extension is no longer plain "txt", so that row falls back to "other";
    // blanks at the front leave the extension intact.
    const Row rows[] = {
        { "a file", plain, plain, "txt", "1.50 KB" },
        { "leading blanks: the icon from the path as given", "  " + plain, plain, "txt",
            "1.50 KB" },
        { "a trailing blank changes the icon only", plain + " ", plain, "other", "1.50 KB" },
        { "a missing file is 0 B", missing, missing, "pdf", "0 B" },
        { "& and ' in the path", odd, odd, "txt", "10 B" },
    };
    struct State
    {
        int state;
        const char *text;
    };
    // Only 1, 2 and 3 have a text. The values on either side, 0 and 4, must still give a full
    // card, with an empty status.
    const State states[]
        = { { 1, "Sending(0%)" }, { 2, "Sent" }, { 3, "Sending failed" }, { 0, "" }, { 4, "" } };
    for (const Factor &factor : kFactors) {
        const double f = factor.factor;
        setFactor(f);
        const QString size = QString::number(s(12, f));
        const QString icon = QString::number(s(36, f));
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(factor.name) + ": " + row.name);
            const QString iconUrl = "qrc:/file/skin/file/" + row.icon + ".png";
            const QString shown = CUtil::HtmlEncode(QFileInfo(row.trimmed).fileName());
            // Percent-encoding comes first and HTML encoding second. Turned round, the "&" of an
            // "&apos;" would itself be encoded and the link would no longer name the file.
            const QString urlPath = CUtil::fileNameUrlEncode(row.trimmed);
            const QString receivedLink = CUtil::HtmlEncode(urlPath);
            // Name and links are joined between the template pieces instead of being filled in,
            // since an encoded link such as "%231.txt" holds a percent sign with digits that reads
            // like a place to fill. The link stands twice, once for opening the file and once for
            // its folder.
            EXPECT_EQ(m_style.BuildReceivedFileCard(row.path),
                successive(pt::kReceivedHead, { iconUrl, icon, size, font() }) + shown
                    + successive(pt::kReceivedMiddle,
                        { row.size, size, font(),
                            "Saved to: " + CUtil::HtmlEncode(shortened(row.trimmed)) })
                    + receivedLink + successive(pt::kReceivedOpen, { "Open" }) + receivedLink
                    + successive(pt::kOpenFolder, { "Open folder" }));
            // The sent card keeps the apostrophe in its link, inside the href's double quotes.
            QString sentLink = urlPath;
            // Only the ampersand is replaced. For the odd path there is none left at this point,
            // as the step before has made it "%26".
            sentLink.replace(QLatin1String("&"), QLatin1String("&amp;"));
            for (const State &st : states) {
                SCOPED_TRACE(st.state);
                // The status text is the only thing that varies with the state; icon, name, size
                // and both links stay the same, also for a failed transfer.
                EXPECT_EQ(m_style.BuildSentFileCard(row.path, st.state),
                    successive(pt::kSentHead, { iconUrl, icon, size, font() }) + shown
                        + successive(pt::kSentMiddle, { font(), row.size, st.text, size })
                        + sentLink + successive(pt::kSentOpen, { "Open" }) + sentLink
                        + successive(pt::kOpenFolder, { "Open folder" }));
            }
        }
    }
    // The link arguments of the odd path.
    EXPECT_TRUE(
        m_style.BuildReceivedFileCard(odd).contains(QLatin1String("a%26b&apos;s %231.txt")));
    // The counterpart of the check above: here the apostrophe stays as it is, while "&" and "#"
    // are percent-encoded in both cards.
    EXPECT_TRUE(m_style.BuildSentFileCard(odd, 2).contains(QLatin1String("a%26b's %231.txt")));
}

TEST_F(WebStyleTest, RegistryHandsOutTheBubbleStyle)
{
    CKXWebStyleManger *registry = CKXWebStyleManger::GetInstance();
    CKXWebStyle *bubble = registry->GetStyle(QStringLiteral("bubble"));
    // Stops the test on null, because the pointer is dereferenced further down.
    ASSERT_NE(bubble, nullptr);
    // An empty or unknown name falls back to the bubble style, and the same object is returned
    // each time, so a flag set through one caller is seen by the others.
    EXPECT_EQ(registry->GetStyle(QString()), bubble);
    EXPECT_EQ(registry->GetStyle(QStringLiteral("other")), bubble);
    EXPECT_EQ(CKXWebStyleManger::GetInstance(), registry);
    // The shared style has to start outside export mode, otherwise ordinary pages would lose their
    // heads and names.
    EXPECT_FALSE(bubble->m_exportMode);
    CKXWebStyleManger::Release();
    // After Release neither registry nor bubble is used again. The instance is fetched anew and
    // must be able to hand out a style once more.
    EXPECT_NE(CKXWebStyleManger::GetInstance()->GetStyle(QString()), nullptr);
}
