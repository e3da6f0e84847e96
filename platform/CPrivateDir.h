#pragma once

#include <QString>

// Folders that only the current user may enter (0700), for temporary files, the log file and
// local sockets. A folder that exists but belongs to someone else, or that others can enter,
// is never used: another user could read our files or plant links in it.
class CPrivateDir
{
public:
    // "<temp>/velkaconnect-<uid>", created on demand. Empty when it cannot be made safe.
    static QString tempDir();
    // $XDG_RUNTIME_DIR/velkaconnect when available, else tempDir().
    static QString runtimeDir();
    // Creates path (and parents) as 0700. Refuses a symbolic link or a file in its place, a
    // folder owned by another user, and a folder that already existed open to group or others
    // (its content cannot be trusted); an owner-only folder of another mode is set to 0700.
    static bool ensurePrivate(const QString &path);
    // Overrides the base of tempDir() (tests); an empty text restores the system temp folder.
    static void setTempBase(const QString &base);
};
