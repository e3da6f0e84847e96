#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include <vector>

class CXmlReaderNode;
class IXmlObject;

// The skin's small XML reader. A whole file is read, converted to UTF-16 and cut up in place:
// names, attribute values and texts end with NUL characters written into the one buffer, and
// an element table records where each element lies and how the elements hang together. Callers
// walk the table, or a node handle of one element; both are valid while the document is loaded.
class CXmlReader
{
public:
    struct Element
    {
        quint32 nameOffset = 0;
        quint32 firstChild = 0; // 0: none
        quint32 nextSibling = 0; // 0: none
        quint32 parent = 0; // 0: a top-level element
        // After the '>' of the start tag; for an empty element ("/>"), where its '/' was.
        quint32 contentOffset = 0;
    };

    // The largest file read, in bytes.
    static constexpr qint64 kMaxFileSize = 4194304;
    static constexpr int kMaxErrorChars = 99;
    static constexpr int kMaxContextChars = 49;

    CXmlReader() = default;
    ~CXmlReader() { Release(); }
    CXmlReader(const CXmlReader &) = delete;
    CXmlReader &operator=(const CXmlReader &) = delete;

    // Reads and cuts up a whole file; on failure ErrorText() says why and nothing is loaded.
    bool LoadFromFile(const QString &path);
    // The same for bytes already in memory, as if they were the file's content.
    bool LoadFromData(const QByteArray &bytes, const QString &name = QString());
    // Frees the document; loading again and destroying the reader do it first.
    void Release();

    // Every caller switches it on before loading: blanks in texts are kept as they are.
    bool keepWhitespace() const { return m_keepWhitespace; }
    void setKeepWhitespace(bool keep) { m_keepWhitespace = keep; }

    // Entries in the table, the reserved entry 0 included: the root is entry 1 and exists when
    // the count is above 1. Further top-level elements follow the root as its next siblings.
    quint32 ElementCount() const { return quint32(m_elements.size()); }
    const Element &GetElement(quint32 index) const { return m_elements.at(index); }
    // The NUL-terminated buffer; null while nothing is loaded.
    const QChar *Text() const { return m_text.isEmpty() ? nullptr : m_text.constData(); }
    // The element's name and the text that begins its content, NUL-terminated in the buffer.
    const QChar *ElementName(quint32 index) const;
    const QChar *ElementText(quint32 index) const;
    // A node of the root: (1, no attributes mapped, this reader); empty without a root.
    CXmlReaderNode Root() const;

    QString ErrorText() const { return m_errorText; }
    // Up to 49 characters of the document from where reading failed.
    QString ErrorContext() const { return m_errorContext; }
    QString FileName() const { return m_fileName; }

    // The NUL-terminated text at p as a string.
    static QString ToString(const QChar *p);

private:
    bool Tokenize();
    bool Fail(const char *message, int position);

    QString m_text; // the buffer, with one NUL past the document
    int m_length = 0; // the document's characters
    std::vector<Element> m_elements;
    QString m_errorText;
    QString m_errorContext;
    bool m_keepWhitespace = false;
    QString m_fileName;
};

// A handle of one element of a loaded document, copied freely. Its attributes are found on
// first use; up to 64 are visible.
class CXmlReaderNode
{
public:
    static constexpr int kMaxAttributes = 64;

    CXmlReaderNode() = default;
    CXmlReaderNode(quint32 index, const CXmlReader *reader)
        : m_index(index)
        , m_reader(reader)
    {
    }

    quint32 Index() const { return m_index; }
    const CXmlReader *Reader() const { return m_reader; }
    bool IsNull() const { return m_reader == nullptr; }

    // Finds the element's attributes.
    void MapAttributes();
    int GetAttributeCount();
    // A pointer into the document's text: null without a reader, an empty text for an index
    // outside the attributes.
    const QChar *GetAttributeName(int index);
    const QChar *GetAttributeValue(int index);
    // Hands every attribute, in document order, to the object's SetAttribute.
    void ApplyAttributes(IXmlObject *object);

private:
    const QChar *Attribute(int index, int part);

    quint32 m_index = 0;
    quint32 m_attributeCount = 0; // 0: not mapped yet
    quint32 m_attributes[kMaxAttributes][2] = {};
    const CXmlReader *m_reader = nullptr;
};
