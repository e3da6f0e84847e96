#pragma once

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

    // The pop-ups and the personal information window: the search box, the tray's unread
    // list, the information dialog and the contact card.
    // Opens the chat with a user, as the start-conversation buttons do.
    virtual void openChatDialog(const QString &jid, const QString &selfId, int kind, int extra) = 0;
    // Sends a friend request to a user.
    virtual void addFriend(const QString &jid) = 0;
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

    // The main window installed, or null. GUI thread.
    static IMainWindowOps *installed();
    // Installs the main window (null to remove it).
    static void install(IMainWindowOps *ops);

protected:
    ~IMainWindowOps() = default;
};
