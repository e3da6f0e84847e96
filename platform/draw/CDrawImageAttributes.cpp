/*
 * Builds and classifies 5 x 5 colour matrices and recolours part of a picture with one. Apply
 * works on a converted copy of the requested part, so the source stays untouched, and CDrawImage
 * turns the result back into the premultiplied format. The matrix takes effect only while the flag
 * raised by SetColorMatrix is up; otherwise Apply just copies and converts.
 */
#include "platform/draw/CDrawImageAttributes.h"

#include "platform/draw/CDrawImage.h"

#include <cmath>

CDrawColorMatrix CDrawColorMatrix::Identity()
{
    CDrawColorMatrix identity;
    for (int i = 0; i < 5; ++i)
        identity.m[i][i] = 1.0f;
    return identity;
}

// Rows are input channels, so one weight fills three columns of its row and the three colour
// outputs get the same sum: pure red gives 0.299 in each, stored as 76 of 255.
CDrawColorMatrix CDrawColorMatrix::Grey(float alphaScale)
{
    CDrawColorMatrix grey;
    const float weights[3] = { 0.299f, 0.587f, 0.114f };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            grey.m[row][column] = weights[row];
    }
    grey.m[3][3] = alphaScale;
    grey.m[4][4] = 1.0f;
    return grey;
}

bool CDrawColorMatrix::IsIdentity() const
{
    float scale = 0;
    return IsAlphaScale(&scale) && scale == 1.0f;
}

// *scale is written only when the result is true, so check the result before reading it.
bool CDrawColorMatrix::IsAlphaScale(float *scale) const
{
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            if (row == 3 && column == 3)
                continue;
            if (m[row][column] != (row == column ? 1.0f : 0.0f))
                return false;
        }
    }
    if (m[3][3] < 0.0f || m[3][3] > 1.0f)
        return false;
    *scale = m[3][3];
    return true;
}

Draw::Status CDrawImageAttributes::SetColorMatrix(const CDrawColorMatrix &matrix)
{
    m_matrix = matrix;
    m_hasMatrix = true;
    return Draw::Ok;
}

void CDrawImageAttributes::ClearColorMatrix()
{
    m_matrix = CDrawColorMatrix::Identity();
    m_hasMatrix = false;
}

QImage CDrawImageAttributes::Apply(const QImage &source, const QRect &part) const
{
    // The matrix works on unpremultiplied colours, hence ARGB32 here rather than the layer's own
    // format.
    QImage image = source.copy(part).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    if (m_hasMatrix) {
        const auto &m = m_matrix.m;
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = line[x];
                const float in[4] = { qRed(pixel) / 255.0f, qGreen(pixel) / 255.0f,
                    qBlue(pixel) / 255.0f, qAlpha(pixel) / 255.0f };
                int out[4];
                for (int c = 0; c < 4; ++c) {
                    const float v = in[0] * m[0][c] + in[1] * m[1][c] + in[2] * m[2][c]
                        + in[3] * m[3][c] + m[4][c];
                    // Constants and large factors can push a channel outside 0..1, so it is
                    // rounded and then clamped: v = 1.2 gives 306, stored as 255.
                    out[c] = qBound(0, int(std::lround(v * 255.0f)), 255);
                }
                line[x] = qRgba(out[0], out[1], out[2], out[3]);
            }
        }
    }
    return CDrawImage::ToLayerFormat(image);
}
