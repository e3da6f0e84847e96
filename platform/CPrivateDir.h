#pragma once

#include <QString>

// Folders that only the current user may enter (0700), for temporary files, the log file and
// local sockets. A folder that exists but belongs to someone else, or that others can enter,
// is never used: another user could read our files or plant links in it.
class CPrivateDir
{
public:
    // Temporary files and the log: $XDG_RUNTIME_DIR/velkaconnect when the runtime folder is
    // there and that folder can be made safe (a refusal is logged at warning), else a folder of
    // a fresh unguessable name "<temp>/velkaconnect-<uid>-XXXXXX", made once per process.
    // Empty when neither can be made.
    static QString tempDir();
    // Local sockets, which the user's other processes must find: $XDG_RUNTIME_DIR/velkaconnect
    // when available, else "<temp>/velkaconnect-<uid>"; empty when it cannot be made safe.
    static QString runtimeDir();
    // Creates path (and parents) as 0700. Refuses a symbolic link or a file in its place, a
    // folder owned by another user, and a folder that already existed open to group or others
    // (its content cannot be trusted); an owner-only folder of another mode is set to 0700.
    static bool ensurePrivate(const QString &path);
    // Overrides the temporary folder under which tempDir() and runtimeDir() fall back (tests);
    // an empty text restores the system's. tempDir() then makes a fresh folder again.
    static void setTempBase(const QString &base);
};
