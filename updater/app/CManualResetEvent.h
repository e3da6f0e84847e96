#pragma once

// An event that stays set until it is reset, and that poll() can wait on beside sockets: the
// stop event of a download connection and the abort of a socket's blocking call.
class CManualResetEvent
{
public:
    CManualResetEvent();
    ~CManualResetEvent();
    CManualResetEvent(const CManualResetEvent &) = delete;
    CManualResetEvent &operator=(const CManualResetEvent &) = delete;

    // False when the system gave no descriptor for it.
    bool IsValid() const { return m_fd >= 0; }
    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event is set within timeoutMs (-1: without limit); it stays set.
    bool Wait(int timeoutMs) const;
    // Readable while the event is set.
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};
