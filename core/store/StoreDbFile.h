#pragma once

#include "runtime/KxCore2Global.h"

#include <QDateTime>
#include <QString>

// Files of the store's SQLite databases.
namespace storedb {

// Moves a database that cannot be used out of the way, with its -wal and -shm files, to
// "<name>.unreadable-<yyyyMMddhhmmss>" in the same folder (a number is added when that name is
// taken). It is never deleted: it may still hold everything the user had. The new path, or
// empty when the file could not be moved (then nothing may take its place).
KXCORE2_EXPORT QString keepAside(const QString &path);

// Whether the file can be an SQLite database: empty, or its header says so. A file that cannot is
// kept aside before SQLite touches it (SQLite would drop a -wal file beside it).
KXCORE2_EXPORT bool mayBeDatabase(const QString &path);

// Creates an empty file that only its owner may read and write; false when it exists already
// or cannot be made.
KXCORE2_EXPORT bool createPrivateFile(const QString &path);

// The text with every apostrophe as "&apos;", the form stored rows use, and back.
KXCORE2_EXPORT QString toStoredText(const QString &text);
KXCORE2_EXPORT QString fromStoredText(const QString &text);

// Local time now (CKxClock) moved by days, as a stamp "yyyy-MM-dd hh:mm:ss".
KXCORE2_EXPORT QString stampAfterDays(int days);

// A stored stamp "yyyy-MM-dd hh:mm:ss" (local time) as a date-time, and a date-time as a stamp,
// without QDateTime's local-time conversions, which read the zone from the disk each time (every
// arriving message takes both). The date-time carries the zone's offset of its moment; any other
// text is read as CUtil::getDateTimeFromString reads it.
KXCORE2_EXPORT QDateTime fromStamp(const QString &stamp);
KXCORE2_EXPORT QString toStamp(const QDateTime &time);

} // namespace storedb
