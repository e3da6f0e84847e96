// Tag-formatted text: which words are drawn where, in which colour and weight, where lines
// break and wrap, and what measuring answers. Text widths come from the installed fonts, so the
// pictures are read for their structure: runs of ink, lines, colours.
#include "SkinPictures.h"

#include "platform/draw/CDrawGraphics.h"
#include "updater/skin/SkinFormattedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const QString kFamily = QStringLiteral("DejaVu Sans");
constexpr double kSize = 12;

struct Ink
{
    int begin;
    int end; // one past
    int weight; // the sum of alpha over the run
};

// Draws without anti-aliasing, so every inked pixel has the colour it was drawn in.
struct Drawn
{
    explicit Drawn(const QString &text, bool wrap = true, int width = 600, int height = 200)
        : image(width, height)
    {
        CDrawGraphics graphics(&image);
        graphics.SetTextRenderingHint(Draw::TextHintSingleBitPerPixelGridFit);
        SkinRect rect;
        rect.right = width;
        rect.bottom = height;
        height_ = DrawFormattedText(
            &graphics, text, -1, kFamily, kSize, 0xFF000000, 0, wrap, &rect, false);
    }

    // Runs of columns (within rows [top, bottom)) that hold ink, split where a gap of at least
    // minGap empty columns lies.
    std::vector<Ink> columns(int top, int bottom, int minGap = 3)
    {
        std::vector<Ink> runs;
        int gap = minGap;
        for (int x = 0; x < image.GetWidth(); ++x) {
            int weight = 0;
            for (int y = top; y < bottom; ++y)
                weight += qAlpha(skintest::at(image, x, y));
            if (weight == 0) {
                ++gap;
                continue;
            }
            if (gap >= minGap || runs.empty())
                runs.push_back({ x, x + 1, 0 });
            runs.back().end = x + 1;
            runs.back().weight += weight;
            gap = 0;
        }
        return runs;
    }

    // Rows holding ink, as runs.
    std::vector<Ink> rows()
    {
        std::vector<Ink> runs;
        bool inRun = false;
        for (int y = 0; y < image.GetHeight(); ++y) {
            bool ink = false;
            for (int x = 0; x < image.GetWidth() && !ink; ++x)
                ink = qAlpha(skintest::at(image, x, y)) > 0;
            if (ink && !inRun)
                runs.push_back({ y, y + 1, 0 });
            if (ink)
                runs.back().end = y + 1;
            inRun = ink;
        }
        return runs;
    }

    // The colours of the ink within the rows.
    std::vector<QRgb> colours(int top, int bottom)
    {
        std::vector<QRgb> found;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const QRgb p = skintest::at(image, x, y);
                if (qAlpha(p) && std::find(found.begin(), found.end(), p) == found.end())
                    found.push_back(p);
            }
        return found;
    }

    CDrawImage image;
    int height_ = 0;
};

int lineHeight()
{
    CDrawImage scratch(1, 1);
    CDrawGraphics graphics(&scratch);
    SkinRect rect;
    DrawFormattedText(
        &graphics, QStringLiteral("x"), -1, kFamily, kSize, 0xFF000000, 0, true, &rect, true);
    return rect.bottom - rect.top;
}

} // namespace

TEST(FormattedText, Tokens)
{
    const struct
    {
        const char *text;
        std::vector<std::pair<int, const char *>> tokens;
    } rows[] = {
        { "a <b>b</b> c", { { 0, "a" }, { 1, "<b>" }, { 0, "b" }, { 257, "</b>" }, { 0, "c" } } },
        { "<BR>x", { { 2, "<BR>" }, { 0, "x" } } },
        { "<big>x", { { 1, "<big>" }, { 0, "x" } } }, // "b" is a prefix of "big"
        { "<strong>s</Strong>", { { 1, "<strong>" }, { 0, "s" }, { 257, "</Strong>" } } },
        { "<sub>1</sub><sup>2</sup>",
            { { 6, "<sub>" }, { 0, "1" }, { 262, "</sub>" }, { 7, "<sup>" }, { 0, "2" },
                { 263, "</sup>" } } },
        { "<span>x</span>", { { 0, "<span>" }, { 0, "x" }, { 256, "</span>" } } },
        { "<b class=x>y", { { 0, "<b" }, { 0, "class=x>y" } } },
        { "<font color=\"#FFFF0000\">r</font>",
            { { 3, "<font color=\"#FFFF0000\">" }, { 0, "r" }, { 259, "</font>" } } },
        { "x<p>  y", { { 0, "x" }, { 5, "<p>" }, { 0, "y" } } },
    };
    for (const auto &row : rows) {
        const QString text = QString::fromLatin1(row.text);
        int position = 0;
        bool pending = false;
        int code = -1;
        QString token;
        std::vector<std::pair<int, QString>> got;
        while (NextFormattedToken(text, &position, &pending, &code, &token)) {
            got.emplace_back(code, token);
            if (code == 0)
                pending = false;
        }
        ASSERT_EQ(got.size(), row.tokens.size()) << row.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, row.tokens[i].first) << row.text << " token " << i;
            EXPECT_EQ(got[i].second, QLatin1String(row.tokens[i].second)) << row.text;
        }
    }
    // Spaces before and after a tag make one pending space, and a line break clears it.
    int position = 0;
    bool pending = false;
    int code = 0;
    QString token;
    const QString text = QStringLiteral("a <b> c<br> d");
    NextFormattedToken(text, &position, &pending, &code, &token);
    pending = false;
    NextFormattedToken(text, &position, &pending, &code, &token);
    EXPECT_TRUE(pending);
    NextFormattedToken(text, &position, &pending, &code, &token);
    EXPECT_EQ(token, QStringLiteral("c"));
    pending = false;
    NextFormattedToken(text, &position, &pending, &code, &token);
    EXPECT_EQ(code, kFormattedBreak);
    EXPECT_FALSE(pending);
    NextFormattedToken(text, &position, &pending, &code, &token);
    EXPECT_EQ(token, QStringLiteral("d"));
    EXPECT_FALSE(pending);
}

TEST(FormattedText, BoldRunBetweenWords)
{
    Drawn bold(QStringLiteral("a <b>b</b> c"));
    Drawn plain(QStringLiteral("a b c"));
    const int h = lineHeight();
    const std::vector<Ink> b = bold.columns(0, h);
    const std::vector<Ink> p = plain.columns(0, h);
    ASSERT_EQ(b.size(), 3u);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(b[0].begin, p[0].begin);
    EXPECT_EQ(b[0].weight, p[0].weight); // "a" as it is
    EXPECT_GT(b[1].weight, p[1].weight); // "b" heavier
    EXPECT_NEAR(b[1].begin - b[0].end, p[1].begin - p[0].end, 2); // one space each side
    EXPECT_NEAR(b[2].begin - b[1].end, p[2].begin - p[1].end, 2);
    EXPECT_EQ(bold.height_, 0);
}

TEST(FormattedText, BreaksAndParagraphs)
{
    const int h = lineHeight();
    Drawn broken(QStringLiteral("x<br>y"));
    const std::vector<Ink> lines = broken.rows();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(broken.height_, h);
    EXPECT_GE(lines[1].begin, h - 2); // y starts on the next line
    const std::vector<Ink> first = broken.columns(0, h);
    const std::vector<Ink> second = broken.columns(h, 2 * h);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(second[0].begin, first[0].begin, 1); // at x 0 again

    Drawn leading(QStringLiteral("<p>x"));
    Drawn plain(QStringLiteral("x"));
    EXPECT_EQ(leading.height_, 0); // no space above the first line
    EXPECT_EQ(leading.rows()[0].begin, plain.rows()[0].begin);
    Drawn paragraph(QStringLiteral("x <p> x"));
    EXPECT_EQ(paragraph.height_, h * 3 / 2);
    ASSERT_EQ(paragraph.rows().size(), 2u);
    EXPECT_EQ(paragraph.rows()[1].begin - paragraph.rows()[0].begin, h * 3 / 2);
}

TEST(FormattedText, NineNestedColoursRestoreEight)
{
    // Line i (0 to 8) opens colour c(i + 1); lines 9 to 17 follow each closing tag.
    const auto colour = [](int i) { return 0xFF000000u | quint32(i * 0x1C) << 16 | 0x80u; };
    QString text;
    for (int i = 1; i <= 9; ++i)
        text += QStringLiteral("<font color=%1>M<br>").arg(colour(i), 8, 16, QLatin1Char('0'));
    for (int i = 0; i < 9; ++i)
        text += QStringLiteral("</font>M<br>");
    Drawn drawn(text, true, 60, 20 * 20);
    const int h = lineHeight();
    const auto lineColour = [&](int line) {
        const std::vector<QRgb> found = drawn.colours(line * h, line * h + h);
        return found.size() == 1 ? found[0] : 0u;
    };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(lineColour(i), colour(i + 1)) << "opening " << i + 1;
    // The ninth colour had no place to save the eighth: closing it goes back to the seventh.
    const QRgb restored[9] = { colour(7), colour(6), colour(5), colour(4), colour(3), colour(2),
        colour(1), 0xFF000000, 0xFF000000 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(lineColour(9 + i), restored[i]) << "closing " << i + 1;

    Drawn red(QStringLiteral("<font color=FFFF0000>r</font> k"));
    const std::vector<QRgb> both = red.colours(0, h);
    EXPECT_EQ(both.size(), 2u);
    EXPECT_NE(std::find(both.begin(), both.end(), 0xFFFF0000u), both.end()); // opaque red
    EXPECT_NE(std::find(both.begin(), both.end(), 0xFF000000u), both.end());
}

TEST(FormattedText, UnknownTagsAndWrapping)
{
    const int h = lineHeight();
    // "span" is drawn as written; its closing form disappears.
    Drawn span(QStringLiteral("a <span>b</span> c"));
    Drawn without(QStringLiteral("a <span>b c"));
    Drawn plain(QStringLiteral("a b c"));
    QString why;
    EXPECT_TRUE(skintest::samePicture(
        span.image, [&](int x, int y) { return skintest::at(without.image, x, y); }, 0, &why))
        << qPrintable(why);
    EXPECT_GT(span.columns(0, h).back().end, plain.columns(0, h).back().end + 20);

    // A word that does not fit after a space wraps; without wrap it widens the line.
    const QString text = QStringLiteral("aaaa bbbbbbbbbbbb");
    Drawn narrow(text, true, 80);
    EXPECT_EQ(narrow.height_, h);
    ASSERT_EQ(narrow.rows().size(), 2u);
    EXPECT_LE(narrow.columns(h, 2 * h)[0].begin, 5); // at x 0
    Drawn unwrapped(text, false, 80);
    EXPECT_EQ(unwrapped.height_, 0);
    EXPECT_EQ(unwrapped.rows().size(), 1u);
    // A first word never wraps, however wide.
    Drawn first(QStringLiteral("wwwwwwwwwwwwwwwwwwww"), true, 40);
    EXPECT_EQ(first.height_, 0);
}

TEST(FormattedText, Measuring)
{
    const int h = lineHeight();
    CDrawImage scratch(1, 1);
    CDrawGraphics graphics(&scratch);
    SkinRect rect;
    rect.left = 5;
    rect.top = 7;
    rect.right = 5;
    rect.bottom = 7;
    EXPECT_EQ(DrawFormattedText(&graphics, QStringLiteral("a<br>b"), -1, kFamily, kSize, 0xFF000000,
                  0, true, &rect, true),
        h);
    EXPECT_EQ(rect.bottom, 7 + 2 * h);
    EXPECT_GT(rect.right, 5);
    EXPECT_EQ(qAlpha(skintest::at(scratch, 0, 0)), 0); // measuring draws nothing
    // The sizes whose line is 16 high answer 16 and move the bottom by 32.
    for (double size = 8; size <= 14; size += 0.5) {
        SkinRect line;
        DrawFormattedText(
            &graphics, QStringLiteral("x"), -1, kFamily, size, 0, 0, true, &line, true);
        if (line.bottom != 16)
            continue;
        SkinRect two;
        EXPECT_EQ(DrawFormattedText(&graphics, QStringLiteral("a<br>b"), -1, kFamily, size, 0, 0,
                      true, &two, true),
            16);
        EXPECT_EQ(two.bottom, 32);
    }
    // The length limits the text; nothing without graphics or rectangle.
    SkinRect part;
    DrawFormattedText(
        &graphics, QStringLiteral("a<br>b"), 1, kFamily, kSize, 0, 0, true, &part, true);
    EXPECT_EQ(part.bottom, h);
    EXPECT_EQ(DrawFormattedText(
                  nullptr, QStringLiteral("a<br>b"), -1, kFamily, kSize, 0, 0, true, &part, true),
        0);
    EXPECT_EQ(DrawFormattedText(&graphics, QStringLiteral("a<br>b"), -1, kFamily, kSize, 0, 0, true,
                  nullptr, true),
        0);
}
