#pragma once

#include "runtime/CThreadPortectManager.h"
#include "runtime/KxCore2Global.h"

#include <cstdint>
#include <utility>

// Base of the objects that pool jobs report back to. The object registers itself with
// CThreadPortectManager for its whole life, on the thread it lives on; a job carries getSeq()
// instead of a bare pointer, never touches the object, and hands its result back with
// postToOwner, which gives it to the object on the object's own thread while it still lives:
//
//   class CIMOrgModel : public CThreadPortectBase { CIMOrgModel() : CThreadPortectBase(this) {} };
//   // on a worker, with seq = model->getSeq() taken on the GUI thread:
//   CThreadPortectBase::postToOwner<CIMOrgModel>(seq, [users](CIMOrgModel *m) { m->take(users); });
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
    // The registered object, or null once it is gone; on the object's own thread only (see
    // CThreadPortectManager::getTask).
    void *getTaskPtr() const;

    // Any thread: deliver(owner) runs on the owner thread of nSeq while the object lives there;
    // Owner is the class whose `this` the object registered. False when it is gone already.
    template <class Owner, class Deliver> static bool postToOwner(int nSeq, Deliver deliver)
    {
        return CThreadPortectManager::getInstance()->postToOwner(
            nSeq, [deliver = std::move(deliver)](void *object) mutable {
                deliver(static_cast<Owner *>(object));
            });
    }

private:
    int32_t m_nSeq;
};
