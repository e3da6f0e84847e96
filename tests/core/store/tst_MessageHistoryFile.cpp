// MessageHistory.db: the layout of a new file, the upgrades of older ones, and files that cannot
// be read.
#include "StoreTestSupport.h"

#include "store/CJIDItem.h"
#include "store/MessageHistorySchema.h"

#include <QFile>
#include <QFileInfo>

using namespace storetest;

namespace {

// The DDL of a new file as earlier versions wrote it; runs of blanks carry no meaning.
const char *const kNewFileSchema[][3] = {
    { "table", "HistoryMessages",
        "CREATE TABLE HistoryMessages ( ID INTEGER PRIMARY KEY autoincrement, MsgID VARCHAR( 255 "
        "), Scene VARCHAR( 50 ), FromJID VARCHAR( 255 ), FromName VARCHAR( 255 ), FromClienttype "
        "VARCHAR( 255 ), FromDeviceId VARCHAR( 255 ), ToJID VARCHAR( 255 ), ToName VARCHAR( 255 "
        "), Type int, SubType int, Body VARCHAR( 1024 ), Object VARCHAR( 255 ), Setting VARCHAR( "
        "255 ), Push VARCHAR( 255 ), Stamp VARCHAR( 100 ), FileName VARCHAR( 255 ), Receipt int, "
        "MsgState int, MsgAtMembers VARHAR(255), MsgReadedMembers VARHAR(255), CancelFlag int "
        "default 0, ReadedFlag int default 0, DeleteFlag int default 0 )" },
    { "table", "sqlite_sequence", "CREATE TABLE sqlite_sequence(name,seq)" },
    { "index", "message_fromjid_idx",
        "CREATE INDEX message_fromjid_idx ON HistoryMessages (FromJID)" },
    { "index", "message_msgid_idx", "CREATE INDEX message_msgid_idx ON HistoryMessages (MsgID)" },
    { "table", "JIDs",
        "CREATE TABLE JIDs ( ID INTEGER PRIMARY KEY autoincrement, Jid VARCHAR( 255 ), Name "
        "VARCHAR( 255 ), Type int )" },
    { "index", "jids_jid_idx", "CREATE INDEX jids_jid_idx ON JIDs (Jid)" },
    { "table", "NewMessages",
        "CREATE TABLE NewMessages ( JID VARCHAR( 255 ), MsgID VARCHAR( 255 ), modifydate "
        "datetime, MsgType int, MsgSubType int, ReadFlag int, AtMeFlag int, PromptFlag int )" },
    { "table", "RecentSessions",
        "CREATE TABLE RecentSessions ( JID VARCHAR( 255 ), Name VARCHAR( 255 ), Type int, "
        "Content VARCHAR( 255 ), Extra VARCHAR( 255 ), modifydate datetime, Top int(1), "
        "UnreadCounts int(1), HelperUnreadCounts int(1) )" },
    { "table", "MessageImages",
        "CREATE TABLE MessageImages ( ImageHash VARCHAR( 255 ), ImageStatus int )" },
    { "table", "M_Property",
        "CREATE TABLE M_Property ( id INTEGER PRIMARY KEY autoincrement, name VARCHAR( 255 ), "
        "value VARCHAR( 255 ) )" },
    { "table", "ShareFiles",
        "CREATE TABLE ShareFiles ( id INTEGER PRIMARY KEY autoincrement, JID VARCHAR( 100 ), "
        "FileID VARCHAR( 100 ), FilePath VARCHAR( 255 ), FileSize int, FileType int, modifydate "
        "datetime )" },
    // The page reads' own, after what earlier versions made.
    { "index", "message_pair_idx",
        "CREATE INDEX message_pair_idx ON HistoryMessages (FromJID, ToJID, Scene, Stamp, Type, "
        "SubType)" },
    { "index", "message_tojid_idx",
        "CREATE INDEX message_tojid_idx ON HistoryMessages (ToJID, Stamp, Type, SubType)" },
    { "index", "recent_jid_idx", "CREATE INDEX recent_jid_idx ON RecentSessions (JID)" },
};

// The layout of version 1.06: before the cancel flag, the member lists, the read flag, the
// at-me flag and the two unread counts of the recent sessions.
const char *const kVersion106[] = {
    "CREATE TABLE HistoryMessages ( ID INTEGER PRIMARY KEY autoincrement, MsgID VARCHAR( 255 ), "
    "Scene VARCHAR( 50 ), FromJID VARCHAR( 255 ), FromName VARCHAR( 255 ), FromClienttype "
    "VARCHAR( 255 ), FromDeviceId VARCHAR( 255 ), ToJID VARCHAR( 255 ), ToName VARCHAR( 255 ), "
    "Type int, SubType int, Body VARCHAR( 1024 ), Object VARCHAR( 255 ), Setting VARCHAR( 255 ), "
    "Push VARCHAR( 255 ), Stamp VARCHAR( 100 ), FileName VARCHAR( 255 ), Receipt int, MsgState "
    "int, DeleteFlag int default 0 )",
    "CREATE INDEX message_fromjid_idx ON HistoryMessages (FromJID)",
    "CREATE INDEX message_msgid_idx ON HistoryMessages (MsgID)",
    "CREATE TABLE JIDs ( ID INTEGER PRIMARY KEY autoincrement, Jid VARCHAR( 255 ), Name VARCHAR( "
    "255 ), Type int )",
    "CREATE INDEX jids_jid_idx ON JIDs (Jid)",
    "CREATE TABLE NewMessages ( JID VARCHAR( 255 ), MsgID VARCHAR( 255 ), modifydate datetime, "
    "MsgType int, MsgSubType int, ReadFlag int, PromptFlag int )",
    "CREATE TABLE RecentSessions ( JID VARCHAR( 255 ), Name VARCHAR( 255 ), Type int, Content "
    "VARCHAR( 255 ), Extra VARCHAR( 255 ), modifydate datetime, Top int(1) )",
    "CREATE TABLE MessageImages ( ImageHash VARCHAR( 255 ), ImageStatus int )",
    "CREATE TABLE ShareFiles ( id INTEGER PRIMARY KEY autoincrement, JID VARCHAR( 100 ), FileID "
    "VARCHAR( 100 ), FilePath VARCHAR( 255 ), FileSize int, FileType int, modifydate datetime )",
    "INSERT INTO HistoryMessages (MsgID, Scene, FromJID, ToJID, Type, SubType, Body, Stamp, "
    "DeleteFlag) VALUES ('old1', 'p2p', 'bob', 'alice', 1, 1, 'it&apos;s old', '2020-05-01 "
    "08:00:00', 0)",
    "INSERT INTO JIDs (Jid, Name, Type) VALUES ('bob', 'Bob', 1)",
    "INSERT INTO NewMessages (JID, MsgID, modifydate, MsgType, MsgSubType, ReadFlag, PromptFlag) "
    "VALUES ('bob', 'old1', '2020-05-01 08:00:00', 1, 1, 0, 1)",
    "INSERT INTO RecentSessions (JID, Name, Type, Content, Extra, modifydate, Top) VALUES ('bob', "
    "'Bob', 1, 'it&apos;s old', '', '2020-05-01 08:00:00', 0)",
};

QString squeeze(const QString &text)
{
    return text.simplified();
}

const QStringList kNewColumnsOf106 = { "HistoryMessages.Cancelflag", "HistoryMessages.MsgAtMembers",
    "HistoryMessages.MsgReadedMembers", "HistoryMessages.ReadedFlag", "NewMessages.AtMeFlag",
    "RecentSessions.UnreadCounts", "RecentSessions.HelperUnreadCounts" };

class HistoryFile : public StoreTest
{
protected:
    // A new account (a new process) whose user has no history file yet.
    void freshAccount()
    {
        account = std::make_unique<CUserAccount>(&host);
        context.account = account.get();
        for (const char *suffix : { "", "-wal", "-shm" })
            QFile::remove(historyPath() + suffix);
    }
    // An old file for alice with the version row given (none for a null text; no M_Property at
    // all for "-").
    void writeOldFile(const char *version, const QStringList &extra = {})
    {
        QDir().mkpath(host.root() + QStringLiteral("alice"));
        RawDb raw(historyPath());
        for (const char *sql : kVersion106)
            ASSERT_TRUE(raw.exec(QString::fromLatin1(sql))) << sql;
        for (const QString &sql : extra)
            ASSERT_TRUE(raw.exec(sql)) << qPrintable(sql);
        if (version && QByteArray(version) != "-") {
            ASSERT_TRUE(raw.exec(historyschema::createTableSql(QStringLiteral("M_Property"))));
            ASSERT_TRUE(raw.exec(
                QStringLiteral("INSERT INTO M_Property (name, value) VALUES ('Version', ?)"),
                { QString::fromLatin1(version) }));
        } else if (!version) {
            ASSERT_TRUE(raw.exec(historyschema::createTableSql(QStringLiteral("M_Property"))));
        }
    }
    // "table.column" of the columns a file has that version 1.06 lacked.
    QStringList addedColumns()
    {
        RawDb raw(historyPath());
        QStringList added;
        for (const QString &tc : kNewColumnsOf106) {
            const QString table = tc.section(QLatin1Char('.'), 0, 0);
            const QString column = tc.section(QLatin1Char('.'), 1, 1);
            if (raw.columns(table).contains(column, Qt::CaseInsensitive))
                added << tc;
        }
        return added;
    }
};

} // namespace

TEST_F(HistoryFile, NewFileHasTheSchemaAsWrittenAndTheVersionRow)
{
    signIn();
    ASSERT_TRUE(history()->getDBConn());
    EXPECT_TRUE(QFileInfo::exists(historyPath()));

    RawDb raw(historyPath());
    const QStringList schema
        = raw.rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY rowid"));
    ASSERT_EQ(schema.size(), int(sizeof(kNewFileSchema) / sizeof(kNewFileSchema[0])));
    for (int i = 0; i < schema.size(); ++i) {
        const QStringList got = schema.at(i).split(QLatin1Char('|'));
        EXPECT_EQ(got.value(0), kNewFileSchema[i][0]) << i;
        EXPECT_EQ(got.value(1), kNewFileSchema[i][1]) << i;
        EXPECT_EQ(squeeze(got.value(2)), squeeze(QString::fromLatin1(kNewFileSchema[i][2])))
            << kNewFileSchema[i][1];
    }
    EXPECT_EQ(raw.rows(QStringLiteral("SELECT name, value FROM M_Property")),
        QStringList { "Version|1.11" });
    // "VARHAR" gives those two columns numeric affinity, as in files made before.
    EXPECT_EQ(raw.rows(QStringLiteral("SELECT type FROM pragma_table_info('HistoryMessages') "
                                      "WHERE name='MsgAtMembers'")),
        QStringList { "VARHAR(255)" });
}

TEST(MessageHistorySchema, VersionNumbers)
{
    const struct
    {
        const char *text;
        int number;
    } cases[] = { { "1.06", 106 }, { "1.1", 110 }, { "1.11", 111 }, { "1.07", 107 }, { "", 0 },
        { "abc", 0 }, { "2", 200 } };
    for (const auto &c : cases)
        EXPECT_EQ(historyschema::versionNumber(QString::fromLatin1(c.text)), c.number) << c.text;
    EXPECT_TRUE(
        historyschema::createTableSql(QStringLiteral("JIDs")).startsWith("CREATE TABLE JIDs"));
    EXPECT_TRUE(historyschema::createTableSql(QStringLiteral("Nope")).isEmpty());
}

TEST_F(HistoryFile, UpgradesAddTheColumnsTheVersionLacks)
{
    const struct
    {
        const char *name;
        const char *version; // null: M_Property without a Version row; "-": no M_Property
        QStringList extraColumns; // already in the file
        QStringList expectAdded;
        const char *versionAfter; // null: still no row
    } cases[] = {
        { "1.06: every step", "1.06", {}, kNewColumnsOf106, "1.11" },
        { "1.1: only the helper count", "1.1",
            { "ALTER TABLE HistoryMessages ADD COLUMN Cancelflag int default 0",
                "ALTER TABLE HistoryMessages ADD COLUMN MsgAtMembers VARCHAR(255)",
                "ALTER TABLE HistoryMessages ADD COLUMN MsgReadedMembers VARCHAR(255)",
                "ALTER TABLE HistoryMessages ADD COLUMN ReadedFlag int default 0",
                "ALTER TABLE NewMessages ADD COLUMN AtMeFlag int default 0",
                "ALTER TABLE RecentSessions ADD COLUMN UnreadCounts int default 0" },
            kNewColumnsOf106, "1.11" },
        { "no Version row: every step, the row stays missing", nullptr, {}, kNewColumnsOf106,
            nullptr },
        { "no M_Property: made, with its row", "-", {}, kNewColumnsOf106, "1.11" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freshAccount();
        writeOldFile(c.version, c.extraColumns);
        signIn();
        ASSERT_TRUE(history()->getDBConn());
        EXPECT_EQ(addedColumns(), c.expectAdded);
        {
            RawDb raw(historyPath());
            EXPECT_EQ(raw.rows(QStringLiteral("SELECT value FROM M_Property WHERE name='Version'")),
                c.versionAfter ? QStringList { c.versionAfter } : QStringList());
            // Nothing stored before is lost; the new columns take their defaults.
            EXPECT_EQ(raw.rows(QStringLiteral("SELECT MsgID, Cancelflag, ReadedFlag FROM "
                                              "HistoryMessages")),
                QStringList { "old1|0|0" });
        }
        std::unique_ptr<CMessageItem> old(history()->getMessageHistoryItem(QStringLiteral("old1")));
        ASSERT_TRUE(old);
        EXPECT_EQ(old->m_strBody, "it's old");
        account.reset();
    }
}

TEST_F(HistoryFile, CurrentVersionRunsNoStep)
{
    signIn();
    account.reset();
    {
        RawDb raw(historyPath());
        // A column a step would add again is gone: a step that ran would fail, not add it.
        ASSERT_TRUE(
            raw.exec(QStringLiteral("ALTER TABLE RecentSessions DROP COLUMN HelperUnreadCounts")));
    }
    account = std::make_unique<CUserAccount>(&host);
    context.account = account.get();
    signIn();
    RawDb raw(historyPath());
    EXPECT_FALSE(raw.columns(QStringLiteral("RecentSessions")).contains("HelperUnreadCounts"));
}

TEST_F(HistoryFile, FileThatFailsItsProbeIsKeptAsideAndANewOneMade)
{
    const struct
    {
        const char *name;
        QByteArray content; // empty: a database without HistoryMessages
    } cases[] = {
        { "not a database", QByteArray("this is not SQLite at all, but it is the user's file") },
        { "another database", QByteArray() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(host.root()).removeRecursively();
        account = std::make_unique<CUserAccount>(&host);
        context.account = account.get();
        QDir().mkpath(host.root() + QStringLiteral("alice"));
        const QByteArray before = c.content;
        if (before.isEmpty()) {
            RawDb raw(historyPath());
            ASSERT_TRUE(raw.exec(QStringLiteral("CREATE TABLE Other (x int)")));
        } else {
            ASSERT_TRUE(kxtest::writeFile(historyPath(), before));
            ASSERT_TRUE(kxtest::writeFile(historyPath() + "-wal", "wal bytes"));
        }

        kxtest::MessageCapture capture;
        signIn();
        capture.stop();
        ASSERT_TRUE(history()->getDBConn());

        const QString kept = historyPath() + QStringLiteral(".unreadable-20260102100000");
        if (c.content.isEmpty()) {
            RawDb keptDb(kept);
            EXPECT_EQ(keptDb.rows(QStringLiteral("SELECT name FROM sqlite_master")),
                QStringList { "Other" });
        } else {
            EXPECT_EQ(kxtest::readFile(kept), before);
            EXPECT_EQ(kxtest::readFile(kept + "-wal"), QByteArray("wal bytes"));
        }
        EXPECT_TRUE(capture.text().contains(historyPath())) << qPrintable(capture.text());
        EXPECT_TRUE(capture.text().contains(kept));

        RawDb raw(historyPath());
        EXPECT_EQ(
            raw.count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table'")), 8);
        account.reset();
    }
}

TEST_F(HistoryFile, SecondFailureInTheSameSecondKeepsBothFiles)
{
    QDir().mkpath(host.root() + QStringLiteral("alice"));
    ASSERT_TRUE(kxtest::writeFile(historyPath(), "first"));
    signIn();
    account.reset();
    ASSERT_TRUE(kxtest::writeFile(historyPath(), "second"));
    account = std::make_unique<CUserAccount>(&host);
    context.account = account.get();
    signIn();
    const QString kept = historyPath() + QStringLiteral(".unreadable-20260102100000");
    EXPECT_EQ(kxtest::readFile(kept), QByteArray("first"));
    EXPECT_EQ(kxtest::readFile(kept + "-2"), QByteArray("second"));
}

TEST_F(HistoryFile, ReopeningKeepsTheCacheAndAFailedOpenLeavesTheManagerClosed)
{
    signIn();
    CMessageItem m = message("m1", "bob", "alice", "p2p", stamp(0));
    history()->addMessageHistory(&m);
    ASSERT_TRUE(history()->openMessageDB());
    EXPECT_EQ(history()->getCachedMessageCount(), 1);
    {
        RawDb raw(historyPath());
        EXPECT_EQ(raw.count(QStringLiteral("SELECT COUNT(*) FROM HistoryMessages")), 0);
    }

    // No home folder: nothing opens, reads find nothing, the cache still takes messages.
    CMessageHistoryManager closed(nullptr);
    EXPECT_FALSE(closed.openMessageDB());
    EXPECT_EQ(closed.getDBConn(), nullptr);
    EXPECT_TRUE(closed.addMessageHistory(&m));
    EXPECT_TRUE(closed.checkMessageHistoryExist("m1"));
    EXPECT_FALSE(closed.checkMessageHistoryExist("m2"));
    EXPECT_FALSE(closed.updateMessageState("m2", 2));
    EXPECT_EQ(closed.getJidItem("nobody"), nullptr);
}

TEST_F(HistoryFile, AnUpgradeThatCannotFinishLeavesTheFileAtItsVersion)
{
    const struct
    {
        const char *name;
        const char *version;
        QStringList change; // to the 1.06 layout
        const char *versionAfter;
        bool upgraded;
    } cases[] = {
        { "1.09 without RecentSessions: the table is made whole", "1.09",
            { "ALTER TABLE HistoryMessages ADD COLUMN Cancelflag int default 0",
                "ALTER TABLE HistoryMessages ADD COLUMN MsgAtMembers VARCHAR(255)",
                "ALTER TABLE HistoryMessages ADD COLUMN MsgReadedMembers VARCHAR(255)",
                "ALTER TABLE HistoryMessages ADD COLUMN ReadedFlag int default 0",
                "ALTER TABLE NewMessages ADD COLUMN AtMeFlag int default 0",
                "DROP TABLE RecentSessions" },
            "1.11", true },
        { "1.06 whose RecentSessions is no table: nothing changes", "1.06",
            { "DROP TABLE RecentSessions", "CREATE VIEW RecentSessions AS SELECT 1 AS JID" },
            "1.06", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freshAccount();
        writeOldFile(c.version, c.change);
        kxtest::MessageCapture capture;
        signIn();
        capture.stop();
        // The file is in use either way, at the version it has.
        ASSERT_TRUE(history()->getDBConn());
        if (c.upgraded) {
            std::unique_ptr<CMessageItem> old(
                history()->getMessageHistoryItem(QStringLiteral("old1")));
            EXPECT_TRUE(old);
        }
        {
            RawDb raw(historyPath());
            EXPECT_EQ(raw.rows(QStringLiteral("SELECT value FROM M_Property WHERE name='Version'")),
                QStringList { c.versionAfter });
            EXPECT_EQ(raw.columns(QStringLiteral("RecentSessions")).contains("HelperUnreadCounts"),
                c.upgraded);
            // The steps before the one that failed are rolled back with it.
            EXPECT_EQ(raw.columns(QStringLiteral("HistoryMessages"))
                          .contains("Cancelflag", Qt::CaseInsensitive),
                c.upgraded);
        }
        EXPECT_EQ(capture.text().contains("could not be brought from version"), !c.upgraded)
            << qPrintable(capture.text());
        account.reset();
    }
}
