/*
 * Turns a font description into a Qt font and its whole-pixel measures. The constructor does the
 * work in a fixed order: style, then em, then stretch, because each measuring step reads the font
 * as set so far. The other methods only read the result.
 */
#include "platform/draw/CDrawGdiFont.h"

#include "platform/draw/CDrawText.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>

namespace {

// The weights of the calling code (100 to 900) on Qt's scale.
int qtWeight(int weight)
{
    static const struct
    {
        int gdi;
        int qt;
    } kSteps[] = { { 100, QFont::Thin }, { 200, QFont::ExtraLight }, { 300, QFont::Light },
        { 400, QFont::Normal }, { 500, QFont::Medium }, { 600, QFont::DemiBold },
        { 700, QFont::Bold }, { 800, QFont::ExtraBold }, { 900, QFont::Black } };
    if (weight <= 0)
        return QFont::Normal;
    if (weight <= kSteps[0].gdi)
        return kSteps[0].qt;
    // Interpolates between neighbouring steps, so kSteps must stay ascending: 450 gets the value
    // halfway from Normal to Medium, in integer arithmetic. Weights above 900 match no step and
    // end as Black.
    for (size_t i = 1; i < sizeof(kSteps) / sizeof(kSteps[0]); ++i) {
        if (weight <= kSteps[i].gdi) {
            const auto &a = kSteps[i - 1];
            const auto &b = kSteps[i];
            return a.qt + (b.qt - a.qt) * (weight - a.gdi) / (b.gdi - a.gdi);
        }
    }
    return QFont::Black;
}

void setEmPixels(QFont &font, double pixels)
{
    // Points keep fractions of a pixel, which Qt's integer pixel size would drop. At 96 dots per
    // inch, 100 pixels are 75 points. Qt rejects sizes of 0 or less, hence the floor.
    font.setPointSizeF(qMax(0.1, pixels * 72.0 / Draw::kDpi));
}

} // namespace

CDrawGdiFont::CDrawGdiFont(const DrawLogFont &description)
    : m_description(description)
{
    QFont font(description.faceName);
    font.setWeight(qtWeight(description.weight));
    font.setItalic(description.italic);
    font.setUnderline(description.underline);
    font.setStrikeOut(description.strikeOut);
    font.setStyleStrategy(QFont::PreferAntialias);
    double em = 0;
    if (description.height < 0) {
        em = -description.height;
    } else {
        // A cell height: the em that makes ascent and descent fill it, read at a large size.
        const double cell = description.height > 0 ? description.height : 16.0;
        setEmPixels(font, 100.0);
        const QFontMetricsF large(font, CDrawText::Device());
        const double span = large.ascent() + large.descent();
        // If ascent and descent add up to 125 at an em of 100, a cell of 20 gives an em of 16.
        em = span > 0 ? cell * 100.0 / span : cell;
    }
    setEmPixels(font, em);
    // Stretch is a percentage of the width at the final em: average 8, wanted 12, gives 150.
    if (description.width > 0) {
        const QFontMetricsF plain(font, CDrawText::Device());
        const double average = plain.averageCharWidth();
        if (average > 0)
            font.setStretch(qBound(1, int(std::lround(100.0 * description.width / average)), 4000));
    }
    m_font = font;

    const QFontMetrics metrics(m_font, CDrawText::Device());
    m_metrics.ascent = metrics.ascent();
    m_metrics.descent = metrics.descent();
    m_metrics.height = m_metrics.ascent + m_metrics.descent;
    m_metrics.internalLeading = qMax(0, m_metrics.height - int(std::lround(em)));
    m_metrics.externalLeading = qMax(0, metrics.leading());
    m_metrics.aveCharWidth = metrics.averageCharWidth();
    m_metrics.maxCharWidth = metrics.maxWidth();
}

QSize CDrawGdiFont::GetTextExtent(const QString &text) const
{
    const QFontMetrics metrics(m_font, CDrawText::Device());
    // Empty text has width 0 but still the full height.
    return QSize(metrics.horizontalAdvance(text), m_metrics.height);
}

CDrawGdiFont *CDrawGdiFont::Default()
{
    static CDrawGdiFont font([] {
        DrawLogFont description;
        description.height = 16;
        description.weight = 400;
        description.faceName = QStringLiteral("Sans Serif");
        return description;
    }());
    return &font;
}
