#pragma once

#include <mutex>

// A lock that the thread holding it may take again (each Lock needs its Unlock). Not copied.
class CxCriticalSection
{
public:
    CxCriticalSection() = default;
    ~CxCriticalSection() = default;
    CxCriticalSection(const CxCriticalSection &) = delete;
    CxCriticalSection &operator=(const CxCriticalSection &) = delete;

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    // For std::lock_guard.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    std::recursive_mutex m_mutex;
};
