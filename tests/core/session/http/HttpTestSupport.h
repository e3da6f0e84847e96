#pragma once

#include "session/http/CHttpClient.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <thread>

// gtest prints the error by name.
inline void PrintTo(CHttpError error, std::ostream *os)
{
    *os << httpErrorName(error);
}

namespace httptest {

using HeaderList = QList<QNetworkReply::RawHeaderPair>;
using Start = std::function<void(CHttpClient &)>;

// What the client reported for one request.
struct Outcome
{
    int signalCount = 0;
    int code = -1;
    CHttpError error = CHttpError::Other;
    QByteArray body;
    HeaderList headers;
    bool onGuiThread = false;
    bool senderIsClient = false;
};

// A request under way: the client and what it has reported so far.
struct Pending
{
    std::shared_ptr<Outcome> outcome;
    CHttpClient *client = nullptr;
};

// Starts a request, then connects to the client's signal, the order the dispatcher uses.
Pending startRequest(const Start &start, const CHttpTimeouts *timeouts = nullptr);
// Waits for the result, gives a second signal the chance to show up, deletes the client.
Outcome finish(Pending &pending, int timeoutMs = 15000);
inline Outcome runRequest(const Start &start, const CHttpTimeouts *timeouts = nullptr)
{
    Pending pending = startRequest(start, timeouts);
    return finish(pending);
}

// Short limits for time-out tests; the connect limit stays generous.
CHttpTimeouts shortTimeouts(int requestMs, int downloadMs, int stallMs);

std::string localPath(const QString &path);
QString headerValue(const HeaderList &headers, const QByteArray &name);

// Threads of this process.
int processThreadCount();

// Blocks the calling thread, without running its event loop, until cond() holds or timeoutMs
// passes; returns cond()'s last value. Results queued to this thread meanwhile stay queued.
bool waitWithoutEvents(const std::function<bool()> &cond, int timeoutMs = 10000);

// Switches the HTTP client's debug lines on while it lives.
class HttpDebugLines
{
public:
    HttpDebugLines();
    ~HttpDebugLines();
    HttpDebugLines(const HttpDebugLines &) = delete;
    HttpDebugLines &operator=(const HttpDebugLines &) = delete;

private:
    bool m_bWasEnabled = false;
};

// An HTTP server on a thread of its own, answering every request with
// 200 and a short JSON body: it serves while the test thread blocks outside its event loop.
class ThreadedHttpServer
{
public:
    ThreadedHttpServer();
    ~ThreadedHttpServer();
    ThreadedHttpServer(const ThreadedHttpServer &) = delete;
    ThreadedHttpServer &operator=(const ThreadedHttpServer &) = delete;

    bool isListening() const { return m_port != 0; }
    std::string url(const char *path) const;
    int served() const { return m_served.load(); }

private:
    void serve(std::promise<quint16> &port);

    quint16 m_port = 0;
    std::atomic<bool> m_bStop { false };
    std::atomic<int> m_served { 0 };
    std::thread m_thread;
};

} // namespace httptest
