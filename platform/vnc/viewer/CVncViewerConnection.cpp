/*
 * Holds one connection to a remote desktop through libvncclient, with a thread that connects,
 * shakes hands and then waits for the socket or a wake-up pipe. open() starts it and blocks until
 * the handshake has succeeded, failed or timed out; close() stops and joins it. Incoming
 * rectangles are decoded into the library's buffer and copied at the end of an update into
 * m_frame, after which the listener is told, on that thread. Input goes the other way:
 * sendPointer() and sendKey() queue it and wake the thread, which sends it.
 */
#include "CVncViewerConnection.h"

#include "../VncLog.h"
#include "../VncSocket.h"

#include <rfb/rfbclient.h>

#include <QLoggingCategory>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

Q_LOGGING_CATEGORY(lcKxVncViewer, "kx.vnc.viewer", QtInfoMsg)

namespace {

// The tag of the connection in libvncclient's client data.
int g_clientTag;

// The key is the address of g_clientTag, not its value. run() stores the connection before it
// calls rfbInitClient, so the callbacks need no null check.
CVncViewerConnection *connectionOf(rfbClient *client)
{
    return static_cast<CVncViewerConnection *>(rfbClientGetClientData(client, &g_clientTag));
}

void clientLog(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    kxvnc::logLibraryLine(lcKxVncViewer(), false, format, args);
    va_end(args);
}

void clientErr(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    kxvnc::logLibraryLine(lcKxVncViewer(), true, format, args);
    va_end(args);
}

// libvncclient calls plain functions without an argument of ours, so this one and the three below
// find the connection through the client. They run on the connection's thread.
rfbBool onAllocate(rfbClient *client)
{
    return connectionOf(client)->allocateFrame(client) ? TRUE : FALSE;
}

void onRegion(rfbClient *client, int x, int y, int w, int h)
{
    connectionOf(client)->regionChanged(x, y, w, h);
}

void onFinished(rfbClient *client)
{
    connectionOf(client)->updateFinished(client);
}

char *onPassword(rfbClient *client)
{
    return connectionOf(client)->password();
}

} // namespace

CVncViewerConnection::CVncViewerConnection(const Settings &settings)
    : m_settings(settings)
{
    rfbClientLog = clientLog;
    rfbClientErr = clientErr;
}

CVncViewerConnection::~CVncViewerConnection()
{
    close();
}

void CVncViewerConnection::setListener(const Listener &listener)
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_listener = listener;
}

bool CVncViewerConnection::open(QSize *size)
{
    if (pipe2(m_wakeFds, O_CLOEXEC | O_NONBLOCK) < 0)
        return false;
    m_thread = std::thread([this] { run(); });
    std::unique_lock<std::mutex> lock(m_stateLock);
    const auto bound
        = std::chrono::seconds(m_settings.timeoutSeconds > 0 ? m_settings.timeoutSeconds : 20);
    if (!m_stateChanged.wait_for(lock, bound, [this] { return m_state != State::Opening; })) {
        // close() takes this lock itself and then joins a thread that needs it in finishOpening(),
        // so it must be released first.
        lock.unlock();
        qCWarning(lcKxVncViewer) << "no desktop within" << bound.count() << "seconds";
        close();
        return false;
    }
    if (m_state != State::Open) {
        lock.unlock();
        close();
        return false;
    }
    lock.unlock();
    // The frame exists by now: rfbInitClient calls allocateFrame() before run() reports success.
    withFrame([size](const QImage &frame) { *size = frame.size(); });
    return true;
}

// Must not be called from a listener callback: those run on the thread that is joined here. A
// second call finds nothing to join and the descriptors at -1, so open() may close after a failure
// and the destructor again.
void CVncViewerConnection::close()
{
    // Set before the socket is looked at: if run() has not stored it yet, it sees this flag right
    // after storing it and shuts the socket down itself.
    m_bStop = true;
    // Ends a read the thread is blocked in. The descriptor is our own duplicate, open until
    // the thread has ended, so it names the connection's socket whatever the library closed.
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        if (m_nSocket >= 0)
            ::shutdown(m_nSocket, SHUT_RDWR);
    }
    if (m_wakeFds[1] >= 0) {
        const char one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFds[1], &one, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_nSocket >= 0)
        ::close(m_nSocket);
    m_nSocket = -1;
    for (int &wake : m_wakeFds) {
        if (wake >= 0)
            ::close(wake);
        wake = -1;
    }
}

void CVncViewerConnection::finishOpening(bool ok)
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    if (m_state == State::Opening)
        m_state = ok ? State::Open : State::Failed;
    m_stateChanged.notify_all();
}

// Returns a connected socket that the caller must close, or -1. With a repeater the connection
// goes to the repeater's address, and m_settings.host is sent in the greeting instead of being
// connected to.
int CVncViewerConnection::connectSocket()
{
    std::string error;
    const int timeoutMs = (m_settings.timeoutSeconds > 0 ? m_settings.timeoutSeconds : 20) * 1000;
    if (!m_settings.viaRepeater) {
        const int fd = kxvnc::connectTcp(m_settings.host, m_settings.port, timeoutMs, &error);
        if (fd < 0)
            qCWarning(lcKxVncViewer).noquote() << error.c_str();
        return fd;
    }
    std::string host;
    int port = 0;
    if (!kxvnc::splitHostPort(m_settings.repeaterHost, m_settings.repeaterPort, &host, &port)) {
        qCWarning(lcKxVncViewer) << "no repeater in the options";
        return -1;
    }
    const int fd = kxvnc::connectTcp(host, port, timeoutMs, &error);
    if (fd < 0) {
        qCWarning(lcKxVncViewer).noquote() << error.c_str();
        return -1;
    }
    if (!kxvnc::sendRepeaterGreeting(fd, m_settings.host)) {
        qCWarning(lcKxVncViewer) << "the repeater did not take the greeting";
        ::close(fd);
        return -1;
    }
    return fd;
}

void CVncViewerConnection::run()
{
    const int fd = connectSocket();
    if (fd < 0 || m_bStop) {
        if (fd >= 0)
            ::close(fd);
        finishOpening(false);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_nSocket = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    if (m_bStop)
        ::shutdown(fd, SHUT_RDWR);
    rfbClient *client = rfbGetClient(8, 3, 4);
    if (!client) {
        ::close(fd);
        finishOpening(false);
        return;
    }
    rfbClientSetClientData(client, &g_clientTag, this);
    // Pixels as QImage::Format_RGB32 holds them, so a rectangle is copied as it stands.
    client->format.redShift = 16;
    client->format.greenShift = 8;
    client->format.blueShift = 0;
    client->appData.shareDesktop = m_settings.shared ? TRUE : FALSE;
    // Lossless encodings only: the desktop arrives pixel for pixel.
    client->appData.encodingsString = "tight zrle hextile zlib copyrect raw";
    client->appData.enableJPEG = FALSE;
    client->canHandleNewFBSize = TRUE;
    client->MallocFrameBuffer = onAllocate;
    client->GotFrameBufferUpdate = onRegion;
    client->FinishedFrameBufferUpdate = onFinished;
    client->GetPassword = onPassword;
    // rfbGetClient made its own (empty) host text.
    std::free(client->serverHost);
    client->serverHost = strdup(m_settings.host.c_str());
    client->serverPort = m_settings.port;
    // The socket is connected already; libvncclient starts the handshake on it.
    client->sock = fd;
    client->listenSpecified = TRUE;
    if (!rfbInitClient(client, nullptr, nullptr)) {
        // rfbInitClient released the client and closed its socket.
        qCWarning(lcKxVncViewer) << "the desktop refused the connection";
        finishOpening(false);
        return;
    }
    finishOpening(true);
    while (!m_bStop) {
        pollfd fds[2] = { { fd, POLLIN, 0 }, { m_wakeFds[0], POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents & POLLIN) {
            char drain[64];
            // Emptied before deliverInput() takes the queue: an event queued after that leaves a
            // new byte, so the next poll returns at once. Many bytes may end in one pass, since
            // the whole queue is taken.
            while (::read(m_wakeFds[0], drain, sizeof drain) > 0) { }
        }
        if (m_bStop)
            break;
        deliverInput(client);
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            bool ok = HandleRFBServerMessage(client);
            // Messages that came with the last read wait in the library's buffer.
            while (ok && client->buffered > 0 && !m_bStop)
                ok = HandleRFBServerMessage(client);
            if (!ok) {
                if (!m_bStop)
                    qCInfo(lcKxVncViewer) << "the desktop closed the connection";
                break;
            }
        }
    }
    Listener listener;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        listener = m_listener;
    }
    std::free(client->frameBuffer);
    client->frameBuffer = nullptr;
    rfbClientCleanup(client);
    // Tells of a lost connection only; an end asked for by close() and a failed opening are not
    // reported here.
    if (!m_bStop && listener.ended)
        listener.ended();
}

void CVncViewerConnection::sendPointer(int x, int y, int buttonMask)
{
    {
        std::lock_guard<std::mutex> lock(m_inputLock);
        m_input.push_back({ true, x, y, buttonMask, 0, false });
    }
    if (m_wakeFds[1] >= 0) {
        const char one = 1;
        // The pipe does not block. If it is full the write fails, which does no harm because bytes
        // that wake the thread are already waiting.
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFds[1], &one, 1);
    }
}

void CVncViewerConnection::sendKey(uint32_t keysym, bool down)
{
    {
        std::lock_guard<std::mutex> lock(m_inputLock);
        m_input.push_back({ false, 0, 0, 0, keysym, down });
    }
    if (m_wakeFds[1] >= 0) {
        const char one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFds[1], &one, 1);
    }
}

// Swaps the queue out under the lock and sends from the copy, so a slow network does not hold up
// callers of sendPointer() and sendKey(). The order is kept, and input queued during the handshake
// goes out on the first pass of the loop.
void CVncViewerConnection::deliverInput(rfbClient *client)
{
    std::deque<Input> input;
    {
        std::lock_guard<std::mutex> lock(m_inputLock);
        input.swap(m_input);
    }
    for (const Input &event : input) {
        if (event.pointer)
            SendPointerEvent(client, event.x, event.y, event.mask);
        else
            SendKeyEvent(client, event.keysym, event.down ? TRUE : FALSE);
    }
}

bool CVncViewerConnection::allocateFrame(rfbClient *client)
{
    const int width = client->width;
    const int height = client->height;
    // The limit also keeps the int offset y * line in updateFinished() in range: at 16384 by 16384
    // the last row starts at 16383 * 65536 = 1073676288.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    std::free(client->frameBuffer);
    client->frameBuffer = static_cast<uint8_t *>(std::calloc(size_t(width) * size_t(height), 4));
    if (!client->frameBuffer)
        return false;
    bool resized;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        // The first allocation is no resize; open() returns that size instead.
        resized = !m_frame.isNull();
        m_frame = QImage(width, height, QImage::Format_RGB32);
        m_frame.fill(Qt::black);
        m_dirty = QRect();
    }
    Listener listener;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        listener = m_listener;
    }
    if (resized && listener.resized)
        listener.resized(QSize(width, height));
    return true;
}

// Grows one bounding rectangle: 10 by 10 at (0, 0) and 10 by 10 at (90, 90) become 100 by 100 at
// (0, 0). updateFinished() copies and reports all of it.
void CVncViewerConnection::regionChanged(int x, int y, int w, int h)
{
    m_dirty |= QRect(x, y, w, h);
}

void CVncViewerConnection::updateFinished(rfbClient *client)
{
    QRect dirty;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        // Cut to the frame so that the copy stays inside it; an empty result has its bottom above
        // its top, and the loop does not run.
        dirty = m_dirty & m_frame.rect();
        m_dirty = QRect();
        const int line = client->width * 4;
        for (int y = dirty.top(); y <= dirty.bottom(); ++y) {
            const auto *from
                = reinterpret_cast<const uint32_t *>(client->frameBuffer + y * line) + dirty.left();
            auto *to = reinterpret_cast<uint32_t *>(m_frame.scanLine(y)) + dirty.left();
            // Format_RGB32 wants 0xff in the top byte, whatever the server sent there: 0x00336699
            // becomes 0xff336699.
            for (int x = 0; x < dirty.width(); ++x)
                to[x] = from[x] | 0xff000000u;
        }
    }
    ++m_nSerial;
    Listener listener;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        listener = m_listener;
    }
    if (!dirty.isEmpty() && listener.changed)
        listener.changed(dirty);
}

char *CVncViewerConnection::password() const
{
    // libvncclient frees what it is given, except an empty text: none is given then.
    return m_settings.password.empty() ? nullptr : strdup(m_settings.password.c_str());
}
