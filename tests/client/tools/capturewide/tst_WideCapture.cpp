// The capture of a desktop as wide as two screens: a region across their seam comes out whole,
// and the magnifier and the toolbar keep to the far side.
#include "CaptureFixture.h"

#include <X11/keysym.h>

using namespace capturetest;

namespace {

constexpr int kWait = 30000;

} // namespace

TEST_F(CaptureTest, ARegionAcrossTheMiddleComesOutWhole)
{
    open(QPoint(1000, 300));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(capture->geometry(), QRect(0, 0, 3840, 1080));
    EXPECT_EQ(capture->selection()->limitX(), 3839);

    // Beside the far right edge the magnifier goes to the pointer's left.
    moveTo(QPoint(3800, 200));
    EXPECT_TRUE(kxtest::waitUntil(
        [&] { return capture->zoomSource() == QRect(3690, 210, 100, 100); }, kWait));

    choose(QPoint(1800, 300), QPoint(2100, 500));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(toolbar()->pos(), QPoint(2100 - 280, 505));
    // Finished by a double-click on the region.
    click(QPoint(1950, 400));
    click(QPoint(1950, 400));
    ASSERT_EQ(waitForEnd(), QDialog::Accepted);
    const QImage image = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(301, 201));
    QString why;
    EXPECT_TRUE(kxtest::sameBlock(
        image, QPoint(0, 0), pattern->picture(), QRect(1800, 300, 301, 201), &why))
        << why.toStdString();
}
