#pragma once

#include "updater/skin/ICmlObject.h"

#include <vector>

class CxSkinCtrl;
class CxSkinObject;

// The base of every markup object: links the wrapped control into the tree of its parent's and
// applies the attributes every control takes. The wrapped control is never destroyed here: it
// lives on in the layer tree after the markup tree is released.
class CCmlObject : public ICmlObject
{
public:
    CCmlObject() = default;
    explicit CCmlObject(IxSkinObject *skinObject)
        : m_skinObject(skinObject)
    {
    }
    CCmlObject(const CCmlObject &) = delete;
    CCmlObject &operator=(const CCmlObject &) = delete;

    // The common attribute set; 0 without a control, for an empty value or an unknown name.
    int SetAttribute(const QString &name, const QString &value) override;
    int Create() override;
    void OnLoaded() override;
    QString GetTypeName() override;
    void SetId(int id) override;
    void SetParent(ICmlObject *parent) override;
    IxSkinObject *GetSkinObject() override { return m_skinObject; }
    ICmlObject *GetParent() override { return m_parent; }
    QSize GetSize() override { return QSize(m_width, m_height); }
    void Release() override;
    void CreateSkinControl() override { }

    const std::vector<ICmlObject *> &GetChildren() const { return m_children; }
    // Appends a child without touching any control (the value-collecting elements).
    void AddChild(ICmlObject *child) { m_children.push_back(child); }
    // The next value of the process's control identifier counter.
    static int NextControlId();
    // Sets the counter (tests start from a known value).
    static void SetControlIdCounter(int value);

protected:
    virtual ~CCmlObject();
    CxSkinObject *skinObject() const;
    // The wrapped control, or null when it is not a control.
    CxSkinCtrl *ctrl() const;
    void removeChild(ICmlObject *child);

    std::vector<ICmlObject *> m_children;
    ICmlObject *m_parent = nullptr;
    IxSkinObject *m_skinObject = nullptr;
    int m_width = 0;
    int m_height = 0;
    // The element made the control itself: it deletes one that never joined a layer tree.
    bool m_ownsControl = false;
};
