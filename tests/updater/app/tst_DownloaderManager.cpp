// The download manager's own downloads: the version-check file and the application download,
// end to end against the local server's update service and the in-test FTP server, and its
// stop while a task runs.
#include "DownloadTest.h"
#include "FtpTestServer.h"
#include "KxTestLoop.h"
#include "RawHttpPeer.h"
#include "UpdateServer.h"

#include "updater/app/CDownloaderManager.h"
#include "updater/app/UpdateReply.h"
#include "updater/app/WorkerPool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using kxtest::DownloadTest;
using kxtest::FtpTestServer;
using kxtest::RawHttpPeer;

namespace {

// Records what the manager reports so that a test can look at it afterwards. Workers may call in
// while the test thread polls, so each access to the members goes through m_mutex. OnTaskFinished
// and OnError land in one list in order of arrival, told apart by kind. Progress stays out of that
// list, so callCount() counts the ends of tasks and nothing else.
class RecordingListener : public IDownloadManagerListener
{
public:
    struct Call
    {
        QString kind;
        int result = 0;
        QString name;
    };
    void OnTaskFinished(int result, const QString &taskName) override
    {
        add({ QStringLiteral("finished"), result, taskName });
    }
    void OnProgress(qint64 position, qint64 total) override
    {
        // The latest pair overwrites the one before, so once a task has ended the two values tell
        // how far it got.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastPosition = position;
        m_lastTotal = total;
        ++m_progress;
    }
    void OnError(int result, const QString &, const QString &, const QString &fileName) override
    {
        // The two strings in between are dropped; name holds a file name here, where the other
        // callback stores a task name.
        add({ QStringLiteral("error"), result, fileName });
    }
    std::vector<Call> calls() const
    {
        // Hands out a copy made under the lock, so the caller can index it while a worker appends
        // to m_calls.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Locks inside calls(), so it must not be called with m_mutex held: the mutex is not
    // recursive.
    int callCount() const { return int(calls().size()); }
    int progressCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_progress;
    }
    qint64 lastTotal() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastTotal;
    }
    qint64 lastPosition() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastPosition;
    }

private:
    void add(const Call &call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    int m_progress = 0;
    qint64 m_lastPosition = 0;
    qint64 m_lastTotal = 0;
};

class ManagerTest : public DownloadTest
{
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        // GetInstance() hands back a living instance whatever its arguments say, so one left by an
        // earlier test has to go first; otherwise this folder and the pool sizes 2 and 1 would be
        // ignored.
        CDownloaderManager::StopInstance();
        manager = CDownloaderManager::GetInstance(folder(), 2, 1);
        ASSERT_NE(manager, nullptr);
        manager->AddListener(&listener);
    }
    // The manager holds a bare pointer to listener. It is stopped here, before the fixture's
    // members are destroyed, so no worker can call a dead listener. A test that has stopped the
    // manager itself does no harm: a second stop finds nothing.
    void TearDown() override { CDownloaderManager::StopInstance(); }
    // Spins this thread's event loop (the in-process server answers there) until count calls
    // have come and the manager lists no task.
    bool waitForCalls(int count)
    {
        // count is a total since SetUp(), not since the last wait, so the second download of a
        // test waits for 2. The task list is asked as well because a call may come while its task
        // is still listed, and AddDownloadTask() refuses a new task while another runs.
        return kxtest::waitUntil(
            [&] { return listener.callCount() >= count && manager->TaskCount() == 0; }, 120000);
    }
    QString versionFile() const
    {
        return manager->VersionFolder() + QStringLiteral("checkversion.jsn");
    }
    bool writeVersionFile(const QByteArray &bytes)
    {
        QFile file(versionFile());
        // Truncate matters when a short row follows a longer one: leftover bytes would change what
        // is parsed. The file is closed on return, before the manager opens it.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(bytes) == bytes.size();
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened and an empty one both give an empty array, so callers that
        // care ask for existence separately.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    RecordingListener listener;
    CDownloaderManager *manager = nullptr;
};

// The reply that does announce an update: code is the number 0 and isLatest is false. The rows
// that must be turned down differ from it in such a field, in the version, or by not being JSON.
const QByteArray kListed = R"({"code": 0, "isLatest": false, "data": {"latestVersion": {
    "version": "2.4.1", "bundle": "http://h.example/v.exe", "releaseNote": "Fixes",
    "forceUpdate": true}}})";

} // namespace

TEST_F(ManagerTest, MakesItsVersionFolderAndPools)
{
    EXPECT_EQ(manager->BaseFolder(), folder());
    EXPECT_EQ(manager->VersionFolder(), folder() + QStringLiteral("version/"));
    EXPECT_TRUE(QFileInfo(manager->VersionFolder()).isDir());
    EXPECT_EQ(manager->TaskPool()->ThreadCount(), 2);
    EXPECT_EQ(manager->SparePool()->ThreadCount(), 1);
    EXPECT_FALSE(manager->IsBusy());
    // The threads exist as soon as the pool does, but each counts as idle only once it has started
    // and waits for work, hence the polling.
    ASSERT_TRUE(kxtest::waitUntil([&] { return manager->TaskPool()->IdleCount() == 2; }, 30000));

    // Without a folder the program's is used.
    CDownloaderManager::StopInstance();
    // The old pointer is dead after the stop and is replaced at once. Were the first instance
    // still there, this call would return it with its 2 and 1 threads.
    manager = CDownloaderManager::GetInstance(QString(), 20, 3);
    EXPECT_EQ(manager->BaseFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(manager->VersionFolder()).isDir());
    EXPECT_EQ(manager->TaskPool()->ThreadCount(), 20);
    EXPECT_EQ(manager->SparePool()->ThreadCount(), 3);

    // Missing parents are made too.
    CDownloaderManager::StopInstance();
    const QString deep = folder() + QStringLiteral("a/b/c/");
    manager = CDownloaderManager::GetInstance(deep, 1, 1);
    EXPECT_TRUE(QFileInfo(deep + QStringLiteral("version")).isDir());
}

TEST_F(ManagerTest, ReadsTheVersionFileAsTheEngineReadsTheReply)
{
    const struct
    {
        const char *row;
        QByteArray file;
        bool filled;
    } rows[] = {
        { "listed", kListed, true },
        { "after a byte-order mark", "\xEF\xBB\xBF" + kListed, true },
        { "the latest",
            R"({"code": 0, "isLatest": true, "data": {"latestVersion": {"version": "2.4.1"}}})",
            false },
        { "code 2",
            R"({"code": 2, "isLatest": false, "data": {"latestVersion": {"version": "2.4.1"}}})",
            false },
        { "a code of text",
            R"({"code": "0", "isLatest": false, "data": {"latestVersion": {"version": "2.4.1"}}})",
            false },
        { "a version that is none",
            R"({"code": 0, "data": {"latestVersion": {"version": "x;rm"}}})", false },
        { "not JSON", "<html>", false },
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(writeVersionFile(row.file)) << row.row;
        UpdateReply info;
        // A marker rather than an empty value: it shows that a refused reply leaves info as it
        // was, and does not merely clear it.
        info.Version = QStringLiteral("untouched");
        QString name = QStringLiteral("checkversion.jsn");
        // A file that is there counts as read.
        EXPECT_TRUE(manager->CheckVersion(name, info, false)) << row.row;
        EXPECT_EQ(name, QStringLiteral("checkversion.jsn")) << row.row;
        // The return value above is true for each row, "<html>" included. A caller learns from the
        // contents of info, not from the result, whether there is an update.
        if (row.filled) {
            EXPECT_EQ(info.Version, QStringLiteral("2.4.1")) << row.row;
            EXPECT_EQ(info.Bundle, QStringLiteral("http://h.example/v.exe")) << row.row;
            EXPECT_EQ(info.ReleaseNote, QStringLiteral("Fixes")) << row.row;
            EXPECT_TRUE(info.ForceUpdate) << row.row;
        } else {
            EXPECT_EQ(info.Version, QStringLiteral("untouched")) << row.row;
        }
        EXPECT_TRUE(QFileInfo::exists(versionFile())) << row.row;
    }
    // Each row was answered from the file, so no task was started that could have reported.
    EXPECT_EQ(listener.callCount(), 0);
}

TEST_F(ManagerTest, FetchesTheVersionFileFromTheUpdateService)
{
    kxtest::UpdateServer server;
    ASSERT_TRUE(server.error().isEmpty()) << qPrintable(server.error());
    manager->SetCheckUrl(server.http().httpUrl(
        QStringLiteral("/mam-api/app/checkupdate?accessToken=alice-access-token")));
    // Recognisable old content, to prove below that the cached file is not what gets used.
    ASSERT_TRUE(writeVersionFile("stale"));

    // Asked to drop the cached file, or with no name: it is fetched.
    UpdateReply info;
    QString name = QStringLiteral("checkversion.jsn");
    // False means that the answer is not there yet: a task has been started, its end comes through
    // the listener, and a later call reads the file.
    EXPECT_FALSE(manager->CheckVersion(name, info, true));
    // Passes both when the file is gone and when a worker has already written a new one; it fails
    // just for the old bytes.
    EXPECT_FALSE(QFileInfo::exists(versionFile()) && readFile(versionFile()) == "stale");
    ASSERT_TRUE(waitForCalls(1));
    ASSERT_EQ(listener.callCount(), 1);
    EXPECT_EQ(listener.calls().at(0).kind, QStringLiteral("finished"));
    EXPECT_EQ(listener.calls().at(0).result, DownloadOk);
    EXPECT_EQ(listener.calls().at(0).name, QStringLiteral("checkversion.jsn"));
    // The probe asks, then the part fetches.
    ASSERT_EQ(server.service().checks().size(), 2);
    // The second request has to carry the token of the check address too, not the probe alone.
    EXPECT_EQ(server.service().checks().at(1).user, QStringLiteral("alice"));

    EXPECT_TRUE(manager->CheckVersion(name, info, false));
    EXPECT_EQ(info.Version, QStringLiteral("1.0.3"));
    EXPECT_TRUE(info.ForceUpdate);
    EXPECT_TRUE(info.Bundle.endsWith(server.service().installerPath())) << qPrintable(info.Bundle);

    QString none;
    // The cached file is present and may be kept, yet the missing name still leads to a fetch: the
    // checks go from 2 to 4. The name is filled in at once, before the download ends.
    EXPECT_FALSE(manager->CheckVersion(none, info, false));
    EXPECT_EQ(none, QStringLiteral("checkversion.jsn"));
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(server.service().checks().size(), 4);

    // Done after the wait, when no task is left that could write into the folder again.
    manager->ClearVersionFolder();
    EXPECT_EQ(QDir(manager->VersionFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ManagerTest, TheApplicationDownloadResumesAcrossACutConnection)
{
    kxtest::UpdateServer server;
    ASSERT_TRUE(server.error().isEmpty()) << qPrintable(server.error());
    const QByteArray installer = server.service().installer();
    const QString url = server.http().httpUrl(server.service().installerPath());
    const QString target = folder() + QStringLiteral("VelkaConnect_install_1.0.3.exe");
    // With these two settings the connection is cut after 50000 bytes, and again on the retries,
    // so the task runs out of attempts and fails.
    server.service().failures().cutAfter = 50000;
    server.service().failures().cutAnswers = -1;

    QString name;
    ASSERT_TRUE(manager->AddDownloadTask(url, folder(), name));
    EXPECT_EQ(name, QStringLiteral("VelkaConnect_install_1.0.3.exe"));
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(listener.calls().at(0).kind, QStringLiteral("error"));
    EXPECT_EQ(listener.calls().at(0).result, DownloadNetworkFailed);
    EXPECT_FALSE(QFileInfo::exists(target));
    // The partial file already has the full length plus 16 bytes, 200016 here, although 150000
    // bytes came. Its size therefore says nothing about progress.
    EXPECT_EQ(QFileInfo(target + QStringLiteral(".DownloadTemp")).size(), installer.size() + 16);
    EXPECT_EQ(listener.lastTotal(), installer.size());
    // Three answers of 50000 bytes each: a retry goes on from where the last one was cut and does
    // not start over.
    EXPECT_EQ(listener.lastPosition(), 150000);

    // The failures are lifted so that the rest can pass, and the records cleared so that the
    // ranges below belong to the second run alone.
    server.service().failures() = CLocalUpdateService::Failures();
    server.service().clearRecords();
    ASSERT_TRUE(manager->AddDownloadTask(url, folder(), name));
    ASSERT_TRUE(waitForCalls(2));
    // The application download reports its end through OnError even when it succeeds, with
    // DownloadOk as the result. Code that listens must look at the result, not at which callback
    // came.
    EXPECT_EQ(listener.calls().at(1).kind, QStringLiteral("error"));
    EXPECT_EQ(listener.calls().at(1).result, DownloadOk);
    EXPECT_EQ(readFile(target), installer);
    QList<QByteArray> ranges;
    for (const CLocalUpdateService::Fetch &fetch : server.service().fetches())
        ranges << fetch.range;
    // The probe asks from 0, then the part asks for what is missing: bytes 150000 to 199999, both
    // included, are the last 50000 of 200000.
    EXPECT_EQ(ranges, (QList<QByteArray> { "bytes=0-", "bytes=150000-199999" }));
    EXPECT_EQ(listener.lastPosition(), installer.size());
}

TEST_F(ManagerTest, TheApplicationDownloadResumesOverFtp)
{
    FtpTestServer server;
    ASSERT_TRUE(server.ok());
    QByteArray bytes(300000, '\0');
    // The pattern repeats after 251 bytes, which does not divide the cut positions. Byte 210000
    // holds 210000 % 251 = 164 and not 0, so a rest written at the wrong place would show in the
    // comparison.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 251);
    server.addFile("/pub/app.bin", { bytes, "Jan  5  2021" });
    server.options().cutAfter = 70000;
    server.setCuts(-1);
    const QString target = folder() + QStringLiteral("app.bin");

    QString name;
    ASSERT_TRUE(
        manager->AddDownloadTask(server.url(QStringLiteral("/pub/app.bin")), folder(), name));
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(listener.calls().at(0).result, DownloadNetworkFailed);
    EXPECT_EQ(QFileInfo(target + QStringLiteral(".DownloadTemp")).size(), bytes.size() + 16);

    server.setCuts(0);
    // Without this a REST sent by the retries of the first run could satisfy the check below.
    server.clearCommands();
    ASSERT_TRUE(
        manager->AddDownloadTask(server.url(QStringLiteral("/pub/app.bin")), folder(), name));
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(listener.calls().at(1).result, DownloadOk);
    EXPECT_EQ(readFile(target), bytes);
    // Three cut transfers of 70000 bytes were kept, so the new run starts at 210000. The finished
    // file then takes the date that the server gave for it, read as local time.
    EXPECT_TRUE(server.commands().contains(QStringLiteral("REST 210000")));
    EXPECT_EQ(
        QFileInfo(target).lastModified().toSecsSinceEpoch(), kxtest::localSeconds(2021, 1, 5));
}

TEST_F(ManagerTest, KeepsOneApplicationDownloadAndEndsItOnStop)
{
    RawHttpPeer peer;
    // The answer never comes: the task runs until it is stopped.
    peer.setHandler([](const RawHttpPeer::Request &, int) {
        RawHttpPeer::Answer answer;
        answer.stall = true;
        return answer;
    });
    QString name;
    // An address that yields no file name is turned down before a task exists, so it does not take
    // the single place: the next call is accepted.
    EXPECT_FALSE(manager->AddDownloadTask(QStringLiteral("no-slash"), folder(), name));
    EXPECT_TRUE(name.isEmpty());
    ASSERT_TRUE(manager->AddDownloadTask(peer.url(QStringLiteral("/dl/app.zip")), folder(), name));
    EXPECT_EQ(name, QStringLiteral("app.zip"));
    QString other = QStringLiteral("other.zip");
    // Refused while the first task runs, and the caller's name is left alone.
    EXPECT_FALSE(manager->AddDownloadTask(peer.url(QStringLiteral("/dl/b.zip")), folder(), other));
    EXPECT_EQ(other, QStringLiteral("other.zip"));
    // Waits until the request has reached the peer, so that the stop meets a task in the middle of
    // its transfer and not one still in the queue.
    ASSERT_TRUE(kxtest::waitUntil([&] { return peer.requestCount() == 1; }, 30000));
    EXPECT_EQ(manager->TaskCount(), 1);

    // The stop aborts the running task and joins every worker; an abort reports nothing.
    CDownloaderManager::StopInstance();
    EXPECT_EQ(CDownloaderManager::Current(), nullptr);
    // The workers are joined by now, so no late call can follow this check. The unchanged request
    // count shows that the abort was not taken for a network failure and retried.
    EXPECT_EQ(listener.callCount(), 0);
    EXPECT_EQ(peer.requestCount(), 1);
    // The peer notices the closed connection through its own events, so this is polled and not
    // tested at once.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !peer.peer().busy(); }, 30000));
}
