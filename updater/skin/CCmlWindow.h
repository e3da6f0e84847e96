#pragma once

#include "updater/skin/CCmlObject.h"

class CxSkinDialog;

// The root element of a window file, applied to the skinned dialog it is made over.
class CCmlWindow : public CCmlObject
{
public:
    explicit CCmlWindow(IxSkinObject *owner)
        : CCmlObject(owner)
    {
    }

    // The window's own attributes; the common set does not apply.
    int SetAttribute(const QString &name, const QString &value) override;

private:
    CxSkinDialog *dialog() const;
};

// A window object over owner (a dialog or null); null when memory runs out.
CCmlWindow *CreateCmlWindow(IxSkinObject *owner);
