#pragma once

#include "controls/CKxPushButton.h"

#include <QIcon>

// A push button with an icon and an extra style fragment per state, switched as the pointer
// enters, presses and leaves, and as the button is checked.
class KXCONTROLS_EXPORT CKxPushButtonEx : public CKxPushButton
{
    Q_OBJECT
public:
    explicit CKxPushButtonEx(QWidget *parent = nullptr);

    // Both return false for a state outside 0..4. A normal-state icon shows at once.
    virtual bool SetButtonIcon(VL_BTN_STATE state, const QIcon &icon);
    virtual bool SetOtherSheet(VL_BTN_STATE state, const QString &sheet);
    // Shows the look of the button's resting state (disabled, checked or normal).
    virtual bool ReloadButtonIcon();
    void setButtonChecked(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool hasIcon(VL_BTN_STATE state) const { return !m_icons[state].isNull(); }
    // The resting state to show, trying the hover state before the normal one when asked;
    // -1 when it has no icon.
    int restingState(bool hovered) const;
    void applyState(int state);

    QIcon m_icons[kStateCount];
    QString m_strOtherSheets[kStateCount];
};
