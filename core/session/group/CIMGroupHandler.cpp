/*
 * Builds the signed-in user's team requests: a request method fills one parameter record and hands
 * it to sendCommand, which names this handler as the one to get the result. The templates at the
 * top fill the parts that many records share, such as the acting user and the split account lists.
 * A record is made with new and belongs to the command once sent, so a method makes one only when
 * it is sure to send it. Methods that use the team model ask for it at each call and allow for
 * null. The constructor's check in the bus reads the model's team-list flag, which getMyGroupList
 * clears when it starts afresh.
 */
#include "session/group/CIMGroupHandler.h"

#include "models/CIMJid.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CIMEventBus.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMCommandTypes.h"
#include "session/group/GroupLog.h"
#include "session/group/GroupRequests.h"
#include "session/group/IGroupHandlerContext.h"
#include "session/teamservices/CGroupPortraits.h"
#include "session/teamservices/TeamRequests.h"
#include "teams/CUpdateTeamParam.h"
#include "teams/CUpdateTeamTaskmngParam.h"
#include "teams/TeamCommandParams.h"

#include <list>
#include <string>

using kxteam::utf8;

namespace {

// An account a caller passes: the id alone takes the installation's app key.
void splitAccount(const QString &account, std::string &id, std::string &key)
{
    // The installation's key is the starting value and is replaced only for an account that
    // contains '@'. With the plain account "u1" the result is the id "u1" and the installation's
    // key.
    QString userId = account;
    QString app = CIMCommandHandler::appKey();
    if (account.contains(QLatin1Char('@')))
        CIMJid::splitUserId(account, userId, app);
    id = utf8(userId);
    key = utf8(app);
}

// "id", "from" and "fApp" of the signed-in user.
template <class Param> Param *actionParam(const QString &teamId)
{
    // The caller gets a bare pointer and must pass it on to sendCommand, whose command then owns
    // it.
    auto *param = new Param();
    param->setTeamId(utf8(teamId));
    param->setFrom(utf8(CIMCommandHandler::signedInUserId()));
    param->setFromApp(utf8(CIMCommandHandler::appKey()));
    return param;
}

// "accounts" and "account_appkeys", split from the accounts a caller passes.
template <class Param> void setAccounts(Param &param, const QList<QString> &accounts)
{
    // The two lists run in parallel: the key at a position belongs to the id at the same position.
    // Both grow by one in each round, so they stay equally long: "u1" and "u2" give two ids and
    // the installation's key twice. Duplicates are kept, and an empty list gives two empty lists.
    std::list<std::string> ids;
    std::list<std::string> keys;
    for (const QString &account : accounts) {
        std::string id;
        std::string key;
        splitAccount(account, id, key);
        ids.push_back(id);
        keys.push_back(key);
    }
    param.setAccounts(ids);
    param.setAccountAppkeys(keys);
}

// The record of a request that acts on several accounts at once: the acting user from actionParam,
// the accounts from setAccounts.
template <class Param> Param *accountsParam(const QString &teamId, const QList<QString> &accounts)
{
    Param *param = actionParam<Param>(teamId);
    setAccounts(*param, accounts);
    return param;
}

// The record of a request aimed at one other account: the signed-in user stays "from", and the
// target, split like any other account, becomes "to".
template <class Param> Param *targetParam(const QString &teamId, const QString &target)
{
    Param *param = actionParam<Param>(teamId);
    std::string id;
    std::string key;
    splitAccount(target, id, key);
    param->setTo(id);
    param->setToApp(key);
    return param;
}

// The join mode's text; a value outside the enumeration leaves it empty.
std::string joinModeText(CTeamParam::GROUP_JOIN_MODE mode)
{
    // The cases are listed without a default because joinModeToString answers "needVerify" for a
    // value it does not know. Such a value has to get past the switch to be sent as an empty text
    // instead.
    switch (mode) {
    case CTeamParam::JOIN_NEED_VERIFY:
    case CTeamParam::JOIN_NO_VERIFY:
    case CTeamParam::JOIN_REJECT_ALL:
        return CIMGroupHandler::joinModeToString(mode);
    }
    return std::string();
}

// What a new team and a changed one both send; the owner is of the installation's app.
CTeamParam teamRecord(const QString &teamId, const QString &name, const QString &owner,
    const QString &intro, const QString &tag, CTeamParam::GROUP_JOIN_MODE joinMode, uint32_t level,
    bool membersMayInvite)
{
    CTeamParam team;
    team.setTeamId(utf8(teamId));
    team.setName(utf8(name));
    team.setOwner(utf8(owner));
    team.setOwnerApp(utf8(CIMCommandHandler::appKey()));
    team.setIntro(utf8(intro));
    team.setTag(utf8(tag));
    team.setJoinMode(joinModeText(joinMode));
    // The record holds a signed number, so only levels up to 2147483647 keep their value.
    team.setLevel(int32_t(level));
    team.setEnableMemberInvite(membersMayInvite);
    return team;
}

} // namespace

CIMGroupHandler::CIMGroupHandler()
{
    // The check reads the model only; it never creates the hub.
    CIMEventBus::GetInstance()->setGroupGotCheck([] {
        // Without a model there is no team list to wait for, so the check answers true and the
        // waiting events may go on. The model is looked up at each call and nothing is captured,
        // so the check holds no pointer that could outlive its object.
        CIMGroupModel *model = IGroupHandlerContext::model();
        return !model || model->isGroupGot();
    });
}

CIMGroupHandler::~CIMGroupHandler()
{
    // Asks only for a bus that already exists, so that destroying the handler at shutdown does not
    // create one. The empty function takes the check away.
    if (CIMEventBus *bus = CIMEventBus::instanceIfCreated())
        bus->setGroupGotCheck({});
}

// A failed command changes nothing in this handler; the override is needed because the base
// declares it pure virtual.
void CIMGroupHandler::OnCmdError(int, const QString &, CIMBaseCommand *)
{
}

void CIMGroupHandler::HandleEvent(CIMEvent *)
{
}

int CIMGroupHandler::sendCommand(int commandType, CIMCmdBaseParam *param)
{
    // Passing this ties the command to the handler's number, by which the result finds its way
    // back.
    return kxteam::sendTeamCommand(this, commandType, param);
}

int CIMGroupHandler::createGroup(const QString &teamId, const QString &name, const QString &intro,
    const QString &tag, CTeamParam::GROUP_JOIN_MODE joinMode, uint32_t level,
    QList<QString> members, bool isDiscussion, bool membersMayInvite)
{
    auto *param = new CCreateTeamParam();
    QString teamName = name;
    // An unnamed team gets a name the model makes from the members. Without a model the name stays
    // empty and the request is sent all the same.
    if (teamName.isEmpty()) {
        if (CIMGroupModel *model = IGroupHandlerContext::model())
            teamName = model->genGroupName(members);
    }
    CTeamParam team = teamRecord(
        teamId, teamName, CIMCommandHandler::signedInUserId(), intro, tag, joinMode, level, membersMayInvite);
    // These two words are also the ones searchGroup filters by.
    team.setType(isDiscussion ? "discussion" : "group");
    team.setHeadInfo(utf8(getRandomPortrait()));
    param->setTeamInfo(team);
    // The members go out as the caller passed them; the creator is not added to the list but is
    // named as the owner in the team record.
    setAccounts(*param, members);
    return sendCommand(TCP_CMD_CREATE_TEAM, param);
}

int CIMGroupHandler::updateGroup(const QString &teamId, const QString &name, const QString &owner,
    const QString &intro, const QString &tag, CTeamParam::GROUP_JOIN_MODE joinMode, uint32_t level,
    bool membersMayInvite)
{
    auto *param = new CUpdateTeamParam();
    // The team id travels inside the team record here, so actionParam, which sets it on the
    // request itself, is not used. Type and portrait are left unset; updateGroupHead sends a
    // portrait.
    param->setFrom(utf8(CIMCommandHandler::signedInUserId()));
    param->setFromApp(utf8(CIMCommandHandler::appKey()));
    param->setTeamInfo(
        teamRecord(teamId, name, owner, intro, tag, joinMode, level, membersMayInvite));
    return sendCommand(TCP_CMD_UPDATE_TEAM, param);
}

int CIMGroupHandler::applyAddGoup(const QString &teamId)
{
    return sendCommand(TCP_CMD_APPLY_TEAM, actionParam<CApplyTeamParam>(teamId));
}

int CIMGroupHandler::acceptAddGroup(const QString &teamId, const QString &applicant)
{
    return sendCommand(
        TCP_CMD_PASS_TEAM_APPLY, targetParam<CPassTeamApplyParam>(teamId, applicant));
}

int CIMGroupHandler::rejectAddGroup(const QString &teamId, const QString &applicant)
{
    return sendCommand(
        TCP_CMD_REJECT_TEAM_APPLY, targetParam<CRejectTeamApplyParam>(teamId, applicant));
}

int CIMGroupHandler::inviteGroupMembers(const QString &teamId, const QList<QString> &accounts)
{
    return sendCommand(
        TCP_CMD_ADD_TEAM_MEMBERS, accountsParam<CAddTeamMemberParam>(teamId, accounts));
}

int CIMGroupHandler::removeGroupMembers(const QString &teamId, const QList<QString> &accounts)
{
    return sendCommand(
        TCP_CMD_REMOVE_TEAM_MEMBERS, accountsParam<CRemoveTeamMemberParam>(teamId, accounts));
}

int CIMGroupHandler::acceptGroupInvite(const QString &teamId)
{
    auto *param = actionParam<CAcceptTeamInviteParam>(teamId);
    // Accepting names the signed-in user twice, as the one who acts and as the one who joins.
    param->setTo(utf8(CIMCommandHandler::signedInUserId()));
    param->setToApp(utf8(CIMCommandHandler::appKey()));
    return sendCommand(TCP_CMD_ACCEPT_TEAM_INVITE, param);
}

int CIMGroupHandler::rejectGroupInvite(const QString &teamId)
{
    // Shares its record type with rejectAddGroup but sets no "to"; the command type tells the two
    // requests apart.
    return sendCommand(TCP_CMD_REJECT_TEAM_INVITE, actionParam<CRejectTeamApplyParam>(teamId));
}

int CIMGroupHandler::leaveGroup(const QString &teamId)
{
    return sendCommand(TCP_CMD_LEAVE_TEAM, actionParam<CLeaveTeamParam>(teamId));
}

int CIMGroupHandler::getGroupInfo(const QString &teamId)
{
    auto *param = new CGetTeamInfoParam();
    param->setTeamId(utf8(teamId));
    param->setFrom(utf8(CIMCommandHandler::signedInUserId()));
    return sendCommand(TCP_CMD_GET_TEAM, param);
}

int CIMGroupHandler::getMyGroupList(bool fromCache)
{
    if (CIMGroupModel *model = IGroupHandlerContext::model()) {
        // The cache only fills the model until the answer comes: the request below is sent in both
        // cases. Without the cache the cleared flag makes the bus check answer false, so message
        // events wait again. All this happens before sending, so it cannot wipe out an answer.
        if (fromCache) {
            model->loadFromFile();
        } else {
            model->clearAllGroups();
            model->setGroupGot(false);
        }
    }
    auto *param = new CGetMyTeamListParam();
    param->setFrom(utf8(CIMCommandHandler::signedInUserId()));
    param->setAppKey(utf8(CIMCommandHandler::appKey()));
    return sendCommand(TCP_CMD_GET_TEAMS, param);
}

int CIMGroupHandler::getGroupMembers(const QString &teamId)
{
    return sendCommand(TCP_CMD_GET_TEAM_MEMBERS, actionParam<CGetTeamMembersParam>(teamId));
}

int CIMGroupHandler::dismissGroup(const QString &teamId)
{
    return sendCommand(TCP_CMD_DISMISS_TEAM, actionParam<CDismissTeamParam>(teamId));
}

int CIMGroupHandler::addGroupManager(const QString &teamId, const QList<QString> &accounts)
{
    return sendCommand(
        TCP_CMD_ADD_TEAM_MANAGERS, accountsParam<CAddTeamManagerParam>(teamId, accounts));
}

int CIMGroupHandler::removeGroupManager(const QString &teamId, const QList<QString> &accounts)
{
    // The record type is the one for removing members; only the command type says that the
    // accounts lose the manager role and not their place in the team.
    return sendCommand(
        TCP_CMD_REMOVE_TEAM_MANAGERS, accountsParam<CRemoveTeamMemberParam>(teamId, accounts));
}

int CIMGroupHandler::transferGroup(const QString &teamId, const QString &newOwner)
{
    // Both checks come before the record is made, so leaving early has nothing to free. The 0
    // tells the caller that no command was sent.
    CIMGroupModel *model = IGroupHandlerContext::model();
    CTeamParam team;
    if (!model || !model->findGroupByID(teamId, team)) {
        qCInfo(lcKxGroup) << "transfer of team" << teamId << "not sent: the team is not known";
        return 0;
    }
    // Only the owner may pass a team on: the request names the signed-in user as the owner,
    // never the stored owner on someone else's behalf.
    if (QString::fromStdString(team.getOwner()) != CIMCommandHandler::signedInUserId()) {
        qCInfo(lcKxGroup) << "transfer of team" << teamId
                          << "not sent: the signed-in user does not own it";
        return 0;
    }
    auto *param = targetParam<CTransferTeamParam>(teamId, newOwner);
    // Replaces what targetParam filled in. After the check above the id is the same, but the app
    // key is now the one stored with the team, which may differ from the installation's.
    param->setFrom(team.getOwner());
    param->setFromApp(team.getOwnerApp());
    return sendCommand(TCP_CMD_TRANSFER_MANAGERS, param);
}

int CIMGroupHandler::updateMemberInfo(const QString &teamId, const QString &nickName)
{
    auto *param = new CUpdateTeamMemberInfo();
    param->setTeamId(utf8(teamId));
    CTeamMemberParam member;
    member.setTeamId(utf8(teamId));
    member.setAccount(utf8(CIMCommandHandler::signedInUserId()));
    member.setAccountApp(utf8(CIMCommandHandler::appKey()));
    member.setNickName(utf8(nickName));
    param->setMemberInfo(member);
    return sendCommand(TCP_CMD_UPDATE_MEMBER_INFO, param);
}

int CIMGroupHandler::searchGroup(const QString &id, const QString &name, const QString &desc,
    const QString &owner, uint32_t memberCountFrom, uint32_t memberCountTo, uint32_t levelFrom,
    uint32_t levelTo, SEARCH_GROUP_TYPE type)
{
    Q_UNUSED(owner);
    auto *param = new CSearchTeamParam();
    param->setTeamId(utf8(id));
    param->setName(utf8(name));
    param->setDesc(utf8(desc));
    param->setMemberCountFrom(int32_t(memberCountFrom));
    param->setMemberCountTo(int32_t(memberCountTo));
    param->setLevelFrom(int32_t(levelFrom));
    param->setLevelTo(int32_t(levelTo));
    // The type may be any number, so the default is a real case: 1 searches teams, 2 discussions,
    // and a 3, for example, sends an empty type.
    switch (type) {
    case SEARCH_GROUP_TYPE_GROUP:
        param->setType("group");
        break;
    case SEARCH_GROUP_TYPE_DISCUSSION:
        param->setType("discussion");
        break;
    default:
        param->setType(std::string());
        break;
    }
    // Zero-based here: page 1 on the wire.
    param->setPageIndex(0);
    // One call brings at most the first hundred hits; no further page is asked for here.
    param->setPageSize(100);
    return sendCommand(TCP_CMD_SEARCH_TEAMS, param);
}

int CIMGroupHandler::updateGroupHead(const QString &teamId, const QString &headInfo)
{
    auto *param = actionParam<CUpdateTeamHeadParam>(teamId);
    param->setHeadInfo(utf8(headInfo));
    return sendCommand(TCP_CMD_UPDATE_TEAM_HEAD, param);
}

int CIMGroupHandler::updateGroupTaskmng(const QString &teamId, const QString &taskmngId)
{
    auto *param = actionParam<CUpdateTeamTaskmngParam>(teamId);
    param->setTaskmngId(utf8(taskmngId));
    return sendCommand(TCP_CMD_UPDATE_TEAM_TASKMNG, param);
}

int CIMGroupHandler::getAllGroupMembers()
{
    CIMGroupModel *model = IGroupHandlerContext::model();
    if (!model)
        return 0;
    // Sends one command for each listed team, so three teams make three requests. Their command
    // ids are dropped, and a caller cannot tell from the 0 whether anything was sent.
    QList<CTeamParam> teams;
    model->getGroupList(teams, false, false);
    for (const CTeamParam &team : teams)
        getGroupMembers(QString::fromStdString(team.getTeamId()));
    return 0;
}

CTeamParam::GROUP_JOIN_MODE CIMGroupHandler::joinModeFromString(const std::string &text)
{
    // The comparison is exact, so an empty, unknown or differently spelled text such as "noverify"
    // ends as JOIN_NEED_VERIFY. A text that is not understood therefore does not open a team to
    // everyone.
    if (text == "noVerify")
        return CTeamParam::JOIN_NO_VERIFY;
    if (text == "rejectAll")
        return CTeamParam::JOIN_REJECT_ALL;
    return CTeamParam::JOIN_NEED_VERIFY;
}

std::string CIMGroupHandler::joinModeToString(CTeamParam::GROUP_JOIN_MODE mode)
{
    // The three modes come back unchanged through joinModeFromString. A value outside the
    // enumeration becomes "needVerify", matching the fallback there.
    switch (mode) {
    case CTeamParam::JOIN_NO_VERIFY:
        return "noVerify";
    case CTeamParam::JOIN_REJECT_ALL:
        return "rejectAll";
    default:
        return "needVerify";
    }
}

QString CIMGroupHandler::getRandomPortrait()
{
    return CGroupPortraits::getRandomPortrait();
}
