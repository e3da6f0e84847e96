/*
 * Gives the factory's entries a default body, so a subclass needs to override just the windows it
 * can really make. Entries that would open or create a window log their name through notBuilt and
 * return null or false. Queries, follow-up calls on a dialog and tray updates mostly answer with
 * an empty value or do nothing, without a log line. No state is kept between calls.
 */
#include "mainwindow/IMainWindowFactory.h"

#include "mainwindow/MainWindowLog.h"

// Defined out of line: under the Itanium C++ ABI this makes it the key function, so the vtable is
// emitted with this file alone.
IMainWindowFactory::~IMainWindowFactory() = default;

// The entry goes straight into a %s, so it must be a non-null, NUL-terminated string.
void IMainWindowFactory::notBuilt(const char *entry)
{
    qCInfo(lcKxMainWindow, "%s: that window is not part of this build yet", entry);
}

// Callers must test the result for null before they go through widget().
IChatWindow *IMainWindowFactory::createChatWindow(QWidget *, int, const QString &, const QString &)
{
    notBuilt("createChatWindow");
    return nullptr;
}

ICombinedChatWindow *IMainWindowFactory::createCombinedChatWindow()
{
    notBuilt("createCombinedChatWindow");
    return nullptr;
}

bool IMainWindowFactory::openMyPhoneWindow()
{
    notBuilt("openMyPhoneWindow");
    return false;
}

// False says the message was no online-file offer. It stays silent because every incoming message
// comes through here, and a log line would repeat for each.
bool IMainWindowFactory::cacheOnlineFileTask(CMessageItem *)
{
    return false;
}

bool IMainWindowFactory::hasMyPhoneWindow()
{
    return false;
}

void IMainWindowFactory::myPhoneNewMessage(CMessageItem *)
{
    notBuilt("myPhoneNewMessage");
}

bool IMainWindowFactory::openServiceNumberWindow(const QString &)
{
    notBuilt("openServiceNumberWindow");
    return false;
}

// False tells the caller that the message was not taken by a service-number window.
bool IMainWindowFactory::serviceNumberWindowAppend(const QString &, CMessageItem *)
{
    return false;
}

CKxGeneralDialog *IMainWindowFactory::createAddFriendDialog(int)
{
    notBuilt("createAddFriendDialog");
    return nullptr;
}

CKxGeneralDialog *IMainWindowFactory::createNewGroupDialog(
    int, bool, const QString &, const QStringList &, const QStringList &)
{
    notBuilt("createNewGroupDialog");
    return nullptr;
}

CKxGeneralDialog *IMainWindowFactory::createChangeHeadPhotoDialog(const QString &)
{
    notBuilt("createChangeHeadPhotoDialog");
    return nullptr;
}

CKxGeneralDialog *IMainWindowFactory::createSubjectEditDialog(const QString &)
{
    notBuilt("createSubjectEditDialog");
    return nullptr;
}

CKxGeneralDialog *IMainWindowFactory::createMessageHistoryDialog()
{
    notBuilt("createMessageHistoryDialog");
    return nullptr;
}

// The dialog is not read, so the null from createMessageHistoryDialog may be passed on; an
// override that uses it has to check.
void IMainWindowFactory::messageHistoryShowWithTab(
    CKxGeneralDialog *, int, const QString &, const QString &)
{
}

CKxGeneralDialog *IMainWindowFactory::createChatHistoryDialog()
{
    notBuilt("createChatHistoryDialog");
    return nullptr;
}

void IMainWindowFactory::chatHistoryShowSession(CKxGeneralDialog *, int, const QString &)
{
}

CKxGeneralDialog *IMainWindowFactory::createFavoriteDialog()
{
    notBuilt("createFavoriteDialog");
    return nullptr;
}

CKxGeneralDialog *IMainWindowFactory::createGroupSystemNoticeDialog()
{
    notBuilt("createGroupSystemNoticeDialog");
    return nullptr;
}

void IMainWindowFactory::groupSystemNoticeAdd(CKxGeneralDialog *, CMessageItem *)
{
}

CKxGeneralDialog *IMainWindowFactory::createGroupSettingDialog(const QString &, int)
{
    notBuilt("createGroupSettingDialog");
    return nullptr;
}

CKxGeneralDialog *IMainWindowFactory::createMessageConfirmDialog(const QString &)
{
    notBuilt("createMessageConfirmDialog");
    return nullptr;
}

CKxGeneralDialog *IMainWindowFactory::createSendNoticeDialog(
    QWidget *, int, const QStringList &, const QString &)
{
    notBuilt("createSendNoticeDialog");
    return nullptr;
}

CKxGeneralDialog *IMainWindowFactory::createAddFriendRequestDialog(const QString &)
{
    notBuilt("createAddFriendRequestDialog");
    return nullptr;
}

void IMainWindowFactory::reloadAddFriendRequestGroups(CKxGeneralDialog *)
{
}

bool IMainWindowFactory::showSettings()
{
    notBuilt("showSettings");
    return false;
}

void IMainWindowFactory::closeSettings()
{
}

bool IMainWindowFactory::showServiceDesk()
{
    notBuilt("showServiceDesk");
    return false;
}

void IMainWindowFactory::exitProgram()
{
    notBuilt("exitProgram");
}

void IMainWindowFactory::checkForUpdate()
{
    notBuilt("checkForUpdate");
}

void IMainWindowFactory::showAbout()
{
    notBuilt("showAbout");
}

void IMainWindowFactory::logout()
{
    notBuilt("logout");
}

// A null rectangle, with width and height 0; callers should test isValid() before placing anything
// next to it.
QRect IMainWindowFactory::trayGeometry()
{
    return QRect();
}

// The pointer is not stored, so the window's lifetime does not matter here; an override that keeps
// it must handle the window's destruction.
void IMainWindowFactory::setTrayMainWindow(QWidget *)
{
}

void IMainWindowFactory::refreshTrayIcon()
{
}

void IMainWindowFactory::refreshTrayToolTip()
{
}
