// The fragments of the service-number view: one message as HTML, and the article and to-do
// cards whose links point into the view's link lists. Every pushed field is encoded before it
// enters the page, and a picture address is kept only when it is http, https or our own.
#include "servicenumbers/CKXNumberServiceWebView.h"

#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "messageview/CKXWebStyle.h"
#include "messageview/KxPageText.h"
#include "runtime/CUtil.h"
#include "servicenumbers/CSNResults.h"
#include "shell/CAppInstance.h"
#include "store/messages/CKXXMLParser.h"
#include "store/messages/CMessageItem.h"

#include <QUrl>

using KxPageText::fill;

namespace {

// Returns the phrase for the key as it stands, not encoded; the callers here pass it through
// HtmlEncode before it enters a page.
QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

// Used for titles and summaries, which arrive as UTF-8 std::string. Addresses go through
// pictureSource instead, since encoding alone would leave their scheme unchecked.
QString text(const std::string &utf8)
{
    return CUtil::HtmlEncode(QString::fromStdString(utf8));
}

QString number(int n)
{
    return QString::number(n);
}

// A picture address for a src attribute: http, https or one of our own resources, encoded;
// anything else (javascript:, data:, file:, a bare word) gives an empty address.
QString pictureSource(const QString &address)
{
    // Strict parsing rejects malformed addresses instead of repairing them. Blanks around the
    // address are trimmed first, so a pushed value with a trailing space still counts.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")
            && scheme != QLatin1String("qrc")))
        return QString();
    // The trimmed text itself is returned, not the parsed form, so the server gets the address as
    // it was pushed. A refused address gives an empty src; the callers still write the img tag.
    return CUtil::HtmlEncode(address.trimmed());
}

QString pictureSource(const std::string &utf8)
{
    return pictureSource(QString::fromStdString(utf8));
}

} // namespace

// Picks the builder by m_nSubType, and for sub types 1 and 2 by the reply or push type inside the
// JSON body. A null message, a body that does not parse and an unknown type each give an empty
// string. Building an article or to-do card may also append to m_listJumpUrl and m_listPushMsg, so
// calling this twice for one message adds its entries twice.
QString CKXNumberServiceWebView::GetMessageHtml(CMessageItem *pMsgItem)
{
    if (!pMsgItem)
        return QString();
    // The JSON readers take UTF-8; sub type 0 has no JSON and uses m_strBody directly.
    const std::string body = pMsgItem->m_strBody.toStdString();
    switch (pMsgItem->m_nSubType) {
    // Sub type 0 is plain text shown on the right with m_strMyPhoto; the replies and pushes below
    // go to the left or the centre.
    case 0:
        return GetTextMessageHtml(QString(), pMsgItem->m_strBody, DIV_TYPE_RIGHT);
    case 1: {
        CSNKeywordReplyResult reply;
        if (!reply.getFromJsonString(body))
            return QString();
        const QString content = QString::fromStdString(reply.getContent());
        const std::string type = reply.getReplyType();
        if (type == "img")
            return GetImageMessageHtml(QString(), content, DIV_TYPE_LEFT);
        if (type == "text")
            return GetTextMessageHtml(QString(), content, DIV_TYPE_LEFT);
        // A keyword reply has no push item. The null pointer makes GetNumberServiceContentHtml
        // take the article branch, and its content links then carry push id 0.
        if (type == "imgtext")
            return GetNumberServiceContentHtml(
                QString(), reply.getItemInfo(), nullptr, DIV_TYPE_CENTER, pMsgItem);
        return QString();
    }
    case 2: {
        CSNPushMessageBody push;
        if (!push.getFromJsonString(body))
            return QString();
        // A reference into push, which lives only until this case returns. The cards must copy
        // what they keep, which appending the articles to m_listPushMsg does.
        CSNPushListItem &item = push.getPushData();
        const QString content = QString::fromStdString(item.getContent());
        switch (item.getPushTypeDefine()) {
        case CSNPushListItem::PUSH_TYPE_IMAGE:
            return GetImageMessageHtml(QString(), content, DIV_TYPE_LEFT);
        case CSNPushListItem::PUSH_TYPE_IMGTEXT:
            return GetNumberServiceContentHtml(
                QString(), item.getMsgList(), &item, DIV_TYPE_CENTER, pMsgItem);
        case CSNPushListItem::PUSH_TYPE_TEXT:
            return GetTextMessageHtml(QString(), content, DIV_TYPE_LEFT);
        default:
            return QString();
        }
    }
    default:
        return QString();
    }
}

// Puts finished HTML into the message frame. strContent is not encoded here, so each caller must
// have encoded its fields already. Without a style object nothing can be framed and the result is
// empty.
QString CKXNumberServiceWebView::WrapContent(
    const QString &strContent, const QString &strPhoto, CONTENT_DIV_TYPE nShowType) const
{
    if (!m_pStyle)
        return QString();
    // Centred cards take no photo, so strPhoto is ignored here. The 520 leaves 40 units around the
    // cards, whose tables are 480 wide.
    if (nShowType == DIV_TYPE_CENTER)
        return m_pStyle->BuildCenterNotice(strContent, Scaled(520));
    // The first argument is true for the left side; a right-hand message passes false.
    return m_pStyle->BuildMessageHtml(nShowType == DIV_TYPE_LEFT, strPhoto, QString(), QString(),
        QString(), strContent, QString(), false, m_fmtMessage);
}

// The first parameter is unnamed and unused; the photo is chosen from the side alone.
QString CKXNumberServiceWebView::GetTextMessageHtml(
    const QString &, const QString &strText, CONTENT_DIV_TYPE nShowType)
{
    QTextCharFormat format;
    format.setFontFamily(QStringLiteral("微软雅黑"));
    // The cast cuts the fraction off: at a factor of 1.25 the size is 12 points, not 12.5.
    format.setFontPointSize(int(10 * KxClient::uiFactor()));
    // Left shows the service number's photo and right the user's own; a centred text gets none.
    const QString photo = nShowType == DIV_TYPE_LEFT ? m_strSNPhoto
        : nShowType == DIV_TYPE_RIGHT                ? m_strMyPhoto
                                                     : QString();
    return WrapContent(GetTextSpanHtml(strText, format, QString()), photo, nShowType);
}

// Builds one span from raw text, encoding it here. Callers must pass text that is not yet encoded,
// or the entities would show up as letters.
QString CKXNumberServiceWebView::GetTextSpanHtml(
    const QString &strText, const QTextCharFormat &format, const QString &strClass) const
{
    QString body = strText;
    // Encoding has to come before the line breaks are turned into tags; afterwards it would escape
    // the br tags too.
    CKXXMLParser::CKXXMLParseXMLEncode(body);
    // With carriage returns present, those make the breaks and the line feeds are dropped, so
    // "a\r\nb" becomes "a<br>b" with one break, not two. Text with line feeds alone takes the
    // other branch.
    if (body.contains(QLatin1Char('\r'))) {
        body.replace(QLatin1Char('\r'), QLatin1String("<br>"));
        body.remove(QLatin1Char('\n'));
    } else {
        body.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    }
    const QString style = m_pStyle ? m_pStyle->BuildFontStyle(format) : QString();
    // The numbers in a template name positions in the value list, not the order of appearance: %3
    // stands first in the class variant but takes the third value. An empty class leaves the
    // attribute out.
    if (strClass.isEmpty())
        return fill(
            u"<span style=\"border:0px;word-break:break-all; %1\">%2</span>", { style, body });
    return fill(u"<span class=\"%3\" style=\"border:0px;word-break:break-all; %1\">%2</span>",
        { style, body, CUtil::HtmlEncode(strClass) });
}

QString CKXNumberServiceWebView::GetImageMessageHtml(
    const QString &, const QString &strImage, CONTENT_DIV_TYPE nShowType)
{
    const QString photo = nShowType == DIV_TYPE_LEFT ? m_strSNPhoto
        : nShowType == DIV_TYPE_RIGHT                ? m_strMyPhoto
                                                     : QString();
    return WrapContent(GetImageTagHtml(strImage), photo, nShowType);
}

// The address is checked and encoded by pictureSource, so callers pass it raw. The same scaled 300
// serves as width and as both upper limits.
QString CKXNumberServiceWebView::GetImageTagHtml(const QString &strImage) const
{
    const QString size = number(Scaled(300));
    return fill(u"<img class=\"%5\" src=\"%1\" style=\"max-width:%2px; max-height:%3px;\" "
                u"width=\"%4\"/>",
        { pictureSource(strImage), size, size, size,
            QStringLiteral("img_br") + QStringLiteral(" img_margin")
                + QStringLiteral(" img_one") });
}

// A push with a source type is a to-do card; all else, including a null pPushInfo from a keyword
// reply, is an article card. The null test must come first, as the source type is read through the
// pointer.
QString CKXNumberServiceWebView::GetNumberServiceContentHtml(const QString &strPhoto,
    QList<CSNPushMsgListItem> &SNPushMsgContent, CSNPushListItem *pPushInfo,
    CONTENT_DIV_TYPE nShowType, CMessageItem *pMsgItem)
{
    const QString content = pPushInfo && !pPushInfo->getSourceType().empty()
        ? GetTodoContentHtml(SNPushMsgContent, pMsgItem)
        : GetPushArticlesHtml(SNPushMsgContent, pPushInfo);
    return WrapContent(content, strPhoto, nShowType);
}

QString CKXNumberServiceWebView::ArrowHtml() const
{
    // Only the picture differs with the screen; its shown height is the scaled 13 in both cases.
    // Without a style object the src stays empty.
    const QString path = CAppInstance::GetInstance()->isHighDpi()
        ? QStringLiteral("/ChatDialog/arrow_1.png")
        : QStringLiteral("/ChatDialog/arrow_0.png");
    return fill(u"<img src=\"%1\" height=\"%2\"/>",
        { m_pStyle ? m_pStyle->QrcImagePath(QStringLiteral(":/ChatDialog"), path) : QString(),
            number(Scaled(13)) });
}

// Builds one card for a single article, or a banner with rows below it for several. Links carry no
// jump address: the address and the article are appended to the view's lists, and the link holds
// their positions, which OnLinkClicked looks up again. Entries already in those lists must
// therefore keep their places while the page is shown.
QString CKXNumberServiceWebView::GetPushArticlesHtml(
    const QList<CSNPushMsgListItem> &articles, const CSNPushListItem *pPushInfo)
{
    const int pushId = pPushInfo ? pPushInfo->getPushId() : 0;
    // Both conditions count: an article with a jump address but another message type is linked by
    // its message id instead.
    const auto isJump = [](const CSNPushMsgListItem &a) {
        return !a.getjumpUrl().empty() && a.getMsgType() == 2;
    };
    // The two link forms; each adds the entries its positions name.
    const auto jumpLink = [this](const CSNPushMsgListItem &a) {
        // Append first, then read size(): that gives positions counted from 1, leaving 0 free to
        // mean no entry. With both lists empty and share range 2 the link reads
        // "@KXLINK:opensnurl,2,1:1".
        m_listJumpUrl.append(QString::fromStdString(a.getjumpUrl()));
        m_listPushMsg.append(a);
        return fill(u"<a href=\"@KXLINK:opensnurl,%2,%3:%1\">",
            { number(m_listJumpUrl.size()), number(a.getShareRange()),
                number(m_listPushMsg.size()) });
    };
    const auto contentLink = [this, pushId](const CSNPushMsgListItem &a) {
        // Only the article list grows here, because the target is the message id itself. Message
        // 57 with share range 2 and push 9, stored as the third article, gives
        // "@KXLINK:opensncontent,2,9,3:57".
        m_listPushMsg.append(a);
        return fill(u"<a href=\"@KXLINK:opensncontent,%2,%3,%4:%1\">",
            { number(a.getMsgId()), number(a.getShareRange()), number(pushId),
                number(m_listPushMsg.size()) });
    };
    const QString head = fill(u"<div class=\"snmessage\" align=\"center\"><table width=\"%1\" "
                              u"cellpadding=\"0\" cellspacing=\"0\" "
                              u"style=\"background-color:#ffffff;\">",
        { number(Scaled(480)) });
    // The caller still wraps this empty text, so an empty article list gives an empty centred
    // notice.
    if (articles.isEmpty())
        return QString();

    QString out;
    // The link is made once and reused for title, picture and summary, so all three open the same
    // list entry. An article with no usable jump and a message id below 1 keeps link empty and its
    // rows lead nowhere.
    if (articles.size() == 1) {
        const CSNPushMsgListItem &a = articles.first();
        QString link;
        if (isJump(a))
            link = jumpLink(a);
        else if (a.getMsgId() > 0)
            link = contentLink(a);
        out += head;
        out += fill(u"<tr><td colspan=2>%2<div><span class=\"snmessage_todo_title\">%1</span>"
                    u"</div></a></td></tr>",
            { text(a.getTitle()), link });
        if (!a.getImgurlB().empty())
            out += fill(u"<tr><td colspan=2>%4<img src=\"%1\" width=\"%2\" height=\"%3\"/></a>"
                        u"</td></tr>",
                { pictureSource(a.getImgurlB()), number(Scaled(480)), number(Scaled(280)), link });
        out += fill(u"<tr><td colspan=2>%2<div><span class=\"snmessage_summary\">%1</span></div>"
                    u"</a></td></tr>",
            { text(a.getSummary()), link });
        // The detail row appears for any jump address, even when the message type is not 2 and the
        // title links by message id. It appends entries of its own: for a type 2 article on empty
        // lists, the title uses position 1 and this row position 2.
        if (!a.getjumpUrl().empty()) {
            const QString arrow = ArrowHtml();
            m_listJumpUrl.append(QString::fromStdString(a.getjumpUrl()));
            m_listPushMsg.append(a);
            const QString detail = fill(u"<a href=\"@KXLINK:opensnurl,%2,%3:%1\">",
                { number(m_listJumpUrl.size()), number(a.getShareRange()),
                    number(m_listPushMsg.size()) });
            out += fill(u"<tr height=\"%5\"> \t\t\t\t<td class=\"snmessageitem_td\" width=\"%1\"> "
                        u"\t\t\t\t%2<div><span class=\"snmessage_viewdetail\">%4</span></div></a>"
                        u"</td> \t\t\t\t<td class=\"snmessageitem_td_right\" width=\"%3\">%2 "
                        u"\t\t\t\t<div width=\"%3\">%6</div></a></td> \t\t\t\t</tr>",
                { number(Scaled(380)), detail, number(Scaled(100)),
                    CUtil::HtmlEncode(translated("IDS_SN_VIEWDETAIL")), number(Scaled(40)),
                    arrow });
        } else if (a.getMsgId() < 1 && a.getSummary().empty() && a.getOpenType() != 0) {
            // Shown only when nothing else can be: no jump address, no message id, no summary, and
            // an open type other than 0.
            out += fill(u"<tr><td colspan=2><div><span class=\"snmessage_time\">%1</span></div>"
                        u"</td></tr>",
                { CUtil::HtmlEncode(translated("IDS_SN_NOT_SUPPORT")) });
        }
        out += QStringLiteral("</table></div>");
        return out;
    }

    out += head;
    // Every article gets a link here, without the message id test of the single card. The link is
    // built once per round, so each article adds one entry to m_listPushMsg.
    for (int i = 0; i < articles.size(); ++i) {
        const CSNPushMsgListItem &a = articles.at(i);
        const QString link = isJump(a) ? jumpLink(a) : contentLink(a);
        // The first article is the banner: large picture with the title laid over it, across both
        // columns.
        if (i == 0) {
            out += QStringLiteral("<tr>");
            out += fill(u"<td colspan=2>%3<div style=\"padding-bottom:10px\"><div "
                        u"style=\"position:relative;\"><img src=\"%1\" width=\"%2\" "
                        u"height=\"%4\"/>",
                { pictureSource(a.getImgurlB()), number(Scaled(480)), link, number(Scaled(280)) });
            // The title bar is placed absolutely at the bottom of the picture, which works because
            // the div around it is positioned relative. Opacity is written in several forms for
            // different browser engines.
            out += QStringLiteral(
                "<div style =\"position:absolute; z-index:2;bottom:0px; "
                "background-color:black;filter:alpha(Opacity=60);-moz-opacity:0.6;opacity: "
                "0.6;width:100%\">");
            out += QStringLiteral("<span class=\"snmessage_title_invert\">");
            out += text(a.getTitle());
            out += QStringLiteral("</span></div></div>");
            out += QStringLiteral("</div></td></tr>");
            continue;
        }
        // Later articles are rows with the title left and the small picture right. Each cell opens
        // and closes the link itself, since an anchor cannot span table cells.
        out += fill(u"<tr height=\"%4\"><td class=\"snmessageitem_td\" width=\"%2\">%3<span "
                    u"class=\"snmessage_summary_mutiline\">%1</span></a></td>",
            { text(a.getTitle()), number(Scaled(380)), link, number(Scaled(80)) });
        out += fill(u"<td class=\"snmessageitem_td\" width =\"%2\">%3<img src=\"%1\" "
                    u"width=\"%2\" height=\"%4\"/></a></td></tr>",
            { pictureSource(a.getImgurlS()), number(Scaled(60)), link, number(Scaled(60)) });
    }
    out += QStringLiteral("</table></div>");
    return out;
}

// Builds a to-do card from exactly one article; with none or several it returns an empty string.
// The message supplies the id and the read state; both have defaults when it is null.
QString CKXNumberServiceWebView::GetTodoContentHtml(
    const QList<CSNPushMsgListItem> &articles, CMessageItem *pMsgItem)
{
    if (articles.size() != 1)
        return QString();
    const CSNPushMsgListItem &a = articles.first();
    // Encoded because it goes into the div's id attribute as well as into the link.
    const QString msgId = pMsgItem ? CUtil::HtmlEncode(pMsgItem->m_strMsgID) : QString();
    // Without a message the card counts as read, so no unread dot is drawn.
    const bool read = pMsgItem ? pMsgItem->m_nReadedFlag == 1 : true;
    // Open types 0 and 2 give an unlinked card even when a jump address is present.
    const bool linked = !a.getjumpUrl().empty() && a.getOpenType() != 2 && a.getOpenType() != 0;
    QString link;
    if (linked) {
        // Only the address list grows. The third field is the message id, not an article position,
        // so OnLinkClicked can mark the message read: "@KXLINK:opentodourl,2,abc:1" for the first
        // address and message abc. The id must hold no comma or colon, as the link is split at
        // those.
        m_listJumpUrl.append(QString::fromStdString(a.getjumpUrl()));
        link = fill(u"<a href=\"@KXLINK:opentodourl,%2,%3:%1\">",
            { number(m_listJumpUrl.size()), number(a.getShareRange()), msgId });
    }
    QString out = fill(u"<div class=\"snmessage\" id=\"message_%2\" align=\"center\"><table "
                       u"width=\"%1\" cellpadding=\"2\" cellspacing=\"2\" "
                       u"style=\"background-color:#ffffff;\">",
        { number(Scaled(480)), msgId });
    // The dot needs both: an unread card without a link shows the plain title, since there is no
    // click that would mark it read.
    if (linked && !read)
        out += fill(u"<tr><td colspan=2>%2<div style=\"padding:5px 0px;\">\t\t\t<div "
                    u"class=\"snsmessage_cicle\" style=\"float:left; margin-top:%3px; "
                    u"margin-right:%4px;width: %5px; height: %5px; \">\t\t\t</div><span class = "
                    u"\"snmessage_todo_title\">%1</span></div></a></td></tr>",
            { text(a.getTitle()), link, number(Scaled(8)), number(Scaled(5)), number(Scaled(8)) });
    else
        out += fill(u"<tr><td colspan=2>%2<div style=\"padding:5px 0px;\"><span class = "
                    u"\"snmessage_todo_title\">%1</span></div></a></td></tr>",
            { text(a.getTitle()), link });
    if (!a.getImgurlB().empty())
        out += fill(u"<tr><td colspan=2>%4<img src=\"%1\" width=\"%2\" height=\"%3\"/></a>"
                    u"</td></tr>",
            { pictureSource(a.getImgurlB()), number(Scaled(480)), number(Scaled(280)), link });
    if (!a.getSummary().empty())
        out += fill(u"<tr><td colspan=2>%2<div><span class=\"snmessage_summary\">%1</span></div>"
                    u"</a></td></tr>",
            { text(a.getSummary()), link });
    else
        out += fill(u"<tr><td colspan=2 height=%1></td></tr>", { number(Scaled(10)) });
    if (linked) {
        const QString arrow = ArrowHtml();
        // Both cells reuse the title's link, so unlike the article card this row adds no further
        // list entry.
        out += fill(u"<tr> \t\t\t\t\t\t\t\t\t\t<td class=\"snmessageitem_td\" width=\"%1\"> "
                    u"\t\t\t\t\t\t\t\t\t\t%2<div style=\"padding:5px 0px;\"><span "
                    u"class=\"snmessage_viewdetail_todo\">%4</span></div></a></td> "
                    u"\t\t\t\t\t\t\t\t\t\t<td class=\"snmessageitem_td_right\" "
                    u"width=\"%3\">%2\t\t\t\t\t\t\t\t\t\t<div class=\"snmessage_viewdetail_arrow\" "
                    u"width=\"%3\">%5</div></a></td> \t\t\t\t\t\t\t\t\t\t</tr>",
            { number(Scaled(380)), link, number(Scaled(100)),
                CUtil::HtmlEncode(translated("IDS_SN_VIEWDETAIL")), arrow });
    } else if (a.getOpenType() == 2 && a.getSummary().empty()) {
        // Reached only for open type 2 without a summary; with open type 0 the card ends without
        // this notice.
        out += fill(u"<tr><td colspan=2><div><span class=\"snmessage_time\">%1</span></div>"
                    u"</td></tr>",
            { CUtil::HtmlEncode(translated("IDS_SN_NOT_SUPPORT")) });
    }
    out += QStringLiteral("</table></div>");
    return out;
}
