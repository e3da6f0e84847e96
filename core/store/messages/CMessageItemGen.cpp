// The control messages and notices the client generates: read notices, withdrawals, typing,
// file notices, remote-help signals, and the items of a shake and a new bulletin.
#include "store/messages/CMessageItem.h"

#include "runtime/CKxClock.h"
#include "runtime/CUtil.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageOnlineFileNotify.h"
#include "session/messages/CMessageParam.h"
#include "session/messages/CMessageReadedNotify.h"
#include "store/messages/MessageItemContext.h"

namespace {

// The header every generated message carries.
void fillHeader(
    CMessageParam &message, const QString &to, MESSAGE_TYPE type, int subType, const QString &scene)
{
    // No message id is set here, so a caller that needs one has to supply it itself, as
    // genVibrateItem and genNewBulletinItem do for their items.
    message.setFrom(msgctx::myId().toStdString());
    message.setTo(to.toStdString());
    message.setType(type);
    message.setSubType(subType);
    message.setScene(scene.toStdString());
    // The session id is worked out from the same recipient and scene that the header carries, so
    // the three have to change together.
    message.setSessionId(CMessageItem::getSessionId(to, scene).toStdString());
    message.setFromNick(msgctx::myDisplayName().toStdString());
    message.setTime(static_cast<int32_t>(CKxClock::currentSecsSinceEpoch()));
}

// A Qt text as UTF-8 up to its first NUL, as ids are handed on.
std::string idText(const QString &id)
{
    // The bytes stay in a named local because constData() points into them. The string built from
    // that pointer ends at the first NUL: "ab", NUL, "cd" becomes "ab".
    const QByteArray utf8 = id.toUtf8();
    return std::string(utf8.constData());
}

std::list<std::string> idTexts(const QList<QString> &ids)
{
    // Order and duplicates are kept, and an empty input gives an empty list.
    std::list<std::string> out;
    for (const QString &id : ids)
        out.push_back(idText(id));
    return out;
}

Json::Value bodyOf(CJsonParam &notice)
{
    // Starting from an empty object means a notice that writes no field still yields {} and not
    // null.
    Json::Value body(Json::objectValue);
    notice.toJson(body);
    return body;
}

// Read and withdraw notices name the messages, and for the own device the conversations; they
// carry no app keys.
Json::Value readNoticeBody(const QList<QString> &messageIds, const QStringList &sessionIds)
{
    CMessageReadedNotify notice;
    notice.setMsgIds(idTexts(messageIds));
    notice.setSessionIds(idTexts(sessionIds));
    return bodyOf(notice);
}

} // namespace

// The scene is the caller's choice here, while genMsgReadedNotify is fixed to P2P. The message ids
// are read but not changed, although the reference would allow it.
bool CMessageItem::genCancelMessage(
    const QString &to, QList<QString> &messageIds, const QString &scene, CMessageParam &message)
{
    fillHeader(message, to, MESSAGE_TYPE_NOTIFY, NOTIFY_SUBTYPE_CANCEL, scene);
    message.setContent(readNoticeBody(messageIds, {}));
    return true;
}

bool CMessageItem::genMsgReadedNotify(
    const QString &to, QList<QString> &messageIds, CMessageParam &message)
{
    fillHeader(
        message, to, MESSAGE_TYPE_NOTIFY, NOTIFY_SUBTYPE_READED, QLatin1String(msgscene::P2P));
    message.setContent(readNoticeBody(messageIds, {}));
    return true;
}

bool CMessageItem::genMyMobileMsgReadedNotify(
    QList<QString> &messageIds, QStringList sessionIds, CMessageParam &message)
{
    // Sender and recipient are both the own id, as this notice goes to the user's own device. The
    // recipient therefore says nothing about which chats were read, and sessionIds has to tell it.
    fillHeader(message, msgctx::myId(), MESSAGE_TYPE_NOTIFY, NOTIFY_SUBTYPE_READED_MINE,
        QLatin1String(msgscene::MY_MOBILE));
    message.setContent(readNoticeBody(messageIds, sessionIds));
    return true;
}

bool CMessageItem::genInputStatusMessage(
    const QString &to, const QString &scene, CMessageParam &message)
{
    // The header is the whole message: the sub-type says what happens, and no content is set.
    fillHeader(message, to, MESSAGE_TYPE_NOTIFY, NOTIFY_SUBTYPE_INPUT_STATUS, scene);
    return true;
}

bool CMessageItem::genOfflineFileReceivedMessage(const QString &to, const QString &unused,
    const QString &fileName, const QString &taskId, CMessageParam &message)
{
    Q_UNUSED(unused);
    fillHeader(message, to, MESSAGE_TYPE_NOTIFY, NOTIFY_SUBTYPE_OFFLINE_FILE_RECEIVED,
        QLatin1String(msgscene::P2P));
    Json::Value body(Json::objectValue);
    // The session id is read back from the message, so fillHeader has to run first.
    body["sId"] = message.getSessionId();
    // getOfflineFileText looks the name up under this same key, so both places must agree on it.
    body["fName"] = fileName.toStdString();
    body["taskId"] = taskId.toStdString();
    message.setContent(body);
    return true;
}

// The sub-type is passed through unchecked and says what became of the files. The three wrappers
// below fix it and the scene, and hand on the task ids.
bool CMessageItem::genOnLineFileNotifycationMessage(const QString &to, QStringList &taskIds,
    const QString &scene, CMessageParam &message, int subType)
{
    fillHeader(message, to, MESSAGE_TYPE_NOTIFY, subType, scene);
    CMessageOnlineFileNotify notice;
    notice.setTaskIds(idTexts(taskIds));
    message.setContent(bodyOf(notice));
    return true;
}

bool CMessageItem::genOnlineFileCancelNotify(
    const QString &to, QStringList &taskIds, CMessageParam &message)
{
    return genOnLineFileNotifycationMessage(
        to, taskIds, QLatin1String(msgscene::P2P), message, NOTIFY_SUBTYPE_ONLINE_FILE_CANCEL);
}

bool CMessageItem::genOnlineFileFinishNotify(
    const QString &to, QStringList &taskIds, CMessageParam &message)
{
    return genOnLineFileNotifycationMessage(
        to, taskIds, QLatin1String(msgscene::P2P), message, NOTIFY_SUBTYPE_ONLINE_FILE_FINISH);
}

bool CMessageItem::genOnlineFileToOfflineNotify(
    const QString &to, QStringList &taskIds, CMessageParam &message)
{
    return genOnLineFileNotifycationMessage(
        to, taskIds, QLatin1String(msgscene::P2P), message, NOTIFY_SUBTYPE_ONLINE_FILE_TO_OFFLINE);
}

bool CMessageItem::genVNCMessage(const QString &to, CIMCmdBaseParam *param,
    MESSAGE_REMOTE_CONTROL_TYPE type, CMessageParam &message)
{
    // The remote-control type travels as the message's sub-type, which remoteHelpText later
    // switches on.
    fillHeader(message, to, MESSAGE_TYPE_VNC, type, QLatin1String(msgscene::P2P));
    // Without a parameter record the content is a JSON null, not an empty object.
    message.setContent(param ? bodyOf(*param) : Json::Value());
    return true;
}

bool CMessageItem::genVNCItem(
    const QString &to, CIMCmdBaseParam *param, MESSAGE_REMOTE_CONTROL_TYPE type)
{
    CMessageParam message;
    genVNCMessage(to, param, type, message);
    // Going through cloneFromJsonMessage fills the item by the same path as a received signal,
    // with the content kept as JSON text.
    return cloneFromJsonMessage(&message);
}

bool CMessageItem::genVibrateItem(const QString &to)
{
    // The fields are set directly, with no message in between. The body is not touched, since
    // GetSimpleDspText picks the shake's sentence from the sub-type and the sender.
    m_strMsgID = CUtil::GenerateGUIDString();
    m_strToJID = to;
    m_strFromJID = msgctx::myId();
    m_nType = MESSAGE_TYPE_CHAT;
    m_nSubType = CHAT_SUBTYPE_VIBRATE;
    m_strScene = QLatin1String(msgscene::P2P);
    m_strStamp = CUtil::getNowDateTimeString();
    return true;
}

bool CMessageItem::genNewBulletinItem(
    const QString &groupId, const QString &text, QStringList &mentions)
{
    // The text object lives on the stack and the list merely points at it, so this list must not
    // be passed to FreeMessageObjList.
    CMessageTextObj bulletin;
    bulletin.setText(text.toStdString());
    QList<CMessageObj *> objects { &bulletin };
    CMessageParam message;
    QString unusedPath;
    genMessageParam(groupId, objects, QLatin1String(msgscene::TEAM), message, unusedPath, mentions);
    // For a single text object genMessageParam sets the text sub-type, so the bulletin sub-type
    // has to be put in afterwards.
    message.setSubType(CHAT_SUBTYPE_BULLETIN);
    cloneFromJsonMessage(&message);
    // The id is given after the cloning, because copyHeader overwrites m_strMsgID with that of the
    // message, which was given none.
    m_strMsgID = CUtil::GenerateGUIDString();
    m_strToJID = groupId;
    m_strFromJID = msgctx::myId();
    m_nType = MESSAGE_TYPE_CHAT;
    m_strScene = QLatin1String(msgscene::TEAM);
    m_strStamp = CUtil::getNowDateTimeString();
    m_nSubType = CHAT_SUBTYPE_BULLETIN;
    return true;
}
