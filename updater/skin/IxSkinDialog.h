#pragma once

#include "platform/window/WindowTypes.h"
#include "updater/skin/SkinRect.h"

#include <QString>

class CDrawDC;
class CLayerWnd;

// What the markup and the handlers ask of a skinned dialog.
class IxSkinDialog
{
public:
    // With redraw, the whole tree is drawn again.
    virtual void SetTransparency(int percent, bool redraw) = 0;
    virtual int GetTransparency() = 0;
    virtual void SetTitle(const QString &text) = 0;
    virtual bool PreTranslateMessage(MSG *msg) = 0;
    // The background, then the layers, in the rectangle (null: everywhere).
    virtual void Draw(CDrawDC *dc, const SkinRect *rect) = 0;
    virtual int SetBackgroundImage(const QString &path) = 0;
    virtual void SetName(const QString &text) = 0;
    virtual void SetFocusCtrl(CLayerWnd *layer) = 0;
    virtual CLayerWnd *GetFocusCtrl() = 0;
    virtual void SetAutoHidden(bool autoHidden) = 0;
    // Mouse messages are swallowed while set; keys still work.
    virtual void SetMouseBlocked(bool blocked) = 0;

protected:
    ~IxSkinDialog() = default;
};
