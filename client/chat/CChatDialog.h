#pragma once

#include "chat/IChatTabOwner.h"
#include "fileshare/IKXFileTransmitHost.h"
#include "foundation/CKxGeneralDialog.h"
#include "input/IKXEmotionToolbar.h"
#include "mainwindow/IMainWindowFactory.h"
#include "runtime/CIMEventHandler.h"

#include <QList>
#include <QMediaPlayer>
#include <QPointer>
#include <QString>
#include <QStringList>

class CIMEvent;
class CKXRemoteHelp;
class CKxAmrPlayer;
class CKxAudioRecorder;
class CIMPhoneAreaGotEvent;
class CKXAllHistory;
class CKXAnnounce;
class CKXMemberList;
class CKXChatEdit;
class CKXChatMainTab;
class CKXChatTab;
class CKXEmotionToolbar;
class CKXFileShare;
class CKXFileTransmit;
class CKXLinkLabel;
class CKXTextToolbar;
class CKXWebView;
class CKxHeadPhoto;
class CKxLabel;
class CKxMenu;
class CKxPushButton;
class CKxPushButtonEx;
class CKxSignEdit;
class CKxTextEdit;
class CMainDialog;
class CMessageItem;
class CUIPushButton;
class CUserOnlineStatus;
class QAction;
class QFrame;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QPropertyAnimation;
class QVBoxLayout;
class QWidget;

// The window of one conversation: a person (chat type 0), a team (1) or a discussion (2). It
// shows the conversation in the message view, takes new messages in the chat edit, sends them
// through the message sender and follows the core's events of its conversation. The main window
// owns it (no Qt parent), hands it new messages and deletes it some time after it closed; the
// combined window may host it as a page. GUI thread.
class CChatDialog : public CKxGeneralDialog,
                    public IKXEmotionToolbar,
                    public CIMEventHandler,
                    public IChatWindow,
                    public IChatTabOwner,
                    public IKXFileTransmitHost
{
    Q_OBJECT

public:
    // mainDialog: the owner, not owned; jid: the session JID; ownId: the signed-in user.
    CChatDialog(CMainDialog *mainDialog, int chatType, const QString &jid, const QString &ownId,
        QWidget *parent = nullptr);
    ~CChatDialog() override;

    // The kind of conversation handed to the sender and the transfer list: "p2p" ("p2p_mobile"
    // with the user's own id), "team_g", "team_d"; empty for an unknown chat type.
    QString GetSessionType() const;
    // The JID type of the chat type: 1 person, 2 group, 3 discussion, 100 other.
    int jidType() const;
    // Whether a message item belongs to this conversation; a null item does.
    bool IsSessionMessage(CMessageItem *item) const;

    // IChatWindow.
    QWidget *widget() override { return this; }
    int chatType() const override { return m_nChatType; }
    void CheckNewMessage() override;
    void SendReadNotices() override;
    void ShowHeadPhoto(bool show) override;
    void checkOnlineFileMsg(CMessageItem *item) override;
    void ShowInputtingTip(const QString &inputter, bool inputting) override;
    // Presence news of the main window: the member list queues the changed user.
    void OnGroupMemberRemoved(const QString &userId, const QString &groupId, int code) override;
    void OnDiscussionMemberRemoved(const QString &userId, int code) override;
    void SendFile() override { SLOT_SendFileBtnClick(); }

    // The window's own operations, in this order.
    virtual bool OnOfflineFileReceived(
        const QString &msgId, const QString &filePath, const QString &taskId);
    virtual bool OnOnlineFileReceived(
        const QString &msgId, const QString &filePath, const QString &taskId, CMessageItem *item);
    void OnNewMessage(CMessageItem *item) override;
    virtual void ReservedSlot91() { }
    void OnMessageSendFailed(const QString &localId) override;
    void ShakeWindow() override;

    // When the JID equals the session JID exactly, closes without asking anything.
    void CloseIfJid(const QString &jid);
    // The combined window takes the window as a page, or gives it back.
    void attachToCombineDialog(CKxGeneralDialog *combined);
    void detachFromCombineDialog(CKxGeneralDialog *combined);
    // The extra width over the base panel that a set of side panels needs (1 base panel,
    // 2 transfers, 4 history, 8 remote help).
    int sidePanelWidth(int panels) const;
    // Whether the side tab strip may close a tab (asks about running transfers).
    bool CanCloseTab(int tabId) override;
    void UpdateFileMessage(const QString &msgId) override;
    // An online-file offer of any incoming message, window or not, for the transfer manager to
    // find when the user accepts it; false for any other message.
    static bool CacheOnlineFileTask(CMessageItem *item);
    // The close checks: true when the window closed. askUnsent: ask about unsent text.
    bool ConfirmClose(bool askUnsent);

    // Title, profile and presence.
    void RefreshTitle(bool fetch);
    void UpdatePresence(const QList<CUserOnlineStatus> &statuses);
    void OnUserInfoChanged(const QString &userId);
    void UpdatePhoneArea(CIMPhoneAreaGotEvent *event);
    void ApplyTitleStyles();
    void RetranslateTips();

    // The send shortcut menu's check marks, from the user's setting.
    void UpdateSendShortcutChecks();

    // The skin: the painted frame in the skin's background colour.
    void UpdateSkinColors() override;
    void OnSkinChanged() override;

    // IKXEmotionToolbar.
    void InsertEmotion(const QString &url) override;
    void InsertExpression(const QString &url) override;
    void SetEmotionButtonChecked(bool checked) override;

    // CIMEventHandler.
    void HandleEvent(CIMEvent *event) override;

    // What the tests read.
    const QString &jid() const { return m_strJid; }
    const QString &ownId() const { return m_strOwnId; }
    bool isOutUser() const { return m_bOutUser; }
    bool canClose() const { return m_bCanClose; }
    bool peerPcOnline() const { return m_bPeerPcOnline; }
    bool peerMobileOnline() const { return m_bPeerMobileOnline; }
    CKxGeneralDialog *combineDialog() const { return m_pCombineDialog; }
    CKXWebView *view() const { return m_pView; }
    CKXChatEdit *edit() const { return m_pEdit; }
    CKxHeadPhoto *headPhoto() const { return m_pHeadPhoto; }
    QLabel *statusLabel() const { return m_pStatusLabel; }
    CKxLabel *nameLabel() const { return m_pNameLabel; }
    CKxLabel *presenceLabel() const { return m_pPresenceLabel; }
    CKxLabel *signLabel() const { return m_pSignLabel; }
    CKxLabel *inputtingLabel() const { return m_pInputtingLabel; }
    CKXLinkLabel *orgLink() const { return m_pOrgLink; }
    CKxSignEdit *subjectEdit() const { return m_pSubjectEdit; }
    QFrame *toolbarFrame() const { return m_pToolbarFrame; }
    QFrame *toolbarLine() const { return m_pToolbarLine; }
    QFrame *infoPanel() const { return m_pInfoPanel; }
    CKxHeadPhoto *infoHeadPhoto() const { return m_pInfoHeadPhoto; }
    CKxPushButtonEx *remoteHelpButton() const { return m_pRemoteHelpBtn; }
    CKxPushButtonEx *newDiscussionButton() const { return m_pNewDiscussionBtn; }
    CKxPushButtonEx *mailButton() const { return m_pMailBtn; }
    CKxPushButtonEx *sendFileButton() const { return m_pSendFileBtn; }
    CKxPushButtonEx *inviteDiscussButton() const { return m_pInviteDiscussBtn; }
    CKxPushButtonEx *exitDiscussButton() const { return m_pExitDiscussBtn; }
    CKxPushButtonEx *expressionButton() const { return m_pExpressionBtn; }
    CKxPushButtonEx *imageButton() const { return m_pImageBtn; }
    CKxPushButtonEx *vibrationButton() const { return m_pVibrationBtn; }
    CKxPushButtonEx *voiceMsgButton() const { return m_pVoiceMsgBtn; }
    CKxPushButtonEx *captureButton() const { return m_pCaptureBtn; }
    CKxPushButton *captureMenuButton() const { return m_pCaptureMenuBtn; }
    CKxPushButtonEx *historyButton() const { return m_pHistoryBtn; }
    CKxPushButton *stretchButton() const { return m_pStretchBtn; }
    CUIPushButton *closeButton() const { return m_pCloseBtn; }
    CUIPushButton *sendButton() const { return m_pSendBtn; }
    CUIPushButton *sendMenuButton() const { return m_pSendMenuBtn; }
    CKxMenu *sendMenu() const { return m_pSendMenu; }
    QAction *enterAction() const { return m_pEnterAction; }
    QAction *ctrlEnterAction() const { return m_pCtrlEnterAction; }
    CKxMenu *captureMenu() const { return m_pCaptureMenu; }
    QAction *captureAction() const { return m_pCaptureAction; }
    QAction *captureHideAction() const { return m_pCaptureHideAction; }
    QAction *closeAction() const { return m_pCloseAction; }
    QAction *escAction() const { return m_pEscAction; }
    CKxMenu *quickReplyMenu() const { return m_pQuickReplyMenu; }
    const QString &imagePath() const { return m_strImagePath; }
    const QString &voicePath() const { return m_strVoicePath; }
    CKxTextEdit *mobileText() const { return m_pMobileText; }
    QWidget *mobileRow() const { return m_pMobileRow; }

    // Side area, tab strips and group commands.
    // Widens or narrows the window (or its combined window) for a side panel that opens
    // (showing) or closes; the panel bits are those of sidePanelWidth.
    void AdjustWidthForPanels(int panel, bool showing);
    void UpdateStretchButton();
    // The user's rights in the group: the settings menu, the invite button, the shared-files
    // tab and the announcement's edit button. Only a group window does anything.
    void CreateGroupMenu();
    // Tells the other members about a new bulletin and shows it in the conversation.
    void SendBulletinNotice(const QString &groupId, const QString &content);
    int sidePanels() const { return m_nSidePanels; }
    bool sideHidden() const { return m_bSideHidden; }
    QFrame *sideLine() const { return m_pSideLine; }
    CKXAnnounce *announce() const { return m_pAnnounce; }
    CKXMemberList *memberList() const { return m_pMemberList; }
    CKXChatTab *chatTab() const { return m_pChatTab; }
    CKXFileTransmit *fileTransmit() const { return m_pFileTransmit; }
    CKXAllHistory *allHistory() const { return m_pAllHistory; }
    CKXChatMainTab *mainTab() const { return m_pMainTab; }
    CKXFileShare *fileShare() const { return m_pFileShare; }
    CKxMenu *groupMenu() const { return m_pGroupMenu; }
    CKxPushButtonEx *groupSettingButton() const { return m_pGroupSettingBtn; }
    CKxPushButton *settingMenuButton() const { return m_pSettingMenuBtn; }
    CKxPushButtonEx *inviteMemberButton() const { return m_pInviteMemberBtn; }
    bool fileShareLoaded() const { return m_bFileShareLoaded; }
    // Side area, tab strips and group commands end

    // File transfers.
    // online: peer to peer while the peer is connected; choose: the files from the open dialog.
    void SendFiles(bool online, bool choose, const QStringList &files);
    // File transfers end

signals:
    // After the user sent a message from the input.
    void MessageSended(const QString &strRemoteJID);
    // The combined window listens; the chat window itself never emits it.
    void sigResizeDialog(int changeWidth);

public slots:
    // Closing.
    void SLOT_CloseBtnClick();
    void SLOT_EscClicked();
    void SLOT_TextToolbarShowEvent(bool shown);
    void slot_timerCheckButton();
    void SLOT_ExpressionBtnClick();
    void slot_timerUpdateExpressionButton();

    // Sending.
    void SLOT_SendBtnClick();
    void SLOT_SendMenuBtnClick();
    void SLOT_EnterSendMenuAction();
    void SLOT_CtrlEnterSendMenuAction();
    void SLOT_EasyReplyMenuClicked();
    void SLOT_CancelMessage(const QString &msgId);
    void SLOT_OnResendMessage(const QString &msgId);
    void SLOT_DeleteMessage(const QString &msgId);
    void SLOT_AddFavoriteMessage(const QString &msgId);
    void SLOT_ReplyMessage(const QString &msgId);
    void SLOT_AtMember(const QString &userId, const QString &userName);
    void SLOT_actionAtMember(const QString &jid);
    void SLOT_RoamingMsgGot();
    void Slot_EditContentChanged();

    // Pictures, screenshots and drops.
    void SLOT_ImageBtnClick();
    void SLOT_ScreenCaptureBtnClick();
    void SLOT_ScreenCaptureMenuBtnClick();
    void SLOT_DialogScreenCaptureHideAction();

    // Title, profile and people.
    void SLOT_InformationHeadPhotoClicked();
    void Slot_anchorClicked(const QString &text);
    void slot_emailButton();
    void SLOT_GroupEmailBtnClick();
    void SLOT_JIDLinkIsClicked(QString &jid);
    void SLOT_actionChat(const QString &jid);
    void SLOT_actionAddFriend(const QString &jid);
    void SLOT_actionMemberInfo(const QString &jid);

    // Side area (the stretch button's place; the stored window size).
    void SLOT_WebViewResized();
    void SLOT_ParentResizeEnd();

    // Later features the buttons lead to (file transfers).
    void SLOT_SendFileBtnClick();

    // Side area, tab strips and group commands.
    void SLOT_RefreshBulletin();
    void SLOT_StretchBtnClick();
    void SLOT_HistoryBtnClick();
    void SLOT_ViewHistory(QString &lastMsgId);
    void SLOT_HistoryMoreBtnClick();
    void SLOT_NoChatTabIsShow();
    void SLOT_ChatTabIsClose(int key);
    void SLOT_Closem_pChatTab();
    void SLOT_SettingMenuClicked();
    void SLOT_GroupSettingBtnClick();
    void SLOT_BrowserGroupSettingMenuClick();
    void SLOT_ModifyGroupSettingMenuClick();
    void SLOT_GroupSettingDismissClick();
    void SLOT_GroupSettingExitClick();
    void SLOT_GroupSettingMemberClick();
    void SLOT_MainTabChanged(int key);
    void SLOT_MainTabClicked(int key);
    void SLOT_CreateCommunicationBtnClick();
    void SLOT_InviteDiscussBtnClick();
    void SLOT_ExitDiscussBtnClick();
    // Side area, tab strips and group commands end

    // File transfers.
    void SLOT_SendOfflineFile();
    void Slot_OnFileSended(const QStringList &files);
    void SLOT_RecvFile(const QString &msgId, bool saveAs);
    void SLOT_AllFileTaskIsDone();
    // File transfers end

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

    // The button factories (each returns a new button without parent).
    CKxPushButtonEx *CreateTitleButton(const QString &normal, const QString &pressed,
        const QString &hover, const QString &toolTip, bool small);
    CKxPushButton *CreateMenuArrowButton(const QString &normal, const QString &pressed,
        const QString &hover, const QString &toolTip, bool small, bool checkable);
    CKxPushButtonEx *CreateToolButton(const QString &normal, const QString &pressed,
        const QString &hover, const QString &toolTip, bool small, bool checkable);

private:
    // Construction.
    QHBoxLayout *buildTitleRow();
    void buildTitleButtons();
    QWidget *buildConversationColumn();
    QHBoxLayout *buildToolbarRow();
    QFrame *buildSendBar();
    void buildMenus();
    void buildPersonCard();
    void connectView();
    // A close question (an IDS key) through the question box: true for Yes.
    bool ask(const char *textKey);
    // The text rows of the person card: value in, hidden when empty.
    void setCardRow(CKxTextEdit *text, QWidget *hide, QWidget *hideAlso, const QString &value);
    void fitCardText(CKxTextEdit *text, const QString &value);

    // Side area, tab strips and group commands.
    // The person card or the group or discussion panel, then the side tab strip, into the main
    // row; the stretch and history buttons' connections.
    void buildSidePanels(QHBoxLayout *mainRow);
    void buildGroupPanel();
    void buildSideTabs(QHBoxLayout *mainRow);
    // Early: the group's main tab bar and its signals.
    void createMainTab();
    // The group's content layout: the main tab bar whose first page holds the main row.
    QVBoxLayout *buildGroupMainTab(QHBoxLayout *mainRow);
    // Dismiss (true) or leave the group after the online check and the question.
    void askAndLeaveGroup(bool dismiss);
    CKXAnnounce *m_pAnnounce = nullptr;
    CKXMemberList *m_pMemberList = nullptr;
    CKxPushButtonEx *m_pGroupSettingBtn = nullptr;
    CKxPushButton *m_pSettingMenuBtn = nullptr;
    CKxPushButtonEx *m_pInviteMemberBtn = nullptr;
    // Side area, tab strips and group commands end

    // Sending and pictures
    // The picture folder with '/' separators.
    QString imageFolder() const;
    // The main window's online check (which warns by itself); online without a main window.
    bool sendingOnline();
    // A tip at the input's top-left corner.
    void showInputTip(const QString &text);
    // A box titled as every box of the window, with OK.
    void showChatBox(const char *textKey);
    // Draws a message the user just sent, before the server answered; the objects stay the
    // caller's.
    void drawSentMessage(const QList<class CMessageObj *> &objects, const QString &localId,
        const QStringList &mentions);
    // The send shortcut: "Enter" or "Ctrl+Enter".
    QString sendShortcut() const;
    void setSendShortcut(const QString &shortcut);
    // The local file a dropped message-view picture or file stands for goes into the input.
    void dropFromView(QDropEvent *event);
    void dropFromElsewhere(QDropEvent *event);
    // Sending and pictures end

    // File transfers.
    void connectFileTransfers();
    // Whether the window has its transfers list (the page of side tab 0); a group has none.
    bool ensureTransfersPage();
    void showTransfersTab(bool download);
    // The file right and no outside user, else the forbidden box.
    bool mayTransferFiles();
    // Dropped files by chat type: transfers, or the group's shared files.
    void dropFiles(const QStringList &files);
    // File transfers end

    // The conversation.
    QString m_strJid;
    QString m_strOwnId;
    CMainDialog *m_pMainDialog = nullptr;
    int m_nChatType = 0;
    bool m_bOutUser = false;
    bool m_bCanClose = true;
    bool m_bCloseWithoutAsking = false;
    // A closeEvent that ConfirmClose itself started.
    bool m_bClosingConfirmed = false;
    CKxGeneralDialog *m_pCombineDialog = nullptr;
    QList<QMetaObject::Connection> m_combineConnections;
    bool m_bSideHidden = false;
    int m_nSidePanels = 1;
    bool m_bPeerPcOnline = true;
    bool m_bPeerMobileOnline = false;
    int m_nPendingVibrate = 0;
    bool m_bTextToolbarShown = false;
    bool m_bEmotionPickerShown = false;
    bool m_bFileShareLoaded = false;
    CKxMenu *m_pGroupMenu = nullptr;
    CKxMenu *m_pRemoteMenu = nullptr;
    CKxMenu *m_pQuickReplyMenu = nullptr;
    QList<QAction *> m_lstQuickReplyActions;
    QString m_strPlayingVoiceId;
    QPropertyAnimation *m_pShakeAnimation = nullptr;
    QString m_strImagePath;
    QString m_strVoicePath;

    // The title row.
    QHBoxLayout *m_pTitleLayout = nullptr;
    CKxHeadPhoto *m_pHeadPhoto = nullptr;
    QLabel *m_pStatusLabel = nullptr;
    CKxLabel *m_pNameLabel = nullptr;
    CKxLabel *m_pPresenceLabel = nullptr;
    CKxLabel *m_pSignLabel = nullptr;
    CKxLabel *m_pInputtingLabel = nullptr;
    CKXLinkLabel *m_pOrgLink = nullptr;
    CKxSignEdit *m_pSubjectEdit = nullptr;

    // The conversation column.
    CKXWebView *m_pView = nullptr;
    QFrame *m_pRecordBar = nullptr;
    QFrame *m_pToolbarLine = nullptr;
    QFrame *m_pToolbarFrame = nullptr;
    CKXChatEdit *m_pEdit = nullptr;
    QFrame *m_pSideLine = nullptr;
    CKXTextToolbar *m_pTextToolbar = nullptr;
    CKXEmotionToolbar *m_pEmotionToolbar = nullptr;
    QAction *m_pCloseAction = nullptr;
    QAction *m_pEscAction = nullptr;

    // Buttons and menus.
    CKxPushButtonEx *m_pRemoteHelpBtn = nullptr;
    CKxPushButtonEx *m_pNewDiscussionBtn = nullptr;
    CKxPushButtonEx *m_pMailBtn = nullptr;
    CKxPushButtonEx *m_pSendFileBtn = nullptr;
    CKxPushButtonEx *m_pInviteDiscussBtn = nullptr;
    CKxPushButtonEx *m_pExitDiscussBtn = nullptr;
    CKxPushButtonEx *m_pExpressionBtn = nullptr;
    CKxPushButtonEx *m_pImageBtn = nullptr;
    CKxPushButtonEx *m_pVibrationBtn = nullptr;
    CKxPushButtonEx *m_pVoiceMsgBtn = nullptr;
    CKxPushButtonEx *m_pCaptureBtn = nullptr;
    CKxPushButton *m_pCaptureMenuBtn = nullptr;
    CKxPushButtonEx *m_pHistoryBtn = nullptr;
    CKxPushButton *m_pStretchBtn = nullptr;
    CUIPushButton *m_pCloseBtn = nullptr;
    CUIPushButton *m_pSendBtn = nullptr;
    CUIPushButton *m_pSendMenuBtn = nullptr;
    CKxMenu *m_pSendMenu = nullptr;
    QAction *m_pEnterAction = nullptr;
    QAction *m_pCtrlEnterAction = nullptr;
    CKxMenu *m_pCaptureMenu = nullptr;
    QAction *m_pCaptureAction = nullptr;
    QAction *m_pCaptureHideAction = nullptr;

    // The side area: the person card, the tab strips and their pages.
    QFrame *m_pInfoPanel = nullptr;
    CKxHeadPhoto *m_pInfoHeadPhoto = nullptr;
    CKxLabel *m_pNameIcon = nullptr;
    CKxTextEdit *m_pNameText = nullptr;
    CKxLabel *m_pAccountIcon = nullptr;
    CKxTextEdit *m_pAccountText = nullptr;
    QWidget *m_pPositionRow = nullptr;
    CKxLabel *m_pPositionIcon = nullptr;
    CKxTextEdit *m_pPositionText = nullptr;
    QWidget *m_pMobileRow = nullptr;
    CKxLabel *m_pMobileIcon = nullptr;
    CKxTextEdit *m_pMobileText = nullptr;
    QWidget *m_pInnerNumRow = nullptr;
    CKxLabel *m_pInnerNumIcon = nullptr;
    CKxTextEdit *m_pInnerNumText = nullptr;
    QWidget *m_pWorkPhoneRow = nullptr;
    CKxLabel *m_pWorkPhoneIcon = nullptr;
    CKxTextEdit *m_pWorkPhoneText = nullptr;
    QWidget *m_pSipRow = nullptr;
    CKxLabel *m_pSipIcon = nullptr;
    CKxTextEdit *m_pSipText = nullptr;
    QWidget *m_pEmailRow = nullptr;
    CKxPushButton *m_pEmailBtn = nullptr;
    CKxTextEdit *m_pEmailText = nullptr;
    QWidget *m_pAddressRow = nullptr;
    CKxLabel *m_pAddressIcon = nullptr;
    CKxTextEdit *m_pAddressText = nullptr;
    CKXChatTab *m_pChatTab = nullptr;
    CKXFileTransmit *m_pFileTransmit = nullptr;
    CKXAllHistory *m_pAllHistory = nullptr;
    CKXChatMainTab *m_pMainTab = nullptr;
    CKXFileShare *m_pFileShare = nullptr;

    // Voice clips, vibration and shake.
public:
    // The vibration limit of the whole process: true, and the time noted, when no vibration to
    // the JID was allowed within the last 10,000 ms.
    static bool CanVibrate(const QString &jid);
    CKxAudioRecorder *recorder() const { return m_pRecorder; }
    QFrame *recordBar() const { return m_pRecordBar; }
    CKxAmrPlayer *voicePlayer() const { return m_pVoicePlayer; }
    const QString &playingVoiceId() const { return m_strPlayingVoiceId; }
    int pendingVibrate() const { return m_nPendingVibrate; }
    QPropertyAnimation *shakeAnimation() const { return m_pShakeAnimation; }
public slots:
    void SLOT_VoiceMsgBtnClick();
    void SLOT_CancelAudioRecord();
    void SLOT_FinishAudioRecord(const QString &strAudioFile, int nLength);
    void SLOT_VoiceControlTrigger(QString &strID, QString &strFilePath);
    void SLOT_StateChanged(QMediaPlayer::State state);
    void SLOT_VibrationBtnClick();

private:
    void buildRecordBar(QVBoxLayout *viewColumn);
    // The vibration part of a presence answer.
    void onVibratePresence(const QList<CUserOnlineStatus> &statuses);
    CKxAudioRecorder *m_pRecorder = nullptr;
    CKxAmrPlayer *m_pVoicePlayer = nullptr;
    // Voice clips, vibration and shake end

    // Remote help.
public:
    // kind: 0 control (the user views the peer's desktop), 1 help (the peer views the user's).
    void RequestRemoteAssist(int kind);
    CKXRemoteHelp *remoteHelp() const { return m_pRemoteHelp; }
    CKxMenu *remoteMenu() const { return m_pRemoteMenu; }
    QAction *requestControlAction() const { return m_pRequestControlAction; }
    QAction *requestHelpAction() const { return m_pRequestHelpAction; }
    QAction *remoteOfflineAction() const { return m_pRemoteOfflineAction; }
public slots:
    void SLOT_RemoterMenuClicked();
    void SLOT_RequestControlMenuClick();
    void SLOT_RequestHelpMenuClick();
    void SLOT_RemoteHelpBtnClick();

private:
    // The reaction to a remote-help message; false when the message is not to be drawn.
    bool onRemoteHelpMessage(CMessageItem *item);
    // A request of the peer, stored by the core: shown as the callee's, or refused at once
    // while the engine views another desktop.
    void showIncomingRequest(const QString &sessionId);
    void takeUpPendingRemoteHelp();
    CKXRemoteHelp *remoteHelpPanel();
    void showRemoteHelpTab();
    void hideRemoteHelpTab();
    // Cancels what the remote-help page shows (the window closes).
    void cancelRemoteHelp();
    CKXRemoteHelp *m_pRemoteHelp = nullptr;
    // The menu's actions belong to this window: another window's first click must not replace
    // them.
    QAction *m_pRequestControlAction = nullptr;
    QAction *m_pRequestHelpAction = nullptr;
    QAction *m_pRemoteOfflineAction = nullptr;
    // Remote help end
};
