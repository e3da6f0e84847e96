#pragma once

#include "updater/skin/CCmlObject.h"

class CxSkinGroupListCtrl;
class CxSkinListCtrl2;
class CxSkinListCtrlItem;

// The markup's "ListCtrl2": the common set, then the grid's look; other names go to the control
// itself. A picture that does not load is skipped and loading goes on.
class CCmlListCtrl2 : public CCmlObject
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    void CreateSkinControl() override;
};

// The markup's "GroupListCtrl": the same table as "ListCtrl2".
class CCmlGroupListCtrl : public CCmlObject
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    void CreateSkinControl() override;
};

// The markup's "ListCtrl": the common set, then the list's background; other names are taken.
// A picture that does not load is skipped and loading goes on.
class CCmlListCtrl : public CCmlObject
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    void CreateSkinControl() override;
};

// The markup's "ListCtrlItem": the common set, then the item's three pictures; other names go to
// the control itself.
class CCmlListCtrlItem : public CCmlObject
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    void CreateSkinControl() override;
};
