#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QString>

// Starting a program with the user's desktop session (the system's "Run" value).
class KXPLATFORM_EXPORT IAutoStart
{
public:
    virtual ~IAutoStart();
    // Whether this user may register programs to start with the session.
    virtual bool canWrite() const = 0;
    // The program registered under name; empty when none is.
    virtual QString registeredProgram(const QString &name) const = 0;
    virtual bool registerProgram(const QString &name, const QString &programPath) = 0;
    // True when nothing is registered under name afterwards.
    virtual bool unregisterProgram(const QString &name) = 0;
};
