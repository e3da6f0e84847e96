/*
 * Gives controls the system clock and QTimer-based timers through one replaceable pointer. Timers
 * already created stay with the source that made them; a switch affects later calls to
 * timeSource() only.
 */
#include "controls/KxControlsTime.h"

#include <QTimer>

namespace {

class CSystemTimer : public CKxSingleShotTimer
{
public:
    explicit CSystemTimer(QObject *parent)
        : CKxSingleShotTimer(parent)
        , m_timer(this)
    {
        m_timer.setSingleShot(true);
        // Signal to signal: whoever listens to the base class never sees the QTimer behind it.
        connect(&m_timer, &QTimer::timeout, this, &CKxSingleShotTimer::timeout);
    }

    void start(int milliseconds) override { m_timer.start(milliseconds); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class CSystemTime : public IKxControlsTime
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    CKxSingleShotTimer *createSingleShotTimer(QObject *parent) override
    {
        return new CSystemTimer(parent);
    }
};

CSystemTime g_systemTime;
IKxControlsTime *g_timeSource = &g_systemTime;

} // namespace

CKxSingleShotTimer::CKxSingleShotTimer(QObject *parent)
    : QObject(parent)
{
}

CKxSingleShotTimer::~CKxSingleShotTimer() = default;

IKxControlsTime::~IKxControlsTime() = default;

namespace KxControls {

IKxControlsTime *timeSource()
{
    return g_timeSource;
}

IKxControlsTime *setTimeSource(IKxControlsTime *source)
{
    IKxControlsTime *previous = g_timeSource;
    // Null is mapped to the system source, so timeSource() never returns null and its callers need
    // no test. Passing the returned source back in restores the earlier state.
    g_timeSource = source ? source : &g_systemTime;
    return previous;
}

} // namespace KxControls
