/*
 * Answers HTTP requests with bytes a test chooses, including ranges, cut bodies and stalls. The
 * peer's thread calls serve once per connection: it reads one request head, records it, asks the
 * handler for an Answer and sends that whole or in two pieces. serveFile installs a handler that
 * builds its answers with fileAnswer. The mutex guards the handler and the request list, which
 * tests reach from their own thread; the cut count is shared by all connections, so a positive one
 * runs down over a series of downloads.
 */
#include "RawHttpPeer.h"

#include <QRegularExpression>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace kxtest {

QByteArray RawHttpPeer::Request::header(const QByteArray &lowerName) const
{
    const QList<QByteArray> lines = head.split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.endsWith('\r') ? raw.left(raw.size() - 1) : raw;
        const int colon = line.indexOf(':');
        // The name in the request is lowered but lowerName is not, so it must come in lower case.
        // The first match wins. A missing header and an empty one both give an empty result; has()
        // tells them apart.
        if (colon > 0 && line.left(colon).toLower() == lowerName)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

bool RawHttpPeer::Request::has(const QByteArray &lowerName) const
{
    const QList<QByteArray> lines = head.split('\n');
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).toLower() == lowerName)
            return true;
    }
    return false;
}

RawHttpPeer::RawHttpPeer()
    : m_peer([this](LoopbackPeer::Connection &connection) { serve(connection); })
{
}

RawHttpPeer::~RawHttpPeer()
{
    m_peer.stop();
}

QString RawHttpPeer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

QByteArray RawHttpPeer::reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QByteArray RawHttpPeer::answer(int status, const QByteArray &headers, const QByteArray &body)
{
    // The caller's headers must each end in "\r\n". The connection is announced as closing because
    // serve takes one request on it.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n" + headers
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
        + body;
}

void RawHttpPeer::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

void RawHttpPeer::serveFile(const File &file)
{
    setHandler([this, file](const Request &request, int) { return fileAnswer(file, request); });
}

RawHttpPeer::Answer RawHttpPeer::fileAnswer(const File &file, const Request &request)
{
    if (request.path != file.path)
        return { answer(404, "Content-Type: text/html\r\n", "<h1>404</h1>") };
    QByteArray headers = "Content-Type: application/octet-stream\r\n";
    if (!file.lastModified.isEmpty())
        headers += "Last-Modified: " + file.lastModified + "\r\n";
    int status = 200;
    QByteArray body = file.bytes;
    static const QRegularExpression range(QStringLiteral("^bytes=([0-9]{1,10})-([0-9]{0,10})$"));
    const QRegularExpressionMatch ranged
        = range.match(QString::fromLatin1(request.header("range")));
    // A form the pattern does not know, such as "bytes=-5", gets the whole file with 200. For 10
    // bytes, "bytes=4-" gives from 4, last 9 and 6 bytes as "bytes 4-9/10"; "bytes=10-" and
    // "bytes=7-3" give 416.
    if (ranged.hasMatch() && !file.ignoreRanges) {
        const qint64 size = file.bytes.size();
        const qint64 from = ranged.captured(1).toLongLong();
        const qint64 last = ranged.captured(2).isEmpty()
            ? size - 1
            : qMin(ranged.captured(2).toLongLong(), size - 1);
        if (from >= size || last < from)
            return { answer(416, headers, QByteArray()) };
        status = 206;
        body = file.bytes.mid(int(from), int(last - from + 1));
        headers += "Content-Range: bytes " + QByteArray::number(from) + '-'
            + QByteArray::number(last) + '/' + QByteArray::number(size) + "\r\n";
    }
    QByteArray whole = answer(status, headers, body);
    const int cuts = m_cuts;
    if (file.cutAfter >= 0 && file.cutAfter < body.size() && cuts != 0) {
        if (cuts > 0)
            m_cuts = cuts - 1;
        // Content-Length was made from the full body and stays: a 100-byte body with cutAfter 30
        // loses 70 bytes but still announces 100. For a range, cutAfter counts from the range's
        // first byte.
        whole.chop(int(body.size() - file.cutAfter));
        return { whole, file.stallAtCut };
    }
    return { whole };
}

void RawHttpPeer::serve(LoopbackPeer::Connection &connection)
{
    Request request;
    request.head = connection.readUntil("\r\n\r\n");
    if (request.head.isEmpty())
        return;
    const QByteArray first = request.head.left(request.head.indexOf("\r\n"));
    const QList<QByteArray> words = first.split(' ');
    request.method = words.value(0);
    request.path = words.value(1);
    int index = 0;
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Read before the append, so the first request has index 0.
        index = m_requests.size();
        m_requests.append(request);
        // Copied under the lock and called outside it, so a handler can itself call requests() or
        // setHandler without a deadlock.
        handler = m_handler;
    }
    const Answer answer = handler ? handler(request, index) : Answer();
    if (answer.splitAt > 0 && answer.splitAt < answer.bytes.size()) {
        if (!connection.send(answer.bytes.left(answer.splitAt)))
            return;
        // The second piece only once the client has taken the first.
        int unread = 1;
        while (unread > 0 && !connection.stopping()) {
            // SIOCOUTQ reports the bytes not yet acknowledged, so 0 means the client's system has
            // the whole first piece. Starting unread at 1 makes the loop ask at least once; if the
            // query fails, the second piece goes out at once.
            if (::ioctl(connection.descriptor(), SIOCOUTQ, &unread) != 0)
                break;
            if (unread > 0)
                std::this_thread::yield();
        }
        connection.send(answer.bytes.mid(answer.splitAt));
    } else if (!answer.bytes.isEmpty()) {
        connection.send(answer.bytes);
    }
    if (answer.stall)
        connection.waitForClose();
}

QList<RawHttpPeer::Request> RawHttpPeer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

int RawHttpPeer::requestCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

QList<QByteArray> RawHttpPeer::ranges() const
{
    QList<QByteArray> out;
    // A request without a range adds an empty entry, so positions match requests(). That call
    // takes the lock itself, so m_mutex must not be held here.
    for (const Request &request : requests())
        out.append(request.header("range"));
    return out;
}

} // namespace kxtest
