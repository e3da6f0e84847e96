#pragma once

#include "updater/skin/CCmlObject.h"

class CxSkinMenu;
class CxSkinMenuItem;

// The markup's "SkinMenu": the root of a menu file, made over the menu it fills. No common set:
// 0 without a menu or for an empty value, 1 for every other name.
class CCmlMenu : public CCmlObject
{
public:
    static CCmlMenu *CreateOver(IxSkinObject *owner);
    CCmlMenu() = default;
    int SetAttribute(const QString &name, const QString &value) override;
    void CreateSkinControl() override;

private:
    explicit CCmlMenu(IxSkinObject *owner)
        : CCmlObject(owner)
    {
    }
    CxSkinMenu *menu() const;
};

// The markup's "SkinMenuItem": a row handed to the parent menu when the element is complete.
// Image setters that fail throw; the loader then reports the load as failed.
class CCmlMenuItem : public CCmlObject
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    void CreateSkinControl() override;
    int Create() override;

protected:
    ~CCmlMenuItem() override;

private:
    CxSkinMenuItem *item() const;
    bool m_added = false;
};
