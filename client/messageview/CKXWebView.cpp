// The frame of the web message view: construction, the append rule and the page batches, the
// generic inserts and the in-place changes of drawn messages, the exports.
#include "messageview/CKXWebView.h"

#include "controls/CKxMenu.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "messageview/CKXPromptToolbar.h"
#include "messageview/CKXWebPage.h"
#include "messageview/CKXWebStyle.h"
#include "messageview/CKXWebStyleManger.h"
#include "messageview/KxExportAddress.h"
#include "messageview/KxPageText.h"
#include "messageview/MessageViewLog.h"
#include "models/hub/CIMModels.h"
#include "session/messages/CMessageObj.h"
#include "session/messaging/CMapDownloader.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryItems.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CKXXMLParser.h"
#include "store/messages/CMessageItem.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebSettings>
#include <QtEndian>

#include <memory>

using KxPageText::encode;
using KxPageText::fill;

namespace {

// A function-local static is built on first use, so setMhtWriter works however early it is called.
// The writer is shared by all views and stays empty until one is set, which ExportToHtml treats as
// a failed export.
CKXWebView::MhtWriter &mhtWriter()
{
    static CKXWebView::MhtWriter writer;
    return writer;
}

// Scales a pixel length by the interface factor and cuts the fraction off: at a factor of 1.25,
// 420 becomes 525 and 10 becomes 12, not 13.
int L(int n)
{
    return int(n * KxClient::uiFactor());
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

QTextCharFormat uiFormat(int r, int g, int b, int size, bool underline = false)
{
    QTextCharFormat format;
    format.setFontFamily(CSkinStyle::getFontName());
    format.setFontPointSize(size);
    format.setForeground(QColor(r, g, b));
    format.setFontUnderline(underline);
    return format;
}

// The part of a path after its last separator.
QString fileNameOf(const QString &path)
{
    // Both separators are looked for because paths come in either style: "C:\t/a.png" gives
    // "a.png". A bare "a.png" has no separator and gives an empty string, as does a path ending in
    // one, and the media methods below take that as "no file" and return.
    const int at = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return at < 0 ? QString() : path.mid(at + 1);
}

// Null while there is no user account, so callers test the result before using it.
CMessageHistoryManager *messageHistory()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getMessageHistoryManager() : nullptr;
}

// Every stored message of the conversation, oldest first.
QList<CMessageItem *> wholeConversation(const QString &jid, int jidType, bool *ok)
{
    CMessageHistoryItems page;
    page.m_nCurPage = 0;
    page.m_nPageCount = -1;
    *ok = false;
    // Without a history manager ok stays false, which is how the exports tell a failed read from a
    // conversation with no messages. The items in the returned list belong to the caller, which
    // has to delete them.
    if (CMessageHistoryManager *h = messageHistory())
        *ok = h->getMessageHistoryItems(jid, JID_TYPE(jidType), page);
    return page.m_listItems;
}

} // namespace

CKXWebView::CKXWebView(const QString &ownJid, bool mergeSameSender, bool autoDownload,
    bool showPrompts, QWidget *parent, bool messageActions)
    : QWebView(parent)
    , CKXHistoryCommon(ownJid, mergeSameSender, autoDownload, showPrompts)
    , m_bMessageActions(messageActions)
{
    m_bHtmlView = true;
    CKXWebPage::installOn(this);

    // Point sizes are whole numbers after scaling: at a factor of 1.5 the base size 9 gives 13.
    // The link format starts from 12 instead and so gives 18.
    const int size = int(9 * KxClient::uiFactor());
    m_fmtGrey = uiFormat(128, 128, 128, size);
    m_fmtGreen = uiFormat(0, 128, 64, size);
    m_fmtBlack = uiFormat(0, 0, 0, size);
    m_fmtSeparator = uiFormat(128, 128, 128, size);
    m_fmtLink = uiFormat(0, 0, 255, int(12 * KxClient::uiFactor()), true);
    m_fmtMoreLink = uiFormat(0, 0, 255, size);
    m_fmtMoreText = uiFormat(0, 0, 0, size);

    connect(this, &QWebView::linkClicked, this, &CKXWebView::SLOT_linkClicked);
    connect(this, &QWebView::loadFinished, this, &CKXWebView::SLOT_loadFinished);
    connect(this, &QWebView::selectionChanged, this, &CKXWebView::SLOT_SelectChanged);
    createMenus();

    m_pStyleManager = CKXWebStyleManger::GetInstance();
    // The registry falls back to its first style for a name it does not know, so no particular
    // name is needed here. The style is shared with the other views and is not deleted by this
    // one.
    m_pStyle = m_pStyleManager->GetStyle(QString());
    // One shot per request: ScrollToBottom starts the timer, and the requests that come in during
    // the 100 ms are served by the same timeout.
    m_timerScroll.setInterval(100);
    m_timerScroll.setSingleShot(true);
    connect(&m_timerScroll, &QTimer::timeout, this, &CKXWebView::onScrollAfterResize);
    connect(&m_timerTipHide, &QTimer::timeout, this, &CKXWebView::SLOT_MissToolbarTimeout);
    connect(
        &m_timerActiveCheck, &QTimer::timeout, this, &CKXWebView::SLOT_CheckActiveWindowTimeout);
    installEventFilter(this);
    connect(CMapDownloader::GetInstance(), &CMapDownloader::MapImageDownloaded, this,
        &CKXWebView::SLOT_MapImageDownloaded);
    SetPromptsEnabled(showPrompts);
    // This connects to the frame of the page installed at this moment. Replacing the page later
    // would leave the size signal unconnected, so installOn has to come first.
    connect(page()->mainFrame(), &QWebFrame::contentsSizeChanged, this,
        &CKXWebView::SLOT_contentsSizeChanged);
    // These three setters are static in QWebSettings, so they act on every QtWebKit page in the
    // process and not just on this view. With zeros, WebKit keeps neither unused resources nor
    // visited pages in memory.
    QWebSettings::setObjectCacheCapacities(0, 0, 0);
    QWebSettings::setOfflineWebApplicationCacheQuota(0);
    QWebSettings::setMaximumPagesInCache(0);
}

CKXWebView::~CKXWebView()
{
    // The document is dropped here, while the members of this class still exist. The QWebView part
    // is destroyed only after them, so a signal raised by the emptying still finds m_body and the
    // timers intact.
    setHtml(QString(), QUrl());
}

void CKXWebView::setMhtWriter(MhtWriter writer)
{
    mhtWriter() = std::move(writer);
}

QUrl CKXWebView::pageBase()
{
    // The built-in pictures are "qrc:" addresses, and the private links resolve below it with
    // their "@KXLINK:" text intact.
    return QUrl(QStringLiteral("qrc:/"));
}

// Prepares an id for use between double quotes in a selector such as a[id="..."]. Backslashes must
// be doubled first; in the other order the backslash put before a quote would itself be doubled
// and the quote would end the string. The id a"b\c becomes a\"b\\c.
QString CKXWebView::selectorValue(const QString &id)
{
    QString out = id;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return out;
}

// --- The page ---

QWebElement CKXWebView::body() const
{
    // Looked up once per document: every live message goes into it.
    if (m_body.isNull() || m_body.document() != page()->mainFrame()->documentElement())
        m_body = page()->mainFrame()->findFirstElement(QStringLiteral("body"));
    return m_body;
}

QWebElement CKXWebView::first(const QString &selector) const
{
    return page()->mainFrame()->findFirstElement(selector);
}

QWebElementCollection CKXWebView::all(const QString &selector) const
{
    return page()->mainFrame()->findAllElements(selector);
}

QString CKXWebView::qrc(const QString &prefix, const QString &name) const
{
    return m_pStyle->QrcImagePath(prefix, name);
}

QString CKXWebView::expiredPicture() const
{
    return qrc(QStringLiteral(":/ChatDialog"),
        Localizer::GetInstance()->IsChinese()
            ? QStringLiteral("/ChatDialog/RecvImageExpire_chs.png")
            : QStringLiteral("/ChatDialog/RecvImageExpire_eng.png"));
}

void CKXWebView::appendToBody(const QString &html)
{
    if (!m_bPageLoaded) {
        // Until the first page has loaded there is no body to write into: the content waits.
        m_strHeldContent += html;
        // The first content to arrive starts the load of an empty page. m_bPageSet keeps later
        // calls from starting a second load, which would replace the first; they just add to the
        // held text.
        if (!m_bPageSet) {
            m_bPageSet = true;
            setHtml(m_pStyle->BuildEmptyPage(), pageBase());
        }
        return;
    }
    // The position has to be read before the insert, because new content raises the scroll maximum
    // and the view would then no longer count as being at the end. A reader who has scrolled up
    // keeps their place.
    const bool atBottom = IsAtBottom();
    body().appendInside(html);
    if (atBottom)
        ScrollToBottom();
}

// The switch between the two ways of drawing: while a page of messages is rendered, blocks collect
// in m_strBatch and reach the document together in EndRender; otherwise the block is a live one
// and goes to the end of the page at once.
void CKXWebView::placeBlock(const QString &html)
{
    if (m_bRenderingPage)
        m_strBatch += html;
    else
        appendToBody(html);
}

void CKXWebView::BeginRender()
{
    m_listBatchImages.clear();
    m_strBatch.clear();
    m_strBatchLastTime.clear();
    // Size and scroll position are noted before the batch goes in above the present content. Once
    // EndRender has prepended it, the old values can no longer be read from the frame.
    m_sizeBeforeRender = page()->mainFrame()->contentsSize();
    m_nScrollBeforeRender = page()->mainFrame()->scrollBarValue(Qt::Vertical);
}

// Puts the batch collected since BeginRender above what is already shown and merges its images
// into m_listImages in the same order, older ones first. Where the batch goes depends on how far
// the first page has come: not requested, still loading, or loaded.
void CKXWebView::EndRender()
{
    if (!m_bPageLoaded) {
        if (!m_bPageSet) {
            m_bPageSet = true;
            setHtml(m_pStyle->BuildPageHtml(m_strBatch), pageBase());
        } else {
            // A page is on its way: the batch goes above whatever waits for it.
            m_strHeldContent.prepend(m_strBatch);
        }
        // The new list is the batch followed by the images known so far, with repeats dropped at
        // their later place: batch a, b and known b, c give a, b, c.
        QStringList images;
        for (const QString &image : qAsConst(m_listBatchImages)) {
            if (!images.contains(image))
                images.append(image);
        }
        for (const QString &image : qAsConst(m_listImages)) {
            if (!images.contains(image))
                images.append(image);
        }
        m_listImages = images;
    } else {
        // Set before the insert, so that whatever reacts to the changed content size already finds
        // the request to restore the position.
        m_bRestoreScroll = true;
        body().prependInside(m_strBatch);
        // Walking backwards keeps the order while prepending: batch a, b before known c first
        // gives b, c and then a, b, c. An image already in the list stays where it is.
        for (int i = m_listBatchImages.size() - 1; i >= 0; --i) {
            if (!m_listImages.contains(m_listBatchImages.at(i)))
                m_listImages.prepend(m_listBatchImages.at(i));
        }
    }
    m_listBatchImages.clear();
    m_strBatch.clear();
    m_strBatchLastTime.clear();
}

// --- Scrolling and activity ---

bool CKXWebView::IsAtBottom()
{
    // With a scroll to the end pending the view is as good as there; asking the frame would
    // lay the page out for every message that arrives meanwhile.
    if (m_bScrollAfterLoad && m_timerScroll.isActive())
        return true;
    // A page shorter than the view has a scroll value and a maximum of 0, so it counts as being at
    // the bottom and new messages are followed.
    const QWebFrame *frame = page()->mainFrame();
    return frame->scrollBarValue(Qt::Vertical) == frame->scrollBarMaximum(Qt::Vertical);
}

// Only asks for the scroll; the move itself is left to the timer. Messages arriving 0, 40 and 80
// ms after the first request share the scroll due at 100 ms. Until then IsAtBottom answers true,
// so those messages do not lose the end.
void CKXWebView::ScrollToBottom()
{
    m_bScrollAfterLoad = true;
    // Requests within the interval are one scroll; restarting the timer for each would cost
    // more than the message drawn.
    if (!m_timerScroll.isActive())
        m_timerScroll.start();
}

// Activity is that of the whole top-level window, so a view counts as active even when the
// keyboard focus is in another control of the same window.
bool CKXWebView::IsViewActive()
{
    return window() && window()->isActiveWindow();
}

// --- Separators, notices, text, links, pictures ---

void CKXWebView::InsertSenderName(
    const QString &header, const QString &, const QTextCharFormat &format, const QString &)
{
    // The header is drawn as a date separator in the given format; the other arguments have no
    // effect in the web view.
    placeBlock(m_pStyle->BuildDateSeparator(header, format));
}

void CKXWebView::InsertSystemNotice(
    const QString &, const QString &, const QString &notice, const QString &)
{
    // Unlike InsertText and InsertLink, which add to m_strContent, this replaces what was
    // collected there. A notice must therefore not be drawn while the content of another message
    // is still being gathered.
    m_strContent = m_pStyle->BuildSystemNotice(notice);
    placeBlock(m_strContent);
}

void CKXWebView::InsertHistorySeparator()
{
    placeBlock(
        m_pStyle->BuildHistorySeparator(translated("IDS_CHAT_HISTORY_SEPARATOR"), m_fmtSeparator));
}

void CKXWebView::ShowLoadMore()
{
    placeBlock(
        m_pStyle->BuildLoadMoreSeparator(translated("IDS_LOAD_MORE_MESSAGE"), m_fmtMoreLink));
}

void CKXWebView::ShowOpenMoreHistory()
{
    placeBlock(m_pStyle->BuildViewHistorySeparator(translated("IDS_OPEN_MORE_HISTORY_HEAD"),
        m_fmtMoreText, translated("IDS_OPEN_MORE_HISTORY_TAIL"), m_fmtMoreLink));
}

// Builds the card as one string and places it whole. The outer div carries the message id, which
// is how RemoveMessage, ShowMessageCanceled and CompleteMessageEnd find it again, so that id must
// stay on the outermost element.
void CKXWebView::InsertAnnouncementCard(
    const QString &jid, const QString &, const QString &text, const QString &msgId, int unreadCount)
{
    const QString id = encode(msgId);
    QString card = fill(u"<div id=\"%1\" style=\"clear:both;width:%2px; margin:10px auto 10px "
                        u"auto; text-align:center;\">",
        { id, QString::number(L(420)) });
    card += fill(u"<div style=\"border:1px solid #D0D0D0;background-color:#fff;border-radius: "
                 u"6px;padding:10px 20px;width:%2px;\" id=\"message_%1\" align=\"center\">",
        { id, QString::number(L(380)) });
    card += fill(
        u"<table width=\"%1\" style=\"background-color:#ffffff;\">", { QString::number(L(380)) });
    const QString sender = jid == QLatin1String("imconsole")
        ? translated("IDS_BULLETIN_SYSTEM")
        : CIMModels::GetInstance()->getDisplayNameByJID(jid, JID_TYPE_USER, false, true);
    card += fill(u"<tr><td style=\"text-align:center;\"><span>%1</span></td></tr>",
        { encode(translated("IDS_ANNOUNCE_TITLE")) });
    card += fill(
        u"<tr><td style=\"word-break:break-all\"><span>%1</span></td></tr>", { encode(text) });
    // The sender is filled into the translated sentence first and the result is encoded once, so
    // markup characters in a display name show up as text and are not escaped twice.
    card += fill(u"<tr><td style=\"text-align:right;\"><span>%1</span></td></tr>",
        { encode(fill(translated("IDS_BULLETIN_SENDFROM"), { sender })) });
    card += QStringLiteral("</table></div>");
    // A negative count means that the card has no receipt line. 0 gives the "all read" text, and 3
    // gives the unread text with 3 filled in. The "msgconfirm_" id is the one CompleteMessageEnd
    // rewrites when the server id is known.
    if (unreadCount >= 0) {
        const QString receipt = unreadCount == 0
            ? translated("IDS_MSGCONFIRM_ALLREADED")
            : fill(translated("IDS_MSGCONFIRM_UNREADED"), { QString::number(unreadCount) });
        card += fill(u"<div style=\"text-align:left;font-size:%3px\"><a id=\"msgconfirm_%1\" "
                     u"href=\"@KXLINK:showmsgconfirm:%1\">%2</a></div>",
            { id, encode(receipt), QString::number(L(10)) });
    }
    card += QStringLiteral("</div></div>");
    placeBlock(card);
}

// Adds a styled span to m_strContent and does not touch the page, so several calls can build up
// one message from runs of text, links and pictures.
void CKXWebView::InsertText(
    const QString &text, const QTextCharFormat &format, const QString &cssClass)
{
    QString escaped = text;
    // Escaping comes before the line breaks; done afterwards, it would turn the inserted <br> tags
    // into visible text.
    CKXXMLParser::CKXXMLParseXMLEncode(escaped);
    // With a carriage return present, that character makes the break and the line feeds are
    // dropped, so "a\r\nb" gives one <br> and not two. Text with line feeds alone takes the other
    // branch.
    if (escaped.contains(QLatin1Char('\r'))) {
        escaped.replace(QLatin1Char('\r'), QLatin1String("<br>"));
        escaped.remove(QLatin1Char('\n'));
    } else {
        escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    }
    const QString css = m_pStyle->BuildFontStyle(format);
    if (cssClass.isEmpty())
        m_strContent += fill(
            u"<span style=\"border:0px;word-break:break-all; %1\">%2</span>", { css, escaped });
    else
        m_strContent += fill(u"<span class=\"%3\" style=\"border:0px;word-break:break-all; "
                             u"%1\">%2</span>",
            { css, escaped, encode(cssClass) });
}

void CKXWebView::InsertLink(const QString &text, const QString &address)
{
    // The page holds a number in place of the address: with index 4 the link reads
    // "@KXLINK:openbrowser:4" and m_mapLinkUrls[4] holds the target. InsertUrlText draws from the
    // same counter, so the numbers of the two never clash.
    const int n = m_nNextLinkIndex;
    m_strContent += fill(u"<a href=\"@KXLINK:openbrowser:%1\"><span style=\"border:0px;"
                         u"word-break:break-all; %2\">%3</span></a>",
        { QString::number(n), m_pStyle->BuildFontStyle(m_fmtLink), encode(text) });
    m_mapLinkUrls[n] = address;
    m_nNextLinkIndex = n + 1;
}

void CKXWebView::InsertUrlText(const QString &address)
{
    // Works on a copy of the current format, so the address keeps the font of the message around
    // it and only turns blue and underlined; the text that follows is drawn as before. InsertLink
    // uses the fixed m_fmtLink instead.
    QTextCharFormat format = m_fmtCurrent;
    format.setForeground(QColor(0, 0, 255));
    format.setFontUnderline(true);
    const int n = m_nNextLinkIndex;
    QString escaped = address;
    CKXXMLParser::CKXXMLParseXMLEncode(escaped);
    m_strContent += fill(u"<a href=\"@KXLINK:openbrowser:%1\"><span style=\"border:0px;"
                         u"word-break:break-all; %2\">%3</span></a>",
        { QString::number(n), m_pStyle->BuildFontStyle(format), escaped });
    m_mapLinkUrls[n] = address;
    m_nNextLinkIndex = n + 1;
}

// Adds one picture to m_strContent in three steps: settle the address, choose the size attributes,
// then wrap the result in an anchor whose target depends on which argument of info is filled. The
// anchor carries strItemId in each case, so later state changes can find it.
void CKXWebView::InsertImage(const MessageRenderInfo &info, bool lineBreak)
{
    QString cls = lineBreak ? QStringLiteral("img_br img_margin") : QStringLiteral("img_margin");
    if (!info.strClass.isEmpty())
        cls += QLatin1Char(' ') + info.strClass;
    QString source = info.strSource;
    if (m_bExportMode) {
        if (source.contains(QLatin1String("qrc:/"))) {
            source = exportPageAddress(source);
        } else if (source.contains(QLatin1String("file:///")) && !source.right(5).contains('.')) {
            // Exported pictures get a file name a browser recognises.
            const QString path = QUrl(source).toLocalFile();
            // The format is read from the file's content, as the name shows none. A PNG stored as
            // "a1b2" is copied to "a1b2.png" beside it. The test above looks for a dot in the last
            // five characters, just enough for ".jpeg".
            const QByteArray format = QImageReader::imageFormat(path);
            if (!path.isEmpty() && !format.isEmpty()) {
                const QString named = path + QLatin1Char('.') + QString::fromLatin1(format);
                // A copy left by an earlier export is used again; QFile::copy does not overwrite
                // an existing file and would report a failure.
                if (!QFileInfo::exists(named) && !QFile::copy(path, named))
                    qCWarning(lcKxMessageView)
                        << "the exported picture" << named << "could not be written";
                source = QUrl::fromLocalFile(named).toString();
            }
        }
    }
    source.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // QImageReader wants a file path and not a file URL, while the page needs the URL, so the two
    // forms are kept apart from here on.
    const QString localPath
        = source.startsWith(QLatin1String("file://")) ? QUrl(source).toLocalFile() : source;
    const QString src = encode(source);
    QString picture;
    if (m_bExportMode) {
        picture = fill(u"<img class=\"%2\" src=\"%1\"/>", { src, cls });
    } else if (info.bFitSize && (info.nWidth == 0 || info.nHeight == 0)) {
        // The size is asked of the reader, not of a loaded picture. At a factor of 1, a 1200 by
        // 800 picture gets limits of 300 and 200 px; with the width at 100% it fills a wide
        // message up to those limits and shrinks in a narrow one.
        const QSize size = GetImageMaxSize(QImageReader(localPath).size());
        picture = fill(u"<img class=\"%5\" src=\"%1\" style=\"max-width:%2px; max-height:%3px;\" "
                       u"width=\"%4%\"/>",
            { src, QString::number(size.width()), QString::number(size.height()),
                QStringLiteral("100"), cls });
    } else if (info.nWidth > 0 && info.nHeight > 0) {
        picture = fill(u"<img class=\"%4\" src=\"%1\" width=\"%2\" height=\"%3\"/>",
            { src, QString::number(info.nWidth), QString::number(info.nHeight), cls });
    } else {
        picture = fill(u"<img class=\"%2\" src=\"%1\"/>", { src, cls });
    }
    const QString id = encode(info.strItemId);
    // Holds a reference to a string of info and not a copy, which is enough because the table is
    // used up before this call returns.
    struct Link
    {
        const QString &value;
        const char16_t *pattern;
    };
    // The order is the priority: the first argument that is not empty decides the link and ends
    // the method. An item with both a voice and a reload argument therefore plays, and the view
    // link below is reached only when all seven are empty.
    const Link links[] = {
        { info.strVoiceArg, u"<a id=\"%1\" href=\"@KXLINK:playvoice:%2\">%3</a>" },
        { info.strPositionArg, u"<a id=\"%1\" href=\"@KXLINK:openposition:%2\">%3</a>" },
        { info.strReloadImageArg, u"<a id=\"%1\" href=\"@KXLINK:reloadimage:%2\">%3</a>" },
        { info.strReloadAudioArg, u"<a id=\"%1\" href=\"@KXLINK:reloadaudio:%2\">%3</a>" },
        { info.strReloadPositionArg, u"<a id=\"%1\" href=\"@KXLINK:reloadposition:%2\">%3</a>" },
        { info.strResendImageArg, u"<a id=\"%1\" href=\"@KXLINK:resendimage:%2\">%3</a>" },
        { info.strResendAudioArg, u"<a id=\"%1\" href=\"@KXLINK:resendaudio:%2\">%3</a>" },
    };
    for (const Link &link : links) {
        if (!link.value.isEmpty()) {
            m_strContent += fill(link.pattern, { id, encode(link.value), picture });
            return;
        }
    }
    // The class "viewimage" is more than styling: CompleteMessageEnd selects these anchors by it
    // to exchange the message id in their address. Without a view link the anchor still carries
    // the id but has no target.
    if (info.bViewLink)
        m_strContent
            += fill(u"<a id=\"%1\" class=\"viewimage\" href=\"@KXLINK:viewimage:%2\">%3</a>",
                { id, encode(info.strViewArg), picture });
    else
        m_strContent += fill(u"<a id=\"%1\">%2</a>", { id, picture });
}

// A fixed 100 whatever the size, since pictures here are limited through the style attributes that
// InsertImage writes.
int CKXWebView::GetImageDisplayRatio(QSize)
{
    return 100;
}

// Limits the longer side to 300 scaled pixels and keeps the proportions in whole numbers. At a
// factor of 1, 600 by 400 gives 300 by 200 and 400 by 800 gives 150 by 300; a square takes the
// second case. Smaller pictures come back unchanged and are not enlarged.
QSize CKXWebView::GetImageMaxSize(QSize szImage)
{
    const int limit = int(300 * KxClient::uiFactor());
    const int w = szImage.width();
    const int h = szImage.height();
    if (w > h && w > limit)
        return QSize(limit, limit * h / w);
    if (w <= h && h > limit)
        return QSize(limit * w / h, limit);
    return szImage;
}

// --- Media states ---

void CKXWebView::SetVoiceItemState(
    bool success, const QString &linkArg, const QString &filePath, const QString &userId)
{
    // A path without a file name changes nothing on the page. Otherwise the item is described
    // afresh and RefreshMediaItem gets it under the same id as before.
    if (fileNameOf(filePath).isEmpty())
        return;
    MessageRenderInfo info;
    info.strItemId = linkArg;
    if (success) {
        CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
        // The last argument tells whether the sender is the signed-in user. With no account it is
        // false, and the voice is treated as someone else's.
        info.strSource = getVoiceImagePath(false, true, account && userId == account->getUserId());
        info.strVoiceArg = linkArg;
    } else {
        info.strSource
            = qrc(QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/VoiceMsgFailed.png"));
        // The failed picture becomes a reload link only where pictures may be clicked; elsewhere
        // no argument is set and it stays a plain picture.
        if (m_bImageClickable)
            info.strReloadAudioArg = linkArg;
    }
    RefreshMediaItem(info);
}

// Describes the picture again for its new state: on success the local file, limited in size and
// with a view link; on failure the "expired" picture, which can be clicked to reload if
// m_bImageClickable allows it.
void CKXWebView::SetImageItemState(bool success, const QString &linkArg, const QString &filePath)
{
    if (fileNameOf(filePath).isEmpty())
        return;
    MessageRenderInfo info;
    info.strItemId = linkArg;
    if (success) {
        info.strSource = QUrl::fromLocalFile(filePath).toString();
        info.bViewLink = true;
        info.bFitSize = true;
        info.strViewArg = linkArg;
    } else {
        info.strSource = expiredPicture();
        if (m_bImageClickable)
            info.strReloadImageArg = linkArg;
    }
    RefreshMediaItem(info);
}

void CKXWebView::showSendFailed(
    const QString &localId, const QString &name, const char *action, const char *suffix)
{
    // The media anchor is looked up by "id|name", while the failure mark gets that key plus a
    // suffix. For message 42 and a.png these are "42|a.png" and "42|a.png|imgFailed", so the mark
    // is not itself matched by a later search for the picture.
    const QString key = localId + QLatin1Char('|') + name;
    const QString linkId = key + QLatin1String(suffix);
    const QString picture = fill(u"<img src=\"%1\"/>",
        { encode(qrc(QStringLiteral(":/ChatDialog"),
            QStringLiteral("/ChatDialog/FileShareTransmitDel_Normal.png"))) });
    const QString link = fill(u"<a id=\"%1\" href=\"@KXLINK:%4:%2\">%3</a>",
        { encode(linkId), encode(linkId), picture, QLatin1String(action) });
    QWebElementCollection anchors = all(QStringLiteral("a[id=\"%1\"]").arg(selectorValue(key)));
    for (QWebElement anchor : anchors)
        anchor.appendOutside(link);
}

void CKXWebView::ShowImageSendFailed(bool success, const QString &localId, const QString &filePath)
{
    const QString name = fileNameOf(filePath);
    if (success || name.isEmpty())
        return;
    // The key must equal the id the anchor was drawn with, and "_org" is not part of that:
    // "photo_org.png" is looked up as "photo.png". Audio names are passed on unchanged.
    showSendFailed(
        localId, QString(name).remove(QLatin1String("_org")), "resendimage", "|imgFailed");
}

void CKXWebView::ShowAudioSendFailed(bool success, const QString &localId, const QString &filePath)
{
    const QString name = fileNameOf(filePath);
    if (success || name.isEmpty())
        return;
    showSendFailed(localId, name, "resendaudio", "|audioFailed");
}

// Empties the unread mark of a voice message but leaves its element in place. A message that is
// not on the page is passed over.
void CKXWebView::SetVoiceReadFlag(const QString &msgId)
{
    QWebElement flag
        = first(QStringLiteral("div[id=\"msgvoicereadflag_%1\"]").arg(selectorValue(msgId)));
    if (!flag.isNull())
        flag.setPlainText(QString());
}

void CKXWebView::RemoveMediaLinks(const QString &elementId)
{
    QWebElementCollection anchors
        = all(QStringLiteral("a[id=\"%1\"]").arg(selectorValue(elementId)));
    for (QWebElement anchor : anchors)
        anchor.removeFromDocument();
}

void CKXWebView::SetReadFlag(const QString &msgId)
{
    // The message may still be waiting to be drawn, with no element to change yet. Setting the
    // flag on the pending item lets it carry the read state until then; the page lookup below
    // serves a message already drawn.
    for (CMessageItem *pending : qAsConst(m_listPending)) {
        if (pending->m_strMsgID == msgId) {
            pending->m_nReadedFlag = 1;
            break;
        }
    }
    QWebElement flag
        = first(QStringLiteral("span[id=\"msgreadflag_%1\"]").arg(selectorValue(msgId)));
    if (!flag.isNull())
        flag.setPlainText(translated("IDS_P2PMSG_READED"));
}

// Ends the sending of a message drawn under its local id. On failure a resend link is added inside
// it; on success the ids and links that contain the local id are moved to the server id, since
// later calls such as SetReadFlag search by that.
void CKXWebView::CompleteMessageEnd(const QString &localId, bool success, const QString &serverId)
{
    CKXHistoryCommon::CompleteMessageEnd(localId, success, serverId);
    QWebElement message = first(QStringLiteral("div[id=\"%1\"]").arg(selectorValue(localId)));
    if (!message.isNull() && !success) {
        const QString picture = fill(u"<img src=\"%1\"/>",
            { encode(qrc(QStringLiteral(":/ChatDialog"),
                QStringLiteral("/ChatDialog/FileShareTransmitDel_Normal.png"))) });
        const QString link = fill(u"<a id=\"%1\" href=\"@KXLINK:resendmsg:%2\">%3</a>",
            { encode(localId + QLatin1String("|msgFailed")), encode(localId), picture });
        message.appendInside(fill(u"<div class=\"senderror\">%1</div>", { link }));
    } else if (!message.isNull()) {
        const QString local = selectorValue(localId);
        // An error mark from an earlier attempt goes away once a resend succeeds.
        QWebElement error = message.findFirst(QStringLiteral("div[class=\"senderror\"]"));
        if (!error.isNull())
            error.removeFromDocument();
        QWebElement content = message.findFirst(QStringLiteral("div[id=\"msgdiv_%1\"]").arg(local));
        if (!content.isNull())
            content.setAttribute(QStringLiteral("id"), QStringLiteral("msgdiv_") + serverId);
        QWebElement confirm
            = message.findFirst(QStringLiteral("a[id=\"msgconfirm_%1\"]").arg(local));
        if (!confirm.isNull()) {
            confirm.setAttribute(QStringLiteral("id"), QStringLiteral("msgconfirm_") + serverId);
            confirm.setAttribute(
                QStringLiteral("href"), QStringLiteral("@KXLINK:showmsgconfirm:") + serverId);
        }
        // The view argument contains the message id, so the link has to follow the new one: with
        // local id L7 and server id 93, "@KXLINK:viewimage:L7|a.png" becomes
        // "@KXLINK:viewimage:93|a.png".
        QWebElementCollection pictures = message.findAll(QStringLiteral("a[class=\"viewimage\"]"));
        for (QWebElement picture : pictures) {
            QString href = picture.attribute(QStringLiteral("href"));
            if (href.contains(localId))
                picture.setAttribute(QStringLiteral("href"), href.replace(localId, serverId));
        }
        QWebElement flag
            = message.findFirst(QStringLiteral("span[id=\"msgreadflag_%1\"]").arg(local));
        if (!flag.isNull())
            flag.setAttribute(QStringLiteral("id"), QStringLiteral("msgreadflag_") + serverId);
        message.setAttribute(QStringLiteral("id"), serverId);
    }
    // The text changes on success only, but the element after it is removed in either case, as the
    // transfer has ended both ways.
    if (m_bOwnPhoneMode) {
        QWebElement state = FindFileStateText(serverId);
        if (!state.isNull()) {
            if (success)
                state.setPlainText(translated("IDS_FILETRANSFER_SEND_TIPS"));
            QWebElement bar = state.nextSibling();
            if (!bar.isNull())
                bar.removeFromDocument();
        }
    }
}

// Once the files of a message are sent, swaps their local names for the server's file ids in the
// drawn message. For message 42, a.png with file id f9 turns the anchor "42|a.png" into "42|f9".
// From then on the item must be addressed by the new key.
void CKXWebView::UpdateMediaItem(CIMMessageFileSentEvent *event)
{
    if (!event)
        return;
    const QString msgId = QString::fromStdString(event->getMsgID());
    QWebElement message = first(QStringLiteral("div[id=\"%1\"]").arg(selectorValue(msgId)));
    if (message.isNull())
        return;
    for (const CIMMessageFileSentEvent::MSG_FILE_INFO &file : event->getFiles()) {
        const QString name = fileNameOf(file.strFilePath);
        if (name.isEmpty())
            continue;
        const QString oldKey = msgId + QLatin1Char('|') + name;
        const QString newKey = msgId + QLatin1Char('|') + file.strFileId;
        const QString action = file.nIsAudio ? QStringLiteral("@KXLINK:playvoice:")
                                             : QStringLiteral("@KXLINK:viewimage:");
        // Voice items are left out because their picture is a symbol and not the sent file, so its
        // address has no file name to exchange.
        if (!file.nIsAudio) {
            QWebElementCollection pictures = message.findAll(QStringLiteral("img"));
            for (QWebElement picture : pictures) {
                QString src = picture.attribute(QStringLiteral("src"));
                if (src.contains(name))
                    picture.setAttribute(QStringLiteral("src"), src.replace(name, file.strFileId));
            }
        }
        // The id has to match as a whole, so failure marks, which carry a suffix, keep their
        // resend links.
        QWebElementCollection anchors
            = message.findAll(QStringLiteral("a[id=\"%1\"]").arg(selectorValue(oldKey)));
        for (QWebElement anchor : anchors) {
            anchor.setAttribute(QStringLiteral("id"), newKey);
            anchor.setAttribute(QStringLiteral("href"), action + newKey);
        }
    }
}

void CKXWebView::ShowMessageCanceled(CMessageItem *item)
{
    if (!item)
        return;
    QWebElement message
        = first(QStringLiteral("div[id=\"%1\"]").arg(selectorValue(item->m_strMsgID)));
    if (!message.isNull()) {
        // The element itself is then replaced by the notice, so the message id is no longer on the
        // page unless the notice brings it.
        message.removeAllChildren();
        message.setOuterXml(m_pStyle->BuildSystemNotice(item->getCanceledText()));
    }
    // The body is parsed again just to learn which pictures it had, so that their "message|task"
    // keys leave m_listImages. This also happens when the message is not drawn. The parsed objects
    // belong to this method and are freed at its end.
    QList<CMessageObj *> objects;
    CMessageItem::ParseMsgObjects(item, objects);
    for (CMessageObj *object : objects) {
        if (object->getType() != MSG_OBJ_IMAGE)
            continue;
        const QString key = item->m_strMsgID + QLatin1Char('|')
            + QString::fromStdString(static_cast<CMessageImageObj *>(object)->getTaskId());
        m_listImages.removeOne(key);
    }
    CMessageItem::FreeMessageObjList(objects);
}

// --- Whole messages ---

void CKXWebView::RemoveMessage(const QString &msgId)
{
    QWebElement message = first(QStringLiteral("div[id=\"%1\"]").arg(selectorValue(msgId)));
    if (!message.isNull())
        message.removeFromDocument();
}

// Draws a received file's card again from the stored message, whose file name may have changed
// since. The history hands over an item that is owned here, and the card stays as it is if the
// message cannot be found.
void CKXWebView::UpdateFileMessage(const QString &msgId)
{
    QWebElement card = FindFileCard(msgId);
    if (card.isNull())
        return;
    CMessageHistoryManager *h = messageHistory();
    std::unique_ptr<CMessageItem> item(h ? h->getMessageHistoryItem(msgId) : nullptr);
    if (!item)
        return;
    RememberDrawnFile(item->m_strFileName);
    card.setOuterXml(m_pStyle->BuildReceivedFileCard(item->m_strFileName));
}

// Exchanges the text of the page's first style element, which restyles the messages already drawn
// without loading them again.
void CKXWebView::UpdatePageStyle()
{
    QWebElement style = first(QStringLiteral("style"));
    if (!style.isNull())
        style.setPlainText(m_pStyle->BuildChatCss());
}

// The old messages are cleared first, as loading adds to whatever the page holds. The conversation
// is taken from the members after the clearing, so SLOT_ClearAction must leave m_strSessionJid and
// m_nJidType alone.
void CKXWebView::ReloadMessages()
{
    SLOT_ClearAction();
    LoadMessages(m_strSessionJid, m_nJidType);
    ScrollToBottom();
}

// --- The prompt bars ---

void CKXWebView::CreatePromptToolbar()
{
    // The layout is set on the view itself, so the bars lie over the page and take no room from
    // it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The two upper bars stop short of the right edge by 16 scaled pixels, 24 at a factor of 1.5.
    // The new-message bar is added without this margin.
    const int right = int(16 * KxClient::uiFactor());
    auto row = [&](int kind) {
        auto *line = new QHBoxLayout();
        line->setContentsMargins(0, 0, right, 0);
        auto *bar = new CKXPromptToolbar(kind, this);
        line->addWidget(bar);
        layout->addLayout(line);
        return bar;
    };
    m_pAtMePrompt = row(CKXPromptToolbar::AtMe);
    m_pUnreadTip = row(CKXPromptToolbar::UnreadTip);
    // The stretch takes up the free height and so pushes the new-message bar to the bottom, while
    // the other two stay at the top.
    layout->addStretch();
    m_pNewMsgPrompt = new CKXPromptToolbar(CKXPromptToolbar::NewMessage, this);
    layout->addWidget(m_pNewMsgPrompt);
    for (CKXPromptToolbar *bar : { m_pAtMePrompt, m_pUnreadTip }) {
        connect(bar, &CKXPromptToolbar::LocateCertainMessage, this,
            &CKXWebView::SLOT_LocateCertainMessage);
        connect(
            bar, &CKXPromptToolbar::CloseBtnIsClick, this, &CKXWebView::SLOT_PromptToolbarClose);
    }
    connect(m_pNewMsgPrompt, &CKXPromptToolbar::LocateCertainMessage, this,
        &CKXWebView::SLOT_LocateCertainMessage);
    // The bars start hidden, and the check timer is connected below but not started here.
    for (CKXPromptToolbar *bar : { m_pAtMePrompt, m_pUnreadTip, m_pNewMsgPrompt })
        bar->hide();
    connect(&m_timerScrollCheck, &QTimer::timeout, this, &CKXWebView::SLOT_CheckScrollTimeout);
}

// --- Exports ---

QString CKXWebView::exportHeader()
{
    // Leaves the table, body and html elements open. ExportToHtml adds one row per message and the
    // closing tags, so the two have to be changed together.
    return QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"><html "
        "xmlns=\"http://www.w3.org/1999/xhtml\"><head><META content=\"IE=5.0000\" "
        "http-equiv=\"X-UA-Compatible\"><meta http-equiv=\"Content-Type\" "
        "content=\"text/html;charset=UTF-8\" /><title>ZEV Message</title><style "
        "type=\"text/css\">body{font-size:12px; line-height:22px; margin:2px;}td{font-size:12px; "
        "line-height:22px;}</style></head><body><table width=100% cellspacing=0>");
}

// Draws the conversation with the same code as the live view but into a string, then passes that
// to the archive writer. It returns true only if the writer reports a result above 0.
bool CKXWebView::ExportToHtml(const QString &filePath, const QString &jid, int jidType)
{
    bool ok = false;
    const QList<CMessageItem *> items = wholeConversation(jid, jidType, &ok);
    if (!ok) {
        qCWarning(lcKxMessageView) << "the history of" << jid << "could not be read for the export";
        return false;
    }
    // With this flag set, placeBlock writes to m_strBatch and the live page is left alone. The
    // buffer is the one page batches use, so an export must not run between BeginRender and
    // EndRender: it would overwrite the collected blocks.
    m_bRenderingPage = true;
    m_bExportMode = true;
    // The style object is shared by the views, so its export mode has to be switched off again
    // before another view draws a message.
    m_pStyle->m_exportMode = true;
    m_strBatch = exportHeader();
    for (CMessageItem *item : items) {
        m_strBatch += QLatin1String("<tr><td>");
        AppendMessage(item, true);
        delete item;
        m_strBatch += QLatin1String("</td></tr>");
    }
    m_strBatch += QLatin1String("</table></body></html>");
    // Taken before the batch is cleared. The flags are already back by then, so the view can draw
    // normally even if no writer is set and the method leaves early.
    const QString html = m_strBatch;
    m_pStyle->m_exportMode = false;
    m_bExportMode = false;
    m_bRenderingPage = false;
    m_strBatch.clear();
    if (!mhtWriter()) {
        qCWarning(lcKxMessageView)
            << "no web archive writer: the export to" << filePath << "was not written";
        return false;
    }
    return mhtWriter()(filePath, html) > 0;
}

// Writes the stored bodies as plain text, without the drawing code: a line with name and time,
// then the body, both ended by CR LF. The file is UTF-16, little-endian.
bool CKXWebView::ExportToText(const QString &filePath, const QString &jid, int jidType)
{
    bool ok = false;
    const QList<CMessageItem *> items = wholeConversation(jid, jidType, &ok);
    if (!ok) {
        qDeleteAll(items);
        qCWarning(lcKxMessageView) << "the history of" << jid << "could not be read for the export";
        return false;
    }
    QString text;
    CIMModels *models = CIMModels::GetInstance();
    for (CMessageItem *item : items) {
        text += models->getDisplayNameByJID(item->m_strFromJID, JID_TYPE_USER, false, true)
            + QLatin1Char(' ') + item->m_strStamp + QLatin1String("\r\n") + item->m_strBody
            + QLatin1String("\r\n");
        delete item;
    }
    // The byte order mark of little-endian UTF-16, by which readers recognise the encoding. The
    // length is given because these bytes are data and not a C string.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    // Goes through the 16-bit units of the string: "A" becomes 41 00. A character outside the
    // basic plane is two units in a QString and is written as the same pair. The conversion makes
    // the file the same whatever the byte order of the machine.
    for (const QChar c : qAsConst(text)) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        bytes.append(unit, 2);
    }
    // QSaveFile writes to a temporary file and puts it in place at commit. If opening, writing or
    // committing fails, a file already at that path keeps its old content.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcKxMessageView).noquote()
            << "the text export could not be written to" << filePath << ":" << file.errorString();
        return false;
    }
    return true;
}
