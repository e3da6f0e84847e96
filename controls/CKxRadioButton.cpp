/*
 * Collects the radio button's look in m_style and puts it on the widget in one step. The setters
 * only store rules, so SetStyleToControl must run after them, and again after a later change.
 */
#include "controls/CKxRadioButton.h"

namespace {

// The position in the list is the state number, so the order must follow VL_RADIOBUTTON_STATE:
// entry 5 is the checked and pressed selector, for VL_RADIOBUTTON_CHECKED_PRESSED.
QStringList radioButtonSelectors()
{
    return {
        QStringLiteral("QRadioButton::indicator:unchecked"),
        QStringLiteral("QRadioButton::indicator:unchecked:pressed"),
        QStringLiteral("QRadioButton::indicator:unchecked "),
        QStringLiteral("QRadioButton::indicator:unchecked:hover"),
        QStringLiteral("QRadioButton::indicator:checked "),
        QStringLiteral("QRadioButton::indicator:checked:pressed"),
        QStringLiteral("QRadioButton::indicator:unchecked "),
        QStringLiteral("QRadioButton::indicator:checked:hover"),
    };
}

} // namespace

CKxRadioButton::CKxRadioButton(QWidget *parent)
    : QRadioButton(parent)
    , m_style(QStringLiteral("QRadioButton"), radioButtonSelectors())
{
}

void CKxRadioButton::SetRadioButtonBGColor(const QString &color)
{
    m_style.setBackground(color);
}

bool CKxRadioButton::SetRadioButtonBGImage(
    VL_RADIOBUTTON_STATE state, const QString &image, int width)
{
    return m_style.setImage(state, image, width);
}

void CKxRadioButton::SetRadioButtonIndicatorSize(QSize size)
{
    m_style.setIndicatorSize(size);
}

bool CKxRadioButton::SetTextColorAndSize(VL_RADIOBUTTON_STATE state, const QString &color, int size)
{
    return m_style.setText(state, color, size);
}

void CKxRadioButton::SetStyleToControl()
{
    setStyleSheet(m_style.styleSheet());
}
