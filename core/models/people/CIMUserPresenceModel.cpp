/*
 * Caches presence by user id, together with a count of how many views want that user refreshed,
 * and turns the counted users into one request. Views raise and lower the count by adding and
 * deleting ids in pairs; updateOnlineStatus collects the users whose count is above zero and
 * passes them to a fetcher shared by the process. Presences are stored through setUserPresence,
 * which reports who changed. The model's lock is released before the fetcher runs, so the fetcher
 * may call back into the model.
 */
#include "models/people/CIMUserPresenceModel.h"

#include <QMutexLocker>
#include <QTimer>

CIMUserPresenceModel::CIMUserPresenceModel() = default;
CIMUserPresenceModel::~CIMUserPresenceModel() = default;

void CIMUserPresenceModel::addUserToUpdateList(QList<QString> &ids)
{
    QMutexLocker lock(&m_mutex);
    for (const QString &id : qAsConst(ids)) {
        auto found = m_presence.find(id);
        if (found == m_presence.end()) {
            // The entry starts with both presences at 0 until setUserPresence fills them in. An id
            // given twice in one call is counted twice.
            CIMUserPresenceParam entry;
            entry.setUserId(id);
            entry.setTimerUpdate(true);
            entry.setUpdateCount(1);
            m_presence.insert(id, entry);
        } else {
            found->setTimerUpdate(true);
            found->setUpdateCount(found->getUpdateCount() + 1);
        }
    }
}

void CIMUserPresenceModel::deleteUserFromUpdateList(QList<QString> &ids)
{
    QMutexLocker lock(&m_mutex);
    for (const QString &id : qAsConst(ids)) {
        auto found = m_presence.find(id);
        if (found == m_presence.end())
            continue;
        // Two adds and one delete leave 1, so the user stays on the list; a further delete gives 0
        // and takes him off it, while his presence stays cached.
        const int count = qMax(0, found->getUpdateCount() - 1);
        found->setUpdateCount(count);
        found->setTimerUpdate(count > 0);
    }
}

QList<CIMUserPresenceParam> CIMUserPresenceModel::getUpdatePresence()
{
    QMutexLocker lock(&m_mutex);
    QList<CIMUserPresenceParam> out;
    for (const CIMUserPresenceParam &entry : qAsConst(m_presence))
        if (entry.getUpdateCount() > 0)
            out.append(entry);
    return out;
}

QList<CIMUserPresenceParam> CIMUserPresenceModel::getUserPresence(QList<QString> &ids)
{
    QMutexLocker lock(&m_mutex);
    QList<CIMUserPresenceParam> out;
    for (const QString &id : qAsConst(ids)) {
        const auto found = m_presence.constFind(id);
        if (found != m_presence.constEnd())
            out.append(*found);
    }
    return out;
}

// When the user is not held, out is left untouched.
bool CIMUserPresenceModel::getUserPresence(const QString &id, CIMUserPresenceParam &out)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_presence.constFind(id);
    if (found == m_presence.constEnd())
        return false;
    out = *found;
    return true;
}

QList<QString> CIMUserPresenceModel::setUserPresence(QList<CIMUserPresenceParam> &list)
{
    QMutexLocker lock(&m_mutex);
    QList<QString> changed;
    for (const CIMUserPresenceParam &entry : qAsConst(list)) {
        auto found = m_presence.find(entry.getUserId());
        if (found == m_presence.end()) {
            // A new user is stored whole, including whatever refresh count the given entry
            // carries.
            m_presence.insert(entry.getUserId(), entry);
            changed.append(entry.getUserId());
            continue;
        }
        // An entry made by addUserToUpdateList holds 0 and 0, so a first report of 0 and 0 is not
        // returned as a change.
        if (found->getPCPresenceShow() != entry.getPCPresenceShow()
            || found->getPresenceShowMobile() != entry.getPresenceShowMobile())
            changed.append(entry.getUserId());
        // Fields are copied one by one because assigning the whole entry would overwrite the
        // refresh count and could drop the user from the list.
        found->setUserId(entry.getUserId());
        found->setPCPresenceShow(entry.getPCPresenceShow());
        found->setPresenceShowMobile(entry.getPresenceShowMobile());
    }
    return changed;
}

namespace {
// A function-local static is constructed on first use, so it is ready whichever static initialiser
// asks for it first.
CIMUserPresenceManager::StatusFetcher &statusFetcher()
{
    static CIMUserPresenceManager::StatusFetcher fetcher;
    return fetcher;
}
} // namespace

CIMUserPresenceManager::CIMUserPresenceManager(CIMUserPresenceModel *model, QObject *parent)
    : QObject(parent)
    , m_pModel(model)
    , m_pTimer(new QTimer(this))
{
    connect(m_pTimer, &QTimer::timeout, this, &CIMUserPresenceManager::slot_timerUpdateOnlineStatus);
}

CIMUserPresenceManager::~CIMUserPresenceManager() = default;

// Replaces the fetcher for all managers; an empty function stops the requests.
void CIMUserPresenceManager::setStatusFetcher(StatusFetcher fetcher)
{
    statusFetcher() = std::move(fetcher);
}

void CIMUserPresenceManager::updateOnlineStatus()
{
    if (!m_pModel)
        return;
    QList<QString> ids;
    // The loop runs over a copied list, with the model's mutex already released.
    for (const CIMUserPresenceParam &entry : m_pModel->getUpdatePresence())
        ids.append(entry.getUserId());
    if (ids.isEmpty())
        return;
    // A copy: the fetcher may be replaced from inside its call.
    const StatusFetcher fetch = statusFetcher();
    // The command id that the fetcher returns is dropped.
    if (fetch)
        fetch(ids, true);
}

void CIMUserPresenceManager::slot_timerUpdateOnlineStatus()
{
    updateOnlineStatus();
}
