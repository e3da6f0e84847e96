#pragma once

#include "updater/app/CManualResetEvent.h"
#include "updater/app/CSocketClient.h"
#include "updater/app/DownloadEvent.h"
#include "updater/app/DownloadSettings.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <cstdint>

// One connection of a multi-part download, the base of its HTTP and FTP flavours: either the
// probe, which learns the remote file's size, its time and whether byte ranges are served, or
// a part, which writes one byte range of the remote file into the download's temporary file.
// It runs its part with up to three attempts and reports each step to its download's task.
// Used by the thread that runs the download; Abort may come from any thread.
class CDownloadPub
{
public:
    // After every write: the part, its bytes now in the file, the bytes just written, context.
    using ProgressCallback = void (*)(int32_t index, int32_t done, int32_t chunk, void *context);

    static constexpr int kReceiveBuffer = 40960;
    static constexpr int kWriteBlock = 32768;
    static constexpr int kReadChunk = 4096;
    static constexpr int kAttempts = 3;
    static constexpr int kRetryPauseMs = 100;
    static constexpr const char *kDefaultUserAgent = "Downloader/2.0";

    CDownloadPub();
    virtual ~CDownloadPub();
    CDownloadPub(const CDownloadPub &) = delete;
    CDownloadPub &operator=(const CDownloadPub &) = delete;

    // Connects the socket to the URL's host and port.
    virtual bool Connect();
    // One part: [start, start + length) of the remote file with done bytes of it written
    // already (length -1 or 0: to the end of the data; 0 returns at once).
    virtual int32_t Start(int32_t start, int32_t length, int32_t done);
    // Learns size, time and range support; the base learns nothing.
    virtual int32_t QueryInfo();
    // One attempt at the part.
    virtual int32_t Transfer();
    // Writes data (the body bytes that came with the header), then receives the rest of the
    // part from socket into the file.
    virtual int32_t ReceiveToFile(CSocketClient &socket, const char *data, int32_t length);

    // A null user sets user and password to empty texts.
    void SetAuth(const QString &user, const QString &password);
    // Trims url and parses it into the URL's parts; its host is the one that may be sent the
    // credentials and the cookie. False for an empty or unparsable URL.
    bool SetUrl(const QString &url);
    QString GetUser() const { return m_user; }
    QString GetPassword() const { return m_password; }
    // QueryInfo with up to three attempts.
    int32_t Probe();
    // Closes socket and file, keeps result as the last one and returns it.
    int32_t CloseAll(int32_t result);
    bool OpenPartFile();
    // Writes at the file's position: the part's bytes in the file after it, -1 on failure.
    int32_t WriteChunk(const char *data, int32_t count);
    void SetDone(int32_t count);
    int32_t GetDone() const { return m_done; }
    void SetPartLength(int32_t length);
    int32_t GetPartLength() const { return m_partLength; }
    // The remote file's name from the URL's path (extension out: its extension).
    QString RemoteFileName(QString *extension = nullptr) const;
    // The URL up to its last '/'.
    QString UrlBase() const;
    void PostEvent(CDownloadMTR *download, int32_t kind, int32_t index, int32_t value,
        const QString &text = QString());
    // From any thread: every wait of the connection ends, and it makes no further attempt.
    void Abort();

    // 2 while the computer reports a network connection, else 1.
    static int32_t NetworkFailureCode();

    int32_t Index() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    CDownloadMTR *Owner() const { return m_owner; }
    void SetOwner(CDownloadMTR *owner) { m_owner = owner; }
    void SetProgressCallback(ProgressCallback callback, void *context)
    {
        m_progressCallback = callback;
        m_callbackContext = context;
    }
    QString LocalFile() const { return m_localFile; }
    void SetLocalFile(const QString &path) { m_localFile = path; }
    QString Url() const { return m_url; }
    QString Scheme() const { return m_scheme; }
    QString Host() const { return m_host; }
    QString Object() const { return m_object; }
    quint16 Port() const { return m_port; }
    bool RangeSupported() const { return m_rangeSupported; }
    int32_t ContentLength() const { return m_contentLength; }
    int32_t StartOffset() const { return m_startOffset; }
    int32_t BufferFill() const { return m_bufferFill; }
    // Seconds since the epoch; -1 while unknown.
    qint64 LastModified() const { return m_lastModified; }
    int32_t LastResult() const { return m_lastResult; }
    bool Stopped() const { return m_stopped; }
    QString Referer() const { return m_referer; }
    void SetReferer(const QString &referer) { m_referer = referer; }
    QString Cookie() const { return m_cookie; }
    // The cookie a refused answer is retried with once; empty: no retry.
    QString RetryCookie() const { return m_retryCookie; }
    void SetRetryCookie(const QString &cookie) { m_retryCookie = cookie; }
    QString UserAgent() const { return m_userAgent; }
    CSocketClient &Socket() { return m_socket; }
    CManualResetEvent &StopEvent() { return m_stopEvent; }

protected:
    // The start of a protocol's attempt: false, with its result, when the part is complete
    // already or its file does not open; true with the file open at the part's position.
    bool beginAttempt(int32_t &result);
    // The host the URL named before any redirect.
    bool atOriginHost() const;

    int32_t m_index = -1;
    CDownloadMTR *m_owner = nullptr;
    QFile m_file;
    CManualResetEvent m_stopEvent;
    CSocketClient m_socket;
    QString m_url;
    QString m_localFile;
    ProgressCallback m_progressCallback = nullptr;
    void *m_callbackContext = nullptr;
    bool m_rangeSupported = false;
    int32_t m_contentLength = -1;
    int32_t m_startOffset = 0;
    // Read by other threads (the abort, progress): whole values.
    std::atomic<int32_t> m_partLength { -1 };
    std::atomic<int32_t> m_bufferFill { 0 };
    std::atomic<int32_t> m_done { 0 };
    qint64 m_lastModified = -1;
    QString m_referer;
    QString m_cookie;
    QString m_retryCookie = QLatin1String(DownloadSettings::kDefaultCookie);
    QString m_userAgent = QLatin1String(kDefaultUserAgent);
    QString m_user;
    QString m_password;
    QString m_scheme = QStringLiteral("http");
    QString m_host;
    QString m_object;
    quint16 m_port = 80;
    QString m_originHost;
    quint16 m_originPort = 0;
    int32_t m_lastResult = 0;
    std::atomic<bool> m_stopped { false };
};
