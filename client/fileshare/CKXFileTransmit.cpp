/*
 * Lists the running file transfers of one chat as table rows and turns their outcomes into chat
 * messages, notices and events. AddUploadTask and AddDownloadTask start a session in the transfer
 * manager, and initItem files the new row in m_mapTasks under the session id. The manager's
 * signals are matched through that map, so sessions of other windows are ignored. The kind of
 * transfer travels in the session's user parameter and decides what SLOT_FileTaskFinished does.
 * Rows leave through RemoveTask, which stops the progress timer and announces AllTaskIsFinished
 * once the map is empty.
 */
#include "fileshare/CKXFileTransmit.h"

#include "fileshare/FileShareUi.h"

#include "fileshare/CKXFileTransmitItem.h"
#include "fileshare/FileShareLog.h"
#include "fileshare/IKXFileTransmitHost.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CUserSettings.h"
#include "runtime/CUtil.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messages/CMessageObj.h"
#include "session/messaging/CIMMsgSendHandler.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"
#include "teams/ShareFileParams.h"

#include <QHeaderView>
#include <QPointer>
#include <QSignalMapper>
#include <QTimer>

#include <memory>

namespace {

using KxFileShareUi::tr_;

// Stands in the user parameter after the kind and before whatever follows; for downloads that is
// the message id, which SLOT_FileTaskFinished splits off again.
const QString kSeparator = QStringLiteral("&|&");
constexpr int kProgressMs = 300;
// Offline files are limited to this many units of 1,024,000 bytes.
constexpr quint64 kOfflineUnits = 1000;
constexpr quint64 kOfflineUnit = 1024000;

CMessageHistoryManager *history()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getMessageHistoryManager() : nullptr;
}

// Allocated with new; the callers put it in the object list they hand to SendMessage and do not
// touch it afterwards.
CMessageFileObj *fileObject(const QString &path, quint64 size, bool online, const QString &taskId)
{
    auto *file = new CMessageFileObj();
    file->setFileName(CUtil::filePath2FileName(path).toStdString());
    file->setFilePath(path.toStdString());
    file->setFileSize(size);
    file->setIsOnline(online);
    file->setTaskId(taskId.toStdString());
    return file;
}

} // namespace

QString CKXFileTransmit::kindPrefix(Kind kind)
{
    return QString::number(int(kind)) + kSeparator;
}

CKXFileTransmit::CKXFileTransmit(
    const QString &peerJid, const QString &sessionType, QWidget *parent)
    : QTableWidget(parent)
    , m_pProgressTimer(new QTimer(this))
    , m_pOfflineSendMapper(new QSignalMapper(this))
    , m_pCancelMapper(new QSignalMapper(this))
    , m_strPeerJid(peerJid)
    , m_strSessionType(sessionType)
    , m_pParentWindow(parent)
{
    setColumnCount(1);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    // The same colour serves for the background and the selected item, so selecting a row does not
    // show.
    const QString light = CSkinStyle::getBackgroundColor();
    setStyleSheet(
        QStringLiteral("QTableWidget {background: %1; border-bottom-right-radius:4px; "
                       "border-color: %1; }QTableWidget::item:selected { background: %2; }")
            .arg(light, light));

    // Just the interval is set here; SLOT_FilePrepared starts the timer when a session is ready to
    // move data.
    m_pProgressTimer->setInterval(kProgressMs);
    connect(m_pProgressTimer, &QTimer::timeout, this, &CKXFileTransmit::UpdateProgress);
    // The rows' button signals carry no argument. The mappers add the row widget, so one slot
    // serves the rows and finds the session with sessionOf.
    connect(m_pOfflineSendMapper, &QSignalMapper::mappedWidget, this,
        &CKXFileTransmit::SLOT_OfflineSendBtnClicked);
    connect(m_pCancelMapper, &QSignalMapper::mappedWidget, this,
        &CKXFileTransmit::SLOT_CancelBtnClicked);

    // The reference signals cannot be queued: direct, on the GUI thread.
    CIMFileTransferManager *manager = CIMFileTransferManager::GetInstance();
    connect(manager, &CIMFileTransferManager::FileTaskFinished, this,
        &CKXFileTransmit::SLOT_FileTaskFinished, Qt::DirectConnection);
    connect(manager, &CIMFileTransferManager::FileTaskError, this,
        &CKXFileTransmit::SLOT_FileTaskError, Qt::DirectConnection);
    connect(manager, &CIMFileTransferManager::FilePrepared, this,
        &CKXFileTransmit::SLOT_FilePrepared, Qt::DirectConnection);
    connect(manager, &CIMFileTransferManager::FileTaskPause, this, &CKXFileTransmit::SLOT_FilePause,
        Qt::DirectConnection);
    connect(manager, &CIMFileTransferManager::FileTaskInfoRsp, this,
        &CKXFileTransmit::SLOT_sendFileTaskRsp, Qt::DirectConnection);
    connect(manager, &CIMFileTransferManager::FileTaskDisconnect, this,
        &CKXFileTransmit::SLOT_FileTaskDisconnect, Qt::DirectConnection);
}

CKXFileTransmit::~CKXFileTransmit()
{
    // The sessions go on; only the rows go.
    const QSignalBlocker blocker(this);
    // RemoveTask emits AllTaskIsFinished after the last row; the blocker keeps listeners from
    // hearing it from a widget being destroyed.
    while (!m_mapTasks.isEmpty())
        RemoveTask(m_mapTasks.firstKey(), false);
}

QString CKXFileTransmit::ownUserId()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getUserId() : QString();
}

// Empty when there is no account, no settings or no save path, so callers must test for that.
// Trailing slashes of both kinds are cut first: /data/files// gives /data/files/filerecv/, and a
// bare / gives /filerecv/.
QString CKXFileTransmit::GetFileRecvPath()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    CUserSettings *settings = account ? account->getUserSettings() : nullptr;
    QString save = settings ? settings->getLocalSavePath() : QString();
    if (save.isEmpty())
        return QString();
    while (save.endsWith(QLatin1Char('/')) || save.endsWith(QLatin1Char('\\')))
        save.chop(1);
    return save + QStringLiteral("/filerecv/");
}

// The unit changes at 1048576 bytes: 512 gives 0.50 KB, 1048575 still gives 1024.00 KB, and
// 1572864 gives 1.50 MB.
QString CKXFileTransmit::formatTransferSpeed(quint64 bytesPerSecond)
{
    if (bytesPerSecond < 1048576)
        return QStringLiteral("%1 KB").arg(double(bytesPerSecond) / 1024.0, 0, 'f', 2);
    return QStringLiteral("%1 MB").arg(double(bytesPerSecond) / 1048576.0, 0, 'f', 2);
}

void CKXFileTransmit::showErrorNotice(const QString &text)
{
    const double f = KxClient::uiFactor();
    // Deleted when its loop ends.
    auto *box = new CKxMessageBoxEx(
        tr_("IDS_SEND_NOFITY_DIALOG_TITLE"), text, nullptr, 0, 0, int(344 * f), int(178 * f), true);
    KxClient::execDialog(box);
}

bool CKXFileTransmit::isProgressTimerActive() const
{
    return m_pProgressTimer->isActive();
}

// Returns false for an empty path alone. A path that already has a row, upload or download, counts
// as success and starts nothing, so the same file is not sent twice at once.
bool CKXFileTransmit::AddUploadTask(const QString &filePath, bool offline, bool noChoice)
{
    if (filePath.isEmpty())
        return false;
    for (CKXFileTransmitItem *row : qAsConst(m_mapTasks))
        if (row->m_strFilePath == filePath)
            return true;
    CIMFileTransferManager *manager = CIMFileTransferManager::GetInstance();
    // An online upload names the peer at once. An offline one does not: its message to the peer is
    // sent by SLOT_FileTaskFinished when the upload is done.
    const QString sessionId = offline
        ? manager->uploadOfflineFile(filePath, ownUserId(), QString(), QString(),
            kindPrefix(OfflineUpload), 0, QString(), true)
        : manager->uploadOnlineFile(filePath, ownUserId(), m_strPeerJid, QString(),
            kindPrefix(OnlineUpload), QString(), true);
    auto *row = new CKXFileTransmitItem(sessionId, true, offline, noChoice, this);
    row->m_strFilePath = filePath;
    initItem(row);
    return true;
}

bool CKXFileTransmit::AddDownloadTask(const QString &messageId, const QString &filePath,
    const QString &taskId, bool offline, bool noChoice, CMessageItem *message, bool singleChat)
{
    CIMFileTransferManager *manager = CIMFileTransferManager::GetInstance();
    // The message id rides behind the kind, so the finished download can find its message again
    // even though the row does not store the id.
    const QString userParam = kindPrefix(offline ? OfflineDownload : OnlineDownload) + messageId;
    const QString sessionId = offline ? manager->downloadOfflineFile(filePath, taskId, ownUserId(),
                                  QString(), userParam, 0, QString(), true)
                                      : manager->downloadOnlineFile(filePath, taskId, ownUserId(),
                                          QString(), userParam, QString(), false);
    auto *row = new CKXFileTransmitItem(sessionId, false, offline, noChoice, this);
    row->m_bSingleChat = singleChat;

    // Owns a message looked up here and frees it on return; a message passed in stays the
    // caller's. If neither exists, the download still runs, without a size taken from the message.
    std::unique_ptr<CMessageItem> looked;
    if (!message) {
        if (CMessageHistoryManager *store = history())
            looked.reset(store->getMessageHistoryItem(messageId));
        message = looked.get();
    }
    if (message) {
        // Messages with this type and subtype describe the file as JSON in their body; the others
        // are parsed into message objects, of which the first must be a file. Name and size are
        // copied out before the objects are freed.
        if (message->m_nType == 2 && message->m_nSubType == 15) {
            CShareFileAddParam shared;
            if (shared.getFromJsonString(message->m_strBody.toStdString()))
                row->m_nFileSize = shared.getShareFileinfo().getFileSize();
        } else {
            QList<CMessageObj *> objects;
            CMessageItem::ParseMsgObjects(message, objects);
            auto *file
                = objects.isEmpty() ? nullptr : dynamic_cast<CMessageFileObj *>(objects.first());
            if (file) {
                row->m_nFileSize = file->getFileSize();
                if (!offline) {
                    manager->setTaskFileSize(sessionId, row->m_nFileSize);
                    row->SetTaskInfo(
                        taskId, QString::fromStdString(file->getFileName()), row->m_nFileSize, 0);
                }
            }
            CMessageItem::FreeMessageObjList(objects);
        }
    }
    row->m_strFilePath = filePath;
    initItem(row);
    return true;
}

// Call it after the row's path is set, since the later slots read it. setCellWidget hands the row
// to the table, which then owns it; m_mapTasks merely points to it. A button click runs from the
// row's signal through map() to mappedWidget and on to the slot with the row as argument.
void CKXFileTransmit::initItem(CKXFileTransmitItem *item)
{
    const int index = rowCount();
    insertRow(index);
    qCDebug(lcKxFileShare, "CKXFileTransmit initItem sessionid =%s taskid=%s ",
        qUtf8Printable(item->GetSessionId()), qUtf8Printable(item->GetTaskId()));
    m_mapTasks.insert(item->GetSessionId(), item);
    setCellWidget(index, 0, item);
    m_pOfflineSendMapper->setMapping(item, item);
    m_pCancelMapper->setMapping(item, item);
    connect(item, &CKXFileTransmitItem::OfflineSendBtnClicked, m_pOfflineSendMapper,
        qOverload<>(&QSignalMapper::map));
    connect(item, &CKXFileTransmitItem::CancelBtnClicked, m_pCancelMapper,
        qOverload<>(&QSignalMapper::map));
}

// Drops the row but does not stop its session; callers that want that call stopSession themselves.
// An unknown id returns false and changes nothing, so the slots may pass on ids of sessions that
// belong elsewhere.
bool CKXFileTransmit::RemoveTask(const QString &sessionId, bool quiet)
{
    CKXFileTransmitItem *item = m_mapTasks.value(sessionId);
    if (!item)
        return false;
    CIMFileTransferManager::GetInstance()->removeCacheTaskInfo(item->m_strTaskId);
    int index = -1;
    // The table index is looked up by widget because it shifts whenever an earlier row is removed.
    for (int r = 0; r < rowCount(); ++r)
        if (cellWidget(r, 0) == item)
            index = r;
    m_mapTasks.remove(sessionId);
    if (index < 0)
        return true;
    m_pOfflineSendMapper->removeMappings(item);
    m_pCancelMapper->removeMappings(item);
    // The view deletes a cleared cell widget later, so a row whose button is on the stack lives on.
    removeCellWidget(index, 0);
    removeRow(index);
    // Without rows there is nothing to poll. quiet suppresses the signal when another row is about
    // to follow, as in SLOT_OfflineSendBtnClicked.
    if (m_mapTasks.isEmpty()) {
        m_pProgressTimer->stop();
        if (!quiet)
            emit AllTaskIsFinished();
    }
    return true;
}

// Stops and removes the rows one by one, collecting the task ids of the online ones so that the
// peer gets a single notice for the whole batch. AllTaskIsFinished is emitted with the last row,
// before that notice is sent.
void CKXFileTransmit::CancelAllTasks()
{
    QStringList online;
    while (!m_mapTasks.isEmpty()) {
        const QString sessionId = m_mapTasks.firstKey();
        CKXFileTransmitItem *row = m_mapTasks.first();
        CIMFileTransferManager::GetInstance()->stopSession(sessionId);
        if (!row->m_bOffline)
            online << row->m_strTaskId;
        RemoveTask(sessionId, false);
    }
    if (!online.isEmpty())
        sendOnlineNotice(online, 1, true);
}

// The map is keyed by session, so a task id needs a search. Returning right after the removal
// keeps the loop from stepping on from an entry that is gone.
bool CKXFileTransmit::DelOnlineTask(const QString &taskId)
{
    for (auto it = m_mapTasks.cbegin(); it != m_mapTasks.cend(); ++it) {
        if (it.value()->m_strTaskId == taskId) {
            qCDebug(lcKxFileShare, "DelOnlineTask strSessionID=%s task=%s",
                qUtf8Printable(it.key()), qUtf8Printable(taskId));
            return RemoveTask(it.key(), false);
        }
    }
    return false;
}

// Kind is 0 after a finished online download, 1 for a cancel and 3 when an online offer is turned
// into an offline upload. The notice lives on the stack, so the host has to take what it needs
// before OnNewMessage returns. A parent that is not a host is skipped; the peer is still told.
void CKXFileTransmit::sendOnlineNotice(const QStringList &taskIds, int kind, bool show)
{
    CMessageItem notice;
    CKxMsgSender::GetInstance()->SendOnlineFileMessage(m_strPeerJid, taskIds, kind, &notice);
    if (show)
        if (auto *host = dynamic_cast<IKXFileTransmitHost *>(m_pParentWindow))
            host->OnNewMessage(&notice);
}

// Gives an empty string for a widget that has no row; the slots then find no row under it and
// return.
QString CKXFileTransmit::sessionOf(QWidget *widget) const
{
    for (auto it = m_mapTasks.cbegin(); it != m_mapTasks.cend(); ++it)
        if (it.value() == widget)
            return it.key();
    return QString();
}

void CKXFileTransmit::UpdateProgress()
{
    for (CKXFileTransmitItem *row : qAsConst(m_mapTasks))
        row->RefreshProgress();
}

void CKXFileTransmit::SLOT_FilePrepared(const QString &sessionId)
{
    CKXFileTransmitItem *row = m_mapTasks.value(sessionId);
    if (!row)
        return;
    const CIMFileTaskParam task = CIMFileTransferManager::GetInstance()->getFileTask(sessionId);
    // Bytes that were there before this session, or 0 when the task has no path or no size yet.
    const quint64 done
        = !task.getFilePath().isEmpty() && task.getFileSize() > 0 ? task.getCurrentFileSize() : 0;
    row->OnFilePrepared(done);
    // Restarts the timer if it already runs for another row; it then goes on until RemoveTask
    // empties the map.
    m_pProgressTimer->start(kProgressMs);
}

// The row learns its task id here, which the cancel notices and DelOnlineTask depend on. For an
// online upload this is also the moment to offer the file to the peer, as the message must carry
// that id. m_bOfferSent keeps a repeated answer from sending a second offer and later tells
// SLOT_OfflineSendBtnClicked that there is one to withdraw.
void CKXFileTransmit::SLOT_sendFileTaskRsp(const QString &sessionId, CIMFileTaskParam &taskInfo)
{
    CKXFileTransmitItem *row = m_mapTasks.value(sessionId);
    if (!row)
        return;
    row->m_strTaskId = taskInfo.getTaskId();
    if (row->m_bOffline)
        return;
    CIMFileTransferManager::GetInstance()->addCacheTaskInfo(taskInfo);
    if (taskInfo.getUserParam().contains(kindPrefix(OnlineUpload)) && !row->m_bOfferSent) {
        QList<CMessageObj *> objects { fileObject(
            row->m_strFilePath, taskInfo.getFileSize(), true, taskInfo.getTaskId()) };
        QString localId;
        CKxMsgSender::GetInstance()->SendMessage(
            m_strPeerJid, localId, objects, m_strSessionType, true, nullptr);
        row->m_bOfferSent = true;
    }
}

// The path is stored in the history before the host is told, so that a card redrawn from the
// history can find it. A failed update is logged and the rest goes on. The event is posted even
// when the message is gone, while the receipt to the sender needs the message for its address and
// is limited to single chats.
void CKXFileTransmit::finishOfflineDownload(
    const QString &messageId, CKXFileTransmitItem *row, const CIMFileTaskParam &taskInfo)
{
    CMessageHistoryManager *store = history();
    std::unique_ptr<CMessageItem> message(
        store ? store->getMessageHistoryItem(messageId) : nullptr);
    // A message deleted meanwhile (its history cleared) has no card and no sender left.
    if (message) {
        if (!store->updateMessageFileName(messageId, row->m_strFilePath))
            qCWarning(lcKxFileShare) << "could not record the path of the file of" << messageId;
        if (auto *host = dynamic_cast<IKXFileTransmitHost *>(m_pParentWindow))
            host->UpdateFileMessage(messageId);
    } else {
        qCWarning(lcKxFileShare) << "the message of a downloaded file is gone:" << messageId;
    }
    auto *event = new CIMMessageFileDownloadedEvent();
    event->setErrorCode(0);
    event->setFilePath(row->m_strFilePath);
    event->setUserID(taskInfo.getFromUser());
    event->setTaskID(taskInfo.getTaskId());
    event->setMsgID(messageId);
    event->setFileType(2);
    CIMEventBus::GetInstance()->postEvent(event);
    if (message && row->m_bSingleChat) {
        if (CIMMsgSendHandler *sender = CIMBussHandlers::GetInstance()->GetMsgSendHandler())
            sender->sendMsgOfflineFileReceived(message->m_strFromJID, row->m_strSessionId,
                CUtil::filePath2FileName(row->m_strFilePath), taskInfo.getTaskId());
    }
}

// What happens depends on the kind in the user parameter. An offline download is recorded with its
// message, and an online download is reported to the peer. The last branch takes the offline
// uploads, whose chat message goes out now that the upload is complete; that of an online upload
// was sent at the start by SLOT_sendFileTaskRsp. RemoveTask comes last because the branches still
// read the row.
void CKXFileTransmit::SLOT_FileTaskFinished(const QString &sessionId, CIMFileTaskParam &taskInfo)
{
    CKXFileTransmitItem *row = m_mapTasks.value(sessionId);
    if (!row)
        return;
    const QString param = taskInfo.getUserParam();
    if (param.contains(kindPrefix(OfflineDownload))) {
        // A parameter of 3&|&abc, for example, splits into 3 and abc, and the second piece is the
        // message id.
        const QStringList pieces = param.split(kSeparator);
        if (pieces.size() >= 2)
            finishOfflineDownload(pieces.at(1), row, taskInfo);
    } else if (param.contains(kindPrefix(OnlineDownload))) {
        sendOnlineNotice({ row->m_strTaskId }, 0, true);
    } else if (param.contains(kindPrefix(OnlineUpload))) {
        // The peer's client tells its side; nothing to add here.
    } else {
        QList<CMessageObj *> objects { fileObject(
            row->m_strFilePath, taskInfo.getFileSize(), false, taskInfo.getTaskId()) };
        QString localId = CUtil::GenerateGUIDString();
        CKxMsgSender::GetInstance()->SendMessage(
            m_strPeerJid, localId, objects, m_strSessionType, true, nullptr);
    }
    RemoveTask(sessionId, false);
}

void CKXFileTransmit::SLOT_FileTaskError(const QString &sessionId, CIMFileTaskParam &taskInfo)
{
    // Noted before RemoveTask erases the entry, so that a failed session of another window brings
    // up no notice here. The row goes first because the notice runs its own event loop, during
    // which a dead row would otherwise stay on show.
    const bool held = m_mapTasks.contains(sessionId);
    RemoveTask(sessionId, false);
    if (held)
        showErrorNotice(
            tr_("IDS_FILE_ERROR") + QStringLiteral("  ") + QString::number(taskInfo.getErrCode()));
}

void CKXFileTransmit::SLOT_FileTaskDisconnect(const QString &sessionId, CIMFileTaskParam &)
{
    const bool held = m_mapTasks.contains(sessionId);
    RemoveTask(sessionId, false);
    if (held)
        showErrorNotice(tr_("IDS_OTHER_SIDE_DISCONNET"));
}

// Unlike a shared-file row, a row here cannot be resumed, so a pause removes it.
void CKXFileTransmit::SLOT_FilePause(const QString &sessionId, CIMFileTaskParam &)
{
    RemoveTask(sessionId, false);
}

void CKXFileTransmit::SLOT_CancelBtnClicked(QWidget *widget)
{
    const QString sessionId = sessionOf(widget);
    CKXFileTransmitItem *row = m_mapTasks.value(sessionId);
    if (!row)
        return;
    if (!row->m_bOffline)
        sendOnlineNotice({ row->m_strTaskId }, 1, true);
    // When the manager accepts the stop, the row stays until one of its signals (finish, error,
    // disconnect or pause) removes it. If it refuses, no such signal is counted on and the row is
    // removed here.
    if (!CIMFileTransferManager::GetInstance()->stopSession(sessionId))
        RemoveTask(sessionId, false);
}

void CKXFileTransmit::SLOT_OfflineSendBtnClicked(QWidget *widget)
{
    const QString sessionId = sessionOf(widget);
    CKXFileTransmitItem *row = m_mapTasks.value(sessionId);
    if (!row)
        return;
    // Whole-number division drops the remainder, so the refusal starts at 1001 full units:
    // 1025000000 bytes still count as 1000 and pass, 1025024000 count as 1001 and do not. A
    // refused row keeps its online transfer.
    if (row->m_nFileSize / kOfflineUnit > kOfflineUnits) {
        const double f = KxClient::uiFactor();
        ShowMessageBox(tr_("IDS_SEND_NOFITY_DIALOG_TITLE"),
            tr_("IDS_WARNING_OFFLINEFILE_TOOBIG").arg(kOfflineUnits), nullptr, 0, 0, int(344 * f),
            int(178 * f));
        return;
    }
    if (row->m_bOfferSent)
        sendOnlineNotice({ row->m_strTaskId }, 3, false);
    // The path is copied because the row is about to go. The old row has to be removed before
    // AddUploadTask, which would otherwise find the same path in the map and return without
    // starting anything. The quiet removal keeps AllTaskIsFinished from being announced between
    // the two.
    const QString path = row->m_strFilePath;
    CIMFileTransferManager::GetInstance()->stopSession(sessionId);
    RemoveTask(sessionId, true);
    AddUploadTask(path, true, false);
}
