// The page skeleton, the bubbles, the separators and the notices.
#include "messageview/CKXWebStyle.h"

#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "messageview/KxExportAddress.h"
#include "messageview/KxPageText.h"
#include "messageview/WebStyleValues.h"
#include "shell/CAppInstance.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextCharFormat>

#include <memory>

using KxPageText::encode;
using KxPageText::fill;
using namespace webstyle;

namespace {

// A limit in plain pixels, not passed through s(), so it stays 300 at any UI factor while the text
// measured against it grows.
constexpr int kTextWidthCap = 300;

// The date separator's values, taken once per process.
struct DateSeparatorValues
{
    // Already scaled when stored: the base 26 becomes 39 at a UI factor of 1.5.
    int lineHeight;
    QString color;
    // A ready piece of inline CSS ending in a semicolon, so that line-height can follow it in the
    // same style attribute.
    QString font;
};
// Null until the first BuildDateSeparator and again after ForgetDateSeparatorValues. All
// CKXWebStyle objects share it without a lock, which relies on the class staying on the GUI
// thread.
std::unique_ptr<DateSeparatorValues> g_dateValues;

// Recognises a card by the class attribute in its finished HTML: received_file comes from the file
// cards, taskmng from the share card. The match is on exact text including the double quotes, so
// the markup in those builders and these strings must change together.
bool isCard(const QString &content)
{
    // Greater than 0 is enough, as a tag has to open before its class attribute: in a file card
    // the match sits at index 5, after "<div ".
    return content.indexOf(QLatin1String("class=\"received_file\"")) > 0
        || content.indexOf(QLatin1String("class=\"taskmng\"")) > 0;
}

// A hit makes the bubble add content_img, whose padding in senderCss is smaller than that of
// .content: 4 and 6 pixels instead of 6 and 12 at factor 1.
bool hasSinglePicture(const QString &content)
{
    return content.indexOf(QLatin1String("img_one")) > 0;
}

} // namespace

CKXWebStyle::CKXWebStyle(QObject *parent)
    : QObject(parent)
{
}

CKXWebStyle::~CKXWebStyle() = default;

void CKXWebStyle::ForgetDateSeparatorValues()
{
    g_dateValues.reset();
}

QString CKXWebStyle::QrcImagePath(const QString &prefix, const QString &path) const
{
    return QStringLiteral("qrc") + CAppInstance::GetInstance()->getSkinPath(prefix, path);
}

QString CKXWebStyle::pageAddress(const QString &address) const
{
    return m_exportMode ? exportPageAddress(address) : address;
}

QString CKXWebStyle::defaultHeadPhoto() const
{
    // This address does not go through pageAddress. It needs no export form, because both bubble
    // builders return before headAndName when m_exportMode is set.
    return QrcImagePath(QStringLiteral(":/Contacts"),
        CAppInstance::GetInstance()->isHighDpi()
            ? QStringLiteral("/contacts/default_headphoto_online_4.png")
            : QStringLiteral("/contacts/default_headphoto_online_1.png"));
}

QString CKXWebStyle::headAndName(bool incoming, bool drawHead, const QString &headPhoto,
    const QString &headLink, const QString &senderJid, const QString &senderName,
    const QTextCharFormat &nameFormat) const
{
    const QString jid = encode(senderJid);
    QString out;
    // Without drawHead only the picture and its link are left out; the name line below can still
    // follow.
    if (drawHead) {
        const QString head = fill(u"<img class=\"head\" id=\"%1\" src=\"%2\"/>",
            { jid, encode(headPhoto.isEmpty() ? defaultHeadPhoto() : headPhoto) });
        // The picture is finished HTML by now, so it goes into the link as it is and only the link
        // address is encoded.
        out = headLink.isEmpty() ? head
                                 : fill(u"<a href=\"%1\">%2</a>", { encode(headLink), head });
    }
    // The name line depends on a non-empty name, not on group display: showName only picks classes
    // and the corner. A caller that wants no name line passes an empty name.
    if (incoming && !senderName.isEmpty())
        out += fill(
            u"<div style=\"%1\"><span id=\"user_name_%3\" class=\"user_name\">%2</span></div>",
            { BuildFontStyle(nameFormat), encode(senderName), jid });
    return out;
}

// Group display has its own corner class because .show_name gives the bubble another top margin;
// TriangleCss sets the offsets of both classes separately.
QString CKXWebStyle::cornerPicture(bool incoming, bool showName)
{
    if (incoming && showName)
        return QStringLiteral("<div class=\"left_triangle2\"></div>");
    if (incoming)
        return QStringLiteral("<div class=\"left_triangle\"></div>");
    return QStringLiteral("<div class=\"right_triangle\"></div>");
}

QString CKXWebStyle::BuildPageHtml(const QString &body) const
{
    // The body is inserted as HTML, unencoded. The order of the values must match the placeholders
    // of the page template, which the service page shares.
    return fill(KxClient::pageTemplate(), { BuildChatCss(), skin()->getBackgroundColor(), body });
}

QString CKXWebStyle::BuildEmptyPage() const
{
    return BuildPageHtml(QString());
}

QString CKXWebStyle::BuildServicePageHtml() const
{
    return fill(
        KxClient::pageTemplate(), { BuildServiceCss(), skin()->getBackgroundColor(), QString() });
}

// Works in a fixed order: the error block first, since the export needs it too, then the early
// return for the export, then side class, head and name, content div, and last the read and voice
// marks inside the outer div.
QString CKXWebStyle::BuildChatBubble(bool incoming, const QString &headPhoto,
    const QString &headLink, const QString &senderJid, const QString &senderName,
    const QString &content, const QString &messageId, bool showName,
    const QTextCharFormat &nameFormat, bool sendFailed, int confirmUnread, int confirmTotal,
    bool shortText, int p2pReadState, bool voiceUnread, const QString &messageClass,
    bool noHead) const
{
    // Encoded once and used both in element ids and in link arguments. The prefixes msgdiv_,
    // msgconfirm_, msgreadflag_ and msgvoicereadflag_ keep the elements of one message apart.
    const QString id = encode(messageId);
    QString errorBlock;
    if (sendFailed) {
        // Converted by pageAddress before it is encoded, because this block, unlike head and
        // corner, also appears in the export.
        const QString picture = pageAddress(QrcImagePath(QStringLiteral(":/ChatDialog"),
            QStringLiteral("/ChatDialog/FileShareTransmitDel_Normal.png")));
        const QString link = fill(u"<a id=\"%1\" href=\"@KXLINK:resendmsg:%2\">%3</a>",
            { id + QStringLiteral("|msgFailed"), id,
                fill(u"<img src=\"%1\"/>", { encode(picture) }) });
        errorBlock = fill(u"<div class=\"senderror\">%1</div>", { link });
    }
    // The export keeps just the content and the error block: no ids, head, name, corner or read
    // marks.
    if (m_exportMode)
        return QStringLiteral("<div><div class=\"content\">") + content + QStringLiteral("</div>")
            + errorBlock + QStringLiteral("</div>");

    QString sideClass;
    // With noHead the class stays plain sender even in group display, so the !important margins of
    // .show_name don't reach a bubble that has no head beside it.
    if (incoming)
        sideClass
            = showName && !noHead ? QStringLiteral("sender show_name") : QStringLiteral("sender");
    else
        sideClass = QStringLiteral("receiver");
    QString out = fill(u"<div id=\"%1\" class=\"%2\">", { id, sideClass })
        + headAndName(incoming, !noHead, headPhoto, headLink, senderJid, senderName, nameFormat);

    QString contentClass;
    QString corner;
    // A card gets no corner and no content_img. Its frame is a border image set by content2, or by
    // content3 when there is no head.
    if (isCard(content)) {
        contentClass = noHead ? QStringLiteral("content3") : QStringLiteral("content2");
    } else {
        contentClass = noHead ? QStringLiteral("content margin_none") : QStringLiteral("content");
        if (!noHead)
            corner = cornerPicture(incoming, showName);
        if (hasSinglePicture(content))
            contentClass += QStringLiteral(" content_img");
    }
    // Appended to whichever class was chosen, cards included; .short replaces the padding through
    // !important.
    if (shortText)
        contentClass += QStringLiteral(" short");
    // The content is concatenated, not given to fill as a value, so a "%2" typed in a message
    // stays text here. The error block comes after the content div but within the outer one, where
    // .receiver .senderror can place it.
    out += fill(u"%1<div id=\"msgdiv_%2\" class=\"%3\" msgtype=\"%4\">",
               { corner, id, contentClass, encode(messageClass) })
        + content + fill(u"</div>%1", { errorBlock });

    // Only own messages that went out get these lines; a failed one shows the error block instead.
    // The two checks are independent, so both lines can appear.
    if (!incoming && !sendFailed) {
        // confirmTotal only switches the line on, and confirmUnread picks the text: with 5 asked
        // and 0 unread it is the all-read text, with 2 unread the other text with 2 filled in.
        if (confirmTotal > 0) {
            const QString text = confirmUnread == 0
                ? ids("IDS_MSGCONFIRM_ALLREADED")
                : fill(ids("IDS_MSGCONFIRM_UNREADED"), { num(confirmUnread) });
            out += fill(u"<div class=\"info\" style=\"color:#888;font-size:%1pt\"><a "
                        u"id=\"msgconfirm_%2\" href=\"@KXLINK:showmsgconfirm:%2\">%3</a></div>",
                { num(s(9)), id, text });
        }
        if (p2pReadState >= 0) {
            const QString text
                = p2pReadState == 0 ? ids("IDS_P2PMSG_UNREADED") : ids("IDS_P2PMSG_READED");
            out += fill(u"<div class=\"info\"><span id=\"msgreadflag_%2\" "
                        u"style=\"color:#888;font-size:%1pt\">%3</span></div>",
                { num(s(9)), id, text });
        }
    }
    // In group display voiceinfo-top2 moves the dot from s(-25) to s(-7), following the bubble's
    // different top margin there.
    if (voiceUnread)
        out += fill(showName ? u"<div class=\"voiceinfo voiceinfo-top2\" "
                               u"id=\"msgvoicereadflag_%1\"><i></i></div>"
                             : u"<div class=\"voiceinfo\" id=\"msgvoicereadflag_%1\"><i></i></div>",
            { id });
    out += QStringLiteral("</div>");
    return out;
}

QString CKXWebStyle::BuildMessageHtml(bool incoming, const QString &headPhoto,
    const QString &headLink, const QString &senderJid, const QString &senderName,
    const QString &content, const QString &messageId, bool showName,
    const QTextCharFormat &nameFormat) const
{
    if (m_exportMode)
        return QStringLiteral("<div><div class=\"content\">") + content
            + QStringLiteral("</div></div>");
    const QString id = encode(messageId);
    QString sideClass = incoming ? QStringLiteral("sender") : QStringLiteral("receiver");
    if (incoming && showName)
        sideClass += QStringLiteral(" show_name");
    QString out = fill(u"<div id=\"%1\" class=\"%2\">", { id, sideClass })
        + headAndName(incoming, true, headPhoto, headLink, senderJid, senderName, nameFormat);
    const QString corner = cornerPicture(incoming, showName);
    // There is no card check here, unlike in BuildChatBubble: each service message gets the
    // content class and a corner.
    const QString contentClass = hasSinglePicture(content) ? QStringLiteral("content content_img")
                                                           : QStringLiteral("content");
    out += fill(u"%1<div id=\"msgdiv_%2\" class=\"%3\" >", { corner, id, contentClass }) + content
        + QStringLiteral("</div></div>");
    return out;
}

QString CKXWebStyle::BuildDateSeparator(const QString &text, const QTextCharFormat &format) const
{
    // The format is read only while the values are empty. Later calls take just the text and the
    // export alignment from their own state, so another format or UI factor has no effect until
    // ForgetDateSeparatorValues.
    if (!g_dateValues) {
        g_dateValues = std::make_unique<DateSeparatorValues>();
        g_dateValues->lineHeight = s(26);
        g_dateValues->color = QStringLiteral("#aaa");
        g_dateValues->font = fill(
            u"font-family:'%1'; font-size:%2px;", { encode(format.fontFamily()), num(s(12)) });
    }
    return fill(m_exportMode ? u"<div class=\"datetime_separator\" align=\"left\"><span "
                               u"style=\"%1 line-height:%3px; color:%4;\">%2</span></div>"
                             : u"<div class=\"datetime_separator\" align=\"center\"><span "
                               u"style=\"%1 line-height:%3px; color:%4;\">%2</span></div>",
        { g_dateValues->font, encode(text), num(g_dateValues->lineHeight), g_dateValues->color });
}

QString CKXWebStyle::BuildHistorySeparator(const QString &text, const QTextCharFormat &format) const
{
    // The size is the format's own in points, cut to a whole number (10.5 gives 10) and not
    // scaled, whereas BuildFontStyle ignores the format's size.
    const QString font = fill(u"font-family:'%1'; font-size:%2%3;",
        { encode(format.fontFamily()), num(int(format.fontPointSize())), QStringLiteral("pt") });
    return fill(u"<div class=\"history_separator\"><img id =\"history_separator_element\" "
                u"src=\"%1\" style=\"vertical-align: middle;\"/><span "
                u"id =\"history_separator_element\" style=\"%2; vertical-align: middle; "
                u"color:#adadad;\">&nbsp;%3&nbsp;</span><img id =\"history_separator_element\" "
                u"src=\"%4\" style=\"vertical-align: middle;\" /></div><br/>",
        { QrcImagePath(QStringLiteral(":/ChatDialog"),
              QStringLiteral("/ChatDialog/HistorySeperatorLeftBar.png")),
            font, encode(text),
            QrcImagePath(QStringLiteral(":/ChatDialog"),
                QStringLiteral("/ChatDialog/HistorySeperatorRightBar.png")) });
}

QString CKXWebStyle::BuildLoadMoreSeparator(
    const QString &text, const QTextCharFormat &format) const
{
    // Nothing follows the colon of the link, as the action needs no argument. Without a font
    // family BuildFontStyle adds nothing and the span keeps its colour and alignment only.
    return fill(u"<div class=\"loadmore_separator\"><img src=\"%1\" style=\"vertical-align: "
                u"middle;\"/><span>&nbsp;&nbsp;</span><a href = \"@KXLINK:loadmore:\"><span "
                u"style=\"color:#adadad;vertical-align: middle; %2\">%3</span></a></div><br/>",
        { QrcImagePath(
              QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/HistoryLogo.png")),
            BuildFontStyle(format), encode(text) });
}

QString CKXWebStyle::BuildViewHistorySeparator(const QString &text,
    const QTextCharFormat &textFormat, const QString &linkText,
    const QTextCharFormat &linkFormat) const
{
    return fill(u"<div class=\"viewhistory_separator\"><span style=\"%1\">%2&nbsp;&nbsp;</span><a "
                u"href = \"@KXLINK:viewhistory:\"><span style=\"%3\">%4</span></a></div><br/>",
        { BuildFontStyle(textFormat), encode(text), BuildFontStyle(linkFormat), encode(linkText) });
}

QString CKXWebStyle::BuildSystemNotice(const QString &text) const
{
    // The extra s(52) has to cover the side spacing of .sys_notify_content and its span: margins
    // 2*8, padding 2*4 and span margins 2*10 make 44 at factor 1. Text 100 pixels wide gives a box
    // of 152; text of 400 is held at 300 and wraps.
    const int fontSize = s(12);
    // Measured on the text as the page shows it, not on its escaped form.
    const int width = TextWidthCapped(text, fontSize, s(52));
    return fill(u"<div style=\"clear:both;width:%1px;margin:0 auto;text-align:center\"><div "
                u"class=\"sys_notify_content\"><span style=\"font-size:%2px; "
                u"font-family:'%3'\"><font color=\"#111\">%4</font></span></div></div>",
        { num(width), num(fontSize), encode(skin()->getFontName()), encode(text) });
}

QString CKXWebStyle::BuildCenterNotice(const QString &html, int width) const
{
    // The HTML goes in unencoded and the width is used as given, neither scaled nor capped, so the
    // caller does both. %3 serves the top and the bottom margin.
    return fill(u"<div style=\"clear:both;width:%1px;margin:%3px auto %3px "
                u"auto;text-align:center\">%2</div>",
        { num(width), html, num(s(10)) });
}

int CKXWebStyle::TextWidthCapped(const QString &text, int pixelSize, int extra) const
{
    // The font must match the one the notice is drawn with, or the box won't fit its text. QFont
    // rejects pixel sizes of 0 or less, hence the lower bound of 1. The extra is added before the
    // cap: 280 plus 52 gives 300, not 332.
    QFont font(skin()->getFontName());
    font.setPixelSize(qMax(1, pixelSize));
    const int width = QFontMetrics(font).horizontalAdvance(text) + extra;
    return qMin(width, kTextWidthCap);
}

QString CKXWebStyle::BuildFontStyle(const QTextCharFormat &format) const
{
    const QString family = format.fontFamily();
    if (family.isEmpty())
        return QString();
    // The size is s(14) whatever size the format holds; only family, bold, italic and underline
    // are taken from it.
    QString out = fill(u"font-family:'%1'; font-size:%2px;", { encode(family), num(s(14)) });
    // 75 is QFont::Bold on the Qt 5 weight scale. The comparison is exact, so a demi-bold format
    // (63) comes out at normal weight.
    if (format.fontWeight() == 75)
        out += QStringLiteral("font-weight:600;");
    if (format.fontItalic())
        out += QStringLiteral("font-style:italic;");
    if (format.fontUnderline())
        out += QStringLiteral("text-decoration: underline;");
    return out;
}
