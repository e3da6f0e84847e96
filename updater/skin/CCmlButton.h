#pragma once

#include "updater/skin/CCmlObject.h"

class CxSkinButton2;

// The markup's "Button", and the base of the button family's elements.
class CCmlButton : public CCmlObject
{
public:
    CCmlButton() = default;
    // The common set, then the button's own names. An image that does not load leaves the
    // attribute unapplied and loading goes on.
    int SetAttribute(const QString &name, const QString &value) override;
    void CreateSkinControl() override;

protected:
    // The element's own names; 0 for an unknown one. May throw.
    virtual int setOwnAttribute(const QString &name, const QString &value);
    CxSkinButton2 *button() const;
    void adopt(CxSkinButton2 *made);

private:
    // The button adopt made: button() asks for every attribute, and dynamic_cast searches
    // the control's several bases each time.
    CxSkinButton2 *m_made = nullptr;
};

// The markup's "RepeatButton": the button's table.
class CCmlRepeatButton : public CCmlButton
{
public:
    void CreateSkinControl() override;
};
