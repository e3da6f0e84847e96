// Small requests one after the other against the in-process server: the HTTP client beside the
// plain library doing the same work in the same run (a QNetworkAccessManager loop for GET, a
// reused libcurl easy handle for POST). The ratios are printed at the end.
#include "LocalHttpServer.h"
#include "session/http/CHttpClient.h"
#include "KxBenchRatios.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace {

const int kRequests = 200;
std::map<std::string, double> g_secondsPerBatch;

// Runs the event loop until start()'s request calls the quit function it was given.
bool runUntilQuit(const std::function<void(const std::function<void()> &quit)> &start)
{
    QEventLoop loop;
    bool quitted = false;
    // Ends the wait after ten seconds with quitted still false, which callers take as a failure.
    // The limit is for one call: a single request in most benchmarks, the whole batch of 200 in
    // the libcurl one.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    start([&] {
        quitted = true;
        // Queued because quit may be called before exec() has begun, when a direct quit would be
        // lost, or from another thread, as the libcurl worker does. The event waits until the loop
        // runs and is handled on the loop's thread.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    return quitted;
}

struct Server
{
    Server()
    {
        ok = server.listenHttp();
        // The body must not be empty, since both raw loops count an empty answer as a failure. GET
        // and POST share the route.
        server.addRoute("*", "/api/ping", 200, R"({"code":0})");
    }
    std::string url() const { return server.httpUrl(QStringLiteral("/api/ping")).toStdString(); }
    LocalHttpServer server;
    bool ok = false;
};

// Runs one batch per iteration and keeps the mean wall time of a batch under the name.
void measure(benchmark::State &state, const std::string &name, const std::function<bool()> &batch)
{
    QElapsedTimer total;
    total.start();
    int64_t batches = 0;
    for (auto _ : state) {
        if (!batch()) {
            // A failed batch returns before the mean is stored, so this run adds no figure for the
            // ratio.
            state.SkipWithError("a request failed");
            return;
        }
        ++batches;
    }
    // The library may call a benchmark several times while it looks for an iteration count; each
    // call overwrites the entry, so the last one stands. 50 batches in 4 s are kept as 0.08 s.
    g_secondsPerBatch[name] = double(total.nsecsElapsed()) / 1e9 / double(batches);
    state.SetItemsProcessed(batches * kRequests);
}

// One request through a fresh client, the dispatcher's way; its code, -1 when none came.
int clientRequest(const std::function<void(CHttpClient &)> &send)
{
    CHttpClient client;
    int code = -1;
    runUntilQuit([&](const std::function<void()> &quit) {
        // Connected before the request is sent, so that even an early answer is seen. quit is
        // captured by value, since the function it refers to lasts only until start() returns,
        // before the loop runs.
        QObject::connect(
            &client, &CHttpClient::HttpReplyFinished, [&code, quit](CHttpClient *, int nError) {
                code = nError;
                quit();
            });
        send(client);
    });
    return code;
}

void BM_ClientGet(benchmark::State &state)
{
    Server s;
    const std::string url = s.url();
    measure(state, "client get", [&] {
        for (int i = 0; i < kRequests; ++i) {
            // Code 0 is success; any other code, and the -1 left by a timeout, ends the batch.
            if (clientRequest([&](CHttpClient &client) { client.get(url); }) != 0)
                return false;
        }
        return true;
    });
}

void BM_RawManagerGet(benchmark::State &state)
{
    Server s;
    const QUrl url(QString::fromStdString(s.url()));
    // One manager serves all requests, so it can keep its connection open between them, while the
    // client benchmark makes a new CHttpClient each time.
    QNetworkAccessManager manager;
    measure(state, "raw get", [&] {
        for (int i = 0; i < kRequests; ++i) {
            QNetworkReply *reply = nullptr;
            const bool finished = runUntilQuit([&](const std::function<void()> &quit) {
                reply = manager.get(QNetworkRequest(url));
                // Connecting after get() misses nothing, as the reply finishes through the event
                // loop, which has not started yet.
                QObject::connect(reply, &QNetworkReply::finished, quit);
            });
            if (!finished)
                return false;
            // Taken before the delete below, because the error and the body belong to the reply,
            // which the caller of get() has to free.
            const bool ok = reply->error() == QNetworkReply::NoError && !reply->readAll().isEmpty();
            delete reply;
            if (!ok)
                return false;
        }
        return true;
    });
}

void BM_ClientPost(benchmark::State &state)
{
    Server s;
    const std::string url = s.url();
    measure(state, "client post", [&] {
        for (int i = 0; i < kRequests; ++i) {
            if (clientRequest([&](CHttpClient &client) { client.post(url, "a=1&b=2"); }) != 0)
                return false;
        }
        return true;
    });
}

size_t keepBody(char *data, size_t size, size_t count, void *body)
{
    static_cast<std::string *>(body)->append(data, size * count);
    // libcurl takes any count other than the one it passed in as an error and aborts the transfer.
    // It may deliver a body in several pieces, hence the append here and the clear before each
    // request.
    return size * count;
}

void BM_RawCurlPost(benchmark::State &state)
{
    Server s;
    const std::string url = s.url();
    // Done before the worker starts, since global setup is not thread-safe in every build of
    // libcurl.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    measure(state, "raw post", [&] {
        bool ok = true;
        std::thread worker;
        // The server answers on this thread's event loop, so libcurl runs on another.
        runUntilQuit([&](const std::function<void()> &quit) {
            // quit is copied because the thread outlives the call that passed it in; the rest is
            // captured by reference and stays valid until the join.
            worker = std::thread([&, quit] {
                // One handle for the whole batch lets libcurl reuse its connection; a new handle
                // for each request would add a connect to every one.
                CURL *curl = curl_easy_init();
                std::string body;
                curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
                // Keeps libcurl from using signals for its timeouts, which is unsafe outside the
                // main thread.
                curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
                curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "a=1&b=2");
                curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBody);
                curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
                for (int i = 0; i < kRequests && ok; ++i) {
                    body.clear();
                    ok = curl_easy_perform(curl) == CURLE_OK && !body.empty();
                }
                curl_easy_cleanup(curl);
                quit();
            });
        });
        // The worker writes ok and uses url and body through references, so it has to end before
        // ok is read and these locals go.
        worker.join();
        return ok;
    });
}

void printRatio(const char *what, const std::string &client, const std::string &raw)
{
    // count() is asked first because operator[] would insert a missing name. When a filter leaves
    // out one side, or it failed, no ratio is printed; 0.08 s against 0.05 s prints 1.6.
    if (g_secondsPerBatch.count(client) && g_secondsPerBatch.count(raw)
        && g_secondsPerBatch[raw] > 0)
        kxbench::printRatio(std::string(what) + ": CHttpClient / raw",
            g_secondsPerBatch[client] / g_secondsPerBatch[raw]);
}

} // namespace

// Real time, because much of a request is waiting, and in the libcurl case the client's work is on
// another thread, which the main thread's CPU time would not show.
BENCHMARK(BM_ClientGet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawManagerGet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClientPost)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawCurlPost)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kxbench::RatioOptions options;
    options.printMore = [] {
        printRatio("200 GETs", "client get", "raw get");
        printRatio("200 POSTs", "client post", "raw post");
    };
    return kxbench::runBenchmarks(argc, argv, {}, options);
}
