#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

// What the account needs of whoever owns it: the folder layout and the names other models know.
class KXCORE2_EXPORT IUserAccountHost
{
public:
    virtual ~IUserAccountHost();
    // The folder of the user's own data, created when missing.
    virtual QString userHomePath(const QString &userId) const = 0;
    virtual QString displayNameOfUser(const QString &userId) const = 0;
    // Writes the caches the owner's models keep for the signed-in user (the team list), as
    // saveDB does for the account's own stores.
    virtual void saveModelCaches() {}
};
