#pragma once

#include "tools/CBrushMask.h"
#include "tools/CStrokeSpline.h"

#include <cstdint>
#include <vector>

// One pen stroke drawn into a 32-bit picture (bytes blue, green, red, alpha): the points are
// smoothed by the spline, each curve segment is cut into chords where it bends, and each chord
// is drawn as an anti-aliased line of brush stamps. Everything that reaches a pixel is integer
// look-ups, so the same points give the same bytes.
class CBrushStroke
{
public:
    static constexpr int kMaxDiameter = 100;
    // The flattening stops at chords shorter than this (Manhattan length) ...
    static constexpr float kShortChord = 7.5f;
    // ... and at this many points per segment.
    static constexpr int kMaxCurvePoints = 180;

    // The picture drawn into; null draws nothing.
    void setTarget(uint8_t *pixels, int width, int height);
    // At most 100; the mask itself stops at 95.
    void setDiameter(int diameter);
    int diameter() const { return m_nDiameter; }
    CBrushMask &mask() { return m_mask; }
    const CBrushMask &mask() const { return m_mask; }

    // A dot at the first point.
    void begin(int x, int y);
    // A point equal to the last one adds nothing.
    void add(int x, int y);
    // Draws the curve on to the last point added.
    void end();

    // Puts one brush stamp at a pixel with a coverage of 0 to 255; public for the line.
    void stamp(int x, int y, int coverage);
    // An anti-aliased line of stamps, the start pixel left out.
    void drawLine(float x0, float y0, float x1, float y1);

private:
    struct CurvePoint
    {
        float x;
        float y;
        float t;
    };

    void push(float x, float y);
    void drawSegment();
    void refine(const CurvePoint &a, const CurvePoint &b, int &count);
    CurvePoint curveAt(float t) const;

    uint8_t *m_pixels = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nDiameter = 2;
    CBrushMask m_mask;
    CStrokeSpline m_spline;
    int m_nLastX = 0;
    int m_nLastY = 0;
    bool m_bHasSegmentEnd = false;
    float m_fSegmentEndX = 0;
    float m_fSegmentEndY = 0;
    std::vector<CurvePoint> m_curve;
};
