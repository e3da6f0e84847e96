#pragma once

#include "platform/draw/CDrawGdiFont.h"
#include "platform/window/CWnd.h"
#include "updater/skin/SkinRect.h"

#include <QString>

#include <memory>
#include <vector>

class CLayerWnd;
class CxSkinDialog;

// One tool of the kit's tooltip: a layer and its text (kind -1: asked of the owner each time).
class CxSkinToolTipInfo
{
public:
    virtual ~CxSkinToolTipInfo() = default;

    CLayerWnd *layer = nullptr;
    UINT id = 0;
    int textKind = 0;
    QString text;
    int maxWidth = 0;
    Draw::Argb textColor = 0xFF000000;
    Draw::Argb backColor = 0xFF000000;
};

// The text request a tooltip sends its owner for a tool whose text is asked each time: the
// owner fills the text pointer, the inline buffer, or a module and string id (text pointer =
// the id) to be loaded.
struct NMTTDISPINFOW
{
    NMHDR hdr;
    const ushort *lpszText = nullptr;
    ushort szText[80] = {};
    const void *hinst = nullptr;
    int uFlags = 0;
    LPARAM lParam = 0;
};
constexpr int TTN_GETDISPINFOW = -530;

// The kit's own tooltip for windowless controls: one top-most popup per skinned dialog that
// never takes the activation. It finds the tool under the mouse, waits the initial delay, shows
// the text beside the cursor, polls until the show time is over (longer while the mouse is over
// the tip), and hides on any click or key. A text with a carriage return is expandable: a click
// on the tip flips between its two parts. UI thread; timers 1 (the delay) and 2 (the poll).
class CxSkinToolTip : public CWnd
{
public:
    CxSkinToolTip();
    ~CxSkinToolTip() override;

    // 0 when the window cannot be made; 1 with the system font set.
    int Create(CxSkinDialog *owner);
    int AddTool(CLayerWnd *layer, const QString &text, UINT id = 0);
    // The text -1 of the calling code: the owner is asked for the text each time.
    int AddCallbackTool(CLayerWnd *layer, UINT id = 0);
    int HasTool(CLayerWnd *layer, UINT id) const;
    void DelTool(CLayerWnd *layer, UINT id = 0);
    void UpdateTipText(const QString &text, CLayerWnd *layer);
    void RelayEvent(MSG *msg);
    void SetFont(const DrawLogFont &font, bool redraw);
    // The status-bar font, or height 15, weight 500 and the kit's default family.
    static DrawLogFont SystemFont();

    virtual void AdjustTipRect(
        SkinRect *out, const QPoint &point, CxSkinToolTipInfo *tool, const SkinRect &rect);
    virtual SkinRect CalcTipRect(const QString &text, int maxWidth);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The n-th part (from 0) of a text cut at a separator; empty past the last.
    static QString TakePart(const QString &text, QChar separator, int n);

    void SetMargins(int left, int top, int right, int bottom);
    void SetMaxWidth(int width) { m_maxWidth = width; }
    void SetCursorOffset(int x, int y)
    {
        m_offsetX = x;
        m_offsetY = y;
    }
    void SetPollInterval(int ms) { m_pollInterval = ms; }
    void SetShowTime(int ms) { m_showTime = ms; }
    void SetInitialDelay(int ms) { m_initialDelay = ms; }
    void SetColors(Draw::Argb text, Draw::Argb back)
    {
        m_textColor = text;
        m_backColor = back;
    }

    CxSkinDialog *GetOwner() const { return m_owner; }
    CxSkinToolTipInfo *GetCurrentTool() const { return m_current; }
    bool IsHidden() const { return m_hidden != 0; }
    bool IsExpandable() const { return m_expandable != 0; }
    bool IsExpanded() const { return m_expanded != 0; }
    // The text the tip shows now.
    QString GetShownText() const { return m_shown; }
    const DrawLogFont &GetLogFont() const { return m_logFont; }
    bool UsesSystemFont() const { return m_systemFont != 0; }
    int GetElapsed() const { return m_elapsed; }
    size_t GetToolCount() const { return m_tools.size(); }
    // The text the layer's tool shows; empty when the layer has none.
    QString GetToolText(const CLayerWnd *layer) const
    {
        for (const CxSkinToolTipInfo *tool : m_tools)
            if (tool->layer == layer)
                return tool->text;
        return QString();
    }
    int GetDrawFlags() const { return m_drawFlags; }
    // The tool whose layer lies under the point (the dialog's client coordinates), or null.
    CxSkinToolTipInfo *ToolFromPoint(const QPoint &point) const;

private:
    void hide();
    void show(const QPoint &point, bool expanded);
    bool cursorInside() const;
    QString toolText(CxSkinToolTipInfo *tool);
    QPoint cursorInOwner() const;
    void paint(CDrawDC *dc);
    void onTimer(UINT_PTR id);
    void onButtonDown();

    CxSkinDialog *m_owner = nullptr;
    int m_marginLeft = 2;
    int m_marginTop = 2;
    int m_marginRight = 3;
    int m_marginBottom = 3;
    int m_maxWidth = 0;
    int m_offsetX = 0;
    int m_offsetY = 20;
    std::unique_ptr<CDrawGdiFont> m_font;
    DrawLogFont m_logFont;
    int m_drawFlags = 0xA50;
    int m_systemFont = 1;
    CxSkinToolTipInfo *m_current = nullptr;
    int m_pollInterval = 500;
    int m_showTime = 5000;
    int m_elapsed = 0;
    int m_initialDelay = 500;
    int m_hidden = 0;
    int m_expandable = 0;
    int m_expanded = 0;
    Draw::Argb m_backColor = 0xFF000000;
    Draw::Argb m_textColor = 0xFF000000;
    HWND m_focusWindow = nullptr;
    std::vector<CxSkinToolTipInfo *> m_tools;
    QString m_shown;
};
