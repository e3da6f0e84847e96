#pragma once

#include "runtime/CIMEventHandler.h"
#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>

class CIMOrgHandler;
class CIMRoleHandler;

// The directory's steps after a sign-in, as the main window takes them: it asks for the user's
// visibility roles and, on their answer (1100 with code 1) or on the request's failure (1 for
// the role command), refreshes the directory. The message events (700, 703-707) wait in the bus
// until the first refresh has ended, so a program that signs in takes these steps or never sees
// a message.
//
// The window drives it: it makes one, calls requestRoles(ROLES_AT_START) once it is built and
// requestRoles(ROLES_BY_USER) when the user asks for the directory again; an answer with another
// code starts nothing (the window tells the user). A program without windows (kx-testpeer, the
// tests) calls setRunAfterLogin(true): every successful login (50 with code 0) then sends the
// start-up request by itself.
//
// The refresh after the start-up answer fetches what changed since the stored update time and
// keeps a usable local directory; after the user's request, and after a failed request, the
// directory is fetched whole. It answers only the requests it sent. GUI thread only.
class KXCORE2_EXPORT CIMPostLoginSteps : public CIMEventHandler
{
public:
    enum ROLE_REQUEST {
        ROLES_BY_USER = 0,
        ROLES_AT_START = 1,
    };
    // The role request's user parameter: "role_org_get_flat&&" and the request's number.
    static QString roleUserParam(ROLE_REQUEST kind);

    // Null handlers: the registry's, taken when they are needed.
    explicit CIMPostLoginSteps(CIMRoleHandler *roles = nullptr, CIMOrgHandler *org = nullptr);
    ~CIMPostLoginSteps() override;
    CIMPostLoginSteps(const CIMPostLoginSteps &) = delete;
    CIMPostLoginSteps &operator=(const CIMPostLoginSteps &) = delete;

    // Sends the role request for the signed-in user; its command id, 0 without a signed-in user
    // or when the dispatcher took nothing.
    int requestRoles(ROLE_REQUEST kind = ROLES_AT_START);
    void setRunAfterLogin(bool on) { m_bRunAfterLogin = on; }
    bool runsAfterLogin() const { return m_bRunAfterLogin; }

    // What it did, for the log and the tests.
    int roleRequests() const { return m_nRoleRequests; }
    int roleAnswers() const { return m_nRoleAnswers; }
    int roleFailures() const { return m_nRoleFailures; }
    int lastRoleCode() const { return m_nLastRoleCode; }
    int refreshes() const { return m_nRefreshes; }
    // The command ids of the last role request and of the last request of the last refresh.
    int lastRoleCommandId() const { return m_nRoleCommandId; }
    int lastRefreshCommandId() const { return m_nRefreshCommandId; }
    // Role requests sent whose answer has not come.
    int pendingRoleRequests() const { return int(m_pending.size()); }

    // True once no refresh runs, no HTTP transfer is under way and no event is left to deliver
    // (held message events aside): an answer on the bus may start the next step, and a command
    // that failed, as at a lost connection, may leave its transfer running. The core may then
    // stop without cutting a transfer off.
    static bool isSettled();

    void HandleEvent(CIMEvent *event) override;

private:
    struct Pending
    {
        int commandId;
        ROLE_REQUEST kind;
    };

    CIMRoleHandler *roleHandler() const;
    CIMOrgHandler *orgHandler() const;
    void refresh(const QString &modifyTime, bool keepLocal, const QString &text);

    CIMRoleHandler *m_pRoles;
    CIMOrgHandler *m_pOrg;
    bool m_bRunAfterLogin = false;
    QList<Pending> m_pending;
    int m_nRoleRequests = 0;
    int m_nRoleAnswers = 0;
    int m_nRoleFailures = 0;
    int m_nLastRoleCode = 0;
    int m_nRefreshes = 0;
    int m_nRoleCommandId = 0;
    int m_nRefreshCommandId = 0;
};
