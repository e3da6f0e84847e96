// Teams: one command per team operation, what the team model holds, every team event.
#include "KxTestPeer.h"

#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"
#include "session/messages/CSetCacheParam.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"
#include "teams/TeamEvents.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <list>
#include <string>

namespace kxpeer {
namespace {

// Registers the team commands and turns team events into JSON. Most commands read their arguments
// from the JSON input, call the group handler and answer with the int it returns, wrapped by seq;
// what happened to the team is then seen in events. The commands inviteConfirm, teamModel and
// hasMessage work on local state instead: the settings cache, the team model and the message
// history. The small helpers before the registration function hold the shapes that repeat, namely
// one team id, a team with accounts, and an event with a code and a team.
CIMGroupHandler *teams()
{
    return CIMBussHandlers::GetInstance()->GetGroupHandler();
}

// Keeps the order and any duplicates of the list; an empty list gives an empty array, so the key
// that holds it is still present in the event.
QJsonArray texts(const std::list<std::string> &list)
{
    QJsonArray out;
    for (const std::string &s : list)
        out.append(qs(s));
    return out;
}

// Converts between two JSON libraries by way of text: the team fills a Json::Value, that is
// written as a string, and Qt parses the string again. The keys are therefore the ones toJson
// writes, and a change there shows up in both teamModel and searchTeams results. Text that doesn't
// parse to an object gives an empty object.
QJsonObject teamJson(const CTeamParam &team)
{
    Json::Value value;
    // The cast lets toJson be called on a const team, so callers can pass list elements by const
    // reference.
    const_cast<CTeamParam &>(team).toJson(value);
    Json::StreamWriterBuilder writer;
    // An empty indentation makes the writer put everything on one line, without the layout
    // whitespace that the parser would only skip.
    writer["indentation"] = "";
    return QJsonDocument::fromJson(QByteArray::fromStdString(Json::writeString(writer, value)))
        .object();
}

// A team command taking the team id alone.
void addTeamCommand(
    Registry &registry, const char *name, int (CIMGroupHandler::*op)(const QString &))
{
    // The member pointer is captured by value, since op is a parameter that is gone when the
    // command runs. The handler itself is looked up on each call, not at registration.
    registry.addCommand(
        name, [op](const QJsonObject &in) { return seq((teams()->*op)(str(in, "team"))); });
}

// The counterpart of addTeamCommand for operations on several people: the ids come from the
// "accounts" array, next to "team". The handler method must have exactly this signature to be
// passed as op.
void addAccountsCommand(Registry &registry, const char *name,
    int (CIMGroupHandler::*op)(const QString &, const QList<QString> &))
{
    registry.addCommand(name,
        [op](const QJsonObject &in) { return seq((teams()->*op)(str(in, "team"), idsOf(in.value(QStringLiteral("accounts"))))); });
}

// An event of a team with an outcome: "code" and "team".
template <class Event> void addGroupIdEvent(Registry &registry, int type)
{
    registry.addEvent<Event>(type, [](Event *typed) -> QJsonObject {
        return { { "code", typed->getErrorCode() }, { "team", qs(typed->getGroupId()) } };
    });
}

} // namespace

void addTeamCommands(Registry &registry)
{
    // {"name", "members": [...], "discussion", "joinMode", "intro", "tag", "level", "invite"}
    registry.addCommand("createTeam", [](const QJsonObject &in) {
        // This command also reads "team", which goes to createGroup as the first argument.
        const QList<QString> members = idsOf(in.value(QStringLiteral("members")));
        // A missing or non-integer joinMode or level is sent as 0, and a missing discussion or
        // invite as false. The level passes through a signed int before it becomes unsigned, so 3
        // stays 3 but -1 would arrive as 4294967295.
        return seq(teams()->createGroup(str(in, "team"), str(in, "name"), str(in, "intro"),
            str(in, "tag"),
            static_cast<CTeamParam::GROUP_JOIN_MODE>(in.value(QStringLiteral("joinMode")).toInt()),
            uint32_t(in.value(QStringLiteral("level")).toInt()), members,
            in.value(QStringLiteral("discussion")).toBool(),
            in.value(QStringLiteral("invite")).toBool()));
    });
    registry.addCommand("updateTeam", [](const QJsonObject &in) {
        // The whole set of fields goes out on each call. An absent joinMode or level can't be told
        // from 0, nor an absent invite from false, so a test that changes only the name should
        // repeat the other current values.
        return seq(teams()->updateGroup(str(in, "team"), str(in, "name"), str(in, "owner"),
            str(in, "intro"), str(in, "tag"),
            static_cast<CTeamParam::GROUP_JOIN_MODE>(in.value(QStringLiteral("joinMode")).toInt()),
            uint32_t(in.value(QStringLiteral("level")).toInt()),
            in.value(QStringLiteral("invite")).toBool()));
    });
    // The spelling applyAddGoup is the handler's own method name, so it can't be changed here
    // alone.
    addTeamCommand(registry, "applyTeam", &CIMGroupHandler::applyAddGoup);
    registry.addCommand("passApply", [](const QJsonObject &in) {
        // Answering an application concerns one person, read from "user", while invite and
        // removeMembers take a list under "accounts".
        return seq(teams()->acceptAddGroup(str(in, "team"), str(in, "user")));
    });
    registry.addCommand("rejectApply", [](const QJsonObject &in) {
        return seq(teams()->rejectAddGroup(str(in, "team"), str(in, "user")));
    });
    addAccountsCommand(registry, "invite", &CIMGroupHandler::inviteGroupMembers);
    addAccountsCommand(registry, "removeMembers", &CIMGroupHandler::removeGroupMembers);
    addTeamCommand(registry, "acceptInvite", &CIMGroupHandler::acceptGroupInvite);
    addTeamCommand(registry, "rejectInvite", &CIMGroupHandler::rejectGroupInvite);
    addTeamCommand(registry, "leaveTeam", &CIMGroupHandler::leaveGroup);
    addTeamCommand(registry, "getTeam", &CIMGroupHandler::getGroupInfo);
    registry.addCommand("getTeams", [](const QJsonObject &in) {
        // Without "cache" the argument is false.
        return seq(teams()->getMyGroupList(in.value(QStringLiteral("cache")).toBool()));
    });
    addTeamCommand(registry, "getMembers", &CIMGroupHandler::getGroupMembers);
    registry.addCommand(
        "getAllMembers", [](const QJsonObject &) { return seq(teams()->getAllGroupMembers()); });
    addTeamCommand(registry, "dismissTeam", &CIMGroupHandler::dismissGroup);
    addAccountsCommand(registry, "addManagers", &CIMGroupHandler::addGroupManager);
    addAccountsCommand(registry, "removeManagers", &CIMGroupHandler::removeGroupManager);
    registry.addCommand("transferTeam", [](const QJsonObject &in) {
        return seq(teams()->transferGroup(str(in, "team"), str(in, "user")));
    });
    registry.addCommand("updateMemberInfo", [](const QJsonObject &in) {
        return seq(teams()->updateMemberInfo(str(in, "team"), str(in, "nick")));
    });
    registry.addCommand("searchTeams", [](const QJsonObject &in) {
        // The empty string and the four zeros are fixed, so a test can vary only team, name, desc
        // and type. A missing type is sent as 0.
        return seq(teams()->searchGroup(str(in, "team"), str(in, "name"), str(in, "desc"),
            QString(), 0, 0, 0, 0,
            static_cast<CIMGroupHandler::SEARCH_GROUP_TYPE>(
                in.value(QStringLiteral("type")).toInt())));
    });
    registry.addCommand("updateTeamHead", [](const QJsonObject &in) {
        return seq(teams()->updateGroupHead(str(in, "team"), str(in, "head")));
    });
    registry.addCommand("updateTeamTaskmng", [](const QJsonObject &in) {
        return seq(teams()->updateGroupTaskmng(str(in, "team"), str(in, "taskmng")));
    });
    // The user's "group_invite_confirm" setting, as the settings cache holds it: {"on": bool}.
    registry.addCommand("inviteConfirm", [](const QJsonObject &in) {
        CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
        // This is a local copy, so changing it has no effect on the account until setUserCacheInfo
        // stores it. Starting from the current cache also carries the other settings through the
        // write unchanged.
        CSetCacheParam cache = account->getUserCacheInfo();
        // A missing "on" counts as false and so turns the setting off.
        cache.setGroupInviteConfirm(in.value(QStringLiteral("on")).toBool());
        account->setUserCacheInfo(cache);
        return QJsonObject();
    });
    // What the team model holds: every team with its members, or one {"team": id}.
    registry.addCommand("teamModel", [](const QJsonObject &in) {
        CIMGroupModel *model = CIMModels::GetInstance()->GetGroupModel();
        QStringList ids;
        model->getAllTeamIDs(ids);
        // An empty id means no filter. With teams A, B and C held, asking for B skips A and C and
        // gives one entry; asking for an id that isn't held gives an empty "teams" array, not an
        // error.
        const QString only = str(in, "team");
        QJsonArray out;
        for (const QString &id : ids) {
            if (!only.isEmpty() && id != only)
                continue;
            // The team and the member list are declared inside the loop, so each round starts with
            // fresh objects and no data carries over from the team before.
            CTeamParam team;
            model->findGroupByID(id, team);
            QJsonObject entry = teamJson(team);
            QJsonArray members;
            QList<CTeamMemberParam> list;
            model->getGroupMembers(id, list);
            for (const CTeamMemberParam &m : list)
                members.append(QJsonObject { { QStringLiteral("account"), qs(m.getAccount()) },
                    { QStringLiteral("role"), int(m.getRole()) },
                    { QStringLiteral("nick"), qs(m.getNickName()) } });
            // insert replaces a value already stored under the same key, so "members" always holds
            // the list built here, even if toJson wrote a key of that name.
            entry.insert(QStringLiteral("members"), members);
            out.append(entry);
        }
        // The flag describes the model as a whole and doesn't depend on the filter. It lets a
        // caller tell an empty list that was loaded from one that hasn't been fetched yet.
        return QJsonObject { { QStringLiteral("teams"), out },
            { QStringLiteral("got"), model->isGroupGot() } };
    });
    // Whether the history holds a message: {"mid": id}.
    registry.addCommand("hasMessage", [](const QJsonObject &in) {
        CMessageHistoryManager *history
            = CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
        // The null test comes first, so with no history manager the answer is false and the check
        // isn't called.
        return QJsonObject { { QStringLiteral("held"),
            history && history->checkMessageHistoryExist(str(in, "mid")) } };
    });

    // A team entered or left the model: the team and whether it is a discussion.
    const auto inOrOut = [](auto *e) -> QJsonObject {
        // The auto parameter lets one lambda serve both the added and the removed event, which are
        // separate classes; each needs getGroupId and getIsDisscussion, spelled that way.
        return { { "team", qs(e->getGroupId()) }, { "discussion", e->getIsDisscussion() } };
    };
    registry.addEvent<
        CIMGroupCreateEvent>(IMEVENT_GROUP_CREATE, [](CIMGroupCreateEvent *c) -> QJsonObject {
        // The code is part of the answer, so a failed creation is reported through this event too,
        // and a caller must look at it before using the team id.
        return { { "code", c->getErrorCode() }, { "team", qs(c->getGroupId()) },
            { "name", qs(c->getGroupName()) }, { "discussion", c->getIsDisscussion() } };
    });
    registry.addEvent<
        CIMGroupUpdateEvent>(IMEVENT_GROUP_UPDATE, [](CIMGroupUpdateEvent *u) -> QJsonObject {
        return { { "code", u->getErrorCode() }, { "team", qs(u->getGroupId()) },
            { "name", qs(u->getGroupName()) } };
    });
    registry.addEvent<CIMGroupDBGroupAddedEvent>(IMEVENT_GROUP_DB_GROUP_ADDED, inOrOut);
    registry.addEvent<CIMGroupDBGroupRemovedEvent>(IMEVENT_GROUP_DB_GROUP_REMOVED, inOrOut);
    registry.addEvent<CIMGroupDBGroupMemberFetchedEvent>(IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED,
        [](CIMGroupDBGroupMemberFetchedEvent *e) -> QJsonObject {
            // Only the team is named here; the members themselves are read with the teamModel
            // command.
            return { { "team", qs(e->getGroupId()) } };
        });
    // With no event class given, the lambda receives the base CIMEvent and reads nothing from it.
    // The empty object only tells that the event came.
    registry.addEvent(IMEVENT_GROUP_DB_GROUP_FETCHED, [](CIMEvent *) { return QJsonObject(); });
    registry.addEvent<CIMGroupDBGroupMemberAddedEvent>(
        IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED, [](CIMGroupDBGroupMemberAddedEvent *a) -> QJsonObject {
            return { { "team", qs(a->getGroupId()) }, { "user", qs(a->getUserId()) },
                { "discussion", a->getIsDisscussion() } };
        });
    registry.addEvent<CIMGroupDBGroupMemberRemovedEvent>(IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED,
        [](CIMGroupDBGroupMemberRemovedEvent *r) -> QJsonObject {
            return { { "team", qs(r->getGroupId()) }, { "user", qs(r->getUserId()) },
                { "discussion", r->getIsDisscussion() } };
        });
    registry.addEvent<CIMGroupSearchResultEvent>(
        IMEVENT_GROUP_SEARCH_RESULT, [](CIMGroupSearchResultEvent *e) -> QJsonObject {
            QJsonArray list;
            // The found teams have the same keys as teamModel entries, but without the "members"
            // array that teamModel adds.
            for (const CTeamParam &t : e->getTeams())
                list.append(teamJson(t));
            return { { "teams", list } };
        });
    // From here to the dismissed event the classes name their team through getTeamID and no code
    // is read, so addGroupIdEvent can't be used for them.
    registry.addEvent<CIMGroupMemberAddedEvent>(
        IMEVENT_GROUP_MEMBER_ADDED, [](CIMGroupMemberAddedEvent *a) -> QJsonObject {
            return { { "team", qs(a->getTeamID()) }, { "from", qs(a->getFrom()) },
                { "name", qs(a->getTeamName()) } };
        });
    registry.addEvent<CIMGroupMemberRemovedEvent>(
        IMEVENT_GROUP_MEMBER_REMOVED, [](CIMGroupMemberRemovedEvent *r) -> QJsonObject {
            return { { "team", qs(r->getTeamID()) }, { "from", qs(r->getFrom()) },
                { "name", qs(r->getTeamName()) }, { "reason", r->getReason() } };
        });
    registry.addEvent<CIMGroupTransferedEvent>(
        IMEVENT_GROUP_TRANSFERED, [](CIMGroupTransferedEvent *t) -> QJsonObject {
            return { { "team", qs(t->getTeamID()) }, { "oldOwner", qs(t->getOldOwner()) },
                { "newOwner", qs(t->getNewOwner()) } };
        });
    registry.addEvent<CIMGroupManagerAddedEvent>(
        IMEVENT_GROUP_MANAGER_ADDED, [](CIMGroupManagerAddedEvent *m) -> QJsonObject {
            // One event can name several managers, so "managers" is an array even when it holds a
            // single one.
            return { { "team", qs(m->getTeamID()) }, { "managers", texts(m->getManagers()) } };
        });
    registry.addEvent<CIMGroupManagerRemovedEvent>(
        IMEVENT_GROUP_MANAGER_REMOVED, [](CIMGroupManagerRemovedEvent *m) -> QJsonObject {
            return { { "team", qs(m->getTeamID()) }, { "managers", texts(m->getManagers()) } };
        });
    registry.addEvent<CIMGroupInfoChangedEvent>(
        IMEVENT_GROUP_INFO_CHANGED, [](CIMGroupInfoChangedEvent *e) -> QJsonObject {
            return { { "team", qs(e->getTeamID()) } };
        });
    registry.addEvent<CIMGroupMemberInfoChangedEvent>(
        IMEVENT_GROUP_MEMBER_INFO_CHANGED, [](CIMGroupMemberInfoChangedEvent *m) -> QJsonObject {
            return { { "team", qs(m->getTeamID()) }, { "member", qs(m->getMemberID()) } };
        });
    registry.addEvent<CIMGroupDismissedEvent>(
        IMEVENT_GROUP_DISMISSED, [](CIMGroupDismissedEvent *d) -> QJsonObject {
            return { { "team", qs(d->getTeamID()) }, { "name", qs(d->getTeamName()) } };
        });
    // The bulletin, shared-file and portrait events: the team and the outcome.
    addGroupIdEvent<CIMGroupBulletinAddedEvent>(registry, IMEVENT_GROUP_BULLETIN_ADDED);
    addGroupIdEvent<CIMGroupBulletinUpdatedEvent>(registry, IMEVENT_GROUP_BULLETIN_UPDATED);
    addGroupIdEvent<CIMGroupBulletinRemovedEvent>(registry, IMEVENT_GROUP_BULLETIN_REMOVED);
    // The bulletin list and bulletin added events are also registered in addTeamServiceCommands
    // with further fields, so a change to their shape has to consider both places.
    addGroupIdEvent<CIMGroupBulletinGetListEvent>(registry, IMEVENT_GROUP_BULLETIN_GET_LIST);
    addGroupIdEvent<CIMGroupShareFileAddedEvent>(registry, IMEVENT_GROUP_SHARE_FILE_ADDED);
    addGroupIdEvent<CIMGroupShareFileGetListEvent>(registry, IMEVENT_GROUP_SHARE_FILE_GET_LIST);
    registry.addEvent<CIMGroupShareFileRemovedEvent>(
        IMEVENT_GROUP_SHARE_FILE_REMOVED, [](CIMGroupShareFileRemovedEvent *r) -> QJsonObject {
            QJsonArray ids;
            // One removal can cover several files, so the ids go out as an array of numbers, in
            // the order the event gives them.
            for (int32_t id : r->getShareFiles())
                ids.append(id);
            return { { "code", r->getErrorCode() }, { "team", qs(r->getGroupId()) },
                { "files", ids } };
        });
    registry.addEvent<CIMGroupPortraitUploadedEvent>(
        IMEVENT_GROUP_PORTRAIT_UPLOADED, [](CIMGroupPortraitUploadedEvent *u) -> QJsonObject {
            // The portrait getters go into the JSON without qs, unlike those of the bulletin and
            // shared-file events, so these two events are written out in full.
            return { { "code", u->getErrorCode() }, { "team", u->getGroupId() },
                { "path", u->getPortraitPath() }, { "url", u->getPortraitURL() } };
        });
    registry.addEvent<CIMGroupPortraitFetchedEvent>(
        IMEVENT_GROUP_PORTRAIT_FETCHED, [](CIMGroupPortraitFetchedEvent *f) -> QJsonObject {
            return { { "code", f->getErrorCode() }, { "team", f->getGroupId() },
                { "path", f->getPortraiPath() } };
        });
}

} // namespace kxpeer
