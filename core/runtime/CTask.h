#pragma once

#include "runtime/KxCore2Global.h"

// One job for a CMyThreadPool: a plain function and one pointer of user data, which the task
// does not own. Subclasses override run with work of their own; the pool deletes every task
// through this base after running it. Work done for a long-lived object carries the object's
// number, not the object, and hands its result back with CThreadPortectBase::postToOwner.
class KXCORE2_EXPORT CTask
{
public:
    typedef int (*TaskFunc)(void *pUserData);

    explicit CTask(TaskFunc func = nullptr, void *pUserData = nullptr);
    virtual ~CTask();

    virtual void run();

    TaskFunc getTaskFunc() const { return m_pFunc; }
    void *getUserData() const { return m_pUserData; }

protected:
    TaskFunc m_pFunc = nullptr;
    void *m_pUserData = nullptr;

private:
    CTask(const CTask &) = delete;
    CTask &operator=(const CTask &) = delete;
};
