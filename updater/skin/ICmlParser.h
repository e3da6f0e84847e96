#pragma once

#include "updater/skin/SkinRect.h"

#include <QString>

class ICmlObject;
class IXmlObject;

// What the markup parser calls for every element and attribute of a markup file (the markup
// controller). Markup objects are opaque to the parser.
class ICmlParserListener
{
public:
    // A new markup object for the element, or null for a name the listener does not know.
    virtual ICmlObject *CreateElement(const QString &name, ICmlObject *parent) = 0;
    virtual int SetAttribute(ICmlObject *object, const QString &name, const QString &value) = 0;
    // The object makes its control, with everything set so far.
    virtual int CreateControl(ICmlObject *object) = 0;
    // Once per parsed file, after the whole tree.
    virtual void EndParse(ICmlObject *root) = 0;
    // A new empty element object for a resource dictionary's tree.
    virtual IXmlObject *CreateXmlObject(const QString &name) = 0;

protected:
    ~ICmlParserListener() = default;
};

// Turns markup files into calls of its listener, with the styles of the resource dictionaries
// applied in their precedence. UI thread only.
class ICmlParser
{
public:
    // Builds the tree of one markup file. With a rectangle the root element becomes a new
    // object below parent, placed by it; without, parent itself takes the root's styles and
    // attributes. The root object, or null when the file cannot be read or holds no element.
    virtual ICmlObject *Parse(const QString &path, ICmlObject *parent, const SkinRect *rect) = 0;
    // Loads the resource file and the dictionaries it names; false only when the resource file
    // itself cannot be read or holds no element.
    virtual bool LoadResources(const QString &path) = 0;
    // Releases the dictionaries and deletes the parser.
    virtual void Release() = 0;
    // The folder relative dictionary paths are joined to (ends with a separator).
    virtual void SetBasePath(const QString &folder) = 0;
    virtual ~ICmlParser() = default;
};

// A new parser bound to the listener (not owned); null when memory runs out.
ICmlParser *CreateCmlParser(ICmlParserListener *listener);
