// The server's team notices (message type 2): the team model follows them, the windows get
// their events, and most notices are kept in the history once, however often they come.
#include "session/group/CIMGroupHandler.h"

#include "models/CIMJid.h"
#include "models/people/CIMGroupModel.h"
#include "session/command/CIMCommandHandler.h"
#include "session/group/GroupLog.h"
#include "session/group/GroupRequests.h"
#include "session/group/IGroupHandlerContext.h"
#include "session/messages/CMessageParam.h"
#include "session/messages/CSetCacheParam.h"
#include "session/messages/MessageTypes.h"
#include "session/messaging/IMessageHistory.h"
#include "session/messaging/MessageDelivery.h"
#include "session/teamservices/CGroupPortraits.h"
#include "session/teamservices/TeamRequests.h"
#include "store/CMessageHistoryManager.h"
#include "store/CRecentSessionManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"
#include "teams/BulletinParams.h"
#include "teams/ShareFileParams.h"
#include "teams/TeamEvents.h"
#include "teams/TeamNotices.h"

#include <memory>
#include <optional>

using kxgroup::post;
using kxteam::text;

namespace {

// The notice numbers ("subType") of message type 2.
enum TEAM_NOTICE {
    NOTICE_INVITE = 1,
    NOTICE_APPLY = 2,
    NOTICE_APPLY_REJECTED = 3,
    NOTICE_MEMBER_ADDED = 4,
    NOTICE_MEMBER_LEFT = 5,
    NOTICE_TRANSFERRED = 6,
    NOTICE_MANAGERS_ADDED = 7,
    NOTICE_MANAGERS_REMOVED = 8,
    NOTICE_TEAM_CHANGED = 9,
    NOTICE_MEMBER_CHANGED = 10,
    NOTICE_DISMISSED = 11,
    // The number 12 has no name here, so a notice that carries it ends in the default branch and
    // is ignored.
    NOTICE_BULLETIN = 13,
    NOTICE_BULLETIN_REMOVED = 14,
    NOTICE_SHARE_FILE_ADDED = 15,
    NOTICE_SHARE_FILES_REMOVED = 16,
    NOTICE_USER_ADDED = 17,
    NOTICE_USER_REMOVED = 18,
    NOTICE_INVITE_ACCEPTED = 19,
};

// Joins an id and its app key into the one account text that the stamped sender and the model's
// members are compared with. Comparing a bare id from a body with a sender would miss when the
// sender carries a key.
std::string merged(const std::string &id, const std::string &app)
{
    return CIMJid::mergeUserId(text(id), text(app)).toStdString();
}

// The notice's body read into a record: given as an object or as the JSON text of one.
bool readBody(CMessageParam &message, CIMCmdBaseParam &body)
{
    // Fails in two ways with the same answer: the content is no JSON object, or the record does
    // not accept the object. Callers must not use the body's fields after false.
    Json::Value object;
    if (!msgdelivery::contentObject(message, object))
        return false;
    return body.getFromJson(object);
}

// Why a notice whose body names its actor as "from" does not count: its body does not read,
// or someone else sent it; null when it counts.
template <class Body>
const char *namedSenderRefusal(CMessageParam &message, const QString &sender, Body &body)
{
    // The body has to be read first, because the comparison below uses its fields. The answers are
    // string literals, so the pointer stays good after the function returns.
    if (!readBody(message, body))
        return "its body does not read";
    if (sender != text(merged(body.getFrom(), body.getFromApp())))
        return "the user it names did not send it";
    return nullptr;
}

// A missing model or an unknown team counts as no discussion.
bool isDiscussion(CIMGroupModel *model, const std::string &teamId)
{
    CTeamParam team;
    return model && model->findGroupByID(text(teamId), team) && team.isDisscussion();
}

// The members of managers lists change their role from `from` to `to`; others keep theirs.
void changeRoles(CIMGroupModel *model, const std::string &teamId,
    const std::list<std::string> &accounts, CTeamMemberParam::TEAM_MEMBER_ROLE from,
    CTeamMemberParam::TEAM_MEMBER_ROLE to)
{
    if (!model)
        return;
    for (const std::string &account : accounts) {
        CTeamMemberParam member;
        // An account the model does not hold as a member is passed over; the rest of the list is
        // still worked through.
        if (!model->findGroupMember(text(teamId), text(account), member))
            continue;
        // Only a member who has exactly the expected role is changed. An owner who turns up in a
        // list of managers therefore stays owner, and an account listed twice, or a notice that
        // comes again, finds the role already changed and does nothing.
        if (member.getRole() == from) {
            member.setRole(to);
            // The lookup filled a local record, so the new role takes effect only by writing it
            // back.
            model->updateGroupMember(member);
        }
    }
}

// What a sender must be to a team for what he says of it to count.
enum class Right { Member, Manager, Owner };

// The account's role in the team as the model holds it (the team record's owner counts as
// owner); 0 when the model does not know the team or the account is no member of it.
int roleIn(const CIMGroupModel *model, const QString &teamId, const QString &account)
{
    CTeamParam team;
    // The empty account is turned away before the owner is compared: a team record without an
    // owner would otherwise match an empty sender and make him its owner.
    if (account.isEmpty() || !model->findGroupByID(teamId, team))
        return 0;
    // The team record goes before the member list, so the owner is recognised even while the
    // team's members have not been loaded.
    if (account == text(team.getOwner()))
        return CTeamMemberParam::ROLE_OWNER;
    CTeamMemberParam member;
    return model->findGroupMember(teamId, account, member) ? int(member.getRole()) : 0;
}

// The one rule for a team's notices and its bulletin messages: the sender, as the server
// stamped him, holds the right in the team by the local model.
bool holds(const CIMGroupModel *model, const QString &teamId, const QString &sender, Right right)
{
    // The model must not be null here, since roleIn uses it unchecked; the callers test it first.
    // A right includes the higher roles: the owner passes as Manager and as Member too.
    const int role = roleIn(model, teamId, sender);
    switch (right) {
    case Right::Owner:
        return role == CTeamMemberParam::ROLE_OWNER;
    case Right::Manager:
        return role == CTeamMemberParam::ROLE_OWNER || role == CTeamMemberParam::ROLE_MANAGER;
    case Right::Member:
        return role != 0;
    }
    // Reached only by a value outside the enumeration, which grants nothing.
    return false;
}

// A member leaves by himself, or is removed by one who outranks him: the owner anyone else, a
// manager ordinary members.
bool mayRemove(
    const CIMGroupModel *model, const QString &teamId, const QString &sender, const QString &member)
{
    // Comes before any look at the model, so a member's own leaving counts even when the model
    // does not know the team.
    if (sender == member)
        return true;
    const int by = roleIn(model, teamId, sender);
    const int of = roleIn(model, teamId, member);
    const bool manages = by == CTeamMemberParam::ROLE_OWNER || by == CTeamMemberParam::ROLE_MANAGER;
    // The comparison relies on a smaller role number meaning a higher rank. A manager against an
    // ordinary member passes; a manager against another manager has equal numbers and fails, and
    // against the owner he fails as well. Someone the model does not hold as a member has role 0
    // and may be removed by the owner or any manager.
    return manages && (of == 0 || by < of);
}

// The team leaves the model: the windows get the reason first, then 103.
void removeTeam(CIMGroupModel *model, const CTeamParam &team, CIMEvent *reason)
{
    // The model changes first, so a window that reacts to either event no longer finds the team
    // there. The caller must pass a record of its own, because the id and the discussion flag are
    // still read from it after the removal.
    model->removeGroup(text(team.getTeamId()));
    post(reason);
    auto *removed = new CIMGroupDBGroupRemovedEvent();
    removed->setGroupId(team.getTeamId());
    removed->setIsDisscussion(team.isDisscussion());
    post(removed);
}

} // namespace

// Works in two stages. The switch reads the body, judges the sender by the model as it stands
// before the notice, and then changes the model, posts events and sets store as the notice
// requires. The part below the switch keeps the message in the history and announces it. A refused
// notice returns at once, while a break goes on to the second stage, which does nothing unless
// store was set.
void CIMGroupHandler::HandleNotifyMessage(CMessageParam &message, bool isOffline)
{
    CIMGroupModel *model = IGroupHandlerContext::model();
    // Without the model no sender's right can be judged. This return also guarantees the helpers
    // below a model that is not null.
    if (!model) {
        qCInfo(lcKxGroup) << "team notice" << text(message.getMsgID()) << "dropped: no team model";
        return;
    }
    const QString me = CIMCommandHandler::signedInUserId();
    const int subType = message.getSubType();
    // Who sent the notice, as the server stamped the message; a notice counts only from the
    // one who may have done what it tells, by the team model (a body names whom it likes).
    const QString sender = text(message.getFrom());
    const auto refuse = [&](const char *why) {
        // Sender and reason are filled in by one arg call, so a percent sign and digit inside the
        // sender's text is not taken for a placeholder.
        qCWarning(lcKxGroup).noquote()
            << QStringLiteral("team notice %1 of subtype %2 from \"%3\" dropped: %4")
                   .arg(text(message.getMsgID()))
                   .arg(subType)
                   .arg(sender, QLatin1String(why));
    };
    // A notice kept in the history is also announced (700).
    bool store = false;
    // A notice of the user's own joining is filed under the team's conversation.
    std::optional<QString> teamConversation;

    switch (subType) {
    case NOTICE_INVITE: {
        CMessageTeamInvite body;
        if (const char *why = namedSenderRefusal(message, sender, body))
            return refuse(why);
        CUserAccount *account = CIMCommandHandler::userAccount();
        // With the confirmation setting on, the invitation is kept and shown, and the user
        // decides. With it off, or with no account to read it from, the invitation is accepted
        // right away and leaves no entry in the history. An invitation fetched at login is treated
        // the same way.
        if (account && account->getUserCacheInfo().getGroupInviteConfirm()) {
            store = true;
            break;
        }
        acceptGroupInvite(text(body.getTeamId()));
        break;
    }
    case NOTICE_APPLY: {
        CMessageTeamApply body;
        if (const char *why = namedSenderRefusal(message, sender, body))
            return refuse(why);
        store = true;
        break;
    }
    case NOTICE_APPLY_REJECTED: {
        // Refused by a manager ("operator"), or at once when the team lets nobody in.
        CMessageTeamReject body;
        if (!readBody(message, body))
            return refuse("its body does not read");
        // A named operator is taken as a complete account and compared as it stands. Only without
        // one is the account put together from "from" and its app key.
        const std::string by = body.getOperator().empty()
            ? merged(body.getFrom(), body.getFromApp())
            : body.getOperator();
        if (sender != text(by))
            return refuse("the one it names as refusing did not send it");
        store = true;
        break;
    }
    case NOTICE_INVITE_ACCEPTED: {
        CMessageTeamInviteAccept body;
        if (const char *why = namedSenderRefusal(message, sender, body))
            return refuse(why);
        // Only the history and its announcement follow; the member list is not touched by this
        // notice.
        store = true;
        break;
    }
    case NOTICE_MEMBER_ADDED: {
        CMessageTeamAdd body;
        CTeamParam team;
        // A team the model does not hold has no member list to extend, so the notice ends quietly
        // here, without a warning and without an entry.
        if (!readBody(message, body) || !model->findGroupByID(text(body.getTeamId()), team))
            break;
        CTeamMemberParam member;
        member.setTeamId(body.getTeamId());
        member.setAccount(body.getFrom());
        member.setAccountApp(body.getFromApp());
        // Has to run before the comparisons below, which need the account in its joined form.
        member.mergeAppkey();
        // The member joined himself (an invitation, a team open to all) or was let in.
        if (sender != text(member.getAccount())
            && !holds(model, text(body.getTeamId()), sender, Right::Manager))
            return refuse("neither the new member nor the team's owner or a manager sent it");
        CTeamMemberParam held;
        // The member may be held under the joined account or under the bare id, so both are tried.
        // A notice that comes a second time finds him here and causes no second event.
        if (model->findGroupMember(text(body.getTeamId()), text(member.getAccount()), held)
            || model->findGroupMember(text(body.getTeamId()), text(body.getFrom()), held))
            break;
        model->addGroupMember(text(body.getTeamId()), member);
        auto *event = new CIMGroupDBGroupMemberAddedEvent();
        event->setGroupId(body.getTeamId());
        event->setUserId(member.getAccount());
        event->setIsDisscussion(team.isDisscussion());
        post(event);
        // The user's own joining is not kept from this notice; NOTICE_USER_ADDED files it under
        // the team's conversation.
        if (text(member.getAccount()) != me)
            store = true;
        break;
    }
    case NOTICE_MEMBER_LEFT: {
        CMessageTeamLeave body;
        if (!readBody(message, body))
            break;
        const std::string account = merged(body.getFrom(), body.getFromApp());
        // The check must come before the removal, because it reads the roles of both from the
        // model.
        if (!mayRemove(model, text(body.getTeamId()), sender, text(account)))
            return refuse("neither the member himself nor one who may remove him sent it");
        model->removeGroupMember(text(body.getTeamId()), text(account));
        auto *event = new CIMGroupDBGroupMemberRemovedEvent();
        event->setGroupId(body.getTeamId());
        event->setUserId(account);
        event->setIsDisscussion(isDiscussion(model, body.getTeamId()));
        post(event);
        // Everyone's windows get the event, but only the owner and the managers keep a departure
        // in their history.
        const int role = model->getMemberRole(text(body.getTeamId()), me);
        if (role == CTeamMemberParam::ROLE_OWNER || role == CTeamMemberParam::ROLE_MANAGER)
            store = true;
        break;
    }
    case NOTICE_TRANSFERRED: {
        CMessageTeamTransfered body;
        if (!readBody(message, body))
            break;
        const QString teamId = text(body.getTeamId());
        const std::string newOwner = merged(body.getTo(), body.getToApp());
        const std::string oldOwner = merged(body.getFrom(), body.getFromApp());
        // Two conditions: the sender is the old owner the body names, and he owns the team by the
        // model. If A passes the team to B and the notice comes again, the model already names B
        // as owner, so the repeat from A is refused and changes nothing.
        if (sender != text(oldOwner) || !holds(model, teamId, sender, Right::Owner))
            return refuse("the team's owner did not send it");
        CTeamMemberParam member;
        // The old owner steps down before the new one is raised. In the other order two members
        // would hold the owner role for a moment and getGroupOwner could return the wrong one.
        if (model->getGroupOwner(teamId, member)) {
            member.setRole(CTeamMemberParam::ROLE_MEMBER);
            model->updateGroupMember(member);
        }
        // A new owner missing from the member list is passed over here, but the team record below
        // still names him, and roleIn goes by that record first.
        if (model->findGroupMember(teamId, text(newOwner), member)) {
            member.setRole(CTeamMemberParam::ROLE_OWNER);
            model->updateGroupMember(member);
        }
        CTeamParam team;
        if (model->findGroupByID(teamId, team)) {
            team.setOwner(newOwner);
            model->updateGroup(teamId, team);
        }
        auto *event = new CIMGroupTransferedEvent();
        event->setTeamID(body.getTeamId());
        event->setOldOwner(oldOwner);
        event->setNewOwner(newOwner);
        post(event);
        store = true;
        break;
    }
    case NOTICE_MANAGERS_ADDED:
    case NOTICE_MANAGERS_REMOVED: {
        CMessageTeamManagerAdded body;
        // Accounts and app keys belong together by position and are walked in step below. With
        // three accounts and two keys the walk would run past the end of the keys, so lists of
        // unequal length end the notice here.
        if (!readBody(message, body)
            || body.getAccounts().size() != body.getAccountAppkeys().size())
            break;
        if (sender != text(merged(body.getFrom(), body.getFromApp()))
            || !holds(model, text(body.getTeamId()), sender, Right::Manager))
            return refuse("neither the team's owner nor a manager sent it");
        std::list<std::string> managers;
        auto key = body.getAccountAppkeys().begin();
        // The key iterator moves on once per account, which pairs each account with its own key.
        for (const std::string &account : body.getAccounts())
            managers.push_back(merged(account, *key++));
        const bool added = subType == NOTICE_MANAGERS_ADDED;
        // Adding turns ordinary members into managers, removing does the reverse. The event
        // carries the whole list from the notice, including accounts whose role did not change.
        changeRoles(model, body.getTeamId(), managers,
            added ? CTeamMemberParam::ROLE_MEMBER : CTeamMemberParam::ROLE_MANAGER,
            added ? CTeamMemberParam::ROLE_MANAGER : CTeamMemberParam::ROLE_MEMBER);
        if (added) {
            auto *event = new CIMGroupManagerAddedEvent();
            event->setTeamID(body.getTeamId());
            event->setManagers(managers);
            post(event);
        } else {
            auto *event = new CIMGroupManagerRemovedEvent();
            event->setTeamID(body.getTeamId());
            event->setManagers(managers);
            post(event);
        }
        store = true;
        break;
    }
    case NOTICE_TEAM_CHANGED: {
        CMessageTeamUpdated body;
        if (!readBody(message, body))
            break;
        CTeamParam team = body.getTeamInfo();
        team.mergeAppkey();
        const QString teamId = text(team.getTeamId());
        // Also turns away a team the model does not know, since nobody has a role in it. The right
        // is judged by the stored team, not by the owner the body names.
        if (!holds(model, teamId, sender, Right::Manager))
            return refuse("neither the team's owner nor a manager sent it");
        // The old record must be fetched before updateGroup replaces it: its owner may have to be
        // put back and its portrait is compared below.
        CTeamParam before;
        const bool known = model->findGroupByID(teamId, before);
        // The team passes to another owner only by the owner's own notice.
        if (known && !holds(model, teamId, sender, Right::Owner)) {
            team.setOwner(before.getOwner());
            team.setOwnerApp(before.getOwnerApp());
        }
        // The history and the recent sessions keep the team's name themselves, so both have to be
        // renamed along with the model. Any of the three objects may be missing, and then that
        // step is left out.
        if (CUserAccount *account = CIMCommandHandler::userAccount()) {
            const QString name = text(team.getName());
            if (CMessageHistoryManager *history = account->getMessageHistoryManager())
                history->updateJIDName(teamId, name);
            if (CRecentSessionManager *recent = account->getRecentSessionManager())
                recent->updateRecentSessionJIDName(teamId, name);
        }
        model->updateGroup(teamId, team);
        if (known && before.getHeadInfo() != team.getHeadInfo()) {
            // The new portrait is downloaded even over a cached file; a built-in name has
            // nothing to download.
            qCDebug(lcKxGroup) << "portrait of team" << teamId << "changed";
            const QString head = text(team.getHeadInfo());
            if (CGroupPortraits::isPortraitURL(head))
                fetchGroupPortrait(teamId, head, true);
        }
        auto *event = new CIMGroupInfoChangedEvent();
        event->setTeamID(team.getTeamId());
        post(event);
        store = true;
        break;
    }
    case NOTICE_MEMBER_CHANGED: {
        CTeamMemberParam member;
        if (!readBody(message, member))
            break;
        member.mergeAppkey();
        // The account was joined with its app key just above, so it can be compared with the
        // sender directly. A change made by someone else counts only from the owner or a manager.
        if (sender != text(member.getAccount())
            && !holds(model, text(member.getTeamId()), sender, Right::Manager))
            return refuse("neither the member nor the team's owner or a manager sent it");
        auto *event = new CIMGroupMemberInfoChangedEvent();
        event->setTeamID(member.getTeamId());
        event->setMemberID(member.getAccount());
        post(event);
        break;
    }
    case NOTICE_DISMISSED: {
        CMessageTeamDismissed body;
        CTeamParam team;
        // The lookup gives removeTeam the record it still needs after the removal. When the notice
        // comes again the team is gone, and the case ends here without events.
        if (!readBody(message, body) || !model->findGroupByID(text(body.getTeamId()), team))
            break;
        // Being named in the body is not enough: the sender must also own the team by the model,
        // so a manager cannot dismiss it.
        if (sender != text(merged(body.getFrom(), body.getFromApp()))
            || !holds(model, text(body.getTeamId()), sender, Right::Owner))
            return refuse("the team's owner did not send it");
        auto *dismissed = new CIMGroupDismissedEvent();
        dismissed->setTeamID(body.getTeamId());
        // The name travels in the event because the model no longer holds the team when the event
        // is posted.
        dismissed->setTeamName(body.getTeamName());
        removeTeam(model, team, dismissed);
        store = true;
        break;
    }
    case NOTICE_BULLETIN: {
        // Only a readable body names the team whose owner or manager must have sent it.
        CBulletinAddParam body;
        if (!readBody(message, body))
            return refuse("its body does not read");
        if (!holds(model, text(body.getTeamId()), sender, Right::Manager))
            return refuse("neither the team's owner nor a manager sent it");
        CTeamParam team;
        if (model->findGroupByID(text(body.getTeamId()), team)) {
            // The lookup fills a copy of the whole record, so only the announcement differs when
            // it is written back.
            team.setAnnouncement(body.getBulletininfo().getContent());
            model->updateGroup(text(body.getTeamId()), team);
            auto *event = new CIMGroupBulletinUpdatedEvent();
            event->setGroupId(body.getTeamId());
            post(event);
        }
        store = true;
        break;
    }
    case NOTICE_BULLETIN_REMOVED: {
        CBulletinRemoveParam body;
        if (!readBody(message, body))
            return refuse("its body does not read");
        if (!holds(model, text(body.getTeamId()), sender, Right::Manager))
            return refuse("neither the team's owner nor a manager sent it");
        // Posts the event and leaves store false, so this notice gets no entry in the history.
        auto *event = new CIMGroupBulletinRemovedEvent();
        event->setGroupId(body.getTeamId());
        post(event);
        break;
    }
    case NOTICE_SHARE_FILE_ADDED: {
        CShareFileAddParam body;
        if (!readBody(message, body))
            return refuse("its body does not read");
        // Any member may share files, so the lowest right is enough; an unknown team gives no role
        // and is refused.
        if (!holds(model, text(body.getTeamId()), sender, Right::Member))
            return refuse("no member of the team sent it");
        auto *event = new CIMGroupShareFileAddedEvent();
        event->setGroupId(body.getTeamId());
        post(event);
        store = true;
        break;
    }
    case NOTICE_SHARE_FILES_REMOVED: {
        // Who shared a file only the server knows: a member at least.
        CShareFileRemoveParam body;
        if (!readBody(message, body))
            return refuse("its body does not read");
        if (!holds(model, text(body.getTeamId()), sender, Right::Member))
            return refuse("no member of the team sent it");
        auto *event = new CIMGroupShareFileRemovedEvent();
        event->setGroupId(body.getTeamId());
        post(event);
        store = true;
        break;
    }
    case NOTICE_USER_ADDED: {
        // The braces matter: with round brackets this line would declare a function named body
        // instead of an object.
        CMessageTeamInfo body { CTeamParam() };
        if (!readBody(message, body))
            break;
        CTeamParam team = body.getTeamInfo();
        team.mergeAppkey();
        CTeamParam known;
        // A team the model already holds needs no joining, so a repeated notice ends here without
        // events or an entry.
        if (model->findGroupByID(text(team.getTeamId()), known))
            break;
        // At login the team list that follows brings the team and its members.
        if (!isOffline) {
            // The team goes into the model before its members are asked for, so that it is there
            // when they arrive.
            model->addGroup(team);
            getGroupMembers(text(team.getTeamId()));
        }
        kxgroup::postGroupAdded(team);
        auto *joined = new CIMGroupMemberAddedEvent();
        joined->setTeamID(team.getTeamId());
        joined->setTeamName(team.getName());
        joined->setFrom(me.toStdString());
        post(joined);
        // The message itself is not addressed to the team's conversation; this makes the last part
        // of the method move the entry there.
        teamConversation = text(team.getTeamId());
        store = true;
        break;
    }
    case NOTICE_USER_REMOVED: {
        CMessageTeamLeave body;
        CTeamParam team;
        // Counts only when the one removed is the signed-in user and the team is still in the
        // model. A repeated notice no longer finds the team and ends here.
        if (!readBody(message, body) || text(body.getFrom()) != me
            || !model->findGroupByID(text(body.getTeamId()), team))
            break;
        // The same rule as for any other member: the user left by himself, or the owner or a
        // manager who outranks him sent it.
        if (!mayRemove(model, text(body.getTeamId()), sender, me))
            return refuse("neither the user himself nor one who may remove him sent it");
        auto *event = new CIMGroupMemberRemovedEvent();
        event->setTeamID(body.getTeamId());
        event->setFrom(body.getFrom());
        event->setTeamName(body.getTeamName());
        event->setReason(body.getReason());
        // The whole team leaves the model, not just one member, because the user no longer belongs
        // to it. The event made above goes out first as the reason.
        removeTeam(model, team, event);
        store = true;
        break;
    }
    default:
        qCDebug(lcKxGroup) << "team notice of subtype" << subType << "ignored";
        break;
    }

    if (!store)
        return;
    // The pointer owns the item, so the early returns below free it.
    auto item = std::make_unique<CMessageItem>();
    if (!item->cloneFromJsonMessage(&message))
        return;
    IMessageHistory *history = IMessageHistory::instance();
    if (!history) {
        qCInfo(lcKxGroup) << "no message history; team notice" << item->m_strMsgID << "dropped";
        return;
    }
    // The message id decides whether the notice was kept before. This guards only the entry and
    // its announcement: the switch has already run, so a repeated bulletin, for instance, posts
    // its event again.
    if (history->checkMessageHistoryExist(item->m_strMsgID))
        return;
    if (teamConversation) {
        item->m_strScene = QLatin1String(msgscene::TEAM);
        item->m_strToJID = *teamConversation;
        // The type is derived from the scene, so the scene has to be set first.
        item->m_nJidType = CMessageItem::getJIDType(item->m_strScene);
    }
    // The entry is written before the announcement, so whoever is told finds it in the history. It
    // also has to be this way round because the move below leaves item empty.
    history->addMessageHistory(*item);
    msgdelivery::announce(std::move(item));
}

bool CIMGroupHandler::applyBulletinMessage(
    const QString &teamId, const QString &sender, const QString &text)
{
    CIMGroupModel *model = IGroupHandlerContext::model();
    CTeamParam team;
    // False covers a missing model and an unknown team alike; the caller learns only that nothing
    // was applied.
    if (!model || !model->findGroupByID(teamId, team))
        return false;
    // The same right as for NOTICE_BULLETIN, so an announcement cannot get in by message where the
    // notice would be refused.
    if (!holds(model, teamId, sender, Right::Manager)) {
        qCWarning(lcKxGroup) << "bulletin of team" << teamId << "from" << sender
                             << "who neither owns nor manages it; not applied";
        return false;
    }
    // The parameter hides the conversion function of the same name in this method, so the strings
    // are converted by their own member functions.
    team.setAnnouncement(text.toStdString());
    model->updateGroup(teamId, team);
    auto *event = new CIMGroupBulletinUpdatedEvent();
    event->setGroupId(team.getTeamId());
    post(event);
    return true;
}

bool CIMGroupHandler::isGroupMember(const QString &teamId, const QString &account) const
{
    const CIMGroupModel *model = IGroupHandlerContext::model();
    // A missing model gives false before holds could use it. The owner counts as a member even if
    // the member list does not show him, and an empty account does not count.
    return model && holds(model, teamId, account, Right::Member);
}
