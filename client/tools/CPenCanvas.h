#pragma once

#include "tools/CBrushStroke.h"

#include <cstdint>
#include <vector>

class QPainterPath;

// The picture of one free-hand pen stroke: transparent 32-bit pixels (QImage::Format_ARGB32
// bytes) the stroke is drawn into while the user draws, then cut down to the stroke's box grown
// by the pen width and drawn again from the recorded points. Without pixels (before the first
// reset) nothing is drawn. GUI thread.
class CPenCanvas
{
public:
    struct Point
    {
        int x;
        int y;
        bool operator==(const Point &other) const { return x == other.x && y == other.y; }
    };

    // The size the first strokes refer to (the pen item gives the virtual desktop's).
    CPenCanvas(int width, int height);

    // New transparent pixels of that size, which the points now refer to; forgets the points.
    void reset(int width, int height);
    // Only a point on the canvas starts a stroke; otherwise the stroke's later points are
    // ignored too.
    bool beginStroke(int x, int y);
    void addPoint(int x, int y);
    void endStroke(int x, int y);
    // Cuts the canvas down to the stroke's box grown by the pen width and renders it again;
    // dx and dy are what the owner adds to its position (0 when there is no stroke).
    void fitToStroke(int &dx, int &dy);
    // Scales the drawn points to a new size and renders them there.
    void resizeTo(int width, int height);
    void render();
    // Adds the stroke's outline (the polyline of the drawn points at the brush's width, round
    // ends) to path; false when there is no stroke.
    bool strokeOutline(QPainterPath &path) const;

    void setPenWidth(int width) { m_nPenWidth = width; }
    int penWidth() const { return m_nPenWidth; }
    void setBrushDiameter(int diameter) { m_stroke.setDiameter(diameter); }
    int brushDiameter() const { return m_stroke.diameter(); }
    void setBrushColor(uint8_t red, uint8_t green, uint8_t blue);

    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    // null before the first reset.
    const uint8_t *pixels() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    bool isDrawing() const { return m_bDrawing; }
    const std::vector<Point> &recordedPoints() const { return m_recorded; }
    const std::vector<Point> &drawnPoints() const { return m_drawn; }
    int referenceWidth() const { return m_nReferenceWidth; }
    int referenceHeight() const { return m_nReferenceHeight; }

private:
    void allocate();
    void record(int x, int y);
    // trunc(canvas diagonal x pen width / reference diagonal), at most 100, in integers.
    int scaledDiameter() const;

    int m_nWidth;
    int m_nHeight;
    int m_nReferenceWidth;
    int m_nReferenceHeight;
    int m_nPenWidth = 2;
    bool m_bDrawing = false;
    std::vector<uint8_t> m_pixels;
    std::vector<Point> m_recorded;
    std::vector<Point> m_drawn;
    CBrushStroke m_stroke;
};
