/*
 * Records a pen stroke's points and paints them into an ARGB pixel buffer through a brush that is
 * pointed at that buffer. reset comes first, then beginStroke, addPoint and endStroke draw live;
 * fitToStroke crops to the stroke and replays it. Two point lists are kept in step: the recorded
 * points in reference coordinates, and the drawn points scaled to the canvas. Scaling starts from
 * the recorded list, so repeated resizes do not add up rounding errors.
 */
#include "tools/CPenCanvas.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cstring>

CPenCanvas::CPenCanvas(int width, int height)
    : m_nWidth(width)
    , m_nHeight(height)
    , m_nReferenceWidth(width)
    , m_nReferenceHeight(height)
{
    m_stroke.setDiameter(2);
}

void CPenCanvas::setBrushColor(uint8_t red, uint8_t green, uint8_t blue)
{
    m_stroke.mask().setColor(red, green, blue);
}

void CPenCanvas::allocate()
{
    const size_t count = size_t(std::max(m_nWidth, 0)) * size_t(std::max(m_nHeight, 0));
    // White with alpha 0: transparent, and what the rim's colours blend towards.
    m_pixels.assign(count * 4, 0);
    for (size_t i = 0; i < count; ++i)
        std::memset(&m_pixels[i * 4], 255, 3);
    // assign may have moved the buffer, so the brush needs the new address before it draws again.
    m_stroke.setTarget(m_pixels.empty() ? nullptr : m_pixels.data(), m_nWidth, m_nHeight);
}

void CPenCanvas::reset(int width, int height)
{
    m_nWidth = m_nReferenceWidth = width;
    m_nHeight = m_nReferenceHeight = height;
    m_recorded.clear();
    m_drawn.clear();
    m_bDrawing = false;
    allocate();
}

void CPenCanvas::record(int x, int y)
{
    m_recorded.push_back({ x, y });
    m_drawn.push_back({ x, y });
}

bool CPenCanvas::beginStroke(int x, int y)
{
    if (x < 0 || x >= m_nWidth || y < 0 || y >= m_nHeight)
        return false;
    record(x, y);
    m_stroke.begin(x, y);
    m_bDrawing = true;
    return true;
}

void CPenCanvas::addPoint(int x, int y)
{
    if (!m_bDrawing)
        return;
    record(x, y);
    m_stroke.add(x, y);
}

void CPenCanvas::endStroke(int x, int y)
{
    // A stroke that never began leaves no point behind, or the fit would draw a dot there.
    if (!m_bDrawing)
        return;
    record(x, y);
    m_stroke.end();
    m_bDrawing = false;
}

void CPenCanvas::fitToStroke(int &dx, int &dy)
{
    dx = dy = 0;
    if (m_recorded.empty())
        return;
    // Inverted starting bounds, which the points pull in; points after the first may lie outside
    // the canvas, even at negative coordinates.
    int minX = m_nReferenceWidth;
    int minY = m_nReferenceHeight;
    int maxX = 0;
    int maxY = 0;
    for (const Point &p : m_recorded) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // For points (10,20) and (50,40) with pen width 2, dx is 8 and dy 18; the points become (2,2)
    // and (42,22), and the reference size 44 by 24.
    dx = minX - m_nPenWidth;
    dy = minY - m_nPenWidth;
    for (Point &p : m_recorded) {
        p.x -= dx;
        p.y -= dy;
    }
    m_nReferenceWidth = maxX + m_nPenWidth - dx;
    m_nReferenceHeight = maxY + m_nPenWidth - dy;
    resizeTo(m_nReferenceWidth, m_nReferenceHeight);
}

void CPenCanvas::resizeTo(int width, int height)
{
    if (m_recorded.empty())
        return;
    m_drawn.clear();
    for (const Point &p : m_recorded) {
        // The product is taken in 64 bits; x 42 in a reference width of 44 becomes 21 on a canvas
        // 22 wide.
        const int x = m_nReferenceWidth > 0 ? int(int64_t(p.x) * width / m_nReferenceWidth) : p.x;
        const int y
            = m_nReferenceHeight > 0 ? int(int64_t(p.y) * height / m_nReferenceHeight) : p.y;
        m_drawn.push_back({ x, y });
    }
    m_nWidth = width;
    m_nHeight = height;
    render();
}

int CPenCanvas::scaledDiameter() const
{
    const int64_t canvas = int64_t(m_nWidth) * m_nWidth + int64_t(m_nHeight) * m_nHeight;
    const int64_t reference = int64_t(m_nReferenceWidth) * m_nReferenceWidth
        + int64_t(m_nReferenceHeight) * m_nReferenceHeight;
    if (reference == 0 || canvas == reference)
        return std::min(m_nPenWidth, CBrushStroke::kMaxDiameter);
    if (m_nPenWidth <= 0)
        return 0;
    // The largest k with k <= pen x sqrt(canvas / reference): k^2 x reference <= pen^2 x canvas.
    const int64_t bound = int64_t(m_nPenWidth) * m_nPenWidth * canvas;
    // With pen width 2, a 30 by 40 reference and a 60 by 80 canvas, 16 x 2500 <= 40000 still holds
    // and 25 x 2500 does not, so k is 4.
    int k = 0;
    while (k < CBrushStroke::kMaxDiameter && int64_t(k + 1) * (k + 1) * reference <= bound)
        ++k;
    return k;
}

void CPenCanvas::render()
{
    allocate();
    m_stroke.setDiameter(scaledDiameter());
    if (m_drawn.empty() || m_pixels.empty())
        return;
    m_stroke.begin(m_drawn.front().x, m_drawn.front().y);
    // The final recorded point comes from endStroke, which ends the live stroke without adding it,
    // and longer strokes are replayed the same way; a stroke of two points would otherwise shrink
    // to its start.
    if (m_drawn.size() == 2) {
        m_stroke.add(m_drawn[1].x, m_drawn[1].y);
    } else {
        for (size_t i = 1; i + 1 < m_drawn.size(); ++i)
            m_stroke.add(m_drawn[i].x, m_drawn[i].y);
    }
    m_stroke.end();
}

bool CPenCanvas::strokeOutline(QPainterPath &path) const
{
    if (m_recorded.empty())
        return false;
    QPolygonF line;
    for (const Point &p : m_drawn)
        line << QPointF(p.x, p.y);
    QPainterPath polyline;
    polyline.addPolygon(line);
    QPainterPathStroker stroker;
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setWidth(brushDiameter());
    path.addPath(stroker.createStroke(polyline));
    return true;
}
