/*
 * Feeds markup attributes to four kinds of list control. The two item lists share one path: the
 * common set, then the table in applyItemList, then the control's own SetCtrlAttribute, so a name
 * reaches the last step only when the first two have passed it on. The plain list and the list
 * item use shorter forms of the same chain. CreateSkinControl has to come first, since
 * SetAttribute returns 0 while there is no control to set.
 */
#include "updater/skin/CCmlListCtrl2.h"

#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinGroupListCtrl.h"
#include "updater/skin/CxSkinListCtrl.h"
#include "updater/skin/CxSkinListCtrl2.h"
#include "updater/skin/CxSkinListCtrlItem.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinStrings.h"
#include "updater/skin/SkinValues.h"

#include <new>

namespace {

// The table the two item lists share; -1 for a name not in it.
template <class Control>
int applyItemList(Control *target, const QString &name, const QString &value)
{
    if (name == QLatin1String("Image.Background")) {
        target->SetBackgroundImage(GetSkinFilePath(value));
    } else if (name == QLatin1String("List.Background")) {
        target->SetListBackground(ParseColor(value));
    } else if (name == QLatin1String("List.Margin")) {
        target->SetListMargin(ParseRect(value));
    } else if (name == QLatin1String("Item.Width")) {
        target->SetItemWidth(WideToInt(value));
    } else if (name == QLatin1String("Item.Height")) {
        target->SetItemHeight(WideToInt(value));
    } else if (name == QLatin1String("Scroll.Image.Background")) {
        target->SetScrollBackgroundImage(GetSkinFilePath(value));
    } else if (name.startsWith(QLatin1String("Scroll.Image.Thumb."))) {
        // The prefix is 19 characters long, so "Scroll.Image.Thumb.MouseOver" leaves "MouseOver",
        // which becomes index 1.
        const QString state = name.mid(19);
        const int index = state == QLatin1String("Normal") ? 0
            : state == QLatin1String("MouseOver")          ? 1
            : state == QLatin1String("Selected")           ? 2
                                                           : -1;
        // -1 is not a final refusal: the caller then offers the full name to the control itself.
        if (index < 0)
            return -1;
        target->SetScrollThumbImage(GetSkinFilePath(value), index);
    } else if (name.startsWith(QLatin1String("ScrollButton.Top.Image."))
        || name.startsWith(QLatin1String("ScrollButton.Bottom.Image."))) {
        const bool top = name.startsWith(QLatin1String("ScrollButton.Top."));
        // The two prefixes are 23 and 26 characters long. "ScrollButton.Bottom.Image.Disable"
        // leaves "Disable", which the loop below finds at index 3, with top false.
        const QString state = name.mid(top ? 23 : 26);
        static const char *const states[] = { "Normal", "MouseOver", "Selected", "Disable" };
        for (int i = 0; i < 4; ++i) {
            if (state == QLatin1String(states[i])) {
                target->SetScrollButtonImage(GetSkinFilePath(value), top, i);
                return 1;
            }
        }
        return -1;
    } else {
        return -1;
    }
    return 1;
}

// Runs one attribute through the whole chain. The base class call comes in as the callable common,
// so the template needs only the control and knows nothing of the markup object.
template <class Control, class Common>
int setItemListAttribute(
    IxSkinObject *object, const QString &name, const QString &value, Common common)
{
    auto *target = dynamic_cast<Control *>(object);
    if (!target)
        return 0;
    try {
        if (const int taken = common())
            return taken;
        // An empty value counts as not taken here, while CCmlListCtrl answers 1 for it.
        if (value.isEmpty())
            return 0;
        const int taken = applyItemList(target, name, value);
        // applyItemList answers 1 or -1, so only names or states it does not know go on to the
        // control.
        if (taken >= 0)
            return taken;
        return target->SetCtrlAttribute(name, value);
    } catch (const CxSkinControlsException &e) {
        qWarning("markup: %s", e.what());
        // A throw from any of the three steps ends here, and the failed attribute is reported as
        // taken.
        return 1;
    }
}

} // namespace

void CCmlListCtrl2::CreateSkinControl()
{
    // When the allocation fails, both members keep their values, so ownership is claimed only for
    // a control that exists.
    if (auto *made = new (std::nothrow) CxSkinListCtrl2()) {
        m_skinObject = made;
        m_ownsControl = true;
    }
}

int CCmlListCtrl2::SetAttribute(const QString &name, const QString &value)
{
    // The lambda borrows name and value by reference; it is called before this method returns, so
    // both are still alive.
    return setItemListAttribute<CxSkinListCtrl2>(
        m_skinObject, name, value, [&] { return CCmlObject::SetAttribute(name, value); });
}

void CCmlGroupListCtrl::CreateSkinControl()
{
    if (auto *made = new (std::nothrow) CxSkinGroupListCtrl()) {
        m_skinObject = made;
        m_ownsControl = true;
    }
}

int CCmlGroupListCtrl::SetAttribute(const QString &name, const QString &value)
{
    return setItemListAttribute<CxSkinGroupListCtrl>(
        m_skinObject, name, value, [&] { return CCmlObject::SetAttribute(name, value); });
}

void CCmlListCtrlItem::CreateSkinControl()
{
    if (auto *made = new (std::nothrow) CxSkinListCtrlItem()) {
        m_skinObject = made;
        m_ownsControl = true;
    }
}

int CCmlListCtrlItem::SetAttribute(const QString &name, const QString &value)
{
    // Nothing is caught in this method, unlike in the three lists: a throw from a setter goes on
    // to the caller.
    if (const int taken = CCmlObject::SetAttribute(name, value))
        return taken;
    auto *target = dynamic_cast<CxSkinListCtrlItem *>(m_skinObject);
    if (!target || value.isEmpty())
        return 0;
    if (name == QLatin1String("Image.Normal"))
        target->SetNormalImage(GetSkinFilePath(value));
    else if (name == QLatin1String("Image.Over"))
        target->SetOverImage(GetSkinFilePath(value));
    else if (name == QLatin1String("Image.Selected"))
        target->SetSelectedImage(GetSkinFilePath(value));
    else
        return target->SetCtrlAttribute(name, value);
    return 1;
}

void CCmlListCtrl::CreateSkinControl()
{
    if (auto *made = new (std::nothrow) CxSkinListCtrl()) {
        m_skinObject = made;
        m_ownsControl = true;
    }
}

int CCmlListCtrl::SetAttribute(const QString &name, const QString &value)
{
    auto *target = dynamic_cast<CxSkinListCtrl *>(m_skinObject);
    if (!target)
        return 0;
    try {
        if (const int taken = CCmlObject::SetAttribute(name, value))
            return taken;
        // Empty values and unknown names both end in 1, so the result does not tell whether
        // anything was applied.
        if (value.isEmpty())
            return 1;
        if (name == QLatin1String("Image.Background"))
            target->SetListBackgroundImage(GetSkinFilePath(value));
        else if (name == QLatin1String("List.Background"))
            target->SetListBackgroundColor(ParseColor(value));
    } catch (const CxSkinControlsException &e) {
        qWarning("markup: %s", e.what());
    }
    return 1;
}
