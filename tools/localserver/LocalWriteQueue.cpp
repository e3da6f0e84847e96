/*
 * Passes packets to a sink in order, and can split one into delayed pieces or gather several into
 * one write. enqueue() starts pump() unless a timer is pending; pump() empties the queue until a
 * split packet makes it stop and go on from the timer.
 */
#include "LocalWriteQueue.h"

#include <QTimer>

CLocalWriteQueue::CLocalWriteQueue(QObject *parent, Sink sink)
    : QObject(parent)
    , m_sink(std::move(sink))
{
}

void CLocalWriteQueue::write(const QByteArray &frame, bool merge, int chunk)
{
    if (merge) {
        m_held.append(frame);
        return;
    }
    enqueue(frame, qMax(0, chunk));
}

void CLocalWriteQueue::flushHeld()
{
    const QByteArray all = m_held;
    m_held.clear();
    enqueue(all, 0);
}

void CLocalWriteQueue::enqueue(const QByteArray &bytes, int chunk)
{
    if (bytes.isEmpty())
        return;
    m_queue.append(Pending { bytes, chunk });
    // While a split packet waits for its next piece, the timer goes on with the queue.
    if (!m_bScheduled)
        pump();
}

void CLocalWriteQueue::pump()
{
    m_bScheduled = false;
    while (!m_queue.isEmpty()) {
        Pending &head = m_queue.first();
        if (head.chunk <= 0) {
            // Copied first, since removeFirst() destroys the entry that head refers to.
            const QByteArray bytes = head.bytes;
            m_queue.removeFirst();
            if (!m_sink(bytes))
                m_queue.clear();
            continue;
        }
        // One piece per call: with chunk 4, 10 bytes go out as 4, 4 and 2.
        const QByteArray piece = head.bytes.left(head.chunk);
        head.bytes.remove(0, head.chunk);
        if (head.bytes.isEmpty())
            m_queue.removeFirst();
        if (!m_sink(piece)) {
            m_queue.clear();
            return;
        }
        // The delay also follows a last piece when other packets wait behind it.
        if (!m_queue.isEmpty()) {
            m_bScheduled = true;
            QTimer::singleShot(kSplitDelayMs, this, &CLocalWriteQueue::pump);
        }
        return;
    }
}

void CLocalWriteQueue::clear()
{
    // A timer already started still fires; pump() then finds an empty queue and only resets
    // m_bScheduled.
    m_held.clear();
    m_queue.clear();
}
