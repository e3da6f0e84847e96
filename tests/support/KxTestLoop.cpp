/*
 * Lets a test wait while its thread's events, timers and queued calls keep running, by alternating
 * short event passes with one-millisecond sleeps. waitUntil stretches its bound by waitFactor,
 * while spinFor takes the time as given. waitForPostedEvents queues a marker and hands the wait
 * for it to waitUntil.
 */
#include "KxTestLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

namespace kxtest {

int waitFactor()
{
    // Worked out once per process, so later changes to the variable have no effect; zero, negative
    // or non-numeric values fall back to the default.
    static const int factor = [] {
        bool ok = false;
        const int fromEnvironment = qEnvironmentVariableIntValue("KX_TEST_WAIT_FACTOR", &ok);
        if (ok && fromEnvironment > 0)
            return fromEnvironment;
        return kSanitized ? 4 : 2;
    }();
    return factor;
}

bool waitUntil(const std::function<bool()> &cond, int timeoutMs)
{
    const qint64 bound = qint64(timeoutMs) * waitFactor();
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        if (timer.elapsed() >= bound)
            return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents alone can leave deleteLater objects alive here, so a condition that waits
        // for their destruction needs this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

bool waitForPostedEvents(int timeoutMs)
{
    // Shared ownership, because after a timeout the marker may still run when this function has
    // returned.
    auto delivered = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [delivered] { *delivered = true; }, Qt::QueuedConnection);
    return waitUntil([delivered] { return *delivered; }, timeoutMs);
}

void spinFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

} // namespace kxtest
