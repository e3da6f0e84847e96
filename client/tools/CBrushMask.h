#pragma once

#include <cstdint>

// The soft round brush of the capture pen: a solid disc with a rim falling off in three linear
// bands, as coverage bytes in a square of 101 x 101 cells around the centre, and the brush
// colour. It also holds the multiplication table every blend goes through, so that drawing is
// look-ups and integer additions only and a stroke drawn again gives the same bytes.
class CBrushMask
{
public:
    static constexpr int kSize = 101;
    static constexpr int kCentre = kSize / 2;
    // The widest brush, so that the rim still fits in the square.
    static constexpr int kMaxDiameter = kSize - 6;

    CBrushMask();

    // Rebuilds the mask for a diameter, kept within 1..95; a change below 0.001 keeps it. The
    // radius is taken in quarter pixels (exact for the whole diameters the pen uses), so the
    // bands are found by comparing squares of integers.
    void setDiameter(float diameter);
    float diameter() const { return m_fDiameter; }
    // The cells in use reach this far from the centre on each axis.
    int extent() const { return m_nExtent; }
    // The coverage at (dx, dy) from the centre; 0 beyond the extent.
    uint8_t at(int dx, int dy) const;

    void setColor(uint8_t red, uint8_t green, uint8_t blue);
    // The brush's bytes in pixel order: blue, green, red, alpha (always 255).
    const uint8_t *colorBytes() const { return m_color; }

    // ((i + 1)(j + 1) - 1) / 256: i x j / 255 within one, for bytes i and j.
    uint8_t multiply(int i, int j) const { return m_table[i][j]; }

private:
    uint8_t m_mask[kSize][kSize];
    uint8_t m_table[256][256];
    uint8_t m_color[4] = { 0, 0, 0, 255 };
    float m_fDiameter = 0;
    int m_nExtent = 0;
};
