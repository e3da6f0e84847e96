#pragma once

#include "platform/draw/DrawTypes.h"

#include <QFont>
#include <QString>

// A font by family, size, style bits and the unit of the size (pixels, or points at 96 dots per
// inch). A family that is not installed falls back to a similar one, as Qt chooses.
class CDrawFont
{
public:
    CDrawFont(const QString &family, double size, int style = Draw::FontRegular,
        Draw::Unit unit = Draw::UnitPoint);

    QString GetFamily() const { return m_family; }
    double GetSize() const { return m_size; }
    int GetStyle() const { return m_style; }
    Draw::Unit GetUnit() const { return m_unit; }
    // The em size in pixels.
    double GetEmPixels() const;
    // The distance between two lines, in pixels.
    double GetHeight() const;

    // The font for drawing: anti-aliased or not.
    const QFont &QtFont(bool antiAlias = true) const { return antiAlias ? m_smooth : m_sharp; }

private:
    QString m_family;
    double m_size;
    int m_style;
    Draw::Unit m_unit;
    QFont m_smooth;
    QFont m_sharp;
};
