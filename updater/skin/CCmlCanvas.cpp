/*
 * Applies markup attributes to a panel, either one the element makes itself or an existing control
 * it is laid over. SetAttribute tries the panel's own names first and passes what is left to the
 * common set, the reverse of the button's order. Exceptions from either stage become a warning and
 * a result of 1, so a bad value does not stop the load.
 */
#include "updater/skin/CCmlCanvas.h"

#include "updater/skin/CDynamicClass.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinPanel.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinStrings.h"

#include <new>

CCmlCanvas::CCmlCanvas()
{
    // The panel is made right here, not in a CreateSkinControl of this class, and the element owns
    // it.
    if (auto *made = new (std::nothrow) CxSkinPanel()) {
        m_skinObject = made;
        m_ownsControl = true;
    }
}

// No panel is made on this path; the element works on the control it was given.
CCmlCanvas::CCmlCanvas(IxSkinObject *owner)
    : CCmlObject(owner)
{
}

CCmlCanvas *CCmlCanvas::CreateOver(IxSkinObject *owner)
{
    return new (std::nothrow) CCmlCanvas(owner);
}

CxSkinPanel *CCmlCanvas::panel() const
{
    // Null when the element lies over a control that is not a panel; SetAttribute then leaves
    // every name to the common set.
    return dynamic_cast<CxSkinPanel *>(m_skinObject);
}

int CCmlCanvas::SetAttribute(const QString &name, const QString &value)
{
    CxSkinPanel *target = panel();
    if (target && !value.isEmpty()) {
        try {
            if (name == QLatin1String("Name")) {
                // The name also selects the handler: if CreateHandler knows one for it, the panel
                // and the handler are linked both ways. The common set does not see the name in
                // this case.
                target->SetName(value);
                if (IHandler *handler = CreateHandler(value)) {
                    target->SetHandler(handler);
                    handler->SetRootCtrl(target);
                }
                return 1;
            }
            if (name == QLatin1String("Background.Image")) {
                CDrawImage *image = LoadSkinImage(GetSkinFilePath(value), true);
                // A picture that does not load without throwing gives 0 and leaves the present
                // background in place.
                if (!image)
                    return 0;
                target->SetBackgroundImage(image);
                return 1;
            }
            if (name == QLatin1String("Stretch")) {
                // An unknown word keeps the present mode but is still taken.
                if (value == QLatin1String("None"))
                    target->SetStretchMode(1);
                else if (value == QLatin1String("Uniform"))
                    target->SetStretchMode(2);
                else if (value == QLatin1String("UniformToFill"))
                    target->SetStretchMode(3);
                return 1;
            }
            if (name == QLatin1String("Scroll.cx") || name == QLatin1String("Scroll.cy")) {
                // The flag tells the axes apart: "Scroll.cy" passes true and "Scroll.cx" false.
                // The page size below works the same way.
                target->SetScrollRange(WideToInt(value), name.endsWith(QLatin1String("cy")));
                return 1;
            }
            if (name == QLatin1String("Page.cx") || name == QLatin1String("Page.cy")) {
                target->SetPageSize(WideToInt(value), name.endsWith(QLatin1String("cy")));
                return 1;
            }
            if (name == QLatin1String("Animate.Style")) {
                // Unlike Stretch, an unknown word here does change something: it sets style 0.
                int style = 0;
                if (value == QLatin1String("D3D"))
                    style = 2;
                else if (value == QLatin1String("2D"))
                    style = 1;
                target->SetAnimateStyle(style);
                return 1;
            }
        } catch (const CxSkinControlsException &e) {
            qWarning("markup: %s", e.what());
            return 1;
        }
    }
    // Reached for a name not handled above, for an empty value and when there is no panel. It
    // needs its own try because the common set can throw as well.
    try {
        return CCmlObject::SetAttribute(name, value);
    } catch (const CxSkinControlsException &e) {
        qWarning("markup: %s", e.what());
        return 1;
    }
}
