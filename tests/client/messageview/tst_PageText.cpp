// The two rules the page is written by: one-pass template filling and escaping.
#include "messageview/KxPageText.h"

#include <QString>
#include <QStringList>

#include <vector>

#include <gtest/gtest.h>

// The pattern is read once from left to right and inserted values are not searched again.
// Otherwise "<%1|%2>" with the values "%2" and "%1" would not give "<%2|%1>".
TEST(PageText, FillsEveryPlaceholderOnce)
{
    struct Row
    {
        const char *name;
        QString pattern;
        QStringList values;
        QString expected;
    };
    // "%10" takes the tenth value, j, and not the first followed by a zero. In "%%1" the first
    // percent stays and "%1" is filled, giving "%v".
    const Row rows[] = {
        { "each value in every place of its number", "%1-%2-%1", { "a", "b" }, "a-b-a" },
        { "a value holding a placeholder is not read again", "<%1|%2>", { "%2", "%1" }, "<%2|%1>" },
        { "two digits are one placeholder", "%10px %1",
            { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j" }, "jpx a" },
        { "a placeholder beyond the values stays", "size:%7px; %1", { "x" }, "size:%7px; x" },
        { "a percent that starts none stays", "50%; %) %%1 %", { "v" }, "50%; %) %v %" },
        { "%0 is no placeholder", "%0%1", { "v" }, "%0v" },
        { "no values", "%1 and %2", {}, "%1 and %2" },
        { "an empty pattern", "", { "v" }, "" },
        { "a value at the very end", "w:%1", { "12" }, "w:12" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<QString> values(row.values.begin(), row.values.end());
        QString out;
        // The length of a braced list is fixed in the source, so each number of values needs its
        // own call. The default reads ten, so a row must have none, one, two or ten.
        switch (values.size()) {
        case 0:
            out = KxPageText::fill(row.pattern, {});
            break;
        case 1:
            out = KxPageText::fill(row.pattern, { values[0] });
            break;
        case 2:
            out = KxPageText::fill(row.pattern, { values[0], values[1] });
            break;
        default:
            out = KxPageText::fill(row.pattern,
                { values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                    values[7], values[8], values[9] });
        }
        EXPECT_EQ(out.toStdString(), row.expected.toStdString());
    }
}

TEST(PageText, EncodesTheFiveCharacters)
{
    // Existing entities are not recognised: "&amp;" becomes "&amp;amp;", so text must be encoded
    // exactly once.
    EXPECT_EQ(KxPageText::encode(QStringLiteral("a&b<c>d\"e'f&amp;")).toStdString(),
        "a&amp;b&lt;c&gt;d&quot;e&apos;f&amp;amp;");
    EXPECT_EQ(KxPageText::encodeKeepApostrophe(QStringLiteral("a&b<c>d\"e'f")).toStdString(),
        "a&amp;b&lt;c&gt;d&quot;e'f");
    const QString plain = QStringLiteral("plain text, 100% ok");
    EXPECT_EQ(KxPageText::encode(plain), plain);
}
