#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class CDrawFont;
class CDrawStringFormat;
class QFont;
class QPaintDevice;

// Lays out a text in a rectangle as a string format asks: lines broken at '\n' and, unless the
// format says no wrap, at word boundaries within the width; trimmed with an ellipsis where the
// format says so; aligned horizontally and vertically. A width or height of 0 means no limit
// in that direction (the rectangle's corner is then the point the text is aligned to).
class CDrawText
{
public:
    struct Line
    {
        QString text;
        QPointF baseline; // where the line's first glyph sits on its baseline
    };
    struct Layout
    {
        std::vector<Line> lines;
        QRectF bounds; // the lines' box with the format's padding; empty for an empty text
    };

    static Layout Lay(const QString &text, const QFont &font, double emPixels, const QRectF &rect,
        const CDrawStringFormat *format);
    // Whether drawing into the rectangle clips the text to it.
    static bool Clips(const QRectF &rect, const CDrawStringFormat *format);

    // A picture of 96 dots per inch that fonts are resolved and measured against.
    static QPaintDevice *Device();
};
