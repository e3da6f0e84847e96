#include "runtime/CThreadPortectManager.h"

CThreadPortectManager *CThreadPortectManager::getInstance()
{
    // Created on first use, thread-safe, and kept to the end: workers may still ask late.
    static CThreadPortectManager *const instance = new CThreadPortectManager;
    return instance;
}

int CThreadPortectManager::getSeq()
{
    QMutexLocker lock(&m_mutex);
    return m_nSeq;
}

void CThreadPortectManager::insertTask(int nSeq, void *pObject)
{
    QMutexLocker lock(&m_mutex);
    m_mapObjects.insert(nSeq, pObject);
    ++m_nSeq;
}

int CThreadPortectManager::insertNext(void *pObject)
{
    QMutexLocker lock(&m_mutex);
    const int seq = m_nSeq++;
    m_mapObjects.insert(seq, pObject);
    return seq;
}

void *CThreadPortectManager::getTask(int nSeq)
{
    QMutexLocker lock(&m_mutex);
    return m_mapObjects.value(nSeq, nullptr);
}

void CThreadPortectManager::removeTask(int nSeq)
{
    QMutexLocker lock(&m_mutex);
    m_mapObjects.remove(nSeq);
}
