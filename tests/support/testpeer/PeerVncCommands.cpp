// The sharing side of remote help, as the chat window drives it: the engine binding shares this
// peer's X display (which shows the test pattern), the help request carries the session's
// password, and the signals of the session's peer link the server to the repeater, switch its
// input and restart it. What reaches the display is read back through XRecord.
#include "KxTestPeer.h"
#include "KxVncTestPattern.h"

#include "models/hub/CIMModels.h"
#include "platform/vnc/VncEngineBlocks.h"
#include "platform/vnc/VncServerEngine.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messages/MessageTypes.h"
#include "session/messaging/CIMVNCHandler.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"
#include "tools/CTestVNCDlg.h"

#include <QCoreApplication>
#include <QLibrary>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/record.h>

// After every Qt header: Xlib's macros clash with them.
#include "KxVncTestPatternX11.h"

#include <future>
#include <thread>
#include <vector>

namespace kxpeer {

namespace {

CIMVNCHandler *vnc()
{
    return CIMBussHandlers::GetInstance()->GetVNCHandler();
}

QString ownAddress()
{
    return CIMModels::GetInstance()->getUserAccount()->getUserIP();
}

// What the server engine reports in its properties.
uint32_t engineWord(const QString &file, int offset)
{
    QLibrary engine(file);
    auto get
        = reinterpret_cast<WinVNCDll_GetPropertiesFn>(engine.resolve("WinVNCDll_GetProperties"));
    if (!get)
        return 0;
    std::vector<uint8_t> block(kxvnc::ServerPropertiesSize, 0);
    get(block.data());
    return kxvnc::word(block.data(), offset);
}

// The pattern as the root window's background, on a connection kept for the process.
QSize showPattern()
{
    static Display *display = XOpenDisplay(nullptr);
    return display ? kxtest::showVncTestPattern(display) : QSize();
}

// Every button press the display takes, from any client, as {"click": {x, y, button}}. The
// recording runs on a thread of its own, blocked in the server's stream of what it recorded.
class ClickRecorder
{
public:
    ~ClickRecorder()
    {
        if (!m_thread.joinable())
            return;
        XRecordDisableContext(m_control, m_context);
        XSync(m_control, False);
        m_thread.join();
    }

    bool start()
    {
        if (m_thread.joinable())
            return true;
        m_control = XOpenDisplay(nullptr);
        m_data = XOpenDisplay(nullptr);
        int major = 0, minor = 0;
        if (!m_control || !m_data || !XRecordQueryVersion(m_control, &major, &minor))
            return false;
        XRecordRange *range = XRecordAllocRange();
        range->device_events.first = ButtonPress;
        range->device_events.last = ButtonPress;
        XRecordClientSpec clients = XRecordAllClients;
        m_context = XRecordCreateContext(m_control, 0, &clients, 1, &range, 1);
        XFree(range);
        XSync(m_control, False);
        if (!m_context)
            return false;
        std::promise<void> started;
        std::future<void> running = started.get_future();
        m_thread = std::thread([this, &started] {
            m_started = &started;
            XRecordEnableContext(
                m_data, m_context, &ClickRecorder::intercept, reinterpret_cast<XPointer>(this));
        });
        // Presses from now on are recorded.
        running.wait();
        return true;
    }

private:
    static void intercept(XPointer self, XRecordInterceptData *data)
    {
        auto *recorder = reinterpret_cast<ClickRecorder *>(self);
        if (data->category == XRecordStartOfData && recorder->m_started) {
            recorder->m_started->set_value();
            recorder->m_started = nullptr;
        }
        if (data->category == XRecordFromServer && data->data) {
            const auto *event = reinterpret_cast<const xEvent *>(data->data);
            if ((event->u.u.type & 0x7f) == ButtonPress) {
                writeLine(QJsonObject { { QStringLiteral("click"),
                    QJsonObject { { QStringLiteral("x"), int(event->u.keyButtonPointer.rootX) },
                        { QStringLiteral("y"), int(event->u.keyButtonPointer.rootY) },
                        { QStringLiteral("button"), int(event->u.u.detail) } } } });
            }
        }
        XRecordFreeData(data);
    }

    Display *m_control = nullptr;
    Display *m_data = nullptr;
    XRecordContext m_context = 0;
    std::thread m_thread;
    std::promise<void> *m_started = nullptr;
};

// The chat window's part on the sharing side: the signals of a session's peer drive the server.
class SharingSide : public CIMEventHandler
{
public:
    SharingSide() { subscribeEvent(IMEVENT_NEW_MESSAGE_GOT); }

    void HandleEvent(CIMEvent *event) override
    {
        const CMessageItem *item = static_cast<CIMNewMessageGotEvent *>(event)->getMessageItem();
        if (!item || item->m_nType != MESSAGE_TYPE_VNC)
            return;
        CVNCStatus status;
        if (!vnc()->FindVNCByUserID(item->m_strFromJID, status))
            return;
        CTestVNCDlg *engine = CTestVNCDlg::GetInstance();
        switch (item->m_nSubType) {
        case RC_LINK_REPEATER:
            engine->listenForClient(status.m_strRepeaterIP, status.m_strConnectId);
            break;
        case RC_START_CONTROL:
            engine->allowRemoteInput();
            break;
        case RC_PAUSE_CONTROL:
            engine->forbidRemoteInput();
            break;
        case RC_RESTART_SERVER:
            engine->restartServer(ownAddress());
            break;
        default:
            return;
        }
        writeLine(QJsonObject { { QStringLiteral("vncSignal"), item->m_nSubType },
            { QStringLiteral("from"), item->m_strFromJID } });
    }
};

QString g_engineFile;

} // namespace

void addVncCommands(Registry &registry)
{
    // Made on first use and kept: it answers the signals for the life of the process.
    static SharingSide *sharing = nullptr;
    static ClickRecorder recorder;

    registry.addCommand("vnc.share", [](const QJsonObject &in) {
        if (!sharing) {
            sharing = new SharingSide;
            // The server stops before the application goes.
            qAddPostRoutine(&CTestVNCDlg::Release);
        }
        CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings();
        settings->setVNCServerPort(in.value(QStringLiteral("port")).toInt());
        settings->setVNCRepeaterPort(in.value(QStringLiteral("repeaterPort")).toInt());
        g_engineFile = str(in, "engine");
        CTestVNCDlg *engine = CTestVNCDlg::GetInstance();
        engine->setEngineFiles(g_engineFile, QString());
        engine->setMessagePresenter([](const QString &text) {
            writeLine(QJsonObject { { QStringLiteral("vncBox"), text } });
        });
        const QSize shown = showPattern();
        engine->startServer(ownAddress(), false);
        QString sessionId;
        if (engine->isServerRunning())
            vnc()->RequestRemoteHelp(str(in, "peer"), sessionId, engine->serverPassword());
        return QJsonObject { { QStringLiteral("running"), engine->isServerRunning() },
            { QStringLiteral("sessionId"), sessionId },
            { QStringLiteral("password"), engine->serverPassword() },
            { QStringLiteral("port"), int(engineWord(g_engineFile, kxvnc::server::ListeningPort)) },
            { QStringLiteral("width"), shown.width() },
            { QStringLiteral("height"), shown.height() } };
    });
    registry.addCommand("vnc.stop", [](const QJsonObject &) {
        CTestVNCDlg::GetInstance()->stopServer();
        return QJsonObject { { QStringLiteral("running"),
            CTestVNCDlg::GetInstance()->isServerRunning() } };
    });
    registry.addCommand("vnc.counts", [](const QJsonObject &) {
        return QJsonObject {
            { QStringLiteral("port"), int(engineWord(g_engineFile, kxvnc::server::ListeningPort)) },
            { QStringLiteral("received"),
                int(engineWord(g_engineFile, kxvnc::server::InputEventsReceived)) },
            { QStringLiteral("applied"),
                int(engineWord(g_engineFile, kxvnc::server::InputEventsApplied)) },
            { QStringLiteral("input"), int(engineWord(g_engineFile, kxvnc::server::RemoteInput)) }
        };
    });
    registry.addCommand("vnc.record", [](const QJsonObject &) {
        return QJsonObject { { QStringLiteral("recording"), recorder.start() } };
    });
}

} // namespace kxpeer
