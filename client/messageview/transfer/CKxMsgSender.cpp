/*
 * Builds outgoing messages, stores them in the history and passes them to the send handler.
 * SendMessage() sends at once when there are no attachments; otherwise the item waits at sequence
 * 0 until the files-sent event reaches onFilesSent(), which gives files and objects their new ids
 * and then sends. The sequence that SendItem() writes into an item is what onMessageSent() later
 * looks for to drop it. m_mapSending owns these items by local id, and SendMessage() and
 * keepSent() also enter the id in the model's sending list.
 */
#include "messageview/transfer/CKxMsgSender.h"

#include "filetransfer/CIMFileTransferManager.h"
#include "messageview/transfer/CKxImgSender.h"
#include "messageview/transfer/CKxSendMsgItem.h"
#include "messageview/transfer/CKxUploadFileItem.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "messageview/transfer/TransferLog.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CUtil.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageOnlineFileNotify.h"
#include "session/messages/CMessageParam.h"
#include "session/messages/CMessageShare.h"
#include "session/messaging/CIMMsgSendHandler.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CIMMessageModel.h"
#include "store/messages/CKxMsgSendingList.h"
#include "store/messages/CMessageItem.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <list>

CKxMsgSender *CKxMsgSender::m_pInstance = nullptr;

namespace {

CIMMsgSendHandler *sendHandler()
{
    return CIMBussHandlers::GetInstance()->GetMsgSendHandler();
}

// Null while there is no user account, in which case the callers skip the history step and carry
// on with the send or the failure.
CMessageHistoryManager *history()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getMessageHistoryManager() : nullptr;
}

CKxMsgSendingList *sendingList()
{
    CIMMessageModel *model = CIMModels::GetInstance()->GetMessageModel();
    return model ? model->getSendingMsgs() : nullptr;
}

QString myId()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getUserId() : QString();
}

// The callers create the event with new, give it away here and do not touch it afterwards.
void post(CIMEvent *event)
{
    CIMEventBus::GetInstance()->postEvent(event);
}

void postTaskIdChanged(
    const QString &oldId, const QString &newId, CIMFileTaskIDChangedEvent::MSG_FILE_TYPE type)
{
    auto *event = new CIMFileTaskIDChangedEvent();
    event->setOldID(oldId);
    event->setNewID(newId);
    event->setFileType(type);
    post(event);
}

// Gives the file its new name; a file already under that name is replaced.
bool moveReplacing(const QString &from, const QString &to)
{
    // QFile::rename() does not overwrite an existing target, so the old file has to go first. When
    // it cannot be removed, the source stays under its old name.
    if (QFile::exists(to) && !QFile::remove(to)) {
        qCWarning(lcKxTransfer) << "the old" << to << "could not be replaced";
        return false;
    }
    if (!QFile::rename(from, to)) {
        qCWarning(lcKxTransfer) << from << "could not be renamed to" << to;
        return false;
    }
    return true;
}

// The size is clamped to what 32 bits hold instead of wrapping: a file of 5368709120 bytes gives
// 4294967295, and a missing file gives 0.
uint32_t fileSize(const QString &path)
{
    return uint32_t(qBound<qint64>(0, QFileInfo(path).size(), 0xFFFFFFFF));
}

} // namespace

// Both subscriptions start with the first GetInstance(). HandleEvent() sorts the two events by
// their class, so a further subscription needs a branch there too.
CKxMsgSender::CKxMsgSender()
{
    subscribeEvent(IMEVENT_NEW_MESSAGE_SENT);
    subscribeEvent(IMEVENT_MESSAGE_FILE_SENT);
}

// Each item frees its body objects as it goes. No failure is posted or stored for the messages
// that still wait.
CKxMsgSender::~CKxMsgSender()
{
    qDeleteAll(m_mapSending);
}

CKxMsgSender *CKxMsgSender::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CKxMsgSender();
    return m_pInstance;
}

void CKxMsgSender::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

// A result of 0 means that the message still waits for its uploads, which is why an unknown id
// needs a different value.
int CKxMsgSender::pendingSequence(const QString &localId) const
{
    const CKxSendMsgItem *item = m_mapSending.value(localId);
    return item ? item->m_nCommandSeq : -1;
}

// The map points to the new item before the old one is deleted. The comparison protects an item
// that is kept a second time under its own id from being deleted while the map still holds it.
void CKxMsgSender::keep(CKxSendMsgItem *item)
{
    CKxSendMsgItem *before = m_mapSending.value(item->m_strLocalMsgId);
    m_mapSending.insert(item->m_strLocalMsgId, item);
    if (before != item)
        delete before;
}

// The id is the key of the check, so m_strMsgID must be set before the call; an entry already in
// the history is left as it is.
void CKxMsgSender::store(CMessageItem &item)
{
    CMessageHistoryManager *h = history();
    if (h && !h->checkMessageHistoryExist(item.m_strMsgID))
        h->addMessageHistory(&item);
}

// The sequence must end up in the item, because onMessageSent() has nothing else to match the
// server's answer with.
int CKxMsgSender::SendItem(CKxSendMsgItem *item)
{
    item->m_nCommandSeq = sendHandler()->sendChatMessage(
        item->m_strJid, item->m_listObjects, item->m_strScene, item->m_listAtMembers);
    return item->m_nCommandSeq;
}

// Called with the sequence of a command already handed over, so the item has no objects and serves
// only to be found by that sequence.
void CKxMsgSender::keepSent(const QString &jid, const QString &localId, const QString &scene,
    const QStringList &mentions, int seq)
{
    auto *item = new CKxSendMsgItem(jid, localId, {}, scene, mentions);
    item->m_nCommandSeq = seq;
    keep(item);
    if (CKxMsgSendingList *sending = sendingList())
        sending->AddItem(localId, seq);
}

// Keeps the item, stores the message, collects its attachments and then either sends it, starts
// the uploads or posts a failure. The return value tells nothing of these outcomes; they arrive as
// events.
int CKxMsgSender::SendMessage(const QString &jid, QString &localId, QList<CMessageObj *> objects,
    const QString &scene, bool addToHistory, QStringList *mentions)
{
    // A new id is written through the reference, so the caller can follow the message in later
    // events. An id passed in is used again: keep() then drops the earlier item, and an answer to
    // that item's sequence no longer finds it.
    if (localId.isEmpty())
        localId = CUtil::GenerateGUIDString();
    QStringList atMembers;
    if (mentions && !mentions->isEmpty())
        atMembers = *mentions;
    // From here the item owns the objects, and deleting it frees them. Below they are reached
    // through the item's list.
    auto *item = new CKxSendMsgItem(jid, localId, objects, scene, atMembers);
    keep(item);

    CMessageItem message;
    QString filePath;
    // Building serves only the history. If it fails, the log gets a line and the attachments and
    // the send below still go on.
    if (CMessageItem::genMessageItem(
            jid, item->m_listObjects, scene, item->m_listAtMembers, &message, filePath)) {
        // The built item takes the local id, since updateMessageContent() and
        // updateMessageSendStatus() are later called with that id.
        message.m_strMsgID = localId;
        message.m_nMsgState = MSG_STATE_SENDING;
        if (!filePath.isEmpty())
            message.m_strFileName = filePath;
        if (addToHistory) {
            CMessageHistoryManager *h = history();
            // A message sent again under an id the history knows does not get a second entry.
            if (h && !h->checkMessageHistoryExist(localId))
                h->addMessageHistory(&message);
        }
    } else {
        qCWarning(lcKxTransfer) << "the message" << localId << "was not stored: it does not build";
    }

    // Only pictures and voice clips need an upload; null objects and other types are passed over.
    // The records are short-lived descriptions for the uploader, while the objects stay with the
    // item.
    QList<CKxUploadFileItem *> records;
    bool refused = false;
    for (CMessageObj *object : qAsConst(item->m_listObjects)) {
        if (!object || (object->getType() != MSG_OBJ_IMAGE && object->getType() != MSG_OBJ_AUDIO))
            continue;
        const bool picture = object->getType() == MSG_OBJ_IMAGE;
        const QString taskId = QString::fromStdString(picture
                ? static_cast<CMessageImageObj *>(object)->getTaskId()
                : static_cast<CMessageAudioObj *>(object)->getTaskId());
        auto *record = new CKxUploadFileItem();
        record->m_strLocalMsgId = localId;
        record->m_strFilePath
            = KxSaveFolders::fileIn(picture ? KxSaveFolders::Images : KxSaveFolders::Voice, taskId);
        record->m_strJid = jid;
        record->m_nFileType = picture ? 0 : 1;
        records.append(record);
        // One attachment without a usable path refuses the whole message, even if its other files
        // are fine. The loop still runs on, so each bad id is logged.
        if (record->m_strFilePath.isEmpty()) {
            qCWarning(lcKxTransfer) << "the message" << localId << "names an attachment" << taskId
                                    << "that is no file of the save folder";
            refused = true;
        }
    }

    CKxMsgSendingList *sending = sendingList();
    // Without attachments the sequence is known at once, so the sending list gets the real number:
    // for a sequence of 57 the entry is made with 57 and needs no later update.
    if (records.isEmpty()) {
        const int seq = SendItem(item);
        if (sending)
            sending->AddItem(localId, seq);
        return 0;
    }
    // The 0 holds the place until onFilesSent() replaces it by UpdateCommandSeq(). The entry is
    // made before the uploads start or the failure is posted, so both outcomes find it there.
    if (sending)
        sending->AddItem(localId, 0);
    if (refused) {
        // Failed as an upload fails, through the same event.
        auto *failed = new CIMMessageFileSentEvent();
        failed->setMsgID(localId.toStdString());
        failed->setErrorCode(1);
        post(failed);
    } else {
        CKxImgSender::GetInstance()->UploadMessageFiles(localId, jid, records);
    }
    // The uploader reads only paths and types from the records and does not keep them, so they end
    // here on both branches.
    qDeleteAll(records);
    return 0;
}

void CKxMsgSender::HandleEvent(CIMEvent *event)
{
    if (auto *sent = eventAs<CIMNewMessageSentEvent>(event))
        onMessageSent(sent);
    else if (auto *files = eventAs<CIMMessageFileSentEvent>(event))
        onFilesSent(files);
}

// Runs when the uploads of one message have ended. The new ids must be in the objects before the
// body is rebuilt and sent, because both are made from the item's object list.
void CKxMsgSender::onFilesSent(CIMMessageFileSentEvent *event)
{
    // A copy of the id, not a reference into the item: failMessage() deletes the item and goes on
    // using the id.
    const QString localId = QString::fromStdString(event->getMsgID());
    CKxSendMsgItem *item = m_mapSending.value(localId);
    // The message is no longer pending, so there is nothing left to rename or send.
    if (!item)
        return;
    if (event->getErrorCode() != 0) {
        failMessage(localId);
        return;
    }
    using namespace KxSaveFolders;
    // Each uploaded file is compared with each object, so two objects that carry the same picture
    // both get its new id.
    for (const CIMMessageFileSentEvent::MSG_FILE_INFO &file : qAsConst(event->getFiles())) {
        const QString newId = file.strFileId;
        for (CMessageObj *object : qAsConst(item->m_listObjects)) {
            if (!object)
                continue;
            if (object->getType() == MSG_OBJ_IMAGE) {
                auto *image = static_cast<CMessageImageObj *>(object);
                const QString oldId = QString::fromStdString(image->getTaskId());
                // The temporary id is part of the file's path, and that ties a file to its object:
                // id "a1" matches a path ending in "a1.png". An empty id is excluded first, since
                // an empty string is contained in every path.
                if (oldId.isEmpty() || !file.strFilePath.contains(oldId))
                    continue;
                const QString newPath = fileIn(Images, newId);
                const QString newOriginal = fileIn(Images, newId, QStringLiteral("_org"));
                // Both names are tested before the first rename, so an id that cannot name a file
                // leaves this picture's files where they were. The return after failMessage() is
                // essential, as the item and its objects are gone by then.
                if (newPath.isEmpty() || newOriginal.isEmpty()) {
                    qCWarning(lcKxTransfer) << "the file server named a picture of" << localId
                                            << "by" << newId << ", which names no file";
                    failMessage(localId);
                    return;
                }
                const QString oldPath = fileIn(Images, oldId);
                // Size and dimensions are read while the file still has its old name. QImageReader
                // is a temporary that ends with its statement, so it no longer holds the file open
                // when the rename comes.
                if (!oldPath.isEmpty() && QFile::exists(oldPath)) {
                    image->setFileSize(fileSize(oldPath));
                    const QSize size = QImageReader(oldPath).size();
                    // For a picture whose dimensions cannot be read, the object keeps the width
                    // and height it had.
                    if (size.isValid()) {
                        image->setWidth(unsigned(size.width()));
                        image->setHeight(unsigned(size.height()));
                    }
                    moveReplacing(oldPath, newPath);
                } else if (QFile::exists(newPath)) {
                    // The same picture went before: its copy is already named so.
                    image->setFileSize(fileSize(newPath));
                    const QSize size = QImageReader(newPath).size();
                    if (size.isValid()) {
                        image->setWidth(unsigned(size.width()));
                        image->setHeight(unsigned(size.height()));
                    }
                } else {
                    image->setFileSize(0);
                }
                // oldId is a copy, so it still names the old original and the event below after
                // the object has taken the new id.
                image->setTaskId(newId.toStdString());
                const QString oldOriginal = fileIn(Images, oldId, QStringLiteral("_org"));
                // The original is optional: a picture without an "_org" file keeps only its
                // display copy.
                if (!oldOriginal.isEmpty() && QFile::exists(oldOriginal))
                    moveReplacing(oldOriginal, newOriginal);
                postTaskIdChanged(oldId, newId, CIMFileTaskIDChangedEvent::MSG_FILE_IMAGE);
            } else if (object->getType() == MSG_OBJ_AUDIO) {
                auto *audio = static_cast<CMessageAudioObj *>(object);
                const QString oldId = QString::fromStdString(audio->getTaskId());
                if (oldId.isEmpty() || !file.strFilePath.contains(oldId))
                    continue;
                // Voice clips follow the same path as pictures, but with a single file and no
                // dimensions.
                const QString newPath = fileIn(Voice, newId);
                if (newPath.isEmpty()) {
                    qCWarning(lcKxTransfer) << "the file server named a voice clip of" << localId
                                            << "by" << newId << ", which names no file";
                    failMessage(localId);
                    return;
                }
                const QString oldPath = fileIn(Voice, oldId);
                if (!oldPath.isEmpty() && QFile::exists(oldPath)) {
                    audio->setFileSize(fileSize(oldPath));
                    moveReplacing(oldPath, newPath);
                } else {
                    audio->setFileSize(0);
                }
                audio->setTaskId(newId.toStdString());
                // The file name follows the id, so a clip with the new id "7f" is sent as
                // "7f.amr".
                audio->setFileName((newId + QStringLiteral(".amr")).toStdString());
                postTaskIdChanged(oldId, newId, CIMFileTaskIDChangedEvent::MSG_FILE_AUDIO);
            }
        }
    }
    CMessageItem message;
    QString filePath;
    // The stored body still names the temporary ids, so it is built again from the changed objects
    // and written over the entry with this local id. The send below does not depend on it.
    if (CMessageItem::genMessageItem(item->m_strJid, item->m_listObjects, item->m_strScene,
            item->m_listAtMembers, &message, filePath)) {
        if (CMessageHistoryManager *h = history())
            h->updateMessageContent(localId, &message);
    }
    // The item stays in the map after this send; it goes when the answer with this sequence
    // arrives.
    const int seq = SendItem(item);
    if (CKxMsgSendingList *sending = sendingList())
        sending->UpdateCommandSeq(localId, seq);
}

// localId must not refer to the string inside the pending item, because the item is deleted first
// and the id is needed in the steps after it.
void CKxMsgSender::failMessage(const QString &localId)
{
    delete m_mapSending.take(localId);
    if (CMessageHistoryManager *h = history())
        h->updateMessageSendStatus(localId, MSG_STATE_FAILED, localId, nullptr);
    if (CKxMsgSendingList *sending = sendingList())
        sending->RemoveByLocalMsgID(localId);
    auto *sent = new CIMNewMessageSentEvent();
    sent->setErrorCode(1);
    sent->setLocalMsgID(localId.toStdString());
    // This service hears its own event as well. Command 0 makes onMessageSent() return at once, so
    // the failure of one message does not remove another that waits for its uploads at sequence 0.
    sent->setCommandID(0);
    post(sent);
}

// The answer names a sequence while the map is keyed by local id, so the values are searched. The
// item is dropped whatever the error code says.
void CKxMsgSender::onMessageSent(CIMNewMessageSentEvent *event)
{
    const int commandId = int(event->getCommandID());
    // Items that wait for uploads have sequence 0 and must not be matched by an event without a
    // command.
    if (commandId == 0)
        return;
    for (auto it = m_mapSending.begin(); it != m_mapSending.end(); ++it) {
        if (it.value()->m_nCommandSeq == commandId) {
            delete it.value();
            // erase() makes the iterator invalid, so the loop has to end here; at most one item
            // goes per answer.
            m_mapSending.erase(it);
            return;
        }
    }
}

// Withdrawals and the read notices below go straight to the send handler. They are neither stored
// nor kept, so onMessageSent() finds no item for them.
int CKxMsgSender::SendCancelMessage(
    const QString &jid, QList<QString> messageIds, const QString &scene)
{
    return sendHandler()->sendCancelMsg(jid, messageIds, scene);
}

int CKxMsgSender::SendReadNotices(const QString &jid, QList<QString> messageIds)
{
    sendHandler()->GetNotifySender()->AddReadedNotifyMsg(jid, messageIds);
    return 0;
}

int CKxMsgSender::SendReadNoticeToMyMobile(QList<QString> messageIds, const QStringList &sessionIds)
{
    return sendHandler()->sendMsgReadedNotifyToMyMobile(messageIds, sessionIds);
}

int CKxMsgSender::SendBulletinMessage(
    const QString &groupId, QString &localId, const QString &text, QStringList mentions)
{
    CMessageItem message;
    // The item makes its own id, which replaces whatever the caller had in localId. The notice is
    // sent even when no item could be built.
    if (message.genNewBulletinItem(groupId, text, mentions)) {
        message.m_nMsgState = MSG_STATE_SENDING;
        store(message);
        localId = message.m_strMsgID;
    }
    const int seq = sendHandler()->sendNewBulletinMessage(groupId, text, mentions);
    keepSent(groupId, localId, QStringLiteral("team_g"), mentions, seq);
    return seq;
}

int CKxMsgSender::SendOnlineFileMessage(
    const QString &jid, const QStringList &sessionIds, int kind, CMessageItem *item)
{
    CMessageItem own;
    CMessageItem *message = item ? item : &own;
    QStringList ids = sessionIds;
    CMessageParam param;
    if (kind == CIMMsgSendHandler::ONLINE_FILE_TO_OFFLINE)
        CMessageItem::genOnlineFileToOfflineNotify(jid, ids, param);
    else if (kind == CIMMsgSendHandler::ONLINE_FILE_FINISH)
        CMessageItem::genOnlineFileFinishNotify(jid, ids, param);
    else
        CMessageItem::genOnlineFileCancelNotify(jid, ids, param);
    // The body, read flag and id are set after the clone and so replace whatever it brought along.
    message->cloneFromJsonMessage(&param);

    CMessageOnlineFileNotify notify;
    std::list<CMessageOnlineFileItem> tasks;
    CIMFileTransferManager *transfers = CIMFileTransferManager::GetInstance();
    // The body lists one entry per session id, filled from the transfer manager's task; the upload
    // flag of the task becomes the sender flag.
    for (const QString &id : sessionIds) {
        const CIMFileTaskParam task = transfers->getFileTaskById(id);
        CMessageOnlineFileItem entry;
        entry.setTaskId(task.getTaskId().toStdString());
        entry.setFileName(task.getFilePath().toStdString());
        entry.setFileSize(task.getFileSize());
        entry.setSender(task.getUpload());
        tasks.push_back(entry);
    }
    notify.setTasks(tasks);
    message->m_strBody = QString::fromStdString(notify.toJsonString());
    message->m_nReadedFlag = 1;
    message->m_strMsgID = CUtil::GenerateGUIDString();
    store(*message);
    // Finished, switched to offline and cancelled by the peer keep their kind; any other number is
    // sent as a plain cancel. The peer's cancel thus has its own type here, although its notice
    // was built by the cancel branch above.
    CIMMsgSendHandler::ONLINE_FILE_MSG type = CIMMsgSendHandler::ONLINE_FILE_CANCEL;
    if (kind == CIMMsgSendHandler::ONLINE_FILE_FINISH
        || kind == CIMMsgSendHandler::ONLINE_FILE_TO_OFFLINE
        || kind == CIMMsgSendHandler::ONLINE_FILE_CANCEL_BY_PEER)
        type = static_cast<CIMMsgSendHandler::ONLINE_FILE_MSG>(kind);
    // The text sent is the message id, the separator and the JSON body in that order, so the id
    // must be final by now. The notice is not kept as pending.
    return sendHandler()->sendOnlineFileMsg(jid, ids, type,
        message->m_strMsgID + QLatin1String(CIMMsgSendHandler::ONLINE_FILE_SEPARATOR)
            + message->m_strBody);
}

int CKxMsgSender::SendShareMessage(const QStringList &receivers, CMessageShare *share)
{
    if (!share)
        return 0;
    // The card is turned into text once and shared by all receivers, while each message gets its
    // own id and its own pending item.
    const QString body = QString::fromStdString(share->toJsonString());
    for (const QString &receiver : receivers) {
        CMessageItem message;
        message.m_strMsgID = CUtil::GenerateGUIDString();
        message.m_strToJID = receiver;
        message.m_strFromJID = myId();
        message.m_strScene = QStringLiteral("p2p");
        message.m_nType = MESSAGE_TYPE_CHAT;
        message.m_nSubType = CHAT_SUBTYPE_SHARE;
        message.m_strStamp = CUtil::getNowDateTimeString();
        message.m_strBody = body;
        store(message);
        // The send is an argument of keepSent(), so it runs first and its sequence is what is
        // kept.
        keepSent(receiver, message.m_strMsgID, QStringLiteral("p2p"), {},
            sendHandler()->sendShareMessage(receiver, *share));
    }
    return 0;
}

int CKxMsgSender::SendVibrateMessage(const QString &jid)
{
    CMessageItem message;
    // The shake goes out even if no history item could be built, and it is not kept as pending.
    if (message.genVibrateItem(jid))
        store(message);
    return sendHandler()->sendVibrateMessage(jid);
}

int CKxMsgSender::SendVNCMessage(
    const QString &jid, CIMCmdBaseParam *param, MESSAGE_REMOTE_CONTROL_TYPE subType)
{
    CMessageItem message;
    // Unlike the shake, a signal without a history item is not sent at all, and 0 is returned.
    if (!message.genVNCItem(jid, param, subType))
        return 0;
    message.m_strMsgID = CUtil::GenerateGUIDString();
    store(message);
    const int seq = sendHandler()->sendVNCMsg(jid, param, subType);
    keepSent(jid, message.m_strMsgID, QStringLiteral("p2p"), {}, seq);
    return seq;
}
