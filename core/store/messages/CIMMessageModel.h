#pragma once

#include "runtime/KxCore2Global.h"
#include "store/messages/CKxMsgSendingList.h"

// The message model of the hub: the list of messages being sent.
class KXCORE2_EXPORT CIMMessageModel
{
public:
    CIMMessageModel();
    ~CIMMessageModel();
    CIMMessageModel(const CIMMessageModel &) = delete;
    CIMMessageModel &operator=(const CIMMessageModel &) = delete;

    CKxMsgSendingList *getSendingMsgs() { return &m_sendingMsgs; }

private:
    CKxMsgSendingList m_sendingMsgs;
};
