#pragma once

#include "runtime/CIMBaseEvent.h"
#include "runtime/KxCore2Global.h"

#include <string>

// The result of a login as event 50 carries it in the base's error code.
enum LOGIN_RESULT_CODE {
    LOGIN_RESULT_SUCCESS = 0,
    LOGIN_RESULT_UNREACHABLE = 1, // the server could not be reached
    LOGIN_RESULT_REFUSED = 2, // the account was refused, with the server's text
    LOGIN_RESULT_FAILED = 3, // any other failure, with a text or none
};

// Event 50, the outcome of a login (a LOGIN_RESULT_CODE in the base's error code).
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
    LOGIN_RESULT_CODE getLoginResult() const
    {
        return static_cast<LOGIN_RESULT_CODE>(getErrorCode());
    }
    void setLoginResult(LOGIN_RESULT_CODE result) { setErrorCode(result); }
    // UTF-8.
    std::string getErrorMsg() const { return m_strErrorMsg; }
    void setErrorMsg(const std::string &msg) { m_strErrorMsg = msg; }

private:
    bool m_bIsReconnecting;
    std::string m_strErrorMsg;
};
