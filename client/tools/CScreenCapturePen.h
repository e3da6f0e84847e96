#pragma once

#include "tools/CPenCanvas.h"
#include "tools/CScreenCaptureRoot.h"

#include <QColor>

// A free-hand stroke on the capture, drawn by the pen's own renderer: over the whole view while
// the user draws, then cut down to the stroke's box.
class CScreenCapturePen : public CScreenCaptureRoot
{
    Q_OBJECT
public:
    explicit CScreenCapturePen(int shape = 0, QGraphicsItem *parent = nullptr);

    int itemKind() const override { return PenKind; }
    QRectF boundingRect() const override { return m_rect; }
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    const CPenCanvas &canvas() const { return m_canvas; }

    // What new strokes are drawn with.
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
    void setRectangle(int width, int height);
    void rebuildOutline();

    CPenCanvas m_canvas;
};
