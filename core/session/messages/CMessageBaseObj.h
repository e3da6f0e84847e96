#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <QStringList>

#include <json/json.h>

#include <cstdint>
#include <string>

// A whole command envelope as a record: "sid", "cid", "sq" and then "data" or "err".
class KXCORE2_EXPORT CMessageBaseObj : public CIMCmdBaseParam
{
public:
    CMessageBaseObj();
    CMessageBaseObj(const CMessageBaseObj &other);
    CMessageBaseObj &operator=(const CMessageBaseObj &other);
    ~CMessageBaseObj() override;

    bool getFromJson(const Json::Value &value) override;
    // "err" when the error flag is set, else "data".
    void toJson(Json::Value &value) override;

    std::string getSid() const { return m_strSid; }
    void setSid(const std::string &v) { m_strSid = v; }
    std::string getCid() const { return m_strCid; }
    void setCid(const std::string &v) { m_strCid = v; }
    int32_t getSeq() const { return m_nSeq; }
    void setSeq(int32_t v) { m_nSeq = v; }
    Json::Value &getDataObj() { return m_dataObj; }
    void setDataObj(const Json::Value &v) { m_dataObj = v; }
    Json::Value &getErrObj() { return m_errObj; }
    void setErrObj(const Json::Value &v) { m_errObj = v; }
    bool getIsError() const { return m_bIsError; }
    // The name is spelled so in the exported interface.
    void setErrror(bool v) { m_bIsError = v; }

private:
    std::string m_strSid;
    std::string m_strCid;
    int32_t m_nSeq = 0;
    Json::Value m_dataObj;
    Json::Value m_errObj;
    bool m_bIsError = false;
};

// The receipt for a message push: the envelope with {"tids":[...]} as its data.
class KXCORE2_EXPORT CMessageReceiptParam : public CMessageBaseObj
{
public:
    CMessageReceiptParam();
    CMessageReceiptParam(const CMessageReceiptParam &other);
    CMessageReceiptParam &operator=(const CMessageReceiptParam &other);
    ~CMessageReceiptParam() override;

    // Reads the ids from {"tids":[...]}, the form written, and from a bare array.
    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    QStringList getTransferIds() const { return m_transferIds; }
    void setTransferIds(const QStringList &v) { m_transferIds = v; }

private:
    QStringList m_transferIds;
};
