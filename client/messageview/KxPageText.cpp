/*
 * Joins templates and values into page text and escapes text for it. The filling scans the
 * template alone and appends to a separate string, which keeps inserted values out of the scan.
 */
#include "messageview/KxPageText.h"

#include "runtime/CUtil.h"

namespace KxPageText {

QString fill(QStringView pattern, std::initializer_list<QString> values)
{
    const QString *value = values.begin();
    const int count = int(values.size());
    int length = pattern.size();
    for (const QString &v : values)
        length += v.size();
    QString out;
    out.reserve(length);
    const QChar *p = pattern.data();
    const int n = pattern.size();
    int copied = 0;
    const auto digit = [p](int at) {
        const ushort c = p[at].unicode();
        return c >= '0' && c <= '9' ? int(c - '0') : -1;
    };
    for (int i = 0; i + 1 < n; ++i) {
        if (p[i] != QLatin1Char('%') || digit(i + 1) < 0)
            continue;
        int number = digit(i + 1);
        int end = i + 2;
        // A second digit is taken whenever there is one: with three values, "%12" is placeholder
        // 12 and stays as it stands, not value 1 followed by "2".
        if (end < n && digit(end) >= 0) {
            number = number * 10 + digit(end);
            ++end;
        }
        if (number < 1 || number > count)
            continue;
        // The variable copied marks the first template character not yet written. In "a%1b" the
        // match at 1 writes "a" and the value, then sets copied to 3, so "b" follows after the
        // loop.
        out.append(p + copied, i - copied);
        out.append(value[number - 1]);
        copied = end;
        i = end - 1;
    }
    out.append(p + copied, n - copied);
    return out;
}

namespace {

// Most texts hold nothing to escape: they are handed back as they are, without a copy.
bool needsEscaping(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '&' || u == '<' || u == '>' || u == '"' || u == '\'')
            return true;
    }
    return false;
}

} // namespace

QString encode(const QString &text)
{
    return needsEscaping(text) ? CUtil::HtmlEncode(text) : text;
}

QString encodeKeepApostrophe(const QString &text)
{
    if (!needsEscaping(text))
        return text;
    QString out = text;
    // The ampersand goes first; later, it would turn the "&lt;" made from "<" into "&amp;lt;".
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

} // namespace KxPageText
