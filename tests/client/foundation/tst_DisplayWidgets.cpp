// The head photo, the progress bar and the drag-scroll area.
#include "KxClientWindows.h"
#include "KxTestFiles.h"
#include "foundation/CImageCache.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxLoading.h"
#include "foundation/CKxProgressBar.h"
#include "foundation/CKxScrollArea.h"
#include "foundation/ClientServices.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Gives the tests the pictures of the shared cache and photo files in the install folder. Which
// picture a widget shows is mostly decided by comparing pointers with the cache, and pixels are
// read where the picture comes from a file or has been painted.
class DisplayWidgetsTest : public kxclienttest::WindowTest
{
protected:
    QImage *cached(int index) const { return KxClient::imageCache()->getImage(index); }
    // Writes a photo of one colour, so that a single pixel tells which file was read. The path has
    // forward slashes.
    QString writePhoto(const QString &name, QRgb colour) const
    {
        const QString path = install.path() + QLatin1Char('/') + name;
        kxclienttest::solidImage(QSize(40, 40), colour).save(path, "PNG");
        return path;
    }
};

// A mouse event as the platform delivers it to the area: global and local positions alike.
void mouse(CKxScrollArea &area, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    // Qt wants the button that changed and the buttons held afterwards. A move changes none, so it
    // carries NoButton, and a release is passed NoButton as the held state.
    QMouseEvent event(type, at, at, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        buttons, Qt::NoModifier);
    // sendEvent() returns after the area has handled the event, so the scroll bars can be read
    // straight away.
    QApplication::sendEvent(&area, &event);
}

} // namespace

TEST_F(DisplayWidgetsTest, AHeadPhotoWhoseFileWasDeletedShowsTheDefault)
{
    CKxHeadPhoto photo;
    EXPECT_EQ(photo.size(), QSize(f(80), f(80)));
    EXPECT_EQ(photo.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(photo.photo(), cached(CImageCache::OnlineHeadPhoto));
    EXPECT_EQ(photo.overlay(), cached(CImageCache::PortraitBorder));
    EXPECT_EQ(photo.badge(), cached(CImageCache::PhoneBadge));

    const QString path = writePhoto(QStringLiteral("me.png"), qRgb(200, 10, 10));
    // Paths may arrive with backslashes; photoPath() must give them back as forward slashes.
    QString windowsPath = path;
    windowsPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
    photo.SetHeadPhoto(windowsPath, 40, 40, nullptr, false);
    EXPECT_EQ(photo.photoPath(), path);
    ASSERT_NE(photo.photo(), nullptr);
    // A photo read from a file is a picture of the widget's own, not a slot of the cache.
    EXPECT_FALSE(KxClient::imageCache()->isCachedImage(photo.photo()));
    EXPECT_EQ(photo.photo()->size(), QSize(40, 40));
    EXPECT_EQ(QColor(photo.photo()->pixel(20, 20)), QColor(200, 10, 10));
    EXPECT_EQ(photo.overlay(), nullptr); // the given overlay: none

    // Set again with an overlay, so that the checks below can tell that falling back to the
    // default photo brings the border along.
    photo.SetHeadPhoto(path, 40, 40, cached(CImageCache::PortraitBorder), false);
    // The photo already read stays on show; the missing file is noticed at the next read.
    ASSERT_TRUE(QFile::remove(path));
    // Grey on: the photo is read again from its file, which is gone.
    photo.SetGrey(true);
    EXPECT_TRUE(photo.photoPath().isEmpty());
    EXPECT_EQ(photo.photo(), cached(CImageCache::OfflineHeadPhoto));
    EXPECT_EQ(photo.overlay(), cached(CImageCache::PortraitBorder));
    // The path was cleared by the failed read. With no file to return to, grey only chooses
    // between the two default pictures: the offline one while on, the online one while off.
    photo.SetGrey(false);
    EXPECT_EQ(photo.photo(), cached(CImageCache::OnlineHeadPhoto));
    EXPECT_EQ(photo.overlay(), cached(CImageCache::PortraitBorder));
    // No path and no overlay given: the cache's overlay stays.
    photo.SetHeadPhoto(QString(), 40, 40, nullptr, false);
    EXPECT_EQ(photo.overlay(), cached(CImageCache::PortraitBorder));
}

TEST_F(DisplayWidgetsTest, GreyOnAndOffReadsThePhotoEachTime)
{
    CKxHeadPhoto photo;
    const QString path = writePhoto(QStringLiteral("me.png"), qRgb(30, 160, 60));
    photo.SetHeadPhoto(path, 40, 40, nullptr, false);
    ASSERT_EQ(QColor(photo.photo()->pixel(20, 20)), QColor(30, 160, 60));
    // Overwrites the file without telling the widget. The new colour can show up below only if
    // SetGrey() reads the file again, once for on and once for off.
    kxclienttest::solidImage(QSize(40, 40), qRgb(10, 20, 230)).save(path, "PNG");
    photo.SetGrey(true);
    // A grey pixel has one level for red, green and blue, so this number stands for all three.
    const int grey = KxClient::greyOf(qRgb(10, 20, 230));
    EXPECT_EQ(QColor(photo.photo()->pixel(20, 20)), QColor(grey, grey, grey));
    photo.SetGrey(false);
    EXPECT_EQ(QColor(photo.photo()->pixel(20, 20)), QColor(10, 20, 230));

    // The badge shows at the next paint, at the bottom-right corner.
    photo.SetBadgeVisible(true);
    // grab() paints the widget into a pixmap without showing it on screen.
    const QImage shown = photo.grab().toImage();
    const QImage *badge = cached(CImageCache::PhoneBadge);
    ASSERT_FALSE(badge->isNull());
    // The centre of a badge that sits flush in the corner. With a photo 80 wide and a badge 20
    // wide this is x 70, which matches x 10 inside the badge.
    const QPoint corner(shown.width() - badge->width() / 2, shown.height() - badge->height() / 2);
    EXPECT_EQ(QColor(shown.pixel(corner)).rgb(),
        QColor(badge->pixel(badge->width() / 2, badge->height() / 2)).rgb());
}

TEST_F(DisplayWidgetsTest, AProgressBarShowsItsTrackAndItsFill)
{
    CKxProgressBar bar;
    bar.resize(200, 20);
    const QImage *track = cached(CImageCache::ProgressBarOff);
    const QImage *fill = cached(CImageCache::ProgressBarOn);
    ASSERT_FALSE(track->isNull() || fill->isNull());
    // The same row is read from the two pictures and from the painted bar.
    const int middleRow = track->height() / 2;
    const QRgb trackMiddle = track->pixel(track->width() / 2, middleRow);
    const QRgb fillMiddle = fill->pixel(fill->width() / 2, middleRow);
    struct Row
    {
        const char *name;
        int value;
        // On a bar 200 wide, a value of 50 puts this at 100. Points to the left of it must show
        // the fill.
        int trackFrom; // x where the track shows in the middle of the bar
    };
    for (const Row &row : { Row { "at 0 only the track", 0, 0 }, Row { "at 50 half", 50, 100 },
             Row { "at 100 the fill covers the track", 100, 200 } }) {
        bar.setValue(row.value);
        const QImage shown = bar.grab().toImage();
        // The samples keep away from the ends and from the border at 100. At 50, the points 20 and
        // 80 show the fill and 120 and 180 the track.
        for (const int x : { 20, 80, 120, 180 }) {
            const QRgb expected = x < row.trackFrom ? fillMiddle : trackMiddle;
            EXPECT_EQ(QColor(shown.pixel(x, middleRow)).rgb(), QColor(expected).rgb())
                << row.name << " x " << x;
        }
    }
    bar.setCenterText(QStringLiteral("50%"));
    EXPECT_EQ(bar.centerText(), QStringLiteral("50%"));
    CKxLoading loading;
    ASSERT_NE(loading.movie(), nullptr);
    EXPECT_TRUE(loading.movie()->isValid());
    loading.start();
    EXPECT_EQ(loading.movie()->state(), QMovie::Running);
    loading.stop();
    EXPECT_EQ(loading.movie()->state(), QMovie::NotRunning);
}

TEST_F(DisplayWidgetsTest, ADragScrollsOnlyPastItsThreshold)
{
    CKxScrollArea area;
    auto *content = new QLabel;
    // A content of 1000 in an area of 200 leaves room to scroll both ways, so the bars' upper
    // limit cannot cut off the largest drag of 40.
    content->setFixedSize(1000, 1000);
    area.setWidget(content);
    area.resize(200, 200);
    area.setDragScroll(true);
    area.show();
    struct Row
    {
        const char *name;
        // Where the drag ends relative to its start. Dragging left or up is negative and makes the
        // scroll bar values grow.
        QPoint by;
        int scrolledX;
        int scrolledY;
    };
    // Passing the threshold on one axis is enough for both: in the third row x moves by 5, and y
    // then follows by its 2.
    const Row rows[] = {
        { "3 pixels do not scroll", QPoint(-3, -3), 0, 0 },
        { "4 pixels do not scroll", QPoint(-4, 0), 0, 0 },
        { "5 pixels scroll by the whole distance", QPoint(-5, -2), 5, 2 },
        { "a longer drag", QPoint(-30, -40), 30, 40 },
    };
    for (const Row &row : rows) {
        // The bars keep their values between rows, so each row starts from zero.
        area.horizontalScrollBar()->setValue(0);
        area.verticalScrollBar()->setValue(0);
        const QPoint start(100, 100);
        mouse(area, QEvent::MouseButtonPress, start, Qt::LeftButton);
        mouse(area, QEvent::MouseMove, start, Qt::LeftButton); // the drag starts here
        // In small steps: what does not scroll adds up.
        const QPoint half(row.by.x() / 2, row.by.y() / 2);
        // Halves are cut towards zero. For the third row the first step is (-2, -1), which scrolls
        // nothing; the next one reaches (-5, -2) from the start and scrolls by 5 and 2, so the
        // small first step is not lost.
        mouse(area, QEvent::MouseMove, start + half, Qt::LeftButton);
        mouse(area, QEvent::MouseMove, start + row.by, Qt::LeftButton);
        mouse(area, QEvent::MouseButtonRelease, start + row.by, Qt::NoButton);
        EXPECT_EQ(area.horizontalScrollBar()->value(), row.scrolledX) << row.name;
        EXPECT_EQ(area.verticalScrollBar()->value(), row.scrolledY) << row.name;
    }

    // A click without moving: closeDialog once.
    QSignalSpy close(&area, &CKxScrollArea::closeDialog);
    mouse(area, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton);
    mouse(area, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::NoButton);
    EXPECT_EQ(close.size(), 1);
    // Press and release lie 10 pixels apart, so this is no click and the signal count stays at
    // one.
    mouse(area, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton);
    mouse(area, QEvent::MouseButtonRelease, QPoint(60, 50), Qt::NoButton);
    EXPECT_EQ(close.size(), 1);
}
