/*
 * Builds outgoing messages, sends them as commands and turns the answers into history updates and
 * events. The send methods fill a message and mostly end in sendMessage, which names this object
 * as the command's result handler. Answers arrive in OnCmdComplete and go on to completeSend or
 * failSend. An answer is linked to its local message either through the sending list, searched by
 * command id, or through the text in the command's user param. An entry must therefore be in the
 * list before its answer is handled.
 */
#include "session/messaging/CIMMsgSendHandler.h"

#include "runtime/CIMEventBus.h"
#include "runtime/CSystemSettings.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMTcpCommand.h"
#include "session/messages/CMessageBaseObj.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageParam.h"
#include "session/messages/CMessageSendParam.h"
#include "session/messages/CMessageShare.h"
#include "session/messaging/IMessageHistory.h"
#include "session/messaging/MessagingLog.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CKxMsgSendingList.h"
#include "store/messages/CMessageItem.h"

#include <memory>

const char *const CIMMsgSendHandler::ONLINE_FILE_SEPARATOR = "_&&_";

namespace {

// Shared by all instances and not owned: nothing here deletes it. While it is null, no answer can
// be matched to a local message by its command id.
CKxMsgSendingList *g_sendingList = nullptr;

void postEvent(CIMEvent *event)
{
    CIMEventBus::GetInstance()->postEvent(event);
}

std::string ownAppKey()
{
    return CIMCommandHandler::appKey().toStdString();
}

} // namespace

// The batch sender gets a lambda that captures this, so its notices go out through
// sendMsgReadedNotify of this very object. A copy of the handler would still hold a lambda
// pointing at the first one.
CIMMsgSendHandler::CIMMsgSendHandler()
    : m_notifySender([this](const QString &conversation, QList<QString> &ids) {
        return sendMsgReadedNotify(conversation, ids);
    })
{
}

CIMMsgSendHandler::~CIMMsgSendHandler() = default;

void CIMMsgSendHandler::setSendingList(CKxMsgSendingList *list)
{
    g_sendingList = list;
}

CKxMsgSendingList *CIMMsgSendHandler::sendingList()
{
    return g_sendingList;
}

// With split set, splitAppkey changes the caller's message in place; completeSend applies the
// opposite, mergeAppkey, to the answer. The returned command id is the key by which the sending
// list is searched later.
int CIMMsgSendHandler::sendMessage(CMessageParam &message, bool split, const QString &userParam)
{
    if (split)
        message.splitAppkey();
    auto *param = new CMessageSendParam();
    param->setMessage(message);
    auto *command = new CIMTcpCommand(this, TCP_CMD_SEND_MSG, param);
    if (!userParam.isEmpty())
        command->setUserParam(userParam);
    return CIMCommandHandler::GetInstance()->DoCommand(command);
}

int CIMMsgSendHandler::sendChatMessage(const QString &to, QList<CMessageObj *> &objects,
    const QString &scene, QStringList &mentions)
{
    CMessageParam message;
    QString outText;
    // outText travels as the command's user param, and completeSend reads it back as the file name
    // when the answer is a file message.
    CMessageItem::genMessageParam(to, objects, scene, message, outText, mentions);
    return sendMessage(message, true, outText);
}

int CIMMsgSendHandler::sendNewBulletinMessage(
    const QString &teamId, const QString &text, QStringList &mentions)
{
    CMessageTextObj bulletin;
    bulletin.setText(text.toStdString());
    bulletin.setFontSize(12);
    bulletin.setColor(std::string());
    // Holds the address of a local object, so the list must not be used after this method returns.
    QList<CMessageObj *> objects { &bulletin };
    CMessageParam message;
    QString outText;
    CMessageItem::genMessageParam(
        teamId, objects, QLatin1String(msgscene::TEAM), message, outText, mentions);
    // Set after genMessageParam, so that nothing written there can replace the bulletin subtype.
    message.setSubType(CHAT_SUBTYPE_BULLETIN);
    return sendMessage(message, true, outText);
}

int CIMMsgSendHandler::sendVibrateMessage(const QString &peer)
{
    CMessageParam message;
    CUserAccount *account = CIMCommandHandler::userAccount();
    message.setFrom(account ? account->getUserId().toStdString() : std::string());
    message.setTo(peer.toStdString());
    message.setFromApp(ownAppKey());
    message.setScene(msgscene::P2P);
    message.setSessionId(
        CMessageItem::getSessionId(peer, QLatin1String(msgscene::P2P)).toStdString());
    message.setType(MESSAGE_TYPE_CHAT);
    message.setSubType(CHAT_SUBTYPE_VIBRATE);
    return sendMessage(message, true);
}

// Receiver and session are set after genUrlShareMsgParam has filled the message, so the values
// given here are the ones sent. The session is built as one to one.
int CIMMsgSendHandler::sendShareMessage(const QString &peer, CMessageShare &card)
{
    CMessageParam message;
    CIMServiceNumberHandler::genUrlShareMsgParam(message, card, QString());
    message.setTo(peer.toStdString());
    message.setSessionId(
        CMessageItem::getSessionId(peer, QLatin1String(msgscene::P2P)).toStdString());
    message.setFromApp(ownAppKey());
    return sendMessage(message, true);
}

// Sends the recall and applies it to the local history at once, without waiting for the answer. An
// id that the history does not know is still part of the notice sent, but causes no event.
int CIMMsgSendHandler::sendCancelMsg(
    const QString &to, QList<QString> &messageIds, const QString &scene)
{
    CMessageParam message;
    CMessageItem::genCancelMessage(to, messageIds, scene, message);
    const int commandId = sendMessage(message, true);

    IMessageHistory *history = IMessageHistory::instance();
    if (!history)
        return commandId;
    for (const QString &id : messageIds) {
        std::unique_ptr<CMessageItem> item(history->getMessageHistoryItem(id));
        if (!item)
            continue;
        history->updateMessageCancelState(id, 1);
        item->m_nCancelFlag = 1;
        // true marks the user's own recall, while CIMMsgRecvHandler passes false for one it
        // receives. The item must still be held here, before release().
        history->messageRecalled(*item, true);
        auto *event = new CIMMessageCanceledEvent();
        event->setMessageItem(item.release());
        postEvent(event);
    }
    return commandId;
}

int CIMMsgSendHandler::sendMsgReadedNotify(const QString &conversation, QList<QString> &messageIds)
{
    CMessageParam message;
    CMessageItem::genMsgReadedNotify(conversation, messageIds, message);
    return sendMessage(message, true);
}

int CIMMsgSendHandler::sendMsgReadedNotifyToMyMobile(
    QList<QString> &messageIds, QStringList conversations)
{
    CMessageParam message;
    CMessageItem::genMyMobileMsgReadedNotify(messageIds, conversations, message);
    return sendMessage(message, true);
}

int CIMMsgSendHandler::sendInputStatusMessage(const QString &to, const QString &scene)
{
    CMessageParam message;
    CMessageItem::genInputStatusMessage(to, scene, message);
    return sendMessage(message, false);
}

int CIMMsgSendHandler::sendMsgOfflineFileReceived(const QString &to, const QString &unused,
    const QString &fileName, const QString &taskId)
{
    CMessageParam message;
    CMessageItem::genOfflineFileReceivedMessage(to, unused, fileName, taskId, message);
    return sendMessage(message, false);
}

// callerText should be the local id, ONLINE_FILE_SEPARATOR and the body, which completeSend takes
// apart again. Both cancel kinds produce the same notice.
int CIMMsgSendHandler::sendOnlineFileMsg(const QString &peer, QStringList &taskIds,
    ONLINE_FILE_MSG kind, const QString &callerText)
{
    CMessageParam message;
    switch (kind) {
    case ONLINE_FILE_FINISH:
        CMessageItem::genOnlineFileFinishNotify(peer, taskIds, message);
        break;
    case ONLINE_FILE_TO_OFFLINE:
        CMessageItem::genOnlineFileToOfflineNotify(peer, taskIds, message);
        break;
    case ONLINE_FILE_CANCEL:
    case ONLINE_FILE_CANCEL_BY_PEER:
        CMessageItem::genOnlineFileCancelNotify(peer, taskIds, message);
        break;
    }
    // Repeats the steps of sendMessage, because that method leaves out an empty user param.
    message.splitAppkey();
    auto *param = new CMessageSendParam();
    param->setMessage(message);
    auto *command = new CIMTcpCommand(this, TCP_CMD_SEND_MSG, param);
    // Always set, also when empty: the answer reads it back.
    command->setUserParam(callerText);
    return CIMCommandHandler::GetInstance()->DoCommand(command);
}

int CIMMsgSendHandler::sendVNCMsg(
    const QString &peer, CIMCmdBaseParam *record, MESSAGE_REMOTE_CONTROL_TYPE kind)
{
    CMessageParam message;
    // Here 0 means that nothing was sent: no message could be built from the record, so no command
    // was created.
    if (!CMessageItem::genVNCMessage(peer, record, kind, message))
        return 0;
    return sendMessage(message, true);
}

int CIMMsgSendHandler::sendMsgReceipt(
    const QString &sid, const QString &cid, int sq, QStringList transferIds)
{
    Q_UNUSED(sid);
    Q_UNUSED(cid);
    // Without transfer ids there is nothing to acknowledge, so no command goes out and 0 is
    // returned.
    if (transferIds.isEmpty())
        return 0;
    auto *receipt = new CMessageReceiptParam();
    // An "offMsg" push is acknowledged as "msg" too: the server knows only that one.
    receipt->setSid("talk");
    receipt->setCid("msg");
    receipt->setSeq(sq);
    receipt->setTransferIds(transferIds);
    return CIMCommandHandler::GetInstance()->DoCommand(
        new CIMTcpCommand(this, TCP_CMD_MSG_RECEIPT, receipt));
}

// Receipts report back to this object too, so the type check lets only message sends through. The
// checked cast is what permits the static_cast in completeSend.
void CIMMsgSendHandler::OnCmdComplete(CIMBaseCommand *command)
{
    if (!command || command->getCommandType() != TCP_CMD_SEND_MSG)
        return;
    auto *tcp = dynamic_cast<CIMTcpCommand *>(command);
    if (!tcp)
        return;
    if (tcp->isError())
        failSend(command);
    else
        completeSend(command);
}

void CIMMsgSendHandler::OnCmdError(int, const QString &, CIMBaseCommand *) {}

// Marks the local message as failed, takes it off the sending list and reports it. The event goes
// out even when no entry was found, then with an empty local id, which leaves the command id to
// tell the sends apart.
void CIMMsgSendHandler::failSend(CIMBaseCommand *command)
{
    const int seq = static_cast<int>(command->getCommandId());
    QString localId;
    CKxMessageSendingItem entry;
    if (g_sendingList && g_sendingList->FindByCommandSeq(seq, entry)) {
        localId = entry.getLocalMsgID();
        // There is no server id to store for a failed send, so the local id is passed in its
        // place, and no item.
        if (IMessageHistory *history = IMessageHistory::instance())
            history->updateMessageSendStatus(localId, MSG_STATE_FAILED, localId, nullptr);
        g_sendingList->RemoveByLocalMsgID(localId);
    }
    qCInfo(lcKxMessaging) << "send failed, command" << seq << "local id" << localId;
    auto *event = new CIMNewMessageSentEvent();
    event->setErrorCode(1);
    event->setLocalMsgID(localId.toStdString());
    event->setCommandID(command->getCommandId());
    postEvent(event);
}

// Finds the local id that belongs to a successful answer, stores the server's id and the sent
// state for it, and posts the event. Where no local id is found, as for a command without an entry
// in the sending list, no event goes out.
void CIMMsgSendHandler::completeSend(CIMBaseCommand *command)
{
    auto *tcp = static_cast<CIMTcpCommand *>(command);
    CMessageSendParam answer;
    if (!answer.getFromJson(tcp->getResult())) {
        qCInfo(lcKxMessaging) << "send answer without a message, command"
                              << command->getCommandId();
        return;
    }
    CMessageParam message = answer.getMessage();
    // Undoes the split made before sending, and must run before the item is built from the
    // message.
    message.mergeAppkey();
    CMessageItem item;
    item.cloneFromJsonMessage(&message);
    const QString serverId = QString::fromStdString(message.getMsgID());
    IMessageHistory *history = IMessageHistory::instance();

    QString localId;
    const int subType = message.getSubType();
    if (message.getType() == MESSAGE_TYPE_NOTIFY
        && (subType == NOTIFY_SUBTYPE_ONLINE_FILE_FINISH
            || subType == NOTIFY_SUBTYPE_ONLINE_FILE_CANCEL
            || subType == NOTIFY_SUBTYPE_ONLINE_FILE_TO_OFFLINE)) {
        // These notices are matched by the user param and not by the list. "L7_&&_report" gives
        // the local id "L7" and the body "report"; text without the separator gives a single part,
        // so neither update nor event follows.
        const QStringList parts = command->getUserParam().split(
            QLatin1String(ONLINE_FILE_SEPARATOR));
        if (parts.size() >= 2) {
            localId = parts.at(0);
            item.m_strBody = parts.at(1);
            if (history)
                history->updateMessageSendStatus(localId, MSG_STATE_SENT, serverId, &item);
        }
    } else {
        // The file name is taken from the command, where sendChatMessage left its text, and not
        // from the answer.
        if (subType == CHAT_SUBTYPE_FILE)
            item.m_strFileName = command->getUserParam();
        CKxMessageSendingItem entry;
        const int seq = static_cast<int>(command->getCommandId());
        if (g_sendingList && g_sendingList->FindByCommandSeq(seq, entry)) {
            localId = entry.getLocalMsgID();
            if (history)
                history->updateMessageSendStatus(localId, MSG_STATE_SENT, serverId, &item);
            // localId is a copy, so it can still be used for the event once the entry is gone.
            g_sendingList->RemoveByLocalMsgID(localId);
        }
    }
    if (localId.isEmpty())
        return;
    auto *event = new CIMNewMessageSentEvent();
    event->setLocalMsgID(localId.toStdString());
    event->setMessageID(serverId.toStdString());
    event->setCommandID(command->getCommandId());
    // Looked up by the server's id, which the history is given only by the update above, so this
    // has to come after it. Without a history the event carries ids but no item.
    if (history)
        event->setMessageItem(history->getMessageHistoryItem(serverId));
    postEvent(event);
}
