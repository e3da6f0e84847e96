#pragma once

#include "controls/KxControlsGlobal.h"

#include <QSize>

class QPainter;
class QPixmap;

// Draws `picture` over a box of `size` at the origin as a nine-part frame cut by the four slice
// widths: the corners keep their size, the edges stretch along their length and the centre both
// ways. Parts that do not fit (a box or picture smaller than its slices) are left out.
KXCONTROLS_EXPORT void kxDrawNineSlice(QPainter &painter, const QPixmap &picture, QSize size,
    int left, int top, int right, int bottom);
