/*
 * Turns the attributes of a markup text box into setter calls on a skin text box control.
 * CreateSkinControl makes the control and leaves it in m_skinObject; SetAttribute then offers a
 * name to the common set and after that to the box's own names, so the control has to exist before
 * those can take effect. A result of 0 means that the name, or an empty value for it, was not
 * taken.
 */
#include "updater/skin/CCmlTextbox.h"

#include "updater/skin/CxSkinTextBox.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinStrings.h"
#include "updater/skin/SkinValues.h"

#include <new>

void CCmlTextbox::CreateSkinControl()
{
    if (auto *made = new (std::nothrow) CxSkinTextBox()) {
        m_skinObject = made;
        m_ownsControl = true;
    }
}

CxSkinTextBox *CCmlTextbox::textBox() const
{
    // Null when there is no control yet or it is of another type, which callers must check.
    return dynamic_cast<CxSkinTextBox *>(m_skinObject);
}

int CCmlTextbox::SetAttribute(const QString &name, const QString &value)
{
    if (const int taken = CCmlObject::SetAttribute(name, value))
        return taken;
    CxSkinTextBox *box = textBox();
    if (!box)
        return 0;
    const auto flag = [&](void (CxSkinTextBox::*set)(bool)) {
        // Only the exact words True and False change the box; any other value leaves it as it is
        // but still counts as taken.
        if (value == QLatin1String("True"))
            (box->*set)(true);
        else if (value == QLatin1String("False"))
            (box->*set)(false);
        return 1;
    };
    if (name == QLatin1String("BackgroundImage")) {
        // The two pictures are handled before the empty check below, because an empty value has a
        // meaning here: it sets an empty path.
        box->SetBackgroundImage(value.isEmpty() ? QString() : GetSkinFilePath(value));
        return 1;
    }
    if (name == QLatin1String("BackgroundImage.Disable")) {
        box->SetBackgroundImageDisable(value.isEmpty() ? QString() : GetSkinFilePath(value));
        return 1;
    }
    if (value.isEmpty())
        return 0;
    if (name == QLatin1String("ClearText"))
        return flag(&CxSkinTextBox::SetClearText);
    if (name == QLatin1String("Password"))
        return flag(&CxSkinTextBox::SetPassword);
    if (name == QLatin1String("IsNumberOnly"))
        return flag(&CxSkinTextBox::SetNumberOnly);
    if (name == QLatin1String("IsNatural"))
        return flag(&CxSkinTextBox::SetNatural);
    if (name == QLatin1String("IsReadOnly"))
        return flag(&CxSkinTextBox::SetReadOnly);
    if (name == QLatin1String("MaxLength")) {
        box->SetMaxLength(WideToInt(value));
        return 1;
    }
    if (name == QLatin1String("InputHintText")) {
        box->SetInputHintText(TranslateText(value));
        return 1;
    }
    if (name == QLatin1String("SelectedBackColor")) {
        box->SetSelectedBackColor(ParseColor(value));
        return 1;
    }
    if (name == QLatin1String("CaretColor")) {
        box->SetCaretColor(ParseColor(value));
        return 1;
    }
    if (name == QLatin1String("Margin")) {
        const SkinRect margin = ParseRect(value);
        box->SetMargin(margin.left, margin.top, margin.right, margin.bottom);
        return 1;
    }
    return 0;
}
