#pragma once

#include "updater/skin/CCmlObject.h"

// The base of the elements that only collect values for their parent's control (a tab's item,
// a list box's or a combo box's row): no control of their own. They join the parent's children
// without touching a control; their parent must be the element the row belongs to, otherwise
// their values are dropped.
class CCmlRowElement : public CCmlObject
{
public:
    void SetParent(ICmlObject *parent) override
    {
        m_parent = parent;
        if (auto *base = dynamic_cast<CCmlObject *>(parent))
            base->AddChild(this);
    }
    // Frees the object only: the parent releasing its children has let go of it already.
    void Release() override { delete this; }
    void SetId(int) override { }
    QString GetTypeName() override { return QString(); }

protected:
    // The control the parent element made.
    template <class Control> Control *parentControl() const
    {
        return m_parent ? dynamic_cast<Control *>(m_parent->GetSkinObject()) : nullptr;
    }
};
