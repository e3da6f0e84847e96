/*
 * Takes apart and cleans the texts a download deals with: URLs, reply lines, dates, paths and file
 * names. The functions keep no state between calls and answer through their return value and
 * reference parameters, so no order of calls is needed. SanitizePathPart and PlainBaseName replace
 * the same reserved characters, but only PlainBaseName also replaces control characters and drops
 * folders and leading dots. Apart from SplitPath's folder check, nothing here touches the disk.
 */
#include "updater/app/DownloadHelpers.h"

#include <QFileInfo>

#include <ctime>

namespace DownloadHelpers {

namespace {

// The buffers of the system's path helpers hold this many characters with their end.
constexpr int kPathChars = 260;

// ASCII only, unlike QChar::isLetter, which also accepts letters of other scripts.
bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isReserved(QChar c)
{
    switch (c.unicode()) {
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return false;
    }
}

bool isControl(QChar c)
{
    return c.unicode() < 32 || c.unicode() == 127;
}

} // namespace

bool ParseUrl(const QString &url, QString &object, QString &host, quint16 &port, QString &scheme)
{
    if (url.isEmpty())
        return false;
    // Trimming comes before the control character check, so a line end after the URL is tolerated
    // while one inside it is refused.
    QString text = url.trimmed();
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (HasControlCharacter(text))
        return false;
    // The lower-case twin has the same length as text, so a position found in one is valid in the
    // other; each removal must be made in both.
    QString lower = text;
    LowerAscii(lower);
    host.clear();
    scheme.clear();
    port = 0;

    int at = lower.indexOf(QLatin1String("://"));
    if (at < 0) {
        text.prepend(QLatin1String("http://"));
        lower.prepend(QLatin1String("http://"));
        // The length of "http", where "://" now stands.
        at = 4;
    }
    scheme = lower.left(at);
    text.remove(0, at + 3);
    lower.remove(0, at + 3);

    const int slash = lower.indexOf(QLatin1Char('/'));
    if (lower.isEmpty() || slash < 0)
        return false;
    object = text.mid(slash);
    const QString hostAndPort = lower.left(slash);
    const int colon = hostAndPort.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        host = hostAndPort.left(colon);
        bool ok = false;
        const uint value = hostAndPort.mid(colon + 1).toUInt(&ok);
        // Text that is no number, an empty port and 70000 all end as 0.
        port = ok && value <= 65535 ? quint16(value) : 0;
    } else {
        host = hostAndPort;
        port = scheme == QLatin1String("ftp") ? 21 : 80;
    }
    return true;
}

QString TakeLine(QString &text)
{
    // An empty line also returns an empty string, but then text gets two characters shorter; that
    // is how a caller tells it from a missing line end.
    const int end = text.indexOf(QLatin1String("\r\n"));
    if (end < 0)
        return QString();
    const QString line = text.left(end);
    text.remove(0, end + 2);
    return line;
}

void LowerAscii(QString &text)
{
    for (QChar &c : text) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(ushort(c.unicode() + ('a' - 'A')));
    }
}

int ParseDateTime(const QString &text, qint64 &time)
{
    int numbers[6] = {};
    int count = 0;
    for (int i = 0; i < text.size() && count < 6;) {
        if (!isAsciiDigit(text.at(i))) {
            ++i;
            continue;
        }
        int value = 0;
        int digits = 0;
        for (; i < text.size() && isAsciiDigit(text.at(i)); ++i) {
            // Digits after the seventh are skipped but still consumed, so a long run cannot
            // overflow the int and stays one number.
            if (digits < 7)
                value = value * 10 + (text.at(i).unicode() - '0');
            ++digits;
        }
        numbers[count++] = value;
    }
    if (count < 3)
        return 0;
    if (text.count(QLatin1Char('-')) < 2 && text.count(QLatin1Char('/')) < 2
        && text.count(QLatin1Char(':')) < 2)
        return 0;

    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Each field is kept as soon as its check passes; the first failing check ends the attempt.
    const auto date = [&]() {
        if (numbers[0] < 1000 || numbers[0] > 9998)
            return false;
        year = numbers[0];
        if (numbers[1] < 1 || numbers[1] > 12)
            return false;
        month = numbers[1];
        if (numbers[2] < 1 || numbers[2] > 31)
            return false;
        day = numbers[2];
        return true;
    };
    int result = 0;
    // A date needs a first number of at least 1000 and a time one of at most 23, so one text never
    // passes as both. "2024-05-06 07:08:09" gives 1, "2024-05-06" 2 and "07:08:09" 3.
    if (count == 6 && date()) {
        bool whole = false;
        if (numbers[3] <= 23) {
            hour = numbers[3];
            if (numbers[4] <= 59) {
                minute = numbers[4];
                if (numbers[5] <= 59) {
                    second = numbers[5];
                    whole = true;
                }
            }
        }
        if (whole)
            result = 1;
    }
    // Also reached when the date was good but the time was not: "2024-05-06 25:00:00" still counts
    // as a date.
    if (result == 0 && date())
        result = 2;
    if (numbers[0] <= 23) {
        hour = numbers[0];
        if (numbers[1] <= 59) {
            minute = numbers[1];
            if (numbers[2] <= 59) {
                second = numbers[2];
                result = 3;
            }
        }
    }

    std::tm fields {};
    // tm_year counts from 1900 and tm_mon from 0, so May 2024 becomes 124 and 4. A missing year
    // becomes 1971, which keeps the local time after the epoch in every time zone.
    fields.tm_year = qMax(year, 1971) - 1900;
    fields.tm_mon = (month == 0 ? 1 : month) - 1;
    fields.tm_mday = day == 0 ? 1 : day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // Lets mktime work out whether daylight saving time applies.
    fields.tm_isdst = -1;
    time = qint64(std::mktime(&fields));
    return result;
}

int MonthNumber(const QString &name)
{
    static const char *const months[]
        = { "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec" };
    for (int i = 0; i < 12; ++i) {
        if (name.compare(QLatin1String(months[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return -1;
}

bool SplitPath(const QString &path, QString &name, QString &folder, bool checkFolder)
{
    // A '/' anywhere makes it the only separator; a '\\' in such a path is then an ordinary
    // character.
    const QChar separator = path.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
    name.clear();
    folder.clear();
    if (checkFolder && !path.isEmpty() && QFileInfo(path).isDir()) {
        folder = path.left(kPathChars - 1);
        if (!folder.endsWith(separator))
            folder += separator;
        folder = SanitizePathPart(folder, false);
        return true;
    }
    const int last = path.lastIndexOf(separator);
    if (last < 0) {
        name = path.left(kPathChars - 1);
        return true;
    }
    // "/pub/v2/setup.exe" gives "setup.exe" and "/pub/v2/"; the folder keeps its separator. Both
    // are filled even when the answer is false.
    name = path.mid(last + 1);
    folder = path.left(last + 1);
    return last < kPathChars - 1;
}

bool SplitNameExt(const QString &name, QString &base, QString &extension)
{
    base = name.left(kPathChars - 1);
    extension.clear();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return true;
    if (dot >= kPathChars)
        return false;
    // A dot at the very end stays in the base: "setup." remains whole with no extension, while
    // "a.tar.gz" splits into "a.tar" and "gz".
    if (dot != name.size() - 1)
        base = base.left(dot);
    const QChar separator = name.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
    if (dot > name.lastIndexOf(separator))
        extension = name.mid(dot + 1);
    return true;
}

QString SanitizePathPart(const QString &text, bool isName)
{
    QString rest = text;
    QString prefix;
    QString suffix;
    if (isName) {
        rest.replace(QLatin1Char('\\'), QLatin1Char('_'));
        rest.replace(QLatin1Char('/'), QLatin1Char('_'));
    } else {
        // The parts that may keep their characters are set aside first: "C:\\a:b\\" becomes the
        // prefix "C:\\", the rest "a:b" and the suffix "\\", and ends as "C:\\a_b\\".
        if (rest.endsWith(QLatin1Char('\\')) || rest.endsWith(QLatin1Char('/'))) {
            suffix = rest.right(1);
            rest.chop(1);
        }
        if (rest.size() > 1 && isAsciiLetter(rest.at(0)) && rest.at(1) == QLatin1Char(':')) {
            prefix = rest.left(2);
            rest.remove(0, 2);
        }
        if (rest.startsWith(QLatin1Char('\\')) || rest.startsWith(QLatin1Char('/'))) {
            prefix += rest.at(0);
            rest.remove(0, 1);
        }
    }
    for (QChar &c : rest) {
        if (isReserved(c))
            c = QLatin1Char('_');
    }
    return prefix + rest + suffix;
}

void EnsureTrailingSeparator(QChar separator, QString &path)
{
    if (path.isEmpty())
        return;
    // A path of 259 characters or more gets no separator, as it would outgrow the buffer size.
    if (!path.endsWith(separator) && path.size() < kPathChars - 1)
        path += separator;
    path = SanitizePathPart(path, false);
}

bool HasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (isControl(c))
            return true;
    }
    return false;
}

QString PlainBaseName(const QString &text)
{
    // Both separators count here whatever the other contains, so "a/b\\c.exe" gives "c.exe".
    const int cut = qMax(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    QString name = text.mid(cut + 1);
    for (QChar &c : name) {
        if (isControl(c) || isReserved(c))
            c = QLatin1Char('_');
    }
    // Blanks and dots are dropped in one loop, so a mix such as ". .x" is reduced to "x"; ".."
    // leaves nothing, and callers must handle the empty name.
    int start = 0;
    while (start < name.size() && (name.at(start) == QLatin1Char('.') || name.at(start).isSpace()))
        ++start;
    name.remove(0, start);
    return name.trimmed();
}

bool IsPlainExtension(const QString &extension)
{
    if (extension.isEmpty() || extension.size() > 5)
        return false;
    for (const QChar c : extension) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c))
            return false;
    }
    return true;
}

} // namespace DownloadHelpers
