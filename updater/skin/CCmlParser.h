#pragma once

#include "updater/skin/ICmlParser.h"

#include <QString>

#include <map>
#include <vector>

class CXmlReader;
class CXmlReaderNode;

// The markup parser. Resource dictionaries are kept as element trees by key: "Control" for the
// styles of every element, or an element name ("Button") for that element's implicit style
// (its Setter children) and named styles (its Style children). For one element the calls come
// in this order: the implicit style of "Control", that of the element's name, then its
// attributes in document order, where "Style" applies the named style of the element's own
// type, less the setters of properties the element sets itself. A file that does not load
// fails only its own load; an element the listener does not know drops its subtree.
class CCmlParser : public ICmlParser
{
public:
    explicit CCmlParser(ICmlParserListener *listener);
    ~CCmlParser() override;
    CCmlParser(const CCmlParser &) = delete;
    CCmlParser &operator=(const CCmlParser &) = delete;

    ICmlObject *Parse(const QString &path, ICmlObject *parent, const SkinRect *rect) override;
    bool LoadResources(const QString &path) override;
    void Release() override;
    void SetBasePath(const QString &folder) override { m_basePath = folder; }

    QString BasePath() const { return m_basePath; }
    // The keys of the dictionaries loaded, in key order.
    std::vector<QString> StyleKeys() const;

private:
    // The file as an element tree made by the listener, or null.
    IXmlObject *LoadTree(const QString &path);
    void ApplyImplicitStyle(const QString &key, ICmlObject *object);
    void ApplyNamedStyle(
        const QString &elementName, ICmlObject *object, CXmlReaderNode &node, const QString &key);
    // The element's attributes in order; Left and Top shifted by the rectangle when given.
    void ApplyAttributes(const QString &elementName, ICmlObject *object, CXmlReaderNode &node,
        const SkinRect *shift);
    void ParseChildren(CXmlReader &reader, quint32 first, ICmlObject *parent);

    ICmlParserListener *m_listener;
    std::vector<QString> m_sources;
    std::map<QString, IXmlObject *> m_styles;
    QString m_basePath;
};
