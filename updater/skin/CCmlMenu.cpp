/*
 * Fills a menu and its rows from markup. CCmlMenu works on a menu that exists already and is
 * passed in through CreateOver, while CCmlMenuItem makes its own row, sets it up attribute by
 * attribute and hands it to the parent's menu in Create. From that point the row belongs to the
 * menu; m_added records this, and the destructor frees only a row that was not handed over.
 * Neither class passes attributes to the common set, so names such as Height are handled here for
 * the row.
 */
#include "updater/skin/CCmlMenu.h"

#include "updater/skin/CxSkinMenu.h"
#include "updater/skin/CxSkinMenuItem.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinStrings.h"
#include "updater/skin/SkinValues.h"

#include <algorithm>
#include <new>

// Returns null when memory runs out, so the caller has to check the result.
CCmlMenu *CCmlMenu::CreateOver(IxSkinObject *owner)
{
    return new (std::nothrow) CCmlMenu(owner);
}

void CCmlMenu::CreateSkinControl()
{
    // A menu is a window its owner makes and fills through LoadWindow; inside another file the
    // element has no menu to fill.
}

CxSkinMenu *CCmlMenu::menu() const
{
    return dynamic_cast<CxSkinMenu *>(m_skinObject);
}

int CCmlMenu::SetAttribute(const QString &name, const QString &value)
{
    CxSkinMenu *target = menu();
    if (!target || value.isEmpty())
        return 0;
    if (name == QLatin1String("Background")) {
        target->SetBackground(ParseColor(value));
    } else if (name == QLatin1String("Image.Background")) {
        target->SetBackgroundImage(GetSkinFilePath(value));
    } else if (name == QLatin1String("Margin.Background")) {
        const SkinRect r = ParseRect(value);
        target->SetBackgroundMargin(r.left, r.top, r.right, r.bottom);
    } else if (name == QLatin1String("Margin.Item")) {
        const SkinRect r = ParseRect(value);
        target->SetItemMargin(r.left, r.top, r.right, r.bottom);
    } else if (name == QLatin1String("MaxWidth")) {
        target->SetMaxWidth(WideToInt(value));
    } else if (name == QLatin1String("DynamicWidth")) {
        // Only the exact spelling "True" switches this on; "true" or "1" switches it off.
        target->SetDynamicWidth(value == QLatin1String("True"));
    } else if (name == QLatin1String("TrackingAlign")) {
        target->SetTrackingAlign(value == QLatin1String("TOP") ? 1 : 0);
    } else if (name == QLatin1String("TrackingOffset")) {
        const QPoint p = ParsePoint(value);
        target->SetTrackingOffset(p.x(), p.y());
    } else if (name == QLatin1String("Opacity")) {
        // The markup gives opacity from 0 to 1, the menu wants transparency in percent: 0.25
        // becomes 75. Clamping first keeps the result between 0 and 100.
        const double opacity = std::clamp(WideToDouble(value), 0.0, 1.0);
        target->SetTransparency(int(100 - 100 * opacity), false);
    }
    return 1;
}

void CCmlMenuItem::CreateSkinControl()
{
    // m_ownsControl is not set here, because m_added decides who frees the row.
    m_skinObject = new (std::nothrow) CxSkinMenuItem();
}

CCmlMenuItem::~CCmlMenuItem()
{
    // A row that never reached a menu has no other owner.
    if (!m_added)
        delete item();
    // The base destructor runs next and looks at m_skinObject. Clearing it keeps that code away
    // from a row that was just deleted or now belongs to the menu.
    m_skinObject = nullptr;
}

CxSkinMenuItem *CCmlMenuItem::item() const
{
    return dynamic_cast<CxSkinMenuItem *>(m_skinObject);
}

int CCmlMenuItem::Create()
{
    CxSkinMenuItem *row = item();
    // A second call must not add the same row twice, as the menu would then hold it in two places.
    if (!row || m_added)
        return 1;
    auto *owner = m_parent ? dynamic_cast<CxSkinMenu *>(m_parent->GetSkinObject()) : nullptr;
    // When the parent has no menu, the row stays with this object and still counts as done, so the
    // result is 1 either way.
    if (owner) {
        owner->AddItem(row);
        m_added = true;
    }
    return 1;
}

int CCmlMenuItem::SetAttribute(const QString &name, const QString &value)
{
    CxSkinMenuItem *row = item();
    if (!row || value.isEmpty())
        return 0;
    const auto yes = [&]() { return value == QLatin1String("True"); };
    if (name == QLatin1String("Name")) {
        row->SetName(value);
    } else if (name == QLatin1String("Flags")) {
        // The tests run in order and the first match decides: a value holding both "Separator" and
        // "Disabled" sets only 0x800. A value with none of the three words leaves the flags alone.
        if (value.contains(QLatin1String("Separator")))
            row->SetFlags(0x800);
        else if (value.contains(QLatin1String("Checked")))
            row->SetFlags(8);
        else if (value.contains(QLatin1String("Disabled")))
            row->SetFlags(2);
    } else if (name == QLatin1String("Content")) {
        row->SetContent(TranslateText(value));
    } else if (name == QLatin1String("Height")) {
        row->SetHeight(WideToInt(value));
    } else if (name == QLatin1String("TitleWidth")) {
        row->SetTitleWidth(WideToInt(value));
    } else if (name == QLatin1String("SkipTitleDrawing")) {
        row->SetSkipTitleDrawing(yes());
    } else if (name == QLatin1String("DrawTextContent")) {
        row->SetDrawTextContent(yes());
    } else if (name == QLatin1String("Effect")) {
        row->SetEffect(value == QLatin1String("Image")   ? 1
                : value == QLatin1String("ColorMasking") ? 2
                                                         : 3);
    } else if (name == QLatin1String("Image.Icon")) {
        row->SetIconImage(GetSkinFilePath(value));
    } else if (name == QLatin1String("Image.Check")) {
        row->SetCheckImage(GetSkinFilePath(value));
    } else if (name == QLatin1String("Image.SubMenu")) {
        row->SetSubMenuImage(GetSkinFilePath(value));
    } else if (name == QLatin1String("Image.Separator")) {
        row->SetSeparatorImage(GetSkinFilePath(value));
    } else {
        // What is left are names with a state in front. "Over.Text.FontName" gives state 1 and
        // rest "Text.FontName", so one chain of tests serves both states.
        int state = -1;
        QString rest;
        if (name.startsWith(QLatin1String("Normal."))) {
            state = 0;
            rest = name.mid(7);
        } else if (name.startsWith(QLatin1String("Over."))) {
            state = 1;
            rest = name.mid(5);
        }
        // A name without a known prefix is refused with 0, but an unknown rest after a valid
        // prefix is still taken with 1.
        if (state < 0)
            return 0;
        if (rest == QLatin1String("Background"))
            row->SetBackgroundColor(state, ParseColor(value));
        else if (rest == QLatin1String("Image.Background"))
            row->SetBackgroundImage(state, GetSkinFilePath(value));
        else if (rest == QLatin1String("Image.Content"))
            row->SetContentImage(state, GetSkinFilePath(value));
        else if (rest == QLatin1String("Text.Foreground"))
            row->SetTextColor(state, ParseColor(value));
        else if (rest == QLatin1String("Text.FontName"))
            row->SetFontName(state, value);
        else if (rest == QLatin1String("Text.FontWeight"))
            row->SetFontWeight(state, value == QLatin1String("Bold") ? 1 : 0);
        else if (rest == QLatin1String("Text.FontHeight")) {
            // The fraction is cut off before the limits apply: 12.7 gives 12, 0.5 gives 0 and so
            // 1, and 250 gives 100.
            const int size = int(WideToDouble(value));
            row->SetFontHeight(state, size <= 0 ? 1 : std::min(size, 100));
        } else if (rest == QLatin1String("LightColor"))
            row->SetLightColor(ParseColor(value));
    }
    return 1;
}
