/*
 * Resolves folder ids to paths and creates the folders as they are asked for. With a root set they
 * have fixed names below it; without one they come from QStandardPaths. An unknown id or a folder
 * that cannot be made gives an empty text. applicationDir() only names its folder and creates
 * nothing.
 */
#include "platform/CKnownFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

IKnownFolders::~IKnownFolders() = default;

CKnownFolders::CKnownFolders(const QString &root)
    : m_root(root.isEmpty() ? QString() : QDir::cleanPath(root))
{
}

namespace {
QString ensured(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString clean = QDir::cleanPath(path);
    // mkpath also succeeds for a folder that already exists, so repeated calls give the same path.
    if (!QDir().mkpath(clean))
        return QString();
    return clean;
}
} // namespace

QString CKnownFolders::folderPath(int folder) const
{
    if (!m_root.isEmpty()) {
        switch (folder) {
        case Documents:
            return ensured(m_root + QStringLiteral("/Documents"));
        case AppData:
            return ensured(m_root + QStringLiteral("/AppData"));
        case Profile:
            return ensured(m_root + QStringLiteral("/Profile"));
        default:
            return QString();
        }
    }
    switch (folder) {
    case Documents:
        return ensured(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    case AppData:
        // The roaming application data of the system: the user's XDG data folder.
        return ensured(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    case Profile:
        return ensured(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    default:
        return QString();
    }
}

QString CKnownFolders::applicationDir() const
{
    if (!m_root.isEmpty())
        return m_root + QStringLiteral("/Program");
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists: the folder of the running program file itself.
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    // Follows the link to the real file: a program at /opt/app/bin/tool gives /opt/app/bin. If the
    // link cannot be resolved the text is empty and the current folder is used.
    const QString file = program.canonicalFilePath();
    return file.isEmpty() ? QDir::currentPath() : QFileInfo(file).absolutePath();
}
