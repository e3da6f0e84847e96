#include "updater/skin/SkinListBackground.h"

#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"

#include <QRect>

void DrawListBackground(CDrawGraphics *graphics, CDrawImage *image, int width, int height,
    int rightWidth, int bottom, int sourceHeight)
{
    if (!graphics || !image)
        return;
    const int iw = image->GetWidth();
    const int ih = image->GetHeight();
    const int r = rightWidth;
    const auto band = [&](int y, int h, int sy, int sh) {
        graphics->DrawImage(image, QRect(0, y, 15, h), QRect(0, sy, 15, sh));
        graphics->DrawImage(image, QRect(15, y, width - r - 15, h), QRect(15, sy, iw - r - 15, sh));
        graphics->DrawImage(image, QRect(width - r, y, r, h), QRect(iw - r, sy, r, sh));
    };
    band(0, height - bottom, 0, sourceHeight);
    if (bottom > 0)
        band(height - bottom, bottom, ih - bottom, bottom);
}
