/*
 * Judges a wait by subtracting two monotonic readings; exactly limitMs is not yet exceeded.
 */
#include "session/net/CIMSilence.h"

#include "runtime/CKxClock.h"

qint64 CIMSilence::now()
{
    return CKxClock::monotonicMs();
}

bool CIMSilence::exceeded(qint64 since, qint64 limitMs, qint64 nowMs)
{
    // Tested first because subtracting the smallest qint64 from a non-negative time would
    // overflow.
    if (since == NEVER)
        return false;
    return nowMs - since > limitMs;
}
