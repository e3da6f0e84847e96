#pragma once

#include "platform/window/WindowTypes.h"

#include <QEvent>
#include <QtGlobal>

class QObject;

// The window messages between the updater's own parts. Their numbers are those the updater's
// windows have always used; a window of the updater takes them as CUpdaterMessageEvent.
enum UpdaterMessage : unsigned int {
    WM_SHOW_ERROR = 1135,
    WM_DOWNLOAD_DONE = 1136,
    WM_CHECK_STARTED = 1137,
    WM_DOWNLOAD_PROGRESS = 13367,
};

// The command ids of WM_COMMAND (its wParam).
enum UpdaterCommand : unsigned int {
    ID_MINIMIZE_WINDOW = 1002,
    ID_RESTORE_WINDOW = 32887,
    ID_CLOSE_UPDATER = 32888,
    ID_NO_OPERATION = 32889,
    ID_DESTROY_WINDOW = 32890,
};

// The main window's own messages and timer, and the waiting dialog's.
enum UpdaterWindowMessage : unsigned int {
    // wParam: a control of the dialog to redraw.
    WM_REDRAW_CONTROL = 1133,
    WM_APPBAR_CALLBACK = 1174,
    WM_START_ANIMATION = 2024,
};
enum : unsigned int {
    TIMER_START_CHECK = 1234,
};

// One window message as an event of the receiving window's thread.
class CUpdaterMessageEvent : public QEvent
{
public:
    CUpdaterMessageEvent(unsigned int message, quint64 wParam, qint64 lParam);

    // The event type of every updater message.
    static QEvent::Type EventType();

    unsigned int Message() const { return m_message; }
    quint64 WParam() const { return m_wParam; }
    qint64 LParam() const { return m_lParam; }

    // Queues the message for the window without waiting (any thread); false without a window.
    static bool Post(QObject *window, unsigned int message, quint64 wParam, qint64 lParam);

private:
    unsigned int m_message;
    quint64 m_wParam;
    qint64 m_lParam;
};
