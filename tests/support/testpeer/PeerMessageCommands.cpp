// Chat: sending as the client's message sender does, recalls, read notices, the local history
// and the server's roamed copy, with the message events.
#include "KxTestPeer.h"

#include "models/hub/CIMModels.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMTcpCommand.h"
#include "session/json/CJsonParam.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageParam.h"
#include "session/messages/CMessageSendParam.h"
#include "session/messaging/CIMMsgSendHandler.h"
#include "session/messaging/CIMRoamingMsgHandler.h"
#include "store/CMessageHistoryItems.h"
#include "store/CMessageHistoryManager.h"
#include "store/CMessageNotificationManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CIMMessageModel.h"
#include "store/messages/CKxMsgSendingList.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <memory>

namespace kxpeer {
namespace {

// Turns chat commands into calls on the send handler, the roaming handler and the account's
// history and notification managers. Commands that read local state answer with the data itself,
// while those that go to the server answer with a command number and leave the outcome to an event
// printed later. Messages take the same JSON form in the history, in the roamed pages and in the
// message events, so a test can compare them member by member. The account is looked up anew for
// each command and used without a null check, so these commands need a signed-in user.
CIMBussHandlers *handlers()
{
    return CIMBussHandlers::GetInstance();
}

CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

// Copies every value out of the item, so a caller may delete the item as soon as this returns.
QJsonObject messageJson(const CMessageItem &item)
{
    return QJsonObject{ { QStringLiteral("id"), item.m_strMsgID },
                        { QStringLiteral("subType"), item.m_nSubType },
                        { QStringLiteral("scene"), item.m_strScene },
                        { QStringLiteral("from"), item.m_strFromJID },
                        { QStringLiteral("to"), item.m_strToJID },
                        { QStringLiteral("type"), item.m_nType },
                        { QStringLiteral("body"), item.m_strBody },
                        { QStringLiteral("state"), item.m_nMsgState },
                        { QStringLiteral("read"), item.m_nReadedFlag },
                        { QStringLiteral("recalled"), item.m_nCancelFlag } };
}

// The item's members come first because the assignment replaces the whole object; "code" inserted
// earlier would be lost. An event without an item prints its code alone.
QJsonObject itemEvent(CIMMessageItemEvent *event)
{
    QJsonObject line;
    if (CMessageItem *item = event->getMessageItem())
        line = messageJson(*item);
    line.insert(QStringLiteral("code"), event->getErrorCode());
    return line;
}

} // namespace

void addMessageCommands(Registry &registry)
{
    // A text as the chat window sends it: stored under a local id, put on the sending list,
    // then sent. {"to": peer, "text": ..., "scene": "p2p"}
    registry.addCommand("send", [](const QJsonObject &in) {
        const QString to = in.value(QStringLiteral("to")).toString();
        const QString scene = in.value(QStringLiteral("scene")).toString(QStringLiteral("p2p"));
        CMessageTextObj text;
        text.setText(in.value(QStringLiteral("text")).toString().toStdString());
        // The list holds the address of the local text object, not a copy. The same list serves
        // twice, to build the stored item and to send, so the history and the sent message have
        // the same content.
        QList<CMessageObj *> objects{ &text };
        QStringList mentions;
        CMessageItem item;
        QString filePath;
        // Building the item comes before any side effect. When it fails, nothing has been stored,
        // sent or put on the sending list, and the answer has no ids.
        if (!CMessageItem::genMessageItem(to, objects, scene, mentions, &item, filePath))
            return QJsonObject{ { QStringLiteral("failed"), true } };
        // The stored message needs an id before the server has given one, so a fresh UUID stands
        // in. It is also the "localId" of the answer, by which a test can find this message again.
        item.m_strMsgID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item.m_strFromJID = account()->getUserId();
        // State and sender are set before the item is stored, so the history row starts out as a
        // message still being sent by this user.
        item.m_nMsgState = MSG_STATE_SENDING;
        account()->getMessageHistoryManager()->addMessageHistory(&item);
        const int id = handlers()->GetMsgSendHandler()->sendChatMessage(to, objects, scene, mentions);
        // The entry pairs the local id with the command number, which exists only once
        // sendChatMessage has returned; this line can't move above the send.
        CIMModels::GetInstance()->GetMessageModel()->getSendingMsgs()->AddItem(item.m_strMsgID, id);
        return QJsonObject{ { QStringLiteral("localId"), item.m_strMsgID },
                            { QStringLiteral("command"), id } };
    });
    // Any message as a peer (or a forger) could put together, sent as command 300 as it
    // stands: {"message": {"toId", "type", "subType", "scene", "body", ...}}. The server stamps
    // the sender.
    registry.addCommand("sendRaw", [](const QJsonObject &in) {
        // The message passes through text because the input is a Qt JSON object while getFromJson
        // takes a Json::Value. A missing "message" becomes an empty object, "{}".
        const QByteArray text = QJsonDocument(in.value(QStringLiteral("message")).toObject())
                                    .toJson(QJsonDocument::Compact);
        Json::Value value;
        auto *param = new CMessageSendParam();
        CMessageParam message;
        // The order matters: getFromJson reads the value that parseJson has just filled, and the
        // short circuit skips it when parsing failed. On either failure no command has been given
        // the param yet, so it is deleted here.
        if (!CJsonParam::parseJson(text.toStdString(), value) || !message.getFromJson(value)) {
            delete param;
            return QJsonObject { { QStringLiteral("failed"), true } };
        }
        param->setMessage(message);
        // Unlike "send", this path writes no history row and adds nothing to the sending list; the
        // message exists only in the command.
        const int id = CIMCommandHandler::GetInstance()->DoCommand(
            new CIMTcpCommand(nullptr, TCP_CMD_SEND_MSG, param));
        return QJsonObject { { QStringLiteral("command"), id } };
    });
    // {"to": peer, "ids": [...], "scene": "p2p"}
    registry.addCommand("recall", [](const QJsonObject &in) {
        // The recall goes out for all the ids in one command, so the answer has one number however
        // many messages are named. An absent "scene" means "p2p".
        QList<QString> ids = idsOf(in.value(QStringLiteral("ids")));
        const int id = handlers()->GetMsgSendHandler()->sendCancelMsg(
            in.value(QStringLiteral("to")).toString(), ids,
            in.value(QStringLiteral("scene")).toString(QStringLiteral("p2p")));
        return QJsonObject{ { QStringLiteral("command"), id } };
    });
    // Read messages of a conversation: marked here, the notice queued for the next batch.
    // {"with": peer, "ids": [...]}
    registry.addCommand("read", [](const QJsonObject &in) {
        QList<QString> ids = idsOf(in.value(QStringLiteral("ids")));
        // The local mark is made first and doesn't wait for the notice. As the notice is only
        // queued here, there is no command number to answer with.
        account()->getMessageHistoryManager()->updateMessageReadedState(ids, 1);
        handlers()->GetMsgSendHandler()->GetNotifySender()->AddReadedNotifyMsg(
            in.value(QStringLiteral("with")).toString(), ids);
        return QJsonObject();
    });
    // The local history of a conversation, as the history reads it. {"with": peer}
    registry.addCommand("history", [](const QJsonObject &in) {
        CMessageHistoryItems page;
        page.m_nPageCount = -1;
        account()->getMessageHistoryManager()->getMessageHistoryItems(
            in.value(QStringLiteral("with")).toString(), JID_TYPE_USER, page);
        QJsonArray messages;
        // The page's items belong to this loop, which frees each one after copying it to JSON. The
        // list is left with dangling pointers, so the page must not be read after this.
        for (CMessageItem *item : page.m_listItems) {
            messages.append(messageJson(*item));
            delete item;
        }
        return QJsonObject{ { QStringLiteral("messages"), messages } };
    });
    // The unread entries, newest first: [{"jid", "id"}].
    registry.addCommand("unread", [](const QJsonObject &) {
        QJsonArray entries;
        // These entries are only read: they stay with the notification manager and must not be
        // deleted, unlike the history's items above.
        for (const CMessageNotificationItem *item :
             account()->getMessageNotificationManager()->getAllNewMessageItems())
            entries.append(QJsonObject{ { QStringLiteral("jid"), item->m_strJID },
                                        { QStringLiteral("id"), item->m_strMsgId } });
        return QJsonObject{ { QStringLiteral("entries"), entries } };
    });
    // The server's copy of a conversation: {"with": peer, "beginId", "endId", "max"}; the
    // counts without "max".
    registry.addCommand("roam", [](const QJsonObject &in) {
        const QString me = account()->getUserId();
        const QString peer = in.value(QStringLiteral("with")).toString();
        // The session id is made with a fixed "p2p" scene, so this command reaches one-to-one
        // conversations only.
        const QString sid = CMessageItem::getSessionId(peer, QStringLiteral("p2p"));
        const QString begin = in.value(QStringLiteral("beginId")).toString();
        const QString end = in.value(QStringLiteral("endId")).toString();
        CIMRoamingMsgHandler *roaming = handlers()->GetRoamingHandler();
        // The presence of "max" chooses the request, not its value: {"max": 20} asks for messages,
        // {"max": 0} still does, and leaving it out asks for the counts. Both results arrive as
        // events that carry a command number.
        const int id = in.contains(QStringLiteral("max"))
            ? roaming->getRoamingMsgList(me, peer, sid, begin, end,
                                         in.value(QStringLiteral("max")).toInt(), 0, 1, 1)
            : roaming->getRoamingMsgCounts(me, peer, sid, begin, end, 0, 1, 1);
        return QJsonObject{ { QStringLiteral("command"), id } };
    });

    // Takes the place of the shorter writer that the file commands may have set for this type.
    registry.addEvent<CIMMessageItemEvent>(IMEVENT_NEW_MESSAGE_GOT, itemEvent);
    registry.addEvent<CIMMessageItemEvent>(IMEVENT_MESSAGE_READED, itemEvent);
    registry.addEvent<CIMMessageItemEvent>(IMEVENT_MESSAGE_CANCELED, itemEvent);
    registry.addEvent<CIMNewMessageSentEvent>(
        IMEVENT_NEW_MESSAGE_SENT, [](CIMNewMessageSentEvent *sent) {
            // itemEvent may already have filled "id" from the item; the insert below replaces it
            // with the event's message id. An item id "a" and a message id "b" thus print as "id":
            // "b", with the local id under its own name.
            QJsonObject line = itemEvent(sent);
            line.insert(QStringLiteral("localId"), QString::fromStdString(sent->getLocalMsgID()));
            line.insert(QStringLiteral("id"), QString::fromStdString(sent->getMessageID()));
            line.insert(QStringLiteral("command"), int(sent->getCommandID()));
            return line;
        });
    // Messages read on another device of the user.
    registry.addEvent<CIMMessageReadedMineEvent>(
        IMEVENT_MESSAGE_READED_MINE, [](CIMMessageReadedMineEvent *mine) {
            // The two arrays are independent lists; an index in one says nothing about the other.
            QJsonArray ids;
            QJsonArray sessions;
            for (const QString &id : mine->getMessageIDs())
                ids.append(id);
            for (const QString &session : mine->getSessionIDs())
                sessions.append(session);
            return QJsonObject { { QStringLiteral("ids"), ids },
                { QStringLiteral("sessions"), sessions } };
        });
    registry.addEvent<
        CIMRoamMsgCountsEvent>(IMEVENT_ROAM_MSG_COUNTS, [](CIMRoamMsgCountsEvent *counts) {
        return QJsonObject{ { QStringLiteral("command"), counts->getCommandID() },
                            { QStringLiteral("count"), counts->getMsgCounts() },
                            { QStringLiteral("code"), counts->getErrorCode() } };
    });
    registry.addEvent<
        CIMRoamMsgListGotEvent>(IMEVENT_ROAM_MSG_LIST_GOT, [](CIMRoamMsgListGotEvent *page) {
        QJsonArray messages;
        // The items are held by value in the event, so there is nothing to free here.
        for (const CMessageItem &item : page->getMsgItems())
            messages.append(messageJson(item));
        return QJsonObject{ { QStringLiteral("command"), page->getCommandID() },
                            { QStringLiteral("messages"), messages },
                            { QStringLiteral("code"), page->getErrorCode() } };
    });
}

} // namespace kxpeer
