#pragma once

#include "updater/skin/CxSkinThumbCtrl.h"

#include <memory>
#include <vector>

class CDrawImage;
class CIntelliTip2;
class IxSkinSliderListener;

// The slider's and the progress bar's operations; values are in scaled units unless said.
class IxSkinSlider : public virtual IxSkinCtrl
{
public:
    virtual void SetOrientation(int horizontal) = 0;
    virtual void SetType(int kind) = 0;
    virtual void SetBarImage(const QString &path) = 0;
    virtual void SetBarColorImage(const QString &path) = 0;
    virtual void SetBarDisableImage(const QString &path) = 0;
    virtual void SetThumbImage(const QString &path) = 0;
    virtual void SetThumbMouseOverImage(const QString &path) = 0;
    virtual void SetThumbMouseDownImage(const QString &path) = 0;
    virtual void SetThumbDisableImage(const QString &path) = 0;
    virtual bool IsEnabled() = 0;
    virtual void Enable(bool enable) = 0;
    // Throws unless minimum < maximum.
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual void SetMaximum(int value) = 0;
    virtual void SetMinimum(int value) = 0;
    // In reported units: multiplied by the value factor first.
    virtual bool SetPos(float value, bool redraw) = 0;
    virtual int GetMaximum() = 0;
    virtual int GetMinimum() = 0;
    virtual float GetPos() = 0;
    virtual int GetSmallChange() = 0;
    virtual void SetSmallChange(int value) = 0;
    virtual void SetTicks(const std::vector<int> &ticks) = 0;
    virtual void ShowTooltip(bool show) = 0;
    virtual void SetThumbOffsetX(int value) = 0;
    virtual void SetThumbOffsetY(int value) = 0;
};

// The skinned value control: a slider whose thumb is dragged or paged along a bar (holding the
// button pages on, first after the keyboard delay, then every 100 ms), or a progress bar that
// only shows the bar and its fill. Reports changes to its listener and may show its value in a
// tip. With minimum equal to maximum the thumb stays at the start and nothing steps. UI thread.
class CxSkinSlider : public CxSkinThumbCtrl, public virtual IxSkinSlider
{
public:
    CxSkinSlider();
    ~CxSkinSlider() override;

    void SetOrientation(int horizontal) override { m_orientation = horizontal; }
    void SetType(int kind) override;
    void SetBarImage(const QString &path) override { setSkinImage(m_bar, path); }
    void SetBarColorImage(const QString &path) override { setSkinImage(m_fill, path); }
    void SetBarDisableImage(const QString &path) override { setSkinImage(m_barDisabled, path); }
    void SetBarColorDisableImage(const QString &path) { setSkinImage(m_fillDisabled, path); }
    void SetThumbImage(const QString &path) override { setSkinImage(m_thumb, path); }
    void SetThumbMouseOverImage(const QString &path) override { setSkinImage(m_thumbOver, path); }
    void SetThumbMouseDownImage(const QString &path) override { setSkinImage(m_thumbDown, path); }
    void SetThumbDisableImage(const QString &path) override { setSkinImage(m_thumbDisabled, path); }
    bool IsEnabled() override { return CLayerWnd::IsEnabled(true); }
    void Enable(bool enable) override;
    void SetRange(int minimum, int maximum) override;
    void SetMaximum(int value) override { m_maximum = value; }
    void SetMinimum(int value) override { m_minimum = value; }
    bool SetPos(float value, bool redraw) override;
    int GetMaximum() override { return m_maximum; }
    int GetMinimum() override { return m_minimum; }
    float GetPos() override { return m_position; }
    int GetSmallChange() override { return m_smallChange; }
    void SetSmallChange(int value) override { m_smallChange = value; }
    void SetTicks(const std::vector<int> &ticks) override;
    void ShowTooltip(bool show) override;
    void SetThumbOffsetX(int value) override { m_thumbOffsetX = value; }
    void SetThumbOffsetY(int value) override { m_thumbOffsetY = value; }

    void SetListener(IxSkinSliderListener *listener) { m_listener = listener; }
    // Scaled units per reported unit: 1, or a power of ten with that many tip decimals.
    void SetValueDecimals(unsigned factor);
    unsigned GetValueFactor() const { return m_factor; }
    // The stored position as written in markup (no scaling, no redraw).
    void SetInitialPos(float value) { m_position = value; }
    QString FormatValueTip() const;
    bool StepValue(bool increase);
    void SetMap();
    bool ApplyPos(float value, bool redraw);
    SkinRect GetThumbRect() const { return m_thumbRect; }
    SkinRect GetTrackRect() const { return m_trackRect; }
    SkinRect GetBarRect() const { return m_barRect; }
    int GetThumbState() const { return m_thumbState; }
    int GetRepeatStage() const { return m_repeat.stage(); }
    bool IsDragging() const { return m_dragging != 0; }
    CIntelliTip2 *GetValueTip() const { return m_tip; }
    // The bar picture's width, 0 without one (the list control's track column).
    int GetBarWidth() const;

    int CreateObject() override;
    void DestroyChildren() override;
    void Draw(CDrawDC *dc, const SkinRect *clip) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    int OnMouseLeave(int x, int y) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    LRESULT OnPostedMessage(UINT message, LPARAM lParam, int reserved) override;

private:
    void setSkinImage(CDrawImage *&holder, const QString &path);
    int range() const { return m_maximum - m_minimum; }
    bool allows(float value);
    void notify(float value, int final);
    bool snapDragValue(float candidate);
    void dragTo(int x, int y);
    void stepTowardPoint(int x, int y) override;
    void repeatTick() override;
    void showValueTip();
    void hideValueTip();
    void drawFill(CDrawGraphics *graphics);
    bool onTick(float value) const;
    int thumbWidth() const { return m_thumbRect.Width(); }
    int thumbHeight() const { return m_thumbRect.Height(); }

    int m_kind = 0;
    float m_position = -10000.0f;
    int m_maximum = 100;
    int m_minimum = 0;
    int m_smallChange = 0;
    CIntelliTip2 *m_tip = nullptr;
    int m_tipOn = 0;
    int m_positioned = 0;
    SkinRect m_barRect;
    int m_thumbOffsetX = 0;
    int m_thumbOffsetY = 0;
    CDrawImage *m_bar = nullptr;
    CDrawImage *m_barDisabled = nullptr;
    CDrawImage *m_fill = nullptr;
    CDrawImage *m_fillDisabled = nullptr;
    CDrawImage *m_thumb = nullptr;
    CDrawImage *m_thumbOver = nullptr;
    CDrawImage *m_thumbDown = nullptr;
    CDrawImage *m_thumbDisabled = nullptr;
    int m_lastTipX = -1;
    int m_lastTipY = -1;
    // Showing the tip may make the dialog report the pointer gone (its window comes up under
    // it): a hide asked for meanwhile waits until the show returned.
    bool m_tipShowing = false;
    bool m_tipHideWaiting = false;
    IxSkinSliderListener *m_listener = nullptr;
    std::vector<int> m_ticks;
    unsigned m_factor = 1;
    QString m_decimalFormat;
    int m_direction = 1;
};
