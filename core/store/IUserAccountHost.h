#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

// What the account and its stores need of whoever owns them (the model hub): the folder layout,
// the names other models know and the caches other models keep per user.
class KXCORE2_EXPORT IUserAccountHost
{
public:
    virtual ~IUserAccountHost();
    // The folder of the user's own data, created when missing.
    virtual QString userHomePath(const QString &userId) const = 0;
    virtual QString displayNameOfUser(const QString &userId) const = 0;

    // The common name on the user's card (fromOrgDb: the directory's card when none is cached);
    // false when there is no card.
    virtual bool userCardName(const QString &jid, bool fromOrgDb, QString &name) const;
    // The name of a team or discussion group the user knows; false when it is not known.
    virtual bool groupName(const QString &groupId, QString &name) const;
    // The service number's name; its JID when it is not known.
    virtual QString serviceNumberName(int sid) const;
    // Points the directory's per-user databases (org.db, file.db) at the user's home folder.
    virtual void pointUserDatabases(const QString &homePath);
    // Writes the caches other models keep in the user's home folder.
    virtual void saveUserModelCaches();
};
