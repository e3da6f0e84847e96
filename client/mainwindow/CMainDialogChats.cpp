// The main window: the chat windows it opens, keeps, combines and closes.
#include "mainwindow/CMainDialog.h"

#include "mainwindow/CMainDialogShared.h"

#include "controls/CKxTabWidget.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientServices.h"
#include "mainwindow/CKxConversationController.h"
#include "mainwindow/IMainWindowFactory.h"
#include "mainwindow/MainWindowLog.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CUserSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/CIMSNModel.h"
#include "session/user/CIMUserHandler.h"
#include "store/CAccountManager.h"
#include "store/CMessageHistoryManager.h"
#include "store/CMessageNotificationManager.h"
#include "store/CRecentSessionManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QApplication>
#include <QWidget>

#include <memory>

using KxClient::scaled;

namespace {

CUserAccount *account()
{
    return mainwin::signedInAccount();
}

// Reads the setting at the moment of the call, so a changed option takes effect at the next open,
// raise or shake. Without a signed-in account it is false and chats are treated as separate
// windows.
bool combineOn()
{
    CUserAccount *a = account();
    return a && a->getUserSettings()->isCombineChatDialog();
}

// Clears the entries of jid under both values of the store's flag, then broadcasts the removal
// once. With nothing unread it returns before the broadcast, so listeners are not made to redraw
// unchanged rows.
void removeUnread(const QString &jid)
{
    CUserAccount *a = account();
    if (!a)
        return;
    CMessageNotificationManager *entries = a->getMessageNotificationManager();
    if (!entries->checkNewMessageExist(jid, true, false)
        && !entries->checkNewMessageExist(jid, false, false))
        return;
    entries->removeNewMessage(jid, true);
    entries->removeNewMessage(jid, false);
    CUIEventInstance::GetInstance()->notifyMessageNotificationRemoved(jid);
}

} // namespace

// Null means that no chat is open for jid. closeChatDialog moves a chat from m_chats to
// m_closedChats, which a timer slot empties by deleting, so a caller must not keep the pointer for
// later.
IChatWindow *CMainDialog::findChatDialog(const QString &jid) const
{
    for (const ChatRecord &record : m_chats)
        if (record.jid == jid)
            return record.chat;
    return nullptr;
}

// Cascades from the chat opened last, or centres the first one. In a 1920x1040 work area a 598x522
// window opens first at (661, 259). With the last chat at (100, 100) the next goes to (120, 135).
// With the last at y 500, 522 + 500 + 35 = 1057 exceeds 1040, so the cascade starts again at (20,
// 22).
QPoint CMainDialog::chatWindowPlace(const QSize &size) const
{
    const QRect area = m_desktop.workArea();
    const int w = size.width();
    const int h = size.height();
    if (m_chats.isEmpty())
        return QPoint((area.width() - w) / 2, (area.height() - h) / 2);
    QWidget *last = m_chats.last().chat->widget();
    const QPoint at = last ? last->pos() : QPoint();
    if (area.height() < h + at.y() + 35 || area.width() < w + at.x() + 20)
        return QPoint(20, 22);
    return QPoint(at.x() + 20, at.y() + 35);
}

// Opens the chat of jid or brings the existing one forward, so a jid has one record in m_chats.
// Type 3 and the user's own id are diverted before a chat is looked up. The rest runs in order:
// create and record, raise, host in the combined window if that is on, let a new chat load its
// messages, then clear the unread state.
void CMainDialog::openChatDialog(const QString &jid, const QString &peer, int type, int extra)
{
    Q_UNUSED(extra);
    if (type == 3) {
        openMyPhoneChat();
        return;
    }
    if (jid.isEmpty())
        return;
    if (jid == myId()) {
        showInformationDialog(jid);
        return;
    }
    // Type 2 is opened as type 1, so the factory receives the same type for both; the group
    // creation event passes 2 for a discussion.
    if (type == 2)
        type = 1;
    const bool combine = combineOn();
    IChatWindow *chat = findChatDialog(jid);
    const bool created = chat == nullptr;
    if (created) {
        chat = m_factory->createChatWindow(this, type, jid, peer);
        if (!chat) {
            qCInfo(lcKxMainWindow, "no chat window for %s", qPrintable(jid));
            return;
        }
        if (QWidget *window = chat->widget()) {
            // The place is worked out before the append below, because chatWindowPlace reads the
            // last record of m_chats and would otherwise measure from this very window.
            window->move(chatWindowPlace(window->size()));
            connect(window, SIGNAL(MessageSended(QString)), this,
                SLOT(Slot_UpdateConversationList(QString)));
        }
        m_chats.append({ jid, chat });
    }
    // Must be read before combineChatDialogs adds the chat, since afterwards HasChatDialog would
    // no longer tell a newly hosted chat from one hosted earlier.
    const bool hostedBefore = m_pCombine && m_pCombine->HasChatDialog(jid);
    raiseChatDialog(jid, false, nullptr);
    hideToEdge();
    if (QWidget *window = chat->widget()) {
        bringToFront(window);
        window->show();
    }
    if (combine) {
        combineChatDialogs(chat);
        // raiseChatDialog skips this check while combining is on and the chat is not hosted yet,
        // so it is made here once the chat has been added. For a chat already hosted the raise has
        // done it.
        if (!hostedBefore)
            checkOnlineFileMessages(jid, nullptr);
        if (m_pCombine && m_pCombine->widget()) {
            m_pCombine->widget()->show();
            bringToFront(m_pCombine->widget());
        }
    }
    if (created) {
        // Runs after the window has been recorded and shown, and ahead of removeUnread below,
        // which deletes the unread entries of this jid.
        chat->CheckNewMessage();
        chat->SendReadNotices();
    }
    if (CUserAccount *a = account()) {
        a->getRecentSessionManager()->clearAtMeFlag(jid);
        removeUnread(jid);
        CAccountManager *accounts = CIMModels::GetInstance()->getAccountManager();
        if (type == 0 && accounts && !accounts->IsUserInfoFetched(jid))
            fetchUserInfo(jid);
    }
}

// Tells a team from a person by looking the id up in the group model. An id not found there, or a
// missing model, opens a one-to-one chat of type 0.
void CMainDialog::openChat(const QString &id)
{
    if (id.isEmpty() || !account() || id == myId())
        return;
    CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
    CTeamParam team;
    const bool isTeam = groups && groups->findGroupByID(id, team);
    openChatDialog(id, myId(), isTeam ? 1 : 0, 0);
}

// Takes the chat out of m_chats and leaves its deletion to slot_timerCheckChatDialogDeleted. An
// unknown jid changes nothing.
void CMainDialog::closeChatDialog(const QString &jid)
{
    for (int i = 0; i < m_chats.size(); ++i) {
        if (m_chats.at(i).jid != jid)
            continue;
        IChatWindow *chat = m_chats.at(i).chat;
        // Has to come before removeAt, because restoreChatDialog finds the chat through its
        // record, and before hide, because restoring shows the window again.
        restoreChatDialog(chat);
        m_chats.removeAt(i);
        if (QWidget *window = chat->widget())
            window->hide();
        // Deleted later: the window may still be inside its own close handling.
        m_closedChats.append(chat);
        return;
    }
}

// When the combined window is active the answer is the chat it currently displays, not the window
// itself. Null when the main window or an unrelated window is active.
IChatWindow *CMainDialog::getActiveChatDialog() const
{
    QWidget *active = QApplication::activeWindow();
    if (!active || active == this)
        return nullptr;
    if (m_pCombine && active == m_pCombine->widget())
        return m_pCombine->CurrentChatDialog();
    for (const ChatRecord &record : m_chats)
        if (record.chat->widget() == active)
            return record.chat;
    return nullptr;
}

// Returns false when no chat is open for jid. A hosted chat is brought up through the combined
// window, so that is the one un-minimised and, with activate set, moved to the front.
bool CMainDialog::raiseChatDialog(const QString &jid, bool activate, CMessageItem *item)
{
    IChatWindow *chat = findChatDialog(jid);
    if (!chat)
        return false;
    const bool hosted = m_pCombine && m_pCombine->HasChatDialog(jid);
    if (!(combineOn() && !hosted))
        checkOnlineFileMessages(jid, item);
    refreshConversationRows(false, jid);
    updateListsForJid(jid, false, 0, false);
    QWidget *window = chat->widget();
    if (window)
        window->show();
    QWidget *restore = hosted && m_pCombine->widget() ? m_pCombine->widget() : window;
    if (restore) {
        if (restore->isMinimized())
            restore->showNormal();
        if (activate)
            bringToFront(restore);
    }
    return true;
}

// Applies to chats of type 0 only. A given item is checked alone; with null the waiting messages
// of jid are fetched and checked in turn. The fetched items belong to this method, hence the
// qDeleteAll, while a given item stays the caller's.
void CMainDialog::checkOnlineFileMessages(const QString &jid, CMessageItem *item)
{
    IChatWindow *chat = findChatDialog(jid);
    if (!chat || chat->chatType() != 0)
        return;
    if (item) {
        chat->checkOnlineFileMsg(item);
        return;
    }
    CUserAccount *a = account();
    if (!a)
        return;
    QList<CMessageItem *> pending
        = a->getMessageNotificationManager()->getJIDMessages(jid, true, false);
    for (CMessageItem *message : pending)
        chat->checkOnlineFileMsg(message);
    qDeleteAll(pending);
}

// Creates the combined window on first use and adds chat to it. A chat without a record in m_chats
// is not added, and the combined window is hidden instead. Head photos are switched off once more
// than one chat is open.
void CMainDialog::combineChatDialogs(IChatWindow *chat)
{
    if (m_chats.size() > 1)
        for (const ChatRecord &record : m_chats)
            record.chat->ShowHeadPhoto(false);
    if (m_chats.isEmpty())
        return;
    if (!m_pCombine) {
        m_pCombine = m_factory->createCombinedChatWindow();
        if (!m_pCombine)
            return;
        if (QWidget *window = m_pCombine->widget()) {
            window->resize(scaled(850), scaled(548));
            // The string form of connect is needed because window is a plain QWidget, which
            // declares no such signal. Qt checks the names at run time, so a renamed signal or
            // slot still compiles but no longer connects.
            connect(window, SIGNAL(RestoreChatDialog(QWidget *)), this,
                SLOT(SLOT_RestoreChatDialog(QWidget *)));
        }
    }
    for (const ChatRecord &record : m_chats) {
        if (record.chat != chat)
            continue;
        m_pCombine->AddChatDialog(record.jid, chat, true);
        if (QWidget *window = m_pCombine->widget())
            if (window->isHidden())
                window->show();
        return;
    }
    if (QWidget *window = m_pCombine->widget())
        window->hide();
}

void CMainDialog::SLOT_RestoreChatDialog(QWidget *window)
{
    for (const ChatRecord &record : m_chats)
        if (record.chat->widget() == window) {
            restoreChatDialog(record.chat);
            return;
        }
}

// Turns a hosted chat back into a window of its own, placed relative to the combined window by the
// offsets used in chatWindowPlace. With the combined window at (200, 100) and enough room it lands
// at (220, 135), otherwise at (20, 22).
void CMainDialog::restoreChatDialog(IChatWindow *chat)
{
    if (m_chats.size() < 2)
        for (const ChatRecord &record : m_chats)
            record.chat->ShowHeadPhoto(true);
    if (!m_pCombine)
        return;
    for (const ChatRecord &record : m_chats) {
        if (record.chat != chat || !m_pCombine->HasChatDialog(record.jid))
            continue;
        m_pCombine->RemoveChatDialog(chat);
        if (QWidget *window = chat->widget()) {
            if (auto *dialog = qobject_cast<CKxGeneralDialog *>(window))
                dialog->UpdateMaxButton(true);
            const QSize size(scaled(598), scaled(522));
            window->resize(size);
            const QRect area = m_desktop.workArea();
            const QPoint at = m_pCombine->widget() ? m_pCombine->widget()->pos() : QPoint();
            if (area.height() < size.height() + at.y() + 35
                || area.width() < size.width() + at.x() + 20)
                window->move(20, 22);
            else
                window->move(at.x() + 20, at.y() + 35);
            window->show();
        }
        // Leaves only the loop, so the check below still hides a combined window that has just
        // lost its last chat.
        break;
    }
    if (m_pCombine->ChatDialogCount() == 0 && m_pCombine->widget())
        m_pCombine->widget()->hide();
}

void CMainDialog::shakeChatDialog(const QString &jid)
{
    const bool combine = combineOn();
    if (combine && m_pCombine && m_pCombine->widget()) {
        bringToFront(m_pCombine->widget());
        m_pCombine->ShowChatDialog(jid);
        m_pCombine->widget()->showNormal();
    }
    IChatWindow *chat = findChatDialog(jid);
    if (!chat)
        return;
    if (!combine)
        bringToFront(chat->widget());
    chat->ShakeWindow();
    if (QWidget *window = chat->widget())
        window->showNormal();
}

void CMainDialog::openMyPhoneChat()
{
    m_factory->openMyPhoneWindow();
    removeUnread(myId());
}

// The window opens with or without an account. The read notice and the history update follow only
// if something was unread, so reopening a read conversation sends nothing.
void CMainDialog::openServiceNumberChat(const QString &jid)
{
    m_factory->openServiceNumberWindow(QString::number(CIMSNModel::getSidFromJID(jid)));
    CUserAccount *a = account();
    if (!a)
        return;
    CMessageNotificationManager *entries = a->getMessageNotificationManager();
    if (!entries->checkNewMessageExist(jid, true, false))
        return;
    entries->removeNewMessage(jid, true);
    CUIEventInstance::GetInstance()->notifyMessageNotificationRemoved(jid);
    a->getMessageHistoryManager()->updateMessageReadedStateByJID(jid, 1);
    CKxMsgSender::GetInstance()->SendReadNoticeToMyMobile({}, QStringList { jid });
}

// Reorders the list only while tab 0 is current.
void CMainDialog::Slot_UpdateConversationList(const QString &jid)
{
    CUserAccount *a = account();
    if (!a || !m_pConversationCtrl || !m_pMainTab || m_pMainTab->CurrentIndex() != 0)
        return;
    moveConversationToTop(jid, a->getMessageHistoryManager()->getJidType(jid));
}

// The member list is emptied before the deletions, so a chat closed while another is being
// destroyed goes into a fresh list and not into the one being walked.
void CMainDialog::slot_timerCheckChatDialogDeleted()
{
    const QList<IChatWindow *> closed = m_closedChats;
    m_closedChats.clear();
    qDeleteAll(closed);
}

// Collects the type 0 chats the user can currently see: the displayed one in combined mode,
// otherwise those not minimised. With none left no request is sent.
void CMainDialog::timerUpdateUserStatus()
{
    QList<QString> ids;
    if (combineOn()) {
        if (m_pCombine && m_pCombine->widget() && !m_pCombine->widget()->isMinimized())
            if (IChatWindow *current = m_pCombine->CurrentChatDialog())
                for (const ChatRecord &record : m_chats)
                    if (record.chat == current && current->chatType() == 0)
                        ids << record.jid;
    } else {
        for (const ChatRecord &record : m_chats) {
            QWidget *window = record.chat->widget();
            if (record.chat->chatType() == 0 && window && !window->isMinimized())
                ids << record.jid;
        }
    }
    if (ids.isEmpty())
        return;
    if (CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated())
        if (CIMUserHandler *users = handlers->GetUserHandler())
            users->fetchUsersOnlineStatus(ids, false);
}
