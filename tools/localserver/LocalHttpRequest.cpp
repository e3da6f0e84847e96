/*
 * Parses one HTTP request from bytes that arrive in pieces of any size. feed() collects them until
 * the blank line that ends the head, has parseHead() take it apart, and then retries readBody() on
 * each call until the body is whole. Input is removed from m_buffer as it is consumed, so what
 * remains is the unread rest. Form and multipart bodies are split into fields and files just
 * before the state becomes Complete. Complete and Failed are final.
 */
#include "LocalHttpRequest.h"

#include <QList>
#include <QRegularExpression>

namespace {

QString percentDecoded(QByteArray text, bool plusIsSpace)
{
    // This must come before the percent decoding, or an encoded plus would turn into a space as
    // well: "x+y%2Bz" gives "x y+z".
    if (plusIsSpace)
        text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// Value of a parameter such as name="x" or boundary=abc in a header value.
QByteArray headerParam(const QByteArray &value, const QByteArray &name)
{
    const QList<QByteArray> pieces = value.split(';');
    for (const QByteArray &piece : pieces) {
        const QByteArray item = piece.trimmed();
        const int eq = item.indexOf('=');
        // Pieces without a name and '=' are passed over, such as the leading "form-data". The name
        // found is lowered before comparing, so callers pass theirs in lower case.
        if (eq <= 0 || item.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray result = item.mid(eq + 1).trimmed();
        if (result.size() >= 2 && result.startsWith('"') && result.endsWith('"'))
            result = result.mid(1, result.size() - 2);
        return result;
    }
    return QByteArray();
}

} // namespace

LocalHttpRequest::State LocalHttpRequest::fail(int status)
{
    m_failStatus = status;
    m_state = Failed;
    return m_state;
}

LocalHttpRequest::State LocalHttpRequest::feed(const QByteArray &bytes)
{
    // A finished or failed request takes no more input; later bytes are dropped, not added to the
    // leftover.
    if (m_state != NeedMore)
        return m_state;
    m_buffer.append(bytes);
    if (!m_headDone) {
        const int end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return m_buffer.size() > kMaxHeaderBytes ? fail(431) : NeedMore;
        // Only the head is measured, so a small head that arrives together with a large body is
        // not refused.
        if (end > kMaxHeaderBytes)
            return fail(431);
        const QByteArray head = m_buffer.left(end);
        m_buffer.remove(0, end + 4);
        if (!parseHead(head))
            return m_state;
        m_headDone = true;
    }
    return readBody();
}

bool LocalHttpRequest::parseHead(const QByteArray &head)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // Exactly three pieces are required, as in "GET /a HTTP/1.1"; a doubled space makes an empty
    // fourth piece and is answered with 400.
    const QList<QByteArray> requestLine = lines.value(0).split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        fail(400);
        return false;
    }
    m_method = requestLine[0].toUpper();
    const QByteArray target = requestLine[1];
    const int question = target.indexOf('?');
    // The target is cut at '?' before decoding, so an encoded question mark stays in the path:
    // "/a%3Fb?x=1" gives path "/a?b" and query "x=1". The query stays encoded, because parseForm()
    // must split it before decoding.
    m_path = percentDecoded(question < 0 ? target : target.left(question), false);
    m_query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));
    if (!m_path.startsWith('/')) {
        fail(400);
        return false;
    }
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon <= 0) {
            fail(400);
            return false;
        }
        // Names are stored in lower case, as header() looks them up. A repeated header keeps its
        // last value.
        m_headers.insert(
            lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Chunked framing takes precedence, and Content-Length is then not read. With neither header
    // the length stays 0 and the request completes without a body.
    m_chunked = header("transfer-encoding").toLower().contains("chunked");
    if (!m_chunked && m_headers.contains("content-length")) {
        bool ok = false;
        m_contentLength = header("content-length").toLongLong(&ok);
        if (!ok || m_contentLength < 0) {
            fail(400);
            return false;
        }
        if (m_contentLength > kMaxBodyBytes) {
            fail(413);
            return false;
        }
    }
    return true;
}

bool LocalHttpRequest::expectsContinue() const
{
    // When the whole body came along with the head, the state is already Complete and no interim
    // answer is called for.
    return m_headDone && m_state == NeedMore && header("expect").toLower() == "100-continue";
}

LocalHttpRequest::State LocalHttpRequest::readBody()
{
    if (m_chunked) {
        // False means either that bytes are lacking or that the chunk was refused; m_state tells
        // which, since fail() has set it in the second case.
        if (!readChunked())
            return m_state;
    } else {
        if (m_buffer.size() < m_contentLength)
            return NeedMore;
        m_body = m_buffer.left(int(m_contentLength));
        m_buffer.remove(0, int(m_contentLength));
    }
    parseBodyFields();
    m_state = Complete;
    return m_state;
}

// True once the last chunk is in; false while more is needed or on a malformed chunk.
bool LocalHttpRequest::readChunked()
{
    // Each whole chunk moves from m_buffer to m_body, so the next call resumes at a size line. For
    // "5\r\nhello\r\n0\r\n\r\n" the first pass takes 1 + 2 + 5 + 2 = 10 bytes and the second the
    // closing 5.
    for (;;) {
        const int lineEnd = m_buffer.indexOf("\r\n");
        if (lineEnd < 0)
            return false;
        QByteArray sizeText = m_buffer.left(lineEnd);
        // Anything after a semicolon is a chunk extension and is ignored. The size itself is
        // hexadecimal: "1A" is 26 bytes.
        const int semicolon = sizeText.indexOf(';');
        if (semicolon >= 0)
            sizeText.truncate(semicolon);
        bool ok = false;
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || m_body.size() + size > kMaxBodyBytes) {
            fail(ok ? 413 : 400);
            return false;
        }
        if (size == 0) {
            // Trailers are not used by any client here: accept an empty trailer only.
            if (m_buffer.size() < lineEnd + 4)
                return false;
            m_buffer.remove(0, lineEnd + 4);
            return true;
        }
        if (m_buffer.size() < lineEnd + 2 + size + 2)
            return false;
        m_body.append(m_buffer.mid(lineEnd + 2, int(size)));
        m_buffer.remove(0, lineEnd + 2 + int(size) + 2);
    }
}

void LocalHttpRequest::parseBodyFields()
{
    const QByteArray type = header("content-type");
    // Only the copy used for comparing is lowered; the boundary is taken from the original header
    // because its case matters.
    const QByteArray mime = type.split(';').value(0).trimmed().toLower();
    if (mime == "application/x-www-form-urlencoded")
        m_fields = parseForm(m_body);
    else if (mime == "multipart/form-data")
        parseMultipart(headerParam(type, "boundary"));
}

bool LocalHttpRequest::parseMultipart(const QByteArray &boundary)
{
    if (boundary.isEmpty())
        return false;
    const QByteArray delimiter = "--" + boundary;
    // Searching for the first delimiter skips any preamble. Each pass then starts on a delimiter:
    // "--" after it ends the body, a line break opens a part.
    int pos = m_body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (m_body.mid(pos, 2) == "--")
            return true;
        if (m_body.mid(pos, 2) != "\r\n")
            return false;
        pos += 2;
        const int headEnd = m_body.indexOf("\r\n\r\n", pos);
        // The line break before a delimiter belongs to the delimiter, so it is part of the search
        // text and stays out of the content.
        const int next = m_body.indexOf("\r\n" + delimiter, pos);
        if (headEnd < 0 || next < 0 || headEnd > next)
            return false;
        QByteArray name;
        QByteArray fileName;
        bool hasFileName = false;
        const QList<QByteArray> partHeaders = m_body.mid(pos, headEnd - pos).split('\n');
        for (QByteArray line : partHeaders) {
            line = line.trimmed();
            if (!line.toLower().startsWith("content-disposition:"))
                continue;
            // "content-disposition:" is 20 characters long, so the parameters start there.
            name = headerParam(line.mid(20), "name");
            // Tested apart from the name itself, so that a part with filename="" still counts as a
            // file.
            hasFileName = line.toLower().contains("filename=");
            fileName = headerParam(line.mid(20), "filename");
        }
        const QByteArray content = m_body.mid(headEnd + 4, next - headEnd - 4);
        const QString key = QString::fromUtf8(name);
        if (hasFileName) {
            m_files.insert(key, content);
            m_fileNames.insert(key, QString::fromUtf8(fileName));
        } else {
            m_fields.insert(key, QString::fromUtf8(content));
        }
        // Skips only the line break, which leaves the position on the next "--" for the top of the
        // loop.
        pos = next + 2;
    }
    return false;
}

QString LocalHttpRequest::queryValue(const QString &key) const
{
    // The query was stored as Latin-1, so this gives back its original bytes; UTF-8 is decoded
    // only after the percent signs.
    return parseForm(m_query.toLatin1()).value(key);
}

QString LocalHttpRequest::normalPath() const
{
    QString out = m_path;
    static const QRegularExpression slashes(QStringLiteral("/{2,}"));
    out.replace(slashes, QStringLiteral("/"));
    return out;
}

QMap<QString, QString> LocalHttpRequest::params() const
{
    QMap<QString, QString> out = parseForm(m_query.toLatin1());
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QMap<QString, QString> LocalHttpRequest::parseForm(const QByteArray &text)
{
    QMap<QString, QString> result;
    const QList<QByteArray> pairs = text.split('&');
    // Splitting comes before decoding, so encoded separators survive in a value: "a=1%262&b" gives
    // a = "1&2" and an empty b. A repeated key keeps its last value.
    for (const QByteArray &pair : pairs) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        result.insert(percentDecoded(key, true), percentDecoded(value, true));
    }
    return result;
}
