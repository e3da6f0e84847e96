#pragma once

class CDrawGraphics;
class CDrawImage;

// The background picture of the list controls in three columns and two bands: a fixed
// 15-pixel left column, a right column rightWidth wide taken from the picture's right edge and
// the middle stretched; the upper band stretched over height - bottom rows from sourceHeight
// rows of the picture, then (bottom > 0) the picture's last bottom rows unstretched below.
void DrawListBackground(CDrawGraphics *graphics, CDrawImage *image, int width, int height,
    int rightWidth, int bottom, int sourceHeight);
