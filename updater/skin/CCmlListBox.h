#pragma once

#include "updater/skin/CCmlRowElement.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinStrings.h"
#include "updater/skin/SkinValues.h"

#include <algorithm>

class CxSkinListBox;

// The row and scroll bar attributes a list box and a combo box's drop list share. Target
// offers the list box's operations under its own names through Ops. True when the name is one
// of them. May throw the control's exception.
template <class Ops> bool ApplyListRowAttribute(Ops ops, const QString &name, const QString &value)
{
    if (name == QLatin1String("Item.Height")) {
        ops.itemHeight(WideToInt(value));
    } else if (name == QLatin1String("Item.Image.Normal")) {
        ops.itemBackground(0, GetSkinFilePath(value));
    } else if (name == QLatin1String("Item.Image.Selected")) {
        ops.itemBackground(1, GetSkinFilePath(value));
    } else if (name == QLatin1String("Item.Background.Selected")) {
        // The same operation as the list's own background colour, with state 0.
        ops.colour(0, ParseColor(value));
    } else if (name == QLatin1String("Item.Text.Color.Normal")) {
        ops.textColour(0, ParseColor(value));
    } else if (name == QLatin1String("Item.Text.Color.Selected")) {
        ops.textColour(1, ParseColor(value));
    } else if (name == QLatin1String("Item.Text.FontName")) {
        ops.fontName(0, value);
        ops.fontName(1, value);
    } else if (name == QLatin1String("Item.Text.FontWeight")) {
        const int style = value == QLatin1String("Bold") ? 1 : 0;
        ops.fontWeight(0, style);
        ops.fontWeight(1, style);
    } else if (name == QLatin1String("Item.Text.FontHeight")) {
        const int size = std::min(std::max(int(WideToDouble(value)), 1), 100);
        ops.fontHeight(0, size);
        ops.fontHeight(1, size);
    } else if (name == QLatin1String("Scroll.Image.Background")) {
        ops.target->SetScrollBackgroundImage(GetSkinFilePath(value));
    } else if (name.startsWith(QLatin1String("Scroll.Image.Thumb."))) {
        const QString state = name.mid(19);
        const QString path = GetSkinFilePath(value);
        if (state == QLatin1String("Normal"))
            ops.target->SetScrollThumbImage(path, 0);
        else if (state == QLatin1String("MouseOver"))
            ops.target->SetScrollThumbImage(path, 1);
        else if (state == QLatin1String("Selected"))
            ops.target->SetScrollThumbImage(path, 2);
        else
            return false;
    } else if (name.startsWith(QLatin1String("ScrollButton."))) {
        const bool top = name.startsWith(QLatin1String("ScrollButton.Top.Image."));
        if (!top && !name.startsWith(QLatin1String("ScrollButton.Bottom.Image.")))
            return false;
        const QString state = name.mid(top ? 23 : 26);
        static const char *const states[] = { "Normal", "MouseOver", "Selected", "Disable" };
        for (int i = 0; i < 4; ++i) {
            if (state == QLatin1String(states[i])) {
                ops.target->SetScrollButtonImage(GetSkinFilePath(value), top, i);
                return true;
            }
        }
        return false;
    } else {
        return false;
    }
    return true;
}

// The markup's "ListBox": the common set, then the list's look. A picture that does not load
// is skipped and loading goes on; unknown names are taken.
class CCmlListBox : public CCmlObject
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    void CreateSkinControl() override;

private:
    CxSkinListBox *listBox() const;
};

// The markup's "ListBoxItem": one row of the parent list box, added when the element ends.
class CCmlListBoxItem : public CCmlRowElement
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    int Create() override;

private:
    QString m_name;
    QString m_content;
};
