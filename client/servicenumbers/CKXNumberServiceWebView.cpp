// The frame of the service-number message view: construction, scrolling, appending and
// prepending, the push-history page, the context menu.
#include "servicenumbers/CKXNumberServiceWebView.h"

#include "controls/CKxMenu.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "messageview/CKXWebPage.h"
#include "messageview/CKXWebStyle.h"
#include "messageview/CKXWebStyleManger.h"
#include "messageview/KxPageText.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUtil.h"
#include "servicenumbers/CSNResults.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMimeData>
#include <QScrollBar>
#include <QWebFrame>
#include <QWebSettings>

#include <memory>

using KxPageText::fill;

namespace {

// Font sizes are cut to whole points: at a factor of 1.25, 9 * 1.25 = 11.25 gives 11.
QTextCharFormat uiFormat(int r, int g, int b)
{
    QTextCharFormat format;
    format.setFontFamily(CSkinStyle::getFontName());
    format.setFontPointSize(int(9 * KxClient::uiFactor()));
    format.setForeground(QColor(r, g, b));
    return format;
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

// Links of the page resolve below this base with their "@KXLINK:" text intact, and the
// built-in pictures are "qrc:" addresses.
QUrl pageBase()
{
    return QUrl(QStringLiteral("qrc:/"));
}

} // namespace

CKXNumberServiceWebView::CKXNumberServiceWebView(QWidget *parent)
    : QWebView(parent)
{
    // What a service number pushes is data: the page runs nothing of it.
    CKXWebPage::installOn(this);

    m_fmtTimeLine = uiFormat(128, 128, 128);
    m_fmtMessage = uiFormat(0, 0, 0);
    m_fmtLoadMore = uiFormat(0, 0, 255);

    // Both actions carry the same label: m_pCopyAction copies the selection, m_pCopyMsgAction the
    // message under the mouse. contextMenuEvent shows at most one of them.
    m_pMenu = new CKxMenu();
    m_pMenu->setBgImage(CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")));
    m_pCopyAction = m_pMenu->addAction(translated("IDS_CHAT_HISTORY_MENU_COPY"));
    connect(m_pCopyAction, &QAction::triggered, this, &CKXNumberServiceWebView::SLOT_CopyAction);
    m_pCopyMsgAction = m_pMenu->addAction(translated("IDS_CHAT_HISTORY_MENU_COPY"));
    connect(
        m_pCopyMsgAction, &QAction::triggered, this, &CKXNumberServiceWebView::SLOT_CopyMsgAction);

    connect(this, &QWebView::loadFinished, this, &CKXNumberServiceWebView::SLOT_loadFinished);
    m_pStyle = CKXWebStyleManger::GetInstance()->GetStyle(QString());
    setHtml(m_pStyle ? m_pStyle->BuildEmptyPage() : QString(), pageBase());

    // Each start() of the single-shot timer begins the 100 ms anew, so a burst of appended
    // messages ends in one scroll after the last of them.
    m_timerScroll.setSingleShot(true);
    m_timerScroll.setInterval(100);
    connect(&m_timerScroll, &QTimer::timeout, this, &CKXNumberServiceWebView::onScrollAfterResize);
    // The view filters its own events: a filter runs before the event is handled, so eventFilter
    // can still ask whether the page stood at the bottom under the old size.
    installEventFilter(this);
    connect(page()->mainFrame(), &QWebFrame::contentsSizeChanged, this,
        &CKXNumberServiceWebView::SLOT_contentsSizeChanged);
    // These settings are static and hold for all WebKit pages of the process, not just this view.
    QWebSettings::setObjectCacheCapacities(0, 0, 0);
    QWebSettings::setOfflineWebApplicationCacheQuota(0);
    QWebSettings::setMaximumPagesInCache(0);
    // A date far in the past, so that the first live reply is more than 60 seconds from it and
    // gets a time line.
    m_timeLastLine = QDateTime::currentDateTime().addDays(-100);
}

CKXNumberServiceWebView::~CKXNumberServiceWebView()
{
    page()->currentFrame()->setHtml(QString(), QUrl());
    // The menu was created without a parent, so the view has to delete it.
    delete m_pMenu;
}

int CKXNumberServiceWebView::Scaled(int base) const
{
    return int(base * KxClient::uiFactor());
}

// --- Scrolling ---

bool CKXNumberServiceWebView::IsAtBottom() const
{
    QWebFrame *frame = page()->mainFrame();
    // A page too short to scroll has value and maximum both 0 and so counts as being at the
    // bottom.
    return frame->scrollBarValue(Qt::Vertical) == frame->scrollBarMaximum(Qt::Vertical);
}

void CKXNumberServiceWebView::StartScroll()
{
    m_bScrollPending = true;
    m_timerScroll.start();
}

void CKXNumberServiceWebView::SLOT_loadFinished(bool)
{
    // Only the first finished load counts, whether it succeeded or not. m_bLoaded is never reset,
    // so later setHtml calls, as in ResetPage, start no scroll from here.
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    StartScroll();
}

void CKXNumberServiceWebView::onScrollAfterResize()
{
    if (!m_bScrollPending)
        return;
    QWebFrame *frame = page()->mainFrame();
    frame->setScrollBarValue(Qt::Vertical, frame->scrollBarMaximum(Qt::Vertical));
    m_bScrollPending = false;
}

bool CKXNumberServiceWebView::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps a reader who is at the bottom there when the view changes size. While a scroll is
    // pending the timer is not restarted, so steady resizing cannot put it off for ever.
    if (event->type() == QEvent::Resize && !m_bScrollPending && IsAtBottom())
        StartScroll();
    return QWebView::eventFilter(watched, event);
}

void CKXNumberServiceWebView::SLOT_contentsSizeChanged(const QSize &)
{
    if (!m_bScrollOnGrow)
        return;
    // One shot, armed by EndBatch: the flag is dropped at the first change, so content that grows
    // later, such as a picture that finishes loading, does not pull the reader down.
    m_bScrollOnGrow = false;
    QWebFrame *frame = page()->mainFrame();
    frame->setScrollBarValue(Qt::Vertical, frame->scrollBarMaximum(Qt::Vertical));
}

void CKXNumberServiceWebView::resizeEvent(QResizeEvent *event)
{
    QWebView::resizeEvent(event);
    emit Resized();
}

void CKXNumberServiceWebView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWebView::mouseDoubleClickEvent(event);
}

void CKXNumberServiceWebView::mouseMoveEvent(QMouseEvent *event)
{
    QWebView::mouseMoveEvent(event);
}

void CKXNumberServiceWebView::wheelEvent(QWheelEvent *event)
{
    QWebView::wheelEvent(event);
}

// --- Time lines and appending ---

QString CKXNumberServiceWebView::BuildTimeLine(
    const QDateTime &current, const QDateTime &previous) const
{
    // The gap counts in both directions and must exceed a minute: 60 seconds give no line, 61 do.
    // An invalid date makes secsTo return 0, so it gives no line either.
    if (!m_pStyle || qAbs(previous.secsTo(current)) <= 60)
        return QString();
    return m_pStyle->BuildDateSeparator(
        CUtil::formatChatDatetime(CUtil::getDateTimeString(current)), m_fmtTimeLine);
}

void CKXNumberServiceWebView::AppendLive(const QString &html)
{
    QWebElement body = page()->mainFrame()->findFirstElement(QStringLiteral("body"));
    if (body.isNull())
        return;
    // Asked before the append, which raises the maximum and would make a reader at the bottom look
    // scrolled up.
    const bool atBottom = IsAtBottom();
    body.appendInside(html);
    if (atBottom)
        StartScroll();
}

void CKXNumberServiceWebView::PrependInBody(const QString &html)
{
    QWebElement body = page()->mainFrame()->findFirstElement(QStringLiteral("body"));
    if (!body.isNull())
        body.prependInside(html);
}

void CKXNumberServiceWebView::AppendReceivedMessage(CMessageItem *pMsgItem)
{
    if (!pMsgItem)
        return;
    const QString html = GetMessageHtml(pMsgItem);
    const QDateTime t = CUtil::getDateTimeFromString(pMsgItem->m_strStamp);
    // The stamp is compared with this moment yesterday, so a message that has just arrived gets
    // its own line. m_timeLastLine is neither read nor changed.
    AppendLive(BuildTimeLine(t, QDateTime::currentDateTime().addDays(-1)) + html);
}

void CKXNumberServiceWebView::AppendReply(const QString &html)
{
    // The line is placed even when the reply renders nothing.
    const QDateTime now = QDateTime::currentDateTime();
    // m_timeLastLine moves only when a line is placed, so gaps are measured from the last line,
    // not the last reply: first replies at 0, 40 and 80 seconds get a line, none, and a line,
    // since 80 - 0 exceeds 60.
    const QString line = BuildTimeLine(now, m_timeLastLine);
    if (!line.isEmpty())
        m_timeLastLine = now;
    AppendLive(line + html);
}

void CKXNumberServiceWebView::AppendTextReply(
    const QString &strPhoto, const QString &strText, CONTENT_DIV_TYPE nShowType)
{
    AppendReply(GetTextMessageHtml(strPhoto, strText, nShowType));
}

void CKXNumberServiceWebView::AppendImageReply(
    const QString &strPhoto, const QString &strImage, CONTENT_DIV_TYPE nShowType)
{
    AppendReply(GetImageMessageHtml(strPhoto, strImage, nShowType));
}

void CKXNumberServiceWebView::AppendImageTextReply(const QString &strPhoto,
    QList<CSNPushMsgListItem> &SNPushMsgContent, CSNPushListItem *pPushInfo,
    CONTENT_DIV_TYPE nShowType)
{
    AppendReply(
        GetNumberServiceContentHtml(strPhoto, SNPushMsgContent, pPushInfo, nShowType, nullptr));
}

// --- Stored messages ---

void CKXNumberServiceWebView::BeginBatch()
{
    // Once the page is loaded the batch page stays empty; lastIndexOf then yields -1, which sends
    // AppendHistoryItems straight to the live page.
    m_strBatchHtml = m_bLoaded || !m_pStyle ? QString() : m_pStyle->BuildServicePageHtml();
    m_nBatchBodyAt = m_strBatchHtml.lastIndexOf(QLatin1String("</body>"));
}

void CKXNumberServiceWebView::AppendHistoryItems(QList<CMessageItem *> items)
{
    QDateTime previous = QDateTime::fromMSecsSinceEpoch(0);
    QString total;
    for (CMessageItem *item : items) {
        if (!item)
            continue;
        // Takes ownership at once, so that an item is deleted even when it renders nothing and the
        // loop goes on.
        std::unique_ptr<CMessageItem> owned(item);
        const QDateTime t = CUtil::getDateTimeFromString(owned->m_strStamp);
        QString html = GetMessageHtml(owned.get());
        if (html.isEmpty())
            continue;
        const QString line = BuildTimeLine(t, previous);
        if (!line.isEmpty()) {
            html.prepend(line);
            previous = t;
        }
        total += html;
    }
    if (total.isEmpty())
        return;
    // Before the first load the page is not there yet: the items go to the top of the batch
    // page's body, which EndBatch loads in one piece.
    if (!m_bLoaded && m_nBatchBodyAt >= 0) {
        // m_nBatchBodyAt stays where it is, so a second call's items land above those of the
        // first, the same order PrependInBody gives on a live page.
        m_strBatchHtml.insert(m_nBatchBodyAt, total);
        return;
    }
    PrependInBody(total);
    if (IsAtBottom())
        StartScroll();
}

void CKXNumberServiceWebView::EndBatch()
{
    if (m_bLoaded) {
        m_bScrollOnGrow = true;
        // Not empty here only when the first load ended between BeginBatch and EndBatch; the items
        // gathered until then would be lost if they were not moved into the live page.
        if (!m_strBatchHtml.isEmpty())
            PrependInBody(m_strBatchHtml);
    } else if (!m_strBatchHtml.isEmpty()) {
        setHtml(m_strBatchHtml, pageBase());
    }
    m_strBatchHtml.clear();
    m_nBatchBodyAt = -1;
}

void CKXNumberServiceWebView::ResetPage()
{
    m_listJumpUrl.clear();
    m_listPushMsg.clear();
    setHtml(m_pStyle ? m_pStyle->BuildServicePageHtml() : QString(), pageBase());
}

// --- The push history ---

void CKXNumberServiceWebView::AppendHistoryPage(const CSNHisPushMsgResult *pResult)
{
    if (!pResult)
        return;
    // Earlier pages stay on screen with their links: the lists keep growing (only ResetPage
    // empties them), or an old card would open another card's article.
    QDateTime previous = QDateTime::fromMSecsSinceEpoch(0);
    QString total;
    for (const CSNPushListItem &constItem : pResult->getItemInfo()) {
        // A copy, because GetNumberServiceContentHtml takes a non-const list and item, while the
        // result is const.
        CSNPushListItem item = constItem;
        const QDateTime t
            = CUtil::getDateTimeFromString(QString::fromStdString(item.getPushTime()));
        const QString content = QString::fromStdString(item.getContent());
        QString html;
        switch (item.getPushTypeDefine()) {
        case CSNPushListItem::PUSH_TYPE_TEXT:
            html = GetTextMessageHtml(QString(), content, DIV_TYPE_LEFT);
            break;
        case CSNPushListItem::PUSH_TYPE_IMGTEXT:
            html = GetNumberServiceContentHtml(
                QString(), item.getMsgList(), &item, DIV_TYPE_CENTER, nullptr);
            break;
        case CSNPushListItem::PUSH_TYPE_IMAGE:
            html = GetImageMessageHtml(QString(), content, DIV_TYPE_LEFT);
            break;
        default:
            break;
        }
        if (html.isEmpty())
            continue;
        const QString line = BuildTimeLine(t, previous);
        if (!line.isEmpty()) {
            html.prepend(line);
            previous = t;
        }
        total += html;
    }
    // The separator also makes total non-empty, so a page that rendered nothing but has a
    // successor does not show the no-history picture.
    if (pResult->getNextPage() > 1 && m_pStyle)
        total
            += m_pStyle->BuildLoadMoreSeparator(translated("IDS_LOAD_MORE_MESSAGE"), m_fmtLoadMore);
    if (total.isEmpty()) {
        const QString picture = m_pStyle ? m_pStyle->QrcImagePath(QStringLiteral(":/ChatDialog"),
                                    QStringLiteral("/ChatDialog/Image_NoShareFile.png"))
                                         : QString();
        // The box takes the view's size at this moment in fixed pixels and does not follow a later
        // resize.
        total = fill(u"<div style=\"width:%2px;height:%3px;text-align:center;display:table-cell; "
                     u"vertical-align:middle;\"><img src=\"%1\" style=\"max-width:%2px; "
                     u"max-height:%3px;\" width=\"%4\"/>",
                    { picture, QString::number(width()), QString::number(height()),
                        QString::number(Scaled(380)) })
            + fill(u"<p style=\"color:#9B9B9B;font-size:25px;font-weight:bold;\">%1</p>",
                { KxPageText::encode(translated("IDS_SN_NO_HISTORY")) })
            + QStringLiteral("</div>");
    }
    PrependInBody(total);
}

void CKXNumberServiceWebView::RemoveLoadMore()
{
    QWebElement e
        = page()->mainFrame()->findFirstElement(QStringLiteral("[class=\"loadmore_separator\"]"));
    if (!e.isNull())
        e.removeFromDocument();
}

void CKXNumberServiceWebView::MarkTodoRead(const QString &strMsgId)
{
    // The id goes into a quoted selector string, so it is escaped, backslashes first: a"b becomes
    // a\"b, while in the other order the new backslash would be doubled and the quote would end
    // the string.
    QString id = strMsgId;
    id.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    QWebElement card
        = page()->mainFrame()->findFirstElement(QStringLiteral("div[id=\"message_%1\"]").arg(id));
    if (card.isNull())
        return;
    QWebElement dot = card.findFirst(QStringLiteral("div[class=\"snsmessage_cicle\"]"));
    if (!dot.isNull())
        dot.removeFromDocument();
}

// --- The context menu ---

QWebElement CKXNumberServiceWebView::GetContentElement(QWebElement element)
{
    const auto isContent = [](const QWebElement &e) {
        return e.hasClass(QStringLiteral("content")) || e.hasClass(QStringLiteral("content2"));
    };
    // The search starts with the element itself and climbs to the nearest match. The result is
    // null for a null element or when no ancestor matches.
    if (element.isNull() || isContent(element))
        return element;
    for (QWebElement e = element.parent(); !e.isNull(); e = e.parent()) {
        if (isContent(e))
            return e;
    }
    return QWebElement();
}

void CKXNumberServiceWebView::contextMenuEvent(QContextMenuEvent *event)
{
    const bool selected = !selectedHtml().isEmpty();
    m_pCopyAction->setVisible(selected);
    m_pCopyAction->setEnabled(selected);
    m_pCopyMsgAction->setVisible(false);
    // Cleared for each menu, so that the id of an earlier one cannot be copied by mistake.
    m_strMenuMsgId.clear();
    if (!selected) {
        const QWebHitTestResult hit = page()->mainFrame()->hitTestContent(event->pos());
        if (!hit.isNull()) {
            const QWebElement e = GetContentElement(hit.element());
            if (e.hasClass(QStringLiteral("content")) || e.hasClass(QStringLiteral("content2"))) {
                const QString id = e.attribute(QStringLiteral("id"));
                if (id.contains(QLatin1String("msgdiv_"))) {
                    // Kept in a member because the choice comes later, through triggered:
                    // "msgdiv_42" is stored as "42". A content2 bubble stores its id too but gets
                    // no copy entry.
                    m_strMenuMsgId = QString(id).remove(QStringLiteral("msgdiv_"));
                    if (!m_pCopyAction->isVisible() && !e.hasClass(QStringLiteral("content2")))
                        m_pCopyMsgAction->setVisible(true);
                }
            }
        }
    }
    m_pMenu->move(QCursor::pos());
    m_pMenu->show();
}

void CKXNumberServiceWebView::SLOT_CopyAction()
{
    triggerPageAction(QWebPage::Copy);
}

void CKXNumberServiceWebView::SLOT_CopyMsgAction()
{
    if (m_strMenuMsgId.isEmpty())
        return;
    // The clipboard gets the id under "myData" in every case, and text only when the signed-in
    // user's history yields the message.
    auto *mime = new QMimeData();
    mime->setData(QStringLiteral("myData"), m_strMenuMsgId.toLatin1());
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    CMessageHistoryManager *history = account ? account->getMessageHistoryManager() : nullptr;
    if (history) {
        std::unique_ptr<CMessageItem> item(history->getMessageHistoryItem(m_strMenuMsgId));
        if (item)
            mime->setText(CMessageItem::genClipboardText(item.get(), nullptr));
    }
    // The clipboard takes ownership of mime, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

QSize CKXNumberServiceWebView::GetImageMaxSize(QSize szImage) const
{
    const int limit = Scaled(300);
    const int w = szImage.width();
    const int h = szImage.height();
    // The longer side is cut to the limit and the other follows in proportion. With a limit of
    // 300, 600x400 becomes 300x200 and 400x600 becomes 200x300. Multiplying comes first because
    // limit / w alone would be 0 in integers.
    if (w > h && w > limit)
        return QSize(limit, h * limit / w);
    if (h >= w && h > limit)
        return QSize(w * limit / h, limit);
    return szImage;
}
