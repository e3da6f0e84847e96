/*
 * Plays a dialog's entrance by animating its own Qt properties. AnimationShow empties the shared
 * group, fills it with the animations of the chosen kind and starts them together; the four
 * helpers each drive one property and can also be called on their own.
 */
#include "controls/CKxBaseDlg.h"

#include "controls/KxAnimation.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace {
constexpr int kEntranceMs = 200;
}

CKxBaseDlg::CKxBaseDlg(QWidget *parent)
    : QDialog(parent, Qt::WindowFlags())
    , m_pAnimationGroup(new QParallelAnimationGroup)
{
}

CKxBaseDlg::~CKxBaseDlg()
{
    delete m_pOpacityAnimation;
    delete m_pSizeAnimation;
    delete m_pGeometryAnimation;
    delete m_pPosAnimation;
    delete m_pAnimationGroup;
}

void CKxBaseDlg::AnimationShow(VL_DLG_SHOW_ANIMATION kind)
{
    const QSize target
        = m_nShowWidth > 0 || m_nShowHeight > 0 ? QSize(m_nShowWidth, m_nShowHeight) : size();
    const QPoint position = pos();
    m_pAnimationGroup->stop();
    // clear() deletes the animations in the group, so an earlier entrance does not play along with
    // the new one.
    m_pAnimationGroup->clear();
    switch (kind) {
    case VL_DLG_SHOW_FADE:
        FadeInOutAnimate(0.0f, 1.0f, kEntranceMs, m_pAnimationGroup);
        // At (100, 100) with size 300 x 200 this starts at y 300 with height 0 and ends at y 100
        // with height 200, so the bottom edge stays at 300.
        ResizeAndMoveAnimate(QRect(position.x(), position.y() + target.height(), target.width(), 0),
            QRect(position, target), kEntranceMs, m_pAnimationGroup);
        break;
    case VL_DLG_SHOW_UNROLL:
        ResizeAndMoveAnimate(QRect(position.x(), position.y(), target.width(), 0),
            QRect(position, target), kEntranceMs, m_pAnimationGroup);
        break;
    case VL_DLG_SHOW_GROW:
        ResizeAnimate(QSize(target.width(), 0), target, kEntranceMs, m_pAnimationGroup);
        break;
    default:
        // An entrance already running has been stopped by now, even though no new one starts.
        return;
    }
    // The group is reused and deleted by the destructor, so it must not delete itself when it
    // finishes.
    m_pAnimationGroup->start(QAbstractAnimation::KeepWhenStopped);
}

void CKxBaseDlg::FadeInOutAnimate(float from, float to, int milliseconds, QAnimationGroup *group)
{
    KxControls::runAnimation(
        m_pOpacityAnimation, this, "windowOpacity", from, to, milliseconds, group);
}

void CKxBaseDlg::MoveAnimate(QPointF from, QPointF to, int milliseconds, QAnimationGroup *group)
{
    KxControls::runAnimation(m_pPosAnimation, this, "pos", from, to, milliseconds, group);
}

void CKxBaseDlg::ResizeAndMoveAnimate(
    QRect from, QRect to, int milliseconds, QAnimationGroup *group)
{
    KxControls::runAnimation(m_pGeometryAnimation, this, "geometry", from, to, milliseconds, group);
}

void CKxBaseDlg::ResizeAnimate(QSize from, QSize to, int milliseconds, QAnimationGroup *group)
{
    KxControls::runAnimation(m_pSizeAnimation, this, "size", from, to, milliseconds, group);
}
