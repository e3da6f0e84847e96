/*
 * Drives two dynamically loaded VNC engines, one sharing this desktop and one showing a peer's.
 * Each start follows the same path: load the library, resolve its entries into a table, initialise
 * it, then read the engine's settings block, change some fields, write it back and only then run
 * or connect. The bound and initialised checks guard that path, so a failed load or init ends it
 * early. The server password lives from start to stop and is carried over a restart. The viewer
 * window belongs to Qt's widget tree, so it is watched through a QPointer that turns null when the
 * window is deleted.
 */
#include "tools/CTestVNCDlg.h"

#include "foundation/CKxMessageBox.h"
#include "foundation/ClientServices.h"
#include "models/hub/CIMModels.h"
#include "platform/vnc/VncEngineBlocks.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messaging/CIMVNCHandler.h"
#include "tools/ToolsLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QRandomGenerator>

#include <arpa/inet.h>

#include <exception>
#include <vector>

namespace {

using namespace kxvnc;

const char kServerLoadFailed[] = "load vncserver DLL failed!";
const char kServerInitFailed[] = "Failed to load server";
const char kServerRunFailed[] = "Failed to run server";
const char kViewerLoadFailed[] = "load vncviewer DLL failed!";
const char kViewerInitFailed[] = "Failed to load viewer";
const char kConnectFailed[] = "Failed to connect server";
const char kStopFailed[] = "Failed to stop viewer";

template <class F> void resolve(QLibrary *library, F &entry, const char *name)
{
    // QLibrary::resolve() gives null for a missing symbol; serverBound() and viewerBound() rely on
    // that to recognise an engine that lacks an entry.
    entry = reinterpret_cast<F>(library->resolve(name));
}

CIMVNCHandler *vncHandler()
{
    CIMBussHandlers *handlers = CIMBussHandlers::GetInstance();
    return handlers ? handlers->GetVNCHandler() : nullptr;
}

CSystemSettings *systemSettings()
{
    CIMModels *models = CIMModels::GetInstance();
    return models ? models->getSystemSettings() : nullptr;
}

void *processInstance()
{
    return QCoreApplication::instance();
}

} // namespace

CTestVNCDlg *CTestVNCDlg::m_pInstance = nullptr;

CTestVNCDlg *CTestVNCDlg::GetInstance()
{
    // Created on first use, and created anew if called after Release(). The constructor asks for
    // the application's folder, so the QCoreApplication must exist before the first call.
    if (!m_pInstance)
        m_pInstance = new CTestVNCDlg;
    return m_pInstance;
}

void CTestVNCDlg::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

CTestVNCDlg::CTestVNCDlg()
    : m_strServerFile(defaultServerEngineFile())
    , m_strViewerFile(defaultViewerEngineFile())
{
}

CTestVNCDlg::~CTestVNCDlg()
{
    if (m_pViewerWindow && m_viewer.closeConnection) {
        // A destructor is noexcept by default, so an exception leaving it would end the process;
        // the engine's standard exceptions are swallowed here.
        try {
            m_viewer.closeConnection(m_pViewerWindow.data());
        } catch (const std::exception &) {
        }
    }
    if (m_bServerRunning && m_server.destroyServer)
        m_server.destroyServer();
}

QString CTestVNCDlg::defaultServerEngineFile()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral(KX_VNC_SERVER_ENGINE_FILE));
}

QString CTestVNCDlg::defaultViewerEngineFile()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral(KX_VNC_VIEWER_ENGINE_FILE));
}

// Only stores the paths: they count from the next startServer() or startViewer(), and library()
// refuses a path that is not absolute.
void CTestVNCDlg::setEngineFiles(const QString &serverFile, const QString &viewerFile)
{
    m_strServerFile = serverFile;
    m_strViewerFile = viewerFile;
}

void CTestVNCDlg::setMessagePresenter(MessagePresenter presenter)
{
    m_presenter = std::move(presenter);
}

void CTestVNCDlg::show(const QString &text)
{
    // An empty presenter counts as none, so passing one to setMessagePresenter() brings the notice
    // box back.
    if (m_presenter)
        m_presenter(text);
    else
        ShowVncMessageBox(text);
}

int ShowVncMessageBox(const QString &text)
{
    return ShowMessageBox(
        QString(), text, nullptr, 0, 0, KxClient::scaled(344), KxClient::scaled(178));
}

QLibrary *CTestVNCDlg::library(const QString &file)
{
    // Kept for the process, past its static objects: an engine is never unloaded.
    static auto *const libraries = new QHash<QString, QLibrary *>;
    // A bare name would be searched for along the library path; only the full path is taken.
    if (!QFileInfo(file).isAbsolute()) {
        qCWarning(lcKxTools).noquote() << "remote-help engine" << file << "has no full path";
        return nullptr;
    }
    // operator[] inserts a null pointer for a new file, and the reference lets the next lines fill
    // that slot. A library that failed to load keeps its entry, so a later call tries the load
    // again.
    QLibrary *&library = (*libraries)[file];
    if (!library)
        library = new QLibrary(file);
    if (!library->isLoaded() && !library->load()) {
        qCWarning(lcKxTools).noquote() << "remote-help engine:" << library->errorString();
        return nullptr;
    }
    return library;
}

bool CTestVNCDlg::serverBound() const
{
    // All or nothing: the callers use the entries without testing each pointer, so a single
    // missing one makes the whole engine unusable.
    const ServerEntries &e = m_server;
    return e.init && e.createServer && e.getProperties && e.setProperties && e.getPollProperties
        && e.setPollProperties && e.runServer && e.listenForClient && e.destroyServer
        && e.authClientCount && e.unauthClientCount;
}

bool CTestVNCDlg::viewerBound() const
{
    const ViewerEntries &e = m_viewer;
    return e.init && e.getOptions && e.setOptions && e.newConnection && e.closeConnection
        && e.setWindowSizedCallback && e.toolbarHandle && e.toolbarWindow;
}

void CTestVNCDlg::loadServerEngine()
{
    QLibrary *engine = library(m_strServerFile);
    if (!engine) {
        show(QString::fromLatin1(kServerLoadFailed));
        return;
    }
    ServerEntries &e = m_server;
    resolve(engine, e.init, "WinVNCDll_Init");
    resolve(engine, e.createServer, "WinVNCDll_CreateServer");
    resolve(engine, e.getProperties, "WinVNCDll_GetProperties");
    resolve(engine, e.setProperties, "WinVNCDll_SetProperties");
    resolve(engine, e.getPollProperties, "WinVNCDll_GetPollProperties");
    resolve(engine, e.setPollProperties, "WinVNCDll_SetPollProperties");
    resolve(engine, e.runServer, "WinVNCDll_RunServer");
    resolve(engine, e.listenForClient, "WinVNCDll_ListenForClient");
    resolve(engine, e.destroyServer, "WinVNCDll_DestroyServer");
    resolve(engine, e.authClientCount, "WinVNCDll_AuthClientCount");
    resolve(engine, e.unauthClientCount, "WinVNCDll_UnAuthClientCount");
    if (!serverBound())
        return;
    // The engine's calls report success as 0. Init runs again on each start, because startServer()
    // comes through here every time.
    m_bServerInitialised = e.init(processInstance()) == 0;
    if (!m_bServerInitialised)
        show(QString::fromLatin1(kServerInitFailed));
}

int CTestVNCDlg::serverPort() const
{
    // Also the port connectViewer() dials, so both sides need the same setting. Without settings
    // the usual VNC port 5900 stands in.
    const CSystemSettings *settings = systemSettings();
    return settings ? settings->getVNCServerPort() : 5900;
}

// Without settings "relay" becomes "relay:5901"; "relay:6000" and an empty host come back
// unchanged.
QString CTestVNCDlg::repeaterAddress(const QString &host) const
{
    // The engine is told the repeater's port with its address, unless the address names one.
    if (host.isEmpty() || host.contains(QLatin1Char(':')))
        return host;
    const CSystemSettings *settings = systemSettings();
    return host + QLatin1Char(':')
        + QString::number(settings ? settings->getVNCRepeaterPort() : 5901);
}

void CTestVNCDlg::runServer(const QString &ownAddress, bool viaRepeater)
{
    // An engine that did not initialise stays bound but is not started.
    if (!serverBound() || !m_bServerInitialised || m_server.createServer() != 0)
        return;
    // Empty after stopServer(), which leads to a fresh password; restartServer() puts the old one
    // back before starting, and it is then kept.
    if (m_strServerPassword.isEmpty())
        m_strServerPassword = newSessionPassword();
    const std::string password = m_strServerPassword.toStdString();

    std::vector<uint8_t> block(ServerPropertiesSize, 0);
    // The engine fills the block first, so the fields not set below keep the engine's own values.
    // The offsets count bytes from the start of the block and must match its layout exactly.
    m_server.getProperties(block.data());
    const struct
    {
        int offset;
        uint32_t value;
    } words[] = {
        { 0, 1 },
        { 12, 0 },
        { 16, 1 },
        { 64, 1 },
        { 92, 1 },
        // Nobody drives this desktop until its user agrees.
        { server::RemoteInput, 0 },
        { 164, 2 },
        { 180, 1 },
        { 184, 1 },
        { 188, 0 },
        { 192, 1 },
    };
    for (const auto &w : words)
        setWord(block.data(), w.offset, w.value);
    setWord(block.data(), server::Port, uint32_t(serverPort()));
    // One password for the session in both fields: no password of the installation opens it.
    setText(block.data(), server::Password, server::PasswordField, password);
    setText(block.data(), server::SecondPassword, server::PasswordField, password);
    m_server.setProperties(block.data());

    std::vector<uint8_t> poll(PollPropertiesSize, 0);
    m_server.getPollProperties(poll.data());
    setWord(poll.data(), 0, 1);
    setWord(poll.data(), 24, 80);
    setWord(poll.data(), 28, 0);
    setWord(poll.data(), 32, 1);
    m_server.setPollProperties(poll.data());

    if (m_server.runServer() != 0) {
        show(QString::fromLatin1(kServerRunFailed));
        return;
    }
    // Set only once the engine runs, since startServer(), stopServer() and listenForClient() go by
    // this flag. It comes before the repeater link, whose result does not affect it.
    m_bServerRunning = true;
    if (viaRepeater) {
        const CSystemSettings *settings = systemSettings();
        const QString repeater = settings ? settings->getVNCRepeaterServerIP() : QString();
        m_server.listenForClient(repeaterAddress(repeater).toUtf8().constData(),
            connectionId(ownAddress).toUtf8().constData());
    }
}

void CTestVNCDlg::startServer(const QString &ownAddress, bool viaRepeater)
{
    // Without this guard a second call would initialise and create the server again under a
    // running session.
    if (m_bServerRunning)
        return;
    loadServerEngine();
    runServer(ownAddress, viaRepeater);
}

void CTestVNCDlg::stopServer()
{
    if (m_bServerRunning && m_server.destroyServer)
        m_server.destroyServer();
    // The password is cleared even if nothing was running, so no later start picks up an old one.
    m_bServerRunning = false;
    m_strServerPassword.clear();
}

void CTestVNCDlg::restartServer(const QString &ownAddress)
{
    // Copied first because stopServer() clears the member. With the same password back in place, a
    // viewer that was given it can connect to the restarted server.
    const QString password = m_strServerPassword;
    stopServer();
    m_strServerPassword = password;
    startServer(ownAddress, true);
}

void CTestVNCDlg::listenForClient(const QString &repeaterHost, const QString &connectId)
{
    if (!m_bServerRunning || !m_server.listenForClient)
        return;
    // The temporary byte arrays live until the end of the full expression, so both pointers hold
    // for the call but must not be kept after it.
    const int result = m_server.listenForClient(
        repeaterAddress(repeaterHost).toUtf8().constData(), connectId.toUtf8().constData());
    qCInfo(lcKxTools).noquote() << QStringLiteral("pWinVNCDll_ListenForClient:%1").arg(result);
}

void CTestVNCDlg::setRemoteInput(bool on)
{
    // Before the engine has been loaded this does nothing, and runServer() sets the field to 0
    // again on each start, so consent has to be given anew after a restart.
    if (!serverBound())
        return;
    // Read, change one word, write back: a block built from zeros would wipe the port and the
    // password set by runServer().
    std::vector<uint8_t> block(ServerPropertiesSize, 0);
    m_server.getProperties(block.data());
    setWord(block.data(), server::RemoteInput, on ? 1 : 0);
    m_server.setProperties(block.data());
}

void CTestVNCDlg::allowRemoteInput()
{
    setRemoteInput(true);
}

void CTestVNCDlg::forbidRemoteInput()
{
    setRemoteInput(false);
}

void CTestVNCDlg::setPeer(const QString &address, const QString &userId)
{
    // Needed before startViewer(): the address is dialled on a direct connection, and the user id
    // finds the session password and the peer to ask for a restart.
    m_strPeerAddress = address;
    m_strPeerUserId = userId;
}

void CTestVNCDlg::loadViewerEngine()
{
    QLibrary *engine = library(m_strViewerFile);
    if (!engine) {
        show(QString::fromLatin1(kViewerLoadFailed));
        return;
    }
    ViewerEntries &e = m_viewer;
    resolve(engine, e.init, "VncViewerDll_Init");
    resolve(engine, e.getOptions, "VncViewerDll_GetOptions");
    resolve(engine, e.setOptions, "VncViewerDll_SetOptions");
    resolve(engine, e.newConnection, "VncViewerDll_NewConnection");
    resolve(engine, e.closeConnection, "VncViewerDll_CloseConnection");
    resolve(engine, e.setWindowSizedCallback, "VncViewerDll_SetWindowSizedCallback");
    resolve(engine, e.toolbarHandle, "VncViewerDll_ToolbarHandle");
    resolve(engine, e.toolbarWindow, "VncViewerDll_ToolbarWindow");
    if (!viewerBound())
        return;
    m_bViewerInitialised = e.init(processInstance()) == 0;
    // The callback is registered only after a successful init. It is a static function because the
    // engine takes a plain function pointer; it finds the object through GetInstance().
    if (!m_bViewerInitialised)
        show(QString::fromLatin1(kViewerInitFailed));
    else
        e.setWindowSizedCallback(&CTestVNCDlg::onViewerWindowSized);
}

QString CTestVNCDlg::viewerPassword() const
{
    CVNCStatus status;
    CIMVNCHandler *handler = vncHandler();
    // The password recorded for this peer's session wins. If the peer is unknown or its password
    // is empty, the configured access password is used, and without settings an empty one.
    if (handler && handler->FindVNCByUserID(m_strPeerUserId, status)
        && !status.m_strPassword.isEmpty())
        return status.m_strPassword;
    const CSystemSettings *settings = systemSettings();
    return settings ? settings->getVNCAccessPassword() : QString();
}

void CTestVNCDlg::connectViewer(
    const QString &repeaterHost, const QString &connectId, bool viaRepeater)
{
    if (!viewerBound() || !m_bViewerInitialised)
        return;
    std::vector<uint8_t> block(ViewerOptionsSize, 0);
    // newConnection() takes only a host and a port, so the password and the repeater choice must
    // reach the engine through setOptions() before it is called.
    m_viewer.getOptions(block.data());
    setText(block.data(), viewer::Password, viewer::PasswordField, viewerPassword().toStdString());
    setHalf(block.data(), 789, 256);
    setByte(block.data(), 792, 1);
    setByte(block.data(), 794, 0);
    setByte(block.data(), 829, 1);
    setWord(block.data(), 860, 1);
    const int port = serverPort();
    void *window = nullptr;
    if (viaRepeater) {
        const CSystemSettings *settings = systemSettings();
        setText(block.data(), viewer::RepeaterHost, viewer::RepeaterHostField,
            repeaterHost.toStdString());
        setWord(block.data(), viewer::RepeaterPort,
            uint32_t(settings ? settings->getVNCRepeaterPort() : 5901));
        setByte(block.data(), viewer::UseRepeater, 1);
        m_viewer.setOptions(block.data());
        // Through the repeater the connection id stands where the host would.
        window = m_viewer.newConnection(connectId.toUtf8().constData(), port);
    } else {
        // Written explicitly so that a direct connection does not depend on the flag the engine
        // handed back in the block.
        setByte(block.data(), viewer::UseRepeater, 0);
        m_viewer.setOptions(block.data());
        const QByteArray host = m_strPeerAddress.toUtf8();
        window = m_viewer.newConnection(host.constData(), port);
        if (!window) {
            // The peer's server may have gone: it is asked once to start again.
            CVNCStatus status;
            CIMVNCHandler *handler = vncHandler();
            if (handler) {
                handler->FindVNCByUserID(m_strPeerUserId, status);
                handler->RestartVNCServer(m_strPeerUserId, status.m_strSessionId);
            }
            // The second and last attempt, made at once and even without a handler; if it fails
            // too, the user sees the connect message.
            window = m_viewer.newConnection(host.constData(), port);
        }
    }
    // The void pointer carries no type, so the engine must hand out exactly a QWidget pointer for
    // this cast to hold.
    m_pViewerWindow = static_cast<QWidget *>(window);
    if (!window) {
        show(QString::fromLatin1(kConnectFailed));
        return;
    }
    auto *viewer = static_cast<QWidget *>(window);
    if (m_pHostWindow) {
        // The host now owns the window and deletes it along with itself, which sets
        // m_pViewerWindow to null. Reparenting hides a widget, so show() has to come afterwards.
        viewer->setParent(m_pHostWindow);
        viewer->move(0, 0);
    }
    viewer->show();
    m_bViewerConnected = true;
}

void CTestVNCDlg::startViewer(
    const QString &repeaterHost, const QString &connectId, bool viaRepeater)
{
    loadViewerEngine();
    connectViewer(repeaterHost, connectId, viaRepeater);
}

void CTestVNCDlg::stopViewer()
{
    if (!m_pViewerWindow) {
        // A window that went with its host ended its connection.
        m_bViewerConnected = false;
        return;
    }
    if (!m_viewer.closeConnection)
        return;
    try {
        // A non-zero result leaves the connected flag set while the pointer is dropped; the next
        // stopViewer() then finds no window and clears the flag. If the engine throws, the flag is
        // cleared but the pointer stays.
        if (m_viewer.closeConnection(m_pViewerWindow.data()) != 0)
            show(QString::fromLatin1(kStopFailed));
        else
            m_bViewerConnected = false;
        m_pViewerWindow = nullptr;
    } catch (const std::exception &error) {
        qCWarning(lcKxTools) << "the viewer engine failed to close:" << error.what();
        m_bViewerConnected = false;
    }
}

void CTestVNCDlg::setControlOn()
{
    // The flag is changed before the signal, so a slot that reads isControlOn() sees the new
    // state. Repeated calls emit nothing.
    const bool changed = !m_bControlOn;
    m_bControlOn = true;
    if (changed)
        emit controlChanged(true);
}

void CTestVNCDlg::setControlOff()
{
    const bool changed = m_bControlOn;
    m_bControlOn = false;
    if (changed)
        emit controlChanged(false);
}

void CTestVNCDlg::onViewerWindowSized(void *window)
{
    auto *viewer = static_cast<QWidget *>(window);
    if (!viewer)
        return;
    // Taken once, before either resize, so host and viewer get the same size: a window of 800 x
    // 600 makes both 805 x 605, and those larger numbers are the ones stored.
    const QSize size = viewer->size() + QSize(5, 5);
    CTestVNCDlg *self = GetInstance();
    if (self->m_pHostWindow)
        self->m_pHostWindow->resize(size);
    viewer->resize(size);
    self->m_nViewerWidth = size.width();
    self->m_nViewerHeight = size.height();
}

QString CTestVNCDlg::connectionId(const QString &address)
{
    // Last bytes 1 and 2 after two zero bytes give "ID:258"; a first byte of 128 or more sets the
    // sign bit and gives a negative number. Text that does not parse yields all bits set, hence
    // -1.
    const in_addr_t parsed = inet_addr(address.toUtf8().constData());
    return QStringLiteral("ID:%1").arg(qint32(ntohl(parsed)));
}

QString CTestVNCDlg::newSessionPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    // Leaves out the terminating null that sizeof counts. bounded() excludes its upper end, so the
    // index runs from 0 to 56 over the 57 characters, which lack I, O, l, 0 and 1.
    const quint32 letters = quint32(sizeof alphabet - 1);
    QString password;
    for (int i = 0; i < 7; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(letters)]);
    return password;
}
