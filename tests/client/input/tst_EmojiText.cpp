/*
 * Checks the conversion between plain text and emoji codes in both directions. parseEmotionText
 * cuts a string into text, emoji and URL pieces for a listener and returns a summary with a word
 * in place of each emoji; emojiCodeToText turns one code back into characters. Most cases are rows
 * of a table run through one loop, with PieceRecorder as the listener. The table tests tie both
 * directions to the code lists, and the last test needs an installation with a language chosen
 * first.
 */
#include "KxClientTestSupport.h"
#include "foundation/Localizer.h"
#include "input/EmojiTable.h"
#include "input/EmojiText.h"
#include "input/IKXEmotionParseSuccess.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Writes down every piece in order: "t:" text, "e:" emoji code, "u:" URL.
class PieceRecorder : public IKXEmotionParseSuccess
{
public:
    void OnParseText(const QString &text) override { pieces << QStringLiteral("t:") + text; }
    void OnParseEmotion(const QString &code) override { pieces << QStringLiteral("e:") + code; }
    void OnParseUrl(const QString &url) override { pieces << QStringLiteral("u:") + url; }
    // Shared by the three callbacks, so that one list comparison checks kind, content and order
    // together. Nothing empties it, which is why each conversion gets a new recorder.
    QStringList pieces;
};

// A value above 0xFFFF does not fit one QChar: 0x1F604 becomes the two units D83D DE04. Code
// points let the rows name the character instead of its halves.
QString points(std::initializer_list<char32_t> list)
{
    return QString::fromUcs4(list.begin(), int(list.size()));
}

// Passed in by hand so that the expected summaries do not depend on the chosen language.
const QString kWord = QStringLiteral("[E]");

std::string show(const QStringList &list)
{
    return list.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

// The cases of the conversion, each with the summary it gives and the pieces the listener gets.
TEST(EmojiText, ParsesTextIntoPieces)
{
    struct Row
    {
        const char *name;
        QString text;
        QString summary; // "#" stands for the replacement word
        QStringList pieces;
    };
    // An ideograph beyond the basic plane. Its row expects a piece e:20000 all the same, although
    // the table has no such code.
    const QString cjkExtension = points({ 0x20000 });
    // A keycap is a base character followed by 0x20E3 and gives the base padded to four digits, so
    // '1' gives 0031. The asterisk is not taken as a base: it is reported alone as 2a, and 0x20E3
    // passes into the text that follows. Two regional indicators are joined when they make a known
    // flag; otherwise each is reported on its own. A URL marker needs something other than a space
    // after it, or it stays text.
    const Row rows[] = {
        { "empty text", QString(), QString(), {} },
        { "emoji between letters", QStringLiteral("ab") + points({ 0x1F604 }) + "cd",
            QStringLiteral("ab#cd"), { "t:ab", "e:1f604", "t:cd" } },
        { "keycap", points({ '1', 0x20E3 }), QStringLiteral("#"), { "e:0031" } },
        { "digit at the end stays text", QStringLiteral("room 1"), QStringLiteral("room 1"),
            { "t:room 1" } },
        { "number sign keycap", points({ '#', 0x20E3 }), QStringLiteral("#"), { "e:0023" } },
        { "flag pair", points({ 0x1F1E8, 0x1F1F3 }), QStringLiteral("#"), { "e:1f1e8_1f1f3" } },
        { "two indicators that are no flag", points({ 0x1F1E8, 0x1F1FA }), QStringLiteral("##"),
            { "e:1f1e8", "e:1f1fa" } },
        { "copyright stand-in", points({ 0xE24E }), QStringLiteral("#"), { "e:00a9" } },
        { "registered stand-in", points({ 0xE24F }), QStringLiteral("#"), { "e:00ae" } },
        { "the copyright sign itself is text", points({ 0xA9 }), points({ 0xA9 }),
            { QStringLiteral("t:") + points({ 0xA9 }) } },
        { "two emoji in a row", points({ 0x263A, 0x1F604 }), QStringLiteral("##"),
            { "e:263a", "e:1f604" } },
        { "supplementary ideograph counts as emoji", QStringLiteral("x") + cjkExtension,
            QStringLiteral("x#"), { "t:x", "e:20000" } },
        { "asterisk keycap leaves the keycap mark", points({ '*', 0x20E3, 'a' }),
            QStringLiteral("#") + points({ 0x20E3, 'a' }),
            { "e:2a", QStringLiteral("t:") + points({ 0x20E3, 'a' }) } },
        { "URL between words", QStringLiteral("see http://a.b/c?d=1 now"),
            QStringLiteral("see http://a.b/c?d=1 now"),
            { "t:see ", "u:http://a.b/c?d=1", "t: now" } },
        { "marker followed by a space is text", QStringLiteral("go http:// there"),
            QStringLiteral("go http:// there"), { "t:go http:// there" } },
        { "www up to the end", QStringLiteral("www.example"), QStringLiteral("www.example"),
            { "u:www.example" } },
        { "marker alone at the end", QStringLiteral("see www."), QStringLiteral("see www."),
            { "t:see www." } },
        { "earliest marker wins", QStringLiteral("ftp://x https://y"),
            QStringLiteral("ftp://x https://y"), { "u:ftp://x", "t: ", "u:https://y" } },
        { "share path", QStringLiteral("at \\\\host\\dir ok"),
            QStringLiteral("at \\\\host\\dir ok"), { "t:at ", "u:\\\\host\\dir", "t: ok" } },
        { "emoji splits a URL run", QStringLiteral("www.a") + points({ 0x1F600 }) + "b",
            QStringLiteral("www.a#b"), { "u:www.a", "e:1f600", "t:b" } },
        { "lone surrogate stays as it was", QString(QChar(0xD83D)) + "z",
            QString(QChar(0xD83D)) + "z", { QStringLiteral("t:") + QChar(0xD83D) + "z" } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PieceRecorder recorder;
        const QString summary = parseEmotionText(row.text, &recorder, kWord);
        // A copy, since the row is const. Each '#' is replaced, so ab#cd becomes ab[E]cd, and a
        // row cannot expect a real number sign in its summary.
        QString expected = row.summary;
        expected.replace(QLatin1Char('#'), kWord);
        EXPECT_EQ(summary, expected);
        EXPECT_EQ(recorder.pieces, row.pieces) << show(recorder.pieces);
        // Without a listener the summary is the same.
        EXPECT_EQ(parseEmotionText(row.text, nullptr, kWord), expected);
    }
}

TEST(EmojiText, CodesToText)
{
    struct Row
    {
        const char *code;
        QString text;
    };
    const Row rows[] = {
        { "1f1e8_1f1f3", points({ 0x1F1E8, 0x1F1F3 }) },
        { "0023", points({ '#', 0x20E3 }) },
        { "0030", points({ '0', 0x20E3 }) },
        { "00ae", points({ 0xE24F }) },
        { "00a9", points({ 0xE24E }) },
        { "263a", points({ 0x263A }) },
        { "1f604", points({ 0x1F604 }) },
        { "smile", QString() },
        { "", QString() },
        { "0", QString() },
        { "1f1e8_1f1fa", QString() }, // not one of the ten flags
        { "d800", QString() },
        { "110000", QString() },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(emojiCodeToText(QLatin1String(row.code)), row.text);
    }
}

// The table's counts, and the basic-plane set as the table implies it.
TEST(EmojiText, TableHoldsTheFiveClasses)
{
    // One entry per class: the loop runs to kClassCount, so a further class needs a further number
    // here or the read goes past the end. The five add up to 845, one more than the distinct
    // codes, because 1f303 is in classes 1 and 3.
    const int sizes[] = { 189, 116, 230, 101, 209 };
    QStringList every;
    for (int i = 0; i < kxemoji::kClassCount; ++i) {
        EXPECT_EQ(emojiClassCodes(i).size(), sizes[i]) << i;
        every += emojiClassCodes(i);
    }
    EXPECT_TRUE(emojiClassCodes(5).isEmpty());
    EXPECT_TRUE(emojiClassCodes(-1).isEmpty());
    EXPECT_EQ(every.size(), 845);
    const QSet<QString> distinct(every.begin(), every.end());
    EXPECT_EQ(distinct.size(), 844);
    EXPECT_EQ(every.count(QStringLiteral("1f303")), 2);
    EXPECT_EQ(emojiClassCodes(1).count(QStringLiteral("1f303")), 1);
    EXPECT_EQ(emojiClassCodes(3).count(QStringLiteral("1f303")), 1);
    EXPECT_EQ(emojiClassCodes(0).first(), QStringLiteral("1f604"));
    EXPECT_EQ(emojiClassCodes(4).last(), QStringLiteral("1f539"));

    int flags = 0;
    QSet<uint> implied { 0xE24E, 0xE24F };
    const QStringList keycapBases { "0030", "0031", "0032", "0033", "0034", "0035", "0036", "0037",
        "0038", "0039", "0023" };
    for (const QString &code : distinct) {
        // A flag holds two code points; toUInt would fail on the underscore and return 0, which
        // would put code point 0 into the set.
        if (code.contains(QLatin1Char('_'))) {
            ++flags;
            continue;
        }
        const uint point = code.toUInt(nullptr, 16);
        if (point < 0x10000 && !keycapBases.contains(code) && code != QLatin1String("00a9")
            && code != QLatin1String("00ae"))
            implied.insert(point);
    }
    EXPECT_EQ(flags, 10);
    EXPECT_EQ(implied.size(), kxemoji::kBasicPlaneCount);
    // Walks the whole basic plane, so wrong members are found as well as absent ones. ASSERT stops
    // at the first mismatch instead of printing thousands.
    for (uint point = 0; point < 0x10000; ++point)
        ASSERT_EQ(isEmojiCodePoint(point), implied.contains(point)) << std::hex << point;
    EXPECT_FALSE(isEmojiCodePoint(0x1F604));

    EXPECT_EQ(emojiClassNameKey(0), QStringLiteral("IDS_EXPRESSION_DEFAULT"));
    EXPECT_EQ(emojiClassNameKey(4), QStringLiteral("IDS_EXPRESSION_4"));
    EXPECT_EQ(emojiClassNameKey(5), QString());
    EXPECT_EQ(emojiPictureFileName(QStringLiteral("263a")), QStringLiteral("emoji_263a.png"));
}

// Every code of the table becomes text that the parser reads back as that one code.
TEST(EmojiText, EveryTableCodeRoundTrips)
{
    for (int i = 0; i < kxemoji::kClassCount; ++i) {
        for (const QString &code : emojiClassCodes(i)) {
            SCOPED_TRACE(code.toStdString());
            const QString text = emojiCodeToText(code);
            ASSERT_FALSE(text.isEmpty());
            PieceRecorder recorder;
            EXPECT_EQ(parseEmotionText(QStringLiteral("a") + text + "b", &recorder, kWord),
                QStringLiteral("a") + kWord + "b");
            EXPECT_EQ(recorder.pieces, QStringList({ "t:a", QStringLiteral("e:") + code, "t:b" }))
                << show(recorder.pieces);
        }
    }
}

// emojiCodeOfPair returns how many of the two code points it used and writes the code to its last
// argument. '9' with the keycap mark uses both and gives 0039; '9' with a letter uses one and
// gives 39, without padding.
TEST(EmojiText, PairsOfCodePoints)
{
    struct Row
    {
        uint first;
        uint next;
        int used;
        const char *code;
    };
    const Row rows[] = {
        { 0x1F1EF, 0x1F1F5, 2, "1f1ef_1f1f5" },
        { 0x1F1EF, 0x1F1EF, 1, "1f1ef" },
        { '9', 0x20E3, 2, "0039" },
        { '9', 'x', 1, "39" },
        { 0xE24E, 0x20E3, 1, "00a9" },
        { 0x263A, 0x1F604, 1, "263a" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        QString code;
        EXPECT_EQ(emojiCodeOfPair(row.first, row.next, code), row.used);
        EXPECT_EQ(code, QLatin1String(row.code));
    }
}

// The two-argument form reads the replacement word of the current language.
TEST(EmojiText, ReplacementWordIsLocalised)
{
    kxclienttest::ClientInstallation installation;
    ASSERT_TRUE(installation.isReady());
    ASSERT_TRUE(installation.useLanguage(Localizer::English));
    const QString smile = points({ 0x1F604 });
    EXPECT_EQ(
        parseEmotionText(QStringLiteral("hi ") + smile, nullptr), QStringLiteral("hi [Emoji]"));
    // Changed within one test to show that the word follows the language at each call and is not
    // kept from the first.
    ASSERT_TRUE(installation.useLanguage(Localizer::SimplifiedChinese));
    EXPECT_EQ(parseEmotionText(smile, nullptr), QString::fromUtf8("[表情]"));
}
