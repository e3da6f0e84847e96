#pragma once

#include "platform/draw/DrawTypes.h"
#include "updater/skin/SkinRect.h"

#include <QPoint>
#include <QString>

// The readers of markup values: colours, points, rectangles and texts without tags.

// "#AARRGGBB", "#RRGGBB" (opaque) or a colour name of the table (case-sensitive); white for
// an empty text and anything else.
Draw::Argb ParseColor(const QString &text);
// "x,y"; a text without a comma gives (0, the whole text).
QPoint ParsePoint(const QString &text);
// Up to four comma-separated integers: each piece before a comma fills the next of left, top
// and right, what remains after the last comma the bottom; a single number n gives (0,0,0,n).
SkinRect ParseRect(const QString &text);
// Removes every span from a '<' through the next '>' after it.
QString StripTags(const QString &text);
