#pragma once

// What the skin's window tests share: a skinned dialog shown on the X server and waited for,
// the pointer moved onto a point of it until the dialog has seen the move, and a window's
// place as the server has it.
#include "SkinTestControls.h"

#include "KxTestLoop.h"
#include "KxX11Input.h"

#include <QGuiApplication>
#include <QWindow>

namespace skinx11 {

// A skinned dialog that counts the key-ups its window procedure sees: every key-up passes the
// dialog's filter, so it tells a test that the key before it is through.
class WatchedDialog : public CxSkinDialog
{
public:
    int keyUps = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYUP)
            ++keyUps;
        return CxSkinDialog::WindowProc(message, wParam, lParam);
    }
};

// Taps the key and waits until the dialog had its key-up.
inline bool tap(kxtest::X11Input &server, WatchedDialog &dialog, unsigned long keysym)
{
    const int before = dialog.keyUps;
    server.tapKey(keysym);
    return kxtest::waitUntil([&] { return dialog.keyUps > before; });
}

inline bool exposed(CWnd &window)
{
    QWindow *native = window.GetNativeWindow();
    return native && native->isExposed();
}

// Shows the dialog and waits until it is on view and has the keyboard focus.
inline bool showDialog(kxtest::X11Input &server, CxSkinDialog &dialog)
{
    dialog.ShowWindow(SW_SHOW);
    return kxtest::waitUntil([&] {
        return exposed(dialog) && server.inputFocus() == dialog.GetNativeWindow()->winId();
    });
}

// The dialog's client point on the screen.
inline QPoint onScreen(CxSkinDialog &dialog, int x, int y)
{
    QPoint point(x, y);
    dialog.ClientToScreen(&point);
    return point;
}

// Moves the pointer to the client point and waits until the control heard of it (a move, or
// with a null control until the window had a mouse message at that point).
inline bool pointAt(
    kxtest::X11Input &server, CxSkinDialog &dialog, int x, int y, TestCtrl *hears = nullptr)
{
    const int before = hears ? hears->count(QStringLiteral("move")) : 0;
    server.moveTo(onScreen(dialog, x, y));
    return kxtest::waitUntil([&] {
        if (hears)
            return hears->count(QStringLiteral("move")) > before;
        return KxWin::GetCursorPos() == onScreen(dialog, x, y);
    });
}

inline QRect serverRect(kxtest::X11Input &server, CWnd &window)
{
    QWindow *native = window.GetNativeWindow();
    return native ? server.windowGeometry(native->winId()) : QRect();
}

} // namespace skinx11
