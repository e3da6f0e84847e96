#pragma once

#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/SkinRepeatTimer.h"

// What the slider and the scroll bar share about their thumb: its rectangle on the track, the
// press that drags it or pages beside it with the press-and-hold repeat, and its hover state
// (0 normal, 1 hover, 2 pressed).
class CxSkinThumbCtrl : public CxSkinCtrl
{
protected:
    // The repeat's tick, on the UI thread, and one paging step towards the point.
    virtual void repeatTick() = 0;
    virtual void stepTowardPoint(int x, int y) = 0;

    // The thumb rectangle cut along the orientation to the bounds grown by `grow` pixels at
    // both ends: where a press takes the thumb (grow 5) or the pointer hovers it (grow 0).
    SkinRect thumbAlong(const SkinRect &bounds, int grow) const;
    // Minus half a value unit in pixels along the orientation, from the track and the range.
    void setDragOffsets(int range);
    // The thumb's hover state from the pointer, redrawn when it changed.
    void trackThumbHover(const SkinRect &bounds, int x, int y);
    // A press on the thumb: it is dragged from here and looks pressed.
    void pressThumb();
    // A press beside the thumb: one step towards the point now, more while the button stays.
    void startPaging(int x, int y);
    // The thumb back to its normal look, redrawn when it was not.
    void resetThumbState();
    // The button is up: the repeat stops and the thumb looks normal.
    void endThumbPress();
    // The pointer left: no repeat, no drag, the arrow cursor, the normal thumb, no hover.
    void leaveThumb();

    int m_orientation = 1;
    int m_dragging = 0;
    int m_dragOffsetX = 0;
    int m_dragOffsetY = 0;
    SkinRect m_thumbRect;
    SkinRect m_trackRect;
    int m_thumbVisible = 1;
    int m_thumbActive = 1;
    int m_thumbState = 0;
    // Where the pointer pages towards (and, for the scroll bar, where a drag began).
    int m_repeatX = 0;
    int m_repeatY = 0;
    SkinRepeatTimer m_repeat { [this] { repeatTick(); } };
    // The left button is down on the control (the repeat tick's question).
    bool m_buttonDown = false;
};
