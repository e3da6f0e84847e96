/*
 * Computes a round brush mask of byte strengths, full at the centre and falling to zero through
 * three bands. setDiameter rebuilds the mask and the extent that at() uses as its bounds; the
 * colour is kept apart and does not affect the mask.
 */
#include "tools/CBrushMask.h"

#include <cmath>
#include <cstring>

namespace {

// trunc(scale x (top - d) / band) for d = sqrt(n), top and band in quarter pixels, where the
// caller knows 0 < top - d <= band: the largest k with scale x 4d <= scale x top - k x band,
// both sides squared.
int bandValue(int scale, int top4, int band4, int n)
{
    const auto fits = [&](int k) {
        const int64_t right = int64_t(scale) * top4 - int64_t(k) * band4;
        // Squaring would hide a negative sign.
        if (right < 0)
            return false;
        return int64_t(scale) * scale * 16 * n <= right * right;
    };
    // Rounding can put this estimate one off, so the loops below settle it in integers. For scale
    // 79, top 10, band 3 and n = 4 it is 52: 632 <= 634 fits, while 53 gives 631 and does not.
    int k = int(scale * (top4 - 4.0 * std::sqrt(double(n))) / band4);
    k = k < 0 ? 0 : (k > scale ? scale : k);
    while (k > 0 && !fits(k))
        --k;
    while (k < scale && fits(k + 1))
        ++k;
    return k;
}

} // namespace

CBrushMask::CBrushMask()
{
    // A rounded product of two bytes: 255 with j gives j, and 0 gives 0.
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            m_table[i][j] = uint8_t(((i + 1) * (j + 1) - 1) / 256);
    std::memset(m_mask, 0, sizeof m_mask);
}

void CBrushMask::setDiameter(float diameter)
{
    if (diameter < 1)
        diameter = 1;
    if (diameter > kMaxDiameter)
        diameter = kMaxDiameter;
    if (std::fabs(diameter - m_fDiameter) < 0.001f)
        return;
    m_fDiameter = diameter;

    // Quarter pixels: the radius is twice the diameter.
    const int r4 = int(std::lround(2.0 * diameter));
    int inner4, middle4, outer4;
    // Small brushes get narrower bands; inner4 never exceeds r4, so solid, squared below, is not
    // negative.
    if (r4 >= 10) {
        inner4 = 3, middle4 = 4, outer4 = 5;
    } else if (r4 >= 8) {
        inner4 = 3, middle4 = 4, outer4 = 4;
    } else if (r4 >= 5) {
        inner4 = 3, middle4 = 3, outer4 = 4;
    } else if (r4 >= 3) {
        inner4 = 2, middle4 = 3, outer4 = 4;
    } else {
        inner4 = 2, middle4 = 3, outer4 = 3;
    }
    // Diameter 5 gives 19 / 4 + 1 = 5, just beyond the edge at 4.75 pixels.
    m_nExtent = (middle4 + r4 + outer4) / 4 + 1;

    const int solid = r4 - inner4;
    const int rimEnd = r4 + middle4;
    const int edge = rimEnd + outer4;
    std::memset(m_mask, 0, sizeof m_mask);
    for (int i = -m_nExtent; i <= m_nExtent; ++i) {
        for (int j = -m_nExtent; j <= m_nExtent; ++j) {
            const int n = i * i + j * j;
            const int d2 = 16 * n; // (4d)^2
            // The bands join at 176 and 32, and the order of the tests guarantees bandValue's
            // precondition.
            int value = 0;
            if (d2 <= solid * solid)
                value = 255;
            else if (d2 < r4 * r4)
                value = 176 + bandValue(79, r4, inner4, n);
            else if (d2 < rimEnd * rimEnd)
                value = 32 + bandValue(144, rimEnd, middle4, n);
            else if (d2 < edge * edge)
                value = bandValue(32, edge, outer4, n);
            m_mask[kCentre + j][kCentre + i] = uint8_t(value);
        }
    }
}

uint8_t CBrushMask::at(int dx, int dy) const
{
    if (dx < -m_nExtent || dx > m_nExtent || dy < -m_nExtent || dy > m_nExtent)
        return 0;
    return m_mask[kCentre + dy][kCentre + dx];
}

void CBrushMask::setColor(uint8_t red, uint8_t green, uint8_t blue)
{
    // Byte order is blue, green, red, then a constant 255.
    m_color[0] = blue;
    m_color[1] = green;
    m_color[2] = red;
    m_color[3] = 255;
}
