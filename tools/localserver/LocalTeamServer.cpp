/*
 * Keeps teams, members and invitations in memory and carries out the commands that arrive in
 * envelopes with the sid "team". handle() logs the request, then sends a preset answer if one
 * exists for the command, or else the result of run(), which looks the handler up by cid. The
 * constructor registers the built-in commands and loads the fixture's teams; registerCommand()
 * adds further ones. Members are compared by merged id, stamps come from one growing counter, and
 * handlers report changes through notify(), which sends messages over the IM server.
 */
#include "LocalTeamServer.h"

#include "LocalImServer.h"

#include <QJsonDocument>

namespace {

// Team ids are 16 or 17 digits; new ones continue after the fixture's.
constexpr qint64 FIRST_TEAM_ID = 1000000000000000LL;

QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

QJsonArray toArray(const QStringList &list)
{
    QJsonArray out;
    for (const QString &s : list)
        out.append(s);
    return out;
}

// The accounts of a command as merged ids, "accounts" and "account_appkeys" kept in step.
QStringList accountsOf(const CLocalTeamServer &teams, const QJsonObject &data)
{
    // The arrays are matched by position. A missing app key reads as empty and means the own app:
    // accounts ["a", "b"] with app keys ["x"] give "a@x" and "b", if "x" is another app.
    QStringList out;
    const QJsonArray ids = data.value("accounts").toArray();
    const QJsonArray apps = data.value("account_appkeys").toArray();
    for (int i = 0; i < ids.size(); ++i)
        out << teams.memberId(ids.at(i).toString(), apps.at(i).toString());
    return out;
}

void splitId(const QString &id, QString &account, QString &app)
{
    // The reverse of memberId(): "u1@app2" gives "u1" and "app2", and an id without "@" has an
    // empty app. Splitting at the last "@" keeps an earlier one inside the account.
    const int at = id.lastIndexOf(QLatin1Char('@'));
    account = at < 0 ? id : id.left(at);
    app = at < 0 ? QString() : id.mid(at + 1);
}

QJsonObject ok()
{
    return CLocalTeamServer::data(QJsonObject());
}

} // namespace

CLocalTeamServer::CLocalTeamServer(CLocalImServer *server)
    : m_pServer(server)
{
    // Must be set before load(), which takes new ids from this counter and may raise it. The
    // server's fixture has to be filled by now, since it is read here once.
    m_nNextTeam = FIRST_TEAM_ID;
    registerBuiltIns();
    load(server->fixture().root.value("teams").toArray());
}

bool CLocalTeamServer::handle(CLocalImConnection *connection, const QJsonObject &envelope)
{
    if (envelope.value("sid").toString() != QLatin1String("team"))
        return false;
    const Request request { connection->user(), envelope.value("cid").toString(),
        envelope.value("data").toObject(), envelope.value("sq").toInt() };
    // Logged before an answer is chosen, so receivedOf() also finds unsupported commands and those
    // with a preset answer.
    m_received.append(request);
    const auto answer = m_answers.constFind(request.cid);
    // A preset answer replaces the handler, so the teams stay unchanged and no notices go out. An
    // empty object sends nothing at all, yet the envelope still counts as handled.
    if (answer != m_answers.constEnd()) {
        if (!answer->isEmpty())
            connection->sendReply(envelope, *answer);
        return true;
    }
    connection->sendReply(envelope, run(request));
    return true;
}

QJsonObject CLocalTeamServer::run(const Request &request)
{
    const auto handler = m_handlers.constFind(request.cid);
    if (handler == m_handlers.constEnd())
        return error(404, QStringLiteral("unsupported command"));
    // Copied: a handler may register others.
    const Handler handle = *handler;
    return handle(*this, request);
}

void CLocalTeamServer::registerCommand(const QString &cid, Handler handler)
{
    // A later registration under the same cid replaces the earlier handler, built-in ones
    // included.
    m_handlers.insert(cid, std::move(handler));
}

QList<CLocalTeamServer::Request> CLocalTeamServer::receivedOf(const QString &cid) const
{
    QList<Request> out;
    for (const Request &r : m_received)
        if (r.cid == cid)
            out.append(r);
    return out;
}

CLocalTeamServer::Team *CLocalTeamServer::team(const QString &teamId)
{
    const auto found = m_teams.find(teamId);
    // Points into m_teams, so it is no longer valid once the team is removed.
    return found == m_teams.end() ? nullptr : &found.value();
}

CLocalTeamServer::Member *CLocalTeamServer::member(Team &team, const QString &id)
{
    // Expects a merged id as memberId() builds it; a plain account of another app is not found.
    // The pointer must not be kept across a change of the member list.
    for (Member &m : team.members)
        if (memberId(m) == id)
            return &m;
    return nullptr;
}

QString CLocalTeamServer::memberId(const QString &account, const QString &app) const
{
    // The own app is left out, so a member has one id whether or not the client sent the app. With
    // own app "A", u1 with "A" or with nothing gives "u1", and u1 with "B" gives "u1@B".
    const QString own = m_pServer->fixture().appKey;
    return app.isEmpty() || app == own ? account : account + QLatin1Char('@') + app;
}

int CLocalTeamServer::roleOf(Team &team, const QString &id)
{
    // 0 stands for "not a member", so no real role may have that value.
    const Member *m = member(team, id);
    return m ? m->role : 0;
}

QStringList CLocalTeamServer::memberIds(const Team &team) const
{
    QStringList out;
    for (const Member &m : team.members)
        out << memberId(m);
    return out;
}

QStringList CLocalTeamServer::memberIdsBut(const Team &team, const QString &memberId) const
{
    QStringList out = memberIds(team);
    // An id that is not in the team changes nothing, and the whole list comes back.
    out.removeAll(memberId);
    return out;
}

void CLocalTeamServer::notify(
    const QStringList &recipients, const QString &from, int subType, const QJsonObject &body)
{
    // One separate message per recipient, addressed by merged id. The sender gets one too if the
    // caller lists him; memberIdsBut() is there to leave him out.
    for (const QString &to : recipients) {
        QJsonObject message { { "type", 2 }, { "subType", subType }, { "scene", "p2p" },
            { "toId", to }, { "body", body } };
        m_pServer->messages().send(from, message);
    }
}

QJsonObject CLocalTeamServer::error(int code, const QString &message)
{
    return QJsonObject { { "err", QJsonObject { { "code", code }, { "msg", message } } } };
}

QJsonObject CLocalTeamServer::teamRecord(const Team &team) const
{
    // Works on a copy: the member count is taken afresh for each answer and not stored in the
    // team, so no command has to keep it up to date.
    QJsonObject info = team.info;
    info.insert("member_num", team.members.size());
    return info;
}

void CLocalTeamServer::touchMembers(Team &team)
{
    // Kept apart from updated_at, so a change of members does not look like a change of the team's
    // data.
    team.info.insert("member_updated_at", ++m_nClock);
}

void CLocalTeamServer::touchTeam(Team &team)
{
    team.info.insert("updated_at", ++m_nClock);
}

QString CLocalTeamServer::newTeamId()
{
    QString id;
    // Skips numbers that loaded teams already use. The counter never goes back, so the id of a
    // dismissed team is not given out again.
    do {
        id = QString::number(m_nNextTeam++);
    } while (m_teams.contains(id));
    return id;
}

void CLocalTeamServer::load(const QJsonArray &teams)
{
    for (const QJsonValue &value : teams) {
        QJsonObject info = value.toObject();
        // Taken out of the record, so the member list is not sent along when teamRecord() copies
        // the info.
        const QJsonArray members = info.take("members").toArray();
        QString id = text(info, "team_id");
        if (id.isEmpty())
            id = newTeamId();
        info.insert("team_id", id);
        if (!info.contains("type"))
            info.insert("type", "group");
        if (!info.contains("join_mode"))
            info.insert("join_mode", "needVerify");
        Team team;
        for (const QJsonValue &m : members) {
            const QJsonObject o = m.toObject();
            Member member;
            member.account = text(o, "account");
            member.accountApp = text(o, "accountApp");
            member.role = o.value("role").toInt(ROLE_MEMBER);
            member.nick = text(o, "nick_in_team");
            member.joinedAt = ++m_nClock;
            team.members.append(member);
            // Fills in the owner only if the fixture names none. Once set, the key exists, so a
            // second member with the owner role does not replace it.
            if (member.role == ROLE_OWNER && !info.contains("owner")) {
                info.insert("owner", member.account);
                info.insert("ownerApp", member.accountApp);
            }
        }
        // Must precede touchMembers(), which writes its stamp into team.info; assigned later, this
        // would wipe the stamp.
        team.info = info;
        if (!info.contains("member_updated_at"))
            touchMembers(team);
        m_teams.insert(id, team);
        // If the fixture repeats an id, the later team replaces the earlier one and moves to the
        // end, so the order list holds each id once.
        m_order.removeAll(id);
        m_order.append(id);
        // Loading 1000000000000005 makes 1000000000000006 the next new id. Ids of other lengths
        // leave the counter alone; the loop in newTeamId() avoids a clash with them.
        if (id.size() == 16 && id.toLongLong() >= m_nNextTeam)
            m_nNextTeam = id.toLongLong() + 1;
    }
}

// Built-in methods: each checks the user's rights in the team, changes the state and pushes
// the notices of the README's table.
void CLocalTeamServer::registerBuiltIns()
{
    // Body shared by many notices. "from" is the person the notice is about, who need not be the
    // one acting.
    const auto named = [](CLocalTeamServer &s, Team &t, const QString &who) {
        QString account, app;
        splitId(who, account, app);
        Q_UNUSED(s);
        return QJsonObject { { "team_id", text(t.info, "team_id") }, { "from", account },
            { "fApp", app }, { "teamname", text(t.info, "name") } };
    };
    // Adds a member and tells everyone: 17 to the new member, 4 to the others.
    const auto join
        = [named](CLocalTeamServer &s, Team &t, const QString &who, const QString &actor) {
              // The caller must have made sure that this person is not in the team yet, because
              // the append below does not look for duplicates.
              QString account, app;
              splitId(who, account, app);
              Member m;
              m.account = account;
              m.accountApp = app;
              m.joinedAt = ++s.m_nClock;
              t.members.append(m);
              s.touchMembers(t);
              // Read after the append, so the notices go out with the member already counted:
              // member_num in notice 17 includes him.
              const QStringList others = s.memberIdsBut(t, who);
              s.notify({ who }, actor, 17, s.teamRecord(t));
              s.notify(others, actor, 4, named(s, t, who));
          };

    registerCommand("create_team", [](CLocalTeamServer &s, const Request &r) {
        const QJsonObject &in = r.data;
        QJsonObject info = in.value("team").toObject();
        // Id, owner, app key and creation stamp are set here, over whatever the client sent under
        // those keys.
        const QString id = s.newTeamId();
        info.insert("team_id", id);
        info.insert("owner", r.user);
        info.insert("ownerApp", QString());
        info.insert("app_key", s.m_pServer->fixture().appKey);
        info.insert("created_at", ++s.m_nClock);
        Team t;
        Member owner;
        owner.account = r.user;
        owner.role = ROLE_OWNER;
        owner.joinedAt = s.m_nClock;
        t.members.append(owner);
        for (const QString &who : accountsOf(s, in)) {
            // Skips the creator and repeated accounts. The rest become members at once, without an
            // invitation to accept.
            if (who == r.user || s.member(t, who))
                continue;
            Member m;
            splitId(who, m.account, m.accountApp);
            m.joinedAt = ++s.m_nClock;
            t.members.append(m);
        }
        // Must come before the two touch calls, or their stamps would be overwritten.
        t.info = info;
        s.touchMembers(t);
        s.touchTeam(t);
        // The map keeps a copy, so the local team has to be complete by this point.
        s.m_teams.insert(id, t);
        s.m_order.append(id);
        s.notify(s.memberIdsBut(t, r.user), r.user, 17, s.teamRecord(t));
        return data(QJsonObject { { "team", s.teamRecord(t) } });
    });

    registerCommand("update_team", [named](CLocalTeamServer &s, const Request &r) {
        // This command carries the team id inside "team", not as "id" at the top level.
        const QJsonObject change = r.data.value("team").toObject();
        Team *t = s.team(text(change, "team_id"));
        if (!t)
            return error(404, "no such team");
        if (!manages(s.roleOf(*t, r.user)))
            return error(403, "only the owner and managers change the team");
        // The fields are replaced as a set: a text left out becomes empty, level becomes 0 and the
        // invite flag false. A client must therefore send the values it wants to keep.
        for (const char *key : { "name", "intro", "tag", "join_mode" })
            t->info.insert(key, text(change, key));
        t->info.insert("level", change.value("level").toInt());
        t->info.insert("enable_member_invite", change.value("enable_member_invite").toBool());
        s.touchTeam(*t);
        // Goes to the sender as well. The timetag is the stamp touchTeam() has just written as
        // updated_at.
        s.notify(s.memberIds(*t), r.user, 9,
            QJsonObject {
                { "timetag", QString::number(s.m_nClock) }, { "teaminfo", s.teamRecord(*t) } });
        Q_UNUSED(named);
        return data(s.teamRecord(*t));
    });

    registerCommand("apply_team", [named, join](CLocalTeamServer &s, const Request &r) {
        Team *t = s.team(text(r.data, "id"));
        if (!t)
            return error(404, "no such team");
        const QString mode = text(t->info, "join_mode");
        // For someone already in the team nothing happens, and he just gets the record.
        if (s.roleOf(*t, r.user) == 0) {
            if (mode == QLatin1String("noVerify")) {
                join(s, *t, r.user, r.user);
            } else if (mode == QLatin1String("rejectAll")) {
                // The applicant learns of the refusal by notice 3 only; the reply is the team
                // record here as well.
                s.notify({ r.user }, r.user, 3, named(s, *t, r.user));
            } else {
                // Any other mode, an empty one too, asks the managers. The application is not
                // stored: it exists only as notice 2, and pass_team_apply works from the account
                // the manager names.
                QStringList managers;
                for (const Member &m : t->members)
                    if (manages(m.role))
                        managers << s.memberId(m);
                QJsonObject body = named(s, *t, r.user);
                body.insert("ps", text(r.data, "ps"));
                s.notify(managers, r.user, 2, body);
            }
        }
        return data(s.teamRecord(*t));
    });

    registerCommand("pass_team_apply", [join](CLocalTeamServer &s, const Request &r) {
        Team *t = s.team(text(r.data, "id"));
        if (!t)
            return error(404, "no such team");
        if (!manages(s.roleOf(*t, r.user)))
            return error(403, "only the owner and managers let applicants in");
        const QString who = s.memberId(text(r.data, "to"), text(r.data, "toApp"));
        // If another manager has already let the applicant in, the answer is still ok, without a
        // second entry or new notices.
        if (!s.member(*t, who))
            join(s, *t, who, r.user);
        return ok();
    });

    registerCommand("reject_team_apply", [named](CLocalTeamServer &s, const Request &r) {
        Team *t = s.team(text(r.data, "id"));
        if (!t)
            return error(404, "no such team");
        if (!manages(s.roleOf(*t, r.user)))
            return error(403, "only the owner and managers refuse applicants");
        const QString who = s.memberId(text(r.data, "to"), text(r.data, "toApp"));
        // "from" names the applicant and "operator" the manager who refused. The team itself is
        // not changed.
        QJsonObject body = named(s, *t, who);
        body.insert("operator", r.user);
        body.insert("ps", text(r.data, "ps"));
        s.notify({ who }, r.user, 3, body);
        return ok();
    });

    registerCommand("add_team_members", [named](CLocalTeamServer &s, const Request &r) {
        Team *t = s.team(text(r.data, "id"));
        if (!t)
            return error(404, "no such team");
        const int role = s.roleOf(*t, r.user);
        const bool membersInvite = t->info.value("enable_member_invite").toBool();
        // Ordinary members may invite only while the team's flag is on. Outsiders have role 0 and
        // fail both conditions.
        if (!manages(role) && !(role == ROLE_MEMBER && membersInvite))
            return error(403, "only the owner and managers invite");
        for (const QString &who : accountsOf(s, r.data)) {
            if (s.member(*t, who))
                continue;
            // Notes the invitation under the invited person's merged id; he becomes a member on
            // accepting. A repeated invitation replaces the inviter, so the last one is told of
            // the acceptance.
            t->invites.insert(who, r.user);
            s.notify({ who }, r.user, 1, named(s, *t, r.user));
        }
        return ok();
    });

    registerCommand("accept_team_invite", [named, join](CLocalTeamServer &s, const Request &r) {
        Team *t = s.team(text(r.data, "id"));
        if (!t)
            return error(404, "no such team");
        // Tested before the invitation, so accepting again, or after joining another way, is ok
        // and not an error.
        if (s.member(*t, r.user))
            return ok();
        if (!t->invites.contains(r.user))
            return error(403, "no invitation to this team");
        // Reads and deletes the invitation in one step, so it lets the person in once; after
        // leaving he needs a new one.
        const QString inviter = t->invites.take(r.user);
        join(s, *t, r.user, r.user);
        QJsonObject body = named(s, *t, r.user);
        body.insert("operator", inviter);
        // Comes on top of notice 4, which join() sends the inviter if he is still in the team.
        s.notify({ inviter }, r.user, 19, body);
        return ok();
    });

    registerCommand("reject_team_invite", [](CLocalTeamServer &s, const Request &r) {
        Team *t = s.team(text(r.data, "id"));
        if (!t)
            return error(404, "no such team");
        // Also ok when there was no invitation. The inviter gets no notice.
        t->invites.remove(r.user);
        return ok();
    });

    // Removes a member: 18 to him, 5 to those who stay.
    const auto drop = [named](CLocalTeamServer &s, Team &t, const QString &who,
                          const QString &actor, int reason) {
        // Stepping back after a removal keeps the entry that moved into the gap from being
        // skipped.
        for (int i = 0; i < t.members.size(); ++i)
            if (s.memberId(t.members.at(i)) == who)
                t.members.removeAt(i--);
        s.touchMembers(t);
        QJsonObject body = named(s, t, who);
        // The callers pass 1 for a removal by someone else and 0 for leaving.
        body.insert("reason", reason);
        s.notify({ who }, actor, 18, body);
        // Read after the removal, so the person who went gets 18 but not 5.
        s.notify(s.memberIds(t), actor, 5, body);
    };

    registerCommand("remove_team_members", [drop](CLocalTeamServer &s, const Request &r) {
        Team *t = s.team(text(r.data, "id"));
        if (!t)
            return error(404, "no such team");
        const int role = s.roleOf(*t, r.user);
        if (!manages(role))
            return error(403, "only the owner and managers remove members");
        const QStringList accounts = accountsOf(s, r.data);
        // Checks the whole list before dropping anyone: a manager who names a member and the owner
        // is refused, and the member stays. Managers cannot remove each other, or themselves, this
        // way.
        for (const QString &who : accounts) {
            const int theirs = s.roleOf(*t, who);
            if (theirs == ROLE_OWNER || (theirs == ROLE_MANAGER && role != ROLE_OWNER))
                return error(403, "the owner and managers are removed by the owner only");
        }
        for (const QString &who : accounts)
            if (s.member(*t, who))
                drop(s, *t, who, r.user, 1);
        return ok();
    });

    registerCommand("leave_team", [drop](CLocalTeamServer &s, const Request &r) {
        Team *t = s.team(text(r.data, "id"));
        if (!t || !s.member(*t, r.user))
            return error(404, "not a member of this team");
        // Keeps a team from being left without its owner; transfer_managers or dismiss_team has to
        // come first.
        if (s.roleOf(*t, r.user) == ROLE_OWNER)
            return error(403, "the owner passes the team on or dismisses it");
        drop(s, *t, r.user, r.user, 0);
        return ok();
    });

    registerCommand("get_team", [](CLocalTeamServer &s, const Request &r) {
        Team *t = s.team(text(r.data, "id"));
        if (!t)
            return error(404, "no such team");
        return data(s.teamRecord(*t));
    });

    registerCommand("get_teams", [](CLocalTeamServer &s, const Request &r) {
        QJsonArray list;
        // Walks m_order, so teams are listed in the order they were loaded or created.
        for (const QString &id : s.m_order) {
            Team *t = s.team(id);
            if (t && s.member(*t, r.user))
                list.append(s.teamRecord(*t));
        }
        return data(
            QJsonObject { { "teamlist", list }, { "timetag", QString::number(s.m_nClock) } });
    });

    registerCommand("get_team_members", [](CLocalTeamServer &s, const Request &r) {
        Team *t = s.team(text(r.data, "id"));
        if (!t)
            return error(404, "no such team");
        if (!s.member(*t, r.user))
            return error(403, "only members see the members");
        QJsonArray list;
        // updated_at repeats the joining stamp; a change of nick or role shows in the team's
        // member_updated_at instead.
        for (const Member &m : t->members)
            list.append(QJsonObject { { "team_id", text(t->info, "team_id") },
                { "account", m.account }, { "accountApp", m.accountApp },
                { "nick_in_team", m.nick }, { "joined_at", m.joinedAt },
                { "updated_at", m.joinedAt }, { "role", m.role }, { "status", 1 } });
        return data(QJsonObject { { "team_id", text(t->info, "team_id") },
            { "timetag", QString::number(s.m_nClock) }, { "memberlist", list } });
    });

    registerCommand("dismiss_team", [named](CLocalTeamServer &s, const Request &r) {
        const QString id = text(r.data, "id");
        Team *t = s.team(id);
        if (!t)
            return error(404, "no such team");
        if (s.roleOf(*t, r.user) != ROLE_OWNER)
            return error(403, "only the owner dismisses the team");
        // Recipients and body are collected before the removal, because t points into m_teams and
        // is invalid afterwards.
        const QStringList members = s.memberIds(*t);
        const QJsonObject body = named(s, *t, r.user);
        s.m_teams.remove(id);
        // Goes together with the removal from the map: search_teams relies on each id in this list
        // having a team.
        s.m_order.removeAll(id);
        s.notify(members, r.user, 11, body);
        return ok();
    });

    const auto managers = [](CLocalTeamServer &s, const Request &r, bool add) {
        Team *t = s.team(text(r.data, "id"));
        if (!t)
            return error(404, "no such team");
        if (!manages(s.roleOf(*t, r.user)))
            return error(403, "only the owner and managers manage the team");
        // max_admin_count 0 (or none) is no limit.
        const int limit = t->info.value("max_admin_count").toInt();
        // Counts the present managers plus the named ordinary members. With a limit of 3 and 2
        // managers, naming one member makes 3 and passes; naming two makes 4 and is refused before
        // a role changes. Those who are managers already are not counted again.
        if (add && limit > 0) {
            int count = 0;
            for (const Member &m : qAsConst(t->members))
                count += m.role == ROLE_MANAGER ? 1 : 0;
            for (const QString &who : accountsOf(s, r.data)) {
                const Member *m = s.member(*t, who);
                count += m && m->role == ROLE_MEMBER ? 1 : 0;
            }
            if (count > limit)
                return error(403, "err");
        }
        QStringList accounts, apps;
        for (const QString &who : accountsOf(s, r.data)) {
            Member *m = s.member(*t, who);
            // Strangers are passed over, and the owner keeps his role whatever the list says. The
            // notice names only the accounts that got past this point.
            if (!m || m->role == ROLE_OWNER)
                continue;
            // Someone who already has the role is set again and still appears in the notice.
            m->role = add ? ROLE_MANAGER : ROLE_MEMBER;
            accounts << m->account;
            apps << m->accountApp;
        }
        s.touchMembers(*t);
        QString account, app;
        splitId(r.user, account, app);
        s.notify(s.memberIds(*t), r.user, add ? 7 : 8,
            QJsonObject { { "team_id", text(t->info, "team_id") }, { "from", account },
                { "fApp", app }, { "accounts", toArray(accounts) },
                { "account_appkeys", toArray(apps) } });
        return ok();
    };
    registerCommand("add_team_managers",
        [managers](CLocalTeamServer &s, const Request &r) { return managers(s, r, true); });
    registerCommand("remove_team_managers",
        [managers](CLocalTeamServer &s, const Request &r) { return managers(s, r, false); });

    registerCommand("transfer_managers", [](CLocalTeamServer &s, const Request &r) {
        Team *t = s.team(text(r.data, "id"));
        if (!t)
            return error(404, "no such team");
        if (s.roleOf(*t, r.user) != ROLE_OWNER)
            return error(403, "only the owner passes the team on");
        const QString to = s.memberId(text(r.data, "to"), text(r.data, "toApp"));
        // Stays valid below because only roles change, not the member list.
        Member *next = s.member(*t, to);
        if (!next)
            return error(404, "the new owner is not a member");
        // The old role is taken away first, so an owner who names himself ends as owner again.
        // Otherwise he becomes an ordinary member, not a manager.
        s.member(*t, r.user)->role = ROLE_MEMBER;
        next->role = ROLE_OWNER;
        // The team record repeats the owner, so it has to change together with the roles.
        t->info.insert("owner", next->account);
        t->info.insert("ownerApp", next->accountApp);
        s.touchMembers(*t);
        QString account, app;
        splitId(r.user, account, app);
        s.notify(s.memberIds(*t), r.user, 6,
            QJsonObject { { "team_id", text(t->info, "team_id") }, { "from", account },
                { "fApp", app }, { "to", next->account }, { "toApp", next->accountApp } });
        return ok();
    });

    registerCommand("updatememberinfo", [](CLocalTeamServer &s, const Request &r) {
        Team *t = s.team(text(r.data, "id"));
        if (!t)
            return error(404, "no such team");
        Member *m = s.member(*t, r.user);
        if (!m)
            return error(403, "only members change their data");
        const QJsonObject info = r.data.value("memberinfo").toObject();
        // Of the data sent only the nick is used; without one the old nick is cleared.
        m->nick = text(info, "nick_in_team");
        s.touchMembers(*t);
        s.notify(s.memberIds(*t), r.user, 10,
            QJsonObject { { "team_id", text(t->info, "team_id") }, { "account", m->account },
                { "accountApp", m->accountApp }, { "nick_in_team", m->nick },
                { "role", m->role } });
        return ok();
    });

    registerCommand("search_teams", [](CLocalTeamServer &s, const Request &r) {
        const QString id = text(r.data, "id");
        const QString name = text(r.data, "name");
        const QString type = text(r.data, "type");
        QJsonArray list;
        for (const QString &teamId : s.m_order) {
            // operator[] would create an empty team for an unknown id, so m_order may hold only
            // ids that are in m_teams.
            const Team &t = s.m_teams[teamId];
            // The filters add up, and an empty one lets everything pass. Id and type must match
            // exactly, while the name may be a part in any case: "dev" finds "Web DEV".
            if (!id.isEmpty() && id != teamId)
                continue;
            if (!name.isEmpty() && !text(t.info, "name").contains(name, Qt::CaseInsensitive))
                continue;
            if (!type.isEmpty() && type != text(t.info, "type"))
                continue;
            list.append(s.teamRecord(t));
        }
        return data(QJsonObject { { "teamlist", list }, { "totalcounts", list.size() } });
    });

    // The team record's portrait text and task link: team data changes (9).
    const auto setField = [](const char *wireKey, const char *teamKey) {
        // Builds one handler per field. The keys are kept as plain pointers, so they must be
        // string literals.
        return [wireKey, teamKey](CLocalTeamServer &s, const Request &r) {
            Team *t = s.team(text(r.data, "id"));
            if (!t)
                return error(404, "no such team");
            if (!manages(s.roleOf(*t, r.user)))
                return error(403, "only the owner and managers change the team");
            // A request without the key clears the field.
            t->info.insert(teamKey, text(r.data, wireKey));
            s.touchTeam(*t);
            s.notify(s.memberIds(*t), r.user, 9,
                QJsonObject {
                    { "timetag", QString::number(s.m_nClock) }, { "teaminfo", s.teamRecord(*t) } });
            return ok();
        };
    };
    registerCommand("update_team_head", setField("headinfo", "headinfo"));
    registerCommand("update_team_taskmng", setField("taskmng_id", "taskmng_id"));
}
