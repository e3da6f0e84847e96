/*
 * Works out nine pairs of target and source rectangles from the four border widths, then draws
 * each usable pair from the same pixmap.
 */
#include "controls/KxNineSlice.h"

#include <QPainter>
#include <QPixmap>

namespace KxControls {

void drawNineSlices(QPainter &painter, const QRect &area, const QPixmap &picture, int left, int top,
    int right, int bottom)
{
    const int pw = picture.width();
    const int ph = picture.height();
    const int w = area.width();
    const int h = area.height();
    const int l = left;
    const int t = top;
    const int r = right;
    const int b = bottom;
    // Targets are relative to the area's corner. With borders of 10, a picture 30 wide and an area
    // 100 wide, the middle column stretches 10 source pixels over 80.
    const struct
    {
        QRect target;
        QRect source;
    } slices[] = {
        { { 0, 0, l, t }, { 0, 0, l, t } },
        { { l, 0, w - r - l, t }, { l, 0, pw - r - l, t } },
        { { w - r, 0, r, t }, { pw - r, 0, r, t } },
        { { 0, t, l, h - b - t }, { 0, t, l, ph - b - t } },
        { { l, t, w - r - l, h - b - t }, { l, t, pw - r - l, ph - b - t } },
        { { w - r, t, r, h - b - t }, { pw - r, t, r, ph - b - t } },
        { { 0, h - b, l, b }, { 0, ph - b, l, b } },
        { { l, h - b, w - r - l, b }, { l, ph - b, pw - r - l, b } },
        { { w - r, h - b, r, b }, { pw - r, ph - b, r, b } },
    };
    // An area 15 wide with borders of 10 gives the middle column a width of -5, which counts as
    // empty and is skipped.
    for (const auto &slice : slices)
        if (!slice.target.isEmpty() && !slice.source.isEmpty())
            painter.drawPixmap(slice.target.translated(area.topLeft()), picture, slice.source);
}

} // namespace KxControls
