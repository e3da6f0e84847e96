#pragma once

#include "runtime/CIMBaseEvent.h"
#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"

#include <QString>

// Result handlers of the library's interface for the app-management service and the portal.
// They send nothing and post nothing: the working app-management login is CIMUserHandler's,
// the portal's services belong to the portal service. Nothing in the core creates them.
class KXCORE2_EXPORT CIMMAMHandler : public ICmdResultHandler
{
public:
    CIMMAMHandler();
    CIMMAMHandler(const CIMMAMHandler &other) = default;
    CIMMAMHandler &operator=(const CIMMAMHandler &other) = default;
    ~CIMMAMHandler() override;

    int login() { return 0; }
    int autoLogin() { return 0; }

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;
};

class KXCORE2_EXPORT CIMZevHandler : public ICmdResultHandler
{
public:
    CIMZevHandler();
    CIMZevHandler(const CIMZevHandler &other) = default;
    CIMZevHandler &operator=(const CIMZevHandler &other) = default;
    ~CIMZevHandler() override;

    int fetchUserVcardInfo(const QString &) { return 0; }

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;
};

// 500: the portal event; nothing posts it.
class KXCORE2_EXPORT CIMZevEvent : public CIMBaseEvent
{
public:
    CIMZevEvent();
    CIMZevEvent(const CIMZevEvent &other) = default;
    CIMZevEvent &operator=(const CIMZevEvent &other) = default;
    ~CIMZevEvent() override;
};
