#pragma once

#include "runtime/CIMBaseEvent.h"
#include "runtime/KxCore2Global.h"

#include <string>

// Event 50, the outcome of a login. The base's error code carries the result: 0 success, 1 the
// server could not be reached, 2 the account was refused (with the server's text), 3 any other
// failure (with a text or none).
class KXCORE2_EXPORT CIMLoginResultEvent : public CIMBaseEvent
{
public:
    CIMLoginResultEvent();
    CIMLoginResultEvent(const CIMLoginResultEvent &other);
    CIMLoginResultEvent &operator=(const CIMLoginResultEvent &other);
    ~CIMLoginResultEvent() override;

    // True when the dispatcher keeps trying by itself (an automatic login after a lost
    // connection, or a first login that will be retried).
    bool getIsReconnecting() const { return m_bIsReconnecting; }
    void setIsReconnecting(bool reconnecting) { m_bIsReconnecting = reconnecting; }
    // UTF-8.
    std::string getErrorMsg() const { return m_strErrorMsg; }
    void setErrorMsg(const std::string &msg) { m_strErrorMsg = msg; }

private:
    bool m_bIsReconnecting;
    std::string m_strErrorMsg;
};
