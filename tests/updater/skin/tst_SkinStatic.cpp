// The static text and image from markup: which of "Width" and "Source" wins, what counts as a
// GIF, the room a lit text takes, text that never shrinks it, and frames that advance by their
// own delays on a clock of the test's.
#include "CmlTestSkin.h"

#include "updater/skin/CxSkinStatic2.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/window/KxWindowLayer.h"
#include "platform/window/fakes/ManualMediaTimers.h"

namespace {

class SkinStaticTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        m_dialog = makeDialog(300, 200);
        ASSERT_TRUE(m_dialog);
        m_timers = std::make_shared<ManualMediaTimers>();
        m_previous = KxWindowLayer::setMediaTimers(m_timers);
    }
    void TearDown() override
    {
        m_dialog.reset();
        m_controller->Release();
        KxWindowLayer::setMediaTimers(m_previous);
    }
    CxSkinStatic2 *load(const QByteArray &element)
    {
        EXPECT_EQ(m_controller->LoadWindow(
                      m_skin.write(QStringLiteral("w.cml"), "<Window>" + element + "</Window>"),
                      m_dialog.get(), nullptr),
            1);
        return m_dialog->GetChildCount() == 1
            ? dynamic_cast<CxSkinStatic2 *>(m_dialog->GetChildAt(0))
            : nullptr;
    }
    // The three-frame GIF of the build's test skin (red, green and blue for 100, 200 and
    // 300 ms) under the name.
    QString gif(const QString &name)
    {
        return m_skin.builtPicture(QStringLiteral("spin.gif"), name);
    }

    cmltest::SkinFolder m_skin;
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;
    std::shared_ptr<ManualMediaTimers> m_timers;
    std::shared_ptr<IMediaTimers> m_previous;
};

} // namespace

TEST_F(SkinStaticTest, SourceSizesOnlyWhatComesBeforeIt)
{
    m_skin.picture(QStringLiteral("pic.png"), 30, 12, 0xFF4080C0);
    CxSkinStatic2 *before = load("<Image Width=\"50\" Source=\"pic.png\"/>");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->GetRect(), (SkinRect { 0, 0, 30, 12 }));
    m_dialog = makeDialog(300, 200);
    CxSkinStatic2 *after = load("<Image Source=\"pic.png\" Width=\"50\"/>");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->GetRect(), (SkinRect { 0, 0, 50, 12 }));
}

TEST_F(SkinStaticTest, OnlyTwoSpellingsMakeAGif)
{
    struct Row
    {
        const char *file;
        bool gif;
    };
    for (const Row &row :
        { Row { "a.gif", true }, Row { "b.GIF", true }, Row { "c.Gif", false } }) {
        gif(QLatin1String(row.file));
        m_dialog = makeDialog(300, 200);
        CxSkinStatic2 *image = load("<Image Source=\"" + QByteArray(row.file) + "\"/>");
        ASSERT_TRUE(image) << row.file;
        EXPECT_EQ(image->IsGif(), row.gif) << row.file;
        EXPECT_EQ(image->GetStillImage() != nullptr, !row.gif) << row.file;
        EXPECT_EQ(image->GetRect(), (SkinRect { 0, 0, 6, 4 })) << row.file;
    }
}

TEST_F(SkinStaticTest, LitTextTakesRoomAroundIt)
{
    CxSkinStatic2 *plain = load("<TextBlock Left=\"20\" Top=\"30\" Text=\"Ab\"/>");
    ASSERT_TRUE(plain);
    const QSize text = plain->MeasureOwnText();
    ASSERT_GT(text.width(), 0);
    EXPECT_EQ(plain->GetRect(), (SkinRect { 20, 30, 20 + text.width(), 30 + text.height() }));
    m_dialog = makeDialog(300, 200);
    CxSkinStatic2 *lit = load("<TextBlock Left=\"20\" Top=\"30\" TextLighting=\"4\" Text=\"Ab\"/>");
    ASSERT_TRUE(lit);
    EXPECT_EQ(lit->GetRect(), (SkinRect { 17, 27, 17 + text.width() + 6, 27 + text.height() + 6 }));
}

TEST_F(SkinStaticTest, TextNeverShrinksAnAutomaticSize)
{
    CxSkinStatic2 *label = load("<TextBlock Text=\"Medium text\"/>");
    ASSERT_TRUE(label);
    const SkinRect first = label->GetRect();
    label->SetText(QStringLiteral("A"));
    EXPECT_EQ(label->GetRect(), first);
    label->SetText(QStringLiteral("A much longer text than before"));
    EXPECT_GT(label->GetRect().Width(), first.Width());
    const SkinRect grown = label->GetRect();
    // A size set by hand is kept.
    label->SetWidth(0);
    label->SetText(QStringLiteral("An even longer text than the longer one before it"));
    EXPECT_EQ(label->GetRect(), grown);
}

TEST_F(SkinStaticTest, FramesAdvanceByTheirOwnDelays)
{
    gif(QStringLiteral("spin.gif"));
    CxSkinStatic2 *image = load("<Image Source=\"spin.gif\"/>");
    ASSERT_TRUE(image);
    // Still until started.
    EXPECT_EQ(m_timers->Advance(1000), 0);
    image->StartAnimation();
    EXPECT_EQ(image->GetShownFrame(), 0);
    struct Step
    {
        qint64 advance;
        int frame;
    };
    const Step steps[]
        = { { 99, 0 }, { 1, 1 }, { 199, 1 }, { 1, 2 }, { 299, 2 }, { 1, 0 }, { 100, 1 } };
    for (const Step &step : steps) {
        m_timers->Advance(step.advance);
        EXPECT_EQ(image->GetShownFrame(), step.frame) << "at " << m_timers->Now();
    }
    // Stopping is immediate: no frame moves afterwards, and starting again goes on from there.
    image->StopAnimation();
    EXPECT_FALSE(image->IsAnimating());
    EXPECT_EQ(m_timers->Running(), 0);
    EXPECT_EQ(m_timers->Advance(5000), 0);
    EXPECT_EQ(image->GetShownFrame(), 1);
    image->StartAnimation();
    EXPECT_EQ(image->GetShownFrame(), 2);
    EXPECT_EQ(m_timers->Running(), 1);
    // A new picture, or the end of the control, stops the frames.
    image->SetImage(QString(), false);
    EXPECT_EQ(m_timers->Running(), 0);
    image->SetImage(m_skin.path(QStringLiteral("spin.gif")), false);
    image->StartAnimation();
    EXPECT_EQ(m_timers->Running(), 1);
    m_dialog.reset();
    EXPECT_EQ(m_timers->Running(), 0);
}

TEST_F(SkinStaticTest, BorderLinesAndTheSelectionAreDrawnOverTheControl)
{
    // The lines are drawn smoothed and fall half a pixel either side of their coordinate: a
    // pixel they touch holds some of their colour and none of any other.
    const auto only = [](QRgb pixel, bool red, bool blue) {
        return qAlpha(pixel) > 0 && (qRed(pixel) > 0) == red && (qBlue(pixel) > 0) == blue
            && qGreen(pixel) == 0;
    };
    struct Row
    {
        const char *lines;
        bool left;
    };
    // Only the left line lies inside the client rectangle; any count but four changes nothing.
    for (const Row &row : { Row { "1,0,0,0", true }, Row { "0,1,1,1", false },
             Row { "1,0,0", false }, Row { "1,0,0,0,0", false } }) {
        SCOPED_TRACE(row.lines);
        m_dialog = makeDialog(300, 200);
        CxSkinStatic2 *label = load("<Image Width=\"30\" Height=\"20\" BorderLine=\""
            + QByteArray(row.lines) + "\" BorderLineColor=\"#FFFF00FF\"/>");
        ASSERT_TRUE(label);
        for (int y : { 0, 10 }) {
            const QRgb pixel = cmltest::paintedAt(label, 0, y);
            EXPECT_EQ(row.left ? only(pixel, true, true) : pixel == 0, true) << y;
        }
        EXPECT_EQ(cmltest::paintedAt(label, 1, 10), 0u);
        EXPECT_EQ(cmltest::paintedAt(label, 15, 0), 0u);
    }

    // Selection mode: a drag spans a rectangle from the press, kept inside the control, drawn
    // red with a blue one inside it.
    m_dialog = makeDialog(300, 200);
    CxSkinStatic2 *image = load("<Image Width=\"30\" Height=\"20\" MouseMove=\"True\"/>");
    ASSERT_TRUE(image);
    image->OnLButtonDown(MK_LBUTTON, 5, 4);
    EXPECT_TRUE(image->IsSelectionShown());
    EXPECT_EQ(image->GetSelection(), (SkinRect { 5, 4, 6, 5 }));
    image->OnMouseMove(MK_LBUTTON, 60, 12);
    image->OnLButtonUp(0, 60, 12);
    const SkinRect selection = image->GetSelection();
    EXPECT_EQ(selection.left, 5);
    EXPECT_EQ(selection.top, 4);
    EXPECT_EQ(selection.right, 29);
    EXPECT_EQ(selection.bottom, 12);
    EXPECT_TRUE(only(cmltest::paintedAt(image, 4, 8), true, false));
    EXPECT_TRUE(only(cmltest::paintedAt(image, 5, 8), true, true));
    EXPECT_TRUE(only(cmltest::paintedAt(image, 6, 8), false, true));
    EXPECT_TRUE(only(cmltest::paintedAt(image, 28, 8), true, true));
    EXPECT_TRUE(only(cmltest::paintedAt(image, 15, 4), true, true));
    EXPECT_EQ(cmltest::paintedAt(image, 15, 8), 0u);
    // Without selection mode a press selects nothing.
    m_dialog = makeDialog(300, 200);
    CxSkinStatic2 *plain = load("<Image Width=\"30\" Height=\"20\"/>");
    ASSERT_TRUE(plain);
    plain->OnLButtonDown(MK_LBUTTON, 5, 4);
    EXPECT_FALSE(plain->IsSelectionShown());
}

TEST_F(SkinStaticTest, ASnapshotCopiesTheSavedBackgroundOnly)
{
    CxSkinStatic2 *image = load("<Image Left=\"10\" Top=\"5\" Width=\"30\" Height=\"20\"/>");
    ASSERT_TRUE(image);
    CDrawImage target(30, 20);
    CDrawDC out(&target);
    // Nothing saved yet: nothing to copy.
    EXPECT_EQ(image->DrawSnapshot(&out), 0);
    // A background with a green square where the control stands.
    CDrawImage background(100, 60);
    const CDrawBrush green(0xFF00C000);
    CDrawGraphics(&background).FillRectangle(&green, QRectF(10, 5, 30, 20));
    CDrawDC behind(&background);
    image->SaveBackground(&behind);
    EXPECT_EQ(image->DrawSnapshot(&out), 1);
    Draw::Argb pixel = 0;
    for (const QPoint p : { QPoint(0, 0), QPoint(29, 19) }) {
        target.GetPixel(p.x(), p.y(), &pixel);
        EXPECT_EQ(pixel, 0xFF00C000u) << p.x() << "," << p.y();
    }
    EXPECT_EQ(image->DrawSnapshot(nullptr), 0);
}
