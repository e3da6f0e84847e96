#pragma once

#include "runtime/KxCore2Global.h"

#include <cstdint>

// Base of the objects that pool jobs report back to. The object registers itself with
// CThreadPortectManager for its whole life; a job carries getSeq() instead of a bare pointer
// and asks CThreadPortectManager::getTask for the object when it finishes.
//
//   class CIMOrgModel : public CThreadPortectBase { CIMOrgModel() : CThreadPortectBase(this) {} };
//
// Every object keeps its own number: a copy registers itself under a new one, and assignment
// leaves the number alone (sharing one would let the first destructor unregister the other
// object and leave a stale entry behind).
class KXCORE2_EXPORT CThreadPortectBase
{
public:
    explicit CThreadPortectBase(void *pObject);
    CThreadPortectBase(const CThreadPortectBase &other);
    CThreadPortectBase &operator=(const CThreadPortectBase &other);
    ~CThreadPortectBase();

    int getSeq() const { return m_nSeq; }
    // The registered object, or null once it is gone.
    void *getTaskPtr() const;

private:
    int32_t m_nSeq;
};
