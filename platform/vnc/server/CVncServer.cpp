/*
 * Shares the X11 desktop with VNC viewers through libvncserver. init(), create() and run() go in
 * that order; run() starts one thread that compares the desktop with a stored frame, lets the
 * library send the changes and passes viewers' input back to the desktop. Other threads hand it
 * work by changing the property blocks or m_pendingViewers under m_lock and writing to a pipe that
 * ends its poll. destroy() joins that thread before it frees what the thread uses, after which
 * create() can start afresh.
 */
#include "CVncServer.h"

#include "../VncLog.h"
#include "../VncSocket.h"
#include "CX11Desktop.h"

#include <rfb/rfb.h>

#include <QLoggingCategory>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>

// The QtInfoMsg threshold hides the library's routine lines, which are logged at debug level,
// unless the logging rules turn them on.
Q_LOGGING_CATEGORY(lcKxVncServer, "kx.vnc.server", QtInfoMsg)

namespace {

using namespace kxvnc;

constexpr int DefaultPort = 5900;
constexpr int DefaultCycleMs = 80;
constexpr int ConnectTimeoutMs = 10000;
// The grid the desktop is compared in.
constexpr int Tile = 32;

void rfbLogLine(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    kxvnc::logLibraryLine(lcKxVncServer(), false, format, args);
    va_end(args);
}

void rfbErrLine(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    kxvnc::logLibraryLine(lcKxVncServer(), true, format, args);
    va_end(args);
}

// The library calls this and onKey while rfbProcessEvents runs, so on the serving thread. Input
// from view-only viewers stops here and is not counted either.
void onPointer(int buttonMask, int x, int y, rfbClientPtr client)
{
    // A viewer that came in with the second password only looks.
    if (!client->viewOnly)
        CVncServer::instance().handlePointer(buttonMask, x, y);
}

void onKey(rfbBool down, rfbKeySym keysym, rfbClientPtr client)
{
    if (!client->viewOnly)
        CVncServer::instance().handleKey(down != 0, keysym);
}

} // namespace

CVncServer &CVncServer::instance()
{
    static CVncServer server;
    return server;
}

CVncServer::CVncServer()
{
    rfbLog = rfbLogLine;
    rfbErr = rfbErrLine;
    setWord(m_properties, server::AcceptConnections, 1);
    setWord(m_properties, server::Port, DefaultPort);
    setWord(m_poll, poll::FullScreen, 1);
    setWord(m_poll, poll::CycleMs, DefaultCycleMs);
    setWord(m_poll, poll::UseChangeHints, 1);
}

CVncServer::~CVncServer()
{
    destroy();
}

int CVncServer::init(void *)
{
    m_bInitialised = true;
    return 0;
}

int CVncServer::create()
{
    if (!m_bInitialised)
        return -1;
    if (m_pScreen)
        return 0;
    auto desktop = std::make_unique<CX11Desktop>();
    std::string error;
    if (!desktop->open(&error)) {
        qCWarning(lcKxVncServer).noquote() << "no desktop to share:" << error.c_str();
        return -2;
    }
    const int width = desktop->width();
    const int height = desktop->height();
    // Eight bits per sample, three samples and four bytes per pixel, the layout m_frame is sized
    // for: 1920 by 1080 takes 8294400 bytes.
    rfbScreenInfoPtr screen = rfbGetScreen(nullptr, nullptr, width, height, 8, 3, 4);
    if (!screen)
        return -3;
    m_frame.assign(size_t(width) * size_t(height) * 4, 0);
    // The library reads the picture straight from m_frame, so the vector must keep its size and
    // place while the screen exists.
    screen->frameBuffer = reinterpret_cast<char *>(m_frame.data());
    screen->serverFormat.redShift = uint8_t(desktop->redShift());
    screen->serverFormat.greenShift = uint8_t(desktop->greenShift());
    screen->serverFormat.blueShift = uint8_t(desktop->blueShift());
    screen->desktopName = "VelkaConnect remote help";
    // The engine takes the viewers itself, on the port it is given (0 included).
    screen->port = 0;
    screen->ipv6port = 0;
    screen->autoPort = FALSE;
    screen->httpPort = 0;
    screen->httpDir = nullptr;
    screen->alwaysShared = TRUE;
    screen->deferUpdateTime = 0;
    screen->ptrAddEvent = onPointer;
    screen->kbdAddEvent = onKey;
    screen->passwordCheck = rfbCheckPasswordByList;
    // The screen keeps only the address of this list; applyPendingChanges() fills it and later
    // changes it in place.
    screen->authPasswdData = m_passwordList;
    // Past the first password a viewer only looks.
    screen->authPasswdFirstViewOnly = 1;
    // The desktop's own cursor is not drawn into the picture.
    rfbSetCursor(screen, nullptr);
    rfbInitServer(screen);
    m_pScreen = screen;
    m_pDesktop = std::move(desktop);
    return 0;
}

void CVncServer::getProperties(void *block)
{
    std::lock_guard<std::mutex> lock(m_lock);
    setWord(m_properties, server::RemoteInput, m_bInputAllowed ? 1 : 0);
    setWord(m_properties, server::InputEventsReceived, m_nInputReceived);
    setWord(m_properties, server::InputEventsApplied, m_nInputApplied);
    if (!m_bRunning)
        setWord(m_properties, server::ListeningPort, 0);
    std::memcpy(block, m_properties, sizeof m_properties);
}

void CVncServer::setProperties(const void *block)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const uint32_t listening = word(m_properties, server::ListeningPort);
    const uint32_t received = word(m_properties, server::InputEventsReceived);
    const uint32_t applied = word(m_properties, server::InputEventsApplied);
    // Compared before the copy overwrites the old values. The two 8-byte fields lie side by side
    // at 196 and 204, so one comparison of 16 bytes covers both.
    const bool passwordsChanged
        = std::memcmp(m_properties + server::Password,
              static_cast<const uint8_t *>(block) + server::Password, 2 * server::PasswordField)
        != 0;
    std::memcpy(m_properties, block, sizeof m_properties);
    // The caller's block may be older than these reports, so the engine's own values are put back.
    setWord(m_properties, server::ListeningPort, listening);
    setWord(m_properties, server::InputEventsReceived, received);
    setWord(m_properties, server::InputEventsApplied, applied);
    m_bInputAllowed = word(m_properties, server::RemoteInput) != 0;
    if (passwordsChanged) {
        // The library's list is not touched here, since the serving thread may be reading it; that
        // thread picks the change up.
        m_bPasswordsChanged = true;
        if (m_bRunning)
            wake();
    }
}

void CVncServer::getPollProperties(void *block)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::memcpy(block, m_poll, sizeof m_poll);
}

void CVncServer::setPollProperties(const void *block)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::memcpy(m_poll, block, sizeof m_poll);
    // Waking the loop makes it read a new CycleMs at once. UseChangeHints is read only when
    // serve() starts.
    if (m_bRunning)
        wake();
}

bool CVncServer::openListener(int port)
{
    // Non-blocking, because acceptViewer() accepts until nothing is left and would otherwise hang
    // there.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(uint16_t(port));
    socklen_t length = sizeof address;
    // For port 0 the system picks a free port; getsockname puts the real one into address, which
    // is then reported as ListeningPort.
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), length) < 0 || listen(fd, 8) < 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) < 0) {
        qCWarning(lcKxVncServer) << "cannot listen on port" << port << ":" << std::strerror(errno);
        ::close(fd);
        return false;
    }
    m_nListenFd = fd;
    std::lock_guard<std::mutex> lock(m_lock);
    setWord(m_properties, server::ListeningPort, ntohs(address.sin_port));
    return true;
}

int CVncServer::run()
{
    if (!m_pScreen)
        return -1;
    if (m_bRunning)
        return 0;
    int port;
    {
        // The lock ends with this block: openListener() takes m_lock itself, and locking it twice
        // on one thread is not allowed.
        std::lock_guard<std::mutex> lock(m_lock);
        // Nobody gets in without a password.
        if (text(m_properties, server::Password, server::PasswordField).empty()) {
            qCWarning(lcKxVncServer) << "refusing to serve without an access password";
            return -2;
        }
        port = int(word(m_properties, server::Port));
        // Marks the passwords for copying, so the call of applyPendingChanges() below fills the
        // list before any viewer can be accepted.
        m_bPasswordsChanged = true;
    }
    if (port < 0 || port > 65535 || !openListener(port))
        return -3;
    // Both ends are non-blocking: wake() must not stall on a full pipe, whose unread bytes wake
    // the poll anyway, and the loop drains until a read finds nothing.
    if (pipe2(m_wakeFds, O_CLOEXEC | O_NONBLOCK) < 0) {
        ::close(m_nListenFd);
        m_nListenFd = -1;
        return -4;
    }
    applyPendingChanges();
    m_bStop = false;
    m_bRunning = true;
    m_thread = std::thread([this] { serve(); });
    return 0;
}

void CVncServer::wake()
{
    if (m_wakeFds[1] >= 0) {
        const char one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFds[1], &one, 1);
    }
}

int CVncServer::listenForClient(const char *host, const char *id)
{
    if (!m_bRunning || !host || !id)
        return -1;
    std::string name;
    int port = 0;
    if (!splitHostPort(host, DefaultRepeaterPort, &name, &port)) {
        qCWarning(lcKxVncServer) << "no repeater in" << host;
        return -2;
    }
    std::string error;
    // The connection is made on the caller's thread and without m_lock, so the serving thread goes
    // on with its viewers during the wait.
    const int fd = connectTcp(name, port, ConnectTimeoutMs, &error);
    if (fd < 0) {
        qCWarning(lcKxVncServer).noquote() << error.c_str();
        return -3;
    }
    if (!sendRepeaterGreeting(fd, id)) {
        qCWarning(lcKxVncServer) << "the repeater did not take the greeting";
        ::close(fd);
        return -4;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // The serving thread makes the viewer out of the descriptor, as the library's screen is used
    // by that thread while it runs. Until then the descriptor belongs to this list, and destroy()
    // closes it.
    m_pendingViewers.push_back(fd);
    wake();
    return 0;
}

int CVncServer::destroy()
{
    if (!m_pScreen)
        return 1;
    if (m_bRunning) {
        // The flag goes first: the woken loop must find it set, or it would go back to poll.
        m_bStop = true;
        wake();
        if (m_thread.joinable())
            m_thread.join();
        m_bRunning = false;
    }
    if (m_nListenFd >= 0)
        ::close(m_nListenFd);
    m_nListenFd = -1;
    for (int &fd : m_wakeFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (int fd : m_pendingViewers)
            ::close(fd);
        m_pendingViewers.clear();
        setWord(m_properties, server::ListeningPort, 0);
    }
    // The screen still points into m_frame, so it goes before the frame is freed. TRUE also
    // disconnects the viewers.
    rfbShutdownServer(m_pScreen, TRUE);
    rfbScreenCleanup(m_pScreen);
    m_pScreen = nullptr;
    m_frame.clear();
    m_frame.shrink_to_fit();
    m_pDesktop.reset();
    m_nAuthClients = 0;
    m_nUnauthClients = 0;
    return 0;
}

void CVncServer::applyPendingChanges()
{
    std::vector<int> viewers;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        viewers.swap(m_pendingViewers);
        if (m_bPasswordsChanged) {
            const std::string first = text(m_properties, server::Password, server::PasswordField);
            const std::string second
                = text(m_properties, server::SecondPassword, server::PasswordField);
            std::snprintf(m_password, sizeof m_password, "%s", first.c_str());
            std::snprintf(m_secondPassword, sizeof m_secondPassword, "%s", second.c_str());
            m_passwordList[0] = m_password;
            // A null entry ends the list, so an empty second password is not entered as a valid
            // one.
            m_passwordList[1] = second.empty() ? nullptr : m_secondPassword;
            m_passwordList[2] = nullptr;
            m_bPasswordsChanged = false;
        }
    }
    for (int fd : viewers) {
        // Through the repeater the viewer speaks first after the greeting: the server's
        // protocol version goes out now.
        rfbClientPtr client = rfbNewClient(m_pScreen, fd);
        if (client)
            client->reverseConnection = FALSE;
    }
}

void CVncServer::acceptViewer()
{
    for (;;) {
        const int fd = accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        setNoDelay(fd);
        rfbNewClient(m_pScreen, fd);
    }
}

// Brings m_frame up to the grabbed picture tile by tile and tells the library about changed
// rectangles. Neighbouring changed tiles of one row are joined: with the tiles at 32 and 64
// changed and the one at 96 not, runStart stays 32 until left is 96, and 32 to 96 is marked. Width
// and height must still be those create() sized m_frame for.
void CVncServer::refresh()
{
    if (!m_pDesktop->grab())
        return;
    const int width = m_pDesktop->width();
    const int height = m_pDesktop->height();
    const uint8_t *source = m_pDesktop->pixels();
    const int sourceLine = m_pDesktop->bytesPerLine();
    const int frameLine = width * 4;
    for (int top = 0; top < height; top += Tile) {
        const int bottom = std::min(height, top + Tile);
        int runStart = -1;
        for (int left = 0; left <= width; left += Tile) {
            bool changed = false;
            if (left < width) {
                const size_t bytes = size_t(std::min(width, left + Tile) - left) * 4;
                for (int y = top; y < bottom && !changed; ++y) {
                    // Line by line, because the source's lines may be longer than the frame's; the
                    // first difference ends the search.
                    changed = std::memcmp(source + y * sourceLine + left * 4,
                                  m_frame.data() + y * frameLine + left * 4, bytes)
                        != 0;
                }
                if (changed) {
                    for (int y = top; y < bottom; ++y)
                        std::memcpy(m_frame.data() + y * frameLine + left * 4,
                            source + y * sourceLine + left * 4, bytes);
                }
            }
            if (changed && runStart < 0)
                runStart = left;
            if (!changed && runStart >= 0) {
                rfbMarkRectAsModified(m_pScreen, runStart, top, std::min(width, left), bottom);
                runStart = -1;
            }
        }
    }
}

void CVncServer::countClients()
{
    int authenticated = 0;
    int other = 0;
    rfbClientIteratorPtr clients = rfbGetClientIterator(m_pScreen);
    while (rfbClientPtr client = rfbClientIteratorNext(clients)) {
        if (client->sock == RFB_INVALID_SOCKET)
            continue;
        // RFB_NORMAL comes after the handshake, authentication and initialisation, so a viewer
        // that has only given its password still counts as other.
        if (client->state == rfbClientRec::RFB_NORMAL)
            ++authenticated;
        else
            ++other;
    }
    rfbReleaseClientIterator(clients);
    m_nAuthClients = authenticated;
    m_nUnauthClients = other;
}

void CVncServer::handlePointer(int buttonMask, int x, int y)
{
    ++m_nInputReceived;
    if (!m_bInputAllowed)
        return;
    m_pDesktop->pointer(x, y, buttonMask);
    ++m_nInputApplied;
}

void CVncServer::handleKey(bool down, uint32_t keysym)
{
    ++m_nInputReceived;
    if (!m_bInputAllowed)
        return;
    // Unlike a pointer event, a key counts as applied only when the desktop reports that it took
    // it.
    if (m_pDesktop->key(down, keysym))
        ++m_nInputApplied;
}

// Each pass refreshes the frame if needed, lets the library exchange data with the viewers, then
// sleeps in poll until the pipe, the listener, the display, a viewer or the timeout wakes it.
void CVncServer::serve()
{
    using Clock = std::chrono::steady_clock;
    bool hints = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        hints = word(m_poll, poll::UseChangeHints) != 0;
    }
    hints = hints && m_pDesktop->watchChanges();
    bool changed = true;
    Clock::time_point lastGrab = Clock::now();
    std::vector<pollfd> fds;
    while (!m_bStop) {
        int cycle;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            cycle = int(word(m_poll, poll::CycleMs));
        }
        if (cycle <= 0)
            cycle = DefaultCycleMs;
        // Hints already read into Xlib's queue do not wake the poll below.
        if (hints && m_pDesktop->takeChangeHint())
            changed = true;
        // Without hints the desktop is compared once per cycle.
        if (!hints
            && std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastGrab)
                    .count()
                >= cycle)
            changed = true;
        if (changed) {
            refresh();
            // Without hints the wait below counts from here: with a cycle of 80 ms and 30 ms gone
            // since the grab, poll waits 50 ms, and 0 once the cycle is over.
            lastGrab = Clock::now();
            changed = false;
        }
        rfbProcessEvents(m_pScreen, 0);
        countClients();

        // The first three places are fixed, as the checks after poll use them by index. The
        // viewers' sockets follow only to end the wait; rfbProcessEvents reads them in the next
        // pass.
        fds.clear();
        fds.push_back({ m_wakeFds[0], POLLIN, 0 });
        fds.push_back({ m_nListenFd, POLLIN, 0 });
        fds.push_back({ m_pDesktop->connectionFd(), POLLIN, 0 });
        rfbClientIteratorPtr clients = rfbGetClientIterator(m_pScreen);
        while (rfbClientPtr client = rfbClientIteratorNext(clients)) {
            if (client->sock != RFB_INVALID_SOCKET)
                fds.push_back({ client->sock, POLLIN, 0 });
        }
        rfbReleaseClientIterator(clients);
        // With hints the display wakes the poll; the bound only keeps the loop alive.
        const int wait = hints ? 1000
                               : std::max(0,
                                   cycle
                                       - int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           Clock::now() - lastGrab)
                                                 .count()));
        if (::poll(fds.data(), nfds_t(fds.size()), wait) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            // Drained before the changes are applied: a change that comes later leaves a new byte,
            // so the next poll returns at once.
            while (::read(m_wakeFds[0], drain, sizeof drain) > 0) { }
        }
        applyPendingChanges();
        if (fds[1].revents & POLLIN)
            acceptViewer();
        if (hints && (fds[2].revents & POLLIN) && m_pDesktop->takeChangeHint())
            changed = true;
    }
}
