#pragma once

#include "updater/skin/SkinRect.h"

#include <QString>

class ICmlObject;
class IxSkinObject;

// Turns markup files into live windows: the whole file into an existing dialog, menu or
// control, or a file as a new subtree below a markup object. UI thread only.
class ICmlController
{
public:
    // Builds the file's root as a new child of parent, placed by rect; the new root's skin
    // object, or null.
    virtual IxSkinObject *LoadFrame(const QString &path, ICmlObject *parent, const SkinRect *rect)
        = 0;
    // Fills owner from the file's root; 1 when the root configured owner itself, 0 otherwise.
    virtual int LoadWindow(const QString &path, IxSkinObject *owner, const SkinRect *rect) = 0;
    virtual void Release() = 0;
    virtual ~ICmlController() = default;
};

// A controller with the resource dictionary of the skin folder loaded; null when memory runs
// out.
ICmlController *CreateCmlController();
