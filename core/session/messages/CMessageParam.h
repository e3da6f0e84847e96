#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"
#include "session/messages/MessageTypes.h"

#include <json/json.h>

#include <cstdint>
#include <list>
#include <string>

// One message as it travels to and from the IM server: the "msg" of a send and each element
// of the "msgs" of a push. Texts are UTF-8.
class KXCORE2_EXPORT CMessageParam : public CIMCmdBaseParam
{
public:
    using IdList = std::list<std::string>;

    CMessageParam();
    CMessageParam(const CMessageParam &other);
    CMessageParam &operator=(const CMessageParam &other);
    ~CMessageParam() override;

    // False only when the value is neither an object nor null.
    bool getFromJson(const Json::Value &value) override;
    // Every field; the four id lists only when they are not empty.
    void toJson(Json::Value &value) override;

    // Qualifies the ids of another enterprise with its app key (on arrival).
    void mergeAppkey();
    // Strips the app keys off the ids into their own keys (before sending).
    void splitAppkey();

    std::string getMsgID() const { return m_strMsgID; }
    void setMsgID(const std::string &v) { m_strMsgID = v; }
    std::string getScene() const { return m_strScene; }
    void setScene(const std::string &v) { m_strScene = v; }
    std::string getFrom() const { return m_strFrom; }
    void setFrom(const std::string &v) { m_strFrom = v; }
    std::string getFromNick() const { return m_strFromNick; }
    void setFromNick(const std::string &v) { m_strFromNick = v; }
    std::string getTo() const { return m_strTo; }
    void setTo(const std::string &v) { m_strTo = v; }
    std::string getPush() const { return m_strPush; }
    void setPush(const std::string &v) { m_strPush = v; }
    Json::Value &getContent() { return m_content; }
    void setContent(const Json::Value &v) { m_content = v; }
    int32_t getTime() const { return m_nTime; }
    void setTime(int32_t v) { m_nTime = v; }
    int32_t getTimeU() const { return m_nTimeU; }
    void setTimeU(int32_t v) { m_nTimeU = v; }
    MESSAGE_TYPE getType() const { return static_cast<MESSAGE_TYPE>(m_nType); }
    void setType(MESSAGE_TYPE v) { m_nType = v; }
    int32_t getSubType() const { return m_nSubType; }
    void setSubType(int32_t v) { m_nSubType = v; }
    Json::Value &getAttach() { return m_attach; }
    void setAttach(const Json::Value &v) { m_attach = v; }
    IdList &getAtIds() { return m_atIds; }
    void setAtIds(const IdList &v) { m_atIds = v; }
    IdList &getAtAppkeys() { return m_atAppkeys; }
    void setAtAppkeys(const IdList &v) { m_atAppkeys = v; }
    IdList &getReadIds() { return m_readIds; }
    void setReadIds(const IdList &v) { m_readIds = v; }
    IdList &getReadAppkeys() { return m_readAppkeys; }
    void setReadAppkeys(const IdList &v) { m_readAppkeys = v; }
    std::string getSessionId() const { return m_strSessionId; }
    void setSessionId(const std::string &v) { m_strSessionId = v; }
    std::string getAppKey() const { return m_strAppKey; }
    void setAppKey(const std::string &v) { m_strAppKey = v; }
    std::string getFromApp() const { return m_strFromApp; }
    void setFromApp(const std::string &v) { m_strFromApp = v; }

private:
    std::string m_strMsgID;
    std::string m_strScene;
    std::string m_strFrom;
    std::string m_strFromNick;
    std::string m_strTo;
    std::string m_strPush;
    Json::Value m_content;
    int32_t m_nTime = 0;
    int32_t m_nTimeU = 0;
    int32_t m_nType = 0;
    int32_t m_nSubType = 0;
    // "object": read as text and carried through as a JSON text.
    Json::Value m_attach;
    IdList m_atIds;
    IdList m_atAppkeys;
    IdList m_readIds;
    IdList m_readAppkeys;
    std::string m_strSessionId;
    std::string m_strAppKey;
    std::string m_strFromApp;
};
