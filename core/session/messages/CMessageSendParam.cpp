/*
 * Wraps messages for the wire: one under "msg" for a send and its answer, many under "msgs" for a
 * push. Each message reads and writes its own fields. The push reader also collects the transfer
 * ids, independently of which messages could be read.
 */
#include "session/messages/CMessageSendParam.h"

#include "session/messages/MessageJson.h"

CMessageSendParam::CMessageSendParam() = default;
CMessageSendParam::CMessageSendParam(const CMessageSendParam &other) = default;
CMessageSendParam &CMessageSendParam::operator=(const CMessageSendParam &other) = default;
CMessageSendParam::~CMessageSendParam() = default;

bool CMessageSendParam::getFromJson(const Json::Value &value)
{
    const Json::Value &message = msgjson::member(value, "msg");
    // The object check is needed because a message also reads from null, so a missing "msg" would
    // otherwise count as success.
    return message.isObject() && m_message.getFromJson(message);
}

void CMessageSendParam::toJson(Json::Value &value)
{
    Json::Value message(Json::objectValue);
    m_message.toJson(message);
    value["msg"] = message;
}

CMessageRecvParam::CMessageRecvParam() = default;
CMessageRecvParam::CMessageRecvParam(const CMessageRecvParam &other) = default;
CMessageRecvParam &CMessageRecvParam::operator=(const CMessageRecvParam &other) = default;
CMessageRecvParam::~CMessageRecvParam() = default;

bool CMessageRecvParam::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    // Cleared only after the value is accepted, so a refused push leaves the earlier contents in
    // place.
    m_messages.clear();
    m_transferIds.clear();
    const Json::Value &messages = msgjson::member(value, "msgs");
    if (messages.isArray()) {
        // Read in place: a push may carry a hundred messages, each with its body.
        for (Json::ArrayIndex i = 0; i < messages.size(); ++i) {
            m_messages.emplace_back();
            if (!m_messages.back().getFromJson(messages[i]))
                m_messages.pop_back();
        }
    }
    // Ids are not paired with messages: three messages with one unreadable and three ids give two
    // messages and three ids.
    const Json::Value &ids = msgjson::member(value, "tids");
    if (ids.isArray()) {
        for (Json::ArrayIndex i = 0; i < ids.size(); ++i)
            m_transferIds << QString::fromStdString(kxjson::textOf(ids[i]));
    }
    return true;
}
