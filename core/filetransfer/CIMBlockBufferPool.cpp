#include "filetransfer/CIMBlockBufferPool.h"

#include <utility>

CIMBlockBufferPool::CIMBlockBufferPool(int capacity)
    : m_nCapacity(capacity)
{
    m_buffers.reserve(size_t(capacity));
}

QByteArray CIMBlockBufferPool::take(int size)
{
    if (size <= MAX_KEPT_SIZE) {
        for (size_t i = 0; i < m_buffers.size(); ++i) {
            QByteArray &kept = m_buffers[i];
            // Only the pool holds it: whoever had it last is done with it.
            if (!kept.isDetached() || kept.capacity() < size)
                continue;
            // A reference taken and dropped orders what the last holder did with the buffer
            // before it let go before what the taker does next.
            {
                const QByteArray acquire = kept;
            }
            QByteArray buffer = std::move(kept);
            m_buffers[i] = std::move(m_buffers.back());
            m_buffers.pop_back();
            buffer.resize(size);
            return buffer;
        }
    }
    return QByteArray(size, Qt::Uninitialized);
}

void CIMBlockBufferPool::keep(const QByteArray &buffer)
{
    if (buffer.capacity() > MAX_KEPT_SIZE || buffer.capacity() == 0)
        return;
    if (int(m_buffers.size()) < m_nCapacity) {
        m_buffers.push_back(buffer);
        return;
    }
    // Full: a buffer nobody else holds any more makes room.
    for (QByteArray &kept : m_buffers) {
        if (kept.isDetached()) {
            kept = buffer;
            return;
        }
    }
}
