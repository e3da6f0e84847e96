#pragma once

#include "platform/vnc/VncServerEngine.h"
#include "platform/vnc/VncViewerEngine.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLibrary;

// The modal notice of an engine failure, without parent: title the translation of
// "IDS_SEND_NOFITY_DIALOG_TITLE", 344 x 178 times the UI factor, the text as it stands, one OK
// button. Returns the box's result.
int ShowVncMessageBox(const QString &text);

// The one owner of the two remote-help engines: shares the own desktop through the server
// engine (listening on the remote-help port, or linked out to a repeater) and shows a peer's
// desktop through the viewer engine (directly, or through the repeater). The engines are
// loaded by their full path from the program's folder and stay loaded. Each start of a stopped
// server takes a fresh password from the system's secure random source; remote input starts
// off and is switched by the viewer's consent. GUI thread only.
class CTestVNCDlg : public QObject
{
    Q_OBJECT
public:
    static CTestVNCDlg *GetInstance();
    // Stops what runs and deletes the object (program exit); the libraries stay loaded.
    static void Release();

    // The engines' files: full paths. By default the program's folder holds them.
    void setEngineFiles(const QString &serverFile, const QString &viewerFile);
    QString serverEngineFile() const { return m_strServerFile; }
    QString viewerEngineFile() const { return m_strViewerFile; }
    static QString defaultServerEngineFile();
    static QString defaultViewerEngineFile();

    // Shows an engine failure to the user; the default is the notice box.
    using MessagePresenter = std::function<void(const QString &text)>;
    void setMessagePresenter(MessagePresenter presenter);

    // Sharing. startServer does nothing while the server runs.
    void startServer(const QString &ownAddress, bool viaRepeater);
    // Disconnects the viewers and closes the port; the next start makes a new password.
    void stopServer();
    // Stops the server and starts it again through the repeater with the same password.
    void restartServer(const QString &ownAddress);
    // Only while the server runs: links it out to the repeater under the id.
    void listenForClient(const QString &repeaterHost, const QString &connectId);
    void allowRemoteInput();
    void forbidRemoteInput();
    bool isServerRunning() const { return m_bServerRunning; }
    // The running session's password, for the signal that opens the session for the viewer.
    QString serverPassword() const { return m_strServerPassword; }

    // Viewing.
    void setHostWindow(QWidget *host) { m_pHostWindow = host; }
    QWidget *hostWindow() const { return m_pHostWindow; }
    void setPeer(const QString &address, const QString &userId);
    QString peerAddress() const { return m_strPeerAddress; }
    QString peerUserId() const { return m_strPeerUserId; }
    void startViewer(const QString &repeaterHost, const QString &connectId, bool viaRepeater);
    void stopViewer();
    bool isViewerConnected() const { return m_bViewerConnected; }
    QWidget *viewerWindow() const { return m_pViewerWindow; }
    int viewerWidth() const { return m_nViewerWidth; }
    int viewerHeight() const { return m_nViewerHeight; }

    // Whether this side drives the peer's desktop; starts clear.
    bool isControlOn() const { return m_bControlOn; }
    void setControlOn();
    void setControlOff();

    // The viewer engine's window-sized callback: the window and the host window take the
    // window's size plus 5 pixels each way.
    static void onViewerWindowSized(void *window);

    // "ID:" and the IPv4 address as a signed 32-bit number in host order, as inet_addr parses
    // it ("ID:-1" for what does not parse).
    static QString connectionId(const QString &address);
    // 7 characters from the system's secure random source.
    static QString newSessionPassword();

signals:
    void controlChanged(bool on);

private:
    CTestVNCDlg();
    ~CTestVNCDlg() override;

    void loadServerEngine();
    void runServer(const QString &ownAddress, bool viaRepeater);
    bool serverBound() const;
    void loadViewerEngine();
    void connectViewer(const QString &repeaterHost, const QString &connectId, bool viaRepeater);
    bool viewerBound() const;
    // The library of a file, loaded once for the process; null when it does not load.
    static QLibrary *library(const QString &file);
    void show(const QString &text);
    QString viewerPassword() const;
    QString repeaterAddress(const QString &host) const;
    int serverPort() const;
    void setRemoteInput(bool on);

    static CTestVNCDlg *m_pInstance;

    QString m_strServerFile;
    QString m_strViewerFile;
    MessagePresenter m_presenter;

    struct ServerEntries
    {
        WinVNCDll_InitFn init = nullptr;
        WinVNCDll_CreateServerFn createServer = nullptr;
        WinVNCDll_GetPropertiesFn getProperties = nullptr;
        WinVNCDll_SetPropertiesFn setProperties = nullptr;
        WinVNCDll_GetPollPropertiesFn getPollProperties = nullptr;
        WinVNCDll_SetPollPropertiesFn setPollProperties = nullptr;
        WinVNCDll_RunServerFn runServer = nullptr;
        WinVNCDll_ListenForClientFn listenForClient = nullptr;
        WinVNCDll_DestroyServerFn destroyServer = nullptr;
        WinVNCDll_AuthClientCountFn authClientCount = nullptr;
        WinVNCDll_UnAuthClientCountFn unauthClientCount = nullptr;
    } m_server;
    struct ViewerEntries
    {
        VncViewerDll_InitFn init = nullptr;
        VncViewerDll_GetOptionsFn getOptions = nullptr;
        VncViewerDll_SetOptionsFn setOptions = nullptr;
        VncViewerDll_NewConnectionFn newConnection = nullptr;
        VncViewerDll_CloseConnectionFn closeConnection = nullptr;
        VncViewerDll_SetWindowSizedCallbackFn setWindowSizedCallback = nullptr;
        VncViewerDll_ToolbarHandleFn toolbarHandle = nullptr;
        VncViewerDll_ToolbarWindowFn toolbarWindow = nullptr;
    } m_viewer;

    bool m_bServerInitialised = false;
    bool m_bViewerInitialised = false;
    bool m_bServerRunning = false;
    QString m_strServerPassword;
    bool m_bViewerConnected = false;
    QPointer<QWidget> m_pViewerWindow;
    QPointer<QWidget> m_pHostWindow;
    bool m_bControlOn = false;
    int m_nViewerWidth = 0;
    int m_nViewerHeight = 0;
    QString m_strPeerAddress;
    QString m_strPeerUserId;
};
