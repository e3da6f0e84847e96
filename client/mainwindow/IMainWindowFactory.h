#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

class CKxGeneralDialog;
class CMessageItem;
class QWidget;

// What the main window asks of one chat window. The chat windows live above the main window's
// library; the program's window factory hands them out behind this.
class IChatWindow
{
public:
    virtual ~IChatWindow() = default;

    // The window itself (moved, shown, raised and deleted through it).
    virtual QWidget *widget() = 0;
    // 0 person, 1 team or discussion.
    virtual int chatType() const = 0;
    // A message of its conversation; the window shows it.
    virtual void OnNewMessage(CMessageItem *item) = 0;
    virtual void OnMessageSendFailed(const QString &localId) = 0;
    // Loads the conversation's unread messages.
    virtual void CheckNewMessage() = 0;
    virtual void SendReadNotices() = 0;
    virtual void ShakeWindow() = 0;
    virtual void ShowHeadPhoto(bool show) = 0;
    virtual void checkOnlineFileMsg(CMessageItem *item) = 0;
    virtual void ShowInputtingTip(const QString &who, bool inputting) = 0;
    virtual void OnGroupMemberRemoved(const QString &uid, const QString &text, int kind) = 0;
    virtual void OnDiscussionMemberRemoved(const QString &uid, int kind) = 0;
    // Starts sending a file.
    virtual void SendFile() = 0;
};

// The combined chat window: chat windows as its pages.
class ICombinedChatWindow
{
public:
    virtual ~ICombinedChatWindow() = default;
    virtual QWidget *widget() = 0;
    virtual void AddChatDialog(const QString &jid, IChatWindow *chat, bool select) = 0;
    virtual void RemoveChatDialog(IChatWindow *chat) = 0;
    virtual bool HasChatDialog(const QString &jid) const = 0;
    virtual int ChatDialogCount() const = 0;
    // The page in front, or null.
    virtual IChatWindow *CurrentChatDialog() const = 0;
    virtual void ShowChatDialog(const QString &jid) = 0;
    virtual void NotifyNewMessage(const QString &jid, bool atMe) = 0;
    // Passes the unread broadcasts on to the window's own rows.
    virtual void OnMessageNotificationRemoved(const QString &jid) = 0;
    virtual void OnNotificationListChanged(bool first, bool second) = 0;
};

// The windows the main window opens that live above its library (chat windows, the group and
// contact dialogs, history and favourites, the service-number window, the service desk, the
// settings) and what it asks of the sign-in shell (the tray, the exit). The program installs
// one that makes the real windows; every entry whose window is not built yet logs so and gives
// null, and the main window then goes on without it. Tests pass a recording one.
class IMainWindowFactory
{
public:
    virtual ~IMainWindowFactory();

    // Chat windows (parent: the main window). type 0 person, 1 team or discussion.
    virtual IChatWindow *createChatWindow(
        QWidget *parent, int type, const QString &jid, const QString &peer);
    virtual ICombinedChatWindow *createCombinedChatWindow();
    // Every incoming message, window or not: an online-file offer is cached for its accept.
    // True when it was one.
    virtual bool cacheOnlineFileTask(CMessageItem *item);
    // The own-phone window and the service-number window, each one per process; whether they
    // exist, and the own-phone window given a message.
    virtual bool openMyPhoneWindow();
    virtual bool hasMyPhoneWindow();
    virtual void myPhoneNewMessage(CMessageItem *item);
    virtual bool openServiceNumberWindow(const QString &serviceId);
    // The service-number window shows that service number: it takes the message.
    virtual bool serviceNumberWindowAppend(const QString &serviceId, CMessageItem *item);

    // Single windows, without parent; each emits sigDelete when it goes.
    virtual CKxGeneralDialog *createAddFriendDialog(int tab);
    virtual CKxGeneralDialog *createNewGroupDialog(int mode, bool restricted, const QString &text,
        const QStringList &members, const QStringList &fixedMembers);
    virtual CKxGeneralDialog *createChangeHeadPhotoDialog(const QString &path);
    virtual CKxGeneralDialog *createSubjectEditDialog(const QString &jid);
    virtual CKxGeneralDialog *createMessageHistoryDialog();
    virtual void messageHistoryShowWithTab(
        CKxGeneralDialog *dialog, int tab, const QString &key, const QString &secondKey);
    virtual CKxGeneralDialog *createChatHistoryDialog();
    virtual void chatHistoryShowSession(CKxGeneralDialog *dialog, int tab, const QString &jid);
    virtual CKxGeneralDialog *createFavoriteDialog();
    virtual CKxGeneralDialog *createGroupSystemNoticeDialog();
    virtual void groupSystemNoticeAdd(CKxGeneralDialog *dialog, CMessageItem *item);

    // Registered windows (the main window registers them).
    virtual CKxGeneralDialog *createGroupSettingDialog(const QString &groupId, int tab);
    virtual CKxGeneralDialog *createMessageConfirmDialog(const QString &msgId);
    virtual CKxGeneralDialog *createSendNoticeDialog(
        QWidget *parent, int first, const QStringList &recipients, const QString &text);
    // The add-contact request; group(jid, groupId) is called when the user picks a group.
    virtual CKxGeneralDialog *createAddFriendRequestDialog(const QString &jid);
    virtual void reloadAddFriendRequestGroups(CKxGeneralDialog *dialog);

    // The settings window and the service desk.
    virtual bool showSettings();
    // Closes the settings window when it is open.
    virtual void closeSettings();
    virtual bool showServiceDesk();

    // The tray and the program.
    virtual void exitProgram();
    virtual void checkForUpdate();
    virtual void showAbout();
    virtual void logout();
    virtual QRect trayGeometry();
    virtual void setTrayMainWindow(QWidget *window);
    virtual void refreshTrayIcon();
    virtual void refreshTrayToolTip();

protected:
    // The log line of an entry whose window is not built.
    static void notBuilt(const char *entry);
};
