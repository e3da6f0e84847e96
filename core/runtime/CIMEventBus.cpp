/*
 * Queues events posted from different threads and hands them to subscribed handlers in timed
 * passes on the bus's own thread. postEvent fills the queue under a mutex; each pass moves a
 * limited batch out, delivers it without the lock and then deletes it. Events that need the core
 * wait in a second queue until the readiness checks pass. The handler map and the checks are used
 * without the mutex, so set them up on the delivering thread.
 */
#include "runtime/CIMEventBus.h"

#include "runtime/CIMEvent.h"
#include "runtime/CKxClock.h"
#include "runtime/IIMEventHandler.h"
#include "runtime/RuntimeLog.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimerEvent>
#include <QVarLengthArray>

std::atomic<CIMEventBus *> CIMEventBus::m_pInstance{nullptr};

namespace {
// Serializes creation and release; reading an existing instance takes no lock.
QBasicMutex g_instanceMutex;
} // namespace

CIMEventBus::CIMEventBus() = default;

CIMEventBus::~CIMEventBus()
{
    if (m_nTimerId != 0)
        killTimer(m_nTimerId);
    // The bus still owns whatever was never delivered. The set holds the same pointers as the
    // queues, so it is only cleared.
    QMutexLocker lock(&m_mutex);
    for (std::deque<CIMEvent *> *queue : {&m_held, &m_queue}) {
        for (CIMEvent *event : *queue)
            delete event;
        queue->clear();
    }
    m_setQueued.clear();
}

CIMEventBus *CIMEventBus::GetInstance()
{
    CIMEventBus *bus = m_pInstance.load(std::memory_order_acquire);
    if (bus)
        return bus;
    // Worker threads post from the start; creating the bus twice would lose events.
    QMutexLocker lock(&g_instanceMutex);
    bus = m_pInstance.load(std::memory_order_acquire);
    if (!bus) {
        bus = new CIMEventBus;
        // Delivery belongs on the GUI thread, whoever asked first.
        QCoreApplication *app = QCoreApplication::instance();
        // The move comes before the pointer is published, so other threads never see the bus on
        // its creator's thread.
        if (app && bus->thread() != app->thread())
            bus->moveToThread(app->thread());
        m_pInstance.store(bus, std::memory_order_release);
    }
    return bus;
}

void CIMEventBus::Release()
{
    QMutexLocker lock(&g_instanceMutex);
    delete m_pInstance.exchange(nullptr);
}

CIMEventBus *CIMEventBus::instanceIfCreated()
{
    return m_pInstance.load(std::memory_order_acquire);
}

void CIMEventBus::startEventBus()
{
    // A QObject timer can only be started from the object's own thread, so a call from elsewhere
    // queues itself there. Repeated calls keep the one running timer.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { startEventBus(); }, Qt::QueuedConnection);
        return;
    }
    if (m_nTimerId == 0)
        m_nTimerId = startTimer(m_nIntervalMs, Qt::CoarseTimer);
}

void CIMEventBus::setDispatchInterval(int ms)
{
    // Negative values become 0, which makes Qt fire the timer whenever the event loop has nothing
    // else to do. Without a running timer the value is just stored for startEventBus.
    m_nIntervalMs = qMax(0, ms);
    if (m_nTimerId != 0) {
        killTimer(m_nTimerId);
        m_nTimerId = startTimer(m_nIntervalMs, Qt::CoarseTimer);
    }
}

void CIMEventBus::postEvent(CIMEvent *pEvent)
{
    if (!pEvent)
        return;
    QMutexLocker lock(&m_mutex);
    // An event stays in the set until its delivery ends, so posting the same pointer again, even
    // from its own handler, neither delivers nor deletes it twice.
    if (m_setQueued.contains(pEvent))
        return;
    m_setQueued.insert(pEvent);
    m_queue.push_back(pEvent);
}

void CIMEventBus::subscribeEvent(IIMEventHandler *pHandler, int type)
{
    if (!pHandler)
        return;
    QList<IIMEventHandler *> &handlers = m_mapHandlers[type];
    if (!handlers.contains(pHandler))
        handlers.append(pHandler);
}

void CIMEventBus::removeHandler(IIMEventHandler *pHandler)
{
    for (auto it = m_mapHandlers.begin(); it != m_mapHandlers.end(); ++it) {
        // The counter tells a running pass that its copied handler list may be out of date.
        if (it.value().removeOne(pHandler))
            ++m_nRemovals;
    }
}

void CIMEventBus::setGroupGotCheck(std::function<bool()> check)
{
    m_fnGroupGot = std::move(check);
}

void CIMEventBus::setOrgFetchedCheck(std::function<bool()> check)
{
    m_fnOrgFetched = std::move(check);
}

int CIMEventBus::dispatchPendingEvents()
{
    return HandleEvents();
}

int CIMEventBus::pendingEventCount() const
{
    QMutexLocker lock(&m_mutex);
    // Includes the batch being delivered, which has already left both queues.
    return int(m_queue.size() + m_held.size()) + m_nInFlight;
}

int CIMEventBus::heldEventCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_held.size());
}

void CIMEventBus::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_nTimerId)
        HandleEvents();
    else
        QObject::timerEvent(event);
}

// A check that was not set counts as passed. The team check is asked on every pass, while a passed
// directory check is latched and not asked again.
bool CIMEventBus::isCoreReady()
{
    const bool groupGot = !m_fnGroupGot || m_fnGroupGot();
    if (!groupGot)
        return false;
    if (m_bOrgFetchedLatched || !m_fnOrgFetched)
        return true;
    if (!m_fnOrgFetched())
        return false;
    m_bOrgFetchedLatched = true;
    return true;
}

void CIMEventBus::reportLongHold(int held)
{
    // Nothing held ends the hold, so a later one is timed and reported afresh.
    if (held == 0) {
        m_nHeldSinceMs = -1;
        m_bHoldReported = false;
        return;
    }
    const qint64 now = CKxClock::monotonicMs();
    if (m_nHeldSinceMs < 0)
        m_nHeldSinceMs = now;
    // One line per hold, and only after it has lasted m_nHoldReportMs.
    if (m_bHoldReported || now - m_nHeldSinceMs < m_nHoldReportMs)
        return;
    m_bHoldReported = true;
    // Asked again without latching: this line only says what is still missing.
    const bool teams = m_fnGroupGot && !m_fnGroupGot();
    const bool directory = !m_bOrgFetchedLatched && m_fnOrgFetched && !m_fnOrgFetched();
    const char *missing = teams && directory ? "the team list and the first directory refresh"
        : teams                              ? "the team list"
        : directory                          ? "the first directory refresh"
                                             : "its next pass";
    // Whole seconds, rounded down: 12900 ms prints as 12 s.
    qCInfo(lcKxRuntime, "event bus: %d message events held for %lld s, waiting for %s", held,
        static_cast<long long>((now - m_nHeldSinceMs) / 1000), missing);
}

int CIMEventBus::HandleEvents()
{
    // A handler that spins an event loop (a modal box) must not start a second pass over the
    // events it is still being handed.
    if (m_bDispatching)
        return 0;
    m_bDispatching = true;

    // Evaluated once and before locking, so the whole pass uses one answer and the callbacks run
    // without the mutex.
    const bool ready = isCoreReady();
    QVarLengthArray<CIMEvent *, MaxEventsPerPass> batch;
    int held = 0;
    {
        QMutexLocker lock(&m_mutex);
        // The held messages are older than everything else queued: once the core is ready
        // they come first, as they would in a walk over one queue in posting order.
        while (ready && !m_held.empty() && batch.size() < MaxEventsPerPass) {
            batch.append(m_held.front());
            m_held.pop_front();
        }
        // Held events take no room in the batch, so messages waiting for the core cannot block
        // other events behind them. If older held messages already filled the batch, this loop
        // does not run and order is kept.
        while (!m_queue.empty() && batch.size() < MaxEventsPerPass) {
            CIMEvent *event = m_queue.front();
            m_queue.pop_front();
            if (!ready && IMEventWaitsForCore(event->GetEventType()))
                m_held.push_back(event); // stays queued, in its place among the messages
            else
                batch.append(event);
        }
        m_nInFlight = batch.size();
        held = int(m_held.size());
    }
    reportLongHold(ready ? 0 : held);

    for (CIMEvent *event : batch) {
        const int type = event->GetEventType();
        // A copy, so handlers may subscribe or unsubscribe during delivery. One added now is first
        // called for the next event of its type.
        const QList<IIMEventHandler *> handlers = m_mapHandlers.value(type);
        const quint64 removals = m_nRemovals;
        for (IIMEventHandler *handler : handlers) {
            // A handler removed or destroyed by an earlier handler is not called any more.
            if (m_nRemovals != removals && !m_mapHandlers.value(type).contains(handler))
                continue;
            handler->HandleEvent(event);
        }
    }

    // Events are deleted only after the whole batch has been delivered.
    for (CIMEvent *event : batch) {
        {
            QMutexLocker lock(&m_mutex);
            // Removed from the set before the delete: a new event could be allocated at the same
            // address and would otherwise be refused as a duplicate.
            m_setQueued.remove(event);
            --m_nInFlight;
        }
        delete event;
    }

    m_bDispatching = false;
    return batch.size();
}
