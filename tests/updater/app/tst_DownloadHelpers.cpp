// The downloader's readers of addresses, dates, names and replies.
#include "DownloadTest.h"

#include "updater/app/CDownloadFtp.h"
#include "updater/app/CDownloadHttp.h"
#include "updater/app/CSocketClient.h"
#include "updater/app/DownloadHelpers.h"

using namespace DownloadHelpers;
using kxtest::localSeconds;

// ParseUrl lowers the case of scheme and host but keeps the path's, trims outer blanks, turns
// backslashes into slashes and takes a missing scheme as http.
TEST(DownloadHelpers, ParsesAddressesIntoPathHostPortAndScheme)
{
    const struct
    {
        const char *row;
        const char *url;
        // An address needs a path after its host. A line break refuses the whole address, since
        // one carried into a request would begin a new header line, as X-Injected shows.
        bool ok;
        const char *object;
        const char *host;
        // Without a port ftp gets 21 and the other schemes 80. 99999 does not fit in 16 bits: the
        // port becomes 0, but the address still parses.
        quint16 port;
        const char *scheme;
    } rows[] = {
        { "ftp without a port, mixed case", "FTP://Files.Example.COM/Pub/Setup.EXE", true,
            "/Pub/Setup.EXE", "files.example.com", 21, "ftp" },
        { "no scheme, port 8080", "updates.example:8080/a/b.zip", true, "/a/b.zip",
            "updates.example", 8080, "http" },
        { "http without a port", "http://h.example/x", true, "/x", "h.example", 80, "http" },
        { "blanks and backslashes", "  http://h.example\\dl\\A.zip  ", true, "/dl/A.zip",
            "h.example", 80, "http" },
        { "a port that is none", "http://h.example:99999/x", true, "/x", "h.example", 0, "http" },
        { "https is parsed, served or not", "https://h.example/x", true, "/x", "h.example", 80,
            "https" },
        { "ends after its host", "http://h.example", false, "", "", 0, "http" },
        { "nothing after the scheme", "http://", false, "", "", 0, "http" },
        { "empty", "", false, "", "", 0, "" },
        { "a line break", "http://h.example/a\r\nX-Injected: 1", false, "", "", 0, "" },
        { "a tab", "http://h.example/a\tb", false, "", "", 0, "" },
    };
    for (const auto &row : rows) {
        // The starting values, "untouched" and port 1, match no expected result, so an output left
        // unset would show.
        QString object = QStringLiteral("untouched");
        QString host;
        quint16 port = 1;
        QString scheme;
        EXPECT_EQ(ParseUrl(QString::fromUtf8(row.url), object, host, port, scheme), row.ok)
            << row.row;
        // After a failure the outputs are not compared, so those columns of a failing row carry no
        // expectation.
        if (!row.ok)
            continue;
        EXPECT_EQ(object, QString::fromUtf8(row.object)) << row.row;
        EXPECT_EQ(host, QString::fromUtf8(row.host)) << row.row;
        EXPECT_EQ(port, row.port) << row.row;
        EXPECT_EQ(scheme, QString::fromUtf8(row.scheme)) << row.row;
    }
}

TEST(DownloadHelpers, ReadsDatesTimesAndMonths)
{
    const qint64 unchanged = 12345;
    const struct
    {
        const char *row;
        const char *text;
        // 1 is a date with its full time, 2 a date whose time is missing or only partly valid, 3 a
        // time alone, 0 neither. An hour of 25 therefore gives midnight of that day.
        int result;
        qint64 time; // -2: not meaningful
    } rows[] = {
        { "date and time", "1994-11-15 08:12:31", 1, localSeconds(1994, 11, 15, 8, 12, 31) },
        { "an hour of 25 leaves the date", "1994-11-15 25:00:00", 2, localSeconds(1994, 11, 15) },
        { "a time alone is on 1 January 1971", "12:30:45", 3,
            localSeconds(1971, 1, 1, 12, 30, 45) },
        { "day 32", "1994-11-32 08:12:31", 0, -2 },
        { "numbers between blanks only", "1994 11 15", 0, unchanged },
        { "fewer than three numbers", "1994-11", 0, unchanged },
        { "slashes", "2019/03/03", 2, localSeconds(2019, 3, 3) },
        // The seconds read as 3112345: the hour and minute that passed stay.
        { "at most seven digits count", "1994-11-15 08:12:31123456789", 2,
            localSeconds(1994, 11, 15, 8, 12) },
    };
    for (const auto &row : rows) {
        // Preset so that a row can demand that a failed read leaves the caller's value alone.
        qint64 time = unchanged;
        EXPECT_EQ(ParseDateTime(QString::fromUtf8(row.text), time), row.result) << row.row;
        if (row.time != -2) {
            EXPECT_EQ(time, row.time) << row.row;
        }
    }

    const struct
    {
        const char *name;
        int number;
    } months[] = { { "NOV", 11 }, { "jan", 1 }, { "Dec", 12 }, { "November", -1 }, { "", -1 },
        { "xyz", -1 } };
    for (const auto &month : months)
        EXPECT_EQ(MonthNumber(QString::fromUtf8(month.name)), month.number) << month.name;

    const struct
    {
        const char *text;
        // -1 stands for no date. A weekday, a known month, a valid day and a zone after the time
        // are all needed.
        qint64 time;
    } dates[] = {
        { "Tue, 15 Nov 1994 08:12:31 GMT", localSeconds(1994, 11, 15, 8, 12, 31) },
        { "Tue, 15 Nov 1994 08:12:31", -1 }, // no zone after the time
        { "Tue, 15 Nox 1994 08:12:31 GMT", -1 },
        { "15 Nov 1994 08:12:31 GMT", -1 },
        { "Tue,", -1 },
        { "Tue, 32 Nov 1994 08:12:31 GMT", -1 },
    };
    for (const auto &date : dates)
        EXPECT_EQ(CDownloadHttp::ParseHttpDate(QString::fromUtf8(date.text)), date.time)
            << date.text;
}

TEST(DownloadHelpers, MakesNamesAndFoldersSafe)
{
    const struct
    {
        const char *text;
        // A name loses its separators too; a folder keeps them and the colon of its drive, so in
        // the first row only the second colon is replaced. Each bad character becomes one
        // underscore, which keeps the length.
        bool isName;
        const char *sanitized;
    } parts[] = {
        { "C:\\a:b\\", false, "C:\\a_b\\" },
        { "a/b?.exe", true, "a_b_.exe" },
        { "/tmp/x y/", false, "/tmp/x y/" },
        { "a<b>|c\"*", true, "a_b__c__" },
        { "\\\\server\\share\\", false, "\\\\server\\share\\" },
    };
    for (const auto &part : parts)
        EXPECT_EQ(SanitizePathPart(QString::fromUtf8(part.text), part.isName),
            QString::fromUtf8(part.sanitized))
            << part.text;

    const struct
    {
        const char *text;
        // What follows the last slash or backslash, without leading dots and blanks or trailing
        // blanks. An empty result means that no name is left, as for ".." or a path that ends in a
        // separator.
        const char *name;
    } names[] = {
        { "../../etc/passwd", "passwd" },
        { "..\\..\\boot.ini", "boot.ini" },
        { ".hidden", "hidden" },
        { "..", "" },
        { "a/", "" },
        { "a\r\nb:c", "a__b_c" },
        { " . setup.exe ", "setup.exe" },
        { "setup.exe", "setup.exe" },
    };
    for (const auto &name : names)
        EXPECT_EQ(PlainBaseName(QString::fromUtf8(name.text)), QString::fromUtf8(name.name))
            << name.text;

    EXPECT_TRUE(IsPlainExtension(QStringLiteral("exe")));
    EXPECT_TRUE(IsPlainExtension(QStringLiteral("Zip64")));
    // Length counts as well as characters: the five of Zip64 pass and the six of backup do not.
    EXPECT_FALSE(IsPlainExtension(QStringLiteral("backup")));
    EXPECT_FALSE(IsPlainExtension(QStringLiteral("zip?x=1")));
    EXPECT_FALSE(IsPlainExtension(QString()));

    QString path = QStringLiteral("/tmp/a:b");
    EnsureTrailingSeparator(QLatin1Char('/'), path);
    EXPECT_EQ(path, QStringLiteral("/tmp/a_b/"));

    QString base;
    QString extension;
    EXPECT_TRUE(SplitNameExt(QStringLiteral("setup.tar.gz"), base, extension));
    EXPECT_EQ(base, QStringLiteral("setup.tar"));
    EXPECT_EQ(extension, QStringLiteral("gz"));
    // Without a dot the whole text is the base. The extension still held gz from the call above,
    // so the check also shows that it is emptied.
    EXPECT_TRUE(SplitNameExt(QStringLiteral("README"), base, extension));
    EXPECT_EQ(base, QStringLiteral("README"));
    EXPECT_TRUE(extension.isEmpty());
    EXPECT_FALSE(
        SplitNameExt(QString(300, QLatin1Char('a')) + QStringLiteral(".exe"), base, extension));
}

TEST(DownloadHelpers, ReadsStatusLinesHeadersAndReplyCodes)
{
    EXPECT_EQ(CDownloadHttp::ParseStatusCode(QStringLiteral("HTTP/1.1 206 Partial Content")), 206);
    EXPECT_EQ(CDownloadHttp::ParseStatusCode(QStringLiteral("HTTP/1.0  302 ")), 302);
    EXPECT_EQ(CDownloadHttp::ParseStatusCode(QStringLiteral("HTTP/1.1")), 0);
    EXPECT_EQ(CDownloadHttp::ParseStatusCode(QStringLiteral("HTTP/1.1 abc")), 0);

    // Made to mislead a plain search: X-Location contains the wanted name and comes first, and the
    // last line has no line end. A name must match from the start of its line, whatever its case,
    // and the value is trimmed.
    const QString header = QStringLiteral(
        "X-Location: /wrong\r\nLocation:  /right \r\nContent-Length: 5\r\nTrailing: no end");
    EXPECT_EQ(CDownloadHttp::GetHeaderValue(header, QStringLiteral("location:")),
        QStringLiteral("/right"));
    EXPECT_EQ(CDownloadHttp::GetHeaderValue(header, QStringLiteral("content-length:")),
        QStringLiteral("5"));
    // A line without its CR LF may be cut short, so it yields no value.
    EXPECT_TRUE(CDownloadHttp::GetHeaderValue(header, QStringLiteral("trailing:")).isEmpty());
    EXPECT_TRUE(CDownloadHttp::GetHeaderValue(header, QStringLiteral("cookie:")).isEmpty());

    // 12 bytes fill four groups of three and need no padding; the 2 bytes of "ab" need one =.
    EXPECT_EQ(
        CDownloadHttp::Base64(QStringLiteral("alice:s3cret")), QStringLiteral("YWxpY2U6czNjcmV0"));
    EXPECT_EQ(CDownloadHttp::Base64(QStringLiteral("ab")), QStringLiteral("YWI="));
    EXPECT_TRUE(CDownloadHttp::Base64(QString()).isEmpty());

    EXPECT_EQ(
        CSocketClient::LeadingDigits(QStringLiteral("  230 Logged in")), QStringLiteral("230"));
    // Only blanks may come before the digits; a number later in the text is no reply code.
    EXPECT_EQ(CSocketClient::LeadingDigits(QStringLiteral("Hello 220")), QString());
}

TEST(DownloadHelpers, ReadsPassiveRepliesForTheirPort)
{
    const struct
    {
        const char *row;
        const char *line;
        // Needs exactly six numbers in parentheses, each at most 255, and a port other than 0.
        bool ok;
        const char *host;
        // The fifth number times 256 plus the sixth: 4 * 256 + 1 = 1025 and 200 * 256 + 10 =
        // 51210.
        quint16 port;
    } rows[] = {
        { "six numbers", "227 Entering Passive Mode (10,0,0,5,4,1).", true, "10.0.0.5", 1025 },
        { "blanks around them", "227 ( 127, 0, 0, 1, 200 , 10 )", true, "127.0.0.1", 51210 },
        { "five numbers", "227 Entering Passive Mode (10,0,0,5,4)", false, "", 0 },
        { "seven numbers", "227 Entering Passive Mode (10,0,0,5,4,1,9)", false, "", 0 },
        { "no parenthesis", "227 Entering Passive Mode 10,0,0,5,4,1", false, "", 0 },
        { "a byte beyond 255", "227 (10,0,0,5,300,1)", false, "", 0 },
        { "port 0", "227 (10,0,0,5,0,0)", false, "", 0 },
    };
    for (const auto &row : rows) {
        QString host;
        quint16 port = 0;
        EXPECT_EQ(CDownloadFtp::ParsePassiveReply(QString::fromUtf8(row.line), host, port), row.ok)
            << row.row;
        if (!row.ok)
            continue;
        EXPECT_EQ(host, QString::fromUtf8(row.host)) << row.row;
        EXPECT_EQ(port, row.port) << row.row;
    }
}

TEST(DownloadHelpers, ReadsListingLinesForSizeAndTime)
{
    // A listing with a clock time names no year, and the reader takes the current one.
    const int year = QDate::currentDate().year();
    const struct
    {
        const char *row;
        const char *line;
        // -1 marks the probe, which takes the size from the listing; a part, here 0, reads only
        // the time.
        int index;
        // 5000000000 is above 2147483647, the largest value of the type, so the size is -1 while
        // the time is still read.
        int32_t size;
        qint64 time;
    } rows[] = {
        { "a time of this year", "-rw-r--r--   1 ftp      ftp          4096 Mar  3 12:05 setup.exe",
            -1, 4096, localSeconds(year, 3, 3, 12, 5) },
        { "a year", "-rw-r--r--   1 ftp  ftp  4096 Mar  3  2019 setup.exe", -1, 4096,
            localSeconds(2019, 3, 3) },
        { "a part learns no size", "-rw-r--r-- 1 ftp ftp 4096 Mar 3 2019 setup.exe", 0, -1,
            localSeconds(2019, 3, 3) },
        { "a size beyond 32 bits is unknown", "-rw-r--r-- 1 ftp ftp 5000000000 Mar 3 2019 big", -1,
            -1, localSeconds(2019, 3, 3) },
        { "no time", "-rw-r--r-- 1 ftp ftp 17", -1, 17, -1 },
        { "no month", "-rw-r--r-- 1 ftp ftp 17 Foo 3 2019 x", -1, 17, -1 },
    };
    for (const auto &row : rows) {
        // Needs no server: the line is parsed into the object and read back through its getters. A
        // new object for each row means that a -1 is not left from another one.
        CDownloadFtp probe;
        probe.SetIndex(row.index);
        probe.ParseListLine(QString::fromUtf8(row.line));
        EXPECT_EQ(probe.ContentLength(), row.size) << row.row;
        EXPECT_EQ(probe.LastModified(), row.time) << row.row;
    }
}
