/*
 * Checks how CSystemSettings takes byte limits and service JIDs from sys_prod.ini, replaces
 * unusable ones with defaults, and keeps accepted ones across a save. The fixture puts fakes
 * behind KxPlatform and gives a temporary data folder; load() writes the ini text there and
 * returns an object that has read it. Save checks then read the folder with a second object, so
 * the values must have passed through the file.
 */
#include "KxTestSupport.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeAutoStart.h"
#include "platform/fakes/FakeKnownFolders.h"
#include "platform/fakes/FakeOsFacts.h"
#include "runtime/CSystemSettings.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The [directory] bounds of the package reader and the [download] bound of pictures fetched by
// their address, read from and written to the data folder's copy.
class DirectorySettingsTest : public ::testing::Test
{
protected:
    DirectorySettingsTest()
        : m_folders(std::make_shared<FakeKnownFolders>(m_root.path()))
        , m_foldersScope(&KxPlatform::setKnownFolders, m_folders)
        , m_autoStartScope(&KxPlatform::setAutoStart, std::make_shared<FakeAutoStart>())
        , m_osScope(&KxPlatform::setOsFacts, std::make_shared<FakeOsFacts>())
    {
        // The trailing slash matters: load() appends the bare file name to this path.
        m_dataPath = m_root.path() + QStringLiteral("/data/");
        QDir().mkpath(m_dataPath);
    }

    std::unique_ptr<CSystemSettings> load(const QByteArray &ini)
    {
        // EXPECT, since a gtest ASSERT returns without a value and can't be used in a function
        // that returns a pointer.
        EXPECT_TRUE(kxtest::writeFile(m_dataPath + QStringLiteral("sys_prod.ini"), ini));
        auto s = std::make_unique<CSystemSettings>();
        s->setDataPath(m_dataPath);
        s->loadSettings();
        return s;
    }

    // Declared first because the fakes take its path; members die in reverse order, so the
    // overrides end before the folder goes.
    kxtest::TempDataRoot m_root;
    QString m_dataPath;
    std::shared_ptr<FakeKnownFolders> m_folders;
    KxPlatform::ScopedOverride<IKnownFolders> m_foldersScope;
    KxPlatform::ScopedOverride<IAutoStart> m_autoStartScope;
    KxPlatform::ScopedOverride<IOsFacts> m_osScope;
};

} // namespace

TEST_F(DirectorySettingsTest, BoundsDefaultReadAndSurviveASave)
{
    const CSystemSettings defaults;
    EXPECT_EQ(defaults.getDirectoryMaxEntryBytes(), Q_INT64_C(1073741824));
    EXPECT_EQ(defaults.getDirectoryMaxArchiveBytes(), Q_INT64_C(4294967296));
    EXPECT_EQ(defaults.getUrlDownloadMaxBytes(), Q_INT64_C(33554432));

    const qint64 entry = CSystemSettings::DefaultDirectoryMaxEntryBytes;
    const qint64 archive = CSystemSettings::DefaultDirectoryMaxArchiveBytes;
    const qint64 download = CSystemSettings::DefaultUrlDownloadMaxBytes;
    // 5000000000 is above 4294967295, so a limit cut to 32 bits would show. Text, -1 and 0 each
    // give the default back, not 0 or an unlimited size.
    const struct
    {
        const char *name;
        QByteArray ini;
        qint64 entry;
        qint64 archive;
        qint64 download;
    } cases[] = {
        { "values given",
            "[directory]\r\nMaxEntryBytes=5000000000\r\nMaxArchiveBytes=123\r\n"
            "[download]\r\nMaxUrlBytes=4096\r\n",
            Q_INT64_C(5000000000), 123, 4096 },
        { "no group", "[sys]\r\n", entry, archive, download },
        { "no number or none above 0",
            "[directory]\r\nMaxEntryBytes=lots\r\nMaxArchiveBytes=-1\r\n"
            "[download]\r\nMaxUrlBytes=0\r\n",
            entry, archive, download },
    };
    for (const auto &c : cases) {
        auto s = load(c.ini);
        EXPECT_EQ(s->getDirectoryMaxEntryBytes(), c.entry) << c.name;
        EXPECT_EQ(s->getDirectoryMaxArchiveBytes(), c.archive) << c.name;
        EXPECT_EQ(s->getUrlDownloadMaxBytes(), c.download) << c.name;
    }

    auto s = load("");
    s->setDirectoryMaxEntryBytes(77);
    // Two of the three limits lie beyond 32 bits, which tests the writing side as well.
    s->setDirectoryMaxArchiveBytes(Q_INT64_C(8000000000));
    s->setUrlDownloadMaxBytes(Q_INT64_C(9000000000));
    ASSERT_TRUE(s->saveSettings());
    CSystemSettings again;
    again.setDataPath(m_dataPath);
    again.loadSettings();
    EXPECT_EQ(again.getDirectoryMaxEntryBytes(), 77);
    EXPECT_EQ(again.getDirectoryMaxArchiveBytes(), Q_INT64_C(8000000000));
    EXPECT_EQ(again.getUrlDownloadMaxBytes(), Q_INT64_C(9000000000));
}

// [portal]: the portal services' JIDs, a refused one keeps its default with a log line.
TEST_F(DirectorySettingsTest, PortalServiceJidsAreCheckedAndSurviveASave)
{
    const CSystemSettings defaults;
    // The accepted form: the prefix, two equals signs and 24 lowercase hex digits.
    const QString good = QStringLiteral("service_no==0123456789abcdef01234567");
    {
        kxtest::MessageCapture capture;
        auto s = load("[portal]\r\nTodoJid=service_no==NOTHEX\r\nTestScheduleJid=" + good.toLatin1()
            + "\r\n");
        capture.stop();
        EXPECT_EQ(s->getPortalServiceJid(false, 0), defaults.getPortalServiceJid(false, 0));
        EXPECT_EQ(s->getPortalServiceJid(true, 1), good);
        EXPECT_TRUE(capture.text().contains(QLatin1String("TodoJid")))
            << capture.text().toStdString();
    }
    auto s = load("");
    // In turn: uppercase hex, too few digits, an underscore for the equals signs, and empty text.
    for (const char *bad : { "service_no==0123456789ABCDEF01234567", "service_no==12",
             "service_no_0123456789abcdef01234567", "" }) {
        s->setPortalServiceJid(false, 1, QString::fromLatin1(bad));
        EXPECT_EQ(s->getPortalServiceJid(false, 1), defaults.getPortalServiceJid(false, 1)) << bad;
    }
    s->setPortalServiceJid(true, 2, good);
    ASSERT_TRUE(s->saveSettings());
    CSystemSettings again;
    again.setDataPath(m_dataPath);
    again.loadSettings();
    EXPECT_EQ(again.getPortalServiceJid(true, 2), good);
    // Index 2 is read with false, so the loop looks at JIDs other than the one stored under (true,
    // 2).
    for (int i = 0; i < CSystemSettings::PortalServiceCount; ++i)
        EXPECT_TRUE(CSystemSettings::isPortalServiceJid(again.getPortalServiceJid(i != 2, i)));
}
