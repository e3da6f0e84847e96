// The team handler's replies: what each answer of the server changes in the team model, which
// commands follow and which events the windows get.
#include "session/group/CIMGroupHandler.h"

#include "models/people/CIMGroupModel.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMTcpCommand.h"
#include "session/group/GroupLog.h"
#include "session/group/IGroupHandlerContext.h"
#include "teams/CMessageTeamLists.h"
#include "teams/TeamCommandParams.h"
#include "teams/TeamEvents.h"

#include <string>
#include <unordered_set>

namespace {

// Error code of the team events for a command the server refused or that timed out.
constexpr int TEAM_COMMAND_REFUSED = 200;

void post(CIMEvent *event)
{
    CIMEventBus::GetInstance()->postEvent(event);
}

void postCommandError(CIMBaseCommand *command, int reportedType)
{
    auto *event = new CIMCmdErrorEvent();
    event->setCommandId(int(command->getCommandId()));
    event->setErrorCode(TEAM_COMMAND_REFUSED);
    event->setCommandType(reportedType);
    post(event);
}

void postGroupAdded(const CTeamParam &team)
{
    auto *event = new CIMGroupDBGroupAddedEvent();
    event->setGroupId(team.getTeamId());
    event->setIsDisscussion(team.isDisscussion());
    post(event);
}

void postMembersFetched(const std::string &teamId)
{
    auto *event = new CIMGroupDBGroupMemberFetchedEvent();
    event->setGroupId(teamId);
    post(event);
}

// A refused or timed-out command's event carries 200 and goes out at once; otherwise it
// carries 0 and waits for the reply's data.
bool postedAsRefused(CIMTcpCommand *command, CIMBaseEvent *event)
{
    event->setErrorCode(command->isError() ? TEAM_COMMAND_REFUSED : 0);
    if (command->isError())
        post(event);
    return command->isError();
}

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

} // namespace

void CIMGroupHandler::OnCmdComplete(CIMBaseCommand *command)
{
    if (!command)
        return;
    switch (command->getCommandType()) {
    case TCP_CMD_CREATE_TEAM:
        onCreateReply(command);
        break;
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
        if (auto *param = dynamic_cast<CAcceptTeamInviteParam *>(tcp->getParam()))
            getGroupInfo(qs(param->getTeamId()));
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
    auto *event = new CIMGroupCreateEvent();
    if (postedAsRefused(tcp, event))
        return;
    CCreateTeamParam reply;
    reply.getFromJson(tcp->getResult());
    CTeamParam team = reply.getTeaminfo();
    if (!team.getTeamId().empty()) {
        event->setGroupId(team.getTeamId());
        event->setGroupName(team.getName());
        event->setIsDisscussion(team.isDisscussion());
        team.mergeAppkey();
        if (CIMGroupModel *model = IGroupHandlerContext::model())
            model->addGroup(team);
        getGroupMembers(qs(team.getTeamId()));
        postGroupAdded(team);
    }
    post(event);
}

void CIMGroupHandler::onUpdateReply(CIMBaseCommand *command)
{
    auto *tcp = static_cast<CIMTcpCommand *>(command);
    auto *event = new CIMGroupUpdateEvent();
    if (postedAsRefused(tcp, event))
        return;
    CTeamParam team;
    team.getFromJson(tcp->getResult());
    if (!team.getTeamId().empty()) {
        event->setGroupId(team.getTeamId());
        event->setGroupName(team.getName());
    }
    post(event);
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
    if (!model)
        return;
    const QString id = qs(team.getTeamId());
    CTeamParam stored;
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
    if (model)
        model->setGroupGot(true);
    if (tcp->isError()) {
        postCommandError(command, TCP_CMD_GET_TEAMS);
        return;
    }
    CMessageTeamList list;
    list.getFromJson(tcp->getResult());
    if (model) {
        std::unordered_set<std::string> received;
        for (const CTeamParam &team : list.getTeams())
            received.insert(team.getTeamId());
        QStringList held;
        model->getAllTeamIDs(held);
        for (const QString &id : held) {
            if (received.find(id.toStdString()) == received.end())
                model->removeGroup(id);
        }
    }
    for (CTeamParam &team : list.getTeams()) {
        team.mergeAppkey();
        const QString id = qs(team.getTeamId());
        bool current = false;
        if (model) {
            CTeamParam stored;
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
    post(new CIMGroupDBGroupFetchedEvent());
}

void CIMGroupHandler::onGetMembersReply(CIMBaseCommand *command)
{
    auto *tcp = static_cast<CIMTcpCommand *>(command);
    if (tcp->isError())
        return;
    CMessageTeamMembers reply;
    reply.getFromJson(tcp->getResult());
    QList<CTeamMemberParam> members;
    for (CTeamMemberParam member : reply.getMembers()) {
        member.mergeAppkey();
        members.append(member);
    }
    if (CIMGroupModel *model = IGroupHandlerContext::model())
        model->refreshGroupMembers(qs(reply.getTeamId()), members);
    postMembersFetched(reply.getTeamId());
}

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
