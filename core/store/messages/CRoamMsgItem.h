#pragma once

#include "runtime/KxCore2Global.h"

#include <json/json.h>

#include <cstdint>
#include <list>
#include <string>

// The answers of the roaming-history service, parsed. Texts are UTF-8 as received.

// The answer's result: code 1 is success.
class KXCORE2_EXPORT CRoamBaseResult
{
public:
    CRoamBaseResult();
    CRoamBaseResult(const CRoamBaseResult &other);
    CRoamBaseResult &operator=(const CRoamBaseResult &other);
    virtual ~CRoamBaseResult();

    // False when the answer is no object or "code" is no number.
    virtual bool getFromJson(const Json::Value &value);

    int32_t getCode() const { return m_nCode; }
    void setCode(int32_t v) { m_nCode = v; }
    std::string getMsg() const { return m_strMsg; }
    void setMsg(const std::string &v) { m_strMsg = v; }

private:
    int32_t m_nCode = 0;
    std::string m_strMsg;
};

// The number of stored messages of a conversation.
class KXCORE2_EXPORT CRoamMsgCountsInfo
{
public:
    CRoamMsgCountsInfo();
    CRoamMsgCountsInfo(const CRoamMsgCountsInfo &other);
    CRoamMsgCountsInfo &operator=(const CRoamMsgCountsInfo &other);
    virtual ~CRoamMsgCountsInfo();

    virtual bool getFromJson(const Json::Value &value);

    CRoamBaseResult &getResult() { return m_result; }
    int32_t getCode() const { return m_result.getCode(); }
    std::string getMsg() const { return m_result.getMsg(); }
    int32_t getCounts() const { return m_nCounts; }
    void setCounts(int32_t v) { m_nCounts = v; }

private:
    CRoamBaseResult m_result;
    int32_t m_nCounts = 0;
};

// One stored message as the service gives it. The getters are named after the answer's keys.
class KXCORE2_EXPORT CRoamMsgItem
{
public:
    CRoamMsgItem();
    CRoamMsgItem(const CRoamMsgItem &other);
    CRoamMsgItem &operator=(const CRoamMsgItem &other);
    virtual ~CRoamMsgItem();

    virtual bool getFromJson(const Json::Value &value);
    // Qualifies the sender and the receiver with their app keys when those are another
    // installation's.
    void mergeAppkey();

    std::string getId() const { return m_strId; }
    void setId(const std::string &v) { m_strId = v; }
    std::string getapp_key() const { return m_strAppKey; }
    void setapp_key(const std::string &v) { m_strAppKey = v; }
    std::string getfrom_appkey() const { return m_strFromAppKey; }
    void setfrom_appkey(const std::string &v) { m_strFromAppKey = v; }
    Json::Value &getbody() { return m_body; }
    void setbody(const Json::Value &v) { m_body = v; }
    std::string getfId() const { return m_strFId; }
    void setfId(const std::string &v) { m_strFId = v; }
    std::string getfName() const { return m_strFName; }
    void setfName(const std::string &v) { m_strFName = v; }
    std::string getpush() const { return m_strPush; }
    void setpush(const std::string &v) { m_strPush = v; }
    std::string getremoteExt() const { return m_strRemoteExt; }
    void setremoteExt(const std::string &v) { m_strRemoteExt = v; }
    std::string getsId() const { return m_strSId; }
    void setsId(const std::string &v) { m_strSId = v; }
    std::string getscene() const { return m_strScene; }
    void setscene(const std::string &v) { m_strScene = v; }
    std::string getsetting() const { return m_strSetting; }
    void setsetting(const std::string &v) { m_strSetting = v; }
    std::string getsubType() const { return m_strSubType; }
    void setsubType(const std::string &v) { m_strSubType = v; }
    int32_t gettimestamp() const { return m_nTimestamp; }
    void settimestamp(int32_t v) { m_nTimestamp = v; }
    std::string gettoId() const { return m_strToId; }
    void settoId(const std::string &v) { m_strToId = v; }
    std::string gettype() const { return m_strType; }
    void settype(const std::string &v) { m_strType = v; }

private:
    std::string m_strId;
    std::string m_strAppKey;
    std::string m_strFromAppKey;
    Json::Value m_body;
    std::string m_strFId;
    std::string m_strFName;
    std::string m_strPush;
    std::string m_strRemoteExt;
    std::string m_strSId;
    std::string m_strScene;
    std::string m_strSetting;
    std::string m_strSubType;
    int32_t m_nTimestamp = 0;
    std::string m_strToId;
    std::string m_strType;
};

// One page of stored messages, in the answer's order.
class KXCORE2_EXPORT CRoamMsgList
{
public:
    CRoamMsgList();
    CRoamMsgList(const CRoamMsgList &other);
    CRoamMsgList &operator=(const CRoamMsgList &other);
    virtual ~CRoamMsgList();

    // A message that does not read costs only that message.
    virtual bool getFromJson(const Json::Value &value);

    CRoamBaseResult &getResult() { return m_result; }
    int32_t getCode() const { return m_result.getCode(); }
    std::string getMsg() const { return m_result.getMsg(); }
    std::list<CRoamMsgItem> getMsgItems() const { return m_items; }
    void setMsgItems(const std::list<CRoamMsgItem> &v) { m_items = v; }

private:
    CRoamBaseResult m_result;
    std::list<CRoamMsgItem> m_items;
};
