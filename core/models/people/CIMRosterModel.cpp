/*
 * Keeps the contact list as groups of heap-allocated contacts and answers lookups and searches by
 * walking them in order. The model owns its groups and a group owns its items, so copying at
 * either level clones what lies below and clearing deletes it; a pointer handed out is valid only
 * as long as its group or item. A group caches its online count, so a status set directly on an
 * item shows there only after the next recount. The account, fixed texts and card names come
 * through IPeopleHost, which therefore has to be installed before the my-device group is built.
 */
#include "models/people/CIMRosterModel.h"

#include "models/CIMJid.h"
#include "models/people/IPeopleHost.h"
#include "runtime/CUtil.h"
#include "store/CUserAccount.h"

#include <QHash>
#include <QSet>

#include <algorithm>

CIMRosterItem::CIMRosterItem() = default;

// The uid stands in as the name until setName is called.
CIMRosterItem::CIMRosterItem(const QString &uid)
    : m_strUID(uid)
    , m_strName(uid)
{
}

CIMRosterItem::~CIMRosterItem() = default;

bool CIMRosterItem::IsOutUser(const QString &id)
{
    // An id without "@" names no app and counts as a user of the own one; so does an id whose app
    // key comes out empty below.
    if (!id.contains(QLatin1Char('@')))
        return false;
    QString userId, appKey;
    CIMJid::splitUserId(id, userId, appKey);
    if (appKey.isEmpty())
        return false;
    CUserAccount *account = IPeopleHost::account();
    // Without an account there is no list of keys to compare with, so an id that carries an app
    // key counts as outside.
    if (!account)
        return true;
    // The account lists its keys as std::string, so the comparison is byte by byte on UTF-8 and
    // case-sensitive.
    const std::string key = appKey.toUtf8().toStdString();
    const std::list<std::string> &crossApps = account->GetUserPrivileges().getCrossGroupApps();
    return std::find(crossApps.begin(), crossApps.end(), key) == crossApps.end();
}

bool CIMRosterItem::isMyphone() const
{
    return m_strUID == IPeopleHost::userId();
}

CIMRosterGroup::CIMRosterGroup() = default;

CIMRosterGroup::CIMRosterGroup(int id, const QString &name, ROSTER_GROUP_TYPE type)
    : m_nGroupId(id)
    , m_strGroupName(name)
    , m_eGroupType(type)
{
}

// The cached online count can be taken over because the clones carry the same show status as their
// sources.
CIMRosterGroup::CIMRosterGroup(const CIMRosterGroup &other)
    : m_nGroupId(other.m_nGroupId)
    , m_strGroupName(other.m_strGroupName)
    , m_eGroupType(other.m_eGroupType)
    , m_nOnlineCount(other.m_nOnlineCount)
{
    copyItemsFrom(other);
}

CIMRosterGroup &CIMRosterGroup::operator=(const CIMRosterGroup &other)
{
    // Without this test clearItems would delete the very items that are to be copied.
    if (this == &other)
        return *this;
    // This also zeroes the online count, so it has to run before the count is assigned.
    clearItems(true);
    m_nGroupId = other.m_nGroupId;
    m_strGroupName = other.m_strGroupName;
    m_eGroupType = other.m_eGroupType;
    m_nOnlineCount = other.m_nOnlineCount;
    copyItemsFrom(other);
    return *this;
}

CIMRosterGroup::~CIMRosterGroup()
{
    clearItems(true);
}

void CIMRosterGroup::copyItemsFrom(const CIMRosterGroup &other)
{
    m_items.reserve(other.m_items.size());
    for (const CIMRosterItem *item : other.m_items)
        m_items.push_back(item->clone());
}

CIMRosterItem *CIMRosterGroup::addItem(const QString &uid)
{
    if (CIMRosterItem *held = findItem(uid))
        return held;
    auto *item = new CIMRosterItem(uid);
    // Only this overload sets the group id; an item passed in by pointer keeps the one it came
    // with.
    item->setGroupId(m_nGroupId);
    m_items.push_back(item);
    refeshOnlineInfo();
    return item;
}

// The group deletes the item later, so it must come from new and belong to no other group.
void CIMRosterGroup::addItem(CIMRosterItem *item)
{
    if (!item)
        return;
    m_items.push_back(item);
    if (!item->isService())
        refeshOnlineInfo();
}

CIMRosterItem *CIMRosterGroup::findItem(const QString &uid) const
{
    for (CIMRosterItem *item : m_items)
        if (item->getUID() == uid)
            return item;
    return nullptr;
}

// Deletes the item, so pointers to it held elsewhere become invalid. Only the first match goes; a
// duplicate taken in by pointer would stay.
bool CIMRosterGroup::removeItem(const QString &uid)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->getUID() == uid) {
            delete *it;
            // erase invalidates the iterator, so the loop has to be left right after it.
            m_items.erase(it);
            refeshOnlineInfo();
            return true;
        }
    }
    return false;
}

// With deleteItems false the items stay alive and the list merely forgets them, so the caller must
// already hold their pointers and now owns them.
void CIMRosterGroup::clearItems(bool deleteItems)
{
    if (deleteItems)
        for (CIMRosterItem *item : m_items)
            delete item;
    m_items.clear();
    m_nOnlineCount = 0;
}

// Counts afresh instead of adjusting the old number. Every nonzero status counts as online: 0, 1
// and 3 give 2.
void CIMRosterGroup::refeshOnlineInfo()
{
    m_nOnlineCount = int(std::count_if(m_items.begin(), m_items.end(),
                                       [](const CIMRosterItem *i) { return i->getShowStatus() != 0; }));
}

// The new status is read from the item, not from the argument, so it has to be set on the item
// before this call. An item this group does not hold, judged by pointer, changes nothing.
void CIMRosterGroup::onPresenceChanged(CIMRosterItem *item, RosterPresenceShow)
{
    if (std::find(m_items.begin(), m_items.end(), item) != m_items.end())
        refeshOnlineInfo();
}

// The total is taken live from the list, while the online number is the one from the last recount.
void CIMRosterGroup::getGroupInfo(int &total, int &online) const
{
    total = int(m_items.size());
    online = m_nOnlineCount;
}

CIMRosterModel::CIMRosterModel() = default;

CIMRosterModel::CIMRosterModel(const CIMRosterModel &other)
{
    for (const CIMRosterGroup *group : other.m_groups)
        m_groups.push_back(new CIMRosterGroup(*group));
}

CIMRosterModel &CIMRosterModel::operator=(const CIMRosterModel &other)
{
    if (this == &other)
        return *this;
    clear();
    for (const CIMRosterGroup *group : other.m_groups)
        m_groups.push_back(new CIMRosterGroup(*group));
    return *this;
}

CIMRosterModel::~CIMRosterModel()
{
    clear();
}

CIMRosterGroup *CIMRosterModel::addGroup(int id, const QString &name, ROSTER_GROUP_TYPE type)
{
    // A held group keeps its place, and the name and type passed in are ignored. Its items are
    // deleted, so item pointers taken from it earlier become invalid.
    if (CIMRosterGroup *held = findGroup(id)) {
        held->clearItems(true);
        return held;
    }
    auto *group = new CIMRosterGroup(id, name, type);
    switch (type) {
    case ROSTER_GROUP_MYDEVICE:
        m_groups.insert(m_groups.begin(), group);
        break;
    // With groups -1 and 7 held, min(1, 2) = 1 puts the new one between them; with none held,
    // min(1, 0) = 0 keeps the position in range.
    case ROSTER_GROUP_DEFAULT:
        // Behind the my-device group; first while there is no group yet.
        m_groups.insert(m_groups.begin() + std::min<size_t>(1, m_groups.size()), group);
        break;
    // These groups stay in the order they were added, so the service-number group ends up last
    // only when it is added last.
    default:
        m_groups.push_back(group);
        break;
    }
    return group;
}

bool CIMRosterModel::addMyDeviceGroup()
{
    // addGroup would empty a group already held, so this test comes first and keeps the existing
    // phone entry.
    if (findGroup(-1))
        return false;
    CIMRosterGroup *group = addGroup(-1, IPeopleHost::resString(QStringLiteral("IDS_CONTACTS_MYDEVICE")),
                                     ROSTER_GROUP_MYDEVICE);
    // Using the signed-in user's id as the uid is what makes isMyphone recognise this entry.
    CIMRosterItem *phone = group->addItem(IPeopleHost::userId());
    phone->setName(IPeopleHost::resString(QStringLiteral("IDS_CONTACTS_MYPHONE")));
    // The static flag keeps the phone out of searchUserList.
    phone->setStatic(true);
    return true;
}

bool CIMRosterModel::addSNGroup()
{
    if (findGroup(-2))
        return false;
    addGroup(-2, IPeopleHost::resString(QStringLiteral("IDS_DIALOG_NUMBER_SERVICE_ID")),
             ROSTER_GROUP_SERVICE);
    return true;
}

// Ids are unique because addGroup looks here before it creates a group, so the first match is the
// only one.
CIMRosterGroup *CIMRosterModel::findGroup(int id) const
{
    for (CIMRosterGroup *group : m_groups)
        if (group->getGroupId() == id)
            return group;
    return nullptr;
}

QString CIMRosterModel::getGroupName(int id) const
{
    const CIMRosterGroup *group = findGroup(id);
    return group ? group->getGroupName() : QString();
}

void CIMRosterModel::changeGroupName(int id, const QString &name)
{
    if (CIMRosterGroup *group = findGroup(id))
        group->setGroupName(name);
}

void CIMRosterModel::removeGroup(int id)
{
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
        if ((*it)->getGroupId() == id) {
            delete *it;
            m_groups.erase(it);
            return;
        }
    }
}

void CIMRosterModel::clear()
{
    for (CIMRosterGroup *group : m_groups)
        delete group;
    m_groups.clear();
}

void CIMRosterModel::getAllGroups(QVector<CIMRosterGroup *> &out) const
{
    for (CIMRosterGroup *group : m_groups)
        out.append(group);
}

void CIMRosterModel::getAllGroupIds(QList<int> &out, bool withFixed) const
{
    for (const CIMRosterGroup *group : m_groups) {
        const ROSTER_GROUP_TYPE type = group->getGroupType();
        // Fixed groups are told by their type here, not by the ids -1 and -2.
        if (withFixed || (type != ROSTER_GROUP_MYDEVICE && type != ROSTER_GROUP_SERVICE))
            out.append(group->getGroupId());
    }
}

// A result of 0 also means that there is no default group, so it cannot be told from a default
// group whose id is 0.
int CIMRosterModel::getDefaultGroupId() const
{
    for (const CIMRosterGroup *group : m_groups)
        if (group->getGroupType() == ROSTER_GROUP_DEFAULT)
            return group->getGroupId();
    return 0;
}

// Appends without clearing and returns the size of the whole list: with 2 entries already in it
// and 3 items in the group, the result is 5. An unknown id adds nothing.
int CIMRosterModel::getGroupItems(int id, QVector<CIMRosterItem *> &out) const
{
    if (CIMRosterGroup *group = findGroup(id))
        for (CIMRosterItem *item : *group->getAllItems())
            out.append(item);
    return out.size();
}

// An unknown id leaves both numbers untouched, so the caller should initialise them.
void CIMRosterModel::getGroupMemberStatus(int id, int &total, int &online) const
{
    if (const CIMRosterGroup *group = findGroup(id))
        group->getGroupInfo(total, online);
}

// When several groups hold the uid, the one earliest in display order wins.
CIMRosterItem *CIMRosterModel::findItemByUID(const QString &uid) const
{
    for (const CIMRosterGroup *group : m_groups)
        if (CIMRosterItem *item = group->findItem(uid))
            return item;
    return nullptr;
}

bool CIMRosterModel::isStaticItem(const QString &uid) const
{
    const CIMRosterItem *item = findItemByUID(uid);
    return item && item->isStatic();
}

void CIMRosterModel::deleteItemByUID(const QString &uid)
{
    for (CIMRosterGroup *group : m_groups)
        if (group->removeItem(uid))
            return;
}

// Results are appended as copies, so they outlive later changes to the model. The return value is
// true in every case, also when nothing matches or the key is empty.
bool CIMRosterModel::searchUserList(QString key, QList<CIMRosterItem> &out) const
{
    key = key.toUpper();
    if (key.isEmpty())
        return true;
    IPeopleHost *host = IPeopleHost::installed();
    // The cards' names in one read, not one per contact.
    QHash<QString, QString> cardNames;
    // Without a host the map stays empty and the roster names are searched instead.
    if (host) {
        QStringList ids;
        QSet<QString> seen;
        for (CIMRosterGroup *group : m_groups) {
            for (const CIMRosterItem *item : *group->getAllItems()) {
                // A contact may sit in several groups; the set makes sure its card is asked for
                // once.
                if (!item->isStatic() && !seen.contains(item->getUID())) {
                    seen.insert(item->getUID());
                    ids << item->getUID();
                }
            }
        }
        host->peopleCardNames(ids, cardNames);
    }
    for (CIMRosterGroup *group : m_groups) {
        for (const CIMRosterItem *item : *group->getAllItems()) {
            if (item->isStatic())
                continue;
            QString name = item->getName();
            const auto card = cardNames.constFind(item->getUID());
            // A known card name replaces the roster name for this match; the roster name is then
            // not searched as well.
            if (card != cardNames.constEnd())
                name = card.value();
            QString pinyin, initials;
            CUtil::genPinYin(name, pinyin, initials, true);
            // The key is upper case by now and contains() is case-sensitive, so the name is raised
            // to upper case too. A contact held by two groups is appended twice, each copy with
            // its roster name.
            if (name.toUpper().contains(key) || pinyin.contains(key) || initials.contains(key)
                || name.contains(key))
                out.append(*item);
        }
    }
    return true;
}
