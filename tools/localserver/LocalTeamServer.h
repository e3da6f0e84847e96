#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class CLocalImConnection;
class CLocalImServer;

// The IM server's module "team": teams and discussions with their members, from the fixture's
// "teams" section. The team commands change that state and answer from it, with the rights the
// server enforces, and every change pushes its team notices (message type 2) through the
// message router, so a member who is offline gets them as "offMsg" after his sync. Which notice
// goes to whom is the table in the README. More commands of the module (bulletins, shared files)
// join with registerCommand.
class CLocalTeamServer
{
public:
    enum Role { ROLE_OWNER = 1, ROLE_MANAGER = 2, ROLE_MEMBER = 3 };

    struct Member
    {
        QString account; // the user id
        QString accountApp; // empty: the enterprise's own users
        int role = ROLE_MEMBER;
        QString nick;
        qint64 joinedAt = 0;
    };

    struct Team
    {
        QJsonObject info; // the team record as the server sends it (no members)
        QList<Member> members; // in the order they joined
        QHash<QString, QString> invites; // invitee id -> inviter id, until answered
    };

    // One received team command: who sent it, its method and its data.
    struct Request
    {
        QString user;
        QString cid;
        QJsonObject data;
        int sq = 0;
    };

    // What a command handler answers: the members of the reply ("data" or "err").
    using Handler = std::function<QJsonObject(CLocalTeamServer &teams, const Request &request)>;

    explicit CLocalTeamServer(CLocalImServer *server);

    // A "team" command of a signed-in connection; false for any other module.
    bool handle(CLocalImConnection *connection, const QJsonObject &envelope);
    // Runs one command as the user sent it, without a connection: the reply's members.
    QJsonObject run(const Request &request);
    // Adds or replaces the handling of one method.
    void registerCommand(const QString &cid, Handler handler);

    // How the method is answered from now on instead of by its handler, the state left
    // unchanged: the members of answer ("data" or "err"), or no reply at all for an empty one.
    // The command is still recorded.
    void setAnswer(const QString &cid, const QJsonObject &answer) { m_answers.insert(cid, answer); }
    void clearAnswers() { m_answers.clear(); }

    // Every team command received, in order.
    const QList<Request> &received() const { return m_received; }
    QList<Request> receivedOf(const QString &cid) const;

    Team *team(const QString &teamId);
    QStringList teamIds() const { return m_order; }
    // The member whose merged id ("id" or "id@app") is given, or null.
    Member *member(Team &team, const QString &memberId);
    // The merged id of an account: the enterprise's own users by their id alone.
    QString memberId(const QString &account, const QString &app) const;
    QString memberId(const Member &member) const
    {
        return memberId(member.account, member.accountApp);
    }
    // Role of a user in the team; 0 when not a member.
    int roleOf(Team &team, const QString &memberId);
    QStringList memberIds(const Team &team) const;
    // The same without one member: those a change by that member is told to.
    QStringList memberIdsBut(const Team &team, const QString &memberId) const;
    // Whether a role may manage the team: the owner's and the managers'.
    static bool manages(int role) { return role == ROLE_OWNER || role == ROLE_MANAGER; }

    // Pushes one team notice to each recipient (a merged id): a "msg" of type 2 with a "mid" of
    // its own, kept for recipients who are offline. `from` is the acting user.
    void notify(
        const QStringList &recipients, const QString &from, int subType, const QJsonObject &body);
    // The reply members of a success, and of a refusal.
    static QJsonObject data(const QJsonObject &members) { return QJsonObject { { "data", members } }; }
    static QJsonObject error(int code, const QString &message);
    // The team record as replies and notices carry it, with the current member count.
    QJsonObject teamRecord(const Team &team) const;
    // Marks the member list changed (member_updated_at) or the team data (updated_at).
    void touchMembers(Team &team);
    void touchTeam(Team &team);

private:
    void registerBuiltIns();
    void load(const QJsonArray &teams);
    QString newTeamId();

    CLocalImServer *m_pServer;
    QHash<QString, Handler> m_handlers;
    QHash<QString, QJsonObject> m_answers;
    QMap<QString, Team> m_teams;
    QStringList m_order;
    QList<Request> m_received;
    qint64 m_nNextTeam = 0;
    qint64 m_nClock = 1000;
};
