// The image viewer on an X server of its own: previous and next over the list, zoom steps and
// bounds, the process-wide rotation, the full-size download and its failure, keys, dragging, adding
// to the custom expressions, pixels.
#include "WebViewFixture.h"

#include "filetransfer/CIMFileTaskParam.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/CKxScrollArea.h"
#include "input/CKXEmotionToolbar.h"
#include "input/CKXGroupSelectDlg.h"
#include "messageview/CKXImageViewer.h"
#include "messageview/transfer/KxSaveFolders.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace webviewtest;

namespace {

// Runs each test against the process-wide viewer from GetInstance(). Since that object and its
// angle can outlive a test, SetUp turns the angle back to 0 and TearDown closes the viewer before
// the base fixture is taken down.
class ImageViewerTest : public WebViewTest
{
protected:
    void SetUp() override
    {
        WebViewTest::SetUp();
        // Three received pictures whose full-size copies are on disk.
        const QRgb colours[] = { qRgb(220, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 220) };
        for (int i = 0; i < 3; ++i) {
            // An item is two parts joined by a bar, here "m0|full0". The part after the bar names
            // the file on disk, full0_org.
            const QString task = QStringLiteral("full%1").arg(i);
            // The name ends in "_org" with no extension, so QImage cannot tell the format from it
            // and "PNG" has to be passed.
            ASSERT_TRUE(
                kxclienttest::solidImage(QSize(120, 80), colours[i])
                    .save(KxSaveFolders::fileIn(KxSaveFolders::Images, task, "_org"), "PNG"));
            m_items << QStringLiteral("m%1|").arg(i) + task;
        }
        // The angle belongs to the class, not to one picture. The rotation test ends at 180, for
        // example, and two more quarter turns bring that back to 0.
        while (CKXImageViewer::rotation() != 0)
            CKXImageViewer::GetInstance()->RotateImageView();
    }
    void TearDown() override
    {
        // existing() may give null, in which case there is nothing to close.
        if (CKXImageViewer *viewer = CKXImageViewer::existing()) {
            viewer->close();
            QApplication::processEvents();
            // processEvents() alone does not carry out deleteLater() requests made outside an
            // event loop. Sending them here lets a deletion posted by the close happen before the
            // base TearDown.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        WebViewTest::TearDown();
    }
    // Sets the list before loading, so the viewer knows its neighbours when the picture appears,
    // and returns once the window is visible. The check is an EXPECT because ASSERT cannot be used
    // in a function that returns a value.
    CKXImageViewer *open(const QString &item, const QStringList &list)
    {
        CKXImageViewer *viewer = CKXImageViewer::GetInstance();
        viewer->SetImageList(list, item);
        viewer->LoadImage(item);
        viewer->ShowOnCursorScreen();
        EXPECT_TRUE(kxtest::waitUntil([viewer] { return viewer->isVisible(); }));
        return viewer;
    }
    // One notch of an ordinary wheel is 120, positive for zooming in. sendEvent() returns after
    // the widget has handled the event, so callers can check the result at once.
    static void wheel(QWidget *widget, int delta)
    {
        QWheelEvent event(QPointF(10, 10), QPointF(widget->mapToGlobal(QPoint(10, 10))), QPoint(),
            QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }
    // Goes straight to the widget, so the window needs no keyboard focus.
    static void key(QWidget *widget, int code)
    {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // m_items[i] is the picture filled with colours[i]: red, green, blue.
    QStringList m_items;
};

} // namespace

TEST_F(ImageViewerTest, PreviousAndNextFollowTheList)
{
    struct Row
    {
        const char *name;
        QStringList list;
        // Counted from 0 into m_items, while index below is the position the viewer reports,
        // counted from 1.
        int item;
        int index;
        bool previous;
        bool next;
    };
    const Row rows[] = {
        { "one item", { m_items[0] }, 0, 1, false, false },
        { "first of three", m_items, 0, 1, false, true },
        { "middle of three", m_items, 1, 2, true, true },
        { "third of three", m_items, 2, 3, true, false },
    };
    for (const Row &row : rows) {
        CKXImageViewer *viewer = CKXImageViewer::GetInstance();
        // No picture is loaded in this loop: the position and both buttons must follow from the
        // list and the item alone.
        viewer->SetImageList(row.list, m_items[row.item]);
        EXPECT_EQ(viewer->currentIndex(), row.index) << row.name;
        EXPECT_EQ(viewer->previousVisible(), row.previous) << row.name;
        EXPECT_EQ(viewer->nextVisible(), row.next) << row.name;
    }
    CKXImageViewer *viewer = open(m_items[0], m_items);
    viewer->NextImageView();
    viewer->NextImageView();
    EXPECT_EQ(viewer->currentIndex(), 3);
    EXPECT_TRUE(viewer->currentFile().endsWith(QLatin1String("full2_org")));
    // At the last item a further step stays at 3 and does not wrap round to 1.
    viewer->NextImageView();
    EXPECT_EQ(viewer->currentIndex(), 3);
    // An item outside the list stands one past its end: previous shows the last.
    viewer->SetImageList(m_items, QStringLiteral("other|x"));
    EXPECT_EQ(viewer->currentIndex(), 4);
    viewer->PreviousImageView();
    EXPECT_EQ(viewer->currentIndex(), 3);
}

TEST_F(ImageViewerTest, ZoomStepsAndBounds)
{
    CKXImageViewer *viewer = open(m_items[0], m_items);
    ASSERT_TRUE(viewer->isLoaded());
    EXPECT_DOUBLE_EQ(viewer->zoom(), 1.0);
    EXPECT_EQ(viewer->displaySize(), QSize(120, 80));
    // Each notch multiplies the zoom by 1.25, and 1.25 to the fourth is 2.44140625. The size is
    // cut to whole pixels: 120 x 80 gives 292.97 x 195.3, expected as 292 x 195.
    for (int i = 0; i < 4; ++i)
        wheel(viewer, 120);
    EXPECT_DOUBLE_EQ(viewer->zoom(), 2.44140625);
    EXPECT_EQ(viewer->displaySize(), QSize(292, 195));
    // Seven notches would make about 4.77, so the last of these meets the upper bound of 4.0.
    for (int i = 0; i < 3; ++i)
        wheel(viewer, 120);
    EXPECT_DOUBLE_EQ(viewer->zoom(), 4.0);
    wheel(viewer, 120);
    EXPECT_DOUBLE_EQ(viewer->zoom(), 4.0);
    // Forty notches are plenty to reach the lower bound, where the zoom must rest at 0.1 instead
    // of shrinking towards zero.
    for (int i = 0; i < 40; ++i)
        wheel(viewer, -120);
    EXPECT_DOUBLE_EQ(viewer->zoom(), 0.1);
}

TEST_F(ImageViewerTest, RotationIsOneValueForEveryPicture)
{
    CKXImageViewer *viewer = open(m_items[0], m_items);
    // Four quarter turns make a full circle, so the angle returns to 0 instead of reaching 360.
    for (int i = 0; i < 4; ++i)
        viewer->RotateImageView();
    EXPECT_EQ(CKXImageViewer::rotation(), 0);
    // At 90 degrees width and height change places; the turn to 180 further down swaps them back.
    viewer->RotateImageView();
    EXPECT_EQ(viewer->displaySize(), QSize(80, 120));
    viewer->LoadImage(m_items[1]);
    EXPECT_EQ(viewer->displaySize(), QSize(80, 120)) << "shown at the angle it was left at";
    viewer->RotateImageView();
    EXPECT_EQ(CKXImageViewer::rotation(), 180);
    EXPECT_EQ(viewer->displaySize(), QSize(120, 80));
}

TEST_F(ImageViewerTest, AMissingFullSizeCopyWaitsAndItsFailureShowsExpired)
{
    CKXImageViewer *viewer = open(QStringLiteral("m9|absent9"), {});
    EXPECT_FALSE(viewer->isLoaded());
    EXPECT_NE(viewer->pictureLabel()->movie(), nullptr) << "the waiting animation";
    EXPECT_TRUE(viewer->expectedPath().endsWith(QLatin1String("/images/absent9_org")));

    // Another task's end changes nothing; this one's failure shows the expired picture.
    CIMFileTaskParam other;
    // The test emits the manager's signal itself, so no transfer has to fail. The path in the
    // parameter is what tells one task from another.
    other.setFilePath(QStringLiteral("/elsewhere/x"));
    emit CIMFileTransferManager::GetInstance()->FileTaskError(QString(), other);
    EXPECT_NE(viewer->pictureLabel()->movie(), nullptr);
    CIMFileTaskParam task;
    task.setFilePath(viewer->expectedPath());
    // The checks follow without running an event loop, so the viewer has to react during the emit
    // itself.
    emit CIMFileTransferManager::GetInstance()->FileTaskError(QString(), task);
    EXPECT_EQ(viewer->pictureLabel()->movie(), nullptr);
    EXPECT_FALSE(viewer->isLoaded());
    EXPECT_TRUE(viewer->currentFile().contains(QLatin1String("RecvImageExpire_eng")));

    // An id that is no plain name starts nothing and shows the expired picture.
    EXPECT_FALSE(viewer->LoadImage(QStringLiteral("m9|../../secret")));
    EXPECT_TRUE(viewer->currentFile().contains(QLatin1String("RecvImageExpire_eng")));
}

TEST_F(ImageViewerTest, ArrowKeysOnlyWhileThePictureFits)
{
    CKXImageViewer *viewer = open(m_items[1], m_items);
    key(viewer, Qt::Key_Right);
    EXPECT_EQ(viewer->currentIndex(), 3);
    key(viewer, Qt::Key_Up);
    EXPECT_EQ(viewer->currentIndex(), 2);
    // Seven notches already reach 4.0; the rest change nothing.
    for (int i = 0; i < 12; ++i)
        wheel(viewer, 120);
    ASSERT_GT(viewer->displaySize().width(), 0);
    // 120 x 80 at 4.0 is 480 x 320: make the window smaller than that.
    viewer->setMinimumSize(100, 100);
    // The smaller minimum has to be set first, because resize() cannot go below it.
    viewer->resize(400, 300);
    // A step back would have given 1; the position stays 2 because the picture no longer fits.
    key(viewer, Qt::Key_Left);
    EXPECT_EQ(viewer->currentIndex(), 2);
}

TEST_F(ImageViewerTest, ThePictureIsDrawnInTheMiddleAndToolsShowOnEnter)
{
    CKXImageViewer *viewer = open(m_items[0], m_items);
    QImage grab;
    // Painting may lag behind showing, so the grab is repeated until its middle pixel is the red
    // of the first picture. The last grab is kept for the frame check below.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        grab = viewer->grab().toImage();
        return kxtest::pixelAt(grab, QPoint(grab.width() / 2, grab.height() / 2))
            == qRgb(220, 0, 0);
    }));
    // The frame around it is dark and translucent.
    const QRgb corner = kxtest::pixelAt(grab, QPoint(40, grab.height() / 4));
    // The three channels add up to 765 for white, so a sum under 300 means dark without fixing an
    // exact colour.
    EXPECT_LT(qRed(corner) + qGreen(corner) + qBlue(corner), 300);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(viewer, &enter);
    EXPECT_TRUE(viewer->toolBar()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewer, &leave);
    EXPECT_FALSE(viewer->toolBar()->isVisible());
    kxtest::grabToFile(viewer, QStringLiteral("viewer"));
}

TEST_F(ImageViewerTest, DraggingPansOnlyAPictureLargerThanTheWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString big = dir.filePath(QStringLiteral("big.png"));
    ASSERT_TRUE(kxclienttest::solidImage(QSize(2000, 1200), qRgb(0, 120, 200)).save(big, "PNG"));
    // Here the item is a plain file path without a bar, and the list is empty.
    CKXImageViewer *viewer = open(big, {});
    auto *area = viewer->findChild<CKxScrollArea *>();
    ASSERT_NE(area, nullptr);
    // Presses, moves and releases in global coordinates, mapped back to the area for each event.
    // The first move repeats the press point, so the whole distance dx falls in the second.
    const auto drag = [area](int dx) {
        const QPoint from = area->mapToGlobal(QPoint(200, 200));
        const QPoint to = from + QPoint(dx, 0);
        const auto send = [area](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
            // By Qt's convention a move names no button of its own and reports the held ones in
            // buttons; a release names the left button but no longer lists it as held.
            QMouseEvent event(type, QPointF(area->mapFromGlobal(global)), QPointF(global),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(area, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    };
    // Fitted into the window: nothing to pan.
    ASSERT_TRUE(viewer->isLoaded());
    EXPECT_FALSE(area->isDragScroll());
    // One step up makes it wider than the window; dragging left shows more of its right side.
    wheel(viewer, 120);
    ASSERT_GT(viewer->displaySize().width(), area->width());
    EXPECT_TRUE(area->isDragScroll());
    const int before = area->horizontalScrollBar()->value();
    // The picture follows the pointer: 100 pixels to the left raises the scroll bar's value by
    // 100.
    drag(-100);
    EXPECT_EQ(area->horizontalScrollBar()->value(), before + 100);
    // Back inside the window, and after opening another picture, dragging is off again.
    wheel(viewer, -120);
    EXPECT_FALSE(area->isDragScroll());
    wheel(viewer, 120);
    ASSERT_TRUE(area->isDragScroll());
    // Loading the same file while zoomed in must drop the old zoom's dragging state.
    viewer->LoadImage(big);
    EXPECT_FALSE(area->isDragScroll());
}

TEST_F(ImageViewerTest, AddingToTheExpressionsOffersThePictureToThePickersGroups)
{
    CKXImageViewer *viewer = open(m_items[1], m_items);
    ASSERT_TRUE(viewer->isLoaded());
    viewer->SLOT_AddIntoExpressionAction();
    CKXGroupSelectDlg *chooser = CKXEmotionToolbar::GetInstance()->groupChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(kxtest::waitUntil([chooser] { return chooser->isVisible(); }));
    // The second item is "m1|full1", so the chooser must be given that picture's full-size file.
    EXPECT_EQ(chooser->sourceFile(), KxSaveFolders::fileIn(KxSaveFolders::Images, "full1", "_org"));
    // This fixture's TearDown closes only the viewer, so the toolbar is released here, after the
    // last use of its chooser.
    CKXEmotionToolbar::Release();
}
