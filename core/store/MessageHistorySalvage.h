#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>
#include <QStringList>

// What can still be read of a damaged MessageHistory.db: its rows are copied into the new file
// that took its place, so that a bad page costs the rows it held and not the whole history.
namespace historysalvage {

struct Report
{
    // Rows copied per table, in the order of tables().
    QList<int> copied;
    // Stretches of rows that could not be read and were skipped.
    int skipped = 0;
    // Whether the damaged file could be read at all (its schema).
    bool readable = false;
    // "1234 HistoryMessages, 3 NewMessages, ..."; "nothing" when no row was copied.
    QString summary() const;
};

// The tables whose rows are copied: the history, its partners, the unread entries, the recent
// sessions and the shared-file records.
KXCORE2_EXPORT QStringList tables();

// Copies every row of tables() that can be read from the file at damagedPath (a copy whose
// header is mended when only the header is bad) into the file at targetPath, which holds the
// current schema and no rows. Columns the two files share are copied; rows keep their ids and
// their order. One transaction on the target: all of it or nothing. The damaged file is read,
// never changed beyond what SQLite itself does to read it.
KXCORE2_EXPORT Report copyReadable(const QString &damagedPath, const QString &targetPath);

} // namespace historysalvage
