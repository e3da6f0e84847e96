#pragma once

#include "platform/window/WindowTypes.h"

#include <QPoint>
#include <QWidget>

class CWnd;

// The top-level widget behind one CWnd: turns Qt's events into the window's messages and shows
// what the window painted or was pushed. Its window lets go of it when it is destroyed; the
// widget then ignores every event and is deleted once no event handler of its own runs.
class CHostWidget : public QWidget
{
public:
    CHostWidget(CWnd *window, Qt::WindowFlags flags);
    ~CHostWidget() override;

    CWnd *window() const { return m_window; }
    // The window is gone: no more messages; deleted now or when its handlers have returned.
    void release();
    // Moves the window with the pointer while the left button stays down (where the desktop
    // cannot move it itself).
    void beginOwnMove(const QPoint &pressedAt);
    bool isMoving() const { return m_moving; }

    // The event types of messages posted and sent to the window.
    static int postedEventType();
    static int sentEventType();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    void pumpMouse(UINT message, QMouseEvent *event);
    WPARAM mouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const;

    CWnd *m_window;
    int m_depth = 0;
    bool m_released = false;
    bool m_moving = false;
    bool m_clickActivated = false;
    QPoint m_moveOrigin;
    QPoint m_movePress;
};

#include <QEvent>
#include <QSemaphore>

#include <memory>

// A message posted to a window: handed to its pump when the event loop delivers it.
class CPostedMessageEvent : public QEvent
{
public:
    explicit CPostedMessageEvent(const MSG &message)
        : QEvent(QEvent::Type(CHostWidget::postedEventType()))
        , msg(message)
    {
    }
    MSG msg;
};

// A message sent to a window from another thread: the sender waits until the event is handled
// or dropped (the window went away), whichever comes first.
struct CSentMessage
{
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    QSemaphore done;
};

class CSentMessageEvent : public QEvent
{
public:
    explicit CSentMessageEvent(std::shared_ptr<CSentMessage> message)
        : QEvent(QEvent::Type(CHostWidget::sentEventType()))
        , sent(std::move(message))
    {
    }
    ~CSentMessageEvent() override { sent->done.release(); }
    std::shared_ptr<CSentMessage> sent;
};
