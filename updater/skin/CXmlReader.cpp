/*
 * Cuts an XML text up inside its own buffer and links the elements by index in a table. Both ways
 * of loading end in LoadFromData, which decodes the bytes and runs Tokenize; that writes NULs over
 * delimiters and records offsets. CXmlReaderNode later finds the attributes by reading the same
 * buffer again, so MapAttributes depends on exactly which characters Tokenize blanks, ends or
 * leaves standing. A failed load drops the document and keeps the file name.
 */
#include "updater/skin/CXmlReader.h"

#include "updater/skin/IXmlObject.h"

#include <QFile>

#include <new>

namespace {

const QChar kEmpty[1] = { QChar(0) };

bool isSpace(QChar c)
{
    // NUL counts as a blank too, which lets both scanners step over terminators already written
    // into the buffer.
    return c.unicode() <= 32;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':')
        || c == QLatin1Char('.');
}

// An open element whose children are being read.
struct Open
{
    quint32 index;
    quint32 lastChild;
    int nameLength;
};

} // namespace

bool CXmlReader::Fail(const char *message, int position)
{
    m_errorText = QString::fromLatin1(message).left(kMaxErrorChars);
    m_errorContext.clear();
    const QChar *t = m_text.constData();
    // A position of -1 marks an error outside the text and leaves the context empty.
    for (int i = position; i >= 0 && i < m_length && m_errorContext.size() < kMaxContextChars; ++i)
        m_errorContext.append(t[i]);
    return false;
}

bool CXmlReader::LoadFromFile(const QString &path)
{
    Release();
    m_fileName = path;
    m_errorText.clear();
    m_errorContext.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail("Error opening file", -1);
    const qint64 size = file.size();
    if (size == 0)
        return Fail("File is empty", -1);
    // Checked before anything is reserved for the content.
    if (size > kMaxFileSize)
        return Fail("File too large", -1);
    QByteArray bytes;
    try {
        bytes = file.read(size);
    } catch (const std::bad_alloc &) {
        return Fail("Could not read file", -1);
    }
    // A short or failed read shows up as a size other than the one asked for.
    if (bytes.size() != size)
        return Fail("Could not read file", -1);
    file.close();
    return LoadFromData(bytes, path);
}

bool CXmlReader::LoadFromData(const QByteArray &bytes, const QString &name)
{
    Release();
    m_fileName = name;
    m_errorText.clear();
    m_errorContext.clear();
    if (bytes.isEmpty())
        return Fail("File is empty", -1);
    if (bytes.size() > kMaxFileSize)
        return Fail("File too large", -1);
    const bool bom = bytes.size() > 2 && bytes.startsWith("\xEF\xBB\xBF");
    try {
        m_text = QString::fromUtf8(bytes.constData() + (bom ? 3 : 0), bytes.size() - (bom ? 3 : 0));
        // A NUL in the file ends the document, as the end of the buffer does.
        const int nul = m_text.indexOf(QChar(0));
        if (nul >= 0)
            m_text.truncate(nul);
        // Taken before the extra NUL is added, so t[m_length] can be read and ends a text that
        // runs to the end of the document.
        m_length = m_text.size();
        m_text.append(QChar(0));
        m_text.detach();
    } catch (const std::bad_alloc &) {
        Release();
        m_fileName = name;
        return false;
    }
    if (!Tokenize()) {
        const QString error = m_errorText;
        const QString context = m_errorContext;
        Release();
        // Release clears the file name as well, so it is set again for the caller to report.
        m_fileName = name;
        m_errorText = error;
        m_errorContext = context;
        return false;
    }
    return true;
}

void CXmlReader::Release()
{
    m_text.clear();
    m_text.squeeze();
    m_length = 0;
    // Swapping with an empty vector gives the memory back, which clear() alone does not do. The
    // error strings are left for the caller.
    std::vector<Element>().swap(m_elements);
    m_fileName.clear();
}

const QChar *CXmlReader::ElementName(quint32 index) const
{
    if (index == 0 || index >= m_elements.size())
        return kEmpty;
    return m_text.constData() + m_elements[index].nameOffset;
}

const QChar *CXmlReader::ElementText(quint32 index) const
{
    if (index == 0 || index >= m_elements.size())
        return kEmpty;
    return m_text.constData() + m_elements[index].contentOffset;
}

CXmlReaderNode CXmlReader::Root() const
{
    return m_elements.size() > 1 ? CXmlReaderNode(1, this) : CXmlReaderNode();
}

QString CXmlReader::ToString(const QChar *p)
{
    if (!p)
        return QString();
    int n = 0;
    while (p[n].unicode())
        ++n;
    return QString(p, n);
}

bool CXmlReader::Tokenize()
{
    QChar *t = m_text.data();
    const int n = m_length;
    int pos = 0;
    const auto atEnd = [&] { return pos >= n; };
    const auto skipSpace = [&] {
        while (pos < n && isSpace(t[pos]))
            ++pos;
    };
    const auto at = [&](int p, char c) { return p < n && t[p] == QLatin1Char(c); };
    // Skips up to and including the first occurrence of the two characters.
    const auto skipPast = [&](char a, char b) {
        while (pos < n && !(t[pos] == QLatin1Char(a) && at(pos + 1, b)))
            ++pos;
        pos = pos < n ? pos + 2 : n;
    };
    // Call with pos on the first character of the name. Growing can move the table, so elements
    // are reached by index and no reference to one is held across a call.
    const auto newEntry = [&](quint32 parent) {
        // A full table of 501 entries reserves 501 + 250 + 500 = 1251.
        if (m_elements.size() == m_elements.capacity())
            m_elements.reserve(m_elements.capacity() + m_elements.capacity() / 2 + 500);
        Element e;
        e.nameOffset = quint32(pos);
        e.parent = parent;
        m_elements.push_back(e);
        return quint32(m_elements.size() - 1);
    };

    // Decodes character data in place up to the terminator or the end of the text; the freed
    // places are blanked and the decoded text ends with a NUL. Returns where it stopped.
    const auto readData = [&](char terminator) {
        // The write place w never passes the read place r, because each entity shrinks to one
        // character. For A&amp;B before a closing quote, w ends 3 and r 7 places after the start:
        // the result is A&B, a NUL and three blanks.
        int w = pos;
        int r = pos;
        static const struct
        {
            const char *name;
            int length;
            char value;
        } kEntities[] = { { "&amp;", 5, '&' }, { "&lt;", 4, '<' }, { "&gt;", 4, '>' },
            { "&quot;", 6, '"' }, { "&apos;", 6, '\'' } };
        while (r < n && t[r] != QLatin1Char(terminator)) {
            const QChar c = t[r];
            if (c == QLatin1Char('&')) {
                bool decoded = false;
                // Decoded characters are not read again, so &amp;lt; becomes the text &lt; and not
                // a '<'. An unknown entity keeps its '&' and is copied as it stands.
                for (const auto &entity : kEntities) {
                    if (r + entity.length > n)
                        continue;
                    int k = 0;
                    while (k < entity.length && t[r + k] == QLatin1Char(entity.name[k]))
                        ++k;
                    if (k == entity.length) {
                        t[w++] = QLatin1Char(entity.value);
                        r += entity.length;
                        decoded = true;
                        break;
                    }
                }
                if (!decoded) {
                    t[w++] = c;
                    ++r;
                }
            } else if (c == QLatin1Char(' ')) {
                t[w++] = c;
                ++r;
                // Only a blank starts the shortening; a line break or tab in front of it is
                // copied. A blank, a line break and a tab in a row become one blank.
                if (!m_keepWhitespace) {
                    while (r < n && isSpace(t[r]) && t[r] != QLatin1Char(terminator))
                        ++r;
                }
            } else {
                t[w++] = c;
                ++r;
            }
        }
        // Leftover characters of decoded entities must go, or MapAttributes would take them for
        // the next attribute's name.
        for (int i = w; i < r; ++i)
            t[i] = QLatin1Char(' ');
        // When nothing shrank there is no room for a NUL here. The caller then ends the text by
        // overwriting the terminator itself.
        if (w < r)
            t[w] = QChar(0);
        return r;
    };

    // At "</" of the open element: checks the closing name and moves past the tag.
    const auto closeElement = [&](quint32 index, int length) {
        // Ends the element's text if readData could not, since the '<' stands right behind it.
        t[pos] = QChar(0);
        pos += 2;
        skipSpace();
        const int closingName = pos;
        const QChar *name = t + m_elements[index].nameOffset;
        bool same = pos + length <= n;
        for (int k = 0; same && k < length; ++k)
            same = t[pos + k] == name[k];
        if (same) {
            pos += length;
            skipSpace();
            // The '>' must follow the name, which catches a longer closing name: for an element a,
            // the tag </ab> matches one character and then fails on the b.
            same = at(pos, '>');
        }
        if (!same)
            return Fail("Unmatched closing tag", closingName);
        ++pos;
        return true;
    };

    enum Outcome { Done, Children, Failed };
    int nameLength = 0;
    // Reads a start tag from its name on, the character data after it and, for an element
    // without children, its closing tag. Children: the element is left open with pos at the '<'
    // of its first child.
    const auto readElement = [&](quint32 index, quint32 parent) -> Outcome {
        const int nameStart = pos;
        while (pos < n && isNameChar(t[pos]))
            ++pos;
        if (atEnd()) {
            Fail("Error parsing element name", nameStart);
            return Failed;
        }
        nameLength = pos - nameStart;
        if (t[pos] == QLatin1Char('>')) {
            t[pos] = QChar(0); // the '>' is known; the name ends here
        } else {
            // A '/' directly after the name has to survive until the "/>" test below, which then
            // ends the name with its own NUL.
            if (t[pos] != QLatin1Char('/'))
                t[pos] = QChar(0);
            skipSpace();
            while (pos < n && t[pos] != QLatin1Char('>') && t[pos] != QLatin1Char('/')) {
                const int attributeStart = pos;
                while (pos < n && isNameChar(t[pos]))
                    ++pos;
                const int attributeEnd = pos;
                skipSpace();
                // A value without a name would be taken for the next name by the node's
                // mapping, which skips from name to name over the NULs.
                if (!at(pos, '=') || attributeEnd == attributeStart) {
                    Fail("Error while parsing attributes", attributeStart);
                    return Failed;
                }
                // The order matters: in a="1" the equals sign is also the place right after the
                // name, so the NUL must be written last. In a = "1" the two places differ, and the
                // blank hides the equals sign from MapAttributes.
                t[pos] = QLatin1Char(' ');
                t[attributeEnd] = QChar(0);
                ++pos;
                skipSpace();
                // Only double quotes are accepted. The opening quote stays in the buffer, because
                // MapAttributes recognises a value by it.
                if (!at(pos, '"')) {
                    Fail("Expected attribute value", pos);
                    return Failed;
                }
                ++pos;
                pos = readData('"');
                if (atEnd()) {
                    Fail("Error while parsing attribute string", pos);
                    return Failed;
                }
                t[pos] = QChar(0);
                ++pos;
                skipSpace();
            }
            if (at(pos, '/') && at(pos + 1, '>')) {
                // The content offset bounds the attribute scan, and the NUL put there makes the
                // element's text empty.
                m_elements[index].contentOffset = quint32(pos);
                t[pos] = QChar(0);
                pos += 2;
                return Done;
            }
            if (!at(pos, '>')) {
                Fail("Expected start-tag closing", pos);
                return Failed;
            }
        }
        ++pos;
        m_elements[index].contentOffset = quint32(pos);
        pos = readData('<');
        if (atEnd()) {
            // The root and its children may stay open at the end of the file.
            if (parent == 0 || parent == 1)
                return Done;
            Fail("Expected end-tag start", pos);
            return Failed;
        }
        // Character data is taken only directly after a start tag. Once a child or comment has
        // begun, the main loop accepts nothing but blanks and further tags up to the closing tag.
        if (!at(pos + 1, '/'))
            return Children;
        return closeElement(index, nameLength) ? Done : Failed;
    };

    m_elements.clear();
    m_elements.emplace_back(); // entry 0 is reserved
    m_errorText.clear();
    m_errorContext.clear();

    // Nesting is followed on a stack of our own, so a deep document needs no deep recursion.
    std::vector<Open> open;
    quint32 lastTop = 0;
    for (;;) {
        skipSpace();
        // Entry 1 is the first top-level element, so a parent of 1 means the root is the innermost
        // open element. The end of the text is accepted there, but not inside a deeper open
        // element that has children.
        const quint32 parent = open.empty() ? 0 : open.back().index;
        if (atEnd()) {
            if (open.empty() || parent == 1)
                return true;
            return Fail("Expected start tag", pos);
        }
        if (t[pos] != QLatin1Char('<'))
            return Fail("Expected start tag", pos);
        if (at(pos + 1, '/')) {
            if (open.empty())
                return true; // a closing tag at the top level ends the document
            // Copied because pop_back destroys the entry. Only elements that had a child or
            // comment inside come here; the others were closed in readElement.
            const Open current = open.back();
            open.pop_back();
            if (!closeElement(current.index, current.nameLength))
                return false;
            continue;
        }
        // Also ends the text of the open element in front of its first child.
        t[pos] = QChar(0);
        ++pos;
        skipSpace();
        if (at(pos, '!')) {
            // Everything after "<!" is skipped up to the first "->", so a comment must not contain
            // that pair earlier.
            skipPast('-', '>');
            continue;
        }
        if (at(pos, '?')) {
            skipPast('?', '>');
            continue;
        }
        const quint32 index = newEntry(parent);
        // Remembering the last sibling at each level lets a new element be linked without walking
        // the chain. Zero can mean "none" because entry 0 is never a real element.
        if (open.empty()) {
            if (lastTop)
                m_elements[lastTop].nextSibling = index;
            lastTop = index;
        } else {
            Open &p = open.back();
            if (p.lastChild)
                m_elements[p.lastChild].nextSibling = index;
            else
                m_elements[p.index].firstChild = index;
            p.lastChild = index;
        }
        switch (readElement(index, parent)) {
        case Failed:
            return false;
        case Children:
            // nameLength is shared by all start tags and overwritten by the next one, so the stack
            // keeps this element's value for its closing tag.
            open.push_back({ index, 0, nameLength });
            break;
        case Done:
            break;
        }
    }
}

void CXmlReaderNode::MapAttributes()
{
    m_attributeCount = 0;
    if (!m_reader || m_index == 0 || m_index >= m_reader->ElementCount())
        return;
    const QChar *t = m_reader->Text();
    const CXmlReader::Element &e = m_reader->GetElement(m_index);
    // Everything between the name and the content offset belongs to the start tag. In <a b="1">
    // the name is at 1 and the content at 9, and the scan finds the attribute name at 3 and its
    // value at 6.
    const quint32 end = e.contentOffset;
    quint32 p = e.nameOffset;
    while (p < end && t[p].unicode())
        ++p;
    ++p; // past the NUL that ends the name
    const auto skipSpace = [&] {
        while (p < end && isSpace(t[p]))
            ++p;
    };
    // Attributes beyond the limit are passed over without an error.
    while (m_attributeCount < quint32(kMaxAttributes)) {
        skipSpace();
        // The '>' of a tag with attributes is still in the buffer and stops the scan. One inside a
        // value does no harm, as values are stepped over as far as their NUL.
        if (p >= end || t[p] == QLatin1Char('>'))
            break;
        const quint32 name = p;
        while (p < end && t[p].unicode())
            ++p;
        ++p;
        skipSpace(); // the blank where the equals sign stood
        if (p >= end)
            break;
        if (t[p] != QLatin1Char('"'))
            continue;
        const quint32 value = p + 1;
        m_attributes[m_attributeCount][0] = name;
        m_attributes[m_attributeCount][1] = value;
        ++m_attributeCount;
        p = value;
        while (p < end && t[p].unicode())
            ++p;
        // Blanks and a second NUL may follow a value that shrank while decoding; skipSpace passes
        // both on the next round.
        ++p;
    }
}

int CXmlReaderNode::GetAttributeCount()
{
    if (!m_reader)
        return 0;
    // Zero also means "no attributes", so such an element is scanned again on each call. Once
    // found, offsets are not looked up again: a node must not be used after its reader loads
    // another document.
    if (m_attributeCount == 0)
        MapAttributes();
    return int(m_attributeCount);
}

const QChar *CXmlReaderNode::Attribute(int index, int part)
{
    if (!m_reader)
        return nullptr;
    if (m_attributeCount == 0)
        MapAttributes();
    if (index < 0 || quint32(index) >= m_attributeCount)
        return kEmpty;
    return m_reader->Text() + m_attributes[index][part];
}

const QChar *CXmlReaderNode::GetAttributeName(int index)
{
    return Attribute(index, 0);
}

const QChar *CXmlReaderNode::GetAttributeValue(int index)
{
    return Attribute(index, 1);
}

void CXmlReaderNode::ApplyAttributes(IXmlObject *object)
{
    // The object gets strings of its own, independent of the buffer. Repeated names are handed
    // over each time, so what a duplicate does is up to SetAttribute.
    const int count = GetAttributeCount();
    for (int i = 0; i < count; ++i)
        object->SetAttribute(
            CXmlReader::ToString(GetAttributeName(i)), CXmlReader::ToString(GetAttributeValue(i)));
}
