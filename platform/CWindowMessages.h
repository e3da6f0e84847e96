#pragma once

#include "platform/IWindowMessages.h"
#include "platform/KxPlatformGlobal.h"

#include <QString>

#include <memory>

// Window messages between the programs of one user over local sockets. Each window is a socket
// "<id>-<title key>" in a folder only the user may enter (0700, sockets 0600), and a window
// takes messages only from processes of its own user (the peer's credentials are checked). A
// window id holds the process id, so ids of live windows never meet, whatever the display.
class KXPLATFORM_EXPORT CWindowMessages : public IWindowMessages
{
public:
    struct Shared;

    // folder: where the windows live; empty: "windows" below CPrivateDir::runtimeDir().
    explicit CWindowMessages(const QString &folder = QString());
    ~CWindowMessages() override;

    std::unique_ptr<IWindowEndpoint> openEndpoint(
        const QString &title, WindowMessageHandler handler) override;
    quint32 findWindow(const QString &title) override;
    bool isWindow(quint32 window) override;
    bool isWindowOfThisSession(quint32 window) override;
    bool sendMessage(quint32 window, unsigned int message, quint64 wParam, qint64 lParam,
        qint64 *result = nullptr) override;
    bool postMessage(quint32 window, unsigned int message, quint64 wParam, qint64 lParam) override;
    bool sendCopyData(quint32 window, quint64 wParam, quint64 dataWord, const QByteArray &data,
        qint64 *result = nullptr) override;

    // The folder of the windows; empty when no private folder could be made.
    QString folder() const;
    // The longest a send waits for the window to take and answer it (10 seconds).
    void setTimeout(int ms);
    // Only messages from this user are taken (the process's own by default); windows opened
    // later check it.
    void setPeerUid(unsigned int uid);
    // The name of a title in the socket names.
    static QString titleKey(const QString &title);

private:
    bool deliver(quint32 window, const WindowMessage &message, qint64 *result);

    std::shared_ptr<Shared> m_shared;
};
