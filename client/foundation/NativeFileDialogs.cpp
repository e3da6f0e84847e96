/*
 * Runs the client's file and folder dialogs through the platform's dialog service. Each public
 * function fills a FileDialogRequest and passes it to runListed, directly or through
 * runForOnePath, which also proposes a name. runListed ties the dialog to the list of open file
 * dialogs. Results go into the caller's variable only after success, so a cancelled dialog leaves
 * it unchanged.
 */
#include "foundation/NativeFileDialogs.h"

#include "foundation/CNativeDialogWindowList.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "platform/IFileDialogs.h"
#include "platform/IKnownFolders.h"
#include "platform/KxPlatform.h"

#include <QDialog>

namespace {

// Runs one dialog with its entry in the list of open file dialogs.
bool runListed(const FileDialogRequest &request, QStringList &chosen)
{
    // The first callback enters the dialog in the list and the second takes it out again, so both
    // work on the dialog object that exec passes them.
    return KxPlatform::fileDialogs()->exec(
        request, chosen, [](QDialog *dialog) { CNativeDialogWindowList::add(dialog); },
        [](QDialog *dialog) { unregisterNativeDialogWindow(dialog); });
}

FileDialogRequest request(
    FileDialogRequest::Mode mode, QWidget *owner, const QString &folder, const QString &filter)
{
    FileDialogRequest r;
    r.mode = mode;
    r.owner = owner;
    r.directory = folder;
    r.filter = filter;
    return r;
}

// Runs a dialog that proposes path and, when the user chooses, gives the one path chosen.
bool runForOnePath(FileDialogRequest request, QString &path)
{
    // The request is a copy, and path serves as both proposal and result, so it is read here
    // before the choice overwrites it.
    request.proposedName = path;
    QStringList chosen;
    if (!runListed(request, chosen))
        return false;
    // first() needs a non-empty list, so this relies on exec returning true only with at least one
    // path.
    path = chosen.first();
    return true;
}

// The extension of the proposed file's name, when the name does not start with its dot.
QString extensionOf(const QString &path)
{
    // Only the part after the last separator counts: "/a.b/notes" has no extension,
    // "/a.b/x.tar.gz" gives "gz", and ".profile" gives none because its dot is at position 0.
    // Without a separator slash is -1, and the whole string is the name.
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

} // namespace

bool OpenFileDialog(QString &path, QWidget *owner, const QString &caption, const QString &folder,
    const QString &filter, QString *selectedFilter)
{
    Q_UNUSED(caption);
    Q_UNUSED(selectedFilter);
    return runForOnePath(request(FileDialogRequest::OpenFile, owner, folder, filter), path);
}

bool OpenFilesDialog(QStringList &paths, QWidget *owner, const QString &caption,
    const QString &folder, const QString &filter, QString *selectedFilter)
{
    Q_UNUSED(caption);
    Q_UNUSED(selectedFilter);
    QStringList chosen;
    if (!runListed(request(FileDialogRequest::OpenFiles, owner, folder, filter), chosen))
        return false;
    // Added to what the caller's list already holds, not put in its place.
    paths.append(chosen);
    return true;
}

bool SaveFileDialog(QString &path, QWidget *owner, const QString &caption, const QString &folder,
    const QString &filter, QString *selectedFilter)
{
    Q_UNUSED(caption);
    Q_UNUSED(selectedFilter);
    FileDialogRequest r = request(FileDialogRequest::SaveFile, owner, folder, filter);
    // For a proposed "report.pdf" the default suffix is "pdf"; a name without an extension leaves
    // it empty.
    r.defaultSuffix = extensionOf(path);
    return runForOnePath(r, path);
}

bool SelectFolderDialog(
    QString &folder, QWidget *owner, const QString &caption, const QString &startFolder)
{
    Q_UNUSED(caption);
    Localizer *localizer = Localizer::GetInstance();
    FileDialogRequest r = request(FileDialogRequest::SelectFolder, owner, startFolder, QString());
    r.title = localizer->Translate(QStringLiteral("IDS_FILEDIALOG_SELFOLDER"));
    r.fileNameLabel = localizer->Translate(QStringLiteral("IDS_FILEDIALOG_FOLDERPATH"),
        QString::fromUtf8("\xE5\xBD\x93\xE5\x89\x8D\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB9\xE8\xB7"
                          "\xAF\xE5\xBE\x84")); // 当前文件夹路径
    r.acceptLabel = localizer->Translate(QStringLiteral("IDS_FILEDIALOG_SAVE"),
        QString::fromUtf8("\xE4\xBF\x9D\xE5\xAD\x98")); // 保存
    QStringList chosen;
    if (!runListed(r, chosen))
        return false;
    QString chosenFolder = chosen.first();
    // "/home/u" becomes "/home/u/", while the root "/" stays as it is, so callers can append a
    // file name directly.
    if (!chosenFolder.endsWith(QLatin1Char('/')))
        chosenFolder += QLatin1Char('/');
    folder = chosenFolder;
    return true;
}

QString GetDocumentsShortPath()
{
    return CIMModels::getSpecialFolderPath(IKnownFolders::Documents);
}

void unregisterNativeDialogWindow(QWidget *window)
{
    CNativeDialogWindowList::remove(window);
}
