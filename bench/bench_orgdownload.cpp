// A full directory refresh of 5,000 departments and 100,000 users from the local server's user
// service over HTTPS (download, package files, unzip, parse, the import under the rules, the
// user write, the display flags and the full-text copy), beside the same work done with the
// raw libraries in the same run: minizip's unzip, protobuf's parse and SQLite's own inserts
// and full-text copy. Seconds and peak memory of each, and the ratio, are printed.
#include "LocalDirectory.h"
#include "LocalDirectoryService.h"
#include "LocalFixture.h"
#include "LocalHttpServer.h"
#include "KxBenchRatios.h"
#include "TestCertificateAuthority.h"
#include "directory/db/ImDbDatabase.h"
#include "directory/db/tb_org_deptTable.h"
#include "directory/db/tb_org_userTable.h"
#include "directory/org/CIMOrgHandler.h"
#include "directory/pb/IM.OrgDept.pb.h"
#include "directory/pb/IM.OrgUser.pb.h"
#include "lifecycle/KxCore.h"
#include "models/hub/CIMModels.h"
#include "platform/CKnownFolders.h"
#include "platform/KxPlatform.h"
#include "runtime/CIMBaseEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CTask.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/http/CHttpClient.h"
#include "store/CUserAccount.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <google/protobuf/io/coded_stream.h>
#include <minizip/unzip.h>
#include <sqlite3.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Sizes of the generated directory; measureRaw also checks its parsed counts against them.
const int kDepts = 5000;
const int kUsers = 100000;

// The resident set's peak above its level at start, sampled every few milliseconds.
class PeakMemory
{
public:
    // malloc_trim hands freed heap pages back to the system before the base level is read.
    // Otherwise memory left over from an earlier measurement could be reused and the growth would
    // look too small.
    PeakMemory()
        : m_base((malloc_trim(0), residentKb()))
        , m_peak(m_base)
        , m_thread([this] {
            // Until stop() has joined it, this thread is the only writer of m_peak, so a plain
            // compare and store is enough. A peak shorter than the 5 ms pause can go unseen.
            while (!m_stop) {
                const long now = residentKb();
                if (now > m_peak)
                    m_peak = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        })
    {
    }
    ~PeakMemory() { stop(); }
    // Returns the growth in kB: a base of 100,000 and a peak of 350,000 give 250,000. The exchange
    // lets only the first call join the thread, so the destructor may follow an explicit stop().
    long stop()
    {
        if (!m_stop.exchange(true))
            m_thread.join();
        // One more reading after the join catches growth since the last sample.
        const long now = residentKb();
        return (now > m_peak ? now : m_peak.load()) - m_base;
    }
    // The second field of statm is the resident size in pages. With 4096-byte pages, 25,000 pages
    // become 25,000 * 4 = 100,000 kB. An unreadable file counts as 0.
    static long residentKb()
    {
        long pages = 0, resident = 0;
        FILE *f = std::fopen("/proc/self/statm", "r");
        if (f) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose(f);
        }
        return resident * (sysconf(_SC_PAGESIZE) / 1024);
    }

private:
    long m_base;
    std::atomic<long> m_peak;
    std::atomic<bool> m_stop { false };
    // Declared last because members are initialised in declaration order: the thread reads m_stop
    // and m_peak as soon as it starts.
    std::thread m_thread;
};

struct Result
{
    // Wall-clock time of one side, and below it the growth of resident memory in kB over the level
    // at its start.
    double seconds = 0;
    long peakKb = 0;
};

// The first entry of an archive, with minizip.
QByteArray rawUnzip(const QString &path)
{
    // Stays empty when the archive does not open or has no readable first entry; the count check
    // in measureRaw then reports the missing rows.
    QByteArray out;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip || unzGoToFirstFile(zip) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return out;
    char block[65536];
    // The read returns the byte count, 0 at the end of the entry and a negative value on an error.
    // Both of the latter end the loop with what was read so far.
    int n = 0;
    while ((n = unzReadCurrentFile(zip, block, sizeof block)) > 0)
        out.append(block, n);
    unzCloseCurrentFile(zip);
    unzClose(zip);
    return out;
}

// Reads a run of messages, each preceded by its length as a varint; the bytes AC 02, for example,
// announce 300 bytes. The end of the data ends the loop, and a message that fails to parse ends it
// with the earlier ones kept.
template <class Message> std::vector<std::unique_ptr<Message>> rawParse(const QByteArray &bytes)
{
    std::vector<std::unique_ptr<Message>> out;
    google::protobuf::io::CodedInputStream in(
        reinterpret_cast<const uint8_t *>(bytes.constData()), bytes.size());
    uint32_t length = 0;
    while (in.ReadVarint32(&length)) {
        // Without the limit the parser would read on into the next message, since a protobuf
        // message does not mark its own end. Popping it restores the view of the whole buffer for
        // the next length.
        const auto limit = in.PushLimit(int(length));
        auto message = std::make_unique<Message>();
        if (!message->ParseFromCodedStream(&in))
            break;
        in.PopLimit(limit);
        out.push_back(std::move(message));
    }
    return out;
}

void bindText(sqlite3_stmt *s, int i, const std::string &v)
{
    // SQLite keeps only the pointer, so v must stay alive and unchanged until the statement has
    // been stepped. Never pass a temporary.
    sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_STATIC);
}

// The same rows into the same tables with SQLite's own interface, then the full-text copy.
void rawInsert(const QString &path, const std::vector<std::unique_ptr<IM::OrgDept::Dept>> &depts,
    const std::vector<std::unique_ptr<IM::OrgUser::User>> &users, const QString &deptSql,
    const QString &userSql, const QString &deptInsert, const QString &userInsert)
{
    // Creates the database, inserts departments and users in a transaction each, and fills the
    // search table last. The caller's messages must outlive the call, because their strings are
    // bound without a copy.
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, deptSql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, userSql.toUtf8().constData(), nullptr, nullptr, nullptr);
    // The two create statements cover only the department and user tables, so the search table is
    // made here.
    sqlite3_exec(db, "CREATE VIRTUAL TABLE tb_org_search USING FTS3 (membername TEXT,memberaccount TEXT)",
        nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, deptInsert.toUtf8().constData(), -1, &s, nullptr);
    for (const auto &d : depts) {
        bindText(s, 1, d->departmentname());
        bindText(s, 2, d->departmentnumber());
        bindText(s, 3, d->displayid());
        bindText(s, 4, d->displayname());
        bindText(s, 5, d->isroot());
        bindText(s, 6, d->mail());
        bindText(s, 7, d->modifytimestamp());
        bindText(s, 8, d->ostyle());
        bindText(s, 9, d->parentid());
        bindText(s, 10, d->parentname());
        bindText(s, 11, d->personincharge());
        // Parameters 12 to 14 are skipped. SQLite treats a parameter that was never bound as NULL,
        // so those columns stay NULL in every row.
        bindText(s, 15, d->departmentnameen());
        bindText(s, 16, d->displaynameen());
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, userInsert.toUtf8().constData(), -1, &s, nullptr);
    for (const auto &u : users) {
        // The number needs a text form that lives until the step below; a local of the loop body
        // does.
        const std::string displayId = std::to_string(u->displayid());
        // One pointer per column in insert order, which avoids copying the strings. A null pointer
        // marks a column the message gives no value for; the loop below binds it as empty text.
        const std::string *texts[] = { &u->cn(), &u->companyname(), &u->companynumber(),
            &u->departmentname(), &u->departmentnumber(), &displayId, &u->employeenumber(),
            &u->empstatus(), &u->gender(), &u->mail(), &u->manager(), &u->mobile(), nullptr,
            &u->position(), &u->positionname(), nullptr, &u->py(), nullptr, &u->telephonenumber(),
            &u->uid(), nullptr, &u->contactextras(), &u->extras(), &u->en(),
            &u->departmentnameen(), &u->positionnameen() };
        for (int i = 0; i < 26; ++i) {
            if (texts[i])
                bindText(s, i + 1, *texts[i]);
            else
                sqlite3_bind_text(s, i + 1, "", 0, SQLITE_STATIC);
        }
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Has to come after the user insert, as it reads tb_org_user. It runs outside BEGIN and COMMIT
    // and so forms a transaction of its own.
    sqlite3_exec(db,
        "insert into tb_org_search (memberaccount,membername) select uid,cn from tb_org_user "
        "where dispFlag=1",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Measures unzip, parse and inserts one after the other. The packages are written to disk before
// the clock starts, so this side pays for no download.
Result measureRaw(const QByteArray &deptZip, const QByteArray &userZip, const QString &folder)
{
    const QString deptPath = folder + "/raw-dept.zip";
    const QString userPath = folder + "/raw-user.zip";
    {
        QFile f(deptPath);
        f.open(QIODevice::WriteOnly);
        f.write(deptZip);
    }
    {
        QFile f(userPath);
        f.open(QIODevice::WriteOnly);
        f.write(userZip);
    }
    // Never given a path or initialised: it only supplies the SQL texts, so both sides use the
    // same tables.
    ImDbDatabase schema;
    const QString deptSql = schema.gettb_org_deptTable()->createStatement();
    const QString userSql = schema.gettb_org_userTable()->createStatement();
    // The tables' own insert texts, their named parameters taken by position.
    const QString deptInsert = schema.gettb_org_deptTable()->insertStatement();
    const QString userInsert = schema.gettb_org_userTable()->insertStatement();

    // Started before the timer, so trimming the heap is not timed. The unzipped bytes and the
    // parsed messages all live to the end of the function and count together in the peak.
    PeakMemory memory;
    QElapsedTimer timer;
    timer.start();
    const QByteArray deptBytes = rawUnzip(deptPath);
    const QByteArray userBytes = rawUnzip(userPath);
    // These marks count from the start, so a step is the difference of two: unzipped at 0.5 s and
    // parsed at 2.0 s means 1.5 s of parsing.
    const qint64 unzipped = timer.nsecsElapsed();
    const auto depts = rawParse<IM::OrgDept::Dept>(deptBytes);
    const auto users = rawParse<IM::OrgUser::User>(userBytes);
    const qint64 parsed = timer.nsecsElapsed();
    rawInsert(folder + "/raw.db", depts, users, deptSql, userSql, deptInsert, userInsert);
    std::printf("  raw steps: unzip %.2f s, parse %.2f s, inserts and FTS copy %.2f s\n",
        unzipped / 1e9, (parsed - unzipped) / 1e9, (timer.nsecsElapsed() - parsed) / 1e9);
    Result r;
    r.seconds = timer.nsecsElapsed() / 1e9;
    r.peakKb = memory.stop();
    // A wrong count is only reported; the result is still returned and compared.
    if (int(users.size()) != kUsers || int(depts.size()) != kDepts)
        std::fprintf(stderr, "raw steps read %d users, %d departments\n", int(users.size()),
            int(depts.size()));
    return r;
}

// Counts the end events of a refresh.
class RefreshEnd : public CIMEventHandler
{
public:
    // Subscribes on construction, so the object must exist before the refresh is started.
    RefreshEnd() { subscribeEvent(IMEVENT_ORG_SAVE_DB_DONE); }
    void HandleEvent(CIMEvent *event) override
    {
        code = static_cast<CIMBaseEvent *>(event)->getErrorCode();
        ++ended;
    }
    int ended = 0;
    // Stays -1 until an end event arrives, which makes a refresh that timed out show up as a
    // failed one.
    int code = -1;
};

// Runs the event loop until done holds, waking every 2 ms instead of spinning.
bool spinUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    // WaitForMoreEvents blocks until something happens. The timer guarantees an event every few
    // milliseconds, so both done and the time limit are looked at again even when nothing else
    // arrives.
    QTimer tick;
    tick.start(2);
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Gives the organisation pool and the database pool one marker task each and waits until both have
// run, for ten minutes at most.
bool drainPools()
{
    std::atomic<int> done { 0 };
    const auto mark = [](void *p) {
        ++*static_cast<std::atomic<int> *>(p);
        return 0;
    };
    CMyThreadPool::GetOrgInstance()->addTask(new CTask(mark, &done));
    CMyThreadPool::GetDbInstance()->addTask(new CTask(mark, &done));
    return spinUntil([&] { return done == 2; }, 600000);
}

// Sets up an installation in the round's own folder, points it at the local server and times one
// full refresh. Everything before the PeakMemory object is untimed.
Result measureCore(const QString &folder, LocalHttpServer &http, const QString &caPath)
{
    auto folders = std::make_shared<CKnownFolders>(folder + "/install");
    KxPlatform::setKnownFolders(folders);
    QDir().mkpath(folders->applicationDir() + "/settings");
    QFile sys(folders->applicationDir() + "/settings/sys_prod.ini");
    sys.open(QIODevice::WriteOnly);
    // The key, the token and the account name used here are the ones main puts into the server's
    // fixture; change them together.
    sys.write("[sys]\r\nAppKey=velka-test\r\n");
    sys.close();
    CIMModels *hub = CIMModels::GetInstance();
    hub->init("VelkaConnect", "Velka", "1.2.3");
    CSystemSettings *settings = hub->getSystemSettings();
    settings->setUserServerIP("127.0.0.1");
    settings->setUserServerPort(http.httpsPort());
    settings->setMapAccessToken("bench-token");
    // The server's certificate comes from the test authority, so the client needs that authority's
    // certificate to verify it.
    CHttpClient::setCaBundlePath(caPath);
    CIMEventBus::GetInstance()->setDispatchInterval(5);
    CIMEventBus::GetInstance()->startEventBus();
    hub->getUserAccount()->changeCurrentAccount("bench", QString(), 1);
    RefreshEnd end;
    CIMOrgHandler *org = CIMBussHandlers::GetInstance()->GetOrgHandler();

    PeakMemory memory;
    QElapsedTimer timer;
    timer.start();
    org->RefreshOrgGroup(QString(), REFRESH_ORG_ALL, false, "bench");
    // The wait's result is not needed: after a timeout the code is still -1 and is printed below.
    // The drain that follows belongs to the measured time.
    spinUntil([&] { return end.ended > 0; }, 600000);
    drainPools();
    Result r;
    r.seconds = timer.nsecsElapsed() / 1e9;
    r.peakKb = memory.stop();
    if (end.code != 0)
        std::fprintf(stderr, "the refresh ended with code %d\n", end.code);
    return r;
}

// Rounds to run: its own option --rounds=N, 3 without it. Other arguments, such as the Google
// Benchmark flags scripts/bench.sh hands to every program, are not this program's and are left
// alone.
int roundsOption(int argc, char **argv)
{
    // "--rounds=5" leaves "5" after the prefix and gives 5. A value such as 0 or "x" prints the
    // message and the search goes on, so a later valid option still counts. The result is at least
    // 1.
    const QByteArray prefix("--rounds=");
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (!arg.startsWith(prefix))
            continue;
        bool ok = false;
        const int n = arg.mid(prefix.size()).toInt(&ok);
        if (ok && n > 0)
            return n;
        std::fprintf(stderr, "--rounds takes a positive number; 3 rounds are run\n");
    }
    return 3;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    TestCertificateAuthority ca;
    QString error;
    if (!dir.isValid() || !ca.create(&error)) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(error));
        return 1;
    }
    CLocalFixture fixture;
    fixture.loadJson(R"({"enterprise":{"appKey":"velka-test"},
        "users":[{"username":"bench","password":"x","accessToken":"bench-token"}]})");
    CLocalDirectoryService service(fixture);
    service.setDirectory(CLocalDirectory::generate(kDepts, kUsers));
    LocalHttpServer http;
    service.attach(&http);
    // Port 0 lets the system choose a free port; measureCore asks the server for the number.
    if (!http.listenHttps(ca.serverCertPath(), ca.serverKeyPath(), 0, &error)) {
        std::fprintf(stderr, "https: %s\n", qPrintable(error));
        return 1;
    }
    // The packages are built once, outside both measurements.
    service.warmUp();
    // The raw side gets the packages of the same service the core downloads from, so both work on
    // the same directory.
    const QByteArray deptZip = service.directory().departmentPackage();
    const QByteArray userZip = service.directory().userPackage();

    // The machine is shared: each side's best of the rounds is compared.
    const int rounds = roundsOption(argc, argv);
    // The huge start value makes the first round's time the best so far.
    Result bestRaw { 1e9, 0 };
    // Each round's own ratio too: its two sides ran one after the other, under the same load.
    std::vector<double> roundRatios;
    Result bestCore { 1e9, 0 };
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir runDir;
        // KX_BENCH_CORE_ONLY=1 skips the raw steps (for profiling the core alone).
        const Result raw = qEnvironmentVariableIsSet("KX_BENCH_CORE_ONLY")
            ? Result { 1, 1 }
            : measureRaw(deptZip, userZip, runDir.path());
        const Result core = measureCore(runDir.path(), http, ca.caPath());
        std::printf("round %d: raw %.2f s (peak +%ld MB), core %.2f s (peak +%ld MB)\n", round + 1,
            raw.seconds, raw.peakKb / 1024, core.seconds, core.peakKb / 1024);
        roundRatios.push_back(core.seconds / raw.seconds);
        // Time keeps its minimum and memory its maximum, so the two figures of a side may come
        // from different rounds.
        if (raw.seconds < bestRaw.seconds)
            bestRaw.seconds = raw.seconds;
        if (core.seconds < bestCore.seconds)
            bestCore.seconds = core.seconds;
        bestRaw.peakKb = std::max(bestRaw.peakKb, raw.peakKb);
        bestCore.peakKb = std::max(bestCore.peakKb, core.peakKb);
        // Ends the core before runDir is deleted with its files, and lets the next round set it up
        // anew.
        KxCore::shutdown();
    }
    std::printf("directory refresh, %d departments x %d users (packages %.1f + %.1f MB), best of %d\n",
        kDepts, kUsers, deptZip.size() / 1e6, userZip.size() / 1e6, rounds);
    std::printf("  raw unzip + protobuf parse + SQLite inserts and FTS copy: %.2f s, peak +%ld MB\n",
        bestRaw.seconds, bestRaw.peakKb / 1024);
    std::printf("  core download, import, user write, flags and FTS copy:   %.2f s, peak +%ld MB\n",
        bestCore.seconds, bestCore.peakKb / 1024);
    std::printf("\nRatios to the raw steps of this run (best of the rounds):\n");
    kxbench::printRatio("directory refresh, core / raw", bestCore.seconds / bestRaw.seconds, 1.5);
    std::sort(roundRatios.begin(), roundRatios.end());
    // With 3 rounds the median is element 1; with 4 it is the mean of elements 1 and 2. At least
    // one round has run, so the list is not empty.
    const size_t mid = roundRatios.size() / 2;
    kxbench::printRatio("directory refresh, core / raw, median of the rounds' own",
        roundRatios.size() % 2 ? roundRatios[mid] : (roundRatios[mid - 1] + roundRatios[mid]) / 2,
        1.5);
    // The lower bound of 1 kB avoids a division by zero when the raw side showed no growth.
    kxbench::printRatio("peak memory, core / raw",
        double(bestCore.peakKb) / double(std::max(1L, bestRaw.peakKb)));
    CHttpClient::setCaBundlePath(QString());
    return 0;
}
