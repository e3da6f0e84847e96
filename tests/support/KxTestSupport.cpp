/*
 * Gives tests controlled surroundings: a clock moved by hand, captured debug output, private
 * folders and settings, a fixed time zone and a port that refuses connections. FakeClock and
 * MessageCapture act on the whole process from construction and undo this at their end. The time
 * zone and the settings paths do not return to their former values.
 */
#include "KxTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>

#include <arpa/inet.h>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kxtest {

FakeClock::FakeClock(const QDateTime &start) : m_startMs(start.toMSecsSinceEpoch())
{
    CKxClock::setInstance(this);
}

FakeClock::~FakeClock()
{
    CKxClock::setInstance(nullptr);
}

qint64 FakeClock::currentMSecsSinceEpoch() const
{
    // Whole milliseconds only: after advanceNs(2500000) the wall clock has moved by 2 ms, and the
    // other half millisecond still counts towards later advances.
    return m_startMs.load() + m_ns.load() / 1000000;
}

void FakeClock::advanceNs(qint64 ns)
{
    m_ns.fetch_add(ns);
}

void FakeClock::setDateTime(const QDateTime &dt)
{
    // Takes off the time already advanced, so the sum in currentMSecsSinceEpoch gives dt while
    // monotonicNs does not jump. After 5000 ms of advances, dt is stored less 5000.
    m_startMs.store(dt.toMSecsSinceEpoch() - m_ns.load() / 1000000);
}

TempDataRoot::TempDataRoot() : m_dir(QDir::tempPath() + QStringLiteral("/kxtest-XXXXXX")) {}

TempDataRoot::~TempDataRoot() = default;

namespace {

QMutex g_captureMutex;
QStringList *g_captureLines = nullptr;

void captureHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&g_captureMutex);
    if (g_captureLines)
        g_captureLines->append(text);
}

} // namespace

MessageCapture::MessageCapture()
{
    {
        QMutexLocker lock(&g_captureMutex);
        Q_ASSERT(!g_captureLines);
        g_captureLines = &m_lines;
    }
    // Installed after the list is set, so the first message caught already has somewhere to go.
    m_previous = qInstallMessageHandler(captureHandler);
    m_active = true;
}

MessageCapture::~MessageCapture()
{
    stop();
}

void MessageCapture::stop()
{
    if (!m_active)
        return;
    m_active = false;
    // The old handler returns first; a thread still inside captureHandler then finds either the
    // live list or null, since the pointer changes under the same mutex.
    qInstallMessageHandler(m_previous);
    QMutexLocker lock(&g_captureMutex);
    g_captureLines = nullptr;
}

QStringList MessageCapture::lines() const
{
    QMutexLocker lock(&g_captureMutex);
    return m_lines;
}

ClosedPort::ClosedPort()
{
    // No SO_REUSEADDR: while this socket holds the port, nobody else can bind it.
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return;
    // The port stays zero, which lets the kernel choose a free one; getsockname then tells which.
    // On failure m_port remains 0 and isValid() is false.
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(addr);
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &length) != 0)
        return;
    m_port = ntohs(addr.sin_port);
}

ClosedPort::~ClosedPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void pinTimeZone(const char *zone)
{
    qputenv("TZ", zone);
    ::tzset();
}

PrivateSettings::PrivateSettings()
{
    for (QSettings::Format format : { QSettings::NativeFormat, QSettings::IniFormat })
        QSettings::setPath(format, QSettings::UserScope, m_folder.path());
}

PrivateSettings::~PrivateSettings()
{
    // Later settings objects go nowhere rather than back to the user's folder.
    for (QSettings::Format format : { QSettings::NativeFormat, QSettings::IniFormat })
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/nonexistent/kxtest"));
}

} // namespace kxtest
