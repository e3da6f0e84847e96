/*
 * Turns an id into a path inside a save sub-folder in two steps: fileIn first refuses names that
 * are not plain, then builds the cleaned path and checks where it lies.
 */
#include "messageview/transfer/KxSaveFolders.h"

#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"

#include <QDir>

namespace KxSaveFolders {

QString savePath()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    CUserSettings *settings = account ? account->getUserSettings() : nullptr;
    return settings ? settings->getLocalSavePath() : QString();
}

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString fileIn(const char *folder, const QString &name, const QString &suffix)
{
    // The suffix could bring in a separator of its own, so the joined name is checked as well.
    if (!isPlainName(name) || !isPlainName(name + suffix))
        return QString();
    const QString save = savePath();
    if (save.isEmpty())
        return QString();
    const QString dir = QDir::cleanPath(save + QLatin1Char('/') + QLatin1String(folder));
    const QString path = QDir::cleanPath(dir + QLatin1Char('/') + name + suffix);
    // Comparing with the trailing '/' keeps a sibling such as "images2" from passing as "images".
    if (!path.startsWith(dir + QLatin1Char('/')) || path.size() <= dir.size() + 1)
        return QString();
    return path;
}

} // namespace KxSaveFolders
