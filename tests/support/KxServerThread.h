#pragma once

// The local test server on a thread of its own, for code under test that blocks the test's
// thread while it waits for an answer (a synchronous SOAP call). Only for tests that link
// KxLocalServerLib.

#include "LocalFixture.h"
#include "LocalServerSet.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace kxtest {

class ServerThread
{
public:
    ServerThread()
    {
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }
    ~ServerThread()
    {
        run([this] { m_servers.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    ServerThread(const ServerThread &) = delete;
    ServerThread &operator=(const ServerThread &) = delete;

    // Starts the listeners from the fixture on the server's thread; false with the reason.
    bool start(const QByteArray &fixtureJson, const CLocalServerOptions &options, QString *error)
    {
        bool started = false;
        run([&] {
            CLocalFixture fixture;
            if (!fixture.loadJson(fixtureJson, error))
                return;
            m_servers = std::make_unique<CLocalServerSet>();
            started = m_servers->start(fixture, options, error);
        });
        return started;
    }
    // Runs work on the server's thread and waits for it: the only way a test reads or switches
    // the servers' state.
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
    }
    CLocalServerSet *servers() const { return m_servers.get(); }

private:
    QThread m_thread;
    QObject *m_context = new QObject;
    std::unique_ptr<CLocalServerSet> m_servers;
};

} // namespace kxtest
