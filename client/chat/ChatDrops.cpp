/*
 * Turns dragged URLs into something a chat can use. viewDropPicture resolves a marked link to a
 * stored picture, or passes a plain local file through, and answers an empty string when it finds
 * neither. droppedFiles flattens files and folders into one list of paths.
 */
#include "chat/ChatDrops.h"

#include "chat/ChatSendLog.h"
#include "foundation/KxFileNameRules.h"
#include "runtime/CUtil.h"

#include <QDir>
#include <QFileInfo>

namespace ChatDrops {

namespace {

const QString kLinkMarker = QStringLiteral("@KXLINK:");

// "<action>:<argument>" after the marker; false without a separator that is not the first
// character.
bool splitAt(const QString &text, QChar separator, QString &before, QString &after)
{
    const int at = text.indexOf(separator);
    if (at <= 0)
        return false;
    before = text.left(at);
    after = text.mid(at + 1);
    return true;
}

} // namespace

QString viewDropPicture(const QUrl &url, const QString &imageFolder)
{
    QString text = url.path(QUrl::FullyDecoded);
    // The marker may stand outside the path, for example in the query, so the whole URL is then
    // searched in decoded form.
    if (!text.contains(kLinkMarker))
        text = QUrl::fromPercentEncoding(url.toEncoded());
    const int marker = text.indexOf(kLinkMarker);
    if (marker < 0) {
        const QString local = url.toLocalFile();
        return local.isEmpty() ? QString() : QUrl::fromLocalFile(local).toString();
    }
    QString action;
    QString argument;
    // "viewimage:17|abc" gives the action "viewimage", the message id "17" and the task id "abc".
    if (!splitAt(text.mid(marker + kLinkMarker.size()), QLatin1Char(':'), action, argument)
        || action != QLatin1String("viewimage"))
        return QString();
    QString messageId;
    QString taskId;
    if (!splitAt(argument, QLatin1Char('|'), messageId, taskId))
        return QString();
    // The id becomes part of a path, so anything but a plain name could lead out of the image
    // folder.
    if (!KxFileNameRules::isPlainFileName(taskId) || imageFolder.isEmpty()) {
        qCWarning(lcKxChatSend) << "a dragged picture names no stored picture:" << taskId;
        return QString();
    }
    const QString base = QDir::cleanPath(imageFolder) + QLatin1Char('/') + taskId;
    const QFileInfo original(base + QStringLiteral("_org"));
    // The "_org" file is preferred; the fallback is returned without testing that it exists.
    const QString file = original.exists() && original.isFile() ? original.filePath() : base;
    return QUrl::fromLocalFile(file).toString();
}

FileList droppedFiles(const QList<QUrl> &urls)
{
    FileList list;
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        if (info.isDir()) {
            const QFileInfoList files = CUtil::GetFileList(path, false);
            // The limit applies to each folder, not to the sum. One folder above it also discards
            // the files gathered before.
            if (files.size() > MaxFolderFiles) {
                list.files.clear();
                list.tooMany = true;
                return list;
            }
            for (const QFileInfo &file : files)
                list.files << file.absoluteFilePath();
        } else if (info.isFile()) {
            list.files << path;
        }
    }
    return list;
}

} // namespace ChatDrops
