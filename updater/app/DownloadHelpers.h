#pragma once

#include <QString>
#include <QtGlobal>

// The URL, file-name and date helpers that the updater's download connections and its
// multi-part download share. Texts that come from a server are data: a name taken from one is
// reduced with PlainBaseName before it names a file.
namespace DownloadHelpers {

// Splits url into its path (from the first '/' after the host, letter case kept), its host
// (lower case), its port (80, or 21 for "ftp", unless the URL names one; 0 when the named one
// is no port) and its scheme (lower case; "http" when it names none). False for an empty URL,
// one without a path after its host, and one that holds a control character.
bool ParseUrl(const QString &url, QString &object, QString &host, quint16 &port, QString &scheme);

// Removes and returns the first line of text (before its first "\r\n"); empty, with text
// unchanged, when it holds no "\r\n".
QString TakeLine(QString &text);
// A to Z become a to z; every other character stays.
void LowerAscii(QString &text);

// Reads up to six numbers as year-month-day hour:minute:second: 1 date and time, 2 date only,
// 3 time only (on 1 January 1971), 0 none of these. With fewer than three numbers, or without
// two '-', two '/' or two ':' in the text, 0 and time stays unchanged; otherwise the fields
// read, as local time, are written to time (not meaningful with 0).
int ParseDateTime(const QString &text, qint64 &time);
// "jan" to "dec" in any letter case give 1 to 12; anything else -1.
int MonthNumber(const QString &name);

// The file name and the folder of path, split at its last '/' (or '\\' when it has no '/').
// With checkFolder, a path that names an existing local folder is all folder (never for a
// server's path). False when the last separator stands at 259 or later.
bool SplitPath(const QString &path, QString &name, QString &folder, bool checkFolder = true);
// The name before its last '.' and the extension after it (empty without a dot, or when the
// dot is not after the last separator). False when the dot stands at 260 or later.
bool SplitNameExt(const QString &name, QString &base, QString &extension);
// A name: '\\' and '/' become '_'. A folder keeps a drive, its leading and trailing separator.
// Then each of : * ? " < > | becomes '_'.
QString SanitizePathPart(const QString &text, bool isName);
// Appends separator to a non-empty path that does not end with it, then sanitizes it as a
// folder.
void EnsureTrailingSeparator(QChar separator, QString &path);

// True when text holds a character below 32 or DEL: such a text never goes into a request
// line, a header or a command.
bool HasControlCharacter(const QString &text);
// What a name from outside may be as a file name: the part after its last '/' or '\\',
// control characters and : * ? " < > | made '_', leading dots and blanks removed. Empty when
// nothing is left.
QString PlainBaseName(const QString &text);
// An extension taken from a URL is kept only when it is 1 to 5 letters or digits.
bool IsPlainExtension(const QString &extension);

} // namespace DownloadHelpers
