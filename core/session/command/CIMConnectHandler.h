#pragma once

#include "runtime/CIMEventHandler.h"
#include "runtime/KxCore2Global.h"

#include <QString>

// What the client calls to sign in, out and back in. The outcome arrives as event 50 (login
// result) and event 51 (disconnected); after a successful login this handler starts the work
// that fills the models. Created once by the handler registry.
class KXCORE2_EXPORT CIMConnectHandler : public CIMEventHandler
{
public:
    CIMConnectHandler();
    CIMConnectHandler(const CIMConnectHandler &other);
    CIMConnectHandler &operator=(const CIMConnectHandler &other);
    ~CIMConnectHandler() override;

    // Connects to the installation's message server and logs in; returns 0.
    int Login(const QString &user, const QString &password);
    int LogOut();
    void forceReConnect();
    // The client reports the lock and unlock of the desktop session.
    void OnSystemLocked(bool locked);

    void HandleEvent(CIMEvent *pEvent) override;
};
