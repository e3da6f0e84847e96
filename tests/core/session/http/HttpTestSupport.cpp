#include "HttpTestSupport.h"

#include "KxTestSupport.h"

#include "session/http/HttpLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace httptest {

Pending startRequest(const Start &start, const CHttpTimeouts *timeouts)
{
    Pending pending;
    pending.outcome = std::make_shared<Outcome>();
    pending.client = new CHttpClient;
    if (timeouts)
        pending.client->setTimeouts(*timeouts);
    start(*pending.client);
    std::shared_ptr<Outcome> outcome = pending.outcome;
    CHttpClient *client = pending.client;
    QObject::connect(client, &CHttpClient::HttpReplyFinished, client,
        [outcome, client](
            CHttpClient *sender, int code, const QByteArray &body, const HeaderList &headers) {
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

Outcome finish(Pending &pending, int timeoutMs)
{
    std::shared_ptr<Outcome> outcome = pending.outcome;
    EXPECT_TRUE(kxtest::waitUntil([outcome] { return outcome->signalCount > 0; }, timeoutMs))
        << "no HttpReplyFinished";
    kxtest::spinFor(20);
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

QString headerValue(const HeaderList &headers, const QByteArray &name)
{
    for (const QNetworkReply::RawHeaderPair &header : headers) {
        if (header.first.toLower() == name.toLower())
            return QString::fromLatin1(header.second);
    }
    return QString();
}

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
    m_bWasEnabled = category.isDebugEnabled();
    category.setEnabled(QtDebugMsg, true);
}

HttpDebugLines::~HttpDebugLines()
{
    const_cast<QLoggingCategory &>(lcKxHttp()).setEnabled(QtDebugMsg, m_bWasEnabled);
}

ThreadedHttpServer::ThreadedHttpServer()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(addr);
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0
        || ::listen(m_fd, 16) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &length) != 0)
        return;
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { serve(); });
}

ThreadedHttpServer::~ThreadedHttpServer()
{
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR); // ends the accept()
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string ThreadedHttpServer::url(const char *path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void ThreadedHttpServer::serve()
{
    for (;;) {
        const int peer = ::accept(m_fd, nullptr, nullptr);
        if (peer < 0)
            return;
        QByteArray request;
        char chunk[4096];
        int headerEnd = -1;
        qsizetype wanted = -1;
        while (wanted < 0 || request.size() < wanted) {
            const ssize_t got = ::recv(peer, chunk, sizeof(chunk), 0);
            if (got <= 0)
                break;
            request.append(chunk, int(got));
            if (headerEnd < 0 && (headerEnd = request.indexOf("\r\n\r\n")) >= 0) {
                qsizetype contentLength = 0;
                for (const QByteArray &line : request.left(headerEnd).split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        contentLength = line.mid(15).trimmed().toLongLong();
                }
                wanted = headerEnd + 4 + contentLength;
            }
        }
        const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                  "Content-Length: 10\r\nConnection: close\r\n\r\n{\"code\":0}";
        ::send(peer, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
        ::close(peer);
        ++m_served;
    }
}

} // namespace httptest
