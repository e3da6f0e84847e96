#pragma once

#include "controls/CKxIndicatorStyle.h"
#include "controls/KxControlsGlobal.h"

#include <QRadioButton>

// Any number is a value of it: the setters refuse the states they do not know.
enum VL_RADIOBUTTON_STATE : int {
    VL_RADIOBUTTON_UNCHECKED = 0,
    VL_RADIOBUTTON_UNCHECKED_PRESSED = 1,
    VL_RADIOBUTTON_UNCHECKED_DISABLED = 2,
    VL_RADIOBUTTON_UNCHECKED_HOVER = 3,
    VL_RADIOBUTTON_CHECKED = 4,
    VL_RADIOBUTTON_CHECKED_PRESSED = 5,
    VL_RADIOBUTTON_CHECKED_DISABLED = 6,
    VL_RADIOBUTTON_CHECKED_HOVER = 7,
};

// A radio button whose indicator images and text style are set per state. The selector of the
// two disabled states carries no disabled state, so an image set for them styles the plain
// unchecked indicator too (and wins over state 0's, coming later in the sheet).
class KXCONTROLS_EXPORT CKxRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit CKxRadioButton(QWidget *parent = nullptr);

    void SetRadioButtonBGColor(const QString &color);
    bool SetRadioButtonBGImage(VL_RADIOBUTTON_STATE state, const QString &image, int width);
    void SetRadioButtonIndicatorSize(QSize size);
    bool SetTextColorAndSize(VL_RADIOBUTTON_STATE state, const QString &color, int size);
    void SetStyleToControl();
    // The sheet SetStyleToControl applies.
    QString composedStyleSheet() const { return m_style.styleSheet(); }

private:
    CKxIndicatorStyle m_style;
};
