/*
 * Tests the object that opens a database file, creates or upgrades its tables and hands out
 * connections and table objects. The first half builds files with raw SQL in older or odd states,
 * opens them through the class and compares tables, columns, rows and the version row with fixed
 * layouts. The second half covers life cycle and threads: failed starts, connections per thread,
 * writes side by side, and key look-ups that must stay right when the file is changed, closed or
 * swapped. The last test follows the static registry, which picks an object by user and kind and
 * shares its state across the process, so that test releases it at the end.
 */
#include "OrgDbTestSupport.h"
#include "directory/db/tb_fileTable.h"
#include "directory/db/tb_org_search_historyTable.h"
#include "directory/db/tb_vcard_userTable.h"
#include "directory/db/tb_versionTable.h"

#include <QFile>
#include <QMap>
#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace orgdbtest;

namespace {

// The layouts of the current version, as the files must hold them.
const char *const kSearch
    = "CREATE VIRTUAL TABLE tb_org_search USING FTS3 (membername TEXT,memberaccount TEXT)";
// Compared character by character with what SQLite stores, so even the spacing counts.
// AUTOINCREMENT makes SQLite keep a sqlite_sequence table as well, which schema leaves out.
const char *const kHistory
    = "CREATE TABLE tb_org_search_history (id INTEGER PRIMARY KEY AUTOINCREMENT, uid VARCHAR (256) "
      "NOT NULL, search_key VARCHAR (256), type INT (4) DEFAULT (1))";
// SQLite keeps a CREATE TABLE IF NOT EXISTS text without its IF NOT EXISTS.
const char *const kVersion = "CREATE TABLE tb_version (`id` INTEGER , `name` VARCHAR , `version` "
                             "VARCHAR ,PRIMARY KEY (`id`) )";
// The order of the columns matters beyond this comparison: another test fills cards by field index
// and expects positionnameEn last.
const char *const kVCard
    = "CREATE TABLE tb_vcard_user (`cn` VARCHAR , `companyname` VARCHAR , `companynumber` VARCHAR "
      ", "
      "`departmentname` VARCHAR , `departmentnumber` VARCHAR , `displayId` VARCHAR , "
      "`employeenumber` VARCHAR , `empstatus` VARCHAR , `gender` VARCHAR , `mail` VARCHAR , "
      "`manager` VARCHAR , `mobile` VARCHAR , `modifytimestamp` VARCHAR , `position` VARCHAR , "
      "`positionname` VARCHAR , `positiontype` VARCHAR , `py` VARCHAR , `rank` VARCHAR , "
      "`telephonenumber` VARCHAR , `uid` VARCHAR , `photo` VARCHAR,`siptel` VARCHAR,`velkatel` "
      "VARCHAR,`workaddr` VARCHAR,`sign` VARCHAR , `en` VARCHAR ,`departmentnameEn` VARCHAR "
      ",`positionnameEn` VARCHAR ,PRIMARY KEY (`uid`))";
// The file database has a single table and no version table, so this text is its whole layout.
const char *const kFile
    = "CREATE TABLE tb_file (`file_id` INTEGER UNSIGNED, `file_path` VARCHAR, `task_id` "
      "VARCHAR,`file_size` BIGINT,`md5` VARCHAR,`state` INTEGER,`file_type` INTEGER,`create_time` "
      "VARCHAR,`update_time` VARCHAR,PRIMARY KEY (`file_id`) )";

// Frozen layouts: the older organisation files lack columns at the end of the same texts.
const char *const kDeptHead
    = "CREATE TABLE tb_org_dept (`departmentName` VARCHAR , `departmentNumber` VARCHAR , "
      "`displayId` VARCHAR , `displayName` VARCHAR , `isRoot` VARCHAR , `mail` VARCHAR , "
      "`modifytimestamp` VARCHAR , `ostyle` VARCHAR , `parentId` VARCHAR , `parentName` VARCHAR , "
      "`personIncharge` VARCHAR ,`totalMemCount` INTEGER, `childMemCount` INTEGER,`parentDeptList` "
      "VARCHAR,";
const char *const kUserHead
    = "CREATE TABLE tb_org_user (`cn` VARCHAR , `companyname` VARCHAR , `companynumber` VARCHAR , "
      "`departmentname` VARCHAR , `departmentnumber` VARCHAR , `displayId` VARCHAR , "
      "`employeenumber` VARCHAR , `empstatus` VARCHAR , `gender` VARCHAR , `mail` VARCHAR , "
      "`manager` VARCHAR , `mobile` VARCHAR , `modifytimestamp` VARCHAR , `position` VARCHAR , "
      "`positionname` VARCHAR , `positiontype` VARCHAR , `py` VARCHAR , `rank` VARCHAR , "
      "`telephonenumber` VARCHAR , `uid` VARCHAR , `photo` VARCHAR,`contactExtras` "
      "VARCHAR,`extras` VARCHAR ";
// The head ends with a comma and the primary key follows the tail, so a tail that is not empty
// must end with a comma too. An empty tail gives the oldest department layout.
QString oldDept(const char *tail)
{
    return QLatin1String(kDeptHead) + QLatin1String(tail)
        + QStringLiteral("PRIMARY KEY (`departmentNumber`) )");
}
// Here the comma sits the other way round: the head ends without one, so a tail has to start with
// a comma and must not end with one.
QString oldUser(const char *tail)
{
    return QLatin1String(kUserHead) + QLatin1String(tail) + QStringLiteral(",PRIMARY KEY (`uid`))");
}
const QString kDept = oldDept("`departmentNameEn` VARCHAR,`displayNameEn` VARCHAR,");
const QString kDept110 = oldDept("");
// The full user layout, expected in new files. The older layouts are made with shorter tails, cut
// before dispFlag or before positionnameEn.
const QString kUser = oldUser(", `en` VARCHAR ,`departmentnameEn` VARCHAR,`dispFlag` int default 1 "
                              ",`positionnameEn` VARCHAR");

// name -> CREATE text of the tables of the file (the full-text table's own storage left out).
QMap<QString, QString> schema(const QSqlDatabase &db)
{
    // A map lets a test compare all tables at once, so a table too many fails as surely as one
    // that is missing or differs.
    QMap<QString, QString> tables;
    QSqlQuery query(db);
    // The three excluded tb_org_search tables are made by FTS3 itself to store its index, and
    // sqlite_sequence comes with AUTOINCREMENT.
    query.exec(
        QStringLiteral("select name, sql from sqlite_master where type = 'table' and name not in "
                       "('sqlite_sequence', 'tb_org_search_content', 'tb_org_search_segments', "
                       "'tb_org_search_segdir')"));
    while (query.next())
        tables.insert(query.value(0).toString(), query.value(1).toString());
    return tables;
}

// Gives the names in table order, so an upgraded table can be compared with a new one without
// relying on equal CREATE texts.
QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    return column(db, QStringLiteral("select name from pragma_table_info('%1')").arg(table));
}

QString versionRow(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("select version from tb_version where id = 1")).toString();
}

// Writes a file with the given statements through a connection of its own.
void makeFile(const QString &path, const QStringList &statements)
{
    // The path is part of the name, so each file gets a connection name of its own in Qt's
    // process-wide list.
    const QString name = QStringLiteral("fixture_") + path;
    {
        // Lives in an inner block because removeDatabase must run after the last QSqlDatabase
        // handle is gone; otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // ASSERT leaves only this function, and it needs a void return type, so makeFile has no
        // result to give.
        ASSERT_TRUE(db.open());
        run(db, statements);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

class ImDbDatabaseTest : public DbFile
{
};

} // namespace

// Opens one new file of each kind and compares the complete set of tables, so a table that turns
// up in the wrong kind of file fails as well.
TEST_F(ImDbDatabaseTest, NewFilesGetExactlyTheirLayouts)
{
    const struct
    {
        db_type_e type;
        const char *file;
        QMap<QString, QString> tables;
        // Null for the file database, which has no version table to look into.
        const char *version;
    } cases[] = {
        { DB_ORG, "org.db",
            { { "tb_org_dept", kDept }, { "tb_org_user", kUser }, { "tb_org_search", kSearch },
                { "tb_org_search_history", kHistory }, { "tb_version", kVersion } },
            "1.1.4" },
        { DB_VCARD, "vcard.db", { { "tb_vcard_user", kVCard }, { "tb_version", kVersion } },
            "1.0.6" },
        { DB_FILE, "file.db", { { "tb_file", kFile } }, nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        open(c.type, QString::fromLatin1(c.file));
        EXPECT_EQ(schema(sql()), c.tables);
        // No index besides the primary keys' own.
        EXPECT_EQ(scalar(sql(),
                      QStringLiteral("select count(*) from sqlite_master where type = "
                                     "'index' and sql is not null"))
                      .toInt(),
            0);
        if (c.version) {
            EXPECT_EQ(versionRow(sql()), QLatin1String(c.version));
            // The row has a name beside its number; both belong to what a new file must hold.
            EXPECT_EQ(scalar(sql(), QStringLiteral("select name from tb_version where id = 1")),
                QStringLiteral("version"));
        }
    }
}

// Builds one organisation file per older layout, each with one department and one user, and opens
// it. The result must have the columns of a new file, the rows kept and the version row at 1.1.4.
TEST_F(ImDbDatabaseTest, OlderOrganisationFilesAreUpgraded)
{
    const QString history = QLatin1String(kHistory);
    const QString version = QLatin1String(kVersion);
    const struct
    {
        const char *version;
        QString dept;
        QString user;
        // Whether the file already has the full-text table before it is opened.
        bool hasSearch;
        // Whether opening has to fill the full-text table from the users already stored.
        bool refilled;
    } cases[] = {
        { "1.1.0", kDept110, oldUser(""), false, true },
        { "1.1.1", kDept, oldUser(", `en` VARCHAR ,`departmentnameEn` VARCHAR"), false, true },
        { "1.1.2", kDept,
            oldUser(", `en` VARCHAR ,`departmentnameEn` VARCHAR,`dispFlag` int default 1 "), false,
            true },
        { "1.1.3", kDept, kUser, false, true },
        { "1.1.4", kDept, kUser, true, false },
        // A newer file is left as it is; only its version row goes back.
        { "1.1.5", kDept, kUser, true, false },
    };
    // A new file supplies the reference columns. They are read before the loop, because each later
    // open moves sql() on to another file.
    open(DB_ORG, QStringLiteral("new.db"));
    const QStringList newDept = columnsOf(sql(), QStringLiteral("tb_org_dept"));
    const QStringList newUser = columnsOf(sql(), QStringLiteral("tb_org_user"));

    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        const QString name = QStringLiteral("org-%1.db").arg(QLatin1String(c.version));
        // Tables come first and rows after them, since the statements are meant to run in list
        // order and the inserts need their tables.
        QStringList statements = { c.dept, c.user, history, version,
            QStringLiteral("insert into tb_version values (1, 'version', '%1')")
                .arg(QLatin1String(c.version)),
            QStringLiteral("insert into tb_org_dept (departmentNumber, departmentName) values "
                           "('10', 'Sales')"),
            QStringLiteral("insert into tb_org_user (uid, cn, py) values ('u1', 'Ann', 'ann')") };
        // Index 2 puts it right after the two main tables and before the inserts.
        if (c.hasSearch)
            statements.insert(2, QLatin1String(kSearch));
        makeFile(path(name), statements);

        open(DB_ORG, name);
        EXPECT_EQ(versionRow(sql()), QStringLiteral("1.1.4"));
        EXPECT_EQ(columnsOf(sql(), QStringLiteral("tb_org_dept")), newDept);
        EXPECT_EQ(columnsOf(sql(), QStringLiteral("tb_org_user")), newUser);
        EXPECT_TRUE(schema(sql()).contains(QStringLiteral("tb_org_search")));
        // Old rows keep their values; the added columns are empty, the display flag 1.
        EXPECT_EQ(scalar(sql(), QStringLiteral("select departmentName from tb_org_dept")),
            QStringLiteral("Sales"));
        // Null and not an empty text: the old row never had a value for the column, whether it was
        // added now or was already there unset.
        EXPECT_TRUE(
            scalar(sql(), QStringLiteral("select departmentNameEn from tb_org_dept")).isNull());
        EXPECT_EQ(
            scalar(sql(), QStringLiteral("select cn from tb_org_user")), QStringLiteral("Ann"));
        EXPECT_TRUE(scalar(sql(), QStringLiteral("select en from tb_org_user")).isNull());
        EXPECT_TRUE(
            scalar(sql(), QStringLiteral("select positionnameEn from tb_org_user")).isNull());
        // Holds for all cases, whether the column was in the old layout with its default or came
        // with the upgrade.
        EXPECT_EQ(scalar(sql(), QStringLiteral("select dispFlag from tb_org_user")).toInt(), 1);
        // The statements never put a row into the full-text table. So u1 in it can only come from
        // a refill, and for 1.1.4 and 1.1.5 the empty result shows that none took place.
        EXPECT_EQ(column(sql(), QStringLiteral("select memberaccount from tb_org_search")),
            c.refilled ? QStringList { QStringLiteral("u1") } : QStringList());
    }
}

// Without a version row the old layout cannot be told, so both tables come out in the current
// layout and empty. A version table without a row counts the same as no version table.
TEST_F(ImDbDatabaseTest, UnversionedOrganisationFileStartsEmpty)
{
    const struct
    {
        const char *name;
        bool withVersionTable;
    } cases[] = { { "no version table", false }, { "empty version table", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The flag becomes a digit in the name, so the two cases use separate files, 0.db and
        // 1.db.
        const QString name = QStringLiteral("%1.db").arg(c.withVersionTable);
        QStringList statements = { kDept110, oldUser(""),
            QStringLiteral("insert into tb_org_dept (departmentNumber) values ('10')"),
            QStringLiteral("insert into tb_org_user (uid) values ('u1')") };
        if (c.withVersionTable)
            statements << QLatin1String(kVersion);
        makeFile(path(name), statements);

        open(DB_ORG, name);
        EXPECT_EQ(versionRow(sql()), QStringLiteral("1.1.4"));
        const QMap<QString, QString> tables = schema(sql());
        // The file was made with the oldest layout, so the full current text here shows that the
        // table was replaced and not kept.
        EXPECT_EQ(tables.value(QStringLiteral("tb_org_dept")), kDept);
        EXPECT_EQ(tables.value(QStringLiteral("tb_org_user")), kUser);
        EXPECT_EQ(tables.value(QStringLiteral("tb_org_search_history")), QLatin1String(kHistory));
        // The stored department and user go with their old tables, unlike in the upgrade of a file
        // whose version is known.
        EXPECT_EQ(scalar(sql(), QStringLiteral("select count(*) from tb_org_dept")).toInt(), 0);
        EXPECT_EQ(scalar(sql(), QStringLiteral("select count(*) from tb_org_user")).toInt(), 0);
    }
}

// Cards survive only when the version row says exactly 1.0.6. An older number and a missing row
// both cost the stored card.
TEST_F(ImDbDatabaseTest, CardFileOfAnotherVersionLosesItsCards)
{
    const struct
    {
        const char *version;
        int cardsLeft;
    } cases[] = { { "1.0.5", 0 }, { "1.0.6", 1 }, { nullptr, 0 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version ? c.version : "no version row");
        // For the case without a version the null pointer becomes an empty text, so the file is
        // simply called vcard-.db.
        const QString name = QStringLiteral("vcard-%1.db").arg(QLatin1String(c.version));
        QStringList statements = { QLatin1String(kVCard), QLatin1String(kVersion),
            QStringLiteral("insert into tb_vcard_user (uid, cn) values ('u1', 'Ann')") };
        // The version table is there in all three cases; only its row may be missing.
        if (c.version)
            statements << QStringLiteral("insert into tb_version values (1, 'version', '%1')")
                              .arg(QLatin1String(c.version));
        makeFile(path(name), statements);

        open(DB_VCARD, name);
        EXPECT_EQ(versionRow(sql()), QStringLiteral("1.0.6"));
        // The file had this same layout from the start, so the loss of the card depends on the
        // version and not on the columns.
        EXPECT_EQ(schema(sql()).value(QStringLiteral("tb_vcard_user")), QLatin1String(kVCard));
        EXPECT_EQ(scalar(sql(), QStringLiteral("select count(*) from tb_vcard_user")).toInt(),
            c.cardsLeft);
    }
}

// The file is written without a version table. Opening it must keep row 7 and must not add such a
// table.
TEST_F(ImDbDatabaseTest, ExistingFileDatabaseIsUsedUnchanged)
{
    makeFile(path(QStringLiteral("file.db")),
        { QLatin1String(kFile), QStringLiteral("insert into tb_file (file_id) values (7)") });
    open(DB_FILE, QStringLiteral("file.db"));
    EXPECT_EQ(scalar(sql(), QStringLiteral("select file_id from tb_file")).toInt(), 7);
    EXPECT_FALSE(schema(sql()).contains(QStringLiteral("tb_version")));
}

// True means that the row does not match the version belonging to the kind asked for. The
// organisation file holds 1.1.4, so asking for the card kind, which wants 1.0.6, is true, and so
// is a file whose row is gone.
TEST_F(ImDbDatabaseTest, CheckDbVersionUpdateComparesTheRow)
{
    ImDbDatabase *db = open(DB_ORG);
    EXPECT_FALSE(db->checkDbVersionUpdate(DB_ORG));
    EXPECT_TRUE(db->checkDbVersionUpdate(DB_VCARD));
    run(sql(), { QStringLiteral("delete from tb_version") });
    EXPECT_TRUE(db->checkDbVersionUpdate(DB_ORG));
}

// The first init reports the failure and the next returns true although nothing is open. A caller
// therefore has to ask isOpen and cannot rely on a repeated init.
TEST_F(ImDbDatabaseTest, InitWithoutUsablePathFailsOnceThenReportsDone)
{
    const struct
    {
        const char *name;
        QString path;
    } cases[] = {
        { "empty path", QString() },
        { "missing folder", m_root.filePath(QStringLiteral("no/such/org.db")) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, because the outcome of init depends on whether it ran
        // before.
        ImDbDatabase db;
        db.setDBInfo(c.path, DB_ORG);
        EXPECT_FALSE(db.init());
        EXPECT_TRUE(db.init());
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(db.dropTable(QStringLiteral("tb_org_user")));
    }
    // Never given a path or a kind. The table object can still be fetched, and its add fails with
    // false.
    ImDbDatabase never;
    EXPECT_FALSE(never.isOpen());
    EXPECT_FALSE(never.database().isValid());
    EXPECT_FALSE(never.dropTable(QStringLiteral("tb_org_user")));
    EXPECT_FALSE(never.gettb_org_userTable()->add(user(QStringLiteral("u"), QString(), QString())));
}

TEST_F(ImDbDatabaseTest, DestroyingTheObjectRemovesItsConnections)
{
    ImDbDatabase *db = open(DB_ORG);
    const QString mine = db->database().connectionName();
    QString theirs;
    // The name is asked for on another thread, which gets a connection of its own. The join makes
    // sure it was written before it is read and that no thread is using the object when it goes.
    std::thread([&] { theirs = db->database().connectionName(); }).join();
    EXPECT_TRUE(QSqlDatabase::contains(mine));
    // Deletes the database object on this thread, and that has to clear away the connection made
    // for the finished thread too.
    m_db.reset();
    EXPECT_FALSE(QSqlDatabase::contains(mine));
    EXPECT_FALSE(QSqlDatabase::contains(theirs));
}

// SQLite lets one connection write at a time, so both flags can be true only if the thread that
// comes second waits for the other's transaction instead of failing.
TEST_F(ImDbDatabaseTest, TwoThreadsWriteOneDatabaseThroughTheTables)
{
    ImDbDatabase *db = open(DB_ORG);
    const int rows = 200;
    // Each flag is written by one thread only and read after both joins, so neither needs a lock.
    bool deptsOk = false;
    bool usersOk = false;
    std::thread depts([&] {
        deptsOk = db->beginTransaction();
        // Stops at the first failed add. The flag then stays false, which also skips the commit
        // below.
        for (int i = 0; i < rows && deptsOk; ++i)
            deptsOk
                = db->gettb_org_deptTable()->add(dept(QString::number(i), { QStringLiteral("1") }));
        deptsOk = deptsOk && db->commitTransaction();
    });
    std::thread users([&] {
        usersOk = db->beginTransaction();
        for (int i = 0; i < rows && usersOk; ++i) {
            usersOk = db->gettb_org_userTable()->add(
                user(QStringLiteral("u%1").arg(i), QStringLiteral("n"), QStringLiteral("p")));
        }
        usersOk = usersOk && db->commitTransaction();
    });
    depts.join();
    users.join();
    EXPECT_TRUE(deptsOk);
    EXPECT_TRUE(usersOk);
    // Both counts must be the full 200, so no row was lost while the two transactions took turns.
    EXPECT_EQ(scalar(sql(), QStringLiteral("select count(*) from tb_org_dept")).toInt(), rows);
    EXPECT_EQ(scalar(sql(), QStringLiteral("select count(*) from tb_org_user")).toInt(), rows);
}

// The key look-up's statement is kept per thread and connection: it must see what other
// connections wrote since, and never outlive a closed or retargeted file.
TEST_F(ImDbDatabaseTest, KeyLookUpsFollowOtherWritesAReopenAndAnotherFile)
{
    const auto card = [](const char *uid, const char *cn) {
        tb_vcard_userRecord r;
        r.setuid(QLatin1String(uid));
        r.setcn(QLatin1String(cn));
        return r;
    };
    // Gives the name on the card, or "-" when the look-up fails, so a missing card and a closed
    // database can be compared like any other text.
    const auto cnOf = [](ImDbDatabase *db, const char *uid) {
        tb_vcard_userRecord r;
        return db->gettb_vcard_userTable()->selectByKey(QLatin1String(uid), r)
            ? r.getcn()
            : QStringLiteral("-");
    };
    // Holds the same uid u1 under another name. A statement still bound to the first file would
    // answer Ann or Anna after the switch, and not Bob.
    makeFile(path(QStringLiteral("other.db")),
        { QLatin1String(kVCard), QLatin1String(kVersion),
            QStringLiteral("insert into tb_version values (1, 'version', '1.0.6')"),
            QStringLiteral("insert into tb_vcard_user (uid, cn) values ('u1', 'Bob')") });

    ImDbDatabase *db = open(DB_VCARD, QStringLiteral("vcard.db"));
    tb_vcard_userTable *cards = db->gettb_vcard_userTable();
    ASSERT_TRUE(cards->add(card("u1", "Ann")));
    // A hit last: a statement left on its row would keep its read snapshot.
    EXPECT_EQ(cnOf(db, "u2"), QStringLiteral("-"));
    // Runs the look-up once on this thread before the other thread writes, so that a kept
    // statement exists when the file changes.
    EXPECT_EQ(cnOf(db, "u1"), QStringLiteral("Ann"));

    // Another thread's connection changes one card and adds another.
    bool wrote = false;
    QString seenThere;
    std::thread([&] {
        wrote = cards->updateByKey(
                    QStringLiteral("u1"), { { QStringLiteral("cn"), QStringLiteral("Anna") } })
            && cards->add(card("u2", "Cy"));
        // Read on the writing thread itself, which uses its own connection and so must see its own
        // new card.
        seenThere = cnOf(db, "u2");
    }).join();
    ASSERT_TRUE(wrote);
    EXPECT_EQ(seenThere, QStringLiteral("Cy"));
    // Back on the first thread, whose kept statement is used again: it has to return the new name
    // and find the card that was missing before.
    EXPECT_EQ(cnOf(db, "u1"), QStringLiteral("Anna"));
    EXPECT_EQ(cnOf(db, "u2"), QStringLiteral("Cy"));

    db->close();
    // With the file closed the look-up must fail and not answer from a statement made earlier.
    EXPECT_EQ(cnOf(db, "u1"), QStringLiteral("-"));
    ASSERT_TRUE(db->open());
    EXPECT_EQ(cnOf(db, "u1"), QStringLiteral("Anna"));

    // A user switch points the object at another file.
    db->retarget(path(QStringLiteral("other.db")));
    // The new path is set first and init then opens it; from here on the look-ups go to other.db.
    ASSERT_TRUE(db->init());
    EXPECT_EQ(cnOf(db, "u1"), QStringLiteral("Bob"));
    // u2 was added to the first file only, so finding it here would mean that the old file is
    // still being read.
    EXPECT_EQ(cnOf(db, "u2"), QStringLiteral("-"));
    QString otherThread;
    // A thread started after the switch gets a fresh connection, which must open the new file as
    // well.
    std::thread([&] { otherThread = cnOf(db, "u1"); }).join();
    EXPECT_EQ(otherThread, QStringLiteral("Bob"));
}

// Many cards in one read: ids are data, never statement text, and the kept statement follows
// other connections' writes as the single look-up does.
TEST_F(ImDbDatabaseTest, ManyCardsInOneReadTakeAnyIdAndFollowOtherWrites)
{
    ImDbDatabase *db = open(DB_VCARD, QStringLiteral("vcard.db"));
    tb_vcard_userTable *cards = db->gettb_vcard_userTable();
    // Chosen to upset any list built as text: a double quote, a backslash, a comma with a bracket,
    // and characters outside Latin-1. The last is why the ids go through fromUtf8.
    const char *const stored[] = { "u1", "o\"brien", "back\\slash", "张三", "a,b]" };
    for (const char *uid : stored) {
        tb_vcard_userRecord r;
        r.setuid(QString::fromUtf8(uid));
        r.setcn(QStringLiteral("cn of ") + QString::fromUtf8(uid));
        ASSERT_TRUE(cards->add(r));
    }
    // Returns uid and name pairs. The result of selectByKeys must be true even when no card is
    // found, unlike select, which is false for an empty result.
    const auto read = [cards](const QStringList &uids) {
        QList<tb_vcard_userRecord> rows;
        EXPECT_TRUE(cards->selectByKeys(uids, rows));
        QMap<QString, QString> found;
        for (const tb_vcard_userRecord &r : rows)
            found.insert(r.getuid(), r.getcn());
        return found;
    };
    const struct
    {
        const char *name;
        QStringList uids;
        // Must be listed in sorted order, because the keys of a QMap come out sorted whatever the
        // order of the rows.
        QStringList found;
    } cases[] = {
        { "none asked", {}, {} },
        { "none stored", { "nobody", "" }, {} },
        { "quotes, backslashes, commas and brackets are plain ids",
            { QString::fromUtf8("o\"brien"), QString::fromUtf8("back\\slash"),
                QString::fromUtf8("a,b]"), QStringLiteral("o") },
            { QString::fromUtf8("a,b]"), QString::fromUtf8("back\\slash"),
                QString::fromUtf8("o\"brien") } },
        { "stored and missing mixed", { "u1", "u2", QString::fromUtf8("张三") },
            { "u1", QString::fromUtf8("张三") } },
    };
    for (const auto &c : cases) {
        const QMap<QString, QString> found = read(c.uids);
        // In the third case the id "o" is stored nowhere, though it is the start of o"brien, so a
        // match on part of an id would add nothing unless it returned a wrong card; the exact list
        // guards against that.
        EXPECT_EQ(found.keys(), c.found) << c.name;
        // Compares each name with its own uid, so a row that mixes the values of two cards would
        // be noticed.
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            EXPECT_EQ(it.value(), QStringLiteral("cn of ") + it.key()) << c.name;
    }

    bool wrote = false;
    std::thread([&] {
        tb_vcard_userRecord r;
        r.setuid(QStringLiteral("u2"));
        r.setcn(QStringLiteral("cn of u2"));
        wrote = cards->add(r);
    }).join();
    ASSERT_TRUE(wrote);
    // u2 was asked for and missing in the last case above, so this also shows that the earlier
    // miss does not stick.
    EXPECT_EQ(read({ "u1", "u2" }).keys(), QStringList({ "u1", "u2" }));
    db->close();
    QList<tb_vcard_userRecord> rows;
    // On a closed database the read is false, which sets it apart from a read that works and finds
    // no card.
    EXPECT_FALSE(cards->selectByKeys({ "u1" }, rows));
    EXPECT_TRUE(rows.isEmpty());
}

// A read that found no card for an id may be remembered, but never past a change to the file:
// after each way a card can arrive, the next read of the same id finds it.
TEST_F(ImDbDatabaseTest, ACardMissingAtOneReadIsFoundOnceItArrives)
{
    ImDbDatabase *db = open(DB_VCARD, QStringLiteral("vcard.db"));
    tb_vcard_userTable *cards = db->gettb_vcard_userTable();
    // Asks for a second id that no test step ever stores, so each read has at least one miss.
    // Exactly one row with the wanted uid counts as found.
    const auto found = [cards](const QString &uid) {
        QList<tb_vcard_userRecord> rows;
        EXPECT_TRUE(cards->selectByKeys({ QStringLiteral("never"), uid }, rows));
        return rows.size() == 1 && rows.first().getuid() == uid;
    };
    const auto card = [](const QString &uid) {
        tb_vcard_userRecord r;
        r.setuid(uid);
        r.setcn(QStringLiteral("cn of ") + uid);
        return r;
    };
    // A connection of its own on the file, as another program's would be.
    const auto outside = [this](const QStringList &statements) {
        // Declared outside the inner block, because the result has to outlive the connection, and
        // the connection handle must be gone before removeDatabase.
        bool ok = false;
        {
            QSqlDatabase other
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outside"));
            other.setDatabaseName(path(QStringLiteral("vcard.db")));
            ok = other.open() && orgdbtest::run(other, statements);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("outside"));
        return ok;
    };
    // Puts the uid into the statement text, which works because the test's own uids, late1 and so
    // on, hold no quotes.
    const auto insert = [](const char *table, const QString &uid) {
        return QStringLiteral("insert into %1 (uid, cn) values ('%2', 'x')")
            .arg(QLatin1String(table), uid);
    };
    const struct
    {
        const char *name;
        // Run before the misses (may be empty), then the way the card arrives.
        std::function<bool(const QString &uid)> before;
        // Makes the card with the given uid appear and tells whether that worked.
        std::function<bool(const QString &uid)> arrive;
    } ways[] = {
        { "written while the database was closed", {},
            [&](const QString &uid) {
                // The insert happens while this object has no connection open. The result is kept
                // and open is called first in the return, so the database is open again even when
                // the insert failed.
                db->close();
                const bool ok = outside({ insert("tb_vcard_user", uid) });
                return db->open() && ok;
            } },
        { "added through the table on the reading thread", {},
            [&](const QString &uid) { return cards->add(card(uid)); } },
        { "stored through the table on another thread", {},
            [&](const QString &uid) {
                bool ok = false;
                // Uses insertOrUpdate and not add, so the path that looks for the key before
                // writing is covered on a second thread.
                std::thread([&] { ok = cards->insertOrUpdate(card(uid)); }).join();
                return ok;
            } },
        { "written by another connection", {},
            [&](const QString &uid) { return outside({ insert("tb_vcard_user", uid) }); } },
        { "a table holding it renamed into place on the reading connection",
            [&](const QString &uid) {
                // Copies the cards into a spare table and adds the new one only there. This has to
                // come before the misses, so that the later arrival is a mere change of table
                // names with no row written.
                return outside(
                    { QStringLiteral("create table spare as select * from tb_vcard_user"),
                        insert("spare", uid) });
            },
            [&](const QString &) {
                // Runs on the connection that also does the reads. The old table moves away first,
                // as two tables cannot have the same name.
                return orgdbtest::run(sql(),
                    { QStringLiteral("alter table tb_vcard_user rename to gone"),
                        QStringLiteral("alter table spare rename to tb_vcard_user") });
            } },
    };
    int n = 0;
    for (const auto &way : ways) {
        // Gives each way its own uid, late1 to late5, so a card that arrived earlier cannot make a
        // later way look right.
        const QString uid = QStringLiteral("late%1").arg(++n);
        if (way.before) {
            ASSERT_TRUE(way.before(uid)) << way.name;
        }
        // Read twice while the card is missing: the first read may note the miss and the second
        // may answer from that note, which the arrival then has to make void.
        EXPECT_FALSE(found(uid)) << way.name;
        EXPECT_FALSE(found(uid)) << way.name;
        ASSERT_TRUE(way.arrive(uid)) << way.name;
        EXPECT_TRUE(found(uid)) << way.name;
    }
}

// Cuts the path after its last slash or backslash, whichever platform the test runs on, and keeps
// that separator. A bare file name gives an empty folder.
TEST(ImDbDatabasePaths, DbDirEndsAtTheLastSeparator)
{
    const struct
    {
        const char *path;
        const char *dir;
    } cases[] = {
        { "C:\\Users\\me\\AppData\\Velka\\k\\u1\\org.db",
            "C:\\Users\\me\\AppData\\Velka\\k\\u1\\" },
        { "/home/me/.local/share/Velka/k/u1/org.db", "/home/me/.local/share/Velka/k/u1/" },
        { "org.db", "" },
        { "", "" },
    };
    for (const auto &c : cases) {
        // The object is given a path but never initialised, so the folders named in the cases need
        // not exist.
        ImDbDatabase db;
        db.setDBInfo(QString::fromUtf8(c.path), DB_ORG);
        EXPECT_EQ(db.getDbDir(), QString::fromUtf8(c.dir)) << c.path;
        EXPECT_EQ(db.getDBPath(), QString::fromUtf8(c.path));
    }
}

TEST(ImDbDatabaseRegistry, OneObjectPerUserAndKind)
{
    // No account: the default objects, never entered in the maps.
    ImDbDatabase::setAccountSource({});
    // Asking again must give the same object, and the file kind must have one of its own.
    ImDbDatabase *defaultOrg = ImDbDatabase::getOrgInstance();
    EXPECT_EQ(ImDbDatabase::getOrgInstance(), defaultOrg);
    EXPECT_NE(ImDbDatabase::getFileInstance(), defaultOrg);

    QString current = QStringLiteral("alice");
    // Holds current by reference, so assigning to it below switches the user. For the same reason
    // the source has to be replaced before current goes out of scope, which the empty source
    // further down does.
    ImDbDatabase::setAccountSource([&](QString &id) {
        id = current;
        return true;
    });
    ImDbDatabase *aliceOrg = ImDbDatabase::getOrgInstance();
    ImDbDatabase *aliceFile = ImDbDatabase::getFileInstance();
    EXPECT_NE(aliceOrg, defaultOrg);
    EXPECT_NE(aliceOrg, aliceFile);
    EXPECT_EQ(ImDbDatabase::getOrgInstance(), aliceOrg);

    current = QStringLiteral("bob");
    ImDbDatabase *bobOrg = ImDbDatabase::getOrgInstance();
    EXPECT_NE(bobOrg, aliceOrg);

    // Without an account the last user's objects still answer.
    ImDbDatabase::setAccountSource({});
    EXPECT_EQ(ImDbDatabase::getOrgInstance(), bobOrg);
    // The last object is remembered for each kind separately. Bob only asked for an organisation
    // object, so the file object is still the one alice got.
    EXPECT_EQ(ImDbDatabase::getFileInstance(), aliceFile);

    // Two users' objects have connections of their own.
    kxtest::TempDataRoot root;
    aliceOrg->setDBInfo(root.filePath(QStringLiteral("a.db")), DB_ORG);
    bobOrg->setDBInfo(root.filePath(QStringLiteral("b.db")), DB_ORG);
    ASSERT_TRUE(aliceOrg->init());
    ASSERT_TRUE(bobOrg->init());
    EXPECT_TRUE(aliceOrg->connectionName().startsWith(QLatin1String("im")));
    EXPECT_NE(aliceOrg->connectionName(), bobOrg->connectionName());
    // Checks the names of the real Qt connections as well as the objects' own, since two objects
    // sharing one would read each other's file.
    EXPECT_NE(aliceOrg->database().connectionName(), bobOrg->database().connectionName());
    aliceOrg->close();
    bobOrg->close();

    // Has a release of its own, apart from the one that clears all instances below.
    ImDbDatabase *card = ImDbDatabase::getVCardInstance();
    EXPECT_EQ(ImDbDatabase::getVCardInstance(), card);
    ImDbDatabase::releaseVCardInstance();

    // The release at shutdown deletes every object and forgets the last user: what is asked for
    // next is a fresh default object, pointing nowhere.
    ImDbDatabase::releaseAllInstances();
    // Pointers fetched earlier, such as aliceOrg, must not be used from here on, as their objects
    // are deleted. An empty path marks the object as a new one.
    EXPECT_TRUE(ImDbDatabase::getOrgInstance()->getDBPath().isEmpty());
    EXPECT_TRUE(ImDbDatabase::getFileInstance()->getDBPath().isEmpty());
    // The two checks above created new default objects, so the registry is cleared once more to
    // leave nothing behind for later tests.
    ImDbDatabase::releaseAllInstances();
}
