#pragma once

#include "platform/window/CDialog.h"
#include "updater/skin/CLayerDialog.h"
#include "updater/skin/CxSkinObject.h"
#include "updater/skin/IxSkinDialog.h"

#include <memory>

class CDrawPath;
class CxSkinToolTip;

// The one real window behind a skinned window: a dialog whose client area is a layer tree drawn
// into a back buffer and shown as a layered window. It turns window messages into layer events
// (mouse dispatch, hover, capture, focus, keys), filters keys before the dialog sees them (Enter
// and Escape never close it), relays mouse traffic to its tooltip, routes the kit's notifications
// (messages 2025 to 3023 posted by a control of its tree) back to the control, and builds its
// background and rounded outline. UI thread.
class CxSkinDialog : public CDialog, public CLayerDialog, public CxSkinObject, public IxSkinDialog
{
public:
    // The kit's notification range.
    static constexpr UINT kFirstNotification = 2025;
    static constexpr UINT kLastNotification = 3023;

    CxSkinDialog(UINT templateId, CWnd *parent);
    CxSkinDialog();
    ~CxSkinDialog() override;

    // IxSkinDialog.
    void SetTransparency(int percent, bool redraw) override;
    int GetTransparency() override { return CLayerDialog::GetTransparency(); }
    void SetTitle(const QString &text) override { SetWindowText(text); }
    bool PreTranslateMessage(MSG *msg) override;
    void Draw(CDrawDC *dc, const SkinRect *rect) override;
    int SetBackgroundImage(const QString &path) override;
    void SetName(const QString &text) override { m_name = text; }
    void SetFocusCtrl(CLayerWnd *layer) override { SetFocusLayer(layer); }
    CLayerWnd *GetFocusCtrl() override { return m_focusCtrl; }
    void SetAutoHidden(bool autoHidden) override { m_autoHidden = autoHidden ? 1 : 0; }
    void SetMouseBlocked(bool blocked) override { SetInputBlocked(blocked); }

    // The root layer's part.
    void SetFocusLayer(CLayerWnd *layer) override;
    CLayerWnd *GetFocusLayer() override { return m_focusCtrl; }
    void SetCaptureLayer(CLayerWnd *layer) override { m_captureLayer = layer; }
    CLayerWnd *GetCaptureLayer() override { return m_captureLayer; }

    // The dialog's part.
    bool OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    // The skin object's part: the window shape.
    int CreateObject() override;
    QString GetTypeName() override { return QStringLiteral("Dialog"); }

    // Set by the markup.
    void SetWindowWidth(int width) { m_skinWidth = width; }
    void SetWindowHeight(int height) { m_skinHeight = height; }
    int GetSkinWidth() const { return m_skinWidth; }
    int GetSkinHeight() const { return m_skinHeight; }
    // Any value above 0 gives the rounded outline.
    void SetCornerRadius(int value) { m_roundedOutline = value; }
    int GetCornerRadius() const { return m_roundedOutline; }
    void SetBorderColor(Draw::Argb color) { m_borderColor = color; }
    Draw::Argb GetBorderColor() const { return m_borderColor; }
    void SetDrag(bool drag) { m_drag = drag ? 1 : 0; }
    void SetDestroyAgain(bool again) { m_destroyAgain = again ? 1 : 0; }
    void SetToolTipRelay(bool relay) { m_toolTipRelay = relay ? 1 : 0; }
    QString GetName() const { return m_name; }
    bool IsAutoHidden() const { return m_autoHidden != 0; }
    CxSkinToolTip *GetToolTip() const { return m_toolTip; }

    // The window's calls where the root layer has one of the same name.
    bool ShowWindow(int command) { return CWnd::ShowWindow(command); }
    CWnd *SetCapture() { return CWnd::SetCapture(); }
    CDrawDC *GetDC() { return CWnd::GetDC(); }
    int ReleaseDC(CDrawDC *dc) { return CWnd::ReleaseDC(dc); }
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return CWnd::PostMessage(message, wParam, lParam);
    }
    void ClientToScreen(QPoint *point) const { CWnd::ClientToScreen(point); }
    // The layer tree is what a skinned dialog shows.
    void Invalidate(bool erase = true) { CLayerWnd::Invalidate(erase); }
    using CLayerDialog::InvalidateRect;
    using CLayerDialog::MoveWindow;
    using CLayerDialog::SetTransparency;
    using CLayerWnd::Create;
    using CLayerWnd::GetClientRect;
    using CWnd::GetClientRect;
    using CWnd::InvalidateRect;
    using CWnd::MoveWindow;
    using CDialog::Create;

private:
    void teardown();
    // Capture layer left and cleared, hover cleared; with the focus, the focus control too.
    void clearInteraction(bool withFocus);

    QString m_name;
    CLayerWnd *m_focusCtrl = nullptr;
    int m_autoHidden = 0;
    CLayerWnd *m_captureLayer = nullptr;
    CxSkinToolTip *m_toolTip = nullptr;
    int m_drag = 1;
    int m_destroyAgain = 0;
    int m_skinWidth = 0;
    int m_skinHeight = 0;
    int m_roundedOutline = 0;
    int m_toolTipRelay = 1;
    int m_lButtonDown = 0;
    int m_mouseTracking = 0;
    Draw::Argb m_borderColor;
};

// The outline of a rectangle with arcs of size x size pixels at its corners (the corners sorted
// first). The caller owns the path.
std::unique_ptr<CDrawPath> CreateRoundRectPath(int x1, int y1, int x2, int y2, int size);
// The tooltip of the dialog a layer belongs to, or null.
CxSkinToolTip *DialogToolTipOf(CLayerWnd *layer);
