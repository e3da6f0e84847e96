/*
 * Reads favourites from JSON answers and keeps favourites in groups that the model owns. A fetch
 * result takes its code and message, then hands "data" to its page, which reads the counters
 * before it builds items from "list". Moving a fetched page into a group is left to the caller,
 * who takes the items and paging from the result and stores them through the group pointer the
 * model returns. That pointer still belongs to the model and dies with removeGroup, clear or an
 * assignment to the model.
 */
#include "models/people/CIMFavoriteModel.h"

#include "session/json/KxJsonRead.h"

#include <QStringList>

#include <exception>

namespace {

QString qtext(const Json::Value &object, const char *key)
{
    return QString::fromStdString(kxjson::text(object, key));
}

} // namespace

CIMFavoriteItem::CIMFavoriteItem() = default;

CIMFavoriteItem::CIMFavoriteItem(const QString &favoriteId)
    : m_strFavoriteId(favoriteId)
    , m_nType(1)
{
}

CIMFavoriteItem::~CIMFavoriteItem() = default;

// The group id is not read from the entry and stays as it was; the caller sets it with setGroupId.
bool CIMFavoriteItem::getFromJson(const Json::Value &value)
{
    try {
        m_strFavoriteId = qtext(value, "id");
        // "msg_3" splits into "msg" and "3" and gives type 3; further parts, as in "msg_3_7", are
        // ignored.
        const QStringList kind = qtext(value, "favoriteType").split(QLatin1Char('_'));
        if (kind.size() >= 2)
            m_nType = kind.at(1).toInt(); // 0 when it is no number
        m_strUserId = qtext(value, "favoriteZev");
        m_strUserName = qtext(value, "username");
        m_strBody = qtext(value, "content");
        m_strTime = qtext(value, "favoriteTime");
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

CIMFavoriteGroup::CIMFavoriteGroup() = default;

CIMFavoriteGroup::CIMFavoriteGroup(int id, const QString &name, FAVORITE_GROUP_TYPE type)
    : m_nGroupId(id)
    , m_strGroupName(name)
    , m_eGroupType(type)
{
}

CIMFavoriteGroup::~CIMFavoriteGroup() = default;

void CIMFavoriteGroup::addItem(CIMFavoriteItem &item)
{
    // Keeps ids unique among items added here, so findItem and removeItem may stop at their first
    // match.
    removeItem(item.getFavoriteId());
    m_items.append(item);
}

bool CIMFavoriteGroup::findItem(const QString &id, CIMFavoriteItem &out) const
{
    for (const CIMFavoriteItem &item : m_items) {
        if (item.getFavoriteId() == id) {
            out = item;
            return true;
        }
    }
    return false;
}

bool CIMFavoriteGroup::removeItem(const QString &id)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).getFavoriteId() == id) {
            m_items.removeAt(i);
            return true;
        }
    }
    return false;
}

// With a total of 45, 20 held items give true and 45 give false. A total of 0, the value before
// setTotalItemCounts, gives false.
bool CIMFavoriteGroup::hasMoreData() const
{
    return m_nTotalItemCounts >= 1 && m_items.size() < m_nTotalItemCounts;
}

CIMFavoriteFetchList::CIMFavoriteFetchList() = default;
CIMFavoriteFetchList::~CIMFavoriteFetchList() = default;

bool CIMFavoriteFetchList::getFromJson(const Json::Value &value)
{
    try {
        m_nFirstPage = kxjson::integer(value, "firstPage");
        m_nLastPage = kxjson::integer(value, "lastPage");
        m_nPageNum = kxjson::integer(value, "pageNum");
        m_nSize = kxjson::integer(value, "size");
        m_nTotal = kxjson::integer(value, "total");
    } catch (const std::exception &) {
        return false;
    }
    const Json::Value &list = value["list"];
    // A missing list counts as an empty page and still succeeds.
    if (list.isArray()) {
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            // Built through the id constructor so that the type starts at 1, not 0: an entry whose
            // "favoriteType" has no "_" keeps that 1.
            CIMFavoriteItem item{QString()};
            if (item.getFromJson(list[i]))
                m_items.append(item);
        }
    }
    return true;
}

CIMFavoriteFetchResult::CIMFavoriteFetchResult() = default;
CIMFavoriteFetchResult::~CIMFavoriteFetchResult() = default;

bool CIMFavoriteFetchResult::getFromJson(const Json::Value &value)
{
    try {
        m_nResultCode = kxjson::integer(value, "code");
        m_strResultMsg = qtext(value, "msg");
    } catch (const std::exception &) {
        return false;
    }
    const Json::Value &data = value["data"];
    // An answer without a "data" object, such as a bare error code, still succeeds and leaves the
    // page untouched.
    return data.isObject() ? m_page.getFromJson(data) : true;
}

CIMFavoriteModel::CIMFavoriteModel() = default;

// Copies the groups themselves; with shared pointers two models would delete the same group.
CIMFavoriteModel::CIMFavoriteModel(const CIMFavoriteModel &other)
{
    for (const CIMFavoriteGroup *group : other.m_groups)
        m_groups.push_back(new CIMFavoriteGroup(*group));
}

CIMFavoriteModel &CIMFavoriteModel::operator=(const CIMFavoriteModel &other)
{
    // On self-assignment clear() would delete the very groups that are to be copied.
    if (this == &other)
        return *this;
    clear();
    for (const CIMFavoriteGroup *group : other.m_groups)
        m_groups.push_back(new CIMFavoriteGroup(*group));
    return *this;
}

CIMFavoriteModel::~CIMFavoriteModel()
{
    clear();
}

CIMFavoriteGroup *CIMFavoriteModel::addGroup(int id, const QString &name, FAVORITE_GROUP_TYPE type)
{
    if (CIMFavoriteGroup *held = findGroup(id)) {
        held->clearItems();
        return held;
    }
    auto *group = new CIMFavoriteGroup(id, name, type);
    // A newer default group lands before an older one, so getDefaultGroupId finds the newer.
    if (type == FAVORITE_GROUP_DEFAULT)
        m_groups.insert(m_groups.begin(), group);
    else
        m_groups.push_back(group);
    return group;
}

CIMFavoriteGroup *CIMFavoriteModel::findGroup(int id) const
{
    for (CIMFavoriteGroup *group : m_groups)
        if (group->getGroupId() == id)
            return group;
    return nullptr;
}

QString CIMFavoriteModel::getGroupName(int id) const
{
    const CIMFavoriteGroup *group = findGroup(id);
    return group ? group->getGroupName() : QString();
}

void CIMFavoriteModel::removeGroup(int id)
{
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
        if ((*it)->getGroupId() == id) {
            delete *it;
            // The erase invalidates the iterator, so the loop has to end here.
            m_groups.erase(it);
            return;
        }
    }
}

void CIMFavoriteModel::clear()
{
    for (CIMFavoriteGroup *group : m_groups)
        delete group;
    m_groups.clear();
}

void CIMFavoriteModel::getAllGroupIds(QList<int> &out) const
{
    for (const CIMFavoriteGroup *group : m_groups)
        out.append(group->getGroupId());
}

int CIMFavoriteModel::getDefaultGroupId() const
{
    for (const CIMFavoriteGroup *group : m_groups)
        if (group->getGroupType() == FAVORITE_GROUP_DEFAULT)
            return group->getGroupId();
    return 0;
}

// Appends, then returns the size of the whole list: 2 items already in it plus 3 from the group
// give 5.
int CIMFavoriteModel::getGroupItems(int id, QList<CIMFavoriteItem> &out) const
{
    if (CIMFavoriteGroup *group = findGroup(id))
        out += group->getAllItems();
    return out.size();
}

bool CIMFavoriteModel::findItemByID(const QString &id, CIMFavoriteItem &out) const
{
    bool found = false;
    // findItem has to stand left of ||; on the right, a first match would keep the later groups
    // from being searched.
    for (const CIMFavoriteGroup *group : m_groups)
        found = group->findItem(id, out) || found;
    return found;
}

void CIMFavoriteModel::deleteItemByID(const QString &id)
{
    for (CIMFavoriteGroup *group : m_groups)
        if (group->removeItem(id))
            return;
}
