/*
 * Checks the static helpers of CUtil by giving them fixed inputs and comparing the results with
 * literal values or with what Qt computes. Many tests walk a small table of cases whose text or
 * input is printed when a case fails. Helpers that depend on the clock, the machine or special
 * folders get fakes, put in place before the first call that needs them. File helpers work on real
 * files below a temporary root, so each test builds the state it reads.
 */
#include "KxTestSupport.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeIdleTime.h"
#include "platform/fakes/FakeKnownFolders.h"
#include "platform/fakes/FakeNetworkState.h"
#include "platform/fakes/FakeOsFacts.h"
#include "runtime/CUtil.h"
#include "runtime/QTMD5.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// One row for a helper that maps text to text; the name is there only to identify the row in a
// failure message.
struct TextCase
{
    const char *name;
    QString in;
    QString out;
};

// Turns the paths into ones relative to base and keeps their order, so a comparison checks the
// sorting of the list as well as its content.
QStringList names(const QFileInfoList &list, const QString &base)
{
    QStringList out;
    for (const QFileInfo &info : list)
        out << QDir(base).relativeFilePath(info.filePath());
    return out;
}

} // namespace

TEST(CUtil, HtmlEscaping)
{
    // Each row is used in both directions, so add only texts whose encoded form decodes back to
    // the same input.
    const TextCase encode[] = {
        { "all five", QStringLiteral("<a href=\"x\">'&'</a>"),
            QStringLiteral("&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;") },
        { "already escaped text is escaped again", QStringLiteral("&lt;"),
            QStringLiteral("&amp;lt;") },
        { "plain", QStringLiteral("plain"), QStringLiteral("plain") },
    };
    for (const TextCase &c : encode) {
        EXPECT_EQ(CUtil::HtmlEncode(c.in), c.out) << c.name;
        // Decoding gives back exactly what was encoded.
        EXPECT_EQ(CUtil::HtmlDecode(c.out), c.in) << c.name;
    }
    // Decoding must be a single pass. If &amp; were replaced first and the result scanned again,
    // this text would end up as a bare < character.
    EXPECT_EQ(CUtil::HtmlDecode(QStringLiteral("&amp;lt;")), QStringLiteral("&lt;"));
    EXPECT_EQ(
        CUtil::HtmlDecode(QStringLiteral("a &gt; b &quot;c&quot;")), QStringLiteral("a > b \"c\""));
}

TEST(CUtil, UrlEncoding)
{
    // Rows must survive encoding and decoding. A space becomes + and a real + becomes %2B, which
    // keeps the two apart. The row with the zero byte passes its length, since a plain literal
    // would end at that byte.
    const struct
    {
        std::string in;
        std::string out;
    } encode[] = {
        { "AZaz09-_.~", "AZaz09-_.~" },
        { "a b", "a+b" },
        { "a+b/c?d=e&f", "a%2Bb%2Fc%3Fd%3De%26f" },
        { "\xE4\xB8\xAD", "%E4%B8%AD" },
        { std::string("\0\xFF", 2), "%00%FF" },
    };
    for (const auto &c : encode) {
        EXPECT_EQ(CUtil::UrlEncode(c.in), c.out);
        EXPECT_EQ(CUtil::UrlDecode(c.out), c.in);
    }
    // Decoding accepts more than the encoder writes: lower-case hex digits and escapes for plain
    // letters. Malformed escapes stay as they are: %4 has one digit too few, and %-1x would slip
    // through a number parser that accepts a sign.
    const struct
    {
        std::string in;
        std::string out;
    } decode[] = {
        { "%41%62", "Ab" },
        { "%e4%b8%ad", "\xE4\xB8\xAD" },
        { "a+b", "a b" },
        { "100%", "100%" },
        { "%4", "%4" },
        { "%-1x", "%-1x" },
        { "", "" },
    };
    for (const auto &c : decode)
        EXPECT_EQ(CUtil::UrlDecode(c.in), c.out) << c.in;
    // The QString variant encodes the UTF-8 bytes, so the one Chinese character becomes three
    // escapes.
    EXPECT_EQ(
        CUtil::UrlEncode2(QString::fromUtf8("\xE4\xB8\xAD a")), QStringLiteral("%E4%B8%AD+a"));
    EXPECT_EQ(CUtil::ToHex(10), 'A');
    EXPECT_EQ(CUtil::ToHex(9), '9');
    EXPECT_EQ(CUtil::FromHex('f'), 15);
    // There is no limit to hex digits here: Z counts on from A as 10 and gives 25 + 10 = 35. A
    // caller that needs a real hex digit has to check the character first.
    EXPECT_EQ(CUtil::FromHex('Z'), 35);
}

TEST(CUtil, FileNameEncodingRoundTrips)
{
    // The percent sign must itself be escaped. Otherwise a#b and a%23b would share the encoded
    // form a%23b, and decoding could not tell which name was meant.
    EXPECT_EQ(CUtil::fileNameUrlEncode(QStringLiteral("a#b")), QStringLiteral("a%23b"));
    EXPECT_EQ(CUtil::fileNameUrlEncode(QStringLiteral("100%")), QStringLiteral("100%25"));
    EXPECT_EQ(CUtil::fileNameUrlEncode(QStringLiteral("a%23b")), QStringLiteral("a%2523b"));
    // These names mix characters that get escaped with text that already looks like an escape,
    // such as %2C beside a real comma, so decoding more than once would show up as a changed name.
    const QString names[] = {
        QStringLiteral("a#b"),
        QStringLiteral("a%23b"),
        QStringLiteral("a%2523b"),
        QStringLiteral("x,y=z&w?#.txt"),
        QStringLiteral("%%%"),
        QStringLiteral("%2C,%3D"),
        QStringLiteral("C:\\files\\r&d 50%.doc"),
    };
    for (const QString &name : names)
        EXPECT_EQ(CUtil::fileNameUrlDecode(CUtil::fileNameUrlEncode(name)), name)
            << qPrintable(name);
    EXPECT_TRUE(CUtil::isUnFormatFileName(QStringLiteral("a&b")));
    EXPECT_TRUE(CUtil::isUnFormatFileName(QStringLiteral("50%")));
    EXPECT_FALSE(CUtil::isUnFormatFileName(QStringLiteral("a#b,c")));
}

TEST(CUtil, PathPieces)
{
    // The name starts after the last separator of either kind, whichever comes later. When nothing
    // follows that separator the whole input comes back, not an empty text.
    const TextCase fileNames[] = {
        { "backslashes", QStringLiteral("C:\\dir\\file.txt"), QStringLiteral("file.txt") },
        { "slashes", QStringLiteral("/a/b/c.png"), QStringLiteral("c.png") },
        { "mixed", QStringLiteral("dir/sub\\f.doc"), QStringLiteral("f.doc") },
        { "mixed other way", QStringLiteral("dir\\sub/f.doc"), QStringLiteral("f.doc") },
        { "ends with a separator", QStringLiteral("dir/"), QStringLiteral("dir/") },
        { "no separator", QStringLiteral("name"), QStringLiteral("name") },
        { "empty", QString(), QString() },
    };
    for (const TextCase &c : fileNames)
        EXPECT_EQ(CUtil::filePath2FileName(c.in), c.out) << c.name;

    // The search takes the last dot of the whole text and ignores separators, so a dot in a folder
    // name yields b\file. A dot at the very start does not begin an extension. Callers that need a
    // clean suffix can pass the result through plainFileExt.
    const TextCase exts[] = {
        { "simple", QStringLiteral("a.txt"), QStringLiteral("txt") },
        { "last dot", QStringLiteral("x.tar.gz"), QStringLiteral("gz") },
        { "hidden file", QStringLiteral(".bashrc"), QString() },
        { "dot in the folder", QStringLiteral("a.b\\file"), QStringLiteral("b\\file") },
        { "none", QStringLiteral("noext"), QString() },
    };
    for (const TextCase &c : exts)
        EXPECT_EQ(CUtil::getFileExt(c.in), c.out) << c.name;
    // Accepted is a run of ASCII letters and digits, with five characters passing and six refused;
    // a refused text becomes empty, it is not shortened. The line feed row matters because $ in a
    // regular expression also matches just before a final line feed.
    const TextCase plainExts[] = {
        { "letters", QStringLiteral("png"), QStringLiteral("png") },
        { "five with digits", QStringLiteral("Mp4v2"), QStringLiteral("Mp4v2") },
        { "six", QStringLiteral("toolon"), QString() },
        { "query", QStringLiteral("png?v=2"), QString() },
        { "separator", QStringLiteral("/../x"), QString() },
        { "not ASCII", QStringLiteral("p\u00e9g"), QString() },
        { "final line feed", QStringLiteral("png\n"), QString() },
        { "empty", QString(), QString() },
    };
    for (const TextCase &c : plainExts)
        EXPECT_EQ(CUtil::plainFileExt(c.in), c.out) << c.name;
    EXPECT_EQ(CUtil::removeFileExt(QStringLiteral("x.tar.gz")), QStringLiteral("x.tar"));
    EXPECT_EQ(CUtil::removeFileExt(QStringLiteral(".bashrc")), QStringLiteral(".bashrc"));

    // Sixty characters is the longest name left alone. With 61, the first 60 are kept and three
    // dots added, so the result has 63 characters, longer than the input. Ending in n... shows
    // that the x was dropped.
    const QString sixty(60, QLatin1Char('n'));
    EXPECT_EQ(CUtil::getShortFileName(sixty), sixty);
    EXPECT_EQ(CUtil::getShortFileName(sixty + QLatin1Char('x')).size(), 63);
    EXPECT_TRUE(CUtil::getShortFileName(sixty + QLatin1Char('x')).endsWith(QLatin1String("n...")));
}

TEST(CUtil, StringTools)
{
    // A piece counts only with exactly one equals sign, so c and d=x=y are dropped. For the
    // repeated key a, the later value 3 replaces 1.
    const QMap<QString, QString> map = CUtil::string2map(QStringLiteral("a=1&b=2&c&d=x=y&a=3"));
    EXPECT_EQ(map,
        (QMap<QString, QString> { { QStringLiteral("a"), QStringLiteral("3") },
            { QStringLiteral("b"), QStringLiteral("2") } }));
    EXPECT_TRUE(CUtil::string2map(QString()).isEmpty());

    std::vector<std::string> pieces;
    // A delimiter at the end still produces a last, empty piece.
    CUtil::splitString("a,b,", ",", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string> { "a", "b", "" }));
    pieces.clear();
    // The second argument is a set of single delimiters, not one string: the sequence ,; does not
    // occur in the text, yet it is split. Two delimiters in a row leave an empty piece between
    // them.
    CUtil::splitString("a;b,,c", ",;", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string> { "a", "b", "", "c" }));

    // The search must go on behind the inserted text. Three letters become six; scanning the
    // replacement again would find a new a each time and not finish.
    std::string text = "aaa";
    CUtil::string_replace(text, "a", "aa");
    EXPECT_EQ(text, "aaaaaa");
    CUtil::string_replace(text, "", "x"); // would never end
    EXPECT_EQ(text, "aaaaaa");
    text = "one two one";
    CUtil::string_replace(text, "one", "1");
    EXPECT_EQ(text, "1 two 1");

    // Two Latin letters count 1 each and two Chinese characters 2 each, which makes 6. The
    // full-width comma below counts only 1, so display width is not what is measured.
    EXPECT_EQ(CUtil::getQStringChinaLength(QString::fromUtf8("ab\xE4\xB8\xAD\xE6\x96\x87")), 6);
    EXPECT_EQ(
        CUtil::getQStringChinaLength(QString::fromUtf8("\xEF\xBC\x8C")), 1); // full-width comma

    QString pinyin;
    QString initials;
    // Latin letters have no reading to look up; they come back in upper case in both outputs.
    EXPECT_TRUE(CUtil::genPinYin(QStringLiteral("abc"), pinyin, initials, true));
    EXPECT_EQ(pinyin, QStringLiteral("ABC"));
    EXPECT_EQ(initials, QStringLiteral("ABC"));
}

TEST(CUtil, DatesAndTimes)
{
    // Fixes the current time for the whole test, because the formatting helpers below decide by
    // comparing the date with today.
    kxtest::FakeClock clock(QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0)));
    EXPECT_EQ(CUtil::getNowDateTimeString(), QStringLiteral("2026-01-02 10:00:00"));
    EXPECT_EQ(CUtil::getNowDateString(), QStringLiteral("2026-01-02"));
    EXPECT_EQ(CUtil::getScreenCaptureDefaultFileName(), QStringLiteral("20260102100000"));

    const QString today = QStringLiteral("2026-01-02 08:15:30");
    const QString other = QStringLiteral("2025-12-31 23:59:59");
    // A time from today loses its date; text from another day is returned whole.
    EXPECT_EQ(CUtil::formatChatDatetime(today), QStringLiteral("08:15:30"));
    EXPECT_EQ(CUtil::formatChatDatetime(other), other);
    // The flag asks for the longer form: for today it adds the seconds, for another day it adds
    // the year.
    EXPECT_EQ(CUtil::formatDatetime(today, false), QStringLiteral("08:15"));
    EXPECT_EQ(CUtil::formatDatetime(today, true), QStringLiteral("08:15:30"));
    EXPECT_EQ(CUtil::formatDatetime(other, false), QStringLiteral("12-31"));
    EXPECT_EQ(CUtil::formatDatetime(other, true), QStringLiteral("2025-12-31"));
    // Text too short to hold a date and time is handed back unchanged.
    EXPECT_EQ(CUtil::formatDatetime(QStringLiteral("short"), true), QStringLiteral("short"));

    const QDateTime dt(QDate(2024, 2, 29), QTime(23, 5, 1));
    EXPECT_EQ(CUtil::getDateTimeString(dt), QStringLiteral("2024-02-29 23:05:01"));
    EXPECT_EQ(CUtil::getDateTimeFromString(QStringLiteral("2024-02-29 23:05:01")), dt);
    EXPECT_EQ(CUtil::getDateString(dt.date()), QStringLiteral("2024-02-29"));
    EXPECT_EQ(CUtil::getDateFromString(QStringLiteral("2024-02-29 23:05:01")), dt.date());
    // The parser expects the full date and time; a date alone gives an invalid QDate, although the
    // result holds only a date.
    EXPECT_FALSE(CUtil::getDateFromString(QStringLiteral("2024-02-29")).isValid());
}

// The stamp of a received message: the same text as through QDateTime, across summer-time
// changes and at the ends of the range, and a changed zone is taken within a second.
TEST(CUtil, StampFromSecondsMatchesQtAndFollowsTheZone)
{
    kxtest::FakeClock clock;
    // TZ belongs to the whole process, so it is put back at the end. The separate flag is needed
    // because qgetenv returns an empty array both for an unset and for an empty variable.
    const QByteArray previous = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Moves just past one second, so that a zone remembered from before the change is no longer
    // used.
    clock.advanceMs(1001);
    // The first two pairs lie one second before and exactly at Berlin's changes in March and
    // October 2024. Then come the epoch and the second before it, the limits of signed 32-bit
    // seconds, and the UTC ends of years 1 to 9999.
    const qint64 cases[] = { 1711846799, 1711846800, 1729990799, 1729990800, 0, -1, 1767000000,
        2147483647, -2147483648LL, 253402300799LL, -62135596800LL, 32503680000LL };
    for (qint64 secs : cases)
        EXPECT_EQ(CUtil::getDateTimeStringFromSecs(secs),
            CUtil::getDateTimeString(QDateTime::fromSecsSinceEpoch(secs)))
            << secs;
    // A literal value, because the comparison above would also pass if both sides used the same
    // wrong zone. The moment is 01:00 UTC, when Berlin jumps from 02:00 to 03:00.
    EXPECT_EQ(CUtil::getDateTimeStringFromSecs(1711846800), QStringLiteral("2024-03-31 03:00:00"));

    qputenv("TZ", "Asia/Shanghai");
    clock.advanceMs(1001);
    // The same moment eight hours ahead of UTC, which shows that the new zone replaced Berlin.
    EXPECT_EQ(CUtil::getDateTimeStringFromSecs(1711846800), QStringLiteral("2024-03-31 09:00:00"));
    if (hadZone)
        qputenv("TZ", previous);
    else
        qunsetenv("TZ");
    // The clock has to pass a second once more before the restored zone counts; the last
    // expectation then compares with Qt in that zone.
    clock.advanceMs(1001);
    EXPECT_EQ(CUtil::getDateTimeStringFromSecs(1767000000),
        CUtil::getDateTimeString(QDateTime::fromSecsSinceEpoch(1767000000)));
}

TEST(CUtil, ImageTypes)
{
    kxtest::TempDataRoot root;
    // The format comes from the leading bytes. Explicit lengths keep zero bytes in the data;
    // without one, QByteArray stops at the first, so d.bmp holds just the two letters BM. Both
    // e.png and f.bin begin like a known signature but end too early.
    const struct
    {
        const char *file;
        QByteArray bytes;
        int format;
    } files[] = {
        { "a.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4), IMAGE_FORMAT_JPG },
        { "b.png", QByteArray("\x89PNG\r\n\x1A\n\0\0", 10), IMAGE_FORMAT_PNG },
        { "c.gif", "GIF89a", IMAGE_FORMAT_GIF },
        { "d.bmp", "BM\0\0", IMAGE_FORMAT_BMP },
        { "e.png", QByteArray("\x89PNG\r\n", 6), IMAGE_FORMAT_UNKNOWN }, // signature cut short
        { "f.bin", "\xFF", IMAGE_FORMAT_UNKNOWN },
        { "g.txt", "hello", IMAGE_FORMAT_UNKNOWN },
    };
    for (const auto &f : files) {
        const QString path = root.filePath(QLatin1String(f.file));
        ASSERT_TRUE(kxtest::writeFile(path, f.bytes));
        EXPECT_EQ(CUtil::getImageFileFormat(path), f.format) << f.file;
    }
    EXPECT_EQ(CUtil::getImageFileFormat(root.filePath(QStringLiteral("missing"))), 0);
    EXPECT_TRUE(CUtil::isPngFile(root.filePath(QStringLiteral("b.png"))));
    EXPECT_FALSE(CUtil::isPngFile(root.filePath(QStringLiteral("a.jpg"))));

    // Case does not matter, but the match is exact: jpeg is not treated as jpg and gives 0, the
    // value for unknown.
    const struct
    {
        const char *ext;
        int format;
    } exts[] = { { "jpg", 1 }, { "JPG", 1 }, { "png", 2 }, { "gif", 3 }, { "Bmp", 4 },
        { "jpeg", 0 }, { "", 0 } };
    for (const auto &e : exts)
        EXPECT_EQ(CUtil::getImageExtFormat(QLatin1String(e.ext)), e.format) << e.ext;

    // IsImageFile goes by existence and extension, so UP.PNG passes with a single x as content.
    // The extensions p and g,j are fragments that a substring search in a list like png,jpg would
    // wrongly find.
    ASSERT_TRUE(kxtest::writeFile(root.filePath(QStringLiteral("UP.PNG")), "x"));
    ASSERT_TRUE(kxtest::writeFile(root.filePath(QStringLiteral("odd.p")), "x"));
    ASSERT_TRUE(kxtest::writeFile(root.filePath(QStringLiteral("odd.g,j")), "x"));
    EXPECT_TRUE(CUtil::IsImageFile(root.filePath(QStringLiteral("UP.PNG"))));
    EXPECT_FALSE(CUtil::IsImageFile(root.filePath(QStringLiteral("missing.png"))));
    EXPECT_FALSE(CUtil::IsImageFile(root.filePath(QStringLiteral("odd.p"))));
    EXPECT_FALSE(CUtil::IsImageFile(root.filePath(QStringLiteral("odd.g,j"))));
}

TEST(CUtil, HashesAndIds)
{
    kxtest::TempDataRoot root;
    const QString abc = root.filePath(QStringLiteral("abc"));
    const QString empty = root.filePath(QStringLiteral("empty"));
    const QString big = root.filePath(QStringLiteral("big"));
    ASSERT_TRUE(kxtest::writeFile(abc, "abc"));
    ASSERT_TRUE(kxtest::writeFile(empty, ""));
    // Ten thousand bytes with all values, zero included, so a hash that stops at a zero byte or
    // joins its read blocks wrongly would differ from Qt's result.
    QByteArray bigData;
    for (int i = 0; i < 10000; ++i)
        bigData += char(i * 7);
    ASSERT_TRUE(kxtest::writeFile(big, bigData));
    EXPECT_EQ(CUtil::CalFileMD5Hash(abc), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(CUtil::CalFileMD5Hash(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(CUtil::CalFileMD5Hash(big),
        QString::fromLatin1(QCryptographicHash::hash(bigData, QCryptographicHash::Md5).toHex()));
    // A missing file gives an empty text, while an empty file has a real digest, so the two can be
    // told apart.
    EXPECT_EQ(CUtil::CalFileMD5Hash(root.filePath(QStringLiteral("missing"))), QString());
    // On failure the output argument must keep its old value; callers have to look at the returned
    // bool.
    QString untouched = QStringLiteral("keep");
    EXPECT_FALSE(QTMD5::GetFileMd5(root.filePath(QStringLiteral("missing")), untouched));
    EXPECT_EQ(untouched, QStringLiteral("keep"));
    EXPECT_EQ(CUtil::GetStringMD5(QStringLiteral("abc")),
        QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));

    const QRegularExpression guid(
        QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    const QString a = CUtil::GenerateGUIDString();
    EXPECT_TRUE(guid.match(a).hasMatch()) << qPrintable(a);
    EXPECT_NE(a, CUtil::GenerateGUIDString());
}

TEST(CUtil, FilesAndFolders)
{
    kxtest::TempDataRoot root;
    const QString src = root.filePath(QStringLiteral("src"));
    ASSERT_TRUE(kxtest::writeFile(src + QStringLiteral("/b.txt"), "b"));
    ASSERT_TRUE(kxtest::writeFile(src + QStringLiteral("/A.txt"), "a"));
    ASSERT_TRUE(kxtest::writeFile(src + QStringLiteral("/.hidden"), "h"));
    ASSERT_TRUE(kxtest::writeFile(src + QStringLiteral("/sub/c.txt"), "c"));
    ASSERT_TRUE(kxtest::writeFile(src + QStringLiteral("/.hiddendir/d.txt"), "d"));
    // One link points to a file and one back to the source folder itself, so following folder
    // links while walking the tree would go round in circles.
    ASSERT_TRUE(QFile::link(src + QStringLiteral("/b.txt"), src + QStringLiteral("/link.txt")));
    ASSERT_TRUE(QFile::link(src, src + QStringLiteral("/sub/loop")));

    // Hidden files are listed but links are not. The recursive list below also leaves out hidden
    // folders, so .hiddendir/d.txt is absent, and places a folder's own files before those of its
    // subfolders.
    EXPECT_EQ(names(CUtil::GetFileList(src, false), src),
        (QStringList {
            QStringLiteral(".hidden"), QStringLiteral("A.txt"), QStringLiteral("b.txt") }));
    EXPECT_EQ(names(CUtil::GetFileList(src, true), src),
        (QStringList { QStringLiteral(".hidden"), QStringLiteral("A.txt"), QStringLiteral("b.txt"),
            QStringLiteral("sub/c.txt") }));

    EXPECT_EQ(CUtil::getFileSize(src + QStringLiteral("/A.txt")), 1);
    // A folder and a missing path both give 0, so the size alone does not prove that an empty file
    // exists.
    EXPECT_EQ(CUtil::getFileSize(src), 0);
    EXPECT_EQ(CUtil::getFileSize(src + QStringLiteral("/none")), 0);

    // The copy ends although sub/loop points back at the source.
    const QString dst = root.filePath(QStringLiteral("dst"));
    EXPECT_TRUE(CUtil::copyDirectoryFiles(src, dst, false));
    EXPECT_EQ(kxtest::readFile(dst + QStringLiteral("/sub/c.txt")), QByteArray("c"));
    // Unlike the listing, the copy takes in the link to a file, and hidden files are left out.
    EXPECT_EQ(kxtest::readFile(dst + QStringLiteral("/link.txt")), QByteArray("b"));
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/.hidden")));
    ASSERT_TRUE(kxtest::writeFile(src + QStringLiteral("/A.txt"), "new"));
    EXPECT_FALSE(CUtil::copyDirectoryFiles(src, dst, false)); // target exists, no overwrite
    EXPECT_TRUE(CUtil::copyDirectoryFiles(src, dst, true));
    EXPECT_EQ(kxtest::readFile(dst + QStringLiteral("/A.txt")), QByteArray("new"));
    // A target inside the source is refused before anything is created; otherwise the copy could
    // meet its own output while still walking the source.
    EXPECT_FALSE(CUtil::copyDirectoryFiles(src, src + QStringLiteral("/sub/inner"), false));
    EXPECT_FALSE(QFileInfo::exists(src + QStringLiteral("/sub/inner")));

    // Backslashes count as separators too, so this path must produce four nested folders, not two
    // with backslashes in their names.
    const QString deep = root.filePath(QStringLiteral("m\\n/o\\p"));
    CUtil::makeSureDirExsit(QFile::encodeName(deep).toStdString());
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("m/n/o/p"))).isDir());

    const QString bin = root.filePath(QStringLiteral("bin.dat"));
    // The length is passed separately because the data starts with a zero byte and cannot be
    // measured as a C string.
    CUtil::WriteBinaryFile(bin, "\0\1\2", 3);
    EXPECT_EQ(kxtest::readFile(bin), QByteArray("\0\1\2", 3));
    CUtil::WriteBinaryFile(bin, nullptr, 5); // nothing to write: the file stays
    EXPECT_EQ(kxtest::readFile(bin).size(), 3);
    // A regular file cannot contain another, so this open fails. There is no result to compare;
    // the call just has to return.
    CUtil::WriteBinaryFile(root.filePath(QStringLiteral("bin.dat/inside")), "x", 1);
}

TEST(CUtil, MachineFactsComeFromThePlatform)
{
    // The test keeps its own pointer to the fake, so values changed later are seen by CUtil
    // without installing it again.
    auto os = std::make_shared<FakeOsFacts>();
    KxPlatform::ScopedOverride<IOsFacts> osScope(&KxPlatform::setOsFacts, os);
    // The system must be of the NT family and at least 6.1. The 10.0 row guards the order of
    // comparison: testing the minor number by itself would reject it, as 0 is below 1.
    const struct
    {
        int majorVer;
        int minorVer;
        bool nt;
        bool win7Up;
    } versions[] = {
        { 5, 1, true, false },
        { 6, 0, true, false },
        { 6, 1, true, true },
        { 6, 3, true, true },
        { 10, 0, true, true },
        { 10, 0, false, false },
    };
    for (const auto &v : versions) {
        os->majorVer = v.majorVer;
        os->minorVer = v.minorVer;
        os->ntFamily = v.nt;
        EXPECT_EQ(CUtil::isWin7Up(), v.win7Up) << v.majorVer << "." << v.minorVer;
    }

    // The vendor decides: without one, or with only blanks, the result is pc even if a product is
    // known. A missing product leaves no trailing space.
    const struct
    {
        QString vendor;
        QString product;
        QString id;
    } ids[] = {
        { QStringLiteral("LENOVO"), QStringLiteral("20XW"), QStringLiteral("LENOVO 20XW") },
        { QStringLiteral("LENOVO"), QString(), QStringLiteral("LENOVO") },
        { QString(), QStringLiteral("20XW"), QStringLiteral("pc") },
        { QStringLiteral("  "), QString(), QStringLiteral("pc") },
    };
    for (const auto &c : ids) {
        os->board_vendor = c.vendor;
        os->board_name = c.product;
        EXPECT_EQ(CUtil::getDeviceID(), c.id);
    }
    os->sys_vendor = QStringLiteral("Dell Inc.");
    os->product_family = QStringLiteral("Latitude");
    EXPECT_EQ(CUtil::getDeviceName(), QStringLiteral("Dell Inc. Latitude"));
    // Clearing the vendor is enough to switch to the system version, although the product family
    // is still set.
    os->sys_vendor.clear();
    os->setOsVersionText(QStringLiteral("10"));
    EXPECT_EQ(CUtil::getDeviceName(), QStringLiteral("windows 10"));
    EXPECT_EQ(CUtil::GetOSVersion(), QStringLiteral("10"));

    auto net = std::make_shared<FakeNetworkState>(false);
    KxPlatform::ScopedOverride<INetworkState> netScope(&KxPlatform::setNetworkState, net);
    EXPECT_FALSE(CUtil::isInternetConnected());
    net->setAlive(true);
    EXPECT_TRUE(CUtil::isInternetConnected());

    auto idle = std::make_shared<FakeIdleTime>(1234);
    KxPlatform::ScopedOverride<IIdleTime> idleScope(&KxPlatform::setIdleTime, idle);
    EXPECT_EQ(CUtil::getUserIdleTime(), 1234);
    // Simulated input starts the idle period again, so the value drops from 1234 to 0.
    idle->input();
    EXPECT_EQ(CUtil::getUserIdleTime(), 0);

    kxtest::TempDataRoot root;
    auto folders = std::make_shared<FakeKnownFolders>(root.path());
    KxPlatform::ScopedOverride<IKnownFolders> foldersScope(&KxPlatform::setKnownFolders, folders);
    EXPECT_EQ(CUtil::getSpecialFolderPath(IKnownFolders::AppData),
        root.path() + QStringLiteral("/AppData"));
    // The folder must exist when its path is returned, so a caller can write there at once.
    EXPECT_TRUE(QFileInfo(CUtil::getSpecialFolderPath(IKnownFolders::Documents)).isDir());
    // An unknown folder number and a failed lookup both end in an empty path, which callers must
    // check before appending a file name.
    EXPECT_EQ(CUtil::getSpecialFolderPath(7), QString());
    folders->setFailing(IKnownFolders::Profile, true);
    EXPECT_EQ(CUtil::getSpecialFolderPath(IKnownFolders::Profile), QString());
}
