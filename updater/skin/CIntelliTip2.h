#pragma once

#include "platform/draw/CDrawGdiFont.h"
#include "platform/window/CWnd.h"

#include <QString>

#include <memory>

// A small top-level popup that shows one line of text left of a point on the screen (its
// top-right corner at the anchor) for a second after the last Show, such as a slider's value
// while its thumb is dragged. It never takes the activation, paints itself off-screen with the
// tooltip colours and the status-bar font, and hides itself by its timer 2003. UI thread.
class CIntelliTip2 : public CWnd
{
public:
    static constexpr UINT_PTR kHideTimer = 2003;

    CIntelliTip2() = default;
    ~CIntelliTip2() override;

    // owner null: a window of its own.
    bool Create(CWnd *owner);
    void SetText(const QString &text);
    void SetPosition(int x, int y);
    void Show();
    void Hide();
    // How long the tip stays after the last Show (1000 ms).
    void SetHideDelay(UINT ms) { m_hideDelay = ms; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;

    // Read directly after SetText.
    int m_anchorX = 0;
    int m_anchorY = 0;
    int m_width = 0;
    int m_height = 0;

    QString GetText() const { return m_text; }
    const CDrawGdiFont *GetFont() const { return m_font.get(); }

private:
    void paint(CDrawDC *target);

    std::unique_ptr<CDrawGdiFont> m_font;
    QString m_text;
    CDrawDC *m_screenDC = nullptr;
    UINT m_hideDelay = 1000;
};
