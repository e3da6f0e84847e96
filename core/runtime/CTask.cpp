/*
 * Calls the stored function with its user data; without one, run does nothing.
 */
#include "runtime/CTask.h"

CTask::CTask(TaskFunc func, void *pUserData)
    : m_pFunc(func)
    , m_pUserData(pUserData)
{
}

CTask::~CTask()
{
    m_pUserData = nullptr;
}

void CTask::run()
{
    if (m_pFunc)
        m_pFunc(m_pUserData);
}
