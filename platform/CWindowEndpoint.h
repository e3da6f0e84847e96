#pragma once

#include "platform/CWindowMessages.h"
#include "platform/IWindowMessages.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

// One window of CWindowMessages: a local server on its socket. Lives on the thread that opened
// it; messages from other processes are read there, one frame per connection.
class CWindowEndpoint : public QObject, public IWindowEndpoint
{
    Q_OBJECT
public:
    CWindowEndpoint(std::shared_ptr<CWindowMessages::Shared> shared, const QString &title,
        WindowMessageHandler handler);
    ~CWindowEndpoint() override;

    quint32 windowId() const override { return m_id; }
    QString title() const override { return m_title; }
    bool setTitle(const QString &title) override;

    // A message from this process's own thread: handled now (sent) or from the event loop
    // (posted), as a window procedure would be called.
    qint64 deliverDirect(const WindowMessage &message);
    void postDirect(const WindowMessage &message);

private:
    bool listen();
    void acceptConnections();
    void readFrom(QLocalSocket *socket);
    void drop(QLocalSocket *socket);
    // Calls the handler; false when the endpoint went away inside it.
    bool handle(const WindowMessage &message, qint64 *result);

    std::shared_ptr<CWindowMessages::Shared> m_shared;
    quint32 m_id = 0;
    QString m_title;
    WindowMessageHandler m_handler;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QByteArray> m_buffers;
};
