/*
 * Makes the windows the main dialog asks for and passes requests on to the service-number,
 * own-phone and settings windows and to the system tray. createProgramMainDialog gives a new main
 * dialog its own factory. Methods that act on an existing dialog take it as a base pointer and
 * cast it back to its class, so null or a dialog of another class is passed over. The methods
 * store no window pointers: shared windows are reached through static accessors of their classes,
 * and tray requests do nothing while there is no tray.
 */
#include "CProgramWindowFactory.h"

#include "chat/CChatDialog.h"
#include "chat/CKxCombineChatDialog.h"
#include "chat/CSendMsgDialog.h"
#include "chat/MyPhoneDialog.h"
#include "dialogs/AddFriendDialog.h"
#include "dialogs/CAddFriendRequestDialog.h"
#include "dialogs/CChangeHeadphotoDialog.h"
#include "dialogs/CGroupSettingDialog.h"
#include "dialogs/CNewGroupDialog.h"
#include "dialogs/CSubjectEditDlg.h"
#include "dialogs/GroupDialogOpeners.h"
#include "dialogs/GroupSettingOpeners.h"
#include "foundation/ClientServices.h"
#include "history/CKxChatHisDialog.h"
#include "history/CMessageConfirm.h"
#include "history/ckxGroupSystemNoticeDialog.h"
#include "history/CKXMessageHistoryDialog.h"
#include "history/ckxMyFavoriteDialog.h"
#include "mainwindow/CMainDialog.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CKxNumberServiceTree.h"
#include "servicenumbers/NumberServiceDialog.h"
#include "shell/CRV7300Dialog.h"
#include "shell/CSystemTray.h"
#include "shell/IMainDialog.h"
#include "shell/settings/CSimpleSettingDialog.h"

#include <memory>

// parent is the main window, which owns the window; peer is the signed-in user.
IChatWindow *CProgramWindowFactory::createChatWindow(
    QWidget *parent, int type, const QString &jid, const QString &peer)
{
    // qobject_cast yields null when the parent is null or not a CMainDialog, and the chat window
    // is then made with that null.
    return new CChatDialog(qobject_cast<CMainDialog *>(parent), type, jid, peer);
}

bool CProgramWindowFactory::cacheOnlineFileTask(CMessageItem *item)
{
    return CChatDialog::CacheOnlineFileTask(item);
}

CKxGeneralDialog *CProgramWindowFactory::createAddFriendDialog(int tab)
{
    // The view button of a found service number opens its chat window.
    CKxNumberServiceTree::setServiceNumberOpener([](const QString &jid, int sid) {
        // The lambda captures nothing, so it stays valid after this call and looks the window up
        // at each use.
        NumberServiceDialog::GetInstance(jid)->SetServiceNumber(sid);
    });
    // Opened after the opener is installed, so the view button has its target from the start.
    return KxDialogs::openAddFriendDialog(tab);
}

// restricted is the picker's "create" (a new group or discussion), text the team it adds to;
// the main window has put the signed-in user among the members already when it should be.
CKxGeneralDialog *CProgramWindowFactory::createNewGroupDialog(int mode, bool restricted,
    const QString &text, const QStringList &members, const QStringList &fixedMembers)
{
    // Fixed members count in mode 0 only; in any other mode an empty list goes on, whatever the
    // caller passed. Note that restricted comes before text here, the reverse of neither list:
    // members lead, fixed members follow.
    return CNewGroupDialog::open(mode, members.toVector(),
        mode == 0 ? fixedMembers.toVector() : QVector<QString>(), restricted, text, false);
}

CKxGeneralDialog *CProgramWindowFactory::createChangeHeadPhotoDialog(const QString &path)
{
    return KxDialogs::openChangeHeadPhotoDialog(path);
}

CKxGeneralDialog *CProgramWindowFactory::createSubjectEditDialog(const QString &jid)
{
    return KxDialogs::openSubjectEditDialog(jid);
}

CKxGeneralDialog *CProgramWindowFactory::createChatHistoryDialog()
{
    // Without a parent its lifetime is not tied to another widget, and the factory keeps no
    // pointer to it.
    return new CKxChatHisDialog(nullptr);
}

void CProgramWindowFactory::chatHistoryShowSession(
    CKxGeneralDialog *dialog, int tab, const QString &jid)
{
    // The session is shown only in a CKxChatHisDialog, the class createChatHistoryDialog makes.
    if (auto *history = qobject_cast<CKxChatHisDialog *>(dialog))
        history->ShowSession(tab, jid);
}

CKxGeneralDialog *CProgramWindowFactory::createGroupSystemNoticeDialog()
{
    return new ckxGroupSystemNoticeDialog(nullptr);
}

void CProgramWindowFactory::groupSystemNoticeAdd(CKxGeneralDialog *dialog, CMessageItem *item)
{
    if (auto *notices = qobject_cast<ckxGroupSystemNoticeDialog *>(dialog))
        notices->OnNewGroupNotice(item);
}

CKxGeneralDialog *CProgramWindowFactory::createMessageConfirmDialog(const QString &msgId)
{
    return new CMessageConfirm(msgId, nullptr);
}

CKxGeneralDialog *CProgramWindowFactory::createGroupSettingDialog(const QString &groupId, int tab)
{
    return KxDialogs::openGroupSetting(groupId, tab);
}

CKxGeneralDialog *CProgramWindowFactory::createAddFriendRequestDialog(const QString &jid)
{
    return KxDialogs::newFriendRequestDialog(jid);
}

void CProgramWindowFactory::reloadAddFriendRequestGroups(CKxGeneralDialog *dialog)
{
    if (auto *request = qobject_cast<CAddFriendRequestDialog *>(dialog))
        request->LoadContactGroups();
}

// Hidden until the main window hands it its first chat window; the main window deletes it.
ICombinedChatWindow *CProgramWindowFactory::createCombinedChatWindow()
{
    return new CKxCombineChatDialog(nullptr, KxClient::scaled(850), KxClient::scaled(548));
}

bool CProgramWindowFactory::openServiceNumberWindow(const QString &serviceId)
{
    bool ok = false;
    const int sid = serviceId.toInt(&ok);
    // Text that is not a number fails the conversion, while "0" and "-5" convert but are refused
    // here; "12" goes on as 12.
    if (!ok || sid <= 0)
        return false;
    // The window is looked up by the address derived from the number, then switched to that
    // number.
    NumberServiceDialog::GetInstance(CIMSNModel::getServiceJID(sid))->SetServiceNumber(sid);
    return true;
}

bool CProgramWindowFactory::serviceNumberWindowAppend(const QString &serviceId, CMessageItem *item)
{
    // Asked before GetInstance, which openServiceNumberWindow uses to bring the window up: an
    // arriving message must not open one.
    if (!NumberServiceDialog::IsCreated())
        return false;
    NumberServiceDialog *window = NumberServiceDialog::GetInstance(QString());
    // The message goes on only if the window shows the same number: with 12 on show, "15" returns
    // false and the item is left untouched, so the caller can tell it was not displayed.
    if (window->currentSid() != serviceId.toInt())
        return false;
    window->AppendMessage(item);
    return true;
}

// parent is the opener (the main window); the dialog itself has none.
CKxGeneralDialog *CProgramWindowFactory::createSendNoticeDialog(
    QWidget *parent, int first, const QStringList &recipients, const QString &text)
{
    return new CSendMsgDialog(qobject_cast<CMainDialog *>(parent), first, recipients, text);
}

bool CProgramWindowFactory::openMyPhoneWindow()
{
    MyPhoneDialog::GetInstance()->ShowDialog();
    return true;
}

bool CProgramWindowFactory::hasMyPhoneWindow()
{
    return MyPhoneDialog::HasInstance();
}

void CProgramWindowFactory::myPhoneNewMessage(CMessageItem *item)
{
    // Without an own-phone window the item is passed over, and the caller gets no sign of it;
    // hasMyPhoneWindow tells beforehand.
    if (MyPhoneDialog::HasInstance())
        MyPhoneDialog::GetInstance()->OnNewMessage(item);
}

bool CProgramWindowFactory::showServiceDesk()
{
    CRV7300Dialog dialog(nullptr);
    // Modal and on the stack: the call returns true only after the dialog has closed, and the
    // dialog is destroyed on return.
    dialog.exec();
    return true;
}

bool CProgramWindowFactory::showSettings()
{
    ActivateWindow(CSimpleSettingDialog::GetInstance());
    return true;
}

void CProgramWindowFactory::closeSettings()
{
    // instanceIfCreated rather than GetInstance, so that closing does not first make a settings
    // window.
    if (CSimpleSettingDialog *settings = CSimpleSettingDialog::instanceIfCreated())
        settings->close();
}

void CProgramWindowFactory::exitProgram()
{
    // The exit runs through the tray, so without one this call has no effect.
    if (CSystemTray *tray = CSystemTray::instance())
        tray->doExit();
}

void CProgramWindowFactory::checkForUpdate()
{
    if (CSystemTray *tray = CSystemTray::instance())
        tray->SLOT_Update();
}

void CProgramWindowFactory::showAbout()
{
    if (CSystemTray *tray = CSystemTray::instance())
        tray->showAbout();
}

void CProgramWindowFactory::logout()
{
    if (CSystemTray *tray = CSystemTray::instance())
        tray->doLogout();
}

QRect CProgramWindowFactory::trayGeometry()
{
    CSystemTray *tray = CSystemTray::instance();
    // Without a tray the rectangle is null, which a caller can test with isNull before placing
    // anything by it.
    return tray ? tray->getTrayGeometry() : QRect();
}

void CProgramWindowFactory::setTrayMainWindow(QWidget *window)
{
    // Hands the tray the window it is to work with; a tray made after this call has to be told
    // again.
    if (CSystemTray *tray = CSystemTray::instance())
        tray->setMainDialog(window);
}

void CProgramWindowFactory::refreshTrayIcon()
{
    if (CSystemTray *tray = CSystemTray::instance())
        tray->updateNewMessageIcon();
}

void CProgramWindowFactory::refreshTrayToolTip()
{
    if (CSystemTray *tray = CSystemTray::instance())
        tray->updateToolTip(true);
}

IMainDialog *createProgramMainDialog(QWidget *parent)
{
    // The dialog receives the factory as a shared pointer, which keeps it alive for as long as a
    // copy is held.
    auto *dialog = new CMainDialog(parent, std::make_shared<CProgramWindowFactory>());
    // Connects to the tray that exists at this moment, so the tray has to be made before the main
    // dialog. Qt drops the connection when either object is deleted.
    if (CSystemTray *tray = CSystemTray::instance())
        QObject::connect(
            tray, &CSystemTray::firstNewMessageRead, dialog, &CMainDialog::onReadFirstNewMessage);
    return dialog;
}

// The unread-message box and the favourites window.
CKxGeneralDialog *CProgramWindowFactory::createMessageHistoryDialog()
{
    return new CKXMessageHistoryDialog(nullptr);
}

void CProgramWindowFactory::messageHistoryShowWithTab(
    CKxGeneralDialog *dialog, int tab, const QString &key, const QString &secondKey)
{
    // The keys reach the box unchanged; a dialog of another class is left as it is.
    if (auto *box = qobject_cast<CKXMessageHistoryDialog *>(dialog))
        box->ShowWithTab(tab, key, secondKey);
}

CKxGeneralDialog *CProgramWindowFactory::createFavoriteDialog()
{
    return new ckxMyFavoriteDialog(nullptr);
}
