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
    // What ensurePrivate does with a folder of ours that it finds open to others.
    enum class OpenFolder {
        // Temporary and runtime folders: others may have planted files or links in it; refused,
        // and so is a symbolic link in its place.
        Refuse,
        // Data folders an earlier version made with the process umask: the data is the user's,
        // so the folder is closed to others (0700); it may be the user's own link elsewhere.
        Close,
    };
    // Creates path (and parents) as 0700. Refuses a file in its place and a folder owned by
    // another user; an owner-only folder of another mode is set to 0700; a folder open to group
    // or others and a link as openFolder says. A refusal is logged at warning.
    static bool ensurePrivate(const QString &path, OpenFolder openFolder = OpenFolder::Refuse);
    // Overrides the temporary folder under which tempDir() and runtimeDir() fall back (tests);
    // an empty text restores the system's. tempDir() then makes a fresh folder again.
    static void setTempBase(const QString &base);
};
