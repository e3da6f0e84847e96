#pragma once

#include "runtime/KxCore2Global.h"
#include "servicenumbers/CSNRecords.h"
#include "session/command/CIMHttpCommand.h"

#include <cstdint>
#include <string>

// The service-number handler's commands; each remembers what its reply needs.
class KXCORE2_EXPORT CSNBaseCommand : public CIMHttpCommand
{
public:
    CSNBaseCommand(ICmdResultHandler *handler, int32_t sid, int commandType, const std::string &url);
    ~CSNBaseCommand() override;
    int32_t getSid() const { return m_nSid; }

private:
    int32_t m_nSid;
};

// 1503: carries a copy of the record being subscribed.
class KXCORE2_EXPORT CSNSubCommand : public CIMHttpCommand
{
public:
    CSNSubCommand(ICmdResultHandler *handler, const CSNListItemInfo &item, const std::string &url);
    ~CSNSubCommand() override;
    const CSNListItemInfo &getItem() const { return m_item; }

private:
    CSNListItemInfo m_item;
};

// 1508.
class KXCORE2_EXPORT CSNUnSubCommand : public CIMHttpCommand
{
public:
    CSNUnSubCommand(ICmdResultHandler *handler, int32_t sid, const std::string &url);
    ~CSNUnSubCommand() override;
    int32_t getSid() const { return m_nSid; }

private:
    int32_t m_nSid;
};

// 1515: downloads the icon into the file set with setFilePath.
class KXCORE2_EXPORT CSNGetIconCommand : public CIMHttpCommand
{
public:
    CSNGetIconCommand(ICmdResultHandler *handler, int32_t sid, const std::string &iconUrl);
    ~CSNGetIconCommand() override;
    int32_t getSid() const { return m_nSid; }

private:
    int32_t m_nSid;
};
