#pragma once

#include <QImage>
#include <QRect>

namespace kxtest {

// How many rows of an area of a picture hold dark pixels (text), and how many separate bands
// (lines of text) they form.
struct TextRows
{
    int rows = 0;
    int bands = 0;
};

inline TextRows textRows(const QImage &image, const QRect &area, int darkBelow = 110)
{
    TextRows found;
    bool inBand = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int dark = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qAlpha(image.pixel(x, y)) > 200 && qGray(image.pixel(x, y)) < darkBelow ? 1 : 0;
        const bool text = dark >= 2;
        found.rows += text ? 1 : 0;
        if (text && !inBand)
            ++found.bands;
        inBand = text;
    }
    return found;
}

} // namespace kxtest
