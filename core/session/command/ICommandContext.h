#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

class CSystemSettings;
class CUserAccount;

// What the dispatcher and the connection handler read of the signed-in installation. The model
// hub installs itself while it lives; without one, there are no settings and no account.
class KXCORE2_EXPORT ICommandContext
{
public:
    virtual ~ICommandContext();
    virtual CSystemSettings *commandSystemSettings() const = 0;
    virtual CUserAccount *commandUserAccount() const = 0;
    virtual QString commandResString(const QString &key) const = 0;
};
