// The multi-part download: its temporary file and progress record, resumed, renamed and dated;
// its parts; the names it gives the file; and the records it does not trust.
#include "DownloadTest.h"
#include "RawHttpPeer.h"

#include "updater/app/CDownloadMTR.h"
#include "updater/app/CDownloadPub.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

using kxtest::DownloadTest;
using kxtest::EventLog;
using kxtest::localSeconds;
using kxtest::RawHttpPeer;

namespace {

// Test data in which misplaced blocks show up. The factor 31 is odd, so 256 neighbouring bytes all
// differ, and i / 256 shifts each following block by one: byte 0 is 0, byte 256 is 1. With a plain
// repetition, data written 256 bytes off would compare equal.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 256) & 0xff);
    return bytes;
}

// A file that is missing or cannot be opened reads as empty, so the tests ask for its existence
// separately where the difference matters.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncating matters when a longer file of the same name is left over: the progress record is
// found from the end of the file, and old bytes there would be read as one. The file is closed on
// return, before a download opens it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// Builds the progress record as it stands behind the data: start, length and done for each part,
// 12 bytes together, then the number of parts in the last 4 bytes, all little-endian. One part
// takes 16 bytes, three take 40. The count is a separate argument so that a test can write one
// that contradicts the parts.
QByteArray record(const std::vector<PartRecord> &records, int32_t count)
{
    QByteArray bytes(int(records.size()) * 12 + 4, '\0');
    for (size_t i = 0; i < records.size(); ++i) {
        qToLittleEndian<qint32>(records[i].Start, bytes.data() + i * 12);
        qToLittleEndian<qint32>(records[i].Length, bytes.data() + i * 12 + 4);
        qToLittleEndian<qint32>(records[i].Done, bytes.data() + i * 12 + 8);
    }
    qToLittleEndian<qint32>(count, bytes.data() + records.size() * 12);
    return bytes;
}

class MultiPartTest : public DownloadTest
{
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        ASSERT_TRUE(peer.ok());
    }
    // One run of a download of path into the folder; its result.
    int32_t run(const QString &path, const QString &wanted = QString(), int parts = 1)
    {
        // A new object for each run: whatever a later run knows of an earlier one, it must have
        // read from the folder.
        CDownloadMTR download;
        download.SetOwner(&events);
        download.SetPartCount(parts);
        // A target that is turned down never gets to Run, and localPath and records keep the
        // values of the run before.
        if (!download.SetTarget(folder(), peer.url(path), wanted))
            return -1;
        download.Run();
        // Copied into the fixture because the download is gone when this function returns.
        localPath = download.LocalPath();
        records = download.Records();
        return download.Result();
    }
    // The Range headers of all requests since the peer started, in order and with the probes. They
    // add up over several runs, so the tests look at the tail of the list.
    QList<QByteArray> ranges() const { return peer.ranges(); }

    RawHttpPeer peer;
    // Also adds up over the runs of a test, so the expected lists hold the events of all of them.
    EventLog events;
    QString localPath;
    std::vector<PartRecord> records;
};

} // namespace

TEST_F(MultiPartTest, AMillionBytesAreRecordedAfterAFailureResumedRenamedAndDated)
{
    const QByteArray bytes = pattern(1000000);
    RawHttpPeer::File file { "/dl/setup.exe", bytes, "Tue, 15 Nov 1994 08:12:31 GMT" };
    file.cutAfter = 300000;
    peer.serveFile(file);
    // -1 cuts every answer short after cutAfter bytes, until a later setCuts(0) lets the answers
    // through whole.
    peer.setCuts(-1);
    const QString target = folder() + QStringLiteral("setup.exe");
    const QString temporary = target + QStringLiteral(".DownloadTemp");

    // Every answer is cut: three attempts leave 900,000 bytes and the record.
    EXPECT_EQ(run(QStringLiteral("/dl/setup.exe")), DownloadNetworkFailed);
    EXPECT_EQ(localPath, target);
    EXPECT_FALSE(QFileInfo::exists(target));
    const QByteArray kept = readFile(temporary);
    // The 1,000,000 bytes of the file plus 12 for one part and 4 for the count. The data area has
    // its full size although 100,000 bytes are still missing, because the record stands behind it.
    ASSERT_EQ(kept.size(), 1000016);
    EXPECT_EQ(kept.right(16), record({ { 0, 1000000, 900000 } }, 1));
    EXPECT_EQ(kept.left(900000), bytes.left(900000));
    // The probe comes first, then three attempts of 300,000 bytes each. Every attempt starts where
    // the one before broke off, so nothing is fetched twice.
    EXPECT_EQ(ranges(),
        (QList<QByteArray> {
            "bytes=0-", "bytes=0-999999", "bytes=300000-999999", "bytes=600000-999999" }));
    EXPECT_EQ(events.valuesOf(DownloadEventFinished), std::vector<int> { DownloadNetworkFailed });

    // The next run goes on from the record, cuts the record off and renames the file.
    peer.setCuts(0);
    EXPECT_EQ(run(QStringLiteral("/dl/setup.exe")), DownloadOk);
    // The first run made four requests, so this is the second run alone: its probe, then only the
    // 100,000 bytes that were missing.
    EXPECT_EQ(ranges().mid(4), (QList<QByteArray> { "bytes=0-", "bytes=900000-999999" }));
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_EQ(readFile(target), bytes);
    EXPECT_EQ(
        QFileInfo(target).lastModified().toSecsSinceEpoch(), localSeconds(1994, 11, 15, 8, 12, 31));
    EXPECT_EQ(events.valuesOf(DownloadEventFinished),
        (std::vector<int> { DownloadNetworkFailed, DownloadOk }));
    EXPECT_EQ(events.valuesOf(DownloadEventSize), (std::vector<int> { 1000000, 1000000 }));
    // One start per run, not per attempt: the two runs took four attempts.
    EXPECT_EQ(events.valuesOf(DownloadEventStarted), (std::vector<int> { 0, 0 }));
    // Progress counts from the start of the file, so it ends at the full size although this run
    // fetched only the last tenth.
    EXPECT_EQ(events.valuesOf(DownloadEventWritten).back(), 1000000);
    EXPECT_EQ(events.contexts(), 0);

    // A target of the remote size is not fetched again.
    const int before = peer.requestCount();
    EXPECT_EQ(run(QStringLiteral("/dl/setup.exe")), DownloadOk);
    EXPECT_EQ(peer.requestCount(), before + 1); // the probe only
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_EQ(readFile(target), bytes);
}

TEST_F(MultiPartTest, ThreePartsDivideTheFile)
{
    const QByteArray bytes = "0123456789";
    RawHttpPeer::File file { "/ten.bin", bytes, {} };
    // Not a single byte of a part gets through, so the record shows the bare division with nothing
    // done.
    file.cutAfter = 0;
    peer.serveFile(file);
    peer.setCuts(-1);
    EXPECT_EQ(run(QStringLiteral("/ten.bin"), QString(), 3), DownloadNetworkFailed);
    // 10 / 3 is 3 with 1 left over, and the first part takes the extra byte: lengths 4, 3 and 3,
    // starting at 0, 4 and 7. The parts must join without a gap or an overlap.
    EXPECT_EQ(records, (std::vector<PartRecord> { { 0, 4, 0 }, { 4, 3, 0 }, { 7, 3, 0 } }));
    const QByteArray kept = readFile(folder() + QStringLiteral("ten.bin.DownloadTemp"));
    ASSERT_EQ(kept.size(), 10 + 3 * 12 + 4);
    EXPECT_EQ(kept.right(40), record({ { 0, 4, 0 }, { 4, 3, 0 }, { 7, 3, 0 } }, 3));

    peer.setCuts(0);
    EXPECT_EQ(run(QStringLiteral("/ten.bin"), QString(), 3), DownloadOk);
    EXPECT_EQ(readFile(folder() + QStringLiteral("ten.bin")), bytes);
    // The failed run made requests of its own before these, so only the last four are compared:
    // the probe and one for each part, in order.
    EXPECT_EQ(ranges().mid(ranges().size() - 4),
        (QList<QByteArray> { "bytes=0-", "bytes=0-3", "bytes=4-6", "bytes=7-9" }));
}

TEST_F(MultiPartTest, WithoutRangesNothingIsRecordedAndARunStartsOver)
{
    const QByteArray bytes = pattern(100000);
    RawHttpPeer::File file { "/f.bin", bytes, {} };
    // The server sends the whole file whatever range is asked for, so a part cannot be continued
    // in the middle.
    file.ignoreRanges = true;
    file.cutAfter = 40000;
    peer.serveFile(file);
    peer.setCuts(-1);
    EXPECT_EQ(run(QStringLiteral("/f.bin")), DownloadNetworkFailed);
    // Only the data: each attempt starts the file over.
    EXPECT_EQ(readFile(folder() + QStringLiteral("f.bin.DownloadTemp")), bytes.left(40000));

    peer.setCuts(0);
    EXPECT_EQ(run(QStringLiteral("/f.bin")), DownloadOk);
    // The request starts at 0 although 40,000 bytes were left over: the answer begins with byte 0
    // in any case, and appending it to the old data would spoil the file.
    EXPECT_EQ(
        ranges().mid(ranges().size() - 2), (QList<QByteArray> { "bytes=0-", "bytes=0-99999" }));
    EXPECT_EQ(readFile(folder() + QStringLiteral("f.bin")), bytes);
}

TEST_F(MultiPartTest, RecordsThatCannotBeTrustedAreNotResumed)
{
    const QByteArray bytes = pattern(1000);
    peer.serveFile({ "/f.bin", bytes, {} });
    const QString temporary = folder() + QStringLiteral("f.bin.DownloadTemp");
    // The second half is wrong on purpose. A resume at 500 replaces it, and so does a fresh start;
    // a record that led past these bytes would leave an 'x' in the result.
    const QByteArray half = bytes.left(500) + QByteArray(500, 'x');
    const struct
    {
        const char *row;
        QByteArray file;
        // The range of the last request, which is the part's: 500-999 when the record is believed,
        // 0-999 when it is dropped. Part 900 + 1000 ends at 1900, past the 1000 bytes of the file.
        // The row with another size has 1019 bytes where data and record make 1016. A file of 2
        // bytes cannot even hold the 4 of the count.
        QByteArray range;
    } rows[] = {
        { "a sound record", half + record({ { 0, 1000, 500 } }, 1), "bytes=500-999" },
        { "count 0", half + record({ { 0, 1000, 500 } }, 0), "bytes=0-999" },
        { "count 17", half + record({ { 0, 1000, 500 } }, 17), "bytes=0-999" },
        { "done beyond the part", half + record({ { 0, 1000, 5000 } }, 1), "bytes=0-999" },
        { "a part beyond the file", half + record({ { 900, 1000, 500 } }, 1), "bytes=0-999" },
        { "negative", half + record({ { 0, -1, -5 } }, 1), "bytes=0-999" },
        { "another size", half + QByteArray(3, '\0') + record({ { 0, 1000, 500 } }, 1),
            "bytes=0-999" },
        { "shorter than a count", "ab", "bytes=0-999" },
    };
    for (const auto &row : rows) {
        // The target left by the row before has the remote size, and with it in place the run
        // would end after the probe without looking at the record.
        QFile::remove(folder() + QStringLiteral("f.bin"));
        ASSERT_TRUE(writeFile(temporary, row.file));
        EXPECT_EQ(run(QStringLiteral("/f.bin")), DownloadOk) << row.row;
        EXPECT_EQ(ranges().last(), row.range) << row.row;
        EXPECT_EQ(readFile(folder() + QStringLiteral("f.bin")), bytes) << row.row;
    }
}

TEST_F(MultiPartTest, TheFileIsNamedAsWantedWithinItsFolder)
{
    peer.serveFile({ "/dl/Setup.exe", "payload", {} });
    const struct
    {
        const char *row;
        QString wanted;
        // The name wins over the wish where the two differ only in case, and a wish without an
        // extension borrows the one in the URL: client becomes client.exe.
        QString name;
    } rows[] = {
        { "no wish", QString(), QStringLiteral("Setup.exe") },
        { "the URL's name in other letters", QStringLiteral("SETUP.EXE"),
            QStringLiteral("Setup.exe") },
        { "a name with an extension", QStringLiteral("client.bin"), QStringLiteral("client.bin") },
        { "a name without one takes the server's", QStringLiteral("client"),
            QStringLiteral("client.exe") },
        { "a path is reduced to its name", QStringLiteral("../../evil.exe"),
            QStringLiteral("evil.exe") },
        { "unsafe characters", QStringLiteral("a:b?.exe"), QStringLiteral("a_b_.exe") },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(run(QStringLiteral("/dl/Setup.exe"), row.wanted), DownloadOk) << row.row;
        EXPECT_EQ(localPath, folder() + row.name) << row.row;
        EXPECT_EQ(readFile(folder() + row.name), QByteArray("payload")) << row.row;
        // The first two rows share a name, and a complete target left behind would keep the second
        // from being fetched.
        QFile::remove(folder() + row.name);
    }
    // Hidden files are listed as well, so a temporary file left over would show.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // A name that reduces to nothing writes nothing.
    EXPECT_EQ(run(QStringLiteral("/dl/Setup.exe"), QStringLiteral("..")), DownloadOk);
    peer.serveFile({ "/dl/..", "payload", {} });
    EXPECT_EQ(run(QStringLiteral("/dl/..")), DownloadLocalFailure);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("Setup.exe") });
}

TEST_F(MultiPartTest, UnservedSchemesAndAbortsEndWithTheirCode)
{
    CDownloadMTR https;
    https.SetOwner(&events);
    EXPECT_FALSE(https.SetTarget(folder(), QStringLiteral("https://h.example/f.zip"), QString()));
    // A refused target leaves the download finished with its result already set, so a caller that
    // does not look at the return value still gets an answer.
    EXPECT_TRUE(https.Finished());
    EXPECT_EQ(https.Result(), DownloadNetworkFailed);
    https.Run(); // no probe to use
    // Exactly one event for SetTarget and Run together, so a listener is not told twice.
    EXPECT_EQ(events.valuesOf(DownloadEventFinished), std::vector<int> { DownloadNetworkFailed });

    // An abort before the run: no request, and the result is 4.
    peer.serveFile({ "/f.bin", "payload", {} });
    CDownloadMTR aborted;
    ASSERT_TRUE(aborted.SetTarget(folder(), peer.url(QStringLiteral("/f.bin")), QString()));
    // Run does not clear an abort that came before it. This download has no owner either, so it
    // also has to end without a listener.
    aborted.Abort();
    aborted.Run();
    EXPECT_EQ(aborted.Result(), DownloadAborted);
    EXPECT_EQ(peer.requestCount(), 0);
}

// A temporary file that goes missing before the end is a local failure, never a target.
TEST_F(MultiPartTest, ATemporaryFileThatVanishesIsNoSuccess)
{
    // Deletes the temporary file from within the download's own event, at the moment the last byte
    // is reported: all data has arrived, but the file has not yet been given its final name.
    class Vanishing : public IDownloadTaskListener
    {
    public:
        void OnDownloadEvent(const DownloadEvent &event, void *) override
        {
            if (event.Kind == DownloadEventWritten && event.Index == 0 && event.Value == 1000)
                QFile::remove(temporary);
        }
        QString temporary;
    };
    // Both ways to the end are covered: with ranges a record has to be cut off before the rename,
    // without them there is none.
    for (const bool ranges : { true, false }) {
        RawHttpPeer::File file { "/f.bin", pattern(1000), {} };
        file.ignoreRanges = !ranges;
        peer.serveFile(file);
        // Declared before the download, so it is destroyed after it and the owner pointer stays
        // valid throughout.
        Vanishing listener;
        listener.temporary = folder() + QStringLiteral("f.bin.DownloadTemp");
        CDownloadMTR download;
        download.SetOwner(&listener);
        ASSERT_TRUE(download.SetTarget(folder(), peer.url(QStringLiteral("/f.bin")), QString()));
        download.Run();
        EXPECT_EQ(download.Result(), DownloadLocalFailure) << ranges;
        EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("f.bin"))) << ranges;
        // Finishing must not create the file anew, which would pass an empty or zero-filled file
        // off as the download.
        EXPECT_FALSE(QFileInfo::exists(listener.temporary)) << ranges;
    }
}

// A redirect names the file: its name, reduced to a plain one in the task's folder, is the
// target's, and every part follows the redirect again.
TEST_F(MultiPartTest, ARedirectNamesTheFileWithinItsFolder)
{
    // Only what follows the last separator counts, and a backslash is a separator too, so
    // ..\..\win.ini gives win.ini. A reserved character inside the name becomes an underscore:
    // a:b.exe turns into a_b.exe.
    const struct
    {
        const char *row;
        QByteArray location;
        QString name;
    } rows[] = {
        { "a new version", "/dl/setup-2.0.exe", QStringLiteral("setup-2.0.exe") },
        { "steps up and reserved characters", "/x/../../evil/a:b.exe", QStringLiteral("a_b.exe") },
        { "backslashes", "/dl/..\\..\\win.ini", QStringLiteral("win.ini") },
    };
    for (const auto &row : rows) {
        RawHttpPeer server;
        server.setHandler([&row](const RawHttpPeer::Request &request, int) {
            if (request.path == "/dl/latest")
                return RawHttpPeer::Answer { RawHttpPeer::answer(
                    302, "Location: " + row.location + "\r\n", {}) };
            return RawHttpPeer::Answer { RawHttpPeer::answer(206, {}, "payload") };
        });
        CDownloadMTR download;
        download.SetOwner(&events);
        ASSERT_TRUE(
            download.SetTarget(folder(), server.url(QStringLiteral("/dl/latest")), QString()));
        download.Run();
        EXPECT_EQ(download.Result(), DownloadOk) << row.row;
        EXPECT_EQ(download.LocalPath(), folder() + row.name) << row.row;
        EXPECT_EQ(readFile(folder() + row.name), QByteArray("payload")) << row.row;
        QList<QByteArray> paths;
        for (const RawHttpPeer::Request &request : server.requests())
            paths << request.path;
        // The probe and its redirect, then the part and its redirect. The part starts again from
        // the original address, so indexes 0 and 2 are the same path.
        ASSERT_EQ(paths.size(), 4) << row.row;
        EXPECT_EQ(paths.at(0), "/dl/latest") << row.row;
        EXPECT_EQ(paths.at(2), "/dl/latest") << row.row;
        QFile::remove(folder() + row.name);
    }
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
