/*
 * Splits one search into two halves and posts a single event once both are in. doSearch() queues
 * the database half and then reads contacts and groups on the calling thread, while
 * handleSearchKey() reads the directory and the service numbers on a pool thread. Both write into
 * a shared SearchJoin through finishHalf(). Queued work carries the handler's id instead of a
 * pointer and looks the handler up when it runs, so a search whose handler has gone is dropped
 * without an answer.
 */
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

#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <memory>

namespace {

// The two halves of one search meet here: the caller's thread reads the in-memory sources while
// the pool reads the directory, and whichever half ends last posts the answer. Neither waits
// for the other.
struct SearchJoin
{
    QMutex mutex;
    // One for each half, so each has to call finishHalf() exactly once: the first call takes it
    // from 2 to 1 and returns, the second takes it to 0 and posts.
    int halvesLeft = 2; // under mutex
    CIMSearchResultParam result; // under mutex
    void *userParam = nullptr;
};

// The fill function runs under the join's lock and must not call finishHalf() itself. The halves
// set different fields of the result, so it does not matter which one comes first.
void finishHalf(SearchJoin &join, const std::function<void(CIMSearchResultParam &)> &fill)
{
    QMutexLocker lock(&join.mutex);
    fill(join.result);
    if (--join.halvesLeft > 0)
        return;
    auto *event = new CIMSearchResultEvent();
    event->setErrorCode(0);
    event->setInfo(join.result);
    event->setUserParam(join.userParam);
    CIMEventBus::GetInstance()->postEvent(event);
}

struct SearchRequest
{
    QString key;
    int orgLimit = 0;
    int kind = 0;
    int handlerId = 0;
    void *userParam = nullptr;
    // The caller's thread adds the in-memory sources (the roster and group models are the GUI
    // thread's) to the same answer.
    std::shared_ptr<SearchJoin> join;
};

void searchTask(std::unique_ptr<SearchRequest> request)
{
    // Only kind 0 is a search; a request of another kind is freed without an answer.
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
    // Registered in the body, after m_threadProtect has been created, because handlerId() would
    // otherwise give -1.
    COrgLiveObjects<CIMSearchResultHandler>::enter(handlerId(), this);
}

CIMSearchResultHandler::~CIMSearchResultHandler()
{
    // A search under way ends before the handler goes; later ones find nothing.
    COrgLiveObjects<CIMSearchResultHandler>::leave(handlerId());
    // Released last, because handlerId() above still needs it to name the entry to remove.
    m_threadProtect.reset();
}

int CIMSearchResultHandler::handlerId() const
{
    return m_threadProtect ? m_threadProtect->getSeq() : -1;
}

// Waits while doSearch() is running a group search, which holds the same lock. The function passed
// in must therefore not call setGroupSearch() itself, or it would deadlock.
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
    request->join = std::make_shared<SearchJoin>();
    request->join->userParam = userParam;
    // This thread keeps its own share of the join, because the request moves into the task and the
    // pool may finish and free it before the in-memory half is done.
    const std::shared_ptr<SearchJoin> join = request->join;
    // The directory's search is queued first: the in-memory sources are read here, on their
    // own thread, while the pool thread wakes and runs the statement.
    auto *task = new COrgPoolTask<SearchRequest>(&searchTask, std::move(request));
    // A task the pool refuses is deleted here together with its request. The in-memory half is
    // skipped too, as the join could not reach zero with one half alone.
    if (!CMyThreadPool::GetDbInstance()->addTask(task)) {
        delete task;
        return 0;
    }
    QList<CIMRosterItem> contacts;
    QList<CTeamParam> teams;
    QList<CTeamParam> discussions;
    if (const IDirectoryHost *host = IDirectoryHost::current())
        host->directorySearchContacts(key, contacts);
    {
        // One lock spans both calls, so groups and discussions come from the same search function
        // even if another is being set.
        QMutexLocker sources(&m_sourcesMutex);
        if (m_groupSearch) {
            m_groupSearch(key, teams, false);
            m_groupSearch(key, discussions, true);
        } else if (const IDirectoryHost *host = IDirectoryHost::current()) {
            host->directorySearchGroups(key, teams, false);
            host->directorySearchGroups(key, discussions, true);
        }
    }
    // Runs even when the sources found nothing or there is no host, because the directory half
    // relies on this count to get the answer posted.
    finishHalf(*join, [&](CIMSearchResultParam &result) {
        result.SetUserResultObj(std::move(contacts));
        result.SetGroupResultObj(std::move(teams));
        result.SetDiscussionResultObj(std::move(discussions));
    });
    return 0;
}

void CIMSearchResultHandler::handleSearchKey(void *data)
{
    auto *request = static_cast<SearchRequest *>(data);
    if (!request || !request->join)
        return;
    // Lets one directory search run at a time on this handler; further pool threads wait here.
    QMutexLocker lock(&m_mutex);
    CKxLog::KX_LOG(QStringLiteral("begin search org:%1").arg(request->key));
    qCDebug(lcKxOrg, "begin search org,key:%s", request->key.toUtf8().constData());
    QList<CIMOrgUserParam> users;
    // A missing directory or service number model leaves its list empty, and the search is still
    // answered.
    if (CIMOrgModel *org = kxdir::orgModel())
        org->searchOrgList(request->key, users);
    CKxLog::KX_LOG(QStringLiteral("end search org"));
    QList<CSNListItemInfo> serviceNumbers;
    if (const CIMSNModel *sn = IServiceNumberHost::model())
        sn->searchSNList(request->key, serviceNumbers);
    // The limit is applied after the query: with a limit of 5 and 12 matches the first 5 stay, 0
    // keeps none, and a negative limit keeps all.
    if (request->orgLimit >= 0 && users.size() > request->orgLimit)
        users = users.mid(0, request->orgLimit);
    // Moves the local lists out, so it may run only once, which finishHalf() guarantees by calling
    // it a single time.
    const auto fill = [&](CIMSearchResultParam &result) {
        result.SetSearchText(request->key);
        result.SetOrgResultObj(std::move(users));
        result.SetServiceNoResultObj(std::move(serviceNumbers));
    };
    finishHalf(*request->join, fill);
}

// Nothing to do: the search reports through the posted event and not through a command.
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
