#pragma once

#include "platform/draw/CDrawDC.h"
#include "platform/window/WindowCursors.h"
#include "platform/window/WindowTypes.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <memory>

class CDrawImage;
class CHostWidget;
class QEventLoop;
class QWidget;
class QWindow;

// A window as the calling code knows it, on a frameless top-level QWidget of its own: created
// with styles, given messages by number through WindowProc, with timers by id, painting through
// its own device context or, as a layered window, showing a picture pushed to it with per-pixel
// alpha and a constant alpha. Input, posted messages and timer messages go through the pump:
// PreTranslateMessage of the window and then of its owners, then WindowProc; sent messages go
// straight to WindowProc before SendMessage returns (from another thread, on the UI thread while
// the sender waits). Every window is a top-level popup; its owner keeps it above and destroys it
// along with itself. UI thread, except PostMessage, SendMessage and the handle look-up.
class CWnd
{
public:
    CWnd();
    // Destroys the window if it still exists (only CWnd's own handling then sees the messages:
    // a derived class destroys its window in its own destructor).
    virtual ~CWnd();
    CWnd(const CWnd &) = delete;
    CWnd &operator=(const CWnd &) = delete;

    // Creates the window hidden (unless WS_VISIBLE) at the rectangle, in screen coordinates,
    // owned by owner (none: an unowned window), and sends it WM_CREATE; false when WM_CREATE
    // answers -1, and then the window is destroyed again.
    virtual bool CreateEx(DWORD exStyle, const QString &title, DWORD style, const QRect &rect,
        CWnd *owner, UINT id = 0, UINT classStyle = CS_DBLCLKS);
    // Destroys the windows it owns, hides it, sends WM_DESTROY and WM_NCDESTROY, lets go of the
    // handle, ends a modal loop it runs, and calls PostNcDestroy last (which may delete the
    // object). False when there is no window.
    virtual bool DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The window of a live handle; null for a window that is gone. Any thread (the answer is
    // only safe to use on the UI thread).
    static CWnd *FromHandle(HWND hwnd);
    static bool IsWindow(HWND hwnd) { return FromHandle(hwnd) != nullptr; }
    UINT GetDlgCtrlID() const { return m_id; }

    // Messages.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // What a window does with a message it does not handle: WM_CLOSE destroys it, SC_CLOSE
    // becomes WM_CLOSE, a press on the caption (WM_NCLBUTTONDOWN with HTCAPTION) drags it,
    // WM_PAINT validates (erasing through WM_ERASEBKGND), WM_WINDOWPOSCHANGED becomes WM_MOVE
    // and WM_SIZE, WM_MOUSEACTIVATE activates; everything else answers 0.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool PreTranslateMessage(MSG *msg);
    // WM_COMMAND; true when handled.
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
    // The default handling of WM_CREATE; -1 stops the creation.
    virtual int OnCreate();
    virtual void PostNcDestroy();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // To a window by handle, from any thread; nothing (0, false) for a window that is gone.
    static LRESULT SendMessageTo(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    static bool PostMessageTo(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // One queued message through PreTranslateMessage (the window's, then its owners') and then
    // WindowProc. With chars, a key press that nobody took queues its WM_CHAR messages.
    void PumpMessage(const MSG &msg, const QString *chars = nullptr);
    // A timer of this window fell due.
    void PumpTimer(UINT_PTR id);

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
    bool KillTimer(UINT_PTR id);

    // Geometry, in screen coordinates for the window and client coordinates inside it.
    void GetWindowRect(QRect *rect) const;
    void GetClientRect(QRect *rect) const;
    bool MoveWindow(int x, int y, int width, int height, bool repaint = true);
    bool MoveWindow(const QRect &rect, bool repaint = true)
    {
        return MoveWindow(rect.x(), rect.y(), rect.width(), rect.height(), repaint);
    }
    // insertAfter: HWND_TOP, HWND_TOPMOST, HWND_NOTOPMOST (others keep the order).
    bool SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    // On the owner's window, or on the work area of the screen without one.
    void CenterWindow(CWnd *alternateOwner = nullptr);
    void ClientToScreen(QPoint *point) const;
    void ClientToScreen(QRect *rect) const;
    void ScreenToClient(QPoint *point) const;
    void ScreenToClient(QRect *rect) const;

    // Showing, activation, focus. ShowWindow answers whether the window was visible before.
    bool ShowWindow(int command);
    bool IsWindowVisible() const;
    bool IsIconic() const;
    bool SetForegroundWindow();
    CWnd *SetActiveWindow();
    static CWnd *GetActiveWindow();
    CWnd *SetFocus();
    static CWnd *GetFocus();
    bool EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    // The owner, and the owner at the top of the chain (the window itself without one).
    CWnd *GetParent() const;
    CWnd *GetTopLevelParent() const;

    // The mouse. With the capture every mouse message comes to this window, also from outside.
    CWnd *SetCapture();
    static bool ReleaseCapture();
    static CWnd *GetCapture();
    // TME_LEAVE: WM_MOUSELEAVE is posted once the pointer leaves (at once when it is outside).
    bool TrackMouseEvent(DWORD flags);
    // The window the last mouse message was made for.
    static CWnd *GetMouseWindow();

    DWORD GetStyle() const { return m_style; }
    DWORD GetExStyle() const { return m_exStyle; }
    UINT GetClassStyle() const { return m_classStyle; }
    bool ModifyStyle(DWORD remove, DWORD add);
    bool ModifyStyleEx(DWORD remove, DWORD add);

    void SetWindowText(const QString &text);
    QString GetWindowText() const { return m_title; }

    // The window's own device context, on its picture (which is what it shows unless layered).
    CDrawDC *GetDC();
    int ReleaseDC(CDrawDC *dc);
    void Invalidate(bool erase = true);
    // rect null: the whole client area.
    void InvalidateRect(const QRect *rect, bool erase = true);
    void ValidateRect(const QRect *rect);
    // Paints what is invalid now, before returning.
    void UpdateWindow();
    CDrawDC *BeginPaint(PAINTSTRUCT *paint);
    void EndPaint(const PAINTSTRUCT *paint);

    // A layered window (WS_EX_LAYERED) shows the source's pixels from the source point, at the
    // position and size given (both optional), with their alpha (ULW_ALPHA) and the blend's
    // constant alpha; it is repainted before this returns.
    bool UpdateLayeredWindow(CDrawDC *screen, const QPoint *position, const QSize *size,
        CDrawDC *source, const QPoint *sourcePoint, Draw::Argb colorKey,
        const BLENDFUNCTION *blend, DWORD flags);

    // The class cursor, shown while the pointer is over the window.
    void SetClassCursor(HCURSOR cursor);
    // Whether the desktop's input method composes text for the window (off by default).
    void SetInputMethodEnabled(bool enabled);
    // Whether files dragged from other programs may be dropped on the window (off by default);
    // a drop comes as WM_DROPFILES (platform/window/WindowDrops.h).
    void DragAcceptFiles(bool accept);
    HCURSOR GetClassCursor() const { return m_classCursor; }
    // What KxWin::SetCursor shows over this window.
    void ShowCursorShape(HCURSOR cursor);

    // A modal loop: runs the events until EndModalLoop, or until the window is destroyed (the
    // result then stays what it was, -1 unless set). PrepareModalLoop arms it before the window
    // is made, so that an EndModalLoop during the creation makes RunModalLoop return at once.
    void PrepareModalLoop();
    int RunModalLoop();
    void EndModalLoop(int result);
    bool ContinueModal() const { return m_continueModal; }

    // What the window shows: the last layered picture with its alpha, or its painted picture.
    QImage GetPresentedImage() const;
    // How many layered pictures it was given, and the constant alpha of the last.
    int GetLayeredUpdateCount() const { return m_layeredUpdates; }
    int GetLayeredAlpha() const { return m_layeredAlpha; }
    QWidget *GetHostWidget() const;
    // The native window (made on first show).
    QWindow *GetNativeWindow() const;

protected:
    int m_modalResult = -1;

private:
    friend class CHostWidget;

    // What the host widget tells the window.
    static void notePointer(CWnd *window, const QPoint &global);
    static QPoint lastPointer();
    void hostPaint(const QRegion &exposed);
    void hostLeft();
    bool pointerOutside() const;

    bool isLayered() const { return m_exStyle & WS_EX_LAYERED; }
    void prepareNative();
    void applyTopMost(bool changed);
    void showHost(bool activate);
    // Sends WM_WINDOWPOSCHANGED when the window's place or size differs from the last one told.
    void notifyGeometry();
    void resizeSurface(const QSize &size);
    void startMove();
    void destroyHost();
    QImage presented() const;

    HWND m_hWnd = nullptr;
    HWND m_ownerHwnd = nullptr;
    CHostWidget *m_host = nullptr;
    UINT m_id = 0;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    UINT m_classStyle = 0;
    QString m_title;
    QRect m_toldGeometry;

    std::unique_ptr<CDrawImage> m_surface;
    CDrawDC m_dc;
    QRegion m_updateRegion;
    bool m_erasePending = false;
    int m_painting = 0;

    QImage m_layeredPixels;
    int m_layeredAlpha = 255;
    int m_layeredUpdates = 0;

    HCURSOR m_classCursor = nullptr;
    bool m_hasClassCursor = false;
    bool m_trackLeave = false;
    bool m_leaveOnRelease = false;
    bool m_topMostShown = false;

    QEventLoop *m_modalLoop = nullptr;
    bool m_continueModal = false;
};
