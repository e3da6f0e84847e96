/*
 * Fetches one byte range of a file with a GET, and reads the file's size, time and range support
 * from the answer's header. QueryInfo and Transfer both run Transaction, which loops over
 * BuildRequest, SendRequest and ParseResponse until an answer is accepted or refused. On a
 * redirect ParseResponse rewrites the URL fields, and the next pass builds its request from them.
 * Transfer then gives ReceiveToFile the body bytes that came with the header, and the socket for
 * the rest.
 */
#include "updater/app/CDownloadHttp.h"

#include "updater/app/DownloadHelpers.h"
#include "updater/app/UpdaterLog.h"

#include <cstring>
#include <limits>

using namespace DownloadHelpers;

namespace {

// A size from a header: 32 bits as the part records keep them; anything else is unknown.
int32_t sizeValue(const QString &text)
{
    // A missing header arrives here as empty text, fails the conversion and so gives -1 too, as
    // does 2147483648, one more than the largest value kept.
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < 0 || value > std::numeric_limits<int32_t>::max())
        return -1;
    return int32_t(value);
}

} // namespace

// Without a buffer, body bytes that arrive with the header are dropped; the results are the fields
// that ParseResponse sets.
int32_t CDownloadHttp::QueryInfo()
{
    return Transaction(nullptr, nullptr);
}

bool CDownloadHttp::BuildRequest(QByteArray &request)
{
    request.clear();
    if (m_referer.isEmpty())
        m_referer = UrlBase();
    // After a redirect to another server neither the credentials nor the cookie go along.
    const bool origin = atOriginHost();
    const bool withAuth = origin && !m_user.isEmpty();
    const bool withCookie = origin && !m_cookie.isEmpty();
    // A null entry is a value that will not be sent, so its content cannot refuse the request.
    const QString *parts[]
        = { &m_object, &m_host, &m_userAgent, &m_referer, withAuth ? &m_user : nullptr,
              withAuth ? &m_password : nullptr, withCookie ? &m_cookie : nullptr };
    for (const QString *part : parts) {
        if (part && HasControlCharacter(*part)) {
            qCWarning(lcLiftgate,
                "a download request is refused: it would hold a control "
                "character");
            return false;
        }
    }
    QString text = QStringLiteral("GET ") + m_object + QStringLiteral(" HTTP/1.1\r\n");
    if (withAuth)
        text += QStringLiteral("Authorization: Basic ")
            + Base64(m_user + QLatin1Char(':') + m_password) + QStringLiteral("\r\n");
    text += QStringLiteral("Host: ") + m_host;
    if (m_port != 80)
        text += QLatin1Char(':') + QString::number(m_port);
    text += QStringLiteral("\r\nAccept: */*\r\nPragma: no-cache\r\nUser-Agent: ") + m_userAgent
        + QStringLiteral("\r\nReferer: ") + m_referer + QStringLiteral("\r\nConnection: close\r\n");
    if (withCookie)
        text += QStringLiteral("Cookie: ") + m_cookie + QStringLiteral("\r\n");
    // With start 1000, length 500 and 200 bytes done this asks for "bytes=1200-1499". A length of
    // 0 or less leaves the end open: "bytes=1200-".
    const qint64 first = qint64(m_startOffset) + GetDone();
    const int32_t part = GetPartLength();
    const QString last = part > 0 ? QString::number(qint64(m_startOffset) + part - 1) : QString();
    text += QStringLiteral("Range: bytes=%1-%2\r\n\r\n").arg(first).arg(last);
    request = text.toUtf8();
    if (request.size() > kMaxRequestBytes) {
        qCWarning(lcLiftgate, "a download request of %d bytes is refused", int(request.size()));
        request.clear();
        return false;
    }
    return true;
}

int32_t CDownloadHttp::SendRequest(
    char *body, int32_t *bodyLength, const QByteArray &request, QByteArray &header)
{
    // Each request asks for "Connection: close", so a socket from an earlier pass cannot carry
    // another one.
    m_socket.CloseSocket();
    if (!Connect())
        return NetworkFailureCode();
    if (!m_socket.SendAll(request.constData(), request.size()))
        return NetworkFailureCode();
    header.clear();
    // Pieces no larger than the body buffer, so that what follows the header fits it.
    char chunk[kBodyBuffer];
    for (;;) {
        const int n = m_socket.Receive(chunk, kBodyBuffer);
        // The peer closed before the header ended, or the wait was ended.
        if (n <= 0)
            return NetworkFailureCode();
        // The blank line may be split between two pieces. Starting 3 bytes before the new piece
        // finds it even when "\r\n\r" came earlier and only "\n" is new, without searching the
        // whole header again.
        const int from = qMax(0, int(header.size()) - 3);
        header.append(chunk, n);
        const int end = header.indexOf("\r\n\r\n", from);
        if (end >= 0) {
            const int bodyStart = end + 4;
            if (body && bodyLength && *bodyLength > 0) {
                // At least the last byte of the blank line lies in the newest piece, so at most
                // 4095 body bytes can follow it. Bytes beyond the caller's room would be lost, as
                // they have already left the socket.
                const int take = qMin(int(header.size()) - bodyStart, int(*bodyLength));
                std::memcpy(body, header.constData() + bodyStart, size_t(take));
                *bodyLength = take;
            }
            // The last header line keeps its "\r\n" because GetHeaderValue finds a value's end by
            // it.
            header.truncate(end + 2);
            return DownloadOk;
        }
        // Tested after the search, so a header that ends in this piece is still accepted. The
        // buffer grows to at most 65536 + 4096 bytes.
        if (header.size() > kMaxHeaderBytes) {
            qCWarning(lcLiftgate, "a download's answer has no header end within %d bytes",
                kMaxHeaderBytes);
            return DownloadRefused;
        }
    }
}

int32_t CDownloadHttp::Transaction(char *buffer, int32_t *length)
{
    int redirects = 0;
    for (;;) {
        QByteArray request;
        if (!BuildRequest(request))
            return DownloadRefused;
        // Each pass starts again with the caller's full room. If a redirect's answer brought 120
        // body bytes, keep became 120, and reusing it would cut the room for the real body.
        int32_t keep = length ? *length : 0;
        QByteArray header;
        const int32_t sent = SendRequest(buffer, &keep, request, header);
        if (sent != DownloadOk)
            return sent;
        // Saved before the answer is read, as ParseResponse may change these fields and still
        // refuse. A retry with the cookie then repeats the request that was refused, which after
        // redirects is the last target and not the task's first address.
        const QString savedReferer = m_referer;
        const QString savedUrl = m_url;
        const QString savedHost = m_host;
        const QString savedObject = m_object;
        const quint16 savedPort = m_port;
        const QString savedScheme = m_scheme;
        bool redirect = false;
        bool accepted = ParseResponse(redirect, QString::fromUtf8(header));
        // Five redirects are followed; the sixth is refused.
        if (accepted && redirect && ++redirects > kMaxRedirects) {
            qCWarning(lcLiftgate, "a download is redirected more than %d times", kMaxRedirects);
            accepted = false;
        }
        if (accepted && !redirect) {
            if (length)
                *length = keep;
            return DownloadOk;
        }
        if (accepted)
            continue;
        // A refusal while a cookie is set is final. As the retry below sets m_cookie, this also
        // keeps the loop from retrying more than once; clearing it lets a later attempt begin
        // without the cookie.
        if (!m_cookie.isEmpty()) {
            m_cookie.clear();
            return DownloadRefused;
        }
        m_referer = savedReferer;
        m_url = savedUrl;
        m_host = savedHost;
        m_object = savedObject;
        m_port = savedPort;
        m_scheme = savedScheme;
        if (m_retryCookie.isEmpty())
            return DownloadRefused;
        m_cookie = m_retryCookie;
        // The retry has a redirect bound of its own.
        redirects = 0;
    }
}

bool CDownloadHttp::ParseResponse(bool &redirect, const QString &header)
{
    redirect = false;
    QString rest = header;
    const int status = ParseStatusCode(TakeLine(rest));
    if (status == 0)
        return false;

    if (status >= 300 && status <= 399) {
        redirect = true;
        QString location = GetHeaderValue(rest, QStringLiteral("location:"));
        // Taken before the URL fields change, so that the next request names the address that sent
        // it on.
        m_referer = UrlBase();
        if (location.isEmpty() || HasControlCharacter(location))
            return false;
        if (location.contains(QLatin1String("://"))) {
            QString object;
            QString host;
            quint16 port = 0;
            QString scheme;
            // This connection speaks plain HTTP only.
            if (!ParseUrl(location, object, host, port, scheme) || scheme != QLatin1String("http"))
                return false;
            m_url = location;
            m_object = object;
            m_host = host;
            m_port = port;
            m_scheme = scheme;
            return true;
        }
        location.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (location.startsWith(QLatin1Char('/'))) {
            m_object = location;
            PostEvent(m_owner, DownloadEventRedirected, -1, 0, RemoteFileName());
            return true;
        }
        // A relative target replaces the last piece of the current path, and each "../" removes
        // one more. From the path /a/b/f.zip, the location "../c.zip" has one step, so two cuts
        // leave /a and the result is /a/c.zip.
        int steps = 0;
        while (location.startsWith(QLatin1String("../"))) {
            location.remove(0, 3);
            ++steps;
        }
        // Steps up never leave the server: the first '/' of the path is as far as they go.
        QString url = m_url;
        const int scheme = url.indexOf(QLatin1String("://"));
        const int floor = scheme >= 0 ? url.indexOf(QLatin1Char('/'), scheme + 3) : 0;
        for (int i = 0; i <= steps; ++i) {
            const int cut = url.lastIndexOf(QLatin1Char('/'));
            if (cut < 0 || cut < floor)
                break;
            url.truncate(cut);
        }
        if (location.startsWith(QLatin1String("./")))
            location.remove(0, 2);
        const QString target = url + QLatin1Char('/') + location;
        QString object;
        QString host;
        quint16 port = 0;
        QString parsedScheme;
        if (!ParseUrl(target, object, host, port, parsedScheme)
            || parsedScheme != QLatin1String("http"))
            return false;
        m_url = target;
        m_object = object;
        m_host = host;
        m_port = port;
        m_scheme = parsedScheme;
        return true;
    }

    if (status >= 200 && status <= 299) {
        // Chunked framing is not the file's bytes; this connection does not undo it.
        const QString encoding = GetHeaderValue(rest, QStringLiteral("transfer-encoding:"));
        if (!encoding.isEmpty() && encoding.compare(QLatin1String("identity"), Qt::CaseInsensitive))
            return false;
        if (m_index == -1) {
            m_contentLength = sizeValue(GetHeaderValue(rest, QStringLiteral("content-length:")));
            PostEvent(m_owner, DownloadEventSize, -1, m_contentLength);
            if (m_contentLength > 0 && qint64(GetPartLength()) - GetDone() > m_contentLength)
                SetPartLength(m_contentLength - GetDone());
        }
        const QString modified = GetHeaderValue(rest, QStringLiteral("last-modified:"));
        if (!modified.isEmpty())
            m_lastModified = ParseHttpDate(modified);
        // BuildRequest puts a Range line into every request, so 206 shows that the server honours
        // it, while another 2xx status means that it did not apply the range. Transfer relies on
        // this.
        m_rangeSupported = status == 206;
        return true;
    }
    // 500 too, as every status of 400 or more.
    return false;
}

// "HTTP/1.1 206 Partial Content" gives 206, and the text after the number may be missing.
// ParseResponse refuses the answer on 0.
int CDownloadHttp::ParseStatusCode(const QString &line)
{
    QString lower = line;
    LowerAscii(lower);
    const int blank = lower.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return 0;
    QString code = lower.mid(blank + 1).trimmed();
    const int next = code.indexOf(QLatin1Char(' '));
    if (next >= 0)
        code.truncate(next);
    bool ok = false;
    const int value = code.toInt(&ok);
    return ok && value > 0 ? value : 0;
}

// The search runs on the lowered copy and the value is cut from the original, so its case is kept;
// this needs LowerAscii to leave all positions unchanged. The first matching line wins, and an
// empty value cannot be told from a missing header.
QString CDownloadHttp::GetHeaderValue(const QString &header, const QString &key)
{
    QString lower = header;
    LowerAscii(lower);
    for (int at = lower.indexOf(key); at >= 0; at = lower.indexOf(key, at + 1)) {
        // Only a line's name: "x-location:" is another header.
        if (at > 0 && !(at >= 2 && lower.midRef(at - 2, 2) == QLatin1String("\r\n")))
            continue;
        const int start = at + key.size();
        const int end = header.indexOf(QLatin1String("\r\n"), start);
        if (end < 0)
            return QString();
        return header.mid(start, end - start).trimmed();
    }
    return QString();
}

// "Sun, 06 Nov 1994 08:49:37 GMT" is rearranged to "1994-11-06 08:49:37" for ParseDateTime. The
// zone has to be there but is not read. Forms without the comma, or with the date joined by
// hyphens, give -1.
qint64 CDownloadHttp::ParseHttpDate(const QString &text)
{
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma < 0 || comma == text.size() - 1)
        return -1;
    QString rest = text.mid(comma + 1).trimmed();
    const auto next = [&rest](QString &piece) {
        const int blank = rest.indexOf(QLatin1Char(' '));
        if (blank < 0)
            return false;
        piece = rest.left(blank);
        rest = rest.mid(blank + 1).trimmed();
        return true;
    };
    QString day;
    QString month;
    QString year;
    QString time;
    // The time must be followed by a zone.
    if (!next(day) || !next(month) || !next(year) || !next(time))
        return -1;
    const int monthNumber = MonthNumber(month);
    if (monthNumber < 0)
        return -1;
    const QString date = QStringLiteral("%1-%2-%3 %4")
                             .arg(year)
                             .arg(monthNumber, 2, 10, QLatin1Char('0'))
                             .arg(day, time);
    qint64 value = -1;
    return ParseDateTime(date, value) != 0 ? value : -1;
}

// "a:b" becomes "YTpi". A character above U+00FF loses its upper bits: U+0141 is encoded as the
// byte 0x41.
QString CDownloadHttp::Base64(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xff));
    return QString::fromLatin1(bytes.toBase64());
}

int32_t CDownloadHttp::Transfer()
{
    int32_t ended = DownloadOk;
    if (!beginAttempt(ended))
        return ended;
    // The request connects (and connects anew after a redirect).
    char buffer[kBodyBuffer] = {};
    // Goes in as the room in buffer and comes back as the number of body bytes in it.
    int32_t early = kBodyBuffer;
    const int32_t result = Transaction(buffer, &early);
    if (result != DownloadOk)
        return CloseAll(result);
    // A server that ignored the range sends the file from its start.
    if (!m_rangeSupported && qint64(m_startOffset) + GetDone() > 0) {
        // The whole file is coming, which does not fit a part that begins further in. A part that
        // begins at 0 can take it, but has to forget its progress and write from the file's start
        // again.
        if (m_startOffset != 0)
            return CloseAll(DownloadRefused);
        SetDone(0);
        if (!m_file.seek(0))
            return CloseAll(DownloadLocalFailure);
    }
    // The early bytes have already left the socket, so they are handed over with it or the file
    // would lack its first piece.
    return CloseAll(ReceiveToFile(m_socket, buffer, early));
}
