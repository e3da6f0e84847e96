#pragma once

#include "controls/CKxCheckBox.h"
#include "controls/CKxComboBox.h"
#include "controls/CKxLabel.h"
#include "controls/CKxRadioButton.h"

// The client's check boxes, radio buttons, combo boxes and labels, styled once when they are
// built (the push buttons, which follow the skin colour, are in CUIPushButton.h).

// Indicators of 13 x 13 (times the UI factor) from the client's check-box pictures.
class CUICheckBox : public CKxCheckBox
{
    Q_OBJECT
public:
    CUICheckBox(QWidget *parent, const QString &textColor, int fontSize);
    ~CUICheckBox() override;
};

class CUIRadioButton : public CKxRadioButton
{
    Q_OBJECT
public:
    CUIRadioButton(QWidget *parent, const QString &textColor, int fontSize);
    ~CUIRadioButton() override;
};

// A plain list view as its drop-down, at most six rows shown.
class CUIComboBox : public CKxComboBox
{
    Q_OBJECT
public:
    explicit CUIComboBox(QWidget *parent);
    ~CUIComboBox() override;
};

class CUILabel : public CKxLabel
{
    Q_OBJECT
public:
    CUILabel(QWidget *parent, const QString &textColor, int fontSize, bool bold);
    ~CUILabel() override;
};
