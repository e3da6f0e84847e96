#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <json/json.h>

#include <list>
#include <string>

// The body of read, recall and own-device read notices.
class KXCORE2_EXPORT CMessageReadedNotify : public CIMCmdBaseParam
{
public:
    using IdList = std::list<std::string>;

    CMessageReadedNotify();
    CMessageReadedNotify(const CMessageReadedNotify &other);
    CMessageReadedNotify &operator=(const CMessageReadedNotify &other);
    ~CMessageReadedNotify() override;

    bool getFromJson(const Json::Value &value) override;
    // "mids" always (null when empty); "sids" and "appkeys" only when not empty.
    void toJson(Json::Value &value) override;

    // Qualifies each conversation id with its key when that is another enterprise's.
    void mergeAppkey();
    // Gives each conversation id its key entry; "a@k1|b@k2" becomes "a|b" with "k1|k2".
    void splitAppkey();

    IdList &getMsgIds() { return m_msgIds; }
    void setMsgIds(const IdList &v) { m_msgIds = v; }
    IdList &getSessionIds() { return m_sessionIds; }
    void setSessionIds(const IdList &v) { m_sessionIds = v; }

private:
    IdList m_msgIds;
    IdList m_sessionIds;
    IdList m_appKeys;
};
