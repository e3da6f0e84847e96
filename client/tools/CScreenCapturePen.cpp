/*
 * Records a freehand stroke in a pixel canvas that the item owns and paints as an image. The press
 * spreads item and canvas over the whole view, moves add points, and the release ends the stroke,
 * trims the canvas and moves the item to match. The outline used as the item's shape is rebuilt at
 * the press and at the release, not during the moves.
 */
#include "tools/CScreenCapturePen.h"

#include "foundation/ClientGlobals.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

int g_defaultWidth = 2;

QSize desktopSize()
{
    return QApplication::desktop()->geometry().size();
}

} // namespace

CScreenCapturePen::CScreenCapturePen(int shape, QGraphicsItem *parent)
    : CScreenCaptureRoot(shape, parent)
    , m_canvas(desktopSize().width(), desktopSize().height())
{
    m_canvas.setPenWidth(g_defaultWidth);
    // The brush diameter is capped at 100, whatever the default width.
    m_canvas.setBrushDiameter(std::min(g_defaultWidth, 100));
    const QColor color = defaultColor();
    m_canvas.setBrushColor(uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()));
}

void CScreenCapturePen::setDefaultWidth(int width)
{
    g_defaultWidth = width;
}

void CScreenCapturePen::setDefaultColor(const QColor &color)
{
    KxClient::screenCaptureToolColors()[1] = color;
}

int CScreenCapturePen::defaultWidth()
{
    return g_defaultWidth;
}

QColor CScreenCapturePen::defaultColor()
{
    return KxClient::screenCaptureToolColors()[1];
}

QPainterPath CScreenCapturePen::shape() const
{
    return *m_pOutline;
}

void CScreenCapturePen::setRectangle(int width, int height)
{
    prepareGeometryChange();
    // Neither side drops below 1, so the item and the canvas sized from it are never empty.
    m_rect = QRectF(0, 0, std::max(width, 1), std::max(height, 1));
}

// Without an outline from the canvas, the whole rectangle becomes the shape.
void CScreenCapturePen::rebuildOutline()
{
    *m_pOutline = QPainterPath();
    if (!m_canvas.strokeOutline(*m_pOutline))
        m_pOutline->addRect(m_rect);
}

void CScreenCapturePen::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_canvas.pixels())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // This QImage wraps the canvas's memory without copying it, at 4 bytes a pixel, so it must not
    // outlive this call or a resize of the canvas.
    const QImage picture(m_canvas.pixels(), m_canvas.width(), m_canvas.height(),
        4 * m_canvas.width(), QImage::Format_ARGB32);
    painter->drawImage(m_rect, picture);
}

void CScreenCapturePen::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_bFinished) {
        CScreenCaptureRoot::mousePressEvent(event);
        return;
    }
    // The stroke is drawn over the whole view first.
    QSize size(1, 1);
    if (scene() && !scene()->views().isEmpty()) {
        QGraphicsView *view = scene()->views().first();
        // With the item's origin at the view's top left corner, scene positions minus pos() are
        // canvas pixels.
        setPos(view->mapToScene(0, 0));
        size = view->size();
    }
    setRectangle(size.width(), size.height());
    m_canvas.reset(int(m_rect.width()), int(m_rect.height()));
    rebuildOutline();
    const QPointF at = event->scenePos() - pos();
    m_canvas.beginStroke(int(at.x()), int(at.y()));
}

void CScreenCapturePen::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_bFinished) {
        CScreenCaptureRoot::mouseMoveEvent(event);
        return;
    }
    const QPointF at = event->scenePos() - pos();
    m_canvas.addPoint(int(at.x()), int(at.y()));
    update();
}

void CScreenCapturePen::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_bFinished) {
        CScreenCaptureRoot::mouseReleaseEvent(event);
        return;
    }
    const QPointF at = event->scenePos() - pos();
    m_canvas.endStroke(int(at.x()), int(at.y()));
    m_bFinished = true;
    int dx = 0;
    int dy = 0;
    // The canvas reports how far its origin shifted. With offsets 30 and 20, an item at (0, 0)
    // moves to (30, 20).
    m_canvas.fitToStroke(dx, dy);
    moveBy(dx, dy);
    setRectangle(m_canvas.width(), m_canvas.height());
    // The rectangle may have been raised to 1 by 1, so the canvas is brought to the same size
    // before the outline is rebuilt.
    m_canvas.resizeTo(int(m_rect.width()), int(m_rect.height()));
    rebuildOutline();
    update();
}
