// The message store beside the same durable work done directly with the SQLite C API in the same
// run, on a history of 1,000,000 messages over 1,000 conversations:
// - 100,000 messages arriving as pushes of 500 (offline) and as pushes of one (live), each push
//   as the receive path stores it: the duplicate look-up, the message, its unread entry and its
//   recent session, in one transaction per push. The raw side runs the same statements (one
//   prepared look-up and insert per row, the unread row, the session's update-or-insert once per
//   conversation and push) in one transaction per push: the same commit policy, with the store's
//   journal (WAL) and synchronous (FULL) settings on both sides. A live push then costs one
//   fsync on either side; the same 100,000 live pushes with synchronous OFF on both show the
//   store's own cost beside it.
// - the newest page of 20 of a conversation (the page count and the read) and the page before
//   it, read from where the newest ended, beside the same prepared SELECTs on the same indexes;
// - checkMessageHistoryExist beside a prepared look-up by id;
// - opening the file (the probe, quick_check, the version) and upgrading one of version 1.06.
// The ratios are printed at the end.
#include "runtime/database/CDbConnection.h"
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
#include <QHash>
#include <QSqlQuery>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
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

// The store of "me" with its home in folder, the file opened (or not); synchronous as the store
// sets it (FULL) unless told otherwise.
struct Store
{
    explicit Store(const QString &folder, bool open = true, const char *synchronous = nullptr)
        : host(folder)
        , account(&host)
    {
        if (!open)
            return;
        account.changeCurrentAccount(kMe, QString(), 1);
        if (synchronous) {
            QSqlQuery pragma(history()->getDBConn()->database());
            pragma.exec(QStringLiteral("PRAGMA synchronous=%1").arg(QLatin1String(synchronous)));
        }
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

// The file with the store's settings: WAL, a busy time-out, synchronous FULL (or as given).
sqlite3 *openRaw(const QString &path, const char *synchronous = "FULL")
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(raw, (QByteArray("PRAGMA synchronous=") + synchronous).constData(), nullptr,
        nullptr, nullptr);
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
    // A file of now has the page indexes; one of 1.06 gains them when it is opened.
    if (!old) {
        for (const QString &sql : historyschema::pageIndexStatements())
            execRaw(raw, sql.toUtf8().constData());
    }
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

// Message n arriving from a peer: conversation n % 1000, one second after the one before.
CMessageItem arrivingMessage(quint64 n, const QDateTime &start)
{
    CMessageItem m = historyMessage(n, start);
    const QString other = peer(int(n % kConversations));
    m.m_strFromJID = other;
    m.m_strToJID = kMe;
    m.m_strFromName = QStringLiteral("Peer %1").arg(n % kConversations);
    m.m_strToName = QStringLiteral("Me");
    return m;
}

const char *const kUnreadInsertSql
    = "INSERT INTO NewMessages (JID, MsgId, MsgType, MsgSubType, modifydate, ReadFlag, "
      "PromptFlag, AtMeFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
const char *const kSessionUpdateSql
    = "UPDATE RecentSessions SET Name=?, Content=?, Extra=?, modifydate=?, Top=?, Type=?, "
      "UnreadCounts=?, HelperUnreadCounts=? WHERE JID=?";
const char *const kSessionInsertSql
    = "INSERT INTO RecentSessions (JID, Name, Type, Content, Extra, modifydate, Top, "
      "UnreadCounts, HelperUnreadCounts) SELECT ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE NOT EXISTS "
      "(SELECT 1 FROM RecentSessions WHERE JID=?)";

// The statements of one push, directly: what the store writes for it.
class RawPushes
{
public:
    explicit RawPushes(sqlite3 *db)
        : m_db(db)
    {
        sqlite3_prepare_v2(db, "SELECT 1 FROM HistoryMessages WHERE MsgID=? LIMIT 1", -1,
            &m_exists, nullptr);
        sqlite3_prepare_v2(db, kInsertSql, -1, &m_insert, nullptr);
        sqlite3_prepare_v2(db, "SELECT 1 FROM JIDs WHERE Jid=? LIMIT 1", -1, &m_jid, nullptr);
        sqlite3_prepare_v2(db, kUnreadInsertSql, -1, &m_unread, nullptr);
        sqlite3_prepare_v2(db, kSessionUpdateSql, -1, &m_update, nullptr);
        sqlite3_prepare_v2(db, kSessionInsertSql, -1, &m_session, nullptr);
    }
    ~RawPushes()
    {
        for (sqlite3_stmt *s : { m_exists, m_insert, m_jid, m_unread, m_update, m_session })
            sqlite3_finalize(s);
    }

    void push(const CMessageItem *begin, const CMessageItem *end, const QString &now)
    {
        execRaw(m_db, "BEGIN IMMEDIATE");
        QHash<QString, const CMessageItem *> sessions;
        QStringList order;
        for (const CMessageItem *m = begin; m != end; ++m) {
            bindText(m_exists, 1, m->m_strMsgID);
            const bool stored = sqlite3_step(m_exists) == SQLITE_ROW;
            sqlite3_reset(m_exists);
            if (stored)
                continue;
            bindMessage(m_insert, *m);
            sqlite3_step(m_insert);
            sqlite3_reset(m_insert);
            if (!m_known.contains(m->m_strFromJID)) {
                bindText(m_jid, 1, m->m_strFromJID);
                if (sqlite3_step(m_jid) == SQLITE_ROW)
                    m_known.insert(m->m_strFromJID);
                sqlite3_reset(m_jid);
            }
            bindText(m_unread, 1, m->m_strFromJID);
            bindText(m_unread, 2, m->m_strMsgID);
            sqlite3_bind_int(m_unread, 3, m->m_nType);
            sqlite3_bind_int(m_unread, 4, m->m_nSubType);
            bindText(m_unread, 5, now);
            sqlite3_bind_int(m_unread, 6, 0);
            sqlite3_bind_int(m_unread, 7, 1);
            sqlite3_bind_int(m_unread, 8, 0);
            sqlite3_step(m_unread);
            sqlite3_reset(m_unread);
            if (!sessions.contains(m->m_strFromJID))
                order << m->m_strFromJID;
            sessions.insert(m->m_strFromJID, m);
        }
        // A conversation's session once per push, as it is after the push's last message: its
        // row updated, or added when it has none.
        const QString empty = QStringLiteral("");
        for (const QString &jid : qAsConst(order)) {
            const CMessageItem *m = sessions.value(jid);
            const auto texts = [&](sqlite3_stmt *s, int name, int content, int extra, int stamp) {
                bindText(s, name, m->m_strFromName);
                bindText(s, content, m->m_strBody);
                bindText(s, extra, empty);
                bindText(s, stamp, m->m_strStamp);
            };
            texts(m_update, 1, 2, 3, 4);
            for (const auto &v : { std::make_pair(5, 0), std::make_pair(6, 1), std::make_pair(7, 0),
                     std::make_pair(8, 1) })
                sqlite3_bind_int(m_update, v.first, v.second);
            bindText(m_update, 9, jid);
            bindText(m_session, 1, jid);
            texts(m_session, 2, 4, 5, 6);
            for (const auto &v : { std::make_pair(3, 1), std::make_pair(7, 0), std::make_pair(8, 0),
                     std::make_pair(9, 1) })
                sqlite3_bind_int(m_session, v.first, v.second);
            bindText(m_session, 10, jid);
            for (sqlite3_stmt *s : { m_update, m_session }) {
                sqlite3_step(s);
                sqlite3_reset(s);
            }
        }
        execRaw(m_db, "COMMIT");
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_exists = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    sqlite3_stmt *m_jid = nullptr;
    sqlite3_stmt *m_unread = nullptr;
    sqlite3_stmt *m_update = nullptr;
    sqlite3_stmt *m_session = nullptr;
    QSet<QString> m_known;
};

// Messages arriving from the peers as pushes of range(0) messages, range(1) in all, each side on
// a copy of the history of its own; range(2) 1 runs both with synchronous OFF instead of FULL.
void BM_ArrivingPushes(benchmark::State &state)
{
    const int pushSize = int(state.range(0));
    const int total = int(state.range(1));
    const char *synchronous = state.range(2) ? "OFF" : "FULL";
    std::vector<CMessageItem> arriving;
    arriving.reserve(size_t(total));
    const QDateTime start(QDate(2025, 6, 1), QTime(8, 0, 0));
    for (int n = 0; n < total; ++n)
        arriving.push_back(arrivingMessage(quint64(kMessages + n), start));
    const QString now = QStringLiteral("2025-06-01 08:00:00");

    double store = 0;
    double raw = 0;
    for (auto _ : state) {
        const QString storeFolder = copyOf(currentHistory());
        {
            Store s(storeFolder, true, state.range(2) ? synchronous : nullptr);
            CMessageHistoryManager *history = s.history();
            const Clock::time_point begin = Clock::now();
            for (int from = 0; from < total; from += pushSize) {
                history->beginBatch();
                for (int i = from; i < from + pushSize && i < total; ++i) {
                    const CMessageItem &m = arriving[size_t(i)];
                    if (history->lookupMessage(m.m_strMsgID) != CMessageHistoryManager::MessageAbsent)
                        continue;
                    history->addMessageHistory(&m);
                    s.account.recordArrival(m);
                }
                history->endBatch();
            }
            store += msSince(begin);
        }
        removeCopy(storeFolder);

        const QString rawFolder = copyOf(currentHistory());
        sqlite3 *handle = openRaw(rawFolder + kFileName, synchronous);
        const Clock::time_point begin = Clock::now();
        {
            RawPushes pushes(handle);
            for (int from = 0; from < total; from += pushSize)
                pushes.push(&arriving[size_t(from)],
                    &arriving[size_t(std::min(from + pushSize, total))], now);
        }
        raw += msSince(begin);
        sqlite3_close(handle);
        removeCopy(rawFolder);
    }
    state.counters["messages"] = total;
    report(state, store, raw, "us_per_message", 1000.0 / total);
}
BENCHMARK(BM_ArrivingPushes)
    ->ArgNames({ "push", "messages", "syncoff" })
    ->Args({ 500, kAdded, 0 })
    ->Args({ 1, 2000, 0 })
    ->Args({ 1, kAdded, 1 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

const char *const kItemColumnsSql
    = "MsgID, Scene, FromJID, FromName, ToJID, ToName, Type, SubType, Body, Object, Setting, "
      "Push, Stamp, FileName, Receipt, MsgState, MsgAtMembers, MsgReadedMembers, DeleteFlag, "
      "CancelFlag, ReadedFlag, ID";
// One direction of a person's conversation with its kind filter, as the store builds it.
const char *const kBranchWhere
    = "(FromJID=? AND ToJID=? AND Scene='p2p') AND (Type=1 OR (Type=3 AND (SubType=100 OR "
      "SubType=101 OR SubType=102 OR SubType=6)))";

QString columnText(sqlite3_stmt *stmt, int column)
{
    const void *text = sqlite3_column_text16(stmt, column);
    return QString::fromUtf16(
        static_cast<const ushort *>(text), sqlite3_column_bytes16(stmt, column) / 2);
}

// The page read directly: the two directions merged in time order; with an anchor, only the
// rows before it.
QByteArray pageSql(bool fromAnchor)
{
    const QByteArray before = fromAnchor ? " AND ((Stamp, ID) < (?, ?))" : "";
    const QByteArray branch = QByteArray("SELECT ") + kItemColumnsSql
        + " FROM HistoryMessages WHERE ((" + kBranchWhere + ")" + before
        + ") AND (DeleteFlag<>1)";
    return branch + " UNION ALL " + branch
        + " ORDER BY Stamp DESC, ID DESC LIMIT ? OFFSET ?";
}

// Reads a page's rows into message items, oldest first, as the store hands them out; the
// anchor of the oldest.
QList<CMessageItem *> readPage(sqlite3_stmt *page, QString &lastStamp, qint64 &lastId)
{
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
        lastStamp = m->m_strStamp;
        lastId = sqlite3_column_int64(page, 21);
        list.prepend(m);
    }
    sqlite3_reset(page);
    return list;
}

// A conversation's newest page of 20 (a new page object: the count and the read) and the page
// before it from the same object (read from where the newest ended), range(0) 0 and 1, beside
// the same statements directly: the count of each direction and the merged read.
void BM_ConversationPage(benchmark::State &state)
{
    const bool older = state.range(0) == 1;
    const QString folder = copyOf(currentHistory());
    Store s(folder);
    sqlite3 *handle = openRaw(folder + kFileName);
    sqlite3_stmt *count = nullptr;
    sqlite3_stmt *newest = nullptr;
    sqlite3_stmt *before = nullptr;
    sqlite3_prepare_v2(handle,
        (QByteArray("SELECT COUNT(*) FROM HistoryMessages WHERE ") + kBranchWhere).constData(), -1,
        &count, nullptr);
    sqlite3_prepare_v2(handle, pageSql(false).constData(), -1, &newest, nullptr);
    sqlite3_prepare_v2(handle, pageSql(true).constData(), -1, &before, nullptr);
    double store = 0;
    double raw = 0;
    int turn = 0;
    int rows = 0;
    for (auto _ : state) {
        const QString other = peer(turn++ % kConversations);
        // The newest page read first, outside the time, when the page before it is measured.
        CMessageHistoryItems items;
        items.m_nCurPage = 0;
        if (older) {
            s.history()->getMessageHistoryItems(other, JID_TYPE_USER, items);
            qDeleteAll(items.m_listItems);
            items.m_listItems.clear();
            items.m_nCurPage = items.m_nPageCount - 1;
        }
        Clock::time_point begin = Clock::now();
        s.history()->getMessageHistoryItems(other, JID_TYPE_USER, items);
        store += msSince(begin);
        rows = items.m_listItems.size();
        qDeleteAll(items.m_listItems);

        QString lastStamp;
        qint64 lastId = 0;
        int pageCount = 0;
        if (older) {
            for (const auto &direction : { std::make_pair(other, kMe), std::make_pair(kMe, other) }) {
                bindText(count, 1, direction.first);
                bindText(count, 2, direction.second);
                sqlite3_step(count);
                pageCount += sqlite3_column_int(count, 0);
                sqlite3_reset(count);
            }
            for (int b : { 1, 3 }) {
                bindText(newest, b, b == 1 ? other : kMe);
                bindText(newest, b + 1, b == 1 ? kMe : other);
            }
            sqlite3_bind_int(newest, 5, 20);
            sqlite3_bind_int(newest, 6, 0);
            qDeleteAll(readPage(newest, lastStamp, lastId));
        }
        begin = Clock::now();
        if (older) {
            for (int b : { 1, 5 }) {
                bindText(before, b, b == 1 ? other : kMe);
                bindText(before, b + 1, b == 1 ? kMe : other);
                bindText(before, b + 2, lastStamp);
                sqlite3_bind_int64(before, b + 3, lastId);
            }
            sqlite3_bind_int(before, 9, 20);
            sqlite3_bind_int(before, 10, 0);
            qDeleteAll(readPage(before, lastStamp, lastId));
        } else {
            int n = 0;
            for (const auto &direction : { std::make_pair(other, kMe), std::make_pair(kMe, other) }) {
                bindText(count, 1, direction.first);
                bindText(count, 2, direction.second);
                sqlite3_step(count);
                n += sqlite3_column_int(count, 0);
                sqlite3_reset(count);
            }
            pageCount = (n - 1) / 20 + 1;
            for (int b : { 1, 3 }) {
                bindText(newest, b, b == 1 ? other : kMe);
                bindText(newest, b + 1, b == 1 ? kMe : other);
            }
            sqlite3_bind_int(newest, 5, 20);
            sqlite3_bind_int(newest, 6, 0);
            qDeleteAll(readPage(newest, lastStamp, lastId));
        }
        raw += msSince(begin);
        benchmark::DoNotOptimize(pageCount);
    }
    for (sqlite3_stmt *st : { count, newest, before })
        sqlite3_finalize(st);
    sqlite3_close(handle);
    state.counters["rows"] = rows;
    report(state, store, raw, "us", 1000);
}
BENCHMARK(BM_ConversationPage)->ArgName("older")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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

// The statements opening a file runs directly: the probe, quick_check, the version row, for an
// old file the upgrade steps and the version in one transaction as the store runs them, and the
// page indexes (made for an old file, found for one of now).
void openRawHistory(const QString &path, bool old)
{
    sqlite3 *handle = openRaw(path);
    execRaw(handle, "SELECT ID FROM HistoryMessages WHERE ID=1");
    execRaw(handle, "PRAGMA quick_check");
    execRaw(handle, "BEGIN IMMEDIATE");
    sqlite3_stmt *version = nullptr;
    sqlite3_prepare_v2(
        handle, "SELECT value FROM M_Property WHERE name='Version'", -1, &version, nullptr);
    sqlite3_step(version);
    sqlite3_finalize(version);
    if (old) {
        for (const historyschema::UpgradeStep &step : historyschema::upgradeSteps()) {
            execRaw(handle,
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                    .arg(QLatin1String(step.table), QLatin1String(step.column))
                    .toUtf8()
                    .constData());
        }
        execRaw(handle, "UPDATE M_Property SET value='1.11' WHERE name='Version'");
    }
    execRaw(handle, "COMMIT");
    for (const QString &sql : historyschema::pageIndexStatements())
        execRaw(handle, sql.toUtf8().constData());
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
