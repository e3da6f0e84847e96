#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <json/json.h>

#include <cstdint>

// Asks the server for the messages kept while the user was offline (the name is spelled so
// in the exported interface).
class KXCORE2_EXPORT CSyncOffineMsgParam : public CIMCmdBaseParam
{
public:
    CSyncOffineMsgParam();
    CSyncOffineMsgParam(const CSyncOffineMsgParam &other);
    CSyncOffineMsgParam &operator=(const CSyncOffineMsgParam &other);
    ~CSyncOffineMsgParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    uint32_t getTimestamp() const { return m_nTimestamp; }
    void setTimestamp(uint32_t v) { m_nTimestamp = v; }

private:
    uint32_t m_nTimestamp = 0;
};
