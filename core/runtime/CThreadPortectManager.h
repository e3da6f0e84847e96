#pragma once

#include "runtime/KxCore2Global.h"

#include <QMap>
#include <QMutex>

#include <cstdint>
#include <functional>

class QObject;

// The live-object registry: long-lived objects that hand work to a pool register under a
// number, on their own thread (the owner thread). A job carries the number, never the object:
// when it is done it hands its result to postToOwner, which looks the object up on the owner
// thread and gives it the result there, so the object cannot be destroyed between the lookup
// and its use. A result for an object that is gone is dropped. Numbers start at 0 and are never
// reused.
class KXCORE2_EXPORT CThreadPortectManager
{
public:
    static CThreadPortectManager *getInstance();

    // The number the next registered object gets.
    int getSeq();
    // Maps nSeq to pObject (replacing an earlier entry) and advances the counter by one. The
    // calling thread becomes the object's owner thread.
    void insertTask(int nSeq, void *pObject);
    // Takes the next number and maps it to pObject in one locked step; returns the number.
    int insertNext(void *pObject);
    // The object under nSeq, or null once it is gone. On the owner thread only, where nothing can
    // destroy the object while the caller uses it; asked from another thread it gives null and a
    // warning.
    void *getTask(int nSeq);
    // Whether nSeq is registered. Any thread; a worker may skip work for an object that is gone,
    // but the answer can be stale at once, so the object itself is reached through postToOwner.
    bool hasTask(int nSeq);
    void removeTask(int nSeq);

    // Any thread. Queues work to the owner thread of nSeq, where it runs with the object if the
    // object is still registered then; work for an object removed meanwhile is dropped unrun.
    // False when nSeq is not registered at the time of the call. The owner thread runs an event
    // loop (the GUI thread does).
    using OwnerWork = std::function<void(void *pObject)>;
    bool postToOwner(int nSeq, OwnerWork work);

private:
    friend class CThreadPortectBase;

    CThreadPortectManager() = default;
    CThreadPortectManager(const CThreadPortectManager &) = delete;
    CThreadPortectManager &operator=(const CThreadPortectManager &) = delete;

    struct Entry
    {
        void *object = nullptr;
        // Lives on the owner thread; results are queued to it. Deleted with the entry, which
        // discards what is still queued.
        QObject *mailbox = nullptr;
    };

    // The object under nSeq whatever the thread (for copying a registered object).
    void *objectOf(int nSeq);
    // Both on the calling thread, outside the lock.
    static QObject *newMailbox();
    static void deleteMailbox(QObject *mailbox);

    int32_t m_nSeq = 0;
    QMutex m_mutex;
    QMap<int, Entry> m_mapObjects;
};
