#pragma once

#include "updater/app/CDownloadPub.h"

#include <QByteArray>
#include <QString>

// The HTTP/1.1 flavour of a download connection: one GET with a byte range per attempt on a
// connection the request closes. It follows redirects (at most kMaxRedirects, and only to
// "http" addresses), and retries a refused answer once with the installation's cookie. The
// credentials and the cookie go only to the host of the task's own URL.
class CDownloadHttp : public CDownloadPub
{
public:
    static constexpr int kMaxRequestBytes = 8191;
    static constexpr int kMaxHeaderBytes = 64 * 1024;
    static constexpr int kMaxRedirects = 5;
    static constexpr int kBodyBuffer = 4096;

    int32_t QueryInfo() override;
    int32_t Transfer() override;

    // Sends the request for the current URL and range, follows redirects, and leaves the socket
    // at the body: the body bytes that came with the header go into buffer (at most *length;
    // *length is their count afterwards).
    int32_t Transaction(char *buffer, int32_t *length);
    // The request; false (nothing to send) when a part of it holds a control character or it
    // is longer than kMaxRequestBytes.
    bool BuildRequest(QByteArray &request);
    // Connects, sends request and receives the header (in header, its last line's end kept);
    // the body bytes after it as in Transaction.
    int32_t SendRequest(
        char *body, int32_t *bodyLength, const QByteArray &request, QByteArray &header);
    // Whether the answer is accepted; redirect: it named a new target, now in the URL's parts.
    bool ParseResponse(bool &redirect, const QString &header);

    // The status of a status line; 0 when it names none.
    static int ParseStatusCode(const QString &line);
    // The value of the header line that starts with key (lower case, with its colon), trimmed;
    // empty when there is none.
    static QString GetHeaderValue(const QString &header, const QString &key);
    // An HTTP date (weekday, day, month, year, time, zone) as local time; -1 when unreadable.
    static qint64 ParseHttpDate(const QString &text);
    // The standard Base64 of the low eight bits of each character.
    static QString Base64(const QString &text);
};
