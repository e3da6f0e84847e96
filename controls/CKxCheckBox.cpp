/*
 * Collects the per-state images, colours and text of the check box in m_style, a style builder
 * created with the check box's selectors, and turns them into one style sheet on demand. The
 * setters go no further than m_style, so SetStyleToControl has to run after them, and again after
 * later changes, before the widget looks different.
 */
#include "controls/CKxCheckBox.h"

namespace {

QStringList checkBoxSelectors()
{
    return {
        QStringLiteral("QCheckBox::indicator:unchecked"),
        QStringLiteral("QCheckBox::indicator:unchecked:pressed"),
        QStringLiteral("QCheckBox::indicator:unchecked:disabled"),
        QStringLiteral("QCheckBox::indicator:unchecked:hover"),
        QStringLiteral("QCheckBox::indicator:checked "),
        QStringLiteral("QCheckBox::indicator:checked:pressed"),
        QStringLiteral("QCheckBox::indicator:unchecked:disabled"),
        QStringLiteral("QCheckBox::indicator:checked:hover"),
    };
}

} // namespace

CKxCheckBox::CKxCheckBox(QWidget *parent)
    : QCheckBox(parent)
    , m_style(QStringLiteral("QCheckBox"), checkBoxSelectors())
{
}

void CKxCheckBox::SetCheckBoxBGColor(const QString &color)
{
    m_style.setBackground(color);
}

// Passes on the builder's answer, so the caller can tell a refused state.
bool CKxCheckBox::SetCheckBoxBGImage(VL_CHECKBOX_STATE state, const QString &image, int width)
{
    return m_style.setImage(state, image, width);
}

void CKxCheckBox::SetCheckBoxIndicatorSize(QSize size)
{
    m_style.setIndicatorSize(size);
}

bool CKxCheckBox::SetTextColorAndSize(VL_CHECKBOX_STATE state, const QString &color, int size)
{
    return m_style.setText(state, color, size);
}

void CKxCheckBox::SetStyleToControl()
{
    setStyleSheet(m_style.styleSheet());
}
