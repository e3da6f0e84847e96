/*
 * Packs small zip archives into a temporary root, runs them through COrgPackageReader and
 * CZipHelper, and checks the records read, the files left on disk and the lines logged. A test
 * describes its archive as a list of Entry values; zip() writes it under m_root, and the code
 * under test unpacks it into m_folder, one level below. Parsed records land in m_depts or m_users
 * as heap objects that the fixture deletes. The size limits of CZipHelper are static and outlive a
 * test, so the fixture remembers them and puts them back.
 */
#include "KxTestSupport.h"
#include "directory/package/COrgPackageReader.h"
#include "directory/package/CZipHelper.h"
#include "directory/pb/IM.OrgDept.pb.h"
#include "directory/pb/IM.OrgUser.pb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <string>
#include <vector>

#include <zip.h>

namespace {

// The tests fill this by position, as in { "a.dat", "data", false, comment }, so the order of the
// fields matters. The last two may be left out.
struct Entry
{
    std::string name;
    std::string data;
    bool folderAttribute = false;
    std::string comment = {};
};

// Writes a zip archive with the entries in order, names stored as given.
bool writeZip(const QString &path, const std::vector<Entry> &entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const Entry &e : entries) {
        zip_fileinfo info = {};
        // 0x10 is the directory bit of the DOS file attributes, which marks an entry as a folder
        // apart from any slash at the end of its name.
        info.external_fa = e.folderAttribute ? 0x10 : 0;
        // Once ok is false the && chain opens no further entries, but the loop runs out and the
        // archive is still closed below.
        ok = ok
            && zipOpenNewFileInZip64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0,
                   e.comment.empty() ? nullptr : e.comment.c_str(), Z_DEFLATED, Z_BEST_COMPRESSION,
                   0)
                == ZIP_OK
            && zipWriteInFileInZip(zip, e.data.data(), unsigned(e.data.size())) == ZIP_OK
            && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands first so that the handle is released even when an entry failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// One length-prefixed record per message.
template <class Message> std::string records(const std::vector<Message> &messages)
{
    std::string out;
    {
        // Both streams must be destroyed before out is returned. Until the coded stream gives back
        // its unused buffer, the string can be longer than what was written.
        google::protobuf::io::StringOutputStream stream(&out);
        google::protobuf::io::CodedOutputStream coded(&stream);
        for (const Message &m : messages) {
            // ByteSizeLong also stores the nested sizes that SerializeWithCachedSizes relies on,
            // so it has to come first. The prefix counts the message alone, not itself.
            coded.WriteVarint32(uint32_t(m.ByteSizeLong()));
            // This call does not check required fields, which lets a test write a Dept without its
            // number.
            m.SerializeWithCachedSizes(&coded);
        }
    }
    return out;
}

IM::OrgDept::Dept dept(const std::string &number)
{
    IM::OrgDept::Dept d;
    d.set_departmentnumber(number);
    d.set_departmentname("name " + number);
    return d;
}

std::string threeDepts()
{
    return records<IM::OrgDept::Dept>({ dept("1"), dept("2"), dept("3") });
}

class PackageReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_folder = m_root.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }
    // Runs after a failed assertion too, so limits lowered by one test do not reach the next.
    void TearDown() override
    {
        CZipHelper::setLimits(m_entryLimit, m_archiveLimit);
        qDeleteAll(m_depts);
        qDeleteAll(m_users);
    }

    // The counter gives each archive of a test its own name, starting with package1.zip. A failed
    // write is reported but does not stop the test, and the path is returned all the same.
    QString zip(const std::vector<Entry> &entries)
    {
        const QString path = m_root.filePath(QStringLiteral("package%1.zip").arg(++m_zips));
        EXPECT_TRUE(writeZip(path, entries));
        return path;
    }
    bool exists(const QString &relative) const
    {
        return QFileInfo::exists(m_folder + QLatin1Char('/') + relative);
    }
    QStringList deptNumbers() const
    {
        QStringList numbers;
        for (const IM::OrgDept::Dept *d : m_depts)
            numbers << QString::fromStdString(d->departmentnumber());
        return numbers;
    }

    kxtest::TempDataRoot m_root;
    QString m_folder;
    int m_zips = 0;
    QList<IM::OrgDept::Dept *> m_depts;
    QList<IM::OrgUser::User *> m_users;
    // Both limits are read while the fixture is constructed, before a test body can call
    // setLimits.
    const qint64 m_entryLimit = CZipHelper::maxEntryBytes();
    const qint64 m_archiveLimit = CZipHelper::maxArchiveBytes();
};

} // namespace

TEST_F(PackageReaderTest, FileInsideAFolderEntryIsReadAndRemovedWithTheFolder)
{
    const QString path
        = zip({ { "DEPT_20260101/", "", true }, { "DEPT_20260101/dept.dat", threeDepts() } });
    // Starts as the opposite of the expected value, so a reader that never sets the flag fails the
    // test.
    bool complete = false;
    ASSERT_EQ(COrgPackageReader::GetInstance()->getDept(m_depts, path, m_folder, &complete), 0);
    EXPECT_TRUE(complete);
    EXPECT_EQ(deptNumbers(), (QStringList { "1", "2", "3" }));
    EXPECT_EQ(m_depts.at(1)->departmentname(), "name 2");
    EXPECT_FALSE(exists(QStringLiteral("DEPT_20260101/dept.dat")));
    EXPECT_FALSE(exists(QStringLiteral("DEPT_20260101")));
}

// The reader takes the first file in archive order and leaves the second on disk, even though
// b.dat holds a valid record.
TEST_F(PackageReaderTest, OnlyTheFirstOfTwoFilesIsReadAndRemoved)
{
    const QString path = zip(
        { { "a.dat", threeDepts() }, { "b.dat", records<IM::OrgDept::Dept>({ dept("9") }) } });
    // Unpacking directly first shows that both files come out, in archive order. getDept then
    // unpacks the same archive again over them.
    EXPECT_EQ(CZipHelper::GetInstance()->unzipFiles(path, m_folder),
        (QStringList { m_folder + QStringLiteral("/a.dat"), m_folder + QStringLiteral("/b.dat") }));
    ASSERT_EQ(COrgPackageReader::GetInstance()->getDept(m_depts, path, m_folder), 0);
    EXPECT_EQ(deptNumbers(), (QStringList { "1", "2", "3" }));
    EXPECT_FALSE(exists(QStringLiteral("a.dat")));
    EXPECT_TRUE(exists(QStringLiteral("b.dat")));
}

// Damage is not an error of the call: getDept still returns 0 and hands over the records read
// before it. Only the complete flag tells a cut-off package from a whole one, and the unpacked
// folder is removed either way.
TEST_F(PackageReaderTest, DamagedRecordsEndThePackage)
{
    const std::string good = records<IM::OrgDept::Dept>({ dept("1"), dept("2") });
    IM::OrgDept::Dept noNumber;
    noNumber.set_departmentname("x");
    // An empty file ends on a record boundary and so counts as complete. The truncated case keeps
    // a prefix and four bytes of a longer record. 0x7F announces 127 bytes where three follow;
    // "abc" is a separate literal because its letters would otherwise be read as hex digits of the
    // escape. Nine 0xFF bytes and 0x01 form a ten-byte varint, too large for a 32-bit length. A
    // zero length gives a message without its required number.
    const struct
    {
        const char *name;
        std::string data;
        QStringList read;
        bool complete;
    } cases[] = {
        { "an empty file", "", {}, true },
        { "third record without its required field",
            good + records<IM::OrgDept::Dept>({ noNumber, dept("4") }), { "1", "2" }, false },
        { "third record truncated", good + threeDepts().substr(0, 5), { "1", "2" }, false },
        { "a length past the end", good + "\x7F" + "abc", { "1", "2" }, false },
        { "a length beyond 32 bits", good + std::string(9, '\xFF') + "\x01", { "1", "2" }, false },
        { "a record of zero bytes", good + std::string(1, '\0'), { "1", "2" }, false },
        { "bytes after the message inside its record",
            good + "\x05"
                + "\x0A\x01"
                  "3\x00\x00",
            { "1", "2" }, false },
    };
    for (const auto &c : cases) {
        // qDeleteAll frees the objects but leaves their pointers in the list, so it must be
        // cleared before the next case and before TearDown deletes again.
        qDeleteAll(m_depts);
        m_depts.clear();
        const QString path = zip({ { "DEPT_1/d.dat", c.data } });
        bool complete = !c.complete;
        EXPECT_EQ(COrgPackageReader::GetInstance()->getDept(m_depts, path, m_folder, &complete), 0)
            << c.name;
        EXPECT_EQ(deptNumbers(), c.read) << c.name;
        EXPECT_EQ(complete, c.complete) << c.name;
        EXPECT_FALSE(exists(QStringLiteral("DEPT_1"))) << c.name;
    }
}

TEST_F(PackageReaderTest, UserPackagesAreReadTheSameWay)
{
    IM::OrgUser::User a;
    a.set_uid("a");
    a.set_displayid(-5);
    IM::OrgUser::User b;
    b.set_uid("b");
    b.set_appkey("other");
    const QString path = zip({ { "EMP_7/u.dat", records<IM::OrgUser::User>({ a, b }) } });
    bool complete = false;
    ASSERT_EQ(COrgPackageReader::GetInstance()->getDeptUser(m_users, path, m_folder, &complete), 0);
    EXPECT_TRUE(complete);
    // The size is asserted because at() below must not be reached with a shorter list.
    ASSERT_EQ(m_users.size(), 2);
    EXPECT_EQ(m_users.at(0)->displayid(), -5);
    EXPECT_EQ(m_users.at(1)->appkey(), "other");
    EXPECT_FALSE(exists(QStringLiteral("EMP_7")));
}

// Three ways to end up without a file: a file that is no zip, a path that does not exist, and an
// archive holding just a folder entry. The last two calls pass no complete flag, which is
// optional.
TEST_F(PackageReaderTest, ArchivesWithoutAFileYieldMinusOne)
{
    // The lines checked below are debug output of this category, so it has to be switched on
    // before the calls.
    QLoggingCategory::setFilterRules(QStringLiteral("kx.orgpackage.debug=true"));
    kxtest::MessageCapture capture;
    ASSERT_TRUE(kxtest::writeFile(m_root.filePath(QStringLiteral("junk.zip")), "not a zip"));
    bool complete = true;
    EXPECT_EQ(COrgPackageReader::GetInstance()->getDept(
                  m_depts, m_root.filePath(QStringLiteral("junk.zip")), m_folder, &complete),
        -1);
    EXPECT_FALSE(complete);
    EXPECT_EQ(COrgPackageReader::GetInstance()->getDeptUser(
                  m_users, m_root.filePath(QStringLiteral("none.zip")), m_folder),
        -1);
    EXPECT_EQ(COrgPackageReader::GetInstance()->getDept(
                  m_depts, zip({ { "DEPT_1/", "", true } }), m_folder),
        -1);
    capture.stop();
    // Filter rules apply to the whole process and would otherwise carry over into later tests.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(capture.lines().contains(QStringLiteral("unzOpen64 error")));
    EXPECT_TRUE(capture.lines().contains(QStringLiteral("getDeptUser file name length = 0")));
    EXPECT_TRUE(m_depts.isEmpty());

    // Any known non-null value will do here, as it is just compared afterwards: a failed read must
    // leave the caller's pointer as it was.
    char *buffer = reinterpret_cast<char *>(this);
    EXPECT_EQ(
        CZipHelper::GetInstance()->readFile(buffer, m_root.filePath(QStringLiteral("none"))), -1);
    EXPECT_EQ(buffer, reinterpret_cast<char *>(this));
}

// A refused name costs only its own entry; unpacking goes on, and the valid file at the end is
// still written.
TEST_F(PackageReaderTest, UnsafeEntryNamesAreSkipped)
{
    const QString outside = m_root.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    // The link sits inside the target folder but points out of it, so "link/x" looks harmless as
    // text and would still write outside.
    ASSERT_TRUE(QFile::link(outside, m_folder + QStringLiteral("/link")));
    // Seven characters of folder plus 249 make 256, a length that is refused.
    const std::string longName = "DEPT_1/" + std::string(249, 'n');
    ASSERT_EQ(longName.size(), 256u);
    const std::vector<Entry> entries = {
        { "../x", "up" },
        { "DEPT_1/../../x", "up" },
        { "/tmp/kx-absolute-entry", "absolute" },
        { "C:x", "drive" },
        { "DEPT_1\\x", "backslash" },
        { longName, "long" },
        { "link/x", "through a link" },
        { "DEPT_1/sub/", "a folder by its name" },
        { "DEPT_1/ok.dat", "fine" },
    };
    kxtest::MessageCapture capture;
    const QStringList written = CZipHelper::GetInstance()->unzipFiles(zip(entries), m_folder);
    EXPECT_EQ(written, (QStringList { m_folder + QStringLiteral("/DEPT_1/ok.dat") }));
    // value(0) gives an empty string for an empty list, where at(0) would assert.
    EXPECT_EQ(kxtest::readFile(written.value(0)), QByteArray("fine"));
    // Both names with ".." would resolve to this place, one level above m_folder.
    EXPECT_FALSE(QFileInfo::exists(m_root.filePath(QStringLiteral("x"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/kx-absolute-entry")));
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_FALSE(exists(QStringLiteral("DEPT_1/sub")));
    // Of the nine entries the first seven are refused. "DEPT_1/sub/" is passed over without this
    // message because its name ends in a slash, and ok.dat is written.
    EXPECT_EQ(capture.text().count(QStringLiteral("zip entry skipped")), 7);

    // refusalOf returns the reason for refusing a name, and nothing for an acceptable one.
    EXPECT_FALSE(CZipHelper::refusalOf("a/b.dat").size());
    EXPECT_TRUE(CZipHelper::refusalOf("").size());
    // The explicit length of 3 keeps the zero byte inside the name.
    EXPECT_TRUE(CZipHelper::refusalOf(QByteArray("a\0b", 3)).size());
}

TEST_F(PackageReaderTest, EntryCommentsAreLoggedAsStoredUpToTheirBuffer)
{
    // The reader's buffer holds 1,024 bytes: a comment that fills it has no end marker.
    const struct
    {
        const char *name;
        int size;
        int logged;
    } cases[] = {
        { "one byte short of the buffer", 1023, 1023 },
        { "exactly the buffer", 1024, 1024 },
        { "past the buffer", 3000, 1024 },
    };
    kxtest::CoreDebugLines debug;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string comment(size_t(c.size), 'c');
        kxtest::MessageCapture capture;
        const QStringList written = CZipHelper::GetInstance()->unzipFiles(
            zip({ { "a.dat", "data", false, comment } }), m_folder);
        capture.stop();
        EXPECT_EQ(written.size(), 1);
        // The entry name in front pins the length: one 'c' more or fewer than expected and the
        // line no longer ends this way.
        const QString expected = QStringLiteral("a.dat::") + QString(c.logged, QLatin1Char('c'));
        bool found = false;
        for (const QString &line : capture.lines())
            found = found || line.endsWith(expected);
        EXPECT_TRUE(found) << capture.text().left(300).toStdString();
    }
}

TEST_F(PackageReaderTest, PackagesPastTheBoundsFailAndLeaveNothing)
{
    // 64 KiB for one entry and 100 KiB for the archive. The 1 MiB of zeros breaks the first bound
    // although it packs very small. Two entries of 60 KiB each pass the first bound but add up to
    // 120 KiB and break the second.
    CZipHelper::setLimits(64 * 1024, 100 * 1024);
    const struct
    {
        const char *name;
        std::vector<Entry> entries;
    } cases[] = {
        { "one entry unpacking past its bound",
            { { "DEPT_1/bomb.dat", std::string(1 << 20, '\0') } } },
        { "entries past the archive's bound",
            { { "DEPT_1/a.dat", std::string(60 * 1024, 'a') },
                { "DEPT_1/b.dat", std::string(60 * 1024, 'b') } } },
    };
    for (const auto &c : cases) {
        const QString path = zip(c.entries);
        bool failed = false;
        kxtest::MessageCapture capture;
        EXPECT_TRUE(CZipHelper::GetInstance()->unzipFiles(path, m_folder, &failed).isEmpty())
            << c.name;
        EXPECT_TRUE(failed) << c.name;
        EXPECT_TRUE(capture.text().contains(QLatin1String("refused"))) << c.name;
        // In the second case a.dat fits by itself, yet it must be gone too once b.dat breaks the
        // total.
        EXPECT_TRUE(QDir(m_folder + QStringLiteral("/DEPT_1")).isEmpty()) << c.name;
        EXPECT_EQ(COrgPackageReader::GetInstance()->getDept(m_depts, path, m_folder), -1) << c.name;
    }
    // Within the bounds the same archive shape is fine.
    EXPECT_EQ(CZipHelper::GetInstance()
                  ->unzipFiles(zip({ { "DEPT_1/a.dat", std::string(60 * 1024, 'a') } }), m_folder)
                  .size(),
        1);
}

// The folder goes with the file only if it has a package prefix, is empty and lies below the base.
// The cases drop one condition at a time: DEPT_3 keeps a second file, "plain" has no prefix, and
// the folder of "d.dat" is the base itself.
TEST_F(PackageReaderTest, RemoveFilesTakesOnlyEmptyPackageFoldersBelowTheBase)
{
    const struct
    {
        const char *file;
        const char *other; // a second file in the same folder, or null
        bool folderGone;
    } cases[] = {
        { "EMP_1/u.dat", nullptr, true },
        { "DEPT_2/d.dat", nullptr, true },
        { "DEPT_3/d.dat", "DEPT_3/keep.dat", false },
        { "plain/d.dat", nullptr, false },
        { "d.dat", nullptr, false },
    };
    for (const auto &c : cases) {
        const QString file = m_folder + QLatin1Char('/') + QLatin1String(c.file);
        ASSERT_TRUE(kxtest::writeFile(file, "x"));
        if (c.other) {
            ASSERT_TRUE(
                kxtest::writeFile(m_folder + QLatin1Char('/') + QLatin1String(c.other), "x"));
        }
        EXPECT_TRUE(COrgPackageReader::GetInstance()->removeFiles(file, m_folder));
        EXPECT_FALSE(QFileInfo::exists(file)) << c.file;
        EXPECT_EQ(!QFileInfo::exists(QFileInfo(file).path()), c.folderGone) << c.file;
    }
    EXPECT_TRUE(QDir(m_folder).exists());

    // A folder above the base is never removed, whatever its name.
    const QString above = m_root.filePath(QStringLiteral("EMP_above"));
    ASSERT_TRUE(QDir().mkpath(above));
    // gone.dat was never created and the result is ignored. The folder is empty and has the EMP_
    // prefix, so only its place outside the base keeps it.
    COrgPackageReader::GetInstance()->removeFiles(above + QStringLiteral("/gone.dat"), m_folder);
    EXPECT_TRUE(QDir(above).exists());
}
