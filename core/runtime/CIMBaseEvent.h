#pragma once

#include "runtime/CIMEvent.h"

#include <string>

// An event with a result: 0 for success, otherwise the server's or the poster's code and text.
class KXCORE2_EXPORT CIMBaseEvent : public CIMEvent
{
public:
    CIMBaseEvent() = default;
    explicit CIMBaseEvent(IMEVENT_TYPE type)
        : CIMEvent(type)
    {
    }
    CIMBaseEvent(const CIMBaseEvent &other) = default;
    CIMBaseEvent &operator=(const CIMBaseEvent &other) = default;
    ~CIMBaseEvent() override;

    int getErrorCode() const { return m_nErrorCode; }
    void setErrorCode(int code) { m_nErrorCode = code; }
    std::string getMessage() const { return m_strMessage; }
    void setMessage(std::string message) { m_strMessage = std::move(message); }

private:
    int32_t m_nErrorCode = 0;
    std::string m_strMessage;
};
