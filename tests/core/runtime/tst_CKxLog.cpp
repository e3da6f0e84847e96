#include "KxTestSupport.h"
#include "runtime/CKxLog.h"

#include <QFileInfo>
#include <QRegularExpression>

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
    void TearDown() override { CKxLog::SetLogFile(m_previous); }

    // Writes one record so that the next one measures from a known point of the fake clock.
    void prime()
    {
        CKxLog::KX_LOG(QStringLiteral("prime"));
        ASSERT_TRUE(QFile::remove(m_file));
    }

    kxtest::TempDataRoot m_root;
    kxtest::FakeClock m_clock{QDateTime(QDate(2026, 1, 2), QTime(9, 8, 7))};
    QString m_file;
    QString m_previous;
};

} // namespace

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
}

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
