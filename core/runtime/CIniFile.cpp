/*
 * Turns INI bytes into an ordered list of groups, each holding an ordered list of key and text
 * pairs, and back into bytes. Reading runs from load() to loadFromData(), which decodes the data,
 * splits it into lines and stores the entries through setValue(); the getters then search that
 * list linearly. Writing runs from save() to toData(), which escapes names and values so that the
 * reader restores them. The escape and unescape functions work as pairs, so a change to one needs
 * its counterpart changed too. Edits stay in memory until save(), and the object does no locking
 * of its own.
 */
#include "runtime/CIniFile.h"

#include "runtime/RuntimeLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

bool isHex(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Precondition: isHex(c). Anything that is not a digit or a lower-case letter falls through to the
// upper-case formula.
int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return u - 'A' + 10;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Reading and writing both resolve the codec here, so a missing codec makes both directions fall
// back to UTF-8 alike.
QTextCodec *codecFor(const QByteArray &name)
{
    QTextCodec *codec = QTextCodec::codecForName(name);
    if (!codec) {
        qCWarning(lcKxRuntime, "ini: text codec %s is missing, using UTF-8", name.constData());
        codec = QTextCodec::codecForName("UTF-8");
    }
    return codec;
}

} // namespace

CIniFile::CIniFile(const QString &path, const QByteArray &codecName)
    : m_path(path)
    , m_codecName(codecName.isEmpty() ? QByteArray("UTF-8") : codecName)
{
}

bool CIniFile::load()
{
    // Cleared before the file is opened, so a failed load leaves no old entries behind; m_error is
    // set only afterwards because clear() empties it.
    clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    // Settings files are small; a huge one is not ours.
    const qint64 kLimit = 16 * 1024 * 1024;
    if (file.size() > kLimit) {
        m_error = QStringLiteral("file too large");
        qCWarning(lcKxRuntime, "ini: %s is larger than %lld bytes, not read", qPrintable(m_path), kLimit);
        return false;
    }
    loadFromData(file.readAll());
    return true;
}

// Can be called without load(), hence its own clear(). A repeated group header continues the first
// group of that name, and a repeated key keeps its first position but takes the last value.
void CIniFile::loadFromData(const QByteArray &data)
{
    clear();
    QString text;
    if (data.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(data.mid(3));
    else
        text = codecFor(m_codecName)->toUnicode(data);

    // Entries before the first header go to the group with the empty name.
    QString currentGroup;
    // Splitting happens after decoding: in an encoding such as GBK the second byte of a character
    // can equal an ASCII backslash, which must not be taken for an escape.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        int start = 0;
        while (start < line.size() && isBlank(line.at(start)))
            ++start;
        if (start >= line.size())
            continue;
        const QChar first = line.at(start);
        if (first == QLatin1Char(';') || first == QLatin1Char('#'))
            continue;
        if (first == QLatin1Char('[')) {
            const int close = line.indexOf(QLatin1Char(']'), start + 1);
            // An unclosed header leaves currentGroup as it was, so the lines after it still belong
            // to the previous group.
            if (close < 0) {
                ++m_malformed;
                continue;
            }
            // Trimmed before unescaping, so blanks around the name are dropped while a blank
            // written as %20 survives. Text after the bracket is ignored.
            currentGroup = unescapedKey(line.mid(start + 1, close - start - 1).trimmed());
            // Added at once, so a group without keys is kept and written out again.
            if (!findGroup(currentGroup))
                m_groups.append(Group { currentGroup, {} });
            continue;
        }
        // The first '=' ends the key. escapedKey() writes an '=' inside a key as %3D, so later
        // ones belong to the value: "a=b=c" gives key "a" and value "b=c".
        const int eq = line.indexOf(QLatin1Char('='), start);
        const QString key
            = eq < 0 ? QString() : unescapedKey(line.mid(start, eq - start).trimmed());
        if (key.isEmpty()) {
            ++m_malformed;
            continue;
        }
        setValue(currentGroup, key, unescapedValue(line.mid(eq + 1)));
    }
    if (m_malformed > 0)
        qCWarning(lcKxRuntime, "ini: %d malformed line(s) in %s skipped", m_malformed, qPrintable(m_path));
}

// Writes the entries and group headers only: comments and malformed lines of the loaded file are
// not stored, and no byte-order mark is put in front.
QByteArray CIniFile::toData() const
{
    QByteArray out;
    // Keys without a group have no header, so they must come before the first one: written
    // after another group they would read back as that group's.
    if (const Group *root = findGroup(QString())) {
        for (const auto &entry : root->entries)
            out += escapedKey(entry.first) + '=' + escapedValue(entry.second) + '\n';
    }
    for (const Group &group : m_groups) {
        if (group.name.isEmpty())
            continue;
        if (!out.isEmpty())
            out += '\n';
        out += '[' + escapedKey(group.name) + "]\n";
        for (const auto &entry : group.entries)
            out += escapedKey(entry.first) + '=' + escapedValue(entry.second) + '\n';
    }
    return out;
}

bool CIniFile::save(QFileDevice::Permissions permissions)
{
    m_error.clear();
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("no file name");
        return false;
    }
    // The result is not checked here: if the directory is still missing, opening the file below
    // fails and sets the error.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    // Set before any data is written, so the content never sits in a file with wider rights than
    // asked for.
    if (permissions != QFileDevice::Permissions() && !file.setPermissions(permissions)) {
        m_error = QStringLiteral("cannot set the file permissions");
        file.cancelWriting();
        return false;
    }
    const QByteArray data = toData();
    if (file.write(data) != data.size()) {
        m_error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // Until this call succeeds the target file is untouched; the data is only in QSaveFile's
    // temporary file.
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

// Path and codec stay, so the object can be loaded or filled again.
void CIniFile::clear()
{
    m_groups.clear();
    m_error.clear();
    m_malformed = 0;
}

// In stored order; the list includes the empty name when there are entries without a group.
QStringList CIniFile::groups() const
{
    QStringList names;
    for (const Group &group : m_groups)
        names << group.name;
    return names;
}

QStringList CIniFile::keys(const QString &group) const
{
    QStringList names;
    if (const Group *g = findGroup(group)) {
        for (const auto &entry : g->entries)
            names << entry.first;
    }
    return names;
}

bool CIniFile::contains(const QString &group, const QString &key) const
{
    if (const Group *g = findGroup(group)) {
        for (const auto &entry : g->entries) {
            if (entry.first == key)
                return true;
        }
    }
    return false;
}

// A key that is present with an empty text returns that empty text, not def.
QString CIniFile::value(const QString &group, const QString &key, const QString &def) const
{
    if (const Group *g = findGroup(group)) {
        for (const auto &entry : g->entries) {
            if (entry.first == key)
                return entry.second;
        }
    }
    return def;
}

bool CIniFile::boolValue(const QString &group, const QString &key, bool def) const
{
    // The explicit test separates a missing key, which gives def, from an empty value, which is
    // false. Any other text is true, "no" included.
    if (!contains(group, key))
        return def;
    const QString text = value(group, key).toLower();
    return !(text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("false"));
}

int CIniFile::intValue(const QString &group, const QString &key, int def) const
{
    if (!contains(group, key))
        return def;
    bool ok = false;
    const int number = value(group, key).trimmed().toInt(&ok);
    // Text such as "12abc" or a number beyond the range of int gives 0, not def.
    return ok ? number : 0;
}

void CIniFile::setValue(const QString &group, const QString &key, const QString &value)
{
    Group *g = findGroup(group);
    if (!g) {
        m_groups.append(Group { group, {} });
        // Taken after the append, since growing the list may move its elements.
        g = &m_groups.last();
    }
    for (auto &entry : g->entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    g->entries.append(qMakePair(key, value));
}

void CIniFile::setBool(const QString &group, const QString &key, bool value)
{
    setValue(group, key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void CIniFile::setInt(const QString &group, const QString &key, qint64 value)
{
    setValue(group, key, QString::number(value));
}

// One match is enough because setValue() keeps keys unique within a group. The group itself stays,
// even when it becomes empty.
void CIniFile::remove(const QString &group, const QString &key)
{
    if (Group *g = findGroup(group)) {
        for (int i = 0; i < g->entries.size(); ++i) {
            if (g->entries.at(i).first == key) {
                g->entries.removeAt(i);
                return;
            }
        }
    }
}

// The pointer is valid only until m_groups changes; null when there is no such group.
CIniFile::Group *CIniFile::findGroup(const QString &name)
{
    for (Group &group : m_groups) {
        if (group.name == name)
            return &group;
    }
    return nullptr;
}

const CIniFile::Group *CIniFile::findGroup(const QString &name) const
{
    for (const Group &group : m_groups) {
        if (group.name == name)
            return &group;
    }
    return nullptr;
}

// The result is plain ASCII, so keys do not depend on the file's codec. A space becomes %20, a
// backslash %5C, and U+4E2D becomes %U4E2D. Characters with a meaning in the syntax, such as '=',
// ']', ';' and '%', are escaped as well.
QByteArray CIniFile::escapedKey(const QString &key)
{
    QByteArray out;
    out.reserve(key.size() * 3 / 2);
    for (const QChar c : key) {
        const ushort ch = c.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')
            || ch == '_' || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += kHexDigits[ch / 16];
            out += kHexDigits[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHexDigits[(ch >> shift) & 0xF];
        }
    }
    return out;
}

QString CIniFile::unescapedKey(const QString &key)
{
    QString out;
    out.reserve(key.size());
    for (int i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c == QLatin1Char('\\')) {
            // Only a '/' is written as a bare backslash; a real backslash arrives as %5C and is
            // handled below.
            out += QLatin1Char('/');
        } else if (c == QLatin1Char('%') && i + 5 < key.size() && key.at(i + 1) == QLatin1Char('U')
            && isHex(key.at(i + 2)) && isHex(key.at(i + 3)) && isHex(key.at(i + 4))
            && isHex(key.at(i + 5))) {
            out += QChar(ushort((hexValue(key.at(i + 2)) << 12) | (hexValue(key.at(i + 3)) << 8)
                | (hexValue(key.at(i + 4)) << 4) | hexValue(key.at(i + 5))));
            // The loop's own increment steps over the sixth character of the sequence.
            i += 5;
        } else if (c == QLatin1Char('%') && i + 2 < key.size() && isHex(key.at(i + 1))
            && isHex(key.at(i + 2))) {
            out += QChar(ushort((hexValue(key.at(i + 1)) << 4) | hexValue(key.at(i + 2))));
            i += 2;
        } else {
            // An incomplete escape is kept literally: "100%" stays "100%".
            out += c;
        }
    }
    return out;
}

// Quotes may open and close anywhere and are dropped; a ';' outside them starts a comment. For "
// a b  ; note" the loop collects "a b  ", keep stops at 3 after the 'b', and the result is "a b".
QString CIniFile::unescapedValue(const QString &raw)
{
    QString out;
    int i = 0;
    const int n = raw.size();
    while (i < n && isBlank(raw.at(i)))
        ++i;
    bool inQuotes = false;
    int keep = 0; // trailing blanks outside quotes are dropped
    while (i < n) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            ++i;
            keep = out.size();
            continue;
        }
        if (c == QLatin1Char('\\')) {
            ++i;
            // A lone backslash at the end of the line is dropped.
            if (i >= n)
                break;
            const QChar e = raw.at(i++);
            switch (e.unicode()) {
            case 'a':
                out += QChar(0x07);
                break;
            case 'b':
                out += QChar(0x08);
                break;
            case 'f':
                out += QChar(0x0C);
                break;
            case 'n':
                out += QChar(0x0A);
                break;
            case 'r':
                out += QChar(0x0D);
                break;
            case 't':
                out += QChar(0x09);
                break;
            case 'v':
                out += QChar(0x0B);
                break;
            // Takes as many hex digits as follow and keeps the low 16 bits; without a digit it
            // adds nothing. escapedValue() has to allow for this greed.
            case 'x': {
                uint code = 0;
                bool any = false;
                while (i < n && isHex(raw.at(i))) {
                    code = (code << 4) | uint(hexValue(raw.at(i++)));
                    any = true;
                }
                if (any)
                    out += QChar(ushort(code & 0xFFFF));
                break;
            }
            default:
                // Octal, also without a length limit: \101 runs through 1, 8 and 65, which is 'A'.
                if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
                    uint code = uint(e.unicode() - '0');
                    while (i < n && raw.at(i) >= QLatin1Char('0') && raw.at(i) <= QLatin1Char('7'))
                        code = (code << 3) | uint(raw.at(i++).unicode() - '0');
                    out += QChar(ushort(code & 0xFFFF));
                } else {
                    out += e;
                }
            }
            // An escaped character counts as content, so a trailing \t is not trimmed like a typed
            // tab.
            keep = out.size();
            continue;
        }
        if (!inQuotes && c == QLatin1Char(';'))
            break;
        out += c;
        ++i;
        if (inQuotes || !isBlank(c))
            keep = out.size();
    }
    out.truncate(keep);
    // Undoes the '@' that escapedValue() doubles: "@@x" becomes "@x", while a single '@' is left
    // alone.
    if (out.startsWith(QLatin1String("@@")))
        out.remove(0, 1);
    return out;
}

QByteArray CIniFile::escapedValue(const QString &value) const
{
    QString text = value;
    if (text.startsWith(QLatin1Char('@')))
        text.prepend(QLatin1Char('@'));
    QTextCodec *codec = codecFor(m_codecName);
    QByteArray out;
    bool needsQuotes = false;
    // Set after \x and \0, whose readers swallow following digits. U+0001 followed by 'b' is
    // written \x1\x62, because \x1b would read back as U+001B.
    bool escapeNextIfHex = false;
    auto hexEscape = [&out, &escapeNextIfHex](ushort unit) {
        out += "\\x" + QByteArray::number(unit, 16);
        escapeNextIfHex = true;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort ch = c.unicode();
        if (ch == ';')
            needsQuotes = true;
        if (escapeNextIfHex && isHex(c)) {
            hexEscape(ch);
            continue;
        }
        escapeNextIfHex = false;
        switch (ch) {
        case 0:
            out += "\\0";
            escapeNextIfHex = true;
            break;
        case 0x07:
            out += "\\a";
            break;
        case 0x08:
            out += "\\b";
            break;
        case 0x0C:
            out += "\\f";
            break;
        case 0x0A:
            out += "\\n";
            break;
        case 0x0D:
            out += "\\r";
            break;
        case 0x09:
            out += "\\t";
            break;
        case 0x0B:
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch < 0x20 || ch == 0x7F) {
                hexEscape(ch);
            } else if (ch < 0x80) {
                out += char(ch);
            } else {
                // One character, a surrogate pair counted as one; what the file's encoding
                // cannot hold is written as escapes instead of being lost.
                int len = 1;
                if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                    len = 2;
                const QString one = text.mid(i, len);
                // An unpaired surrogate is no character: encoders drop it or make it '?'.
                const bool unpaired = len == 1 && c.isSurrogate();
                if (!unpaired && codec->canEncode(one)) {
                    out += codec->fromUnicode(one);
                } else {
                    for (const QChar unit : one)
                        hexEscape(unit.unicode());
                }
                // Skips the low surrogate that was already written with its partner.
                i += len - 1;
            }
        }
    }
    // Without quotes the reader would trim outer spaces and cut the text at ';'. Tabs need no
    // quotes, as they are written as \t.
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' ')) {
        out.prepend('"');
        out.append('"');
    }
    return out;
}
