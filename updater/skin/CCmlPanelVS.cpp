/*
 * Turns markup attributes into calls on a virtual speaker panel. A name goes first to the common
 * set of CCmlObject; what that leaves is matched against the background pictures, then against the
 * pictures and tooltips of single parts, whose name is turned into an item index. The result is
 * nonzero only when the base or the panel's setter took the value.
 */
#include "updater/skin/CCmlPanelVS.h"

#include "updater/skin/CPanelVirtualSpeaker.h"
#include "updater/skin/SkinHooks.h"

#include <new>

namespace {

// The item index of a part name, or -1.
int partIndex(const QString &part)
{
    // The position in this table is the index handed to the panel's setters, so the order and the
    // loop's bound of 9 must change together with it: "Lb" gives 2, "Head" gives 8.
    static const char *const names[] = { "C", "L", "Lb", "Ls", "R", "Rb", "Rs", "Sw", "Head" };
    for (int i = 0; i < 9; ++i) {
        if (part == QLatin1String(names[i]))
            return i;
    }
    return -1;
}

} // namespace

void CCmlPanelVS::CreateSkinControl()
{
    if (auto *made = new (std::nothrow) CPanelVirtualSpeaker()) {
        m_skinObject = made;
        m_ownsControl = true;
    }
}

CPanelVirtualSpeaker *CCmlPanelVS::panel() const
{
    return dynamic_cast<CPanelVirtualSpeaker *>(m_skinObject);
}

int CCmlPanelVS::SetAttribute(const QString &name, const QString &value)
{
    if (const int taken = CCmlObject::SetAttribute(name, value))
        return taken;
    CPanelVirtualSpeaker *target = panel();
    if (!target || value.isEmpty())
        return 0;
    // Tested before the general "Image." branch, because "Bg" is no part name and would be refused
    // there.
    if (name == QLatin1String("Image.Bg"))
        return target->SetBarNormalSkin(GetSkinFilePath(value)) ? 1 : 0;
    if (name == QLatin1String("Image.Bg.Disable"))
        return target->SetBarDisableSkin(GetSkinFilePath(value)) ? 1 : 0;
    if (name.startsWith(QLatin1String("Image."))) {
        QString part = name.mid(6);
        const bool disabled = part.endsWith(QLatin1String(".Disable"));
        // "Image.Lb.Disable" is "Lb.Disable" by now; dropping the 8 characters of ".Disable"
        // leaves "Lb", index 2.
        if (disabled)
            part.chop(8);
        const int index = partIndex(part);
        if (index < 0)
            return 0;
        const QString path = GetSkinFilePath(value);
        return (disabled ? target->SetSpeakerDisableImage(index, path)
                         : target->SetSpeakerImage(index, path))
            ? 1
            : 0;
    }
    if (name.startsWith(QLatin1String("Tooltip."))) {
        const int index = partIndex(name.mid(8));
        if (index < 0)
            return 0;
        return target->SetSpeakerTooltip(index, TranslateText(value)) ? 1 : 0;
    }
    return 0;
}
