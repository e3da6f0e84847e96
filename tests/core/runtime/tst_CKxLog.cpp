/*
 * Tests the log file and the sinks fed by debug output. A fixture points the logger's process-wide
 * settings at a file in a temporary folder, under a fake clock, and puts them back afterwards. The
 * first tests write lines directly and read the file back: format, size limit, masking,
 * permissions, lost lines and threads. The later ones send Qt debug output and compare what
 * reaches the handler behind the mask, the file and the sinks. Tests that check elapsed times
 * prime the log first, since a record shows the time since the one before.
 */
#include "KxTestSupport.h"
#include "runtime/CKxLog.h"
#include "runtime/CKxSecretMask.h"
#include "runtime/RuntimeLog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {

class CKxLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_file = m_root.filePath(QStringLiteral("VelkaConnect.log"));
        m_previous = CKxLog::GetLogFile();
        CKxLog::SetLogFile(m_file);
    }
    // Both settings outlive the fixture object, so they are reset here even after a test that
    // stopped at a failed ASSERT.
    void TearDown() override
    {
        CKxLog::SetFileDebug(false);
        CKxLog::SetLogFile(m_previous);
    }

    // Writes one record so that the next one measures from a known point of the fake clock.
    void prime()
    {
        CKxLog::KX_LOG(QStringLiteral("prime"));
        // Without the removal the file would start with the prime record and the byte-for-byte
        // comparisons would fail.
        ASSERT_TRUE(QFile::remove(m_file));
    }

    kxtest::TempDataRoot m_root;
    kxtest::FakeClock m_clock{QDateTime(QDate(2026, 1, 2), QTime(9, 8, 7))};
    QString m_file;
    QString m_previous;
};

} // namespace

// Elapsed time is shown in milliseconds with three significant digits: 153400000 ns is 153.4 ms
// and reads 153, while 1234000000 ns is 1234 ms and turns into 1.23e+03.
TEST_F(CKxLogTest, RecordFormatWithElapsedMilliseconds)
{
    prime();
    struct Row
    {
        qint64 ns;
        const char *shown;
    };
    const Row rows[] = {
        {153400000, "153"},  // 153.4 ms
        {153400, "0.153"},   // 0.1534 ms
        {12500000, "12.5"},
        {1234000000, "1.23e+03"},
        {0, "0"},
    };
    QByteArray expected;
    EXPECT_EQ(CKxClock::now().toString(QStringLiteral("yy-MM-dd hh:mm:ss")), QStringLiteral("26-01-02 09:08:07"));
    for (const Row &r : rows) {
        m_clock.advanceNs(r.ns);
        CKxLog::KX_LOG(QStringLiteral("hello world"));
        // The stamp is read from the clock for each row, because the advances add up to about 1400
        // ms and the last two rows fall into second 08.
        expected += CKxClock::now().toString(QStringLiteral("yy-MM-dd hh:mm:ss")).toLatin1() + ">>" + r.shown
                    + ">> hello world\r\n\n";
    }
    EXPECT_EQ(kxtest::readFile(m_file).toStdString(), expected.toStdString());
}

TEST_F(CKxLogTest, Printf)
{
    prime();
    m_clock.advanceMs(2);
    CKxLog::KX_LOG1("user %s tried %d times", "bob", 3);
    EXPECT_EQ(kxtest::readFile(m_file), QByteArray("26-01-02 09:08:07>>2>> user bob tried 3 times\r\n\n"));
}

// The size is checked before the append, so a file at exactly the limit still grows by one record;
// the next write then finds it too large and starts afresh.
TEST_F(CKxLogTest, SizeLimit)
{
    struct Row
    {
        const char *name;
        qint64 size;
        bool kept;
    };
    const Row rows[] = {
        {"exactly the limit is appended to", CKxLog::MaxLogFileSize, true},
        {"one byte over is deleted", CKxLog::MaxLogFileSize + 1, false},
    };
    for (const Row &r : rows) {
        ASSERT_TRUE(kxtest::writeFile(m_file, QByteArray(int(r.size), 'x'))) << r.name;
        CKxLog::KX_LOG(QStringLiteral("after"));
        const QByteArray data = kxtest::readFile(m_file);
        EXPECT_TRUE(data.endsWith(">> after\r\n\n")) << r.name;
        EXPECT_EQ(data.startsWith("xxxx"), r.kept) << r.name;
        EXPECT_EQ(data.size() > r.size, r.kept) << r.name;
        // The filler has no line break, so two of them mean exactly one record, whether or not the
        // x bytes were kept.
        EXPECT_EQ(data.count('\n'), 2) << r.name;
    }
}

TEST_F(CKxLogTest, SecretsAreMaskedAndFileIsPrivate)
{
    CKxLog::KX_LOG(QStringLiteral(R"(send {"account":"bob","token":"hunter2"})"));
    CKxLog::KX_LOG1("url=%s", "http://h/x?accessToken=abc&uid=1");
    const QByteArray data = kxtest::readFile(m_file);
    EXPECT_FALSE(data.contains("hunter2"));
    EXPECT_FALSE(data.contains("abc&"));
    EXPECT_TRUE(data.contains(R"("token":"***")"));
    EXPECT_TRUE(data.contains("accessToken=***&uid=1"));
    EXPECT_EQ(QFileInfo(m_file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // A log that others could read, left by an older version, is made private at the next line.
    ASSERT_TRUE(QFile::setPermissions(m_file,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther));
    CKxLog::KX_LOG(QStringLiteral("next"));
    EXPECT_EQ(
        QFileInfo(m_file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    EXPECT_TRUE(kxtest::readFile(m_file).endsWith(">> next\r\n\n"));
}

// An empty path and a path in a missing folder both drop the line without creating the file, and
// the next valid path works at once.
TEST_F(CKxLogTest, UnwritablePathLosesTheLineQuietly)
{
    CKxLog::SetLogFile(QString());
    CKxLog::KX_LOG(QStringLiteral("lost"));
    CKxLog::SetLogFile(m_root.filePath(QStringLiteral("no/such/folder/x.log")));
    CKxLog::KX_LOG(QStringLiteral("lost"));
    EXPECT_FALSE(QFileInfo::exists(m_root.filePath(QStringLiteral("no/such/folder/x.log"))));
    CKxLog::SetLogFile(m_file);
    CKxLog::KX_LOG(QStringLiteral("kept"));
    EXPECT_TRUE(kxtest::readFile(m_file).endsWith(">> kept\r\n\n"));
}

TEST_F(CKxLogTest, RecordsOfManyThreadsStayWhole)
{
    const int threads = 8;
    const int perThread = 100;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                CKxLog::KX_LOG1("thread %d record %d", t, i);
        });
    }
    for (std::thread &w : workers)
        w.join();
    // Each record holds two line breaks, so 800 records split into 1600 pieces plus the empty one
    // after the last break, 1601 in all; record i sits at index 2 * i.
    const QList<QByteArray> records = kxtest::readFile(m_file).split('\n');
    // every record is "<line>\r" followed by an empty line
    ASSERT_EQ(records.size(), threads * perThread * 2 + 1);
    const QRegularExpression shape(QStringLiteral(
        "^\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d>>[-0-9.e+]+>> thread \\d record \\d+\\r$"));
    for (int i = 0; i < threads * perThread; ++i) {
        EXPECT_TRUE(shape.match(QString::fromLatin1(records[2 * i])).hasMatch()) << records[2 * i].constData();
        EXPECT_TRUE(records[2 * i + 1].isEmpty());
    }
}

TEST(CKxLogDefaultFile, LivesInAPrivateFolder)
{
    const QString path = CKxLog::DefaultLogFile();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("/VelkaConnect.log")));
    const QFileInfo folder(QFileInfo(path).absolutePath());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(folder.filePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

namespace {

Q_LOGGING_CATEGORY(lcOther, "test.other")

// The debug output as the mask hands it on: a handler installed behind the mask.
class MaskedOutput
{
public:
    // The recorder goes in first and the mask second: installing a handler replaces the current
    // one, so the other order would leave the recorder seeing raw text.
    MaskedOutput()
    {
        lines().clear();
        qInstallMessageHandler(record);
        CKxSecretMask::installMessageFilter();
    }
    ~MaskedOutput()
    {
        qInstallMessageHandler(nullptr);  // Qt's own handler, with the mask in front again
        CKxSecretMask::installMessageFilter();
    }
    static QStringList seen()
    {
        QMutexLocker lock(&mutex());
        return lines();
    }

private:
    // Qt takes a plain function pointer as handler, so the recorder cannot carry an object; the
    // lock and the lines are static and shared by all instances.
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    static void record(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker lock(&mutex());
        lines() << text;
    }
};

// Collects the records of a sink without context, on the record's thread.
class RecordingSink
{
public:
    // Members are set up in the order of their declaration, so m_mutex and m_records exist before
    // AddSink can hand the lambda a record. m_id must stay behind them.
    RecordingSink()
        : m_id(CKxLog::AddSink(nullptr, [this](const CKxLogRecord &r) {
              QMutexLocker lock(&m_mutex);
              m_records.push_back(r);
          }))
    {
    }
    // This body runs before the members are destroyed, so the sink is removed before the vector it
    // writes to goes away.
    ~RecordingSink() { CKxLog::RemoveSink(m_id); }
    std::vector<CKxLogRecord> records() const
    {
        QMutexLocker lock(&m_mutex);
        return m_records;
    }

private:
    mutable QMutex m_mutex;
    std::vector<CKxLogRecord> m_records;
    int m_id;
};

using Category = const QLoggingCategory &(*)();

// Without a category the record goes to Qt's "default" one.
void emitRecord(Category category, QtMsgType type, const char *text)
{
    if (!category) {
        qWarning("%s", text);
        return;
    }
    switch (type) {
    case QtDebugMsg: qCDebug(category, "%s", text); break;
    case QtInfoMsg: qCInfo(category, "%s", text); break;
    case QtWarningMsg: qCWarning(category, "%s", text); break;
    default: qCCritical(category, "%s", text); break;
    }
}

} // namespace

TEST_F(CKxLogTest, DebugRecordReachesOutputFileAndSinkMasked)
{
    kxtest::CoreDebugLines debugLines;
    CKxLog::SetFileDebug(true);
    prime();
    MaskedOutput output;
    // Added after prime(), so the count of one below covers just the login line; the 4 ms advance
    // gives the 4 in the file.
    RecordingSink sink;
    m_clock.advanceMs(4);
    qCDebug(lcKxRuntime).noquote() << R"(login {"account":"bob","password":"hunter2"})";

    const QString masked = QStringLiteral(R"(login {"account":"bob","password":"***"})");
    EXPECT_EQ(kxtest::readFile(m_file),
              QByteArray("26-01-02 09:08:07>>4>> ") + masked.toUtf8() + "\r\n\n");
    EXPECT_EQ(MaskedOutput::seen(), QStringList{masked});
    const std::vector<CKxLogRecord> records = sink.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, QtDebugMsg);
    EXPECT_EQ(records[0].category, QStringLiteral("kx.runtime"));
    EXPECT_EQ(records[0].text, masked);
    EXPECT_EQ(records[0].time, CKxClock::now());
}

// The file switch concerns debug records of the core category alone: even with it on, a record of
// another category or of none reaches neither file nor sink.
TEST_F(CKxLogTest, WhichRecordsReachTheFileAndTheSinks)
{
    kxtest::CoreDebugLines debugLines;
    struct Row
    {
        const char *name;
        Category category;
        QtMsgType type;
        bool fileDebug;
        bool toFile;
        bool toSink;
    };
    const Row rows[] = {
        {"core info", lcKxRuntime, QtInfoMsg, false, true, true},
        {"core warning", lcKxRuntime, QtWarningMsg, false, true, true},
        {"core critical", lcKxRuntime, QtCriticalMsg, false, true, true},
        {"core debug stays out of the file", lcKxRuntime, QtDebugMsg, false, false, true},
        {"core debug on request", lcKxRuntime, QtDebugMsg, true, true, true},
        {"another category", lcOther, QtWarningMsg, true, false, false},
        {"no category", nullptr, QtWarningMsg, true, false, false},
    };
    for (const Row &r : rows) {
        ASSERT_TRUE(!QFileInfo::exists(m_file) || QFile::remove(m_file));
        CKxLog::SetFileDebug(r.fileDebug);
        RecordingSink sink;
        emitRecord(r.category, r.type, r.name);
        EXPECT_EQ(kxtest::readFile(m_file).contains(r.name), r.toFile) << r.name;
        const std::vector<CKxLogRecord> records = sink.records();
        ASSERT_EQ(records.size(), r.toSink ? 1u : 0u) << r.name;
        if (r.toSink) {
            EXPECT_EQ(records[0].type, r.type) << r.name;
            EXPECT_EQ(records[0].text, QString::fromLatin1(r.name));
        }
    }
}

// The two lists need no lock, because the sink runs only on the context's thread, which is the one
// running this test.
TEST_F(CKxLogTest, SinkWithAContextRunsOnTheContextsThread)
{
    QObject context;
    QList<QThread *> threads;
    QStringList texts;
    const int id = CKxLog::AddSink(&context, [&](const CKxLogRecord &r) {
        threads << QThread::currentThread();
        texts << r.text;
    });
    std::thread([] { qCWarning(lcKxRuntime, "from the worker"); }).join();
    EXPECT_TRUE(texts.isEmpty());  // queued to the context, not called on the worker
    // Delivers the queued call on this thread; no event loop runs here that would do it.
    QCoreApplication::sendPostedEvents(&context);
    ASSERT_EQ(texts, QStringList{QStringLiteral("from the worker")});
    EXPECT_EQ(threads.value(0), context.thread());

    qCWarning(lcKxRuntime, "from its own thread");  // called at once
    EXPECT_EQ(texts.size(), 2);

    CKxLog::RemoveSink(id);
    std::thread([] { qCWarning(lcKxRuntime, "after removal"); }).join();
    qCWarning(lcKxRuntime, "after removal");
    // Flushes whatever might still be queued for the context, so that a late delivery would show
    // up as a third text.
    QCoreApplication::sendPostedEvents(&context);
    EXPECT_EQ(texts.size(), 2);
}

TEST_F(CKxLogTest, SinksThatLogOrRemoveThemselves)
{
    int logging = 0;
    // A record made inside a sink is not passed to the sinks again, otherwise this lambda would
    // keep calling itself. Two outer lines therefore give exactly two calls.
    const int loggingId = CKxLog::AddSink(nullptr, [&](const CKxLogRecord &) {
        ++logging;
        qCWarning(lcKxRuntime, "a line of the sink itself");  // debug output only, no loop
    });
    int once = 0;
    int onceId = 0;
    // onceId is captured by reference, since AddSink returns the id only after taking the lambda.
    // The sink removes itself while it is being called, and the second line must not reach it.
    onceId = CKxLog::AddSink(nullptr, [&](const CKxLogRecord &) {
        ++once;
        CKxLog::RemoveSink(onceId);
    });
    qCWarning(lcKxRuntime, "first");
    qCWarning(lcKxRuntime, "second");
    CKxLog::RemoveSink(loggingId);
    EXPECT_EQ(logging, 2);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(kxtest::readFile(m_file).count("a line of the sink itself"), 0);
}
