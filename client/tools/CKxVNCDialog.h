#pragma once

#include "foundation/CKxGeneralDialog.h"
#include "foundation/CUIPushButton.h"

#include <QAbstractSocket>
#include <QPointer>
#include <QString>

class CFullScreenToolbar;
class CKxPushButtonEx;
class CKxVNCHostDlg;
class CTestVNCDlg;
class QTcpSocket;
class QTimer;

// The viewing side's remote-help window: a row of buttons (start control, stop control,
// disconnect, full screen) over the area where the peer's desktop floats in its host dialog.
// It first probes the peer's remote-help port; when that answers, the viewer connects
// directly, else the peer is asked to link its server to the repeater and the viewer goes
// there. Closing it in any way stops the viewer and emits VNCDilalogClose once.
class CKxVNCDialog : public CKxGeneralDialog
{
    Q_OBJECT
public:
    CKxVNCDialog(const QString &peerUserId, QWidget *parent, int width, int height);
    ~CKxVNCDialog() override;

    // Probes the peer's remote-help port at the address; the viewer follows from the result.
    void connectToPeer(const QString &peerAddress);

    QString peerUserId() const { return m_strPeerUserId; }
    QString peerAddress() const { return m_strPeerAddress; }
    CKxVNCHostDlg *hostDialog() const { return m_pHostDlg; }
    CFullScreenToolbar *fullScreenToolbar() const { return m_pToolbar; }
    bool isFullScreen() const { return m_bFullScreen; }
    bool isProbeConnected() const { return m_bProbeConnected; }
    // The window's client area in screen coordinates less 5 pixels on the left, right and
    // bottom and 80 at the top (the button row's band).
    QRect hostAreaRect() const;
    CKxPushButtonEx *disconnectButton() const { return m_pDisconnect; }
    CKxPushButtonEx *startControlButton() const { return m_pStartControl; }
    CKxPushButtonEx *stopControlButton() const { return m_pStopControl; }
    CKxPushButtonEx *fullScreenButton() const { return m_pFullScreen; }

    // How often the buttons are brought in line with the engine's control flag besides its
    // changes (100 ms); tests shorten it.
    static void setStateInterval(int ms);

signals:
    void VNCDilalogClose();

public slots:
    void OnBtnDisconnect();
    void OnBtnStartControl();
    void OnBtnStopControl();
    void SLOT_CloseBtnClick();
    void SLOT_FullscreenBtnClick();
    void Slot_OnExitBtnClick();
    void CheckStateProgress();
    void slot_connected();
    void slot_error(QAbstractSocket::SocketError error);

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void OnSkinChanged() override;

private:
    CUIPushButtonEx *makeButton(const char *iconFile, const char *textKey, bool checkable);
    void takeEngine();
    void openViewer(const QString &repeater, const QString &connectId, bool viaRepeater);
    void switchControl(bool on);

    CTestVNCDlg *m_pEngine = nullptr;
    CKxVNCHostDlg *m_pHostDlg = nullptr;
    CUIPushButtonEx *m_pDisconnect = nullptr;
    CUIPushButtonEx *m_pStartControl = nullptr;
    CUIPushButtonEx *m_pStopControl = nullptr;
    CUIPushButtonEx *m_pFullScreen = nullptr;
    QTimer *m_pStateTimer = nullptr;
    QString m_strPeerUserId;
    CFullScreenToolbar *m_pToolbar = nullptr;
    QTcpSocket *m_pProbe = nullptr;
    bool m_bProbeConnected = false;
    // The probe failed and the repeater was tried: later errors change nothing.
    bool m_bProbeFailed = false;
    QString m_strPeerAddress;
    Qt::WindowFlags m_savedFlags;
    bool m_bFullScreen = false;
    bool m_bCloseEmitted = false;
};
