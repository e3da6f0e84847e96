/*
 * Runs one connection's work as a series of attempts: Start repeats Transfer and Probe repeats
 * QueryInfo, with the protocol itself left to overrides of those two. SetUrl has to come before
 * Connect, which refuses an empty host, and SetLocalFile before a transfer, which fails without a
 * path. The count of written bytes links the attempts: WriteChunk raises it only after a
 * successful write, and OpenPartFile seeks by it, so a retry goes on where the last one stopped.
 * Abort sets a flag and an event that end the loops and pauses.
 */
#include "updater/app/CDownloadPub.h"

#include "updater/app/CDownloadMTR.h"
#include "updater/app/DownloadHelpers.h"

#include "platform/KxPlatform.h"

#include <limits>
#include <memory>
#include <new>

using namespace DownloadHelpers;

CDownloadPub::CDownloadPub()
{
    // The socket keeps using this event, so m_stopEvent has to stay declared before m_socket:
    // members are destroyed in reverse order.
    m_socket.SetStopEvent(&m_stopEvent);
}

CDownloadPub::~CDownloadPub()
{
    m_stopped = true;
    m_socket.CloseSocket();
    m_stopEvent.Set();
}

int32_t CDownloadPub::NetworkFailureCode()
{
    // Without a network state object the computer counts as offline.
    const std::shared_ptr<INetworkState> state = KxPlatform::networkState();
    return state && state->isNetworkAlive() ? DownloadNetworkFailed : DownloadOffline;
}

void CDownloadPub::SetAuth(const QString &user, const QString &password)
{
    // A null user drops the password too, even when one was given.
    if (user.isNull()) {
        m_user = QLatin1String("");
        m_password = QLatin1String("");
        return;
    }
    m_user = user;
    m_password = password.isNull() ? QLatin1String("") : password;
}

bool CDownloadPub::SetUrl(const QString &url)
{
    if (url.isNull())
        return false;
    m_url = url.trimmed();
    if (m_url.isEmpty())
        return false;
    if (!ParseUrl(m_url, m_object, m_host, m_port, m_scheme))
        return false;
    // Only this method records the origin, so a later change of m_host or m_port makes
    // atOriginHost false; the same host on port 8080 instead of 80 is already another origin.
    m_originHost = m_host;
    m_originPort = m_port;
    return true;
}

bool CDownloadPub::atOriginHost() const
{
    return !m_host.isEmpty() && m_host == m_originHost && m_port == m_originPort;
}

bool CDownloadPub::Connect()
{
    // An aborted connection makes no further attempt.
    if (!m_stopEvent.IsValid() || m_host.isEmpty() || m_stopped)
        return false;
    m_socket.SetIndex(m_index);
    return m_socket.ConnectTo(m_port, m_host);
}

int32_t CDownloadPub::Start(int32_t start, int32_t length, int32_t done)
{
    // An empty part returns before any event is posted and leaves the last result as it was.
    if (length == 0)
        return DownloadOk;
    m_startOffset = start;
    SetPartLength(length);
    // A part is never longer than the known size of the remote content; an unknown size (-1) sets
    // no limit.
    if (m_contentLength > 0 && GetPartLength() > m_contentLength)
        SetPartLength(m_contentLength);
    SetDone(done);
    int32_t result = DownloadOk;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Only the second and third attempts pause, and a stop during the pause ends the run.
        if (attempt > 0 && m_stopEvent.Wait(kRetryPauseMs))
            return CloseAll(NetworkFailureCode());
        result = Transfer();
        if (result == DownloadOk || m_stopped)
            break;
    }
    return CloseAll(result);
}

int32_t CDownloadPub::Probe()
{
    int32_t result = DownloadOk;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0 && m_stopEvent.Wait(kRetryPauseMs))
            return CloseAll(NetworkFailureCode());
        result = QueryInfo();
        if (result == DownloadOk)
            break;
    }
    m_socket.CloseSocket();
    return result;
}

int32_t CDownloadPub::QueryInfo()
{
    return DownloadOk;
}

bool CDownloadPub::beginAttempt(int32_t &result)
{
    // An unknown length (-1) never counts as complete, so the attempt goes on to open the file.
    const int32_t length = GetPartLength();
    if (length > 0 && GetDone() >= length) {
        result = CloseAll(DownloadOk);
        return false;
    }
    if (!OpenPartFile()) {
        result = CloseAll(DownloadLocalFailure);
        return false;
    }
    return true;
}

int32_t CDownloadPub::Transfer()
{
    // The file comes first, so a local failure shows before any connection is made.
    if (!OpenPartFile())
        return DownloadLocalFailure;
    if (!m_socket.Connected() && !Connect())
        return NetworkFailureCode();
    return DownloadOk;
}

int32_t CDownloadPub::CloseAll(int32_t result)
{
    m_lastResult = result;
    m_socket.CloseSocket();
    if (m_file.isOpen())
        m_file.close();
    return result;
}

bool CDownloadPub::OpenPartFile()
{
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(m_localFile);
    // Created when missing, never truncated: parts write in place.
    if (m_localFile.isEmpty() || !m_file.open(QIODevice::ReadWrite))
        return false;
    // The sum is taken in 64 bits: start 2000000000 with 500000000 bytes done gives 2500000000,
    // too much for 32 bits.
    const qint64 position = qint64(m_startOffset) + GetDone();
    if (!m_file.seek(position) || m_file.pos() != position) {
        m_file.close();
        return false;
    }
    return true;
}

int32_t CDownloadPub::WriteChunk(const char *data, int32_t count)
{
    if (!data || count < 0)
        return -1;
    const int32_t done = GetDone();
    // The record keeps 32-bit counts.
    if (done > std::numeric_limits<int32_t>::max() - count)
        return -1;
    if (count > 0 && m_file.write(data, count) != count)
        return -1;
    const int32_t total = done + count;
    SetDone(total);
    if (m_progressCallback)
        m_progressCallback(m_index, total, count, m_callbackContext);
    return total;
}

// The file must be open at the part's current position, because WriteChunk does not seek.
int32_t CDownloadPub::ReceiveToFile(CSocketClient &socket, const char *data, int32_t length)
{
    int32_t acc = GetDone();
    int32_t part = GetPartLength();
    if (data && length > 0) {
        // Never beyond the part: the bytes after it belong to the next one.
        const int32_t take = part > 0 ? qMin(length, qMax(0, part - acc)) : length;
        if (take > 0) {
            acc = WriteChunk(data, take);
            if (acc < 0)
                return DownloadLocalFailure;
        }
    }
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kReceiveBuffer]);
    if (!buffer)
        return DownloadLocalFailure;
    m_bufferFill = 0;
    int32_t fill = 0;
    int32_t failure = DownloadOk;
    for (;;) {
        part = GetPartLength();
        bool last = (part > 0 && fill + acc >= part) || m_stopEvent.IsSet();
        if (!last) {
            int want = kReadChunk;
            // The last read is cut to what is missing, counting buffered bytes as received. A read
            // starts with at most 32767 bytes buffered and adds up to 4096, which stays within the
            // 40960 of the buffer.
            if (part > 0 && part - (fill + acc) < want)
                want = part - (fill + acc);
            const int n = socket.Receive(buffer.get() + fill, want);
            if (n > 0) {
                fill += n;
            } else {
                // The peer closed (the data ends), or the wait ended; what came is kept.
                last = true;
                if (n < 0 && !m_stopEvent.IsSet())
                    failure = NetworkFailureCode();
            }
        }
        if (last || fill >= kWriteBlock) {
            // The remaining bytes are written even after a stop or a receive error, so that a
            // retry need not fetch them again.
            if (fill > 0) {
                const int32_t total = WriteChunk(buffer.get(), fill);
                if (total < 0) {
                    m_bufferFill = 0;
                    return DownloadLocalFailure;
                }
                acc = total;
            }
            fill = 0;
        }
        m_bufferFill = fill;
        if (last)
            break;
    }
    if (failure != DownloadOk)
        return failure;
    part = GetPartLength();
    // With an unknown length, the end of the data is success once a byte has arrived; a part of
    // 5000 bytes that ends at 4200 is a failure.
    if ((part == -1 && acc > 0) || (part != -1 && acc >= part))
        return DownloadOk;
    return NetworkFailureCode();
}

void CDownloadPub::SetDone(int32_t count)
{
    m_done = count;
    PostEvent(m_owner, DownloadEventWritten, m_index, count);
}

void CDownloadPub::SetPartLength(int32_t length)
{
    m_partLength = length;
    PostEvent(m_owner, DownloadEventPartLength, m_index, length);
}

QString CDownloadPub::RemoteFileName(QString *extension) const
{
    QString name;
    QString folder;
    // A server's path never names a folder of this machine.
    if (!SplitPath(m_object, name, folder, false))
        return QString();
    QString base;
    QString ext;
    if (!SplitNameExt(name, base, ext))
        return QString();
    if (extension)
        *extension = ext;
    return ext.isEmpty() ? base : base + QLatin1Char('.') + ext;
}

QString CDownloadPub::UrlBase() const
{
    // The slash itself is left out: "host/a/b.bin" gives "host/a".
    const int last = m_url.lastIndexOf(QLatin1Char('/'));
    return last < 0 ? QString() : m_url.left(last);
}

void CDownloadPub::PostEvent(
    CDownloadMTR *download, int32_t kind, int32_t index, int32_t value, const QString &text)
{
    if (download)
        download->Post(kind, index, value, text);
}

void CDownloadPub::Abort()
{
    // The flag is set before the blocking call is cancelled, so that Start, once woken, finds it
    // and does not try again.
    m_stopped = true;
    m_socket.CancelBlockingCall();
    if (m_stopEvent.IsValid())
        m_stopEvent.Set();
}
