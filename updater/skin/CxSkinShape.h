#pragma once

#include "updater/skin/CxSkinCtrl.h"

#include <memory>
#include <vector>

// One colour of a gradient at a fraction of the shape's extent.
class CGradientStop
{
public:
    CGradientStop(double offset, Draw::Argb colour)
        : m_offset(offset)
        , m_colour(colour)
    {
    }
    double GetOffset() const { return m_offset; }
    Draw::Argb GetColor() const { return m_colour; }

private:
    double m_offset = 0.0;
    Draw::Argb m_colour = 0xFFFFFFFF;
};

class IxSkinShape
{
public:
    // 0 rectangle, 1 ellipse, 2 upward triangle.
    virtual void SetShapeType(int type) = 0;
    // 0 outline, 1 solid, 2 gradient.
    virtual void SetFillType(int fill) = 0;
    virtual void SetSolidColor(Draw::Argb argb) = 0;
    // Fractions of the size the control has at the time of the call.
    virtual void SetGradientStartPoint(double fx, double fy) = 0;
    virtual void SetGradientEndPoint(double fx, double fy) = 0;
    // Refused (false) unless the offset is above every stop's so far.
    virtual bool AddGradientStop(double offset, Draw::Argb argb) = 0;

protected:
    ~IxSkinShape() = default;
};

// A rectangle, ellipse or upward triangle over the control's area: outlined, filled in one
// colour, or filled with a linear gradient of several stops, band by band. UI thread.
class CxSkinShape : public CxSkinCtrl, public IxSkinShape
{
public:
    void SetShapeType(int type) override { m_shapeType = type; }
    void SetFillType(int fill) override { m_fill = fill; }
    void SetSolidColor(Draw::Argb argb) override { m_colour = argb; }
    void SetGradientStartPoint(double fx, double fy) override;
    void SetGradientEndPoint(double fx, double fy) override;
    bool AddGradientStop(double offset, Draw::Argb argb) override;

    QPoint GetGradientStartPoint() const { return m_start; }
    QPoint GetGradientEndPoint() const { return m_end; }
    int GetStopCount() const { return int(m_stops.size()); }

    void Draw(CDrawDC *dc, const SkinRect *clip) override;

private:
    QPoint pointAt(double fx, double fy);

    int m_shapeType = 0;
    int m_fill = 1;
    Draw::Argb m_colour = 0;
    QPoint m_start;
    QPoint m_end;
    std::vector<std::unique_ptr<CGradientStop>> m_stops;
};
