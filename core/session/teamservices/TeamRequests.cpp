/*
 * Supplies the steps the team handlers share: filling in who asks and for which team, dispatching
 * the command, and unpacking its reply. fillAction depends on requestIdentity, which needs an
 * installed context with settings and an account; fillPage needs none of these. Text is converted
 * to UTF-8 on its way into a parameter.
 */
#include "session/teamservices/TeamRequests.h"

#include "runtime/CSystemSettings.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMTcpCommand.h"
#include "session/teamservices/ITeamServiceContext.h"
#include "session/teamservices/TeamServicesLog.h"
#include "store/CUserAccount.h"
#include "teams/TeamCommandParams.h"

namespace kxteam {

bool requestIdentity(std::string &userId, std::string &appKey)
{
    ITeamServiceContext *ctx = ITeamServiceContext::installed();
    CSystemSettings *settings = ctx ? ctx->teamSystemSettings() : nullptr;
    CUserAccount *account = ctx ? ctx->teamUserAccount() : nullptr;
    if (!settings || !account) {
        qCWarning(lcKxTeamServices, "team request: no installation or account; not sent");
        return false;
    }
    // Both outputs are written only after the checks, so a false return leaves the caller's
    // strings unchanged.
    userId = utf8(account->getUserId());
    appKey = utf8(settings->getAppKey());
    return true;
}

bool fillAction(CTeamActionParam &param, const QString &teamId, bool withAppKey)
{
    std::string userId, appKey;
    if (!requestIdentity(userId, appKey))
        return false;
    param.setTeamId(utf8(teamId));
    param.setFrom(userId);
    if (withAppKey)
        param.setFromApp(appKey);
    return true;
}

void fillPage(CTeamPagedParam &param, const QString &teamId, int page, int pageSize)
{
    param.setTeamId(utf8(teamId));
    CListPage listPage;
    // The caller counts pages from 1 and the request from 0: page 3 is stored as index 2.
    listPage.setPageIndex(page - 1);
    listPage.setPageSize(pageSize);
    param.setPage(listPage);
}

int sendTeamCommand(ICmdResultHandler *handler, int type, CIMCmdBaseParam *param)
{
    return CIMCommandHandler::GetInstance()->DoCommand(new CIMTcpCommand(handler, type, param));
}

bool tcpReply(CIMBaseCommand *command, Json::Value &result, bool &error)
{
    // The cast also gives null for a null command; result and error then keep the caller's values.
    auto *tcp = dynamic_cast<CIMTcpCommand *>(command);
    if (!tcp)
        return false;
    result = tcp->getResult();
    error = tcp->isError();
    return true;
}

std::string replyTeamId(const Json::Value &result)
{
    if (!result.isObject())
        return std::string();
    // On a const value a missing member reads as null, which fails the text test and gives an
    // empty string.
    const Json::Value &id = result["team_id"];
    return id.isString() ? id.asString() : std::string();
}

} // namespace kxteam
