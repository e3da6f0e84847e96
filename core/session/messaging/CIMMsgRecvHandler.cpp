/*
 * Turns server pushes into changes of the message history, events on the bus and calls to other
 * handlers. HandlerMsgRecved parses a push, opens a history batch, passes each message to
 * handleMessage, then commits and sends the receipt. handleMessage routes by type, and notices are
 * routed once more by subtype. Functions and handlers set from outside do the work for teams,
 * typing, service numbers and remote help; where one is unset, that step is skipped. The chat and
 * offline-file handlers set m_bUnstored when there is no history, which withholds the receipt.
 */
#include "session/messaging/CIMMsgRecvHandler.h"

#include "filetransfer/CIMFileTransferManager.h"
#include "runtime/CIMEventBus.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMTcpCommand.h"
#include "session/json/CJsonParam.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageOnlineFileNotify.h"
#include "session/messages/CMessageParam.h"
#include "session/messages/CMessageReadedNotify.h"
#include "session/messages/CMessageSendParam.h"
#include "session/messages/CSetCacheParam.h"
#include "session/messages/CSyncOffineMsgParam.h"
#include "session/messaging/CIMMsgSendHandler.h"
#include "session/messaging/CIMVNCHandler.h"
#include "session/messaging/IMessageHistory.h"
#include "session/messaging/MessageDelivery.h"
#include "session/messaging/MessagingLog.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <exception>
#include <memory>

namespace {

void postEvent(CIMEvent *event)
{
    CIMEventBus::GetInstance()->postEvent(event);
}

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// A notice body may come as an object or as the JSON text of one.
bool readNotice(CMessageParam &message, CMessageReadedNotify &notice)
{
    Json::Value body;
    // contentObject fills body first, and getFromJson runs only if that succeeded. After a false
    // result the notice may be half filled, so callers return at once.
    if (!msgdelivery::contentObject(message, body) || !notice.getFromJson(body))
        return false;
    // Brings the notice's ids to the same merged form that handleMessage gives the message's own.
    notice.mergeAppkey();
    return true;
}

} // namespace

CIMMsgRecvHandler::CIMMsgRecvHandler(CIMMsgSendHandler *sender)
    : m_pSender(sender)
{
}

CIMMsgRecvHandler::~CIMMsgRecvHandler()
{
    // The dispatcher may be gone first at shutdown, taking the registrations with it.
    if (CIMCommandHandler *dispatcher = CIMCommandHandler::instanceIfCreated()) {
        // The push lambdas capture this, so each token must be withdrawn before the object goes;
        // otherwise a later push would call into a destroyed handler.
        for (int token : m_pushTokens)
            dispatcher->unregisterPushHandler(token);
    }
}

void CIMMsgRecvHandler::OnCmdComplete(CIMBaseCommand *)
{
}

void CIMMsgRecvHandler::OnCmdError(int, const QString &, CIMBaseCommand *)
{
}

// Registers one lambda under both push names; HandlerMsgRecved tells them apart by the cid it is
// given. The tokens are kept for the destructor.
void CIMMsgRecvHandler::registerPushes()
{
    CIMCommandHandler *dispatcher = CIMCommandHandler::GetInstance();
    // A missing or wrongly typed field becomes an empty string or 0 instead of reaching asString
    // or asInt, which throw on types they cannot convert. An "sq" sent as the text "7", for
    // example, arrives as 0.
    auto messages = [this](const Json::Value &data, const Json::Value &whole) {
        HandlerMsgRecved(data, text(whole["sid"].isString() ? whole["sid"].asString() : ""),
            text(whole["cid"].isString() ? whole["cid"].asString() : ""),
            whole["sq"].isInt() ? whole["sq"].asInt() : 0);
    };
    m_pushTokens << dispatcher->registerPushHandler("msg", messages);
    m_pushTokens << dispatcher->registerPushHandler("offMsg", messages);
    // "setCache" pushes go from the handler registry straight to the user handler.
}

void CIMMsgRecvHandler::HandleCacheInfoNotify(CSetCacheParam &cache)
{
    Q_UNUSED(cache);
    // The registry routes "setCache" pushes to CIMUserHandler::HandleCacheInfoNotify.
}

// Names this object as the command's result handler, but OnCmdComplete and OnCmdError are empty,
// so the command's own answer has no effect here.
int CIMMsgRecvHandler::SyncOfflineMessage()
{
    auto *param = new CSyncOffineMsgParam();
    param->setTimestamp(0);
    return CIMCommandHandler::GetInstance()->DoCommand(
        new CIMTcpCommand(this, TCP_CMD_SYNC_DONE, param));
}

namespace {

// A push's messages are written as one batch of the history; the batch ends however the
// handling ends.
class PushBatch
{
public:
    // Takes the history once, so that beginPush and commitPush go to the same object. With a null
    // history the whole batch does nothing.
    PushBatch()
        : m_history(IMessageHistory::instance())
    {
        if (m_history)
            m_history->beginPush();
    }
    // Ends the batch when commit() was not reached, for example because an exception left the
    // block early.
    ~PushBatch()
    {
        if (m_history && !m_committed)
            m_history->commitPush();
    }
    PushBatch(const PushBatch &) = delete;
    PushBatch &operator=(const PushBatch &) = delete;

    // Whether what the push brought is durable now; true when there was no history to write.
    bool commit()
    {
        // Set before commitPush runs, so the destructor does not commit a second time, even if
        // this commit fails.
        m_committed = true;
        return !m_history || m_history->commitPush();
    }

private:
    IMessageHistory *m_history;
    bool m_committed = false;
};

} // namespace

// Works in three stages: parse, handle the messages inside one batch, then acknowledge. A push
// that cannot be parsed ends before the batch is opened and gets no receipt.
void CIMMsgRecvHandler::HandlerMsgRecved(
    const Json::Value &data, const QString &sid, const QString &cid, int sq)
{
    const bool offline = cid == QLatin1String("offMsg");
    CMessageRecvParam push;
    try {
        if (!push.getFromJson(data)) {
            qCInfo(lcKxMessaging) << "message push does not read; dropped";
            return;
        }
    } catch (const std::exception &e) {
        qCWarning(lcKxMessaging, "CIMMsgRecvHandler::HandlerMsgRecved:%s", e.what());
        return;
    }
    bool durable = false;
    // Cleared for each push, because a member keeps its value and a former push's failure would
    // otherwise withhold this one's receipt.
    m_bUnstored = false;
    {
        PushBatch batch;
        // The push is this call's own: each message is worked on in place, on its own, so that
        // one that fails costs only itself.
        int n = 0;
        for (CMessageParam &message : push.getMessages()) {
            ++n;
            try {
                handleMessage(message, offline);
            } catch (const std::exception &e) {
                qCWarning(lcKxMessaging, "CIMMsgRecvHandler::HandlerMsgRecved:%s", e.what());
                qCWarning(lcKxMessaging).noquote() << "message" << n << "of the push ("
                                                   << QString::fromStdString(message.getMsgID())
                                                   << ") is dropped; the others are kept";
            } catch (...) {
                // Reached by throws that do not derive from std::exception, so that these too
                // leave the loop running.
                qCWarning(lcKxMessaging).noquote()
                    << "message" << n << "of the push ("
                    << QString::fromStdString(message.getMsgID())
                    << ") failed and is dropped; the others are kept";
            }
        }
        // commit() stands on the left so that it runs in every case; && would skip it if a set
        // m_bUnstored were tested first. Both conditions are needed: without a history commit()
        // returns true, and only m_bUnstored then shows that a message was not kept.
        durable = batch.commit() && !m_bUnstored;
    }
    // The receipt tells the server it may forget the push: only once its messages are stored.
    // Without it the server sends them again at the next sign-in, and duplicates are skipped.
    if (!durable) {
        qCWarning(lcKxMessaging) << "the messages of push" << sq
                                 << "could not be stored; no receipt goes out, so the server "
                                    "keeps them";
        return;
    }
    // The batch's block is closed by now, so the commit is over before the receipt leaves. The
    // transfer ids are those of the whole push, not of single messages.
    if (m_pSender)
        m_pSender->sendMsgReceipt(sid, cid, sq, push.getTransferIds());
}

// Routes one message by its type. A type without a case is ignored without an error and so does
// not hold back the receipt. Only team notices are told whether the push was an offline one.
void CIMMsgRecvHandler::handleMessage(CMessageParam &message, bool offline)
{
    // The handlers compare sender ids with those of stored items, so the ids are merged once here,
    // before the routing.
    message.mergeAppkey();
    switch (message.getType()) {
    case MESSAGE_TYPE_CHAT:
        HandleChatMessage(message);
        break;
    case MESSAGE_TYPE_TEAM_NOTIFY:
        if (m_fnTeamNotice)
            m_fnTeamNotice(message, offline);
        break;
    case MESSAGE_TYPE_NOTIFY:
        HandleNormalNotifyMessage(message);
        break;
    case MESSAGE_TYPE_SERVICE_NO:
        if (m_pSNHandler)
            m_pSNHandler->handleServiceNoPushMsg(message);
        break;
    case MESSAGE_TYPE_VNC:
        if (m_pVNCHandler)
            m_pVNCHandler->HandleVNCMessage(message);
        break;
    default:
        break;
    }
}

// A file message's local path: the copy this user shared under the body's task id, or none;
// a body that does not read keeps the path as it was. Relayed bodies may carry the object as a
// JSON text.
QString CIMMsgRecvHandler::sharedFilePath(CMessageParam &message, const QString &path) const
{
    Json::Value content;
    CMessageFileObj file;
    if (!msgdelivery::contentObject(message, content) || !file.getFromJson(content))
        return path;
    const QString taskId = QString::fromStdString(file.getTaskId());
    // With no lookup set, a readable body yields an empty path, which then replaces the one the
    // item got from the message.
    return m_shareFileLookup ? m_shareFileLookup(taskId) : QString();
}

// Builds an item from the message, filters or completes it by subtype, and hands it to the
// history, which also leads to its announcement.
void CIMMsgRecvHandler::HandleChatMessage(CMessageParam &message)
{
    auto item = std::make_unique<CMessageItem>();
    if (!item->cloneFromJsonMessage(&message))
        return;
    // If the user ignores vibrations, the message ends here, neither stored nor announced, and the
    // receipt is not affected. Without an account the setting cannot be asked and the message goes
    // on.
    if (message.getSubType() == CHAT_SUBTYPE_VIBRATE) {
        CUserAccount *account = CIMCommandHandler::userAccount();
        if (account && account->getUserCacheInfo().getVibrateIgnore())
            return;
    }
    if (message.getSubType() == CHAT_SUBTYPE_FILE)
        item->m_strFileName = sharedFilePath(message, item->m_strFileName);
    // A bulletin that is not applied is only logged; the message itself still goes on to the
    // history below.
    if (message.getSubType() == CHAT_SUBTYPE_BULLETIN) {
        // A bulletin replaces the team's announcement only when its sender is the team's owner
        // or a manager; the team handler checks that against the team model.
        if (!m_fnBulletin || !m_fnBulletin(item->m_strToJID, item->m_strFromJID, item->m_strBody))
            qCInfo(lcKxMessaging) << "bulletin of team" << item->m_strToJID << "not applied";
    }
    IMessageHistory *history = IMessageHistory::instance();
    if (!history) {
        qCWarning(lcKxMessaging) << "no message history; message" << item->m_strMsgID
                                 << "is not stored";
        // Withholds the receipt of the whole push in HandlerMsgRecved, since receipts are not sent
        // for single messages.
        m_bUnstored = true;
        return;
    }
    // Gives the item away: the pointer is empty after the move and must not be used below this
    // line.
    msgdelivery::storeAndAnnounce(*history, std::move(item));
}

// Second routing step, by subtype. The three online-file cases share one handler, which is given
// the subtype because only a finish notice may change a transfer task.
void CIMMsgRecvHandler::HandleNormalNotifyMessage(CMessageParam &message)
{
    const int subType = message.getSubType();
    switch (subType) {
    case NOTIFY_SUBTYPE_READED:
        HandleMsgReadedNotify(message);
        break;
    case NOTIFY_SUBTYPE_CANCEL:
        HandleMsgCancelNotify(message);
        break;
    case NOTIFY_SUBTYPE_READED_MINE:
        HandleMobileMsgReadedNotify(message);
        break;
    case NOTIFY_SUBTYPE_OFFLINE_FILE_RECEIVED:
        HandleMsgOfflineFileReceived(message);
        break;
    case NOTIFY_SUBTYPE_ONLINE_FILE_FINISH:
    case NOTIFY_SUBTYPE_ONLINE_FILE_CANCEL:
    case NOTIFY_SUBTYPE_ONLINE_FILE_TO_OFFLINE:
        HandleMsgOnLineFileNotify(message, subType);
        break;
    case NOTIFY_SUBTYPE_INPUT_STATUS:
        // One to one the conversation is the sender's; otherwise the team's.
        if (m_fnInputStatus) {
            if (message.getScene() == msgscene::P2P)
                m_fnInputStatus(message.getFrom(), message.getFrom());
            else
                m_fnInputStatus(message.getTo(), message.getFrom());
        }
        break;
    default:
        break;
    }
}

// Marks messages as read by the notice's sender. Each id is looked up and judged on its own, so an
// unknown or refused one does not stop the rest, and an event goes out only for a message whose
// state changed.
void CIMMsgRecvHandler::HandleMsgReadedNotify(CMessageParam &message)
{
    CMessageReadedNotify notice;
    if (!readNotice(message, notice))
        return;
    const QString sender = text(message.getFrom());
    // The user's own reading does not count as a partner's; HandleMobileMsgReadedNotify takes what
    // this account read on another device.
    if (sender == CIMCommandHandler::signedInUserId())
        return;
    IMessageHistory *history = IMessageHistory::instance();
    if (!history)
        return;
    for (const std::string &rawId : notice.getMsgIds()) {
        const QString id = text(rawId);
        std::unique_ptr<CMessageItem> item(history->getMessageHistoryItem(id));
        if (!item)
            continue;
        // Team messages keep a list of readers, one to one messages a single flag. With readers
        // [a, b], a notice from b is skipped as a repeat, and one from the member c makes the list
        // [a, b, c].
        if (item->m_strScene == QLatin1String(msgscene::TEAM)) {
            if (item->m_listReadedMembers.contains(sender))
                continue;
            // Only a member of the team can have read its message.
            if (!m_fnTeamMember || !m_fnTeamMember(item->m_strToJID, sender)) {
                qCWarning(lcKxMessaging)
                    << "read notice for" << id << "from" << sender << "who is no member of team"
                    << item->m_strToJID << "; refused";
                continue;
            }
            item->m_listReadedMembers.append(sender);
            history->updateReadedMembers(id, item->m_listReadedMembers);
        } else if (item->m_strScene == QLatin1String(msgscene::P2P) && !item->isReaded()) {
            // Only the partner the message went to can have read it.
            if (item->m_strToJID != sender) {
                qCInfo(lcKxMessaging) << "read notice for" << id << "from" << sender
                                      << "who is not its receiver; refused";
                continue;
            }
            history->updateMessageReadedState({ id }, 1);
            // The item was loaded before the update, so the flag is set on it as well; otherwise
            // the event would carry the old state.
            item->m_nReadedFlag = 1;
        } else {
            continue;
        }
        auto *event = new CIMMessageReadedEvent();
        // release() ends the unique_ptr's ownership, so the item travels with the event and is not
        // deleted at the end of this pass.
        event->setMessageItem(item.release());
        postEvent(event);
    }
}

// Applies what this user has read on another device, so only a notice from the signed-in account
// counts. Session ids take precedence: a notice with messages [m1, m2] and session [s1] marks the
// conversation of s1 and leaves the message ids out of both the update and the event.
void CIMMsgRecvHandler::HandleMobileMsgReadedNotify(CMessageParam &message)
{
    CMessageReadedNotify notice;
    if (!readNotice(message, notice))
        return;
    if (notice.getMsgIds().empty() && notice.getSessionIds().empty())
        return;
    const QString sender = text(message.getFrom());
    if (sender != CIMCommandHandler::signedInUserId()) {
        qCInfo(lcKxMessaging) << "own-device read notice from" << sender << "refused";
        return;
    }
    IMessageHistory *history = IMessageHistory::instance();
    if (!history)
        return;
    auto *event = new CIMMessageReadedMineEvent();
    QStringList messageIds;
    QStringList sessionIds;
    if (notice.getSessionIds().empty()) {
        CMessageItem::QStringListFromStdList(messageIds, notice.getMsgIds());
        history->updateMessageReadedState(messageIds, 1);
    }
    for (const std::string &rawSid : notice.getSessionIds()) {
        const QString sid = text(rawSid);
        sessionIds.append(sid);
        // The history is updated by the conversation partner's id, which is taken out of the
        // session id first; the event keeps the session id itself.
        history->updateMessageReadedStateByJID(CMessageItem::getToUserIDFromSID(sid), 1);
    }
    event->setMessageIDs(messageIds);
    event->setSessionIDs(sessionIds);
    // One event covers the whole notice, whereas HandleMsgReadedNotify posts one for each changed
    // message.
    postEvent(event);
}

// Marks messages as recalled, one id at a time. A message that is already recalled is skipped, so
// a repeated notice posts no second event.
void CIMMsgRecvHandler::HandleMsgCancelNotify(CMessageParam &message)
{
    CMessageReadedNotify notice;
    if (!readNotice(message, notice))
        return;
    IMessageHistory *history = IMessageHistory::instance();
    if (!history)
        return;
    const QString sender = text(message.getFrom());
    for (const std::string &rawId : notice.getMsgIds()) {
        const QString id = text(rawId);
        std::unique_ptr<CMessageItem> item(history->getMessageHistoryItem(id));
        if (!item || item->m_nCancelFlag == 1)
            continue;
        // The sender stored with the message decides who may recall it, so another member of the
        // same conversation cannot.
        if (item->m_strFromJID != sender) {
            qCInfo(lcKxMessaging) << "recall of" << id << "from" << sender
                                  << "who did not send it; refused";
            continue;
        }
        history->updateMessageCancelState(id, 1);
        item->m_nCancelFlag = 1;
        // false marks a recall received from the server; sendCancelMsg passes true for the user's
        // own. The call needs the item and so comes before release().
        history->messageRecalled(*item, false);
        auto *event = new CIMMessageCanceledEvent();
        event->setMessageItem(item.release());
        postEvent(event);
    }
}

// Stores and announces the notice as an item of its own, just like a chat message. Without a
// history it sets m_bUnstored, so the server keeps the push.
void CIMMsgRecvHandler::HandleMsgOfflineFileReceived(CMessageParam &message)
{
    auto item = std::make_unique<CMessageItem>();
    IMessageHistory *history = IMessageHistory::instance();
    if (!item->cloneFromJsonMessage(&message))
        return;
    if (history)
        msgdelivery::storeAndAnnounce(*history, std::move(item));
    else
        m_bUnstored = true;
}

// Replaces the notice's body with a list of its tasks, with name, size and direction taken from
// the local transfers, and stores that. The check for an existing message ends a repeated notice
// before it can touch a task again.
void CIMMsgRecvHandler::HandleMsgOnLineFileNotify(CMessageParam &message, int subType)
{
    auto item = std::make_unique<CMessageItem>();
    IMessageHistory *history = IMessageHistory::instance();
    if (!item->cloneFromJsonMessage(&message) || !history
        || history->checkMessageHistoryExist(item->m_strMsgID))
        return;
    Json::Value body;
    CMessageOnlineFileNotify notice;
    if (msgdelivery::contentObject(message, body) && notice.getFromJson(body)) {
        CIMFileTransferManager *transfers = CIMFileTransferManager::GetInstance();
        // The sender's bare id: a peer of another app comes as "id@appkey".
        const QString sender = text(message.getFrom()).section(QLatin1Char('@'), 0, 0);
        CMessageOnlineFileNotify listed;
        for (const std::string &id : notice.getTaskIds()) {
            const QString taskId = text(id);
            const CIMFileTaskParam task = transfers->getFileTaskById(taskId);
            CMessageOnlineFileItem entry;
            entry.setTaskId(id);
            entry.setFileName(task.getFilePath().toStdString());
            entry.setFileSize(task.getFileSize());
            // Despite its name, this field gets the task's upload flag: whether this side is the
            // one sending the file, not who sent the notice.
            entry.setSender(task.getUpload());
            listed.getTasks().push_back(entry);
            // Cancel and to-offline notices only list the task. For a finish notice, ids are
            // compared without their app part, so a task addressed to "bob@app" matches a notice
            // from "bob".
            if (subType != NOTIFY_SUBTYPE_ONLINE_FILE_FINISH)
                continue;
            // Only the receiver of an upload may say that it has everything.
            if (task.getUpload() && !sender.isEmpty()
                && task.getToUser().section(QLatin1Char('@'), 0, 0) == sender)
                transfers->setTaskFinishById(taskId);
            else
                qCInfo(lcKxMessaging) << "online-file notice for task" << taskId << "from" << sender
                                      << "ignored: not the peer of an upload";
        }
        Json::Value tasks;
        listed.toJson(tasks);
        // Must come before addMessageHistory, so that the history gets the task list and not the
        // body as received.
        item->m_strBody = QString::fromStdString(CJsonParam::JsonObjToString(tasks));
        history->addMessageHistory(*item);
    }
    msgdelivery::announce(std::move(item));
}
