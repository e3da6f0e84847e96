// A skinned dialog as a user sees one: a nine-grid background inside a rounded outline, and a
// control whose expandable tooltip the real pointer brings up. Its back buffer and the tip's
// picture are written under the build folder (test-grabs) and probed pixel by pixel.
#include "SkinX11.h"

#include "KxGrab.h"

#include "platform/window/fakes/FakeSystemValues.h"
#include "platform/window/fakes/ManualWindowTimers.h"
#include "updater/skin/CxSkinToolTip.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The background: 60 x 60 with 20-pixel corners, each part its own colour.
constexpr QRgb kTopLeft = 0xFFD04040;
constexpr QRgb kTopRight = 0xFF40B040;
constexpr QRgb kBottomLeft = 0xFFB040B0;
constexpr QRgb kBottomRight = 0xFFE0A020;
constexpr QRgb kTopEdge = 0xFF3070E0;
// The left and the right edge share this colour, so both side probes expect it.
constexpr QRgb kSideEdge = 0xFF20A0A0;
constexpr QRgb kBottomEdge = 0xFF705030;
constexpr QRgb kCentre = 0xFFF4F4F0;
constexpr Draw::Argb kButton = 0xFF2858A8;

// Gives the source pixel at x, y. The corners are tested first because a corner pixel also sets
// the flag of an edge: (50, 10) is right and top and must give kTopRight, while (30, 10) is top
// alone and falls through to kTopEdge.
QRgb nineGrid(int x, int y)
{
    const bool left = x < 20, right = x >= 40, top = y < 20, bottom = y >= 40;
    if (top && left)
        return kTopLeft;
    if (top && right)
        return kTopRight;
    if (bottom && left)
        return kBottomLeft;
    if (bottom && right)
        return kBottomRight;
    if (top)
        return kTopEdge;
    if (bottom)
        return kBottomEdge;
    if (left || right)
        return kSideEdge;
    return kCentre;
}

} // namespace

// Runs from a background written to disk, through the painted back buffer, to a tip that is first
// collapsed and then expanded. Each stage builds on the one before, so the preconditions use
// ASSERT, while the pixel checks use EXPECT and let the remaining ones still report.
TEST(SkinShowcaseX11, ARoundedNineGridDialogShowsItsExpandableTooltip)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    kxtest::X11Input server;
    ASSERT_TRUE(server.isValid());
    auto timers = std::make_shared<ManualWindowTimers>();
    auto values = std::make_shared<FakeSystemValues>();
    values->font.height = -13;
    // The fakes go in before the dialog exists, and the test keeps its own pointer to the timers
    // so that it can move their clock by hand.
    const auto previousTimers = KxWindowLayer::setWindowTimers(timers);
    const auto previousValues = KxWindowLayer::setSystemValues(values);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage source(60, 60, QImage::Format_ARGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            source.setPixel(x, y, nineGrid(x, y));
    const QString background = folder.filePath(QStringLiteral("dialog_bg.png"));
    // PNG is lossless, so the probes can compare exact colours after the round trip through the
    // file.
    ASSERT_TRUE(source.save(background));

    {
        // The inner block ends the dialog's life while the fakes are still installed; the previous
        // timers and values go back only after it.
        skinx11::WatchedDialog dialog;
        ASSERT_TRUE(dialog.Create(0, nullptr));
        dialog.SetWindowWidth(320);
        dialog.SetWindowHeight(200);
        dialog.SetCornerRadius(6);
        ASSERT_EQ(dialog.SetBackgroundImage(background), 0);
        // Matches the 20-pixel corners of the source. At 320 x 200 the middle 20 columns stretch
        // over 280 and the middle 20 rows over 160.
        dialog.SetImageCorner(20, 20);
        dialog.CreateObject();
        // The centre of this rectangle is (160, 155), the point where the last probe looks for
        // kButton.
        TestCtrl *button = addCtrl(&dialog, SkinRect { 110, 140, 210, 170 }, kButton);
        // The carriage return divides the short part from the long one.
        button->SetToolTip(QStringLiteral("Update\rVersion 1.0.3 is ready to download"));
        button->Refresh();
        ASSERT_TRUE(skinx11::showDialog(server, dialog));
        dialog.Invalidate(true);

        // The back buffer as a file, read back and probed.
        const QString bufferPath = kxtest::grabFolder() + QStringLiteral("/dialog-buffer.png");
        ASSERT_TRUE(dialog.GetBufferBitmap()->Pixels().save(bufferPath, "PNG"));
        const QImage buffer = QImage(bufferPath).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(buffer.size(), QSize(320, 200));
        struct Probe
        {
            const char *name;
            QPoint at;
            QRgb colour; // 0: fully transparent
        };
        // With a radius of 6 the top-left arc is centred on (6, 6). The middle of pixel (1, 1)
        // lies about 6.4 away from it, just outside the outline.
        const Probe probes[] = {
            { "outside the top-left arc", QPoint(1, 1), 0 },
            { "outside the bottom-right arc", QPoint(318, 198), 0 },
            { "outside the top-right arc", QPoint(318, 1), 0 },
            { "top-left corner slice", QPoint(12, 12), kTopLeft },
            { "top-right corner slice", QPoint(306, 12), kTopRight },
            { "bottom-left corner slice", QPoint(12, 186), kBottomLeft },
            { "bottom-right corner slice", QPoint(306, 186), kBottomRight },
            { "top edge, stretched", QPoint(160, 10), kTopEdge },
            { "left edge, stretched", QPoint(10, 100), kSideEdge },
            { "right edge, stretched", QPoint(310, 100), kSideEdge },
            { "bottom edge, stretched", QPoint(160, 190), kBottomEdge },
            { "centre, stretched", QPoint(160, 100), kCentre },
            { "the border along the top", QPoint(160, 0), 0xFFE06918 },
            { "the control", QPoint(160, 155), kButton },
        };
        for (const Probe &probe : probes) {
            SCOPED_TRACE(probe.name);
            const QRgb got = buffer.pixel(probe.at);
            // Every expected colour is opaque, so 0 is free to mean transparent. Only alpha is
            // compared then, as the other channels of such a pixel show nothing.
            if (probe.colour == 0)
                EXPECT_EQ(qAlpha(got), 0) << hexColour(got);
            else
                EXPECT_EQ(got, probe.colour) << hexColour(got);
        }
        // The window shows that buffer.
        EXPECT_EQ(dialog.GetPresentedImage().convertToFormat(QImage::Format_ARGB32).pixel(12, 12),
            kTopLeft);

        // The pointer rests on the control: the tip comes, collapsed, below the pointer.
        ASSERT_TRUE(skinx11::pointAt(server, dialog, 130, 150, button));
        // The delay runs on the manual clock, so the pointer must already rest on the control when
        // the 500 ms pass.
        timers->Advance(500);
        CxSkinToolTip *tip = dialog.GetToolTip();
        ASSERT_TRUE(tip->IsWindowVisible());
        // The server exposes a window some time after it is shown, and a grab taken earlier could
        // miss its content.
        ASSERT_TRUE(kxtest::waitUntil([&] { return skinx11::exposed(*tip); }));
        EXPECT_EQ(tip->GetShownText(), QStringLiteral("Update  "));
        const QImage collapsed
            = kxtest::grabToFile(tip->GetHostWidget(), QStringLiteral("tooltip"));
        ASSERT_FALSE(collapsed.isNull());
        EXPECT_EQ(kxtest::pixelAt(collapsed, QPoint(0, 0)), 0xFF000000u);
        EXPECT_EQ(kxtest::pixelAt(collapsed, QPoint(collapsed.width() - 1, collapsed.height() - 1)),
            0xFF000000u);
        // One pixel in from the bottom-left corner the fill already begins, so the outline is one
        // pixel wide there.
        EXPECT_EQ(kxtest::pixelAt(collapsed, QPoint(1, collapsed.height() - 2)), 0xFFFFFFE1u);

        // A click on the tip shows the long part.
        QRect tipRect;
        tip->GetWindowRect(&tipRect);
        // Four pixels in from the tip's corner clears the outline and lands on the tip itself.
        server.moveTo(tipRect.topLeft() + QPoint(4, 4));
        server.press(1);
        server.release(1);
        ASSERT_TRUE(kxtest::waitUntil([&] { return tip->IsExpanded(); }));
        EXPECT_EQ(tip->GetShownText(), QStringLiteral("  Version 1.0.3 is ready to download"));
        const QImage expanded
            = kxtest::grabToFile(tip->GetHostWidget(), QStringLiteral("tooltip-expanded"));
        // The widths are only compared, because the exact numbers depend on the font.
        EXPECT_GT(expanded.width(), collapsed.width());
    }
    KxWindowLayer::setWindowTimers(previousTimers);
    KxWindowLayer::setSystemValues(previousValues);
}
