#pragma once

#include "updater/skin/SkinListeners.h"
#include "updater/skin/SkinRect.h"

#include <QString>

class CLayerWnd;
class ICmlObject;

// The event handler of a window or canvas built from markup, as the skin sees it: every
// listener of the controls at once, and operations of its own. Handlers are made by class name
// (CreateHandler), owned by the window or canvas that holds them and destroyed by Release. A
// control takes the base part of the listener it reports to.
class IHandler : public IEventListener,
                 public IxSkinPanelListener,
                 public IxSkinButtonListener,
                 public IxSkinComboBoxListener,
                 public IxSkinListBoxListener,
                 public IxSkinTextBoxListener,
                 public IxSkinMenuListener,
                 public IPanelVirtualSpeakerListener,
                 public IxSkinSliderListener,
                 public IxSkinTabListener,
                 public ISoundPlayListener,
                 public IxSkinListCtrl2Listener,
                 public IxSkinScrollbarListener,
                 public IxSkinGroupListCtrlListener
{
public:
    // A panel after a wheel scroll.
    virtual void OnPanelScroll(bool vertical, int offset) = 0;
    virtual QString GetName() = 0;
    virtual void OnInit() = 0;
    // Keeps its place; nothing calls it.
    virtual void Reserved(int first, int second) = 0;
    // The root layer of the window the handler was attached to.
    virtual void SetRootCtrl(CLayerWnd *root) = 0;
    virtual void OnUnload() = 0;
    virtual bool KeepAlive() = 0;
    // Destroys the handler.
    virtual void Release() = 0;
    // The markup element "Embed": builds the named element into parent within rect.
    virtual bool OnCreateElement(
        const QString &name, ICmlObject *parent, const SkinRect &rect, bool visible)
        = 0;
    virtual void Update(bool redraw) = 0;
    // A window's markup is complete.
    virtual void UpdateUI() = 0;
    virtual IHandler *FindChildHandler(const QString &text) = 0;
    virtual int ShowError(int code) = 0;
    virtual void OnReselect() = 0;

protected:
    ~IHandler() = default;
};
