#pragma once

#include "runtime/KxCore2Global.h"

// What went wrong with an HTTP request, the same value whichever transport carried it: a
// time-out is Timeout for a GET on Qt's network access manager and for a libcurl upload alike.
// The result signal keeps the transport's own code; this is the value to decide on.
enum class CHttpError {
    None = 0,
    Timeout, // a time limit passed, a stalled download included
    HttpStatus, // the server answered with a status of 400 or more
    RefusedScheme, // not an http or https URL, nor may a redirect lead to one, leave https or
                   // take a URL with a token or key to another host
    Connect, // the server could not be reached (refused, unknown host, proxy)
    Transfer, // the connection broke off during the exchange
    Tls, // the handshake failed or the certificate was not trusted
    Protocol, // an answer that is not usable HTTP, too many redirects
    WriteFailed, // the body could not be kept: download target not writable, memory limit
    ReadFailed, // the file to upload cannot be read
    Cancelled, // the request was aborted before it finished
    InitFailed, // the HTTP library could not be started
    Other,
};

// The error of a QNetworkReply::NetworkError value.
KXCORE2_EXPORT CHttpError httpErrorFromNetworkError(int networkError);
// The error of a libcurl result code, as CHttpClientThread reports it (22 for a status of
// 400 or more, 28 for a stalled download).
KXCORE2_EXPORT CHttpError httpErrorFromCurlCode(int curlCode);
// Short name for log lines: "timeout", "http-status", ...
KXCORE2_EXPORT const char *httpErrorName(CHttpError error);
