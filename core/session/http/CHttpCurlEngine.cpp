#include "session/http/CHttpCurlEngine.h"

#include "session/http/CCurlLibrary.h"
#include "session/http/CHttpClientThread.h"
#include "session/http/HttpLog.h"

#include <QCoreApplication>

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <map>

namespace {

// How long the thread sleeps when nothing is under way; new work and cancels wake it at once.
constexpr int kIdlePollMs = 60000;
// Transfers under way are looked at at least this often (progress, stall watch).
constexpr int kBusyPollMs = 1000;

std::mutex g_instanceMutex;
CHttpCurlEngine *g_instance = nullptr;
std::atomic<int> g_pending { 0 };
// Process-wide, so a ticket of an engine that was shut down never names a later request.
std::atomic<quint64> g_lastTicket { 0 };

} // namespace

CHttpCurlEngine &CHttpCurlEngine::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) {
        g_instance = new CHttpCurlEngine;
        g_instance->setObjectName(QStringLiteral("kx.http.curl"));
        if (g_instance->m_pMulti)
            g_instance->start();
        // In-flight requests end with the application: nobody is left to hear their results.
        qAddPostRoutine(&CHttpCurlEngine::shutdown);
    }
    return *g_instance;
}

bool CHttpCurlEngine::curlReady()
{
    return CCurlLibrary::instance() != nullptr;
}

int CHttpCurlEngine::pendingRequests()
{
    return g_pending.load();
}

CHttpCurlEngine::CHttpCurlEngine()
    : m_pCurl(CCurlLibrary::instance())
{
    if (m_pCurl)
        m_pMulti = m_pCurl->multiInit();
    if (!m_pMulti)
        qCWarning(lcKxHttp) << "CHttpCurlEngine: libcurl could not be started";
}

CHttpCurlEngine::~CHttpCurlEngine()
{
    if (m_pMulti)
        m_pCurl->multiCleanup(static_cast<CURLM *>(m_pMulti));
}

void CHttpCurlEngine::shutdown()
{
    CHttpCurlEngine *engine = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        std::swap(engine, g_instance);
    }
    if (!engine)
        return;
    {
        std::lock_guard<std::mutex> lock(engine->m_mutex);
        engine->m_bStop = true;
    }
    if (engine->m_pMulti)
        engine->m_pCurl->multiWakeup(static_cast<CURLM *>(engine->m_pMulti));
    engine->wait();
    delete engine;
}

quint64 CHttpCurlEngine::submit(CHttpClientThread *worker)
{
    ++g_pending;
    if (!m_pMulti) {
        // Reported from here; the result still reaches a queued receiver later.
        worker->endTransfer(CHttpClientThread::RESULT_INIT_FAILED);
        release(worker);
        return 0;
    }
    worker->moveToThread(this);
    const quint64 ticket = ++g_lastTicket;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_incoming.emplace_back(ticket, worker);
    }
    m_pCurl->multiWakeup(static_cast<CURLM *>(m_pMulti));
    return ticket;
}

void CHttpCurlEngine::cancel(quint64 ticket)
{
    std::lock_guard<std::mutex> instanceLock(g_instanceMutex);
    CHttpCurlEngine *engine = g_instance;
    if (!engine || !engine->m_pMulti)
        return;
    {
        std::lock_guard<std::mutex> lock(engine->m_mutex);
        engine->m_cancelled.push_back(ticket);
    }
    engine->m_pCurl->multiWakeup(static_cast<CURLM *>(engine->m_pMulti));
}

void CHttpCurlEngine::release(CHttpClientThread *worker)
{
    // The client may be going on its own thread at this very moment: its destructor calls the
    // worker's metaObject() for every connection it still has, which must not meet the worker's
    // destructor. Cut first, under both objects' locks: then the client is done with the worker
    // or finds no connection left. A result already queued still reaches a client that lives.
    worker->disconnect();
    delete worker;
    --g_pending;
}

void CHttpCurlEngine::run()
{
    auto *multi = static_cast<CURLM *>(m_pMulti);
    struct Active
    {
        CHttpClientThread *worker = nullptr;
        CURL *curl = nullptr;
    };
    std::map<quint64, Active> active;
    std::map<CURL *, quint64> tickets;
    auto drop = [&](std::map<quint64, Active>::iterator it) {
        m_pCurl->multiRemoveHandle(multi, it->second.curl);
        tickets.erase(it->second.curl);
        release(it->second.worker);
        active.erase(it);
    };

    for (;;) {
        std::vector<std::pair<quint64, CHttpClientThread *>> incoming;
        std::vector<quint64> cancelled;
        bool stop = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            incoming.swap(m_incoming);
            cancelled.swap(m_cancelled);
            stop = m_bStop;
        }
        if (stop) {
            for (const auto &entry : incoming)
                release(entry.second);
            break;
        }
        for (const auto &[ticket, worker] : incoming) {
            auto *curl = static_cast<CURL *>(worker->beginTransfer());
            if (curl && m_pCurl->multiAddHandle(multi, curl) == CURLM_OK) {
                active.emplace(ticket, Active { worker, curl });
                tickets.emplace(curl, ticket);
                continue;
            }
            worker->endTransfer(CHttpClientThread::RESULT_INIT_FAILED);
            release(worker);
        }
        for (quint64 ticket : cancelled) {
            const auto it = active.find(ticket);
            if (it != active.end())
                drop(it);
        }

        int running = 0;
        m_pCurl->multiPerform(multi, &running);
        int left = 0;
        while (CURLMsg *message = m_pCurl->multiInfoRead(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            // The message does not outlive the removal of its handle.
            CURL *curl = message->easy_handle;
            const int result = int(message->data.result);
            m_pCurl->multiRemoveHandle(multi, curl);
            const auto found = tickets.find(curl);
            if (found == tickets.end())
                continue;
            const auto it = active.find(found->second);
            tickets.erase(found);
            CHttpClientThread *worker = it->second.worker;
            active.erase(it);
            worker->endTransfer(result);
            release(worker);
        }

        int pollMs = active.empty() ? kIdlePollMs : kBusyPollMs;
        for (const auto &entry : active) {
            const int stallMs = entry.second.worker->stallCheckMs();
            if (stallMs > 0)
                pollMs = std::min(pollMs, std::max(10, stallMs / 4));
        }
        m_pCurl->multiPoll(multi, nullptr, 0, pollMs, nullptr);
    }
    while (!active.empty())
        drop(active.begin());
    // OpenSSL keeps state per thread (its random generators), freed when the thread ends. Qt's
    // threads are detached, so a process may end before that: free it here.
    OPENSSL_thread_stop();
}
