// The capture's annotation items on a scene of their own: the arrow's head by width, a shape's
// box holding its pen (so the scene renders all of it), and a pen click's one dot.
#include "KxWidgetEvents.h"
#include "tools/CScreenCaptureGeometry.h"
#include "tools/CScreenCapturePen.h"
#include "tools/CScreenCaptureScene.h"
#include "tools/CScreenCaptureView.h"

#include <QGraphicsItem>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A grey picture in a view as large, with the scene's undo steps going nowhere.
class CaptureItemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QPixmap background(200, 150);
        background.fill(QColor(128, 128, 128));
        scene = std::make_unique<CScreenCaptureScene>(nullptr, background);
        scene->setSceneRect(0, 0, 200, 150);
        view = std::make_unique<CScreenCaptureView>();
        view->setFrameShape(QFrame::NoFrame);
        view->setScene(scene.get());
        view->resize(200, 150);
        view->show();
        CScreenCaptureGeometry::setDefaultColor(QColor(251, 56, 56));
        CScreenCapturePen::setDefaultColor(QColor(251, 56, 56));
    }
    void TearDown() override
    {
        CScreenCaptureGeometry::setDefaultWidth(2);
        CScreenCapturePen::setDefaultWidth(2);
    }
    void draw(QPoint from, QPoint to)
    {
        QWidget *port = view->viewport();
        kxtest::dragLeft(port, port->mapToGlobal(from), port->mapToGlobal(to));
    }
    QImage rendered()
    {
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene->render(&painter, QRectF(0, 0, 200, 150), QRectF(0, 0, 200, 150));
        return image;
    }
    CScreenCaptureRoot *onlyItem() const
    {
        const QList<QGraphicsItem *> items = scene->items();
        return items.size() == 1 ? dynamic_cast<CScreenCaptureRoot *>(items.first()) : nullptr;
    }

    std::unique_ptr<CScreenCaptureScene> scene;
    std::unique_ptr<CScreenCaptureView> view;
};

bool reddish(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 120 && qBlue(c) < 120;
}

} // namespace

TEST(CaptureItems, TheArrowHeadFollowsTheWidth)
{
    const struct
    {
        const char *name;
        int width;
        qreal a, b, c;
    } rows[] = {
        { "width 2", 2, 10, 2, 5 },
        { "width 4", 4, 16, 4, 8 },
        { "width 8", 8, 22, 5, 11 },
        { "width 3, from outside the toolbar", 3, 22, 5, 11 },
    };
    for (const auto &row : rows) {
        // Along the x axis the polygon is the one of the head's table.
        const QPolygonF arrow
            = CScreenCaptureGeometry::arrowPolygon(QPointF(0, 0), QPointF(100, 0), row.width);
        const QPolygonF expected({ QPointF(0, 0), QPointF(100 - row.a, -row.b),
            QPointF(100 - row.a, -row.c), QPointF(100, 0), QPointF(100 - row.a, row.c),
            QPointF(100 - row.a, row.b), QPointF(0, 0) });
        ASSERT_EQ(arrow.size(), expected.size()) << row.name;
        for (int i = 0; i < arrow.size(); ++i) {
            EXPECT_NEAR(arrow.at(i).x(), expected.at(i).x(), 1e-9) << row.name << " " << i;
            EXPECT_NEAR(arrow.at(i).y(), expected.at(i).y(), 1e-9) << row.name << " " << i;
        }
    }
    // Pointing up, it is turned with its line.
    const QPolygonF up = CScreenCaptureGeometry::arrowPolygon(QPointF(0, 0), QPointF(0, -50), 2);
    EXPECT_NEAR(up.at(3).x(), 0, 1e-9);
    EXPECT_NEAR(up.at(3).y(), -50, 1e-9);
}

TEST_F(CaptureItemsTest, AShapeIsRenderedWholeWithItsPen)
{
    CScreenCaptureGeometry::setDefaultWidth(8);
    scene->setTool(CScreenCaptureScene::RectangleTool);
    // Drawn up and to the left.
    draw(QPoint(150, 110), QPoint(50, 40));
    CScreenCaptureRoot *item = onlyItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isFinished());
    const QRectF drawn = item->mapRectToScene(item->rectangle().normalized());
    EXPECT_EQ(drawn, QRectF(50, 40, 100, 70));
    // The box holds the rectangle grown by half the pen on every side.
    EXPECT_TRUE(item->mapRectToScene(item->boundingRect()).contains(drawn.adjusted(-4, -4, 4, 4)));
    const QImage image = rendered();
    // The pen's outer and inner edges on all four sides, the inside untouched.
    for (const QPoint p :
        { QPoint(47, 75), QPoint(53, 75), QPoint(153, 75), QPoint(100, 37), QPoint(100, 113) })
        EXPECT_TRUE(reddish(image.pixel(p))) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixel(100, 75), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(20, 20), qRgb(128, 128, 128));
}

TEST_F(CaptureItemsTest, APenClickLeavesOneDotInABoxOfTwiceTheWidth)
{
    CScreenCapturePen::setDefaultWidth(6);
    scene->setTool(CScreenCaptureScene::PenTool);
    draw(QPoint(80, 60), QPoint(80, 60));
    CScreenCaptureRoot *item = onlyItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->boundingRect().size(), QSizeF(12, 12));
    const QImage image = rendered();
    EXPECT_TRUE(reddish(image.pixel(80, 60)));
    EXPECT_EQ(image.pixel(80, 70), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(70, 60), qRgb(128, 128, 128));
}
