/*
 * Holds groups and their members in two maps that share the UTF-8 group id as key, and answers
 * lookups, searches and role questions from them. addGroup creates the entries in both maps and
 * removeGroup drops both; the member methods ignore a group that is not held, so a group must go
 * in before its members. The signed-in user, the display names and the cache folder come from
 * IPeopleHost when they are needed and are not stored here. The cache is a JSON text that toText
 * builds from both maps and loadFromText feeds back through addGroup and refreshGroupMembers.
 */
#include "models/people/CIMGroupModel.h"

#include "models/people/IPeopleHost.h"
#include "models/people/PeopleLog.h"
#include "runtime/CUtil.h"
#include "session/json/CJsonParam.h"
#include "store/CUserAccount.h"

#include <QFile>
#include <QSaveFile>

namespace {

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// Names longer than this (commas included) end the generated discussion name.
const int kGroupNameLimit = 15;

} // namespace

// The maps hold values, so the default copy is a full, independent one, including the team-list
// flag.
CIMGroupModel::CIMGroupModel() = default;
CIMGroupModel::CIMGroupModel(const CIMGroupModel &other) = default;
CIMGroupModel &CIMGroupModel::operator=(const CIMGroupModel &other) = default;
CIMGroupModel::~CIMGroupModel() = default;

void CIMGroupModel::addGroup(CTeamParam &team)
{
    const std::string id = team.getTeamId();
    m_groups[id] = team;
    m_members.emplace(id, MemberMap()); // an existing member list stays
}

// The record is stored under the id passed in, not under the team's own id, so the two must agree;
// the member list is not touched.
void CIMGroupModel::updateGroup(const QString &id, CTeamParam &team)
{
    const auto found = m_groups.find(utf8(id));
    if (found != m_groups.end())
        found->second = team;
}

void CIMGroupModel::removeGroup(const QString &id)
{
    // The key is converted once and erased from both maps, as a member list without its group
    // would break their pairing.
    const std::string key = utf8(id);
    m_groups.erase(key);
    m_members.erase(key);
}

// The team-list flag is left as it is; setGroupGot changes it.
void CIMGroupModel::clearAllGroups()
{
    m_groups.clear();
    m_members.clear();
}

bool CIMGroupModel::findGroupByID(const QString &id, CTeamParam &out) const
{
    const auto found = m_groups.find(utf8(id));
    if (found == m_groups.end())
        return false;
    out = found->second;
    return true;
}

bool CIMGroupModel::isMyGroup(const QString &id) const
{
    return m_groups.count(utf8(id)) != 0;
}

// Compares the record's owner with the signed-in user, so it works for a team that is not held.
// The overload taking an id asks something else: whether the group is held, whoever owns it.
bool CIMGroupModel::isMyGroup(CTeamParam &team) const
{
    return team.getOwner() == utf8(IPeopleHost::userId());
}

void CIMGroupModel::getAllTeamIDs(QStringList &out) const
{
    for (const auto &group : m_groups)
        out.append(QString::fromStdString(group.first));
}

int CIMGroupModel::getGroupList(QList<CTeamParam> &out, bool discussions, bool byRecent) const
{
    QStringList ids;
    for (const auto &group : m_groups) {
        if (group.second.isDisscussion() != discussions)
            continue;
        ids.append(QString::fromStdString(group.first));
        // Without byRecent the map's id order is already the final one, so the record can go out
        // at once.
        if (!byRecent)
            out.append(group.second);
    }
    if (!byRecent || ids.isEmpty())
        return 0;
    IPeopleHost *host = IPeopleHost::installed();
    QStringList ordered = host ? host->peopleSortGroupsByRecent(ids) : QStringList();
    ordered += ids; // whatever the sorting did not place keeps its order
    for (const QString &id : qAsConst(ordered)) {
        const auto found = m_groups.find(utf8(id));
        if (found != m_groups.end())
            out.append(found->second);
    }
    return 0;
}

void CIMGroupModel::getMyJoinedGroups(QList<CTeamParam> &out) const
{
    // Read once before the loop, as the user id stays the same for the whole pass.
    const std::string me = utf8(IPeopleHost::userId());
    for (const auto &group : m_groups)
        if (group.second.getOwner() != me)
            out.append(group.second);
}

void CIMGroupModel::getMyOwnGroups(QList<CTeamParam> &out) const
{
    const std::string me = utf8(IPeopleHost::userId());
    for (const auto &group : m_groups)
        if (group.second.getOwner() == me)
            out.append(group.second);
}

bool CIMGroupModel::searchGroupList(QString key, QList<CTeamParam> &out, bool discussions) const
{
    key = key.toUpper();
    // An empty key would be contained in every name; it adds nothing to the list instead. The
    // result is true here as well as after a search without hits, so callers look at the list.
    if (key.isEmpty())
        return true;
    for (const auto &group : m_groups) {
        if (group.second.isDisscussion() != discussions)
            continue;
        const QString name = QString::fromStdString(group.second.getName());
        QString pinyin, initials;
        CUtil::genPinYin(name, pinyin, initials, true);
        // The key is in upper case by now, so the name is raised too; pinyin and initials are
        // compared as genPinYin delivers them.
        if (name.toUpper().contains(key) || pinyin.contains(key) || initials.contains(key))
            out.append(group.second);
    }
    return true;
}

// Equal size plus the presence of each account means equal sets, provided the accounts passed in
// are distinct. The user's own account has to be among them if the member list holds it.
QString CIMGroupModel::findDiscussionByMembers(const QStringList &accounts) const
{
    QString result;
    for (const auto &group : m_groups) {
        if (!group.second.isDisscussion())
            continue;
        const auto members = m_members.find(group.first);
        if (members == m_members.end() || members->second.size() != size_t(accounts.size()))
            continue;
        bool all = true;
        for (const QString &account : accounts) {
            if (!members->second.count(utf8(account))) {
                all = false;
                break;
            }
        }
        // The search goes on after a match, so the last in byte order wins: of the matching ids
        // "12" and "9" the result is "9", because '9' sorts after '1'.
        if (all)
            result = QString::fromStdString(group.first);
    }
    return result;
}

QString CIMGroupModel::genGroupName(const QStringList &accounts) const
{
    CUserAccount *account = IPeopleHost::account();
    QString name = account ? account->getDisplayName() : QString();
    const QString me = account ? account->getUserId() : QString();
    IPeopleHost *host = IPeopleHost::installed();
    for (const QString &id : accounts) {
        // The own display name already opens the result, so the own account is skipped.
        if (id == me)
            continue;
        QString shown = host ? host->peopleDisplayName(id, JID_TYPE_USER, false, true) : QString();
        if (shown.isEmpty())
            shown = id;
        // The sum leaves out the comma, hence >=: 5 characters plus a name of 9 make 14, and the
        // comma brings them to 15, while a name of 10 ends the loop. Later, shorter names are not
        // tried after that. The own name is taken whole, whatever its length.
        if (name.size() + shown.size() >= kGroupNameLimit)
            break;
        if (!name.isEmpty())
            name += QLatin1Char(',');
        name += shown;
    }
    return name;
}

// The member is filed under its own account and replaces an entry with the same one. For a group
// that is not held nothing happens, which keeps m_members from gaining a list without a group.
void CIMGroupModel::addGroupMember(const QString &teamId, CTeamMemberParam &member)
{
    const auto members = m_members.find(utf8(teamId));
    if (members != m_members.end())
        members->second[member.getAccount()] = member;
}

// Takes the team from the member itself, so its team id must be set. A member not yet held is
// added, unlike updateGroup, which ignores an unknown id.
void CIMGroupModel::updateGroupMember(CTeamMemberParam &member)
{
    addGroupMember(QString::fromStdString(member.getTeamId()), member);
}

void CIMGroupModel::removeGroupMember(const QString &teamId, const QString &account)
{
    const auto members = m_members.find(utf8(teamId));
    if (members != m_members.end())
        members->second.erase(utf8(account));
}

void CIMGroupModel::clearGroupMembers(const QString &teamId)
{
    const auto members = m_members.find(utf8(teamId));
    if (members != m_members.end())
        members->second.clear();
}

void CIMGroupModel::refreshGroupMembers(const QString &teamId, QList<CTeamMemberParam> &list)
{
    const auto members = m_members.find(utf8(teamId));
    if (members == m_members.end())
        return;
    // Accounts missing from the new list must vanish, so the old entries go before the new ones
    // come in.
    members->second.clear();
    for (const CTeamMemberParam &member : qAsConst(list))
        members->second[member.getAccount()] = member;
}

bool CIMGroupModel::findGroupMember(const QString &teamId, const QString &account,
                                    CTeamMemberParam &out) const
{
    const auto members = m_members.find(utf8(teamId));
    if (members == m_members.end())
        return false;
    const auto found = members->second.find(utf8(account));
    if (found == members->second.end())
        return false;
    out = found->second;
    return true;
}

// The return value is 0 whatever was found; getGroupMemberCount gives the number.
int CIMGroupModel::getGroupMembers(const QString &teamId, QList<CTeamMemberParam> &out) const
{
    const auto members = m_members.find(utf8(teamId));
    if (members != m_members.end())
        for (const auto &member : members->second)
            out.append(member.second);
    return 0;
}

int CIMGroupModel::getGroupMemberCount(const QString &teamId) const
{
    const auto members = m_members.find(utf8(teamId));
    return members == m_members.end() ? 0 : int(members->second.size());
}

// Goes by the roles in the member list, not by the owner in the team record, so it finds nobody
// until the members have been filled in.
bool CIMGroupModel::getGroupOwner(const QString &teamId, CTeamMemberParam &out) const
{
    const auto members = m_members.find(utf8(teamId));
    if (members == m_members.end())
        return false;
    for (const auto &member : members->second) {
        if (member.second.getRole() == CTeamMemberParam::ROLE_OWNER) {
            out = member.second;
            return true;
        }
    }
    return false;
}

int CIMGroupModel::getAdminCounts(const QString &teamId) const
{
    const auto members = m_members.find(utf8(teamId));
    if (members == m_members.end())
        return 0;
    int count = 0;
    // Managers alone are counted; the owner has a role of its own and does not add to the number.
    for (const auto &member : members->second)
        count += member.second.getRole() == CTeamMemberParam::ROLE_MANAGER ? 1 : 0;
    return count;
}

// The owner in the team record takes precedence over the role in the member list, so the owner is
// recognised even before the members are there. An unknown group or account gives ROLE_MEMBER, so
// that answer does not prove membership.
CIMGroupModel::TEAM_MEMBER_ROLE CIMGroupModel::getMemberRole(const QString &teamId,
                                                             const QString &account) const
{
    const std::string id = utf8(teamId);
    const auto group = m_groups.find(id);
    if (group == m_groups.end())
        return CTeamMemberParam::ROLE_MEMBER;
    if (account == QString::fromStdString(group->second.getOwner()))
        return CTeamMemberParam::ROLE_OWNER;
    const auto members = m_members.find(id);
    if (members != m_members.end()) {
        const auto found = members->second.find(utf8(account));
        if (found != members->second.end())
            return found->second.getRole();
    }
    return CTeamMemberParam::ROLE_MEMBER;
}

QString CIMGroupModel::cacheFilePath()
{
    CUserAccount *account = IPeopleHost::account();
    const QString home = account ? account->getOrganizationDBPath() : QString();
    // The file name is appended without a separator, so the folder path has to end in one:
    // "/data/u1/" gives "/data/u1/groupinfo.json".
    return home.isEmpty() ? QString() : home + QStringLiteral("groupinfo.json");
}

bool CIMGroupModel::loadFromFile()
{
    // Emptied before the first check, so a missing or empty file leaves no groups of an earlier
    // load behind.
    clearAllGroups();
    const QString path = cacheFilePath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    if (text.isEmpty())
        return false;
    if (!loadFromText(text)) {
        qCWarning(lcKxPeople, "group model: %s is not a team cache; ignored", qPrintable(path));
        return false;
    }
    m_bGroupGot = true;
    return true;
}

bool CIMGroupModel::loadFromText(const QString &text)
{
    Json::Value root;
    if (!CJsonParam::parseJson(text.toUtf8().toStdString(), root) || !root.isObject())
        return false;
    const Json::Value &list = root["teamlist"];
    // A null list, as from a missing "teamlist", is accepted and loads no groups; another type
    // marks the text as something other than a team cache.
    if (!list.isArray() && !list.isNull())
        return false;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value &entry = list[i];
        if (!entry.isObject())
            continue;
        CTeamParam team;
        // The group has to be added before refreshGroupMembers below, which ignores ids that are
        // not held.
        if (team.getFromJson(entry["teaminfo"]))
            addGroup(team);
        QList<CTeamMemberParam> members;
        const Json::Value &memberList = entry["memberlist"];
        // toText writes null for a group without members; the isArray test lets that pass as an
        // empty list.
        for (Json::ArrayIndex m = 0; memberList.isArray() && m < memberList.size(); ++m) {
            CTeamMemberParam member;
            if (member.getFromJson(memberList[m]))
                members.append(member);
        }
        refreshGroupMembers(QString::fromStdString(team.getTeamId()), members);
    }
    return true;
}

std::string CIMGroupModel::toText() const
{
    Json::Value list(Json::arrayValue);
    // Walks the groups in id order and their members in account order, so equal contents give the
    // same order in the text.
    for (const auto &group : m_groups) {
        Json::Value entry(Json::objectValue);
        Json::Value info(Json::objectValue);
        CTeamParam team = group.second;
        team.toJson(info);
        entry["teaminfo"] = info;
        Json::Value memberList; // null while the group has no members
        const auto members = m_members.find(group.first);
        if (members != m_members.end()) {
            for (const auto &member : members->second) {
                Json::Value one(Json::objectValue);
                CTeamMemberParam copy = member.second;
                copy.toJson(one);
                // The first append turns the null value into an array.
                memberList.append(one);
            }
        }
        entry["memberlist"] = memberList;
        list.append(entry);
    }
    Json::Value root(Json::objectValue);
    root["teamlist"] = list;
    return CJsonParam::JsonObjToString(root);
}

bool CIMGroupModel::saveToFile() const
{
    const QString path = cacheFilePath();
    if (path.isEmpty())
        return false;
    // Output goes to a temporary file that replaces the cache at commit(), so the early returns
    // before it leave the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcKxPeople, "group model: cannot write %s: %s", qPrintable(path),
                  qPrintable(file.errorString()));
        return false;
    }
    const std::string text = toText();
    // QSaveFile's commit does not see a short write: check it, and the flush of its buffer,
    // and keep the old file when either fails.
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush()) {
        qCWarning(lcKxPeople, "group model: cannot write %s: %s", qPrintable(path),
                  qPrintable(file.errorString()));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qCWarning(lcKxPeople, "group model: cannot write %s: %s", qPrintable(path),
                  qPrintable(file.errorString()));
        return false;
    }
    return true;
}
