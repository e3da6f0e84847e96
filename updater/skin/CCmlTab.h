#pragma once

#include "updater/skin/CCmlRowElement.h"

class CxSkinTab;

// The markup's "Tab": the common set, then the item template and the tab's kind. A picture
// that does not load is skipped and loading goes on.
class CCmlTab : public CCmlObject
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    void CreateSkinControl() override;

private:
    CxSkinTab *tab() const;
};

// The markup's "TabItem": its values become one item of the parent tab when the element ends.
// An item picture that does not load travels to the caller of the load.
class CCmlTabItem : public CCmlRowElement
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    int Create() override;

private:
    QString m_name;
    QString m_text;
    QString m_tooltip;
    int m_left = 0;
    int m_top = 0;
};
