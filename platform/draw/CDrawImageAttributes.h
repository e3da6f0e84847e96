#pragma once

#include "platform/draw/DrawTypes.h"

#include <QImage>

// A 5 x 5 colour matrix on unpremultiplied colours scaled to 0..1: the row vector
// (r, g, b, a, 1) times the matrix gives the new (r, g, b, a, 1). Rows name the input channel,
// columns the output; the last row adds a constant.
struct CDrawColorMatrix
{
    float m[5][5] = {};

    static CDrawColorMatrix Identity();
    // Each of red, green and blue becomes 0.299 R + 0.587 G + 0.114 B; alpha times alphaScale.
    static CDrawColorMatrix Grey(float alphaScale = 1.0f);
    bool IsIdentity() const;
    // True when the matrix only scales alpha (by *scale, within 0..1).
    bool IsAlphaScale(float *scale) const;
};

// How an image's colours change while it is drawn: a colour matrix or none.
class CDrawImageAttributes
{
public:
    CDrawImageAttributes() = default;

    // Replaces the colour matrix (applied to bitmaps, enabled).
    Draw::Status SetColorMatrix(const CDrawColorMatrix &matrix);
    void ClearColorMatrix();
    bool HasColorMatrix() const { return m_hasMatrix; }
    const CDrawColorMatrix &ColorMatrix() const { return m_matrix; }

    // The part of the picture with the matrix applied, in the layer's format.
    QImage Apply(const QImage &source, const QRect &part) const;

private:
    CDrawColorMatrix m_matrix = CDrawColorMatrix::Identity();
    bool m_hasMatrix = false;
};
