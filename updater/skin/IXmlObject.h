#pragma once

#include <QString>

// An element of a tree copied out of an XML document: a name, a text, attributes in their
// order and children it owns. Made by factories, destroyed through Release.
class IXmlObject
{
public:
    // Sets the name and the parent (not owned); 0.
    virtual int Initialize(const QString &name, IXmlObject *parent) = 0;
    // Releases the children, then destroys the object; 1.
    virtual int Release() = 0;
    // Appends a child and takes it over; 1.
    virtual int AddChild(IXmlObject *child) = 0;
    // Replaces the value of the attribute of exactly that name, or appends the pair; 1.
    virtual int SetAttribute(const QString &name, const QString &value) = 0;
    // The children are complete; 0.
    virtual int OnComplete() = 0;
    virtual QString GetName() const = 0;
    virtual QString GetText() const = 0;
    // A null text changes nothing and gives 0; else the text is set and 1.
    virtual int SetText(const QString &text) = 0;
    virtual int GetChildCount() const = 0;
    virtual IXmlObject *GetParent() const = 0;
    // The number of ancestors.
    virtual int GetDepth() const = 0;
    // Throws std::out_of_range for an index outside the children.
    virtual IXmlObject *GetChild(int index) const = 0;
    virtual int GetAttributeCount() const = 0;
    // Copies the pair at the index; 1. Throws std::out_of_range outside the attributes.
    virtual int GetAttribute(QString &name, QString &value, int index) const = 0;
    // 1 and the value of the first attribute of exactly that name; 0 when there is none.
    virtual int FindAttribute(const QString &name, QString &value) const = 0;

protected:
    // Objects go through Release, never delete.
    virtual ~IXmlObject() = default;
};
