#pragma once

#include "messageview/CKXHistoryCommon.h"

#include <QSize>
#include <QTextCharFormat>
#include <QTimer>
#include <QWebElement>
#include <QWebView>

#include <functional>

class CKXWebStyle;
class CKXWebStyleManger;

// One conversation as one HTML page in a QtWebKit view: the message-view logic drawn as HTML.
// Pages of messages are written in one piece (the first page as the document, earlier pages
// prepended above the reader's place); everything else is appended inside the body; drawn
// messages are changed in place through their elements. The page runs no JavaScript and no
// plugins: every change comes from C++, and every outside text the view writes is escaped.
// GUI thread.
class CKXWebView : public QWebView, public CKXHistoryCommon
{
    Q_OBJECT
public:
    CKXWebView(const QString &ownJid, bool mergeSameSender, bool autoDownload, bool showPrompts,
        QWidget *parent = nullptr, bool messageActions = true);
    ~CKXWebView() override;

    // --- The drawing operations ---
    void InsertMessage(const QString &senderJid, const QString &timeText,
        QList<CMessageObj *> &objects, const QString &msgId, int unused5, const QString &text6,
        bool sendFailed, int jidType, const QString &scene, int atUnread, int atCount,
        CMessageItem *item, int p2pReadState, bool favourite) override;
    void CompleteMessageEnd(const QString &localId, bool success, const QString &serverId) override;
    void InsertHistorySeparator() override;
    void UpdateMediaItem(CIMMessageFileSentEvent *event) override;
    void SetVoiceItemState(bool success, const QString &linkArg, const QString &filePath,
        const QString &userId) override;
    void SetImageItemState(bool success, const QString &linkArg, const QString &filePath) override;
    void ShowImageSendFailed(
        bool success, const QString &localId, const QString &filePath) override;
    void ShowAudioSendFailed(
        bool success, const QString &localId, const QString &filePath) override;
    void SetVoicePlaying(const QString &voiceId, bool playing) override;
    void ShowMessageCanceled(CMessageItem *item) override;
    void SetReadFlag(const QString &msgId) override;
    void SetVoiceReadFlag(const QString &msgId) override;
    bool IsAtBottom() override;
    void ScrollToBottom() override;
    void InsertSenderName(const QString &header, const QString &second,
        const QTextCharFormat &format, const QString &jid) override;
    void InsertSystemNotice(const QString &first, const QString &second, const QString &notice,
        const QString &fourth) override;
    void InsertText(
        const QString &text, const QTextCharFormat &format, const QString &cssClass) override;
    void InsertImage(const MessageRenderInfo &info, bool lineBreak) override;
    void RefreshMediaItem(const MessageRenderInfo &info) override;
    void RemoveMediaLinks(const QString &elementId) override;
    void InsertLink(const QString &text, const QString &address) override;
    void InsertUrlText(const QString &address) override;
    void CreatePromptToolbar() override;
    bool IsViewActive() override;
    void ShowLoadMore() override;
    void RemoveLoadMore() override;
    void ShowOpenMoreHistory() override;
    void BeginRender() override;
    void EndRender() override;

    // --- What the windows call ---
    void InsertAnnouncementCard(const QString &jid, const QString &timeText, const QString &text,
        const QString &msgId, int unreadCount);
    void UpdatePageStyle();
    void UpdateFileMessage(const QString &msgId);
    void RemoveMessage(const QString &msgId);
    void ReloadMessages();
    bool ExportToHtml(const QString &filePath, const QString &jid, int jidType);
    bool ExportToText(const QString &filePath, const QString &jid, int jidType);
    void UpdateReadConfirm(const QString &msgId, int readCount, int mentionedCount);
    void UpdateFileState(const QString &msgId, int percent, bool sending);
    void ShowFileProgress(const QString &msgId);
    void UpdateHeadPhoto(const QString &jid);
    void UpdateUserName(const QString &jid);
    QWebElement FindFileCard(const QString &msgId) const;
    QWebElement FindFileStateText(const QString &msgId) const;

    // The writer of the web archive an HTML export hands its document to (target path, HTML);
    // positive on success. Nothing writes archives until the history export installs it.
    using MhtWriter = std::function<int(const QString &target, const QString &html)>;
    static void setMhtWriter(MhtWriter writer);

    // The export's document head, as one piece.
    static QString exportHeader();

    bool isPageLoaded() const { return m_bPageLoaded; }
    // The base address of every page.
    static QUrl pageBase();
    // The selector value of an id: quotes and backslashes escaped.
    static QString selectorValue(const QString &id);

    bool m_bOwnPhoneMode = false;

signals:
    void JIDLinkIsClicked(QString &strJID);
    void VoiceControlTrigger(QString &strID, QString &strFilePath);
    void ViewHistory(QString &strLastMsgID);
    void RecvFile(QString &strMsgID, bool bSaveAs);
    void CancelMessage(QString strMsgID);
    void DeleteMessage(QString strMsgID);
    void CopyMessage(QString strMsgID);
    void ResendMessage(QString strMsgID);
    void ReplyMessage(QString strMsgID);
    void AddFavorite(QString strMsgID);
    void Resized();
    void actionChat(QString strJID);
    void actionAddFriend(QString strJID);
    void actionAtMember(QString strJID);
    void actionMemberInfo(QString strJID);

public slots:
    void SLOT_ClearAction();
    void SLOT_linkClicked(QUrl link);
    void SLOT_loadFinished(bool AOk);
    void SLOT_CopyAction();
    void SLOT_CopyMsgAction();
    void SLOT_CancelAction();
    void SLOT_ReplyAction();
    void SLOT_AddFavoriteAction();
    void SLOT_SaveAsAction();
    void SLOT_AddIntoExpressionAction();
    void SLOT_DeleteAction();
    void SLOT_SelectAllAction();
    void SLOT_SelectChanged();
    void SLOT_MapImageDownloaded(
        const QString &msgID, const QString &strFilePath, int nErrorCode, const QString &strUrl);
    void onScrollAfterResize();
    void SLOT_LocateCertainMessage(QString &strMessageID);
    void SLOT_CheckScrollTimeout();
    void SLOT_PromptToolbarClose();
    void SLOT_MissToolbarTimeout();
    void SLOT_CheckActiveWindowTimeout();
    void SLOT_contentsSizeChanged(const QSize &size);
    void SLOT_actionAddFriend();
    void SLOT_actionAtMember();
    void SLOT_actionInformation();
    void SLOT_actionChat();

public:
    Q_INVOKABLE int GetImageDisplayRatio(QSize szImage);
    Q_INVOKABLE QSize GetImageMaxSize(QSize szImage);
    Q_INVOKABLE void SLOT_OnResendMessage();
    Q_INVOKABLE QString getVoiceImagePath(bool bPath, bool bPlay, bool bHighlight);

    // The menu as it would open at a point of the view (for the view and its tests).
    void prepareContextMenu(const QPoint &pos);
    QString contextMessageId() const { return m_strContextMsgId; }
    QString contextHeadJid() const { return m_strContextHeadJid; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Content placed by the append rule: into the batch, or inside the body.
    void placeBlock(const QString &html);
    void appendToBody(const QString &html);
    QWebElement body() const;
    QWebElement first(const QString &selector) const;
    QWebElementCollection all(const QString &selector) const;
    QString qrc(const QString &prefix, const QString &name) const;
    QString expiredPicture() const;
    // The failure link after a failed upload's picture.
    void showSendFailed(
        const QString &localId, const QString &name, const char *action, const char *suffix);
    void drawTaskNotice(const QString &senderJid, const QString &title, const QString &url);
    void createMenus();
    void loadMore();
    void promptClosed(QObject *bar);

    QTextCharFormat m_fmtGrey;
    QTextCharFormat m_fmtGreen;
    QTextCharFormat m_fmtBlack;
    QTextCharFormat m_fmtSeparator;
    QTextCharFormat m_fmtLink;
    QTextCharFormat m_fmtMoreLink;
    QTextCharFormat m_fmtMoreText;
    CKXWebStyleManger *m_pStyleManager = nullptr;
    CKXWebStyle *m_pStyle = nullptr;
    QTimer m_timerScroll;
    bool m_bScrollAfterLoad = false;
    QString m_strContent;
    bool m_bPageLoaded = false;
    bool m_bPageSet = false;
    QString m_strLastTime;
    QString m_strBatchLastTime;
    bool m_bRestoreScroll = false;
    QSize m_sizeBeforeRender { -1, -1 };
    int m_nScrollBeforeRender = 0;
    QString m_strBatch;
    // Live content that arrived before the first page had loaded, written once it has.
    QString m_strHeldContent;
    mutable QWebElement m_body;
    int m_nWheelCount = 0;
    int m_nImageCounter = 0;
    int m_nShareCounter = 0;
    bool m_bExportMode = false;
    bool m_bMessageActions = true;
    QAction *m_pActChat = nullptr;
    QAction *m_pActAddFriend = nullptr;
    QAction *m_pActInformation = nullptr;
    QAction *m_pActAtMember = nullptr;
    QString m_strContextMsgId;
    QString m_strContextHeadJid;
};
