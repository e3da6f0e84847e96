#pragma once

#include "runtime/KxCore2Global.h"

#include <QtGlobal>

#include <limits>

// The one rule by which every session judges a peer's silence (and any other wait of its own):
// times are read from CKxClock's monotonic counter, never from the wall clock, so that a step of
// the system time neither ends every open session at once nor keeps a dead one alive. A session
// stamps each sign of life with now() and asks exceeded() on its tick.
class KXCORE2_EXPORT CIMSilence
{
public:
    // "No sign of life yet": never exceeded.
    static constexpr qint64 NEVER = std::numeric_limits<qint64>::min();

    // Milliseconds on the monotonic counter; only differences mean something.
    static qint64 now();
    // True when `since` is a stamp (not NEVER) and more than limitMs have passed from it to nowMs.
    static bool exceeded(qint64 since, qint64 limitMs, qint64 nowMs);
    static bool exceeded(qint64 since, qint64 limitMs) { return exceeded(since, limitMs, now()); }
};
