#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QString>

class QLocale;

// Facts about the machine and its operating system that the client reports or decides on.
class KXPLATFORM_EXPORT IOsFacts
{
public:
    virtual ~IOsFacts();
    // The system version in the numbering the client's version checks use; a current system.
    virtual int majorVersion() const = 0;
    virtual int minorVersion() const = 0;
    virtual bool isNtFamily() const = 0;
    // The version text sent to the servers; an installation setting.
    virtual QString osVersionText() const = 0;
    virtual void setOsVersionText(const QString &text) = 0;
    // The system's name sent to the servers ("Windows"); an installation setting.
    virtual QString osName() const = 0;
    virtual void setOsName(const QString &name) = 0;
    // Firmware facts; empty when unknown.
    virtual QString boardVendor() const = 0;
    virtual QString boardName() const = 0;
    virtual QString systemVendor() const = 0;
    virtual QString productFamily() const = 0;
    // uname(2).
    virtual QString kernelName() const = 0;
    virtual QString kernelRelease() const = 0;
    // The system's default locale as the system numbers it: the primary language in the low 10
    // bits (Chinese 4, English 9, ...), the sub-language in the next 6 (for Chinese the
    // territory: CN 2, TW 1, HK 3, SG 4, MO 5). The desktop's locale unless overridden.
    virtual quint32 systemLocaleId() const;
    // The number of a locale; 0 for a language without one.
    static quint32 localeIdOf(const QLocale &locale);
};
