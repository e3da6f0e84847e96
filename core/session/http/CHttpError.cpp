/*
 * Translates the result codes of two HTTP transports into one shared error value, and that value
 * into a short text. Each transport has its own mapping because the same integer means different
 * things in Qt and in libcurl, so the caller must pick the function that matches the origin of the
 * code. Codes without a group of their own come out as Other, never as None. The functions keep no
 * state, so they can be called from any thread.
 */
#include "session/http/CHttpError.h"

#include <QNetworkReply>

#include <curl/curl.h>

// The integer is cast back to Qt's enum and grouped by cause: 4 is TimeoutError and gives Timeout.
CHttpError httpErrorFromNetworkError(int networkError)
{
    switch (QNetworkReply::NetworkError(networkError)) {
    case QNetworkReply::NoError:
        return CHttpError::None;
    case QNetworkReply::TimeoutError:
    // A proxy that times out counts as a time-out, unlike the other proxy errors, which are
    // grouped under Connect.
    case QNetworkReply::ProxyTimeoutError:
        return CHttpError::Timeout;
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError: // Qt's code for a 400 answer
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return CHttpError::HttpStatus;
    case QNetworkReply::ProtocolUnknownError:
        return CHttpError::RefusedScheme;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return CHttpError::Connect;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
    // Named like the content errors above, but it stands for a request that had to be sent again
    // and failed, not for a status.
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::UnknownNetworkError:
        return CHttpError::Transfer;
    case QNetworkReply::SslHandshakeFailedError:
        return CHttpError::Tls;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolFailure:
        return CHttpError::Protocol;
    // Qt reports this after abort() whatever the reason, so a caller that aborts on its own timer
    // gets Cancelled here, not Timeout.
    case QNetworkReply::OperationCanceledError:
        return CHttpError::Cancelled;
    }
    // Reached by numbers that match no case; the switch has no default, so compilers can warn
    // about an unhandled enumerator.
    return CHttpError::Other;
}

CHttpError httpErrorFromCurlCode(int curlCode)
{
    switch (CURLcode(curlCode)) {
    case CURLE_OK:
        return CHttpError::None;
    // libcurl uses this code for the connect limit too, so a slow connect is Timeout and not
    // Connect.
    case CURLE_OPERATION_TIMEDOUT:
        return CHttpError::Timeout;
    // libcurl itself returns this only with CURLOPT_FAILONERROR set; otherwise a 404 ends as
    // CURLE_OK, which is None here.
    case CURLE_HTTP_RETURNED_ERROR:
        return CHttpError::HttpStatus;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return CHttpError::RefusedScheme;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PROXY:
        return CHttpError::Connect;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_HTTP2_STREAM:
        return CHttpError::Transfer;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return CHttpError::Tls;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP3:
        return CHttpError::Protocol;
    // Also what libcurl returns when a write callback accepts fewer bytes than it was given.
    case CURLE_WRITE_ERROR:
        return CHttpError::WriteFailed;
    // Concerns the local source of an upload; a failed read from the network is CURLE_RECV_ERROR
    // above.
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
        return CHttpError::ReadFailed;
    case CURLE_ABORTED_BY_CALLBACK:
        return CHttpError::Cancelled;
    case CURLE_FAILED_INIT:
        return CHttpError::InitFailed;
    // CURLcode has many more values; a malformed URL (3), for example, becomes Other.
    default:
        break;
    }
    return CHttpError::Other;
}

// Returns string literals, so the pointer stays valid and must not be freed.
const char *httpErrorName(CHttpError error)
{
    switch (error) {
    case CHttpError::None:
        return "none";
    case CHttpError::Timeout:
        return "timeout";
    case CHttpError::HttpStatus:
        return "http-status";
    case CHttpError::RefusedScheme:
        return "refused-scheme";
    case CHttpError::Connect:
        return "connect";
    case CHttpError::Transfer:
        return "transfer";
    case CHttpError::Tls:
        return "tls";
    case CHttpError::Protocol:
        return "protocol";
    case CHttpError::WriteFailed:
        return "write-failed";
    case CHttpError::ReadFailed:
        return "read-failed";
    case CHttpError::Cancelled:
        return "cancelled";
    case CHttpError::InitFailed:
        return "init-failed";
    // Leaves the switch so that Other and values outside the enum share the final return.
    case CHttpError::Other:
        break;
    }
    return "other";
}
