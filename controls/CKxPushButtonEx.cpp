/*
 * Changes a button's look by swapping in the icon and style fragment of a state. Pointer events
 * and check changes pick a state that has an icon, and applyState puts it on and rebuilds the
 * sheet. A state without an icon is passed over, even if it has a fragment.
 */
#include "controls/CKxPushButtonEx.h"

#include <QMouseEvent>

CKxPushButtonEx::CKxPushButtonEx(QWidget *parent)
    : CKxPushButton(parent)
{
}

bool CKxPushButtonEx::SetButtonIcon(VL_BTN_STATE state, const QIcon &icon)
{
    if (state < 0 || state >= kStateCount)
        return false;
    m_icons[state] = icon;
    // Only the icon is set here; the normal fragment waits for the next applyState.
    if (state == VL_BTN_NORMAL && !icon.isNull())
        setIcon(icon);
    return true;
}

bool CKxPushButtonEx::SetOtherSheet(VL_BTN_STATE state, const QString &sheet)
{
    if (state < 0 || state >= kStateCount)
        return false;
    m_strOtherSheets[state] = sheet;
    return true;
}

int CKxPushButtonEx::restingState(bool hovered) const
{
    // The order is the priority: a disabled, checked button under the pointer shows the disabled
    // look if that icon exists, else the checked one.
    if (!isEnabled() && hasIcon(VL_BTN_DISABLED))
        return VL_BTN_DISABLED;
    if (isCheckable() && isChecked() && hasIcon(VL_BTN_CHECKED))
        return VL_BTN_CHECKED;
    if (hovered && hasIcon(VL_BTN_HOVER))
        return VL_BTN_HOVER;
    if (hasIcon(VL_BTN_NORMAL))
        return VL_BTN_NORMAL;
    return -1;
}

void CKxPushButtonEx::applyState(int state)
{
    if (state < 0)
        return;
    setIcon(m_icons[state]);
    // Must be attached before SetStyleToControl composes the sheet. A state without a fragment
    // takes the normal one, so the previous state's does not linger.
    SetAttatchSheet(m_strOtherSheets[state].isEmpty() ? m_strOtherSheets[VL_BTN_NORMAL]
                                                      : m_strOtherSheets[state]);
    SetStyleToControl();
}

bool CKxPushButtonEx::ReloadButtonIcon()
{
    applyState(restingState(false));
    return true;
}

void CKxPushButtonEx::setButtonChecked(bool checked)
{
    // Tests the argument, as isChecked() still holds the old value here.
    if (isCheckable() && checked && hasIcon(VL_BTN_CHECKED))
        applyState(VL_BTN_CHECKED);
    else if (hasIcon(VL_BTN_NORMAL))
        applyState(VL_BTN_NORMAL);
    setChecked(checked);
}

void CKxPushButtonEx::mousePressEvent(QMouseEvent *event)
{
    CKxPushButton::mousePressEvent(event);
    if (isEnabled() && hasIcon(VL_BTN_PRESSED))
        applyState(VL_BTN_PRESSED);
}

void CKxPushButtonEx::mouseReleaseEvent(QMouseEvent *event)
{
    // Decided before the base handler, which may toggle the checked state.
    if (isEnabled()) {
        if (isCheckable() && isChecked() && hasIcon(VL_BTN_CHECKED))
            applyState(VL_BTN_CHECKED);
        else if (hasIcon(VL_BTN_HOVER))
            applyState(VL_BTN_HOVER);
        else if (hasIcon(VL_BTN_NORMAL))
            applyState(VL_BTN_NORMAL);
    }
    // clicked() is emitted inside this call, so a look set by a connected slot replaces the one
    // chosen above.
    CKxPushButton::mouseReleaseEvent(event);
}

void CKxPushButtonEx::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractButton::mouseMoveEvent(event);
}

void CKxPushButtonEx::enterEvent(QEvent *event)
{
    applyState(restingState(true));
    CKxPushButton::enterEvent(event);
}

void CKxPushButtonEx::leaveEvent(QEvent *event)
{
    ReloadButtonIcon();
    CKxPushButton::leaveEvent(event);
}
