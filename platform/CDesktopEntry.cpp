/*
 * Handles single values of desktop entries in two separate layers: string escapes, which apply to
 * a value as a whole, and quoting, which applies to the arguments of an Exec line. unescapeValue
 * and escapeValue serve the first layer, splitExec and quoteExecArg the second. A writer must
 * quote and then escape, a reader must unescape and then split; with the order swapped, arguments
 * containing backslashes would be damaged. No state is kept between calls.
 */
#include "platform/CDesktopEntry.h"

#include <QFile>

namespace {
// Works in one pass from the left, so a backslash that came out of an escape never starts another
// one: two backslashes and an n give one backslash and an n, not a line break. A single backslash
// at the very end is kept.
QString unescapeValue(const QString &raw)
{
    QString out;
    out.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        const QChar ch = raw.at(i);
        if (ch != QLatin1Char('\\') || i + 1 >= raw.size()) {
            out += ch;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            // Not a string escape: leave both characters for the Exec quoting rules.
            out += ch;
            out += next;
        }
    }
    return out;
}

// One of these characters in an Exec argument forces quotes around it. Four of them also need a
// backslash inside the quotes, which quoteExecArg adds.
const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
} // namespace

QString CDesktopEntry::readValue(const QString &filePath, const QString &key)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Bounds the memory spent on an oversized file to 1 MiB; a key beyond that point reads as
    // missing.
    return readValueFromData(file.read(1024 * 1024), key);
}

QString CDesktopEntry::readValueFromData(const QByteArray &data, const QString &key)
{
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    bool inGroup = false;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            // Every group header is tested, so leaving the main group switches matching off again.
            // The Exec of a group such as "[Desktop Action new-window]" is therefore not taken for
            // the main one.
            inGroup = trimmed == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // The whole text before the first '=' must match, so a translated "Name[de]" is not
        // returned for "Name". A line that starts with '=' has no key and is skipped.
        if (eq <= 0 || line.left(eq).trimmed() != key)
            continue;
        // Trimming comes before unescaping, so a leading space written as \s survives. The first
        // match wins.
        return unescapeValue(line.mid(eq + 1).trimmed());
    }
    return QString();
}

QString CDesktopEntry::escapeValue(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += ch;
        }
    }
    // readValueFromData trims the raw value, so a plain leading space would be lost. Escaping the
    // first one is enough, since the spaces after it are then no longer at the start.
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

QStringList CDesktopEntry::splitExec(const QString &exec)
{
    QStringList args;
    QString current;
    bool inArg = false;
    bool quoted = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar ch = exec.at(i);
        const bool hasNext = i + 1 < exec.size();
        if (quoted) {
            // Both forms consume two characters and add the second. That is why an escaped quote
            // does not end the quoted part, and why %% gives a single percent sign.
            if ((ch == QLatin1Char('\\') && hasNext)
                || (ch == QLatin1Char('%') && hasNext && exec.at(i + 1) == QLatin1Char('%')))
                current += exec.at(++i);
            else if (ch == QLatin1Char('"'))
                quoted = false;
            else
                current += ch;
            continue;
        }
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t')) {
            if (inArg) {
                args << current;
                current.clear();
                inArg = false;
            }
            continue;
        }
        // Set before looking at the character, so that a pair of quotes with nothing inside still
        // yields an empty argument instead of none.
        inArg = true;
        if (ch == QLatin1Char('"'))
            quoted = true;
        else if (ch == QLatin1Char('%') && hasNext && exec.at(i + 1) == QLatin1Char('%'))
            current += exec.at(++i);
        else
            current += ch;
    }
    if (inArg)
        args << current;
    return args;
}

QString CDesktopEntry::quoteExecArg(const QString &arg)
{
    QString doubled = arg;
    // Doubling happens whether or not quotes follow, because splitExec undoes %% in both states:
    // 50% stays unquoted as 50%%, while "a 5%" is written in quotes as "a 5%%".
    doubled.replace(QLatin1Char('%'), QLatin1String("%%"));
    // An empty argument has no reserved character but must be quoted, or it would vanish when the
    // line is split.
    bool needsQuotes = doubled.isEmpty();
    for (const QChar ch : doubled) {
        if (kReserved.contains(ch)) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return doubled;
    QString out = QStringLiteral("\"");
    for (const QChar ch : doubled) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$')
            || ch == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += ch;
    }
    out += QLatin1Char('"');
    return out;
}

QString CDesktopEntry::programOfExec(const QString &exec)
{
    // Quoting is undone before the first argument is taken, so "/opt/My App/run" %u gives /opt/My
    // App/run with its space.
    const QStringList args = splitExec(exec);
    return args.isEmpty() ? QString() : args.first();
}

bool CDesktopEntry::isPlainFileName(const QString &name)
{
    // The rule against a leading dot also shuts out "." and "..", which would lead to the folder
    // itself or its parent.
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}
