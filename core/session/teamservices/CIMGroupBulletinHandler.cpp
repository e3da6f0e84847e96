/*
 * Sends a team's bulletin requests and turns each reply into one event, with the team's
 * announcement brought up to date on the way. A request builds a heap parameter and gives it to
 * kxteam::sendTeamCommand with this object as the handler; the reply comes back to OnCmdComplete,
 * which branches on the command type. Nothing is remembered between the two, so the team to update
 * is read from the reply itself. Add, update and list replies all end in updateGroupBulletin,
 * which rewrites the team's record in the group model.
 */
#include "session/teamservices/CIMGroupBulletinHandler.h"

#include "models/people/CIMGroupModel.h"
#include "session/command/CIMBaseCommand.h"
#include "session/command/CIMCommandTypes.h"
#include "session/teamservices/ITeamServiceContext.h"
#include "session/teamservices/TeamRequests.h"
#include "session/teamservices/TeamServicesLog.h"
#include "teams/BulletinParams.h"
#include "teams/TeamEvents.h"
#include "teams/TeamReplyBodies.h"

using kxteam::text;
using kxteam::utf8;

CIMGroupBulletinHandler::CIMGroupBulletinHandler() = default;
CIMGroupBulletinHandler::~CIMGroupBulletinHandler() = default;

int CIMGroupBulletinHandler::sendBulletin(int type, const QString &teamId, int32_t bulletinId,
                                          const QString &subject, const QString &content,
                                          const QString &tag)
{
    // The update parameter is held through a pointer to the add parameter, its base, so one body
    // fills both kinds. Any type but the update command gets the plain add parameter.
    CBulletinAddParam *param = type == TCP_CMD_UPDATE_TEAM_BULLETIN ? new CBulletinUpdateParam()
                                                                      : new CBulletinAddParam();
    // Until sendTeamCommand takes it over, the parameter belongs to this method, so the early
    // return has to delete it.
    if (!kxteam::fillAction(*param, teamId, true)) {
        delete param;
        return 0;
    }
    CBulletinParam &bulletin = param->getBulletininfo();
    bulletin.setBulletinId(bulletinId);
    bulletin.setSubject(utf8(subject));
    bulletin.setContent(utf8(content));
    bulletin.setTag(utf8(tag));
    return kxteam::sendTeamCommand(this, type, param);
}

int CIMGroupBulletinHandler::addBulletin(const QString &teamId, const QString &subject,
                                         const QString &content, const QString &tag)
{
    // A new bulletin has no id to give, so 0 goes into the field; updateBulletin passes the real
    // one.
    return sendBulletin(TCP_CMD_ADD_TEAM_BULLETIN, teamId, 0, subject, content, tag);
}

int CIMGroupBulletinHandler::updateBulletin(const QString &teamId, int32_t bulletinId,
                                            const QString &subject, const QString &content,
                                            const QString &tag)
{
    return sendBulletin(TCP_CMD_UPDATE_TEAM_BULLETIN, teamId, bulletinId, subject, content, tag);
}

int CIMGroupBulletinHandler::deleteBulletin(const QString &teamId, int32_t bulletinId)
{
    auto *param = new CBulletinRemoveParam();
    if (!kxteam::fillAction(*param, teamId, true)) {
        delete param;
        return 0;
    }
    // The command takes a list of ids; this call puts exactly one in it.
    param->getBulletinIds().push_back(bulletinId);
    return kxteam::sendTeamCommand(this, TCP_CMD_REMOVE_TEAM_BULLETIN, param);
}

int CIMGroupBulletinHandler::getBulletinList(const QString &teamId, int32_t page,
                                             int32_t pageSize)
{
    auto *param = new CBulletinGetListParam();
    // fillPage stores the page zero-based: page 1 of size 1 goes out as index 0, size 1.
    kxteam::fillPage(*param, teamId, page, pageSize);
    return kxteam::sendTeamCommand(this, TCP_CMD_GET_TEAM_BULLETIN_LIST, param);
}

void CIMGroupBulletinHandler::OnCmdComplete(CIMBaseCommand *command)
{
    Json::Value result;
    bool error = false;
    // A null command, or one that is not a TCP command, ends here without an event.
    if (!command || !kxteam::tcpReply(command, result, error))
        return;
    // A published or changed bulletin is the team's newest: its announcement.
    const auto applyBulletin = [this, &result](CMessageBulletin &reply) {
        // Fills the caller's reply object, so that the add branch can also put it in its event,
        // and returns the team account in the form setGroupId takes.
        reply.getFromJson(result);
        const CBulletinParam bulletin = reply.getBulletin();
        updateGroupBulletin(text(bulletin.getTeamAccount()), bulletin.getContent());
        return bulletin.getTeamAccount();
    };
    switch (command->getCommandType()) {
    case TCP_CMD_ADD_TEAM_BULLETIN:
        // The lambda runs only for a reply without the error flag, so a refused bulletin leaves
        // the announcement alone. The event is posted after the lambda returns, when the model has
        // already been updated.
        kxteam::postReplyEvent<CIMGroupBulletinAddedEvent>(error, [&](auto &event) {
            CMessageBulletin reply;
            event.setGroupId(applyBulletin(reply));
            event.setBulletin(reply);
        });
        break;
    case TCP_CMD_UPDATE_TEAM_BULLETIN:
        // Unlike the added event, this one carries just the group id; the bulletin's text reaches
        // the model alone.
        kxteam::postReplyEvent<CIMGroupBulletinUpdatedEvent>(error, [&](auto &event) {
            CMessageBulletin reply;
            event.setGroupId(applyBulletin(reply));
        });
        break;
    case TCP_CMD_REMOVE_TEAM_BULLETIN:
        // The announcement stays until a later list or bulletin says otherwise.
        kxteam::postReplyEvent<CIMGroupBulletinRemovedEvent>(
            error, [&](auto &event) { kxteam::takeReplyTeamId(event, result); });
        break;
    case TCP_CMD_GET_TEAM_BULLETIN_LIST:
        kxteam::postReplyEvent<CIMGroupBulletinGetListEvent>(error, [&](auto &event) {
            CMessageBulletinList reply;
            reply.getFromJson(result);
            // The server lists the newest first; its order decides.
            const std::list<CBulletinParam> items = reply.getBulletinItems();
            event.setGroupId(reply.getTeamId());
            // Only the first item counts. For a list of "B", "A" the announcement becomes "B"; for
            // an empty list the empty string passed here is stored as "$$EMPTY$$".
            updateGroupBulletin(text(reply.getTeamId()),
                                items.empty() ? std::string() : items.front().getContent());
        });
        break;
    default:
        break;
    }
}

// Posts nothing: the outcomes this class reports come from OnCmdComplete, where a refusal shows as
// the reply's error flag.
void CIMGroupBulletinHandler::OnCmdError(int, const QString &, CIMBaseCommand *) {}

void CIMGroupBulletinHandler::HandleNotifyMessage(const CMessageParam &) {}

std::string CIMGroupBulletinHandler::announcementOf(const std::string &content)
{
    return content.empty() ? std::string("$$EMPTY$$") : content;
}

void CIMGroupBulletinHandler::updateGroupBulletin(const QString &teamId,
                                                  const std::string &content)
{
    ITeamServiceContext *ctx = ITeamServiceContext::installed();
    CIMGroupModel *groups = ctx ? ctx->teamGroupModel() : nullptr;
    CTeamParam team;
    // Without a context, a group model or a record of this team there is nothing to update, and
    // the reply's event is still posted.
    if (!groups || !groups->findGroupByID(teamId, team))
        return;
    // The record found is changed in this one field and written back whole, which keeps the team's
    // other values as they were.
    team.setAnnouncement(announcementOf(content));
    groups->updateGroup(teamId, team);
}
