// The organisation database through the table classes beside the same statements run directly
// with the SQLite C API in the same run: a bulk import of 5,000 departments and 100,000 users in
// one transaction, and the three paths of the user search. The ratios are printed at the end.
#include "directory/db/ImDbDatabase.h"
#include "directory/db/tb_org_deptTable.h"
#include "directory/db/tb_org_userTable.h"
#include "KxBenchRatios.h"
#include "KxBenchTime.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <QVector>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <sqlite3.h>

namespace {

// With 5,000 departments and 100,000 users each department gets 20 users, since user i belongs to
// department i % kDepts.
const int kDepts = 5000;
const int kUsers = 100000;
// The row limit handed to searchByKey and bound in the direct statements, so both sides stop at
// the same count.
const int kLimit = 50;

// The rows of the directory, in the form each side naturally starts from.
struct Directory
{
    // Texts stand in table column order: entry c goes to setValue(c, ...) on one side and to SQL
    // parameter c + 1 on the other, so moving an entry shifts the data of both.
    QVector<QStringList> deptTexts; // 16 columns
    QVector<QStringList> userTexts; // 26 columns
    // The same rows as UTF-8, converted ahead so that the direct inserts are timed without any
    // conversion. The statements bind pointers into these arrays.
    std::vector<std::vector<QByteArray>> deptUtf8;
    std::vector<std::vector<QByteArray>> userUtf8;
};

// Builds the rows on the first call and hands out the same object afterwards. The callers make
// that first call before their clock starts, so the generation is in no timing.
const Directory &directory()
{
    static const Directory dir = [] {
        Directory d;
        const QStringList surnames = { "张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴" };
        const QStringList surnamePy
            = { "zhang", "wang", "li", "zhao", "liu", "chen", "yang", "huang", "zhou", "wu" };
        const QStringList given = { "伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋" };
        const QStringList givenPy
            = { "wei", "fang", "na", "min", "jing", "li", "qiang", "lei", "jun", "yang" };
        for (int i = 0; i < kDepts; ++i) {
            QString ancestors;
            // Walks from the department up to the root, putting each parent in front. For i = 123
            // the parents are 12, 1 and 0, which gives ",D0,D1,D12"; the root itself keeps an
            // empty path.
            for (int p = i; p > 0;) {
                p = (p - 1) / 10;
                ancestors.prepend(QStringLiteral(",D%1").arg(p));
            }
            // A tree with ten children to a node: D1 to D10 lie under D0, D11 to D20 under D1.
            // Only D0 has no parent.
            const QString parent = i ? QStringLiteral("D%1").arg((i - 1) / 10) : QString();
            d.deptTexts.append({ QStringLiteral("Department %1").arg(i),
                QStringLiteral("D%1").arg(i), QString::number(i), QStringLiteral("Dept %1").arg(i),
                i ? "0" : "1", QStringLiteral("d%1@velka.example").arg(i), "2026-01-02 10:00:00",
                "o", parent, QStringLiteral("Department %1").arg((i - 1) / 10), "boss", "40", "20",
                ancestors, QStringLiteral("Department %1 en").arg(i),
                QStringLiteral("Dept %1 en").arg(i) });
        }
        for (int i = 0; i < kUsers; ++i) {
            // The last three digits of i choose the name, so names repeat every 1,000 users. User
            // 54321 takes surname 1 and given names 2 and 3; the uid, numbers and mail keep the
            // rows distinct.
            const int s = i % 10, g1 = (i / 10) % 10, g2 = (i / 100) % 10;
            const QString dept = QStringLiteral("D%1").arg(i % kDepts);
            d.userTexts.append({ surnames[s] + given[g1] + given[g2], "Velka", "C1",
                QStringLiteral("Department %1").arg(i % kDepts), dept, QString::number(i),
                QStringLiteral("E%1").arg(i), "1", "m", QStringLiteral("u%1@velka.example").arg(i),
                "boss", QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
                "2026-01-02 10:00:00", "P1", "Engineer", "T1",
                surnamePy[s] + givenPy[g1] + givenPy[g2] + QString::number(i), "R1",
                QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0')),
                QStringLiteral("u%1").arg(i, 6, 10, QLatin1Char('0')), QString(), "{}", QString(),
                QStringLiteral("User %1").arg(i),
                QStringLiteral("Department %1 en").arg(i % kDepts), "Engineer" });
        }
        for (const QStringList &row : d.deptTexts) {
            d.deptUtf8.emplace_back();
            for (const QString &t : row)
                d.deptUtf8.back().push_back(t.toUtf8());
        }
        // A null QString turns into an empty byte array whose constData() is still a valid
        // pointer, so such columns are later bound as empty text and not as NULL.
        for (const QStringList &row : d.userTexts) {
            d.userUtf8.emplace_back();
            for (const QString &t : row)
                d.userUtf8.back().push_back(t.toUtf8());
        }
        return d;
    }();
    return dir;
}

// A fresh org.db created by the database object (so both sides see the same schema).
struct OrgFile
{
    explicit OrgFile(const QString &path)
        : db(std::make_unique<ImDbDatabase>())
    {
        // The path and the database kind have to be set before init(), which works on them.
        db->setDBInfo(path, DB_ORG);
        db->init();
    }
    std::unique_ptr<ImDbDatabase> db;
};

using kxbench::Clock;
using kxbench::msSince;
using kxbench::tempDir;

// The counter rises before use, giving org1.db, org2.db and so on, so no call in this process
// returns a path handed out before.
QString freshPath()
{
    static int n = 0;
    return tempDir().filePath(QStringLiteral("org%1.db").arg(++n));
}

// Turns each row into a record column by column and adds it, all in one transaction. Used under
// the clock, it charges the table side for building the records as well as for inserting them.
void fillThroughTables(ImDbDatabase *db)
{
    const Directory &d = directory();
    tb_org_deptTable *depts = db->gettb_org_deptTable();
    tb_org_userTable *users = db->gettb_org_userTable();
    db->beginTransaction();
    for (const QStringList &row : d.deptTexts) {
        tb_org_deptRecord r;
        for (int c = 0; c < row.size(); ++c)
            r.setValue(c, row.at(c));
        depts->add(r);
    }
    for (const QStringList &row : d.userTexts) {
        tb_org_userRecord r;
        for (int c = 0; c < row.size(); ++c)
            r.setValue(c, row.at(c));
        users->add(r);
    }
    db->commitTransaction();
}

// Opens without SQLITE_OPEN_CREATE, so the file must already exist with its schema. The busy
// timeout makes a statement wait up to 5 seconds for another connection's lock. The caller closes
// the handle.
sqlite3 *openRaw(const QString &path)
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(raw, 5000);
    return raw;
}

// Prepares the insert once and reuses it for every row. It opens no transaction itself: the caller
// must have begun one, or SQLite would commit after each row.
void insertRaw(sqlite3 *raw, const QString &sql, const std::vector<std::vector<QByteArray>> &rows)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_prepare_v2(raw, text.constData(), -1, &stmt, nullptr);
    for (const auto &row : rows) {
        // SQLite numbers parameters from 1. SQLITE_STATIC means the bytes are not copied, so rows
        // must outlive the statement. Bindings survive a reset, but each row overwrites them all
        // because the rows of a table are equally long.
        for (size_t c = 0; c < row.size(); ++c)
            sqlite3_bind_text(stmt, int(c) + 1, row[c].constData(), row[c].size(), SQLITE_STATIC);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

// Each iteration imports into two fresh files, through the table classes and directly, one
// after the other, so a change in the machine's load reaches both sides alike.
void BM_BulkInsert(benchmark::State &state)
{
    const Directory &d = directory();
    // Argument 0 times record building together with the inserts; argument 1 builds the records
    // beforehand and times only the transaction with its add() calls. The direct side starts from
    // ready UTF-8 in both cases.
    const bool prebuilt = state.range(0) == 1;
    QVector<tb_org_deptRecord> deptRecords;
    QVector<tb_org_userRecord> userRecords;
    if (prebuilt) {
        for (const QStringList &row : d.deptTexts) {
            deptRecords.append(tb_org_deptRecord());
            for (int c = 0; c < row.size(); ++c)
                deptRecords.last().setValue(c, row.at(c));
        }
        for (const QStringList &row : d.userTexts) {
            userRecords.append(tb_org_userRecord());
            for (int c = 0; c < row.size(); ++c)
                userRecords.last().setValue(c, row.at(c));
        }
    }
    double tables = 0;
    double raw = 0;
    for (auto _ : state) {
        // Creating the file and its schema stays before the clock, here and on the direct side.
        OrgFile file(freshPath());
        ImDbDatabase *db = file.db.get();
        Clock::time_point start = Clock::now();
        if (prebuilt) {
            db->beginTransaction();
            for (const tb_org_deptRecord &r : deptRecords)
                db->gettb_org_deptTable()->add(r);
            for (const tb_org_userRecord &r : userRecords)
                db->gettb_org_userTable()->add(r);
            db->commitTransaction();
        } else {
            fillThroughTables(db);
        }
        tables += msSince(start);
        // The direct side runs the table classes' own insert texts. They must be fetched before
        // the reset below, which destroys the database object db points to.
        const QString deptInsert = db->gettb_org_deptTable()->insertStatement();
        const QString userInsert = db->gettb_org_userTable()->insertStatement();
        file.db.reset();

        const QString path = freshPath();
        // This temporary object only creates the schema; its database is closed down before the
        // direct connection opens the file.
        OrgFile(path).db.reset();
        sqlite3 *handle = openRaw(path);
        start = Clock::now();
        // IMMEDIATE takes the write lock at the start instead of at the first insert.
        sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        insertRaw(handle, deptInsert, d.deptUtf8);
        insertRaw(handle, userInsert, d.userUtf8);
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
        raw += msSince(start);
        sqlite3_close(handle);
    }
    // The benchmark's own time covers both sides and the file set-up, so these counters carry the
    // comparison. The ratio is that of the summed times, not a mean of per-iteration ratios.
    const double n = double(state.iterations());
    state.counters["tables_ms"] = tables / n;
    state.counters["raw_ms"] = raw / n;
    state.counters["ratio"] = tables / raw;
}
BENCHMARK(BM_BulkInsert)
    ->ArgName("prebuilt")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One filled directory for the searches.
ImDbDatabase *searchDb()
{
    // Filled by one object, searched through a new one, as a client that starts anew.
    static OrgFile *file = [] {
        // The inner block destroys the filling object before the second one opens the file. The
        // full-text copy has to follow the fill, as it takes its rows from the user table. The
        // returned object serves all three searches and lives until the process ends.
        const QString path = freshPath();
        {
            OrgFile filled(path);
            fillThroughTables(filled.db.get());
            filled.db->gettb_org_userTable()->copyDataToFTS();
        }
        return new OrgFile(path);
    }();
    return file->db.get();
}

// Indexed by the benchmark argument. 1,000 users (i % 100 == 0) have names beginning with the
// first key, so the limit cuts in; the second is the uid of user 54321 alone; the third is found
// in py.
const char *const kSearchKeys[] = { "张伟", "u054321", "zhangwei" };

// The statements searchByKey runs for the key, each prepared, bound, stepped and finalised.
int rawStatement(
    sqlite3 *raw, const std::string &sql, const std::vector<std::string> &texts, int limit)
{
    // Returns the number of rows read. A negative limit means that the statement has no limit
    // parameter.
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr);
    int i = 1;
    for (const std::string &t : texts)
        sqlite3_bind_text(stmt, i++, t.data(), int(t.size()), SQLITE_STATIC);
    // By now i stands one past the last text, so with the six patterns of the like search the
    // limit becomes parameter 7.
    if (limit >= 0)
        sqlite3_bind_int(stmt, i, limit);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Fetches every column, because the table class has to fill its records too. The 26 must
        // match the number of columns selected.
        for (int c = 0; c < 26; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The three paths, one call through the table class and the same statements directly, in turn.
void BM_Search(benchmark::State &state)
{
    ImDbDatabase *db = searchDb();
    tb_org_userTable *users = db->gettb_org_userTable();
    const std::string columns = users->columnList().toStdString();
    // A second connection to the file the table object still has open, so both sides read the same
    // data.
    sqlite3 *handle = openRaw(db->getDBPath());
    const std::string key = kSearchKeys[state.range(0)];
    const QString qkey = QString::fromStdString(key);
    const std::string select = "select " + columns + " from tb_org_user where ";
    double tables = 0;
    double raw = 0;
    int found = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        QList<tb_org_userRecord> results;
        users->searchByKey(results, qkey, kLimit);
        tables += msSince(start);
        found = int(results.size());

        start = Clock::now();
        // The limit of case 0 sits inside the subquery: it picks 50 matches first and sorts just
        // those by py.
        switch (state.range(0)) {
        case 0:
            rawStatement(handle,
                select
                    + "uid in (select memberaccount from tb_org_search where membername match ? "
                      "limit ?) order by py",
                { "\"" + key + "*\"" }, kLimit);
            break;
        case 1:
            rawStatement(handle, select + "uid = ?", { key }, -1);
            break;
        default:
            // No uid equals "zhangwei", so the exact lookup finds nothing and the like search
            // follows. Its patterns begin with %, which rules out an index lookup and makes SQLite
            // scan.
            rawStatement(handle, select + "uid = ?", { key }, -1);
            rawStatement(handle,
                select
                    + "dispFlag = 1 and (cn like ? escape '\\' or en like ? escape '\\' or uid "
                      "like ? escape '\\' or py like ? escape '\\' or mobile like ? escape '\\' "
                      "or telephonenumber like ? escape '\\') order by py limit ?",
                std::vector<std::string>(6, "%" + key + "%"), kLimit);
            break;
        }
        raw += msSince(start);
    }
    sqlite3_close(handle);
    const double n = double(state.iterations());
    state.counters["rows"] = found;
    state.counters["tables_us"] = tables * 1000 / n;
    state.counters["raw_us"] = raw * 1000 / n;
    state.counters["ratio"] = tables / raw;
}
BENCHMARK(BM_Search)->ArgName("fts/exact/like")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kxbench::RatioOptions options;
    options.runRatioWhat = "tables / raw SQLite";
    options.runRatioGoal = 1.5;
    return kxbench::runBenchmarks(argc, argv, {}, options);
}
