#pragma once

#include "servicenumbers/CSNRecords.h"

#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTimer>
#include <QUrl>
#include <QWebElement>
#include <QWebView>

#include <functional>

class CKXWebStyle;
class CKxMenu;
class CMessageItem;
class CSNHisPushMsgResult;
class QAction;

// Where a bubble of a service-number message sits.
enum CONTENT_DIV_TYPE { DIV_TYPE_LEFT = 0, DIV_TYPE_CENTER = 1, DIV_TYPE_RIGHT = 2 };

// Opens an address in the in-program web page window: address, title, service number, share
// address, share range, article (null for none). The default is the page window
// (CSNUrlCefViewDialog).
using SNPageOpener
    = std::function<void(const QString &url, const QString &title, const CSNListItemInfo &info,
        const QString &shareUrl, int shareRange, const CSNPushMsgListItem *article)>;

// The WebKit view of one service-number conversation: live messages appended at the bottom,
// stored messages and pushed history prepended at the top. Every pushed field is HTML-encoded
// and the page runs no JavaScript and no plugins, so what a service number pushes stays data.
// The links of its cards carry 1-based positions in the two link lists, which only ResetPage
// empties (pages of the push history are added above the earlier ones). GUI thread.
class CKXNumberServiceWebView : public QWebView
{
    Q_OBJECT
public:
    explicit CKXNumberServiceWebView(QWidget *parent = nullptr);
    ~CKXNumberServiceWebView() override;

    // Live content at the bottom.
    void AppendReceivedMessage(CMessageItem *pMsgItem);
    void AppendTextReply(
        const QString &strPhoto, const QString &strText, CONTENT_DIV_TYPE nShowType);
    void AppendImageReply(
        const QString &strPhoto, const QString &strImage, CONTENT_DIV_TYPE nShowType);
    void AppendImageTextReply(const QString &strPhoto, QList<CSNPushMsgListItem> &SNPushMsgContent,
        CSNPushListItem *pPushInfo, CONTENT_DIV_TYPE nShowType);

    // Stored messages, in this order; AppendHistoryItems deletes every item.
    virtual void BeginBatch();
    void AppendHistoryItems(QList<CMessageItem *> items);
    virtual void EndBatch();

    void ResetPage();
    // One page of the push history, prepended.
    void AppendHistoryPage(const CSNHisPushMsgResult *pResult);
    virtual void RemoveLoadMore();
    void MarkTodoRead(const QString &strMsgId);

    // A clicked link of the page, for the service number of the conversation.
    void OnLinkClicked(const QUrl &url, CSNListItemInfo &snInfo);

    static QWebElement GetContentElement(QWebElement element);
    bool IsAtBottom() const;

    // Tests put recording fakes here; an empty opener restores the page window.
    static void SetPageOpener(SNPageOpener opener);

    QString m_strSNPhoto;
    QString m_strMyPhoto;

    const QStringList &JumpUrls() const { return m_listJumpUrl; }
    const QList<CSNPushMsgListItem> &PushMessages() const { return m_listPushMsg; }
    bool IsLoaded() const { return m_bLoaded; }
    CKxMenu *ContextMenu() const { return m_pMenu; }

signals:
    void Resized();

public:
    // The fragment builders.
    Q_INVOKABLE QSize GetImageMaxSize(QSize szImage) const;
    Q_INVOKABLE QString GetMessageHtml(CMessageItem *pMsgItem);
    Q_INVOKABLE QString GetTextMessageHtml(
        const QString &strPhoto, const QString &strText, CONTENT_DIV_TYPE nShowType);
    Q_INVOKABLE QString GetImageMessageHtml(
        const QString &strPhoto, const QString &strImage, CONTENT_DIV_TYPE nShowType);
    Q_INVOKABLE QString GetNumberServiceContentHtml(const QString &strPhoto,
        QList<CSNPushMsgListItem> &SNPushMsgContent, CSNPushListItem *pPushInfo,
        CONTENT_DIV_TYPE nShowType, CMessageItem *pMsgItem = nullptr);
    // The placeholders and query items of a jump address filled.
    Q_INVOKABLE QString ReplaceUrlParams(const QString &strJumpUrl) const;
    QString BuildTimeLine(const QDateTime &current, const QDateTime &previous) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void SLOT_CopyAction();
    void SLOT_CopyMsgAction();
    void SLOT_loadFinished(bool AOk);
    void onScrollAfterResize();
    void SLOT_contentsSizeChanged(const QSize &size);

private:
    QString GetTextSpanHtml(
        const QString &strText, const QTextCharFormat &format, const QString &strClass) const;
    QString GetImageTagHtml(const QString &strImage) const;
    QString GetPushArticlesHtml(
        const QList<CSNPushMsgListItem> &articles, const CSNPushListItem *pPushInfo);
    QString GetTodoContentHtml(const QList<CSNPushMsgListItem> &articles, CMessageItem *pMsgItem);
    QString WrapContent(
        const QString &strContent, const QString &strPhoto, CONTENT_DIV_TYPE nShowType) const;
    QString ArrowHtml() const;
    int Scaled(int base) const;
    void AppendLive(const QString &html);
    // A live reply with its time line.
    void AppendReply(const QString &html);
    void PrependInBody(const QString &html);
    void StartScroll();
    void OpenPage(const QString &url, const QString &title, const CSNListItemInfo &info,
        const QString &shareUrl, int shareRange, const CSNPushMsgListItem *article);

    QStringList m_listJumpUrl;
    QList<CSNPushMsgListItem> m_listPushMsg;
    CKxMenu *m_pMenu = nullptr;
    QAction *m_pCopyAction = nullptr;
    QAction *m_pCopyMsgAction = nullptr;
    QTextCharFormat m_fmtTimeLine;
    QTextCharFormat m_fmtMessage;
    QTextCharFormat m_fmtLoadMore;
    CKXWebStyle *m_pStyle = nullptr;
    QTimer m_timerScroll;
    bool m_bScrollPending = false;
    bool m_bLoaded = false;
    bool m_bScrollOnGrow = false;
    QString m_strBatchHtml;
    // Where the batch page's body ends; -1 outside a batch before the first load.
    int m_nBatchBodyAt = -1;
    QDateTime m_timeLastLine;
    QString m_strMenuMsgId;
};
