#pragma once

#include "platform/window/WindowCursors.h"
#include "updater/skin/CLayerWnd.h"
#include "updater/skin/CMemCanvas.h"
#include "updater/skin/CxSkinObject.h"
#include "updater/skin/IxSkinCtrl.h"

#include <QTransform>

#include <memory>

class CDrawGraphics;
class CDrawPath;

// The base of every skinned control: a layer with a name, a design rectangle, text, tag and
// tooltip, colours and font, an optional rotation, scale and skew, a transparency, a clip wedge
// and its own cursor, set through IxSkinCtrl. Concrete controls draw themselves (the base draws
// nothing) and add their events. A control owns the child controls it creates; its parent's
// DestroyChildren deletes it. UI thread.
class CxSkinCtrl : public CLayerWnd, public CxSkinObject, public virtual IxSkinCtrl
{
public:
    CxSkinCtrl();
    ~CxSkinCtrl() override;
    CxSkinCtrl *AsSkinCtrl() override { return this; }

    // The family of new controls: chosen once per process, when the first control is made (or
    // the family is first asked for): "黑体" while the language code begins with "zh", otherwise
    // "Arial".
    static QString DefaultFontFamily();
    // The shared arrow cursor.
    static HCURSOR ArrowCursor();

    // IxSkinCtrl.
    int Create(const SkinRect &rect, CLayerWnd *parent, int id) override;
    int SaveBackground(CDrawDC *dc) override;
    void Redraw(bool erase) override { Invalidate(erase); }
    void Refresh() override;
    void SetRotateAngle(double degrees, bool redraw) override;
    void SetScale(double x, double y, bool redraw) override;
    void SetName(const QString &name) override { m_ctrlName = name; }
    QString GetName() override { return m_ctrlName; }
    void SetLeft(int value) override { m_designLeft = value; }
    void SetTop(int value) override { m_designTop = value; }
    void SetWidth(int value) override { m_designWidth = value; }
    void SetHeight(int value) override { m_designHeight = value; }
    void SetText(const QString &text) override { m_text = text; }
    void SetBackground(Draw::Argb argb) override
    {
        m_backColor = argb;
        m_hasBackground = 1;
    }
    void SetForeground(Draw::Argb argb) override { m_foreColor = argb; }
    void SetForegroundDisabled(Draw::Argb argb) override { m_disabledColor = argb; }
    void SetFontSize(double size) override;
    void SetFontStyle(int flags) override { m_fontStyle = flags; }
    void SetFontFamily(const QString &family) override { m_fontFamily = family; }
    void SetTag(const QString &tag) override { m_tag = tag; }
    QString GetTag() override { return m_tag; }
    void SetToolTip(const QString &text) override { m_toolTip = text; }
    void SetTransparency(int percent) override { m_transparency = percent; }
    void SetTextHAlign(int value) override { m_hAlign = value; }
    void SetTextVAlign(int value) override { m_vAlign = value; }
    void SetScaleX(double value) override { m_scaleX = value; }
    void SetScaleY(double value) override { m_scaleY = value; }
    void SetCursor(UINT cursorId, bool system) override;
    void SetFreeze(bool freeze) override { m_freeze = freeze ? 1 : 0; }
    void SetEnabled(bool enabled, bool redraw) override;
    void SetClipAngle(int degrees, bool redraw) override;

    // The layer's part.
    void Draw(CDrawDC *, const SkinRect *) override { }
    void MoveWindow(const SkinRect &rect, bool redraw) override;
    SkinRect GetDesignRect() override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    bool HitTest(int x, int y, int flag) override;
    bool IsContainer() override { return false; }

    // The control's own.
    virtual void CloneTo(CxSkinCtrl *other);
    virtual void RefreshLanguage(bool byKey);
    virtual QString GetText() { return m_text; }
    virtual void AutoSize();
    // The text's extent in the control's font, as automatic sizing measures it.
    QSize MeasureOwnText();
    virtual void ShowHoverCursor(bool show);
    // The markup names a control takes itself beyond its element's; 0 for none.
    virtual int SetCtrlAttribute(const QString &, const QString &) { return 0; }

    // The skin object's part.
    int CreateObject() override;
    QString GetTypeName() override { return QStringLiteral("control"); }
    void SetId(int id) override { m_ctrlId = id; }
    void SetParentObject(CxSkinObject *parent) override;

    // Rotated above 0, scaled or skewed by more than 0.001.
    bool IsTransformed() const;
    // Moves the layer to the box the transform makes of the design size around its centre.
    void UpdateTransform(bool redraw);
    // High-quality interpolation, smoothing, the text hint, and the transform about the origin.
    void PrepareGraphics(CDrawGraphics *graphics) const;

    int GetCtrlId() const { return m_ctrlId; }
    SkinRect GetDesignBox() const
    {
        return SkinRect { m_designLeft, m_designTop, m_designLeft + m_designWidth,
            m_designTop + m_designHeight };
    }
    int GetDesignWidth() const { return m_designWidth; }
    int GetDesignHeight() const { return m_designHeight; }
    const QTransform *GetMatrix() const { return m_matrix.get(); }
    double GetRotateAngle() const { return m_rotate; }
    double GetScaleX() const { return m_scaleX; }
    double GetScaleY() const { return m_scaleY; }
    void SetSkew(double x, double y)
    {
        m_skewX = x;
        m_skewY = y;
    }
    double GetSkewX() const { return m_skewX; }
    double GetSkewY() const { return m_skewY; }
    double GetOriginX() const { return m_originX; }
    double GetOriginY() const { return m_originY; }
    void SetTransformOrigin(double x, double y)
    {
        m_originX = x;
        m_originY = y;
    }
    int GetTransparency() const { return m_transparency; }
    const CDrawPath *GetClipPath() const { return m_clipPath.get(); }
    int GetClipAngle() const { return m_clipAngle; }
    HCURSOR GetCursor() const { return m_cursor; }
    bool IsHoverCursorShown() const { return m_hoverCursorShown != 0; }
    QString GetToolTip() const { return m_toolTip; }
    void SetMinTextLayout(int width, int height)
    {
        m_minTextWidth = width;
        m_minTextHeight = height;
    }
    void SetAutoSizeFlag(bool on) { m_autoSize = on ? 1 : 0; }
    bool IsFrozen() const { return m_freeze != 0; }
    bool HasBackground() const { return m_hasBackground != 0; }
    void ClearBackground() { m_hasBackground = 0; }
    Draw::Argb GetBackground() const { return m_backColor; }
    Draw::Argb GetForeground() const { return m_foreColor; }
    Draw::Argb GetForegroundDisabled() const { return m_disabledColor; }
    double GetFontSize() const { return m_fontSize; }
    QString GetFontFamily() const { return m_fontFamily; }
    int GetFontStyle() const { return m_fontStyle; }
    int GetTextHAlign() const { return m_hAlign; }
    int GetTextVAlign() const { return m_vAlign; }
    int GetTrimming() const { return m_trimming; }
    void SetTrimming(int trimming) { m_trimming = trimming; }
    int GetFormatFlags() const { return m_formatFlags; }
    void SetFormatFlags(int flags) { m_formatFlags = flags; }
    CMemCanvas &GetBackgroundSnapshot() { return m_background; }
    void SetTranslatable(bool on) { m_translatable = on ? 1 : 0; }
    bool IsTranslatable() const { return m_translatable != 0; }
    int GetFontUnit() const { return m_fontUnit; }
    // The halo around the text ("TextLighting"), 0 for none.
    int GetTextGlowSize() const { return m_textGlowSize; }
    void SetTextGlowSize(int size) { m_textGlowSize = size; }
    // Tag-formatted text ("TextHtml") and anti-aliased text ("AntiAliasDrawing").
    bool IsTextHtml() const { return m_textHtml != 0; }
    void SetTextHtml(bool on) { m_textHtml = on ? 1 : 0; }
    bool IsAntiAliasDrawing() const { return m_antiAlias != 0; }
    void SetAntiAliasDrawing(bool on) { m_antiAlias = on ? 1 : 0; }
    void SetFontUnit(int unit) { m_fontUnit = unit; }

protected:
    int m_ctrlId = 1;
    QString m_ctrlName;
    int m_designLeft = 0;
    int m_designTop = 0;
    int m_designWidth = 0;
    int m_designHeight = 0;
    std::unique_ptr<QTransform> m_matrix;
    double m_rotate = 0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    double m_skewX = 0;
    double m_skewY = 0;
    double m_originX = 0.5;
    double m_originY = 0.5;
    int m_transparency = 0;
    std::unique_ptr<CDrawPath> m_clipPath;
    int m_clipAngle = 361;
    HCURSOR m_cursor = nullptr;
    int m_hoverCursorShown = 0;
    QString m_toolTip;
    QString m_tag;
    QString m_text;
    int m_minTextWidth = 0;
    int m_minTextHeight = 0;
    int m_autoSize = 0;
    int m_freeze = 0;
    int m_hasBackground = 0;
    Draw::Argb m_backColor = 0xFF000000;
    Draw::Argb m_foreColor = 0xFFD3D3D3;
    Draw::Argb m_disabledColor = 0xFF808080;
    double m_fontSize = 12.0;
    QString m_fontFamily;
    int m_fontStyle = 0;
    int m_hAlign = 1;
    int m_vAlign = 1;
    int m_trimming = 3;
    int m_formatFlags = 0x1000;
    CMemCanvas m_background;
    int m_translatable = 1;
    // For derived controls.
    int m_extra1 = 0;
    int m_extra2 = 0;
    int m_extra3 = 1;
    int m_fontUnit = 2;
    int m_textGlowSize = 0;
    int m_textHtml = 0;
    int m_antiAlias = 1;
};
