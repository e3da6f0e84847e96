#pragma once

#include "runtime/KxCore2Global.h"

class CIMConnectHandler;
class CIMMsgRecvHandler;
class CIMMsgSendHandler;
class CIMVNCHandler;
class CIMOrgHandler;
class CIMRoleHandler;
class CIMSearchResultHandler;

// The one place from which the client and the core reach the business handlers. All handlers
// are created together on the first GetInstance (on the GUI thread) and deleted together by
// Release.
class KXCORE2_EXPORT CIMBussHandlers
{
public:
    static CIMBussHandlers *GetInstance();
    static void Release();

    // The switch of the diagnostic log window; it also switches the debug level of the core's
    // logging categories ("kx.*") on and off.
    static void SetLogOpen(bool open);
    static bool GetLogOpen();

    // Never null; the registry keeps ownership.
    CIMConnectHandler *GetConnectHandler() const { return m_pConnectHandler; }
    CIMMsgSendHandler *GetMsgSendHandler() const { return m_pMsgSendHandler; }
    CIMMsgRecvHandler *GetMsgRecvHandler() const { return m_pMsgRecvHandler; }
    CIMVNCHandler *GetVNCHandler() const { return m_pVNCHandler; }
    CIMOrgHandler *GetOrgHandler() const { return m_pOrgHandler; }
    CIMRoleHandler *GetRoleHandler() const { return m_pRoleHandler; }
    CIMSearchResultHandler *GetSearchResultHandler() const { return m_pSearchResultHandler; }

    CIMBussHandlers(const CIMBussHandlers &) = delete;
    CIMBussHandlers &operator=(const CIMBussHandlers &) = delete;

private:
    CIMBussHandlers();
    ~CIMBussHandlers();

    static CIMBussHandlers *m_pInstance;

    CIMConnectHandler *m_pConnectHandler = nullptr;
    CIMMsgSendHandler *m_pMsgSendHandler = nullptr;
    CIMMsgRecvHandler *m_pMsgRecvHandler = nullptr;
    CIMVNCHandler *m_pVNCHandler = nullptr;
    int m_nReadNoticeTick = 0;
    CIMOrgHandler *m_pOrgHandler = nullptr;
    CIMRoleHandler *m_pRoleHandler = nullptr;
    CIMSearchResultHandler *m_pSearchResultHandler = nullptr;
};
