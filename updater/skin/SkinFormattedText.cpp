/*
 * Lays out and draws short tagged text word by word, or only measures it. DrawFormattedText pulls
 * tokens from NextFormattedToken one at a time: tags change the run flags, the colour or the pen
 * position, and a code of 0 is a word to be measured, placed and perhaps drawn. The position and
 * the pending-space flag belong to the caller and carry over between token calls, so white space
 * before a style tag still separates the words around it. Saved colours live in process-wide
 * variables, so two calls must not overlap.
 */
#include "updater/skin/SkinFormattedText.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawStringFormat.h"
#include "updater/skin/SkinDraw.h"
#include "updater/skin/SkinStrings.h"

#include <memory>

namespace {

struct Tag
{
    const char *name;
    int code;
    // When set, the opening tag may carry anything up to the next angle bracket. Otherwise the
    // name must run straight to '>': <b x> is no tag and comes out as the words "<b" and "x>".
    bool attributes;
    // White space on either side of such a tag is dropped, so the next word starts at the line's
    // left edge.
    bool breaksLine;
};

// Searched from the last row to the first.
const Tag kTags[] = {
    { "b", kFormattedBold, false, false },
    { "br", kFormattedBreak, false, true },
    { "em", kFormattedItalic, false, false },
    { "font", kFormattedColor, true, false },
    { "i", kFormattedItalic, false, false },
    { "p", kFormattedParagraph, false, true },
    { "strong", kFormattedBold, false, false },
    { "sub", kFormattedSubscript, false, false },
    { "sup", kFormattedSuperscript, false, false },
    { "u", kFormattedUnderline, false, false },
};

// Style bits of a run.
enum RunFlags { kRunBold = 1, kRunItalic = 2, kRunUnderline = 4, kRunSuper = 8, kRunSub = 16 };

constexpr int kSavedColors = 8;
// The colours saved by open font tags: the process's, kept from call to call.
Draw::Argb g_savedColors[kSavedColors] = { 0xff000000, 0xff000000, 0xff000000, 0xff000000,
    0xff000000, 0xff000000, 0xff000000, 0xff000000 };
int g_colorDepth = 0;

bool isSpace(QChar c)
{
    return c.isSpace();
}

const Tag *matchTag(const QString &text, int at)
{
    // Only a prefix is compared, so "br" has to be tried before "b", or <br> would switch on bold.
    for (int row = int(sizeof kTags / sizeof kTags[0]) - 1; row >= 0; --row) {
        const QLatin1String name(kTags[row].name);
        if (QStringRef(&text, at, qMin(name.size(), text.size() - at))
                .compare(name, Qt::CaseInsensitive)
            == 0)
            return &kTags[row];
    }
    return nullptr;
}

int runFlag(int code)
{
    switch (code) {
    case kFormattedBold:
        return kRunBold;
    case kFormattedItalic:
        return kRunItalic;
    case kFormattedUnderline:
        return kRunUnderline;
    case kFormattedSuperscript:
        return kRunSuper;
    case kFormattedSubscript:
        return kRunSub;
    default:
        return 0;
    }
}

// The AARRGGBB after "color=", an optional quote and an optional '#'; a character that is not
// a hexadecimal digit, or missing, counts as 0.
Draw::Argb fontColor(const QString &token, int at)
{
    if (at < token.size()
        && (token.at(at) == QLatin1Char('"') || token.at(at) == QLatin1Char('\'')))
        ++at;
    if (at < token.size() && token.at(at) == QLatin1Char('#'))
        ++at;
    Draw::Argb value = 0;
    // Eight digits are always consumed, so the alpha must be written: FF0000> reads as 0xFF000000,
    // the '>' and the missing character each giving 0.
    for (int i = 0; i < 8; ++i, ++at) {
        const int digit = at < token.size() ? HexDigitValue(token.at(at)) : -1;
        value = (value << 4) | Draw::Argb(digit < 0 ? 0 : digit);
    }
    return value;
}

} // namespace

bool NextFormattedToken(
    const QString &text, int *position, bool *pendingSpace, int *code, QString *token)
{
    const int n = text.size();
    int p = *position;
    if (p < n && isSpace(text.at(p)))
        *pendingSpace = true;
    while (p < n && isSpace(text.at(p)))
        ++p;
    if (p >= n) {
        *position = p;
        return false;
    }
    const int start = p;
    *code = 0;
    if (text.at(p) != QLatin1Char('<')) {
        while (p < n && !isSpace(text.at(p)) && text.at(p) != QLatin1Char('<'))
            ++p;
        *token = text.mid(start, p - start);
        *position = p;
        return true;
    }
    const bool spaceBefore = *pendingSpace;
    ++p;
    const bool closing = p < n && text.at(p) == QLatin1Char('/');
    if (closing)
        ++p;
    const int nameStart = p;
    while (p < n && !isSpace(text.at(p)) && text.at(p) != QLatin1Char('<')
        && text.at(p) != QLatin1Char('>'))
        ++p;
    const Tag *tag = matchTag(text, nameStart);
    bool known = false;
    if (tag) {
        if (tag->attributes && !closing) {
            while (p < n && text.at(p) != QLatin1Char('<') && text.at(p) != QLatin1Char('>'))
                ++p;
            known = true;
        } else {
            known = closing && tag->attributes ? true : p < n && text.at(p) == QLatin1Char('>');
        }
        if (tag->breaksLine)
            *pendingSpace = false;
    }
    if (p < n && text.at(p) == QLatin1Char('>'))
        ++p;
    *token = text.mid(start, p - start);
    // Skipped here, this white space cannot set the pending flag on the next call and indent the
    // new line.
    if ((known && tag->breaksLine) || spaceBefore) {
        while (p < n && isSpace(text.at(p)))
            ++p;
    }
    *code = (known ? tag->code : 0) + (closing ? kFormattedClosing : 0);
    *position = p;
    return true;
}

int DrawFormattedText(CDrawGraphics *graphics, const QString &text, int length,
    const QString &fontFamily, double fontSize, Draw::Argb color, int style, bool wrap,
    SkinRect *rect, bool measureOnly)
{
    // A null text leaves the rectangle untouched, while an empty one goes on and measures as one
    // line of zero width.
    if (!graphics || text.isNull() || !rect)
        return 0;
    QString source = length < 0 ? text : text.left(length);
    const int nul = source.indexOf(QChar(0));
    if (nul >= 0)
        source.truncate(nul);

    // Fonts by run flags, made when first needed; entry 0 is the caller's.
    std::unique_ptr<CDrawFont> fonts[32];
    fonts[0] = std::make_unique<CDrawFont>(fontFamily, fontSize, style, Draw::UnitPoint);
    const int lineHeight
        = MeasureText(graphics, QStringLiteral(" "), -1, fonts[0].get(), 0).height();
    const int left = rect->left;
    const int top = rect->top;
    int lineWidth = qMax(0, rect->Width());
    int x = 0;
    int y = 0;
    int flags = 0;
    int widest = 0;
    // No flag combination equals -1, so the first word always selects a font and its space width.
    int wordFlags = -1;
    int spaceWidth = 0;
    CDrawFont *font = nullptr;
    g_colorDepth = 0;
    Draw::Argb current = color;

    bool pending = false;
    bool firstToken = true;
    int position = 0;
    int code = 0;
    QString token;
    while (NextFormattedToken(source, &position, &pending, &code, &token)) {
        const bool first = firstToken;
        firstToken = false;
        // An unknown closing tag carries exactly kFormattedClosing, so closed is 0, no flag is
        // cleared and nothing is drawn.
        if (code >= kFormattedClosing) {
            const int closed = code - kFormattedClosing;
            if (closed == kFormattedColor) {
                if (g_colorDepth > 0)
                    --g_colorDepth;
                current = g_savedColors[g_colorDepth];
            }
            // Flags are not counted: after two nested <b>, the first </b> already ends bold.
            flags &= ~runFlag(closed);
            continue;
        }
        if (code != 0) {
            flags |= runFlag(code);
            if (code == kFormattedBreak) {
                y += lineHeight;
                x = 0;
            } else if (code == kFormattedParagraph) {
                // A paragraph tag that opens the text adds no gap; later ones add one and a half
                // lines in whole pixels, 22 for a line height of 15.
                if (!first)
                    y += lineHeight * 3 / 2;
                x = 0;
            } else if (code == kFormattedColor
                && token.midRef(6).startsWith(QLatin1String("color="), Qt::CaseInsensitive)) {
                if (g_colorDepth < kSavedColors)
                    g_savedColors[g_colorDepth++] = current;
                // Offset 12 is the six characters of "<font " plus the six of "color=".
                current = fontColor(token, 12);
            }
            continue;
        }

        if (flags != wordFlags) {
            if (!fonts[flags]) {
                // Raised and lowered runs use about 0.7 of the size, rounded, plus 1: 10 points
                // give 8.
                const double size = (flags & (kRunSuper | kRunSub))
                    ? double(int(fontSize * 0.7 + 0.5) + 1)
                    : fontSize;
                // The low three run bits double as font style bits, so their values must not
                // change. The caller's style applies only to entry 0.
                fonts[flags] = std::make_unique<CDrawFont>(fontFamily, size,
                    flags & (kRunBold | kRunItalic | kRunUnderline), Draw::UnitPoint);
            }
            font = fonts[flags].get();
            spaceWidth = MeasureText(graphics, QStringLiteral(" "), -1, font, 0).width() - 2;
            wordFlags = flags;
        }
        const int wordWidth = MeasureText(graphics, token, -1, font, 0).width();
        // A word wider than the line widens it for the rest of the text, so later lines may run
        // just as far.
        if (wordWidth > lineWidth)
            lineWidth = wordWidth;
        if (pending)
            x += spaceWidth;
        // Only a word after white space can wrap; pieces joined across a tag stay on one line.
        // With a width of 100, a space of 4 and words of 60 and 50, the second would end at 114
        // and moves to the next line.
        if (pending && x + wordWidth > lineWidth) {
            if (wrap) {
                y += lineHeight;
                x = 0;
            } else {
                lineWidth = x + wordWidth;
            }
        }
        if (!measureOnly) {
            // The shift stays in x, so the words that follow move left too; at 10 points it is 4
            // pixels.
            if (flags & (kRunSuper | kRunSub))
                x -= int(fontSize / 3 + 1);
            const CDrawBrush brush(current);
            CDrawStringFormat format;
            if (flags & kRunSub)
                format.SetLineAlignment(Draw::AlignFar);
            // Underlined words are joined by an underlined gap.
            if ((flags & kRunUnderline) && pending && x >= spaceWidth)
                graphics->DrawString(QStringLiteral(" "), font,
                    QRectF(left + x - spaceWidth, top + y, lineWidth - x + spaceWidth, lineHeight),
                    &format, &brush);
            graphics->DrawString(
                token, font, QRectF(left + x, top + y, lineWidth - x, lineHeight), &format, &brush);
        }
        x += wordWidth;
        widest = qMax(widest, x);
        pending = false;
    }
    // y counts only the height above the last line, hence the extra line height for the bottom.
    if (measureOnly) {
        rect->right = left + widest;
        rect->bottom = top + y + lineHeight;
    }
    return y;
}
