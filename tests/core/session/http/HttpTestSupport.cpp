/*
 * Runs single HTTP requests for tests and records what the client reports, with a small local
 * server to send them to. startRequest hands back a Pending whose Outcome is filled in by the
 * client's signal; finish waits for that signal, deletes the client and returns a copy.
 * ThreadedHttpServer answers from its own thread with blocking sockets, so it keeps serving while
 * the test thread sits in waitWithoutEvents.
 */
#include "HttpTestSupport.h"

#include "KxTestSupport.h"

#include "session/http/HttpLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace httptest {

// Time-outs are set before the start so that they apply to this request; null leaves the client's
// own. The result must not be signalled from within start(), because nothing is connected yet.
Pending startRequest(const Start &start, const CHttpTimeouts *timeouts)
{
    Pending pending;
    pending.outcome = std::make_shared<Outcome>();
    pending.client = new CHttpClient;
    if (timeouts)
        pending.client->setTimeouts(*timeouts);
    start(*pending.client);
    // The lambda shares ownership of the Outcome, so it stays valid however the returned Pending
    // is copied or dropped.
    std::shared_ptr<Outcome> outcome = pending.outcome;
    CHttpClient *client = pending.client;
    QObject::connect(client, &CHttpClient::HttpReplyFinished, client,
        [outcome, client](
            CHttpClient *sender, int code, const QByteArray &body, const HeaderList &headers) {
            // A count rather than a flag, so that a repeated signal shows up; the other fields
            // then hold the latest report.
            ++outcome->signalCount;
            outcome->code = code;
            outcome->error = sender->getError();
            outcome->body = body;
            outcome->headers = headers;
            outcome->senderIsClient = sender == client;
            outcome->onGuiThread
                = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    return pending;
}

// On a time-out the test is marked failed but the client is still deleted, and the Outcome comes
// back with signalCount 0 and code -1.
Outcome finish(Pending &pending, int timeoutMs)
{
    std::shared_ptr<Outcome> outcome = pending.outcome;
    EXPECT_TRUE(kxtest::waitUntil([outcome] { return outcome->signalCount > 0; }, timeoutMs))
        << "no HttpReplyFinished";
    // What was posted to the client meanwhile reaches it before it goes.
    QCoreApplication::sendPostedEvents();
    delete pending.client;
    pending.client = nullptr;
    return *outcome;
}

CHttpTimeouts shortTimeouts(int requestMs, int downloadMs, int stallMs)
{
    CHttpTimeouts timeouts;
    timeouts.setConnectMs(5000);
    timeouts.setRequestMs(requestMs);
    timeouts.setDownloadMs(downloadMs);
    timeouts.setDownloadStallMs(stallMs);
    return timeouts;
}

std::string localPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Names are compared without regard to case and the first match wins; an absent header gives a
// null string.
QString headerValue(const HeaderList &headers, const QByteArray &name)
{
    for (const QNetworkReply::RawHeaderPair &header : headers) {
        if (header.first.toLower() == name.toLower())
            return QString::fromLatin1(header.second);
    }
    return QString();
}

// Linux lists one directory per thread here.
int processThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

bool waitWithoutEvents(const std::function<bool()> &cond, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        // The condition gets a last look at the deadline, so a change during the final sleep still
        // counts.
        if (timer.elapsed() >= timeoutMs)
            return cond();
        QThread::msleep(1);
    }
    return true;
}

HttpDebugLines::HttpDebugLines()
{
    // The category object is a plain static behind a const accessor.
    auto &category = const_cast<QLoggingCategory &>(lcKxHttp());
    // Saved before switching on, so the destructor restores the earlier state and nested instances
    // unwind correctly.
    m_bWasEnabled = category.isDebugEnabled();
    category.setEnabled(QtDebugMsg, true);
}

HttpDebugLines::~HttpDebugLines()
{
    const_cast<QLoggingCategory &>(lcKxHttp()).setEnabled(QtDebugMsg, m_bWasEnabled);
}

// Blocks until the thread has reported its port, so url() is usable as soon as the object exists.
// serve() must therefore set the promise on each path.
ThreadedHttpServer::ThreadedHttpServer()
{
    std::promise<quint16> port;
    m_thread = std::thread([this, &port] { serve(port); });
    m_port = port.get_future().get();
}

// An idle server sees the flag within its 20 ms wait; a request in progress is finished first.
ThreadedHttpServer::~ThreadedHttpServer()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
}

std::string ThreadedHttpServer::url(const char *path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Qt's blocking socket calls: this thread runs no event loop.
void ThreadedHttpServer::serve(std::promise<quint16> &port)
{
    QTcpServer server;
    // Port 0 lets the system pick a free one. Reporting 0 on failure makes isListening() false.
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        port.set_value(0);
        return;
    }
    port.set_value(server.serverPort());
    while (!m_bStop) {
        if (!server.waitForNewConnection(20))
            continue;
        // Declared after the server, its parent object, and so deleted before it.
        std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
        QByteArray request;
        qsizetype wanted = -1;
        while ((wanted < 0 || request.size() < wanted) && peer->waitForReadyRead(5000)) {
            request += peer->readAll();
            const int headerEnd = request.indexOf("\r\n\r\n");
            if (wanted >= 0 || headerEnd < 0)
                continue;
            qsizetype contentLength = 0;
            for (const QByteArray &line : request.left(headerEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    contentLength = line.mid(15).trimmed().toLongLong();
            }
            // With the blank line found at 100 and a Content-Length of 20, the request is complete
            // at 100 + 4 + 20 = 124 bytes. Without that header the length counts as 0.
            wanted = headerEnd + 4 + contentLength;
        }
        peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                    "Content-Length: 10\r\nConnection: close\r\n\r\n{\"code\":0}");
        peer->waitForBytesWritten(5000);
        peer->disconnectFromHost();
        // The socket may already have closed at once, and waiting on an unconnected one only
        // brings a Qt warning.
        if (peer->state() != QAbstractSocket::UnconnectedState)
            peer->waitForDisconnected(5000);
        ++m_served;
    }
}

} // namespace httptest
