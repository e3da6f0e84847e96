#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QEvent>
#include <QtGlobal>

// How long the user has not touched keyboard or mouse.
class KXPLATFORM_EXPORT IIdleTime
{
public:
    virtual ~IIdleTime();
    virtual qint64 idleMs() const = 0;
    // The user touched keyboard or mouse in one of the program's windows now. A source that
    // sees the whole desktop's input has this already and ignores it.
    virtual void noteInput() { }

    // Whether an event of that type is the user's keyboard, mouse, touch or pen input.
    static bool isUserInput(QEvent::Type type);
};
