#pragma once

#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>

class CIMOrgModel;
class CIMRoleModel;
class CIMRosterItem;
class CIMVCardModel;
class CTeamParam;

// What the directory's handlers and models read of the installation and the signed-in user.
// The model hub installs itself while it lives; without a host the values are empty, the
// models null and the language the default one. Read from the GUI thread and the pools.
class KXCORE2_EXPORT IDirectoryHost
{
public:
    virtual ~IDirectoryHost();

    static IDirectoryHost *current();
    static void install(IDirectoryHost *host);

    // The user service's base URL (".../imm-api").
    virtual QString directoryServerUrl() const = 0;
    virtual QString directoryAppKey() const = 0;
    // The access token of the web services; a secret: never logged.
    virtual QString directoryAccessToken() const = 0;
    // The signed-in user's home folder, ending with '/'.
    virtual QString directoryHomePath() const = 0;
    // The same path, without making the folder: for a caller that only compares it.
    virtual QString directoryHomeFolder() const = 0;
    // The installation's "Language": 0 and -1 keep the stored names.
    virtual int directoryLanguage() const = 0;
    virtual QString directoryResString(const QString &key) const = 0;
    virtual CIMRoleModel *directoryRoleModel() const = 0;
    virtual CIMOrgModel *directoryOrgModel() const = 0;
    virtual CIMVCardModel *directoryVCardModel() const = 0;
    virtual bool directoryOrgRoleChanged() const = 0;
    virtual void directorySetOrgRoleChanged(bool changed) = 0;
    // The local search's other sources: the roster's contacts, the teams and the discussions
    // whose names hold the key.
    virtual void directorySearchContacts(const QString &key, QList<CIMRosterItem> &out) const = 0;
    virtual void directorySearchGroups(
        const QString &key, QList<CTeamParam> &out, bool discussions) const = 0;
};

// The host's values, or the empty ones without a host.
namespace kxdir {
KXCORE2_EXPORT QString serverUrl();
KXCORE2_EXPORT QString appKey();
KXCORE2_EXPORT QString accessToken();
KXCORE2_EXPORT QString homePath();
KXCORE2_EXPORT int language();
// True when the language setting selects the English forms of the directory's texts.
KXCORE2_EXPORT bool englishNames();
KXCORE2_EXPORT QString resString(const QString &key);
KXCORE2_EXPORT CIMRoleModel *roleModel();
// A copy of the rules in force now (no rules without a host).
KXCORE2_EXPORT CIMRoleModel rolesInForce();
KXCORE2_EXPORT CIMOrgModel *orgModel();
KXCORE2_EXPORT CIMVCardModel *vcardModel();
KXCORE2_EXPORT void setOrgRoleChanged(bool changed);
} // namespace kxdir

class ImDbDatabase;
namespace kxdir {
// The signed-in user's org.db object, pointed at "org.db" in the home folder when nothing set
// its path yet. Never opens it.
KXCORE2_EXPORT ImDbDatabase *orgDatabase();
} // namespace kxdir
