#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// One message as the receiving window gets it.
struct WindowMessage
{
    enum Kind : quint8 { Sent = 0, Posted = 1, CopyData = 2 };

    Kind kind = Posted;
    // The receiver's registered number of name (0 when it has none, and for copy data).
    unsigned int message = 0;
    // The registered message's name, which is what travels between programs.
    QString name;
    quint64 wParam = 0;
    qint64 lParam = 0;
    // Copy data: the data word and the bytes.
    quint64 dataWord = 0;
    QByteArray data;
};

// Handles one message; what it returns is the answer of a sent message or copy data.
using WindowMessageHandler = std::function<qint64(const WindowMessage &)>;

// A window that other programs of the same user can find and send messages to. Messages reach
// the handler on the thread that opened it, while its event loop runs.
class KXPLATFORM_EXPORT IWindowEndpoint
{
public:
    virtual ~IWindowEndpoint();
    // The window's id, passed to other programs as a decimal number; 0 when it could not open.
    virtual quint32 windowId() const = 0;
    virtual QString title() const = 0;
    // Changes the title the window is found by; false when it can no longer be reached.
    virtual bool setTitle(const QString &title) = 0;
};

// Registered window messages, copy data, and finding a program's window.
class KXPLATFORM_EXPORT IWindowMessages
{
public:
    // Posted to every window of the user.
    static constexpr quint32 Broadcast = 0xffffffffu;

    virtual ~IWindowMessages();

    // The process's number of a message name: the same name always gives the same number, from
    // 0xC000 up; 0 for an empty name or when the numbers run out. Any thread.
    static unsigned int registerMessage(const QString &name);
    // The name of a registered number; empty for any other.
    static QString messageName(unsigned int message);

    // Opens a window of this process under a title. The window exists until the object goes.
    virtual std::unique_ptr<IWindowEndpoint> openEndpoint(
        const QString &title, WindowMessageHandler handler)
        = 0;
    // A live window with exactly this title; 0 when there is none.
    virtual quint32 findWindow(const QString &title) = 0;
    virtual bool isWindow(quint32 window) = 0;
    // A live window whose process runs as this user and, where the system records login
    // sessions, in this process's session.
    virtual bool isWindowOfThisSession(quint32 window) { return isWindow(window); }
    // Delivers a registered message and waits until the window has handled it; false when the
    // window is not there, refused it or did not answer in time. *result: the handler's answer.
    virtual bool sendMessage(quint32 window, unsigned int message, quint64 wParam, qint64 lParam,
        qint64 *result = nullptr)
        = 0;
    // Queues a registered message for the window (every window for Broadcast) without waiting
    // for it to be handled; false when it could not be handed over.
    virtual bool postMessage(quint32 window, unsigned int message, quint64 wParam, qint64 lParam)
        = 0;
    // Sends bytes with a data word, waiting as sendMessage does.
    virtual bool sendCopyData(quint32 window, quint64 wParam, quint64 dataWord,
        const QByteArray &data, qint64 *result = nullptr)
        = 0;
};
