/*
 * Turns markup attributes into calls on a list box control and adds its rows. An attribute goes
 * first to the common set, then to the list's own names, then through ListBoxOps to the shared row
 * table. A row element only gathers its name and text while attributes arrive; the row itself is
 * added in Create, when both are known.
 */
#include "updater/skin/CCmlListBox.h"

#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinListBox.h"

#include <new>

namespace {

// Gives the shared row table the operation names it calls. The target is borrowed, and stays
// reachable because the table also calls the scroll bar setters on it directly.
struct ListBoxOps
{
    CxSkinListBox *target;
    void itemHeight(int value) { target->SetItemHeight(value); }
    void itemBackground(int state, const QString &path)
    {
        target->SetItemBackgroundImage(state, path);
    }
    void colour(int state, Draw::Argb argb) { target->SetColor(state, argb); }
    void textColour(int state, Draw::Argb argb) { target->SetTextColor(state, argb); }
    void fontName(int state, const QString &family) { target->SetFontName(state, family); }
    void fontWeight(int state, int style) { target->SetFontWeight(state, style); }
    void fontHeight(int state, int size) { target->SetFontHeight(state, size); }
};

} // namespace

void CCmlListBox::CreateSkinControl()
{
    if (auto *made = new (std::nothrow) CxSkinListBox(0)) {
        m_skinObject = made;
        m_ownsControl = true;
    }
}

CxSkinListBox *CCmlListBox::listBox() const
{
    return dynamic_cast<CxSkinListBox *>(m_skinObject);
}

int CCmlListBox::SetAttribute(const QString &name, const QString &value)
{
    CxSkinListBox *target = listBox();
    if (!target)
        return 0;
    try {
        if (const int taken = CCmlObject::SetAttribute(name, value))
            return taken;
        // The common set answers 0 for an empty value too, so such a value is stopped here before
        // a number, colour or path is read from it.
        if (value.isEmpty())
            return 1;
        if (name == QLatin1String("Image.Background")) {
            target->SetBackgroundImage(GetSkinFilePath(value));
        } else if (name == QLatin1String("List.Margin")) {
            const SkinRect m = ParseRect(value);
            target->SetListMargin(m.left, m.top, m.right, m.bottom);
        } else if (name == QLatin1String("List.Background")) {
            target->SetColor(0, ParseColor(value));
        } else if (name == QLatin1String("List.Image.BottomHeight")) {
            target->SetBottomHeight(WideToInt(value));
        } else {
            ApplyListRowAttribute(ListBoxOps { target }, name, value);
        }
    } catch (const CxSkinControlsException &e) {
        qWarning("markup: %s", e.what());
    }
    return 1;
}

int CCmlListBoxItem::SetAttribute(const QString &name, const QString &value)
{
    if (name == QLatin1String("Name"))
        m_name = value;
    else if (name == QLatin1String("Content"))
        m_content = TranslateText(value);
    return 1;
}

int CCmlListBoxItem::Create()
{
    if (auto *list = parentControl<CxSkinListBox>()) {
        const int row = list->AddString(m_content);
        // A row is named through the index AddString returned; -1 means there is no row to name.
        if (row != -1)
            list->SetItemName(row, m_name);
    }
    return 1;
}
