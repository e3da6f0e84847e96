#pragma once

#include "runtime/KxCore2Global.h"

#include <QMutex>

// Base of the per-user store managers: one non-recursive lock around each manager's cached
// rows. An operation that holds it never calls another locking operation of its manager.
class KXCORE2_EXPORT CBaseManager
{
public:
    CBaseManager();
    virtual ~CBaseManager();
    CBaseManager(const CBaseManager &) = delete;
    CBaseManager &operator=(const CBaseManager &) = delete;

protected:
    void enterCS() { m_mutex.lock(); }
    void exitCS() { m_mutex.unlock(); }

private:
    QMutex m_mutex;
};
