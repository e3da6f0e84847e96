/*
 * Builds the HTTP commands for service numbers. Each constructor fixes the transfer mode, passes
 * an empty string as post data and keeps the sid or record that will be wanted when the reply
 * arrives. The base command takes its type from the caller, while the others fix their own.
 */
#include "servicenumbers/handler/SNCommands.h"

#include "servicenumbers/handler/CIMServiceNumberHandler.h"

using Handler = CIMServiceNumberHandler;

CSNBaseCommand::CSNBaseCommand(
    ICmdResultHandler *handler, int32_t sid, int commandType, const std::string &url)
    : CIMHttpCommand(handler, commandType, HTTP_MODE_GET, url, std::string())
    , m_nSid(sid)
{
}
CSNBaseCommand::~CSNBaseCommand() = default;

CSNSubCommand::CSNSubCommand(
    ICmdResultHandler *handler, const CSNListItemInfo &item, const std::string &url)
    : CIMHttpCommand(handler, Handler::CMD_SUBSCRIBE, HTTP_MODE_GET, url, std::string())
    , m_item(item)
{
}
CSNSubCommand::~CSNSubCommand() = default;

CSNUnSubCommand::CSNUnSubCommand(ICmdResultHandler *handler, int32_t sid, const std::string &url)
    : CIMHttpCommand(handler, Handler::CMD_CANCEL_SUBSCRIPTION, HTTP_MODE_GET, url, std::string())
    , m_nSid(sid)
{
}
CSNUnSubCommand::~CSNUnSubCommand() = default;

// Takes no target path: setFilePath has to be called before DoCommand, which reads the path as it
// starts the download.
CSNGetIconCommand::CSNGetIconCommand(
    ICmdResultHandler *handler, int32_t sid, const std::string &iconUrl)
    : CIMHttpCommand(
        handler, Handler::CMD_DOWNLOAD_ICON, HTTP_MODE_DOWNLOAD, iconUrl, std::string())
    , m_nSid(sid)
{
}
CSNGetIconCommand::~CSNGetIconCommand() = default;
