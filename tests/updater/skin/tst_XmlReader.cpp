// The skin's XML reader: what loads, what fails and with which message, and the element table
// and node handles of what loaded.
#include "updater/skin/CXmlReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the XML reader from bytes or a file through to its element table and node handles. A load
// either fills the table, where elements are addressed by index from 1 in document order, or fails
// with a message and leaves no elements. The helpers turn the names and texts of that table into
// QStrings for comparing, and a node pairs an index with its reader to reach the attributes. Blank
// handling is chosen on the reader before it loads.
QString nameOf(const CXmlReader &r, quint32 i)
{
    return CXmlReader::ToString(r.ElementName(i));
}

QString textOf(const CXmlReader &r, quint32 i)
{
    return CXmlReader::ToString(r.ElementText(i));
}

// Keeps blanks, so that texts compare with the document character by character; the folding case
// and the file tests set up their readers themselves.
bool load(CXmlReader &reader, const QByteArray &bytes)
{
    reader.setKeepWhitespace(true);
    return reader.LoadFromData(bytes);
}

} // namespace

TEST(XmlReader, LoadsOrFailsWithItsMessage)
{
    // Besides plain mistakes, the rows pin down how lenient the reader is. One child left open
    // under the root still loads, but three open levels do not, and a closing tag at the top level
    // ends the reading, whatever follows it.
    const struct
    {
        const char *row;
        QByteArray document;
        const char *error; // empty: loads
    } rows[] = {
        { "a root with children", "<a><b/><c x=\"1\">t</c></a>", "" },
        { "a declaration and a comment before the root",
            "<?xml version=\"1.0\"?>\n<!-- note -->\n<a/>", "" },
        { "a comment among the children", "<a><!-- note --><b/></a>", "" },
        { "a closing tag at the top level ends the document", "<a/></z> anything", "" },
        { "the root and one open child at the end", "<root><child>", "" },
        { "three open levels at the end", "<a><b><c>", "Expected end-tag start" },
        { "an open grandchild of an empty child", "<a><b><c/>", "Expected start tag" },
        { "text at the top level", "text", "Expected start tag" },
        { "text after a child", "<a><b/>text</a>", "Expected start tag" },
        { "a name running to the end", "<abc", "Error parsing element name" },
        { "an attribute without an equals sign", "<a x \"1\"/>", "Error while parsing attributes" },
        { "an attribute without a name", "<a =\"1\" =\"2\"/>", "Error while parsing attributes" },
        { "single quotes", "<a x='1'/>", "Expected attribute value" },
        { "an attribute value running to the end", "<a x=\"1",
            "Error while parsing attribute string" },
        { "a slash not closing the tag", "<a x=\"1\"/ >", "Expected start-tag closing" },
        { "a closing tag of another name", "<a><b></c></a>", "Unmatched closing tag" },
        { "a closing tag one character longer", "<ab></abc>", "Unmatched closing tag" },
        { "a closing tag one character shorter", "<abc></ab>", "Unmatched closing tag" },
        { "blanks inside the closing tag", "<a></ a >", "" },
    };
    for (const auto &row : rows) {
        CXmlReader reader;
        const bool loaded = load(reader, row.document);
        // An error that starts with the terminator is the empty string, which marks a row that has
        // to load.
        EXPECT_EQ(loaded, *row.error == 0) << row.row;
        EXPECT_EQ(reader.ErrorText(), QLatin1String(row.error)) << row.row;
        if (!loaded) {
            EXPECT_EQ(reader.ElementCount(), 0u) << row.row; // nothing stays loaded
        }
    }
}

TEST(XmlReader, TellsWhereItFailed)
{
    // One reader serves three loads in a row, so each failure must replace the message and context
    // of the one before.
    CXmlReader reader;
    ASSERT_FALSE(load(reader, "<root><item></items><more/></root>"));
    EXPECT_EQ(reader.ErrorText(), QStringLiteral("Unmatched closing tag"));
    // The context starts at the closing tag's name, just after its "</", and runs on to the end of
    // the document.
    EXPECT_EQ(reader.ErrorContext(), QStringLiteral("items><more/></root>"));
    ASSERT_FALSE(load(reader, "<a><b><c>" + QByteArray(100, 'y')));
    EXPECT_TRUE(reader.ErrorContext().isEmpty()); // failed at the very end
    ASSERT_FALSE(load(reader, "<a><b/>" + QByteArray(100, 'z')));
    // The context is cut at 49 characters, although 100 remain.
    EXPECT_EQ(reader.ErrorContext(), QString(49, QLatin1Char('z')));
}

TEST(XmlReader, RecordsTheTreeAndCutsTextsInPlace)
{
    CXmlReader reader;
    ASSERT_TRUE(load(reader,
        "<root a=\"1\"> lead <first/><second k=\"v\">text</second>"
        "<third><inner/></third></root><next/>"));
    // Entry 0 is reserved, so 0 can stand for "none" in the parent and sibling links. The elements
    // follow in document order: root 1, first 2, second 3, third 4, inner 5, next 6.
    ASSERT_EQ(reader.ElementCount(), 7u); // the reserved entry and six elements
    EXPECT_EQ(nameOf(reader, 1), QStringLiteral("root"));
    // The text is what stands before the first child, with its blanks.
    EXPECT_EQ(textOf(reader, 1), QStringLiteral(" lead "));
    // This refers into the reader's table, so it is used only before the Release below.
    const CXmlReader::Element &root = reader.GetElement(1);
    EXPECT_EQ(root.parent, 0u);
    ASSERT_EQ(root.firstChild, 2u);
    EXPECT_EQ(nameOf(reader, 2), QStringLiteral("first"));
    EXPECT_EQ(reader.GetElement(2).nextSibling, 3u);
    EXPECT_EQ(textOf(reader, 3), QStringLiteral("text"));
    EXPECT_EQ(reader.GetElement(3).nextSibling, 4u);
    EXPECT_EQ(reader.GetElement(4).firstChild, 5u);
    // Indices follow the document, not the level: inner gets 5 right after its parent third,
    // before the top-level next gets 6.
    EXPECT_EQ(reader.GetElement(5).parent, 4u);
    EXPECT_EQ(reader.GetElement(4).nextSibling, 0u);
    // A second top-level element follows the root as its sibling.
    EXPECT_EQ(root.nextSibling, 6u);
    EXPECT_EQ(nameOf(reader, 6), QStringLiteral("next"));
    EXPECT_TRUE(textOf(reader, 2).isEmpty()); // an empty element

    reader.Release();
    // The reserved entry goes too, so the count is 0 and not 1.
    EXPECT_EQ(reader.ElementCount(), 0u);
    EXPECT_EQ(reader.Text(), nullptr);
    EXPECT_TRUE(reader.Root().IsNull());
}

TEST(XmlReader, DecodesTheFiveEntitiesAndNothingElse)
{
    CXmlReader reader;
    ASSERT_TRUE(load(reader,
        "<a v=\"&quot;x&quot; &amp; &apos;y&apos;\">Tom &amp; Jerry &lt;3 "
        "&gt; &copy; &#65; &amp</a>"));
    // The decoded text ends where it ends: no blanks are left where entities were.
    EXPECT_EQ(textOf(reader, 1), QStringLiteral("Tom & Jerry <3 > &copy; &#65; &amp"));
    CXmlReaderNode node = reader.Root();
    EXPECT_EQ(CXmlReader::ToString(node.GetAttributeValue(0)), QStringLiteral("\"x\" & 'y'"));
}

TEST(XmlReader, KeepsOrFoldsBlanks)
{
    // The runs mix blanks, tabs and a line feed; when folding, each run becomes a single blank, in
    // attribute values as well as in text.
    const QByteArray document = "<a v=\"x  \t y\">one  \t\n two</a>";
    CXmlReader keeping;
    ASSERT_TRUE(load(keeping, document));
    EXPECT_EQ(textOf(keeping, 1), QStringLiteral("one  \t\n two"));
    CXmlReader folding;
    folding.setKeepWhitespace(false);
    ASSERT_TRUE(folding.LoadFromData(document));
    EXPECT_EQ(textOf(folding, 1), QStringLiteral("one two"));
    CXmlReaderNode node = folding.Root();
    EXPECT_EQ(CXmlReader::ToString(node.GetAttributeValue(0)), QStringLiteral("x y"));
}

TEST(XmlReader, ReadsTheSameWithAByteOrderMarkAndUtf8Names)
{
    const QByteArray document = QByteArray("<Größe Wert=\"äöü\">日本</Größe>");
    CXmlReader plain;
    ASSERT_TRUE(load(plain, document));
    CXmlReader marked;
    // The three bytes of the UTF-8 mark are skipped, so the names and texts match those of the
    // unmarked document.
    ASSERT_TRUE(load(marked, "\xEF\xBB\xBF" + document));
    EXPECT_EQ(nameOf(marked, 1), QStringLiteral("Größe"));
    EXPECT_EQ(textOf(marked, 1), textOf(plain, 1));
    EXPECT_EQ(textOf(marked, 1), QStringLiteral("日本"));
    // A UTF-16 file is read as UTF-8, as any other bytes, and is no document.
    CXmlReader wide;
    const QString text = QStringLiteral("<a/>");
    // The size counts UTF-16 units of two bytes each, hence the doubling for the byte array.
    EXPECT_FALSE(load(wide,
        QByteArray("\xFF\xFE")
            + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)));
}

TEST(XmlReader, ShowsSixtyFourAttributesOfANode)
{
    QByteArray document = "<a";
    // Writes n0 to n64 with ten times the index as value, one attribute more than a node shows.
    // The load still succeeds; only the node's view ends at index 63, with n63 and 630.
    for (int i = 0; i < 65; ++i)
        document += " n" + QByteArray::number(i) + "=\"" + QByteArray::number(i * 10) + "\"";
    document += "><b x = \"1\"   y=\"\"/></a>";
    CXmlReader reader;
    ASSERT_TRUE(load(reader, document));
    CXmlReaderNode root = reader.Root();
    EXPECT_EQ(root.GetAttributeCount(), 64);
    EXPECT_EQ(CXmlReader::ToString(root.GetAttributeName(63)), QStringLiteral("n63"));
    EXPECT_EQ(CXmlReader::ToString(root.GetAttributeValue(63)), QStringLiteral("630"));
    EXPECT_TRUE(CXmlReader::ToString(root.GetAttributeName(64)).isEmpty());
    // An index outside the shown range, negative ones included, gives an empty string and does not
    // throw, unlike the element objects.
    EXPECT_TRUE(CXmlReader::ToString(root.GetAttributeValue(-1)).isEmpty());

    // Index 2 is the inner b, since the root is 1. Blanks around the equals sign are allowed, and
    // an empty value still counts as an attribute.
    CXmlReaderNode child(2, &reader);
    EXPECT_EQ(child.GetAttributeCount(), 2);
    EXPECT_EQ(CXmlReader::ToString(child.GetAttributeName(0)), QStringLiteral("x"));
    EXPECT_EQ(CXmlReader::ToString(child.GetAttributeValue(0)), QStringLiteral("1"));
    EXPECT_EQ(CXmlReader::ToString(child.GetAttributeName(1)), QStringLiteral("y"));
    EXPECT_TRUE(CXmlReader::ToString(child.GetAttributeValue(1)).isEmpty());

    // A node made without a reader answers with null and 0, so it can be asked without a check
    // first.
    CXmlReaderNode none;
    EXPECT_EQ(none.GetAttributeName(0), nullptr);
    EXPECT_EQ(none.GetAttributeCount(), 0);
}

TEST(XmlReader, ReadsFilesUpToFourMebibytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Reports success only when the whole content was taken, so a short write cannot pass for a
    // size the test means to try.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // "<a>" + filler + "</a>", exactly the largest size.
    const QByteArray largest = "<a>" + QByteArray(CXmlReader::kMaxFileSize - 7, 'x') + "</a>";
    ASSERT_TRUE(write("largest.cml", largest));
    // A single blank takes the file one byte over the limit.
    ASSERT_TRUE(write("larger.cml", largest + " "));
    ASSERT_TRUE(write("empty.cml", QByteArray()));
    const struct
    {
        const char *file;
        const char *error;
    } rows[] = {
        { "largest.cml", "" }, { "larger.cml", "File too large" }, { "empty.cml", "File is empty" },
        { "missing.cml", "Error opening file" }, { ".", "Error opening file" }, // a folder
    };
    for (const auto &row : rows) {
        CXmlReader reader;
        reader.setKeepWhitespace(true);
        const QString path = dir.filePath(QLatin1String(row.file));
        EXPECT_EQ(reader.LoadFromFile(path), *row.error == 0) << row.file;
        EXPECT_EQ(reader.ErrorText(), QLatin1String(row.error)) << row.file;
        // The name is kept even when the load fails, so a message can still say which file it was.
        EXPECT_EQ(reader.FileName(), path) << row.file;
    }
    CXmlReader reader;
    ASSERT_TRUE(reader.LoadFromFile(dir.filePath(QStringLiteral("largest.cml"))));
    // The text comes back at full length, so nothing was cut at the limit.
    EXPECT_EQ(textOf(reader, 1).size(), CXmlReader::kMaxFileSize - 7);
}

TEST(XmlReader, ReadsADeepDocumentWithoutDeepRecursion)
{
    // Deep enough that a nested call per level, while reading or clearing up, could use up the
    // stack.
    const int depth = 200000;
    QByteArray document;
    for (int i = 0; i < depth; ++i)
        document += "<e>";
    for (int i = 0; i < depth; ++i)
        document += "</e>";
    CXmlReader reader;
    ASSERT_TRUE(load(reader, document));
    // The reserved entry adds one to the count. In a pure chain each element's parent is the index
    // before it, so the innermost, 200000, has 199999.
    EXPECT_EQ(reader.ElementCount(), quint32(depth + 1));
    EXPECT_EQ(reader.GetElement(depth).parent, quint32(depth - 1));
}
