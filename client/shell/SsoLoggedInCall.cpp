/*
 * Makes one blocking LoggedIn call through gSOAP and turns the answer into a plain reply.
 * callLoggedIn builds a context, sets its namespaces, time-outs and TLS, sends the credentials
 * while SIGPIPE is held back, then copies the result code and the tokens out. The reply starts as
 * failed (result -1), so an early return only adds what went wrong. Converted request strings are
 * kept in locals because gSOAP is handed bare pointers to them.
 */
#include "shell/SsoLoggedInCall.h"

#include "SsoAccessH.h"

#include <QByteArray>

#include <mutex>
#include <string>

#include <csignal>
#include <ctime>
#include <sys/socket.h>

namespace {

// A peer that closes the connection while TLS writes to it raises SIGPIPE, which would end the
// program: the signal is held back on this thread for the call and a pending one is taken.
class SigpipeGuard
{
public:
    // Notes whether a SIGPIPE was already pending before blocking the signal, so that the
    // destructor can tell the call's own signal from an earlier one.
    SigpipeGuard()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        m_blocked = pthread_sigmask(SIG_BLOCK, &pipe, &m_previous) == 0;
    }
    ~SigpipeGuard()
    {
        // Without a changed mask there is nothing to restore.
        if (!m_blocked)
            return;
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // Only a signal that became pending during the call is taken, with a zero time-out so that
        // nothing waits. This must come before the old mask returns, since unblocking would
        // deliver the pending SIGPIPE.
        if (!m_wasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec none = { 0, 0 };
            sigtimedwait(&pipe, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigpipeGuard(const SigpipeGuard &) = delete;
    SigpipeGuard &operator=(const SigpipeGuard &) = delete;

private:
    sigset_t m_previous;
    bool m_blocked = false;
    bool m_wasPending = false;
};

// gSOAP takes negative time-outs as microseconds.
int soapTimeout(int ms)
{
    // 10000 ms becomes -10000000, ten seconds. Above 2000000 ms the value is capped at 2000000000,
    // which still fits an int; zero or less gives 0, gSOAP's setting for no time-out.
    return ms > 0 ? -(ms > 2000000 ? 2000000000 : ms * 1000) : 0;
}

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// An element missing from the reply gives a null QString.
QString text(const std::string *value)
{
    return value ? QString::fromStdString(*value) : QString();
}

// A context released whole (objects, temporary data, the context) whatever way the call ends.
class SoapContext
{
public:
    SoapContext()
        : m_soap(soap_new1(SOAP_C_UTFSTRING))
    {
    }
    ~SoapContext()
    {
        if (!m_soap)
            return;
        // The first two calls need a live context, so soap_free comes last.
        soap_destroy(m_soap);
        soap_end(m_soap);
        soap_free(m_soap);
    }
    SoapContext(const SoapContext &) = delete;
    SoapContext &operator=(const SoapContext &) = delete;
    soap *get() const { return m_soap; }

private:
    soap *m_soap;
};

QString failureText(soap *s)
{
    // A context without a fault string gives empty text; a detail follows in brackets only when it
    // has characters.
    QString text = QString::fromUtf8(soap_fault_string(s) ? soap_fault_string(s) : "");
    if (const char *detail = soap_fault_detail(s)) {
        if (*detail)
            text += QStringLiteral(" (") + QString::fromUtf8(detail) + QLatin1Char(')');
    }
    return text.left(300);
}

} // namespace

SsoLoggedInReply callLoggedIn(const SsoLoggedInRequest &request)
{
    static std::once_flag tlsReady;
    std::call_once(tlsReady, [] { soap_ssl_init(); });

    SsoLoggedInReply reply;
    SoapContext context;
    soap *s = context.get();
    if (!s) {
        reply.soapError = SOAP_EOM;
        reply.contextFailed = true;
        return reply;
    }

    // The table points into this string, so both must live until the call has returned.
    const std::string targetNamespace = utf8(request.targetNamespace);
    const Namespace table[] = {
        { "SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/",
            "http://www.w3.org/*/soap-envelope", nullptr },
        { "SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/",
            "http://www.w3.org/*/soap-encoding", nullptr },
        { "xsi", "http://www.w3.org/2001/XMLSchema-instance",
            "http://www.w3.org/*/XMLSchema-instance", nullptr },
        { "xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr },
        { "ns1", targetNamespace.c_str(), nullptr, nullptr },
        { nullptr, nullptr, nullptr, nullptr },
    };
    soap_set_namespaces(s, table);
    s->connect_timeout = soapTimeout(request.connectMs);
    s->send_timeout = soapTimeout(request.sendMs);
    s->recv_timeout = soapTimeout(request.receiveMs);
    s->socket_flags = MSG_NOSIGNAL;

    // The chain must verify and the host name match; the system's roots stay trusted beside
    // the installation's file.
    const std::string caFile = utf8(request.caFile);
    if (soap_ssl_client_context(s, SOAP_SSL_DEFAULT, nullptr, nullptr,
            caFile.empty() ? nullptr : caFile.c_str(), nullptr, nullptr)
        != SOAP_OK) {
        // A failure that left no gSOAP number still gets a non-zero one.
        reply.soapError = s->error ? s->error : SOAP_SSL_ERROR;
        reply.failure = failureText(s);
        reply.contextFailed = true;
        return reply;
    }

    _ns1__LoggedInRequest body;
    body.userName = utf8(request.userName);
    body.password = utf8(request.password);
    body.userIP = utf8(request.userIp);
    _ns1__LoggedInResponse answer;
    const std::string endpoint = utf8(request.endpoint);
    // The inner block gives the thread its old signal mask back as soon as the call returns.
    int error = SOAP_OK;
    {
        SigpipeGuard guard;
        error = soap_call___ns1__LoggedIn(s, endpoint.c_str(), nullptr, &body, answer);
    }
    // The password leaves memory with the request.
    std::fill(body.password.begin(), body.password.end(), '\0');
    reply.soapError = error;
    if (error != SOAP_OK) {
        reply.failure = failureText(s);
        return reply;
    }
    // The call itself went through here, so the error is set by hand and result stays -1.
    if (!answer.returnData || !answer.returnData->message) {
        reply.soapError = SOAP_NO_DATA;
        reply.failure = QStringLiteral("no result in the reply");
        return reply;
    }
    reply.result = answer.returnData->message->code;
    if (reply.result != 0)
        return reply;
    // The entries belong to the context, so their values are copied before it goes. Null entries
    // and unknown keys are passed over; of a repeated key the last one counts.
    for (const ns1__RetData *entry : answer.returnData->data) {
        if (!entry || !entry->key)
            continue;
        if (*entry->key == "SessionToken")
            reply.sessionToken = text(entry->value);
        else if (*entry->key == "OAM_ID")
            reply.oamId = text(entry->value);
    }
    return reply;
}
