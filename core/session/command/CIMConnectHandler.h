#pragma once

#include "runtime/CIMEventHandler.h"
#include "runtime/KxCore2Global.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// What the client calls to sign in, out and back in. The outcome arrives as event 50 (login
// result) and event 51 (disconnected); after every successful login this handler runs the
// login follow-ups, the work that fills the models. Created once by the handler registry.
class KXCORE2_EXPORT CIMConnectHandler : public CIMEventHandler
{
public:
    // Where the follow-ups that later handlers register go, in this order (the gaps leave room
    // between them):
    enum LOGIN_FOLLOW_UP_ORDER {
        FOLLOW_UP_ROLES = 100, // the role model loads its file (CIMRoleModel::loadFromFile)
        // the received-message handler asks for the offline messages (SyncOfflineMessage)
        FOLLOW_UP_OFFLINE_MESSAGES = 200,
        // the team handler fetches the user's teams (CIMGroupHandler::getMyGroupList(true))
        FOLLOW_UP_TEAMS = 300,
        // the service-number model loads its cache (CIMSNModel::loadCashItems)
        FOLLOW_UP_SERVICE_NUMBER_CACHE = 400,
        // the user handler posts the login usage record (postUserAppAction 0, user id, version)
        FOLLOW_UP_USAGE_RECORD = 500,
        // without an access token (CSystemSettings::getMapAccessToken empty) the user handler
        // runs the app-management login (logintoMAM); otherwise, while the service-number list
        // is not fetched (CIMSNModel::isSNListGot), the service-number handler fetches it
        // (fetchMySNList)
        FOLLOW_UP_APP_MANAGEMENT = 600,
    };
    using LoginFollowUp = std::function<void()>;

    CIMConnectHandler();
    // A copy is subscribed in its own right but starts without follow-ups: they belong to the
    // handler they were registered with, and a copy would run them a second time.
    CIMConnectHandler(const CIMConnectHandler &other);
    CIMConnectHandler &operator=(const CIMConnectHandler &other);
    ~CIMConnectHandler() override;

    // Connects to the installation's message server and logs in; returns 0.
    int Login(const QString &user, const QString &password);
    int LogOut();
    void forceReConnect();
    // The client reports the lock and unlock of the desktop session.
    void OnSystemLocked(bool locked);

    // Work to run after every successful login, in ascending order; work of equal order runs
    // in the order of registration. Returns the token that removes it (0 for empty work).
    // Added or removed while the follow-ups run, it counts from the next login on, except
    // that removed work is not run any more.
    int addLoginFollowUp(int order, LoginFollowUp work);
    // False for a token that is not registered (any more).
    bool removeLoginFollowUp(int token);
    int getLoginFollowUpCount() const { return int(m_followUps.size()); }

    void HandleEvent(CIMEvent *pEvent) override;

private:
    struct FollowUp
    {
        int order;
        int token;
        std::shared_ptr<LoginFollowUp> work;
    };

    bool isRegistered(int token) const;

    std::vector<FollowUp> m_followUps; // sorted by order, then registration
    int m_nNextToken = 1;
};
