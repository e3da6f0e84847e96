#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QString>

// The user's well-known folders (documents, application data, profile) and the program's own
// folder.
class KXPLATFORM_EXPORT IKnownFolders
{
public:
    // The numbers are the shell folder ids that the callers pass around.
    enum Folder { Documents = 5, AppData = 26, Profile = 40 };

    virtual ~IKnownFolders();
    // The folder without a trailing separator, created when missing; empty for an unknown id or
    // when the folder cannot be made.
    virtual QString folderPath(int folder) const = 0;
    // The folder of the program file; the installation's own files lie below it.
    virtual QString applicationDir() const = 0;
};
