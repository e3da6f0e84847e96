// The main window: the core's events, the organisation page's states and the unread broadcasts.
#include "mainwindow/CMainDialog.h"

#include "mainwindow/CMainDialogShared.h"

#include "controls/CKxLabel.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTabWidget.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "directory/org/CIMOrgHandler.h"
#include "directory/org/CIMRoleEvent.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMOrgEvents.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CDialogManager.h"
#include "foundation/CImageCache.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxLoading.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"
#include "lifecycle/CIMPostLoginSteps.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxConversationController.h"
#include "mainwindow/CKxGroupController.h"
#include "mainwindow/CKxOrganizationController.h"
#include "mainwindow/CKxRosterSearchEdit.h"
#include "mainwindow/CKxSignEdit.h"
#include "mainwindow/IMainWindowFactory.h"
#include "mainwindow/MainWindowLog.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "models/people/CIMRosterModel.h"
#include "models/people/CIMUserPresenceModel.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEvent.h"
#include "runtime/CUserSettings.h"
#include "runtime/CUtil.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "servicenumbers/handler/SNEvents.h"
#include "session/records/CUserOnlineStatus.h"
#include "session/user/CIMUserHandler.h"
#include "session/user/FavoriteEvents.h"
#include "session/user/RosterEvents.h"
#include "session/user/UserEvents.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CMessageNotificationManager.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CMessageNotificationItem.h"
#include "teams/TeamEvents.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetrics>
#include <QStackedWidget>
#include <QTimer>

#include <memory>

using KxClient::scaled;

namespace {

using mainwin::ids;

// May be null; unread() and recent() pass that null on, so their callers test the result.
CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

CMessageNotificationManager *unread()
{
    CUserAccount *a = account();
    return a ? a->getMessageNotificationManager() : nullptr;
}

CRecentSessionManager *recent()
{
    CUserAccount *a = account();
    return a ? a->getRecentSessionManager() : nullptr;
}

// A fixed id that stands in for a talker: group notices from different teams share it in the
// unread store and in the recent sessions.
constexpr char kGroupNoticeJid[] = "notice==group";
constexpr int kGroupNoticeType = 15;
// These prefixes mark which request an error belongs to. A failed command hands back its user
// parameter, and HandleEvent searches that text for them.
constexpr char kRenamePrefix[] = "contacts_group_rename_flat&&";
constexpr char kRolePrefix[] = "role_org_get_flat&&";

} // namespace

// Separate from the switch in HandleEvent, so a new event type needs an entry here as well as a
// case there. Types listed without a case, such as IMEVENT_VIBRATE_GOT, end in its default branch.
void CMainDialog::subscribeEvents()
{
    const int types[] = { IMEVENT_ORG_REFRESH, IMEVENT_ORG_SAVE_DB_DONE,
        IMEVENT_ROSTER_GROUP_LIST_FETECHED, IMEVENT_ROSTER_ROSTER_ADDED,
        IMEVENT_ROSTER_ROSTER_MOVED, IMEVENT_ROSTER_ROSTER_REMOVED, 305, IMEVENT_ROSTER_GROUP_ADDED,
        IMEVENT_ROSTER_GROUP_REMOVED, IMEVENT_ROSTER_GROUP_RENAMED, IMEVENT_VIBRATE_GOT,
        IMEVENT_VCARD, IMEVENT_USER_PORTRAIT_UPLOADED, IMEVENT_NEW_MESSAGE_GOT,
        IMEVENT_NEW_MESSAGE_SENT, IMEVENT_GROUP_CREATE, IMEVENT_GROUP_DB_GROUP_ADDED,
        IMEVENT_GROUP_DB_GROUP_FETCHED, IMEVENT_GROUP_REQUEST, IMEVENT_GROUP_INVITE, 113, 114, 115,
        116, 117, 118, 119, 120, 121, IMEVENT_GROUP_DB_GROUP_REMOVED,
        IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED, IMEVENT_USER_ONLINE_STATUS_FETCHED,
        IMEVENT_ALERT_CMD_ERROR, IMEVENT_CMD_ERROR, IMEVENT_MESSAGE_CANCELED,
        IMEVENT_USER_SIGN_UPDATED, IMEVENT_GROUP_PORTRAIT_FETCHED, IMEVENT_MESSAGE_READED_MINE,
        IMEVENT_FAVORITE_ITEM_ADDED, IMEVENT_CACHE_CHANGED, IMEVENT_ROSTER_ROSTER_LIST_FETECHED,
        IMEVENT_ROLE, IMEVENT_SN_INFO_GOT, IMEVENT_INPUT_STATUS };
    for (int type : types)
        subscribeEvent(type);
}

void CMainDialog::messageBox(const QString &title, const QString &text)
{
    ShowMessageBox(title, text, this, 0, 0, scaled(344), scaled(178));
}

// Registers the box under key and kind, by which closeDialog can find a notice again. Without a
// registry the box is shown directly.
void CMainDialog::noticeBox(const QString &text, const QString &key, int kind)
{
    auto *box = new CKxMessageBoxEx(QString(), text, this, 0, 0, scaled(344), scaled(178), true);
    box->SetAutoHide(true);
    if (CDialogManager *notices = registry(KxClient::NoticeRegistry))
        notices->addDialog(key, kind, box, true);
    else
        box->ShowBox();
}

// Dispatches the core's events to the pages, chats and models. Cases that need an event's data
// cast it to its concrete class first and skip that work when the cast fails, so a type number
// paired with a different class does no harm. Null events are ignored.
void CMainDialog::HandleEvent(CIMEvent *event)
{
    if (!event)
        return;
    auto *base = dynamic_cast<CIMBaseEvent *>(event);
    // An event that doesn't derive from CIMBaseEvent counts as code 0. What a code means differs
    // by case: several treat 0 as success, the role event expects 1, and the organisation events
    // single out 2.
    const int code = base ? base->getErrorCode() : 0;
    switch (int(event->GetEventType())) {
    case IMEVENT_CMD_ERROR: {
        auto *error = dynamic_cast<CIMCmdErrorEvent *>(event);
        if (!error)
            break;
        const QString param = QString::fromStdString(error->getUserParam());
        const int rename = param.indexOf(QLatin1String(kRenamePrefix));
        if (rename >= 0 && m_pContactsCtrl) {
            // The group id follows the prefix. "contacts_group_rename_flat&&12" has a prefix of 28
            // characters, so mid returns "12" and the row of group 12 is looked up.
            const QString id = param.mid(rename + int(qstrlen(kRenamePrefix)));
            const QModelIndex row = m_pContactsCtrl->findGroupIndex(id.toInt());
            if (CKxTreeListData *data = row.isValid()
                    ? CKxTreeListItem::listItemData(row.data(Qt::DisplayRole))
                    : nullptr) {
                // The rename is already visible in the row, so its previous text is put back and
                // the row redrawn. The message below appears even when the row is no longer found.
                data->setText(data->getPreText());
                emit m_pContactsCtrl->updateTreeList(row);
            }
            messageBox(QStringLiteral("error"), QStringLiteral("rename group error"));
        }
        // The role request's failure refreshes the directory through the post-login step.
        if (param.contains(QLatin1String(kRolePrefix)))
            messageBox(QStringLiteral("error"), QStringLiteral("get org role error"));
        break;
    }
    case IMEVENT_ALERT_CMD_ERROR: {
        auto *error = dynamic_cast<CIMAlertCmdErrorEvent *>(event);
        const QString text = error ? QString::fromStdString(error->getErrorMsg()) : QString();
        if (!text.isEmpty())
            messageBox(QStringLiteral("error"), text);
        break;
    }
    case IMEVENT_GROUP_CREATE:
        // The creator is taken straight into the new chat. A discussion is passed as type 2, which
        // openChatDialog turns into 1.
        if (auto *created = dynamic_cast<CIMGroupCreateEvent *>(event))
            openChatDialog(QString::fromStdString(created->getGroupId()), myId(),
                created->getIsDisscussion() ? 2 : 1, 0);
        break;
    case IMEVENT_GROUP_DB_GROUP_ADDED:
    case IMEVENT_GROUP_TRANSFERED:
        if (m_pGroupsCtrl)
            m_pGroupsCtrl->reloadRoot();
        break;
    case IMEVENT_GROUP_DB_GROUP_REMOVED:
        if (auto *removed = dynamic_cast<CIMGroupDBGroupRemovedEvent *>(event))
            removeGroup(QString::fromStdString(removed->getGroupId()));
        break;
    case IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED:
        if (auto *added = dynamic_cast<CIMGroupDBGroupMemberAddedEvent *>(event))
            if (CDialogManager *notices = registry(KxClient::NoticeRegistry))
                notices->closeDialog(QString::fromStdString(added->getUserId()) + QLatin1Char('_')
                        + QString::fromStdString(added->getGroupId()),
                    2);
        break;
    // The recent sessions are checked against the known teams before the list is loaded, so the
    // rows reflect the result of that check. An empty team list skips the check.
    case IMEVENT_GROUP_DB_GROUP_FETCHED: {
        if (CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel()) {
            QStringList ids;
            groups->getAllTeamIDs(ids);
            if (!ids.isEmpty())
                if (CRecentSessionManager *sessions = recent())
                    sessions->checkGroupRecentSessions(ids);
        }
        if (m_pConversationCtrl)
            m_pConversationCtrl->loadSessions();
        if (m_pGroupsCtrl)
            m_pGroupsCtrl->reloadRoot();
        CAppInstance *app = CAppInstance::GetInstance();
        // The start argument waits until now because openChat asks the group model whether an id
        // is a team; asked earlier, a team could be opened as a person. It is cleared before use,
        // so the next fetch doesn't open the chat again.
        const QString start = app->getStartArgument();
        if (!start.isEmpty()) {
            app->setStartArgument(QString());
            openChat(start);
        }
        break;
    }
    case IMEVENT_GROUP_INVITE:
        OnGroupInviteEvent(dynamic_cast<CIMGroupInviteEvent *>(event));
        break;
    case IMEVENT_GROUP_INFO_CHANGED:
        if (m_pGroupsCtrl)
            m_pGroupsCtrl->reloadRoot();
        if (m_pConversationCtrl)
            if (auto *changed = dynamic_cast<CIMGroupInfoChangedEvent *>(event))
                m_pConversationCtrl->refreshSessionName(
                    QString::fromStdString(changed->getTeamID()));
        break;
    case IMEVENT_GROUP_PORTRAIT_FETCHED:
        if (auto *portrait = dynamic_cast<CIMGroupPortraitFetchedEvent *>(event)) {
            if (m_pGroupsCtrl)
                m_pGroupsCtrl->updateGroupHeadPhoto(
                    portrait->getGroupId(), portrait->getPortraiPath());
            if (m_pConversationCtrl)
                m_pConversationCtrl->updateGroupHeadPhoto(
                    portrait->getGroupId(), portrait->getPortraiPath());
        }
        break;
    case IMEVENT_CACHE_CHANGED:
        if (m_pConversationCtrl)
            m_pConversationCtrl->loadSessions();
        // The helper list is reloaded only while its page, index 1 of the stack, is the one
        // showing.
        if (m_pHelperCtrl && m_pConvStack && m_pConvStack->currentIndex() == 1)
            m_pHelperCtrl->loadSessions();
        break;
    case IMEVENT_ORG_REFRESH: {
        auto *refresh = dynamic_cast<CIMOrgRefreshEvent *>(event);
        // Called whatever the code is, so the waiting display also ends after an unsuccessful
        // refresh.
        onOrganizationReady();
        if (code != 2) {
            if (CUserAccount *a = account()) {
                // The stamp is emptied here and written anew by the IMEVENT_ORG_SAVE_DB_DONE case.
                // In between, updateOrgSyncMark reads the empty value as not stale and shows no
                // mark.
                a->getUserSettings()->setOrgUpdateTime(QString());
                a->getUserSettings()->saveSettings();
            }
            updateOrgSyncMark();
        }
        // The refresh may name the member to select. A missing event or an empty name selects the
        // signed-in user instead.
        const QString user = refresh ? refresh->getUserParam() : QString();
        if (m_pOrgCtrl)
            m_pOrgCtrl->locateMember(user.isEmpty() ? myId() : user, true);
        break;
    }
    case IMEVENT_ORG_SAVE_DB_DONE:
        if (code != 2) {
            if (CUserAccount *a = account()) {
                // updateOrgSyncMark parses this text, so the two formats must stay in step. A
                // stamp it can't parse gives an invalid date, which differs from today and would
                // leave the red mark on permanently.
                a->getUserSettings()->setOrgUpdateTime(
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                a->getUserSettings()->saveSettings();
            }
            updateOrgSyncMark();
        }
        break;
    case IMEVENT_VCARD:
        if (auto *cards = dynamic_cast<CIMVCardEvent *>(event)) {
            // Photos in the conversation list are refreshed only while the list is visible, but
            // onVCardReceived runs for each card, as it also updates the user's own details and
            // the card map.
            for (const CIMVCardParam &card : cards->getUserInfo()) {
                if (m_pConversationCtrl && m_pConversationList && m_pConversationList->isVisible())
                    m_pConversationCtrl->updateHeadPhotos(card.uid(), QModelIndex(), 1);
                onVCardReceived(card.uid(), 0);
            }
        }
        break;
    // Builds the contact groups, then walks them once to request the cards and gather the ids. The
    // same ids are registered for presence updates and queried straight away, so contacts don't
    // wait for the next round.
    case IMEVENT_ROSTER_GROUP_LIST_FETECHED: {
        onRosterGroupsLoaded(false);
        CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
        if (!roster)
            break;
        QList<int> groups;
        roster->getAllGroupIds(groups, false);
        QList<QString> ids;
        CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
        for (int group : groups) {
            QVector<CIMRosterItem *> items;
            roster->getGroupItems(group, items);
            for (CIMRosterItem *item : items) {
                if (cards)
                    cards->fetchUserVCardInfo(item->getUID());
                ids << item->getUID();
            }
        }
        if (CIMUserPresenceModel *presence = CIMModels::GetInstance()->getPresenceModel())
            presence->addUserToUpdateList(ids);
        if (CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated())
            if (CIMUserHandler *users = handlers->GetUserHandler())
                users->fetchUsersOnlineStatus(ids, 0);
        break;
    }
    case IMEVENT_ROSTER_ROSTER_LIST_FETECHED:
        if (m_pConversationCtrl)
            m_pConversationCtrl->loadSessions();
        break;
    case IMEVENT_ROSTER_ROSTER_ADDED:
        if (auto *added = dynamic_cast<CIMRosterRosterAddedEvent *>(event)) {
            const QString id = added->getRosterId();
            CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
            if (CIMRosterItem *item = roster ? roster->findItemByUID(id) : nullptr) {
                const bool service = CIMSNModel::isServiceJID(id);
                // Service contacts are placed in group -2 whatever group the item itself carries.
                const int group = service ? -2 : item->getGroupId();
                const QModelIndex groupRow = m_pContactsCtrl->findGroupIndex(group);
                // An ordinary contact already listed in the group is not queued a second time. The
                // service flag bypasses that test.
                if (groupRow.isValid()
                    && (service || !m_pContactsCtrl->findContactIndex(id, group).isValid()))
                    m_pContactsCtrl->queueContactItem(item, groupRow);
                // A contact that was moved between groups also arrives as an addition; the move
                // flag keeps that from being announced as a new friend.
                if (!service && !added->getMove())
                    noticeBox(ids("IDS_ADDFRIEND_OK")
                            + CIMModels::GetInstance()->getDisplayNameByJID(id, JID_TYPE_USER),
                        CIMModels::GetInstance()->getDisplayNameByJID(id, JID_TYPE_USER), 8);
                if (CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel())
                    cards->fetchUserVCardInfo(id);
            }
            if (CIMUserPresenceModel *presence = CIMModels::GetInstance()->getPresenceModel()) {
                // Registered even when the roster model has no item for the id.
                QList<QString> ids { id };
                presence->addUserToUpdateList(ids);
            }
        }
        break;
    case IMEVENT_ROSTER_ROSTER_MOVED:
        if (auto *moved = dynamic_cast<CIMRosterRosterMovedEvent *>(event))
            m_pContactsCtrl->moveContactRow(
                moved->getRosterId(), moved->getGroupId(), moved->getOldGroupId());
        break;
    case IMEVENT_ROSTER_ROSTER_REMOVED:
        if (auto *removed = dynamic_cast<CIMRosterRosterRemovedEvent *>(event)) {
            const QModelIndex row
                = m_pContactsCtrl->findContactIndex(removed->getRosterId(), removed->getGroupId());
            if (row.isValid())
                m_pContactsCtrl->removeIndex(row);
            // Undoes the registration made when the contact was added or the roster loaded, so the
            // presence of a removed contact is no longer asked for.
            if (CIMUserPresenceModel *presence = CIMModels::GetInstance()->getPresenceModel()) {
                QList<QString> ids { removed->getRosterId() };
                presence->deleteUserFromUpdateList(ids);
            }
        }
        break;
    case IMEVENT_ROSTER_GROUP_ADDED:
        if (code != 0) {
            messageBox(QStringLiteral("error"), QStringLiteral("add contacts group error"));
        } else if (auto *added = dynamic_cast<CIMRosterGroupAddedEvent *>(event)) {
            m_pContactsCtrl->insertGroupRow(
                added->getGroupId(), added->getGroupName(), added->getEdit());
        }
        break;
    case IMEVENT_ROSTER_GROUP_REMOVED:
        if (auto *removed = dynamic_cast<CIMRosterGroupRemovedEvent *>(event)) {
            const QModelIndex row = m_pContactsCtrl->findGroupIndex(removed->getGroupId());
            if (row.isValid())
                m_pContactsCtrl->removeIndex(row);
            // The actions are rebuilt whether or not a row was found, so the menus stop offering
            // the removed group.
            m_pContactsCtrl->createMenuActions();
        }
        break;
    case IMEVENT_ROSTER_GROUP_RENAMED:
        if (code != 0)
            messageBox(QStringLiteral("error"), QStringLiteral("rename contacts group error"));
        break;
    case IMEVENT_USER_PORTRAIT_UPLOADED:
        if (auto *uploaded = dynamic_cast<CIMUserPortraitUploadedEvent *>(event)) {
            // Another user's upload, a failed one or an empty path leaves the present photo in
            // place.
            if (code == 0 && uploaded->getUID() == myId()
                && !uploaded->getPortraiPath().isEmpty()) {
                m_pHeadPhoto->SetHeadPhoto(uploaded->getPortraiPath(), m_pHeadPhoto->width(),
                    m_pHeadPhoto->height(), KxClient::imageCache()->getImage(17), false);
                m_pHeadPhoto->update();
            }
        }
        break;
    case IMEVENT_USER_SIGN_UPDATED:
        if (auto *sign = dynamic_cast<CIMUserSignUpdatedEvent *>(event)) {
            // The sign edit shows only the signed-in user's text, while the card model takes the
            // new sign of whichever user the event names.
            if (sign->getUID() == myId())
                m_pSignEdit->SetSignText(sign->getSign());
            if (CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel())
                cards->updateSign(sign->getUID(), sign->getSign());
        }
        break;
    case IMEVENT_USER_ONLINE_STATUS_FETCHED:
        if (auto *statuses = dynamic_cast<CIMUserOnlineStatusFetchedEvent *>(event)) {
            for (const CUserOnlineStatus &status : statuses->getOnlineStatusList()) {
                const QString uid = QString::fromStdString(status.getUserId());
                if (IChatWindow *chat = findChatDialog(uid))
                    chat->OnGroupMemberRemoved(uid, QString(), 2);
                for (const ChatRecord &record : m_chats)
                    record.chat->OnDiscussionMemberRemoved(uid, 0);
                m_presenceMap.insert(uid, 0);
            }
        }
        break;
    case IMEVENT_INPUT_STATUS:
        // Shown only in a chat that is already open; a typing notice never opens one.
        if (auto *input = dynamic_cast<CIMInputStatusEvent *>(event))
            if (IChatWindow *chat = findChatDialog(QString::fromStdString(input->getChatJid())))
                chat->ShowInputtingTip(
                    QString::fromStdString(input->getInputer()), input->getIsInputting());
        break;
    case IMEVENT_FAVORITE_ITEM_ADDED:
        if (auto *added = dynamic_cast<CIMFavoriteItemAddedEvent *>(event)) {
            // A failure adds the event's message in brackets after the failure text. Either way
            // the favourite's id is the key, with kind 12.
            const QString text = code == 0
                ? ids("IDS_MESSAGE_ADD_FAVORATE_SUCCESS")
                : QStringLiteral("%1(%2)").arg(ids("IDS_MESSAGE_ADD_FAVORATE_FAILED"),
                    QString::fromStdString(added->getMessage()));
            noticeBox(text, added->getFavoriteId(), 12);
        }
        break;
    case IMEVENT_NEW_MESSAGE_GOT:
        if (auto *got = dynamic_cast<CIMNewMessageGotEvent *>(event))
            onNewMessageGot(got->getMessageItem());
        break;
    case IMEVENT_NEW_MESSAGE_SENT:
        if (auto *sent = dynamic_cast<CIMNewMessageSentEvent *>(event)) {
            // A successful send goes through the same delivery as a received message, with false
            // marking it as the user's own. A failure carries just the local id, from which
            // onMessageSendFailed finds the chat. Success without an item does nothing.
            if (code == 0 && sent->getMessageItem())
                deliverNewMessage(sent->getMessageItem(), false);
            else if (code != 0)
                onMessageSendFailed(QString::fromStdString(sent->getLocalMsgID()));
        }
        break;
    // The user read something on another of their devices. The event names either whole sessions
    // or single messages; when sessions are present, the message ids are not looked at.
    case IMEVENT_MESSAGE_READED_MINE:
        if (auto *read = dynamic_cast<CIMMessageReadedMineEvent *>(event)) {
            CMessageNotificationManager *entries = unread();
            if (!entries)
                break;
            if (!read->getSessionIDs().isEmpty()) {
                for (const QString &session : read->getSessionIDs()) {
                    // A session id is turned into the id of the other party, which is the key the
                    // unread store and the broadcast use.
                    const QString peer = CMessageItem::getToUserIDFromSID(session);
                    entries->removeNewMessage(peer, true);
                    CUIEventInstance::GetInstance()->notifyMessageNotificationRemoved(peer);
                }
            } else {
                // account() can't be null here, because entries was obtained through it. The
                // history hands over ownership of each item, so unique_ptr frees it on the
                // continue path too.
                CMessageHistoryManager *history = account()->getMessageHistoryManager();
                for (const QString &id : read->getMessageIDs()) {
                    std::unique_ptr<CMessageItem> item(history->getMessageHistoryItem(id));
                    // Messages no longer in the history, and those exchanged with the user's own
                    // device, keep their unread entry.
                    if (!item || CMessageItem::getJIDType(item->m_strScene) == JID_TYPE_MYDEVICE)
                        continue;
                    entries->removeNewMessageByID(id);
                    CUIEventInstance::GetInstance()->notifyMessageNotificationRead(id);
                }
            }
        }
        break;
    case IMEVENT_MESSAGE_CANCELED:
        if (auto *canceled = dynamic_cast<CIMMessageCanceledEvent *>(event)) {
            if (CMessageItem *item = canceled->getMessageItem()) {
                Slot_UpdateConversationList(item->GetMessageTalkerID());
                // This entry is not put into the unread store. It exists only to make the
                // listeners of the added broadcast refresh, and it is a local, so a listener must
                // not keep the pointer after the call.
                CMessageNotificationItem entry;
                entry.m_strJID = item->GetMessageTalkerID();
                entry.m_strMsgId = item->m_strMsgID;
                entry.m_nJIDType = item->m_nJidType;
                CUIEventInstance::GetInstance()->notifyMessageNotificationAdded(
                    &entry, item->m_strMsgID);
            }
        }
        break;
    case IMEVENT_ROLE:
        // Code 1 starts the refresh (the post-login step takes it).
        if (code != 1)
            messageBox(QStringLiteral("get role error"), QStringLiteral("retcode != 1"));
        break;
    case IMEVENT_SN_INFO_GOT:
        if (m_pConversationCtrl)
            if (auto *info = dynamic_cast<CIMSNInfoGotEvent *>(event))
                m_pConversationCtrl->updateSession(
                    CIMSNModel::getServiceJID(info->getSNInfo().getSid()));
        break;
    default:
        break;
    }
}

// Removes what the window keeps for a team: the recent session, the unread entries, the row and
// the open chat. The broadcast and the tray refresh follow once the stores are cleared, so whoever
// reads them then no longer finds the team.
void CMainDialog::removeGroup(const QString &teamId)
{
    if (CRecentSessionManager *sessions = recent())
        sessions->removeRecentSession(teamId);
    if (CMessageNotificationManager *entries = unread())
        entries->removeNewMessage(teamId, true);
    if (m_pConversationCtrl)
        removeConversationRow(teamId, QModelIndex());
    for (int i = 0; i < m_chats.size(); ++i) {
        if (m_chats.at(i).jid == teamId) {
            closeChatDialog(teamId);
            // closeChatDialog has removed a record from m_chats, so the loop must not go on with
            // its old index.
            break;
        }
    }
    CUIEventInstance::GetInstance()->notifyMessageNotificationRemoved(teamId);
    m_factory->refreshTrayIcon();
    if (m_pGroupsCtrl)
        m_pGroupsCtrl->reloadRoot();
}

// Sorts received messages in three steps: group notices and service number messages go to their
// own handlers, messages of teams the user isn't in are dropped, and the rest are delivered. A
// type 2 message with a subtype not listed here is treated as an ordinary message and still has to
// pass the team check.
void CMainDialog::onNewMessageGot(CMessageItem *item)
{
    if (!item)
        return;
    if (item->m_nType == 2) {
        const int sub = item->m_nSubType;
        if ((sub == 1 || sub == 2 || sub == 3 || sub == 11 || sub == 18 || sub == 19)
            && handleGroupNotice(item))
            return;
    } else if (item->m_nType == 7 && handleServiceNumberMessage(item)) {
        return;
    }
    const JID_TYPE scene = CMessageItem::getJIDType(item->m_strScene);
    if (scene == JID_TYPE_GROUP || scene == JID_TYPE_DISCUSSION) {
        CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
        // A missing group model also drops the message, as membership can't be confirmed without
        // it.
        if (!groups || !groups->isMyGroup(item->m_strToJID)) {
            qCInfo(lcKxMainWindow, "a message of a team the user is not in is dropped");
            return;
        }
    }
    deliverNewMessage(item, true);
}

// With the notice window open the item goes straight into it and creates no unread entry. With it
// closed, the announced subtypes become unread and are broadcast. Subtype 19 doesn't, so it then
// only updates the session row. The accepted subtypes must match the list in onNewMessageGot;
// false sends the message on as an ordinary one.
bool CMainDialog::handleGroupNotice(CMessageItem *item)
{
    const int sub = item->m_nSubType;
    const bool announced = sub == 1 || sub == 2 || sub == 3 || sub == 11 || sub == 18;
    if (!announced && sub != 19)
        return false;
    if (m_pGroupNotice && m_pGroupNotice->isVisible()) {
        m_factory->groupSystemNoticeAdd(m_pGroupNotice, item);
    } else if (announced) {
        if (CMessageNotificationManager *entries = unread()) {
            // Stored under the shared notice id instead of the team's, so the team's own unread
            // count is not raised.
            CMessageNotificationItem entry;
            entry.m_strJID = QString::fromLatin1(kGroupNoticeJid);
            entry.m_nJIDType = kGroupNoticeType;
            entry.m_strMsgId = item->m_strMsgID;
            entry.m_nMsgType = item->m_nType;
            entry.m_nMsgSubType = item->m_nSubType;
            entry.m_nCount = 1;
            entries->addNewMessage(&entry);
            CUIEventInstance::GetInstance()->notifyMessageNotificationAdded(
                &entry, item->m_strMsgID);
        }
    }
    addGroupNoticeSession(item->m_nType, CMessageItem::GetSimpleDspText(item, true),
        CUtil::getDateTimeFromString(item->m_strStamp));
    return true;
}

// Writes the session to the store first and touches the list only while tab 0 is current.
void CMainDialog::addGroupNoticeSession(int type, const QString &text, const QDateTime &time)
{
    Q_UNUSED(type);
    CRecentSessionManager *sessions = recent();
    if (!sessions)
        return;
    CRecentSessionItem session;
    session.m_strJID = QString::fromLatin1(kGroupNoticeJid);
    session.m_nType = kGroupNoticeType;
    session.m_strContent = text;
    session.m_strName = CIMModels::GetInstance()->getDisplayNameByJID(
        session.m_strJID, JID_TYPE(kGroupNoticeType));
    session.m_time = time;
    session.m_strTime = CUtil::formatDatetime(CUtil::getDateTimeString(time), false);
    sessions->addRecentSession(&session);
    if (m_pConversationCtrl && m_pMainTab && m_pMainTab->CurrentIndex() == 0)
        moveConversationToTop(session.m_strJID, kGroupNoticeType);
}

// Records the message as unread, updates the recent session and passes it to the service number
// window. It returns true in all cases, so a type 7 message never reaches the ordinary delivery.
bool CMainDialog::handleServiceNumberMessage(CMessageItem *item)
{
    const QString jid = item->m_strFromJID;
    CUserAccount *a = account();
    // A muted number still gets its unread entry, but with prompt flag 0 and without the
    // broadcast, so listeners are not alerted.
    const bool muted = a && a->GetServiceNoMuteType(jid) != GROUP_MUTE_NONE;
    if (CMessageNotificationManager *entries = unread()) {
        CMessageNotificationItem entry;
        entry.m_strJID = jid;
        entry.m_nJIDType = JID_TYPE_SERVICE_NO;
        entry.m_strMsgId = item->m_strMsgID;
        entry.m_nMsgType = item->m_nType;
        entry.m_nMsgSubType = item->m_nSubType;
        entry.m_nPromptFlag = muted ? 0 : 1;
        entries->addNewMessage(&entry);
        if (!muted)
            CUIEventInstance::GetInstance()->notifyMessageNotificationAdded(
                &entry, item->m_strMsgID);
    }
    addServiceNumberSession(jid, CMessageItem::GetSimpleDspText(item, true), item->m_strFromName,
        CUtil::getDateTimeFromString(item->m_strStamp));
    const int sid = CIMSNModel::getSidFromJID(jid);
    m_factory->serviceNumberWindowAppend(QString::number(sid), item);
    CIMSNModel *model = CIMModels::GetInstance()->getSNModel();
    CSNListItemInfo info;
    // An unknown number has its details requested on its first message. The IMEVENT_SN_INFO_GOT
    // case updates the row when they arrive.
    if (sid > 0 && model && !model->findSNInfo(sid, info))
        if (CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated())
            if (CIMServiceNumberHandler *sn = handlers->GetSNHandler())
                sn->getSNDetailInfoBySID(sid);
    return true;
}

void CMainDialog::addServiceNumberSession(
    const QString &jid, const QString &text, const QString &name, const QDateTime &time)
{
    CRecentSessionManager *sessions = recent();
    if (!sessions)
        return;
    CRecentSessionItem session;
    session.m_strJID = jid;
    session.m_nType = JID_TYPE_SERVICE_NO;
    session.m_strContent = text;
    CIMSNModel *model = CIMModels::GetInstance()->getSNModel();
    // The name carried by the message wins. The model is asked only when that name is empty, and
    // without a model it stays empty.
    session.m_strName
        = !name.isEmpty() || !model ? name : model->getSNName(CIMSNModel::getSidFromJID(jid));
    session.m_time = time;
    session.m_strTime = CUtil::formatDatetime(CUtil::getDateTimeString(time), false);
    sessions->addRecentSession(&session);
    if (m_pConversationCtrl && m_pMainTab && m_pMainTab->CurrentIndex() == 0) {
        moveConversationToTop(jid, JID_TYPE_SERVICE_NO);
        // Follows the move to the top, so the helper placement works on a row that is already in
        // the list.
        placeHelperSession(jid, JID_TYPE_SERVICE_NO);
    }
}

// Asks the user with a yes/no box. A team without a name is shown by its id.
void CMainDialog::OnGroupInviteEvent(CIMGroupInviteEvent *event)
{
    if (!event)
        return;
    const QString teamId = QString::fromStdString(event->getTeamID());
    const QString from = QString::fromStdString(event->getFrom());
    const QString name
        = event->getTeamName().empty() ? teamId : QString::fromStdString(event->getTeamName());
    // The three texts are passed to one arg call, which replaces the markers in a single pass.
    // With chained calls, a user or team name containing "%2" would itself be taken for a marker.
    const QString text
        = QStringLiteral("%1%2'%3'")
              .arg(CIMModels::GetInstance()->getDisplayNameByJID(from, JID_TYPE_USER),
                  ids("IDS_GROUP_INVITE_ADDGROUP"), name);
    auto *box = new CKxMessageBoxEx(
        QString(), text, this, KX_MESSAGEBOX_YESNO, 0, scaled(344), scaled(178), true);
    // The box answers the invitation itself.
    box->SetGroupRequest(teamId, 0, from);
    CenterInWorkArea(box);
    // The inviter's id is the key, not the team's, with kind 0.
    if (CDialogManager *notices = registry(KxClient::NoticeRegistry))
        notices->addDialog(from, 0, box, true);
    else
        box->ShowBox();
}

// Only the local id of the failed message is known, so its history record is read to learn whose
// chat it belongs to. If that chat isn't open, nothing is shown.
void CMainDialog::onMessageSendFailed(const QString &localId)
{
    CUserAccount *a = account();
    if (!a)
        return;
    std::unique_ptr<CMessageItem> item(
        a->getMessageHistoryManager()->getMessageHistoryItem(localId));
    if (!item)
        return;
    if (IChatWindow *chat = findChatDialog(item->GetMessageTalkerID()))
        chat->OnMessageSendFailed(localId);
}

void CMainDialog::startOrgSync()
{
    // Without this reset onOrganizationReady would return at once when the new data arrives,
    // leaving the loading animation running and the sync button hidden.
    m_bOrgReady = false;
    m_pSyncLoading->show();
    m_pSyncLoading->start();
    m_pSyncButton->hide();
    // Created on the first sync and kept for later ones.
    if (!m_postLogin)
        m_postLogin = std::make_unique<CIMPostLoginSteps>();
    m_postLogin->requestRoles(CIMPostLoginSteps::ROLES_BY_USER);
    if (m_pMainTab->CurrentIndex() != 3) {
        m_pMainTab->SetCurrentIndex(3);
        tabIndexChange(3);
    }
}

// Swaps the waiting display for the directory and enables searching. It acts once per sync: later
// refresh events return at the flag until startOrgSync clears it.
void CMainDialog::onOrganizationReady()
{
    if (m_bOrgReady)
        return;
    ++m_nOrgReadyCount;
    m_pOrgWaiting->hide();
    m_pOrgContainer->show();
    m_pSyncLoading->stop();
    m_pSyncLoading->hide();
    m_pSyncButton->show();
    m_pOrgCtrl->reloadRoot();
    m_bOrgReady = true;
    m_pSearchEdit->setSearchReady(true);
    m_pSearchWaitingText->setText(ids("IDS_ADDFRIENDDIALOG_SEARCHING"));
}

// Compares calendar days, not elapsed time: a stamp of 23:59 is already stale two minutes later,
// while one from early this morning is fine until midnight. No account or an empty stamp shows no
// mark.
void CMainDialog::updateOrgSyncMark()
{
    CUserAccount *a = account();
    const QString time = a ? a->getUserSettings()->getOrgUpdateTime() : QString();
    bool stale = false;
    if (!time.isEmpty()) {
        const QDateTime when = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        stale = when.date() != QDate::currentDate();
    }
    m_pOrgRedMark->setVisible(stale);
    m_pMainTab->SetShowFlag(3, stale);
}

void CMainDialog::onRosterGroupsLoaded(bool retry)
{
    if (retry) {
        QTimer::singleShot(5000, this, [] {});
        return;
    }
    m_pContactsCtrl->reloadRoot();
    // Deleting the previous timer cancels its pending timeout, so a second roster load doesn't
    // leave two of them expanding groups. Deleting null on the first load is harmless.
    delete m_pExpandTimer;
    m_pExpandTimer = new QTimer(this);
    connect(m_pExpandTimer, &QTimer::timeout, this, &CMainDialog::slot_ExpandContactsGroup);
    m_pExpandTimer->start(m_intervals.expandGroup);
}

// The signed-in user's card also updates the account, the name label, the photo, the sign and the
// tray tooltip. Cards of other users are just noted in m_cardMap.
void CMainDialog::onVCardReceived(const QString &uid, quintptr value)
{
    if (uid == myId()) {
        CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
        // The model hands over the card, and unique_ptr frees it. Without a model or a card the
        // header keeps what it shows.
        std::unique_ptr<CIMVCardParam> card(cards ? cards->getUserVCardInfo(uid, true) : nullptr);
        if (card) {
            // A card without a name keeps the name shown.
            if (!card->cn().isEmpty()) {
                if (CUserAccount *a = account())
                    a->setDisplayName(card->cn());
                m_pNameLabel->setText(card->cn());
                // The label is fixed to the width of its text plus 2 pixels, so a name measuring
                // 60 pixels gets 62 and the width must be set again with each new name.
                m_pNameLabel->setFixedWidth(
                    QFontMetrics(m_pNameLabel->font()).horizontalAdvance(card->cn()) + 2);
            }
            if (!card->photo().isEmpty())
                m_pHeadPhoto->SetHeadPhoto(card->photo(), m_pHeadPhoto->width(),
                    m_pHeadPhoto->height(), KxClient::imageCache()->getImage(17), false);
            // Unlike the name and the photo, an empty sign is applied too, so a sign the user has
            // cleared disappears here.
            m_pSignEdit->SetSignText(card->sign());
            update();
            m_factory->refreshTrayToolTip();
        }
    }
    m_cardMap.insert(uid, value);
}

// Presence 0 is offline, and a missing account counts the same. The warning is shown from here, so
// a caller that gets false only needs to stop.
bool CMainDialog::checkOnline()
{
    CUserAccount *a = account();
    if (a && a->getUserPresenceStatus() != 0)
        return true;
    ShowMessageBox(ids("IDS_SEND_NOFITY_DIALOG_TITLE"), ids("IDS_WARNING_OFFLINE"), this, 0, 0,
        scaled(344), scaled(178));
    return false;
}

// Reached through the removal broadcast, including those sent by this window itself, for example
// from removeUnread and removeGroup. It must therefore not broadcast a removal for the same jid,
// or the two would call each other without end.
void CMainDialog::OnMessageNotificationRemoved(const QString &jid)
{
    qCDebug(lcKxMainWindow, "CMainDialog::OnMessageNotificationRemoved:%s", qPrintable(jid));
    refreshConversationRows(false, jid);
    updateListsForJid(jid, false, 0, false);
    CUserAccount *a = account();
    if (a && a->getUserSettings()->isCombineChatDialog() && m_pCombine)
        m_pCombine->OnMessageNotificationRemoved(jid);
}

// The broadcast gives a message id, whereas the lists are keyed by talker, so the history record
// supplies the sender. Ids with this marker, and messages missing from the history, leave the rows
// unchanged.
void CMainDialog::OnMessageNotificationRead(const QString &id)
{
    if (id.contains(QLatin1String("@_@_")))
        return;
    CUserAccount *a = account();
    if (!a)
        return;
    std::unique_ptr<CMessageItem> item(a->getMessageHistoryManager()->getMessageHistoryItem(id));
    if (!item)
        return;
    refreshConversationRows(false, item->m_strFromJID);
    updateListsForJid(item->m_strFromJID, false, 0, false);
}

// Without a particular talker the rows are refreshed as a whole, hence the empty id and the true
// flags. The combined window is told even when both arguments are false.
void CMainDialog::OnNotificationListChanged(bool first, bool second)
{
    if (first || second) {
        refreshConversationRows(true, QString());
        updateListsForJid(QString(), false, 0, true);
    }
    CUserAccount *a = account();
    if (a && a->getUserSettings()->isCombineChatDialog() && m_pCombine)
        m_pCombine->OnNotificationListChanged(first, second);
}
