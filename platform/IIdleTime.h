#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QtGlobal>

// How long the user has not touched keyboard or mouse.
class KXPLATFORM_EXPORT IIdleTime
{
public:
    virtual ~IIdleTime();
    virtual qint64 idleMs() const = 0;
};
