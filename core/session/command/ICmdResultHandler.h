#pragma once

#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>

class CIMBaseCommand;

// Every object that issues commands. Handlers may die while their commands are pending, so
// each registers itself in a list of living handlers and results go only to listed ones.
class KXCORE2_EXPORT ICmdResultHandler
{
public:
    ICmdResultHandler();
    ICmdResultHandler(const ICmdResultHandler &other);
    ICmdResultHandler &operator=(const ICmdResultHandler &other);
    virtual ~ICmdResultHandler();

    virtual void OnCmdComplete(CIMBaseCommand *command) = 0;
    virtual void OnCmdError(int code, const QString &message, CIMBaseCommand *command) = 0;

    static bool IsHandlerValid(ICmdResultHandler *handler);

    // Used on the dispatcher's thread only.
    static QList<ICmdResultHandler *> m_listAllHandlers;
};
