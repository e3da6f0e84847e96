#include "runtime/CIMAskerId.h"

#include <atomic>

namespace {
// Counted from 1: no object lives at such small addresses, so an id never equals the pointer
// another asker may still pass.
std::atomic<quint64> g_nextId { 1 };
} // namespace

CIMAskerId::CIMAskerId()
    : m_nId(g_nextId.fetch_add(1, std::memory_order_relaxed))
{
}
