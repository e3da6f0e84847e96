/*
 * Small helpers for text, files, dates and facts about the machine. Machine facts, folder paths,
 * idle time and network state are passed on from the KxPlatform interfaces, and the current time
 * comes from CKxClock. Encoding and decoding pairs run the same replacement steps in opposite
 * roles, so their order has to stay matched. The date helpers share one 19-character text form,
 * which the display helpers cut at fixed positions. The only value that changes between calls is
 * the moment the time zone was last read.
 */
#include "runtime/CUtil.h"

#include "platform/KxPlatform.h"
#include "runtime/CKxClock.h"
#include "runtime/CPinYin.h"
#include "runtime/QTMD5.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QUuid>

#include <atomic>
#include <ctime>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

// getDateTimeStringFromSecs writes this layout by hand, and formatChatDatetime and formatDatetime
// cut it at fixed offsets, so a change here has to be made there too.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Plain, case-sensitive replace-all steps applied in the order given.
QString replaceInOrder(
    QString text, std::initializer_list<std::pair<const char *, const char *>> steps)
{
    // Each step also sees what the earlier steps inserted, so the callers' order of pairs is part
    // of the result.
    for (const auto &step : steps)
        text.replace(QLatin1String(step.first), QLatin1String(step.second));
    return text;
}

// Compares plain byte ranges, so the locale has no influence and bytes of 0x80 and above never
// count.
bool isAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Copies one folder level and calls itself for the subfolders. The set holds the canonical paths
// of the folders on the current chain of calls. The first failure ends the whole copy, and what
// was copied before it stays in place.
bool copyDirectory(
    const QString &fromDir, const QString &toDir, bool overwrite, QSet<QString> &open)
{
    // mkdir makes a single level, so the parent of toDir must exist. In the recursion it does,
    // because the outer call made it first.
    QDir target(toDir);
    if (!target.exists() && !QDir().mkdir(toDir))
        return false;
    QDir source(fromDir);
    const QString canonical = source.canonicalPath();
    // A link back to a folder being copied would never end.
    if (canonical.isEmpty() || open.contains(canonical))
        return true;
    open.insert(canonical);
    // The list is taken in full before anything is copied. Hidden entries are not asked for and so
    // are not copied.
    const QFileInfoList entries = source.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    bool ok = true;
    for (const QFileInfo &entry : entries) {
        const QString destination = target.filePath(entry.fileName());
        if (entry.isDir()) {
            if (!copyDirectory(entry.filePath(), destination, overwrite, open)) {
                ok = false;
                break;
            }
            continue;
        }
        // QFile::copy refuses to replace an existing file, so the old one has to go first. Without
        // the overwrite flag, a file that already exists makes the copy fail.
        if (overwrite && QFileInfo::exists(destination))
            QFile::remove(destination);
        if (!QFile::copy(entry.filePath(), destination)) {
            ok = false;
            break;
        }
    }
    // Only folders still being copied are blocked. Once this one is done, a second link to it
    // elsewhere in the tree is copied as well.
    open.remove(canonical);
    return ok;
}

} // namespace

// An empty result means that the file's hash could not be made.
QString CUtil::CalFileMD5Hash(const QString &filePath)
{
    QString md5;
    if (!QTMD5::GetFileMd5(filePath, md5))
        return QString();
    return md5;
}

// Hashes the UTF-8 bytes and gives 32 lower-case hex digits, so the result does not depend on the
// local code page.
QString CUtil::GetStringMD5(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The text keeps the braces that QUuid puts around it, which makes 38 characters.
QString CUtil::GenerateGUIDString()
{
    return QUuid::createUuid().toString();
}

QString CUtil::GetOSVersion()
{
    return KxPlatform::osFacts()->osVersionText();
}

QString CUtil::GetOSName()
{
    return KxPlatform::osFacts()->osName();
}

// Version 6.0 gives false, 6.1 and 10.0 give true; a system outside the NT family gives false
// whatever its numbers.
bool CUtil::isWin7Up()
{
    const std::shared_ptr<IOsFacts> os = KxPlatform::osFacts();
    if (!os->isNtFamily())
        return false;
    // Windows 7 is 6.1; every later major version counts as well.
    return os->majorVersion() > 6 || (os->majorVersion() == 6 && os->minorVersion() >= 1);
}

// The board name is only asked for when there is a vendor to put before it. Trimming serves the
// test alone: a text of nothing but blanks becomes "pc", any other is returned with its blanks.
QString CUtil::getDeviceID()
{
    const std::shared_ptr<IOsFacts> os = KxPlatform::osFacts();
    QString id = os->boardVendor();
    if (!id.isEmpty()) {
        const QString product = os->boardName();
        if (!product.isEmpty())
            id += QLatin1Char(' ') + product;
    }
    if (id.trimmed().isEmpty())
        id = QStringLiteral("pc");
    return id;
}

// Built like getDeviceID, from the system vendor and the product family, but the fallback carries
// the OS version and so can differ between machines.
QString CUtil::getDeviceName()
{
    const std::shared_ptr<IOsFacts> os = KxPlatform::osFacts();
    QString name = os->systemVendor();
    if (!name.isEmpty()) {
        const QString family = os->productFamily();
        if (!family.isEmpty())
            name += QLatin1Char(' ') + family;
    }
    if (name.trimmed().isEmpty())
        name = QStringLiteral("windows ") + GetOSVersion();
    return name;
}

bool CUtil::isInternetConnected()
{
    return KxPlatform::networkState()->isNetworkAlive();
}

qint64 CUtil::getUserIdleTime()
{
    return KxPlatform::idleTime()->idleMs();
}

QString CUtil::getSpecialFolderPath(int folder)
{
    return KxPlatform::knownFolders()->folderPath(folder);
}

// "&" has to go first, or the ampersands of the other entities would be encoded again: "<" would
// become "&lt;" and then "&amp;lt;".
QString CUtil::HtmlEncode(const QString &text)
{
    return replaceInOrder(text,
        { { "&", "&amp;" }, { "<", "&lt;" }, { ">", "&gt;" }, { "\"", "&quot;" },
            { "'", "&apos;" } });
}

QString CUtil::HtmlDecode(const QString &text)
{
    // "&amp;" goes last, or an encoded "&lt;" ("&amp;lt;") would come back as "<".
    return replaceInOrder(text,
        { { "&lt;", "<" }, { "&gt;", ">" }, { "&quot;", "\"" }, { "&apos;", "'" },
            { "&amp;", "&" } });
}

// Only the low four bits count. The offsets lead to the ASCII digits and capitals: 9 + 48 is '9'
// (57), 10 + 55 is 'A' (65).
unsigned char CUtil::ToHex(unsigned char x)
{
    x &= 0x0F;
    return x > 9 ? x + 55 : x + 48;
}

// Any other character gives 0, the same as '0', so the caller has to check the character
// beforehand.
unsigned char CUtil::FromHex(unsigned char x)
{
    if (x >= '0' && x <= '9')
        return x - '0';
    if (x >= 'A' && x <= 'Z')
        return x - 'A' + 10;
    if (x >= 'a' && x <= 'z')
        return x - 'a' + 10;
    return 0;
}

// Works on bytes, so a multi-byte character becomes several "%XX" groups. A space becomes "+",
// while a real "+" becomes "%2B", which lets UrlDecode tell them apart.
std::string CUtil::UrlEncode(const std::string &text)
{
    std::string out;
    // Three bytes for each input byte is the longest result possible, so the string never has to
    // grow.
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (isAsciiAlnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += char(ToHex(c >> 4));
            out += char(ToHex(c & 0x0F));
        }
    }
    return out;
}

// The escapes stand for the bytes of the local 8-bit encoding, so characters outside ASCII depend
// on the system's setting.
QString CUtil::UrlEncode2(const QString &text)
{
    return QString::fromLocal8Bit(UrlEncode(text.toLocal8Bit().toStdString()).c_str());
}

std::string CUtil::UrlDecode(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '+') {
            // The bounds test comes before both reads, so a "%" too near the end is copied as it
            // is.
            out += ' ';
        } else if (c == '%' && i + 2 < text.size()
            && isAsciiAlnum(static_cast<unsigned char>(text[i + 1]))
            && isAsciiAlnum(static_cast<unsigned char>(text[i + 2]))) {
            const unsigned high = FromHex(static_cast<unsigned char>(text[i + 1]));
            const unsigned low = FromHex(static_cast<unsigned char>(text[i + 2]));
            // For "%41" this is 4 * 16 + 1 = 65, the letter "A". The two digits are then skipped,
            // and the loop's own step passes the "%".
            out += char((high * 16 + low) & 0xFF);
            i += 2;
        } else {
            // A "%" without two letters or digits after it stays as it is.
            out += char(c);
        }
    }
    return out;
}

// "%" goes first, or the percent signs of the other escapes would be encoded again and "#" would
// end as "%2523".
QString CUtil::fileNameUrlEncode(const QString &name)
{
    return replaceInOrder(name,
        { { "%", "%25" }, { "#", "%23" }, { "?", "%3F" }, { "&", "%26" }, { "=", "%3D" },
            { ",", "%2C" } });
}

// "%25" goes last: an encoded "%23" is "%2523" and must come back as "%23", not as "#".
QString CUtil::fileNameUrlDecode(const QString &text)
{
    return replaceInOrder(text,
        { { "%23", "#" }, { "%3F", "?" }, { "%26", "&" }, { "%3D", "=" }, { "%2C", "," },
            { "%25", "%" } });
}

bool CUtil::isUnFormatFileName(const QString &name)
{
    return name.contains(QLatin1Char('&')) || name.contains(QLatin1Char('='))
        || name.contains(QLatin1Char('%'));
}

// Both kinds of separator count, so "a/b\c.txt" gives "c.txt". A path without a separator, or with
// one at its end, comes back whole.
QString CUtil::filePath2FileName(const QString &path)
{
    const int sep = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (sep < 0 || sep == path.size() - 1)
        return path;
    return path.mid(sep + 1);
}

// The extension comes without its dot: "a.tar.gz" gives "gz". A dot at position 0 does not count,
// so ".profile" has no extension.
QString CUtil::getFileExt(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? path.mid(dot + 1) : QString();
}

// Takes one to five ASCII letters or digits or gives an empty string; nothing is trimmed or
// repaired.
QString CUtil::plainFileExt(const QString &ext)
{
    // Anchored whole: "$" alone would also take a final line feed into the file name.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{1,5}")));
    return plain.match(ext).hasMatch() ? ext : QString();
}

// Uses the same rule for the dot as getFileExt: "a.tar.gz" becomes "a.tar" and ".profile" stays
// whole.
QString CUtil::removeFileExt(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? path.left(dot) : path;
}

// A name of up to 60 characters is unchanged; a longer one always comes back with 63, the dots
// included.
QString CUtil::getShortFileName(const QString &name)
{
    if (name.size() > 60)
        return name.left(60) + QStringLiteral("...");
    return name;
}

// 0 stands for a missing path, a folder and an empty file alike.
qint64 CUtil::getFileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() ? info.size() : 0;
}

// The files of the folder itself come first, then those of each subfolder in turn, sorted by name
// without regard to case. Hidden files are listed, but hidden folders are not entered.
QFileInfoList CUtil::GetFileList(const QString &folder, bool recursive)
{
    QDir dir(folder);
    QFileInfoList files = dir.entryInfoList(
        QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    if (recursive) {
        // Linked folders are left out, so a link loop cannot recurse for ever.
        const QFileInfoList folders = dir.entryInfoList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &sub : folders)
            files += GetFileList(sub.filePath(), true);
    }
    return files;
}

bool CUtil::copyDirectoryFiles(const QString &fromDir, const QString &toDir, bool overwrite)
{
    // Copying a folder into itself would grow without end.
    const QString source = QDir(fromDir).canonicalPath();
    if (!source.isEmpty()) {
        // The target need not exist yet: resolve the part of it that does.
        QString existing = QDir::cleanPath(QDir(toDir).absolutePath());
        QString rest;
        while (!QFileInfo::exists(existing)) {
            const int slash = existing.lastIndexOf(QLatin1Char('/'));
            if (slash <= 0)
                break;
            // With only "/a/b" existing, "/a/b/new/x" is split into "/a/b" and "/new/x". The
            // existing part can then be resolved through its links and the rest put back behind
            // it.
            rest.prepend(existing.mid(slash));
            existing = existing.left(slash);
        }
        const QString base = QFileInfo(existing).canonicalFilePath();
        const QString target = (base.isEmpty() ? existing : base) + rest;
        // The added slash keeps a neighbour apart: "/a/bc" starts with "/a/b" but does not lie
        // inside it.
        if (target == source || target.startsWith(source + QLatin1Char('/')))
            return false;
    }
    QSet<QString> open;
    return copyDirectory(fromDir, toDir, overwrite, open);
}

// Makes every missing level from the top down and accepts both kinds of slash. Single mkdir
// results are not looked at; whether the whole folder exists at the end decides.
bool CUtil::makeSureDirExsit(const std::string &path)
{
    QString folder = QFile::decodeName(QByteArray::fromStdString(path));
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty())
        return false;
    // The loop makes a folder at each slash, so without one at the end the last level would be
    // left out.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QDir dir;
    // Starting at 1 passes over a leading slash, which would give an empty name. "/a/b/" makes
    // "/a" and then "/a/b".
    for (int i = 1; i < folder.size(); ++i) {
        if (folder.at(i) != QLatin1Char('/'))
            continue;
        const QString part = folder.left(i);
        if (!QFileInfo(part).isDir())
            dir.mkdir(part);
    }
    return QFileInfo(folder).isDir();
}

// A length of 0 writes an empty file, even with null data. Failures are not reported to the
// caller.
void CUtil::WriteBinaryFile(const QString &path, const char *data, qint64 length)
{
    if (length < 0 || (!data && length > 0))
        return;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves the earlier file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (length > 0 && file.write(data, length) != length) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

bool CUtil::IsImageFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    const QString ext = getFileExt(path).toLower();
    // Whole extensions only: "p" or "g,j" are not image types.
    static const QStringList kImageExts = { QStringLiteral("png"), QStringLiteral("jpg"),
        QStringLiteral("bmp"), QStringLiteral("gif") };
    return !ext.isEmpty() && kImageExts.contains(ext);
}

// Looks at the content, not the name: bytes 1 to 3 have to spell "png" in either case. A file
// shorter than four bytes is refused.
bool CUtil::isPngFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head.size() == 4 && head.mid(1, 3).toLower() == "png";
}

// Expects the extension without its dot, as getFileExt returns it; case does not matter.
int CUtil::getImageExtFormat(const QString &ext)
{
    const QString lower = ext.toLower();
    if (lower == QLatin1String("jpg"))
        return IMAGE_FORMAT_JPG;
    if (lower == QLatin1String("png"))
        return IMAGE_FORMAT_PNG;
    if (lower == QLatin1String("bmp"))
        return IMAGE_FORMAT_BMP;
    if (lower == QLatin1String("gif"))
        return IMAGE_FORMAT_GIF;
    return IMAGE_FORMAT_UNKNOWN;
}

// Decides by the first bytes, so a wrong extension does not matter. Each length test stands before
// its comparison because a short file gives fewer than eight bytes.
int CUtil::getImageFileFormat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IMAGE_FORMAT_UNKNOWN;
    const QByteArray head = file.read(8);
    if (head.size() >= 2 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8)
        return IMAGE_FORMAT_JPG;
    if (head.size() >= 8 && head == QByteArray("\x89PNG\r\n\x1A\n", 8))
        return IMAGE_FORMAT_PNG;
    if (head.size() >= 3 && head.startsWith("GIF"))
        return IMAGE_FORMAT_GIF;
    if (head.size() >= 2 && head.startsWith("BM"))
        return IMAGE_FORMAT_BMP;
    return IMAGE_FORMAT_UNKNOWN;
}

QString CUtil::getDateString(const QDate &date)
{
    return date.toString(kDateFormat);
}

// The text must hold the time as well, which is then dropped; text in another form gives an
// invalid date.
QDate CUtil::getDateFromString(const QString &text)
{
    return QDateTime::fromString(text, kDateTimeFormat).date();
}

QString CUtil::getDateTimeString(const QDateTime &dateTime)
{
    return dateTime.toString(kDateTimeFormat);
}

QString CUtil::getDateTimeStringFromSecs(qint64 secs)
{
    // localtime_r takes the zone as last read; tzset reads it again, which QDateTime does on
    // every conversion (a file check each time). Once a second keeps a changed zone current.
    static std::atomic<qint64> lastZoneRead{ std::numeric_limits<qint64>::min() };
    const qint64 now = CKxClock::monotonicMs();
    const qint64 last = lastZoneRead.load(std::memory_order_relaxed);
    // The start value is tested first, since subtracting it from the current time could overflow.
    // A clock that reads earlier than before also leads to a new read.
    if (last == std::numeric_limits<qint64>::min() || now < last || now - last >= 1000) {
        ::tzset();
        lastZoneRead.store(now, std::memory_order_relaxed);
    }
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm local {};
    // The first test catches seconds that do not fit into time_t. tm_year counts from 1900, so the
    // limits stand for the years 1000 to 9999, which fill exactly four digits.
    if (static_cast<qint64>(t) == secs && ::localtime_r(&t, &local)
        && local.tm_year >= 1000 - 1900 && local.tm_year <= 9999 - 1900 && local.tm_sec < 60) {
        // "yyyy-MM-dd hh:mm:ss", written by hand: a formatted print costs more than the rest.
        QChar text[19];
        // Fills the digits from right to left, with leading zeros: put(5, 7, 2) writes '7' at 6
        // and '0' at 5.
        const auto put = [&text](int at, int value, int digits) {
            for (int i = digits - 1; i >= 0; --i, value /= 10)
                text[at + i] = QLatin1Char(char('0' + value % 10));
        };
        put(0, local.tm_year + 1900, 4);
        put(5, local.tm_mon + 1, 2);
        put(8, local.tm_mday, 2);
        put(11, local.tm_hour, 2);
        put(14, local.tm_min, 2);
        put(17, local.tm_sec, 2);
        text[4] = text[7] = QLatin1Char('-');
        text[10] = QLatin1Char(' ');
        text[13] = text[16] = QLatin1Char(':');
        // The array has no terminating null, so the length has to be given.
        return QString(text, 19);
    }
    // Years Qt writes otherwise, and leap seconds, take Qt's way.
    return getDateTimeString(QDateTime::fromSecsSinceEpoch(secs));
}

QDateTime CUtil::getDateTimeFromString(const QString &text)
{
    return QDateTime::fromString(text, kDateTimeFormat);
}

QString CUtil::getNowDateString()
{
    return CKxClock::now().toLocalTime().toString(kDateFormat);
}

QString CUtil::getNowDateTimeString()
{
    return CKxClock::now().toLocalTime().toString(kDateTimeFormat);
}

// Names are exact to the second, so two calls within the same second give the same name. No
// extension is added.
QString CUtil::getScreenCaptureDefaultFileName()
{
    return CKxClock::now().toLocalTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

// Today's "2024-05-01 09:30:15" becomes "09:30:15"; another day, or text of another length, is
// returned unchanged.
QString CUtil::formatChatDatetime(const QString &dateTime)
{
    if (dateTime.size() == 19 && dateTime.left(10) == getNowDateString())
        return dateTime.mid(11, 8);
    return dateTime;
}

// For "2024-05-01 09:30:15", today gives "09:30:15" in the long form and "09:30" in the short one;
// another day gives "2024-05-01" or "05-01".
QString CUtil::formatDatetime(const QString &dateTime, bool isLong)
{
    if (dateTime.size() != 19)
        return dateTime;
    if (dateTime.left(10) == getNowDateString())
        return isLong ? dateTime.mid(11, 8) : dateTime.mid(11, 5);
    return isLong ? dateTime.left(10) : dateTime.mid(5, 5);
}

// Characters from U+4E00 to U+9FA5 count as two columns, all others as one: "ab" followed by
// U+4E2D gives 4.
int CUtil::getQStringChinaLength(const QString &text)
{
    int width = 0;
    for (const QChar c : text)
        width += (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5) ? 2 : 1;
    return width;
}

// Each character of delimiters separates on its own, and empty pieces are kept: "a,b;" split at
// ",;" gives "a", "b" and "". The pieces are added behind what the vector already holds.
void CUtil::splitString(
    const std::string &text, const std::string &delimiters, std::vector<std::string> &pieces)
{
    std::string current;
    for (const char c : text) {
        if (delimiters.find(c) != std::string::npos) {
            pieces.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    pieces.push_back(current);
}

// Parts without exactly one "=" are dropped, so "a=1&b&c=2=3" keeps only "a". For a repeated key
// the last value wins, and escapes are not decoded.
QMap<QString, QString> CUtil::string2map(const QString &text)
{
    QMap<QString, QString> map;
    const QStringList parts = text.split(QLatin1Char('&'));
    for (const QString &part : parts) {
        const QStringList pair = part.split(QLatin1Char('='));
        if (pair.size() == 2)
            map.insert(pair.at(0), pair.at(1));
    }
    return map;
}

void CUtil::string_replace(std::string &text, const std::string &from, const std::string &to)
{
    // An empty search text is found at every position, so the loop would never end.
    if (from.empty())
        return;
    std::string::size_type pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Goes on behind the inserted text, so replacing "a" with "aa" does not find its own
        // result again.
        pos += to.size();
    }
}

bool CUtil::genPinYin(const QString &text, QString &pinyin, QString &initials, bool skipUnknown)
{
    return CPinYin::genPinYin(text, pinyin, initials, skipUnknown);
}
