#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"
#include "session/messages/CMessageParam.h"

#include <QStringList>

#include <json/json.h>

#include <list>

// The data of a send command and of its answer: {"msg": message}.
class KXCORE2_EXPORT CMessageSendParam : public CIMCmdBaseParam
{
public:
    CMessageSendParam();
    CMessageSendParam(const CMessageSendParam &other);
    CMessageSendParam &operator=(const CMessageSendParam &other);
    ~CMessageSendParam() override;

    // True only when "msg" is an object and the message reads from it.
    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    CMessageParam &getMessage() { return m_message; }
    void setMessage(const CMessageParam &v) { m_message = v; }

private:
    CMessageParam m_message;
};

// The data of a message push: the messages and the transfer ids to acknowledge.
class KXCORE2_EXPORT CMessageRecvParam
{
public:
    CMessageRecvParam();
    CMessageRecvParam(const CMessageRecvParam &other);
    CMessageRecvParam &operator=(const CMessageRecvParam &other);
    virtual ~CMessageRecvParam();

    // A message that does not read is left out; the others keep their order.
    virtual bool getFromJson(const Json::Value &value);

    std::list<CMessageParam> &getMessages() { return m_messages; }
    void setMessages(const std::list<CMessageParam> &v) { m_messages = v; }
    QStringList getTransferIds() const { return m_transferIds; }
    void setTransferIds(const QStringList &v) { m_transferIds = v; }

private:
    std::list<CMessageParam> m_messages;
    QStringList m_transferIds;
};
