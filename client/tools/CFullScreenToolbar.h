#pragma once

#include "foundation/CKxGeneralDialog.h"

class CKxPushButtonEx;

// The small bar over a full-screen remote desktop that repeats the remote-help window's
// buttons: start control, stop control, disconnect, exit full screen.
class CFullScreenToolbar : public CKxGeneralDialog
{
    Q_OBJECT
public:
    explicit CFullScreenToolbar(QWidget *parent);

    CKxPushButtonEx *startControlButton() const { return m_pStartControl; }
    CKxPushButtonEx *stopControlButton() const { return m_pStopControl; }
    CKxPushButtonEx *disconnectButton() const { return m_pDisconnect; }
    CKxPushButtonEx *exitFullScreenButton() const { return m_pExitFullScreen; }

private:
    CKxPushButtonEx *makeButton(const char *textKey);

    CKxPushButtonEx *m_pStartControl = nullptr;
    CKxPushButtonEx *m_pStopControl = nullptr;
    CKxPushButtonEx *m_pDisconnect = nullptr;
    CKxPushButtonEx *m_pExitFullScreen = nullptr;
};
