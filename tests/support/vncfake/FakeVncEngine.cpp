/*
 * Gives one library two faces: C entry points named like the engine's, and fakevnc functions
 * through which a test reads and steers the same process-wide State. Each entry point goes through
 * record(), which logs the call and looks up the int to answer with. The property, poll and option
 * blocks round-trip: a Set replaces the stored bytes and the next Get hands them back. Viewer
 * windows are created by a connection and deleted when it closes or on reset(). State carries over
 * from one test to the next until reset() runs.
 */
#include "FakeVncEngine.h"

#include "platform/vnc/VncEngineBlocks.h"
#include "platform/vnc/VncServerEngine.h"
#include "platform/vnc/VncViewerEngine.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <cstring>

#include <stdexcept>

namespace {

struct State
{
    State() { clear(); }
    // Serves both the constructor and reset(), so a new field needs its start value here to be
    // restored between tests.
    void clear()
    {
        calls.clear();
        results.clear();
        answers.clear();
        size = QSize(640, 480);
        closeThrows = false;
        server = fakevnc::startBlock(kxvnc::ServerPropertiesSize);
        poll = fakevnc::startBlock(kxvnc::PollPropertiesSize);
        options = fakevnc::startBlock(kxvnc::ViewerOptionsSize);
        // A callback does not outlive a reset: until it is set again, new windows are made without
        // notice.
        sized = nullptr;
        // A window that was already closed has left a null QPointer, and deleting null does
        // nothing, so no widget is deleted twice.
        for (const QPointer<QWidget> &w : qAsConst(made))
            delete w.data();
        made.clear();
    }
    QList<fakevnc::Call> calls;
    QMap<QString, int> results;
    QList<bool> answers;
    QSize size;
    bool closeThrows;
    QByteArray server;
    QByteArray poll;
    QByteArray options;
    VncViewerWindowSizedFn sized;
    QList<QPointer<QWidget>> made;
};

State &state()
{
    static State s;
    return s;
}

// The call is logged before its answer is looked up by exact name. The entry points returning void
// or a pointer ignore the result, so setResult() does not affect them.
int record(const char *name, const QStringList &args = {}, const QByteArray &block = {})
{
    state().calls.append({ QString::fromLatin1(name), args, block });
    return state().results.value(QString::fromLatin1(name), 0);
}

// Hexadecimal without a prefix, so null reads "0"; a test comparing a logged pointer has to format
// its own the same way.
QString pointerText(const void *p)
{
    return QString::number(quintptr(p), 16);
}

} // namespace

namespace fakevnc {

void reset()
{
    state().clear();
}

QList<Call> calls()
{
    return state().calls;
}

QStringList callNames()
{
    QStringList names;
    for (const Call &c : qAsConst(state().calls))
        names << c.name;
    return names;
}

int count(const QString &name)
{
    int n = 0;
    for (const Call &c : qAsConst(state().calls))
        n += c.name == name ? 1 : 0;
    return n;
}

// Matches by prefix where count() wants the whole name: "WinVNCDll_Get" finds both the server and
// the poll property reads.
QList<Call> callsOf(const QString &name)
{
    QList<Call> found;
    for (const Call &c : qAsConst(state().calls))
        if (c.name.startsWith(name))
            found << c;
    return found;
}

void setResult(const QString &name, int result)
{
    state().results[name] = result;
}

void setConnectAnswers(const QList<bool> &answers)
{
    state().answers = answers;
}

void setDesktopSize(const QSize &size)
{
    state().size = size;
}

void setCloseThrows(bool throws)
{
    state().closeThrows = throws;
}

QByteArray serverProperties()
{
    return state().server;
}

QByteArray pollProperties()
{
    return state().poll;
}

QByteArray viewerOptions()
{
    return state().options;
}

// Runs inside State's constructor, so it must not call state(). The pattern repeats after 64
// bytes: byte 63 is 0xBF, byte 64 is 0x80 again.
QByteArray startBlock(int size)
{
    QByteArray block(size, 0);
    for (int i = 0; i < size; ++i)
        block[i] = char(0x80 + i % 64);
    return block;
}

QList<QWidget *> windows()
{
    QList<QWidget *> alive;
    for (const QPointer<QWidget> &w : qAsConst(state().made))
        if (w)
            alive << w.data();
    return alive;
}

} // namespace fakevnc

extern "C" {

Q_DECL_EXPORT int WinVNCDll_Init(void *instance)
{
    return record("WinVNCDll_Init", { pointerText(instance) });
}

Q_DECL_EXPORT int WinVNCDll_CreateServer()
{
    return record("WinVNCDll_CreateServer");
}

Q_DECL_EXPORT void WinVNCDll_GetProperties(void *block)
{
    std::memcpy(block, state().server.constData(), size_t(state().server.size()));
    record("WinVNCDll_GetProperties", {}, state().server);
}

Q_DECL_EXPORT void WinVNCDll_SetProperties(const void *block)
{
    // Copies the full fixed size, zero bytes included, so the caller's block may go afterwards and
    // the stored size stays what the Get copies out.
    state().server = QByteArray(static_cast<const char *>(block), kxvnc::ServerPropertiesSize);
    record("WinVNCDll_SetProperties", {}, state().server);
}

Q_DECL_EXPORT void WinVNCDll_GetPollProperties(void *block)
{
    std::memcpy(block, state().poll.constData(), size_t(state().poll.size()));
    record("WinVNCDll_GetPollProperties", {}, state().poll);
}

Q_DECL_EXPORT void WinVNCDll_SetPollProperties(const void *block)
{
    state().poll = QByteArray(static_cast<const char *>(block), kxvnc::PollPropertiesSize);
    record("WinVNCDll_SetPollProperties", {}, state().poll);
}

Q_DECL_EXPORT int WinVNCDll_RunServer()
{
    return record("WinVNCDll_RunServer");
}

Q_DECL_EXPORT int WinVNCDll_ListenForClient(const char *host, const char *id)
{
    return record("WinVNCDll_ListenForClient", { QString::fromUtf8(host), QString::fromUtf8(id) });
}

#ifndef KX_FAKE_VNC_INCOMPLETE
// Left out when KX_FAKE_VNC_INCOMPLETE is defined, so looking up this name in such a build fails.
Q_DECL_EXPORT int WinVNCDll_DestroyServer()
{
    return record("WinVNCDll_DestroyServer");
}
#endif

Q_DECL_EXPORT int WinVNCDll_AuthClientCount()
{
    return record("WinVNCDll_AuthClientCount");
}

Q_DECL_EXPORT int WinVNCDll_UnAuthClientCount()
{
    return record("WinVNCDll_UnAuthClientCount");
}

Q_DECL_EXPORT int VncViewerDll_Init(void *instance)
{
    return record("VncViewerDll_Init", { pointerText(instance) });
}

Q_DECL_EXPORT void VncViewerDll_GetOptions(void *block)
{
    std::memcpy(block, state().options.constData(), size_t(state().options.size()));
    record("VncViewerDll_GetOptions", {}, state().options);
}

Q_DECL_EXPORT void VncViewerDll_SetOptions(const void *block)
{
    state().options = QByteArray(static_cast<const char *>(block), kxvnc::ViewerOptionsSize);
    record("VncViewerDll_SetOptions", {}, state().options);
}

Q_DECL_EXPORT void *VncViewerDll_NewConnection(const char *host, int port)
{
    // Logged with the options in force at this moment, and before the answer is chosen, so refused
    // connections are counted too.
    record("VncViewerDll_NewConnection", { QString::fromUtf8(host), QString::number(port) },
        state().options);
    State &s = state();
    // Each connection uses up one answer: with {false, true} the first gets null, the second a
    // window, and so does every later one.
    const bool make = s.answers.isEmpty() ? true : s.answers.takeFirst();
    if (!make)
        return nullptr;
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("fakeViewerWindow"));
    window->setAutoFillBackground(true);
    window->resize(s.size);
    // Listed before the callback runs, so windows() called from inside it already includes this
    // window.
    s.made.append(window);
    // As the real engine: the window is sized before the connection returns.
    if (s.sized)
        s.sized(window);
    return window;
}

Q_DECL_EXPORT int VncViewerDll_CloseConnection(void *window)
{
    // The call is logged and the pointer turned to text before anything is thrown or deleted, so a
    // failing close still shows in the records.
    const int result = record("VncViewerDll_CloseConnection", { pointerText(window) });
    if (state().closeThrows)
        throw std::runtime_error("the fake engine fails");
    // Only an answer of 0 destroys the widget; after another answer or a throw it stays in
    // windows() until something else deletes it.
    if (result == 0)
        delete static_cast<QWidget *>(window);
    return result;
}

Q_DECL_EXPORT void VncViewerDll_SetWindowSizedCallback(VncViewerWindowSizedFn callback)
{
    state().sized = callback;
    record(
        "VncViewerDll_SetWindowSizedCallback", { pointerText(reinterpret_cast<void *>(callback)) });
}

Q_DECL_EXPORT void *VncViewerDll_ToolbarHandle(void *window)
{
    record("VncViewerDll_ToolbarHandle", { pointerText(window) });
    return nullptr;
}

#ifndef KX_FAKE_VNC_INCOMPLETE
Q_DECL_EXPORT void *VncViewerDll_ToolbarWindow(void *window)
{
    record("VncViewerDll_ToolbarWindow", { pointerText(window) });
    return nullptr;
}
#endif
}
