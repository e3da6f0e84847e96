#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>

// The bytes a listener writes to one connection, in the order they were sent, shaped by the
// failure switches the listeners share: a packet written in pieces (split writes) holds back
// whatever follows it until its last piece is out, and held packets (merged writes) go out
// together when flushed.
class CLocalWriteQueue : public QObject
{
public:
    // Writes bytes to the connection; false when there is no connection any more.
    using Sink = std::function<bool(const QByteArray &bytes)>;
    static constexpr int kSplitDelayMs = 3;

    CLocalWriteQueue(QObject *parent, Sink sink);

    // A packet through the switches: held when merging, else queued (chunk > 0: in pieces).
    void write(const QByteArray &frame, bool merge, int chunk);
    // Queues bytes behind everything not yet written.
    void enqueue(const QByteArray &bytes, int chunk = 0);
    // Queues every held packet as one write.
    void flushHeld();
    void clear();

private:
    void pump();

    struct Pending
    {
        QByteArray bytes;
        int chunk = 0; // 0: all at once
    };

    Sink m_sink;
    QByteArray m_held;
    QList<Pending> m_queue;
    bool m_bScheduled = false;
};
