/*
 * Applies the attributes of a window element to the skinned dialog the element was made over,
 * reached through m_skinObject; the common attribute set is not consulted. Values are parsed and
 * handed to the dialog at once, and Width and Height are also kept in the element's own fields.
 * The result is 1 for a known name and 0 for an unknown one.
 */
#include "updater/skin/CCmlWindow.h"

#include "updater/skin/CDynamicClass.h"
#include "updater/skin/CxSkinDialog.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinStrings.h"

#include <algorithm>
#include <new>

CCmlWindow *CreateCmlWindow(IxSkinObject *owner)
{
    return new (std::nothrow) CCmlWindow(owner);
}

CxSkinDialog *CCmlWindow::dialog() const
{
    return dynamic_cast<CxSkinDialog *>(m_skinObject);
}

int CCmlWindow::SetAttribute(const QString &name, const QString &value)
{
    CxSkinDialog *target = dialog();
    // Without a dialog or with an empty value nothing is applied, yet the answer is 1 for any
    // name, even an unknown one.
    if (!target || value.isEmpty())
        return 1;
    if (name == QLatin1String("Name")) {
        // The window's name doubles as a class name: when a handler is registered under it, one is
        // made and tied to the dialog from both sides. Otherwise the value only names the dialog.
        if (IHandler *handler = CreateHandler(value)) {
            target->SetHandler(handler);
            handler->SetRootCtrl(target);
        }
        target->SetName(value);
    } else if (name == QLatin1String("Title")) {
        target->SetTitle(TranslateText(value));
    } else if (name == QLatin1String("Background.Image")) {
        target->SetBackgroundImage(GetSkinFilePath(value));
    } else if (name == QLatin1String("Stretch")) {
        if (value == QLatin1String("None"))
            target->SetStretchMode(1);
        else if (value == QLatin1String("Uniform"))
            target->SetStretchMode(2);
        else if (value == QLatin1String("UniformToFill"))
            target->SetStretchMode(3);
    } else if (name == QLatin1String("AllowsTransparency")) {
        // Every skinned window is layered already.
    } else if (name == QLatin1String("Opacity")) {
        // Opacity is clamped to 0..1 and turned into a transparency in percent: 0.75 becomes 25,
        // and 1.7 counts as 1 and becomes 0.
        const double opacity = std::min(std::max(WideToDouble(value), 0.0), 1.0);
        target->SetTransparency(int(100 - 100 * opacity), false);
    } else if (name == QLatin1String("Topmost")) {
        target->SetWindowPos(value == QLatin1String("True") ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0,
            0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else if (name == QLatin1String("AutoHidden")) {
        target->SetAutoHidden(value == QLatin1String("True"));
    } else if (name == QLatin1String("Width")) {
        m_width = WideToInt(value);
        target->SetWindowWidth(m_width);
    } else if (name == QLatin1String("Height")) {
        m_height = WideToInt(value);
        target->SetWindowHeight(m_height);
    } else if (name == QLatin1String("CornerRadius")) {
        target->SetCornerRadius(WideToInt(value));
    } else if (name == QLatin1String("ImageCornerX")) {
        // The corner is set as a pair, so the other half is read back to keep it, whichever
        // attribute comes first.
        target->SetImageCorner(WideToInt(value), target->GetImageCornerY());
    } else if (name == QLatin1String("ImageCornerY")) {
        target->SetImageCorner(target->GetImageCornerX(), WideToInt(value));
    } else {
        return 0;
    }
    return 1;
}
