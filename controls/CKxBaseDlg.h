#pragma once

#include "controls/KxControlsGlobal.h"

#include <QDialog>
#include <QPointF>
#include <QRect>

class QAnimationGroup;
class QParallelAnimationGroup;
class QPropertyAnimation;

// The entrance animations of a dialog.
enum VL_DLG_SHOW_ANIMATION {
    VL_DLG_SHOW_NONE = 0,
    // Fades in while growing upward from its bottom edge.
    VL_DLG_SHOW_FADE = 1,
    // Grows downward from its top edge.
    VL_DLG_SHOW_UNROLL = 2,
    // Its height grows from 0.
    VL_DLG_SHOW_GROW = 3,
};

// A dialog that owns its entrance animations.
class KXCONTROLS_EXPORT CKxBaseDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CKxBaseDlg(QWidget *parent = nullptr);
    ~CKxBaseDlg() override;

    // Runs the entrance of the given kind over 200 ms toward the show size (or the current size);
    // VL_DLG_SHOW_NONE and unknown kinds start nothing.
    void AnimationShow(VL_DLG_SHOW_ANIMATION kind);

    // One property animation each ("windowOpacity", "pos", "geometry", "size"). With a group the
    // animation joins it and the group owns it; without one it starts at once and is kept for the
    // next call.
    void FadeInOutAnimate(float from, float to, int milliseconds, QAnimationGroup *group);
    void MoveAnimate(QPointF from, QPointF to, int milliseconds, QAnimationGroup *group);
    void ResizeAndMoveAnimate(QRect from, QRect to, int milliseconds, QAnimationGroup *group);
    void ResizeAnimate(QSize from, QSize to, int milliseconds, QAnimationGroup *group);

protected:
    // The size to animate to when either is above 0.
    int m_nShowWidth = -1;
    int m_nShowHeight = -1;
    QPropertyAnimation *m_pOpacityAnimation = nullptr;
    QPropertyAnimation *m_pSizeAnimation = nullptr;
    QPropertyAnimation *m_pGeometryAnimation = nullptr;
    QPropertyAnimation *m_pPosAnimation = nullptr;
    QParallelAnimationGroup *m_pAnimationGroup = nullptr;
};
