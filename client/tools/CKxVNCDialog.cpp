/*
 * Shows a peer's desktop and switches control of it. connectToPeer() first tries the peer's VNC
 * port with a plain socket: a connection leads to a direct viewer, an error to one through the
 * repeater, and both paths meet in openViewer(). Until then there is no engine, and the control
 * buttons have no effect. The desktop sits in a separate host dialog that this window keeps
 * aligned with itself, or spreads over the screen in full-screen mode. Button states are read back
 * from the engine on its signal and on a timer.
 */
#include "tools/CKxVNCDialog.h"

#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messaging/CIMVNCHandler.h"
#include "shell/CAppInstance.h"
#include "store/CUserAccount.h"
#include "tools/CFullScreenToolbar.h"
#include "tools/CKxVNCHostDlg.h"
#include "tools/CKxVNCHostWindow.h"
#include "tools/CTestVNCDlg.h"
#include "tools/ToolsLog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QScreen>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Read once when a window is built, so setStateInterval() affects only windows made afterwards.
int g_stateIntervalMs = 100;

int scaled(int pixels)
{
    return int(pixels * KxClient::uiFactor());
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

CIMVNCHandler *vncHandler()
{
    CIMBussHandlers *handlers = CIMBussHandlers::GetInstance();
    return handlers ? handlers->GetVNCHandler() : nullptr;
}

QString sessionOf(const QString &peerUserId)
{
    // With no handler the id of a fresh CVNCStatus is returned; callers get no separate sign that
    // the lookup failed.
    CVNCStatus status;
    if (CIMVNCHandler *handler = vncHandler())
        handler->FindVNCByUserID(peerUserId, status);
    return status.m_strSessionId;
}

} // namespace

void CKxVNCDialog::setStateInterval(int ms)
{
    g_stateIntervalMs = ms;
}

CKxVNCDialog::CKxVNCDialog(const QString &peerUserId, QWidget *parent, int width, int height)
    // The header band in the skin colour holds the title and the button row above the desktop.
    : CKxGeneralDialog(7, parent, width, height, QString(), true, scaled(80), 0, 0, true)
    , m_strPeerUserId(peerUserId)
{
    const QString title = translated("IDS_CHAT_DIALOG_REMOTE_HELP_TOOLTIP");
    SetTitle(title);
    setWindowTitle(title);

    m_pDisconnect = makeButton("/VNC/icon_control.png", "IDS_VNC_BTN_DISCONNECT", false);
    m_pStartControl = makeButton("/VNC/icon_control.png", "IDS_VNC_BTN_STARTCONTROL", true);
    m_pStopControl = makeButton("/VNC/icon_disconnect.png", "IDS_VNC_BTN_STOPCONTROL", true);
    m_pFullScreen = makeButton("/VNC/icon_disconnect.png", "IDS_VNC_BTN_FULLSCREEN", false);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (CUIPushButtonEx *button :
        { m_pStartControl, m_pStopControl, m_pDisconnect, m_pFullScreen }) {
        row->addSpacing(scaled(20));
        row->addWidget(button);
    }
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
    SetContentLayout(column, true, true);

    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    move((desktop.width() - width) / 2, (desktop.height() - height) / 2);
    resize(width, height);
    setMinimumSize(scaled(400), scaled(300));

    // hostAreaRect() reads the window's position and size, so the move and resize above have to
    // come first.
    m_pHostDlg = new CKxVNCHostDlg(this, hostAreaRect());
    m_pHostDlg->show();

    connect(m_pDisconnect, &QAbstractButton::clicked, this, &CKxVNCDialog::OnBtnDisconnect);
    connect(m_pStartControl, &QAbstractButton::clicked, this, &CKxVNCDialog::OnBtnStartControl);
    connect(m_pStopControl, &QAbstractButton::clicked, this, &CKxVNCDialog::OnBtnStopControl);
    DisconnectCloseButton();
    // The close button takes the same path as Disconnect, so the viewer is stopped before the
    // window closes.
    if (m_pCloseButton)
        connect(m_pCloseButton, &QAbstractButton::clicked, this, &CKxVNCDialog::SLOT_CloseBtnClick);
    connect(m_pFullScreen, &QAbstractButton::clicked, this, &CKxVNCDialog::SLOT_FullscreenBtnClick);
    m_pProbe = new QTcpSocket(this);
    connect(m_pProbe, &QTcpSocket::connected, this, &CKxVNCDialog::slot_connected);
    connect(m_pProbe, &QAbstractSocket::errorOccurred, this, &CKxVNCDialog::slot_error);

    // A timer of no interval would spin the event loop for as long as the window is open; the
    // engine's changes are followed at once and the timer only keeps the buttons honest.
    m_pStateTimer = new QTimer(this);
    connect(m_pStateTimer, &QTimer::timeout, this, &CKxVNCDialog::CheckStateProgress);
    m_pStateTimer->start(g_stateIntervalMs);
}

CKxVNCDialog::~CKxVNCDialog() = default;

CUIPushButtonEx *CKxVNCDialog::makeButton(const char *iconFile, const char *textKey, bool checkable)
{
    auto *button = new CUIPushButtonEx(this, 0, scaled(12));
    button->setFixedSize(scaled(85), scaled(38));
    button->setIconSize(QSize(scaled(18), scaled(16)));
    button->SetButtonIcon(VL_BTN_NORMAL,
        QIcon(CAppInstance::GetInstance()->getSkinPath(
            QStringLiteral(":/VNC"), QString::fromLatin1(iconFile))));
    button->setText(translated(textKey));
    // The greyer checked colour falls on the button that CheckStateProgress() disables, the one
    // for the state already in force.
    if (checkable) {
        button->setCheckable(true);
        button->SetTextColorAndSize(
            VL_BTN_NORMAL, QStringLiteral("rgb(255,255,255)"), scaled(12), false);
        button->SetTextColorAndSize(
            VL_BTN_CHECKED, QStringLiteral("rgb(145,145,153)"), scaled(12), false);
        button->SetStyleToControl();
    }
    return button;
}

// In global coordinates, because the host dialog is placed on the screen and not inside this
// window. At a factor of 1, a window at (100, 100) of 800 x 600 gives (105, 180) and 790 x 515.
// The 80 must match the header height passed to the base class.
QRect CKxVNCDialog::hostAreaRect() const
{
    const QRect client(mapToGlobal(QPoint(0, 0)), size());
    return client.adjusted(scaled(5), scaled(80), -scaled(5), -scaled(5));
}

void CKxVNCDialog::connectToPeer(const QString &peerAddress)
{
    // Both flags start afresh, so that the new attempt is decided once, by slot_connected() or by
    // slot_error().
    m_bProbeConnected = false;
    m_bProbeFailed = false;
    m_strPeerAddress = peerAddress;
    CIMModels *models = CIMModels::GetInstance();
    const CSystemSettings *settings = models ? models->getSystemSettings() : nullptr;
    const quint16 port = quint16(settings ? settings->getVNCServerPort() : 5900);
    m_pProbe->connectToHost(
        peerAddress, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void CKxVNCDialog::takeEngine()
{
    // The connection is made once; a second one would run CheckStateProgress() twice for each
    // change.
    if (m_pEngine)
        return;
    m_pEngine = CTestVNCDlg::GetInstance();
    connect(m_pEngine, &CTestVNCDlg::controlChanged, this, &CKxVNCDialog::CheckStateProgress);
}

void CKxVNCDialog::slot_connected()
{
    qCInfo(lcKxTools) << "CKxVNCDialog::slot_connected()";
    m_bProbeConnected = true;
    // The probe has served its purpose once the port answers. The flag is set before
    // disconnecting, so that an error from the closing socket does not start the repeater path.
    m_pProbe->disconnectFromHost();
    openViewer(QString(), QString(), false);
}

void CKxVNCDialog::openViewer(const QString &repeater, const QString &connectId, bool viaRepeater)
{
    takeEngine();
    CKxVNCHostWindow *host = m_pHostDlg->hostWindow();
    // Host window and peer are set before the start; the viewer's size is read after it, to fit
    // the host window to it.
    m_pEngine->setHostWindow(host);
    m_pEngine->setPeer(m_strPeerAddress, m_strPeerUserId);
    m_pEngine->startViewer(repeater, connectId, viaRepeater);
    host->resize(m_pEngine->viewerWidth(), m_pEngine->viewerHeight());
    CheckStateProgress();
}

void CKxVNCDialog::slot_error(QAbstractSocket::SocketError error)
{
    qCInfo(lcKxTools).noquote() << QStringLiteral("CKxVNCDialog::slot_error():%1").arg(int(error));
    // Only the first failure of a probe counts. An error after a successful connect, such as the
    // peer closing the line, must not open a second viewer.
    if (m_bProbeConnected || m_bProbeFailed)
        return;
    m_bProbeFailed = true;
    m_pProbe->abort();
    CIMModels *models = CIMModels::GetInstance();
    const CSystemSettings *settings = models ? models->getSystemSettings() : nullptr;
    const CUserAccount *account = models ? models->getUserAccount() : nullptr;
    const QString repeater = settings ? settings->getVNCRepeaterServerIP() : QString();
    const QString connectId = CTestVNCDlg::connectionId(account ? account->getUserIP() : QString());
    // The peer is told the same repeater and connection id that the local viewer then uses, so the
    // two can be matched there. Without a handler the viewer is still opened.
    if (CIMVNCHandler *handler = vncHandler())
        handler->LinkServerToRepeater(
            m_strPeerUserId, repeater, connectId, sessionOf(m_strPeerUserId));
    openViewer(repeater, connectId, true);
}

void CKxVNCDialog::OnBtnStartControl()
{
    switchControl(true);
}

void CKxVNCDialog::OnBtnStopControl()
{
    switchControl(false);
}

void CKxVNCDialog::switchControl(bool on)
{
    if (!m_pEngine)
        return;
    // The local engine switches first, then the peer is told; the session id is looked up at each
    // click instead of being kept.
    if (on)
        m_pEngine->setControlOn();
    else
        m_pEngine->setControlOff();
    // The peer's window asks its user before input is let through.
    if (CIMVNCHandler *handler = vncHandler()) {
        const QString session = sessionOf(m_strPeerUserId);
        if (on)
            handler->StartRemoteControl(m_strPeerUserId, session);
        else
            handler->PauseRemoteControl(m_strPeerUserId, session);
    }
    CheckStateProgress();
}

void CKxVNCDialog::CheckStateProgress()
{
    if (!m_pEngine)
        return;
    // With control on, Start is disabled and checked while Stop is enabled and unchecked; with
    // control off it is the reverse. Setting the marks here also undoes the toggle that a click on
    // a checkable button makes by itself.
    const bool on = m_pEngine->isControlOn();
    m_pStartControl->setEnabled(!on);
    m_pStartControl->setButtonChecked(on);
    m_pStopControl->setEnabled(on);
    m_pStopControl->setButtonChecked(!on);
    if (m_pToolbar) {
        m_pToolbar->startControlButton()->setEnabled(!on);
        m_pToolbar->stopControlButton()->setEnabled(on);
    }
}

void CKxVNCDialog::OnBtnDisconnect()
{
    // The singleton is asked directly because m_pEngine is null until a viewer has opened. close()
    // then leads to closeEvent(), which calls stopViewer() again, so that call has to bear
    // repeating.
    CTestVNCDlg::GetInstance()->stopViewer();
    close();
}

void CKxVNCDialog::SLOT_CloseBtnClick()
{
    OnBtnDisconnect();
}

void CKxVNCDialog::closeEvent(QCloseEvent *event)
{
    // A close from the window system does not pass through the buttons, so the viewer is stopped
    // and the host dialog hidden here.
    CTestVNCDlg::GetInstance()->stopViewer();
    m_pHostDlg->hide();
    if (m_pToolbar)
        m_pToolbar->hide();
    CKxGeneralDialog::closeEvent(event);
    // The session ends once, however often the window is closed.
    if (!m_bCloseEmitted) {
        m_bCloseEmitted = true;
        emit VNCDilalogClose();
    }
}

void CKxVNCDialog::SLOT_FullscreenBtnClick()
{
    if (!m_pToolbar) {
        m_pToolbar = new CFullScreenToolbar(m_pHostDlg);
        m_pToolbar->SetMovable(true);
        m_pToolbar->SetTitleBarHeight(0);
        connect(m_pToolbar->disconnectButton(), &QAbstractButton::clicked, this,
            &CKxVNCDialog::OnBtnDisconnect);
        connect(m_pToolbar->startControlButton(), &QAbstractButton::clicked, this,
            &CKxVNCDialog::OnBtnStartControl);
        connect(m_pToolbar->stopControlButton(), &QAbstractButton::clicked, this,
            &CKxVNCDialog::OnBtnStopControl);
        connect(m_pToolbar->exitFullScreenButton(), &QAbstractButton::clicked, this,
            &CKxVNCDialog::Slot_OnExitBtnClick);
        // A new toolbar has to pick up the current control state; later changes reach it through
        // the same method.
        CheckStateProgress();
    }
    if (m_bFullScreen)
        return;
    // Saved only on entering, since a repeat in full screen would store the full-screen flags and
    // lose the old ones. setWindowFlags() hides the window, so it has to be shown again
    // afterwards.
    m_savedFlags = m_pHostDlg->windowFlags();
    m_pHostDlg->setWindowFlags(Qt::Window);
    // Where no window manager takes the full-screen state, the geometry alone covers the screen.
    m_pHostDlg->setGeometry(QGuiApplication::primaryScreen()->geometry());
    m_pHostDlg->showFullScreen();
    m_bFullScreen = true;
    // Centred by the width its buttons take, not the width it was made with.
    m_pToolbar->adjustSize();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    m_pToolbar->move(available.right() / 2 - m_pToolbar->width() / 2, available.top());
    m_pToolbar->setAttribute(Qt::WA_ShowWithoutActivating);
    // winId() forces the native window into being; before that windowHandle() may be null.
    m_pToolbar->winId();
    KxPlatform::windowFacility()->keepAboveWithoutFocus(m_pToolbar->windowHandle());
    m_pToolbar->show();
}

void CKxVNCDialog::Slot_OnExitBtnClick()
{
    if (!m_bFullScreen)
        return;
    m_pHostDlg->setWindowFlags(m_savedFlags);
    // Computed afresh, because this window may have been moved or resized while the host dialog
    // did not follow it.
    m_pHostDlg->setGeometry(hostAreaRect());
    m_pHostDlg->show();
    m_bFullScreen = false;
    m_pToolbar->hide();
}

void CKxVNCDialog::moveEvent(QMoveEvent *event)
{
    CKxGeneralDialog::moveEvent(event);
    // A full-screen desktop stays where it is until full screen ends.
    if (m_pHostDlg && !m_bFullScreen)
        m_pHostDlg->move(hostAreaRect().topLeft());
}

void CKxVNCDialog::resizeEvent(QResizeEvent *event)
{
    CKxGeneralDialog::resizeEvent(event);
    if (m_pHostDlg && !m_bFullScreen)
        m_pHostDlg->setGeometry(hostAreaRect());
}

void CKxVNCDialog::OnSkinChanged()
{
    // The full-screen toolbar is left out; its colours are fixed in its own makeButton().
    for (CUIPushButtonEx *button :
        { m_pDisconnect, m_pStartControl, m_pStopControl, m_pFullScreen })
        button->ApplySkinColors();
    UpdateSkinColors();
}
