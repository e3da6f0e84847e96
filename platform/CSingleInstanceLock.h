#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QString>

// A named lock that one process of the user holds at a time: a file "<name>.lock" in the
// user's private runtime folder, locked while the holder lives. The system frees the lock when
// its holder ends, however it ends, so a lock left by a dead process is simply taken over.
class KXPLATFORM_EXPORT CSingleInstanceLock
{
public:
    enum State { Held, HeldElsewhere, Failed };

    // name: a plain base name. folder: where the lock file lives (runtimeDir() when empty).
    explicit CSingleInstanceLock(const QString &name, const QString &folder = QString());
    ~CSingleInstanceLock();
    CSingleInstanceLock(const CSingleInstanceLock &) = delete;
    CSingleInstanceLock &operator=(const CSingleInstanceLock &) = delete;

    // Tries once, without waiting. Failed: no private folder, or the file cannot be opened.
    State tryLock();
    void unlock();
    bool isHeld() const { return m_fd >= 0; }
    QString filePath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};
