#pragma once

#include "runtime/KxCore2Global.h"

#include <QtGlobal>

// The id an asker gives a question whose answer comes back later as an event: the directory's
// queries and the local search take it as their untyped user parameter and hand it back in the
// answer unchanged. An id, not an object: nothing dereferences it, so an answer that comes after
// its asker has gone (a window closed meanwhile) matches no one and is dropped, and a new asker,
// even one made at the old one's address, never takes the old answer for its own. Ids are
// unique in the process and never reused; any thread.
class KXCORE2_EXPORT CIMAskerId
{
public:
    // A fresh id.
    CIMAskerId();

    quint64 value() const { return m_nId; }
    // The id as the user parameter of a question.
    void *toParam() const { return reinterpret_cast<void *>(quintptr(m_nId)); }
    // Whether an answer carrying this user parameter is this asker's.
    bool owns(const void *param) const { return param == toParam(); }
    // The id an answer's user parameter carries; 0 for none.
    static quint64 fromParam(const void *param)
    {
        return quint64(reinterpret_cast<quintptr>(param));
    }

private:
    quint64 m_nId;
};
