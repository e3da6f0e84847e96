// The viewer engine's C entry points, all on the GUI thread. No exception leaves the library.
#include "../VncEngineBlocks.h"
#include "../VncSocket.h"
#include "../VncViewerEngine.h"
#include "CVncViewerConnection.h"
#include "CVncViewerWindow.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <cstring>
#include <exception>
#include <set>

Q_DECLARE_LOGGING_CATEGORY(lcKxVncViewer)

namespace {

using namespace kxvnc;

// State shared by the entry points. The options stay a raw byte block that is read when a
// connection is made, so a later change affects later connections only.
struct ViewerEngine
{
    ViewerEngine()
    {
        // The other options start as zero bytes; SetOptions overwrites these defaults along with
        // the rest.
        setByte(options, viewer::Shared, 1);
        setWord(options, viewer::RepeaterPort, DefaultRepeaterPort);
    }
    uint8_t options[ViewerOptionsSize] = {};
    VncViewerWindowSizedFn sized = nullptr;
    bool initialised = false;
    // The windows this engine made that still exist.
    std::set<QWidget *> windows;
};

ViewerEngine &engine()
{
    static ViewerEngine e;
    return e;
}

CVncViewerWindow *windowOf(void *window)
{
    auto *widget = static_cast<QWidget *>(window);
    // The lookup compares addresses without following them, so null or a window already deleted
    // gives null. The cast is reached for registered windows only.
    return engine().windows.count(widget) ? static_cast<CVncViewerWindow *>(widget) : nullptr;
}

} // namespace

extern "C" {

Q_DECL_EXPORT int VncViewerDll_Init(void *instance)
{
    // The viewer's windows need the program's widget application.
    if (!instance || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return -1;
    engine().initialised = true;
    return 0;
}

Q_DECL_EXPORT void VncViewerDll_GetOptions(void *block)
{
    // The caller's block must have room for ViewerOptionsSize bytes.
    if (block)
        std::memcpy(block, engine().options, ViewerOptionsSize);
}

Q_DECL_EXPORT void VncViewerDll_SetOptions(const void *block)
{
    if (block)
        std::memcpy(engine().options, block, ViewerOptionsSize);
}

Q_DECL_EXPORT void VncViewerDll_SetWindowSizedCallback(VncViewerWindowSizedFn callback)
{
    // Null turns the notification off, since the pointer is tested before each call.
    engine().sized = callback;
}

// Blocks in open() until the desktop's size is known. Returns null before a successful Init, for a
// null host, when opening fails or when a standard exception is caught.
Q_DECL_EXPORT void *VncViewerDll_NewConnection(const char *host, int port)
{
    ViewerEngine &e = engine();
    if (!e.initialised || !host)
        return nullptr;
    try {
        CVncViewerConnection::Settings settings;
        settings.host = host;
        settings.port = port;
        settings.password = text(e.options, viewer::Password, viewer::PasswordField);
        settings.shared = byte(e.options, viewer::Shared) != 0;
        settings.viaRepeater = byte(e.options, viewer::UseRepeater) != 0;
        settings.repeaterHost = text(e.options, viewer::RepeaterHost, viewer::RepeaterHostField);
        settings.repeaterPort = int(word(e.options, viewer::RepeaterPort));
        // Zero or less keeps the default of 20 seconds from Settings.
        const int timeout = int(word(e.options, viewer::ConnectTimeout));
        if (timeout > 0)
            settings.timeoutSeconds = timeout;
        auto connection = std::make_unique<CVncViewerConnection>(settings);
        QSize size;
        if (!connection->open(&size))
            return nullptr;
        // The window takes over the connection; until here, an early return destroys it through
        // the unique_ptr.
        auto *window = new CVncViewerWindow(std::move(connection));
        window->setWindowTitle(QString::fromUtf8(host));
        window->resize(size);
        e.windows.insert(window);
        // The entry goes however the window is deleted. By then the pointer serves only as a key
        // and must not be dereferenced.
        QObject::connect(window, &QObject::destroyed, [window] { engine().windows.erase(window); });
        QObject::connect(
            window, &CVncViewerWindow::desktopResized, window, [window](const QSize &s) {
                // The window is resized first, so the callback finds the new size. The callback is
                // read from the engine each time, so one set later is used too.
                window->resize(s);
                if (engine().sized)
                    engine().sized(window);
            });
        // The first size is announced here, because desktopResized reports later changes.
        if (e.sized)
            e.sized(window);
        return window;
    } catch (const std::exception &error) {
        qCWarning(lcKxVncViewer) << "no connection:" << error.what();
        return nullptr;
    }
}

Q_DECL_EXPORT int VncViewerDll_CloseConnection(void *window)
{
    CVncViewerWindow *viewer = windowOf(window);
    if (!viewer)
        return 1;
    // Deleting ends the connection and, through destroyed, unregisters the window, so a second
    // close with the same handle returns 1.
    delete viewer;
    return 0;
}

Q_DECL_EXPORT void *VncViewerDll_ToolbarHandle(void *)
{
    return nullptr;
}

Q_DECL_EXPORT void *VncViewerDll_ToolbarWindow(void *)
{
    return nullptr;
}

Q_DECL_EXPORT uint64_t KxVncViewer_FrameSerial(void *window)
{
    CVncViewerWindow *viewer = windowOf(window);
    return viewer ? viewer->connection()->frameSerial() : 0;
}

Q_DECL_EXPORT bool KxVncViewer_FramePixel(void *window, int x, int y, uint32_t *rgb)
{
    CVncViewerWindow *viewer = windowOf(window);
    if (!viewer || !rgb)
        return false;
    bool inside = false;
    // The pixel is read under the picture's lock and loses its alpha: 0xff336699 becomes 0x336699.
    // Outside the picture, rgb is left unwritten.
    viewer->connection()->withFrame([&](const QImage &frame) {
        inside = frame.rect().contains(x, y);
        if (inside)
            *rgb = frame.pixel(x, y) & 0xffffffu;
    });
    return inside;
}
}
