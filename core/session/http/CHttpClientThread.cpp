/*
 * Carries out one HTTP request with a libcurl easy handle in three stages. beginTransfer() builds
 * a Transfer that owns the handle and everything it points at, then run() on the calling thread or
 * CHttpCurlEngine performs it, and endTransfer() settles the outcome and emits resultReady. While
 * libcurl runs, its callbacks write only into the Transfer: the body sink, the stall watch and the
 * redirect guard. settle() reads these afterwards, because libcurl's own code cannot tell why a
 * callback stopped it. The fields, time-outs and CA bundle are read while the handle is set up, so
 * they must be given before the request begins.
 */
#include "session/http/CHttpClientThread.h"

#include "runtime/CKxClock.h"
#include "runtime/CKxSecretMask.h"
#include "runtime/CUtil.h"
#include "runtime/DownloadTarget.h"
#include "session/http/CCurlLibrary.h"
#include "session/http/CHttpCurlEngine.h"
#include "session/http/CHttpError.h"
#include "session/http/HttpLog.h"

#include <QFile>
#include <QSaveFile>
#include <QUrlQuery>

namespace {

// Reached only by a transfer that setUp began, so the library is there.
const CCurlLibrary &libcurl()
{
    return *CCurlLibrary::instance();
}

// A body kept in memory larger than this is refused rather than growing without end.
constexpr int kMaxBodyBytes = 256 * 1024 * 1024;

// Where the response body goes: into file when it is set, otherwise into memory. Both pointers are
// borrowed from the Transfer that holds the sink.
struct BodySink
{
    CURL *curl = nullptr;
    QByteArray *memory = nullptr;
    QSaveFile *file = nullptr;
    bool statusChecked = false;
    bool discard = false;
};

// libcurl takes any return value other than the byte count it passed as a write failure and ends
// the transfer with code 23.
size_t writeBody(char *data, size_t size, size_t count, void *userData)
{
    auto *sink = static_cast<BodySink *>(userData);
    const size_t bytes = size * count;
    if (sink->file) {
        if (!sink->statusChecked) {
            long status = 0;
            libcurl().easyGetinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
            // An error page must not end up as the downloaded file.
            sink->discard = status >= 400;
            sink->statusChecked = true;
        }
        // The bytes are reported as taken though they are dropped. The transfer then ends normally
        // and settle() can report the HTTP status as 22; returning 0 here would turn it into a
        // write error.
        if (sink->discard)
            return bytes;
        return sink->file->write(data, qint64(bytes)) == qint64(bytes) ? bytes : 0;
    }
    // The room left is compared instead of the sum, so nothing can overflow, and since no append
    // passes the limit the room is never negative. With 268435000 bytes held, 456 more fit and 457
    // are refused.
    if (bytes > size_t(kMaxBodyBytes - sink->memory->size()))
        return 0;
    sink->memory->append(data, int(bytes));
    return bytes;
}

struct StallWatch
{
    qint64 stallMs = 0;
    // No real byte count is -1, so the first progress call always counts as a change and starts
    // the stall clock.
    curl_off_t lastBytes = -1;
    qint64 lastChangeMs = 0;
    bool stalled = false;
};

// Any change in the downloaded count restarts the clock. With stallMs 30000 and the last change at
// 5000, the first call at 35000 or later ends the transfer. A non-zero return makes libcurl stop
// with its aborted-by-callback code, and the stalled flag lets settle() report a time-out instead.
int watchProgress(void *userData, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t)
{
    auto *watch = static_cast<StallWatch *>(userData);
    const qint64 now = CKxClock::monotonicMs();
    if (downloaded != watch->lastBytes) {
        watch->lastBytes = downloaded;
        watch->lastChangeMs = now;
        return 0;
    }
    if (now - watch->lastChangeMs >= watch->stallMs) {
        watch->stalled = true;
        return 1;
    }
    return 0;
}

// Each redirect of a download is looked at before libcurl follows it.
struct RedirectGuard
{
    // An empty refusal means that no redirect has been turned down. The two addresses are kept for
    // the log line in settle().
    CURL *curl = nullptr;
    QString refusal;
    QString from;
    QString to;
};

// The address a Location header leads to from the current one, resolved as libcurl does.
QString resolvedLocation(const char *current, const QByteArray &location)
{
    CURLU *url = libcurl().url();
    if (!url)
        return QString();
    QString out;
    char *text = nullptr;
    // Setting a relative address on a handle that already holds an absolute one resolves it
    // against that one: path /x/y with location z gives /x/z. If either address cannot be parsed,
    // the result stays empty and the caller refuses the redirect.
    if (libcurl().urlSet(url, CURLUPART_URL, current, 0) == CURLUE_OK
        && libcurl().urlSet(url, CURLUPART_URL, location.constData(), 0) == CURLUE_OK
        && libcurl().urlGet(url, CURLUPART_URL, &text, 0) == CURLUE_OK)
        out = QString::fromUtf8(text);
    // The text belongs to libcurl; out already holds its own copy.
    libcurl().freeText(text);
    libcurl().urlCleanup(url);
    return out;
}

size_t watchHeader(char *data, size_t size, size_t count, void *userData)
{
    auto *guard = static_cast<RedirectGuard *>(userData);
    const size_t bytes = size * count;
    static const QByteArray kLocation = QByteArrayLiteral("location:");
    // The header line is not null-terminated, so its length is checked before the comparison. A
    // line of 9 bytes or fewer has no room for a value after the name. Header names are matched
    // without regard to case.
    if (bytes <= size_t(kLocation.size())
        || qstrnicmp(data, kLocation.constData(), uint(kLocation.size())) != 0)
        return bytes;
    long status = 0;
    libcurl().easyGetinfo(guard->curl, CURLINFO_RESPONSE_CODE, &status);
    // Location may also come with other answers, such as 201, where it does not redirect.
    if (status < 300 || status > 399)
        return bytes;
    // At this point the effective URL is the one that sent this header, so in a chain each hop is
    // judged from the hop before it, not from the first address.
    char *current = nullptr;
    libcurl().easyGetinfo(guard->curl, CURLINFO_EFFECTIVE_URL, &current);
    if (!current)
        return bytes;
    // A 14-byte line holding "Location: /a" and its line end leaves 5 bytes after the name, which
    // trimming cuts to "/a".
    const QByteArray location
        = QByteArray(data + kLocation.size(), int(bytes) - kLocation.size()).trimmed();
    const QString target = resolvedLocation(current, location);
    guard->from = QString::fromUtf8(current);
    // An address that does not resolve is kept as received, so the log can still show it.
    guard->to = target.isEmpty() ? QString::fromUtf8(location) : target;
    guard->refusal = target.isEmpty()
        ? QStringLiteral("its address does not read")
        : CHttpClientThread::redirectRefusal(QUrl(guard->from), QUrl(target));
    // A count other than the one given ends the transfer before the redirect is followed.
    return guard->refusal.isEmpty() ? bytes : 0;
}

// Judges by the names of the query items, not their values. Names are fully decoded first, so a
// percent-encoded one is recognised too.
bool carriesSecret(const QUrl &url)
{
    for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (CKxSecretMask::isSecretKey(item.first))
            return true;
    }
    return false;
}

// Releases the handle and the form however the request ends.
struct CurlRequest
{
    CURL *curl = nullptr;
    curl_mime *mime = nullptr;
    CurlRequest() = default;
    // A copy would release the same handle and form a second time.
    CurlRequest(const CurlRequest &) = delete;
    CurlRequest &operator=(const CurlRequest &) = delete;
    ~CurlRequest()
    {
        // The handle goes first because it still refers to the form through CURLOPT_MIMEPOST.
        if (curl)
            libcurl().easyCleanup(curl);
        if (mime)
            libcurl().mimeFree(mime);
    }
};

// libcurl copies the name and value, so callers may pass temporaries. The explicit size keeps zero
// bytes inside a value.
void addTextPart(curl_mime *mime, const QByteArray &name, const QByteArray &value)
{
    curl_mimepart *part = libcurl().mimeAddpart(mime);
    libcurl().mimeName(part, name.constData());
    libcurl().mimeData(part, value.constData(), size_t(value.size()));
}

QString maskedUrl(const std::string &url)
{
    return CKxSecretMask::mask(QString::fromStdString(url));
}

} // namespace

// Everything one request holds while libcurl carries it out. Dropping it unfinished (a cancel)
// releases the handle and leaves the old download target as it was.
struct CHttpClientThread::Transfer
{
    CurlRequest request;
    std::unique_ptr<QSaveFile> target; // downloads only
    RedirectGuard redirects; // downloads only
    BodySink sink;
    StallWatch stall;
    QByteArray body;
    bool download = false;
};

CHttpClientThread::CHttpClientThread(const std::string &url, int method,
    const std::string &postData, const std::string &filePath, QObject *parent)
    : QObject(parent)
    , m_strUrl(url)
    , m_nMethod(method)
    , m_strPostData(postData)
    , m_strFilePath(filePath)
{
    // The search resumes 3 characters on, just past the inserted "%20": "a b c" becomes "a%20b c"
    // and continues at the b. Other characters, including existing percent escapes, are left
    // alone.
    for (size_t pos = m_strUrl.find(' '); pos != std::string::npos;
         pos = m_strUrl.find(' ', pos + 3))
        m_strUrl.replace(pos, 1, "%20");
}

// Defined here because the unique_ptr can delete a Transfer only where that type is complete.
CHttpClientThread::~CHttpClientThread() = default;

// The flag is kept apart from the map so that an empty map still selects a multipart form. Once
// set, the fields take the place of the post data.
void CHttpClientThread::setFields(const QMap<QString, QString> &fields)
{
    m_mapFields = fields;
    m_bFieldsSet = true;
}

void CHttpClientThread::setTimeouts(const CHttpTimeouts &timeouts)
{
    m_timeouts = timeouts;
}

void CHttpClientThread::setCaBundlePath(const QString &path)
{
    // libcurl takes the path as bytes in the file system's encoding.
    m_caBundlePath = QFile::encodeName(path);
}

void CHttpClientThread::run()
{
    auto *curl = static_cast<CURL *>(beginTransfer());
    // Without a handle, m_nCode already holds the reason. endTransfer() is called either way, so a
    // request that never began still reports a result.
    endTransfer(curl ? int(libcurl().easyPerform(curl)) : m_nCode);
}

quint64 CHttpClientThread::start()
{
    return CHttpCurlEngine::GetInstance().submit(this);
}

void CHttpClientThread::cancel(quint64 ticket)
{
    // Ticket 0 stands for no started request.
    if (ticket != 0)
        CHttpCurlEngine::cancel(ticket);
}

int CHttpClientThread::pendingRequests()
{
    return CHttpCurlEngine::pendingRequests();
}

void *CHttpClientThread::beginTransfer()
{
    // Failure is assumed first, so an exception during the set-up leaves this code together with
    // the body "error".
    m_nCode = RESULT_INIT_FAILED;
    m_result.clear();
    try {
        // On the heap because libcurl and the sink keep pointers into the Transfer; moving the
        // unique_ptr later leaves its address unchanged. If the set-up fails, it is released on
        // return with whatever it had acquired.
        auto transfer = std::make_unique<Transfer>();
        m_nCode = setUp(*transfer);
        if (m_nCode == RESULT_OK) {
            m_pTransfer = std::move(transfer);
            return m_pTransfer->request.curl;
        }
    } catch (...) {
        m_result = "error";
    }
    return nullptr;
}

void CHttpClientThread::endTransfer(int curlCode)
{
    // With no Transfer the request ended in beginTransfer(), so its code and body stand and
    // curlCode is ignored.
    if (m_pTransfer) {
        m_nCode = curlCode;
        try {
            m_nCode = settle(*m_pTransfer, curlCode);
            m_result = std::move(m_pTransfer->body);
        } catch (...) {
            m_result = "error";
        }
        // The handle and the target file are released before the signal, so a directly connected
        // receiver does not find them still held.
        m_pTransfer.reset();
    }
    if (m_nCode != RESULT_OK)
        qCDebug(lcKxHttp).noquote()
            << QStringLiteral("CHttpClientThread: request failed, code=%1 (%2, %3), url=%4")
                   .arg(QString::number(m_nCode), CCurlLibrary::errorText(m_nCode),
                       QLatin1String(httpErrorName(httpErrorFromCurlCode(m_nCode))),
                       maskedUrl(m_strUrl));
    emit resultReady(m_nCode, m_result, QList<QNetworkReply::RawHeaderPair>());
}

// Gives 0 for other modes and for a download whose stall limit is off, since stallMs then keeps
// its initial 0.
int CHttpClientThread::stallCheckMs() const
{
    return m_pTransfer && m_pTransfer->download ? int(m_pTransfer->stall.stallMs) : 0;
}

// Returns at the first failure without cleaning up, because the members of the Transfer release
// what they hold.
int CHttpClientThread::setUp(Transfer &transfer)
{
    if (!CHttpCurlEngine::curlReady())
        return RESULT_INIT_FAILED;
    transfer.request.curl = libcurl().easyInit();
    if (!transfer.request.curl)
        return RESULT_INIT_FAILED;
    CURL *curl = transfer.request.curl;

    // A file path means a download with GET and an upload with POST. A GET without a path matches
    // no branch below and simply collects its body in memory.
    const bool download = !m_strFilePath.empty() && m_nMethod == METHOD_GET;
    const bool upload = !m_strFilePath.empty() && m_nMethod == METHOD_POST;
    transfer.download = download;

    libcurl().easySetopt(curl, CURLOPT_URL, m_strUrl.c_str());
    // Keeps libcurl from using signals for time-outs, which act on the whole process and do not
    // suit a program with several threads.
    libcurl().easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A link from a message or a server must not read local files or speak other protocols.
    libcurl().easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    libcurl().easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    libcurl().easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeouts.getConnectMs()));
    libcurl().easySetopt(curl, CURLOPT_TIMEOUT_MS,
        long(download ? m_timeouts.getDownloadMs() : m_timeouts.getRequestMs()));
    // A kept-alive connection is reused only under the same verification settings: libcurl
    // compares the CA bundle before it hands an open connection to the next request.
    libcurl().easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, beyond being signed by a known
    // authority.
    libcurl().easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caBundlePath.isEmpty()) {
        libcurl().easySetopt(curl, CURLOPT_CAINFO, m_caBundlePath.constData());
        // Clears libcurl's default certificate directory, which would otherwise be consulted
        // beside the bundle.
        libcurl().easySetopt(curl, CURLOPT_CAPATH, static_cast<char *>(nullptr));
    }

    transfer.sink.curl = curl;
    transfer.sink.memory = &transfer.body;
    if (download) {
        const QString targetPath = QFile::decodeName(QByteArray::fromStdString(m_strFilePath));
        const QString refusal = kxfile::downloadTargetRefusal(targetPath);
        if (!refusal.isEmpty()) {
            qCWarning(lcKxHttp).noquote()
                << QStringLiteral("CHttpClientThread: download to %1 refused: %2")
                       .arg(targetPath, refusal);
            return RESULT_WRITE_FAILED;
        }
        // The old file stays until the new one is complete.
        transfer.target = std::make_unique<QSaveFile>(targetPath);
        if (!transfer.target->open(QIODevice::WriteOnly)) {
            qCDebug(lcKxHttp).noquote()
                << QStringLiteral("CHttpClientThread: cannot write %1: %2")
                       .arg(transfer.target->fileName(), transfer.target->errorString());
            return RESULT_WRITE_FAILED;
        }
        // From here the body goes to the file, and transfer.body stays empty until settle() fills
        // it.
        transfer.sink.file = transfer.target.get();
        // Only downloads follow redirects. In the other modes a 3xx answer is itself the result,
        // and being below 400 it counts as success.
        libcurl().easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        libcurl().easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
        // A download asked for over https stays on https, whatever the redirects say.
        if (QUrl(QString::fromStdString(m_strUrl))
                .scheme()
                .compare(QLatin1String("https"), Qt::CaseInsensitive)
            == 0)
            libcurl().easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        transfer.redirects.curl = curl;
        libcurl().easySetopt(curl, CURLOPT_HEADERFUNCTION, watchHeader);
        libcurl().easySetopt(curl, CURLOPT_HEADERDATA, &transfer.redirects);
        // With a limit of 0 no progress function is installed, and only the overall download
        // time-out applies.
        if (m_timeouts.getDownloadStallMs() > 0) {
            transfer.stall.stallMs = m_timeouts.getDownloadStallMs();
            transfer.stall.lastChangeMs = CKxClock::monotonicMs();
            libcurl().easySetopt(curl, CURLOPT_XFERINFOFUNCTION, watchProgress);
            libcurl().easySetopt(curl, CURLOPT_XFERINFODATA, &transfer.stall);
            // Progress reporting is off by default, and libcurl would then never call
            // watchProgress.
            libcurl().easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
        }
    } else if (upload) {
        transfer.request.mime = libcurl().mimeInit(curl);
        if (m_bFieldsSet) {
            for (auto it = m_mapFields.cbegin(); it != m_mapFields.cend(); ++it)
                addTextPart(transfer.request.mime, it.key().toUtf8(), it.value().toUtf8());
        } else if (!m_strPostData.empty()) {
            const QMap<QString, QString> pairs
                = CUtil::string2map(QString::fromStdString(m_strPostData));
            for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
                addTextPart(transfer.request.mime, it.key().toUtf8(), it.value().toUtf8());
        }
        // The file part comes after all text parts. libcurl reads the file while sending, so it
        // must stay in place until the transfer ends.
        curl_mimepart *part = libcurl().mimeAddpart(transfer.request.mime);
        libcurl().mimeName(part, "file");
        libcurl().mimeFiledata(part, m_strFilePath.c_str());
        libcurl().easySetopt(curl, CURLOPT_MIMEPOST, transfer.request.mime);
    } else if (m_nMethod == METHOD_POST && m_bFieldsSet) {
        transfer.request.mime = libcurl().mimeInit(curl);
        for (auto it = m_mapFields.cbegin(); it != m_mapFields.cend(); ++it)
            addTextPart(transfer.request.mime, it.key().toUtf8(), it.value().toUtf8());
        libcurl().easySetopt(curl, CURLOPT_MIMEPOST, transfer.request.mime);
    } else if (m_nMethod == METHOD_POST) {
        libcurl().easySetopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets the data contain zero bytes. libcurl does not copy the data given
        // by CURLOPT_POSTFIELDS, so m_strPostData must stay unchanged until the handle is
        // released.
        libcurl().easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_strPostData.size()));
        libcurl().easySetopt(curl, CURLOPT_POSTFIELDS, m_strPostData.c_str());
    }
    libcurl().easySetopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    libcurl().easySetopt(curl, CURLOPT_WRITEDATA, &transfer.sink);
    return RESULT_OK;
}

QString CHttpClientThread::redirectRefusal(const QUrl &from, const QUrl &to)
{
    const auto https = [](const QUrl &url) {
        return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    };
    // Moving up from http to https passes this test, as does http to http; the host rule below
    // still applies to both.
    if (https(from) && !https(to))
        return QStringLiteral("an https address may only lead to https");
    // Only the host names are compared, without regard to case. A URL with a secret query item may
    // go from /a to /b on one host, but not to another host.
    const bool sameHost = from.host().compare(to.host(), Qt::CaseInsensitive) == 0;
    if (!sameHost && (carriesSecret(from) || carriesSecret(to)))
        return QStringLiteral("an address that carries a token or key stays on its host");
    return QString();
}

// The order decides which cause is reported. A stall or refused redirect replaces the generic code
// that libcurl gives for a stopped callback, and the HTTP status counts only if nothing else
// failed.
int CHttpClientThread::settle(Transfer &transfer, int curlCode)
{
    int code = curlCode;
    if (transfer.stall.stalled)
        code = RESULT_TIMED_OUT;
    if (!transfer.redirects.refusal.isEmpty()) {
        qCWarning(lcKxHttp).noquote()
            << QStringLiteral("CHttpClientThread: redirect from %1 to %2 not followed: %3")
                   .arg(CKxSecretMask::mask(transfer.redirects.from),
                       CKxSecretMask::mask(transfer.redirects.to), transfer.redirects.refusal);
        code = RESULT_REDIRECT_REFUSED;
    }
    long status = 0;
    libcurl().easyGetinfo(transfer.request.curl, CURLINFO_RESPONSE_CODE, &status);
    // For a download this is also where an error page dropped by writeBody() becomes a failure,
    // since libcurl itself reports success for it.
    if (code == CURLE_OK && status >= 400) {
        qCDebug(lcKxHttp).noquote()
            << QStringLiteral("CHttpClientThread: HTTP status %1").arg(status);
        code = RESULT_HTTP_STATUS;
    }
    if (transfer.target) {
        // commit() puts the finished file in place of the old one. It also fails if an earlier
        // write did, so its result decides whether the download succeeded.
        if (code == CURLE_OK && !transfer.target->commit()) {
            qCDebug(lcKxHttp).noquote()
                << QStringLiteral("CHttpClientThread: cannot save %1: %2")
                       .arg(transfer.target->fileName(), transfer.target->errorString());
            code = RESULT_WRITE_FAILED;
        }
        // A download has no body to hand over, so success yields this fixed JSON text. On any
        // failure, a failed commit included, the partial data is dropped.
        if (code == CURLE_OK)
            transfer.body = "{\"code\": 1}";
        else
            transfer.target->cancelWriting();
    }
    return code;
}
