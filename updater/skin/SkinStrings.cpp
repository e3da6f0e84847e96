/*
 * Formats, splits, trims and converts text. Formatting walks the format once, rebuilds each
 * numeric conversion as a narrow printf format for snprintf, and pads texts and characters itself
 * as QString. Splitting appends to a list of the caller, and Tokenize wraps it with a fresh one.
 * Integers take a quick path for ASCII text and go through the C library otherwise. One "C" locale
 * object, made on first use, serves both the writing of decimals and the reading of numbers.
 */
#include "updater/skin/SkinStrings.h"

#include <QLoggingCategory>
#include <QTextCodec>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

// The "C" locale, for reading and writing numbers without the user's decimal comma.
locale_t cLocale()
{
    // Made once and kept for the life of the process. It is null if newlocale fails, so each user
    // tests it first.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// Switches this thread to the "C" locale while it lives.
class CNumbersInC
{
public:
    // uselocale returns the locale it replaces, which the destructor puts back. Zero means that
    // nothing was switched and nothing needs restoring.
    CNumbersInC()
        : m_previous(cLocale() ? uselocale(cLocale()) : locale_t(0))
    {
    }
    ~CNumbersInC()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    CNumbersInC(const CNumbersInC &) = delete;
    CNumbersInC &operator=(const CNumbersInC &) = delete;

private:
    locale_t m_previous;
};

// Callers return this result directly, so one bad conversion drops the whole output and not just
// its own part.
QString formatFailure(const QString &format, const char *why)
{
    qWarning("FormatString: \"%s\": %s", qPrintable(format), why);
    return QString();
}

} // namespace

QString FormatStringArgs(const QString &format, const SkinFormatArg *args, int count)
{
    if (format.isEmpty())
        return QString();
    QString out;
    // Index of the next unused argument. A '*' width or precision takes its value from the same
    // sequence, ahead of the value it applies to.
    int next = 0;
    const int n = format.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out.append(c);
            continue;
        }
        if (++i >= n)
            return formatFailure(format, "a lone '%' at the end");
        if (format.at(i) == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            continue;
        }
        // The conversion rebuilt piece by piece as a narrow printf format.
        QByteArray spec("%");
        bool leftAlign = false;
        // The flags are copied for snprintf, but '-' is also remembered, because texts and
        // characters are padded by pad below and never reach snprintf.
        while (i < n && QByteArray("-+ #0").contains(char(format.at(i).unicode()))) {
            leftAlign = leftAlign || format.at(i) == QLatin1Char('-');
            spec.append(char(format.at(i).unicode()));
            ++i;
        }
        // Reads a width or precision: digits, or for '*' the next argument, which must be a signed
        // integer. No digits at all count as 0. The cap of 100000 keeps the multiplication by ten
        // within int.
        const auto number = [&](int *value) -> bool {
            if (i < n && format.at(i) == QLatin1Char('*')) {
                if (next >= count || args[next].kind() != SkinFormatArg::Signed)
                    return false;
                *value = int(args[next++].asSigned());
                ++i;
                return true;
            }
            *value = 0;
            while (i < n && format.at(i).isDigit() && format.at(i).unicode() < 128) {
                *value = qMin(*value * 10 + format.at(i).digitValue(), 100000);
                ++i;
            }
            return true;
        };
        int width = 0;
        if (!number(&width))
            return formatFailure(format, "no integer for a '*' width");
        // As in printf, a negative '*' width means left alignment: -8 becomes the flag '-' and the
        // width 8.
        if (width < 0) {
            leftAlign = true;
            spec.append('-');
            width = -width;
        }
        if (width > 0)
            spec.append(QByteArray::number(width));
        // -1 stands for no precision. A negative '*' precision is left out of the rebuilt format
        // as well, while a bare '.' reads as precision 0.
        int precision = -1;
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            if (!number(&precision))
                return formatFailure(format, "no integer for a '*' precision");
            if (precision >= 0)
                spec.append('.').append(QByteArray::number(precision));
        }
        // Length modifiers are skipped and not copied, since the integer cases add "ll" to match
        // the 64-bit value they pass. Both "%08d" and "%08I64d" are rebuilt as "%08lld".
        while (i < n && QByteArray("hlLqjztI").contains(char(format.at(i).unicode()))) {
            // "I64" and "I32" are lengths as well.
            if (format.at(i) == QLatin1Char('I') && i + 2 < n
                && (format.mid(i + 1, 2) == QLatin1String("64")
                    || format.mid(i + 1, 2) == QLatin1String("32")))
                i += 2;
            ++i;
        }
        if (i >= n)
            return formatFailure(format, "a conversion without its letter");
        // A non-ASCII letter becomes 0 and so falls to the default case, which fails the format.
        const char conversion = format.at(i).unicode() < 128 ? char(format.at(i).unicode()) : 0;
        if (next >= count)
            return formatFailure(format, "more conversions than arguments");
        const SkinFormatArg &arg = args[next++];
        const auto pad = [&](QString text) {
            if (text.size() < width) {
                const QString fill(width - text.size(), QLatin1Char(' '));
                text = leftAlign ? text + fill : fill + text;
            }
            return text;
        };
        char buffer[512];
        int written = -1;
        switch (conversion) {
        case 'd':
        case 'i':
            if (arg.kind() != SkinFormatArg::Signed && arg.kind() != SkinFormatArg::Unsigned)
                return formatFailure(format, "%d of something not an integer");
            spec.append("lld");
            written = std::snprintf(buffer, sizeof buffer, spec.constData(), arg.asSigned());
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            if (arg.kind() != SkinFormatArg::Signed && arg.kind() != SkinFormatArg::Unsigned)
                return formatFailure(format, "an unsigned conversion of something not an integer");
            spec.append("ll").append(conversion);
            written = std::snprintf(buffer, sizeof buffer, spec.constData(), arg.asUnsigned());
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            if (arg.kind() != SkinFormatArg::Double)
                return formatFailure(format, "a decimal conversion of something not a number");
            spec.append(conversion);
            // Lives until the end of this block, so the thread's own locale is back before the
            // next conversion.
            const CNumbersInC inC;
            written = std::snprintf(buffer, sizeof buffer, spec.constData(), arg.asDouble());
            break;
        }
        case 's': {
            if (arg.kind() != SkinFormatArg::Text && arg.kind() != SkinFormatArg::Character)
                return formatFailure(format, "%s of something not a text");
            QString text = arg.asText();
            // The cut comes before the padding: "%5.2s" with "abc" gives three blanks and "ab".
            if (precision >= 0)
                text.truncate(precision);
            out.append(pad(text));
            // Texts go straight to the output, past the buffer and its length limit.
            continue;
        }
        case 'c':
            if (arg.kind() == SkinFormatArg::Character) {
                out.append(pad(arg.asText()));
            } else if (arg.kind() == SkinFormatArg::Signed
                || arg.kind() == SkinFormatArg::Unsigned) {
                // The low 16 bits of the integer become one UTF-16 unit.
                out.append(pad(QString(QChar(char16_t(arg.asUnsigned())))));
            } else {
                return formatFailure(format, "%c of something not a character");
            }
            continue;
        default:
            return formatFailure(format, "a conversion not known here");
        }
        // snprintf returns the length it needed, so 512 or more means the result was cut. The
        // longest that fits is 511 characters, with the closing null in the last byte.
        if (written < 0 || written >= int(sizeof buffer))
            return formatFailure(format, "a conversion too long");
        out.append(QString::fromLatin1(buffer, written));
    }
    return out;
}

void SplitString(const QString &text, std::vector<QString> &pieces, const QString &delimiters)
{
    int start = 0;
    const int n = text.size();
    // Runs one step past the end to close the last piece; testing i == n first keeps at() within
    // the text. For "a,,b" split at "," the empty piece at 2 is skipped, leaving "a" and "b".
    for (int i = 0; i <= n; ++i) {
        if (i == n || delimiters.contains(text.at(i))) {
            if (i > start)
                pieces.push_back(text.mid(start, i - start));
            start = i + 1;
        }
    }
}

std::vector<QString> Tokenize(const QString &text, const QString &delimiters)
{
    std::vector<QString> pieces;
    SplitString(text, pieces, delimiters);
    return pieces;
}

void TrimLeadingBlanks(QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    text.remove(0, i);
}

QByteArray WideToMultiByte(const QString &text, unsigned int codePage)
{
    if (text.isEmpty())
        return QByteArray();
    QByteArray name;
    switch (codePage) {
    case 0:
    case 65001:
        return text.toUtf8();
    case 936:
        name = "GBK";
        break;
    case 950:
        name = "Big5";
        break;
    default:
        // Page 1252, for example, is looked up as "windows-1252".
        name = "windows-" + QByteArray::number(codePage);
        break;
    }
    if (QTextCodec *codec = QTextCodec::codecForName(name))
        return codec->fromUnicode(text);
    return text.toUtf8();
}

QByteArray WideToAnsi(const QString &text)
{
    return WideToMultiByte(text, 0);
}

double WideToDouble(const QString &text)
{
    // An empty text gives an empty but still null-terminated array, which reads as 0.
    const QByteArray ansi = WideToAnsi(text);
    if (!cLocale())
        return std::atof(ansi.constData());
    return strtod_l(ansi.constData(), nullptr, cLocale());
}

namespace {

// strtoll in the "C" locale for a text of ASCII characters only, without the conversion: the
// markup's numbers are read by the thousand while a window loads. False for any other text.
bool asciiToInt(const QString &text, int *out)
{
    const QChar *c = text.constData();
    const QChar *const end = c + text.size();
    for (const QChar *i = c; i != end; ++i)
        if (i->unicode() >= 0x80)
            return false;
    // The blank and the range from tab to carriage return are what isspace accepts in the "C"
    // locale.
    const auto space = [](char16_t u) { return u == ' ' || (u >= '\t' && u <= '\r'); };
    while (c != end && space(c->unicode()))
        ++c;
    bool negative = false;
    if (c != end && (c->unicode() == '+' || c->unicode() == '-')) {
        negative = c->unicode() == '-';
        ++c;
    }
    // Beyond the range of int the result is clamped, as strtoll's is then.
    constexpr long long kPast = 1LL + INT_MAX;
    // Held at 2147483648, one past INT_MAX, so that long digit runs cannot overflow and a negative
    // value can still reach INT_MIN: "-99999999999" gives -2147483648 and "99999999999" gives
    // 2147483647.
    long long value = 0;
    for (; c != end && c->unicode() >= '0' && c->unicode() <= '9'; ++c)
        value = qMin(kPast, value * 10 + (c->unicode() - '0'));
    *out = int(qBound<long long>(INT_MIN, negative ? -value : value, INT_MAX));
    // True says that the text was ASCII, not that it held a number: an empty text or "abc" yields
    // 0.
    return true;
}

} // namespace

int WideToInt(const QString &text)
{
    int fast = 0;
    if (asciiToInt(text, &fast))
        return fast;
    // Reached when some character is not ASCII. Its bytes end the digits, so a number before it is
    // still read.
    const QByteArray ansi = WideToAnsi(text);
    const long long value = cLocale() ? strtoll_l(ansi.constData(), nullptr, 10, cLocale())
                                      : std::strtoll(ansi.constData(), nullptr, 10);
    return int(qBound<long long>(INT_MIN, value, INT_MAX));
}

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    // Letters count on from ten: 'c' is 2 + 10 = 12.
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
