#pragma once

#include "updater/skin/CCmlObject.h"

class CPanelVirtualSpeaker;

// The markup's "PanelVS": the common set, then the panel's background and the pictures and
// tooltips of its head and speakers. A picture that does not load travels to the caller of the
// load.
class CCmlPanelVS : public CCmlObject
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    void CreateSkinControl() override;

private:
    CPanelVirtualSpeaker *panel() const;
};
