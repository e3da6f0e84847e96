/*
 * Gives check boxes, radio buttons, combo boxes and labels their look in the constructor. Each
 * constructor hands pictures, sizes and text colour to setters of its library base class and ends
 * with SetStyleToControl, so a new setting belongs before that call. Sizes are worked out once, so
 * a later change of the UI factor does not reach a control already built.
 */
#include "foundation/CUIControls.h"

#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"

#include <QListView>

CUICheckBox::CUICheckBox(QWidget *parent, const QString &textColor, int fontSize)
    : CKxCheckBox(parent)
{
    const QString folder = QStringLiteral(":/Checkbox");
    SetCheckBoxBGImage(VL_CHECKBOX_UNCHECKED,
        KxClient::skinPath(folder, QStringLiteral("/checkbox/uncheck.png")), 0);
    SetCheckBoxBGImage(
        VL_CHECKBOX_CHECKED, KxClient::skinPath(folder, QStringLiteral("/checkbox/check.png")), 0);
    // Both disabled states share one picture, so a disabled box does not show whether it is
    // checked.
    const QString disabled = KxClient::skinPath(folder, QStringLiteral("/checkbox/disabled.png"));
    SetCheckBoxBGImage(VL_CHECKBOX_CHECKED_DISABLED, disabled, 0);
    SetCheckBoxBGImage(VL_CHECKBOX_UNCHECKED_DISABLED, disabled, 0);
    // Truncated to whole pixels: 13 at a factor of 1.5 is 19.5 and becomes 19.
    const int side = KxClient::scaled(13);
    SetCheckBoxIndicatorSize(QSize(side, side));
    SetTextColorAndSize(VL_CHECKBOX_UNCHECKED, textColor, fontSize);
    SetStyleToControl();
}

CUICheckBox::~CUICheckBox() = default;

CUIRadioButton::CUIRadioButton(QWidget *parent, const QString &textColor, int fontSize)
    : CKxRadioButton(parent)
{
    // Resource paths are case-sensitive: both parts are capitalised here, while the check box uses
    // "/checkbox/" in its second part.
    const QString folder = QStringLiteral(":/RadioButton");
    SetRadioButtonBGImage(VL_RADIOBUTTON_UNCHECKED,
        KxClient::skinPath(folder, QStringLiteral("/RadioButton/off.png")), 0);
    SetRadioButtonBGImage(VL_RADIOBUTTON_CHECKED,
        KxClient::skinPath(folder, QStringLiteral("/RadioButton/on.png")), 0);
    const int side = KxClient::scaled(13);
    SetRadioButtonIndicatorSize(QSize(side, side));
    SetTextColorAndSize(VL_RADIOBUTTON_UNCHECKED, textColor, fontSize);
    SetStyleToControl();
}

CUIRadioButton::~CUIRadioButton() = default;

CUIComboBox::CUIComboBox(QWidget *parent)
    : CKxComboBox(parent)
{
    // The list view is created as a child of the combo box, so Qt's ownership deletes it and the
    // destructor has nothing to do.
    setView(new QListView(this));
    setMaxVisibleItems(6);
    const QString folder = QStringLiteral(":/ComboBox");
    // The caller passes no font size, so it comes from the skin style. The first call of
    // skinStyle() creates that object, which also applies the application style sheet.
    const int fontSize = KxClient::skinStyle()->getFontSize();
    setBgImage(KxClient::skinPath(folder, QStringLiteral("/ComboBox/mainBg.png")),
        KxClient::skinPath(folder, QStringLiteral("/ComboBox/mainBg2.png")), fontSize);
    setArrowImage(KxClient::skinPath(folder, QStringLiteral("/ComboBox/downarrow.png")), QString(),
        KxClient::skinPath(folder, QStringLiteral("/ComboBox/uparrow.png")));
    setPopupBgImage(KxClient::skinPath(folder, QStringLiteral("/ComboBox/popup.png")), fontSize);
    SetStyleToControl();
}

CUIComboBox::~CUIComboBox() = default;

CUILabel::CUILabel(QWidget *parent, const QString &textColor, int fontSize, bool bold)
    : CKxLabel(parent)
{
    SetTextColorAndSize(textColor, fontSize, bold);
    SetStyleToControl();
}

CUILabel::~CUILabel() = default;
