/*
 * Holds the history database's layout as data and hands it out as SQL text and upgrade steps;
 * nothing here touches a database. A table's text lives once in kTables, and createTableSql serves
 * it both to callers and to newFileStatements. Versions are compared as whole numbers, which
 * versionNumber derives from the stored text and UpgradeStep::runBelow is measured against.
 */
#include "store/MessageHistorySchema.h"

#include <cmath>

namespace historyschema {

namespace {

struct TableDdl
{
    const char *name;
    const char *sql;
};

// These texts already contain the columns that upgradeSteps() adds to older files, so a new column
// belongs in both places.
const TableDdl kTables[] = {
    { "HistoryMessages",
        "CREATE TABLE HistoryMessages ( ID INTEGER PRIMARY KEY autoincrement, "
        "MsgID VARCHAR( 255 ), Scene VARCHAR( 50 ), FromJID VARCHAR( 255 ), "
        "FromName VARCHAR( 255 ), FromClienttype VARCHAR( 255 ), FromDeviceId VARCHAR( 255 ), "
        "ToJID VARCHAR( 255 ), ToName VARCHAR( 255 ), Type int, SubType int, "
        "Body VARCHAR( 1024 ), Object VARCHAR( 255 ), Setting VARCHAR( 255 ), "
        "Push VARCHAR( 255 ), Stamp VARCHAR( 100 ), FileName VARCHAR( 255 ), Receipt int, "
        "MsgState int, MsgAtMembers VARHAR(255), MsgReadedMembers VARHAR(255), "
        "CancelFlag int default 0, ReadedFlag int default 0, DeleteFlag int default 0 )" },
    { "JIDs",
        "CREATE TABLE JIDs ( ID INTEGER PRIMARY KEY autoincrement, Jid VARCHAR( 255 ), "
        "Name VARCHAR( 255 ), Type int )" },
    { "NewMessages",
        "CREATE TABLE NewMessages ( JID VARCHAR( 255 ), MsgID VARCHAR( 255 ), "
        "modifydate datetime, MsgType int, MsgSubType int, ReadFlag int, AtMeFlag int, "
        "PromptFlag int )" },
    { "RecentSessions",
        "CREATE TABLE RecentSessions ( JID VARCHAR( 255 ), Name VARCHAR( 255 ), Type int, "
        "Content VARCHAR( 255 ), Extra VARCHAR( 255 ), modifydate datetime, Top int(1), "
        "UnreadCounts int(1), HelperUnreadCounts int(1) )" },
    { "MessageImages", "CREATE TABLE MessageImages ( ImageHash VARCHAR( 255 ), ImageStatus int )" },
    { "M_Property",
        "CREATE TABLE M_Property ( id INTEGER PRIMARY KEY autoincrement, name VARCHAR( 255 ), "
        "value VARCHAR( 255 ) )" },
    { "ShareFiles",
        "CREATE TABLE ShareFiles ( id INTEGER PRIMARY KEY autoincrement, JID VARCHAR( 100 ), "
        "FileID VARCHAR( 100 ), FilePath VARCHAR( 255 ), FileSize int, FileType int, "
        "modifydate datetime )" },
};

} // namespace

// versionNumber turns this into 111, the highest runBelow, so a file at this version has no step
// due; a step for 112 needs "1.12" here.
QString currentVersion()
{
    return QStringLiteral("1.11");
}

int versionNumber(const QString &version)
{
    bool ok = false;
    const double value = version.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    // The 0.001 makes up for binary fractions: 1.15 * 100 falls just short of 115 and would be cut
    // to 114, while 1.151 * 100 is cut to 115. As the text is a decimal number, "1.2" gives 120
    // and ranks above "1.11".
    return static_cast<int>(std::trunc((value + 0.001) * 100));
}

QString createTableSql(const QString &table)
{
    for (const TableDdl &t : kTables) {
        if (table == QLatin1String(t.name))
            return QString::fromLatin1(t.sql);
    }
    return QString();
}

// Each index follows the table it is on, since SQLite refuses an index on a missing table.
// ShareFiles is not in the list; its text comes from createTableSql.
QStringList newFileStatements()
{
    return {
        createTableSql(QStringLiteral("HistoryMessages")),
        QStringLiteral("CREATE INDEX message_fromjid_idx ON HistoryMessages (FromJID)"),
        QStringLiteral("CREATE INDEX message_msgid_idx ON HistoryMessages (MsgID)"),
        createTableSql(QStringLiteral("JIDs")),
        QStringLiteral("CREATE INDEX jids_jid_idx ON JIDs (Jid)"),
        createTableSql(QStringLiteral("NewMessages")),
        createTableSql(QStringLiteral("RecentSessions")),
        createTableSql(QStringLiteral("MessageImages")),
        createTableSql(QStringLiteral("M_Property")),
    };
}

// IF NOT EXISTS lets these run again on the same file, but the tables have to be there first.
QStringList pageIndexStatements()
{
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS message_pair_idx ON HistoryMessages "
                       "(FromJID, ToJID, Scene, Stamp, Type, SubType)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS message_tojid_idx ON HistoryMessages "
                       "(ToJID, Stamp, Type, SubType)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS recent_jid_idx ON RecentSessions (JID)"),
    };
}

// A file at 108 gets the steps marked 109, 110 and 111, as 108 is not below 108; one at 106 gets
// all of them. The list is built at the first call, and the reference stays valid afterwards.
const std::vector<UpgradeStep> &upgradeSteps()
{
    static const std::vector<UpgradeStep> steps = {
        { 107, "HistoryMessages", "Cancelflag int default 0" },
        { 107, "HistoryMessages", "MsgAtMembers VARCHAR(255)" },
        { 107, "HistoryMessages", "MsgReadedMembers VARCHAR(255)" },
        { 108, "HistoryMessages", "ReadedFlag int default 0" },
        { 109, "NewMessages", "AtMeFlag int default 0" },
        { 110, "RecentSessions", "UnreadCounts int default 0" },
        { 111, "RecentSessions", "HelperUnreadCounts int default 0" },
    };
    return steps;
}

} // namespace historyschema
