// The skin's value readers and string helpers: colours, points, rectangles, tags, pieces,
// formatting, and numbers read with "." whatever the C library's locale.
#include "updater/skin/SkinDraw.h"
#include "updater/skin/SkinStrings.h"
#include "updater/skin/SkinValues.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

// Checks the readers that turn skin markup text into colours, points, rectangles and numbers, and
// the string helpers used with them. The tests feed literal input, often from tables whose failing
// row is named by its text. Unusable input has a fixed outcome: white for a colour, 0 for a
// number, an empty string for a format its arguments do not fit. The last test changes LOCPATH and
// the process-wide numeric locale, so it has to put both back for whatever runs after it.
TEST(SkinValues, ParseColor)
{
    // The length picks the form before the digits are read. "#12ZZZZ" has six characters after the
    // '#', so it is opaque; reading stops at the first Z with 0x12, which lands in the blue byte
    // and gives 0xFF000012.
    const struct
    {
        const char *text;
        Draw::Argb argb;
    } rows[] = {
        { "#80FF0000", 0x80FF0000 }, // eight digits: alpha first
        { "#FF0000", 0xFFFF0000 }, // six: opaque
        { "#F00", 0xFFFFFFFF }, // three: white
        { "#12345", 0xFFFFFFFF }, { "red", 0xFFFFFFFF }, // names compare case-sensitively
        { "Navy", 0xFF000080 }, { "Green", 0xFF008000 }, { "Fuchsia", 0xFFFF00FF },
        { "", 0xFFFFFFFF }, { "#00000000", 0x00000000 },
        { "#12ZZZZ", 0xFF000012 }, // the leading digits, as the C library reads them
    };
    for (const auto &row : rows)
        EXPECT_EQ(ParseColor(QString::fromLatin1(row.text)), row.argb) << row.text;
}

TEST(SkinValues, ParsePointAndRect)
{
    EXPECT_EQ(ParsePoint(QStringLiteral("3,4")), QPoint(3, 4));
    // A lone number is y, not x: the last number of the text goes to the last field.
    EXPECT_EQ(ParsePoint(QStringLiteral("7")), QPoint(0, 7));
    // Blanks before a number are skipped, and reading stops at the first character that cannot
    // belong to it.
    EXPECT_EQ(ParsePoint(QStringLiteral(" -2 , 9x")), QPoint(-2, 9));
    EXPECT_EQ(ParsePoint(QString()), QPoint(0, 0));

    // The last piece goes to bottom and the pieces before it fill left, top and right in order,
    // with 0 for those missing. So "1,2" sets left to 1 and bottom to 2, not top.
    const struct
    {
        const char *text;
        int left, top, right, bottom;
    } rows[] = {
        { "1,2,3,4", 1, 2, 3, 4 },
        { "7", 0, 0, 0, 7 },
        { "1,2", 1, 0, 0, 2 },
        { "1,2,3", 1, 2, 0, 3 },
        { "1,2,3,4,5", 1, 2, 3, 4 }, // the rest after the third comma is read as one number
        { "", 0, 0, 0, 0 },
        { "a,b,c,d", 0, 0, 0, 0 },
    };
    for (const auto &row : rows) {
        const SkinRect rect = ParseRect(QString::fromLatin1(row.text));
        EXPECT_EQ(rect.left, row.left) << row.text;
        EXPECT_EQ(rect.top, row.top) << row.text;
        EXPECT_EQ(rect.right, row.right) << row.text;
        EXPECT_EQ(rect.bottom, row.bottom) << row.text;
    }
}

TEST(SkinValues, StripTagsAndPieces)
{
    // A tag runs from a '<' to the next '>', whatever is between. In "<<a>>" that removes "<<a>"
    // and leaves the last '>'; a '<' that is never closed stays as text.
    const struct
    {
        const char *text;
        const char *stripped;
    } rows[] = {
        { "a<b>bold</b> c", "abold c" },
        { "x > y <i>z</i>", "x > y z" }, // a '>' before the first '<' stays
        { "open <tag", "open <tag" },
        { "<<a>>", ">" },
        { "", "" },
    };
    for (const auto &row : rows)
        EXPECT_EQ(StripTags(QString::fromLatin1(row.text)), QString::fromLatin1(row.stripped))
            << row.text;

    // Each character of the second argument is a separator on its own. Leading, trailing and
    // doubled separators give no empty pieces, and blanks around a piece are kept.
    const std::vector<QString> pieces
        = Tokenize(QStringLiteral(",,a, b;;c,"), QStringLiteral(",;"));
    EXPECT_EQ(pieces,
        (std::vector<QString> { QStringLiteral("a"), QStringLiteral(" b"), QStringLiteral("c") }));
    EXPECT_TRUE(Tokenize(QStringLiteral(",,,"), QStringLiteral(",")).empty());
    // SplitString appends to the vector it is given and does not clear it, hence "kept" plus two
    // pieces.
    std::vector<QString> appended { QStringLiteral("kept") };
    SplitString(QStringLiteral("x|y"), appended, QStringLiteral("|"));
    EXPECT_EQ(appended.size(), 3u);

    QString blanks = QStringLiteral("   a b ");
    TrimLeadingBlanks(blanks);
    EXPECT_EQ(blanks, QStringLiteral("a b "));
    blanks = QStringLiteral("    ");
    TrimLeadingBlanks(blanks);
    EXPECT_TRUE(blanks.isEmpty());
    blanks = QStringLiteral("\tx");
    TrimLeadingBlanks(blanks);
    EXPECT_EQ(blanks, QStringLiteral("\tx")); // only U+0020
}

TEST(SkinValues, LightenColor)
{
    // The amount is added to red, green and blue separately and the alpha is left alone. Here 0xF0
    // + 0x20 = 0x110 is held at 0xFF, so nothing carries into the next channel.
    EXPECT_EQ(LightenColor(0x80F0F0F0, 32), 0x80FFFFFFu);
    EXPECT_EQ(LightenColor(0xFF102030, 16), 0xFF203040u);
    EXPECT_EQ(LightenColor(0x00FFFFFF, 1), 0x00FFFFFFu);
    EXPECT_EQ(LightenColor(0xFF102030, -32), 0xFF000010u); // kept at 0, not wrapped
    EXPECT_TRUE(ColorEquals(0x12345678, 0x12345678));
    EXPECT_FALSE(ColorEquals(0x12345678, 0x12345679));
    // The third argument is the tolerance: a difference of 0.0005 is within 0.001, one of 0.002 is
    // not.
    EXPECT_TRUE(FloatNearlyEqual(1.0, 1.0005, 0.001));
    EXPECT_FALSE(FloatNearlyEqual(1.0, 1.002, 0.001));
}

TEST(SkinValues, FormatStringKeepsPrintfMeaning)
{
    EXPECT_TRUE(FormatString(QString()).isEmpty());
    EXPECT_TRUE(FormatString(nullptr).isEmpty());
    EXPECT_TRUE(FormatString(QString(), 1).isEmpty());
    EXPECT_EQ(FormatString(QStringLiteral("%s%s"), QStringLiteral("/opt/Skin/"),
                  QStringLiteral("Main/bg.png")),
        QStringLiteral("/opt/Skin/Main/bg.png"));
    EXPECT_EQ(FormatString(QStringLiteral("%d items"), 42), QStringLiteral("42 items"));
    EXPECT_EQ(FormatString(QStringLiteral("%02d:%02d"), 5, 7), QStringLiteral("05:07"));
    EXPECT_EQ(FormatString(QStringLiteral("%02d"), 123), QStringLiteral("123"));
    // A format that makes a format.
    const QString decimals = FormatString(QStringLiteral("%%.%df"), 2);
    // "%%" becomes a plain '%' and "%d" becomes 2, so the result is itself a format for the next
    // call.
    EXPECT_EQ(decimals, QStringLiteral("%.2f"));
    EXPECT_EQ(FormatString(decimals, 3.14159), QStringLiteral("3.14"));
    // A minus pads on the right, a plain width pads on the left, and a precision cuts a string to
    // that many characters.
    EXPECT_EQ(FormatString(QStringLiteral("%-4s|%4s|%.2s"), QStringLiteral("ab"),
                  QStringLiteral("cd"), QStringLiteral("efgh")),
        QStringLiteral("ab  |  cd|ef"));
    EXPECT_EQ(FormatString(QStringLiteral("%x %X %u %c%%"), 255, 255u, 7u, QChar(u'\u4e2d')),
        QStringLiteral("ff FF 7 \u4e2d%"));
    // %I64d is the Windows spelling of a 64-bit integer and has to work beside the standard %lld.
    EXPECT_EQ(
        FormatString(QStringLiteral("%ld %lld %I64d"), 1L, 2LL, 3LL), QStringLiteral("1 2 3"));
    // Each '*' takes an argument of its own ahead of the value: width 4 for 9, then precision 1
    // for 2.25. That value is exact in binary, so the tie rounds to the even digit, 2.2.
    EXPECT_EQ(FormatString(QStringLiteral("%*d|%.*f"), 4, 9, 1, 2.25), QStringLiteral("   9|2.2"));
    // What the arguments do not fit gives nothing rather than garbage.
    EXPECT_TRUE(FormatString(QStringLiteral("%d")).isEmpty());
    // An argument's type must match its conversion, in both directions; an unknown conversion or a
    // '%' at the very end empties the whole result as well.
    EXPECT_TRUE(FormatString(QStringLiteral("%s"), 5).isEmpty());
    EXPECT_TRUE(FormatString(QStringLiteral("%d"), QStringLiteral("5")).isEmpty());
    EXPECT_TRUE(FormatString(QStringLiteral("%q"), 5).isEmpty());
    EXPECT_TRUE(FormatString(QStringLiteral("50%")).isEmpty());
}

TEST(SkinValues, NumbersOfText)
{
    const struct
    {
        const char *text;
        double value;
    } rows[] = {
        { "0.25", 0.25 },
        { "  -1.5e2px", -150.0 },
        { "+3", 3.0 },
        { "12,5", 12.0 },
        { "abc", 0.0 },
        { "", 0.0 },
        { ".5", 0.5 },
    };
    for (const auto &row : rows)
        EXPECT_DOUBLE_EQ(WideToDouble(QString::fromLatin1(row.text)), row.value) << row.text;
    EXPECT_EQ(WideToInt(QStringLiteral(" 42abc")), 42);
    EXPECT_EQ(WideToInt(QStringLiteral("-7")), -7);
    // Too large a number stops at the limit of int instead of wrapping.
    EXPECT_EQ(WideToInt(QStringLiteral("99999999999")), INT_MAX);
    EXPECT_EQ(WideToInt(QStringLiteral("x")), 0);
    // Integers read as the C library reads them, clamped to int.
    const char *const integers[] = { "", "+5", "-0", "\t\n 12 ", "- 5", "--5", "+-5", "2147483647",
        "2147483648", "-2147483648", "-2147483649", "-99999999999999999999999", "00012x3", "\v\f7",
        "12.9", "0x10" };
    // The expected value comes from strtoll in base 10, clamped to int, so "0x10" gives 0 and
    // "00012x3" gives 12, not an octal reading.
    for (const char *text : integers)
        EXPECT_EQ(WideToInt(QString::fromLatin1(text)),
            int(qBound<long long>(INT_MIN, std::strtoll(text, nullptr, 10), INT_MAX)))
            << text;
    EXPECT_EQ(WideToInt(QStringLiteral("42\u4e2d")), 42);
    EXPECT_EQ(WideToInt(QStringLiteral("\u4e2d42")), 0);
    EXPECT_EQ(WideToAnsi(QStringLiteral("\u4e2d")), QByteArray("\xe4\xb8\xad"));
    // Code page 936 is the simplified Chinese one, where this character takes two bytes; in UTF-8,
    // above, it takes three.
    EXPECT_EQ(WideToMultiByte(QStringLiteral("\u4e2d"), 936), QByteArray("\xd6\xd0"));
    EXPECT_TRUE(WideToMultiByte(QString(), 65001).isEmpty());
}

// Qt switches the C library to the user's locale at start-up; under a German one atof reads
// "0.25" as 0. The locale is compiled into a temporary folder, as a machine may have none.
TEST(SkinValues, DecimalsUnderAGermanLocale)
{
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty() || !QDir(QStringLiteral("/usr/share/i18n/locales")).exists())
        GTEST_SKIP() << "no localedef or locale sources to make a German locale with";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess make;
    make.start(localedef,
        { QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
            QStringLiteral("UTF-8"), dir.filePath(QStringLiteral("de_DE.UTF-8")) });
    // This tells only that localedef ended, not that it succeeded; the setlocale call below shows
    // whether the locale is usable.
    ASSERT_TRUE(make.waitForFinished(60000));
    const QByteArray previousPath = qgetenv("LOCPATH");
    // The C library looks for locales under LOCPATH, so it must be set before setlocale asks for
    // the new one.
    qputenv("LOCPATH", QFile::encodeName(dir.path()));
    // A null name only queries. The answer is copied into a string because a later setlocale call
    // may overwrite the buffer it points to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char *german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!german) {
        qputenv("LOCPATH", previousPath);
        GTEST_SKIP() << "the German locale did not build: " << make.readAllStandardError().data();
    }
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(std::atof("0.25"), 0.0); // what a plain atof would read

    EXPECT_DOUBLE_EQ(WideToDouble(QStringLiteral("0.25")), 0.25);
    // The comma must not count as a decimal point even now, so reading stops after the 0.
    EXPECT_DOUBLE_EQ(WideToDouble(QStringLiteral("0,25")), 0.0);
    EXPECT_EQ(FormatString(QStringLiteral("%.2f"), 0.25), QStringLiteral("0.25"));
    EXPECT_STREQ(std::localeconv()->decimal_point, ","); // the caller's locale is left as it was

    std::setlocale(LC_NUMERIC, previous.c_str());
    // A null array means the variable was not set at all, which differs from set but empty, so it
    // is removed again.
    if (previousPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", previousPath);
}
