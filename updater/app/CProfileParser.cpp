/*
 * Reads an XML profile into a tree of objects that the listener makes, and writes such a tree back
 * as XML. Load and LoadFromData differ only in where the reader gets its bytes; both end in Build,
 * which reports through the listener's OnError or OnElement. Build and ToXml both walk the tree
 * depth first on an explicit stack. Save is ToXml followed by a write of the UTF-8 bytes.
 */
#include "updater/app/CProfileParser.h"

#include "updater/skin/CXmlReader.h"
#include "updater/skin/IXmlObject.h"

#include "platform/CSavedFile.h"

#include <QFile>

#include <vector>

namespace {

// Text that holds more than tabs and line breaks; a text of blanks counts.
bool isText(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return true;
    }
    return false;
}

QString escaped(const QString &text)
{
    // One pass over the source characters, so the ampersand an entity brings in is not escaped a
    // second time.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

CProfileParser::CProfileParser(IProfileParserListener *listener)
    : m_listener(listener)
{
}

void CProfileParser::Release()
{
    // The parser must have been made with new, and nothing may use it after this call.
    delete this;
}

bool CProfileParser::Load(const QString &file)
{
    CXmlReader reader;
    reader.setKeepWhitespace(true);
    if (!reader.LoadFromFile(file)) {
        m_listener->OnError(QStringLiteral("Fail to load profile file( %1 )").arg(file));
        return false;
    }
    return Build(reader, file);
}

bool CProfileParser::LoadFromData(const QByteArray &bytes, const QString &name)
{
    CXmlReader reader;
    reader.setKeepWhitespace(true);
    if (!reader.LoadFromData(bytes, name)) {
        m_listener->OnError(QStringLiteral("Fail to load profile file( %1 )").arg(name));
        return false;
    }
    return Build(reader, name);
}

bool CProfileParser::Build(CXmlReader &reader, const QString &file)
{
    // The root is element 1, and 0 as a child or sibling index means none, so a document with a
    // root counts at least two entries.
    if (reader.ElementCount() < 2) {
        m_listener->OnError(QStringLiteral("Profile file root node is invalid"));
        return false;
    }

    // One element's object: made, named, given its text and attributes.
    const auto build = [&](quint32 index, IXmlObject *parent) -> IXmlObject * {
        const QString name = CXmlReader::ToString(reader.ElementName(index));
        IXmlObject *object = m_listener->CreateObject(name);
        // The listener can refuse an element name by returning null; that fails the whole build,
        // not just this element.
        if (!object)
            return nullptr;
        object->Initialize(name, parent);
        const QString text = CXmlReader::ToString(reader.ElementText(index));
        // A line break and tabs between child elements are dropped, but a line break followed by
        // blanks is kept as text.
        if (isText(text))
            object->SetText(text);
        CXmlReaderNode(index, &reader).ApplyAttributes(object);
        return object;
    };

    IXmlObject *root = build(1, nullptr);
    bool built = root != nullptr;
    // Depth first, children in document order, on a stack of our own: a deep file needs no
    // deep recursion.
    struct Frame
    {
        quint32 index;
        IXmlObject *object;
        // The child visited last, 0 before the first one; the walk goes on from its nextSibling.
        quint32 lastChild;
    };
    std::vector<Frame> stack;
    if (built)
        stack.push_back({ 1, root, 0 });
    while (built && !stack.empty()) {
        // A reference into the vector: it must not be used after the push_back below, which may
        // move the frames.
        Frame &top = stack.back();
        // For a root 1 with children 2 and 3, lastChild 0 leads to firstChild 2, then 2 leads to
        // 3, and 3 leads to 0, which ends the frame.
        const quint32 next = top.lastChild ? reader.GetElement(top.lastChild).nextSibling
                                           : reader.GetElement(top.index).firstChild;
        if (!next) {
            IXmlObject *done = stack.back().object;
            stack.pop_back();
            // The root is popped last and leaves the stack empty, so it gets no OnComplete;
            // OnElement announces it instead. Children complete before their parent.
            if (!stack.empty())
                done->OnComplete();
            continue;
        }
        top.lastChild = next;
        IXmlObject *child = build(next, top.object);
        if (!child) {
            built = false;
            break;
        }
        // Attached before its own children are built, so after a later failure the root is the one
        // object released here.
        top.object->AddChild(child);
        stack.push_back({ next, child, 0 });
    }
    if (!built) {
        if (root)
            root->Release();
        m_listener->OnError(QStringLiteral("Fail to parse profile file( %1 )").arg(file));
        return false;
    }
    m_listener->OnElement(root);
    return true;
}

QString CProfileParser::ToXml(IXmlObject *root)
{
    m_output.clear();
    if (!root)
        return m_output;
    struct Frame
    {
        IXmlObject *object;
        int depth;
        int nextChild;
    };
    // A nextChild of -1 marks a frame whose start tag is not written yet; from 0 on it is the
    // index of the child to write next.
    std::vector<Frame> stack { { root, 0, -1 } };
    while (!stack.empty()) {
        Frame &top = stack.back();
        IXmlObject *object = top.object;
        const QString indent(top.depth * 2, QLatin1Char(' '));
        if (top.nextChild < 0) {
            m_output += indent + QLatin1Char('<') + object->GetName();
            for (int i = 0; i < object->GetAttributeCount(); ++i) {
                QString name;
                QString value;
                object->GetAttribute(name, value, i);
                m_output += QLatin1Char(' ') + name + QStringLiteral("=\"") + escaped(value)
                    + QLatin1Char('"');
            }
            // Children take precedence over text: the text of an element that has both is not
            // written.
            if (object->GetChildCount() > 0) {
                m_output += QStringLiteral(">\n");
            } else if (!object->GetText().isEmpty()) {
                m_output += QLatin1Char('>') + escaped(object->GetText()) + QStringLiteral("</")
                    + object->GetName() + QStringLiteral(">\n");
            } else {
                m_output += QStringLiteral(" />\n");
            }
            top.nextChild = 0;
        }
        if (top.nextChild < object->GetChildCount()) {
            IXmlObject *child = object->GetChild(top.nextChild++);
            const int depth = top.depth + 1;
            stack.push_back({ child, depth, -1 });
            continue;
        }
        // Elements without children were closed together with their start tag, so only these need
        // an end tag on a line of its own.
        if (object->GetChildCount() > 0)
            m_output += indent + QStringLiteral("</") + object->GetName() + QStringLiteral(">\n");
        stack.pop_back();
    }
    return m_output;
}

bool CProfileParser::Save(const QString &file, IXmlObject *root)
{
    const QByteArray bytes = ToXml(root).toUtf8();
    return CSavedFile::write(file, bytes);
}
