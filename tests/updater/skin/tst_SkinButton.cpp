// The push button built from markup: sizing by text, clicks and where a release lands, the
// picture each state paints (faded or distinct disabled images), the text position values.
#include "CmlTestSkin.h"

#include "updater/skin/CxSkinButton2.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinDialog.h"
#include "updater/skin/CxSkinToolTip.h"

#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "updater/skin/SkinDraw.h"

using cmltest::RecordingHandler;
using cmltest::SkinFolder;

namespace {

// The tests write a window with one button into a skin folder, load it through the controller and
// call the button's handlers directly, in the button's own coordinates. The skin pictures are flat
// colours, so a single painted pixel tells which image the button chose. Clicks are read from the
// journal that the recording handler fills. The button lives in the fixture's dialog, so replacing
// the dialog ends the old button; a test that loads again makes a new dialog first.
const QRgb kNormal = 0xFF2050E0;
const QRgb kOver = 0xFF20C040;
const QRgb kDown = 0xFFE02020;
const QRgb kDisabled = 0xFF808000;

// Keeps the journal, the controller and the dialog for one test. The static journal pointer of the
// handler is valid from SetUp to TearDown.
class SkinButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingHandler::journal = &m_journal;
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        m_skin.picture(QStringLiteral("normal.png"), 40, 20, kNormal);
        // Made with two colours; at (5, 5) the button painted from it shows the first, kOver.
        m_skin.picture(QStringLiteral("normal2.png"), 40, 20, kOver, kDown);
        m_skin.picture(QStringLiteral("over.png"), 40, 20, kOver);
        m_skin.picture(QStringLiteral("down.png"), 40, 20, kDown);
        m_skin.picture(QStringLiteral("disabled.png"), 40, 20, kDisabled);
        m_dialog = makeDialog(300, 200);
        ASSERT_TRUE(m_dialog);
    }
    void TearDown() override
    {
        // The dialog goes first, while the controller that loaded it and the journal still stand.
        m_dialog.reset();
        m_controller->Release();
        // m_journal ends with the fixture, so the static pointer to it must not outlive the test.
        RecordingHandler::journal = nullptr;
    }
    // The one button of a window file with a handler.
    CxSkinButton2 *button(const QByteArray &attributes)
    {
        // The attributes go into the markup in the order given, which matters to a test that sets
        // the same image twice.
        const QByteArray markup
            = "<Window Name=\"MainWindow\"><Button Name=\"b\" Left=\"10\" Top=\"10\" " + attributes
            + "/></Window>";
        // EXPECT rather than ASSERT: the fatal form returns without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_EQ(m_controller->LoadWindow(
                      m_skin.write(QStringLiteral("w.cml"), markup), m_dialog.get(), nullptr),
            1);
        // Null if the dialog holds any other number of children, so a second load into the same
        // dialog would not give a button.
        return m_dialog->GetChildCount() == 1
            ? dynamic_cast<CxSkinButton2 *>(m_dialog->GetChildAt(0))
            : nullptr;
    }
    // The button painted alone on a transparent picture: the pixel at (x, y).
    static QRgb painted(CxSkinButton2 *ctrl, int x, int y)
    {
        return cmltest::paintedAt(ctrl, x, y);
    }

    SkinFolder m_skin;
    QStringList m_journal;
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;
};

} // namespace

TEST_F(SkinButtonTest, SizesItselfToItsText)
{
    CxSkinButton2 *ok = button("Text=\"OK\" FontSize=\"14\"");
    ASSERT_TRUE(ok);
    // The measuring font has to match the button's: its own family and the 14 pixels from the
    // markup.
    const CDrawFont font(ok->GetFontFamily(), 14, 0, Draw::UnitPixel);
    // A 1 x 1 picture is enough, since the graphics object is there for measuring and nothing is
    // drawn.
    CDrawImage scratch(1, 1);
    CDrawGraphics graphics(&scratch);
    const QSize text = MeasureTextString(&graphics, QStringLiteral("OK"), &font, 5);
    // Rules out a failed measurement, which would reduce the next check to the bare margins.
    ASSERT_GT(text.width(), 0);
    // The text size plus 6 across and 4 down. A text of 20 x 17 would give { 10, 10, 36, 31 }.
    EXPECT_EQ(ok->GetRect(), (SkinRect { 10, 10, 10 + text.width() + 6, 10 + text.height() + 4 }));
    EXPECT_EQ(ok->GetFormatFlags(), 0x1000);
}

TEST_F(SkinButtonTest, ClicksOnlyOnAReleaseInside)
{
    CxSkinButton2 *b = button("Image.Normal=\"normal.png\" Image.MouseDown=\"down.png\"");
    ASSERT_TRUE(b);
    // Without a width or height in the markup the button takes the picture's 40 x 20.
    EXPECT_EQ(b->GetRect(), (SkinRect { 10, 10, 50, 30 }));
    // Drops whatever loading reported, so the journal holds the clicks alone.
    m_journal.clear();
    b->OnLButtonDown(MK_LBUTTON, 5, 5);
    EXPECT_EQ(painted(b, 5, 5), kDown);
    // x 45 is past the width of 40. The press ends and the normal image returns, but no click is
    // reported.
    b->OnLButtonUp(0, 45, 5);
    EXPECT_TRUE(m_journal.isEmpty());
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(painted(b, 5, 5), kNormal);
    // The right and bottom edges are outside.
    b->OnLButtonDown(MK_LBUTTON, 5, 5);
    b->OnLButtonUp(0, 40, 5);
    b->OnLButtonDown(MK_LBUTTON, 5, 5);
    // (39, 19) is the last pixel inside, so of the two releases here this one alone gives a click.
    b->OnLButtonUp(0, 39, 19);
    // The right button's release and the double click are reported without an earlier press.
    b->OnRButtonUp(0, 1, 1);
    b->OnLButtonDblClk(0, 1, 1);
    EXPECT_EQ(m_journal,
        (QStringList {
            QStringLiteral("click b"), QStringLiteral("rclick b"), QStringLiteral("dblclick b") }));
    // Disabled: nothing is reported.
    m_journal.clear();
    b->SetEnabled(false, false);
    b->OnLButtonDown(MK_LBUTTON, 5, 5);
    b->OnLButtonUp(0, 5, 5);
    EXPECT_TRUE(m_journal.isEmpty());
}

TEST_F(SkinButtonTest, ShowsTheNormalImageAfterAClick)
{
    CxSkinButton2 *b = button("Image.Normal=\"normal.png\" Image.MouseOver=\"over.png\" "
                              "Image.MouseDown=\"down.png\"");
    ASSERT_TRUE(b);
    b->OnMouseMove(0, 5, 5);
    EXPECT_EQ(painted(b, 5, 5), kOver);
    b->OnLButtonDown(MK_LBUTTON, 5, 5);
    EXPECT_EQ(painted(b, 5, 5), kDown);
    b->OnLButtonUp(0, 5, 5);
    // The pointer is still over the button, yet the release brings back the normal image and not
    // the hover one. The next move turns the hover image on again.
    EXPECT_EQ(painted(b, 5, 5), kNormal);
    b->OnMouseMove(0, 6, 5);
    EXPECT_EQ(painted(b, 5, 5), kOver);
    b->OnMouseLeave(0, 0);
    EXPECT_EQ(painted(b, 5, 5), kNormal);
}

TEST_F(SkinButtonTest, DisabledImagesFadeOnlyWhenNotDistinct)
{
    struct Row
    {
        const char *name;
        QByteArray attributes;
        QRgb colour;
        // Whether the image is drawn at reduced alpha, as happens when the disabled state has no
        // picture of its own.
        bool faded;
    };
    const Row rows[] = {
        { "only a normal image", "Image.Normal=\"normal.png\"", kNormal, true },
        { "a distinct disabled image", "Image.Normal=\"normal.png\" Image.Disable=\"disabled.png\"",
            kDisabled, false },
        // The disabled image that was the normal one falls back to the new normal image.
        { "one file, then a new normal",
            "Image.Normal=\"normal.png\" Image.Disable=\"normal.png\" Image.Normal=\"normal2.png\"",
            kOver, true },
    };
    for (const Row &row : rows) {
        // The button of the previous row goes with its dialog, leaving room for one new child.
        m_dialog = makeDialog(300, 200);
        CxSkinButton2 *b = button(row.attributes);
        ASSERT_TRUE(b) << row.name;
        b->SetEnabled(false, false);
        const QRgb pixel = painted(b, 5, 5);
        // A faded image has 40 percent of full alpha: 255 * 0.4 = 102.
        EXPECT_EQ(qAlpha(pixel), row.faded ? 102 : 255) << row.name;
        // Faded pixels come back from premultiplied alpha.
        EXPECT_LE(qAbs(qRed(pixel) - qRed(row.colour)), 2) << row.name;
        // A channel of 224 at alpha 102 is 89.6, stored as 90 and read back as 225, so small
        // differences are allowed.
        EXPECT_LE(qAbs(qGreen(pixel) - qGreen(row.colour)), 2) << row.name;
        EXPECT_LE(qAbs(qBlue(pixel) - qBlue(row.colour)), 2) << row.name;
    }
}

TEST_F(SkinButtonTest, TextPositionIsExact)
{
    CxSkinButton2 *right = button("Image.Normal=\"normal.png\" TextPosition=\"RIGHT\" Text=\"Go\"");
    ASSERT_TRUE(right);
    // The value is matched by case: "RIGHT" gives 3 here, while "Right" further down gives 1.
    EXPECT_EQ(right->GetTextPosition(), 3);
    // The picture keeps its size at the left; the text widens the button.
    EXPECT_GT(right->GetRect().Width(), 40);
    // The last column of the 40 pixel wide picture.
    EXPECT_EQ(painted(right, 39, 10), kNormal);
    // Right of the picture and near the top edge nothing is painted, so the pixel stays
    // transparent.
    EXPECT_EQ(qAlpha(painted(right, 41, 1)), 0);

    m_dialog = makeDialog(300, 200);
    CxSkinButton2 *lower = button("Image.Normal=\"normal.png\" TextPosition=\"Right\" Text=\"Go\"");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->GetTextPosition(), 1);
}

TEST_F(SkinButtonTest, LitLongTextBreaksIntoTwoCentredLines)
{
    struct Row
    {
        const char *name;
        QByteArray width;
        bool twoLines;
    };
    for (const Row &row : { Row { "too wide", "60", true }, Row { "fits", "200", false } }) {
        m_dialog = makeDialog(300, 200);
        // The button has no picture, so the ink in the drawing comes from its text.
        CxSkinButton2 *b = button("Width=\"" + row.width
            + "\" Height=\"40\" Foreground=\"#FFFFFFFF\" FontSize=\"12\" "
              "Text=\"Wide words here\" TextLighting.MouseOver=\"40\"");
        ASSERT_TRUE(b) << row.name;
        const SkinRect rect = b->GetRect();
        CDrawImage picture(rect.Width(), rect.Height());
        CDrawDC dc(&picture);
        b->Draw(&dc, nullptr);
        // Rows with ink: two bands with a gap between them, or one.
        int bands = 0;
        // True while the row above had ink. A band is counted where an inked row follows an empty
        // one, so the rows empty, ink, ink, empty, ink make two.
        bool inBand = false;
        for (int y = 0; y < rect.Height(); ++y) {
            bool ink = false;
            // One pixel is enough to mark the row, so the scan across stops there.
            for (int x = 0; x < rect.Width() && !ink; ++x) {
                Draw::Argb argb = 0;
                picture.GetPixel(x, y, &argb);
                // Pixels about half transparent or fainter do not count, so a soft edge cannot
                // join two lines into one band.
                ink = qAlpha(argb) > 128;
            }
            if (ink && !inBand)
                ++bands;
            inBand = ink;
        }
        // No letter of the text hangs below the baseline, which keeps the gap between two lines
        // clear.
        EXPECT_EQ(bands, row.twoLines ? 2 : 1) << row.name;
    }
}

TEST_F(SkinButtonTest, TheContentImageStandsWhereItsAlignmentSays)
{
    struct Row
    {
        int align;
        // The icon's expected first column.
        int left;
    };
    // A 40 x 20 button without a background picture: the icon of 8 x 8 in its client rectangle,
    // 3 pixels in from the side it is aligned to, always (20 - 8 + 1) / 2 from the top.
    const QRgb icon = 0xFF00FF00;
    m_skin.picture(QStringLiteral("icon.png"), 8, 8, icon);
    // Value 1 puts the icon at the left, at x 3, and 3 at the right, at 40 - 8 - 3 = 29. Both 2
    // and 0 centre it at (40 - 8) / 2 = 16.
    for (const Row &row :
        { Row { 1, 3 }, Row { 3, 40 - 8 - 3 }, Row { 2, (40 - 8) / 2 }, Row { 0, (40 - 8) / 2 } }) {
        SCOPED_TRACE(row.align);
        m_dialog = makeDialog(300, 200);
        CxSkinButton2 *b = button("Width=\"40\" Height=\"20\" Image.Content.Normal=\"icon.png\"");
        ASSERT_TRUE(b);
        b->SetContentImageAlign(row.align);
        // The integer division (20 - 8 + 1) / 2 gives 6, so the icon fills rows 6 to 13. These two
        // points are its opposite corners, and the four below lie just outside its sides.
        EXPECT_EQ(painted(b, row.left, 6), icon);
        EXPECT_EQ(painted(b, row.left + 7, 13), icon);
        EXPECT_NE(painted(b, row.left - 1, 6), icon);
        EXPECT_NE(painted(b, row.left + 8, 6), icon);
        EXPECT_NE(painted(b, row.left, 5), icon);
        EXPECT_NE(painted(b, row.left, 14), icon);
    }
    m_dialog = makeDialog(300, 200);
    CxSkinButton2 *b = button("Width=\"40\" Height=\"20\"");
    ASSERT_TRUE(b);
    // The accepted values run from 0 to 3; the neighbours on both sides throw.
    EXPECT_THROW(b->SetContentImageAlign(4), CxSkinControlsException);
    EXPECT_THROW(b->SetContentImageAlign(-1), CxSkinControlsException);
}

TEST_F(SkinButtonTest, TheCheckTooltipFollowsTheSelectionAndTheLanguage)
{
    // Translates just the key "chosen"; other texts get an empty answer.
    SkinFolder::setLookup([](const QString &text, bool byKey) {
        return byKey && text == QLatin1String("chosen") ? QStringLiteral("gewählt") : QString();
    });
    CxSkinButton2 *b = button("Image.Normal=\"normal.png\" Tooltip=\"plain\" "
                              "Tooltip.Check=\"chosen\"");
    ASSERT_TRUE(b);
    CxSkinToolTip *tip = DialogToolTipOf(b);
    ASSERT_TRUE(tip);
    // The lookup has no answer for "plain", and the markup's own text is shown.
    EXPECT_EQ(tip->GetToolText(b), QStringLiteral("plain"));
    b->SetSelected(true, false);
    // The lookup is in place already, yet the markup text still shows: the translation comes with
    // RefreshLanguage.
    EXPECT_EQ(tip->GetToolText(b), QStringLiteral("chosen"));
    b->SetSelected(false, false);
    EXPECT_EQ(tip->GetToolText(b), QStringLiteral("plain"));
    // A new language while selected: the check tooltip is translated and shown at once.
    b->SetSelected(true, false);
    b->RefreshLanguage(true);
    EXPECT_EQ(tip->GetToolText(b), QStringLiteral("gewählt"));
    // Deselecting and selecting again shows that the translated text was kept and not just put on
    // display once.
    b->SetSelected(false, false);
    b->SetSelected(true, false);
    EXPECT_EQ(tip->GetToolText(b), QStringLiteral("gewählt"));

    // Without a tooltip of its own the check tooltip is never shown.
    m_dialog = makeDialog(300, 200);
    CxSkinButton2 *bare = button("Image.Normal=\"normal.png\" Tooltip.Check=\"chosen\"");
    ASSERT_TRUE(bare);
    bare->SetSelected(true, false);
    // The earlier tooltip window belonged to the dialog that was replaced, so it is asked for
    // again.
    tip = DialogToolTipOf(bare);
    // Either there is no tooltip window or it has no text for this button.
    EXPECT_TRUE(!tip || tip->GetToolText(bare).isEmpty());
}
