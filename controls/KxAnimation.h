#pragma once

#include "controls/KxControlsGlobal.h"

#include <QByteArray>
#include <QVariant>

#include <functional>

class QAnimationGroup;
class QObject;
class QPropertyAnimation;

namespace KxControls {

// Runs one property animation of a control. The animation kept in `held` is created on first use
// (on `target`, no parent). With a group it is handed over (the group owns it and `held` is
// cleared, so the next call makes a new one); without one it starts and is kept when it stops,
// for the next call to reuse. onCreate sees a new animation before it runs.
KXCONTROLS_EXPORT void runAnimation(QPropertyAnimation *&held, QObject *target,
    const QByteArray &property, const QVariant &from, const QVariant &to, int milliseconds,
    QAnimationGroup *group, const std::function<void(QPropertyAnimation *)> &onCreate = {});

} // namespace KxControls
