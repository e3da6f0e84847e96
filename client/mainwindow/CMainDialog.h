/*
 * Declares the main window as one object with four bases: a Qt dialog, a receiver of core events
 * and two interfaces for callers that need not know the class. Interface calls, clicks and timer
 * ticks work on the same fields, so an override and a slot often share one path, as
 * searchResultDoubleClick does with the search list's slot. Two small structs give the constructor
 * its screen readings and timer periods, so both can be replaced. Most fields are raw pointers
 * that start null; nine kinds of window have a field and a slot that puts it back to null, so such
 * a field also tells whether its window is open.
 */
#pragma once

#include "foundation/CKxGeneralDialog.h"
#include "mainwindow/IMainWindowOps.h"
#include "runtime/CIMEventHandler.h"
#include "shell/IMainDialog.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Names are enough here because the header only holds pointers or references to these classes. A
// source file that calls into one of them, or destroys a smart pointer to it, needs the full
// definition.
class CColorPickDlg;
class CDialogManager;
class CIMGroupInviteEvent;
class CIMPostLoginSteps;
class CKxContactsController;
class CKxConversationController;
class CKxGroupController;
class CKxHeadPhoto;
class CKxLabel;
class CKxLoading;
class CKxMenu;
class CKxOrganizationController;
class CKxPushButtonEx;
class CKxRosterSearchEdit;
class CKxSignEdit;
class CKxTabWidget;
class CKxTreelist;
class CKxUserInformation;
class CKxUserStatus;
class CMessageItem;
class CServiceManagement;
class CTokenBridge;
class CUIPushButton;
class CUIPushButtonEx;
class IChatWindow;
class ICombinedChatWindow;
class IMainWindowFactory;
class IWindowEndpoint;
class QAction;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPropertyAnimation;
class QSignalMapper;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
struct WindowMessage;

// What the window reads of the desktop; tests give their own.
struct MainDialogDesktop
{
    // The primary screen's geometry and its work area.
    std::function<QRect()> screen;
    std::function<QRect()> workArea;
    // All four readers are empty in a default-made struct, and calling an empty std::function
    // throws std::bad_function_call. Code that uses one must first be sure it was set.
    std::function<int()> monitors;
    std::function<QPoint()> cursor;
};
// The periods of the window's timers, in ms.
struct MainDialogIntervals
{
    // The struct stands outside the window class for a reason: member initializers of a nested
    // class are only complete at the end of the outer class, so compilers reject Intervals() as a
    // default argument there. The alias inside the class keeps the short name.
    int chatCheck = 10000;
    int saveDb = 60000;
    int presenceCard = 100000;
    int animateCheck = 2000;
    int userStatus = 5000;
    int idleCheck = 20000;
    int expandGroup = 500;
    int hoverCard = 1000;
    // With the defaults two dock periods fit into one slide (2 * 100 = 200 ms), so a dock tick can
    // fall while the window is still moving. Keep that in mind when changing either number.
    int dockState = 100;
    int slide = 200;
};

// The window a user lives in after signing in: the own photo, name, presence and signature, the
// search box, the tabs of conversations, contacts and the organisation, and the bottom bar. It
// owns the list controllers, five dialog registries and the chat windows; it turns the core's
// events into list updates, unread entries and chat windows, docks at a screen edge and answers
// local programs. The windows of other subsystems come from the factory it is given. GUI thread.
class CMainDialog : public CKxGeneralDialog,
                    public CIMEventHandler,
                    public IMainWindowOps,
                    public IMainDialog
{
    Q_OBJECT

public:
    using Desktop = MainDialogDesktop;
    using Intervals = MainDialogIntervals;

    // factory: the windows of other subsystems; null: none (every entry gives null).
    explicit CMainDialog(QWidget *parent, std::shared_ptr<IMainWindowFactory> factory = nullptr,
        const Intervals &intervals = Intervals(), const Desktop &desktop = Desktop());
    // Must be defined in the source file: the three unique_ptr members point to classes only named
    // here, and deleting them needs the full types. The members die after the destructor's body
    // but before the QWidget base deletes its children, so a child's own destructor must not reach
    // back into these fields.
    ~CMainDialog() override;

    static CMainDialog *instance();

    // IMainDialog.
    QWidget *widget() override { return this; }
    void ShowMainDialog() override;
    void initUserInfo() override;
    void updateMyHeadPhoto() override;
    void deleteDialogManager() override;
    void openChat(const QString &id) override;
    void showMessageConfirm(const QString &msgId) override;

    // IMainWindowOps.
    QWidget *mainWindowWidget() override { return this; }
    void showInformationDialog(const QString &jid) override;
    bool checkOnline() override;
    // A QModelIndex is good only until the model changes. Read what is needed from the row before
    // any step that moves or removes rows, such as moveConversationToTop, or the index may point
    // to another row.
    void openChatFromRow(const QModelIndex &index) override;
    void listContactsDoubleClick(const QModelIndex &index) override;
    void listDiscusstionDoubleClick(const QModelIndex &index) override;
    void listGroupDoubleClick(const QModelIndex &index) override;
    void listOrganizationDoubleClick(const QModelIndex &index) override;
    void locateChatHistory(const QString &jid) override;
    void addFriend(const QString &jid) override;
    void showAddFriendDialog(int tab) override;
    void removeConversationRow(const QString &jid, const QModelIndex &parent) override;
    void showSubjectEditDialog(const QString &jid) override;
    void sendFileTo(const QString &jid) override;
    void showNewDiscussionDialog(const QStringList &members, const QStringList &fixedMembers,
        int mode, const QString &text) override;
    void showSendNoticeDialog(const QStringList &members) override;
    void sendMail(const QStringList &addresses) override;
    void addContactsGroup(const QString &name) override;
    // The interface has no tab parameter, so this entry fixes it at 0; showGroupSetting itself can
    // open the same window at another tab.
    void showGroupSettingDialog(const QString &teamId) override { showGroupSetting(teamId, 0); }
    // Shares one dialog with onUserAdd: this entry passes tab 1, that slot passes 0. If the
    // dialog's tabs change order, both numbers must change with them.
    void showSearchGroupDialog() override { showAddFriendDialog(1); }
    void startOrgSync() override;
    void openChatDialog(const QString &jid, const QString &peer, int type, int extra) override;
    void showChangeHeadPhotoDialog(const QString &path) override;
    void openNewMessage(const QString &key, int jidType, const QString &extra, int kind,
        bool openPortalPage) override;
    void ignoreNewMessages(int which) override;
    void openAllNewMessages(int which, int reply) override;
    int mainTabIndex() override;
    void setMainTabIndex(int index) override;
    void searchResultDoubleClick(const QModelIndex &index) override
    {
        // Goes through the list's own slot, so a double click reported from outside and one on the
        // search list itself have the same result.
        listSearchDoubleClick(index);
    }

    // Core events.
    void HandleEvent(CIMEvent *event) override;
    void subscribeEvents();
    void onNewMessageGot(CMessageItem *item);
    bool handleGroupNotice(CMessageItem *item);
    bool handleServiceNumberMessage(CMessageItem *item);
    void addGroupNoticeSession(int type, const QString &text, const QDateTime &time);
    void addServiceNumberSession(
        const QString &jid, const QString &text, const QString &name, const QDateTime &time);
    void onMessageSendFailed(const QString &localId);
    // The team invitation box; nothing for a null event.
    void OnGroupInviteEvent(CIMGroupInviteEvent *event);
    void onOrganizationReady();
    void updateOrgSyncMark();
    void onRosterGroupsLoaded(bool retry);
    void onVCardReceived(const QString &uid, quintptr value);

    // New messages and unread entries.
    void deliverNewMessage(CMessageItem *item, bool incoming);
    // The show mode the message gets (0 open, 1 alert, 2 silent), -1: no entry.
    int showModeOf(const CMessageItem &item, bool shownInWindow) const;
    void notifyNewMessage(CMessageItem *item, bool shownInWindow);
    void updateListsForJid(const QString &jid, bool alert, int count, bool all);
    void updateUnreadBadge(const QString &jid, bool alert);
    void moveConversationToTop(const QString &jid, int type);
    // A session folded behind the helper whose list is open goes to that list's top.
    void placeHelperSession(const QString &jid, int type);
    void refreshConversationRows(bool all, const QString &jid);
    void openServiceUrl(const QString &address);
    void openHelperList(const QString &key);
    void reloadAddFriendRequestGroups();
    // A message from the user's own phone: the user sent it, scene "p2p_pc".
    static bool isFromOwnPhone(const CMessageItem &item);
    static int rowKindToJidType(int kind);

    // Chat windows.
    IChatWindow *findChatDialog(const QString &jid) const;
    bool raiseChatDialog(const QString &jid, bool activate, CMessageItem *item);
    void checkOnlineFileMessages(const QString &jid, CMessageItem *item);
    void closeChatDialog(const QString &jid);
    void shakeChatDialog(const QString &jid);
    void openMyPhoneChat();
    void openServiceNumberChat(const QString &jid);
    IChatWindow *getActiveChatDialog() const;
    void combineChatDialogs(IChatWindow *chat);
    void restoreChatDialog(IChatWindow *chat);
    // Counts the records in m_chats only. Windows in m_closedChats are counted by the next method,
    // so the number of windows still held is the sum of both, less those found in both lists.
    int chatWindowCount() const { return m_chats.size(); }
    int closedChatWindowCount() const { return m_closedChats.size(); }
    ICombinedChatWindow *combinedWindow() const { return m_pCombine; }
    // Where a new chat window of the size goes (the placement rule).
    QPoint chatWindowPlace(const QSize &size) const;

    // Edge docking.
    int dockSide() const { return m_nDockSide; }
    // These questions are const, so asking them cannot change the docked side; a timer tick may
    // ask as often as it likes and then call showFromEdge or hideToEdge.
    bool canSlideIn() const;
    bool canSlideOut() const;
    void showFromEdge();
    void hideToEdge();
    void snapToDockedEdge();
    // No field stores this point or the hidden one. Both are worked out on each call, so there is
    // no saved position to refresh when the screen or the window's size changes.
    QPoint shownPosition() const;
    QPoint hiddenPosition() const;
    bool isSliding() const;

    // Other windows.
    void showMessageHistory(int tab, const QString &key, const QString &secondKey);
    void showChatHistoryDialog();
    void showGroupSystemNoticeDialog();
    void showGroupSetting(const QString &groupId, int tab);
    void showNewGroupDialog(const QStringList &members, const QStringList &fixedMembers,
        bool restricted, const QString &text, bool addSelf);
    void fetchUserInfo(const QString &jid);
    void retranslateUi();
    // The URL of a user-information request (percent-encoded values).
    static QString userInfoUrl(const QString &pattern, const QString &jid, const QString &cookie);
    // The URL with its query masked, for the log.
    static QString maskedUrl(const QString &url);

    // What the tests read.
    CKxTabWidget *tabWidget() const { return m_pMainTab; }
    CKxTreelist *conversationList() const { return m_pConversationList; }
    CKxTreelist *contactsList() const { return m_pContactsList; }
    CKxTreelist *organizationList() const { return m_pOrgList; }
    CKxConversationController *conversationController() const { return m_pConversationCtrl; }
    CKxConversationController *helperController() const { return m_pHelperCtrl; }
    CKxTreelist *helperList() const { return m_pHelperList; }
    CKxLabel *helperTitle() const { return m_pHelperTitle; }
    CKxContactsController *contactsController() const { return m_pContactsCtrl; }
    CKxOrganizationController *organizationController() const { return m_pOrgCtrl; }
    // The list behind it holds QPointers, so a manager that has been deleted reads as null, not as
    // a stale address. Callers must be ready for null.
    CDialogManager *registry(int index) const;
    QWidget *emptyPlaceholder() const { return m_pEmptyPage; }
    QWidget *organizationContainer() const { return m_pOrgContainer; }
    bool isOrganizationReady() const { return m_bOrgReady; }
    CKxPushButtonEx *orgRedMark() const { return m_pOrgRedMark; }
    CKxLabel *nameLabel() const { return m_pNameLabel; }
    CServiceManagement *serviceManagement() const { return m_pService; }
    CColorPickDlg *colorPicker() const { return m_pColorPicker; }
    // Null while no such window is open: slot_deleteAddFriendDialog clears the field this returns.
    // Ask again after the event loop has run instead of keeping the pointer.
    CKxGeneralDialog *addFriendDialog() const { return m_pAddFriend; }
    CKxGeneralDialog *groupNoticeDialog() const { return m_pGroupNotice; }
    CKxGeneralDialog *chatHistoryDialog() const { return m_pChatHistory; }
    CKxMenu *mainMenu() const { return m_pMainMenu; }
    QTimer *dockTimer() const { return m_pDockTimer; }
    // Lends the pointer only. The window's unique_ptr stays the owner, so the caller must not
    // delete it or keep it longer than the window; before the steps are created the result is
    // null.
    CIMPostLoginSteps *postLoginSteps() const { return m_postLogin.get(); }
    int orgReadyCount() const { return m_nOrgReadyCount; }
    QStackedWidget *conversationStack() const { return m_pConvStack; }

    void OnMessageNotificationRemoved(const QString &jid) override;
    void OnMessageNotificationRead(const QString &id) override;
    void OnNotificationListChanged(bool first, bool second) override;
    void OnSkinChanged() override;

public slots:
    // The slot names here mix slot_, Slot_ and SLOT_. A connection made with Qt's SLOT() text must
    // match name, case and parameter types exactly; a mismatch still compiles and only shows as a
    // warning at run time.
    void slot_closeClicked();
    void onReadFirstNewMessage();
    void tabIndexChange(int index);
    void slot_timerCheckChatDialogDeleted();
    void slot_timerSaveDB();
    void slot_timerPresenceVcardFetch();
    void timerCheckAnimate();
    void timerUpdateUserStatus();
    void checkIdle() { }
    void slot_updateContactsHeadphotoAnimate();
    void slot_updateGroupHeadphotoAnimate();
    void onHeadPhotoClick();
    void slot_onServiceClick(int index);
    void slot_onSkinClicked();
    void slot_ColorSelected(const QColor &color);
    void slot_ColorOkClicked();
    void slot_ColorCancelClicked();
    void slot_ColorDefaultClicked();
    void slot_deleteColorPickerDialog();
    void onMainMenuClicked();
    void onMyFavoriteClicked();
    void onChatHistoryClicked() { showChatHistoryDialog(); }
    // Without a parameter the slot takes nothing from the signal, so a button's checked state can
    // never end up as the tab number; the tab is 0 on each call.
    void onUserAdd() { showAddFriendDialog(0); }
    void onSettingClicked();
    // The service-desk page, modal; the layout has no button for it yet.
    void onRV7300Clicked();
    // Uses the same method that IMainWindowOps offers, so a sync asked for by a click and one
    // asked for by another part of the program run the same steps.
    void slot_syncOrg() { startOrgSync(); }
    void slot_CreateGroupOrDiscussion();
    void actionNewGroup();
    void actionNewDiscussion();
    void slot_addFriendSelectGroup(const QString &jid, const QString &groupId);
    void slot_ExpandContactsGroup();
    void slot_SignEditFocus(bool focus);
    void slot_GobackFromHelper();
    // Qt leaves a finished reply to its receiver. It has to be released with deleteLater and not
    // with delete, since the signal that brought it here is still being sent.
    void slot_replyUserInfoFinished(QNetworkReply *reply);
    void SLOT_ShowHideAnimationFinish();
    void SLOT_UpdateDialogState();
    void Slot_UpdateConversationList(const QString &jid);
    // The window comes as a QWidget, while the chat lists hold IChatWindow pointers. For an object
    // with several bases the two addresses can differ, so cast to one type before comparing.
    void SLOT_RestoreChatDialog(QWidget *window);
    void slot_mouseMoveHeadPhoto(const QModelIndex &index, bool enter, QRect rect);
    void slot_showInformation();
    void slot_userInformatinButtonPress();
    void slot_contactsListLeaveEnter();

    void listContactsClick(const QModelIndex &index);
    void listContactsRClick(const QModelIndex &index);
    // The empty body means that a single click on a group row changes nothing in this window; the
    // double click has its own method, listGroupDoubleClick. listConversationClick and
    // onContactsPreGroupEdit are empty in the same way.
    void listGroupClick(const QModelIndex &) { }
    void listGroupRClick(const QModelIndex &index);
    void listConversationClick(const QModelIndex &) { }
    void listConversationDoubleClick(const QModelIndex &index);
    void listConversationRClick(const QModelIndex &index);
    void listHelperDoubleClick(const QModelIndex &index);
    void listHelperRClick(const QModelIndex &index);
    void listOrganizationClick(const QModelIndex &index);
    void listOrganizationRClick(const QModelIndex &index);
    void listSearchClick(const QModelIndex &index);
    void listSearchDoubleClick(const QModelIndex &index);
    void listSearchRClick(const QModelIndex &index);
    void onContactsGroupEdit(const QModelIndex &index);
    void onContactsPreGroupEdit(const QModelIndex &) { }
    void slot_dragContactsListItem(const QString &jid, const QString &groupId);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // Qt reports a move made by code just as it reports a drag by the user, so a slide of the
    // window also arrives here, step by step. isSliding is there to tell the two apart.
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Pairs a window with the jid it was opened for, so a search by jid can compare the records
    // without asking each window. The pointer does not own the window and does not turn null when
    // the window is deleted, so the record must go no later than the window.
    struct ChatRecord
    {
        QString jid;
        IChatWindow *chat = nullptr;
    };

    // Construction.
    void buildTopBar(QVBoxLayout *content);
    void buildSearchPage();
    void buildContactsList();
    void buildOrganizationPage();
    void buildGroupsPage();
    // Unlike the build methods, this one and createHelperPage return their page. No field keeps
    // the page itself, so the caller must put it into a parent at once; otherwise nothing would
    // ever delete it.
    QWidget *createConversationPage();
    QWidget *createHelperPage();
    void buildTabs(QVBoxLayout *content);
    void buildBottomBar(QVBoxLayout *content);
    void buildMainMenu();
    void placeAtStart();
    void startRequests();
    void openTokenBridge();
    qint64 onWindowMessage(const WindowMessage &message);

    // Helpers.
    bool signedIn() const;
    QString myId() const;
    bool isMenuOpen() const;
    void setTopMost(bool on);
    void bringToFront(QWidget *window);
    void showKept(QWidget *window);
    // Takes the pointer by reference so that it can change the caller's field and not just a copy.
    // That binds only to a field declared exactly as CKxGeneralDialog *, so a field of a derived
    // type, such as m_pUserCard, cannot be passed.
    void deleteWindow(CKxGeneralDialog *&window);
    // The slot comes as text, so the compiler does not check it. Renaming one of the slot_delete
    // slots below means changing the text at the call too, or the field would keep the address of
    // a deleted window.
    void connectDelete(CKxGeneralDialog *window, const char *slot);
    void messageBox(const QString &title, const QString &text);
    void noticeBox(const QString &text, const QString &key, int kind);
    void showOrgPageContainer();
    void removeGroup(const QString &teamId);
    void showEmpty(bool empty);
    void stopHoverTimer();

private slots:
    // Each of these nine slots clears one field and never asks which window sent the signal. So a
    // field must not get a new window while its old one can still report its end, or the new
    // address would be wiped.
    void slot_deleteAddFriendDialog() { m_pAddFriend = nullptr; }
    void slot_deleteChangeHeadPhoto() { m_pChangeHeadPhoto = nullptr; }
    void slot_deleteChatHistoryDialog() { m_pChatHistory = nullptr; }
    void slot_deleteGroupSystemNoticeDialog() { m_pGroupNotice = nullptr; }
    void slot_deleteMessageHistory() { m_pMessageHistory = nullptr; }
    void slot_deleteMyFavoriteDialog() { m_pFavorite = nullptr; }
    void slot_deleteNewDiscussionDialog() { m_pNewDiscussion = nullptr; }
    void slot_deleteNewGroupDialog() { m_pNewGroup = nullptr; }
    void slot_deleteSubjectEditDialog() { m_pSubjectEdit = nullptr; }

private:
    // As the first field it is the last one destroyed, so the factory reference outlives the other
    // members. Without a factory the entries give null, so a window field can still be null after
    // an attempt to open it.
    std::shared_ptr<IMainWindowFactory> m_factory;
    // Kept as a copy, like m_desktop. The constructor's default arguments are temporaries that end
    // with the call, so a reference stored here would dangle as soon as the window was built.
    Intervals m_intervals;
    Desktop m_desktop;

    // The widget pointers start null so that a handler which runs during construction can test
    // whether its part exists yet. They do not own: destroying the fields deletes nothing, that is
    // left to the Qt parent or an explicit delete.
    CKxTabWidget *m_pMainTab = nullptr;
    QLabel *m_pOrgPage = nullptr;
    QWidget *m_pOrgWaiting = nullptr;
    QLabel *m_pOrgWaitingText = nullptr;
    CKxTreelist *m_pOrgList = nullptr;
    QWidget *m_pOrgContainer = nullptr;
    QWidget *m_pSearchPage = nullptr;
    QWidget *m_pSearchWaiting = nullptr;
    QLabel *m_pSearchWaitingText = nullptr;
    CKxTreelist *m_pSearchList = nullptr;
    QWidget *m_pSyncRow = nullptr;
    CKxPushButtonEx *m_pSyncLink = nullptr;
    CKxTreelist *m_pContactsList = nullptr;
    CKxTreelist *m_pGroupsList = nullptr;
    CKxTreelist *m_pConversationList = nullptr;
    QWidget *m_pEmptyPage = nullptr;
    QLabel *m_pEmptyText = nullptr;
    CKxTreelist *m_pHelperList = nullptr;
    CKxLabel *m_pHelperTitle = nullptr;
    CKxPushButtonEx *m_pHelperBack = nullptr;
    // A stacked widget shows one page at a time but keeps the others alive, so rows in a list on
    // the hidden page can still be updated and are current when the page comes back.
    QStackedWidget *m_pConvStack = nullptr;
    QVBoxLayout *m_pContentLayout = nullptr;
    CKxHeadPhoto *m_pHeadPhoto = nullptr;
    CKxLabel *m_pNameLabel = nullptr;
    CKxUserStatus *m_pUserStatus = nullptr;
    CUIPushButton *m_pSkinButton = nullptr;
    CKxSignEdit *m_pSignEdit = nullptr;
    CKxTabWidget *m_pGroupsTab = nullptr;
    CKxRosterSearchEdit *m_pSearchEdit = nullptr;
    QWidget *m_pGroupsPage = nullptr;
    QTimer *m_pIdleTimer = nullptr;

    QList<ChatRecord> m_chats;
    CKxContactsController *m_pContactsCtrl = nullptr;
    CKxConversationController *m_pConversationCtrl = nullptr;
    // Same class as m_pConversationCtrl but a separate object with a list of its own. A change
    // made through one is not seen in the other, so a session that moves between the lists needs a
    // step on both.
    CKxConversationController *m_pHelperCtrl = nullptr;
    CKxGroupController *m_pGroupsCtrl = nullptr;
    CKxOrganizationController *m_pOrgCtrl = nullptr;
    // QPointer turns null by itself when a manager is deleted, but its place in the list stays.
    // The indexes given to registry therefore keep their meaning, and any loop over the list has
    // to skip null entries.
    QList<QPointer<CDialogManager>> m_registries;

    CServiceManagement *m_pService = nullptr;
    // A signal mapper turns the signals of several senders into one number, the form
    // slot_onServiceClick takes. A sender without a mapping is silently ignored, so each new
    // button needs its own setMapping call.
    QSignalMapper *m_pServiceMapper = nullptr;
    QTimer *m_pServiceTimer = nullptr;
    QNetworkAccessManager *m_pServiceNetwork = nullptr;
    // Separate from m_pServiceNetwork because a manager's finished signal fires for every reply it
    // handled. With a shared manager, slot_replyUserInfoFinished could also be given the service
    // replies.
    QNetworkAccessManager *m_pUserInfoNetwork = nullptr;

    CKxPushButtonEx *m_pCreateButton = nullptr;
    CKxPushButtonEx *m_pOrgRedMark = nullptr;
    CKxPushButtonEx *m_pSyncButton = nullptr;
    CKxLoading *m_pSyncLoading = nullptr;
    CUIPushButtonEx *m_pAddButton = nullptr;
    CUIPushButtonEx *m_pChatHistoryButton = nullptr;
    CUIPushButtonEx *m_pMenuButton = nullptr;
    CUIPushButtonEx *m_pFavoriteButton = nullptr;
    CKxMenu *m_pMainMenu = nullptr;
    QAction *m_pSettingAction = nullptr;
    ICombinedChatWindow *m_pCombine = nullptr;
    CKxMenu *m_pNewGroupMenu = nullptr;
    QAction *m_pNewGroupAction = nullptr;

    // These nine fields share the base type CKxGeneralDialog * so that deleteWindow and
    // connectDelete can serve them all. Each is paired with one private slot_delete slot; a new
    // window of this kind needs both the field and the slot.
    CKxGeneralDialog *m_pAddFriend = nullptr;
    CKxGeneralDialog *m_pNewGroup = nullptr;
    CKxGeneralDialog *m_pNewDiscussion = nullptr;
    CKxGeneralDialog *m_pChangeHeadPhoto = nullptr;
    CKxGeneralDialog *m_pSubjectEdit = nullptr;
    CKxGeneralDialog *m_pMessageHistory = nullptr;
    CKxGeneralDialog *m_pChatHistory = nullptr;
    CKxGeneralDialog *m_pFavorite = nullptr;
    CKxGeneralDialog *m_pGroupNotice = nullptr;

    bool m_bOrgReady = false;
    int m_nOrgReadyCount = 0;
    QTimer *m_pExpandTimer = nullptr;
    int m_nDockSide = 0;
    QPropertyAnimation *m_pAnimation = nullptr;
    QTimer *m_pDockTimer = nullptr;
    QTimer *m_pChatCheckTimer = nullptr;
    QTimer *m_pSaveTimer = nullptr;
    // The rows and cards waiting for the slow tick (values for updateUserItem).
    QMap<QString, quintptr> m_cardMap;
    // Inserting under a key that is already there replaces its value: three updates for one user
    // between two ticks leave one entry, the last. The value is a plain integer, so removing an
    // entry frees nothing. With the default period of 100000 ms an entry may wait up to 100
    // seconds.
    QMap<QString, quintptr> m_presenceMap;
    QTimer *m_pPresenceTimer = nullptr;
    CColorPickDlg *m_pColorPicker = nullptr;
    // Plain pointers, unlike the guarded ones in m_registries: an entry does not notice that its
    // window was deleted. Take a window out of this list before deleting it, or the next pass over
    // the list would use freed memory.
    QList<IChatWindow *> m_closedChats;
    QTimer *m_pAnimateTimer = nullptr;
    QTimer *m_pStatusTimer = nullptr;

    CKxUserInformation *m_pUserCard = nullptr;
    QTimer *m_pHoverTimer = nullptr;
    // A timer's timeout carries no argument, so the user and the place of the hover must be
    // remembered here until the tick, 1000 ms later by default. A copied jid stays valid when rows
    // move in the meantime, which a stored QModelIndex would not.
    QString m_hoverJid;
    QRect m_hoverRect;
    bool m_bContactsAnimated = false;
    bool m_bGroupsAnimated = false;
    qint64 m_idleStart = 0;

    std::unique_ptr<CIMPostLoginSteps> m_postLogin;
    std::unique_ptr<CTokenBridge> m_tokenBridge;
    // Declared last and so destroyed first, followed by the token bridge and the post-login steps.
    // While the endpoint shuts down, all the fields above still exist; a new field that must
    // outlive it belongs above this line.
    std::unique_ptr<IWindowEndpoint> m_endpoint;
};
