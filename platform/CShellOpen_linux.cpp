/*
 * Hands URLs, programs and places over to the desktop. showInFileManager() first asks the file
 * manager over D-Bus to show the place, and opens the folder from folderOf() when that fails. The
 * D-Bus call blocks the calling thread until the reply or the configured timeout.
 */
#include "platform/CShellOpen.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QProcess>

IShellOpen::~IShellOpen() = default;

CShellOpen::CShellOpen() = default;

CShellOpen::CShellOpen(const Options &options)
    : m_options(options)
{
}

bool CShellOpen::openUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

bool CShellOpen::startDetached(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments);
}

QUrl CShellOpen::folderOf(const QUrl &place)
{
    QUrl folder = place;
    folder.setQuery(QString());
    folder.setFragment(QString());
    const QString path = place.path();
    // "/share" gives cut 0 and "/share/dir/" gives the last index; both keep their path.
    const int cut = path.lastIndexOf(QLatin1Char('/'));
    // "/share" stays itself; "/share/dir/file" gives "/share/dir/".
    if (cut > 0 && cut < path.size() - 1)
        folder.setPath(path.left(cut + 1));
    return folder;
}

bool CShellOpen::askFileManager(const QUrl &place) const
{
    // An empty service name turns the D-Bus request off, so the caller goes straight to the
    // folder.
    if (m_options.fileManagerService.isEmpty())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(m_options.fileManagerService,
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList { place.toString(QUrl::FullyEncoded) } << QString();
    // A missing service or a timeout comes back as an error message, which counts as not shown.
    const QDBusMessage reply = bus.call(call, QDBus::Block, m_options.fileManagerTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool CShellOpen::showInFileManager(const QUrl &place)
{
    if (!place.isValid() || place.isEmpty())
        return false;
    if (askFileManager(place))
        return true;
    return QDesktopServices::openUrl(folderOf(place));
}
