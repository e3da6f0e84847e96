#include "runtime/CThreadPortectManager.h"

#include "runtime/RuntimeLog.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

CThreadPortectManager *CThreadPortectManager::getInstance()
{
    // Created on first use, thread-safe, and kept to the end: workers may still ask late.
    static CThreadPortectManager *const instance = new CThreadPortectManager;
    return instance;
}

QObject *CThreadPortectManager::newMailbox()
{
    return new QObject;
}

void CThreadPortectManager::deleteMailbox(QObject *mailbox)
{
    if (!mailbox)
        return;
    if (mailbox->thread() == QThread::currentThread())
        delete mailbox;
    else
        mailbox->deleteLater(); // an object removed off its own thread
}

int CThreadPortectManager::getSeq()
{
    QMutexLocker lock(&m_mutex);
    return m_nSeq;
}

void CThreadPortectManager::insertTask(int nSeq, void *pObject)
{
    QObject *replaced = nullptr;
    {
        QObject *mailbox = newMailbox();
        QMutexLocker lock(&m_mutex);
        Entry &entry = m_mapObjects[nSeq];
        replaced = entry.mailbox;
        entry = Entry { pObject, mailbox };
        ++m_nSeq;
    }
    deleteMailbox(replaced);
}

int CThreadPortectManager::insertNext(void *pObject)
{
    QObject *mailbox = newMailbox();
    QMutexLocker lock(&m_mutex);
    const int seq = m_nSeq++;
    m_mapObjects.insert(seq, Entry { pObject, mailbox });
    return seq;
}

void *CThreadPortectManager::getTask(int nSeq)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_mapObjects.constFind(nSeq);
    if (found == m_mapObjects.constEnd())
        return nullptr;
    if (found->mailbox->thread() != QThread::currentThread()) {
        qCWarning(lcKxRuntime,
            "CThreadPortectManager: object %d looked up off its own thread; use postToOwner", nSeq);
        return nullptr;
    }
    return found->object;
}

void *CThreadPortectManager::objectOf(int nSeq)
{
    QMutexLocker lock(&m_mutex);
    return m_mapObjects.value(nSeq).object;
}

bool CThreadPortectManager::hasTask(int nSeq)
{
    QMutexLocker lock(&m_mutex);
    return m_mapObjects.contains(nSeq);
}

void CThreadPortectManager::removeTask(int nSeq)
{
    QObject *mailbox = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        mailbox = m_mapObjects.take(nSeq).mailbox;
    }
    deleteMailbox(mailbox);
}

bool CThreadPortectManager::postToOwner(int nSeq, OwnerWork work)
{
    if (!work)
        return false;
    // Queued under the lock: the mailbox cannot be deleted meanwhile, and once it is, what it
    // still holds is discarded.
    QMutexLocker lock(&m_mutex);
    const auto found = m_mapObjects.constFind(nSeq);
    if (found == m_mapObjects.constEnd())
        return false;
    return QMetaObject::invokeMethod(
        found->mailbox,
        [this, nSeq, work = std::move(work)] {
            // The owner thread: the object found here stays alive while work runs with it.
            if (void *object = getTask(nSeq))
                work(object);
        },
        Qt::QueuedConnection);
}
