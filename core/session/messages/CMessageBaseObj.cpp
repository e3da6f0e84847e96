/*
 * Reads and writes a command envelope and the receipt built on it. Reading a receipt parses the
 * envelope first, then picks the ids out of the stored data; writing goes the other way, putting
 * the ids into the stored data before the envelope writes itself.
 */
#include "session/messages/CMessageBaseObj.h"

#include "session/messages/MessageJson.h"

CMessageBaseObj::CMessageBaseObj() = default;
CMessageBaseObj::CMessageBaseObj(const CMessageBaseObj &other) = default;
CMessageBaseObj &CMessageBaseObj::operator=(const CMessageBaseObj &other) = default;
CMessageBaseObj::~CMessageBaseObj() = default;

bool CMessageBaseObj::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    m_strSid = kxjson::text(value, "sid");
    m_strCid = kxjson::text(value, "cid");
    // Read through a local, so a "sq" that does not read leaves the old number.
    int seq = m_nSeq;
    if (CJsonParam::getInt(msgjson::member(value, "sq"), seq))
        m_nSeq = seq;
    if (value.isMember("data"))
        m_dataObj = value["data"];
    if (value.isMember("err")) {
        m_errObj = value["err"];
        m_bIsError = true;
    }
    return true;
}

void CMessageBaseObj::toJson(Json::Value &value)
{
    value["sid"] = m_strSid;
    value["cid"] = m_strCid;
    value["sq"] = m_nSeq;
    if (m_bIsError)
        value["err"] = m_errObj;
    else
        value["data"] = m_dataObj;
}

CMessageReceiptParam::CMessageReceiptParam() = default;
CMessageReceiptParam::CMessageReceiptParam(const CMessageReceiptParam &other) = default;
CMessageReceiptParam &CMessageReceiptParam::operator=(const CMessageReceiptParam &other) = default;
CMessageReceiptParam::~CMessageReceiptParam() = default;

bool CMessageReceiptParam::getFromJson(const Json::Value &value)
{
    if (!CMessageBaseObj::getFromJson(value))
        return false;
    // An error envelope counts as read, but its ids are not looked for.
    if (getIsError())
        return true;
    m_transferIds.clear();
    const Json::Value &data = getDataObj();
    const Json::Value &ids = data.isObject() ? msgjson::member(data, "tids") : data;
    if (!ids.isArray())
        return true;
    for (Json::ArrayIndex i = 0; i < ids.size(); ++i)
        m_transferIds << QString::fromStdString(kxjson::textOf(ids[i]));
    return true;
}

void CMessageReceiptParam::toJson(Json::Value &value)
{
    Json::Value ids(Json::arrayValue);
    for (const QString &id : m_transferIds)
        ids.append(id.toStdString());
    // Other members of a data object survive. A null or array is replaced by an empty object,
    // since JsonCpp takes a text key on an object or null alone.
    Json::Value data = getDataObj().isObject() ? getDataObj() : Json::Value(Json::objectValue);
    data["tids"] = ids;
    // Must come before the base call, which writes the stored data.
    setDataObj(data);
    CMessageBaseObj::toJson(value);
}
