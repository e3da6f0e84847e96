// The chat window: screenshots, dropped files and file transfers.
#include "chat/CChatDialog.h"

#include "chat/CKXChatMainTab.h"
#include "chat/CKXChatTab.h"
#include "chat/ChatDialogShared.h"
#include "chat/ChatDrops.h"
#include "chat/ChatSendLog.h"
#include "fileshare/CKXFileShare.h"
#include "fileshare/CKXFileTransmit.h"
#include "fileshare/KxReceiveOfferedFile.h"
#include "filetransfer/CIMFileTaskParam.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/KxFileNameRules.h"
#include "foundation/NativeFileDialogs.h"
#include "input/CKXChatEdit.h"
#include "messageview/CKXAllHistory.h"
#include "messageview/CKXChatHistory.h"
#include "messageview/CKXWebView.h"
#include "runtime/CUserSettings.h"
#include "runtime/CUtil.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageOnlineFileNotify.h"
#include "session/messages/MessageTypes.h"
#include "session/user/CIMUserHandler.h"
#include "store/messages/CMessageItem.h"
#include "tools/CScreenCapture.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QToolTip>

#include <memory>

namespace {

// The longest file name (without folder) a transfer takes.
constexpr int kMaxFileNameLength = 200;

CUserAccount *filesAccount()
{
    return CIMModels::GetInstance()->getUserAccount();
}

// The account is asked on each call, so a changed privilege counts from the next check on; without
// an account the answer is no.
bool hasFileRight()
{
    CUserAccount *user = filesAccount();
    return user && user->GetUserPrivileges().getFileAccess();
}

// The one file object of an online-file offer (sub-kind 7, first object a file flagged
// online): its task id, name and size; false for any other message.
bool onlineFileOffer(CMessageItem *item, QString &taskId, QString &name, quint64 &size)
{
    if (!item || item->m_nSubType != CHAT_SUBTYPE_FILE)
        return false;
    QList<CMessageObj *> objects;
    CMessageItem::ParseMsgObjects(item, objects);
    // The emptiness test guards first(), and the type test guards the cast, so a message without
    // objects or led by another kind of object ends as a null pointer and a false result.
    auto *file = objects.isEmpty() || objects.first()->getType() != MSG_OBJ_FILE
        ? nullptr
        : static_cast<CMessageFileObj *>(objects.first());
    const bool offer = file && file->getIsOnline();
    if (offer) {
        taskId = QString::fromStdString(file->getTaskId());
        name = QString::fromStdString(file->getFileName());
        size = file->getFileSize();
    }
    // Runs on both outcomes, because the parsed objects belong to this function. file points into
    // the list, so the verdict and the three values are copied out before this line and file is
    // not touched after it.
    CMessageItem::FreeMessageObjList(objects);
    return offer;
}

} // namespace

void CChatDialog::connectFileTransfers()
{
    // Only widgets that already exist get connected, so this has to run after they are created.
    // The live view and the history view end in the same slot.
    if (m_pEdit)
        connect(m_pEdit, &CKXChatEdit::eventSendFiles, this, &CChatDialog::Slot_OnFileSended);
    if (m_pView)
        connect(m_pView, &CKXWebView::RecvFile, this, &CChatDialog::SLOT_RecvFile);
    if (m_pAllHistory && m_pAllHistory->GetHistoryView())
        connect(m_pAllHistory->GetHistoryView(), &CKXChatHistory::RecvFile, this,
            &CChatDialog::SLOT_RecvFile);
}

bool CChatDialog::ensureTransfersPage()
{
    // The page of side tab 0, made with the side tab strip; a group has none.
    return m_pFileTransmit != nullptr;
}

void CChatDialog::showTransfersTab(bool download)
{
    // The panel's visibility is read before it is hidden below; with the order reversed, an upload
    // would find it hidden and not ask for the width. A download asks for it in either case.
    if (download || (m_pInfoPanel && m_pInfoPanel->isVisible()))
        AdjustWidthForPanels(2, true);
    if (m_pInfoPanel)
        m_pInfoPanel->hide();
    if (m_pChatTab) {
        m_pChatTab->ShowTab(0);
        m_pChatTab->show();
    }
    // A download brings back a side area the stretch button hid; an upload leaves it hidden.
    if (download && m_bSideHidden) {
        m_bSideHidden = false;
        UpdateStretchButton();
    }
}

// Refusing includes telling the user, so a caller just returns on false. The account's right alone
// is not enough: m_bOutUser blocks a transfer too.
bool CChatDialog::mayTransferFiles()
{
    if (hasFileRight() && !m_bOutUser)
        return true;
    showChatBox("IDS_GROUPFILESHARE_ERROR_Forbidden");
    return false;
}

// Checks the whole list before queueing anything, so one bad file refuses them all: of three files
// with one of 0 bytes, none becomes a task. With choose set, the paths come from the dialog and
// given is dropped; otherwise given is used as it stands.
void CChatDialog::SendFiles(bool online, bool choose, const QStringList &given)
{
    if (!mayTransferFiles())
        return;
    QStringList files = given;
    if (choose) {
        // The text contains zero characters, so its length is passed along. sizeof counts 15 bytes
        // here, and taking 1 off drops only the terminator the language adds, leaving 14 with both
        // closing zeros. Without a length, fromLatin1 would stop after "All(*.*)".
        static const char kFilter[] = "All(*.*)\0*.*\0\0";
        files.clear();
        if (!OpenFilesDialog(files, this, QString(), QString(),
                QString::fromLatin1(kFilter, int(sizeof(kFilter)) - 1)))
            return;
    }
    for (const QString &file : qAsConst(files)) {
        if (CUtil::getFileSize(file) == 0) {
            qCInfo(lcKxChatSend) << "refused to send the empty file" << file;
            CKXFileTransmit::showErrorNotice(chatwin::ids("IDS_FILESHARE_UPLOAD_FILE_ZERO_SIZE"));
            return;
        }
    }
    // An empty list ends here without a message. The page must exist from here on, since the last
    // loop uses m_pFileTransmit without testing it.
    if (files.isEmpty() || !ensureTransfersPage())
        return;
    for (const QString &file : qAsConst(files)) {
        // The folder does not count towards the limit: a name of 200 UTF-16 units passes and one
        // of 201 is refused, however long the path is.
        if (CUtil::filePath2FileName(file).size() > kMaxFileNameLength) {
            qCInfo(lcKxChatSend) << "refused to send a file whose name is too long:" << file;
            showChatBox("IDS_CHATDIALOG_SENDFILE_NAME_TOO_LONG");
            return;
        }
    }
    showTransfersTab(false);
    // In a discussion the online argument has no effect: the second argument of AddUploadTask is
    // true there whatever the caller asked for. In other chats it is the opposite of online.
    const bool discussion = m_nChatType == 2;
    for (const QString &file : qAsConst(files))
        m_pFileTransmit->AddUploadTask(file, discussion || !online, discussion);
}

void CChatDialog::SLOT_SendFileBtnClick()
{
    if (!sendingOnline())
        return;
    if (!hasFileRight()) {
        showChatBox("IDS_GROUPFILESHARE_ERROR_Forbidden");
        return;
    }
    if (m_nChatType == 0) {
        // SendFiles reports nothing back, so the status request below goes out even when the file
        // dialog was cancelled.
        SendFiles(true, true, QStringList());
        if (CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated())
            if (CIMUserHandler *users = handlers->GetUserHandler())
                users->fetchUserOnlineStatus(m_strJid, true);
    } else if (m_nChatType == 2) {
        SLOT_SendOfflineFile();
    }
}

void CChatDialog::SLOT_SendOfflineFile()
{
    SendFiles(false, true, QStringList());
}

// Files handed over by the input go offline in a type 0 chat, whereas dropFiles sends them online
// there. In a type 1 chat they go to the shared files one by one, and main tab 1 is brought
// forward.
void CChatDialog::Slot_OnFileSended(const QStringList &files)
{
    if (m_nChatType == 0) {
        SendFiles(false, false, files);
    } else if (m_nChatType == 1 && m_pFileShare) {
        for (const QString &file : files)
            m_pFileShare->UploadFile(file);
        if (m_pMainTab)
            m_pMainTab->SetCurrentTab(1);
    }
}

void CChatDialog::SLOT_RecvFile(const QString &msgId, bool saveAs)
{
    // The target path is settled inside receive, which reports it through the callback. The
    // callback uses this window, and the result of OnOfflineFileReceived is dropped.
    KxReceiveOfferedFile::receive(msgId, saveAs, this,
        [this](const QString &id, const QString &target, const QString &taskId) {
            OnOfflineFileReceived(id, target, taskId);
        });
}

bool CChatDialog::OnOfflineFileReceived(
    const QString &msgId, const QString &filePath, const QString &taskId)
{
    if (!ensureTransfersPage())
        return false;
    showTransfersTab(true);
    // The fourth argument sets this apart from OnOnlineFileReceived, which passes false and hands
    // over the message item where this passes null.
    return m_pFileTransmit->AddDownloadTask(
        msgId, filePath, taskId, true, m_nChatType == 2, nullptr, m_nChatType == 0);
}

bool CChatDialog::OnOnlineFileReceived(
    const QString &msgId, const QString &filePath, const QString &taskId, CMessageItem *item)
{
    if (!ensureTransfersPage())
        return false;
    showTransfersTab(true);
    qCDebug(lcKxChatSend, "OnOnlineFileReceived taskid=%s", qUtf8Printable(taskId));
    return m_pFileTransmit->AddDownloadTask(
        msgId, filePath, taskId, false, m_nChatType == 2, item, m_nChatType == 0);
}

// Registers the offer with the transfer manager and leaves the window's page and tabs alone,
// unlike checkOnlineFileMsg. True means that the message was an offer and a target path was found
// for it.
bool CChatDialog::CacheOnlineFileTask(CMessageItem *item)
{
    QString taskId;
    QString name;
    quint64 size = 0;
    if (!onlineFileOffer(item, taskId, name, size))
        return false;
    const QString target = KxFileNameRules::receivedFileTarget(name);
    if (target.isEmpty())
        return false;
    CIMFileTaskParam task;
    task.setTaskId(taskId);
    task.setFilePath(target);
    task.setFileSize(size);
    CIMFileTransferManager::GetInstance()->addCacheTaskInfo(task);
    return true;
}

// Takes two kinds of message: an offer starts a download task, a notification removes tasks. An
// offer returns even when no target path was found, so it never reaches the notification code.
void CChatDialog::checkOnlineFileMsg(CMessageItem *item)
{
    if (!item)
        return;
    QString taskId;
    QString name;
    quint64 size = 0;
    if (onlineFileOffer(item, taskId, name, size)) {
        const QString target = KxFileNameRules::receivedFileTarget(name);
        if (!target.isEmpty())
            OnOnlineFileReceived(item->m_strMsgID, target, taskId, item);
        return;
    }
    // Both ends belong to the range, so this leans on the numbering of the sub-kinds: a new one
    // numbered between them would be read as a notification too.
    if (item->m_nSubType < NOTIFY_SUBTYPE_ONLINE_FILE_FINISH
        || item->m_nSubType > NOTIFY_SUBTYPE_ONLINE_FILE_TO_OFFLINE)
        return;
    qCDebug(lcKxChatSend, "checkOnlineFileMsg item strbody=%s", qUtf8Printable(item->m_strBody));
    CMessageOnlineFileNotify notify;
    // A body that cannot be parsed leaves the tasks as they are. One notification can name several
    // tasks, and each is removed by its id.
    if (!notify.getFromJsonString(item->m_strBody.toStdString()) || !m_pFileTransmit)
        return;
    for (const CMessageOnlineFileItem &task : notify.getTasks())
        m_pFileTransmit->DelOnlineTask(QString::fromStdString(task.getTaskId()));
}

void CChatDialog::SLOT_AllFileTaskIsDone()
{
    if (!m_pChatTab)
        return;
    // Hiding comes before counting: if tab 0 was the last visible one, the count is now 0 and the
    // info panel returns. Another visible tab, or a side area hidden by the user, keeps the layout
    // unchanged.
    m_pChatTab->HideTab(0);
    if (m_pChatTab->VisibleTabCount() == 0 && !m_bSideHidden) {
        AdjustWidthForPanels(1, false);
        if (m_pInfoPanel)
            m_pInfoPanel->show();
    }
}

// For types 0 and 2 the file right is checked inside SendFiles, so only the remaining branch tests
// it here, before the upload to the shared files.
void CChatDialog::dropFiles(const QStringList &files)
{
    if (m_nChatType == 0) {
        SendFiles(true, false, files);
    } else if (m_nChatType == 2) {
        SendFiles(false, false, files);
    } else if (!hasFileRight()) {
        showChatBox("IDS_GROUPFILESHARE_ERROR_Forbidden");
    } else if (m_pFileShare) {
        if (m_pMainTab)
            m_pMainTab->SetCurrentTab(1);
        m_pFileShare->UploadFiles(files);
    }
}

void CChatDialog::SLOT_ScreenCaptureBtnClick()
{
    CUserAccount *user = filesAccount();
    CUserSettings *settings = user ? user->getUserSettings() : nullptr;
    const bool hide = settings && settings->isHideDialogWhenCapture();
    // Inside a combined window the container is what gets hidden, since hiding this widget alone
    // would leave the container on screen over the area to capture.
    QWidget *hidden = m_pCombineDialog ? static_cast<QWidget *>(m_pCombineDialog) : this;
    if (hide)
        hidden->hide();
    int result = 0;
    {
        // The inner block destroys the capture window before the chat window is shown again;
        // result is declared outside so that it outlives the block.
        CScreenCapture capture;
        result = capture.exec();
    }
    if (hide)
        hidden->show();
    if (result == QDialog::Accepted) {
        // The picture reaches the input by way of the clipboard and an ordinary paste, not through
        // the capture object, which is gone by now.
        const QMimeData *data = QApplication::clipboard()->mimeData();
        if (!data || data->formats().isEmpty())
            return;
        if (m_pEdit) {
            m_pEdit->paste();
            m_pEdit->setFocus();
        }
    }
    activateWindow();
    raise();
}
