#pragma once

#include "updater/skin/CCmlObject.h"

class CxSkinSlider;

// The markup's "Slider". Unlike the other elements it lets a control's exception travel on to
// the loader, which then reports the whole load as failed.
class CCmlSlider : public CCmlObject
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    void CreateSkinControl() override;

private:
    CxSkinSlider *slider() const;

    // The slider CreateSkinControl made, found without dynamic_cast.
    CxSkinSlider *m_made = nullptr;
};
