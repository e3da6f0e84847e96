#pragma once

#include "updater/skin/IxSkinCtrl.h"

#include <QString>

// The push button's images, states and text look. Image setters take full skin paths; an
// empty path keeps the current image, one that does not load throws CxSkinControlsException.
class IxSkinButton : public virtual IxSkinCtrl
{
public:
    virtual void SetPowerSkin(const QString &normal, const QString &pressed, const QString &hover,
        const QString &disabled)
        = 0;
    virtual void SetContentSkin(const QString &path) = 0;
    virtual void SetContentDownSkin(const QString &path) = 0;
    virtual void SetContentOverSkin(const QString &path) = 0;
    virtual void SetContentSelectedSkin(const QString &path) = 0;
    virtual void SetContentDisableSkin(const QString &path) = 0;
    virtual void SetNormalSkin(const QString &path) = 0;
    virtual void SetOverSkin(const QString &path) = 0;
    virtual void SetDisableSkin(const QString &path) = 0;
    virtual void SetDownSkin(const QString &path) = 0;
    virtual void SetPowerNormalSkin(const QString &path) = 0;
    virtual void SetPowerOverSkin(const QString &path) = 0;
    virtual void SetSliced(bool sliced) = 0;
    virtual bool GetCheck() = 0;
    virtual void SetCheck(bool check, bool redraw) = 0;
    virtual bool IsSelected() = 0;
    virtual void SetSelected(bool selected, bool redraw) = 0;
    // 0 to 3; any other value throws.
    virtual void SetContentImageAlign(int align) = 0;
    virtual void SetCheckToolTip(const QString &text) = 0;
    virtual void SetSelectedForeground(Draw::Argb argb) = 0;
    virtual void SetOverForeground(Draw::Argb argb) = 0;
    virtual void SetDownForeground(Draw::Argb argb) = 0;
    // 1 inside, 2 left, 3 beside the image on its right.
    virtual void SetTextPosition(int position) = 0;
    virtual void SetOverTextLighting(int value) = 0;
    virtual void SetDownTextLighting(int value) = 0;
    virtual void SetTextOffsetX(int value) = 0;
    virtual void SetTextOffsetY(int value) = 0;
};
