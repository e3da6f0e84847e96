// Shapes from markup: gradient bands, stops out of order, points taken before the size, the
// transparent default and outlines.
#include "CmlTestSkin.h"

#include "updater/skin/CxSkinShape.h"

#include <QColor>

namespace {

// Each test gets its own controller. shape() turns an attribute string into a one-shape window,
// loads it through that controller and hands back the live shape, which the tests then query or
// paint pixel by pixel.
class SkinShapeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
    }
    void TearDown() override
    {
        // The dialog goes first, while the controller that loaded its contents is still held.
        m_dialog.reset();
        m_controller->Release();
    }
    // The attributes are pasted into the markup as they stand, in the given order, which matters
    // to the points. Each call replaces m_dialog, so a shape from an earlier call must not be used
    // afterwards.
    CxSkinShape *shape(const QByteArray &attributes)
    {
        m_dialog = makeDialog(300, 300);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(m_controller->LoadWindow(m_skin.write(QStringLiteral("w.cml"),
                                               "<Window Name=\"MainWindow\"><Shape Name=\"s\" "
                                                   + attributes + "/></Window>"),
                      m_dialog.get(), nullptr),
            1);
        // Null when the load left no single child or one of another type; callers must check it
        // before use.
        return m_dialog->GetChildCount() == 1 ? dynamic_cast<CxSkinShape *>(m_dialog->GetChildAt(0))
                                              : nullptr;
    }
    // Compares each channel on its own, alpha included, and a difference equal to the tolerance
    // still passes.
    static bool near(QRgb pixel, QRgb expected, int tolerance = 24)
    {
        return qAbs(qRed(pixel) - qRed(expected)) <= tolerance
            && qAbs(qGreen(pixel) - qGreen(expected)) <= tolerance
            && qAbs(qBlue(pixel) - qBlue(expected)) <= tolerance
            && qAbs(qAlpha(pixel) - qAlpha(expected)) <= tolerance;
    }

    cmltest::SkinFolder m_skin;
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;
};

} // namespace

TEST_F(SkinShapeTest, AGradientInTwoBands)
{
    CxSkinShape *s = shape("Width=\"102\" Height=\"52\" Fill=\"Gradient\" "
                           "Gradient.StartPoint=\"0,0\" Gradient.EndPoint=\"0,1\" "
                           "Gradient.Stops=\"0,#FFFF0000;0.5,#FF00FF00;1,#FF0000FF\"");
    ASSERT_TRUE(s);
    // The fraction is scaled by the full height, 1 x 52, although the painted box is only 50 high.
    EXPECT_EQ(s->GetGradientEndPoint(), QPoint(0, 52));
    EXPECT_EQ(s->GetStopCount(), 3);
    // H = 50: red at the top, green at 25, blue at 50; nothing below the box.
    EXPECT_TRUE(near(cmltest::paintedAt(s, 50, 0), 0xFFFF0000))
        << std::hex << cmltest::paintedAt(s, 50, 0);
    // Each band spans 25 rows, so a channel changes by about 10 a row; 40 allows a few rows of
    // drift around the green stop.
    EXPECT_TRUE(near(cmltest::paintedAt(s, 50, 24), 0xFF00FF00, 40));
    EXPECT_TRUE(near(cmltest::paintedAt(s, 50, 25), 0xFF00FF00, 40));
    EXPECT_TRUE(near(cmltest::paintedAt(s, 50, 49), 0xFF0000FF, 40));
    // Row 51 and column 101 are the last of the 102 x 52 control and lie outside the 100 x 50 that
    // is painted.
    EXPECT_EQ(qAlpha(cmltest::paintedAt(s, 50, 51)), 0);
    EXPECT_EQ(qAlpha(cmltest::paintedAt(s, 101, 10)), 0);
    // Mid-band blends.
    const QRgb middle = cmltest::paintedAt(s, 50, 12);
    // Row 12 is about halfway from red to green, so both channels should be near 128; 60 leaves a
    // wide margin.
    EXPECT_GT(qRed(middle), 60);
    EXPECT_GT(qGreen(middle), 60);
    // The points along x: horizontal bands.
    CxSkinShape *h = shape("Width=\"102\" Height=\"52\" Fill=\"Gradient\" "
                           "Gradient.EndPoint=\"1,0\" Gradient.Stops=\"0,#FFFF0000;1,#FF0000FF\"");
    // From here only h may be used: the second load replaced the dialog that held s.
    ASSERT_TRUE(h);
    EXPECT_TRUE(near(cmltest::paintedAt(h, 0, 25), 0xFFFF0000));
    EXPECT_TRUE(near(cmltest::paintedAt(h, 99, 25), 0xFF0000FF));
}

TEST_F(SkinShapeTest, StopsPointsFillsAndOutlines)
{
    struct Row
    {
        const char *name;
        QByteArray attributes;
        QPoint probe;
        // 0 asks for a fully transparent pixel and 1 for the smoothed outline; other values are
        // colours to match.
        QRgb expected;
    };
    const Row rows[] = {
        { "stops out of order draw nothing",
            "Width=\"50\" Height=\"50\" Fill=\"Gradient\" Gradient.EndPoint=\"0,1\" "
            "Gradient.Stops=\"1,#FFFF0000;0,#FF0000FF\"",
            QPoint(20, 20), 0 },
        { "the default is a transparent solid", "Width=\"50\" Height=\"50\"", QPoint(20, 20), 0 },
        { "a solid ellipse",
            "Width=\"50\" Height=\"50\" Type=\"Ellipse\" Solid.Color=\"#FF102030\"", QPoint(24, 24),
            0xFF102030 },
        { "outside the ellipse",
            "Width=\"50\" Height=\"50\" Type=\"Ellipse\" Solid.Color=\"#FF102030\"", QPoint(2, 2),
            0 },
        { "a triangle's tip is at the top middle",
            "Width=\"50\" Height=\"50\" Type=\"Triangle\" Solid.Color=\"#FF102030\"",
            QPoint(24, 40), 0xFF102030 },
        { "beside the triangle's tip",
            "Width=\"50\" Height=\"50\" Type=\"Triangle\" Solid.Color=\"#FF102030\"", QPoint(3, 5),
            0 },
        { "an outline's edge", "Width=\"50\" Height=\"50\" Fill=\"Line\" Solid.Color=\"#FF102030\"",
            QPoint(0, 20), 1 },
        { "inside an outline", "Width=\"50\" Height=\"50\" Fill=\"Line\" Solid.Color=\"#FF102030\"",
            QPoint(20, 20), 0 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CxSkinShape *s = shape(row.attributes);
        // A null shape ends the whole test, not just this row.
        ASSERT_TRUE(s);
        const QRgb pixel = cmltest::paintedAt(s, row.probe.x(), row.probe.y());
        // Only alpha is checked, because the colour of a transparent pixel does not matter.
        if (row.expected == 0)
            EXPECT_EQ(qAlpha(pixel), 0) << std::hex << pixel;
        else if (row.expected == 1) // a 1-pixel line on the edge, smoothed
            EXPECT_TRUE(qAlpha(pixel) >= 0x60 && qRed(pixel) < 0x30) << std::hex << pixel;
        else
            EXPECT_TRUE(near(pixel, row.expected, 8)) << std::hex << pixel;
    }
    // A point given before the size is (0, 0) whatever the fractions; a point of one piece is
    // ignored.
    CxSkinShape *s = shape("Gradient.StartPoint=\"0.5,0.5\" Width=\"50\" Height=\"50\" "
                           "Gradient.EndPoint=\"0.5\"");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetGradientStartPoint(), QPoint(0, 0));
    EXPECT_EQ(s->GetGradientEndPoint(), QPoint(0, 0));
    // With the size now 50 x 50 the fractions count: 0.5 x 50 is 25, and 0.25 x 50 is 12.5, kept
    // as 12.
    s->SetGradientEndPoint(0.5, 0.25);
    EXPECT_EQ(s->GetGradientEndPoint(), QPoint(25, 12));
    // An offset must be greater than the last one accepted: after 0, both -1 and a second 0 are
    // refused, and 0.25 still goes in.
    EXPECT_TRUE(s->AddGradientStop(0, 0));
    EXPECT_FALSE(s->AddGradientStop(-1, 0));
    EXPECT_FALSE(s->AddGradientStop(0, 0));
    EXPECT_TRUE(s->AddGradientStop(0.25, 0));
}
