#pragma once

#include "runtime/KxCore2Global.h"
#include "teams/CTeamMemberParam.h"
#include "teams/CTeamParam.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <string>

// The teams and discussions the signed-in user belongs to, with their members, in memory. The
// team handler fills it; between runs it is cached in "groupinfo.json" in the user's folder.
// Ids and accounts are kept as UTF-8 and iterated in ascending byte order. GUI thread only.
class KXCORE2_EXPORT CIMGroupModel
{
public:
    using TEAM_MEMBER_ROLE = CTeamMemberParam::TEAM_MEMBER_ROLE;

    CIMGroupModel();
    CIMGroupModel(const CIMGroupModel &other);
    CIMGroupModel &operator=(const CIMGroupModel &other);
    ~CIMGroupModel();

    // A known id gets its record replaced (its members stay); a new one an empty member list.
    void addGroup(CTeamParam &team);
    // Only for a known id.
    void updateGroup(const QString &id, CTeamParam &team);
    void removeGroup(const QString &id);
    void clearAllGroups();
    bool findGroupByID(const QString &id, CTeamParam &out) const;
    // The user belongs to the group: it is held.
    bool isMyGroup(const QString &id) const;
    // The user owns the team.
    bool isMyGroup(CTeamParam &team) const;
    void getAllTeamIDs(QStringList &out) const;
    // The teams (discussions false) or discussions, by id or, with byRecent, by the user's
    // recent conversations; returns 0.
    int getGroupList(QList<CTeamParam> &out, bool discussions, bool byRecent) const;
    void getMyJoinedGroups(QList<CTeamParam> &out) const;
    void getMyOwnGroups(QList<CTeamParam> &out) const;
    // Groups of the kind whose name, full pinyin or initials hold the key (any case).
    bool searchGroupList(QString key, QList<CTeamParam> &out, bool discussions) const;
    // The discussion whose members are exactly the accounts; the greatest such id, or empty.
    QString findDiscussionByMembers(const QStringList &accounts) const;
    // The own name and the others' names joined by ",", at most 15 characters.
    QString genGroupName(const QStringList &accounts) const;

    void addGroupMember(const QString &teamId, CTeamMemberParam &member);
    void updateGroupMember(CTeamMemberParam &member);
    void removeGroupMember(const QString &teamId, const QString &account);
    void clearGroupMembers(const QString &teamId);
    // Replaces the members of a held group; a later duplicate account wins.
    void refreshGroupMembers(const QString &teamId, QList<CTeamMemberParam> &list);
    bool findGroupMember(const QString &teamId, const QString &account,
                         CTeamMemberParam &out) const;
    int getGroupMembers(const QString &teamId, QList<CTeamMemberParam> &out) const;
    // How many members of the team are held, without copying them.
    int getGroupMemberCount(const QString &teamId) const;
    bool getGroupOwner(const QString &teamId, CTeamMemberParam &out) const;
    int getAdminCounts(const QString &teamId) const;
    TEAM_MEMBER_ROLE getMemberRole(const QString &teamId, const QString &account) const;

    bool isGroupGot() const { return m_bGroupGot; }
    void setGroupGot(bool got) { m_bGroupGot = got; }

    // The cache file in the user's folder. loadFromFile empties the model first and sets the
    // team-list flag when the file was read.
    bool loadFromFile();
    // Written whole through a temporary file: a failed save leaves the previous cache.
    bool saveToFile() const;
    // Where the cache lies for the signed-in user; empty without one.
    static QString cacheFilePath();

private:
    using MemberMap = std::map<std::string, CTeamMemberParam>;

    bool loadFromText(const QString &text);
    std::string toText() const;

    std::map<std::string, CTeamParam> m_groups;
    // Exactly one entry per held group.
    std::map<std::string, MemberMap> m_members;
    bool m_bGroupGot = false;
};
