#pragma once

#include "updater/skin/IxSkinCtrl.h"

class CDrawImage;

// The container control's scrolling; vertical non-zero selects the y axis. Neither the page
// operations nor ScrollTo tell the handler: only the wheel does.
class IxSkinPanel : public virtual IxSkinCtrl
{
public:
    // The background image (the image cache keeps it); 1.
    virtual int SetBackgroundImage(CDrawImage *image) = 0;
    // The largest offset of the axis, below 0 taken as 0; the stored value.
    virtual int SetScrollRange(int value, bool vertical) = 0;
    virtual int GetScrollRange(bool vertical) = 0;
    // Heads for the offset as given (no clamping), in 20 steps when animate is set.
    virtual int ScrollTo(int offset, bool vertical, bool animate) = 0;
    virtual int GetScrollPos(bool vertical) = 0;
    // One wheel notch and one page; a negative value is ignored.
    virtual int SetPageSize(int value, bool vertical) = 0;
    virtual int GetPageSize(bool vertical) = 0;
    // 1 when the offset changed.
    virtual int PageForward(bool vertical) = 0;
    virtual int PageBack(bool vertical) = 0;
    // 0 none, 1 two-dimensional, 2 three-dimensional; stored only.
    virtual int SetAnimateStyle(int style) = 0;
    virtual int GetAnimateStyle() = 0;
};
