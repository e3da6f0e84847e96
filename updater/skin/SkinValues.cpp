/*
 * Converts markup text into colours, points and rectangles, and strips tags from text. The
 * functions are independent of one another and share only a constant colour table. None of them
 * reports malformed input: an unrecognised colour form becomes opaque white and missing rectangle
 * pieces stay zero, so a caller cannot tell these from real values.
 */
#include "updater/skin/SkinValues.h"

#include "updater/skin/SkinStrings.h"

namespace {

const struct
{
    const char *name;
    Draw::Argb argb;
} kColorNames[] = {
    { "White", 0xFFFFFFFF },
    { "Black", 0xFF000000 },
    { "Red", 0xFFFF0000 },
    { "Green", 0xFF008000 },
    { "Blue", 0xFF0000FF },
    { "Yellow", 0xFFFFFF00 },
    { "Cyan", 0xFF00FFFF },
    { "Gray", 0xFF808080 },
    { "Silver", 0xFFC0C0C0 },
    { "Purple", 0xFF800080 },
    { "Maroon", 0xFF800000 },
    { "Fuchsia", 0xFFFF00FF },
    { "Lime", 0xFF00FF00 },
    { "Olive", 0xFF808000 },
    { "Navy", 0xFF000080 },
    { "Teal", 0xFF008080 },
};

// The leading hexadecimal digits, as the C library reads them.
quint32 leadingHex(const QString &digits)
{
    quint32 value = 0;
    for (const QChar c : digits) {
        // A negative result ends the number, so "12G4" yields 0x12 and a text with no leading
        // digit yields 0.
        const int digit = HexDigitValue(c);
        if (digit < 0)
            break;
        value = (value << 4) | quint32(digit);
    }
    return value;
}

} // namespace

Draw::Argb ParseColor(const QString &text)
{
    if (text.isEmpty())
        return 0xFFFFFFFF;
    if (text.startsWith(QLatin1Char('#'))) {
        // The size counts the '#', so 9 means eight digits, the most that fit the 32-bit result.
        if (text.size() == 9)
            return leadingHex(text.mid(1));
        if (text.size() == 7)
            return 0xFF000000 | leadingHex(text.mid(1));
        return 0xFFFFFFFF;
    }
    for (const auto &entry : kColorNames) {
        if (text == QLatin1String(entry.name))
            return entry.argb;
    }
    return 0xFFFFFFFF;
}

QPoint ParsePoint(const QString &text)
{
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return QPoint(0, WideToInt(text));
    return QPoint(WideToInt(text.left(comma)), WideToInt(text.mid(comma + 1)));
}

SkinRect ParseRect(const QString &text)
{
    int values[4] = { 0, 0, 0, 0 };
    QString rest = text;
    for (int i = 0; i < 3; ++i) {
        const int comma = rest.indexOf(QLatin1Char(','));
        // Leaves the unsplit text for bottom: "1,2" gives left 1, bottom 2, and zero for top and
        // right.
        if (comma < 0)
            break;
        values[i] = WideToInt(rest.left(comma));
        rest = rest.mid(comma + 1);
    }
    values[3] = WideToInt(rest);
    SkinRect rect;
    rect.left = values[0];
    rect.top = values[1];
    rect.right = values[2];
    rect.bottom = values[3];
    return rect;
}

QString StripTags(const QString &text)
{
    QString stripped = text;
    for (;;) {
        const int open = stripped.indexOf(QLatin1Char('<'));
        if (open < 0)
            break;
        const int close = stripped.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0)
            break;
        // Each pass removes at least two characters, so the loop ends; "a<b>c" has open 1 and
        // close 3, loses three characters and becomes "ac". An unclosed '<' stays in the text.
        stripped.remove(open, close - open + 1);
    }
    return stripped;
}
