#pragma once

#include "models/IMJidType.h"
#include "runtime/KxCore2Global.h"

#include <QString>

class CIMGroupModel;
class CIMGroupShareFileModel;
class CSystemSettings;
class CUserAccount;

// What the bulletin, shared-file, portrait and task-management handlers read of the
// installation and the models (the model hub while it lives). Without a context installed a
// request is not sent (0) and a reply changes no model.
class KXCORE2_EXPORT ITeamServiceContext
{
public:
    virtual ~ITeamServiceContext();

    virtual CSystemSettings *teamSystemSettings() const = 0;
    virtual CUserAccount *teamUserAccount() const = 0;
    virtual CIMGroupModel *teamGroupModel() const = 0;
    virtual CIMGroupShareFileModel *teamShareFileModel() const = 0;
    // Base of the user service ("…/imm-api").
    virtual QString teamUserServerURL() const = 0;
    // The card folder, where team portraits are cached; ends in '/'.
    virtual QString teamVCardPath() const = 0;
    virtual QString teamDisplayName(const QString &jid, JID_TYPE type) const = 0;
    // Base of the task-management service (scheme, host and port); empty when not set.
    virtual QString teamTaskmngServerURL() const = 0;
    // The signed-in user's single-sign-on token, valid for that many hours; empty when there
    // is none.
    virtual QString teamSsoToken(int hours) const = 0;

    static void install(ITeamServiceContext *context);
    // Leaves another context than the one given in place.
    static void uninstall(ITeamServiceContext *context);
    static ITeamServiceContext *installed();
};
