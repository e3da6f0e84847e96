#pragma once

#include "runtime/KxCore2Global.h"

class CIMConnectHandler;
class CIMGroupHandler;
class CIMMsgRecvHandler;
class CIMMsgSendHandler;
class CIMVNCHandler;
class CIMRoamingMsgHandler;
class CIMFavoriteHandler;
class CIMRosterHandler;
class CIMUserHandler;
class CIMOrgHandler;
class CIMRoleHandler;
class CIMSearchResultHandler;
class CIMGroupBulletinHandler;
class CIMGroupShareFileHandler;
class CAppTaskmngHandler;
class CGroupPortraits;
class CIMServiceNumberHandler;

// The one place from which the client and the core reach the business handlers. All handlers
// are created together on the first GetInstance (on the GUI thread) and deleted together by
// Release.
class KXCORE2_EXPORT CIMBussHandlers
{
public:
    static CIMBussHandlers *GetInstance();
    static void Release();
    // The registry if it exists; never creates one.
    static CIMBussHandlers *instanceIfCreated() { return m_pInstance; }

    // The switch of the diagnostic log window; it also switches the debug level of the core's
    // logging categories ("kx.*") on and off.
    static void SetLogOpen(bool open);
    static bool GetLogOpen();

    // Never null; the registry keeps ownership.
    CIMConnectHandler *GetConnectHandler() const { return m_pConnectHandler; }
    CIMGroupHandler *GetGroupHandler() const { return m_pGroupHandler; }
    CIMMsgSendHandler *GetMsgSendHandler() const { return m_pMsgSendHandler; }
    CIMMsgRecvHandler *GetMsgRecvHandler() const { return m_pMsgRecvHandler; }
    CIMVNCHandler *GetVNCHandler() const { return m_pVNCHandler; }
    CIMRosterHandler *GetRosterHandler() const { return m_pRosterHandler; }
    CIMUserHandler *GetUserHandler() const { return m_pUserHandler; }
    CIMFavoriteHandler *GetFavoriteHandler() const { return m_pFavoriteHandler; }
    CIMOrgHandler *GetOrgHandler() const { return m_pOrgHandler; }
    CIMRoleHandler *GetRoleHandler() const { return m_pRoleHandler; }
    CIMSearchResultHandler *GetSearchResultHandler() const { return m_pSearchResultHandler; }
    CIMGroupBulletinHandler *GetGroupBulletinHandler() const { return m_pGroupBulletinHandler; }
    CIMGroupShareFileHandler *GetGroupShareFileHandler() const { return m_pGroupShareFileHandler; }
    CAppTaskmngHandler *GetAppTaskmngHandler() const { return m_pAppTaskmngHandler; }
    // The team portraits behind the team handler's portrait calls.
    CGroupPortraits *GetGroupPortraits() const { return m_pGroupPortraits; }
    CIMServiceNumberHandler *GetSNHandler() const { return m_pSNHandler; }
    CIMRoamingMsgHandler *GetRoamingHandler() const { return m_pRoamingHandler; }

    CIMBussHandlers(const CIMBussHandlers &) = delete;
    CIMBussHandlers &operator=(const CIMBussHandlers &) = delete;

private:
    CIMBussHandlers();
    ~CIMBussHandlers();

    // What ties the handlers to the dispatcher and to each other.
    void connectHandlers();
    void disconnectHandlers();

    static CIMBussHandlers *m_pInstance;

    // In the order of creation and deletion.
    CIMConnectHandler *m_pConnectHandler = nullptr;
    CIMGroupHandler *m_pGroupHandler = nullptr;
    CGroupPortraits *m_pGroupPortraits = nullptr;
    CIMGroupBulletinHandler *m_pGroupBulletinHandler = nullptr;
    CIMOrgHandler *m_pOrgHandler = nullptr;
    CIMRosterHandler *m_pRosterHandler = nullptr;
    CIMUserHandler *m_pUserHandler = nullptr;
    CIMMsgSendHandler *m_pMsgSendHandler = nullptr;
    CIMSearchResultHandler *m_pSearchResultHandler = nullptr;
    CIMMsgRecvHandler *m_pMsgRecvHandler = nullptr;
    CIMGroupShareFileHandler *m_pGroupShareFileHandler = nullptr;
    CAppTaskmngHandler *m_pAppTaskmngHandler = nullptr;
    CIMFavoriteHandler *m_pFavoriteHandler = nullptr;
    CIMVNCHandler *m_pVNCHandler = nullptr;
    CIMRoleHandler *m_pRoleHandler = nullptr;
    CIMServiceNumberHandler *m_pSNHandler = nullptr;
    CIMRoamingMsgHandler *m_pRoamingHandler = nullptr;
    int m_nReadNoticeTick = 0;
    int m_nSetCachePushToken = 0;
};
