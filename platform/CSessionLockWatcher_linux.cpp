/*
 * Listens for D-Bus signals about the locked screen and folds them into one flag. The constructor
 * subscribes to the screen savers on the session bus and to logind on the system bus. The slots
 * hand their state to setLocked(), which emits lockChanged. The flag starts as unlocked and moves
 * only with a signal.
 */
#include "platform/CSessionLockWatcher.h"

#include <QDBusConnection>

namespace {

// Interface name first, object path second; connect() below takes them the other way round.
const char *const kScreenSavers[][2] = {
    { "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver" },
    { "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver" },
};

} // namespace

CSessionLockWatcher::CSessionLockWatcher(QObject *parent)
    : QObject(parent)
{
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        for (const auto &saver : kScreenSavers) {
            // Any sender: the screen saver's service name differs between desktops.
            m_watching |= session.connect(QString(), QString::fromLatin1(saver[1]),
                QString::fromLatin1(saver[0]), QStringLiteral("ActiveChanged"), this,
                SLOT(onActiveChanged(bool)));
        }
    }
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusConnection system = QDBusConnection::systemBus();
    // Without a session id there is no logind object to listen to, and the session bus alone
    // decides m_watching.
    if (!id.isEmpty() && system.isConnected()) {
        const QString path = sessionPath(id);
        const QString service = QStringLiteral("org.freedesktop.login1");
        const QString face = QStringLiteral("org.freedesktop.login1.Session");
        m_watching
            |= system.connect(service, path, face, QStringLiteral("Lock"), this, SLOT(onLock()));
        m_watching |= system.connect(
            service, path, face, QStringLiteral("Unlock"), this, SLOT(onUnlock()));
    }
}

CSessionLockWatcher::~CSessionLockWatcher() = default;

QString CSessionLockWatcher::sessionPath(const QString &sessionId)
{
    QString label;
    const QByteArray bytes = sessionId.toUtf8();
    // Escapes byte by byte as D-Bus path labels need: "c2" stays "c2", while "a-1" becomes
    // "a_2d1".
    for (int i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes.at(i));
        const bool plain
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9' && i > 0);
        label += plain ? QString(QLatin1Char(char(c)))
                       : QStringLiteral("_%1").arg(int(c), 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("/org/freedesktop/login1/session/") + label;
}

void CSessionLockWatcher::onActiveChanged(bool active)
{
    setLocked(active);
}

void CSessionLockWatcher::onLock()
{
    setLocked(true);
}

void CSessionLockWatcher::onUnlock()
{
    setLocked(false);
}

void CSessionLockWatcher::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    // Stored before the signal, so a slot that calls isLocked() sees the new state.
    m_locked = locked;
    emit lockChanged(locked);
}
