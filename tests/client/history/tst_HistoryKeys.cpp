// The session keys: joined by "@_@_", split keeping empty parts, case-sensitive, parts after the
// second ignored.
#include "history/HistoryKeys.h"

#include <gtest/gtest.h>

namespace {

struct KeyRow
{
    const char *name;
    QString key;
    QString first;
    // Empty both when the key has no separator and when nothing follows it, so "bob" and "bob@_@_"
    // split alike.
    QString second;
};

} // namespace

TEST(HistoryKeys, SplitByTable)
{
    // The separator has four characters. "a@_@b" holds three of them and stays whole, while
    // "a@_@_@_@_c" holds two separators in a row, which makes the second part empty and leaves "c"
    // as an ignored third.
    const KeyRow rows[] = {
        { "an ordinary id", "bob", "bob", "" },
        { "sender and message", "bob@_@_m1", "bob", "m1" },
        { "empty second part", "bob@_@_", "bob", "" },
        { "empty first part", "@_@_m1", "", "m1" },
        { "parts after the second", "a@_@_b@_@_c", "a", "b" },
        { "empty middle part", "a@_@_@_@_c", "a", "" },
        { "a near separator", "a@_@b", "a@_@b", "" },
        { "empty key", "", "", "" },
    };
    for (const KeyRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HistoryKeyFirstPart(row.key), row.first);
        EXPECT_EQ(HistoryKeySecondPart(row.key), row.second);
    }
}

TEST(HistoryKeys, JoinSplitsBackToItsParts)
{
    EXPECT_EQ(JoinHistoryKey("bob", "m1"), QStringLiteral("bob@_@_m1"));
    // An empty second part still gets its separator, giving "bob@_@_" and not the plain id "bob".
    const QString empty = JoinHistoryKey("bob", QString());
    EXPECT_TRUE(empty.endsWith(QLatin1String("@_@_")));
    EXPECT_EQ(HistoryKeyFirstPart(empty), QStringLiteral("bob"));
    EXPECT_TRUE(HistoryKeySecondPart(empty).isEmpty());
    // The capitals come back as they went in.
    const QString key = JoinHistoryKey("Bob", "M-2");
    EXPECT_EQ(HistoryKeyFirstPart(key), QStringLiteral("Bob"));
    EXPECT_EQ(HistoryKeySecondPart(key), QStringLiteral("M-2"));
}
