/*
 * Turns a size in points or pixels into two QFonts that differ only in anti-aliasing, built once
 * so that QtFont() can return references.
 */
#include "platform/draw/CDrawFont.h"

#include "platform/draw/CDrawText.h"

#include <QFontMetricsF>

CDrawFont::CDrawFont(const QString &family, double size, int style, Draw::Unit unit)
    : m_family(family)
    , m_size(size)
    , m_style(style)
    , m_unit(unit)
{
    // Pixel sizes are converted too: 16 pixels become 12 points. The floor of 0.1 is there because
    // Qt rejects point sizes of zero or less.
    QFont font(family);
    // Point sizes are resolved at 96 dots per inch, the resolution of every picture drawn into.
    font.setPointSizeF(qMax(0.1, GetEmPixels() * 72.0 / Draw::kDpi));
    font.setBold(style & Draw::FontBold);
    font.setItalic(style & Draw::FontItalic);
    font.setUnderline(style & Draw::FontUnderline);
    font.setStrikeOut(style & Draw::FontStrikeout);
    font.setKerning(true);
    m_smooth = font;
    m_smooth.setStyleStrategy(QFont::PreferAntialias);
    m_sharp = font;
    m_sharp.setStyleStrategy(QFont::NoAntialias);
}

double CDrawFont::GetEmPixels() const
{
    return m_unit == Draw::UnitPixel ? m_size : m_size * Draw::kDpi / 72.0;
}

double CDrawFont::GetHeight() const
{
    // Measured with the smooth font, whichever variant is drawn.
    return QFontMetricsF(m_smooth, CDrawText::Device()).lineSpacing();
}
