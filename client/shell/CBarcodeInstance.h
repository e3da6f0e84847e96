#pragma once

#include "shell/CQrEncoder.h"

#include <QString>

class QPixmap;

// The client's QR Code encoder: a text as a symbol of one pixel per module, with a quiet zone
// of four white modules on every side. One object for the process, used on the GUI thread
// only; each call reuses its encoder state.
class CBarcodeInstance
{
public:
    static CBarcodeInstance *GetInstance();
    virtual ~CBarcodeInstance();

    // A new pixmap of (N + 8) x (N + 8) pixels owned by the caller, N the symbol's side;
    // null for an empty text or one too long for version 40 at level M. The text is encoded
    // as UTF-8.
    QPixmap *encodeToPixmap(const QString &text);

    // The state of the last call.
    const CQrEncoder &encoder() const { return m_encoder; }

    CBarcodeInstance(const CBarcodeInstance &) = delete;
    CBarcodeInstance &operator=(const CBarcodeInstance &) = delete;

private:
    CBarcodeInstance() = default;

    CQrEncoder m_encoder;
};
