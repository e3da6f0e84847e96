/*
 * Builds the phone-area query as an HTTP GET command; the default constructor delegates with a
 * null handler and empty URL and data.
 */
#include "session/user/CGetPhoneAreaCommand.h"

#include "session/user/CIMUserHandler.h"

CGetPhoneAreaCommand::CGetPhoneAreaCommand()
    : CGetPhoneAreaCommand(nullptr, std::string(), std::string())
{
}

CGetPhoneAreaCommand::CGetPhoneAreaCommand(ICmdResultHandler *handler, const std::string &url,
                                           const std::string &postData)
    : CIMHttpCommand(handler, USER_CMD_PHONE_AREA, HTTP_MODE_GET, url, postData)
{
}

CGetPhoneAreaCommand::~CGetPhoneAreaCommand() = default;
