#pragma once

#include "tools/CScreenCaptureRoot.h"

#include <QColor>
#include <QPointF>
#include <QPolygonF>

// A rectangle, an ellipse or an arrow drawn on the capture from the press to the release, in the
// width and colour that were current when it was made.
class CScreenCaptureGeometry : public CScreenCaptureRoot
{
    Q_OBJECT
public:
    enum Shape { Rectangle = 0, Ellipse = 1, Arrow = 2 };

    explicit CScreenCaptureGeometry(int shape, QGraphicsItem *parent = nullptr);

    int itemKind() const override { return GeometryKind; }
    // The shape with its pen (and the arrow's head), so the scene repaints and renders all of it.
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    QPointF startPoint() const { return m_start; }
    QPointF endPoint() const { return m_end; }
    int penWidth() const { return m_nWidth; }
    QColor color() const { return m_color; }

    // The arrow from start to end as a filled polygon: a shaft that widens from a point at the
    // start and a head whose size follows the width (2, 4, any other).
    static QPolygonF arrowPolygon(const QPointF &start, const QPointF &end, int width);

    // What new shapes are drawn with.
    static void setDefaultWidth(int width);
    static void setDefaultColor(const QColor &color);
    static int defaultWidth();
    static QColor defaultColor();

protected:
    friend class CScreenCaptureScene;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void setEnd(const QPointF &end);

    QPointF m_start;
    QPointF m_end;
    int m_nWidth;
    QColor m_color;
    int m_nShape;
};
