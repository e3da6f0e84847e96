#include "directory/org/CIMSearchResultHandler.h"

#include "directory/org/CIMOrgModel.h"
#include "directory/org/CIMSearchResult.h"
#include "directory/org/IDirectoryHost.h"
#include "directory/org/OrgLiveObjects.h"
#include "directory/org/OrgLog.h"
#include "directory/org/OrgPoolTask.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CKxLog.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/CTask.h"
#include "runtime/CThreadPortectBase.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/IServiceNumberHost.h"

#include <QMutexLocker>

namespace {

struct SearchRequest
{
    QString key;
    int orgLimit = 0;
    int kind = 0;
    int handlerId = 0;
    void *userParam = nullptr;
    // Found on the caller's thread: the roster and group models are the GUI thread's.
    QList<CIMRosterItem> contacts;
    QList<CTeamParam> teams;
    QList<CTeamParam> discussions;
};

void searchTask(std::unique_ptr<SearchRequest> request)
{
    if (request->kind != 0)
        return;
    COrgLiveObjects<CIMSearchResultHandler>::with(request->handlerId,
        [&request](CIMSearchResultHandler *handler) { handler->handleSearchKey(request.get()); });
}

} // namespace

CIMSearchResultEvent::CIMSearchResultEvent()
    : CIMBaseEvent(IMEVENT_SEARCH_RESULT)
{
}

CIMSearchResultEvent::~CIMSearchResultEvent() = default;

CIMSearchResultHandler::CIMSearchResultHandler()
    : m_threadProtect(std::make_unique<CThreadPortectBase>(this))
{
    COrgLiveObjects<CIMSearchResultHandler>::enter(handlerId(), this);
}

CIMSearchResultHandler::~CIMSearchResultHandler()
{
    // A search under way ends before the handler goes; later ones find nothing.
    COrgLiveObjects<CIMSearchResultHandler>::leave(handlerId());
    m_threadProtect.reset();
}

int CIMSearchResultHandler::handlerId() const
{
    return m_threadProtect ? m_threadProtect->getSeq() : -1;
}

void CIMSearchResultHandler::setGroupSearch(GroupSearch search)
{
    QMutexLocker lock(&m_sourcesMutex);
    m_groupSearch = std::move(search);
}

int CIMSearchResultHandler::doSearch(const QString &key, int orgLimit, void *userParam)
{
    auto request = std::make_unique<SearchRequest>();
    request->key = key;
    request->orgLimit = orgLimit;
    request->handlerId = handlerId();
    request->userParam = userParam;
    // The in-memory sources are searched here, on their own thread; only the directory's
    // database waits for the pool.
    if (const IDirectoryHost *host = IDirectoryHost::current())
        host->directorySearchContacts(key, request->contacts);
    {
        QMutexLocker sources(&m_sourcesMutex);
        if (m_groupSearch) {
            m_groupSearch(key, request->teams, false);
            m_groupSearch(key, request->discussions, true);
        } else if (const IDirectoryHost *host = IDirectoryHost::current()) {
            host->directorySearchGroups(key, request->teams, false);
            host->directorySearchGroups(key, request->discussions, true);
        }
    }
    auto *task = new COrgPoolTask<SearchRequest>(&searchTask, std::move(request));
    if (!CMyThreadPool::GetDbInstance()->addTask(task))
        delete task;
    return 0;
}

void CIMSearchResultHandler::handleSearchKey(void *data)
{
    auto *request = static_cast<SearchRequest *>(data);
    if (!request)
        return;
    QMutexLocker lock(&m_mutex);
    CKxLog::KX_LOG(QStringLiteral("begin search org:%1").arg(request->key));
    qCDebug(lcKxOrg, "begin search org,key:%s", request->key.toUtf8().constData());
    QList<CIMOrgUserParam> users;
    if (CIMOrgModel *org = kxdir::orgModel())
        org->searchOrgList(request->key, users);
    CKxLog::KX_LOG(QStringLiteral("end search org"));
    QList<CSNListItemInfo> serviceNumbers;
    if (const CIMSNModel *sn = IServiceNumberHost::model())
        sn->searchSNList(request->key, serviceNumbers);
    if (request->orgLimit >= 0 && users.size() > request->orgLimit)
        users = users.mid(0, request->orgLimit);
    CIMSearchResultParam result;
    result.SetSearchText(request->key);
    result.SetOrgResultObj(users);
    result.SetUserResultObj(request->contacts);
    result.SetGroupResultObj(request->teams);
    result.SetDiscussionResultObj(request->discussions);
    result.SetServiceNoResultObj(serviceNumbers);
    auto *event = new CIMSearchResultEvent();
    event->setErrorCode(0);
    event->setInfo(result);
    event->setUserParam(request->userParam);
    CIMEventBus::GetInstance()->postEvent(event);
}

void CIMSearchResultHandler::OnCmdComplete(CIMBaseCommand *command)
{
    Q_UNUSED(command);
}

void CIMSearchResultHandler::OnCmdError(int code, const QString &message, CIMBaseCommand *command)
{
    Q_UNUSED(code);
    Q_UNUSED(message);
    Q_UNUSED(command);
}
