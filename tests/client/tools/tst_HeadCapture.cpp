// The head-photo crop: the picture fitted into its space with the first box, narrow pictures,
// corners dragged beyond the picture, moves and arrow keys, and every crop reported at most
// 120 x 120 without a column or row from outside the picture.
#include "KxTestSupport.h"
#include "KxWidgetEvents.h"
#include "tools/CHeadCapture.h"
#include "tools/CSelectionRect.h"
#include "tools/IHeadCapToolbar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CropRecorder : public IHeadCapToolbar
{
public:
    void onImageCropped(QImage image) override { crops.append(image); }
    QList<QImage> crops;
};

// A picture without a black pixel: a gradient from bright to middle tones, so a column taken
// from outside the picture (black) shows on any edge of a crop.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(60 + 180 * x / width, 60 + 180 * y / height, 200));
    return image;
}

// Whether every pixel on the four edges of the crop is far from black.
bool edgesAreInside(const QImage &crop, QString *why)
{
    for (int x = 0; x < crop.width(); ++x) {
        for (int y : { 0, crop.height() - 1 }) {
            if (qGray(crop.pixel(x, y)) < 40) {
                *why = QStringLiteral("dark pixel at %1,%2").arg(x).arg(y);
                return false;
            }
        }
    }
    for (int y = 0; y < crop.height(); ++y) {
        for (int x : { 0, crop.width() - 1 }) {
            if (qGray(crop.pixel(x, y)) < 40) {
                *why = QStringLiteral("dark pixel at %1,%2").arg(x).arg(y);
                return false;
            }
        }
    }
    return true;
}

class HeadCaptureTest : public ::testing::Test
{
protected:
    // A picture of that size, loaded into a crop widget given a 300 x 300 space.
    void load(int width, int height)
    {
        const QString path = dir.filePath(QStringLiteral("photo-%1x%2.png").arg(width).arg(height));
        ASSERT_TRUE(pattern(width, height).save(path));
        widget = std::make_unique<CHeadCapture>(&recorder);
        widget->setMaximumSize(300, 300);
        ASSERT_TRUE(widget->loadImage(path));
        ASSERT_EQ(recorder.crops.size(), 1);
    }
    QPoint global(QPoint local) const { return widget->mapToGlobal(local); }
    void drag(QPoint from, QPoint to) { kxtest::dragLeft(widget.get(), global(from), global(to)); }
    QRect box() const { return widget->selection()->rect(); }
    void key(int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(widget.get(), &press);
    }
    // The last crop fits 120 x 120 and has no pixel from outside the picture.
    void expectSoundCrop(const char *what)
    {
        ASSERT_FALSE(recorder.crops.isEmpty()) << what;
        const QImage crop = recorder.crops.last();
        EXPECT_FALSE(crop.isNull()) << what;
        EXPECT_LE(crop.width(), 120) << what;
        EXPECT_LE(crop.height(), 120) << what;
        QString why;
        EXPECT_TRUE(edgesAreInside(crop, &why)) << what << ": " << why.toStdString();
    }

    QTemporaryDir dir;
    CropRecorder recorder;
    std::unique_ptr<CHeadCapture> widget;
};

} // namespace

TEST_F(HeadCaptureTest, FitsThePictureAndCentresTheFirstBox)
{
    const struct
    {
        const char *name;
        int width, height;
        QSize shown;
        QRect box; // left, top, right, bottom
        QSize crop;
    } rows[] = {
        { "wide picture", 1000, 500, QSize(300, 150), QRect(QPoint(90, 15), QPoint(210, 135)),
            QSize(120, 120) },
        { "tall picture", 500, 1000, QSize(150, 300), QRect(QPoint(15, 90), QPoint(135, 210)),
            QSize(120, 120) },
        // Narrower than 120: the box is the whole width, up to its last column.
        { "narrow picture", 100, 400, QSize(75, 300), QRect(QPoint(0, 90), QPoint(74, 210)),
            QSize(73, 120) },
        { "small picture", 90, 60, QSize(300, 200), QRect(QPoint(90, 40), QPoint(210, 160)),
            QSize(120, 120) },
    };
    for (const auto &row : rows) {
        recorder.crops.clear();
        load(row.width, row.height);
        ASSERT_FALSE(HasFatalFailure()) << row.name;
        EXPECT_EQ(widget->displaySize(), row.shown) << row.name;
        EXPECT_EQ(widget->size(), row.shown) << row.name;
        EXPECT_EQ(box(), row.box) << row.name;
        EXPECT_EQ(recorder.crops.first().size(), row.crop) << row.name;
        expectSoundCrop(row.name);
    }
}

TEST_F(HeadCaptureTest, DragsKeepTheBoxSquareAndInsideThePicture)
{
    const struct
    {
        const char *name;
        QPoint from, to;
        QRect box;
    } rows[] = {
        // Beyond the bottom-right: the pointer stops at the last column and row (299, 149),
        // and the box stays square from its top-left.
        { "bottom-right far out", QPoint(210, 135), QPoint(400, 400),
            QRect(QPoint(90, 15), QPoint(224, 149)) },
        { "bottom-right two pixels off", QPoint(212, 137), QPoint(500, 160),
            QRect(QPoint(92, 17), QPoint(224, 149)) },
        { "top-left far out", QPoint(90, 15), QPoint(-50, -50),
            QRect(QPoint(75, 0), QPoint(210, 135)) },
        { "top-right far out", QPoint(210, 15), QPoint(400, -30),
            QRect(QPoint(90, 0), QPoint(225, 135)) },
        { "bottom-left far out", QPoint(90, 135), QPoint(-40, 300),
            QRect(QPoint(76, 15), QPoint(210, 149)) },
        { "bottom-right inwards", QPoint(210, 135), QPoint(150, 100),
            QRect(QPoint(90, 15), QPoint(150, 75)) },
        { "moved to the right edge", QPoint(150, 75), QPoint(290, 75),
            QRect(QPoint(90, 15), QPoint(299, 135)) },
        { "moved up and left", QPoint(150, 75), QPoint(100, 40),
            QRect(QPoint(40, 0), QPoint(160, 135)) },
        { "a click that moves nothing", QPoint(150, 75), QPoint(150, 75),
            QRect(QPoint(90, 15), QPoint(210, 135)) },
        { "a press outside the box", QPoint(20, 140), QPoint(60, 100),
            QRect(QPoint(90, 15), QPoint(210, 135)) },
    };
    for (const auto &row : rows) {
        recorder.crops.clear();
        load(1000, 500);
        ASSERT_FALSE(HasFatalFailure()) << row.name;
        drag(row.from, row.to);
        EXPECT_EQ(box(), row.box) << row.name;
        // Every release reports, also when nothing moved.
        EXPECT_EQ(recorder.crops.size(), 2) << row.name;
        expectSoundCrop(row.name);
    }
}

TEST_F(HeadCaptureTest, ArrowKeysMoveTheBoxWithinThePicture)
{
    load(1000, 500);
    ASSERT_FALSE(HasFatalFailure());
    key(Qt::Key_Right);
    EXPECT_EQ(box(), QRect(QPoint(91, 15), QPoint(211, 135)));
    EXPECT_EQ(recorder.crops.size(), 2);
    // Up to the top: each accepted move reports; a refused one changes and reports nothing.
    for (int i = 0; i < 20; ++i)
        key(Qt::Key_Up);
    EXPECT_EQ(box(), QRect(QPoint(91, 0), QPoint(211, 120)));
    EXPECT_EQ(recorder.crops.size(), 2 + 15);
    key(Qt::Key_Down);
    EXPECT_EQ(box().top(), 1);
    expectSoundCrop("after the keys");
}

TEST_F(HeadCaptureTest, APictureThatCannotBeLoadedChangesNothing)
{
    load(1000, 500);
    ASSERT_FALSE(HasFatalFailure());
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    ASSERT_TRUE(kxtest::writeFile(broken, QByteArray("not a picture")));
    EXPECT_FALSE(widget->loadImage(broken));
    EXPECT_FALSE(widget->loadImage(dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_EQ(recorder.crops.size(), 1);
    EXPECT_EQ(widget->displaySize(), QSize(300, 150));
    EXPECT_EQ(box(), QRect(QPoint(90, 15), QPoint(210, 135)));

    // Before any picture it ignores keys and the mouse.
    CHeadCapture empty(&recorder);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&empty, &press);
    kxtest::dragLeft(&empty, empty.mapToGlobal(QPoint(5, 5)), empty.mapToGlobal(QPoint(9, 9)));
    EXPECT_FALSE(empty.isLoaded());
    EXPECT_EQ(recorder.crops.size(), 1);
}
