#pragma once

#include "updater/skin/CCmlObject.h"

class CxSkinStatic2;

// The markup's "Image" and "TextBlock".
class CCmlStatic : public CCmlObject
{
public:
    CCmlStatic();
    // The common set, then the static's own names.
    int SetAttribute(const QString &name, const QString &value) override;

private:
    CxSkinStatic2 *label() const;
};
