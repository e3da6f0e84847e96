#pragma once

#include "KxTestFiles.h"
#include "KxTestLoop.h"
#include "runtime/CKxClock.h"
#include "runtime/CKxLog.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <atomic>
#include <functional>

namespace kxtest {

// A clock that stands still until the test moves it. Installed on construction, the system
// clock is restored on destruction.
class FakeClock : public IKxClock
{
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0)));
    ~FakeClock() override;

    qint64 currentMSecsSinceEpoch() const override;
    qint64 monotonicNs() const override { return m_ns.load(); }
    // The clock's instant as a local date and time.
    QDateTime currentDateTime() const
    {
        return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch());
    }

    void advanceMs(qint64 ms) { advanceNs(ms * 1000000); }
    void advanceNs(qint64 ns);
    void setDateTime(const QDateTime &dt);

private:
    std::atomic<qint64> m_startMs;
    std::atomic<qint64> m_ns{0};
};

// A private temporary folder that is removed at the end of the test.
class TempDataRoot
{
public:
    TempDataRoot();
    ~TempDataRoot();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// Collects the debug output of the whole process, from any thread, in place of the handler that
// was installed before; stop() or the destructor puts that handler back. One at a time.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    void stop();
    QStringList lines() const;
    // The lines joined by line breaks.
    QString text() const { return lines().join(QLatin1Char('\n')); }

private:
    QtMessageHandler m_previous = nullptr;
    bool m_active = false;
    QStringList m_lines;
};

// Switches the debug lines of the core's categories ("kx.*", off by default) on while it lives,
// as an open log window does; a test that reads debug output holds one.
class CoreDebugLines
{
public:
    CoreDebugLines() { CKxLog::SetDebugEnabled(true); }
    ~CoreDebugLines() { CKxLog::SetDebugEnabled(false); }
    CoreDebugLines(const CoreDebugLines &) = delete;
    CoreDebugLines &operator=(const CoreDebugLines &) = delete;
};

// A port on 127.0.0.1 that refuses every connection: bound but not listening, and held while the
// object lives, so no other test running beside this one can take the port up meanwhile.
class ClosedPort
{
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;

    bool isValid() const { return m_port != 0; }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// Pins the process's local time zone (a TZ value such as "Asia/Shanghai") for the rest of the
// program, so local-time texts are the same on every machine.
void pinTimeZone(const char *zone);

// Points the user-scope settings (QSettings, also Qt's own, such as the file dialog's) at a
// private folder while it lives, so nothing a test saves reaches the user's own settings.
class PrivateSettings
{
public:
    PrivateSettings();
    ~PrivateSettings();
    PrivateSettings(const PrivateSettings &) = delete;
    PrivateSettings &operator=(const PrivateSettings &) = delete;

private:
    TempDataRoot m_folder;
};

} // namespace kxtest
