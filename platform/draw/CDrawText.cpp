/*
 * Turns a string into positioned lines and a bounding box. Lay breaks the text into lines, cuts
 * them to the rectangle's height, then shortens and aligns each one. Measuring goes through the
 * one-pixel picture from Device, so widths do not depend on a screen. Nothing is drawn here:
 * callers take the lines with their baselines, as CDrawPath::AddString does.
 */
#include "platform/draw/CDrawText.h"

#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawStringFormat.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

namespace {

// The fraction of the free space that goes before the text; an unknown value counts as near.
double share(Draw::StringAlignment alignment)
{
    switch (alignment) {
    case Draw::AlignCenter:
        return 0.5;
    case Draw::AlignFar:
        return 1.0;
    case Draw::AlignNear:
    default:
        return 0.0;
    }
}

QString withoutTrailingSpaces(const QString &text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

// Created on the first call and shared by later ones; callers must not delete it.
QPaintDevice *CDrawText::Device()
{
    static QImage device = CDrawImage::MakePixels(1, 1);
    return &device;
}

// Without a format the flags count as 0, so any rectangle with an area clips.
bool CDrawText::Clips(const QRectF &rect, const CDrawStringFormat *format)
{
    const int flags = format ? format->GetFlags() : 0;
    return !(flags & Draw::StringNoClip) && rect.width() > 0 && rect.height() > 0;
}

CDrawText::Layout CDrawText::Lay(const QString &text, const QFont &font, double emPixels,
    const QRectF &rect, const CDrawStringFormat *format)
{
    Layout layout;
    if (text.isEmpty())
        return layout;
    const CDrawStringFormat plain;
    const CDrawStringFormat &f = format ? *format : plain;
    const QFontMetricsF metrics(font, Device());
    // An em of 12 pixels keeps 2 free on each side, so a width of 100 leaves 96 in avail.
    const double pad = f.IsTypographic() ? 0.0 : emPixels / 6.0;
    const double lineHeight = metrics.lineSpacing();
    const double width = qMax(0.0, rect.width());
    const double height = qMax(0.0, rect.height());
    const double avail = width > 0 ? qMax(0.0, width - 2 * pad) : 0.0;
    // avail is 0 without a width limit and also when the padding uses up the width; neither case
    // wraps.
    const bool wrap = !(f.GetFlags() & Draw::StringNoWrap) && avail > 0;
    const bool trailing = f.GetFlags() & Draw::StringMeasureTrailingSpaces;

    QString normalized = text;
    // The pair has to go first: replacing single '\r' characters earlier would turn each "\r\n"
    // into two line breaks.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::vector<QString> lines;
    for (const QString &paragraph : normalized.split(QLatin1Char('\n'))) {
        // A blank paragraph is kept as an empty line, so it still takes up its height.
        if (!wrap || paragraph.isEmpty()) {
            lines.push_back(paragraph);
            continue;
        }
        QTextLayout breaker(paragraph, font, Device());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        breaker.setTextOption(option);
        breaker.beginLayout();
        for (QTextLine line = breaker.createLine(); line.isValid(); line = breaker.createLine()) {
            line.setLineWidth(avail);
            lines.push_back(paragraph.mid(line.textStart(), line.textLength()));
        }
        breaker.endLayout();
    }

    // Lines below the rectangle are dropped; with an ellipsis the last one shown says so.
    size_t shown = lines.size();
    if (height > 0) {
        // Rounding up keeps a partly visible line: height 50 with a spacing of 20 allows 3 lines.
        // At least one line stays, however low the rectangle.
        shown = qMax<size_t>(1, size_t(std::ceil(height / lineHeight)));
        shown = qMin(shown, lines.size());
    }
    const bool ellipsis = f.GetTrimming() == Draw::TrimmingEllipsisCharacter
        || f.GetTrimming() == Draw::TrimmingEllipsisWord
        || f.GetTrimming() == Draw::TrimmingEllipsisPath;
    const Qt::TextElideMode elide
        = f.GetTrimming() == Draw::TrimmingEllipsisPath ? Qt::ElideMiddle : Qt::ElideRight;
    if (shown < lines.size() && ellipsis) {
        // The dropped lines are joined to the last shown one and an ellipsis is appended before
        // cutting to the width. With no usable width, 1e9 leaves the joined text whole.
        QString rest = lines[shown - 1];
        for (size_t i = shown; i < lines.size(); ++i)
            rest += lines[i];
        lines[shown - 1] = metrics.elidedText(rest + QChar(0x2026), elide, avail > 0 ? avail : 1e9);
    }
    lines.resize(shown);

    const double total = lineHeight * double(lines.size());
    // With height 100 and total 40, centring starts the block 30 below the rectangle's top.
    // Without a height the block is set against the point itself: centring moves it up by 20, far
    // by 40.
    const double top = rect.top()
        + (height > 0 ? (height - total) * share(f.GetLineAlignment())
                      : -total * share(f.GetLineAlignment()));
    double left = 0;
    double right = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Measured once: shaping the same line again is the costly part of a row of text.
        const QString trimmed = withoutTrailingSpaces(line);
        double w = metrics.horizontalAdvance(trimmed);
        // The width without trailing spaces is compared, so spaces at the end alone do not cause
        // shortening here.
        if (ellipsis && avail > 0 && w > avail) {
            line = metrics.elidedText(trimmed, elide, avail);
            w = metrics.horizontalAdvance(trailing ? line : withoutTrailingSpaces(line));
        } else if (trailing && trimmed.size() != line.size()) {
            w = metrics.horizontalAdvance(line);
        }
        const double x = width > 0 ? rect.left() + pad + (avail - w) * share(f.GetAlignment())
                                   : rect.left() + pad - (w + 2 * pad) * share(f.GetAlignment());
        // The first line replaces the zero start values, which need not lie within the text; later
        // lines only widen the box.
        if (i == 0 || x - pad < left)
            left = x - pad;
        if (i == 0 || x + w + pad > right)
            right = x + w + pad;
        layout.lines.push_back(
            { line, QPointF(x, top + lineHeight * double(i) + metrics.ascent()) });
    }
    layout.bounds = QRectF(left, top, right - left, total);
    return layout;
}
