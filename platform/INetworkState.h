#pragma once

#include "platform/KxPlatformGlobal.h"

// Whether the machine is online.
class KXPLATFORM_EXPORT INetworkState
{
public:
    virtual ~INetworkState();
    virtual bool isNetworkAlive() const = 0;
};
