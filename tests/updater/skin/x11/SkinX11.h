#pragma once

// What the skin's window tests share: a skinned dialog shown on the X server and waited for,
// the pointer moved onto a point of it until the dialog has seen the move, and a window's
// place as the server has it.
#include "CmlTestSkin.h"
#include "SkinTestControls.h"

#include "KxTestLoop.h"
#include "KxX11Input.h"

#include "platform/window/KxWindowLayer.h"
#include "platform/window/fakes/ManualMediaTimers.h"

#include <QGuiApplication>
#include <QWindow>

#include <memory>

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

// What each gallery test sets up and tears down: real input on the X server, a skin folder,
// the recording handler's journal, optionally manual media timers, a controller, and the
// dialogs it loads from markup (each a local of the test, gone before the controller).
class GalleryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(m_server.isValid());
        cmltest::RecordingHandler::journal = &m_journal;
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
    }
    void TearDown() override
    {
        if (m_controller)
            m_controller->Release();
        if (m_timers)
            KxWindowLayer::setMediaTimers(m_previousTimers);
        cmltest::RecordingHandler::journal = nullptr;
    }
    // GIF frames and repeats advance only when the test says so.
    void useManualMediaTimers()
    {
        m_timers = std::make_shared<ManualMediaTimers>();
        m_previousTimers = KxWindowLayer::setMediaTimers(m_timers);
    }
    // Makes the dialog and loads the markup, written to the skin folder, into it.
    bool load(WatchedDialog &dialog, const QString &file, const char *markup)
    {
        m_loaded = &dialog;
        return dialog.Create(0, nullptr)
            && m_controller->LoadWindow(m_skin.write(file, markup), &dialog, nullptr) == 1;
    }
    // The loaded dialog's control of that name; null when there is none.
    CxSkinCtrl *named(const QString &name) const
    {
        for (int i = 0; m_loaded && i < m_loaded->GetChildCount(); ++i) {
            auto *ctrl = dynamic_cast<CxSkinCtrl *>(m_loaded->GetChildAt(i));
            if (ctrl && ctrl->GetName() == name)
                return ctrl;
        }
        return nullptr;
    }

    kxtest::X11Input m_server;
    cmltest::SkinFolder m_skin;
    QStringList m_journal;
    std::shared_ptr<ManualMediaTimers> m_timers;
    std::shared_ptr<IMediaTimers> m_previousTimers;
    ICmlController *m_controller = nullptr;
    WatchedDialog *m_loaded = nullptr;
};

} // namespace skinx11
