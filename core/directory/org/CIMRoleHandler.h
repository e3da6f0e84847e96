#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"

#include <QString>

// Fetches the signed-in user's access roles from the user service, keeps them in the hub's role
// model and in "orgrole", and answers with event 1100. One per process, kept by the registry.
class KXCORE2_EXPORT CIMRoleHandler : public ICmdResultHandler
{
public:
    enum { CMD_TYPE_ROLE = 1100 };

    CIMRoleHandler();
    ~CIMRoleHandler() override;

    // Returns the command's sequence number; userParam comes back in the event.
    int fetchUserOrgRole(const QString &uid, const QString &userParam);
    // The request URL; the access token is in it, so it is never logged unmasked.
    static QString requestUrl(const QString &uid, QString *query = nullptr);

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;
};
