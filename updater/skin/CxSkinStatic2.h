#pragma once

#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/IxSkinStatic.h"

#include <QPoint>

#include <memory>
#include <vector>

class CDrawImage;

// The skin's label and picture: a still image, an animated GIF or a text, optionally lit, with
// border lines, sized to its content when the markup gives no size. A GIF's frames advance on a
// timer of the UI thread, each after its own delay, between StartAnimation and StopAnimation.
// An optional selection mode lets the mouse span a rectangle over it. UI thread.
class CxSkinStatic2 : public CxSkinCtrl, public virtual IxSkinStatic
{
public:
    CxSkinStatic2();
    ~CxSkinStatic2() override;

    int SetImage(const QString &path, bool release) override;
    int SetFormatFlags(int flags) override;
    void SetBorderLineColor(Draw::Argb colour) { m_borderColour = colour; }
    // Four integers separated by commas; any other count changes nothing.
    void SetBorderLine(const QString &text);
    int DrawSnapshot(CDrawDC *dc);
    void SetMouseMove(bool on) { m_mouseMove = on; }
    void StartAnimation();
    // Immediate: no frame advances after it returns.
    void StopAnimation();

    void SetWidth(int value) override;
    void SetHeight(int value) override;
    void SetText(const QString &text) override;

    void Draw(CDrawDC *dc, const SkinRect *clip) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    int OnMouseLeave(int x, int y) override;
    bool HitTest(int x, int y, int flag) override;
    void CloneTo(CxSkinCtrl *other) override;
    virtual CxSkinStatic2 *Clone();
    int CreateObject() override;

    bool IsGif() const { return m_isGif != 0; }
    bool IsAnimating() const;
    // The frame shown now (the GIF's active frame), 0 without a GIF.
    int GetShownFrame() const;
    CDrawImage *GetStillImage() const { return m_still; }
    QSize GetTextExtent() const { return QSize(m_extentWidth, m_extentHeight); }
    bool IsSizeFixed() const { return m_sizeFixed != 0; }
    SkinRect GetSelection() const { return m_selection; }
    bool IsSelectionShown() const { return m_selectionShown; }

private:
    struct Animation
    {
        int frameCount = 0;
        int current = 0;
        bool running = false;
        std::vector<qint32> delays;
        UINT timer = 0;
    };

    void releasePicture(bool release);
    // Shows the current frame, moves on, and waits the shown frame's delay.
    void animationStep();
    QSize measureCapped();
    void updateSelection(int x, int y);

    CDrawImage *m_still = nullptr;
    int m_isGif = 0;
    CDrawImage *m_animated = nullptr;
    std::unique_ptr<Animation> m_animation;
    Draw::Argb m_borderColour = 0xFFFFFFFF;
    QString m_borderText;
    int m_borderLeft = 0;
    int m_borderTop = 0;
    int m_borderRight = 0;
    int m_borderBottom = 0;
    int m_sizeFixed = 0;
    bool m_mouseMove = false;
    bool m_unnamed = false;
    bool m_dragging = false;
    bool m_selectionShown = false;
    SkinRect m_selection;
    QPoint m_anchor;
    int m_extentWidth = 0;
    int m_extentHeight = 0;
};
