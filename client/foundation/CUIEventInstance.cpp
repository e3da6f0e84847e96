/*
 * Keeps the list of listeners and passes events to them in two ways. Unread-message events go
 * through broadcast, which calls the listeners before it returns. A skin change only fills
 * m_pendingSkin, and a timer then empties it one listener per tick through slot_queenHandle.
 * Listeners are held as plain pointers that are not owned here, so the destructor of
 * CUIEventListener takes them out of both containers.
 */
#include "foundation/CUIEventInstance.h"

#include "foundation/KxWindows.h"

#include <QTimer>

#include <algorithm>
#include <atomic>

CUIEventInstance *CUIEventInstance::m_pInstance = nullptr;

namespace {
// Kept outside the instance, so the interval can be set before the queue exists and survives
// Release.
std::atomic<int> g_queueInterval { 100 };
} // namespace

CUIEventListener::~CUIEventListener()
{
    // The derived part of the listener is already destroyed here, so the pointer may only be
    // compared and removed, not called.
    CUIEventInstance::forgetListener(this);
}

CUIEventInstance *CUIEventInstance::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CUIEventInstance();
    return m_pInstance;
}

void CUIEventInstance::Release()
{
    // Registrations are lost with the instance: a later GetInstance starts with an empty list. The
    // null pointer lets listeners destroyed afterwards pass through forgetListener without
    // touching freed memory.
    delete m_pInstance;
    m_pInstance = nullptr;
}

CUIEventInstance::~CUIEventInstance()
{
    // The timer has no parent, so it is deleted here; after a finished drain the pointer is null
    // and this does nothing.
    delete m_pQueueTimer;
}

void CUIEventInstance::setQueueInterval(int ms)
{
    // Zero and negative values fall back to 100. A running timer keeps its interval; the new one
    // counts when postSkinChanged next starts a timer.
    g_queueInterval.store(ms > 0 ? ms : 100);
}

int CUIEventInstance::queueInterval()
{
    return g_queueInterval.load();
}

void CUIEventInstance::forgetListener(CUIEventListener *listener)
{
    if (m_pInstance)
        m_pInstance->removeListener(listener);
}

void CUIEventInstance::addListener(CUIEventListener *listener)
{
    if (!listener || isRegistered(listener))
        return;
    m_listeners.push_back(listener);
}

void CUIEventInstance::removeListener(CUIEventListener *listener)
{
    m_listeners.erase(
        std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
    // Without this the timer would later call a listener that no longer exists.
    m_pendingSkin.remove(listener);
}

bool CUIEventInstance::isRegistered(const CUIEventListener *listener) const
{
    return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
}

bool CUIEventInstance::isDeliverable(const CUIEventListener *listener)
{
    if (!listener)
        return false;
    // A window is called only while it has its native window; the tray, not a widget, always.
    if (dynamic_cast<const QWidget *>(listener))
        return IsWindow(listener->GetWindowId());
    return true;
}

template <class Op> void CUIEventInstance::broadcast(Op op)
{
    // A listener may close windows while it is called: walk a copy, and skip whoever left.
    const std::vector<CUIEventListener *> listeners = m_listeners;
    for (CUIEventListener *listener : listeners) {
        // The order matters: isDeliverable reads the listener, which may have been destroyed by an
        // earlier callback, so its presence in the list is checked first. A listener added during
        // the broadcast is not in the copy and misses this event.
        if (isRegistered(listener) && isDeliverable(listener))
            op(listener);
    }
}

void CUIEventInstance::notifyMessageNotificationAdded(
    const CMessageNotificationItem *item, const QString &talkerId)
{
    broadcast([&](CUIEventListener *l) { l->OnMessageNotificationAdded(item, talkerId); });
}

void CUIEventInstance::notifyMessageNotificationRemoved(const QString &id)
{
    broadcast([&](CUIEventListener *l) { l->OnMessageNotificationRemoved(id); });
}

void CUIEventInstance::notifyMessageNotificationRead(const QString &id)
{
    broadcast([&](CUIEventListener *l) { l->OnMessageNotificationRead(id); });
}

void CUIEventInstance::notifyNotificationListChanged(bool first, bool second)
{
    broadcast([&](CUIEventListener *l) { l->OnNotificationListChanged(first, second); });
}

void CUIEventInstance::postSkinChanged()
{
    // The pending set holds each listener once, so a second skin change before its turn still
    // gives one call.
    for (CUIEventListener *listener : m_listeners) {
        if (!isDeliverable(listener))
            continue;
        if (!m_pQueueTimer) {
            m_pQueueTimer = new QTimer();
            connect(m_pQueueTimer, &QTimer::timeout, this, &CUIEventInstance::slot_queenHandle);
            m_pQueueTimer->start(queueInterval());
        }
        m_pendingSkin.insert(listener);
    }
}

void CUIEventInstance::slot_queenHandle()
{
    if (m_pendingSkin.isEmpty()) {
        if (m_pQueueTimer) {
            m_pQueueTimer->stop();
            // Not deleted at once: this may be its own timeout.
            m_pQueueTimer->deleteLater();
            m_pQueueTimer = nullptr;
        }
        return;
    }
    // The set has no defined order, so windows are not restyled in registration order. The entry
    // is erased before the call because OnSkinChanged may destroy listeners or post another
    // change, which alters the set.
    const auto first = m_pendingSkin.begin();
    CUIEventListener *listener = *first;
    m_pendingSkin.erase(first);
    // Checked again because the window may have lost its native window since it was queued. With
    // three listeners at 100 ms the calls come at about 100, 200 and 300 ms, and the timer ends at
    // the tick after that.
    if (isDeliverable(listener))
        listener->OnSkinChanged();
}
