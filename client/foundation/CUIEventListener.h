#pragma once

#include <QString>
#include <QWidget>

class CMessageNotificationItem;

// A receiver of the UI events that concern many windows (unread messages, the skin colour).
// Register with CUIEventInstance::addListener; a listener leaves the queue when it is destroyed.
// A listener that is a widget is called only while its stored window id is a live window.
class CUIEventListener
{
public:
    CUIEventListener() = default;
    virtual ~CUIEventListener();
    CUIEventListener(const CUIEventListener &) = delete;
    CUIEventListener &operator=(const CUIEventListener &) = delete;

    // A new unread message was recorded; the record is the announcer's, passed on unread.
    virtual void OnMessageNotificationAdded(
        const CMessageNotificationItem *item, const QString &talkerId)
    {
        Q_UNUSED(item);
        Q_UNUSED(talkerId);
    }
    // The unread messages of a conversation were removed, or read.
    virtual void OnMessageNotificationRemoved(const QString &id) { Q_UNUSED(id); }
    virtual void OnMessageNotificationRead(const QString &id) { Q_UNUSED(id); }
    // The unread list changed; the flags come from the announcer unchanged.
    virtual void OnNotificationListChanged(bool first, bool second)
    {
        Q_UNUSED(first);
        Q_UNUSED(second);
    }
    // A conversation changed; the queue has no broadcast of it.
    virtual void OnConversationChanged(const QString &id, int kind)
    {
        Q_UNUSED(id);
        Q_UNUSED(kind);
    }
    virtual void OnSkinChanged() { }

    // The listener's native window id; 0 until its window is first resized.
    WId GetWindowId() const { return m_nWindowId; }
    void SetWindowId(WId windowId) { m_nWindowId = windowId; }

protected:
    WId m_nWindowId = 0;
};
