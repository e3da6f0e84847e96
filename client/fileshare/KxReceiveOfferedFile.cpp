/*
 * Starts the download of a file that a stored message offers. receive loads the message, lets
 * offeredFile read the task id and name from it, settles the target path and then hands over to
 * the caller's start function. The steps before that return false and start nothing when they
 * fail.
 */
#include "fileshare/KxReceiveOfferedFile.h"

#include "fileshare/CKXFileTransmit.h"
#include "fileshare/FileShareLog.h"
#include "foundation/KxFileNameRules.h"
#include "foundation/Localizer.h"
#include "foundation/NativeFileDialogs.h"
#include "models/hub/CIMModels.h"
#include "session/messages/CMessageObj.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"
#include "teams/ShareFileParams.h"

#include <QFileInfo>

#include <memory>

namespace KxReceiveOfferedFile {

bool offeredFile(const CMessageItem &message, QString &taskId, QString &name)
{
    // Cleared first, so an earlier value cannot pass for an offer when parsing fails.
    taskId.clear();
    name.clear();
    if (message.m_nType == 2 && message.m_nSubType == 15) {
        CShareFileAddParam shared;
        if (shared.getFromJsonString(message.m_strBody.toStdString())) {
            taskId = QString::fromStdString(shared.getShareFileinfo().getTaskId());
            name = QString::fromStdString(shared.getShareFileinfo().getFileName());
        }
    } else {
        QList<CMessageObj *> objects;
        CMessageItem::ParseMsgObjects(&message, objects);
        // A message with two objects offers nothing here, even if both are files.
        if (objects.size() == 1 && objects.first()->getType() == MSG_OBJ_FILE) {
            const auto *file = static_cast<const CMessageFileObj *>(objects.first());
            taskId = QString::fromStdString(file->getTaskId());
            name = QString::fromStdString(file->getFileName());
        }
        // The parsed objects are freed on this path whatever they were; id and name are already
        // copies.
        CMessageItem::FreeMessageObjList(objects);
    }
    return !taskId.isEmpty() && !name.isEmpty();
}

bool receive(const QString &msgId, bool saveAs, QWidget *owner, const Starter &start)
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    if (!account || msgId.isEmpty())
        return false;
    // The history item belongs to this function and is freed on every return.
    const std::unique_ptr<CMessageItem> message(
        account->getMessageHistoryManager()->getMessageHistoryItem(msgId));
    if (!message)
        return false;
    QString taskId;
    QString name;
    if (!offeredFile(*message, taskId, name)) {
        qCWarning(lcKxFileShare) << "the message" << msgId << "offers no single file";
        return false;
    }
    QString target;
    if (saveAs) {
        // Only a proposal; the path the user picks stands.
        target = KxFileNameRules::isPlainFileName(name) ? name : QString();
        static const char kFilter[] = "All Files (*.*)\0*.*\0\0";
        // The filter contains null characters, so its length is passed explicitly: sizeof gives
        // 22, and 21 leaves out only the literal's own terminator. A cancelled dialog returns
        // false without a notice.
        if (!SaveFileDialog(target, owner, QString(), QString(),
                QString::fromLatin1(kFilter, int(sizeof(kFilter)) - 1))
            || target.isEmpty())
            return false;
    } else {
        target = KxFileNameRules::receivedFileTarget(name);
        if (target.isEmpty())
            return false;
    }
    const QFileInfo existing(target);
    // A target that does not exist yet passes. A folder or a read-only file is refused before any
    // download begins.
    if (existing.exists() && (existing.isDir() || !existing.isWritable())) {
        qCInfo(lcKxFileShare) << "the received file cannot replace" << target;
        CKXFileTransmit::showErrorNotice(
            Localizer::GetInstance()->Translate(QStringLiteral("IDS_FILE_IS_OCCUPIED")));
        return false;
    }
    if (start)
        start(msgId, target, taskId);
    return true;
}

} // namespace KxReceiveOfferedFile
