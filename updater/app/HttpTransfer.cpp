/*
 * Fetches web resources with libcurl, either into a string or into a file that a later attempt can
 * resume. HttpGet and HttpDownloadFile each set up an EasyHandle, run the transfer on the calling
 * thread and return one int that is either a libcurl code or one of the TRANSFER_ codes. For
 * files, writeFile judges the answer by its status before the first byte is kept, and
 * HttpDownloadFile turns that verdict into the result. DownloadToFile adds the final step: it
 * loads into a ".tmp" file and renames it only after success.
 */
#include "updater/app/HttpTransfer.h"

#include "updater/app/UpdaterLog.h"

#include <QFile>
#include <QThread>

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Milliseconds, used when the options give no timeout of their own. The total covers the whole
// transfer, redirects included; for a file that is 20 minutes.
constexpr long kGetConnectMs = 3000;
constexpr long kGetTotalMs = 3000;
constexpr long kDownloadConnectMs = 10000;
constexpr long kDownloadTotalMs = 1200 * 1000;
constexpr long kMaxRedirects = 5;
constexpr qint64 kDefaultMaxBody = 1024 * 1024;

// The library's global set-up must run once before the first handle is made; call_once keeps two
// threads that start together from both doing it.
void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The trace of a verbose transfer; the lines may carry the token, so they are masked too.
int traceLine(CURL *, curl_infotype type, char *data, size_t size, void *)
{
    const char *tag = nullptr;
    switch (type) {
    case CURLINFO_HEADER_IN:
        tag = "[HEADER_IN]";
        break;
    case CURLINFO_HEADER_OUT:
        tag = "[HEADER_OUT]";
        break;
    case CURLINFO_DATA_IN:
        tag = "[DATA_IN]";
        break;
    case CURLINFO_DATA_OUT:
        tag = "[DATA_OUT]";
        break;
    default:
        return 0;
    }
    // The data is not zero-terminated, so the size given by the library bounds it.
    const QByteArray line = UpdaterLog::masked(QString::fromUtf8(data, int(size))).toUtf8();
    std::printf("%s%s\n", tag, line.constData());
    return 0;
}

// An easy handle with its header list and error text, released together.
class EasyHandle
{
public:
    EasyHandle()
    {
        initLibrary();
        m_curl = curl_easy_init();
        // errorText takes an empty buffer to mean that the library left no message.
        m_error[0] = '\0';
    }
    // The handle goes first, because libcurl keeps using the header list rather than a copy until
    // the handle is cleaned up.
    ~EasyHandle()
    {
        if (m_curl)
            curl_easy_cleanup(m_curl);
        curl_slist_free_all(m_headers);
    }
    // The handle holds pointers to m_error and m_headers, so a copy would share them and release
    // them twice.
    EasyHandle(const EasyHandle &) = delete;
    EasyHandle &operator=(const EasyHandle &) = delete;

    CURL *get() const { return m_curl; }

    // Must run before curl_easy_perform. The handle keeps its own copy of the URL, but it writes
    // into m_error, which therefore has to be a member.
    void configure(const std::string &url, const TransferOptions &options, long connectMs,
        long totalMs, bool followRedirects)
    {
        curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_error);
        // Keeps libcurl from using signals for its timeouts, which would not suit a program with
        // several threads.
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        // The bundle's address comes from the service's reply: nothing but the web.
        curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // The certificate chain is checked, and 2 also requires the certificate to carry the
        // host's name.
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options.CaCertificates.isEmpty()) {
            m_caFile = QFile::encodeName(options.CaCertificates);
            curl_easy_setopt(m_curl, CURLOPT_CAINFO, m_caFile.constData());
            // Without this a built-in certificate directory could still be consulted beside the
            // given file, and the system's authorities would count as well.
            curl_easy_setopt(m_curl, CURLOPT_CAPATH, static_cast<char *>(nullptr));
        }
        curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS,
            options.ConnectTimeoutMs > 0 ? long(options.ConnectTimeoutMs) : connectMs);
        curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS,
            options.TotalTimeoutMs > 0 ? long(options.TotalTimeoutMs) : totalMs);
        // When this is off, a redirect is simply the final answer, and its status reaches the
        // caller's checks.
        if (followRedirects) {
            curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(m_curl, CURLOPT_MAXREDIRS, kMaxRedirects);
        }
        if (options.Verbose) {
            curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
            curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, traceLine);
        }
    }

    // curl_slist_append copies each line, so the temporary string may go. An empty value yields
    // "Name:", which makes libcurl leave out its own header of that name instead of sending an
    // empty one.
    void addHeaders(const std::map<std::string, std::string> &headers)
    {
        for (const auto &header : headers)
            m_headers = curl_slist_append(m_headers, (header.first + ':' + header.second).c_str());
        if (m_headers)
            curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
    }

    // The status of the last answer, after any redirects; 0 when no answer came.
    long status() const
    {
        long status = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    // The library's own account of a failure, else its text for the code.
    QString errorText(CURLcode code) const
    {
        return m_error[0] ? QString::fromUtf8(m_error) : TransferErrorText(code);
    }

private:
    CURL *m_curl = nullptr;
    curl_slist *m_headers = nullptr;
    QByteArray m_caFile;
    char m_error[CURL_ERROR_SIZE];
};

// Every URL that goes into a log line passes through here, as it may carry the token.
QString maskedUrl(const std::string &url)
{
    return UpdaterLog::masked(QString::fromStdString(url));
}

// limit bounds the target's whole length, including what it held before the transfer.
struct BodySink
{
    std::string *target = nullptr;
    size_t limit = 0;
    bool tooLong = false;
};

// Any return value other than the number of bytes offered makes libcurl end the transfer with a
// write error; tooLong tells HttpGet the real cause.
size_t appendBody(char *data, size_t size, size_t count, void *sink)
{
    auto *body = static_cast<BodySink *>(sink);
    if (!data || !body || !body->target)
        return 0;
    const size_t bytes = size * count;
    // Compares with the room left, and the min keeps the unsigned subtraction from wrapping. With
    // a limit of 1048576 and 1048000 bytes held, 576 are left, so a block of 1000 is refused
    // whole.
    if (bytes > body->limit - std::min(body->limit, body->target->size())) {
        body->tooLong = true;
        return 0;
    }
    body->target->append(data, bytes);
    return bytes;
}

// One download: what its answer turned out to be and where its bytes go.
struct Download
{
    enum Verdict { Undecided, Write, AlreadyComplete, HttpError, Unexpected };

    const TransferOptions *options = nullptr;
    const EasyHandle *handle = nullptr;
    QFile *file = nullptr;
    qint64 offset = 0; // where the answer's bytes start in the file
    qint64 written = 0;
    bool ranged = false;
    Verdict verdict = Undecided;
    long status = 0;
    qint64 total = 0;
    bool writeFailed = false;
    bool stopped = false;
};

// Runs once per download, when the status is known but before anything is written. It sets the
// verdict, the place where the bytes start and the total for the progress display.
void decide(Download &d)
{
    d.status = d.handle->status();
    curl_off_t announced = -1;
    curl_easy_getinfo(d.handle->get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (d.status == 206 && d.ranged) {
        d.verdict = Download::Write;
    } else if (d.status == 200) {
        // The server sends the whole file: it replaces what an earlier attempt left.
        if (d.offset > 0 && !d.file->resize(0)) {
            // The verdict only stops the writing here; HttpDownloadFile looks at writeFailed first
            // and reports a write error.
            d.writeFailed = true;
            d.verdict = Download::HttpError;
            return;
        }
        // The file is open for appending, so after the resize the next write lands at its start.
        d.offset = 0;
        d.verdict = Download::Write;
    } else if (d.status == 416 && d.ranged) {
        // Nothing is left after the bytes the file holds.
        d.verdict = Download::AlreadyComplete;
    } else if (d.status >= 400) {
        d.verdict = Download::HttpError;
    } else {
        d.verdict = Download::Unexpected;
    }
    // The announced length covers only this answer: resuming at 600 with 400 announced gives a
    // total of 1000. A total of 0 tells Progress that the size is unknown.
    if (d.verdict == Download::Write)
        d.total = announced >= 0 ? d.offset + qint64(announced) : 0;
}

size_t writeFile(char *data, size_t size, size_t count, void *download)
{
    auto *d = static_cast<Download *>(download);
    if (!data || !d)
        return 0;
    // libcurl does not pass on the bodies of redirects it follows, so the first block seen belongs
    // to the final answer.
    if (d->verdict == Download::Undecided)
        decide(*d);
    const size_t bytes = size * count;
    if (d->verdict == Download::AlreadyComplete)
        return bytes; // the 416 page is not kept
    // Ends the transfer at the first block, so an error page never gets into the file.
    if (d->verdict != Download::Write)
        return 0;
    if (d->file->write(data, qint64(bytes)) != qint64(bytes)) {
        d->writeFailed = true;
        return 0;
    }
    d->written += qint64(bytes);
    // Asked after the block is in the file, so a stopped download keeps these bytes for a later
    // resume.
    if (d->options->Progress && !d->options->Progress(d->offset + d->written, d->total)) {
        d->stopped = true;
        return 0;
    }
    return bytes;
}

} // namespace

int HttpGet(std::string &response, const TransferOptions &options, const std::string &url)
{
    EasyHandle handle;
    if (!handle.get())
        return TRANSFER_NO_HANDLE;
    handle.configure(url, options, kGetConnectMs, kGetTotalMs, options.FollowRedirects);
    handle.addHeaders(options.Headers);
    // New data is appended to what response already holds; on any failure it is cut back to this
    // length.
    const size_t before = response.size();
    BodySink sink;
    sink.target = &response;
    sink.limit = before + size_t(options.MaxBodyBytes > 0 ? options.MaxBodyBytes : kDefaultMaxBody);
    curl_easy_setopt(handle.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(handle.get());
    // Starts as libcurl's code; an HTTP error is a success to libcurl and is only recognised by
    // the status below.
    int result = code;
    const long status = handle.status();
    if (code != CURLE_OK) {
        if (sink.tooLong) {
            qCWarning(lcLiftgate, "GET %s: the answer is longer than %lld bytes; dropped",
                qPrintable(maskedUrl(url)), qint64(sink.limit - before));
        } else {
            qCWarning(lcLiftgate, "GET %s failed: %s", qPrintable(maskedUrl(url)),
                qPrintable(UpdaterLog::masked(handle.errorText(code))));
        }
    } else if (status >= 400) {
        qCWarning(lcLiftgate, "GET %s answered HTTP %ld", qPrintable(maskedUrl(url)), status);
        result = TRANSFER_HTTP_ERROR;
    } else if (options.FollowRedirects && status >= 300) {
        qCWarning(lcLiftgate, "GET %s answered HTTP %ld without a place to follow",
            qPrintable(maskedUrl(url)), status);
        // With redirects followed, a 3xx status can only remain when the answer named no target.
        result = TRANSFER_UNEXPECTED_STATUS;
    }
    if (result != CURLE_OK)
        response.resize(before);
    return result;
}

// Continues whatever path already holds, so a failed attempt can be repeated with the same
// arguments. options.Headers are not sent here; only HttpGet adds them.
int HttpDownloadFile(const std::string &url, const TransferOptions &options, const QString &path)
{
    EasyHandle handle;
    if (!handle.get())
        return TRANSFER_NO_HANDLE;
    handle.configure(url, options, kDownloadConnectMs, kDownloadTotalMs, true);

    QFile file(path);
    // Must be asked before open, which creates the file; it decides the permissions and whether an
    // empty file is removed at the end.
    const bool existed = file.exists();
    // Append keeps the bytes of an earlier attempt, where WriteOnly alone would truncate them.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCWarning(lcLiftgate, "cannot open %s for the download: %s", qPrintable(path),
            qPrintable(file.errorString()));
        return TRANSFER_CANNOT_OPEN_FILE;
    }
    if (!existed)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    Download d;
    d.options = &options;
    d.handle = &handle;
    d.file = &file;
    // What is already there decides the request: an empty file is fetched whole, one of 1500 bytes
    // asks for the range "1500-".
    d.offset = file.size();
    d.ranged = d.offset > 0;
    std::string range;
    if (d.ranged) {
        range = FormatAnsi("%lld-", static_cast<long long>(d.offset));
        curl_easy_setopt(handle.get(), CURLOPT_RANGE, range.c_str());
        qCInfo(lcLiftgate, "resuming the download into %s after %lld bytes", qPrintable(path),
            d.offset);
    }
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, writeFile);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &d);
    const CURLcode code = curl_easy_perform(handle.get());
    // Without a body writeFile is never called, so an empty 200 or a bare 416 is judged here.
    if (d.verdict == Download::Undecided && code == CURLE_OK)
        decide(d); // an answer without a body

    // The order matters: a failed write, a stop and a refused status all come back from libcurl as
    // the same write error, so the flags and the verdict are tested before the code.
    int result = code;
    if (d.writeFailed) {
        qCWarning(lcLiftgate, "the download into %s failed to write: %s", qPrintable(path),
            qPrintable(file.errorString()));
        result = TRANSFER_WRITE_ERROR;
    } else if (d.stopped) {
        qCInfo(lcLiftgate, "the download of %s was stopped", qPrintable(maskedUrl(url)));
        result = TRANSFER_STOPPED;
    } else if (d.verdict == Download::HttpError) {
        qCWarning(lcLiftgate, "GET %s answered HTTP %ld; nothing written",
            qPrintable(maskedUrl(url)), d.status);
        result = TRANSFER_HTTP_ERROR;
    } else if (d.verdict == Download::Unexpected) {
        qCWarning(lcLiftgate, "GET %s answered HTTP %ld, which brings no file; nothing written",
            qPrintable(maskedUrl(url)), d.status);
        result = TRANSFER_UNEXPECTED_STATUS;
    } else if (code != CURLE_OK) {
        qCWarning(lcLiftgate, "the download of %s stopped after %lld bytes: %s",
            qPrintable(maskedUrl(url)), d.offset + d.written,
            qPrintable(UpdaterLog::masked(handle.errorText(code))));
    } else if (d.verdict == Download::AlreadyComplete) {
        qCInfo(lcLiftgate, "%s already holds all %lld bytes", qPrintable(path), d.offset);
    }
    // QFile buffers its writes, so a full disk may show only now. The flush comes first in the
    // condition and thus also runs after a failure, saving what a resume can use.
    if (!file.flush() && result == CURLE_OK) {
        qCWarning(lcLiftgate, "the download into %s failed to write: %s", qPrintable(path),
            qPrintable(file.errorString()));
        result = TRANSFER_WRITE_ERROR;
    }
    file.close();
    // A file this attempt made and never wrote to is not left behind.
    if (result != CURLE_OK && !existed && file.size() == 0)
        file.remove();
    // A negative PauseMs selects the default and 0 turns the pause off. It blocks the calling
    // thread after failures as well as successes.
    const int pause = options.PauseMs >= 0 ? options.PauseMs : kDownloadPauseMs;
    if (pause > 0)
        QThread::msleep(ulong(pause));
    return result;
}

// Returns 1 when the finished file is in place, else 0; result may be null. dir is joined to the
// name as it stands, so it must end with a separator.
int DownloadToFile(const QString &url, QString name, const QString &dir,
    const TransferOptions &options, int *result)
{
    // Reported when no usable name is found and nothing has been requested.
    int code = CURLE_URL_MALFORMAT;
    if (name.isEmpty()) {
        const int slash = url.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0)
            name = url.mid(slash + 1);
    }
    // Refusing separators and a leading dot keeps the file inside dir: "..", ".x" and "a/b" all
    // fail.
    const bool plain = !name.isEmpty() && !name.startsWith(QLatin1Char('.'))
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
    if (!plain) {
        qCWarning(lcLiftgate, "no plain file name for the download of %s",
            qPrintable(UpdaterLog::masked(url)));
        if (result)
            *result = code;
        return 0;
    }
    const QString final = dir + name;
    // Lies in the same folder as the final file, so the rename does not cross file systems. It
    // stays after a failed transfer, and the next call resumes it.
    const QString temporary = final + QStringLiteral(".tmp");
    code = HttpDownloadFile(WideToUtf8(url), options, temporary);
    int done = 0;
    if (code == CURLE_OK) {
        // Replaces a file of that name in one step, as a rename on this system does.
        if (std::rename(
                QFile::encodeName(temporary).constData(), QFile::encodeName(final).constData())
            == 0) {
            done = 1;
        } else {
            qCWarning(lcLiftgate, "cannot rename %s to %s: %s", qPrintable(temporary),
                qPrintable(final), std::strerror(errno));
            code = TRANSFER_WRITE_ERROR;
        }
    }
    if (result)
        *result = code;
    return done;
}

QString TransferErrorText(int result)
{
    // This code is not libcurl's own, so curl_easy_strerror has no text for it.
    if (result == TRANSFER_CANNOT_OPEN_FILE)
        return QStringLiteral("the file cannot be opened");
    return QString::fromUtf8(curl_easy_strerror(CURLcode(result)));
}

std::string WideToUtf8(const QString &text)
{
    return text.toStdString();
}

QString Utf8ToWide(const std::string &text)
{
    return QString::fromStdString(text);
}

// Works like printf into a string of any length; the arguments must match the format. A null
// format or a formatting error gives an empty string.
std::string FormatAnsi(const char *format, ...)
{
    if (!format)
        return std::string();
    va_list args;
    va_start(args, format);
    va_list counted;
    // The measuring pass uses up its argument list, so it gets a copy and the second pass reads
    // the original.
    va_copy(counted, args);
    const int length = std::vsnprintf(nullptr, 0, format, counted);
    va_end(counted);
    std::string text;
    if (length > 0) {
        // The measured length leaves out the terminating zero: "%lld-" with 1500 measures 5 and
        // needs 6.
        std::vector<char> buffer(size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), size_t(length));
    }
    va_end(args);
    return text;
}
