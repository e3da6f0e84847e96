/*
 * Sets up a property animation, new or reused, and either starts it or hands it to a group.
 */
#include "controls/KxAnimation.h"

#include <QAnimationGroup>
#include <QPropertyAnimation>

namespace KxControls {

void runAnimation(QPropertyAnimation *&held, QObject *target, const QByteArray &property,
    const QVariant &from, const QVariant &to, int milliseconds, QAnimationGroup *group,
    const std::function<void(QPropertyAnimation *)> &onCreate)
{
    if (!held) {
        held = new QPropertyAnimation(target, property);
        if (onCreate)
            onCreate(held);
    }
    QPropertyAnimation *animation = held;
    // Set on each call, so a reused animation takes nothing over from its last run; its target and
    // property stay those of its creation.
    animation->setDuration(milliseconds);
    animation->setStartValue(from);
    animation->setEndValue(to);
    if (group) {
        group->addAnimation(animation);
        held = nullptr;
    } else {
        animation->start(QAbstractAnimation::KeepWhenStopped);
    }
}

} // namespace KxControls
