#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QString>

// Which program opens web links.
class KXPLATFORM_EXPORT IDefaultBrowser
{
public:
    virtual ~IDefaultBrowser();
    // The program of the desktop's default web browser; empty when unknown.
    virtual QString defaultBrowser() const = 0;
    // The browser every installation of the system has (x-www-browser); empty when none.
    virtual QString systemBrowser() const = 0;
};
