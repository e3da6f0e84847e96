/*
 * Maps the markup's shape attributes to a CxSkinShape control that the element makes itself. The
 * common set is tried first, then the figure, fill and gradient names. A known name counts as
 * taken even when its value is malformed and nothing is set; only an unknown name, an empty value
 * or a lacking control gives 0.
 */
#include "updater/skin/CCmlShape.h"

#include "updater/skin/CxSkinShape.h"
#include "updater/skin/SkinStrings.h"
#include "updater/skin/SkinValues.h"

#include <new>

void CCmlShape::CreateSkinControl()
{
    if (auto *made = new (std::nothrow) CxSkinShape()) {
        m_skinObject = made;
        m_ownsControl = true;
    }
}

CxSkinShape *CCmlShape::shape() const
{
    return dynamic_cast<CxSkinShape *>(m_skinObject);
}

int CCmlShape::SetAttribute(const QString &name, const QString &value)
{
    if (const int taken = CCmlObject::SetAttribute(name, value))
        return taken;
    CxSkinShape *target = shape();
    if (!target || value.isEmpty())
        return 0;
    if (name == QLatin1String("Type")) {
        // A value other than the two names selects type 0, so a misspelt figure falls back to it
        // instead of keeping the earlier one.
        int type = 0;
        if (value == QLatin1String("Ellipse"))
            type = 1;
        else if (value == QLatin1String("Triangle"))
            type = 2;
        target->SetShapeType(type);
    } else if (name == QLatin1String("Fill")) {
        // Works the same way: what is neither "Solid" nor "Gradient" sets fill 0.
        int fill = 0;
        if (value == QLatin1String("Solid"))
            fill = 1;
        else if (value == QLatin1String("Gradient"))
            fill = 2;
        target->SetFillType(fill);
    } else if (name == QLatin1String("Solid.Color")) {
        target->SetSolidColor(ParseColor(value));
    } else if (name == QLatin1String("Gradient.StartPoint")
        || name == QLatin1String("Gradient.EndPoint")) {
        // "0.5,1" sets x to 0.5 and y to 1. With one piece or three, the point stays as it was.
        const std::vector<QString> pieces = Tokenize(value, QStringLiteral(","));
        if (pieces.size() == 2) {
            const double fx = WideToDouble(pieces[0]);
            const double fy = WideToDouble(pieces[1]);
            if (name.endsWith(QLatin1String("StartPoint")))
                target->SetGradientStartPoint(fx, fy);
            else
                target->SetGradientEndPoint(fx, fy);
        }
    } else if (name == QLatin1String("Gradient.Stops")) {
        // Stops are parted by semicolons, offset and color within a stop by a comma. A stop
        // without exactly two pieces is skipped and the others are still added.
        for (const QString &stop : Tokenize(value, QStringLiteral(";"))) {
            const std::vector<QString> pair = Tokenize(stop, QStringLiteral(","));
            if (pair.size() == 2)
                target->AddGradientStop(WideToDouble(pair[0]), ParseColor(pair[1]));
        }
    } else {
        return 0;
    }
    return 1;
}
