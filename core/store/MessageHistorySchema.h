#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>
#include <QStringList>

#include <vector>

// The layout of MessageHistory.db: the statements that make a new file and the upgrade steps of
// older files. The DDL texts are those earlier versions wrote (including "VARHAR"), so files made
// now and files made by them agree.
namespace historyschema {

// The version a file is brought to, as M_Property's "Version" row holds it.
KXCORE2_EXPORT QString currentVersion();

// A version text as a number: the integer part of (value + 0.001) × 100; 1.06 gives 106, 1.1
// gives 110, an empty or unreadable text 0.
KXCORE2_EXPORT int versionNumber(const QString &version);

// CREATE TABLE of one of the tables; empty for an unknown name.
KXCORE2_EXPORT QString createTableSql(const QString &table);

// The statements of a new file in their order (the version row is added apart, bound).
KXCORE2_EXPORT QStringList newFileStatements();

// The indexes of the page reads, made when a file lacks them (older files gain them at their
// next open): a person's conversation by its two directions, a group's by its receiver, each in
// time order and with the kind columns, so that a page count reads the index alone; and the
// recent sessions by JID, which every arriving message writes.
KXCORE2_EXPORT QStringList pageIndexStatements();

struct UpgradeStep
{
    int runBelow; // runs when the file's version number is below this
    const char *table;
    const char *column; // the column declaration added
};
KXCORE2_EXPORT const std::vector<UpgradeStep> &upgradeSteps();

} // namespace historyschema
