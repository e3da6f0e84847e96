/*
 * Maps the markup's picture and text attributes to one CxSkinStatic2 control, which serves both
 * kinds of element. The control exists from construction on, so attributes can be set at once.
 * Exceptions of the skin controls are caught per attribute, which lets the rest of the markup go
 * on loading.
 */
#include "updater/skin/CCmlStatic.h"

#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinStatic2.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinStrings.h"
#include "updater/skin/SkinValues.h"

#include <new>

// The control is made here and not in CreateSkinControl, which stays the empty one of the base.
// When memory runs out the element remains without a control and SetAttribute gives 0.
CCmlStatic::CCmlStatic()
{
    if (auto *made = new (std::nothrow) CxSkinStatic2()) {
        m_skinObject = made;
        m_ownsControl = true;
    }
}

CxSkinStatic2 *CCmlStatic::label() const
{
    return dynamic_cast<CxSkinStatic2 *>(m_skinObject);
}

int CCmlStatic::SetAttribute(const QString &name, const QString &value)
{
    try {
        if (const int taken = CCmlObject::SetAttribute(name, value))
            return taken;
        CxSkinStatic2 *target = label();
        if (!target || value.isEmpty())
            return 0;
        // Only the exact text "True" switches a flag on; "true" or "1" switches it off.
        const bool on = value == QLatin1String("True");
        if (name == QLatin1String("Source")) {
            target->SetImage(GetSkinFilePath(value), false);
        } else if (name == QLatin1String("Stretch")) {
            // An unknown value leaves the mode as it was, yet the attribute counts as taken.
            if (value == QLatin1String("None"))
                target->SetStretchMode(1);
            else if (value == QLatin1String("Uniform"))
                target->SetStretchMode(2);
            else if (value == QLatin1String("UniformToFill"))
                target->SetStretchMode(3);
        } else if (name == QLatin1String("TextWrapping")) {
            // Both branches pass a complete flag value: "Wrap" passes 0, anything else 4096.
            target->SetFormatFlags(value == QLatin1String("Wrap") ? 0 : 4096);
        } else if (name == QLatin1String("BorderLine")) {
            target->SetBorderLine(value);
        } else if (name == QLatin1String("BorderLineColor")) {
            target->SetBorderLineColor(ParseColor(value));
        } else if (name == QLatin1String("TextLighting")) {
            target->SetTextGlowSize(WideToInt(value));
        } else if (name == QLatin1String("TextHtml")) {
            target->SetTextHtml(on);
        } else if (name == QLatin1String("AntiAliasDrawing")) {
            target->SetAntiAliasDrawing(on);
        } else if (name == QLatin1String("MouseMove")) {
            target->SetMouseMove(on);
        } else {
            return 0;
        }
        return 1;
    } catch (const CxSkinControlsException &e) {
        // The name was known and only its value failed, so it counts as taken. The try block
        // covers the common set as well.
        qWarning("markup: %s", e.what());
        return 1;
    }
}
