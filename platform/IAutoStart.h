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

// An XDG autostart entry, "<config>/autostart/<name>.desktop".
class KXPLATFORM_EXPORT CAutoStart : public IAutoStart
{
public:
    // An empty folder follows $XDG_CONFIG_HOME (else ~/.config) at every call.
    explicit CAutoStart(const QString &configDir = QString());

    bool canWrite() const override;
    QString registeredProgram(const QString &name) const override;
    bool registerProgram(const QString &name, const QString &programPath) override;
    bool unregisterProgram(const QString &name) override;

    QString autostartDir() const;
    // Empty when name is not a plain file name (no separators, no leading dot).
    QString desktopFilePath(const QString &name) const;

private:
    QString m_configDir;
};
