#pragma once

#include <QString>

class CDrawGraphics;
class CDrawImage;
class CxSkinCtrl;
class CxSkinRepeatButton;
class CxSkinScrollbar;
class IxSkinButtonListener;
class IxSkinScrollbarListener;

// The background picture of the list controls in three columns and two bands: a fixed
// 15-pixel left column, a right column rightWidth wide taken from the picture's right edge and
// the middle stretched; the upper band stretched over height - bottom rows from sourceHeight
// rows of the picture, then (bottom > 0) the picture's last bottom rows unstretched below.
void DrawListBackground(CDrawGraphics *graphics, CDrawImage *image, int width, int height,
    int rightWidth, int bottom, int sourceHeight);

// Creates a list's vertical scroll bar in the column width pixels wide at its right edge, between
// its two repeat buttons ("Button_Scroll_Up" 1000, "Button_Scroll_Down" 1001, not yet placed),
// all three reporting to the list and hidden until the list fills them.
void CreateListScrollParts(CxSkinCtrl *list, CxSkinScrollbar *bar, CxSkinRepeatButton *up,
    CxSkinRepeatButton *down, int width, IxSkinScrollbarListener *barListener,
    IxSkinButtonListener *buttonListener);

// A picture from the image cache; throws CxSkinControlsException with the message (its %s the
// path) when it does not load.
CDrawImage *LoadListPicture(const QString &path, const char *message);
// A repeat button's picture of a state: 0 normal, 1 mouse over, 2 pressed, 3 disabled; other
// states do nothing.
void SetListButtonPicture(CxSkinRepeatButton *button, const QString &path, int state);
// A slider's or scroll bar's thumb picture of a state: 0 normal, 1 mouse over, 2 pressed.
template <class Thumbed> void SetListThumbPicture(Thumbed *target, const QString &path, int state)
{
    if (state == 0)
        target->SetThumbImage(path);
    else if (state == 1)
        target->SetThumbMouseOverImage(path);
    else if (state == 2)
        target->SetThumbMouseDownImage(path);
}
