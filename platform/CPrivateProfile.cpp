/*
 * Reads and writes single values in an INI-style text file. Each call loads the whole file as
 * lines; getString() picks one value out, while writeString() changes or adds an entry and hands
 * the complete content to CSavedFile. The other lines are carried over, comments and carriage
 * returns included, and so is a byte order mark. Section and key names are compared without regard
 * to case, and the first match wins.
 */
#include "platform/CPrivateProfile.h"

#include "platform/CSavedFile.h"

#include <QFile>
#include <QStringList>

namespace {

const char kBom[] = "\xEF\xBB\xBF";

struct Lines
{
    bool bom = false;
    QStringList lines; // without the line feed; a carriage return stays where it was
};

// False when the file exists but cannot be read; a missing file has no lines.
bool readLines(const QString &path, Lines *out)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(kBom)) {
        out->bom = true;
        bytes.remove(0, 3);
    }
    QString text = QString::fromUtf8(bytes);
    // Without this, "a\nb\n" would split into three lines, the last one empty; writeString() puts
    // the final line feed back.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Tells an empty file, which has no lines, from a file with just a line feed, which has one
    // empty line.
    if (!text.isEmpty() || !bytes.isEmpty())
        out->lines = text.split(QLatin1Char('\n'));
    return true;
}

QString trimmedLine(const QString &line)
{
    return line.trimmed();
}

// The section a "[name]" line opens; a null text for any other line.
QString sectionOf(const QString &line)
{
    const QString t = trimmedLine(line);
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const int close = t.indexOf(QLatin1Char(']'));
    // A missing closing bracket is tolerated and text after it is ignored: "[Main" and "[Main] x"
    // both give Main.
    const QString name = close < 0 ? t.mid(1) : t.mid(1, close - 1);
    // Callers test isNull() to tell headers from other lines, so a header without a name must give
    // an empty text that is not null.
    return name.trimmed().isNull() ? QStringLiteral("") : name.trimmed();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key of a "key=value" line and where its value starts; false for other lines.
bool keyOf(const QString &line, QString *key, int *valueStart)
{
    // The first equals sign splits the line: "a=b=c" has the key a and the value b=c.
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    *valueStart = eq + 1;
    return true;
}

// The index of the section's header line, -1 when it is missing.
int findSection(const QStringList &lines, const QString &section)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = sectionOf(lines.at(i));
        if (!name.isNull() && sameName(name, section))
            return i;
    }
    return -1;
}

} // namespace

QString CPrivateProfile::getString(const QString &file, const QString &section, const QString &key,
    const QString &defaultValue, int bufferChars)
{
    Lines in;
    if (!readLines(file, &in) || bufferChars <= 0)
        return defaultValue;
    const int header = findSection(in.lines, section);
    if (header < 0)
        return defaultValue;
    for (int i = header + 1; i < in.lines.size(); ++i) {
        const QString &line = in.lines.at(i);
        // The next header ends the search, even if a later section has the same name.
        if (!sectionOf(line).isNull())
            break;
        QString name;
        int start = 0;
        if (!keyOf(line, &name, &start) || !sameName(name, key))
            continue;
        QString value = line.mid(start).trimmed();
        // Strips one pair of matching quotes; the length check keeps a value that is a single
        // quote character.
        if (value.size() >= 2
            && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
            && value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        // The size leaves room for a terminator, as in a C buffer: 5 gives at most 4 characters, 1
        // an empty text.
        return value.left(bufferChars - 1);
    }
    return defaultValue;
}

bool CPrivateProfile::writeString(
    const QString &file, const QString &section, const QString &key, const QString &value)
{
    // A line feed in any part would split the entry into two lines, and the second could be read
    // as another key or section.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
        || key.contains(QLatin1Char('\n')) || section.contains(QLatin1Char('\n'))) {
        qWarning("%s: a profile value holds a line break; not written", qPrintable(file));
        return false;
    }
    Lines in;
    // Going on would replace the unread content with this one entry.
    if (!readLines(file, &in)) {
        qWarning("%s: cannot read the profile; not written", qPrintable(file));
        return false;
    }
    QStringList &lines = in.lines;
    // The first line decides the ending of the lines written here; existing lines are not
    // converted.
    const bool crlf = !lines.isEmpty() && lines.first().endsWith(QLatin1Char('\r'));
    const QString cr = crlf ? QStringLiteral("\r") : QString();
    const QString entry = key + QLatin1Char('=') + value + cr;

    const int header = findSection(lines, section);
    if (header < 0) {
        lines.append(QLatin1Char('[') + section + QLatin1Char(']') + cr);
        lines.append(entry);
    } else {
        // The last line of the section that is not blank, so a new key goes before the blank lines
        // that follow. With the header at 0, a key at 1, a blank at 2 and the next header at 3, it
        // is inserted at 2.
        int lastEntry = header;
        int replace = -1;
        for (int i = header + 1; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            if (!sectionOf(line).isNull())
                break;
            if (!trimmedLine(line).isEmpty())
                lastEntry = i;
            QString name;
            int start = 0;
            // Only the first match is replaced, the one getString() reads.
            if (replace < 0 && keyOf(line, &name, &start) && sameName(name, key))
                replace = i;
        }
        if (replace >= 0)
            lines[replace] = entry;
        else
            lines.insert(lastEntry + 1, entry);
    }

    QByteArray bytes = in.bom ? QByteArray(kBom) : QByteArray();
    bytes += lines.join(QLatin1Char('\n')).toUtf8();
    bytes += '\n';
    return CSavedFile::write(file, bytes);
}
