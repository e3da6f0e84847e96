#pragma once

#include "platform/IAutoStart.h"
#include "platform/KxPlatformGlobal.h"

#include <QString>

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
