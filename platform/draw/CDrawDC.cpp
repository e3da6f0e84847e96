/*
 * Draws shapes, pixel copies and text into the selected bitmap through that bitmap's shared
 * painter. Callers pass logical coordinates; each operation adds the viewport origin itself and
 * then draws in device coordinates. devicePainter prepares the painter anew for every operation,
 * so the origin, clip, colours and font live in the context and not in the painter. Text goes
 * through a layout stage (markers, line breaks, tabs, widths) before anything is painted, which
 * lets DrawText measure without a bitmap.
 */
#include "platform/draw/CDrawDC.h"

#include "platform/draw/CDrawGdiFont.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <vector>

namespace {

// The bitmap's painter in device coordinates with the context's clip, or null.
QPainter *devicePainter(CDrawImage *bitmap, const QRegion *clip, QPainter::CompositionMode mode)
{
    QPainter *painter = bitmap ? bitmap->SharedPainter() : nullptr;
    if (!painter)
        return nullptr;
    // The painter is shared, so transform, clip, opacity and mode left by an earlier user must be
    // reset. Callers have already added the origin, and a remaining transform would move the
    // drawing twice.
    painter->resetTransform();
    if (clip)
        painter->setClipRegion(*clip);
    else
        painter->setClipping(false);
    painter->setOpacity(1.0);
    painter->setCompositionMode(mode);
    painter->setRenderHint(QPainter::Antialiasing, false);
    return painter;
}

// Removes the mnemonic markers: "&x" shows x, "&&" shows one '&'.
QString withoutPrefixes(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // Skips the marker and takes the next character as it is, so "A && &B" becomes "A & B". A
        // single '&' at the very end is dropped.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text.at(i) == QLatin1Char('&'))
            continue;
        out.append(text.at(i));
    }
    return out;
}

// Replaces each tab with blanks up to the next stop of eight average characters.
QString expandTabs(const QString &line, const QFontMetrics &metrics, int averageWidth)
{
    if (!line.contains(QLatin1Char('\t')))
        return line;
    // At least 1, because the width is divided by it below.
    const int stop = qMax(1, 8 * averageWidth);
    QString out;
    for (const QChar c : line) {
        if (c != QLatin1Char('\t')) {
            out.append(c);
            continue;
        }
        // With an average width of 6 the stops are 48 apart, so text 50 wide goes on to 96. At
        // least one blank is added, and whole blanks may overshoot: blanks 4 wide end at 98.
        const int next = (metrics.horizontalAdvance(out) / stop + 1) * stop;
        do
            out.append(QLatin1Char(' '));
        while (metrics.horizontalAdvance(out) < next);
    }
    return out;
}

int advanceWithoutTrailingBlanks(const QFontMetrics &metrics, const QString &text)
{
    // Blanks at the end don't count, so the blank before a break can't push a fitting word to the
    // next line.
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return metrics.horizontalAdvance(text.left(end));
}

// The lines of a paragraph broken where the text may break so that each fits the width; a
// piece that alone is wider stays on its own line.
void breakParagraph(const QString &paragraph, const QFontMetrics &metrics, int width,
    std::vector<QString> &lines)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph);
    int lineStart = 0;
    int lastBreak = -1;
    for (int pos = finder.toNextBoundary(); pos != -1; pos = finder.toNextBoundary()) {
        const QString candidate = paragraph.mid(lineStart, pos - lineStart);
        // Breaks at the last boundary that still fitted. If "aa bb" fits but "aa bb cc" doesn't,
        // the boundaries 3, 6 and 8 give "aa bb " and "cc". Without an earlier boundary on this
        // line there is nowhere to break, and the piece stays too wide.
        if (advanceWithoutTrailingBlanks(metrics, candidate) > width && lastBreak > lineStart) {
            lines.push_back(paragraph.mid(lineStart, lastBreak - lineStart));
            lineStart = lastBreak;
        }
        lastBreak = pos;
    }
    // The rest is added even when empty, so a blank paragraph keeps its line.
    lines.push_back(paragraph.mid(lineStart));
}

} // namespace

// Origin, clip, font and colours stay as they are for the new bitmap.
CDrawImage *CDrawDC::SelectBitmap(CDrawImage *bitmap)
{
    CDrawImage *previous = m_bitmap;
    m_bitmap = bitmap;
    return previous;
}

QPoint CDrawDC::SetViewportOrg(int x, int y)
{
    const QPoint previous = m_origin;
    m_origin = QPoint(x, y);
    return previous;
}

QPoint CDrawDC::OffsetViewportOrg(int dx, int dy)
{
    const QPoint previous = m_origin;
    m_origin += QPoint(dx, dy);
    return previous;
}

bool CDrawDC::SelectClipRgn(const QRegion *region)
{
    if (!region) {
        m_clip = QRegion();
        m_clipped = false;
        return true;
    }
    m_clip = *region;
    // The flag tells an empty region, which blocks all drawing, from no clip at all.
    m_clipped = true;
    return !m_clip.isEmpty();
}

QRect CDrawDC::GetClipBox() const
{
    // Without a bitmap the box is empty. A bitmap of 100 by 50 with origin (10, 5) gives a box
    // starting at (-10, -5).
    const QRect whole = m_bitmap ? QRect(QPoint(), m_bitmap->GetSize()) : QRect();
    const QRect device = m_clipped ? m_clip.boundingRect() & whole : whole;
    return device.translated(-m_origin);
}

QRegion CDrawDC::deviceClip(const QRect &logical) const
{
    // Only the rectangle is moved by the origin; m_clip is in device coordinates already.
    const QRegion area(logical.translated(m_origin));
    return m_clipped ? area & m_clip : area;
}

bool CDrawDC::BitBlt(
    int x, int y, int width, int height, CDrawDC *source, int sx, int sy, quint32 rop)
{
    if (rop != Draw::kSrcCopy || !source || !m_bitmap || !source->m_bitmap || width <= 0
        || height <= 0)
        return false;
    const QRect from(QPoint(sx, sy) + source->m_origin, QSize(width, height));
    // Pixels still shared with the source (one key means one unwritten copy) are already there.
    if (QPoint(x, y) + m_origin == from.topLeft()
        && source->m_bitmap->Pixels().cacheKey() == m_bitmap->Pixels().cacheKey())
        return true;
    // A copy within one bitmap reads what was there before the copy.
    const QImage pixels = source->m_bitmap == m_bitmap ? source->m_bitmap->Pixels().copy(from)
                                                       : source->m_bitmap->Pixels();
    // The copy made for a single bitmap holds just the requested area and starts at (0, 0), so it
    // is drawn whole.
    const QRect part = source->m_bitmap == m_bitmap ? pixels.rect() : from;
    QPainter *painter = devicePainter(
        m_bitmap, m_clipped ? &m_clip : nullptr, QPainter::CompositionMode_Source);
    if (!painter)
        return false;
    painter->drawImage(QPoint(x, y) + m_origin, pixels, part);
    return true;
}

bool CDrawDC::FillSolidRect(const QRect &rect, Draw::Argb color)
{
    // Source mode stores the colour with its alpha instead of blending it with the old pixels.
    QPainter *painter = devicePainter(
        m_bitmap, m_clipped ? &m_clip : nullptr, QPainter::CompositionMode_Source);
    if (!painter)
        return false;
    painter->fillRect(rect.translated(m_origin), QColor::fromRgba(color));
    return true;
}

bool CDrawDC::FrameRect(const QRect &rect, Draw::Argb color)
{
    if (rect.isEmpty())
        return false;
    const QRect r = rect.translated(m_origin);
    QPainter *painter = devicePainter(
        m_bitmap, m_clipped ? &m_clip : nullptr, QPainter::CompositionMode_Source);
    if (!painter)
        return false;
    const QColor c = QColor::fromRgba(color);
    // QRect's right() and bottom() are the last pixels inside: left 10 and width 5 give 14. The
    // corners are painted twice, which changes nothing in Source mode.
    painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
    return true;
}

bool CDrawDC::Rectangle(const QRect &rect, Draw::Argb pen, const Draw::Argb *brush)
{
    if (rect.isEmpty())
        return false;
    // Up to two pixels wide or high, the frame covers everything and there is no inside to fill.
    // The rectangle is passed on in logical coordinates, since the called methods add the origin.
    if (brush && rect.width() > 2 && rect.height() > 2
        && !FillSolidRect(rect.adjusted(1, 1, -1, -1), *brush))
        return false;
    return FrameRect(rect, pen);
}

bool CDrawDC::Polygon(const QPolygon &points, Draw::Argb pen, const Draw::Argb *brush)
{
    if (points.size() < 2)
        return false;
    // Blends, unlike the rectangle methods, so a translucent colour lets the old pixels show
    // through.
    QPainter *painter = devicePainter(
        m_bitmap, m_clipped ? &m_clip : nullptr, QPainter::CompositionMode_SourceOver);
    if (!painter)
        return false;
    // Width 0 is a cosmetic pen, one pixel wide.
    painter->setPen(QPen(QColor::fromRgba(pen), 0));
    painter->setBrush(brush ? QBrush(QColor::fromRgba(*brush)) : QBrush(Qt::NoBrush));
    painter->drawPolygon(points.translated(m_origin));
    return true;
}

CDrawGdiFont *CDrawDC::SelectFont(CDrawGdiFont *font)
{
    CDrawGdiFont *previous = m_font;
    m_font = font;
    return previous;
}

CDrawGdiFont *CDrawDC::GetCurrentFont() const
{
    // The default is not stored, so SelectFont still returns null for it.
    return m_font ? m_font : CDrawGdiFont::Default();
}

Draw::Argb CDrawDC::SetTextColor(Draw::Argb color)
{
    const Draw::Argb previous = m_textColor;
    m_textColor = color;
    return previous;
}

Draw::Argb CDrawDC::SetBkColor(Draw::Argb color)
{
    const Draw::Argb previous = m_bkColor;
    m_bkColor = color;
    return previous;
}

int CDrawDC::SetBkMode(int mode)
{
    const int previous = m_bkMode;
    // Other values are ignored and leave the mode unchanged.
    if (mode == Draw::TRANSPARENT || mode == Draw::OPAQUE)
        m_bkMode = mode;
    return previous;
}

QSize CDrawDC::GetTextExtent(const QString &text) const
{
    return GetCurrentFont()->GetTextExtent(text);
}

const DrawTextMetrics &CDrawDC::GetTextMetrics() const
{
    return GetCurrentFont()->GetTextMetrics();
}

bool CDrawDC::TextOut(int x, int y, const QString &text)
{
    const CDrawGdiFont *font = GetCurrentFont();
    QPainter *painter = devicePainter(
        m_bitmap, m_clipped ? &m_clip : nullptr, QPainter::CompositionMode_SourceOver);
    if (!painter)
        return false;
    const QPoint at = QPoint(x, y) + m_origin;
    if (m_bkMode == Draw::OPAQUE)
        painter->fillRect(QRect(at, font->GetTextExtent(text)), QColor::fromRgba(m_bkColor));
    painter->setFont(font->QtFont());
    painter->setPen(QColor::fromRgba(m_textColor));
    // drawText expects the baseline, so the ascent is added: top 20 and ascent 12 give 32.
    painter->drawText(QPoint(at.x(), at.y() + font->GetTextMetrics().ascent), text);
    return true;
}

int CDrawDC::DrawText(const QString &text, QRect *rect, quint32 format)
{
    if (!rect)
        return 0;
    const CDrawGdiFont *font = GetCurrentFont();
    const DrawTextMetrics &tm = font->GetTextMetrics();
    const QFontMetrics metrics(font->QtFont(), CDrawText::Device());
    // Markers are removed without underlining the character they mark.
    const QString shown = format & Draw::DT_NOPREFIX ? text : withoutPrefixes(text);

    std::vector<QString> lines;
    if (format & Draw::DT_SINGLELINE) {
        QString line = shown;
        // Line breaks are deleted, not turned into blanks: "a\nb" becomes "ab".
        line.remove(QLatin1Char('\r'));
        line.remove(QLatin1Char('\n'));
        lines.push_back(line);
    } else {
        QString normalized = shown;
        // Pairs go first; otherwise "\r\n" would become two line breaks.
        normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString &paragraph : normalized.split(QLatin1Char('\n'))) {
            if (format & Draw::DT_WORDBREAK)
                breakParagraph(paragraph, metrics, rect->width(), lines);
            else
                lines.push_back(paragraph);
        }
    }
    int widest = 0;
    std::vector<int> widths;
    for (QString &line : lines) {
        if (format & Draw::DT_EXPANDTABS)
            line = expandTabs(line, metrics, tm.aveCharWidth);
        widths.push_back(advanceWithoutTrailingBlanks(metrics, line));
        widest = qMax(widest, widths.back());
    }
    // Three lines of height 16 with external leading 2 make a total of 54.
    const int lineHeight
        = tm.height + (format & Draw::DT_EXTERNALLEADING ? tm.externalLeading : 0);
    const int total = lineHeight * int(lines.size());

    // The top-left corner stays put. For word breaking the caller must set the width beforehand,
    // as the lines above were broken to it.
    if (format & Draw::DT_CALCRECT) {
        rect->setWidth(widest);
        rect->setHeight(total);
        return total;
    }
    int top = rect->top();
    // Vertical alignment applies to single lines only. In a rectangle from 100 with height 40, a
    // line of 16 starts at 112 centred and at 124 at the bottom.
    if (format & Draw::DT_SINGLELINE) {
        if (format & Draw::DT_VCENTER)
            top += (rect->height() - total) / 2;
        else if (format & Draw::DT_BOTTOM)
            top = rect->bottom() + 1 - total;
    }
    QPainter *painter = devicePainter(m_bitmap, nullptr, QPainter::CompositionMode_SourceOver);
    if (!painter)
        return total;
    // Lifts the limit of the rectangle only; the context's own clip still holds.
    if (format & Draw::DT_NOCLIP) {
        if (m_clipped)
            painter->setClipRegion(m_clip);
    } else {
        painter->setClipRegion(deviceClip(*rect));
    }
    painter->setFont(font->QtFont());
    for (size_t i = 0; i < lines.size(); ++i) {
        int x = rect->left();
        if (format & Draw::DT_CENTER)
            x += (rect->width() - widths[i]) / 2;
        else if (format & Draw::DT_RIGHT)
            x = rect->right() + 1 - widths[i];
        const QPoint at = QPoint(x, top + lineHeight * int(i)) + m_origin;
        // The background spans the font height and the width without trailing blanks, so external
        // leading between lines stays unpainted.
        if (m_bkMode == Draw::OPAQUE)
            painter->fillRect(QRect(at, QSize(widths[i], tm.height)), QColor::fromRgba(m_bkColor));
        painter->setPen(QColor::fromRgba(m_textColor));
        painter->drawText(QPoint(at.x(), at.y() + tm.ascent), lines[i]);
    }
    return total;
}
