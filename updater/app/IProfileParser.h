#pragma once

#include <QString>

class IXmlObject;

// Told of what a profile parser reads: it makes the element objects, takes each completed tree
// (and releases it) and hears of failures.
class IProfileParserListener
{
public:
    // A new element object for an element of that name.
    virtual IXmlObject *CreateObject(const QString &name) = 0;
    // The completed tree of one file; the listener consumes and releases it.
    virtual void OnElement(IXmlObject *root) = 0;
    virtual void OnError(QString message) = 0;

protected:
    ~IProfileParserListener() = default;
};

// Reads language profiles into trees of element objects, and writes a tree as XML.
class IProfileParser
{
public:
    virtual bool Load(const QString &file) = 0;
    virtual bool Save(const QString &file, IXmlObject *root) = 0;
    // Deletes the parser.
    virtual void Release() = 0;
    virtual ~IProfileParser() = default;
};
