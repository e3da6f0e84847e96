// The own-phone window: sending text, pictures and files to the phone, pasted and dropped
// content, resending, deleting and collecting messages, receiving the phone's files and
// following the transfers.
#include "chat/MyPhoneDialog.h"

#include "chat/CMyPhoneEdit.h"
#include "chat/ChatCapture.h"
#include "chat/ChatDialogShared.h"
#include "chat/MessageCopies.h"
#include "chat/MessageFavorites.h"
#include "filetransfer/CIMFileTaskParam.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/KxFileNameRules.h"
#include "foundation/MainWindowLink.h"
#include "foundation/NativeFileDialogs.h"
#include "input/CKXEmotionToolbar.h"
#include "input/CKXTextToolbar.h"
#include "input/EmojiText.h"
#include "messageview/CKXWebView.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/IMJidType.h"
#include "platform/IWindowFacility.h"
#include "platform/KxPlatform.h"
#include "runtime/CUserSettings.h"
#include "runtime/CUtil.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/MessageTypes.h"
#include "store/CMessageHistoryManager.h"
#include "store/messages/CMessageItem.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTextCharFormat>
#include <QUrl>

#include <functional>
#include <memory>

using chatwin::ids;
using chatwin::px;
using KxChat::storedMessage;

namespace {

// HandleEvent compares sent messages with the same literal before it completes them in the view,
// so the two must change together.
const QString kScene = QStringLiteral("p2p_mobile");

CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

} // namespace

// Trailing separators of either kind are cut so that just one stands before the name: "D:/KX/" and
// "images" give "D:/KX/images". A missing folder is created, parents included.
QString MyPhoneDialog::saveFolder(const char *name) const
{
    CUserAccount *user = account();
    CUserSettings *settings = user ? user->getUserSettings() : nullptr;
    QString root = settings ? settings->getLocalSavePath() : QString();
    while (root.endsWith(QLatin1Char('/')) || root.endsWith(QLatin1Char('\\')))
        root.chop(1);
    const QString folder = root + QLatin1Char('/') + QLatin1String(name);
    QDir().mkpath(folder);
    return folder;
}

// Draws an outgoing message under its local id, by which HandleEvent later completes it. The
// objects stay the caller's, who frees them afterwards. Text and pictures come without an item and
// scroll the view here.
void MyPhoneDialog::drawSent(
    QList<CMessageObj *> objects, const QString &localId, CMessageItem *item)
{
    m_pWebView->InsertMessage(m_strSessionId, CUtil::getNowDateTimeString(), objects, localId, 1,
        QString(), false, JID_TYPE_MYDEVICE, QStringLiteral("Windows"), -1, -1, item, -1, false);
    if (!item)
        m_pWebView->ScrollToBottom();
}

void MyPhoneDialog::notice(const char *textKey)
{
    auto *box = new CKxMessageBoxEx(
        ids("IDS_SEND_NOFITY_DIALOG_TITLE"), ids(textKey), this, 0, 0, px(344), px(178), true);
    KxClient::execDialog(box);
}

// When offline, the typed text stays in the edit; it is cleared only after SendText has taken it.
void MyPhoneDialog::SLOT_SendBtnClick()
{
    if (!online() || m_pEdit->document()->isEmpty())
        return;
    SendText(m_pEdit->toPlainText());
    m_pEdit->clear();
    m_pEdit->setFocus();
}

// The whole text becomes one run in the format the shared text toolbar has now. Callers must check
// the connection first.
void MyPhoneDialog::SendText(const QString &text)
{
    const QTextCharFormat format = CKXTextToolbar::GetInstance()->GetCharFormat();
    auto *run = new CMessageTextObj;
    run->setText(text.toStdString());
    run->setFontName(format.fontFamily().toStdString());
    run->setFontSize(unsigned(format.fontPointSize()));
    run->setBold(format.fontWeight() == QFont::Bold ? 1 : 0);
    run->setItalic(format.fontItalic() ? 1 : 0);
    run->setUnderline(format.fontUnderline() ? 1 : 0);
    run->setStrikeout(format.fontStrikeOut() ? 1 : 0);
    const QList<CMessageObj *> objects { run };
    // Copied before SendMessage, which takes the originals; they must not be used after that call.
    // It also fills localId, so the drawing has to come after it.
    QList<CMessageObj *> drawn = KxChat::drawnCopies(objects);
    QString localId;
    CKxMsgSender::GetInstance()->SendMessage(m_strMyId, localId, objects, kScene, true, nullptr);
    drawSent(drawn, localId, nullptr);
    CMessageItem::FreeMessageObjList(drawn);
}

// Stores the picture twice under its MD5: "<md5>_org" is an exact copy, "<md5>" the re-encoded
// one. The message carries the MD5 as its task id, not a path. The same content sent again finds
// both files and writes nothing. False means offline.
bool MyPhoneDialog::SendImage(const QString &path)
{
    if (!online())
        return false;
    const QString md5 = CUtil::CalFileMD5Hash(path);
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Serves as the format name below, because the stored picture's name has no suffix from which
    // Qt could choose one. "C:/p/cat.jpg" gives "jpg", saved as "JPG" with quality 50.
    const QString extension = dot < 0 ? QString() : path.mid(dot + 1);
    const QString images = saveFolder("images");
    const QString original = images + QLatin1Char('/') + md5 + QStringLiteral("_org");
    if (!QFile::exists(original) && !QFile::copy(path, original))
        qCWarning(lcKxChat) << "could not keep the original of" << path;
    const QString picture = images + QLatin1Char('/') + md5;
    if (!QFile::exists(picture)) {
        bool saved = false;
        if (extension.compare(QLatin1String("gif"), Qt::CaseInsensitive) != 0) {
            const QImage image(path);
            saved = !image.isNull()
                && image.save(picture, extension.toUpper().toLatin1().constData(), 50);
        }
        // A GIF keeps its frames; a picture that cannot be encoded goes as it is.
        if (!saved && !QFile::copy(path, picture))
            qCWarning(lcKxChat) << "could not put" << path << "among the pictures";
    }
    auto *image = new CMessageImageObj;
    image->setTaskId(md5.toStdString());
    const QList<CMessageObj *> objects { image };
    QList<CMessageObj *> drawn = KxChat::drawnCopies(objects);
    QString localId;
    CKxMsgSender::GetInstance()->SendMessage(m_strMyId, localId, objects, kScene, true, nullptr);
    drawSent(drawn, localId, nullptr);
    CMessageItem::FreeMessageObjList(drawn);
    return true;
}

// Sends a file in two steps. Here the message is stored and drawn as sending and the upload
// starts; the message goes out in SLOT_FileTaskFinished, once the upload has given its task id. A
// path that is no regular file is skipped silently.
void MyPhoneDialog::SendFile(const QString &path)
{
    if (!online() || !QFileInfo(path).isFile())
        return;
    CUserAccount *user = account();
    if (!user)
        return;
    auto *file = new CMessageFileObj;
    file->setFileName(QFileInfo(path).fileName().toStdString());
    file->setFilePath(path.toStdString());
    file->setIsOnline(false);
    file->setFileSize(uint64_t(QFileInfo(path).size()));
    QList<CMessageObj *> objects { file };
    QStringList mentions;
    QString filePath;
    CMessageItem item;
    if (!CMessageItem::genMessageItem(m_strSessionId, objects, kScene, mentions, &item, filePath)) {
        qCWarning(lcKxChat) << "could not make a file message of" << path;
        // Nothing has taken the objects yet, so they are freed here.
        CMessageItem::FreeMessageObjList(objects);
        return;
    }
    // The stored message, the drawn one, the upload, the pending entry and finally the sent
    // message share this id, so it is set before all of them.
    item.m_strMsgID = CUtil::GenerateGUIDString();
    item.m_nMsgState = MSG_STATE_SENDING;
    // SLOT_OnResendMessage sends the file again from this path.
    item.m_strFileName = filePath;
    CMessageHistoryManager *history = user->getMessageHistoryManager();
    if (!history->checkMessageHistoryExist(item.m_strMsgID) && !history->addMessageHistory(&item))
        qCWarning(lcKxChat) << "could not store the file message of" << path;
    QList<CMessageObj *> drawn = KxChat::drawnCopies(objects);
    drawSent(drawn, item.m_strMsgID, &item);
    CMessageItem::FreeMessageObjList(drawn);

    const QString session = CIMFileTransferManager::GetInstance()->uploadOfflineFile(
        path, user->getUserId(), QString(), QString(), item.m_strMsgID, 0, QString(), true);
    PhoneMsgItem entry;
    entry.strSessionId = session;
    entry.strMsgId = item.m_strMsgID;
    entry.bUpload = true;
    // The entry owns the objects from here on: the sender takes them when the upload finishes, or
    // they are freed when it fails or is ended. The manager's signals find the entry by its
    // session id.
    entry.listObjects = objects;
    m_mapPending.insert(session, entry);
    m_pWebView->ShowFileProgress(item.m_strMsgID);
    StartStateTimer();
}

// With pick the user chooses in a dialog, and one empty file rejects the whole choice before
// anything is sent. Dropped, pasted and resent paths come with pick false and skip that check.
void MyPhoneDialog::SendFiles(bool pick, const QStringList &files)
{
    if (!online())
        return;
    QStringList list = files;
    if (pick) {
        static const char kFilter[] = "All(*.*)\0*.*\0\0";
        // The filter contains zero characters, so its length is passed; without it fromLatin1
        // would stop at the first zero and keep 8 of 14 characters. The subtracted 1 is the
        // literal's own closing zero.
        if (!OpenFilesDialog(list, this, QString(), QString(),
                QString::fromLatin1(kFilter, int(sizeof(kFilter)) - 1)))
            return;
        for (const QString &file : qAsConst(list)) {
            if (QFileInfo(file).size() == 0) {
                notice("IDS_FILESHARE_UPLOAD_FILE_ZERO_SIZE");
                return;
            }
        }
    }
    // SendImage and SendFile check the connection themselves, so a loss midway skips the remaining
    // files.
    for (const QString &file : qAsConst(list)) {
        if (CUtil::IsImageFile(file))
            SendImage(file);
        else
            SendFile(file);
    }
}

void MyPhoneDialog::SLOT_SendFileBtnClick()
{
    SendFiles(true, QStringList());
}

void MyPhoneDialog::SLOT_ScreenCaptureBtnClick()
{
    const int result = KxChat::runScreenCapture(this);
    // Fetched after the capture, since the capture's picture is taken from the clipboard.
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (result == 1 && mime && mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull()) {
            const QString file = saveFolder("captures") + QLatin1Char('/')
                + CUtil::GenerateGUIDString() + QStringLiteral(".jpg");
            if (image.save(file))
                SendImage(file);
            else
                qCWarning(lcKxChat) << "could not save the capture as" << file;
        }
    }
    if (result == 1 && !mime)
        return;
    if (std::shared_ptr<IWindowFacility> facility = KxPlatform::windowFacility())
        facility->bringToFront(windowHandle());
}

// Pictures and files are sent at once instead of going into the edit; the edit pastes as usual
// only when HandleMimeData takes nothing.
void MyPhoneDialog::SLOT_PasteAction()
{
    if (!online())
        return;
    if (!HandleMimeData(QApplication::clipboard()->mimeData()))
        m_pEdit->paste();
}

// Shared by paste and drop, whose callers check the connection first. True means the content has
// been dealt with, false that it may be treated as text. Pictures are tried first, then local
// files, then the Windows file name format.
bool MyPhoneDialog::HandleMimeData(const QMimeData *mime)
{
    if (!mime)
        return false;
    if (mime->hasImage()) {
        if (mime->hasUrls()) {
            for (const QUrl &url : mime->urls()) {
                const QString path = url.toLocalFile();
                if (path.isEmpty() || !QFileInfo(path).isFile())
                    continue;
                // A picture dragged from the emotion picker is its emoji.
                const QString code
                    = CKXEmotionToolbar::GetEmotionCode(QUrl::fromLocalFile(path).toString());
                if (code.isEmpty())
                    SendImage(path);
                else
                    SendText(emojiCodeToText(code));
            }
            return true;
        }
        // Saved as PNG, which loses nothing, since SendImage keeps this file as the original. A
        // null image falls through to the file formats below.
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull()) {
            const QString file = saveFolder("captures") + QLatin1Char('/')
                + CUtil::GenerateGUIDString() + QStringLiteral(".png");
            if (image.save(file, "PNG", 100))
                SendImage(file);
            else
                qCWarning(lcKxChat) << "could not save the pasted picture as" << file;
            return true;
        }
    }
    if (mime->hasFormat(QStringLiteral("text/uri-list"))) {
        QStringList files;
        for (const QUrl &url : mime->urls())
            if (url.isLocalFile())
                files << QDir::toNativeSeparators(url.toLocalFile());
        if (!files.isEmpty()) {
            SendFiles(false, files);
            return true;
        }
    }
    const QString fileNameW = QStringLiteral("application/x-qt-windows-mime;value=\"FileNameW\"");
    if (mime->hasFormat(fileNameW)) {
        // A zero-terminated UTF-16 path; Qt reads the units, the path ends at the first zero.
        const QByteArray bytes = mime->data(fileNameW);
        // Two bytes make one unit: a path of 4 characters with its closing zero is 10 bytes, so 5
        // units, and the zero at index 4 cuts it back to 4.
        QString path = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
        const int end = path.indexOf(QChar(0));
        if (end >= 0)
            path.truncate(end);
        if (!path.isEmpty())
            SendFiles(false, { path });
        return true;
    }
    return false;
}

// A resend makes a new message. A file goes through SendFiles again and must still exist at its
// stored path; other kinds are rebuilt from the stored body and sent to the same peer in the same
// scene.
void MyPhoneDialog::SLOT_OnResendMessage(const QString &strMsgID)
{
    if (!online())
        return;
    std::unique_ptr<CMessageItem> item = storedMessage(strMsgID);
    if (!item)
        return;
    if (item->m_nSubType == CHAT_SUBTYPE_FILE) {
        if (!item->m_strFileName.isEmpty() && QFileInfo(item->m_strFileName).isFile())
            SendFiles(false, { item->m_strFileName });
        else
            ShowMessageBox(ids("IDS_SEND_NOFITY_DIALOG_TITLE"),
                ids("IDS_GROUPFILESHARE_ERROR_ITEMNOTFOUND"), nullptr, 0, 0, px(344), px(178));
        return;
    }
    QList<CMessageObj *> objects;
    CMessageItem::ParseMsgObjects(item.get(), objects);
    QString localId;
    CKxMsgSender::GetInstance()->SendMessage(
        item->m_strToJID, localId, objects, item->m_strScene, true, nullptr);
    // Only the item in memory takes the new id and state, so that it is drawn as the new message
    // and HandleEvent can complete it.
    item->m_strMsgID = localId;
    item->m_nMsgState = MSG_STATE_SENDING;
    m_pWebView->AppendMessage(item.get(), false);
    m_pWebView->ScrollToBottom();
}

void MyPhoneDialog::SLOT_DeleteMessage(const QString &strMsgID)
{
    std::unique_ptr<CMessageItem> item = storedMessage(strMsgID);
    if (!item)
        return;
    // The message is flagged, not erased. account() needs no check, because storedMessage returns
    // an item only when there is an account.
    if (!account()->getMessageHistoryManager()->setMessageHistoryItemDeleteFlag(strMsgID, true))
        qCWarning(lcKxChat) << "could not delete the message" << strMsgID;
    m_pWebView->RemoveMessage(strMsgID);
}

void MyPhoneDialog::SLOT_AddFavoriteMessage(const QString &strMsgID)
{
    KxChat::addMessageToFavorites(strMsgID);
}

// Chooses the target, starts the download and enters it in the table. The message must hold
// exactly one object, a file; a cancelled dialog, an unusable name or an empty task id ends the
// call before anything is downloaded.
void MyPhoneDialog::SLOT_RecvFile(const QString &strMsgID, bool bSaveAs)
{
    std::unique_ptr<CMessageItem> item = storedMessage(strMsgID);
    if (!item)
        return;
    QList<CMessageObj *> objects;
    CMessageItem::ParseMsgObjects(item.get(), objects);
    // Frees the parsed objects at every return below. Declared after the list, it is destroyed
    // first, so the list is still valid when the deleter runs.
    const std::unique_ptr<void, std::function<void(void *)>> freeObjects(&objects, [](void *list) {
        CMessageItem::FreeMessageObjList(*static_cast<QList<CMessageObj *> *>(list));
    });
    if (objects.size() != 1 || objects.first()->getType() != MSG_OBJ_FILE)
        return;
    auto *file = static_cast<CMessageFileObj *>(objects.first());
    const QString taskId = QString::fromStdString(file->getTaskId());
    const QString name = QString::fromStdString(file->getFileName());
    QString target;
    if (bSaveAs) {
        target = name;
        static const char kFilter[] = "All Files (*.*)\0*.*\0\0";
        if (!SaveFileDialog(target, this, QString(), QString(),
                QString::fromLatin1(kFilter, int(sizeof(kFilter)) - 1)))
            return;
    } else {
        // A crafted name never reaches a file outside the receive folder.
        target = KxFileNameRules::receivedFileTarget(name);
        if (target.isEmpty())
            return;
        QDir().mkpath(QFileInfo(target).absolutePath());
    }
    // The finished download replaces an earlier copy; a failed one leaves it.
    const QFileInfo existing(target);
    // A folder or a read-only file at the target is refused now, not after a whole download.
    if (existing.exists() && (!existing.isFile() || !existing.isWritable())) {
        notice("IDS_FILE_IS_OCCUPIED");
        return;
    }
    if (taskId.isEmpty() || target.isEmpty())
        return;
    CUserAccount *user = account();
    const QString session = CIMFileTransferManager::GetInstance()->downloadOfflineFile(target,
        taskId, user ? user->getUserId() : QString(), QString(), QString(), 0, QString(), true);
    PhoneMsgItem entry;
    entry.strSessionId = session;
    entry.strMsgId = strMsgID;
    entry.bUpload = false;
    m_mapPending.insert(session, entry);
    m_pWebView->ShowFileProgress(strMsgID);
    StartStateTimer();
}

void MyPhoneDialog::FileStateTimer()
{
    CIMFileTransferManager *transfers = CIMFileTransferManager::instanceIfCreated();
    if (!transfers)
        return;
    for (auto it = m_mapPending.cbegin(); it != m_mapPending.cend(); ++it) {
        const CIMFileTaskParam task = transfers->getFileTask(it.key());
        // Nothing to show for this task on this tick; its entry stays for the next.
        if (task.getFilePath().isEmpty())
            continue;
        // Dividing first avoids a product that could overflow, but rounds: 250 bytes give a
        // hundredth of 2, so 250 done count as 125 and the cap makes it 100. Below 100 bytes the
        // hundredth is 0 and the percentage stays 0.
        const uint64_t hundredth = task.getFileSize() / 100;
        const uint64_t percent = hundredth == 0 ? 0 : task.getCurrentFileSize() / hundredth;
        m_pWebView->UpdateFileState(it->strMsgId, int(qMin<uint64_t>(percent, 100)), it->bUpload);
    }
}

// Does not free listObjects: the caller must have freed them or handed them over, or they leak.
void MyPhoneDialog::removePending(const QString &sessionId)
{
    m_mapPending.remove(sessionId);
    if (m_mapPending.isEmpty())
        m_pStateTimer->stop();
}

// A session not in the table is ignored. A finished upload lets its waiting message go out with
// the new task id; a finished download has its path stored and its message updated in the view.
void MyPhoneDialog::SLOT_FileTaskFinished(const QString &sessionId, CIMFileTaskParam &taskInfo)
{
    auto it = m_mapPending.find(sessionId);
    if (it == m_mapPending.end())
        return;
    if (it->bUpload) {
        for (CMessageObj *object : qAsConst(it->listObjects))
            if (object->getType() == MSG_OBJ_FILE)
                static_cast<CMessageFileObj *>(object)->setTaskId(
                    taskInfo.getTaskId().toStdString());
        // Passed in filled, so the message goes out under the id SendFile stored and drew it with.
        QString localId = it->strMsgId;
        CKxMsgSender::GetInstance()->SendMessage(
            m_strMyId, localId, it->listObjects, kScene, false, nullptr);
        // The sender has the objects now; the table must not keep pointers it no longer owns.
        it->listObjects.clear();
    } else {
        CUserAccount *user = account();
        if (user
            && !user->getMessageHistoryManager()->updateMessageFileName(
                it->strMsgId, taskInfo.getFilePath()))
            qCWarning(lcKxChat) << "could not store where" << it->strMsgId << "was received";
        m_pWebView->UpdateFileMessage(it->strMsgId);
    }
    removePending(sessionId);
}

// An upload's message is marked failed (3) and its body freed, since it will not be sent. A failed
// download leaves the stored message unchanged, so the user can try again.
void MyPhoneDialog::SLOT_FileTaskError(const QString &sessionId, CIMFileTaskParam &)
{
    auto it = m_mapPending.find(sessionId);
    if (it == m_mapPending.end())
        return;
    if (it->bUpload) {
        CUserAccount *user = account();
        if (user && !user->getMessageHistoryManager()->updateMessageState(it->strMsgId, 3))
            qCWarning(lcKxChat) << "could not mark" << it->strMsgId << "as failed";
        CMessageItem::FreeMessageObjList(it->listObjects);
    }
    // Comes last, because it removes the entry the iterator points to.
    removePending(sessionId);
}
