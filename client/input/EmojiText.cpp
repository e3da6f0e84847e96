/*
 * Finds emoji and addresses in a text and translates between emoji codes and characters.
 * parseEmotionText walks the text by code points; it reports each emoji's code to the listener and
 * gives the plain runs between them to splitTextAndUrls, which reports their text and address
 * parts, so the listener hears the pieces in reading order. What it returns is the text with a
 * replacement for each emoji and the addresses unchanged. emojiCodeToText goes from a code to its
 * characters.
 */
#include "input/EmojiText.h"

#include "foundation/Localizer.h"
#include "input/EmojiTable.h"
#include "input/IKXEmotionParseSuccess.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr uint kKeycap = 0x20E3;
constexpr uint kCopyrightPoint = 0xE24E;
constexpr uint kRegisteredPoint = 0xE24F;
constexpr uint kFirstSupplementary = 0x10000;
constexpr uint kLastCodePoint = 0x10FFFF;

struct FlagPair
{
    uint first;
    uint second;
    const char *code;
};

// Each code is the pair's two points in lower-case hexadecimal joined by "_". Both directions read
// this table, so the numbers and the code of an entry must agree.
const std::array<FlagPair, 10> kFlags = { {
    { 0x1F1EF, 0x1F1F5, "1f1ef_1f1f5" },
    { 0x1F1FA, 0x1F1F8, "1f1fa_1f1f8" },
    { 0x1F1EB, 0x1F1F7, "1f1eb_1f1f7" },
    { 0x1F1E9, 0x1F1EA, "1f1e9_1f1ea" },
    { 0x1F1EE, 0x1F1F9, "1f1ee_1f1f9" },
    { 0x1F1EC, 0x1F1E7, "1f1ec_1f1e7" },
    { 0x1F1EA, 0x1F1F8, "1f1ea_1f1f8" },
    { 0x1F1F7, 0x1F1FA, "1f1f7_1f1fa" },
    { 0x1F1E8, 0x1F1F3, "1f1e8_1f1f3" },
    { 0x1F1F0, 0x1F1F7, "1f1f0_1f1f7" },
} };

bool isKeycapBase(uint point)
{
    return (point >= '0' && point <= '9') || point == '#';
}

// Adds no leading zeros: 0x1F604 gives "1f604". The keycaps need four digits and are formatted in
// emojiCodeOfPair.
QString hexCode(uint point)
{
    return QString::number(point, 16);
}

// A code point alone: the private-use stand-ins of the two signs have the signs' codes.
QString singleCode(uint point)
{
    if (point == kCopyrightPoint)
        return QStringLiteral("00a9");
    if (point == kRegisteredPoint)
        return QStringLiteral("00ae");
    return hexCode(point);
}

// The table covers just the points below U+10000; from there up a point counts without a lookup.
bool beginsPair(uint point)
{
    return isEmojiCodePoint(point) || point >= kFirstSupplementary;
}

// One code point of a text and how many UTF-16 units it takes; a lone surrogate is itself.
struct Point
{
    uint value;
    int units;
};

// `at` must lie inside the text. The units D83D DE04 give the value 0x1F604 and 2 units, and the
// letter "a" gives 0x61 and 1.
Point pointAt(const QString &text, int at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return { QChar::surrogateToUcs4(c, text.at(at + 1)), 2 };
    return { c.unicode(), 1 };
}

struct Marker
{
    const char *text;
    int length;
};

// Each length must equal that of its text, as the scan skips the marker by it. The last text is
// two backslashes once unescaped.
const Marker kUrlMarkers[] = {
    { "http://", 7 },
    { "https://", 8 },
    { "ftp://", 6 },
    { "www.", 4 },
    { "\\\\", 2 },
};

// Visible ASCII only: an address ends at a space or at the first character outside ASCII, while a
// full stop or bracket right behind it still belongs to it.
bool isUrlCharacter(QChar c)
{
    return c.unicode() >= 0x21 && c.unicode() <= 0x7E;
}

} // namespace

bool isEmojiCodePoint(uint codePoint)
{
    // A table fixed at build time: nothing is filled while threads may ask.
    return std::binary_search(std::begin(kxemoji::kBasicPlanePoints),
        std::end(kxemoji::kBasicPlanePoints), static_cast<char32_t>(codePoint));
}

// Returns how many of the two points the code uses. 0x31 with 0x20E3 gives "0031" and 2; 0x1F604
// with 0x1F44D gives "1f604" and 1, and the caller then looks at the second point anew.
int emojiCodeOfPair(uint first, uint next, QString &code)
{
    for (const FlagPair &flag : kFlags) {
        if (flag.first == first && flag.second == next) {
            code = QLatin1String(flag.code);
            return 2;
        }
    }
    if (isKeycapBase(first) && next == kKeycap) {
        code = QStringLiteral("%1").arg(first, 4, 16, QLatin1Char('0'));
        return 2;
    }
    code = singleCode(first);
    return 1;
}

void splitTextAndUrls(const QString &text, IKXEmotionParseSuccess *listener)
{
    if (!listener)
        return;
    QString rest = text;
    int from = 0;
    for (;;) {
        int hit = -1;
        int length = 0;
        for (const Marker &marker : kUrlMarkers) {
            const int at = rest.indexOf(QLatin1String(marker.text), from, Qt::CaseSensitive);
            if (at >= 0 && (hit < 0 || at < hit)) {
                hit = at;
                length = marker.length;
            }
        }
        if (hit < 0) {
            listener->OnParseText(rest);
            return;
        }
        const int end = hit + length;
        if (end >= rest.size()) {
            listener->OnParseText(rest);
            return;
        }
        if (!isUrlCharacter(rest.at(end))) {
            from = end;
            continue;
        }
        if (hit > 0) {
            listener->OnParseText(rest.left(hit));
            rest.remove(0, hit);
        }
        int stop = length;
        while (stop < rest.size() && isUrlCharacter(rest.at(stop)))
            ++stop;
        if (stop >= rest.size()) {
            listener->OnParseUrl(rest);
            return;
        }
        listener->OnParseUrl(rest.left(stop));
        rest.remove(0, stop);
        from = 0;
    }
}

QString parseEmotionText(
    const QString &text, IKXEmotionParseSuccess *listener, const QString &replacement)
{
    QString result;
    // Positions are UTF-16 units, so that plain runs are copied exactly as they came.
    int start = 0;
    int i = 0;
    const auto flushPlain = [&](int until) {
        if (until <= start)
            return;
        const QString run = text.mid(start, until - start);
        result += run;
        splitTextAndUrls(run, listener);
    };
    while (i < text.size()) {
        const Point c = pointAt(text, i);
        const int afterC = i + c.units;
        const bool hasNext = afterC < text.size();
        const Point n = hasNext ? pointAt(text, afterC) : Point { 0, 0 };
        const bool keycap = hasNext && n.value == kKeycap;
        if (!(beginsPair(c.value) || keycap)) {
            i = afterC;
            continue;
        }
        // Reserving also makes the string non-null, and that is the mark, tested after the loop,
        // that an emoji was found. It holds even when the replacement is empty.
        if (result.isNull())
            result.reserve(text.size());
        flushPlain(i);
        QString code;
        int next = afterC;
        // The following point is offered only if it could complete a pair. Otherwise, or when the
        // pair is not known, `next` stays right behind the first point.
        if (hasNext && (beginsPair(n.value) || keycap)) {
            if (emojiCodeOfPair(c.value, n.value, code) == 2)
                next = afterC + n.units;
        } else {
            code = singleCode(c.value);
        }
        result += replacement;
        if (listener)
            listener->OnParseEmotion(code);
        start = next;
        i = next;
    }
    // Most texts (a name, a department, a signature) hold none: they come back shared.
    if (result.isNull()) {
        if (!text.isEmpty())
            splitTextAndUrls(text, listener);
        return text;
    }
    // Hands on what follows the last emoji; a text that ends in an emoji leaves nothing to flush.
    flushPlain(text.size());
    return result;
}

QString parseEmotionText(const QString &text, IKXEmotionParseSuccess *listener)
{
    const QString word
        = Localizer::GetInstance()->Translate(QStringLiteral("IDS_CHAT_REPLACE_EMOTION"));
    return parseEmotionText(text, listener, word);
}

// The special forms must come before the plain hexadecimal reading, which would turn "0031" into a
// bare "1" without its keycap mark and "00a9" into U+00A9 instead of the private-use point that
// singleCode maps back.
QString emojiCodeToText(const QString &code)
{
    for (const FlagPair &flag : kFlags) {
        if (code == QLatin1String(flag.code)) {
            const char32_t points[] = { flag.first, flag.second };
            return QString::fromUcs4(points, 2);
        }
    }
    if (code.size() == 4 && code.startsWith(QLatin1String("00"))) {
        bool ok = false;
        const uint base = code.toUInt(&ok, 16);
        if (ok && isKeycapBase(base))
            return QString(QChar(base)) + QChar(kKeycap);
    }
    if (code == QLatin1String("00a9"))
        return QString(QChar(kCopyrightPoint));
    if (code == QLatin1String("00ae"))
        return QString(QChar(kRegisteredPoint));
    bool ok = false;
    const uint point = code.toUInt(&ok, 16);
    // No number, zero, a surrogate or beyond Unicode: no text.
    if (!ok || point == 0 || (point >= 0xD800 && point <= 0xDFFF) || point > kLastCodePoint)
        return QString();
    const char32_t one[] = { point };
    return QString::fromUcs4(one, 1);
}

QStringList emojiClassCodes(int classIndex)
{
    QStringList codes;
    if (classIndex < 0 || classIndex >= kxemoji::kClassCount)
        return codes;
    const char *const *list = kxemoji::kClassCodes[classIndex];
    // kClassSizes alone bounds the loop, so each size must fit its list of codes.
    for (int i = 0; i < kxemoji::kClassSizes[classIndex]; ++i)
        codes.append(QLatin1String(list[i]));
    return codes;
}

QString emojiClassNameKey(int classIndex)
{
    if (classIndex == 0)
        return QStringLiteral("IDS_EXPRESSION_DEFAULT");
    if (classIndex > 0 && classIndex < kxemoji::kClassCount)
        return QStringLiteral("IDS_EXPRESSION_%1").arg(classIndex);
    return QString();
}

QString emojiPictureFileName(const QString &code)
{
    return QStringLiteral("emoji_") + code + QStringLiteral(".png");
}
