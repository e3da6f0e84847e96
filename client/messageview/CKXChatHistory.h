#pragma once

#include "controls/CKXAnimateTextEdit.h"
#include "messageview/CKXHistoryCommon.h"

#include <QMap>
#include <QSize>
#include <QString>
#include <QTextCharFormat>

class CMessageItem;

// The text message view: one conversation written straight into the document of a read-only
// text browser, runs as text with a character format (never as HTML, so names, bodies and file
// names stay text), pictures as image objects, the view's own "@KXLINK:" links as anchors.
// Drawn pictures, voice items and maps are replaced in place when their files arrive; a file
// offer is re-drawn when its file has been saved. The view of the whole-history pane and of the
// history windows. GUI thread.
class CKXChatHistory : public CKXAnimateTextEdit, public CKXHistoryCommon
{
    Q_OBJECT
public:
    CKXChatHistory(const QString &ownJid, bool mergeSameSender, bool autoDownload, bool showPrompts,
        QWidget *parent = nullptr);
    ~CKXChatHistory() override;

    // --- The drawing operations ---
    void InsertMessage(const QString &senderJid, const QString &timeText,
        QList<CMessageObj *> &objects, const QString &msgId, int unused5, const QString &text6,
        bool sendFailed, int jidType, const QString &scene, int atUnread, int atCount,
        CMessageItem *item, int p2pReadState, bool favourite) override;
    void InsertHistorySeparator() override;
    void SetVoiceItemState(bool success, const QString &linkArg, const QString &filePath,
        const QString &userId) override;
    void SetImageItemState(bool success, const QString &linkArg, const QString &filePath) override;
    void SetVoicePlaying(const QString &voiceId, bool playing) override;
    void OnMediaDownloaded(bool success, const QString &linkArg, const QString &filePath) override;
    bool IsAtBottom() override;
    void ScrollToBottom() override;
    void InsertSenderName(const QString &header, const QString &second,
        const QTextCharFormat &format, const QString &jid) override;
    void InsertText(
        const QString &text, const QTextCharFormat &format, const QString &cssClass) override;
    void InsertImage(const MessageRenderInfo &info, bool lineBreak) override;
    void RefreshMediaItem(const MessageRenderInfo &info) override;
    void InsertLink(const QString &text, const QString &address) override;
    void InsertUrlText(const QString &address) override;
    void CreatePromptToolbar() override;
    bool IsViewActive() override;

    // --- The pieces of a message ---
    void BeginMessageBlock();
    void InsertLineBreak();
    void InsertSendFailedMark();
    // The text form of one file of a message; redraw replaces the offer drawn for the key.
    void InsertFileItem(CMessageItem *item, const QString &msgId, const QString &taskId,
        const QString &name, bool redraw);

    // The natural sizes of the fitted pictures, by image name (for the windows and tests).
    const QMap<QString, QSize> &imageSizes() const { return m_mapImageSizes; }
    const QMap<QString, int> &playableVoices() const { return m_mapPlayableVoices; }
    // The menu as a right click at a point of the viewport would prepare it.
    void prepareContextMenu(const QPoint &pos);

signals:
    void JIDLinkIsClicked(QString &strJID);
    void VoiceControlTrigger(QString &strID, QString &strFilePath);
    void RecvFile(QString &strMsgID, bool bSaveAs);

public slots:
    void SLOT_ClearAction();
    void SLOT_linkClicked(const QUrl &link);
    void SLOT_CopyAction();
    void SLOT_SaveAsAction();
    void SLOT_AddIntoExpressionAction();
    void SLOT_SelectAllAction();
    void SLOT_SelectChanged();
    void SLOT_MapImageDownloaded(
        const QString &msgID, const QString &strFilePath, int nErrorCode, const QString &strUrl);
    void SLOT_LocateCertainMessage(QString &strMessageID);
    void SLOT_CheckScrollTimeout();
    void SLOT_PromptToolbarClose();
    void SLOT_MissToolbarTimeout();
    void SLOT_CheckActiveWindowTimeout();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The image format of a record: its source, its size (fitted first when asked) and its link.
    QTextImageFormat imageFormat(MessageRenderInfo &info, bool withResend);
    // A themed status picture of the chat window.
    static QString chatPicture(const char *name);
    QString expiredPicture() const;
    // Replaces the picture character at a position.
    void replaceAt(int position, const QTextImageFormat &format);
    // Draws the two open links of a saved file (its path joins the paths the links may open).
    void insertOpenLinks(QTextCursor &cursor, const QString &path, const QTextCharFormat &base);
    void insertNotice(const QString &senderJid, const QString &time, const QString &text,
        const QTextCharFormat &format);
    void noticeHeader(const QString &senderJid, const QString &time);
    void promptClosed(QObject *from);
    // Seconds since the view was made, on the core's clock.
    int secondsSinceCreated() const;

    QMap<QString, int> m_mapPlayableVoices;
    QMap<QString, QSize> m_mapImageSizes;
    QTextCharFormat m_fmtPeerName;
    QTextCharFormat m_fmtOwnName;
    QTextCharFormat m_fmtJidLink;
    QTextCharFormat m_fmtSeparator;
    QTextCharFormat m_fmtNotice;
    int m_nLastHeaderTime = 0;
    // When the view was made (the core clock's monotonic milliseconds).
    qint64 m_timeCreated = 0;
};
