#pragma once

#include "platform/draw/DrawTypes.h"
#include "platform/window/WindowTypes.h"
#include "updater/skin/SkinRect.h"

#include <QString>

class CDrawDC;
class CLayerWnd;

// The properties every skinned control takes from the markup. A control's own interface derives
// from it virtually, so that a control has one. Setters only store: the caller redraws.
class IxSkinCtrl
{
public:
    virtual int Create(const SkinRect &rect, CLayerWnd *parent, int id) = 0;
    // Keeps the area of the context under the control, so that it can repaint without the
    // dialog; 1.
    virtual int SaveBackground(CDrawDC *dc) = 0;
    virtual void Redraw(bool erase) = 0;
    virtual void Refresh() = 0;
    virtual void SetRotateAngle(double degrees, bool redraw) = 0;
    virtual void SetScale(double x, double y, bool redraw) = 0;
    virtual void SetName(const QString &name) = 0;
    virtual QString GetName() = 0;
    virtual void SetLeft(int value) = 0;
    virtual void SetTop(int value) = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetHeight(int value) = 0;
    virtual void SetText(const QString &text) = 0;
    virtual void SetBackground(Draw::Argb argb) = 0;
    virtual void SetForeground(Draw::Argb argb) = 0;
    virtual void SetForegroundDisabled(Draw::Argb argb) = 0;
    // Throws CxSkinControlsException for a size below 0 or above 200.
    virtual void SetFontSize(double size) = 0;
    virtual void SetFontStyle(int flags) = 0;
    virtual void SetFontFamily(const QString &family) = 0;
    virtual void SetTag(const QString &tag) = 0;
    virtual QString GetTag() = 0;
    virtual void SetToolTip(const QString &text) = 0;
    virtual void SetTransparency(int percent) = 0;
    virtual void SetTextHAlign(int value) = 0;
    virtual void SetTextVAlign(int value) = 0;
    virtual void SetScaleX(double value) = 0;
    virtual void SetScaleY(double value) = 0;
    virtual void SetCursor(UINT cursorId, bool system) = 0;
    virtual void SetFreeze(bool freeze) = 0;
    virtual void SetEnabled(bool enabled, bool redraw) = 0;
    virtual void SetClipAngle(int degrees, bool redraw) = 0;

protected:
    virtual ~IxSkinCtrl() = default;
};
