// Search as you type in the main window's search box over a core signed in to the in-process
// local server, with a directory of 100,000 users downloaded, recent searches, a team and a
// service number, the box set up as the main window sets it up (a searching indicator shown
// over the list while a search runs, and the strip below it): from the last key, with the pause
// set to 0, until the sections' rows are in the tree model, for a table of prefixes. Beside it
// in the same run the plain way: the statements the directory's search runs for that key, on
// the SQLite C API against the same database file, kept prepared as the directory keeps them and
// with every column turned into a QString as the search must, and the same number of rows built
// beforehand inserted into a tree model. Goal: within 1.5 times.
//
// A search must never block the GUI thread, so the plain way too runs its statements on a
// thread of its own, woken for each search as the database pool's thread is, and hands the
// rows back to the GUI thread, which inserts them. The same statements run on the GUI thread
// are printed beside it for comparison.
//
// The event bus delivers every pass of the event loop here (interval 0): its polling interval
// (200 ms in the client, 5 ms in the tests) is a wait, not work, and is left out of both sides.
//
// Both sides end when their last row is in the model, the box's in its hidden list as the plain
// side's: the box then shows its list again, which lays out every row (printed apart, "with its
// list shown again"). The core writes no log file here, as in the tests; the client's does.
#include "KxBenchRatios.h"
#include "KxBenchTime.h"
#include "KxClientCoreTest.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "directory/db/ImDbDatabase.h"
#include "directory/db/tb_org_userTable.h"
#include "directory/org/CIMSearchHistoryModel.h"
#include "directory/org/CIMSearchResult.h"
#include "directory/org/IDirectoryHost.h"
#include "foundation/ClientGlobals.h"
#include "mainwindow/CKxRosterSearchEdit.h"
#include "mainwindow/CTreeItemInfo.h"
#include "mainwindow/TreeItemFactory.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "session/user/CIMRosterHandler.h"
#include "store/CUserAccount.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using kxbench::Clock;
using kxbench::msSince;

const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "profile": {"uid": "alice", "cn": "Alice Liddell"},
     "contacts": [{"id": 11, "name": "Friends", "type": 1, "members": ["carol"]}]},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token",
     "profile": {"uid": "carol", "cn": "Carol"}}
  ],
  "teams": [
    {"team_id": "1000000000000021", "name": "Car Pool", "type": "group",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]}
  ],
  "serviceNumbers": {
    "numbers": [{"sid": 9, "title": "Car Desk"}],
    "subscriptions": {"alice": [9]}
  },
  "directory": {
    "generate": {"departments": 5000, "users": 100000},
    "departments": [{"departmentNumber": "0", "departmentName": "Velka", "displayName": "Velka",
                     "parentId": "", "isRoot": "1", "displayId": 0}],
    "users": [{"uid": "carol", "cn": "Carol", "departmentnumber": "4",
               "departmentname": "Sales", "empstatus": "1"}]
  }
})";

// The prefixes typed, and the statement each makes the directory run (after the exact uid
// look-up every key without Chinese gets first).
enum class Path { FullText, Like };
struct Prefix
{
    const char *key;
    Path path;
};
const Prefix kPrefixes[] = {
    { "张伟", Path::FullText },
    { "zhang", Path::Like },
    { "u0543", Path::Like },
    { "car", Path::Like },
};

// Answers of one box seen after the box handled them: it subscribed first, and the bus calls
// handlers in the order they subscribed.
class AnswerProbe : public CIMEventHandler
{
public:
    explicit AnswerProbe(const CKxRosterSearchEdit *box)
        : m_box(box)
    {
        subscribeEvent(IMEVENT_SEARCH_RESULT);
    }
    void HandleEvent(CIMEvent *event) override
    {
        const auto *answer = eventAs<CIMSearchResultEvent>(event);
        if (answer && m_box->askerId().owns(answer->getUserParam())) {
            at = Clock::now();
            ++answers;
        }
    }
    const CKxRosterSearchEdit *m_box;
    Clock::time_point at;
    int answers = 0;
};

// The core, signed in as alice, with the directory downloaded; made once for every run.
class SearchCore : public kxclienttest::ClientCoreTest
{
public:
    bool start()
    {
        SetUpTestSuite();
        startClientCore(kFixture);
        if (HasFatalFailure())
            return false;
        runPostLoginSteps();
        settings->setSNServerUrl(servers->httpServer()->httpsUrl(QStringLiteral("/mpm-api")));
        login("alice", "alice-pass");
        if (HasFatalFailure())
            return false;
        handlers()->GetRosterHandler()->fetchGroupList();
        const bool contacts = kxtest::waitUntil([] {
            const CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
            return roster && roster->findItemByUID(QStringLiteral("carol"));
        });
        handlers()->GetSNHandler()->fetchMySNList();
        const bool desk = kxtest::waitUntil([] {
            const CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
            return roster && roster->findItemByUID(QStringLiteral("service_no_9"));
        });
        CIMSearchHistoryModel *history = hub()->getSearchHistoryModel();
        const QString me = hub()->getUserAccount()->getUserId();
        for (int i = 0; i < 20; ++i)
            history->setSearchKey(
                me, QStringLiteral("key %1").arg(i), SEARCHHISTORY_MODEL_TYPE_ORG);
        CIMEventBus::GetInstance()->setDispatchInterval(0);
        return contacts && desk && waitForMembers(QStringLiteral("1000000000000021"), 2);
    }
    void stop() { TearDown(); }
    void TestBody() override { }
};

// One row of the directory as the search must hand it on: every column as a text.
using RawRow = std::vector<QString>;

// The statements searchByKey runs, each prepared once, as the directory's table keeps its own.
std::map<std::pair<sqlite3 *, std::string>, sqlite3_stmt *> g_prepared;

sqlite3_stmt *preparedOnce(sqlite3 *raw, const std::string &sql)
{
    sqlite3_stmt *&stmt = g_prepared[{ raw, sql }];
    if (!stmt && sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw statement: %s\n", sqlite3_errmsg(raw));
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    return stmt;
}

// The rows of one statement, bound, stepped and reset; each column turned into a QString, as
// the box's search must turn them.
int rawStatement(sqlite3 *raw, const std::string &sql, const std::vector<std::string> &texts,
    int limit, std::vector<RawRow> *rows)
{
    sqlite3_stmt *stmt = preparedOnce(raw, sql);
    if (!stmt)
        return 0;
    int i = 1;
    for (const std::string &t : texts)
        sqlite3_bind_text(stmt, i++, t.data(), int(t.size()), SQLITE_STATIC);
    if (limit >= 0)
        sqlite3_bind_int(stmt, i, limit);
    const int columns = sqlite3_column_count(stmt);
    int n = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        RawRow row;
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                    sqlite3_column_bytes(stmt, c)));
        if (rows)
            rows->push_back(std::move(row));
        ++n;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return n;
}

int rawSearch(
    sqlite3 *raw, const std::string &columns, const Prefix &prefix, std::vector<RawRow> *rows)
{
    const std::string select = "select " + columns + " from tb_org_user where ";
    const std::string key = prefix.key;
    if (prefix.path == Path::FullText)
        return rawStatement(raw,
            select
                + "uid in (select memberaccount from tb_org_search where membername match ? "
                  "limit ?) order by py",
            { "\"" + key + "*\"" }, 50, rows);
    if (rawStatement(raw, select + "uid = ?", { key }, -1, rows) > 0)
        return int(rows ? rows->size() : 1);
    return rawStatement(raw,
        select
            + "dispFlag = 1 and (cn like ? escape '\\' or en like ? escape '\\' or uid like ? "
              "escape '\\' or py like ? escape '\\' or mobile like ? escape '\\' or "
              "telephonenumber like ? escape '\\') order by py limit ?",
        std::vector<std::string>(6, "%" + key + "%"), 50, rows);
}

// A bare thread that sleeps until it is handed a job, as a pool thread does.
class PlainWorker
{
public:
    PlainWorker()
        : m_thread([this] { loop(); })
    {
    }
    ~PlainWorker()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    // Runs the job there; the GUI thread waits for it as it waits for the box's answer.
    void run(std::function<void()> job)
    {
        m_done.store(false, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = std::move(job);
        }
        m_wake.notify_one();
        while (!m_done.load(std::memory_order_acquire)) { }
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || m_job; });
            if (m_stop)
                return;
            std::function<void()> job = std::move(m_job);
            m_job = nullptr;
            lock.unlock();
            job();
            m_done.store(true, std::memory_order_release);
            lock.lock();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_job; // under m_mutex
    bool m_stop = false; // under m_mutex
    std::atomic<bool> m_done { false };
    std::thread m_thread;
};

PlainWorker *g_worker = nullptr;
// The worker's connection, and the GUI thread's: neither warms the other's page cache.
sqlite3 *g_raw = nullptr;
sqlite3 *g_rawHere = nullptr;
std::string g_columns;
size_t g_uidColumn = 0;
std::vector<double> g_box[std::size(kPrefixes)];
std::vector<double> g_plain[std::size(kPrefixes)];
// The plain way with its statements on the GUI thread.
std::vector<double> g_plainHere[std::size(kPrefixes)];
// The box's time until the answer reached it, and from there until its rows were built.
std::vector<double> g_answer[std::size(kPrefixes)];
std::vector<double> g_build[std::size(kPrefixes)];
// The box's time until its answer was handled: the rows in the model and the list shown.
std::vector<double> g_shown[std::size(kPrefixes)];
int g_rows[std::size(kPrefixes)];

void BM_SearchAsYouType(benchmark::State &state)
{
    const Prefix &prefix = kPrefixes[state.range(0)];
    const QString key = QString::fromUtf8(prefix.key);
    QWidget window;
    window.resize(300, 600);
    // Sees every answer before the box does: the split between the search and the rows.
    AnswerProbe arrival(nullptr);
    auto *edit = new CKxRosterSearchEdit(&window, 2);
    arrival.m_box = edit;
    auto *list = new CKxTreelist(&window);
    list->setGeometry(0, 40, 280, 510);
    // The main window's searching indicator over the list and its strip below it.
    auto *busy = new QWidget(&window);
    busy->setGeometry(0, 40, 280, 510);
    busy->hide();
    auto *hint = new QWidget(&window);
    hint->setGeometry(0, 550, 280, 30);
    edit->setResultList(list);
    edit->setBusyPage(busy);
    edit->setHintPage(hint);
    edit->setSearchReady(true);
    edit->setSearchPause(0);
    window.show();
    AnswerProbe probe(edit);
    // The end of the box's time: the last of its rows in the tree model, as on the plain side.
    // Showing the list again, which lays out every row, comes after and is timed apart.
    Clock::time_point rowsAt;
    const auto rowArrived = [&rowsAt] { rowsAt = Clock::now(); };
    QObject::connect(list->treeModel(), &QAbstractItemModel::rowsInserted, rowArrived);
    QObject::connect(list->treeModel(), &QAbstractItemModel::dataChanged, rowArrived);
    // The plain way: the same statements on the C API on a thread of their own, the same number
    // of rows built beforehand inserted into a tree model; the statements on the GUI thread too.
    const auto runPlain = [&prefix](int rows, double *plain, double *plainHere) {
        std::vector<RawRow> found;
        const Clock::time_point plainStart = Clock::now();
        g_worker->run([&found, &prefix] { rawSearch(g_raw, g_columns, prefix, &found); });
        *plain = msSince(plainStart);
        std::vector<RawRow> foundHere;
        const Clock::time_point hereStart = Clock::now();
        rawSearch(g_rawHere, g_columns, prefix, &foundHere);
        *plainHere = msSince(hereStart);
        CKxTreelist plainList;
        CTreeModel *model = plainList.treeModel();
        std::vector<CKxTreeListData *> prebuilt;
        const CTreeItemLook look = CTreeItemLook::current();
        for (int i = 0; i < rows; ++i) {
            CTreeItemInfo info;
            if (found.empty()) {
                info.m_jid = info.m_name = QStringLiteral("x");
            } else {
                const RawRow &row = found[size_t(i) % found.size()];
                info.m_jid = row[g_uidColumn];
                info.m_name = row[0];
            }
            info.m_dataType = 7;
            prebuilt.push_back(createTreeListData(14, &info, look));
        }
        const Clock::time_point insertStart = Clock::now();
        for (CKxTreeListData *row : prebuilt) {
            const int at = model->rowCount(QModelIndex());
            model->insertRows(at, 1, QModelIndex());
            model->setData(model->index(at, 0, QModelIndex()),
                QVariant::fromValue(static_cast<void *>(row)), Qt::DisplayRole);
        }
        const double inserts = msSince(insertStart);
        *plain += inserts;
        *plainHere += inserts;
    };
    int iteration = 0;
    for (auto _ : state) {
        // The box: the whole prefix lands at once, as its last key would after the earlier
        // keys' answers; the field is emptied between runs, which searches nothing. The
        // window then lays out and paints the last run's rows before the clock starts, as it
        // has long done in the client by the time its search pause ends.
        edit->clear();
        for (int pass = 0; pass < 5; ++pass)
            QCoreApplication::processEvents();
        window.repaint();
        QCoreApplication::processEvents();
        // Every other run the plain way goes first: which side runs second, in the wake of the
        // other's work, changes both sides' times.
        const bool plainFirst = iteration++ % 2 == 1;
        double plain = 0;
        double plainHere = 0;
        if (plainFirst)
            runPlain(g_rows[state.range(0)], &plain, &plainHere);
        const int before = probe.answers;
        rowsAt = Clock::time_point();
        const Clock::time_point start = Clock::now();
        edit->setText(key);
        while (probe.answers == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double shown = std::chrono::duration<double, std::milli>(probe.at - start).count();
        // An answer without rows ends when it is handled.
        const Clock::time_point end = rowsAt > start ? rowsAt : probe.at;
        const double box = std::chrono::duration<double, std::milli>(end - start).count();
        const int rows = list->treeModel()->rowCount();
        if (!plainFirst)
            runPlain(rows, &plain, &plainHere);
        g_box[state.range(0)].push_back(box);
        g_shown[state.range(0)].push_back(shown);
        g_plain[state.range(0)].push_back(plain);
        g_plainHere[state.range(0)].push_back(plainHere);
        g_answer[state.range(0)].push_back(
            std::chrono::duration<double, std::milli>(arrival.at - start).count());
        g_build[state.range(0)].push_back(
            std::chrono::duration<double, std::milli>(end - arrival.at).count());
        g_rows[state.range(0)] = rows;
        state.SetIterationTime(box / 1000.0);
        state.counters["rows"] = rows;
        // The part of the box's time spent making the rows from the answer.
        state.counters["rows_ms"]
            = std::chrono::duration<double, std::milli>(end - arrival.at).count();
        state.counters["plain_ms"] = plain;
        state.counters["ratio"] = box / plain;
    }
}
BENCHMARK(BM_SearchAsYouType)
    ->ArgName("prefix")
    ->DenseRange(0, int(std::size(kPrefixes)) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KxClient::setUIFactor(1.0);
    auto core = std::make_unique<SearchCore>();
    if (!core->start()) {
        std::fprintf(stderr, "the core did not sign in with its directory\n");
        return 1;
    }
    const QString path = kxdir::orgDatabase()->getDBPath();
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &g_raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_open_v2(file.constData(), &g_rawHere, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK) {
        std::fprintf(stderr, "the directory's database %s does not open\n", qPrintable(path));
        return 1;
    }
    const QString columnList = kxdir::orgDatabase()->gettb_org_userTable()->columnList();
    g_columns = columnList.toStdString();
    const QStringList columnNames = columnList.split(QLatin1Char(','));
    for (int c = 0; c < columnNames.size(); ++c) {
        if (columnNames[c].trimmed() == QLatin1String("uid"))
            g_uidColumn = size_t(c);
    }
    kxbench::RatioOptions options;
    options.runRatioWhat = "box / C API search and inserts (last iteration)";
    options.runRatioGoal = 1.5;
    options.printMore = [] {
        for (size_t i = 0; i < std::size(kPrefixes); ++i) {
            const double box = kxbench::median(g_box[i]);
            const double plain = kxbench::median(g_plain[i]);
            char ms[96];
            std::snprintf(ms, sizeof ms, " %.2f / %.2f ms (answer %.2f, rows %.2f)", box, plain,
                kxbench::median(g_answer[i]), kxbench::median(g_build[i]));
            kxbench::printRatio(std::string("search \"") + kPrefixes[i].key + "\" ("
                    + std::to_string(g_rows[i]) + " rows), box / C API and inserts, medians" + ms,
                box / std::max(plain, 1e-9), 1.5);
        }
        // A time per prefix and a ratio of two times, without a goal.
        const auto printBeside = [](const char *what, const std::vector<double> *shown,
                                     const std::vector<double> *over,
                                     const std::vector<double> *under) {
            for (size_t i = 0; i < std::size(kPrefixes); ++i) {
                char ms[64];
                std::snprintf(ms, sizeof ms, " %.2f ms", kxbench::median(shown[i]));
                kxbench::printRatio(
                    std::string("search \"") + kPrefixes[i].key + "\", " + what + ", medians" + ms,
                    kxbench::median(over[i]) / std::max(kxbench::median(under[i]), 1e-9));
            }
        };
        printBeside("box with its list shown again / C API and inserts", g_shown, g_shown, g_plain);
        printBeside("box / the same with the statements on the GUI thread", g_plainHere, g_box,
            g_plainHere);
    };
    PlainWorker worker;
    g_worker = &worker;
    const int status = kxbench::runBenchmarks(argc, argv, {}, options);
    g_worker = nullptr;
    for (const auto &prepared : g_prepared)
        sqlite3_finalize(prepared.second);
    sqlite3_close(g_raw);
    sqlite3_close(g_rawHere);
    core->stop();
    core.reset();
    return status;
}
