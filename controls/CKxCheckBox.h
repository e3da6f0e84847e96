#pragma once

#include "controls/CKxIndicatorStyle.h"
#include "controls/KxControlsGlobal.h"

#include <QCheckBox>

// Any number is a value of it: the setters refuse the states they do not know.
enum VL_CHECKBOX_STATE : int {
    VL_CHECKBOX_UNCHECKED = 0,
    VL_CHECKBOX_UNCHECKED_PRESSED = 1,
    VL_CHECKBOX_UNCHECKED_DISABLED = 2,
    VL_CHECKBOX_UNCHECKED_HOVER = 3,
    VL_CHECKBOX_CHECKED = 4,
    VL_CHECKBOX_CHECKED_PRESSED = 5,
    VL_CHECKBOX_CHECKED_DISABLED = 6,
    VL_CHECKBOX_CHECKED_HOVER = 7,
};

// A check box whose indicator images and text style are set per state.
class KXCONTROLS_EXPORT CKxCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit CKxCheckBox(QWidget *parent = nullptr);

    void SetCheckBoxBGColor(const QString &color);
    bool SetCheckBoxBGImage(VL_CHECKBOX_STATE state, const QString &image, int width);
    void SetCheckBoxIndicatorSize(QSize size);
    bool SetTextColorAndSize(VL_CHECKBOX_STATE state, const QString &color, int size);
    void SetStyleToControl();
    // The sheet SetStyleToControl applies.
    QString composedStyleSheet() const { return m_style.styleSheet(); }

private:
    CKxIndicatorStyle m_style;
};
