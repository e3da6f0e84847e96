/*
 * Tells how long the user has been idle, in milliseconds. The constructor settles on one of two
 * sources: the X11 screen-saver query, or a clock reading stored at each input event the
 * application receives. In the second mode an InputWatcher filters the application's events and
 * writes to an atomic, which idleMs() subtracts from the current clock. The watcher lives in the
 * application's thread and shares the atomic and a copy of the clock, so its owner may belong to
 * another thread.
 */
#include "platform/CIdleTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <atomic>

#include "platform/XScreenSaverIdle_linux.h"

IIdleTime::~IIdleTime() = default;

bool IIdleTime::isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

namespace {

qint64 steadyMs()
{
    // Started once, on the first call; later readings count from that moment.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// Notes the time of every input event the application receives.
class InputWatcher : public QObject
{
public:
    InputWatcher(std::function<qint64()> clock, std::shared_ptr<std::atomic<qint64>> last)
        : m_clock(std::move(clock))
        , m_last(last)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (IIdleTime::isUserInput(event->type()))
            m_last->store(m_clock());
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<qint64()> m_clock;
    std::shared_ptr<std::atomic<qint64>> m_last;
};

} // namespace

struct CIdleTime::Private
{
    Mode mode = Mode::ApplicationInput;
    std::function<qint64()> clock;
    // Shared with the watcher, which may outlive this object until its deferred deletion.
    std::shared_ptr<std::atomic<qint64>> lastInput = std::make_shared<std::atomic<qint64>>(0);
    QPointer<InputWatcher> watcher;
    // Guards the one-time set-up in installWatcher(), which idleMs() may reach from several
    // threads.
    QMutex watchMutex;
    bool watching = false;
    // Held during a query, so that threads use the one x11 object in turn.
    mutable QMutex xMutex;
    XScreenSaverIdle *x11 = nullptr;

    bool openX11()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return false;
        x11 = XScreenSaverIdle::open();
        return x11 != nullptr;
    }

    qint64 x11IdleMs() const
    {
        QMutexLocker lock(&xMutex);
        return x11 ? x11->idleMs() : 0;
    }

    void closeX11()
    {
        delete x11;
        x11 = nullptr;
    }

    // Without an application object nothing can be watched yet; a later call tries again.
    bool installWatcher()
    {
        QMutexLocker lock(&watchMutex);
        if (watching)
            return true;
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return false;
        // Counting starts now; otherwise the idle time would be measured from the atomic's initial
        // 0 and could look long at once.
        lastInput->store(clock());
        auto *w = new InputWatcher(clock, lastInput);
        // Qt ignores an event filter that lives in another thread than the object it watches.
        w->moveToThread(app->thread());
        watcher = w;
        // The filter must be installed from the application's thread.
        QMetaObject::invokeMethod(
            app,
            [app, guard = QPointer<InputWatcher>(w)] {
                // A queued call may run after the watcher is deleted; the guard is null then.
                if (guard)
                    app->installEventFilter(guard.data());
            },
            QThread::currentThread() == app->thread() ? Qt::DirectConnection
                                                      : Qt::QueuedConnection);
        watching = true;
        return true;
    }
};

CIdleTime::CIdleTime(Mode mode, std::function<qint64()> clockMs)
    : d(new Private)
{
    // Set before installWatcher(), which calls the clock and copies it into the watcher.
    d->clock = clockMs ? std::move(clockMs) : std::function<qint64()>(steadyMs);
    // Auto tries X11 only when Qt itself runs on xcb. An explicit X11 request skips that check but
    // still falls back to application input if opening fails.
    const bool tryX11 = mode == Mode::X11
        || (mode == Mode::Auto && QGuiApplication::platformName() == QLatin1String("xcb"));
    if (tryX11 && d->openX11()) {
        d->mode = Mode::X11;
    } else {
        d->mode = Mode::ApplicationInput;
        d->installWatcher();
    }
}

CIdleTime::~CIdleTime()
{
    d->closeX11();
    if (d->watcher) {
        InputWatcher *w = d->watcher.data();
        // A QObject must be deleted in its own thread; from elsewhere the deletion is left to that
        // thread's event loop.
        if (QThread::currentThread() == w->thread())
            delete w;
        else
            w->deleteLater();
    }
}

qint64 CIdleTime::idleMs() const
{
    if (d->mode == Mode::X11)
        return d->x11IdleMs();
    // Input that cannot be seen is no proof of absence: not idle until watched.
    if (!d->installWatcher())
        return 0;
    // With 5000 stored and the clock at 8000 the result is 3000; a clock behind the stored value
    // gives 0.
    const qint64 idle = d->clock() - d->lastInput->load();
    return idle > 0 ? idle : 0;
}

void CIdleTime::noteInput()
{
    if (d->mode == Mode::ApplicationInput)
        d->lastInput->store(d->clock());
}

CIdleTime::Mode CIdleTime::mode() const
{
    return d->mode;
}
