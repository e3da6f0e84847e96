#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QObject>

class QSocketNotifier;

// The end of the desktop session as a signal: SIGTERM (and SIGHUP, the terminal gone) reach the
// event loop as terminationRequested, once per signal. One watcher per process; GUI thread.
class KXPLATFORM_EXPORT CTerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit CTerminationSignal(QObject *parent = nullptr);
    ~CTerminationSignal() override;

    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
