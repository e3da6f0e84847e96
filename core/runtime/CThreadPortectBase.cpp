#include "runtime/CThreadPortectBase.h"

#include "runtime/CThreadPortectManager.h"

#include <QtGlobal>

CThreadPortectBase::CThreadPortectBase(void *pObject)
    : m_nSeq(CThreadPortectManager::getInstance()->insertNext(pObject))
{
}

// The source registered its most-derived object at a fixed distance from this base; an object
// copied as the same class lies at the same distance from its own base.
CThreadPortectBase::CThreadPortectBase(const CThreadPortectBase &other)
    : m_nSeq(-1)
{
    CThreadPortectManager *registry = CThreadPortectManager::getInstance();
    void *source = registry->objectOf(other.m_nSeq);
    void *object = nullptr;
    if (source) {
        const quintptr offset = quintptr(source) - quintptr(&other);
        object = reinterpret_cast<void *>(quintptr(this) + offset);
    }
    m_nSeq = registry->insertNext(object);
}

CThreadPortectBase &CThreadPortectBase::operator=(const CThreadPortectBase &)
{
    return *this;
}

CThreadPortectBase::~CThreadPortectBase()
{
    CThreadPortectManager::getInstance()->removeTask(m_nSeq);
}

void *CThreadPortectBase::getTaskPtr() const
{
    return CThreadPortectManager::getInstance()->getTask(m_nSeq);
}
