/*
 * Keeps one element of an XML tree in memory: a name, a text, ordered attributes and the children
 * it owns. Initialize sets the link up to the parent and AddChild the link down; neither does the
 * other's part, so building a tree takes both. Releasing the top object frees everything below it.
 */
#include "updater/skin/CXmlObject.h"

#include <new>

int CXmlObject::Initialize(const QString &name, IXmlObject *parent)
{
    m_name = name;
    m_parent = parent;
    return 0;
}

std::vector<IXmlObject *> CXmlObject::takeChildren()
{
    std::vector<IXmlObject *> children;
    children.swap(m_children);
    return children;
}

int CXmlObject::Release()
{
    // Each plain child gives up its own children to this list before its Release, so the nested
    // call finds nothing to descend into. With children A (holding a1 and a2) and B, the order is
    // B, A, a2, a1.
    std::vector<IXmlObject *> pending = takeChildren();
    while (!pending.empty()) {
        IXmlObject *child = pending.back();
        pending.pop_back();
        if (auto *plain = dynamic_cast<CXmlObject *>(child)) {
            std::vector<IXmlObject *> grandchildren = plain->takeChildren();
            pending.insert(pending.end(), grandchildren.begin(), grandchildren.end());
        }
        child->Release();
    }
    m_attributes.clear();
    delete this;
    return 1;
}

int CXmlObject::AddChild(IXmlObject *child)
{
    m_children.push_back(child);
    return 1;
}

int CXmlObject::SetAttribute(const QString &name, const QString &value)
{
    // A repeated name keeps its first place and takes the last value: a=1, b=2, a=3 leaves a=3,
    // b=2.
    for (auto &attribute : m_attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return 1;
        }
    }
    m_attributes.emplace_back(name, value);
    return 1;
}

int CXmlObject::OnComplete()
{
    return 0;
}

QString CXmlObject::GetName() const
{
    return m_name;
}

QString CXmlObject::GetText() const
{
    return m_text;
}

int CXmlObject::SetText(const QString &text)
{
    // A null string is refused, while an empty but non-null one clears the text.
    if (text.isNull())
        return 0;
    m_text = text;
    return 1;
}

int CXmlObject::GetChildCount() const
{
    return int(m_children.size());
}

IXmlObject *CXmlObject::GetParent() const
{
    return m_parent;
}

int CXmlObject::GetDepth() const
{
    int depth = 0;
    for (const IXmlObject *p = m_parent; p; p = p->GetParent())
        ++depth;
    return depth;
}

IXmlObject *CXmlObject::GetChild(int index) const
{
    return m_children.at(size_t(index));
}

int CXmlObject::GetAttributeCount() const
{
    return int(m_attributes.size());
}

int CXmlObject::GetAttribute(QString &name, QString &value, int index) const
{
    const auto &attribute = m_attributes.at(size_t(index));
    name = attribute.first;
    value = attribute.second;
    return 1;
}

int CXmlObject::FindAttribute(const QString &name, QString &value) const
{
    for (const auto &attribute : m_attributes) {
        if (attribute.first == name) {
            value = attribute.second;
            return 1;
        }
    }
    return 0;
}

IXmlObject *CreateXmlObject()
{
    return new (std::nothrow) CXmlObject;
}
