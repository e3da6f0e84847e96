#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QByteArray>
#include <QString>

// A file written whole through a temporary file and a rename, so that a failed write leaves
// the old file as it was.
class KXPLATFORM_EXPORT CSavedFile
{
public:
    // False, with a warning naming the file and the reason, when it could not be written.
    static bool write(const QString &path, const QByteArray &bytes);
};
