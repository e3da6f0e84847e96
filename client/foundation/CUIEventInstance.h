#pragma once

#include "foundation/CUIEventListener.h"

#include <QObject>
#include <QSet>

#include <vector>

class QTimer;

// Tells every registered window of unread-message changes at once, and of a skin change one
// window per tick, so that restyling many windows does not freeze the interface. GUI thread.
class CUIEventInstance : public QObject
{
    Q_OBJECT

public:
    static CUIEventInstance *GetInstance();
    // Deletes the queue and its timer (program exit).
    static void Release();

    void addListener(CUIEventListener *listener);
    void removeListener(CUIEventListener *listener);

    void notifyMessageNotificationAdded(
        const CMessageNotificationItem *item, const QString &talkerId);
    void notifyMessageNotificationRemoved(const QString &id);
    void notifyMessageNotificationRead(const QString &id);
    void notifyNotificationListChanged(bool first, bool second);
    // Queues OnSkinChanged for every listener that is there now; one is called per tick.
    void postSkinChanged();

    // The delivery tick, 100 ms; tests shorten it.
    static void setQueueInterval(int ms);
    static int queueInterval();
    // Whether skin changes are still owed (the timer runs).
    bool isDraining() const { return m_pQueueTimer != nullptr; }
    int pendingCount() const { return m_pendingSkin.size(); }
    bool isRegistered(const CUIEventListener *listener) const;

    // Called by a listener's destructor: forgets it without creating the queue.
    static void forgetListener(CUIEventListener *listener);

public slots:
    void slot_queenHandle();

private:
    CUIEventInstance() = default;
    ~CUIEventInstance() override;

    // Calls op on each listener in registration order that may receive events; a listener
    // that leaves during the broadcast is not called afterwards.
    template <class Op> void broadcast(Op op);
    static bool isDeliverable(const CUIEventListener *listener);

    static CUIEventInstance *m_pInstance;

    std::vector<CUIEventListener *> m_listeners;
    QTimer *m_pQueueTimer = nullptr;
    QSet<CUIEventListener *> m_pendingSkin;
};
