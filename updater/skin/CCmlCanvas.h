#pragma once

#include "updater/skin/CCmlObject.h"

class CxSkinPanel;

// The markup's "Canvas" and "Panel": a panel of its own, or the control a window file is
// loaded into.
class CCmlCanvas : public CCmlObject
{
public:
    CCmlCanvas();
    // Its own names first, then the common set.
    int SetAttribute(const QString &name, const QString &value) override;

    // A canvas over an existing control (LoadWindow of a control); null when memory runs out.
    static CCmlCanvas *CreateOver(IxSkinObject *owner);

private:
    explicit CCmlCanvas(IxSkinObject *owner);
    CxSkinPanel *panel() const;
};
