// The message history beside the same statements run directly with the SQLite C API in the same
// run, on a history of 1,000,000 messages over 1,000 conversations: adding 100,000 messages
// through the cache, a page of 20 of a conversation, checkMessageHistoryExist, and opening and
// upgrading the file. The ratios are printed at the end.
#include "store/CMessageHistoryItems.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/IUserAccountHost.h"
#include "store/MessageHistorySchema.h"
#include "store/messages/CMessageItem.h"
#include "KxBenchRatios.h"
#include "KxBenchTime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <unordered_set>
#include <vector>

#include <sqlite3.h>

namespace {

const int kMessages = 1000000;
const int kConversations = 1000;
const int kAdded = 100000;
const QString kMe = QStringLiteral("me");
const QString kFileName = QStringLiteral("MessageHistory.db");

using kxbench::Clock;
using kxbench::msSince;
using kxbench::tempDir;

// A folder of its own for a copy of a history file.
QString freshFolder()
{
    static int n = 0;
    const QString folder = tempDir().filePath(QStringLiteral("f%1/").arg(++n));
    QDir().mkpath(folder);
    return folder;
}

// Every user's home is the one folder the host is given.
class BenchHost : public IUserAccountHost
{
public:
    explicit BenchHost(const QString &folder)
        : m_folder(folder)
    {
    }
    QString userHomePath(const QString &) const override { return m_folder; }
    QString displayNameOfUser(const QString &id) const override { return id; }

private:
    QString m_folder;
};

// The store of "me" with its home in folder, the file opened (or not).
struct Store
{
    explicit Store(const QString &folder, bool open = true)
        : host(folder)
        , account(&host)
    {
        if (open)
            account.changeCurrentAccount(kMe, QString(), 1);
    }
    CMessageHistoryManager *history() { return account.getMessageHistoryManager(); }
    BenchHost host;
    CUserAccount account;
};

quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

QString messageId(quint64 n)
{
    const quint64 a = mix(n), b = mix(n + 0x1234567);
    return QString::asprintf("{%08x-%04x-4%03x-a%03x-%012llx}", unsigned(a >> 32),
        unsigned(a >> 16) & 0xFFFF, unsigned(a) & 0xFFF, unsigned(b >> 52) & 0xFFF,
        static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
}

QString peer(int c)
{
    return QStringLiteral("user%1@velka.example").arg(c, 4, 10, QLatin1Char('0'));
}

// Message n of the history: conversation n % 1000, every other one sent by the user, one second
// after the one before.
CMessageItem historyMessage(quint64 n, const QDateTime &start)
{
    CMessageItem m;
    m.m_strMsgID = messageId(n);
    m.m_strScene = QStringLiteral("p2p");
    m.m_nJidType = JID_TYPE_USER;
    const QString other = peer(int(n % kConversations));
    const bool mine = (n / kConversations) % 2 == 0;
    m.m_strFromJID = mine ? kMe : other;
    m.m_strToJID = mine ? other : kMe;
    m.m_strFromName
        = mine ? QStringLiteral("Me") : QStringLiteral("Peer %1").arg(n % kConversations);
    m.m_strToName = mine ? QStringLiteral("Peer %1").arg(n % kConversations) : QStringLiteral("Me");
    m.m_nType = 1;
    m.m_nSubType = 1;
    m.m_strBody = QStringLiteral("message %1 of the conversation, about the meeting at ten").arg(n);
    m.m_strStamp = start.addSecs(qint64(n)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    m.m_nMsgState = MSG_STATE_SENT;
    return m;
}

const char *const kInsertSql
    = "INSERT INTO HistoryMessages (MsgID, Scene, FromJID, FromName, ToJID, ToName, Type, "
      "SubType, Body, Object, Setting, Push, Stamp, FileName, Receipt, MsgState, MsgAtMembers, "
      "MsgReadedMembers, DeleteFlag, CancelFlag, ReadedFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

void bindText(sqlite3_stmt *stmt, int at, const QString &text)
{
    sqlite3_bind_text16(stmt, at, text.utf16(), text.size() * 2, SQLITE_STATIC);
}

// One message as the store's insert binds it.
void bindMessage(sqlite3_stmt *stmt, const CMessageItem &m)
{
    const QString empty = QStringLiteral("");
    bindText(stmt, 1, m.m_strMsgID);
    bindText(stmt, 2, m.m_strScene);
    bindText(stmt, 3, m.m_strFromJID);
    bindText(stmt, 4, m.m_strFromName);
    bindText(stmt, 5, m.m_strToJID);
    bindText(stmt, 6, m.m_strToName);
    sqlite3_bind_int(stmt, 7, m.m_nType);
    sqlite3_bind_int(stmt, 8, m.m_nSubType);
    bindText(stmt, 9, m.m_strBody);
    for (int at : { 10, 11, 12 })
        bindText(stmt, at, empty);
    bindText(stmt, 13, m.m_strStamp);
    bindText(stmt, 14, empty);
    sqlite3_bind_int(stmt, 15, m.m_nReceipt);
    sqlite3_bind_int(stmt, 16, m.m_nMsgState);
    bindText(stmt, 17, empty);
    bindText(stmt, 18, empty);
    sqlite3_bind_int(stmt, 19, m.m_nDeleteFlag);
    sqlite3_bind_int(stmt, 20, m.m_nCancelFlag);
    sqlite3_bind_int(stmt, 21, m.m_nReadedFlag);
}

sqlite3 *openRaw(const QString &path)
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    return raw;
}

void execRaw(sqlite3 *raw, const char *sql)
{
    sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
}

// The layout of version 1.06, before the upgrade steps' columns.
const char *const kVersion106[] = {
    "CREATE TABLE HistoryMessages ( ID INTEGER PRIMARY KEY autoincrement, MsgID VARCHAR( 255 ), "
    "Scene VARCHAR( 50 ), FromJID VARCHAR( 255 ), FromName VARCHAR( 255 ), FromClienttype "
    "VARCHAR( 255 ), FromDeviceId VARCHAR( 255 ), ToJID VARCHAR( 255 ), ToName VARCHAR( 255 ), "
    "Type int, SubType int, Body VARCHAR( 1024 ), Object VARCHAR( 255 ), Setting VARCHAR( 255 ), "
    "Push VARCHAR( 255 ), Stamp VARCHAR( 100 ), FileName VARCHAR( 255 ), Receipt int, MsgState "
    "int, DeleteFlag int default 0 )",
    "CREATE TABLE JIDs ( ID INTEGER PRIMARY KEY autoincrement, Jid VARCHAR( 255 ), Name VARCHAR( "
    "255 ), Type int )",
    "CREATE TABLE NewMessages ( JID VARCHAR( 255 ), MsgID VARCHAR( 255 ), modifydate datetime, "
    "MsgType int, MsgSubType int, ReadFlag int, PromptFlag int )",
    "CREATE TABLE RecentSessions ( JID VARCHAR( 255 ), Name VARCHAR( 255 ), Type int, Content "
    "VARCHAR( 255 ), Extra VARCHAR( 255 ), modifydate datetime, Top int(1) )",
    "CREATE TABLE MessageImages ( ImageHash VARCHAR( 255 ), ImageStatus int )",
    "CREATE TABLE M_Property ( id INTEGER PRIMARY KEY autoincrement, name VARCHAR( 255 ), value "
    "VARCHAR( 255 ) )",
    "CREATE TABLE ShareFiles ( id INTEGER PRIMARY KEY autoincrement, JID VARCHAR( 100 ), FileID "
    "VARCHAR( 100 ), FilePath VARCHAR( 255 ), FileSize int, FileType int, modifydate datetime )",
};

// A history file of 1,000,000 messages, made once directly (it is the same file whoever made
// it); old gives the layout and version row of 1.06.
QString buildHistory(bool old)
{
    const QString path = freshFolder() + kFileName;
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(
        path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    execRaw(raw, "PRAGMA synchronous=OFF");
    execRaw(raw, "PRAGMA journal_mode=OFF");
    execRaw(raw, "BEGIN");
    if (old) {
        for (const char *sql : kVersion106)
            execRaw(raw, sql);
    } else {
        for (const QString &sql : historyschema::newFileStatements()) {
            if (!sql.startsWith(QLatin1String("CREATE INDEX")))
                execRaw(raw, sql.toUtf8().constData());
        }
        execRaw(
            raw, historyschema::createTableSql(QStringLiteral("ShareFiles")).toUtf8().constData());
    }
    const QByteArray version = old ? "1.06" : historyschema::currentVersion().toUtf8();
    execRaw(raw,
        ("INSERT INTO M_Property (name, value) VALUES ('Version', '" + version + "')").constData());

    sqlite3_stmt *jid = nullptr;
    sqlite3_prepare_v2(
        raw, "INSERT INTO JIDs (Jid, Name, Type) VALUES (?, ?, 1)", -1, &jid, nullptr);
    for (int c = 0; c < kConversations; ++c) {
        const QString name = QStringLiteral("Peer %1").arg(c);
        bindText(jid, 1, peer(c));
        bindText(jid, 2, name);
        sqlite3_step(jid);
        sqlite3_reset(jid);
    }
    sqlite3_finalize(jid);

    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(raw,
        old ? "INSERT INTO HistoryMessages (MsgID, Scene, FromJID, FromName, ToJID, ToName, Type, "
              "SubType, Body, Object, Setting, Push, Stamp, FileName, Receipt, MsgState, "
              "DeleteFlag) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?19)"
            : kInsertSql,
        -1, &insert, nullptr);
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0, 0));
    for (int n = 0; n < kMessages; ++n) {
        const CMessageItem m = historyMessage(quint64(n), start);
        bindMessage(insert, m);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    execRaw(raw, "CREATE INDEX message_fromjid_idx ON HistoryMessages (FromJID)");
    execRaw(raw, "CREATE INDEX message_msgid_idx ON HistoryMessages (MsgID)");
    execRaw(raw, "CREATE INDEX jids_jid_idx ON JIDs (Jid)");
    execRaw(raw, "COMMIT");
    execRaw(raw, "PRAGMA journal_mode=WAL");
    sqlite3_close(raw);
    return path;
}

const QString &currentHistory()
{
    static const QString path = buildHistory(false);
    return path;
}

const QString &oldHistory()
{
    static const QString path = buildHistory(true);
    return path;
}

// A copy of a history file in a folder of its own; the folder.
QString copyOf(const QString &path)
{
    const QString folder = freshFolder();
    QFile::copy(path, folder + kFileName);
    return folder;
}

void removeCopy(const QString &folder)
{
    QDir(folder).removeRecursively();
}

void report(benchmark::State &state, double store, double raw, const char *unit, double scale)
{
    const double n = double(state.iterations());
    state.counters[std::string("store_") + unit] = store * scale / n;
    state.counters[std::string("raw_") + unit] = raw * scale / n;
    state.counters["ratio"] = store / raw;
}

// 100,000 new messages, each added through the cache (a flush every 500 and one at the end),
// beside the same inserts directly, in transactions of 500, with the same JID lookups.
void BM_AddThroughCache(benchmark::State &state)
{
    std::vector<CMessageItem> added;
    added.reserve(kAdded);
    const QDateTime start(QDate(2025, 6, 1), QTime(8, 0, 0));
    for (int n = 0; n < kAdded; ++n)
        added.push_back(historyMessage(quint64(kMessages + n), start));

    double store = 0;
    double raw = 0;
    for (auto _ : state) {
        const QString storeFolder = copyOf(currentHistory());
        {
            Store s(storeFolder);
            CMessageHistoryManager *history = s.history();
            const Clock::time_point begin = Clock::now();
            for (CMessageItem &m : added)
                history->addMessageHistory(&m);
            history->saveCacheToDB();
            store += msSince(begin);
        }
        removeCopy(storeFolder);

        const QString rawFolder = copyOf(currentHistory());
        sqlite3 *handle = openRaw(rawFolder + kFileName);
        const Clock::time_point begin = Clock::now();
        sqlite3_stmt *insert = nullptr;
        sqlite3_stmt *jidExists = nullptr;
        sqlite3_prepare_v2(handle, kInsertSql, -1, &insert, nullptr);
        sqlite3_prepare_v2(
            handle, "SELECT 1 FROM JIDs WHERE Jid=? LIMIT 1", -1, &jidExists, nullptr);
        std::unordered_set<std::u16string> known;
        int inBatch = 0;
        for (const CMessageItem &m : added) {
            if (inBatch == 0)
                execRaw(handle, "BEGIN IMMEDIATE");
            bindMessage(insert, m);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            const QString &jid = m.m_strFromJID == kMe ? m.m_strToJID : m.m_strFromJID;
            const std::u16string key(
                reinterpret_cast<const char16_t *>(jid.utf16()), size_t(jid.size()));
            if (known.find(key) == known.end()) {
                bindText(jidExists, 1, jid);
                if (sqlite3_step(jidExists) == SQLITE_ROW)
                    known.insert(key);
                sqlite3_reset(jidExists);
            }
            if (++inBatch == 500) {
                execRaw(handle, "COMMIT");
                inBatch = 0;
            }
        }
        if (inBatch)
            execRaw(handle, "COMMIT");
        sqlite3_finalize(insert);
        sqlite3_finalize(jidExists);
        raw += msSince(begin);
        sqlite3_close(handle);
        removeCopy(rawFolder);
    }
    report(state, store, raw, "ms", 1);
}
BENCHMARK(BM_AddThroughCache)->Unit(benchmark::kMillisecond)->Iterations(3);

const char *const kPageWhere
    = " FROM HistoryMessages WHERE (((FromJID=?1 AND ToJID=?2) OR (FromJID=?2 AND ToJID=?1)) AND "
      "Scene='p2p') AND (Type=1 OR (Type=3 AND (SubType=100 OR SubType=101 OR SubType=102 OR "
      "SubType=6)))";

QString columnText(sqlite3_stmt *stmt, int column)
{
    const void *text = sqlite3_column_text16(stmt, column);
    return QString::fromUtf16(
        static_cast<const ushort *>(text), sqlite3_column_bytes16(stmt, column) / 2);
}

// The newest page of 20 of one conversation (a new page object: the count and the read), beside
// the same two statements directly, rows read into message items.
void BM_PageOf20(benchmark::State &state)
{
    const QString folder = copyOf(currentHistory());
    Store s(folder);
    sqlite3 *handle = openRaw(folder + kFileName);
    sqlite3_stmt *count = nullptr;
    sqlite3_stmt *page = nullptr;
    sqlite3_prepare_v2(
        handle, (QByteArray("SELECT COUNT(*)") + kPageWhere).constData(), -1, &count, nullptr);
    sqlite3_prepare_v2(handle,
        (QByteArray("SELECT MsgID, Scene, FromJID, FromName, ToJID, ToName, Type, SubType, Body, "
                    "Object, Setting, Push, Stamp, FileName, Receipt, MsgState, MsgAtMembers, "
                    "MsgReadedMembers, DeleteFlag, CancelFlag, ReadedFlag")
            + kPageWhere + " AND DeleteFlag<>1 ORDER BY Stamp DESC, ID DESC LIMIT ? OFFSET ?")
            .constData(),
        -1, &page, nullptr);
    double store = 0;
    double raw = 0;
    int turn = 0;
    int rows = 0;
    for (auto _ : state) {
        const QString other = peer(turn++ % kConversations);
        Clock::time_point begin = Clock::now();
        CMessageHistoryItems items;
        items.m_nCurPage = 0;
        s.history()->getMessageHistoryItems(other, JID_TYPE_USER, items);
        store += msSince(begin);
        rows = items.m_listItems.size();
        qDeleteAll(items.m_listItems);

        begin = Clock::now();
        bindText(count, 1, other);
        bindText(count, 2, kMe);
        sqlite3_step(count);
        const int n = sqlite3_column_int(count, 0);
        sqlite3_reset(count);
        const int pageCount = (n - 1) / 20 + 1;
        const int newest = pageCount;
        bindText(page, 1, other);
        bindText(page, 2, kMe);
        sqlite3_bind_int(page, 3, 20);
        sqlite3_bind_int(page, 4, (pageCount - newest) * 20);
        QList<CMessageItem *> list;
        while (sqlite3_step(page) == SQLITE_ROW) {
            auto *m = new CMessageItem();
            m->m_strMsgID = columnText(page, 0);
            m->m_strScene = columnText(page, 1);
            m->m_strFromJID = columnText(page, 2);
            m->m_strFromName = columnText(page, 3);
            m->m_strToJID = columnText(page, 4);
            m->m_strToName = columnText(page, 5);
            m->m_nType = sqlite3_column_int(page, 6);
            m->m_nSubType = sqlite3_column_int(page, 7);
            m->m_strBody = columnText(page, 8);
            m->m_strObject = columnText(page, 9);
            m->m_strSetting = columnText(page, 10);
            m->m_strPush = columnText(page, 11);
            m->m_strStamp = columnText(page, 12);
            m->m_strFileName = columnText(page, 13);
            m->m_nReceipt = sqlite3_column_int(page, 14);
            m->m_nMsgState = sqlite3_column_int(page, 15);
            m->setAtIdString(columnText(page, 16));
            m->setReadedIdsString(columnText(page, 17));
            m->m_nDeleteFlag = sqlite3_column_int(page, 18);
            m->m_nCancelFlag = sqlite3_column_int(page, 19);
            m->m_nReadedFlag = sqlite3_column_int(page, 20);
            list.prepend(m);
        }
        sqlite3_reset(page);
        raw += msSince(begin);
        qDeleteAll(list);
    }
    sqlite3_finalize(count);
    sqlite3_finalize(page);
    sqlite3_close(handle);
    state.counters["rows"] = rows;
    report(state, store, raw, "us", 1000);
}
BENCHMARK(BM_PageOf20)->Unit(benchmark::kMillisecond);

// One look-up by message id (with an empty cache), found every other time, beside the same
// prepared query directly.
void BM_CheckMessageHistoryExist(benchmark::State &state)
{
    const QString folder = copyOf(currentHistory());
    Store s(folder);
    sqlite3 *handle = openRaw(folder + kFileName);
    sqlite3_stmt *exists = nullptr;
    sqlite3_prepare_v2(
        handle, "SELECT 1 FROM HistoryMessages WHERE MsgID=? LIMIT 1", -1, &exists, nullptr);
    std::vector<QString> ids;
    for (int i = 0; i < 4096; ++i)
        ids.push_back(messageId(quint64(i % 2 ? mix(quint64(i)) % kMessages : kMessages * 2 + i)));
    const int batch = 1000;
    double store = 0;
    double raw = 0;
    size_t turn = 0;
    int found = 0;
    for (auto _ : state) {
        Clock::time_point begin = Clock::now();
        for (int i = 0; i < batch; ++i)
            found += s.history()->checkMessageHistoryExist(ids[(turn + size_t(i)) % ids.size()]);
        store += msSince(begin);

        begin = Clock::now();
        for (int i = 0; i < batch; ++i) {
            bindText(exists, 1, ids[(turn + size_t(i)) % ids.size()]);
            found += sqlite3_step(exists) == SQLITE_ROW;
            sqlite3_reset(exists);
        }
        raw += msSince(begin);
        turn += batch;
    }
    benchmark::DoNotOptimize(found);
    sqlite3_finalize(exists);
    sqlite3_close(handle);
    state.counters["found_share"] = double(found) / double(2 * batch * state.iterations());
    report(state, store, raw, "us_per_call", 1000.0 / batch);
}
BENCHMARK(BM_CheckMessageHistoryExist)->Unit(benchmark::kMillisecond);

// The statements opening a file runs directly: the probe, the version row, and for an old file
// the upgrade steps, in one transaction as the store runs them.
void openRawHistory(const QString &path, bool old)
{
    sqlite3 *handle = openRaw(path);
    execRaw(handle, "SELECT ID FROM HistoryMessages WHERE ID=1");
    execRaw(handle, "BEGIN IMMEDIATE");
    sqlite3_stmt *version = nullptr;
    sqlite3_prepare_v2(
        handle, "SELECT value FROM M_Property WHERE name='Version'", -1, &version, nullptr);
    sqlite3_step(version);
    sqlite3_finalize(version);
    execRaw(handle, "UPDATE M_Property SET value='1.11' WHERE name='Version'");
    if (old) {
        for (const historyschema::UpgradeStep &step : historyschema::upgradeSteps()) {
            execRaw(handle,
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                    .arg(QLatin1String(step.table), QLatin1String(step.column))
                    .toUtf8()
                    .constData());
        }
    }
    execRaw(handle, "COMMIT");
    sqlite3_close(handle);
}

// Opening the file of the 1,000,000 messages and closing it again: at the current version, or
// at 1.06 with every upgrade step (each side on a copy of its own).
void BM_OpenAndUpgrade(benchmark::State &state)
{
    const bool old = state.range(0) == 1;
    const QString &source = old ? oldHistory() : currentHistory();
    QString storeFolder = copyOf(source);
    QString rawFolder = copyOf(source);
    double store = 0;
    double raw = 0;
    for (auto _ : state) {
        if (old) {
            state.PauseTiming();
            removeCopy(storeFolder);
            removeCopy(rawFolder);
            storeFolder = copyOf(source);
            rawFolder = copyOf(source);
            state.ResumeTiming();
        }
        Clock::time_point begin = Clock::now();
        {
            Store s(storeFolder, false);
            s.history()->openMessageDB();
        }
        store += msSince(begin);

        begin = Clock::now();
        openRawHistory(rawFolder + kFileName, old);
        raw += msSince(begin);
    }
    removeCopy(storeFolder);
    removeCopy(rawFolder);
    report(state, store, raw, "us", 1000);
}
BENCHMARK(BM_OpenAndUpgrade)
    ->ArgName("old")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kxbench::RatioOptions options;
    options.runRatioWhat = "store / raw SQLite";
    options.runRatioGoal = 1.5;
    return kxbench::runBenchmarks(argc, argv, {}, options);
}
