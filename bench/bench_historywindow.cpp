// Turning pages of a person's conversation in the chat history window over a store of
// 1,000,000 messages in 1,000 conversations: the page's store read (its page and the
// conversation's first and last day) and its drawing into the text message view, beside the
// same two queries on the raw SQLite C API and the same sender lines and bodies inserted with a
// bare QTextCursor, in the same iteration one after the other. Pages are visited in a scattered
// order, so that both sides read by offset. Both end with the document laid out. The ratio is
// printed at the end.
#include "KxBenchRatios.h"
#include "foundation/Localizer.h"
#include "history/CKxFriendHisMsg.h"
#include "history/CKxHisPageFrame.h"
#include "messageview/CKXChatHistory.h"
#include "models/hub/CIMModels.h"
#include "platform/CKnownFolders.h"
#include "platform/KxPlatform.h"
#include "resources/KxClientResources.h"
#include "runtime/database/CDbConnection.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

// Reads the steady clock, which changes to the system time do not move, and keeps fractions of a
// millisecond, so that turns of well under a millisecond still add up.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const int kMessages = 1000000;
// With kMessages this fixes the size of the conversation paged: 1,000,000 / 1,000 is 1,000
// messages, which at 20 a page gives 50 pages. Changing one of the three changes which offsets the
// turns read.
const int kConversations = 1000;
// The LIMIT and offset step of the raw query. It has to equal the page size of the history window,
// because the page count used for the raw offsets is taken from the window; otherwise the two
// sides would read different rows.
const int kPageSize = 20;
const QString kMe = QStringLiteral("alice");
// The conversation paged: 1,000 messages, 50 pages.
const QString kPeer = QStringLiteral("user0421");

// Pads the number with zeros to four digits, so peer(421) is "user0421", the value of kPeer. kPeer
// has to stay among the names made here, or the benchmark would wait for a conversation that has
// no messages.
QString peer(int c)
{
    return QStringLiteral("user%1").arg(c, 4, 10, QLatin1Char('0'));
}

void bindText(sqlite3_stmt *stmt, int at, const QString &text)
{
    // The length is in bytes, two for each UTF-16 unit. SQLITE_TRANSIENT makes SQLite take its own
    // copy; callers pass temporaries that are gone before the statement is stepped.
    sqlite3_bind_text16(stmt, at, text.utf16(), text.size() * 2, SQLITE_TRANSIENT);
}

// Fills the signed-in user's history file directly: message n is of conversation n % 1000,
// every other one sent by the user, a second after the one before.
bool fillHistory(const QString &path)
{
    sqlite3 *raw = nullptr;
    // Opened without SQLITE_OPEN_CREATE: the file must already exist, with its tables, so a wrong
    // path fails here instead of leaving an empty database behind.
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK)
        return false;
    // The account's own connection to the same file may hold a lock for a moment, so wait up to
    // five seconds rather than fail at once with SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 5000);
    // The data lives in a temporary folder and is made anew for each run, so it need not survive a
    // crash. SQLite does not change this setting inside a transaction, hence its place before
    // BEGIN.
    sqlite3_exec(raw, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    // One transaction holds all 1,001,000 inserts; without it each would be committed on its own,
    // which is far slower.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *jid = nullptr;
    sqlite3_prepare_v2(
        raw, "INSERT INTO JIDs (Jid, Name, Type) VALUES (?, ?, 1)", -1, &jid, nullptr);
    for (int c = 0; c < kConversations; ++c) {
        bindText(jid, 1, peer(c));
        bindText(jid, 2, QStringLiteral("Peer %1").arg(c));
        sqlite3_step(jid);
        sqlite3_reset(jid);
    }
    sqlite3_finalize(jid);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(raw,
        "INSERT INTO HistoryMessages (MsgID, Scene, FromJID, FromName, ToJID, ToName, Type, "
        "SubType, Body, Stamp, MsgState, DeleteFlag, CancelFlag, ReadedFlag) VALUES (?, 'p2p', ?, "
        "?, ?, ?, 1, 1, ?, ?, 1, 0, 0, 1)",
        -1, &insert, nullptr);
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0, 0));
    for (int n = 0; n < kMessages; ++n) {
        const QString other = peer(n % kConversations);
        // n / 1000 is the message's place within its conversation, so the sender alternates there:
        // message 421 has place 0 and is from alice, message 1421 has place 1 and is from
        // user0421. Testing n % 2 would give a whole conversation one sender, because 1,000 is
        // even.
        const bool mine = (n / kConversations) % 2 == 0;
        bindText(insert, 1, QStringLiteral("m%1").arg(n));
        bindText(insert, 2, mine ? kMe : other);
        bindText(insert, 3, mine ? QStringLiteral("Alice") : other);
        bindText(insert, 4, mine ? other : kMe);
        bindText(insert, 5, mine ? other : QStringLiteral("Alice"));
        bindText(insert, 6,
            QStringLiteral("message %1 of the conversation, about the meeting at ten").arg(n));
        // Year first and fixed width, so that comparing stamps as text orders them by time; ORDER
        // BY, MIN and MAX in the queries rely on it. The last message, 999,999 seconds after the
        // start, falls on 2023-01-12.
        bindText(insert, 7, start.addSecs(n).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const bool ok = sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return ok;
}

// The page the window reads, directly: the conversation's two directions merged newest first,
// and its first and last day.
class RawPage
{
public:
    explicit RawPage(const QString &path)
    {
        // The connection and both statements are made once, outside the timed part, so read() is
        // charged for binding, stepping and decoding but not for parsing SQL.
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        // Types 1 and 2 pass whatever their subtype, type 3 with four subtypes only. The rows
        // filled in are all of type 1, so the filter drops none of them, but its cost stays in the
        // query.
        const char *kinds = "(Type=1 OR Type=2 OR (Type=3 AND (SubType=100 OR SubType=101 OR "
                            "SubType=102 OR SubType=6)))";
        // Numbered parameters let the second half swap the two people without binding them again.
        // UNION ALL skips the search for duplicates, which is not needed as a message between two
        // different people matches one half only. ID settles the order of equal stamps, so that
        // pages neither overlap nor leave gaps.
        const QByteArray page = QByteArray("SELECT FromJID, FromName, Stamp, Body FROM ("
                                           "SELECT ID, FromJID, FromName, Stamp, Body FROM "
                                           "HistoryMessages WHERE FromJID=?1 AND ToJID=?2 AND "
                                           "Scene='p2p' AND DeleteFlag<>1 AND ")
            + kinds
            + " UNION ALL SELECT ID, FromJID, FromName, Stamp, Body FROM HistoryMessages WHERE "
              "FromJID=?2 AND ToJID=?1 AND Scene='p2p' AND DeleteFlag<>1 AND "
            + kinds + ") ORDER BY Stamp DESC, ID DESC LIMIT ?3 OFFSET ?4";
        sqlite3_prepare_v2(m_db, page.constData(), -1, &m_page, nullptr);
        sqlite3_prepare_v2(m_db,
            "SELECT MIN(Stamp), MAX(Stamp) FROM HistoryMessages WHERE (FromJID=?1 OR ToJID=?1) "
            "AND Scene='p2p' AND DeleteFlag<>1",
            -1, &m_range, nullptr);
    }
    ~RawPage()
    {
        // The statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        sqlite3_finalize(m_page);
        sqlite3_finalize(m_range);
        sqlite3_close(m_db);
    }

    struct Row
    {
        QString from;
        QString name;
        QString stamp;
        QString body;
    };

    // Page index 0 the oldest of pageCount pages; rows oldest first.
    QList<Row> read(int index, int pageCount, QDate &first, QDate &last)
    {
        QList<Row> rows;
        bindText(m_page, 1, kPeer);
        bindText(m_page, 2, kMe);
        sqlite3_bind_int(m_page, 3, kPageSize);
        // The offset counts back from the newest message while the index counts up from the oldest
        // page. Of 50 pages, index 49 gives offset 0, index 3 gives 920 and index 0 gives 980.
        sqlite3_bind_int(m_page, 4, (pageCount - 1 - index) * kPageSize);
        while (sqlite3_step(m_page) == SQLITE_ROW) {
            Row row;
            for (int c = 0; c < 4; ++c) {
                // The text is asked for before its byte count, so that the count is that of the
                // UTF-16 form. The pointer holds only until the next step, and fromUtf16 copies
                // from it in time.
                const auto *text = static_cast<const ushort *>(sqlite3_column_text16(m_page, c));
                const QString value
                    = QString::fromUtf16(text, sqlite3_column_bytes16(m_page, c) / 2);
                (c == 0 ? row.from : c == 1 ? row.name : c == 2 ? row.stamp : row.body) = value;
            }
            // The query delivers newest first, so putting each row in front leaves the list oldest
            // first, the order in which drawBare inserts.
            rows.prepend(row);
        }
        // Ends the read and its lock on the database, and makes the statement ready for the next
        // call; SQLite rejects new bindings on a statement that is still being stepped.
        sqlite3_reset(m_page);
        bindText(m_range, 1, kPeer);
        // An aggregate without GROUP BY yields one row even when nothing matches. Its values are
        // then NULL, which become empty strings and so invalid dates.
        if (sqlite3_step(m_range) == SQLITE_ROW) {
            // The first ten characters of a stamp are its day: "2023-01-12 21:30:21" gives
            // 2023-01-12.
            first = QDate::fromString(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_range, 0)))
                    .left(10),
                Qt::ISODate);
            last = QDate::fromString(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_range, 1)))
                    .left(10),
                Qt::ISODate);
        }
        sqlite3_reset(m_range);
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_page = nullptr;
    sqlite3_stmt *m_range = nullptr;
};

// What the view draws of a text message: the sender line (name and time in its colour) and
// the body in a block of its own.
void drawBare(QTextBrowser &bare, const QList<RawPage::Row> &rows)
{
    bare.clear();
    QTextCursor cursor(bare.document());
    QTextCharFormat sender;
    QTextCharFormat body;
    for (const RawPage::Row &row : rows) {
        sender.setForeground(row.from == kMe ? QColor(0, 128, 64) : QColor(0, 0, 255));
        cursor.insertBlock();
        cursor.insertText(row.name + QLatin1Char(' ') + row.stamp, sender);
        cursor.insertBlock();
        cursor.insertText(row.body, body);
        cursor.insertBlock();
    }
    // The text layout works lazily; asking for the document's size makes it finish, so that its
    // cost falls within the caller's timing.
    bare.document()->documentLayout()->documentSize();
}

// Set by main before the benchmarks run, from the connection the client itself uses, so that both
// sides read the same file.
QString g_path;

void BM_TurnPages(benchmark::State &state)
{
    CKxFriendHisMsg page(nullptr, 1);
    page.resize(700, 560);
    page.show();
    page.setPendingSession(kPeer);
    page.loadSessions();
    QElapsedTimer waited;
    waited.start();
    // The conversation is selected through the event loop, so events are handled until it is
    // there, for a minute at most. The page count below is read after this, when it belongs to
    // kPeer.
    while (page.session() != kPeer && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (page.session() != kPeer) {
        state.SkipWithError("the conversation's row did not come");
        return;
    }
    const int pageCount = page.query().m_nPageCount;
    RawPage raw(g_path);
    QTextBrowser bare;
    // The same size as the window's view, so that lines wrap at the same width and both layouts do
    // similar work.
    bare.resize(page.historyView()->size());
    bare.show();
    double windowMs = 0;
    double rawMs = 0;
    // With 50 pages the turns visit 3, 20, 37, 4, 21 and so on. As 17 and 50 have no common
    // factor, no page comes twice within the 30 iterations.
    int turn = 0;
    int drawn = 0;
    for (auto _ : state) {
        // Scattered, never the newest page twice running.
        const int index = (turn++ * 17 + 3) % pageCount;
        Clock::time_point start = Clock::now();
        page.SLOT_GotoPage(index);
        // Inside the timed part for the same reason as in drawBare: without it the window could
        // leave part of its layout for later and look faster than it is.
        page.historyView()->document()->documentLayout()->documentSize();
        windowMs += msSince(start);

        start = Clock::now();
        QDate first;
        QDate last;
        // The two days are not used afterwards, but the window reads them too, so fetching them
        // keeps the work equal.
        const QList<RawPage::Row> rows = raw.read(index, pageCount, first, last);
        drawBare(bare, rows);
        rawMs += msSince(start);
        drawn += rows.size();
        // Repaints and other events left by both sides are handled here, where neither clock is
        // running.
        QCoreApplication::processEvents();
    }
    const double n = double(state.iterations());
    state.SetLabel("a page of a person in the history window / the same queries on the raw "
                   "SQLite C API and a bare QTextCursor");
    state.counters["window_ms"] = windowMs / n;
    state.counters["raw_ms"] = rawMs / n;
    state.counters["rows_per_page"] = drawn / n;
    state.counters["ratio"] = windowMs / rawMs;
}
BENCHMARK(BM_TurnPages)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    // Has to precede QApplication, which picks its platform plugin when constructed; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KxInitClientResources();
    QTemporaryDir root;
    auto folders = std::make_shared<CKnownFolders>(root.path());
    // Points the client's folders at the temporary directory before the model hub starts, so that
    // its settings and databases are made there and not in the user's own folders.
    KxPlatform::setKnownFolders(folders);
    const QString program = folders->applicationDir();
    QDir().mkpath(program + QStringLiteral("/settings"));
    QFile settings(program + QStringLiteral("/settings/sys_prod.ini"));
    if (!settings.open(QIODevice::WriteOnly) || settings.write("[sys]\r\nAppKey=benchapp\r\n") <= 0)
        return 1;
    // Closing flushes the buffered text, so the settings are complete on disk before init below.
    settings.close();
    if (!CIMModels::GetInstance()->init(QStringLiteral("VelkaConnect"),
            QStringLiteral("VelkaConnectProd"), QStringLiteral("1.0.2"))) {
        std::fprintf(stderr, "bench_historywindow: the model hub did not start\n");
        return 1;
    }
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    // Signing in comes before the database path is asked for, since the history file belongs to
    // the account.
    account->changeCurrentAccount(kMe, QStringLiteral("pw"), 1);
    Localizer::GetInstance()->SetLanguage(Localizer::English);
    g_path = account->getMessageHistoryManager()->getDBConn()->database().databaseName();
    if (!fillHistory(g_path)) {
        std::fprintf(stderr, "bench_historywindow: the history could not be filled\n");
        return 1;
    }

    kxbench::RatioOptions options;
    options.runRatioWhat = "history window page / raw SQLite and a bare QTextCursor";
    options.runRatioGoal = 1.5;
    const int rc = kxbench::runBenchmarks(argc, argv, {}, options);
    // Both singletons are released while the application object and the temporary directory,
    // locals of main, still exist.
    CAppInstance::Release();
    CIMModels::Release();
    return rc;
}
