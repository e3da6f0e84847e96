#pragma once

#include "LoopbackPeer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

namespace kxtest {

// An HTTP peer on 127.0.0.1 that reads each request head and answers exactly the bytes a test
// gives it: split headers, a 500 with a length, endless redirects, a Location with a line
// break, a silent close. Or it serves one file with byte ranges ("n-" and "n-m"), a
// Last-Modified header and failure switches (ranges ignored, answers cut, a stall).
class RawHttpPeer
{
public:
    struct Request
    {
        QByteArray head; // as received, its blank line included
        QByteArray method;
        QByteArray path;
        // The value of a header line by its name in lower case; empty when absent.
        QByteArray header(const QByteArray &lowerName) const;
        bool has(const QByteArray &lowerName) const;
    };
    struct Answer
    {
        // Sent as they are; empty: the connection closes without an answer.
        QByteArray bytes;
        // Keeps the connection open after the bytes until the client closes or the peer stops.
        bool stall = false;
        // Sends the bytes in two writes, the second after the client has read the first.
        int splitAt = -1;
    };
    // index counts the requests from 0.
    using Handler = std::function<Answer(const Request &request, int index)>;

    struct File
    {
        QByteArray path;
        QByteArray bytes;
        QByteArray lastModified; // the header's value; empty: none
        bool ignoreRanges = false;
        // Each answer that sends more body ends after this many body bytes (-1: never), while
        // cuts are left.
        qint64 cutAfter = -1;
        // Keeps a cut answer's connection open instead of closing it.
        bool stallAtCut = false;
    };

    RawHttpPeer();
    ~RawHttpPeer();

    bool ok() const { return m_peer.ok(); }
    quint16 port() const { return m_peer.port(); }
    QString url(const QString &path) const;
    // Between requests: one in progress keeps the handler it started with.
    void setHandler(Handler handler);
    void serveFile(const File &file);
    // How many answers are still cut (-1: every one).
    void setCuts(int cuts) { m_cuts = cuts; }

    QList<Request> requests() const;
    int requestCount() const;
    QList<QByteArray> ranges() const;
    LoopbackPeer &peer() { return m_peer; }

    // A whole answer: status line, the header lines given (each ending "\r\n"), the length
    // and the body.
    static QByteArray answer(int status, const QByteArray &headers, const QByteArray &body);
    static QByteArray reason(int status);

private:
    void serve(LoopbackPeer::Connection &connection);
    Answer fileAnswer(const File &file, const Request &request);

    Handler m_handler;
    std::atomic<int> m_cuts { -1 };
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
    LoopbackPeer m_peer;
};

} // namespace kxtest
