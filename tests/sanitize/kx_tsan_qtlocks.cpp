// Preloaded into the ThreadSanitizer lane's test processes (scripts/test.sh --tsan): Qt 5 is not
// instrumented, so the order its locks give to our code is invisible to TSan, and every access
// guarded by a contended QMutex would be reported as a race. This library stands in front of
// Qt's out-of-line lock functions (our code calls them through the PLT), runs Qt's own, and tells
// TSan what they did: an acquire of the lock's address after a lock, a release before an unlock.
// The inline fast paths are atomics on the same address, which TSan sees by itself.
//
// A call handed to another thread with QMetaObject::invokeMethod crosses through Qt's queue of
// posted events: the call is wrapped, released as it is posted and acquired as it runs, and the
// same once more from its run to its destruction, which may come on either thread. A queued
// signal too: every emission (QMetaObject::activate) releases its sender, and every slot object
// our code connects (QObject::connectImpl) is wrapped to acquire the sender before it runs.
//
// The end of a QThread is the same: Qt's threads are detached and QThread::wait waits on Qt's own
// condition, so a destructor that waits for its thread would seem to race with everything the
// thread did. A thread our code starts releases its QThread's address as it finishes (the
// finished signal, on the thread itself, before Qt wakes the waiters); a wait that returns true
// acquires it. A disconnect of every connection of the thread makes that release again.
//
// Built without instrumentation, and the TSan hooks are weak: in a process without TSan (ctest,
// a shell) the functions only forward to Qt's.
#include <QThread>
#include <QVariant>

#include <dlfcn.h>

#include <cstdint>

extern "C" {
void __tsan_acquire(void *addr) __attribute__((weak));
void __tsan_release(void *addr) __attribute__((weak));
}

namespace {

void acquired(const void *lock)
{
    if (__tsan_acquire)
        __tsan_acquire(const_cast<void *>(lock));
}

void releasing(const void *lock)
{
    if (__tsan_release)
        __tsan_release(const_cast<void *>(lock));
}

template <typename F> F qt(const char *name)
{
    void *f = dlvsym(RTLD_NEXT, name, "Qt_5");
    if (!f)
        f = dlsym(RTLD_NEXT, name);
    return reinterpret_cast<F>(f);
}

} // namespace

// The members by their mangled names, so that no Qt header is needed; "this" comes first.
#define KX_FORWARD(ret, mangled, params, args, before, after)                                      \
    extern "C" ret mangled params                                                                  \
    {                                                                                              \
        using Fn = ret(*) params;                                                                  \
        static const Fn original = qt<Fn>(#mangled);                                               \
        before;                                                                                    \
        ret r = original args;                                                                     \
        after;                                                                                     \
        return r;                                                                                  \
    }
#define KX_FORWARD_VOID(mangled, params, args, before, after)                                      \
    extern "C" void mangled params                                                                 \
    {                                                                                              \
        using Fn = void(*) params;                                                                 \
        static const Fn original = qt<Fn>(#mangled);                                               \
        before;                                                                                    \
        original args;                                                                             \
        after;                                                                                     \
    }

// QMutex::lock(), tryLock(int), unlock()
KX_FORWARD_VOID(_ZN6QMutex4lockEv, (void *m), (m), (void)0, acquired(m))
KX_FORWARD(bool, _ZN6QMutex7tryLockEi, (void *m, int t), (m, t), (void)0, if (r) acquired(m))
KX_FORWARD_VOID(_ZN6QMutex6unlockEv, (void *m), (m), releasing(m), (void)0)
// The contended paths of QBasicMutex's inline lock() and unlock().
KX_FORWARD_VOID(_ZN11QBasicMutex12lockInternalEv, (void *m), (m), (void)0, acquired(m))
KX_FORWARD(bool, _ZN11QBasicMutex12lockInternalEi, (void *m, int t), (m, t), (void)0,
    if (r) acquired(m))
KX_FORWARD_VOID(_ZN11QBasicMutex14unlockInternalEv, (void *m), (m), releasing(m), (void)0)
// QReadWriteLock: readers are ordered after writers and one another, which hides nothing a
// reader could race on.
KX_FORWARD_VOID(_ZN14QReadWriteLock11lockForReadEv, (void *l), (l), (void)0, acquired(l))
KX_FORWARD_VOID(_ZN14QReadWriteLock12lockForWriteEv, (void *l), (l), (void)0, acquired(l))
KX_FORWARD(bool, _ZN14QReadWriteLock14tryLockForReadEv, (void *l), (l), (void)0,
    if (r) acquired(l))
KX_FORWARD(bool, _ZN14QReadWriteLock15tryLockForWriteEv, (void *l), (l), (void)0,
    if (r) acquired(l))
KX_FORWARD(bool, _ZN14QReadWriteLock14tryLockForReadEi, (void *l, int t), (l, t), (void)0,
    if (r) acquired(l))
KX_FORWARD(bool, _ZN14QReadWriteLock15tryLockForWriteEi, (void *l, int t), (l, t), (void)0,
    if (r) acquired(l))
KX_FORWARD_VOID(_ZN14QReadWriteLock6unlockEv, (void *l), (l), releasing(l), (void)0)
// QWaitCondition::wait unlocks the mutex inside Qt and locks it again before it returns. A
// QDeadlineTimer travels by value as its two numbers and its timer type.
struct Deadline
{
    long long t1;
    unsigned t2;
    int type;
};
KX_FORWARD(bool, _ZN14QWaitCondition4waitEP6QMutexm, (void *c, void *m, unsigned long t),
    (c, m, t), releasing(m), acquired(m))
KX_FORWARD(bool, _ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer,
    (void *c, void *m, Deadline d), (c, m, d), releasing(m), acquired(m))
// QSemaphore: a release orders what came before it before the acquire that takes it.
KX_FORWARD_VOID(_ZN10QSemaphore7acquireEi, (void *s, int n), (s, n), (void)0, acquired(s))
KX_FORWARD(bool, _ZN10QSemaphore10tryAcquireEi, (void *s, int n), (s, n), (void)0,
    if (r) acquired(s))
KX_FORWARD(bool, _ZN10QSemaphore10tryAcquireEii, (void *s, int n, int t), (s, n, t), (void)0,
    if (r) acquired(s))
KX_FORWARD_VOID(_ZN10QSemaphore7releaseEi, (void *s, int n), (s, n), releasing(s), (void)0)

namespace {

void releaseAtFinish(QThread *thread)
{
    QObject::connect(thread, &QThread::finished, [thread] { releasing(thread); });
}

} // namespace

// QThread::start(Priority): once per thread, a direct connection to finished that releases it.
extern "C" void _ZN7QThread5startENS_8PriorityE(QThread *thread, int priority)
{
    using Fn = void (*)(QThread *, int);
    static const Fn original = qt<Fn>("_ZN7QThread5startENS_8PriorityE");
    if (__tsan_release && !thread->property("kx.tsan.finish").toBool()) {
        thread->setProperty("kx.tsan.finish", true);
        releaseAtFinish(thread);
    }
    original(thread, priority);
}

// QObject::disconnect(sender, signal, receiver, method): a wildcard that takes every connection
// of a started thread's finished signal (disconnect(thread, nullptr, nullptr, nullptr) as a
// task retires its session) takes that release too; it is made again.
extern "C" bool _ZN7QObject10disconnectEPKS_PKcS1_S3_(
    const QObject *sender, const char *signal, const QObject *receiver, const char *method)
{
    using Fn = bool (*)(const QObject *, const char *, const QObject *, const char *);
    static const Fn original = qt<Fn>("_ZN7QObject10disconnectEPKS_PKcS1_S3_");
    const bool r = original(sender, signal, receiver, method);
    const bool tookOurs = sender && !method && (!receiver || receiver == sender)
        && (!signal || qstrcmp(signal + 1, "finished()") == 0);
    if (__tsan_release && tookOurs) {
        auto *thread = qobject_cast<QThread *>(const_cast<QObject *>(sender));
        if (thread && thread->property("kx.tsan.finish").toBool())
            releaseAtFinish(thread);
    }
    return r;
}
KX_FORWARD(bool, _ZN7QThread4waitEm, (void *t, unsigned long ms), (t, ms), (void)0,
    if (r) acquired(t))
KX_FORWARD(bool, _ZN7QThread4waitE14QDeadlineTimer, (void *t, Deadline d), (t, d), (void)0,
    if (r) acquired(t))

namespace {

// The slot object of a call handed over, around the caller's own.
class HandedCall : public QtPrivate::QSlotObjectBase
{
public:
    explicit HandedCall(QtPrivate::QSlotObjectBase *inner)
        : QSlotObjectBase(&impl)
        , m_inner(inner)
    {
    }

private:
    static void impl(int which, QSlotObjectBase *self, QObject *receiver, void **args, bool *ret)
    {
        auto *handed = static_cast<HandedCall *>(self);
        switch (which) {
        case Destroy:
            // The last reference may go on either thread: after the call, whichever ran it.
            acquired(handed);
            handed->m_inner->destroyIfLastRef();
            delete handed;
            break;
        case Call:
            acquired(handed);
            handed->m_inner->call(receiver, args);
            releasing(handed);
            break;
        default:
            if (ret)
                *ret = false;
            break;
        }
    }

    QtPrivate::QSlotObjectBase *m_inner;
};

} // namespace

// QMetaObject::invokeMethodImpl(QObject *, QSlotObjectBase *, Qt::ConnectionType, void *): it
// owns the slot object it is given.
extern "C" bool _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    QObject *object, QtPrivate::QSlotObjectBase *slot, int type, void *ret)
{
    using Fn = bool (*)(QObject *, QtPrivate::QSlotObjectBase *, int, void *);
    static const Fn original = qt<Fn>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    if (!__tsan_release || !slot)
        return original(object, slot, type, ret);
    auto *handed = new HandedCall(slot);
    releasing(handed);
    return original(object, handed, type, ret);
}

namespace {

// A connected slot object, around the caller's own.
class ConnectedSlot : public QtPrivate::QSlotObjectBase
{
public:
    ConnectedSlot(QtPrivate::QSlotObjectBase *inner, const QObject *sender)
        : QSlotObjectBase(&impl)
        , m_inner(inner)
        , m_sender(sender)
    {
    }

private:
    static void impl(int which, QSlotObjectBase *self, QObject *receiver, void **args, bool *ret)
    {
        auto *slot = static_cast<ConnectedSlot *>(self);
        switch (which) {
        case Destroy:
            // The last reference may go on any thread: after every call.
            acquired(slot);
            slot->m_inner->destroyIfLastRef();
            delete slot;
            break;
        case Call:
            acquired(slot->m_sender); // an address only: the sender may be gone
            slot->m_inner->call(receiver, args);
            releasing(slot);
            break;
        default:
            if (ret)
                *ret = slot->m_inner->compare(args);
            break;
        }
    }

    QtPrivate::QSlotObjectBase *m_inner;
    const QObject *m_sender;
};

} // namespace

QMetaObject::Connection QObject::connectImpl(const QObject *sender, void **signal,
    const QObject *receiver, void **slot, QtPrivate::QSlotObjectBase *slotObj,
    Qt::ConnectionType type, const int *types, const QMetaObject *senderMetaObject)
{
    using Fn = QMetaObject::Connection (*)(const QObject *, void **, const QObject *, void **,
        QtPrivate::QSlotObjectBase *, Qt::ConnectionType, const int *, const QMetaObject *);
    static const Fn original = qt<Fn>("_ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject");
    if (__tsan_acquire && slotObj)
        slotObj = new ConnectedSlot(slotObj, sender);
    return original(sender, signal, receiver, slot, slotObj, type, types, senderMetaObject);
}

void QMetaObject::activate(QObject *sender, const QMetaObject *m, int index, void **argv)
{
    using Fn = void (*)(QObject *, const QMetaObject *, int, void **);
    static const Fn original = qt<Fn>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    releasing(sender);
    original(sender, m, index, argv);
}
