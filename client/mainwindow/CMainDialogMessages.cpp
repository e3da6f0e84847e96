// The main window: new messages routed to their window or to unread entries, the entries opened
// and dismissed, and the conversation rows kept in step.
#include "mainwindow/CMainDialog.h"

#include "mainwindow/CMainDialogShared.h"

#include "controls/CKxLabel.h"
#include "controls/CKxTabWidget.h"
#include "controls/CKxTreelist.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/Localizer.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxConversationController.h"
#include "mainwindow/CKxGroupController.h"
#include "mainwindow/IMainWindowFactory.h"
#include "mainwindow/MainWindowLog.h"
#include "messageview/transfer/CChatFileDownloader.h"
#include "messageview/transfer/MyPhoneReadNotices.h"
#include "messageview/transfer/NewMessageSound.h"
#include "models/hub/CIMModels.h"
#include "platform/IWindowFacility.h"
#include "platform/KxPlatform.h"
#include "runtime/CUserSettings.h"
#include "servicenumbers/CZevService.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CMessageNotificationManager.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QApplication>
#include <QStackedWidget>

#include <memory>

namespace {

// The result can be null, so each caller in this file tests it before use and otherwise leaves
// early or skips the step.
CUserAccount *account()
{
    return mainwin::signedInAccount();
}

// These fixed keys stand where a conversation's jid would. The two helper keys name the rows
// behind which folded sessions are gathered, and they also serve as the filter of the helper list.
constexpr char kGroupHelper[] = "group_helper_notice";
constexpr char kServiceHelper[] = "serviceNo_helper_notice";
constexpr char kGroupNotice[] = "notice==group";
// Joins a sender's jid and a message ID into one key. openAllNewMessages builds such keys and
// openNewMessage takes them apart again, so both sides must use this constant.
constexpr char kKeySeparator[] = "@_@_";

// Needs an exact match, unlike the group notice key, which openNewMessage tests as a prefix.
bool isHelperJid(const QString &jid)
{
    return jid == QLatin1String(kGroupHelper) || jid == QLatin1String(kServiceHelper);
}

} // namespace

bool CMainDialog::isFromOwnPhone(const CMessageItem &item)
{
    // The scene alone is the sender's word: only the user's own phone sends as the user.
    return item.IsSendFromMe() && item.IsFromMyPhone();
}

// Kinds without a case come out as JID_TYPE_USER, so a new row kind that isn't added here is
// handled as a one-to-one contact.
int CMainDialog::rowKindToJidType(int kind)
{
    switch (kind) {
    case 9:
        return JID_TYPE_GROUP;
    case 10:
        return JID_TYPE_DISCUSSION;
    case 11:
    case 15:
        return JID_TYPE_MYDEVICE;
    case 12:
    case 16:
        return JID_TYPE_SERVICE_NO;
    case 18:
        return JID_TYPE_ZEV_TODO;
    case 19:
        return JID_TYPE_ZEV_SCHEDULE;
    case 20:
        return JID_TYPE_ZEV_INFOREPORT;
    case 25:
        return JID_TYPE_GROUP_NOTICE;
    default:
        return JID_TYPE_USER;
    }
}

// Hands a message to its open window if there is one, and in every case ends in notifyNewMessage,
// which keeps the recent sessions current. The flag passed there decides whether an unread entry
// may also be made. The item is borrowed and not freed here.
void CMainDialog::deliverNewMessage(CMessageItem *item, bool incoming)
{
    if (!item)
        return;
    // Runs before the window lookup, so files of an incoming message are requested even when no
    // chat is open.
    if (incoming) {
        CChatFileDownloader::GetInstance()->DownloadMessageFiles(item, QString());
        m_factory->cacheOnlineFileTask(item);
    }
    const QString talker = item->GetMessageTalkerID();
    IChatWindow *chat = findChatDialog(talker);
    const bool ownPhone = isFromOwnPhone(*item);
    // The phone window is tracked by the factory and not by findChatDialog, so for an own-phone
    // message chat may be null although hasWindow is true.
    const bool hasWindow = ownPhone ? m_factory->hasMyPhoneWindow() : chat != nullptr;
    if (!hasWindow) {
        // With no window, an incoming message may get an unread entry, while one that isn't
        // incoming counts as already shown and only updates the recent sessions.
        notifyNewMessage(item, !incoming);
        return;
    }
    // Of the messages that aren't incoming, only subtype 7 goes on to the open window; the others
    // stop here after updating the recent sessions.
    if (!incoming && item->m_nSubType != 7) {
        notifyNewMessage(item, true);
        return;
    }
    // The core recorded the arrival as unread; an open window shows it instead.
    if (incoming)
        if (CUserAccount *a = account())
            a->getMessageNotificationManager()->removeNewMessageByID(item->m_strMsgID);
    // Must return before chat is used below, since chat can be null on this path.
    if (ownPhone) {
        m_factory->myPhoneNewMessage(item);
        notifyNewMessage(item, true);
        return;
    }
    if (incoming)
        checkOnlineFileMessages(talker, item);
    chat->OnNewMessage(item);
    // A chat hosted in the combined window is left to that window's own notification. A separate
    // window gets its read notices and the alert further down.
    const bool hosted = m_pCombine && m_pCombine->HasChatDialog(talker);
    if (m_pCombine && !item->IsSendFromMe()) {
        m_pCombine->NotifyNewMessage(talker, item->hasMessageAtMe());
        if (item->hasMessageAtMe())
            qCDebug(lcKxMainWindow, "somebody at me in combine dialog");
    }
    if (!hosted) {
        chat->SendReadNotices();
        QWidget *window = chat->widget();
        std::shared_ptr<IWindowFacility> facility = KxPlatform::windowFacility();
        // windowHandle() is null until the widget has a native window, and the alert needs that
        // handle. An active window isn't alerted, as the user is already in it.
        if (window && facility && window->windowHandle() && !window->isActiveWindow())
            facility->alert(window->windowHandle());
    }
    notifyNewMessage(item, true);
}

// Chooses how a message is announced: -1 makes no entry, 0 adds an entry and opens the chat, 1
// adds an entry with the prompt flag set, and 2 adds one with the flag cleared. Later rules
// override earlier ones, so the order of the tests matters.
int CMainDialog::showModeOf(const CMessageItem &item, bool shownInWindow) const
{
    CUserAccount *a = account();
    if (!a || shownInWindow)
        return -1;
    if (item.m_strBody.isEmpty() && item.m_nSubType != 15)
        return -1;
    const bool fromMe = a->IsMyJID(item.m_strFromJID);
    const bool ownPhone = isFromOwnPhone(item);
    // The user's own messages make no entry unless they are of type 2 or come from the user's
    // phone.
    if (fromMe && item.m_nType != 2 && !ownPhone)
        return -1;
    CUserSettings *settings = a->getUserSettings();
    const int jidType = item.m_nJidType;
    int mode;
    // With popups on, the mute settings aren't consulted. A type 1 message with jid type 1 to 3
    // gives 0; the same message with jid type 4 gives 1.
    if (settings->isPromptPopup()) {
        mode = item.m_nType == 1 && jidType >= 1 && jidType <= 3 ? 0 : 1;
    } else if (jidType == JID_TYPE_GROUP || jidType == JID_TYPE_DISCUSSION || fromMe) {
        const int scene = CMessageItem::getJIDType(item.m_strScene);
        if (fromMe && scene != JID_TYPE_MYDEVICE && item.m_nType != 2) {
            mode = 2;
        } else {
            mode = 1;
            // Any mute level quiets the group, but a mention gets through: in a muted group a
            // plain message gives 2, and one that mentions the user stays at 1.
            if (a->GetGroupMuteType(item.m_strToJID) != GROUP_MUTE_NONE && !item.hasMessageAtMe())
                mode = 2;
        }
    } else if (jidType == JID_TYPE_SERVICE_NO) {
        mode = a->GetServiceNoMuteType(item.m_strToJID) != GROUP_MUTE_NONE ? 2 : 1;
    } else {
        // The per-sender setting is returned unchecked; notifyNewMessage acts only on values from
        // 0 to 2.
        mode = settings->getGroupChatShowType(item.m_strFromJID);
    }
    // Comes last so that it wins over the popup and mute settings: subtype 15 in a muted group
    // goes from 2 to 0.
    if (item.m_nSubType == 15)
        mode = 0;
    else if (item.m_nType == 9 && item.m_nSubType == 7)
        mode = 2;
    return mode;
}

// Works in two independent halves. The first makes the unread entry when showModeOf asks for one;
// the second records the recent session and moves its rows, and runs for messages already shown in
// a window too.
void CMainDialog::notifyNewMessage(CMessageItem *item, bool shownInWindow)
{
    CUserAccount *a = account();
    if (!item || !a)
        return;
    // Returning here skips the recent session as well, so a message with an empty body leaves no
    // trace in the lists unless its subtype is 15.
    if (item->m_strBody.isEmpty() && item->m_nSubType != 15)
        return;
    const int mode = showModeOf(*item, shownInWindow);
    if (mode >= 0 && mode <= 2) {
        const bool fromMe = a->IsMyJID(item->m_strFromJID);
        CMessageNotificationItem entry;
        const int jidType = item->m_nJidType;
        // The entry is filed under the conversation, not simply the sender. A message from A to
        // group G goes under G, one from A to the user under A, and one the user sent to B under
        // B.
        entry.m_strJID = jidType == JID_TYPE_GROUP || jidType == JID_TYPE_DISCUSSION || fromMe
            ? item->m_strToJID
            : item->m_strFromJID;
        entry.m_nJIDType = jidType;
        entry.m_strMsgId = item->m_strMsgID;
        entry.m_nMsgType = item->m_nType;
        entry.m_nMsgSubType = item->m_nSubType;
        CMessageNotificationManager *entries = a->getMessageNotificationManager();
        if (mode == 0) {
            entry.m_nPromptFlag = 0;
            entries->addNewMessage(&entry);
            const int chatType = jidType == JID_TYPE_GROUP ? 1
                : jidType == JID_TYPE_DISCUSSION           ? 2
                : jidType == JID_TYPE_MYDEVICE             ? 3
                                                           : 0;
            openChatDialog(entry.m_strJID, myId(), chatType, 0);
        } else {
            entry.m_bAtMe = item->hasMessageAtMe();
            entry.m_nPromptFlag = mode == 2 ? 0 : 1;
            entries->addNewMessage(&entry);
            // The entry is a local object, so the pointer is good only until this block ends and
            // receivers must not keep it.
            CUIEventInstance::GetInstance()->notifyMessageNotificationAdded(
                &entry, item->m_strMsgID);
            // Modes 1 and 2 both refresh the count, but only mode 1 asks for the alert.
            updateUnreadBadge(entry.m_strJID, mode == 1);
            CUserSettings *settings = a->getUserSettings();
            playNewMessageSound(mode, settings->isPromptSound(), settings->getDefaultVoice());
        }
    }

    CRecentSessionItem session;
    session.cloneFromMessageItem(item);
    if (item->hasMessageAtMe())
        session.m_strExtra
            = Localizer::GetInstance()->Translate(QStringLiteral("IDS_TIP_ATME_TRAYDIALOG"));
    // The manager hands a folded session back as its helper's; the open helper page wants the
    // session itself.
    const QString sessionJid = session.m_strJID;
    const int sessionType = session.m_nType;
    a->getRecentSessionManager()->addRecentSession(&session);
    // Rows are moved only while the first tab is showing. For a folded group G, the main list is
    // given the helper's key that the manager wrote back, while the helper page is given G itself.
    if (m_pConversationCtrl && m_pConversationList && m_pMainTab
        && m_pMainTab->CurrentIndex() == 0) {
        moveConversationToTop(session.m_strJID, session.m_nType);
        placeHelperSession(sessionJid, sessionType);
    }
    if (m_pGroupsCtrl && session.m_nType == JID_TYPE_GROUP)
        m_pGroupsCtrl->moveGroupToTop(session.m_strJID);
    // Stands after the entry handling, so when mode 0 was chosen openChatDialog has already been
    // called.
    if (item->m_nSubType == 15)
        shakeChatDialog(item->m_strFromJID);
}

// An empty jid refreshes both lists when all is set and otherwise does nothing. With a jid, all is
// ignored and only the matching row is updated.
void CMainDialog::updateListsForJid(const QString &jid, bool alert, int count, bool all)
{
    if (jid.isEmpty()) {
        if (!all)
            return;
        if (m_pGroupsCtrl)
            m_pGroupsCtrl->refreshItem(QModelIndex(), false);
        if (m_pContactsCtrl)
            m_pContactsCtrl->refreshItem(QModelIndex(), false);
        return;
    }
    CUserAccount *a = account();
    if (!a)
        return;
    // The type comes from the message history, not from the caller. Contacts are given a count of
    // 0 while groups receive the real one, and other types have no row in these two lists.
    switch (a->getMessageHistoryManager()->getJidType(jid)) {
    case JID_TYPE_USER:
        if (m_pContactsCtrl)
            m_pContactsCtrl->updateItemState(jid, QModelIndex(), alert, 0);
        break;
    case JID_TYPE_GROUP:
        if (m_pGroupsCtrl)
            m_pGroupsCtrl->updateItemState(jid, QModelIndex(), alert, count);
        break;
    default:
        break;
    }
}

// Rereads the stored entry to get the current count, so the entry must be added first. If there is
// none, the row is left as it is; this does not reset a count.
void CMainDialog::updateUnreadBadge(const QString &jid, bool alert)
{
    CUserAccount *a = account();
    if (!a)
        return;
    std::unique_ptr<CMessageNotificationItem> entry(
        a->getMessageNotificationManager()->getNewMessage(jid, 1, true));
    if (entry)
        updateListsForJid(jid, alert, entry->m_nCount, false);
}

void CMainDialog::showEmpty(bool empty)
{
    if (m_pEmptyPage)
        m_pEmptyPage->setVisible(empty);
    if (m_pConversationList)
        m_pConversationList->setVisible(!empty);
}

// A folded session has no row of its own in the main list, so it is skipped here and
// placeHelperSession handles it. Placing a row means the list has content, hence the empty page is
// hidden.
void CMainDialog::moveConversationToTop(const QString &jid, int type)
{
    CUserAccount *a = account();
    if (!a || !m_pConversationCtrl)
        return;
    const int mute = type == JID_TYPE_SERVICE_NO ? a->GetServiceNoMuteType(jid)
        : type == JID_TYPE_GROUP                 ? a->GetGroupMuteType(jid)
                                                 : 0;
    if (mute == GROUP_MUTE_FOLDED)
        return;
    m_pConversationCtrl->placeSession(jid);
    showEmpty(false);
}

// Does something only while the helper page, index 1 of the stack, is open. Helper keys are
// refused because a helper isn't a member of its own list.
void CMainDialog::placeHelperSession(const QString &jid, int type)
{
    CUserAccount *a = account();
    if (!a || !m_pHelperCtrl || !m_pConvStack || m_pConvStack->currentIndex() != 1
        || isHelperJid(jid))
        return;
    // Only a session the open helper gathers: a folded team, or a folded service number.
    const QString key = m_pHelperCtrl->currentTeamId();
    // The open helper decides which test applies. With the group helper open, a folded group
    // passes and a folded service number doesn't; with any other key than the two helpers the
    // result is false.
    const bool folded = key == QLatin1String(kGroupHelper)
        ? type == JID_TYPE_GROUP && a->GetGroupMuteType(jid) == GROUP_MUTE_FOLDED
        : key == QLatin1String(kServiceHelper) && type == JID_TYPE_SERVICE_NO
            && a->GetServiceNoMuteType(jid) == GROUP_MUTE_FOLDED;
    if (folded)
        m_pHelperCtrl->placeSession(jid);
}

// Looks for sessions other than the one being removed, so the answer is right whether or not the
// store still holds it. With A and B stored, removing B keeps the list; with only B stored, the
// empty page appears.
void CMainDialog::removeConversationRow(const QString &jid, const QModelIndex &parent)
{
    if (CUserAccount *a = account()) {
        QList<CRecentSessionItem *> sessions = a->getRecentSessionManager()->getAllRecentSessions();
        bool others = false;
        for (CRecentSessionItem *session : sessions)
            others = others || session->m_strJID != jid;
        // The session objects belong to this method once fetched, so they are freed here after the
        // scan.
        qDeleteAll(sessions);
        showEmpty(!others);
    }
    if (m_pConversationCtrl)
        m_pConversationCtrl->queueRemoveItem(jid, parent);
}

// An empty key stands for all rows. The helper list is refreshed only while its page is open;
// openHelperList reloads it on the next opening.
void CMainDialog::refreshConversationRows(bool all, const QString &jid)
{
    const QString key = all ? QString() : jid;
    if (m_pConversationCtrl)
        m_pConversationCtrl->updateSession(key);
    if (m_pHelperCtrl && m_pConvStack && m_pConvStack->currentIndex() == 1)
        m_pHelperCtrl->updateSession(key);
}

// Opens nothing when the service is absent or yields no jump address.
void CMainDialog::openServiceUrl(const QString &address)
{
    CZevService *zev = CIMModels::GetInstance()->getZevService();
    const QString url = zev ? zev->getJumpURL(address) : QString();
    if (!url.isEmpty())
        CAppInstance::GetInstance()->openURL(url);
}

void CMainDialog::openHelperList(const QString &key)
{
    if (!isHelperJid(key))
        return;
    const bool group = key == QLatin1String(kGroupHelper);
    // The page is switched first because refreshConversationRows and placeHelperSession read this
    // index to tell whether the helper is open.
    m_pConvStack->setCurrentIndex(1);
    if (m_pHelperTitle)
        m_pHelperTitle->setText(
            Localizer::GetInstance()->Translate(group ? QStringLiteral("IDS_TAB_TITLE_GROUPHELPER")
                                                      : QStringLiteral("IDS_TAB_TITLE_SNHELPER")));
    // Unread counts are cleared before the list is loaded and the rows are refreshed, so both
    // steps come after the stored counts have changed.
    if (CUserAccount *a = account()) {
        CRecentSessionManager *sessions = a->getRecentSessionManager();
        if (group)
            sessions->clearGroupHelperUnreaded();
        else
            sessions->clearSNHelperUnreaded();
        sessions->clearUnreadCounts(key);
    }
    if (m_pHelperCtrl) {
        // The key is the helper list's filter: only the sessions gathered behind that helper.
        m_pHelperCtrl->setCurrentTeamId(key);
        m_pHelperCtrl->loadSessions();
    }
    refreshConversationRows(false, key);
}

// Opens whatever an unread entry stands for. The special cases are tested before the jid type
// because their keys aren't plain chat jids or they have no chat window to open.
void CMainDialog::openNewMessage(
    const QString &key, int jidType, const QString &extra, int kind, bool openPortalPage)
{
    CUserAccount *a = account();
    if (!a)
        return;
    CMessageNotificationManager *entries = a->getMessageNotificationManager();
    if (kind == 8) {
        // Splits at the first separator: "bob@_@_17" has it at 3, so the ID starts at 3 + 4 = 7
        // and is "17", and the sender is "bob". Without a separator the ID stays empty and nothing
        // is opened or marked read.
        const int at = key.indexOf(QLatin1String(kKeySeparator));
        const QString id = at >= 0 ? key.mid(at + int(qstrlen(kKeySeparator))) : QString();
        if (!id.isEmpty()) {
            showMessageHistory(1, key.left(at), id);
            entries->setNewNotificationRead(id);
            CUIEventInstance::GetInstance()->notifyMessageNotificationRead(key);
        }
        return;
    }
    CZevService *zev = CIMModels::GetInstance()->getZevService();
    // These entries are dismissed whether or not a page was opened. With openPortalPage false, as
    // in the calls from this file, the entry is only removed.
    if (zev && zev->isValidService(JID_TYPE(jidType))) {
        if (openPortalPage && !extra.isEmpty())
            openServiceUrl(extra);
        entries->removeNewMessage(key, true);
        CUIEventInstance::GetInstance()->notifyMessageNotificationRemoved(key);
        return;
    }
    if (isHelperJid(key)) {
        openHelperList(key);
        return;
    }
    // The key's prefix outranks the jidType passed in, so a group notice opens its own dialog even
    // if the entry carries another type.
    const int type = key.startsWith(QLatin1String(kGroupNotice)) ? JID_TYPE_GROUP_NOTICE : jidType;
    switch (type) {
    case JID_TYPE_USER:
        openChatDialog(key, myId(), 0, 0);
        break;
    case JID_TYPE_GROUP:
        openChatDialog(key, myId(), 1, 1);
        break;
    case JID_TYPE_DISCUSSION:
        openChatDialog(key, myId(), 2, 1);
        break;
    case JID_TYPE_MYDEVICE:
        openMyPhoneChat();
        break;
    case JID_TYPE_GROUP_NOTICE:
        showGroupSystemNoticeDialog();
        break;
    case JID_TYPE_SERVICE_NO:
        openServiceNumberChat(key);
        break;
    default:
        break;
    }
}

// The value 1 covers the grouped chat entries, 2 the notices and 3 both. The reply flag affects
// only the notices.
void CMainDialog::openAllNewMessages(int which, int reply)
{
    CUserAccount *a = account();
    if (!a)
        return;
    CMessageNotificationManager *entries = a->getMessageNotificationManager();
    if (which == 1 || which == 3) {
        QList<CMessageNotificationItem *> grouped
            = entries->getAllNewMessages(false, 1, false, false);
        for (CMessageNotificationItem *entry : grouped)
            openNewMessage(
                entry->m_strJID, entry->m_nJIDType, entry->m_strText, entry->m_nMsgType, false);
        qDeleteAll(grouped);
        CUIEventInstance::GetInstance()->notifyNotificationListChanged(which == 3, which == 1);
    }
    if (which == 2 || which == 3) {
        QList<CMessageItem *> notices = entries->getAllNotificationItems();
        QStringList senders;
        QStringList ids;
        for (CMessageItem *notice : notices) {
            // Without reply only the first notice is opened and the loop ends, leaving the others
            // unread. The sender and message ID are joined in the form that openNewMessage splits
            // for kind 8.
            if (!reply) {
                openNewMessage(
                    notice->m_strFromJID + QLatin1String(kKeySeparator) + notice->m_strMsgID,
                    notice->getMessageJIDType(), QString(), notice->m_nType, false);
                break;
            }
            ids << notice->m_strMsgID;
            // Each sender is listed once while every message ID is kept: three notices from two
            // people give three IDs to remove and two recipients.
            if (!senders.contains(notice->m_strFromJID))
                senders << notice->m_strFromJID;
        }
        // The notices can be freed before the replies are handled because the strings needed later
        // were copied into ids and senders.
        qDeleteAll(notices);
        if (reply) {
            for (const QString &id : ids)
                entries->removeNewMessageByID(id);
            showSendNoticeDialog(senders);
            CUIEventInstance::GetInstance()->notifyNotificationListChanged(which == 3, which == 1);
        }
    }
}

// Dismisses entries without opening them, using the same values of which as openAllNewMessages.
void CMainDialog::ignoreNewMessages(int which)
{
    CUserAccount *a = account();
    if (!a)
        return;
    CMessageNotificationManager *entries = a->getMessageNotificationManager();
    if (which == 3) {
        // Has to come before the clearing, which would leave no unread items to collect for the
        // phone's read notice.
        sendMyPhoneReadNotice(entries->getAllNewMessageItems());
        entries->clearAllNewMessages();
        CUIEventInstance::GetInstance()->notifyNotificationListChanged(true, true);
    } else if (which == 1) {
        QList<CMessageNotificationItem *> grouped
            = entries->getAllNewMessages(false, 1, false, false);
        // Chat entries are removed by conversation jid, whereas the notices below are removed one
        // by one by message ID.
        for (CMessageNotificationItem *entry : grouped)
            entries->removeNewMessage(entry->m_strJID, true);
        qDeleteAll(grouped);
        CUIEventInstance::GetInstance()->notifyNotificationListChanged(false, true);
    } else if (which == 2) {
        QList<CMessageItem *> notices = entries->getAllNotificationItems();
        for (CMessageItem *notice : notices)
            entries->removeNewMessageByID(notice->m_strMsgID);
        qDeleteAll(notices);
        CUIEventInstance::GetInstance()->notifyNotificationListChanged(false, false);
    }
}

// Opens just the first unread entry and does nothing when there is none. The fetched entry is
// owned here and lives until the call has returned.
void CMainDialog::onReadFirstNewMessage()
{
    CUserAccount *a = account();
    if (!a)
        return;
    std::unique_ptr<CMessageNotificationItem> first(
        a->getMessageNotificationManager()->getFirstNewMessage(3, true, true));
    if (first)
        openNewMessage(
            first->m_strJID, first->m_nJIDType, first->m_strText, first->m_nMsgType, false);
}
