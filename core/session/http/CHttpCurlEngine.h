#pragma once

#include <QThread>

#include <mutex>
#include <utility>
#include <vector>

class CCurlLibrary;
class CHttpClientThread;

// The one thread that carries out every started libcurl request, all side by side on one
// multi handle: a hundred uploads cost one thread, not a hundred, and a connection to a server
// is kept for the next request. Started on first use, stopped when the application object goes.
class CHttpCurlEngine : public QThread
{
public:
    static CHttpCurlEngine &GetInstance();
    // libcurl loaded and initialised, once per process (CCurlLibrary).
    static bool curlReady();
    static int pendingRequests();

    // Takes the worker over (it must have no parent); it is deleted on this engine's thread
    // once it has emitted its result or was cancelled. Returns its ticket.
    quint64 submit(CHttpClientThread *worker);
    // Drops the request of that ticket without a result; unknown or finished tickets are
    // ignored, so a late cancel is harmless. Starts no engine: without one nothing runs.
    static void cancel(quint64 ticket);

private:
    CHttpCurlEngine();
    ~CHttpCurlEngine() override;
    static void shutdown();
    void run() override;
    void release(CHttpClientThread *worker);

    std::mutex m_mutex;
    std::vector<std::pair<quint64, CHttpClientThread *>> m_incoming;
    std::vector<quint64> m_cancelled;
    bool m_bStop = false;
    const CCurlLibrary *m_pCurl = nullptr;
    void *m_pMulti = nullptr;
};
