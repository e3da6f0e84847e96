#pragma once

// The smoothing of a pen stroke: a uniform cubic B-spline over the last four points pushed,
// evaluated with de Boor's scheme on the knots -3 .. 4, so that a parameter of 0 to 1 runs
// along the segment between the middle two points. A point pushed three times makes the curve
// start exactly at it.
class CStrokeSpline
{
public:
    static constexpr int kOrder = 4;

    CStrokeSpline();

    // Appends a point, dropping the oldest when four are held; true when four are held after.
    bool push(float x, float y);
    void clear() { m_nCount = 0; }
    int count() const { return m_nCount; }
    // The curve at t (0 to 1) of the four points held; the newest point while fewer are held.
    void evaluate(float t, float &x, float &y) const;

private:
    float m_knots[2 * kOrder];
    float m_points[kOrder][2];
    int m_nCount = 0;
};
