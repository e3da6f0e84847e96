/*
 * Holds the six include, exclude and hide lists as one value behind a mutex, fills them from the
 * JSON of a role reply, compares two sets and keeps the raw reply text on disk. Parsing builds a
 * fresh set without the lock and swaps it in whole, so a reader sees either the old rules or the
 * new ones. Loading from disk runs through the same parser as a reply, so the saved text has to be
 * a complete reply and not just the lists. Methods that need another model's lists copy them
 * first, so two models' locks are never held together.
 */
#include "directory/org/CIMRoleModel.h"

#include "directory/org/CRoleParam.h"
#include "directory/org/IDirectoryHost.h"
#include "directory/org/OrgLog.h"

#include <QFile>
#include <QMutexLocker>
#include <QSaveFile>

CIMRoleModel::CIMRoleModel() = default;

// A mutex cannot be copied, so the new model starts with its own and takes only the lists, read
// under the other model's lock.
CIMRoleModel::CIMRoleModel(const CIMRoleModel &other)
    : m_lists(other.lists())
{
}

CIMRoleModel &CIMRoleModel::operator=(const CIMRoleModel &other)
{
    if (this == &other)
        return *this;
    // The copy is made before this model's lock is taken. If both locks were held at once, two
    // threads assigning a to b and b to a could wait for each other forever.
    const Lists copy = other.lists();
    QMutexLocker lock(&m_mutex);
    m_lists = copy;
    return *this;
}

CIMRoleModel::~CIMRoleModel() = default;

CIMRoleModel::Lists CIMRoleModel::lists() const
{
    QMutexLocker lock(&m_mutex);
    return m_lists;
}

// Each use defines one getter and one setter that lock for that list alone. Two getters called in
// a row may therefore straddle an update and return lists from different replies.
#define KX_ROLE_LIST_ACCESSORS(getter, setter, member)                                             \
    QList<QString> CIMRoleModel::getter() const                                                    \
    {                                                                                              \
        QMutexLocker lock(&m_mutex);                                                               \
        return m_lists.member;                                                                     \
    }                                                                                              \
    void CIMRoleModel::setter(const QList<QString> &list)                                          \
    {                                                                                              \
        QMutexLocker lock(&m_mutex);                                                               \
        m_lists.member = list;                                                                     \
    }

KX_ROLE_LIST_ACCESSORS(getDeptsInclude, setDeptsInclude, deptsInclude)
KX_ROLE_LIST_ACCESSORS(getDeptsExclude, setDeptsExclude, deptsExclude)
KX_ROLE_LIST_ACCESSORS(getUsersInclude, setUsersInclude, usersInclude)
KX_ROLE_LIST_ACCESSORS(getUsersExclude, setUsersExclude, usersExclude)
KX_ROLE_LIST_ACCESSORS(getDeptHide, setDeptsHide, deptsHide)
KX_ROLE_LIST_ACCESSORS(getUserHide, setUsersHide, usersHide)

#undef KX_ROLE_LIST_ACCESSORS

namespace {

// The list is taken by value, so the stored rules stay as they are. Excluded 10, 20 with hidden
// 20, 30 gives 10, 20, 30.
QList<QString> withHidden(QList<QString> list, const QList<QString> &hidden)
{
    for (const QString &id : hidden) {
        if (!list.contains(id))
            list.append(id);
    }
    return list;
}

} // namespace

QList<QString> CIMRoleModel::getDeptsExcludedOrHidden() const
{
    // The members are read directly because the mutex is not recursive: calling getDeptsExclude()
    // from here would deadlock.
    QMutexLocker lock(&m_mutex);
    return withHidden(m_lists.deptsExclude, m_lists.deptsHide);
}

QList<QString> CIMRoleModel::getUsersExcludedOrHidden() const
{
    QMutexLocker lock(&m_mutex);
    return withHidden(m_lists.usersExclude, m_lists.usersHide);
}

void CIMRoleModel::initFromJson(std::string &text)
{
    CRoleListParam reply;
    if (!reply.getFromJsonString(text) || reply.code != 1)
        return;
    // Starts empty, so a kind that the reply does not mention ends up empty instead of keeping its
    // earlier entries.
    Lists fresh;
    const struct
    {
        const char *code;
        QList<QString> Lists::*list;
    } kinds[] = {
        { "CONTACT_DEPART_INCLUDE", &Lists::deptsInclude },
        { "CONTACT_DEPART_EXCLUDE", &Lists::deptsExclude },
        { "CONTACT_USER_INCLUDE", &Lists::usersInclude },
        { "CONTACT_USER_EXCLUDE", &Lists::usersExclude },
        { "CONTACT_DEPART_HIDE", &Lists::deptsHide },
        { "CONTACT_USER_HIDE", &Lists::usersHide },
    };
    for (const CRoleParam &role : reply.roles) {
        // Each role adds one value to the list its code names, in reply order; a role with any
        // other code is skipped.
        for (const auto &kind : kinds) {
            if (role.code == kind.code) {
                (fresh.*kind.list).append(QString::fromStdString(role.value));
                break;
            }
        }
    }
    QMutexLocker lock(&m_mutex);
    m_lists = fresh;
}

bool CIMRoleModel::isListChanged(QList<QString> &current, QList<QString> &fresh)
{
    // For lists without repeats, equal size plus containment one way means the same set. 10, 20
    // against 20, 10 is unchanged; 10, 20 against 10, 30 is changed, because 20 is missing.
    if (current.size() != fresh.size())
        return true;
    for (const QString &entry : current) {
        if (!fresh.contains(entry))
            return true;
    }
    return false;
}

bool CIMRoleModel::isChanged(CIMRoleModel *current)
{
    // With nothing to compare against, the answer is "not changed".
    if (!current)
        return false;
    Lists mine = lists();
    Lists theirs = current == this ? mine : current->lists();
    return isListChanged(theirs.deptsInclude, mine.deptsInclude)
        || isListChanged(theirs.deptsExclude, mine.deptsExclude)
        || isListChanged(theirs.deptsHide, mine.deptsHide)
        || isListChanged(theirs.usersInclude, mine.usersInclude)
        || isListChanged(theirs.usersExclude, mine.usersExclude)
        || isListChanged(theirs.usersHide, mine.usersHide);
}

QString CIMRoleModel::filePath()
{
    // No separator is added here, so homePath() has to end with one.
    return kxdir::homePath() + QStringLiteral("orgrole");
}

void CIMRoleModel::loadFromFile()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    std::string text = file.readAll().toStdString();
    // The file holds a reply body, so text that does not parse, or whose code is not 1, leaves the
    // current rules in place.
    initFromJson(text);
}

void CIMRoleModel::saveToFile(const QString &text)
{
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcKxOrg).noquote() << "orgrole cannot be written:" << file.errorString();
        return;
    }
    // The result of write() needs no check of its own: QSaveFile remembers a write error and
    // commit() then fails, leaving the old file in place.
    file.write(text.toUtf8());
    if (!file.commit())
        qCWarning(lcKxOrg).noquote() << "orgrole cannot be written:" << file.errorString();
}
