/*
 * Smooths a pen stroke by sliding a window of four points along it: the caller feeds push() and,
 * once that returns true, samples evaluate() for t from 0 to 1 before pushing the next point.
 */
#include "tools/CStrokeSpline.h"

CStrokeSpline::CStrokeSpline()
{
    for (int i = 0; i < 2 * kOrder; ++i)
        m_knots[i] = float(i - (kOrder - 1));
    for (auto &point : m_points)
        point[0] = point[1] = 0;
}

bool CStrokeSpline::push(float x, float y)
{
    if (m_nCount == kOrder) {
        for (int i = 1; i < kOrder; ++i) {
            m_points[i - 1][0] = m_points[i][0];
            m_points[i - 1][1] = m_points[i][1];
        }
        --m_nCount;
    }
    m_points[m_nCount][0] = x;
    m_points[m_nCount][1] = y;
    ++m_nCount;
    return m_nCount == kOrder;
}

void CStrokeSpline::evaluate(float t, float &x, float &y) const
{
    if (m_nCount < kOrder) {
        const int last = m_nCount > 0 ? m_nCount - 1 : 0;
        x = m_points[last][0];
        y = m_points[last][1];
        return;
    }
    float work[kOrder][2];
    for (int k = 0; k < kOrder; ++k) {
        work[k][0] = m_points[k][0];
        work[k][1] = m_points[k][1];
    }
    for (int j = 1; j < kOrder; ++j) {
        // Runs downwards because work[k - 1] must still hold the previous round's value. At t = 0
        // the result is (p0 + 4 p1 + p2) / 6, so x values 0, 6, 12 give 6.
        for (int k = kOrder - 1; k >= j; --k) {
            const float alpha = (t - m_knots[k]) / (m_knots[k + kOrder - j] - m_knots[k]);
            work[k][0] = (1 - alpha) * work[k - 1][0] + alpha * work[k][0];
            work[k][1] = (1 - alpha) * work[k - 1][1] + alpha * work[k][1];
        }
    }
    x = work[kOrder - 1][0];
    y = work[kOrder - 1][1];
}
