#pragma once

#include "runtime/KxCore2Global.h"

#include <QMap>
#include <QMutex>

// The live-object registry: long-lived objects that hand work to a pool register under a
// number; a worker asks for the number when its job is done and gets null once the object is
// gone, so no result reaches a destroyed object. Numbers start at 0 and are never reused.
class KXCORE2_EXPORT CThreadPortectManager
{
public:
    static CThreadPortectManager *getInstance();

    // The number the next registered object gets.
    int getSeq();
    // Maps nSeq to pObject (replacing an earlier entry) and advances the counter by one.
    void insertTask(int nSeq, void *pObject);
    // Takes the next number and maps it to pObject in one locked step; returns the number.
    int insertNext(void *pObject);
    void *getTask(int nSeq);
    void removeTask(int nSeq);

private:
    CThreadPortectManager() = default;
    CThreadPortectManager(const CThreadPortectManager &) = delete;
    CThreadPortectManager &operator=(const CThreadPortectManager &) = delete;

    int32_t m_nSeq = 0;
    QMutex m_mutex;
    QMap<int, void *> m_mapObjects;
};
