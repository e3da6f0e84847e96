#pragma once

#include "runtime/KxCore2Global.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>

#include <atomic>
#include <deque>
#include <functional>

class CIMEvent;
class IIMEventHandler;

// Carries every result of the core to its subscribers. Events are posted from any thread; on
// the GUI thread a timer (200 ms) runs a pass that delivers at most 21 queued events, in
// posting order, to the handlers subscribed to each event's type, then deletes them.
//
// The message events (IMEventWaitsForCore) wait in the queue until the core is ready: the
// user's team list has arrived and, the first time only, the organisation directory has been
// fetched. Other events overtake them. The two conditions belong to other parts of the core,
// which install them as checks:
//   setGroupGotCheck     -- the group model's "team list received" flag (tested every pass)
//   setOrgFetchedCheck   -- the directory handler's "directory fetched" flag (tested until it
//                           has once held together with the team-list check; then latched)
// A check that is not installed counts as satisfied. The latch is only set by an installed
// directory check that returned true. Checks run on the GUI thread, outside the bus's lock.
// A message event found waiting is set apart, in order, from the events still to be looked at,
// so a pass costs the same however many messages wait. When messages have waited longer than a
// bound (30 s), one info line says what the bus still waits for; once they are all delivered
// the next wait is reported again.
class KXCORE2_EXPORT CIMEventBus : public QObject
{
public:
    static constexpr int DefaultIntervalMs = 200;
    static constexpr int MaxEventsPerPass = 21;
    static constexpr int DefaultHoldReportMs = 30000;

    static CIMEventBus *GetInstance();
    // Deletes the bus and the events still queued. Handlers stay subscribed to nothing.
    static void Release();
    // The bus if it exists; never creates one.
    static CIMEventBus *instanceIfCreated();

    // Starts the dispatch timer once; events posted before are held until then.
    void startEventBus();
    bool isStarted() const { return m_nTimerId != 0; }
    // Changes the timer interval (tests use a few milliseconds); restarts a running timer.
    void setDispatchInterval(int ms);
    int dispatchInterval() const { return m_nIntervalMs; }

    // Any thread. The bus owns the event from here on; a pointer already queued is ignored,
    // and so is null.
    void postEvent(CIMEvent *pEvent);
    // GUI thread only. A handler is in each type's list at most once, in subscription order.
    void subscribeEvent(IIMEventHandler *pHandler, int type);
    void removeHandler(IIMEventHandler *pHandler);

    void setGroupGotCheck(std::function<bool()> check);
    void setOrgFetchedCheck(std::function<bool()> check);
    bool isOrgFetchedLatched() const { return m_bOrgFetchedLatched; }
    // How long messages wait before the line that says why (CKxClock's monotonic time).
    void setHoldReportInterval(int ms) { m_nHoldReportMs = ms; }
    int heldEventCount() const;

    // Runs one dispatch pass now, as the timer does (GUI thread; a pass started from inside a
    // handler does nothing). Returns the number of events taken from the queue.
    int dispatchPendingEvents();
    int pendingEventCount() const;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    CIMEventBus();
    ~CIMEventBus() override;

    int HandleEvents();
    bool isCoreReady();
    void reportLongHold(int held);

    static std::atomic<CIMEventBus *> m_pInstance;

    mutable QMutex m_mutex;  // guards the queues, the set and the count in flight
    int m_nTimerId = 0;
    QMap<int, QList<IIMEventHandler *>> m_mapHandlers;
    std::deque<CIMEvent *> m_queue;  // in posting order, not yet found waiting
    std::deque<CIMEvent *> m_held;   // message events found waiting, in posting order; every one
                                     // of them was posted before every event of m_queue
    QSet<CIMEvent *> m_setQueued;    // every event posted and not yet deleted
    int m_nInFlight = 0;             // taken by the running pass, not yet deleted

    int m_nIntervalMs = DefaultIntervalMs;
    bool m_bDispatching = false;
    quint64 m_nRemovals = 0;  // changes whenever a handler leaves a list
    std::function<bool()> m_fnGroupGot;
    std::function<bool()> m_fnOrgFetched;
    bool m_bOrgFetchedLatched = false;
    int m_nHoldReportMs = DefaultHoldReportMs;
    qint64 m_nHeldSinceMs = -1; // when the messages now held began to wait; -1 while none waits
    bool m_bHoldReported = false;
};
