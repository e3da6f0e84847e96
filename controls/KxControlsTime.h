#pragma once

#include "controls/KxControlsGlobal.h"

#include <QDateTime>
#include <QObject>

// A single-shot timer a control waits on. The library's own runs on a QTimer; a test installs a
// time source whose timers it fires by hand.
class KXCONTROLS_EXPORT CKxSingleShotTimer : public QObject
{
    Q_OBJECT
public:
    explicit CKxSingleShotTimer(QObject *parent = nullptr);
    ~CKxSingleShotTimer() override;

    // Starts the timer again: timeout() comes once, `milliseconds` from now.
    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

// What the library's controls read as the time, and the timers they wait on.
class KXCONTROLS_EXPORT IKxControlsTime
{
public:
    virtual ~IKxControlsTime();
    virtual QDateTime now() const = 0;
    // A stopped timer, a child of `parent`.
    virtual CKxSingleShotTimer *createSingleShotTimer(QObject *parent) = 0;
};

namespace KxControls {

// The installed time source: the system's unless a test installed another. GUI thread only.
KXCONTROLS_EXPORT IKxControlsTime *timeSource();
// Installs a time source (not owned; it outlives the timers it makes); nullptr puts the
// system's back. Returns the source it replaces.
KXCONTROLS_EXPORT IKxControlsTime *setTimeSource(IKxControlsTime *source);

} // namespace KxControls
