#pragma once

#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/IxSkinButton.h"

#include <QSize>

class CDrawImage;
class CDrawGraphics;
class IxSkinButtonListener;

// The push button and the base of every button-like control: a background picture chosen by
// its state (normal, hover, pressed, disabled, each with a selected variant), an optional icon
// and its text, optionally lit. Clicks go to the listener of the handler that owns it; it posts
// no window messages. Images belong to the image cache. UI thread.
class CxSkinButton2 : public CxSkinCtrl, public virtual IxSkinButton
{
public:
    CxSkinButton2();
    ~CxSkinButton2() override = default;

    void SetPowerSkin(const QString &normal, const QString &pressed, const QString &hover,
        const QString &disabled) override;
    void SetContentSkin(const QString &path) override;
    void SetContentDownSkin(const QString &path) override;
    void SetContentOverSkin(const QString &path) override;
    void SetContentSelectedSkin(const QString &path) override;
    void SetContentDisableSkin(const QString &path) override;
    void SetNormalSkin(const QString &path) override;
    void SetOverSkin(const QString &path) override;
    void SetDisableSkin(const QString &path) override;
    void SetDownSkin(const QString &path) override;
    void SetPowerNormalSkin(const QString &path) override;
    void SetPowerOverSkin(const QString &path) override;
    void SetPowerDownSkin(const QString &path);
    void SetPowerDisableSkin(const QString &path);
    void SetSliced(bool sliced) override { m_sliced = sliced ? 1 : 0; }
    bool GetCheck() override { return IsSelected(); }
    void SetCheck(bool check, bool redraw) override { SetSelected(check, redraw); }
    bool IsSelected() override { return m_selected != 0; }
    void SetSelected(bool selected, bool redraw) override;
    void SetContentImageAlign(int align) override;
    void SetCheckToolTip(const QString &text) override { m_checkToolTip = text; }
    void SetSelectedForeground(Draw::Argb argb) override;
    void SetOverForeground(Draw::Argb argb) override;
    void SetDownForeground(Draw::Argb argb) override;
    void SetTextPosition(int position) override { m_textPosition = position; }
    void SetOverTextLighting(int value) override { m_overLighting = value; }
    void SetDownTextLighting(int value) override { m_downLighting = value; }
    void SetTextOffsetX(int value) override { m_textOffsetX = value; }
    void SetTextOffsetY(int value) override { m_textOffsetY = value; }

    QSize GetNormalImageSize() const;
    virtual int GetTextGap() { return 2; }
    // The release that follows makes no click (a repeat button clicks on its own).
    void SetClickArmed(bool armed) { m_clickArmed = armed ? 1 : 0; }
    bool IsClickArmed() const { return m_clickArmed != 0; }
    bool IsPressed() const { return m_pressed; }
    bool IsHovered() const { return m_hoverState; }
    int GetTextPosition() const { return m_textPosition; }
    IxSkinButtonListener *GetListener() const { return m_listener; }
    // The owner of a button it made itself takes the clicks (after CreateObject).
    void SetListener(IxSkinButtonListener *listener) { m_listener = listener; }
    // What the current state paints: the background image and whether it is faded.
    CDrawImage *ChooseBackground(bool *faded, Draw::Argb *textColour, CDrawImage **content);

    void Draw(CDrawDC *dc, const SkinRect *clip) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnRButtonUp(UINT flags, int x, int y) override;
    int OnMouseLeave(int x, int y) override;
    void CloneTo(CxSkinCtrl *other) override;
    void RefreshLanguage(bool byKey) override;
    void AutoSize() override;
    int CreateObject() override;
    // A new push button like this one.
    virtual CxSkinButton2 *Clone();

protected:
    // Reports a click to the listener when enabled.
    void click();
    bool insideClient(int x, int y);
    void drawText(CDrawGraphics *graphics, const SkinRect &area, Draw::Argb colour);
    void setSkin(CDrawImage *&slot, const QString &path, const char *message);

    bool m_hoverState = false;
    bool m_pressed = false;
    CDrawImage *m_contentNormal = nullptr;
    CDrawImage *m_contentDown = nullptr;
    CDrawImage *m_contentOver = nullptr;
    CDrawImage *m_contentSelected = nullptr;
    CDrawImage *m_contentDisable = nullptr;
    CDrawImage *m_normal = nullptr;
    CDrawImage *m_down = nullptr;
    CDrawImage *m_disable = nullptr;
    CDrawImage *m_over = nullptr;
    CDrawImage *m_powerNormal = nullptr;
    CDrawImage *m_powerDown = nullptr;
    CDrawImage *m_powerOver = nullptr;
    CDrawImage *m_powerDisable = nullptr;
    int m_contentAlign = 2;
    QString m_checkToolTip;
    int m_clickArmed = 1;
    int m_hasSelectedColour = 0;
    Draw::Argb m_selectedColour = 0xFFFFFFFF;
    int m_hasDownColour = 0;
    Draw::Argb m_downColour = 0xFFFFFFFF;
    int m_hasOverColour = 0;
    Draw::Argb m_overColour = 0xFFFFFFFF;
    int m_textPosition = 1;
    int m_overLighting = 0;
    int m_downLighting = 0;
    int m_textOffsetX = 0;
    int m_textOffsetY = 0;
    int m_selected = 0;
    int m_sliced = 0;
    IxSkinButtonListener *m_listener = nullptr;
};
