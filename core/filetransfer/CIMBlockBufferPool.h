#pragma once

#include "runtime/KxCore2Global.h"

#include <QByteArray>

#include <vector>

// Buffers for file blocks, reused once no one else holds them. A block travels to other threads
// (the socket, the task, the worker that writes it) and its buffer comes back when the last of
// them has let it go; a block of 64 KiB allocated and freed for every packet makes the allocator
// give the memory back to the system and fault it in again, zeroed, for the next one. Used from
// one thread; only the buffers' reference counts cross.
//
// A buffer is taken for the taker alone (writing to it copies nothing), filled, and then kept:
// from then on it is shared with the pool and must no longer be written to.
class KXCORE2_EXPORT CIMBlockBufferPool
{
public:
    // Keeps up to `capacity` buffers (a window of blocks in flight and some).
    explicit CIMBlockBufferPool(int capacity = 64);

    // A buffer of `size` bytes, of any content, held by the caller alone.
    QByteArray take(int size);
    // Shares a filled buffer with the pool, to be taken again once every other holder is done.
    void keep(const QByteArray &buffer);

    // Buffers above this size are not kept.
    static constexpr int MAX_KEPT_SIZE = 1 << 20;

private:
    std::vector<QByteArray> m_buffers;
    int m_nCapacity;
};
