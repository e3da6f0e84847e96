#pragma once

#include "runtime/KxCore2Global.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

class CIMBaseCommand;

// Every object that issues commands. Handlers may die while their commands are pending, so
// each registers itself among the living handlers and results go only to living ones. A
// command knows its handler by the handler's number, not only by its address: a handler made
// later at the address of a dead one has a number of its own and never gets the dead one's
// results.
class KXCORE2_EXPORT ICmdResultHandler
{
public:
    ICmdResultHandler();
    // A copy is a handler of its own, with a number of its own; assignment keeps the number.
    ICmdResultHandler(const ICmdResultHandler &other);
    ICmdResultHandler &operator=(const ICmdResultHandler &other);
    virtual ~ICmdResultHandler();

    virtual void OnCmdComplete(CIMBaseCommand *command) = 0;
    virtual void OnCmdError(int code, const QString &message, CIMBaseCommand *command) = 0;

    // Never 0, never reused within a run.
    uint64_t getHandlerSeq() const { return m_nHandlerSeq; }

    // Whether a living handler has this address. The address alone may be a newer handler's;
    // results are delivered through FindHandler.
    static bool IsHandlerValid(ICmdResultHandler *handler);
    // The living handler with this number, or null (also for 0).
    static ICmdResultHandler *FindHandler(uint64_t seq);

    // Used on the dispatcher's thread only.
    static QList<ICmdResultHandler *> m_listAllHandlers;

private:
    void enlist();

    uint64_t m_nHandlerSeq;
};
