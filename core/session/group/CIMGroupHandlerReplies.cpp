// The team handler's replies: what each answer of the server changes in the team model, which
// commands follow and which events the windows get.
#include "session/group/CIMGroupHandler.h"

#include "models/people/CIMGroupModel.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMTcpCommand.h"
#include "session/group/GroupLog.h"
#include "session/group/GroupRequests.h"
#include "session/group/IGroupHandlerContext.h"
#include "session/teamservices/TeamRequests.h"
#include "teams/CMessageTeamLists.h"
#include "teams/TeamCommandParams.h"
#include "teams/TeamEvents.h"

#include <string>
#include <unordered_set>

using kxgroup::post;
using kxgroup::postGroupAdded;
using kxteam::text;

namespace {

// Error code of event 1 for a team command the server refused or that timed out, as the
// team events carry it.
constexpr int TEAM_COMMAND_REFUSED = 200;

// The event carries the command's own id, while its type is whatever the caller passes and can
// differ from getCommandType(). The id is therefore the value that ties the event to its command.
void postCommandError(CIMBaseCommand *command, int reportedType)
{
    auto *event = new CIMCmdErrorEvent();
    event->setCommandId(int(command->getCommandId()));
    event->setErrorCode(TEAM_COMMAND_REFUSED);
    event->setCommandType(reportedType);
    post(event);
}

// Sent from two places: after a member reply went into the model, and for a team whose stored
// members the team list shows to be current. Receivers cannot tell the two apart.
void postMembersFetched(const std::string &teamId)
{
    auto *event = new CIMGroupDBGroupMemberFetchedEvent();
    event->setGroupId(teamId);
    post(event);
}

} // namespace

// Sorts a finished command to its handler by type. The static_cast to CIMTcpCommand here and in
// the handlers rests on that type, so a type added to the switch must belong to a CIMTcpCommand.
void CIMGroupHandler::OnCmdComplete(CIMBaseCommand *command)
{
    if (!command)
        return;
    switch (command->getCommandType()) {
    case TCP_CMD_CREATE_TEAM:
        onCreateReply(command);
        break;
    // Both share a handler, so the answer to an application also goes out as a
    // CIMGroupUpdateEvent.
    case TCP_CMD_UPDATE_TEAM:
    case TCP_CMD_APPLY_TEAM:
        onUpdateReply(command);
        break;
    case TCP_CMD_ACCEPT_TEAM_INVITE: {
        auto *tcp = static_cast<CIMTcpCommand *>(command);
        if (tcp->isError()) {
            postCommandError(command, TCP_CMD_ACCEPT_TEAM_INVITE);
            break;
        }
        // The team id is taken from the request's parameters, not from the answer. Parameters of
        // another type make the cast null, and then no team is fetched.
        if (auto *param = dynamic_cast<CAcceptTeamInviteParam *>(tcp->getParam()))
            getGroupInfo(text(param->getTeamId()));
        break;
    }
    case TCP_CMD_LEAVE_TEAM:
        if (static_cast<CIMTcpCommand *>(command)->isError())
            postCommandError(command, TCP_CMD_ACCEPT_TEAM_INVITE);
        break;
    case TCP_CMD_GET_TEAM:
        onGetTeamReply(command);
        break;
    case TCP_CMD_GET_TEAMS:
        onGetTeamsReply(command);
        break;
    case TCP_CMD_GET_TEAM_MEMBERS:
        onGetMembersReply(command);
        break;
    case TCP_CMD_SEARCH_TEAMS:
        onSearchReply(command);
        break;
    // The portrait upload (21) and download (22) are commands of CGroupPortraits, which takes
    // their answers itself.
    default:
        break;
    }
}

void CIMGroupHandler::onCreateReply(CIMBaseCommand *command)
{
    auto *tcp = static_cast<CIMTcpCommand *>(command);
    // 102 and the member request of a new team go before its 100.
    kxteam::postReplyEvent<CIMGroupCreateEvent>(tcp->isError(), [&](CIMGroupCreateEvent &event) {
        CCreateTeamParam reply;
        reply.getFromJson(tcp->getResult());
        CTeamParam team = reply.getTeaminfo();
        // An answer without a team id leaves the event unfilled; nothing is stored and no members
        // are requested.
        if (team.getTeamId().empty())
            return;
        event.setGroupId(team.getTeamId());
        event.setGroupName(team.getName());
        event.setIsDisscussion(team.isDisscussion());
        // The event has taken its id and name before this call; the model, the member request and
        // 102 use the team as it is afterwards.
        team.mergeAppkey();
        // Only the storing depends on a model: the member request and 102 go out without one too.
        if (CIMGroupModel *model = IGroupHandlerContext::model())
            model->addGroup(team);
        getGroupMembers(text(team.getTeamId()));
        postGroupAdded(team);
    });
}

void CIMGroupHandler::onUpdateReply(CIMBaseCommand *command)
{
    auto *tcp = static_cast<CIMTcpCommand *>(command);
    kxteam::postReplyEvent<CIMGroupUpdateEvent>(tcp->isError(), [&](CIMGroupUpdateEvent &event) {
        CTeamParam team;
        team.getFromJson(tcp->getResult());
        // Without a team id the event keeps its initial id and name. The model is not touched by
        // this reply.
        if (!team.getTeamId().empty()) {
            event.setGroupId(team.getTeamId());
            event.setGroupName(team.getName());
        }
    });
}

void CIMGroupHandler::onGetTeamReply(CIMBaseCommand *command)
{
    auto *tcp = static_cast<CIMTcpCommand *>(command);
    if (tcp->isError()) {
        postCommandError(command, TCP_CMD_ACCEPT_TEAM_INVITE);
        return;
    }
    CTeamParam team;
    team.getFromJson(tcp->getResult());
    team.mergeAppkey();
    CIMGroupModel *model = IGroupHandlerContext::model();
    // Without a model a fetched team is dropped, and no 102 is sent for it.
    if (!model)
        return;
    const QString id = text(team.getTeamId());
    CTeamParam stored;
    // Only the yes or no of the lookup counts here; stored is not read. The first answer for a
    // team adds it and posts 102, a second one for the same id only updates it.
    if (!model->findGroupByID(id, stored)) {
        model->addGroup(team);
        postGroupAdded(team);
    } else {
        model->updateGroup(id, team);
    }
}

void CIMGroupHandler::onGetTeamsReply(CIMBaseCommand *command)
{
    auto *tcp = static_cast<CIMTcpCommand *>(command);
    CIMGroupModel *model = IGroupHandlerContext::model();
    // Set before the error check, so a refused list counts as got as well.
    if (model)
        model->setGroupGot(true);
    if (tcp->isError()) {
        postCommandError(command, TCP_CMD_GET_TEAMS);
        return;
    }
    CMessageTeamList list;
    list.getFromJson(tcp->getResult());
    if (model) {
        // The answer is taken as the full list of teams. With A, B and C held and B and D
        // received, A and C are removed here, then B and D are added below. A successful answer
        // without teams empties the model.
        std::unordered_set<std::string> received;
        for (const CTeamParam &team : list.getTeams())
            received.insert(team.getTeamId());
        QStringList held;
        // The ids are collected into a list of their own first, so removeGroup() does not change
        // what the loop walks over.
        model->getAllTeamIDs(held);
        for (const QString &id : held) {
            if (received.find(id.toStdString()) == received.end())
                model->removeGroup(id);
        }
    }
    for (CTeamParam &team : list.getTeams()) {
        team.mergeAppkey();
        const QString id = text(team.getTeamId());
        bool current = false;
        if (model) {
            CTeamParam stored;
            // The lookup must come before addGroup(), or the comparison could meet the data just
            // received. A stored update time of 5 with 3 members and a received 5 is current; a
            // received 6, or a member count of 0, leads to a new member request. Without a model
            // no team is current, so members are requested for each.
            current = model->findGroupByID(id, stored)
                && stored.getMemberUpdateAt() == team.getMemberUpdateAt()
                && model->getGroupMemberCount(id) > 0;
            model->addGroup(team);
        }
        if (current)
            postMembersFetched(team.getTeamId());
        else
            getGroupMembers(id);
    }
    // Posted once after the loop, without waiting for the answers to the member requests made in
    // it.
    post(new CIMGroupDBGroupFetchedEvent());
}

void CIMGroupHandler::onGetMembersReply(CIMBaseCommand *command)
{
    auto *tcp = static_cast<CIMTcpCommand *>(command);
    // A refused member request ends silently: neither an error event nor a members event is
    // posted, and the model keeps the members it had.
    if (tcp->isError())
        return;
    CMessageTeamMembers reply;
    reply.getFromJson(tcp->getResult());
    QList<CTeamMemberParam> members;
    // Taken by value, since mergeAppkey() is called on the member before it is appended.
    for (CTeamMemberParam member : reply.getMembers()) {
        member.mergeAppkey();
        members.append(member);
    }
    // Refreshed before the event is posted, so that a receiver reading the model finds the new
    // members. The event goes out without a model as well.
    if (CIMGroupModel *model = IGroupHandlerContext::model())
        model->refreshGroupMembers(text(reply.getTeamId()), members);
    postMembersFetched(reply.getTeamId());
}

// The teams found travel in the event alone; none enters the model. A search without hits still
// posts the event, with an empty list.
void CIMGroupHandler::onSearchReply(CIMBaseCommand *command)
{
    auto *tcp = static_cast<CIMTcpCommand *>(command);
    if (tcp->isError()) {
        postCommandError(command, TCP_CMD_GET_TEAM_MEMBERS);
        return;
    }
    CMessageTeamSearchList reply;
    reply.getFromJson(tcp->getResult());
    std::list<CTeamParam> teams;
    for (CTeamParam team : reply.getTeams()) {
        team.mergeAppkey();
        teams.push_back(team);
    }
    auto *event = new CIMGroupSearchResultEvent();
    event->setTeams(teams);
    post(event);
}
