#pragma once

#include "runtime/CIMBaseEvent.h"
#include "runtime/KxCore2Global.h"

// Why a session ended.
enum EVENT_DISCONNECT_TYPE {
    EVENT_DISCONNECT_KICKED = 0, // the server ended the session ("kicked" push)
    EVENT_DISCONNECT_LOGOUT = 1, // the user logged out
    EVENT_DISCONNECT_LOST = 2, // the connection was lost while logged in
};

// Event 51: the session was lost or ended.
class KXCORE2_EXPORT CIMDisconnectEvent : public CIMBaseEvent
{
public:
    CIMDisconnectEvent();
    explicit CIMDisconnectEvent(int disconnectType);
    CIMDisconnectEvent(const CIMDisconnectEvent &other);
    CIMDisconnectEvent &operator=(const CIMDisconnectEvent &other);
    ~CIMDisconnectEvent() override;

    bool getIsReconnecting() const { return m_bIsReconnecting; }
    void setIsReconnecting(bool reconnecting) { m_bIsReconnecting = reconnecting; }
    // An EVENT_DISCONNECT_TYPE.
    int getDisconnectType() const { return m_nDisconnectType; }
    EVENT_DISCONNECT_TYPE getDisconnectReason() const
    {
        return static_cast<EVENT_DISCONNECT_TYPE>(m_nDisconnectType);
    }
    void setDisconnectType(int type) { m_nDisconnectType = type; }

private:
    bool m_bIsReconnecting;
    int m_nDisconnectType;
};
