// The text format toolbar: its defaults and settings, what it hands its input, its format and
// its sizes at both UI factors.
#include "KxClientTestSupport.h"
#include "controls/CKxPushButtonEx.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "input/CKXGeneralCombobox.h"
#include "input/CKXTextToolbar.h"
#include "input/IKXTextToolbar.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"

#include <QColor>
#include <QFontDatabase>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An input that writes down every call.
class RecordingInput : public QObject, public IKXTextToolbar
{
public:
    // Each call becomes one entry of name and value in the order of arrival, so a test can compare
    // the whole sequence at once. A bool passed to arg() prints as 1 or 0, hence "bold 1".
    void SetFontFamily(const QString &family) override { calls << "family " + family; }
    void SetFontSize(const QString &size) override { calls << "size " + size; }
    void SetFontBold(bool on) override { calls << QStringLiteral("bold %1").arg(on); }
    void SetFontItalic(bool on) override { calls << QStringLiteral("italic %1").arg(on); }
    void SetFontUnderline(bool on) override { calls << QStringLiteral("underline %1").arg(on); }
    // QColor::name() gives #rrggbb, so the alpha of the colour does not show in the entry.
    void SetFontColor(const QColor &color) override { calls << "color " + color.name(); }
    void SetFontStrikeOut(bool on) override { calls << QStringLiteral("strike %1").arg(on); }
    QStringList calls;
};

// The same without being an object: it cannot be watched, so it is not served.
class PlainInput : public IKXTextToolbar
{
public:
    void SetFontFamily(const QString &) override { ++calls; }
    void SetFontSize(const QString &) override { ++calls; }
    void SetFontBold(bool) override { ++calls; }
    void SetFontItalic(bool) override { ++calls; }
    void SetFontUnderline(bool) override { ++calls; }
    void SetFontColor(const QColor &) override { ++calls; }
    void SetFontStrikeOut(bool) override { ++calls; }
    // One counter shared by all seven setters, so zero proves that none of them was reached.
    int calls = 0;
};

// Runs each test with a signed-in user of its own installation. The toolbar is a single shared
// instance that reads the user's settings as it is built, so a test prepares the settings or the
// UI factor first and only then calls GetInstance() or rebuilt().
class TextToolbarTest : public ::testing::Test
{
protected:
    // The hub has to run before the sign-in, and settings() needs both. A failed ASSERT here
    // leaves SetUp early, and gtest then skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(install.isReady());
        ASSERT_TRUE(install.startHub());
        install.signIn();
    }
    void TearDown() override
    {
        // The toolbar outlives a test unless it is released; the next test would then get this
        // one's fonts and target. TearDown runs before the install member is destroyed, so the
        // toolbar goes first.
        CKXTextToolbar::Release();
        // The factor is global too, and SizesFollowTheUiFactor leaves it at 1.5.
        KxClient::setUIFactor(1.0);
    }
    static CUserSettings *settings()
    {
        return CIMModels::GetInstance()->getUserAccount()->getUserSettings();
    }
    static QStringList saved()
    {
        // The order is name, size, bold, italic, underline. Tests pick entries by index, such as
        // saved().value(2) for bold, so it must not change.
        CUserSettings *s = settings();
        return { s->getFontName(), s->getFontSize(), s->getFontBold(), s->getFontItalic(),
            s->getFontUnderline() };
    }
    // Use the returned pointer from here on and drop the one held before the call.
    static CKXTextToolbar *rebuilt()
    {
        CKXTextToolbar::Release();
        return CKXTextToolbar::GetInstance();
    }

    kxclienttest::ClientInstallation install;
};

} // namespace

TEST_F(TextToolbarTest, FirstStartShowsAndWritesTheDefaults)
{
    // Must come before GetInstance(): building the toolbar is what fills these five empty
    // settings, as the second check of saved() shows.
    ASSERT_EQ(saved(), QStringList({ "", "", "", "", "" }));
    CKXTextToolbar *bar = CKXTextToolbar::GetInstance();
    EXPECT_EQ(bar->fontBox()->currentText(), CSkinStyle::getFontName());
    EXPECT_EQ(bar->sizeBox()->currentText(), QStringLiteral("12"));
    EXPECT_FALSE(bar->boldButton()->isChecked());
    EXPECT_FALSE(bar->italicButton()->isChecked());
    EXPECT_FALSE(bar->underlineButton()->isChecked());
    EXPECT_EQ(saved(), QStringList({ CSkinStyle::getFontName(), "12", "0", "0", "0" }));
    EXPECT_FALSE(bar->IsShown());
    QStringList sizes;
    for (int size : QFontDatabase::standardSizes())
        sizes << QString::number(size);
    QStringList items;
    for (int i = 0; i < bar->sizeBox()->count(); ++i)
        items << bar->sizeBox()->itemText(i);
    EXPECT_EQ(items, sizes);
}

TEST_F(TextToolbarTest, AToolbarBuiltLaterStartsFromTheSettings)
{
    // Italic is left unset on purpose. It must show as unchecked and be stored as "0", while the
    // four values set here stay as they are.
    settings()->setFontName(QStringLiteral("Liberation Serif"));
    settings()->setFontSize(QStringLiteral("14"));
    settings()->setFontBold(QStringLiteral("1"));
    settings()->setFontUnderline(QStringLiteral("1"));
    CKXTextToolbar *bar = CKXTextToolbar::GetInstance();
    EXPECT_EQ(bar->fontBox()->currentText(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(bar->sizeBox()->currentText(), QStringLiteral("14"));
    EXPECT_TRUE(bar->boldButton()->isChecked());
    EXPECT_FALSE(bar->italicButton()->isChecked());
    EXPECT_TRUE(bar->underlineButton()->isChecked());
    EXPECT_EQ(saved(), QStringList({ "Liberation Serif", "14", "1", "0", "1" }));
}

TEST_F(TextToolbarTest, ChangesGoToTheTargetAndTheSettings)
{
    CKXTextToolbar *bar = CKXTextToolbar::GetInstance();
    RecordingInput input;
    bar->SetTarget(&input);
    bar->OnTextFamily(QStringLiteral("Liberation Sans"));
    bar->OnTextSize(QStringLiteral("14"));
    bar->boldButton()->click();
    bar->italicButton()->click();
    bar->underlineButton()->click();
    bar->italicButton()->click();
    // Comparing the whole list also shows that SetTarget() sends nothing by itself and that no
    // change arrives twice. Italic was clicked twice, so it appears as 1 and then 0, and 0 is what
    // stays in the settings.
    EXPECT_EQ(input.calls,
        QStringList({ "family Liberation Sans", "size 14", "bold 1", "italic 1", "underline 1",
            "italic 0" }));
    EXPECT_EQ(saved(), QStringList({ "Liberation Sans", "14", "1", "0", "1" }));
    // A toolbar built again shows what was chosen.
    bar = rebuilt();
    EXPECT_EQ(bar->sizeBox()->currentText(), QStringLiteral("14"));
    EXPECT_TRUE(bar->boldButton()->isChecked());
    // The input is still alive here, so the null comes from the rebuild: a new toolbar needs
    // SetTarget() again.
    EXPECT_EQ(bar->target(), nullptr);
}

TEST_F(TextToolbarTest, WithoutALiveTargetChangesAreOnlyStored)
{
    CKXTextToolbar *bar = CKXTextToolbar::GetInstance();
    bar->OnTextFamily(QStringLiteral("Liberation Mono"));
    EXPECT_EQ(saved().value(0), QStringLiteral("Liberation Mono"));

    auto gone = std::make_unique<RecordingInput>();
    bar->SetTarget(gone.get());
    EXPECT_EQ(bar->target(), gone.get());
    // The input is destroyed without a SetTarget(nullptr), so the toolbar has to notice by itself.
    // The size and bold changes that follow would otherwise call into a deleted object.
    gone.reset();
    EXPECT_EQ(bar->target(), nullptr);
    bar->OnTextSize(QStringLiteral("16"));
    bar->boldButton()->click();
    EXPECT_EQ(saved().value(1), QStringLiteral("16"));
    EXPECT_EQ(saved().value(2), QStringLiteral("1"));

    PlainInput plain;
    bar->SetTarget(&plain);
    EXPECT_EQ(bar->target(), nullptr);
    bar->OnTextSize(QStringLiteral("18"));
    // The target was already null before SetTarget(&plain), so this count is the further proof
    // that the refused input gets no call.
    EXPECT_EQ(plain.calls, 0);
}

TEST_F(TextToolbarTest, CharFormatFollowsTheControls)
{
    CKXTextToolbar *bar = CKXTextToolbar::GetInstance();
    bar->boldButton()->click();
    QTextCharFormat format = bar->GetCharFormat();
    // Weights are on Qt 5's scale, where 75 is QFont::Bold and 50, expected further down, is
    // QFont::Normal.
    EXPECT_EQ(format.fontWeight(), 75);
    EXPECT_FALSE(format.fontItalic());
    EXPECT_EQ(format.underlineStyle(), QTextCharFormat::NoUnderline);
    EXPECT_FALSE(format.fontStrikeOut());
    EXPECT_EQ(format.foreground().color(), QColor(0, 0, 0, 255));
    // An unset foreground is a NoBrush brush whose colour is black as well, so the colour check
    // alone would pass without any foreground set.
    EXPECT_EQ(format.foreground().style(), Qt::SolidPattern);
    EXPECT_EQ(format.fontFamily(), CSkinStyle::getFontName());
    EXPECT_EQ(format.fontPointSize(), 12.0);
    bar->boldButton()->click();
    bar->italicButton()->click();
    bar->underlineButton()->click();
    // Changes the box itself instead of calling OnTextSize(), so the format has to follow what the
    // control shows.
    bar->sizeBox()->setCurrentText(QStringLiteral("20"));
    // The format is held by value, so it has to be fetched again to see the new state.
    format = bar->GetCharFormat();
    EXPECT_EQ(format.fontWeight(), 50);
    EXPECT_TRUE(format.fontItalic());
    EXPECT_EQ(format.underlineStyle(), QTextCharFormat::SingleUnderline);
    EXPECT_EQ(format.fontPointSize(), 20.0);
}

TEST_F(TextToolbarTest, SizesFollowTheUiFactor)
{
    const struct
    {
        double factor;
        // Pixel sizes expected at the factor. The second row is the first times 1.5, for example
        // 42 becomes 63 and 14 becomes 21. All products are whole, so rounding plays no part.
        int height, fontWidth, sizeWidth, box, button, text;
    } rows[] = {
        { 1.0, 36, 100, 42, 20, 20, 14 },
        { 1.5, 54, 150, 63, 30, 30, 21 },
    };
    for (const auto &r : rows) {
        // The factor is set before the rebuild so that the new toolbar is laid out with it.
        KxClient::setUIFactor(r.factor);
        CKXTextToolbar *bar = rebuilt();
        EXPECT_EQ(bar->height(), r.height) << r.factor;
        EXPECT_EQ(bar->fontBox()->size(), QSize(r.fontWidth, r.box)) << r.factor;
        EXPECT_EQ(bar->sizeBox()->size(), QSize(r.sizeWidth, r.box)) << r.factor;
        for (QWidget *button : { bar->boldButton(), bar->italicButton(), bar->underlineButton() })
            EXPECT_EQ(button->size(), QSize(r.button, r.button)) << r.factor;
        // The font box keeps only its font-size rule; the size box has the common style.
        EXPECT_EQ(bar->fontBox()->styleSheet(),
            QStringLiteral("QFontComboBox { font-size:%1px; }").arg(r.text));
        EXPECT_TRUE(
            bar->sizeBox()->styleSheet().startsWith(CKXGeneralCombobox::commonStyleSheet()));
        // The font-size rules come last because in a style sheet the later of two equally specific
        // rules wins. A single arg() fills both %1 places.
        EXPECT_TRUE(bar->sizeBox()->styleSheet().endsWith(
            QStringLiteral("QComboBox{ font-size: %1px; } QComboBox QAbstractItemView{font-size: "
                           "%1px}")
                .arg(r.text)));
    }
}
