#pragma once

#include "updater/skin/CCmlObject.h"

class CxSkinShape;

// The markup's "Shape": the common set, then the figure, its fill and the gradient.
class CCmlShape : public CCmlObject
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    void CreateSkinControl() override;

private:
    CxSkinShape *shape() const;
};
