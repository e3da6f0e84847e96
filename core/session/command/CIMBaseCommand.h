#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

#include <cstdint>

class ICmdResultHandler;

enum CMD_EXEC_TYPE {
    CMD_EXEC_BASE = 0, // never sent
    CMD_EXEC_TCP = 1,
    CMD_EXEC_HTTP = 2,
};

// A request to a server. The dispatcher owns it from DoCommand until its result is delivered.
class KXCORE2_EXPORT CIMBaseCommand
{
public:
    CIMBaseCommand();
    CIMBaseCommand(ICmdResultHandler *handler, int commandType);
    CIMBaseCommand(const CIMBaseCommand &other);
    CIMBaseCommand &operator=(const CIMBaseCommand &other);
    virtual ~CIMBaseCommand();

    uint32_t getCommandId() const { return m_nCommandId; }
    void setCommandId(uint32_t id) { m_nCommandId = id; }
    int getCommandType() const { return m_nCommandType; }
    void setCommandType(int type) { m_nCommandType = type; }
    CMD_EXEC_TYPE GetExecType() const { return m_eExecType; }
    ICmdResultHandler *getResultHandler() const { return m_pResultHandler; }
    // Also notes the handler's number, by which its result finds it (0 without a handler).
    void setResultHandler(ICmdResultHandler *handler);
    uint64_t getResultHandlerSeq() const { return m_nResultHandlerSeq; }
    // The handler that issued this command if it still lives, else null: looked up by its
    // number, so a newer handler at the same address is not taken for it.
    ICmdResultHandler *liveResultHandler() const;
    QString getUserParam() const { return m_strUserParam; }
    void setUserParam(QString param) { m_strUserParam = param; }
    QString getUserParamExt() const { return m_strUserParamExt; }
    void setUserParamExt(QString param) { m_strUserParamExt = param; }

protected:
    void setExecType(CMD_EXEC_TYPE type) { m_eExecType = type; }

private:
    uint32_t m_nCommandId;
    int m_nCommandType;
    CMD_EXEC_TYPE m_eExecType;
    ICmdResultHandler *m_pResultHandler; // not owned
    uint64_t m_nResultHandlerSeq;
    QString m_strUserParam;
    QString m_strUserParamExt;
};
