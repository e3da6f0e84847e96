// Remote help: the time from a full-screen change of a 1280 x 1024 X display to its arrival in
// the viewer's framebuffer on loopback, through our two engines (entry points, blocks, tile
// comparison, the viewer's picture), beside a bare libvncserver server fed by the same grabs
// (the same MIT-SHM grabber woken by the same DAMAGE hint, the whole screen marked) and a bare
// libvncclient client with the same encodings. The program runs itself on an X server of its
// own of that size.
#include "KxBenchDisplay.h"
#include "KxBenchRatios.h"
#include "platform/vnc/VncEngineBlocks.h"
#include "platform/vnc/VncServerEngine.h"
#include "platform/vnc/VncViewerEngine.h"
#include "server/CX11Desktop.h"

#include <QApplication>
#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <rfb/rfb.h>
#include <rfb/rfbclient.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Its seven characters and the terminating zero exactly fill the m_password array of BarePair,
// which repeats the text because the library's password list takes writable strings. Change both
// together, as the bare client answers with this one while the bare server checks that one.
const char kPassword[] = "Bench12";
const char kEncodings[] = "tight zrle hextile zlib copyrect raw";

// Two full-screen pictures that differ in every pixel, put on the root window in turn.
class Screen
{
public:
    // Must succeed before size() or change() is used. Both pictures are painted once here, so that
    // change() only has to upload pixels.
    bool open()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return false;
        const int screen = DefaultScreen(m_display);
        m_size = QSize(DisplayWidth(m_display, screen), DisplayHeight(m_display, screen));
        m_root = RootWindow(m_display, screen);
        m_gc = XCreateGC(m_display, m_root, 0, nullptr);
        XGCValues values;
        // Drawing on the root window is normally clipped by its child windows. With
        // IncludeInferiors the picture also covers any window lying on the root, so every pixel of
        // the screen changes.
        values.subwindow_mode = IncludeInferiors;
        XChangeGC(m_display, m_gc, GCSubwindowMode, &values);
        for (int i = 0; i < 2; ++i) {
            QImage picture(m_size, QImage::Format_RGB32);
            for (int y = 0; y < m_size.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
                for (int x = 0; x < m_size.width(); ++x) {
                    // Red grows to the right, green grows downwards and blue flips between two
                    // values in squares of 16 pixels. At (0, 0) this gives 0x000020, and at (16,
                    // 0) on a 1280 pixel wide screen red is 16 * 255 / 1280 = 3 and blue is 0xe0.
                    const QRgb c = qRgb(x * 255 / m_size.width(), y * 255 / m_size.height(),
                        ((x / 16 + y / 16) % 2) ? 0xe0 : 0x20);
                    // The second picture is the complement of the first, which is what makes every
                    // pixel differ: 0x000020 becomes 0xffffdf. The complement also clears the
                    // alpha byte, so it is set again.
                    line[x] = i ? (~c | 0xff000000u) : c;
                }
            }
            m_pictures[i] = picture;
        }
        return true;
    }
    ~Screen()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    QSize size() const { return m_size; }

    // Puts the next picture on the screen and waits until the server has drawn it.
    const QImage &change()
    {
        // Starts at 1, so the first call shows picture 0 and later calls alternate. The index
        // lives on in the one shared Screen, so a new benchmark run also begins with a picture
        // other than the one on display.
        m_next ^= 1;
        QImage &picture = m_pictures[m_next];
        XImage *image = XCreateImage(m_display, DefaultVisual(m_display, DefaultScreen(m_display)),
            unsigned(DefaultDepth(m_display, DefaultScreen(m_display))), ZPixmap, 0,
            reinterpret_cast<char *>(picture.bits()), unsigned(m_size.width()),
            unsigned(m_size.height()), 32, int(picture.bytesPerLine()));
        XPutImage(m_display, m_root, m_gc, image, 0, 0, 0, 0, unsigned(m_size.width()),
            unsigned(m_size.height()));
        // The pixels belong to the QImage, but XDestroyImage frees whatever data still points to.
        // Clearing the pointer first leaves the picture intact for its next turn.
        image->data = nullptr;
        XDestroyImage(image);
        // XPutImage only queues a request. The round trip returns after the X server has processed
        // it, so the clock that measure() starts next does not include the upload.
        XSync(m_display, False);
        return picture;
    }

private:
    Display *m_display = nullptr;
    Window m_root = 0;
    GC m_gc = nullptr;
    QSize m_size;
    QImage m_pictures[2];
    int m_next = 1;
};

Screen &screen()
{
    // Created on first use and shared by main(), which opens it, and by the benchmarks, which
    // change it.
    static Screen s;
    return s;
}

// Whether a picture's corners and centre have arrived, read through the given reader.
bool arrived(const QImage &picture, const std::function<uint32_t(int, int)> &pixel)
{
    const int w = picture.width() - 1;
    const int h = picture.height() - 1;
    // The last column and row are width - 1 and height - 1, so 1280 x 1024 is probed at x 0, 639
    // and 1279 and at y 0, 511 and 1023. Five points keep the polling cheap, while the corners
    // show that the outer edges of the update are in.
    const QPoint points[] = { { 0, 0 }, { w, 0 }, { 0, h }, { w, h }, { w / 2, h / 2 } };
    for (const QPoint &p : points) {
        // The picture's alpha byte is masked off, so the reader must return a pixel as 0x00RRGGBB.
        // A reader that leaves any top bit set never matches.
        if (pixel(p.x(), p.y()) != (picture.pixel(p) & 0xffffffu))
            return false;
    }
    return true;
}

// Changes the screen each iteration and times until the viewer shows it; counts the
// framebuffer updates the viewer took per change.
void measure(benchmark::State &state, const std::function<uint32_t(int, int)> &pixel,
    const std::function<uint64_t()> &updates)
{
    // The counter runs on for the whole connection, so only the difference belongs to this run.
    // With 5 before, 25 after and 10 iterations the result is 2 updates per change.
    const uint64_t before = updates();
    for (auto _ : state) {
        const QImage &picture = screen().change();
        const Clock::time_point start = Clock::now();
        // Bounds the wait at ten seconds, so a lost update ends the benchmark with an error
        // instead of hanging it.
        const Clock::time_point bound = start + std::chrono::seconds(10);
        bool ok = false;
        while (Clock::now() < bound) {
            if (arrived(picture, pixel)) {
                ok = true;
                break;
            }
            // This loop occupies the application's thread, so Qt events posted to it are delivered
            // only by this call. Yielding afterwards gives other threads a chance at the
            // processor.
            QCoreApplication::processEvents();
            std::this_thread::yield();
        }
        // Both benchmarks use manual time, so this value is what gets reported, and the drawing
        // done by change() stays outside it.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!ok) {
            state.SkipWithError("the change did not arrive");
            return;
        }
    }
    state.counters["updates_per_change"]
        = benchmark::Counter(double(updates() - before) / double(state.iterations()));
}

void BM_OurEngines(benchmark::State &state)
{
    void *instance = QCoreApplication::instance();
    if (WinVNCDll_Init(instance) != 0 || WinVNCDll_CreateServer() != 0) {
        state.SkipWithError("the server engine does not start");
        return;
    }
    // The engine's current block is read first and only a few fields are overwritten, so the other
    // settings go back as the engine reported them.
    std::vector<uint8_t> properties(kxvnc::ServerPropertiesSize, 0);
    WinVNCDll_GetProperties(properties.data());
    // Port 0 names no fixed port. The one really in use is read back from the ListeningPort word,
    // and that is done only after WinVNCDll_RunServer() has succeeded.
    kxvnc::setWord(properties.data(), kxvnc::server::Port, 0);
    kxvnc::setText(
        properties.data(), kxvnc::server::Password, kxvnc::server::PasswordField, kPassword);
    kxvnc::setText(
        properties.data(), kxvnc::server::SecondPassword, kxvnc::server::PasswordField, kPassword);
    WinVNCDll_SetProperties(properties.data());
    if (WinVNCDll_RunServer() != 0) {
        state.SkipWithError("the server engine does not run");
        WinVNCDll_DestroyServer();
        return;
    }
    WinVNCDll_GetProperties(properties.data());
    const int port = int(kxvnc::word(properties.data(), kxvnc::server::ListeningPort));

    std::vector<uint8_t> options(kxvnc::ViewerOptionsSize, 0);
    VncViewerDll_Init(instance);
    VncViewerDll_GetOptions(options.data());
    kxvnc::setText(
        options.data(), kxvnc::viewer::Password, kxvnc::viewer::PasswordField, kPassword);
    kxvnc::setByte(options.data(), kxvnc::viewer::UseRepeater, 0);
    VncViewerDll_SetOptions(options.data());
    void *window = VncViewerDll_NewConnection("127.0.0.1", port);
    if (!window) {
        state.SkipWithError("the viewer engine does not connect");
    } else {
        measure(
            state,
            [window](int x, int y) {
                // Starts with the top byte set. If the call leaves the value untouched, it cannot
                // equal the masked pixel arrived() compares it with, not even for black.
                uint32_t rgb = 0xff000000u;
                KxVncViewer_FramePixel(window, x, y, &rgb);
                return rgb;
            },
            [window] { return KxVncViewer_FrameSerial(window); });
        // The viewer goes first, while the server it is connected to still exists; the server is
        // destroyed on the path without a viewer too.
        VncViewerDll_CloseConnection(window);
    }
    WinVNCDll_DestroyServer();
}
BENCHMARK(BM_OurEngines)->UseManualTime()->Unit(benchmark::kMillisecond);

// The bare pair: libvncserver over the grabber, libvncclient on a thread, one socket pair on
// loopback between them.
class BarePair
{
public:
    // Builds the server side, makes the socket pair, starts the server thread and only then
    // connects the client. After a false return the object may be half built, and the destructor
    // copes with each of those stages.
    bool start()
    {
        std::string error;
        if (!m_desktop.open(&error) || !m_desktop.watchChanges())
            return false;
        const int w = m_desktop.width();
        const int h = m_desktop.height();
        m_screen = rfbGetScreen(nullptr, nullptr, w, h, 8, 3, 4);
        // The server encodes from this copy and not from the grabber's own buffer. It is allocated
        // here once, so the pointer given to the library stays valid; resizing the vector later
        // would break it.
        m_frame.assign(size_t(w) * size_t(h) * 4, 0);
        m_screen->frameBuffer = reinterpret_cast<char *>(m_frame.data());
        m_screen->serverFormat.redShift = uint8_t(m_desktop.redShift());
        m_screen->serverFormat.greenShift = uint8_t(m_desktop.greenShift());
        m_screen->serverFormat.blueShift = uint8_t(m_desktop.blueShift());
        // With both ports at 0 the library opens no listening socket of its own. The single client
        // is handed over through rfbNewClient() below.
        m_screen->port = 0;
        m_screen->ipv6port = 0;
        // Without this the library would hold updates back for a while to merge them, and that
        // delay would be counted in the measured time.
        m_screen->deferUpdateTime = 0;
        m_screen->authPasswdData = m_passwords;
        m_screen->passwordCheck = rfbCheckPasswordByList;
        rfbSetCursor(m_screen, nullptr);
        rfbInitServer(m_screen);

        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address carries port 0, so the system picks a free one and getsockname() then fills
        // in which. The connect below can finish before accept() is called because the kernel
        // completes it into the listen queue, so one thread can do both ends.
        bind(listener, reinterpret_cast<sockaddr *>(&address), length);
        listen(listener, 1);
        getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        const int viewerSocket = socket(AF_INET, SOCK_STREAM, 0);
        ::connect(viewerSocket, reinterpret_cast<sockaddr *>(&address), length);
        const int serverSocket = accept(listener, nullptr, nullptr);
        ::close(listener);
        const int on = 1;
        // Both ends send small packets at once instead of waiting to fill them, which would add
        // latency to the result.
        setsockopt(viewerSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        setsockopt(serverSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        rfbNewClient(m_screen, serverSocket);
        // Must run before rfbInitClient(), which blocks on the handshake until the server side
        // answers from this thread.
        m_server = std::thread([this] { serve(); });

        m_client = rfbGetClient(8, 3, 4);
        rfbClientSetClientData(m_client, &m_tag, this);
        // Asks for pixels laid out as 0x00RRGGBB, the same order as QRgb, so pixel() can be
        // compared with the picture directly.
        m_client->format.redShift = 16;
        m_client->format.greenShift = 8;
        m_client->format.blueShift = 0;
        m_client->appData.encodingsString = kEncodings;
        m_client->appData.enableJPEG = FALSE;
        // The library frees the returned string, so it has to come from the heap.
        m_client->GetPassword = [](rfbClient *) { return strdup(kPassword); };
        m_client->FinishedFrameBufferUpdate = [](rfbClient *c) {
            static_cast<BarePair *>(rfbClientGetClientData(c, &m_tag))->m_nUpdates++;
        };
        std::free(m_client->serverHost);
        m_client->serverHost = strdup("127.0.0.1");
        m_client->sock = viewerSocket;
        // Tells the library that the connection already exists, so it uses the socket set above
        // and does not connect to the host itself.
        m_client->listenSpecified = TRUE;
        if (!rfbInitClient(m_client, nullptr, nullptr)) {
            // On failure rfbInitClient() has already freed the client. Clearing the pointer keeps
            // the destructor from freeing it again.
            m_client = nullptr;
            return false;
        }
        m_viewer = std::thread([this] { view(); });
        return true;
    }
    ~BarePair()
    {
        // Both threads look at this flag at least about every 50 ms. The viewer thread is joined
        // before its client is freed and the server thread before its screen is, since each uses
        // that object until it ends.
        m_bStop = true;
        if (m_viewer.joinable())
            m_viewer.join();
        if (m_client)
            rfbClientCleanup(m_client);
        if (m_server.joinable())
            m_server.join();
        if (m_screen) {
            rfbShutdownServer(m_screen, TRUE);
            rfbScreenCleanup(m_screen);
        }
    }
    uint64_t updates() const { return uint64_t(m_nUpdates.load()); }
    uint32_t pixel(int x, int y) const
    {
        const auto *frame = reinterpret_cast<const uint32_t *>(m_client->frameBuffer);
        // The fourth byte of a pixel carries no colour and is masked off to suit arrived().
        return frame[y * m_client->width + x] & 0xffffffu;
    }

private:
    void serve()
    {
        const int w = m_desktop.width();
        while (!m_bStop) {
            // The hint is asked first, so a full grab is made only when something was reported as
            // changed.
            if (m_desktop.takeChangeHint() && m_desktop.grab()) {
                // Copied row by row because a grabbed row may be longer than width * 4 bytes,
                // while m_frame has no padding.
                for (int y = 0; y < m_desktop.height(); ++y)
                    std::memcpy(m_frame.data() + size_t(y) * size_t(w) * 4,
                        m_desktop.pixels() + y * m_desktop.bytesPerLine(), size_t(w) * 4);
                rfbMarkRectAsModified(m_screen, 0, 0, w, m_desktop.height());
            }
            rfbProcessEvents(m_screen, 0);
            // Sleeps until the X connection or the client has something to read, at most 50 ms.
            // The descriptor of -1 stays when there is no client, and poll() ignores negative
            // ones.
            pollfd fds[2] = { { m_desktop.connectionFd(), POLLIN, 0 }, { -1, POLLIN, 0 } };
            rfbClientIteratorPtr clients = rfbGetClientIterator(m_screen);
            if (rfbClientPtr client = rfbClientIteratorNext(clients))
                fds[1].fd = client->sock;
            rfbReleaseClientIterator(clients);
            ::poll(fds, 2, 50);
        }
    }
    void view()
    {
        while (!m_bStop) {
            if (WaitForMessage(m_client, 50000) > 0) {
                bool ok = HandleRFBServerMessage(m_client);
                // Messages already read into the client's buffer no longer make the socket
                // readable. Without draining them here they would wait for the next traffic or
                // timeout.
                while (ok && m_client->buffered > 0)
                    ok = HandleRFBServerMessage(m_client);
                if (!ok)
                    return;
            }
        }
    }

    // Only its address matters: it is the key under which the client stores the pointer back to
    // its BarePair.
    static int m_tag;
    CX11Desktop m_desktop;
    rfbScreenInfoPtr m_screen = nullptr;
    std::vector<uint8_t> m_frame;
    char m_password[8] = "Bench12";
    char *m_passwords[2] = { m_password, nullptr };
    rfbClient *m_client = nullptr;
    std::thread m_server;
    std::thread m_viewer;
    std::atomic<bool> m_bStop { false };
    std::atomic<int> m_nUpdates { 0 };
};
int BarePair::m_tag = 0;

void BM_BarePair(benchmark::State &state)
{
    auto pair = std::make_unique<BarePair>();
    if (!pair->start()) {
        state.SkipWithError("the bare pair does not start");
        return;
    }
    BarePair *p = pair.get();
    measure(
        state, [p](int x, int y) { return p->pixel(x, y); }, [p] { return p->updates(); });
}
BENCHMARK(BM_BarePair)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A display of its own, of the size the goal names.
    kxbench::onDisplayOfItsOwn(argc, argv, KX_RUN_XVFB, "KX_BENCH_VNC_DISPLAY", "1280x1024");
    // Comes after the display has been arranged, because QApplication connects to the display
    // while it is constructed.
    QApplication app(argc, argv);
    if (!screen().open()) {
        std::fprintf(stderr, "bench_vnc: no X display\n");
        return 1;
    }
    rfbLogEnable(0);
    rfbEnableClientLogging = FALSE;
    return kxbench::runBenchmarks(argc, argv,
        { { "full-screen change, our engines / bare libvncserver and libvncclient", "BM_OurEngines",
            "BM_BarePair", "", 1.5 } });
}
