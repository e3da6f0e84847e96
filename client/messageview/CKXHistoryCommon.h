#pragma once

#include "input/IKXEmotionParseSuccess.h"
#include "runtime/CIMEventHandler.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTimer>
#include <QUrl>

#include <functional>

class CIMMessageFileSentEvent;
class CKXPromptToolbar;
class CKxMenu;
class CMessageItem;
class CMessageObj;
class QAction;
class QWidget;

// One click on a link of a view and what it asks of the view (HandleLinkClick fills it).
struct LinkClickInfo
{
    QUrl url;
    QString strJID;
    QString strVoiceID;
    bool bLoadMore = false;
    bool bViewHistory = false;
    QString strSaveFileMsgID;
    QString strSaveAsFileMsgID;
};

// One picture-like item of a message handed to InsertImage and RefreshMediaItem.
struct MessageRenderInfo
{
    QString strSource;
    int nWidth = 0;
    int nHeight = 0;
    bool bViewLink = false;
    QString strItemId;
    bool bFitSize = false;
    QString strViewArg;
    QString strPositionArg;
    QString strVoiceArg;
    QString strReloadImageArg;
    QString strReloadAudioArg;
    QString strReloadPositionArg;
    QString strResendImageArg;
    QString strResendAudioArg;
    int nVerticalAlign = 0;
    int nDocPosition = 0;
    QString strClass;
};

// A drawn file offer of the text view: its key (message id, "|", task id) and its document
// range, from its first character to the character after it.
struct FileItemRange
{
    QString strKey;
    int nStart = 0;
    int nEnd = 0;
};

// The logic every message view shares, whatever draws the messages: the messages of one
// conversation waiting to be shown, shown twenty at a time; one stored message turned into a
// call of the drawing operation; the downloads of its files; the three prompt bars; read
// notices; the server's ids replacing the local ones; the private link commands. It draws
// nothing itself: a view implements the virtual operations. GUI thread.
class CKXHistoryCommon : public IKXEmotionParseSuccess, public CIMEventHandler
{
public:
    CKXHistoryCommon(
        const QString &ownJid, bool mergeSameSender, bool autoDownload, bool showPrompts);
    ~CKXHistoryCommon() override;
    CKXHistoryCommon(const CKXHistoryCommon &) = delete;
    CKXHistoryCommon &operator=(const CKXHistoryCommon &) = delete;

    // --- The virtual operations a view implements (slot order) ---
    void OnParseText(const QString &text) override;
    void OnParseEmotion(const QString &code) override;
    void OnParseUrl(const QString &url) override;
    virtual void LoadMessages(const QString &jid, int jidType);
    virtual void InsertMessage(const QString &senderJid, const QString &timeText,
        QList<CMessageObj *> &objects, const QString &msgId, int unused5, const QString &text6,
        bool sendFailed, int jidType, const QString &scene, int atUnread, int atCount,
        CMessageItem *item, int p2pReadState, bool favourite);
    virtual void CompleteMessageEnd(const QString &localId, bool success, const QString &serverId);
    virtual void InsertHistorySeparator() { }
    virtual void UpdateMediaItem(CIMMessageFileSentEvent *event);
    virtual void SetVoiceItemState(
        bool success, const QString &linkArg, const QString &filePath, const QString &userId);
    virtual void SetImageItemState(bool success, const QString &linkArg, const QString &filePath);
    virtual void ShowImageSendFailed(bool success, const QString &localId, const QString &filePath);
    virtual void ShowAudioSendFailed(bool success, const QString &localId, const QString &filePath);
    virtual void SetVoicePlaying(const QString &voiceId, bool playing);
    virtual void ShowMessageCanceled(CMessageItem *item);
    virtual void SetReadFlag(const QString &msgId);
    virtual void OnMediaDownloaded(bool success, const QString &linkArg, const QString &filePath);
    virtual void ClearPendingList();
    virtual void SetVoiceReadFlag(const QString &msgId);
    virtual bool IsAtBottom() { return false; }
    virtual void ScrollToBottom() { }
    virtual void InsertSenderName(const QString &header, const QString &second,
        const QTextCharFormat &format, const QString &jid);
    virtual void InsertSystemNotice(
        const QString &first, const QString &second, const QString &notice, const QString &fourth);
    virtual void InsertText(
        const QString &text, const QTextCharFormat &format, const QString &cssClass);
    virtual void InsertImage(const MessageRenderInfo &info, bool lineBreak);
    virtual void RefreshMediaItem(const MessageRenderInfo &info);
    virtual void RemoveMediaLinks(const QString &elementId);
    virtual void InsertLink(const QString &text, const QString &address);
    virtual void InsertUrlText(const QString &address);
    virtual void CreatePromptToolbar() { }
    virtual bool IsViewActive() { return false; }
    virtual void ShowLoadMore() { }
    virtual void RemoveLoadMore() { }
    virtual void ShowOpenMoreHistory() { }
    virtual void BeginRender() { }
    virtual void EndRender() { }

    // Events 703 and 710.
    void HandleEvent(CIMEvent *event) override;

    // --- What other windows call ---
    void AppendMessage(CMessageItem *item, bool showNewMessagePrompt);
    void SetGroupChat(bool group) { m_bGroupChat = group; }
    void SetImageClickable(bool clickable) { m_bImageClickable = clickable; }
    void SendReadNotices();
    void SetPromptsEnabled(bool enabled);
    void HandleLinkClick(LinkClickInfo &info);

    // --- What the views call ---
    void ShowNextPage();
    void InsertRichText(const QString &text, const QTextCharFormat &format);
    void AddImageToList(const QString &linkArg, bool append);
    void ClearItemMaps();
    void AddContextImageToExpressions();
    void SaveContextImageAs(QWidget *parent);
    // The save-as of a picture file: a GIF copied, anything else written in the chosen format.
    static void savePictureAs(QWidget *parent, const QString &path);
    static QString GetAtMeTipText(CMessageItem *item);
    void OnScrollCheck();
    void OnTipHideTimeout();
    void OnActiveCheckTimeout();

    // A file card the view drew: only such a path is opened or shown by a file link.
    void RememberDrawnFile(const QString &path);
    bool IsDrawnFile(const QString &path) const;

    // Replaces the image viewer the viewimage link opens (the list and the item); null
    // returns to CKXImageViewer. For tests.
    using ImageViewerOpener = std::function<void(const QStringList &list, const QString &item)>;
    static void setImageViewerOpener(ImageViewerOpener opener);
    // Where "add to expressions" hands a picture: the emotion picker's custom expressions
    // unless replaced (tests); an empty function drops it with a log line.
    using ExpressionAdder = std::function<void(const QString &path)>;
    static void setExpressionAdder(ExpressionAdder adder);
    static void addToExpressions(const QString &path);

    // A web address a link may open: http and https only, a bare "www." piece as http; empty
    // for anything else (other schemes, shared folders, local files).
    static QString webAddressToOpen(const QString &text);
    // The navigation page of a location as the settings give it, its values percent-encoded.
    static QString locationNavigationUrl(
        double latitude, double longitude, const QString &description);

    // --- State (the views read and write it) ---
    QStringList m_listP2pReadIds;
    QStringList m_listGroupReadIds;
    QStringList m_listAtReadIds;
    QStringList m_listAtReadSenders;
    QStringList m_listImages;
    QStringList m_listBatchImages;
    QString m_strSessionJid;
    CKxMenu *m_pContextMenu = nullptr;
    CKxMenu *m_pHeadMenu = nullptr;
    QAction *m_pActCopy = nullptr;
    QAction *m_pActCopyMessage = nullptr;
    QAction *m_pActCancel = nullptr;
    QAction *m_pActReply = nullptr;
    QAction *m_pActSaveAs = nullptr;
    QAction *m_pActAddExpression = nullptr;
    QAction *m_pActSelectAll = nullptr;
    QAction *m_pActClear = nullptr;
    QAction *m_pActAddFavorite = nullptr;
    QAction *m_pActDelete = nullptr;
    CKxMenu *m_pResendMenu = nullptr;
    QAction *m_pActResend = nullptr;
    QString m_strContextImage;
    QString m_strContextImagePath;
    QString m_strOwnJid;
    QString m_strOwnUserId;
    bool m_bMergeSameSender = false;
    bool m_bAutoDownload = false;
    bool m_bShowPrompts = false;
    bool m_bGroupChat = false;
    bool m_bImageClickable = true;
    int m_nTimeGap = 60;
    QString m_strLastSender;
    QTextCharFormat m_fmtCurrent;
    QString m_strImagesDir;
    QString m_strPositionDir;
    QString m_strVoiceDir;
    CKXPromptToolbar *m_pAtMePrompt = nullptr;
    CKXPromptToolbar *m_pNewMsgPrompt = nullptr;
    CKXPromptToolbar *m_pUnreadTip = nullptr;
    bool m_bOwnSide = false;
    bool m_bGroupSession = false;
    QMap<int, QString> m_mapImageItems;
    QMap<QString, int> m_mapVoiceItems;
    QMap<QString, int> m_mapLocationItems;
    QList<FileItemRange *> m_listPendingIds;
    int m_nNextLinkIndex = 1;
    QMap<int, QString> m_mapLinkUrls;
    QTimer m_timerScrollCheck;
    bool m_bCountingUnread = false;
    int m_nUnreadTipCount = 0;
    QString m_strFirstUnreadId;
    QTimer m_timerTipHide;
    QTimer m_timerActiveCheck;
    bool m_bHasMore = false;
    bool m_bRenderingPage = false;
    bool m_bSeparatorShown = false;
    int m_nUnreadToShow = 0;
    QList<CMessageItem *> m_listPending;
    QString m_strOldestMsgId;
    bool m_bHtmlView = false;
    QString m_strResendMsgId;
    int m_nJidType = 0;

protected:
    static ImageViewerOpener &imageViewerOpener();
    // Opens the image viewer on an item of m_listImages (the test opener when one is set).
    void openImageViewer(const QString &item);
    static ExpressionAdder &expressionAdder();

private:
    // Shows the unread tip with the count (the tip itself decides nothing).
    void showUnreadTip(const QString &jid);
    void openFileLink(const QString &argument);
    void locateFileLink(const QString &argument);
    void openBrowserLink(const QString &argument);
    void reloadLink(const QString &argument, int objectType);
    void reloadPositionLink(const QString &msgId);

    QSet<QString> m_setDrawnFiles;
};
