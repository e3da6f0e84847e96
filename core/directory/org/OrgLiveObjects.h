#pragma once

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

// The objects of one class that pool tasks reach by their registry id. A task looks its object
// up and does its work while holding the lock; the object's destructor takes the lock to
// leave, so no task runs on an object that is going, and a task for one that is gone finds
// nothing. (The registry of live objects answers look-ups on the owner's thread only.)
template <class T> class COrgLiveObjects
{
public:
    static void enter(int id, T *object)
    {
        QMutexLocker lock(&mutex());
        objects().insert(id, object);
    }
    static void leave(int id)
    {
        QMutexLocker lock(&mutex());
        objects().remove(id);
    }
    // Runs work with the object while it cannot go away; false when it is gone.
    template <class Work> static bool with(int id, Work work)
    {
        QMutexLocker lock(&mutex());
        T *object = objects().value(id);
        if (!object)
            return false;
        work(object);
        return true;
    }

private:
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QHash<int, T *> &objects()
    {
        static QHash<int, T *> map;
        return map;
    }
};
