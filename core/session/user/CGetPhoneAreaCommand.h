/*
 * Adds to an HTTP command the number text it was sent for, so that the handler can read it back
 * from the finished command.
 */
#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/CIMHttpCommand.h"

#include <string>

// The phone-area query (type 212, a GET), carrying the numbers it asked about.
class KXCORE2_EXPORT CGetPhoneAreaCommand : public CIMHttpCommand
{
public:
    CGetPhoneAreaCommand();
    CGetPhoneAreaCommand(ICmdResultHandler *handler, const std::string &url,
                         const std::string &postData);
    CGetPhoneAreaCommand(const CGetPhoneAreaCommand &other) = default;
    CGetPhoneAreaCommand &operator=(const CGetPhoneAreaCommand &other) = default;
    ~CGetPhoneAreaCommand() override;

    std::string getNumber() const { return m_strNumber; }
    void setNumber(const std::string &number) { m_strNumber = number; }

private:
    // Neither constructor fills this: it is empty until setNumber is called, which belongs before
    // the command is dispatched.
    std::string m_strNumber;
};
