#pragma once

#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/IxSkinPanel.h"

// The container of the markup's "Canvas" and "Panel": groups controls, paints an optional
// background behind them, and scrolls them on both axes by the wheel, by pages or to an offset,
// moving them in short steps. It may hold a handler of its own, which the controls below it
// then report to. UI thread.
class CxSkinPanel : public CxSkinCtrl, public virtual IxSkinPanel
{
public:
    CxSkinPanel() = default;
    ~CxSkinPanel() override = default;

    int SetBackgroundImage(CDrawImage *image) override;
    int SetScrollRange(int value, bool vertical) override;
    int GetScrollRange(bool vertical) override { return vertical ? m_rangeY : m_rangeX; }
    int ScrollTo(int offset, bool vertical, bool animate) override;
    int GetScrollPos(bool vertical) override { return vertical ? m_targetY : m_targetX; }
    int SetPageSize(int value, bool vertical) override;
    int GetPageSize(bool vertical) override { return vertical ? m_pageY : m_pageX; }
    int PageForward(bool vertical) override;
    int PageBack(bool vertical) override;
    int SetAnimateStyle(int style) override { return m_animateStyle = style; }
    int GetAnimateStyle() override { return m_animateStyle; }

    // The target offset of the axis moved by delta within 0..range; whether an offset changed.
    // Nothing without a range on that axis.
    bool ScrollBy(bool vertical, int delta);
    // Moves the children from the current to the target offset in steps, then repaints.
    void AnimateScroll(int steps);
    // The offset the children stand at now.
    int GetCurrentOffset(bool vertical) const { return vertical ? m_currentY : m_currentX; }
    CDrawImage *GetBackgroundImage() const { return m_backgroundImage; }

    int SaveBackground(CDrawDC *dc) override;
    void Draw(CDrawDC *dc, const SkinRect *clip) override;
    // Routed to the children only: a panel takes neither the focus nor the capture.
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    bool OnMouseWheel(UINT flags, short delta, int x, int y) override;
    bool IsContainer() override { return true; }
    int CreateObject() override;

protected:
    // Each step moved by the children and repainted.
    virtual void moveChildren(int dx, int dy);

private:
    bool pageBy(bool vertical, int delta);

    CDrawImage *m_backgroundImage = nullptr;
    int m_currentX = 0;
    int m_currentY = 0;
    int m_targetX = 0;
    int m_targetY = 0;
    int m_rangeX = 0;
    int m_rangeY = 0;
    int m_pageX = 0;
    int m_pageY = 0;
    int m_animateStyle = 0;
};
