/*
 * Uploads the files of outgoing messages and posts one event per message with the outcome.
 * UploadMessageFiles files copies of the items under the local message id, UploadFile starts a
 * transfer for each path not yet under way, and the transfer slots match reports to items by path.
 * A message is complete when all its items have a task id, and one failed file fails the whole
 * message. The map owns the lists and their items until the message is taken out.
 */
#include "messageview/transfer/CKxImgSender.h"

#include "controls/CKXAnimateTextEdit.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "messageview/transfer/CKxUploadFileItem.h"
#include "messageview/transfer/TransferLog.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMEventBus.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"

CKxImgSender *CKxImgSender::m_pInstance = nullptr;

namespace {

// Accepts null, which QMap-style take() returns for an id that is no longer there.
void freeFiles(QList<CKxUploadFileItem *> *files)
{
    if (files)
        qDeleteAll(*files);
    delete files;
}

void postFilesSent(const QString &localMsgId, int errorCode,
    const QList<CIMMessageFileSentEvent::MSG_FILE_INFO> &files)
{
    auto *event = new CIMMessageFileSentEvent();
    event->setMsgID(localMsgId.toStdString());
    event->setErrorCode(errorCode);
    event->setFiles(files);
    CIMEventBus::GetInstance()->postEvent(event);
}

} // namespace

CKxImgSender::CKxImgSender()
{
    CIMFileTransferManager *transfers = CIMFileTransferManager::GetInstance();
    connect(transfers, &CIMFileTransferManager::taskFinished, this,
        &CKxImgSender::SLOT_FileTaskFinished);
    connect(transfers, &CIMFileTransferManager::taskError, this, &CKxImgSender::SLOT_FileTaskError);
}

CKxImgSender::~CKxImgSender()
{
    for (QList<CKxUploadFileItem *> *files : qAsConst(m_mapMessageFiles))
        freeFiles(files);
}

CKxImgSender *CKxImgSender::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CKxImgSender();
    return m_pInstance;
}

void CKxImgSender::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

int CKxImgSender::UploadMessageFiles(
    const QString &localMsgId, const QString &jid, const QList<CKxUploadFileItem *> &files)
{
    for (const CKxUploadFileItem *given : files) {
        if (!given)
            continue;
        // The sender works on its own copy, with the message id and receiver taken from the
        // arguments, so it never holds on to the caller's item.
        auto *item = new CKxUploadFileItem();
        item->m_strLocalMsgId = localMsgId;
        item->m_strFilePath = given->m_strFilePath;
        item->m_strJid = jid;
        item->m_nFileType = given->m_nFileType;
        // A reference to the map's own slot: a new id starts with a null pointer, and the list
        // made below is stored straight into the map.
        QList<CKxUploadFileItem *> *&list = m_mapMessageFiles[localMsgId];
        if (!list)
            list = new QList<CKxUploadFileItem *>();
        list->append(item);
        // A refusal inside this call frees the list and the item, so neither may be touched after
        // it.
        UploadFile(item);
        // A refused file failed the message already: its other files are not sent for.
        if (!m_mapMessageFiles.contains(localMsgId))
            break;
    }
    return 0;
}

void CKxImgSender::UploadFile(CKxUploadFileItem *item)
{
    // One upload serves all messages with this path, because its end gives the task id to every
    // item that names the file.
    if (m_listUploadingPaths.contains(item->m_strFilePath, Qt::CaseSensitive))
        return;
    // Only a still picture passes 1: type 0 with a GIF file gives 0, and so does any other type.
    const unsigned picture
        = item->m_nFileType == 0 && !CKXAnimateTextEdit::CheckIfGifFile(item->m_strFilePath) ? 1
                                                                                             : 0;
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    const QString sessionId = CIMFileTransferManager::GetInstance()->uploadOfflineFile(
        item->m_strFilePath, account ? account->getUserId() : QString(), item->m_strJid, QString(),
        QString(), picture, QString(), true);
    if (sessionId == CIMFileTransferManager::missingArgument()) {
        // No task started, so no end will come: the messages fail now rather than wait.
        qCWarning(lcKxTransfer) << "the upload of" << item->m_strFilePath << "was refused";
        // This deletes the item itself, so the function has to leave without using it again.
        failPath(item->m_strFilePath);
        return;
    }
    // Listed only once a task has started; a refused path stays off the list and can be tried
    // again by a later message.
    m_listUploadingPaths.append(item->m_strFilePath);
}

void CKxImgSender::SLOT_FileTaskFinished(const QString &sessionId, const CIMFileTaskParam &task)
{
    Q_UNUSED(sessionId);
    const QString path = task.getFilePath();
    // Finished ids are collected first, since taking entries out during the loop would invalidate
    // its iterator.
    QStringList complete;
    for (auto it = m_mapMessageFiles.constBegin(); it != m_mapMessageFiles.constEnd(); ++it) {
        bool all = true;
        for (CKxUploadFileItem *item : qAsConst(*it.value())) {
            if (item->m_strFilePath == path)
                item->m_strTaskId = task.getTaskId();
            // Ids from earlier reports count too. With a.png and b.png, the end of the first
            // leaves the other id empty and the message waits; the end of the second completes it.
            all = all && !item->m_strTaskId.isEmpty();
        }
        if (!all)
            continue;
        QList<CIMMessageFileSentEvent::MSG_FILE_INFO> files;
        for (const CKxUploadFileItem *item : qAsConst(*it.value())) {
            CIMMessageFileSentEvent::MSG_FILE_INFO file;
            file.strFilePath = item->m_strFilePath;
            file.strFileId = item->m_strTaskId;
            file.nIsAudio = item->m_nFileType;
            files.append(file);
        }
        postFilesSent(it.key(), 0, files);
        complete.append(it.key());
    }
    for (const QString &id : qAsConst(complete))
        freeFiles(m_mapMessageFiles.take(id));
    // Once off the list, the same file is uploaded anew for a later message instead of waiting for
    // a task that has ended.
    m_listUploadingPaths.removeOne(path);
}

void CKxImgSender::SLOT_FileTaskError(const QString &sessionId, const CIMFileTaskParam &task)
{
    Q_UNUSED(sessionId);
    failPath(task.getFilePath());
    m_listUploadingPaths.removeOne(task.getFilePath());
}

void CKxImgSender::failPath(const QString &path)
{
    // The ids are gathered before anything is freed. The path may be a reference into one of the
    // items deleted below, so it must not be read after this first loop.
    QStringList failed;
    for (auto it = m_mapMessageFiles.constBegin(); it != m_mapMessageFiles.constEnd(); ++it) {
        for (const CKxUploadFileItem *item : qAsConst(*it.value())) {
            if (item->m_strFilePath == path) {
                failed.append(it.key());
                break;
            }
        }
    }
    for (const QString &id : qAsConst(failed)) {
        // Other files of this message that are already uploading run on; when they end, they find
        // no entry for it and post nothing more.
        freeFiles(m_mapMessageFiles.take(id));
        postFilesSent(id, 1, {});
    }
}
