/*
 * Maps the expression groups of the signed-in user to folders under the local save path, and looks
 * up display texts. The root is worked out afresh on each call, so a change of user or save path
 * takes effect at the next one. Failures are logged or shown in the result; an empty root means
 * that there is no place for groups.
 */
#include "input/CustomExpressions.h"

#include "foundation/Localizer.h"
#include "input/InputLog.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"

#include <QDir>
#include <QFileInfo>

// Keeps a name from leading out of the root: "../x" fails by its slash and ".." by the comparison,
// while "..x" passes as an ordinary name. The backslash is refused on all platforms.
bool kxexpressions::isPlainGroupName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QString kxexpressions::text(const char *key)
{
    const QString id = QLatin1String(key);
    CIMModels *models = CIMModels::instanceIfCreated();
    const QString translated = models ? models->getResString(id) : QString();
    // An empty translation counts as missing and falls through to the localizer.
    return translated.isEmpty() ? Localizer::GetInstance()->Translate(id) : translated;
}

QString getCustomExpressionRoot()
{
    CIMModels *models = CIMModels::instanceIfCreated();
    CUserAccount *account = models ? models->getUserAccount() : nullptr;
    CUserSettings *settings = account ? account->getUserSettings() : nullptr;
    const QString save = settings ? settings->getLocalSavePath() : QString();
    if (save.isEmpty())
        return QString();
    // cleanPath drops a trailing slash, so "/data/" and "/data" both give "/data/kxface".
    return QDir::cleanPath(save) + QStringLiteral("/kxface");
}

void getCustomExpressionGroups(QString &root, QStringList &groups)
{
    root = getCustomExpressionRoot();
    if (root.isEmpty()) {
        qCWarning(lcKxInput) << "custom expressions: no signed-in user, no groups";
        return;
    }
    const QString favorites = root + QLatin1Char('/') + kxexpressions::FavoritesFolder;
    if (!QFileInfo(favorites).isDir() && !QDir().mkpath(favorites))
        qCWarning(lcKxInput) << "custom expressions: cannot create" << favorites;
    // Listed even when the folder could not be created, so the first group does not depend on the
    // disk.
    groups.append(kxexpressions::FavoritesFolder);
    const QFileInfoList entries = QDir(root).entryInfoList(
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
        QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        // The comparison is exact: where the file system tells case apart, a folder "favorites" is
        // a group of its own.
        if (entry.fileName() != kxexpressions::FavoritesFolder)
            groups.append(entry.fileName());
    }
}

bool removeFolderTree(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    QDir dir(folder);
    if (!dir.exists())
        return true;
    // On Unix, System also brings in broken links and special files, which would otherwise keep
    // the folder from being empty.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // A link to a folder is removed like a file, so the contents of its target are not
        // touched.
        if (entry.isDir() && !entry.isSymLink()) {
            removeFolderTree(entry.absoluteFilePath());
        } else if (!QFile::remove(entry.absoluteFilePath())) {
            qCWarning(lcKxInput) << "custom expressions: cannot remove" << entry.absoluteFilePath();
        }
    }
    const bool removed = QDir().rmpath(QDir::cleanPath(folder));
    if (!removed)
        qCWarning(lcKxInput) << "custom expressions: folder stays" << folder;
    return removed;
}
