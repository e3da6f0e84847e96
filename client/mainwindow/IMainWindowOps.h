#pragma once

#include <QStringList>

class QModelIndex;
class QString;
class QWidget;

// What the list controllers ask of the main window: the one narrow way they reach it. The main
// window implements it and installs itself while it lives; a controller can also be given one
// of its own (CKxBasicController::setMainWindowOps), as the tests do.
class IMainWindowOps
{
public:
    // The window the controllers' context menus open over.
    virtual QWidget *mainWindowWidget() = 0;
    // Opens the personal information window of a jid.
    virtual void showInformationDialog(const QString &jid) = 0;

    // What the contact lists' menus ask for (conversations, contacts, discussions, teams,
    // organisation).
    // Whether the client is online; when not, the main window says so itself.
    virtual bool checkOnline() = 0;
    // Opens the chat of a row: of the conversation list, the contacts or member lists, the
    // discussion list, the team list, the organisation tree.
    virtual void openChatFromRow(const QModelIndex &index) = 0;
    virtual void listContactsDoubleClick(const QModelIndex &index) = 0;
    virtual void listDiscusstionDoubleClick(const QModelIndex &index) = 0;
    virtual void listGroupDoubleClick(const QModelIndex &index) = 0;
    virtual void listOrganizationDoubleClick(const QModelIndex &index) = 0;
    virtual void locateChatHistory(const QString &jid) = 0;
    virtual void addFriend(const QString &jid) = 0;
    virtual void showAddFriendDialog(int tab) = 0;
    // Queues the removal of a conversation's row under the parent.
    virtual void removeConversationRow(const QString &jid, const QModelIndex &parent) = 0;
    virtual void showSubjectEditDialog(const QString &jid) = 0;
    virtual void sendFileTo(const QString &jid) = 0;
    // The new-group window: mode 1 a new discussion with the members preset, mode 0 members
    // added to the team or discussion `text` names.
    virtual void showNewDiscussionDialog(
        const QStringList &members, const QStringList &fixedMembers, int mode, const QString &text)
        = 0;
    virtual void showSendNoticeDialog(const QStringList &members) = 0;
    virtual void sendMail(const QStringList &addresses) = 0;
    virtual void addContactsGroup(const QString &name) = 0;
    virtual void showGroupSettingDialog(const QString &teamId) = 0;
    virtual void showSearchGroupDialog() = 0;
    // The organisation download.
    virtual void startOrgSync() = 0;

    // The pop-ups and the personal information window: the search box, the tray's unread
    // list, the information dialog and the contact card.
    // Opens the chat with a user, as the start-conversation buttons do.
    virtual void openChatDialog(const QString &jid, const QString &selfId, int kind, int extra) = 0;
    // Opens the window that changes the own head photo, starting from the picture at path.
    virtual void showChangeHeadPhotoDialog(const QString &path) = 0;
    // Opens one sender's unread messages: key, JID type, the row's extra text, the kind and
    // whether a portal service opens its page.
    virtual void openNewMessage(
        const QString &key, int jidType, const QString &extra, int kind, bool openPortalPage)
        = 0;
    // Marks every unread message of the kinds in mode as read.
    virtual void ignoreNewMessages(int mode) = 0;
    // Opens every sender with unread messages of the kinds in mode.
    virtual void openAllNewMessages(int mode, int extra) = 0;
    // The main tab widget's current index, -1 without a tab widget; 4 is the search page.
    virtual int mainTabIndex() = 0;
    virtual void setMainTabIndex(int index) = 0;
    // The double-click on a search result: stores the search and opens the result.
    virtual void searchResultDoubleClick(const QModelIndex &index) = 0;

    // The main window installed, or null. GUI thread.
    static IMainWindowOps *installed();
    // Installs the main window (null to remove it).
    static void install(IMainWindowOps *ops);

protected:
    ~IMainWindowOps() = default;
};
