#pragma once

#include "platform/IWindowFacility.h"

// The window facility on Qt's own window calls: the window manager of the desktop does the rest.
class KXPLATFORM_EXPORT CWindowFacility : public IWindowFacility
{
public:
    void bringToFront(QWindow *window) override;
    void removeDropShadow(QWindow *window) override;
    bool isCompositingManagerRunning() override;
    void keepAboveWithoutFocus(QWindow *window) override;
    void setTopMost(QWindow *window, bool on) override;
    // The input method module the application was started with (QT_IM_MODULE, else the X
    // input method of XMODIFIERS) composes text; the plain compose table does not.
    bool isImeKeyboardLayout() override;
};
