#pragma once

#include "controls/KxControlsGlobal.h"

#include <QRect>

class QPainter;
class QPixmap;

namespace KxControls {

// Draws `picture` over `area` in nine slices cut `left`, `top`, `right` and `bottom` pixels in
// from its edges: the corners keep their size, the edges stretch along, the centre both ways.
// A slice that does not fit the area or the picture is left out.
KXCONTROLS_EXPORT void drawNineSlices(QPainter &painter, const QRect &area, const QPixmap &picture,
    int left, int top, int right, int bottom);

} // namespace KxControls
