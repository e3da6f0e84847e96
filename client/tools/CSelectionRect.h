#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>

// A rectangle the user drags out, moves and resizes with the mouse: the screen capture's region
// and the head-photo crop box. It keeps the two corners of the last drag and what derives from
// them, in the owning widget's pixels, and keeps the region inside 0..limit on both axes when it
// moves. It knows nothing of painting or events. GUI thread.
class CSelectionRect
{
public:
    // What a point touches (hitTest); the owners drag by the same numbers.
    enum HitKind {
        RightEdge = 0,
        LeftEdge = 1,
        BottomEdge = 2,
        TopEdge = 3,
        BottomRight = 4,
        TopRight = 5,
        BottomLeft = 6,
        TopLeft = 7,
        Inside = 8,
        None = 9,
    };

    // The limits are the largest coordinates allowed (the widget's width - 1 and height - 1).
    CSelectionRect(int limitX, int limitY, int pointerX, int pointerY);

    void setAnchor(int x, int y) { m_anchor = QPoint(x, y); }
    // Sets the moving corner and recomputes the rectangle.
    void setEnd(int x, int y);
    void setPointer(int x, int y) { m_pointer = QPoint(x, y); }
    void normalise();
    // Moves the region, kept inside the limits: a side pushed against an edge stays there while
    // the other side moves on, so the region grows.
    void moveBy(int dx, int dy);

    // The arrow keys' move by one pixel: only when the region stays within 0..limit, else
    // nothing changes (false). The anchor becomes the moved top-left, the end its bottom-right.
    bool stepBy(int dx, int dy);
    // The step of an arrow key (Qt::Key_Left ...); (0, 0) for any other key.
    static QPoint arrowKeyStep(int key);
    // Corners before edges, and an edge counts along its whole line, not only beside the box.
    int hitTest(int x, int y) const;
    bool isNearEdge(int x, int y) const { return hitTest(x, y) != None; }
    // Strictly inside.
    bool contains(int x, int y) const;

    // left, top, right and bottom inclusive: a press without movement gives a 1 x 1 rectangle,
    // whose width() and height() are 0.
    QRect rect() const { return m_rect; }
    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    QPoint anchor() const { return m_anchor; }
    QPoint end() const { return m_end; }
    QPoint pointer() const { return m_pointer; }
    int limitX() const { return m_nLimitX; }
    int limitY() const { return m_nLimitY; }

    QPoint topLeft() const { return m_topLeft; }
    QPoint topMiddle() const { return m_topMiddle; }
    QPoint topRight() const { return m_topRight; }
    QPoint leftMiddle() const { return m_leftMiddle; }
    QPoint rightMiddle() const { return m_rightMiddle; }
    QPoint bottomLeft() const { return m_bottomLeft; }
    QPoint bottomMiddle() const { return m_bottomMiddle; }
    QPoint bottomRight() const { return m_bottomRight; }

    // Whether a label fits above the region (its top is below 30).
    bool hasRoomAbove() const { return m_rect.top() > 30; }
    // Where the magnifier goes beside the pointer: 0 below right, 1 above right, 2 below left,
    // 3 above left; the left and upper sides are taken within `margin` of the limits.
    int magnifierQuadrant(int margin = 150) const;

    // The cursor shown over a hit kind.
    static Qt::CursorShape cursorFor(int kind);

private:
    QPoint m_anchor;
    QPoint m_end;
    QPoint m_pointer;
    QRect m_rect;
    QPoint m_topLeft;
    QPoint m_topMiddle;
    QPoint m_topRight;
    QPoint m_leftMiddle;
    QPoint m_rightMiddle;
    QPoint m_bottomLeft;
    QPoint m_bottomMiddle;
    QPoint m_bottomRight;
    int m_nLimitX;
    int m_nLimitY;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
