/*
 * Declares a bar whose state is an integer position and three rectangles derived from it:
 * background, track and thumb. The setters for images, insets and orientation only fill fields;
 * LayOut turns these into rectangles and ApplyPos places the thumb, in the order CreateObject runs
 * them. User input asks the listener first and reports afterwards, whereas SetPos does neither.
 * Presses, hovering and the repeat timer are shared with the base class for thumb controls, which
 * calls back through stepTowardPoint and repeatTick.
 */
#pragma once

#include "updater/skin/CxSkinThumbCtrl.h"

class CDrawImage;
class IxSkinScrollbarListener;

// The scroll bar's operations; positions are integers from the minimum (top or left) to the
// maximum.
class IxSkinScrollbar : public virtual IxSkinCtrl
{
public:
    // 1 is horizontal and 0 vertical; for other values LayOut and ApplyPos compute no rectangles.
    virtual void SetOrientation(int horizontal) = 0;
    // As with the other image setters, an empty path changes nothing and a failed load throws.
    virtual void SetBackgroundImage(const QString &path) = 0;
    virtual void SetBackgroundDisableImage(const QString &path) = 0;
    virtual void SetThumbImage(const QString &path) = 0;
    virtual void SetThumbMouseOverImage(const QString &path) = 0;
    virtual void SetThumbMouseDownImage(const QString &path) = 0;
    virtual void SetThumbDisableImage(const QString &path) = 0;
    virtual bool IsEnabled() = 0;
    virtual void Enable(bool enable) = 0;
    // Throws unless minimum < maximum.
    virtual void SetRange(int minimum, int maximum) = 0;
    // Stores the value only; unlike SetRange it neither checks the order of the limits nor
    // computes the thumb's length.
    virtual void SetMaximum(int value) = 0;
    virtual void SetMinimum(int value) = 0;
    // Clamps to the range. Returns false when the value is already shown or a drag is under way.
    virtual bool SetPos(int value, bool redraw) = 0;
    virtual int GetMaximum() = 0;
    virtual int GetMinimum() = 0;
    virtual int GetPos() = 0;
    virtual void SetHoverTracking(bool on) = 0;
    // Pixels kept free before the track; they take effect at the next LayOut.
    virtual void SetStartInset(int pixels) = 0;
    virtual void SetEndInset(int pixels) = 0;

protected:
    // Protected, so a bar cannot be deleted through this interface.
    ~IxSkinScrollbar() = default;
};

// The skinned scroll bar of the list controls: a background with a thumb in three slices that
// is dragged, paged with auto-repeat by holding the button beside it (first after the keyboard
// delay, then every 100 ms), stepped by the arrow keys and moved by the wheel wherever the
// pointer is. The thumb shrinks as the range grows. A zero-length track or an empty range
// moves nothing. UI thread.
class CxSkinScrollbar : public CxSkinThumbCtrl, public virtual IxSkinScrollbar
{
public:
    CxSkinScrollbar() = default;
    ~CxSkinScrollbar() override;

    void SetOrientation(int horizontal) override { m_orientation = horizontal; }
    void SetBackgroundImage(const QString &path) override { setSkinImage(m_background, path); }
    void SetBackgroundDisableImage(const QString &path) override
    {
        setSkinImage(m_backgroundDisabled, path);
    }
    void SetThumbImage(const QString &path) override { setSkinImage(m_thumb, path); }
    void SetThumbMouseOverImage(const QString &path) override { setSkinImage(m_thumbOver, path); }
    void SetThumbMouseDownImage(const QString &path) override { setSkinImage(m_thumbDown, path); }
    void SetThumbDisableImage(const QString &path) override { setSkinImage(m_thumbDisabled, path); }
    bool IsEnabled() override { return CLayerWnd::IsEnabled(true); }
    void Enable(bool enable) override;
    void SetRange(int minimum, int maximum) override;
    void SetMaximum(int value) override { m_maximum = value; }
    void SetMinimum(int value) override { m_minimum = value; }
    bool SetPos(int value, bool redraw) override { return ApplyPos(value, redraw); }
    int GetMaximum() override { return m_maximum; }
    int GetMinimum() override { return m_minimum; }
    int GetPos() override { return m_position; }
    void SetHoverTracking(bool on) override { m_hoverTracking = on ? 1 : 0; }
    void SetStartInset(int pixels) override { m_startInset = pixels; }
    void SetEndInset(int pixels) override { m_endInset = pixels; }

    // Holds until CreateObject, which looks up the handler and overwrites it.
    void SetListener(IxSkinScrollbarListener *listener) { m_listener = listener; }
    // Affects painting only; presses and keys depend on SetThumbActive.
    void SetThumbVisible(bool on) { m_thumbVisible = on ? 1 : 0; }
    // When off, presses and keys are ignored, while the wheel and SetPos still move the bar.
    void SetThumbActive(bool on) { m_thumbActive = on ? 1 : 0; }
    // When off, wheel messages go on to the base class.
    void SetWheelActive(bool on) { m_wheelActive = on ? 1 : 0; }
    bool ApplyPos(int value, bool redraw);
    bool StepValue(bool towardsMinimum);
    void LayOut(bool withBackground);
    SkinRect GetThumbRect() const { return m_thumbRect; }
    SkinRect GetTrackRect() const { return m_trackRect; }
    SkinRect GetBackgroundRect() const { return m_backgroundRect; }
    int GetThumbLength() const { return m_thumbLength; }
    int GetThumbState() const { return m_thumbState; }
    int GetRepeatStage() const { return m_repeat.stage(); }
    bool IsDragging() const { return m_dragging != 0; }
    QPoint GetLastHoverPoint() const { return QPoint(m_hoverX, m_hoverY); }

    int CreateObject() override;
    void DestroyChildren() override { }
    void Draw(CDrawDC *dc, const SkinRect *clip) override;
    void MoveWindow(const SkinRect &rect, bool redraw) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    // Windows can report the second of two quick presses as a double click; without this, fast
    // clicking beside the thumb would lose every other step.
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    int OnMouseLeave(int x, int y) override;
    bool OnMouseWheel(UINT flags, short delta, int x, int y) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    LRESULT OnPostedMessage(UINT message, LPARAM lParam, int reserved) override;

private:
    // The direction of the paging under way, fixed at its first step and undecided again once
    // paging ends.
    enum Direction { Undecided, TowardsMinimum, TowardsMaximum };

    void setSkinImage(CDrawImage *&holder, const QString &path);
    // Can be 0, so it is checked before each division by it.
    int range() const { return m_maximum - m_minimum; }
    bool allows(int value);
    void notify();
    void dragTo(int x, int y);
    void stepTowardPoint(int x, int y) override;
    void repeatTick() override;
    int thumbWidth() const { return m_thumbRect.Width(); }
    int thumbHeight() const { return m_thumbRect.Height(); }

    int m_position = 0;
    int m_maximum = 0;
    int m_minimum = 0;
    // The values moved by one wheel message, key press or paging step.
    int m_smallChange = 1;
    int m_hoverTracking = 0;
    // 0 from LayOut until ApplyPos has placed the thumb; meanwhile ApplyPos accepts an unchanged
    // value too.
    int m_positioned = 0;
    SkinRect m_backgroundRect;
    int m_startInset = 1;
    int m_endInset = 1;
    // The six images are released in the destructor. Only the normal background and thumb
    // determine the layout; the others are drawn in their place.
    CDrawImage *m_background = nullptr;
    CDrawImage *m_backgroundDisabled = nullptr;
    CDrawImage *m_thumb = nullptr;
    CDrawImage *m_thumbOver = nullptr;
    CDrawImage *m_thumbDown = nullptr;
    CDrawImage *m_thumbDisabled = nullptr;
    int m_wheelActive = 1;
    int m_hoverX = -1;
    int m_hoverY = -1;
    // The thumb's centre when it was pressed, from which a drag measures.
    int m_pressCentreX = 0;
    int m_pressCentreY = 0;
    IxSkinScrollbarListener *m_listener = nullptr;
    Direction m_direction = Undecided;
    // The lower limit SetRange applies; LayOut still cuts the thumb to the control's own length.
    int m_minimumThumbLength = 15;
    // Taken from the thumb image in CreateObject, later computed by SetRange.
    int m_thumbLength = 0;
};
