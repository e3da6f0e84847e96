/*
 * Turns pen points into pixels in stages: a point goes into the spline, a finished spline segment
 * is flattened into chords, a chord is walked pixel by pixel, and a stamp blends the brush mask
 * into the picture. A stroke runs begin(), add() for the moves, then end(), with the target set
 * beforehand. The last point and the end of the last segment carry over between calls, so
 * neighbouring segments join without a gap.
 */
#include "tools/CBrushStroke.h"

#include <cmath>
#include <cstdlib>

void CBrushStroke::setTarget(uint8_t *pixels, int width, int height)
{
    m_pixels = pixels;
    m_nWidth = width;
    m_nHeight = height;
}

void CBrushStroke::setDiameter(int diameter)
{
    m_nDiameter = diameter > kMaxDiameter ? kMaxDiameter : diameter;
    m_mask.setDiameter(float(m_nDiameter));
}

void CBrushStroke::begin(int x, int y)
{
    m_nLastX = x;
    m_nLastY = y;
    m_bHasSegmentEnd = false;
    m_spline.clear();
    // Filled directly and not through push(), so the repeated start point primes the spline
    // without drawing a segment.
    for (int i = 0; i < 3; ++i)
        m_spline.push(float(x), float(y));
    stamp(x, y, 255);
}

void CBrushStroke::add(int x, int y)
{
    if (x == m_nLastX && y == m_nLastY)
        return;
    push(float(x), float(y));
    m_nLastX = x;
    m_nLastY = y;
}

void CBrushStroke::end()
{
    push(float(m_nLastX), float(m_nLastY));
    push(float(m_nLastX), float(m_nLastY));
    m_bHasSegmentEnd = false;
    m_spline.clear();
}

void CBrushStroke::push(float x, float y)
{
    if (m_spline.push(x, y))
        drawSegment();
}

CBrushStroke::CurvePoint CBrushStroke::curveAt(float t) const
{
    CurvePoint point { 0, 0, t };
    m_spline.evaluate(t, point.x, point.y);
    return point;
}

void CBrushStroke::drawSegment()
{
    // Reusing the stored end instead of a fresh curveAt(0) makes this segment start at the very
    // floats where the previous one stopped.
    const CurvePoint first
        = m_bHasSegmentEnd ? CurvePoint { m_fSegmentEndX, m_fSegmentEndY, 0 } : curveAt(0);
    const CurvePoint last = curveAt(1);
    m_curve.clear();
    m_curve.push_back(first);
    int count = 2;
    refine(first, last, count);
    m_curve.push_back(last);
    for (size_t i = 1; i < m_curve.size(); ++i)
        drawLine(m_curve[i - 1].x, m_curve[i - 1].y, m_curve[i].x, m_curve[i].y);
    m_bHasSegmentEnd = true;
    m_fSegmentEndX = last.x;
    m_fSegmentEndY = last.y;
    m_curve.clear();
}

// Appends the points between a and b (neither of them) in curve order; count is the size the
// list has with every point found so far.
void CBrushStroke::refine(const CurvePoint &a, const CurvePoint &b, int &count)
{
    if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) < kShortChord)
        return;
    const CurvePoint m = curveAt((a.t + b.t) / 2);
    const float ux = b.x - m.x;
    const float uy = b.y - m.y;
    const float vx = m.x - a.x;
    const float vy = m.y - a.y;
    // A cosine test without a root: the bend passes as straight when the cosine is beyond about
    // 0.9994.
    const float dot = ux * vx + uy * vy;
    // Straight within about two degrees at m.
    if (dot * dot * 1.00122f > (ux * ux + uy * uy) * (vx * vx + vy * vy))
        return;
    if (count >= kMaxCurvePoints)
        return;
    // m is counted before the recursion and both halves share count, so the limit holds for the
    // whole segment.
    ++count;
    refine(a, m, count);
    m_curve.push_back(m);
    refine(m, b, count);
}

void CBrushStroke::drawLine(float x0, float y0, float x1, float y1)
{
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length < 0.5f)
        return;
    // Along the major axis a, across it b.
    const bool steep = std::fabs(dy) > std::fabs(dx);
    const float a0 = steep ? y0 : x0;
    const float b0 = steep ? x0 : y0;
    const float da = steep ? dy : dx;
    const float db = steep ? dx : dy;
    const int start = int(a0 + 0.5f);
    const int stop = int((steep ? y1 : x1) + 0.5f);
    // With equal ends the loop below would start one step past stop and never meet it.
    if (start == stop)
        return;
    const int step = stop > start ? 1 : -1;
    const float slope = db / da;
    // A distance across the major axis times this is the distance to the line.
    const float across = std::fabs(da) / length;
    for (int a = start + step;; a += step) {
        const float b = b0 + (float(a) - a0) * slope;
        // From (0, 0) to (10, 5) the first column is a = 1 with b = 0.5: nearest is 1, rows 0 and
        // 1 both lie 0.447 from the line and get coverage 140, and row 2 at 1.34 is skipped.
        const int nearest = int(std::floor(b + 0.5f));
        for (int k = -1; k <= 1; ++k) {
            const int p = nearest + k;
            const float distance = std::fabs(float(p) - b) * across;
            if (distance > 1)
                continue;
            const int coverage = int((1 - distance) * 255);
            if (steep)
                stamp(p, a, coverage);
            else
                stamp(a, p, coverage);
        }
        if (a == stop)
            break;
    }
}

void CBrushStroke::stamp(int x, int y, int coverage)
{
    if (coverage <= 0 || !m_pixels)
        return;
    const int extent = m_mask.extent();
    // Clipped to the picture; a stamp wholly outside leaves an empty range and the loops do
    // nothing.
    const int left = x - extent < 0 ? 0 : x - extent;
    const int right = x + extent >= m_nWidth ? m_nWidth - 1 : x + extent;
    const int top = y - extent < 0 ? 0 : y - extent;
    const int bottom = y + extent >= m_nHeight ? m_nHeight - 1 : y + extent;
    const uint8_t *color = m_mask.colorBytes();
    for (int py = top; py <= bottom; ++py) {
        uint8_t *row = m_pixels + size_t(py) * size_t(m_nWidth) * 4;
        for (int px = left; px <= right; ++px) {
            const uint8_t m = m_mask.at(px - x, py - y);
            if (m == 0)
                continue;
            const int weight = m_mask.multiply(coverage, m);
            if (weight == 0)
                continue;
            uint8_t *pixel = row + size_t(px) * 4;
            // The two weights add up to 255 and the table rounds down, so the sum stays within 255
            // and the cast cannot wrap.
            for (int byte = 0; byte < 4; ++byte)
                pixel[byte] = uint8_t(m_mask.multiply(weight, color[byte])
                    + m_mask.multiply(255 - weight, pixel[byte]));
        }
    }
}
