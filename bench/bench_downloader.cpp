// The updater's dormant downloader fetching 64 MB from a loopback HTTP server: a multi-part
// download of CDownloadHttp connections (its probe, its part, the temporary file cut and
// renamed), beside a plain libcurl easy download of the same file from the same server into a
// file in the same run. The server is a bare socket loop that answers "bytes=n-" and
// "bytes=n-m" straight from memory, so both clients meet the same server cost.
#include "KxBenchRatios.h"
#include "KxBenchTime.h"
#include "updater/app/CDownloadMTR.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// Serves a payload of 67,108,864 bytes from a background thread and times two clients that fetch
// it. The first benchmark to ask for the server builds it, and a benchmark that finds it not
// listening skips itself. Each one writes to its own path in the scratch folder and, after its
// timing loop, compares the file left there with the served bytes, so a quick but wrong download
// ends as an error. The libcurl global setup comes first in main, before either client runs.
constexpr int kFileBytes = 64 * 1024 * 1024;

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a peer that hung up into a
// false return instead of a SIGPIPE that would end the process.
bool sendAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// One connection at a time, one answer per connection.
class LoopbackFileServer
{
public:
    LoopbackFileServer()
        : m_file(kFileBytes, Qt::Uninitialized)
    {
        for (int i = 0; i < m_file.size(); ++i)
            m_file[i] = char(i * 131 + (i >> 12));
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The zeroed address leaves port 0, so the kernel picks a free port and getsockname writes
        // it back. On failure m_port stays 0 and no thread starts, which is what ok() reports.
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&address), size) != 0
            || ::listen(m_listen, 16) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~LoopbackFileServer()
    {
        // A blocked accept4 would keep the join waiting, so the shutdown wakes it with an error
        // and run() returns. The descriptor is closed after the join, when the server thread can
        // no longer use its number.
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listen);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/dl/payload.bin").arg(m_port); }
    const QByteArray &file() const { return m_file; }
    bool ok() const { return m_port != 0; }

private:
    void run()
    {
        while (!m_stop) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            // Further connections wait in the listen backlog until this answer is sent and its
            // socket closed.
            answer(fd);
            ::close(fd);
        }
    }
    void answer(int fd)
    {
        QByteArray head;
        char chunk[4096];
        while (!head.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return;
            head.append(chunk, int(n));
        }
        static const QRegularExpression range(
            QStringLiteral("\r\nRange: bytes=([0-9]+)-([0-9]*)\r\n"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch ranged = range.match(QString::fromLatin1(head));
        qint64 from = 0;
        qint64 last = m_file.size() - 1;
        QByteArray status = "200 OK";
        QByteArray extra;
        // For "bytes=100-199" from is 100 and last 199, so Content-Length is 100; for "bytes=100-"
        // last stays at 67,108,863. An end beyond the file is cut to its last byte.
        if (ranged.hasMatch()) {
            from = ranged.captured(1).toLongLong();
            if (!ranged.captured(2).isEmpty())
                last = qMin(last, ranged.captured(2).toLongLong());
            status = "206 Partial Content";
            extra = "Content-Range: bytes " + QByteArray::number(from) + '-'
                + QByteArray::number(last) + '/' + QByteArray::number(m_file.size()) + "\r\n";
        }
        const QByteArray header = "HTTP/1.1 " + status + "\r\nContent-Length: "
            + QByteArray::number(last - from + 1) + "\r\n" + extra + "Connection: close\r\n\r\n";
        if (sendAll(fd, header.constData(), header.size()))
            sendAll(fd, m_file.constData() + from, last - from + 1);
    }

    // Filled before the thread starts and only read afterwards, so sharing it needs no lock.
    QByteArray m_file;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

LoopbackFileServer &server()
{
    static LoopbackFileServer s;
    return s;
}

QString scratch(const QString &name)
{
    return kxbench::tempDir().filePath(name);
}

bool sameAsServed(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == server().file();
}

void BM_MultiPartHttp(benchmark::State &state)
{
    if (!server().ok()) {
        state.SkipWithError("the loopback server cannot listen");
        return;
    }
    const QString folder = scratch(QStringLiteral("mtr/"));
    const QString target = folder + QStringLiteral("payload.bin");
    QDir().mkpath(folder);
    for (auto _ : state) {
        // Removing the previous file stays out of the measured time; building and destroying the
        // downloader is inside it.
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        CDownloadMTR download;
        if (!download.SetTarget(folder, server().url(), QString())) {
            state.SkipWithError("the address is refused");
            return;
        }
        download.Run();
        if (download.Result() != 0) {
            state.SkipWithError("the download failed");
            return;
        }
    }
    if (!sameAsServed(target))
        state.SkipWithError("the file differs");
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

// libcurl compares the returned byte count with what it passed and aborts the transfer if they
// differ, so a short write fails the download.
size_t writeToFile(char *data, size_t size, size_t count, void *file)
{
    return std::fwrite(data, size, count, static_cast<FILE *>(file)) * size;
}

void BM_PlainCurl(benchmark::State &state)
{
    if (!server().ok()) {
        state.SkipWithError("the loopback server cannot listen");
        return;
    }
    const QByteArray url = server().url().toUtf8();
    const QString target = scratch(QStringLiteral("plain.bin"));
    const QByteArray path = QFile::encodeName(target);
    for (auto _ : state) {
        FILE *file = std::fopen(path.constData(), "wb");
        CURL *curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        long status = 0;
        // libcurl returns CURLE_OK for an HTTP error page too, hence the status check. No range is
        // requested, so the server answers 200, not 206.
        bool ok = curl_easy_perform(curl) == CURLE_OK
            && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK
            && status == 200;
        curl_easy_cleanup(curl);
        // fclose stands first so that the file is closed even after a failed transfer; its result
        // counts because buffered bytes may fail to reach the file only here.
        ok = std::fclose(file) == 0 && ok;
        if (!ok) {
            state.SkipWithError("the plain download failed");
            return;
        }
    }
    if (!sameAsServed(target))
        state.SkipWithError("the file differs");
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

} // namespace

// Wall-clock time, because the server thread's work and the waits on the socket would not show in
// the main thread's CPU time.
BENCHMARK(BM_MultiPartHttp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCurl)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QCoreApplication app(argc, argv);
    return kxbench::runBenchmarks(argc, argv,
        { { "64 MB over loopback HTTP: multi-part CDownloadHttp / plain libcurl",
            "BM_MultiPartHttp", "BM_PlainCurl", "", 1.25 } });
}
