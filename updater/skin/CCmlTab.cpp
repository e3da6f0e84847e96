/*
 * Fills a CxSkinTab from markup in two parts. CCmlTab sends its attributes straight to the
 * control, while CCmlTabItem, which has no control, gathers its values in members and hands them
 * to the parent's tab in Create. An item therefore needs its parent and its attributes before
 * Create is called. Control exceptions raised by the tab's attributes are logged and do not reach
 * the caller.
 */
#include "updater/skin/CCmlTab.h"

#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinTab.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinStrings.h"
#include "updater/skin/SkinValues.h"

#include <new>

void CCmlTab::CreateSkinControl()
{
    if (auto *made = new (std::nothrow) CxSkinTab()) {
        m_skinObject = made;
        m_ownsControl = true;
    }
}

CxSkinTab *CCmlTab::tab() const
{
    return dynamic_cast<CxSkinTab *>(m_skinObject);
}

int CCmlTab::SetAttribute(const QString &name, const QString &value)
{
    // Tested before the common set is tried, so without a tab not even the common attributes are
    // taken.
    CxSkinTab *target = tab();
    if (!target)
        return 0;
    try {
        // Empty values are not filtered out after this call: an empty "TabType" calls
        // SetOverlapped with false, and an empty picture name still goes to GetSkinFilePath.
        if (const int taken = CCmlObject::SetAttribute(name, value))
            return taken;
        if (name == QLatin1String("TabType"))
            target->SetOverlapped(value == QLatin1String("overlapped"));
        else if (name == QLatin1String("Image.Background"))
            target->SetBkImage(GetSkinFilePath(value));
        else if (name == QLatin1String("Item.Image.Uncheck.Normal"))
            target->SetItemUncheckNormalSkin(GetSkinFilePath(value));
        else if (name == QLatin1String("Item.Image.Uncheck.MouseOver"))
            target->SetItemUncheckOverSkin(GetSkinFilePath(value));
        else if (name == QLatin1String("Item.Image.Check.Normal"))
            target->SetItemCheckNormalSkin(GetSkinFilePath(value));
        else if (name == QLatin1String("Item.Image.Check.MouseOver"))
            target->SetItemCheckOverSkin(GetSkinFilePath(value));
        else if (name == QLatin1String("Item.Foreground.Selected"))
            target->SetItemSelectedForeground(ParseColor(value));
        else if (name == QLatin1String("Item.Foreground.MouseOver"))
            target->SetItemOverForeground(ParseColor(value));
        else if (name == QLatin1String("Item.Foreground.MouseDown"))
            target->SetItemDownForeground(ParseColor(value));
        else if (name == QLatin1String("Item.TextPosition")) {
            // Other spellings, lower case included, leave the position unchanged.
            if (value == QLatin1String("IN"))
                target->SetItemTextPosition(1);
            else if (value == QLatin1String("LEFT"))
                target->SetItemTextPosition(2);
            else if (value == QLatin1String("RIGHT"))
                target->SetItemTextPosition(3);
        } else if (name == QLatin1String("TextOffsetX"))
            target->SetItemTextOffsetX(WideToInt(value));
        else if (name == QLatin1String("TextOffsetY"))
            target->SetItemTextOffsetY(WideToInt(value));
    } catch (const CxSkinControlsException &e) {
        qWarning("markup: %s", e.what());
    }
    // Also reached by names that match nothing and after a caught exception, so with a tab present
    // the result never tells the caller that an attribute was unknown.
    return 1;
}

// Only stores the values; the tab sees nothing until Create. The tooltip is translated here, while
// the text is kept as written. Unknown names are ignored but still answered with 1.
int CCmlTabItem::SetAttribute(const QString &name, const QString &value)
{
    if (name == QLatin1String("Name"))
        m_name = value;
    else if (name == QLatin1String("Text"))
        m_text = value;
    else if (name == QLatin1String("Tooltip"))
        m_tooltip = TranslateText(value);
    else if (name == QLatin1String("Left"))
        m_left = WideToInt(value);
    else if (name == QLatin1String("Top"))
        m_top = WideToInt(value);
    return 1;
}

int CCmlTabItem::Create()
{
    // When the parent's object is no tab, nothing is added and the values are dropped below all
    // the same.
    if (auto *tab = parentControl<CxSkinTab>())
        tab->AddItem(m_name, m_text, m_tooltip, m_left, m_top);
    // The values go back to their blank state, so a further Create does not add the same item
    // again with its old name and position.
    m_name.clear();
    m_text.clear();
    m_tooltip.clear();
    m_left = 0;
    m_top = 0;
    return 1;
}
