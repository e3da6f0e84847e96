/*
 * Reads markup files and drives a listener that makes the real objects. LoadResources copies style
 * dictionaries into trees that stay in m_styles for the parser's lifetime; Parse then walks a
 * markup file and, for each element, sends styles and attributes to the listener before the
 * children are built. Styles are looked up only while parsing, so the resources must be loaded
 * first to have an effect. Both walks keep their own stack instead of recursing, and exceptions
 * derived from std::exception end in a warning and a failed result at the two public entry points.
 */
#include "updater/skin/CCmlParser.h"

#include "updater/skin/CXmlReader.h"
#include "updater/skin/ICmlObject.h"
#include "updater/skin/IXmlObject.h"
#include "updater/skin/SkinStrings.h"

#include <climits>
#include <exception>
#include <new>

namespace {

const QString kControlKey = QStringLiteral("Control");
const QString kStyle = QStringLiteral("Style");

QString nameOf(const CXmlReader &reader, quint32 index)
{
    return CXmlReader::ToString(reader.ElementName(index));
}

// A setter counts with exactly two attributes, "Property" first and "Value" second.
bool readSetter(IXmlObject *child, QString *property, QString *value)
{
    // The output strings may be overwritten even when the answer is false, so callers use them
    // only after true. The attribute names are checked by position: "Value" before "Property" is
    // refused.
    if (child->GetName() != QLatin1String("Setter") || child->GetAttributeCount() != 2)
        return false;
    QString first;
    QString second;
    child->GetAttribute(first, *property, 0);
    child->GetAttribute(second, *value, 1);
    return first == QLatin1String("Property") && second == QLatin1String("Value");
}

bool hasAttribute(CXmlReaderNode &node, const QString &name)
{
    const int count = node.GetAttributeCount();
    for (int i = 0; i < count; ++i) {
        if (CXmlReader::ToString(node.GetAttributeName(i)) == name)
            return true;
    }
    return false;
}

// The value of Left or Top moved by the rectangle's corner, kept within int.
QString shifted(const QString &value, int by)
{
    // The sum is made in 64 bits and then clamped: "10" moved by 5 gives "15", while 2147483647
    // moved by 1 stays 2147483647 instead of overflowing.
    return QString::number(qBound<qint64>(INT_MIN, qint64(WideToInt(value)) + by, INT_MAX));
}

bool loadMarkup(CXmlReader &reader, const QString &path)
{
    // Has to be set before the load, since it governs how the file is read.
    reader.setKeepWhitespace(true);
    if (!reader.LoadFromFile(path)) {
        qWarning("markup: cannot read \"%s\": %s (near \"%s\")", qPrintable(path),
            qPrintable(reader.ErrorText()), qPrintable(reader.ErrorContext()));
        return false;
    }
    // Index 0 means "no element" in the child and sibling links, and the root is element 1, so a
    // count of 1 leaves nothing to parse.
    if (reader.ElementCount() <= 1) {
        qWarning("markup: \"%s\" holds no element", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

// Gives null when memory runs out. The caller ends the parser's life with Release, not with
// delete.
ICmlParser *CreateCmlParser(ICmlParserListener *listener)
{
    return new (std::nothrow) CCmlParser(listener);
}

CCmlParser::CCmlParser(ICmlParserListener *listener)
    : m_listener(listener)
{
}

CCmlParser::~CCmlParser()
{
    // The map owns one tree per key; a tree refused as a duplicate was released at loading and is
    // not in here.
    for (auto &entry : m_styles)
        entry.second->Release();
    m_styles.clear();
}

void CCmlParser::Release()
{
    // The parser must have been made with new, and must not be touched after this call.
    delete this;
}

std::vector<QString> CCmlParser::StyleKeys() const
{
    std::vector<QString> keys;
    for (const auto &entry : m_styles)
        keys.push_back(entry.first);
    return keys;
}

// Copies the file into objects made by the listener, so the result outlives the local reader. The
// caller owns the tree and must release it or store it in m_styles.
IXmlObject *CCmlParser::LoadTree(const QString &path)
{
    CXmlReader reader;
    if (!m_listener || !loadMarkup(reader, path))
        return nullptr;
    // Gives null when the listener has no object for the name; for a child that skips its whole
    // subtree, for the root it fails the load.
    const auto make = [&](quint32 index, IXmlObject *parent) -> IXmlObject * {
        const QString name = nameOf(reader, index);
        IXmlObject *object = m_listener->CreateXmlObject(name);
        if (!object)
            return nullptr;
        object->Initialize(name, parent);
        CXmlReaderNode(index, &reader).ApplyAttributes(object);
        return object;
    };
    IXmlObject *root = make(1, nullptr);
    if (!root)
        return nullptr;
    // Depth first on a stack of our own: a deep file needs no deep recursion.
    struct Open
    {
        quint32 next; // the next child to copy, 0 when done
        IXmlObject *object;
    };
    std::vector<Open> open { { reader.GetElement(1).firstChild, root } };
    while (!open.empty()) {
        // No children are left, so the element is complete with all its descendants in place. The
        // root, alone at the bottom of the stack, gets no OnComplete call.
        if (open.back().next == 0) {
            if (open.size() > 1)
                open.back().object->OnComplete();
            open.pop_back();
            continue;
        }
        const quint32 index = open.back().next;
        IXmlObject *parent = open.back().object;
        // The sibling is stored before the child is made: a refused child must still be stepped
        // over, and the push_back below may move the stack's entries in memory.
        open.back().next = reader.GetElement(index).nextSibling;
        IXmlObject *child = make(index, parent);
        if (!child)
            continue;
        parent->AddChild(child);
        open.push_back({ reader.GetElement(index).firstChild, child });
    }
    return root;
}

// Works in two steps: the file at path lists the sources, then each source is loaded as a
// dictionary. A source that cannot be loaded is skipped and the result is still true; false means
// that the list itself failed or an exception came up.
bool CCmlParser::LoadResources(const QString &path)
{
    try {
        IXmlObject *resources = LoadTree(path);
        if (!resources)
            return false;
        if (resources->GetName() == QLatin1String("ResourceDictionary.MergedDictionaries")) {
            for (int i = 0; i < resources->GetChildCount(); ++i) {
                IXmlObject *child = resources->GetChild(i);
                if (child->GetAttributeCount() == 0)
                    continue;
                QString name;
                QString source;
                // The first attribute's value is taken as the source, whatever the attribute is
                // called.
                child->GetAttribute(name, source, 0);
                m_sources.push_back(source);
            }
        }
        for (const QString &source : m_sources) {
            // The base path is put in front as it stands, with no separator added: "/skin/" and
            // "a.xml" give "/skin/a.xml". A source with a leading slash ignores it.
            const QString resolved
                = source.startsWith(QLatin1Char('/')) ? source : m_basePath + source;
            IXmlObject *dictionary = LoadTree(resolved);
            if (!dictionary)
                continue;
            const QString rootName = dictionary->GetName();
            // The key is the root's name up to the first dot, so both "Button" and
            // "Button.Resources" are filed under "Button".
            const int dot = rootName.indexOf(QLatin1Char('.'));
            const QString key = dot < 0 ? rootName : rootName.left(dot);
            // The first file of a key keeps it.
            if (!m_styles.emplace(key, dictionary).second)
                dictionary->Release();
        }
        // Emptied on the failure path too, so that the next call does not load these sources
        // again.
        m_sources.clear();
        resources->Release();
        return true;
    } catch (const std::exception &e) {
        qWarning("markup: loading the resources of \"%s\" failed: %s", qPrintable(path), e.what());
        m_sources.clear();
        return false;
    }
}

// Sends only the setters standing directly under the dictionary's root; Style children fail
// readSetter and are passed over. A key without a dictionary changes nothing.
void CCmlParser::ApplyImplicitStyle(const QString &key, ICmlObject *object)
{
    const auto found = m_styles.find(key);
    if (found == m_styles.end())
        return;
    IXmlObject *tree = found->second;
    QString property;
    QString value;
    for (int i = 0; i < tree->GetChildCount(); ++i) {
        if (readSetter(tree->GetChild(i), &property, &value))
            m_listener->SetAttribute(object, property, value);
    }
}

// Looks among the Style children of the element type's dictionary. The first attribute of a Style
// is compared as its key, whatever its name, and the first match ends the search, so a later Style
// with the same key is not reached.
void CCmlParser::ApplyNamedStyle(
    const QString &elementName, ICmlObject *object, CXmlReaderNode &node, const QString &key)
{
    const auto found = m_styles.find(elementName);
    if (found == m_styles.end())
        return;
    IXmlObject *tree = found->second;
    for (int i = 0; i < tree->GetChildCount(); ++i) {
        IXmlObject *style = tree->GetChild(i);
        if (style->GetName() != kStyle || style->GetAttributeCount() == 0)
            continue;
        QString name;
        QString styleKey;
        style->GetAttribute(name, styleKey, 0);
        if (styleKey != key)
            continue;
        QString property;
        QString value;
        for (int s = 0; s < style->GetChildCount(); ++s) {
            // What the element sets itself wins, wherever its attribute stands.
            if (readSetter(style->GetChild(s), &property, &value) && !hasAttribute(node, property))
                m_listener->SetAttribute(object, property, value);
        }
        return;
    }
}

// A "Style" attribute is expanded at its place in the sequence instead of being passed on. The
// shift is given only for the root of a file placed by a rectangle; children get null, and their
// positions go through unchanged.
void CCmlParser::ApplyAttributes(
    const QString &elementName, ICmlObject *object, CXmlReaderNode &node, const SkinRect *shift)
{
    const int count = node.GetAttributeCount();
    for (int i = 0; i < count; ++i) {
        const QString name = CXmlReader::ToString(node.GetAttributeName(i));
        const QString value = CXmlReader::ToString(node.GetAttributeValue(i));
        if (name == kStyle) {
            ApplyNamedStyle(elementName, object, node, value);
        } else if (shift && name == QLatin1String("Left")) {
            m_listener->SetAttribute(object, name, shifted(value, shift->left));
        } else if (shift && name == QLatin1String("Top")) {
            m_listener->SetAttribute(object, name, shifted(value, shift->top));
        } else {
            m_listener->SetAttribute(object, name, value);
        }
    }
}

// Builds the elements depth first in document order, starting with first and its siblings under
// parent. A first of 0 means no children, and the loop ends at once.
void CCmlParser::ParseChildren(CXmlReader &reader, quint32 first, ICmlObject *parent)
{
    struct Open
    {
        quint32 next; // the next child to build, 0 when done
        ICmlObject *object;
    };
    std::vector<Open> open { { first, parent } };
    while (!open.empty()) {
        if (open.back().next == 0) {
            open.pop_back();
            continue;
        }
        const quint32 index = open.back().next;
        ICmlObject *owner = open.back().object;
        // Advanced before CreateElement, so that an unknown element is passed over instead of
        // being met again forever.
        open.back().next = reader.GetElement(index).nextSibling;
        const QString name = nameOf(reader, index);
        ICmlObject *object = m_listener->CreateElement(name, owner);
        if (!object)
            continue; // an element not known drops its subtree
        // The general style goes before the one for the element's name, and both before the
        // attributes, so the most specific value is sent last.
        ApplyImplicitStyle(kControlKey, object);
        ApplyImplicitStyle(name, object);
        CXmlReaderNode node(index, &reader);
        ApplyAttributes(name, object, node, nullptr);
        // The control is made after the element's styles and attributes were sent and before its
        // children are built.
        m_listener->CreateControl(object);
        open.push_back({ reader.GetElement(index).firstChild, object });
    }
}

// With a rectangle, a new root element is made under parent and placed by it. Without one, parent
// itself stands for the file's root: it takes the root's styles and attributes, is what the call
// returns, and has to be a real object.
ICmlObject *CCmlParser::Parse(const QString &path, ICmlObject *parent, const SkinRect *rect)
{
    try {
        CXmlReader reader;
        if (!m_listener || !loadMarkup(reader, path))
            return nullptr;
        const QString rootName = nameOf(reader, 1);
        CXmlReaderNode node(1, &reader);
        ICmlObject *root = parent;
        if (rect) {
            root = m_listener->CreateElement(rootName, parent);
            if (!root) {
                qWarning("markup: the root \"%s\" of \"%s\" is not known", qPrintable(rootName),
                    qPrintable(path));
                return nullptr;
            }
        }
        ApplyImplicitStyle(kControlKey, root);
        ApplyImplicitStyle(rootName, root);
        if (rect) {
            // Sent after the implicit styles and before the file's own attributes. Left 10 and
            // right 110 give Width "100"; the subtraction is in 64 bits so that extreme corners do
            // not overflow.
            m_listener->SetAttribute(root, QStringLiteral("Left"), QString::number(rect->left));
            m_listener->SetAttribute(root, QStringLiteral("Top"), QString::number(rect->top));
            m_listener->SetAttribute(
                root, QStringLiteral("Width"), QString::number(qint64(rect->right) - rect->left));
            m_listener->SetAttribute(
                root, QStringLiteral("Height"), QString::number(qint64(rect->bottom) - rect->top));
        }
        // Left and Top in the file count from the rectangle's corner: "5" with a left of 10 is
        // sent as "15", and without a Left the 10 sent above remains the last value.
        ApplyAttributes(rootName, root, node, rect);
        // The new root is created directly, not through the listener's CreateControl as the
        // children are, and before they are built.
        if (rect)
            root->Create();
        ParseChildren(reader, reader.GetElement(1).firstChild, root);
        reader.Release();
        // Reached only when the whole tree was built; a failed parse returns null without this
        // call.
        m_listener->EndParse(root);
        return root;
    } catch (const std::exception &e) {
        qWarning("markup: parsing \"%s\" failed: %s", qPrintable(path), e.what());
        return nullptr;
    }
}
