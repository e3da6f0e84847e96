/*
 * Fills a combo box and its rows from markup. The combo box element applies each attribute at
 * once, going from the common set to its own names and then to the row attributes it shares with
 * list boxes through ApplyListRowAttribute. A row element works the other way: it only stores its
 * attributes, and Create adds the finished row to the parent combo box. That parent must therefore
 * have its control before the row element ends.
 */
#include "updater/skin/CCmlComboBox.h"

#include "updater/skin/CCmlListBox.h"
#include "updater/skin/CxSkinComboBox.h"
#include "updater/skin/CxSkinControlsException.h"

#include <new>

namespace {

// Gives ApplyListRowAttribute the operations it calls by name and forwards them to the combo box's
// differently named setters. It is made anew for each attribute and does not own the target.
struct ComboBoxOps
{
    CxSkinComboBox *target;
    void itemHeight(int value) { target->SetItemHeight(value); }
    void itemBackground(int state, const QString &path)
    {
        target->SetItemBackgroundImage(state, path);
    }
    // State 0 is the same colour that "Droplist.Background" sets, so the later of the two
    // attributes wins.
    void colour(int state, Draw::Argb argb) { target->SetDropListColor(state, argb); }
    void textColour(int state, Draw::Argb argb) { target->SetItemTextColor(state, argb); }
    void fontName(int state, const QString &family) { target->SetItemFontName(state, family); }
    void fontWeight(int state, int style) { target->SetItemFontWeight(state, style); }
    void fontHeight(int state, int size) { target->SetItemFontHeight(state, size); }
};

} // namespace

void CCmlComboBox::CreateSkinControl()
{
    // When memory runs out nothing is recorded, and the element does not claim to own a control.
    if (auto *made = new (std::nothrow) CxSkinComboBox()) {
        m_skinObject = made;
        m_ownsControl = true;
    }
}

CxSkinComboBox *CCmlComboBox::comboBox() const
{
    return dynamic_cast<CxSkinComboBox *>(m_skinObject);
}

int CCmlComboBox::SetAttribute(const QString &name, const QString &value)
{
    CxSkinComboBox *target = comboBox();
    // Without a combo box even the common names are refused, since this test comes before the
    // common set.
    if (!target)
        return 0;
    try {
        if (const int taken = CCmlObject::SetAttribute(name, value))
            return taken;
        // An empty value changes nothing but counts as taken, where the button element answers 0.
        if (value.isEmpty())
            return 1;
        // Converted once for all the numeric names below; branches that take a path, a colour or a
        // word ignore it.
        const int number = WideToInt(value);
        // Only the exact word "dropdown" gives type 1; any other value gives 0.
        if (name == QLatin1String("ComboboxType"))
            target->SetComboType(value == QLatin1String("dropdown") ? 1 : 0);
        else if (name == QLatin1String("Image.Background"))
            target->SetBackgroundImage(GetSkinFilePath(value));
        else if (name == QLatin1String("Image.Background.MouseOver"))
            target->SetMouseOverBackgroundImage(GetSkinFilePath(value));
        else if (name == QLatin1String("Label.Left"))
            target->SetLabelLeft(number);
        else if (name == QLatin1String("Label.Top"))
            target->SetLabelTop(number);
        else if (name == QLatin1String("Label.Width"))
            target->SetLabelWidth(number);
        else if (name == QLatin1String("Label.Height"))
            target->SetLabelHeight(number);
        else if (name == QLatin1String("Textbox.Left"))
            target->SetTextBoxLeft(number);
        else if (name == QLatin1String("Textbox.Top"))
            target->SetTextBoxTop(number);
        else if (name == QLatin1String("Textbox.Width"))
            target->SetTextBoxWidth(number);
        else if (name == QLatin1String("Textbox.Height"))
            target->SetTextBoxHeight(number);
        else if (name == QLatin1String("Textbox.Image"))
            target->SetTextBoxImage(GetSkinFilePath(value));
        else if (name == QLatin1String("Dropbutton.Left"))
            target->SetDropButtonLeft(number);
        else if (name == QLatin1String("Dropbutton.Top"))
            target->SetDropButtonTop(number);
        else if (name == QLatin1String("Dropbutton.Width"))
            target->SetDropButtonWidth(number);
        else if (name == QLatin1String("Dropbutton.Height"))
            target->SetDropButtonHeight(number);
        else if (name == QLatin1String("Dropbutton.Image.Normal"))
            target->SetDropButtonImage(GetSkinFilePath(value));
        else if (name == QLatin1String("Dropbutton.Image.MouseOver"))
            target->SetDropButtonMouseOverImage(GetSkinFilePath(value));
        else if (name == QLatin1String("Dropbutton.Image.Selected"))
            target->SetDropButtonSelectedImage(GetSkinFilePath(value));
        else if (name == QLatin1String("Dropbutton.Image.Disable"))
            target->SetDropButtonDisableImage(GetSkinFilePath(value));
        else if (name == QLatin1String("Droplist.Margin")) {
            // One value holds all four margins and is read as a rectangle, whose sides are passed
            // on in the order left, top, right, bottom. Further down, "Droplist.DynamicWidth" is
            // on for any value except exactly "False", so "false" turns it on.
            const SkinRect m = ParseRect(value);
            target->SetDropListMargin(m.left, m.top, m.right, m.bottom);
        } else if (name == QLatin1String("Droplist.Width"))
            target->SetDropListWidth(number);
        else if (name == QLatin1String("Droplist.Height"))
            target->SetDropListHeight(number);
        else if (name == QLatin1String("Droplist.DynamicWidth"))
            target->SetDropListDynamicWidth(value != QLatin1String("False"));
        else if (name == QLatin1String("Droplist.Background"))
            target->SetDropListColor(0, ParseColor(value));
        else if (name == QLatin1String("Droplist.Image.Background"))
            target->SetDropListBackgroundImage(GetSkinFilePath(value));
        else if (name == QLatin1String("Droplist.Image.BottomHeight"))
            target->SetDropListBottomHeight(number);
        else if (name == QLatin1String("Droplist.OffsetX"))
            target->SetDropListOffsetX(number);
        else if (name == QLatin1String("Droplist.OffsetY"))
            target->SetDropListOffsetY(number);
        else
            ApplyListRowAttribute(ComboBoxOps { target }, name, value);
    } catch (const CxSkinControlsException &e) {
        // Only this attribute is lost; control goes on to the common result below, so the caller
        // sees it as taken.
        qWarning("markup: %s", e.what());
    }
    return 1;
}

int CCmlComboBoxItem::SetAttribute(const QString &name, const QString &value)
{
    // Values are only kept until Create, so the order of the attributes in the markup does not
    // matter. A repeated name overwrites the earlier value, and an unknown one is ignored but
    // still answered with 1.
    if (name == QLatin1String("Name"))
        m_name = value;
    else if (name == QLatin1String("Content"))
        m_content = TranslateText(value);
    else if (name == QLatin1String("ParentIndex"))
        m_parentIndex = WideToInt(value);
    else if (name == QLatin1String("Image"))
        m_image = GetSkinFilePath(value);
    else if (name == QLatin1String("Image.Selected"))
        m_selectedImage = GetSkinFilePath(value);
    return 1;
}

int CCmlComboBoxItem::Create()
{
    // Without a combo box as parent no row is added, but the stored values are still reset and the
    // result is still 1.
    if (auto *combo = parentControl<CxSkinComboBox>()) {
        const int row = combo->AddString(m_content);
        // -1 means that the row was not added, so there is no index the calls below could use.
        if (row != -1) {
            // 0 is a real index and is passed on; only a negative value, such as the default -1,
            // leaves the row without a parent.
            if (m_parentIndex >= 0)
                combo->SetItemParentIndex(row, m_parentIndex);
            combo->SetItemName(row, m_name);
            combo->SetItemIcon(row, m_image, m_selectedImage);
        }
    }
    // Another Create without new attributes would hand AddString an empty text rather than repeat
    // this row.
    m_content.clear();
    m_name.clear();
    m_parentIndex = -1;
    return 1;
}
