#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QObject>

// The lock and unlock of the desktop session, for this log-on only: the screen saver's
// ActiveChanged on the session bus, and logind's Lock and Unlock of this session on the system
// bus, whichever the desktop has. Reported once per change. GUI thread.
class KXPLATFORM_EXPORT CSessionLockWatcher : public QObject
{
    Q_OBJECT
public:
    explicit CSessionLockWatcher(QObject *parent = nullptr);
    ~CSessionLockWatcher() override;

    bool isLocked() const { return m_locked; }
    // Whether any source was reachable.
    bool isWatching() const { return m_watching; }
    // logind's object path of a session id ("3" gives ".../session/_33").
    static QString sessionPath(const QString &sessionId);

signals:
    void lockChanged(bool locked);

private slots:
    void onActiveChanged(bool active);
    void onLock();
    void onUnlock();

private:
    void setLocked(bool locked);

    bool m_locked = false;
    bool m_watching = false;
};
