#pragma once

#include "models/IMJidType.h"
#include "runtime/KxCore2Global.h"

#include <QString>

class CIMFavoriteModel;
class CIMRosterModel;
class CIMUserPresenceModel;
class CSystemSettings;
class CUserAccount;

// What the user, roster and favourites handlers read of the installation and the models (the
// model hub while it lives). Without a context installed a request is not sent (0) and a result
// changes no model.
class KXCORE2_EXPORT IUserHandlerContext
{
public:
    virtual ~IUserHandlerContext();

    virtual CSystemSettings *userSystemSettings() const = 0;
    virtual CUserAccount *userAccount() const = 0;
    virtual CIMRosterModel *userRosterModel() const = 0;
    virtual CIMUserPresenceModel *userPresenceModel() const = 0;
    virtual CIMFavoriteModel *userFavoriteModel() const = 0;
    // Base of the user service ("…/imm-api").
    virtual QString userServerURL() const = 0;
    // The card folder, where head photos are cached; ends in '/'.
    virtual QString userVCardPath() const = 0;
    // Base of the login links ("https://…/mam-api"), a deployment value.
    virtual QString userLoginHrefServerURL() const = 0;
    virtual QString userResString(const QString &key) const = 0;
    virtual QString userDisplayName(const QString &jid, JID_TYPE type, bool ownIdIsMyDevice,
                                    bool fromOrgDb) const = 0;
    // The department number, department name and position on the user's card; false when no
    // card of the user is known.
    virtual bool userCardFacts(const QString &userId, QString &departmentNumber,
                               QString &departmentName, QString &position) const = 0;
    // A user's head photo is now the file at path.
    virtual void userHeadPhotoChanged(const QString &userId, const QString &path) = 0;

    static void install(IUserHandlerContext *context);
    // Leaves another context than the one given in place.
    static void uninstall(IUserHandlerContext *context);
    static IUserHandlerContext *installed();
};
