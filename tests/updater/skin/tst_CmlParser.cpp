// The markup parser against a recording listener: resource dictionaries and their keys, the
// precedence of styles and attributes, the placing of a root by a rectangle, unknown elements,
// and files that do not load.
#include "RecordingCmlListener.h"

#include "updater/skin/CCmlParser.h"

#include "KxTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every test gets its own temporary directory, recording listener and parser. Markup goes through
// real files below m_base, because the parser is given paths and not text. The listener is a plain
// member while the parser goes through Release() in TearDown, so the listener is still there when
// the parser lets go.
class CmlParserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // QTemporaryDir::path() has no slash at its end, and write() and the tests append relative
        // names directly.
        m_base = m_dir.path() + QLatin1Char('/');
        m_parser = new CCmlParser(&m_listener);
        m_parser->SetBasePath(m_base);
    }
    void TearDown() override { m_parser->Release(); }

    // Returns the full path for handing on to the parser. The check is an EXPECT because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    QString write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = m_base + relative;
        EXPECT_TRUE(kxtest::writeFile(path, bytes));
        return path;
    }
    // A resource file naming the sources, loaded.
    bool resources(const QList<QString> &sources)
    {
        // Every resource file starts with a child that has no Source, so each load also has to
        // pass over one. With an empty list it is the only child, and loading must still succeed.
        QByteArray text = "<ResourceDictionary.MergedDictionaries><WithoutSource/>";
        for (const QString &source : sources)
            text += "<ResourceDictionary Source=\"" + source.toUtf8() + "\"/>";
        text += "</ResourceDictionary.MergedDictionaries>";
        return m_parser->LoadResources(write(QStringLiteral("DesignDictResource.cml"), text));
    }
    // Without a rectangle the parent itself plays the root and is returned. With one, a new root
    // is built under the parent and returned, or null if the listener does not know the element.
    ICmlObject *parse(
        const QByteArray &markup, ICmlObject *parent = nullptr, const SkinRect *rect = nullptr)
    {
        return m_parser->Parse(write(QStringLiteral("window.cml"), markup), parent, rect);
    }

    QTemporaryDir m_dir;
    QString m_base;
    RecordingCmlListener m_listener;
    CCmlParser *m_parser = nullptr;
};

// The loose setters form the implicit style of Button, and "Big" is a style chosen by key. The
// second "Big" sets another Height, so a test can tell which of two equal keys counts: 30 means
// the first, 99 the second.
const QByteArray kButtonStyles
    = "<Button.Resources>"
      "<Setter Property=\"Width\" Value=\"10\"/>"
      "<Setter Property=\"Color\" Value=\"Red\"/>"
      "<Style Key=\"Big\">"
      "<Setter Property=\"Width\" Value=\"100\"/>"
      "<Setter Property=\"Height\" Value=\"30\"/>"
      "</Style>"
      "<Style Key=\"Big\"><Setter Property=\"Height\" Value=\"99\"/></Style>"
      "</Button.Resources>";

} // namespace

TEST_F(CmlParserTest, ResourceDictionaries)
{
    // A second directory outside m_base, so that Text.cml can be reached by an absolute source
    // only.
    QTemporaryDir elsewhere;
    const QString absolute = elsewhere.path() + QStringLiteral("/Text.cml");
    ASSERT_TRUE(
        kxtest::writeFile(absolute, "<Text><Setter Property=\"Font\" Value=\"Sans\"/></Text>"));
    write(QStringLiteral("Styles/Button.cml"), kButtonStyles);
    write(QStringLiteral("Styles/Button2.cml"),
        "<Button><Setter Property=\"Width\" Value=\"20\"/></Button>");
    // The ending here is ".Styles" and not ".Resources", yet the key is still the part before the
    // dot. Its "Big" has the same key as the one in Button.cml and sets Depth, which would show if
    // keyed styles of Control reached a Button.
    write(QStringLiteral("Styles/Control.cml"),
        "<Control.Styles><Setter Property=\"Font\" Value=\"Serif\"/>"
        "<Style Key=\"Big\"><Setter Property=\"Depth\" Value=\"1\"/></Style></Control.Styles>");
    // The Setter is never closed, so the closing Broken tag does not match the open element.
    write(QStringLiteral("Styles/Broken.cml"),
        "<Broken><Setter Property=\"A\" Value=\"1\"></Broken>");
    // Only Kept may survive: Reversed has its attributes in the wrong order, Third has one too
    // many, and Other is not a Setter.
    write(QStringLiteral("Styles/Setters.cml"),
        "<Label>"
        "<Setter Value=\"1\" Property=\"Reversed\"/>"
        "<Setter Property=\"Third\" Value=\"1\" Extra=\"x\"/>"
        "<Setter Property=\"Kept\" Value=\"yes\"/>"
        "<Other Property=\"NotASetter\" Value=\"1\"/>"
        "</Label>");

    const struct
    {
        const char *row;
        QList<QString> sources;
        std::vector<const char *> keys;
    } rows[] = {
        { "a relative and an absolute source", { QStringLiteral("Styles/Button.cml"), absolute },
            { "Button", "Text" } },
        { "the first file of a key keeps it",
            { QStringLiteral("Styles/Button.cml"), QStringLiteral("Styles/Button2.cml") },
            { "Button" } },
        { "an unreadable and a damaged file are skipped",
            { QStringLiteral("Styles/Missing.cml"), QStringLiteral("Styles/Broken.cml"),
                QStringLiteral("Styles/Control.cml") },
            { "Control" } },
        { "no sources, and a child without attributes", {}, {} },
    };
    for (const auto &row : rows) {
        // A new parser for each row, so that StyleKeys() answers for this row's sources alone. The
        // base path belongs to the parser and has to be set again.
        m_parser->Release();
        m_parser = new CCmlParser(&m_listener);
        m_parser->SetBasePath(m_base);
        // True even for the row with a missing and a broken source: a source that cannot be read
        // does not fail the resource file that names it.
        EXPECT_TRUE(resources(row.sources)) << row.row;
        std::vector<QString> keys;
        for (const char *key : row.keys)
            keys.emplace_back(QLatin1String(key));
        EXPECT_EQ(m_parser->StyleKeys(), keys) << row.row;
    }

    // "Button.Resources" gives "Button", whose first file wins; the Control styles come first.
    m_parser->Release();
    m_parser = new CCmlParser(&m_listener);
    m_parser->SetBasePath(m_base);
    ASSERT_TRUE(
        resources({ QStringLiteral("Styles/Button.cml"), QStringLiteral("Styles/Button2.cml"),
            QStringLiteral("Styles/Control.cml"), QStringLiteral("Styles/Setters.cml") }));
    // The window stands in for the root element, so the listener's objects are just the Button,
    // the Label and the second Button, in that order.
    RecordingCmlObject window(QStringLiteral("Window"), nullptr, &m_listener.log);
    ASSERT_TRUE(parse("<Window><Button/><Label/><Button Style=\"Big\"/></Window>", &window));
    // setsOf() goes by name and so covers both Buttons; the first three entries belong to the
    // first one. Width=10 rather than 20 shows that Button2.cml was passed over.
    EXPECT_EQ(m_listener.setsOf(QStringLiteral("Button")).mid(0, 3),
        (QStringList { QStringLiteral("Font=Serif"), QStringLiteral("Width=10"),
            QStringLiteral("Color=Red") }));
    // Only well-formed setters count; a named style under Control is not a Button's.
    EXPECT_EQ(m_listener.setsOf(QStringLiteral("Label")),
        (QStringList { QStringLiteral("Font=Serif"), QStringLiteral("Kept=yes") }));
    // The last object is the Button with Style="Big". It must get Big from the Button styles only,
    // and from the first of the two, hence Height 30.
    EXPECT_EQ(m_listener.objects.back()->attributes.count(QStringLiteral("Depth")), 0u);
    EXPECT_EQ(
        m_listener.objects.back()->attributes.at(QStringLiteral("Height")), QStringLiteral("30"));
}

TEST_F(CmlParserTest, ResourceFilesThatGiveNothing)
{
    const struct
    {
        const char *row;
        QByteArray text; // empty: no file
        bool loads;
    } rows[] = {
        { "a root without the merged ending",
            "<ResourceDictionary><X Source=\"Styles/Button.cml\"/></ResourceDictionary>", true },
        { "no file", "", false },
        { "a damaged file", "<ResourceDictionary.MergedDictionaries><X Source='a'/>", false },
        { "a file of no element", "<!-- nothing -->", false },
    };
    // The file named by the first row does exist, so the empty key list there comes from the
    // root's name and not from a missing source.
    write(QStringLiteral("Styles/Button.cml"), kButtonStyles);
    for (const auto &row : rows) {
        // The row's index numbers the file, 0 to 3, so no row finds the file of another. The "no
        // file" row asks for res-1.cml, which is never written.
        const QString path = m_base + QStringLiteral("res-%1.cml").arg(&row - rows);
        if (!row.text.isEmpty())
            write(QFileInfo(path).fileName(), row.text);
        // The result tells whether the file could be read, not whether it gave styles: the first
        // row loads and still leaves no keys.
        EXPECT_EQ(m_parser->LoadResources(path), row.loads) << row.row;
        EXPECT_TRUE(m_parser->StyleKeys().empty()) << row.row;
    }
}

// Values are set from weakest to strongest: implicit style, named style, then the element's own
// attributes. Width goes from 10 over 100 to 80, wherever Style stands among the attributes.
TEST_F(CmlParserTest, StylesAndAttributesInTheirPrecedence)
{
    write(QStringLiteral("Styles/Button.cml"), kButtonStyles);
    ASSERT_TRUE(resources({ QStringLiteral("Styles/Button.cml") }));
    const struct
    {
        const char *row;
        QByteArray button;
        const char *width;
        const char *height;
    } rows[] = {
        { "Width before Style", "<Button Width=\"80\" Style=\"Big\"/>", "80", "30" },
        { "Width after Style", "<Button Style=\"Big\" Width=\"80\"/>", "80", "30" },
        { "the named style alone", "<Button Style=\"Big\"/>", "100", "30" },
        { "a style key that matches nothing", "<Button Style=\"Small\"/>", "10", "" },
        { "the implicit style alone", "<Button/>", "10", "" },
    };
    for (const auto &row : rows) {
        // find() and setsOf() search by name, so a Button left from the row before could answer
        // for this one.
        m_listener.objects.clear();
        m_listener.log.clear();
        RecordingCmlObject window(QStringLiteral("Window"), nullptr, &m_listener.log);
        ASSERT_TRUE(parse("<Window>" + row.button + "</Window>", &window)) << row.row;
        RecordingCmlObject *button = m_listener.find(QStringLiteral("Button"));
        ASSERT_TRUE(button) << row.row;
        EXPECT_EQ(button->attributes[QStringLiteral("Width")], QLatin1String(row.width)) << row.row;
        // If nothing set Height, the lookup gives an empty string, which equals the "" in the row.
        EXPECT_EQ(button->attributes[QStringLiteral("Height")], QLatin1String(row.height))
            << row.row;
        EXPECT_EQ(m_listener.setsOf(QStringLiteral("Button")).first(), QStringLiteral("Width=10"))
            << row.row; // the implicit style first, overwritten
        // Style only selects a style and is not handed to the object as an attribute.
        EXPECT_FALSE(button->attributes.count(QStringLiteral("Style"))) << row.row;
    }
}

TEST_F(CmlParserTest, TreeAndOrderOfCalls)
{
    const struct
    {
        const char *row;
        QByteArray markup;
        bool withRect;
        std::set<QString> unknown;
        // The whole log in order. An object has all its attributes and its create call before its
        // first child is asked for, and the end call comes once, for the root, after everything
        // else.
        QStringList log;
    } rows[] = {
        { "a rectangle places a new root", "<Panel Left=\"5\" Name=\"p\"><Item Top=\"1\"/></Panel>",
            true, {},
            { "element Panel in Host", "set Panel Left=10", "set Panel Top=20",
                "set Panel Width=100", "set Panel Height=50", "set Panel Left=15",
                "set Panel Name=p", "create Panel", "element Item in Panel", "set Item Top=1",
                "control Item", "create Item", "end Panel" } },
        { "without a rectangle the parent takes the root",
            "<Window Title=\"t\" Top=\"3\"><A/><B><C/></B><D/></Window>", false, {},
            { "set Host Title=t", "set Host Top=3", "element A in Host", "control A", "create A",
                "element B in Host", "control B", "create B", "element C in B", "control C",
                "create C", "element D in Host", "control D", "create D", "end Host" } },
        { "an unknown element drops only its subtree",
            "<Window><A/><Odd><C/><D/></Odd><E/></Window>", false, { QStringLiteral("Odd") },
            { "element A in Host", "control A", "create A", "element Odd in Host",
                "element E in Host", "control E", "create E", "end Host" } },
        { "an unknown root with a rectangle builds nothing", "<Odd><A/></Odd>", true,
            { QStringLiteral("Odd") }, { "element Odd in Host" } },
        { "text and comments play no part", "<Window>text<!-- c --><A>more</A></Window>", false, {},
            { "element A in Host", "control A", "create A", "end Host" } },
    };
    for (const auto &row : rows) {
        m_listener.log.clear();
        m_listener.objects.clear();
        m_listener.unknown = row.unknown;
        RecordingCmlObject host(QStringLiteral("Host"), nullptr, &m_listener.log);
        // Left, top, right and bottom: Width is 110 - 10 = 100 and Height is 70 - 20 = 50. The
        // root's own Left="5" then counts from the rectangle's edge, giving 10 + 5 = 15.
        const SkinRect rect { 10, 20, 110, 70 };
        ICmlObject *root = parse(row.markup, &host, row.withRect ? &rect : nullptr);
        EXPECT_EQ(m_listener.log, row.log) << row.row << "\n"
                                           << qPrintable(m_listener.log.join(QLatin1Char('\n')));
        // The unknown root gives null, which is right for that row; its log of a single line has
        // already been compared.
        if (row.withRect && root) {
            EXPECT_EQ(root->GetParent(), &host) << row.row;
        } else if (!row.withRect) {
            EXPECT_EQ(root, &host) << row.row;
        }
    }
}

TEST_F(CmlParserTest, FilesThatDoNotLoadCallNothing)
{
    RecordingCmlObject host(QStringLiteral("Host"), nullptr, &m_listener.log);
    // The last row is well formed, so only its size of just over 4 MiB can make it fail.
    const QByteArray rows[] = {
        "",
        "<Window><A></B></Window>",
        "<Window Title='single'/>",
        "<!-- only a comment -->",
        QByteArray("<Window>") + QByteArray(4 * 1024 * 1024, ' ') + "</Window>",
    };
    for (const QByteArray &markup : rows) {
        m_listener.log.clear();
        EXPECT_FALSE(parse(markup, &host)) << markup.left(40).constData();
        // The host writes to the same log, so this also rules out attributes set on it. In the
        // mismatched row, A would appear if objects were built while the file was still being
        // read.
        EXPECT_TRUE(m_listener.log.isEmpty()) << markup.left(40).constData();
    }
    // Calls Parse() directly, because the parse() helper would create the file first.
    EXPECT_FALSE(m_parser->Parse(m_base + QStringLiteral("missing.cml"), &host, nullptr));
    EXPECT_TRUE(m_listener.log.isEmpty());
}

TEST_F(CmlParserTest, DeepMarkupNeedsNoDeepStack)
{
    // A walk that called itself for each level would need 100000 nested calls here. The finished
    // text is 700017 bytes, well below the size refused in the test above.
    QByteArray markup = "<Window>";
    for (int i = 0; i < 100000; ++i)
        markup += "<A>";
    RecordingCmlObject host(QStringLiteral("Host"), nullptr, &m_listener.log);
    // The reader keeps the root and its children open at the end only; this fails as a whole.
    EXPECT_FALSE(parse(markup, &host));
    for (int i = 0; i < 100000; ++i)
        markup += "</A>";
    markup += "</Window>";
    EXPECT_TRUE(parse(markup, &host));
    // The failed attempt built nothing and the host takes the place of Window, so exactly the A
    // elements are counted.
    EXPECT_EQ(m_listener.objects.size(), 100000u);
}
