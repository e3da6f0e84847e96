#pragma once

#include "platform/draw/DrawTypes.h"

#include <QFont>
#include <QSize>
#include <QString>

// What a device-context font is made from, as the calling code describes fonts: a height (below
// 0 the em in pixels, above 0 the cell from the top of the ascent to the bottom of the descent,
// 0 a default cell of 16 pixels), an average character width (0: the face's own), a weight
// (100 thin to 900 black, 0 normal), the italic, underline and strike-out flags, a character
// set and a face name. A face that is not installed is substituted by the font database.
struct DrawLogFont
{
    qint32 height = 0;
    qint32 width = 0;
    qint32 weight = 0;
    quint8 italic = 0;
    quint8 underline = 0;
    quint8 strikeOut = 0;
    quint8 charSet = 0;
    QString faceName;

    bool operator==(const DrawLogFont &o) const
    {
        return height == o.height && width == o.width && weight == o.weight && italic == o.italic
            && underline == o.underline && strikeOut == o.strikeOut && charSet == o.charSet
            && faceName == o.faceName;
    }
    bool operator!=(const DrawLogFont &o) const { return !(*this == o); }
};

// The measures of a device-context font, in whole pixels.
struct DrawTextMetrics
{
    int height = 0; // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0; // height - em
    int externalLeading = 0; // the space the face asks for between lines
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

// A font for device contexts (text drawn by TextOut and DrawText), resolved at 96 dots per
// inch like every picture of the drawing layer.
class CDrawGdiFont
{
public:
    explicit CDrawGdiFont(const DrawLogFont &description);

    const DrawLogFont &GetLogFont() const { return m_description; }
    const QFont &QtFont() const { return m_font; }
    const DrawTextMetrics &GetTextMetrics() const { return m_metrics; }
    // The advance of the text and the font's height (what GetTextExtentPoint32 answers).
    QSize GetTextExtent(const QString &text) const;

    // The font of a device context that has none selected.
    static CDrawGdiFont *Default();

private:
    DrawLogFont m_description;
    QFont m_font;
    DrawTextMetrics m_metrics;
};
