/*
 * Keeps an area as either an infinite flag or a painter path and combines it with rectangles,
 * paths and other regions. The public Combine overloads reduce their operand to a path and a flag
 * and meet in the private combine, which stores the result. While m_infinite is set, m_path is
 * empty and not consulted, so moving or transforming an infinite region changes nothing. A huge
 * rectangle replaces infinity only where a real shape is needed.
 */
#include "platform/draw/CDrawRegion.h"

#include "platform/draw/CDrawPath.h"

namespace {

// What "everywhere" is when an infinite region has to become a shape.
const QRectF kEverywhere(-4194304.0, -4194304.0, 8388608.0, 8388608.0);

QPainterPath everywhere()
{
    QPainterPath path;
    path.addRect(kEverywhere);
    return path;
}

QPainterPath filled(const QPainterPath &path)
{
    // Boolean operations read the outline by the winding rule; an even-odd path is first made
    // into the area it fills.
    if (path.fillRule() == Qt::WindingFill)
        return path;
    return path.simplified();
}

} // namespace

CDrawRegion::CDrawRegion() = default;

// A negative width or height is flipped first: x 10 with width -4 becomes x 6 with width 4.
CDrawRegion::CDrawRegion(const QRectF &rect)
    : m_infinite(false)
{
    m_path.addRect(rect.normalized());
}

// The copied path brings its fill rule along, which the point test and later combinations depend
// on.
CDrawRegion::CDrawRegion(const CDrawPath &path)
    : m_path(path.Path())
    , m_infinite(false)
{
}

void CDrawRegion::MakeInfinite()
{
    m_path = QPainterPath();
    m_infinite = true;
}

void CDrawRegion::MakeEmpty()
{
    m_path = QPainterPath();
    m_infinite = false;
}

Draw::Status CDrawRegion::Combine(const QRectF &rect, Draw::CombineMode mode)
{
    QPainterPath path;
    path.addRect(rect.normalized());
    return combine(path, false, mode);
}

Draw::Status CDrawRegion::Combine(const CDrawPath &path, Draw::CombineMode mode)
{
    return combine(path.Path(), false, mode);
}

Draw::Status CDrawRegion::Combine(const CDrawRegion &region, Draw::CombineMode mode)
{
    return combine(region.m_path, region.m_infinite, mode);
}

// mine and theirs are taken before m_path changes, so a region can be combined with itself. A mode
// outside the listed ones leaves the region as it was and returns InvalidParameter.
Draw::Status CDrawRegion::combine(
    const QPainterPath &other, bool otherInfinite, Draw::CombineMode mode)
{
    const QPainterPath mine = m_infinite ? everywhere() : filled(m_path);
    const QPainterPath theirs = otherInfinite ? everywhere() : filled(other);
    switch (mode) {
    case Draw::CombineReplace:
        m_path = otherInfinite ? QPainterPath() : other;
        m_infinite = otherInfinite;
        return Draw::Ok;
    case Draw::CombineIntersect:
        // Everything intersected with an operand is that operand, taken over as it is; an infinite
        // operand leaves a finite region unchanged.
        if (m_infinite) {
            m_path = otherInfinite ? QPainterPath() : other;
            m_infinite = otherInfinite;
        } else if (!otherInfinite) {
            m_path = mine.intersected(theirs);
        }
        return Draw::Ok;
    case Draw::CombineUnion:
        if (otherInfinite || m_infinite) {
            MakeInfinite();
        } else {
            m_path = mine.united(theirs);
        }
        return Draw::Ok;
    case Draw::CombineXor:
        // The union minus the overlap: spans 0..10 and 5..15 leave 0..5 and 10..15.
        m_path = mine.united(theirs).subtracted(mine.intersected(theirs));
        m_infinite = false;
        return Draw::Ok;
    case Draw::CombineExclude:
        // Excluding a shape from an infinite region leaves the huge rectangle with a hole, and the
        // region counts as finite from then on.
        m_path = mine.subtracted(theirs);
        m_infinite = false;
        return Draw::Ok;
    case Draw::CombineComplement:
        // The reverse of exclude: what the operand covers outside this region.
        m_path = theirs.subtracted(mine);
        m_infinite = false;
        return Draw::Ok;
    }
    return Draw::InvalidParameter;
}

void CDrawRegion::Translate(double dx, double dy)
{
    if (!m_infinite)
        m_path.translate(dx, dy);
}

void CDrawRegion::Transform(const QTransform &matrix)
{
    if (!m_infinite)
        m_path = matrix.map(m_path);
}

bool CDrawRegion::IsVisible(const QPointF &point) const
{
    return m_infinite || m_path.contains(point);
}

QRectF CDrawRegion::GetBounds() const
{
    return m_infinite ? kEverywhere : m_path.boundingRect();
}

QPainterPath CDrawRegion::Path() const
{
    return m_infinite ? everywhere() : m_path;
}
