#pragma once

#include "controls/KxControlsGlobal.h"

#include <QPointF>
#include <QRect>
#include <QString>

class QAnimationGroup;
class QObject;
class QPropertyAnimation;
class QVariant;
class QWidget;

// Button states; each is also the index of its selector suffix (CKxControls::stateSuffix). Any
// number is a value of them: the setters refuse the states they do not know.
enum VL_BTN_STATE : int {
    VL_BTN_NORMAL = 0,
    VL_BTN_HOVER = 1,
    VL_BTN_PRESSED = 2,
    VL_BTN_DISABLED = 3,
    VL_BTN_CHECKED = 4,
};

enum VL_BTN_TEXT_ALIGN : int {
    VL_BTN_TEXT_LEFT = 0,
    VL_BTN_TEXT_RIGHT = 1,
    VL_BTN_TEXT_CENTER = 2,
};

// The style mix-in of the library's buttons: per state, fragments for image, background, border
// and text, joined into one style sheet by SetStyleToControl. The setters only store; each
// state-indexed one returns false and changes nothing for a state outside 0..4.
class KXCONTROLS_EXPORT CKxButton
{
public:
    static constexpr int kStateCount = 5;

    // selector: "QPushButton" or "QToolButton".
    explicit CKxButton(const QString &selector);
    // A copy takes the style, not the animations.
    CKxButton(const CKxButton &other);
    CKxButton &operator=(const CKxButton &other);
    virtual ~CKxButton();

    // Composes the style sheet from the fragments; the widget classes then apply it.
    virtual void SetStyleToControl();
    // "vlButtonAlpha" of target, which must have the slot AnimationValueChange(QVariant).
    virtual void FadeInOutAnimate(
        QObject *target, float from, float to, int milliseconds, QAnimationGroup *group);
    virtual void ResizeAnimate(
        QObject *target, QRect from, QRect to, int milliseconds, QAnimationGroup *group);
    virtual void MoveAnimate(
        QObject *target, QPointF from, QPointF to, int milliseconds, QAnimationGroup *group);

    bool SetButtonImage(VL_BTN_STATE state, const QString &image);
    bool SetButtonBGImage(VL_BTN_STATE state, const QString &image, int width);
    // widths: left(), top(), right() and bottom() are the four border widths.
    bool SetButtonBGBorderImage(VL_BTN_STATE state, const QString &image, QRect widths);
    bool SetButtonBGColor(VL_BTN_STATE state, const QString &color, int radius);
    // radii: x(), y(), width() and height() are the top-left, top-right, bottom-right and
    // bottom-left radii.
    bool SetButtonBGColorEx(VL_BTN_STATE state, const QString &color, QRect radii);
    // An empty sheet drops the state from the style unless it has a background image.
    bool SetButtonBGStyleSheet(VL_BTN_STATE state, const QString &sheet);
    bool SetButtonBorderColor(VL_BTN_STATE state, const QString &color, int width);
    bool SetTextColorAndSize(VL_BTN_STATE state, const QString &color, int size, bool bold);
    // Any other value keeps the alignment set before.
    void SetTextAlign(VL_BTN_TEXT_ALIGN align);
    void SetIconPadding(int padding);
    void SetIconPadding(const QString &padding);
    // Style text added to every state's block.
    bool SetAttatchSheet(const QString &sheet);

    // The sheet the last SetStyleToControl composed.
    const QString &composedStyleSheet() const { return m_strStyleSheet; }

protected:
    // For the widget classes: composes the sheet and sets it on the button.
    void applyStyleTo(QWidget *button);
    // Sets the button's "vlButtonAlpha"; repaintNow repaints it at once.
    static void setAlpha(QWidget *button, const QVariant &alpha, bool repaintNow);

    QString m_strImage[kStateCount];
    QString m_strBGImage[kStateCount];
    QString m_strBG[kStateCount];
    QString m_strBorder[kStateCount];
    QString m_strText[kStateCount];
    QString m_strAlign;
    QString m_strPadding;
    QString m_strAttach;
    QString m_strSelector;
    QString m_strStyleSheet;
    QPropertyAnimation *m_pOpacityAnimation = nullptr;
    QPropertyAnimation *m_pGeometryAnimation = nullptr;
    QPropertyAnimation *m_pPosAnimation = nullptr;

private:
    bool setFragment(QString (&fragments)[kStateCount], VL_BTN_STATE state, const QString &text);
};
