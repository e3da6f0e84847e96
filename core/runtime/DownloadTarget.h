#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

namespace kxfile {

// Why a download may not be written to path: a symbolic link (a download replacing what the
// link points to, planted by someone who can write the folder), a folder, a device or a pipe.
// Empty when the path names a regular file or nothing yet.
KXCORE2_EXPORT QString downloadTargetRefusal(const QString &path);

} // namespace kxfile
