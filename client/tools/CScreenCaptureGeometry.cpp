/*
 * Turns one mouse drag into a shape: the press sets the start, moves shift the end, and the
 * release raises a flag after which the base class handles the mouse. Both points are kept
 * relative to the item's position. Arrows are built from them by arrowPolygon(), the other shapes
 * are painted from m_rect, which follows the same two points.
 */
#include "tools/CScreenCaptureGeometry.h"

#include "foundation/ClientGlobals.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace {

int g_defaultWidth = 2;

} // namespace

// Width and colour are copied here, so a later change of the defaults leaves existing shapes as
// they are.
CScreenCaptureGeometry::CScreenCaptureGeometry(int shape, QGraphicsItem *parent)
    : CScreenCaptureRoot(shape, parent)
    , m_nWidth(g_defaultWidth)
    , m_color(defaultColor())
    , m_nShape(shape)
{
}

void CScreenCaptureGeometry::setDefaultWidth(int width)
{
    g_defaultWidth = width;
}

void CScreenCaptureGeometry::setDefaultColor(const QColor &color)
{
    // Slot 0 belongs to the shapes; the pen uses slot 1 and the text slot 2.
    KxClient::screenCaptureToolColors()[0] = color;
}

int CScreenCaptureGeometry::defaultWidth()
{
    return g_defaultWidth;
}

QColor CScreenCaptureGeometry::defaultColor()
{
    return KxClient::screenCaptureToolColors()[0];
}

QPolygonF CScreenCaptureGeometry::arrowPolygon(const QPointF &start, const QPointF &end, int width)
{
    qreal a = 22, b = 5, c = 11;
    if (width == 2)
        a = 10, b = 2, c = 5;
    else if (width == 4)
        a = 16, b = 4, c = 8;
    const QLineF line(start, end);
    const qreal length = line.length();
    // Built along the x axis first, with the tip at length. Width 2 and length 100 give a shaft 2
    // to each side at x = 90, a head 5 to each side there, and the tip at x = 100.
    const QPolygonF local({ QPointF(0, 0), QPointF(length - a, -b), QPointF(length - a, -c),
        QPointF(length, 0), QPointF(length - a, c), QPointF(length - a, b), QPointF(0, 0) });
    QTransform onLine;
    onLine.translate(start.x(), start.y());
    // QLineF::angle() counts anticlockwise while rotate() turns clockwise on a y-down surface,
    // hence the minus. Points are rotated first and then moved to the start.
    onLine.rotate(-line.angle());
    return onLine.map(local);
}

QRectF CScreenCaptureGeometry::boundingRect() const
{
    if (m_nShape == Arrow)
        return arrowPolygon(m_start, m_end, m_nWidth).boundingRect().adjusted(-2, -2, 2, 2);
    // Half the pen lies outside the rectangle, plus a margin of 2: a width of 4 grows each side by
    // 4.
    const qreal grow = m_nWidth / 2.0 + 2;
    return QRectF(m_start, m_end).normalized().adjusted(-grow, -grow, grow, grow);
}

QPainterPath CScreenCaptureGeometry::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void CScreenCaptureGeometry::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_nShape == Arrow) {
        QPen pen(m_color, 1);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(m_color);
        painter->drawPolygon(arrowPolygon(m_start, m_end, m_nWidth), Qt::OddEvenFill);
        return;
    }
    QPen pen(m_color, m_nWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Drawn normalised, so a drag up and to the left looks like one down and to the right.
    if (m_nShape == Ellipse)
        painter->drawEllipse(m_rect.normalized());
    else
        painter->drawRect(m_rect.normalized());
}

void CScreenCaptureGeometry::setEnd(const QPointF &end)
{
    // Must come before the points change, because boundingRect() is computed from them and the
    // scene has to learn of it first.
    prepareGeometryChange();
    m_end = end;
    m_rect = QRectF(m_start, m_end);
}

void CScreenCaptureGeometry::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_bFinished) {
        CScreenCaptureRoot::mousePressEvent(event);
        return;
    }
    prepareGeometryChange();
    // The scene places the item at the press point beforehand, so the start comes out as (0, 0).
    m_start = m_end = event->scenePos() - pos();
    m_rect = QRectF(m_start, m_end);
}

void CScreenCaptureGeometry::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_bFinished) {
        CScreenCaptureRoot::mouseMoveEvent(event);
        return;
    }
    setEnd(event->scenePos() - pos());
    if (scene())
        scene()->update();
}

void CScreenCaptureGeometry::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_bFinished) {
        CScreenCaptureRoot::mouseReleaseEvent(event);
        return;
    }
    m_bFinished = true;
    m_rect = QRectF(m_start, m_end);
}
