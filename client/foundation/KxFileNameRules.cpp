/*
 * Turns a file name received from outside into a path inside the receive folder, or into an empty
 * string. Both receivedFileTarget overloads find the folder first, then let targetIn check the
 * name and the joined path. An empty result is a refusal and must not be used as a path.
 */
#include "foundation/KxFileNameRules.h"

#include "foundation/FoundationLog.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"

#include <QDir>

namespace KxFileNameRules {

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String(".."))
        && !name.contains(QChar(0));
}

QString receiveFolder(const QString &saveFolder)
{
    QString save = saveFolder;
    // Several trailing separators go one by one: "/home/u/dl//" gives "/home/u/dl/filerecv".
    while (save.endsWith(QLatin1Char('/')) || save.endsWith(QLatin1Char('\\')))
        save.chop(1);
    // A save folder of only separators is the root: refused rather than "/filerecv".
    if (save.isEmpty())
        return QString();
    return save + QStringLiteral("/filerecv");
}

QString receiveFolder()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    CUserSettings *settings = account ? account->getUserSettings() : nullptr;
    return settings ? receiveFolder(settings->getLocalSavePath()) : QString();
}

namespace {

QString targetIn(const QString &folder, const QString &name)
{
    if (folder.isEmpty()) {
        qCWarning(lcKxFoundation) << "no receive folder for the file" << name.left(80);
        return QString();
    }
    if (!isPlainFileName(name)) {
        qCWarning(lcKxFoundation) << "refused a received file's name:" << name.left(80);
        return QString();
    }
    const QString dir = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(dir + QLatin1Char('/') + name);
    // Second check, on the cleaned path. The slash belongs to the prefix: with the folder
    // "/d/filerecv", "/d/filerecv/a.txt" passes but a sibling "/d/filerecv2/a.txt" would not.
    if (!path.startsWith(dir + QLatin1Char('/')) || path.size() <= dir.size() + 1) {
        qCWarning(lcKxFoundation) << "a received file's name leaves its folder:" << name.left(80);
        return QString();
    }
    return path;
}

} // namespace

QString receivedFileTarget(const QString &saveFolder, const QString &name)
{
    return targetIn(receiveFolder(saveFolder), name);
}

QString receivedFileTarget(const QString &name)
{
    return targetIn(receiveFolder(), name);
}

} // namespace KxFileNameRules
