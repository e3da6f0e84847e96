/*
 * Adds the bulletin and shared-file commands to a team server's command table. The handlers work
 * on one Board held by shared pointer, while teams, roles and notices stay with CLocalTeamServer.
 * A request first passes teamFor, which finds the team and checks the sender's right; then the
 * handler reads or changes the team's list. Changes are told to the other members before the reply
 * goes back to the sender. Publishing, removing and listing are built by small factories, so
 * bulletins and files share the removing and listing code.
 */
#include "LocalTeamBoard.h"

#include "LocalTeamServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace {

using Request = CLocalTeamServer::Request;

// State shared by the handlers. Both id counters start at 1 and only grow, so an id is not used
// twice. The clock is a counter that moves one step per stamp, not the real time, so later changes
// carry larger stamps.
struct Board
{
    QHash<QString, QList<QJsonObject>> bulletins; // team id -> records, newest first
    QHash<QString, QList<QJsonObject>> files;     // team id -> records, in sharing order
    int nextBulletin = 1;
    int nextFile = 1;
    qint64 clock = 1700000000;
};

QString text(const QJsonObject &o, const char *key)
{
    // A missing key or a value that is no string gives an empty text.
    return o.value(QLatin1String(key)).toString();
}

QList<int> idsOf(const QJsonObject &data, const char *key)
{
    QList<int> out;
    // An entry that is no number, such as "5" in quotes, reads as 0 and matches no record, since
    // record ids start at 1.
    for (const QJsonValue &v : data.value(QLatin1String(key)).toArray())
        out.append(v.toInt());
    return out;
}

enum class Right { Member, Manager };

// The team a request names when its sender may act on it; otherwise null, with the refusal.
CLocalTeamServer::Team *teamFor(CLocalTeamServer &s, const Request &r, Right right,
                                QJsonObject &refusal)
{
    // The returned pointer leads into the server's own store, so it is for use within the running
    // handler only. Role 0 means the sender is not in the team.
    CLocalTeamServer::Team *t = s.team(text(r.data, "id"));
    const int role = t ? s.roleOf(*t, r.user) : 0;
    if (!t)
        refusal = CLocalTeamServer::error(404, "no such team");
    else if (!role)
        refusal = CLocalTeamServer::error(403, "not a member");
    else if (right == Right::Manager && !CLocalTeamServer::manages(role))
        refusal = CLocalTeamServer::error(403, "only the owner and managers may");
    else
        return t;
    return nullptr;
}

// One page of a list: "pageno" one-based, "pagesize" at least 1.
QJsonArray page(const QList<QJsonObject> &all, const QJsonObject &request)
{
    // Page 3 of 23 records at size 10 covers indexes 20 to 22, and page 4 is empty. A size or
    // number below 1 counts as 1; missing values mean size 10 and page 1.
    const int size = qMax(1, request.value("pagesize").toInt(10));
    const int number = qMax(1, request.value("pageno").toInt(1));
    QJsonArray out;
    for (int i = (number - 1) * size; i < all.size() && i < number * size; ++i)
        out.append(all.at(i));
    return out;
}

} // namespace

void addTeamBoardCommands(CLocalTeamServer &teams)
{
    // Each handler holds a copy of this pointer, so the board outlives this function for as long
    // as a handler is registered.
    auto board = std::make_shared<Board>();

    // Published or changed: the record back to the sender, notice 13 to the others.
    const auto publish = [board](bool change) {
        // The flag is bound when the command is registered: false builds the handler that adds,
        // true the one that changes.
        return [board, change](CLocalTeamServer &s, const Request &r) -> QJsonObject {
            QJsonObject refusal;
            CLocalTeamServer::Team *t = teamFor(s, r, Right::Manager, refusal);
            if (!t)
                return refusal;
            const QString teamId = text(r.data, "id");
            const QJsonObject sent = r.data.value("team_bulletin").toObject();
            // Creates the empty list on a team's first bulletin. The reference must not be used
            // after another key is inserted in the hash.
            QList<QJsonObject> &list = board->bulletins[teamId];
            QJsonObject record;
            if (change) {
                const int id = sent.value("bulletin_id").toInt();
                int at = -1;
                for (int i = 0; i < list.size(); ++i)
                    if (list.at(i).value("bulletin_id").toInt() == id)
                        at = i;
                // Refused before the list is touched, so an unknown id leaves the order as it was.
                if (at < 0)
                    return CLocalTeamServer::error(404, "no such bulletin");
                // Taken out here and put back at the front below: a changed bulletin becomes the
                // newest, but keeps its id, created_at and status.
                record = list.takeAt(at);
            } else {
                record.insert("bulletin_id", board->nextBulletin++);
                record.insert("created_at", ++board->clock);
                record.insert("status", 1);
            }
            record.insert("team_id", teamId);
            // Also overwritten on a change, so the record names whoever edited it last.
            record.insert("account", r.user);
            // The three texts are replaced together; one left out of the request becomes empty
            // instead of keeping its old value.
            for (const char *key : { "subject", "content", "tag" })
                record.insert(key, text(sent, key));
            // A second step of the clock: the first bulletin on a fresh board has created_at
            // 1700000001 and updated_at 1700000002.
            record.insert("updated_at", ++board->clock);
            list.prepend(record);
            s.notify(s.memberIdsBut(*t, r.user), r.user, 13,
                     QJsonObject{ { "id", teamId }, { "from", r.user }, { "fApp", text(r.data, "fApp") },
                                  { "team_bulletin", record } });
            return CLocalTeamServer::data(record);
        };
    };
    teams.registerCommand("add_team_bulletin", publish(false));
    teams.registerCommand("update_team_bulletin", publish(true));

    // Removed: the listed records the sender may remove (all or none), notice subType to the
    // others; the sender of a record may remove it when sharerMay.
    using Lists = QHash<QString, QList<QJsonObject>> Board::*;
    // The member pointer selects which of the board's tables the handler works on. The keys are
    // kept as plain pointers, so they must be string literals or live as long as the handler.
    const auto remover = [board](Lists lists, const char *listKey, const char *idKey,
                                 int subType, Right right, bool sharerMay) {
        return [=](CLocalTeamServer &s, const Request &r) -> QJsonObject {
            QJsonObject refusal;
            CLocalTeamServer::Team *t = teamFor(s, r, right, refusal);
            if (!t)
                return refusal;
            const QString teamId = text(r.data, "id");
            const bool manager = CLocalTeamServer::manages(s.roleOf(*t, r.user));
            const QList<int> ids = idsOf(r.data, listKey);
            QList<QJsonObject> &list = ((*board).*lists)[teamId];
            // Checks the listed records before removing one, which makes the call all or none: a
            // member who names his own file 3 and someone else's 4 is refused and both stay. Ids
            // the team does not have are ignored.
            for (const QJsonObject &record : list) {
                const bool own = sharerMay && text(record, "account") == r.user;
                if (ids.contains(record.value(idKey).toInt()) && !manager && !own)
                    return CLocalTeamServer::error(403, "only the sharer and managers may");
            }
            QJsonArray removed;
            // Runs backwards so that removeAt does not shift entries still to be visited.
            // Prepending restores list order: from records 1, 2, 3 with ids 1 and 3 it takes 3,
            // then 1, and reports [1, 3].
            for (int i = list.size() - 1; i >= 0; --i) {
                const int id = list.at(i).value(idKey).toInt();
                if (ids.contains(id)) {
                    list.removeAt(i);
                    removed.prepend(id);
                }
            }
            s.notify(s.memberIdsBut(*t, r.user), r.user, subType,
                     QJsonObject{ { "id", teamId }, { "from", r.user }, { listKey, removed } });
            return CLocalTeamServer::data(QJsonObject{ { "team_id", teamId }, { listKey, removed } });
        };
    };
    // A page of a team's records, for its members.
    const auto lister = [board](Lists lists, const char *replyKey) {
        return [=](CLocalTeamServer &s, const Request &r) -> QJsonObject {
            QJsonObject refusal;
            if (!teamFor(s, r, Right::Member, refusal))
                return refusal;
            const QString teamId = text(r.data, "id");
            // Creates an empty list for a team without records, which is answered as an empty page
            // with a total of 0.
            const QList<QJsonObject> &list = ((*board).*lists)[teamId];
            // The total counts the whole list, not the page, so a client can tell whether more
            // pages follow.
            return CLocalTeamServer::data(QJsonObject{ { "team_id", teamId },
                                     { replyKey, page(list, r.data) },
                                     { "totalcounts", list.size() } });
        };
    };
    // The sharer exception is off here: teamFor lets only managers through.
    teams.registerCommand("remove_team_bulletin",
                          remover(&Board::bulletins, "bulletins", "bulletin_id", 14,
                                  Right::Manager, false));
    teams.registerCommand("get_team_bulletin_list", lister(&Board::bulletins, "bulletinlist"));

    teams.registerCommand("add_team_sharefile", [board](CLocalTeamServer &s, const Request &r) {
        QJsonObject refusal;
        CLocalTeamServer::Team *t = teamFor(s, r, Right::Member, refusal);
        if (!t)
            return refusal;
        const QString teamId = text(r.data, "id");
        const QJsonObject sent = r.data.value("team_sharefile").toObject();
        // The task id is the one field a share must have; the others are stored as sent.
        if (text(sent, "task_id").isEmpty())
            return CLocalTeamServer::error(400, "no task id");
        // Braced initialisers run in order, so updated_at reads the clock after created_at has
        // moved it and both stamps are equal.
        QJsonObject record{ { "sharefile_id", board->nextFile++ },
                            { "team_id", teamId },
                            { "account", r.user },
                            { "task_id", text(sent, "task_id") },
                            { "file_name", text(sent, "file_name") },
                            { "file_size", sent.value("file_size") },
                            { "expire_time", sent.value("expire_time") },
                            { "status", 1 },
                            { "created_at", ++board->clock },
                            { "updated_at", board->clock } };
        board->files[teamId].append(record);
        s.notify(s.memberIdsBut(*t, r.user), r.user, 15,
                 QJsonObject{ { "id", teamId }, { "from", r.user }, { "fName", text(r.data, "fName") },
                              { "team_sharefile", record } });
        return CLocalTeamServer::data(record);
    });

    // Any member gets past teamFor; the check per record then limits him to files he shared
    // himself, unless he is a manager.
    teams.registerCommand("remove_team_sharefile",
                          remover(&Board::files, "sharefiles", "sharefile_id", 16, Right::Member,
                                  true));
    teams.registerCommand("get_team_sharefile_list", lister(&Board::files, "sharefilelist"));
}
