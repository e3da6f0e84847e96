#pragma once

#include "runtime/KxCore2Global.h"

// The hub's place for the roaming history. The server keeps the conversations and the roaming
// handler adds what it fetches to the message history, so this holds nothing.
class KXCORE2_EXPORT CIMRoamingMsgModel
{
public:
    CIMRoamingMsgModel();
    ~CIMRoamingMsgModel();

    CIMRoamingMsgModel(const CIMRoamingMsgModel &) = delete;
    CIMRoamingMsgModel &operator=(const CIMRoamingMsgModel &) = delete;
};
