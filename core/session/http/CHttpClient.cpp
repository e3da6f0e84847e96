/*
 * Carries one HTTP request per client object and reports its outcome at most once through
 * HttpReplyFinished. get() runs on Qt's network manager in the calling thread, while the other
 * requests go to a CHttpClientThread whose result comes back queued. All of them start in
 * beginRequest(), which refuses a second request, and end in report(). cancel() and the destructor
 * go through abandon(), which stops the work and keeps the signal from being sent. Default
 * timeouts and the CA bundle path are shared by all clients under one mutex.
 */
#include "session/http/CHttpClient.h"

#include "runtime/CKxSecretMask.h"
#include "session/http/CHttpClientThread.h"
#include "session/http/HttpLog.h"

#include <QHash>
#include <QMetaType>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThreadStorage>
#include <QTimer>
#include <QUrl>

namespace {

using HeaderList = QList<QNetworkReply::RawHeaderPair>;

struct SharedSettings
{
    QMutex mutex;
    CHttpTimeouts timeouts;
    QString caBundlePath;
};

// A function-local static is built on first use, so clients created during static initialisation
// find it ready.
SharedSettings &shared()
{
    static SharedSettings settings;
    return settings;
}

void registerTypes()
{
    // The static initialiser runs once, even with clients created on several threads. A queued
    // signal copies its arguments, which Qt can do only for types it knows.
    static const bool registered = [] {
        qRegisterMetaType<HeaderList>("QList<QNetworkReply::RawHeaderPair>");
        qRegisterMetaType<CHttpClient *>("CHttpClient*");
        return true;
    }();
    Q_UNUSED(registered);
}

// The managers of one thread, one per CA bundle: the manager reuses kept-alive connections
// without looking at the request's TLS settings, so a connection verified against one bundle
// must never serve a request that names another. The bundle rarely changes; the first manager
// of a thread is usually its only one.
struct ThreadManagers
{
    ThreadManagers() = default;
    ThreadManagers(const ThreadManagers &) = delete;
    ThreadManagers &operator=(const ThreadManagers &) = delete;
    ~ThreadManagers() { qDeleteAll(byBundle); }

    QHash<QString, QNetworkAccessManager *> byBundle;
};

// Deleted by Qt when the thread ends; the GUI thread's when the application object goes.
QThreadStorage<ThreadManagers *> &threadManagers()
{
    static QThreadStorage<ThreadManagers *> storage;
    return storage;
}

QString maskedUrl(const std::string &url)
{
    return CKxSecretMask::mask(QString::fromStdString(url));
}

} // namespace

// The default timeouts are copied here, so a later setDefaultTimeouts() does not reach this
// client.
CHttpClient::CHttpClient(QObject *parent)
    : QObject(parent)
    , m_timeouts(getDefaultTimeouts())
{
    registerTypes();
}

CHttpClient::~CHttpClient()
{
    abandon();
}

CHttpTimeouts CHttpClient::getDefaultTimeouts()
{
    QMutexLocker lock(&shared().mutex);
    return shared().timeouts;
}

void CHttpClient::setDefaultTimeouts(const CHttpTimeouts &timeouts)
{
    QMutexLocker lock(&shared().mutex);
    shared().timeouts = timeouts;
}

QString CHttpClient::getCaBundlePath()
{
    QMutexLocker lock(&shared().mutex);
    return shared().caBundlePath;
}

// Affects requests started afterwards; a transfer already running keeps the bundle it was given.
void CHttpClient::setCaBundlePath(const QString &path)
{
    QMutexLocker lock(&shared().mutex);
    shared().caBundlePath = path;
}

QNetworkAccessManager *CHttpClient::threadNetworkManager()
{
    QThreadStorage<ThreadManagers *> &storage = threadManagers();
    if (!storage.hasLocalData())
        storage.setLocalData(new ThreadManagers);
    // The reference points into the hash, where an unknown path first gets a null entry, so the
    // assignment below stores the new manager. Requests under a.pem, b.pem and a.pem again make
    // two managers, the third request reusing the first one.
    QNetworkAccessManager *&manager = storage.localData()->byBundle[getCaBundlePath()];
    if (!manager)
        manager = new QNetworkAccessManager;
    return manager;
}

// Releases the calling thread's managers only. A later get() on this thread builds a new one.
void CHttpClient::releaseThreadNetworkManagers()
{
    QThreadStorage<ThreadManagers *> &storage = threadManagers();
    if (storage.hasLocalData())
        storage.setLocalData(nullptr); // deletes the old set
}

// Nothing here resets m_bStarted, so a client serves one request even after its answer, a cancel
// or a refused scheme. The URL is kept for the log lines that follow.
bool CHttpClient::beginRequest(const char *mode, const std::string &url)
{
    if (m_bStarted) {
        qCWarning(lcKxHttp).noquote()
            << QStringLiteral("CHttpClient: %1 refused, the client already carries a request "
                              "(url=%2)")
                   .arg(QLatin1String(mode), maskedUrl(url));
        return false;
    }
    m_bStarted = true;
    m_strUrl = url;
    return true;
}

void CHttpClient::get(const std::string &url)
{
    if (!beginRequest("get", url))
        return;
    // UTF-8, so that raw non-ASCII bytes reach the wire as the caller gave them (the same
    // as Latin-1 for the usual percent-encoded URL).
    const QUrl target(QString::fromUtf8(url.c_str()), QUrl::TolerantMode);
    const QString scheme = target.scheme().toLower();
    // Checked here because Qt's manager also serves other schemes, such as file. A URL without a
    // scheme is refused too.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qCDebug(lcKxHttp).noquote() << QStringLiteral("CHttpClient: not an HTTP URL: %1")
                                           .arg(CKxSecretMask::mask(target.toString()));
        reportLater(CHttpError::RefusedScheme, QNetworkReply::ProtocolUnknownError);
        return;
    }

    QNetworkRequest request(target);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::SecureProtocols);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString bundle = getCaBundlePath();
    if (!bundle.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(bundle);
        if (authorities.isEmpty())
            qCWarning(lcKxHttp).noquote()
                << QStringLiteral("CHttpClient: no certificate in %1").arg(bundle);
        // Set even when the list is empty: with an unreadable bundle, https fails verification
        // rather than falling back to the system's authorities.
        tls.setCaCertificates(authorities);
    }
    request.setSslConfiguration(tls);
    // The manager outlives this request: a cookie of one answer must not ride on the next.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    m_pNetManager = threadNetworkManager();
    QNetworkReply *reply = m_pNetManager->get(request);
    m_pReply = reply;
    // The lambda carries its reply along, so that slot_NetReply() can tell it from the current
    // one.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { slot_NetReply(reply); });
    connect(reply, &QNetworkReply::sslErrors, this,
        [this, reply](const QList<QSslError> &errors) { slot_sslErrors(reply, errors); });

    m_pTimeoutTimer = new QTimer(this);
    m_pTimeoutTimer->setSingleShot(true);
    // The reply is the context object, so the lambda cannot run once the reply is deleted. The
    // flag must be set before abort(), which emits finished at once and so runs slot_NetReply()
    // inside the call.
    connect(m_pTimeoutTimer, &QTimer::timeout, reply, [this, reply] {
        m_bTimedOut = true;
        reply->abort();
    });
    // Started once and not restarted on progress, so it limits the whole request and not just a
    // silent stretch.
    m_pTimeoutTimer->start(m_timeouts.getRequestMs());
}

void CHttpClient::post(const std::string &url, const std::string &postData)
{
    if (!beginRequest("post", url))
        return;
    startWorker(new CHttpClientThread(url, CHttpClientThread::METHOD_POST, postData, ""));
}

void CHttpClient::download(
    const std::string &url, const std::string &postData, const std::string &filePath)
{
    if (!beginRequest("download", url))
        return;
    startWorker(new CHttpClientThread(url, CHttpClientThread::METHOD_GET, postData, filePath));
}

void CHttpClient::upload(
    const std::string &url, const std::string &postData, const std::string &filePath)
{
    if (!beginRequest("upload", url))
        return;
    startWorker(new CHttpClientThread(url, CHttpClientThread::METHOD_POST, postData, filePath));
}

void CHttpClient::upload(
    const std::string &url, const QMap<QString, QString> &fields, const std::string &filePath)
{
    if (!beginRequest("upload", url))
        return;
    auto *worker
        = new CHttpClientThread(url, CHttpClientThread::METHOD_POST, std::string(), filePath);
    // The fields must be set before startWorker(), because the transfer runs on another thread
    // from then on.
    worker->setFields(fields);
    startWorker(worker);
}

void CHttpClient::postFields(const std::string &url, const QMap<QString, QString> &fields)
{
    if (!beginRequest("postFields", url))
        return;
    auto *worker = new CHttpClientThread(url, CHttpClientThread::METHOD_POST, "", "");
    worker->setFields(fields);
    startWorker(worker);
}

// Does nothing before a request has started or after its result was reported. Otherwise the
// request ends without HttpReplyFinished, so a caller must not wait for the signal.
void CHttpClient::cancel()
{
    if (!m_bStarted || m_bReported)
        return;
    qCDebug(lcKxHttp).noquote()
        << QStringLiteral("CHttpClient: request cancelled, url=%1").arg(maskedUrl(m_strUrl));
    abandon();
}

// Settings and connection come before start(), or the transfer could run without them or finish
// before anyone listens. The client keeps only the ticket, where 0 means that no transfer is
// running.
void CHttpClient::startWorker(CHttpClientThread *worker)
{
    worker->setTimeouts(m_timeouts);
    worker->setCaBundlePath(getCaBundlePath());
    // Queued: the result comes from the transfer thread. Qt drops it should the client be
    // deleted first, and the ticket lets the destructor stop the transfer itself.
    connect(worker, &CHttpClientThread::resultReady, this, &CHttpClient::handleResults,
        Qt::QueuedConnection);
    m_nWorkerTicket = worker->start();
}

void CHttpClient::handleResults(
    int nError, const QByteArray &arrBytes, const QList<QNetworkReply::RawHeaderPair> &headerList)
{
    // Cleared before report(), since a receiver may delete the client; abandon() then finds no
    // transfer to cancel.
    m_nWorkerTicket = 0;
    report(httpErrorFromCurlCode(nError), nError, arrBytes, headerList);
}

void CHttpClient::slot_NetReply(QNetworkReply *reply)
{
    // Lets only the current reply through; one that was already handled or abandoned is ignored.
    if (!reply || reply != m_pReply)
        return;
    m_pReply = nullptr;
    reply->deleteLater();
    if (m_pTimeoutTimer)
        m_pTimeoutTimer->stop();
    const HeaderList headers = reply->rawHeaderPairs();
    // A timeout wins even over a reply that ended without an error, so its body is not delivered.
    if (reply->error() == QNetworkReply::NoError && !m_bTimedOut) {
        report(CHttpError::None, QNetworkReply::NoError, reply->readAll(), headers);
        return;
    }
    const int error = m_bTimedOut ? int(QNetworkReply::TimeoutError) : int(reply->error());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The flags come before the status because an aborted reply tells only that it was cancelled.
    // A reply aborted by the timer is reported as TimeoutError with kind Timeout. A 404 becomes
    // HttpStatus, while nError keeps Qt's own code for it. Without a status the attribute converts
    // to 0, and the kind comes from the network error alone.
    CHttpError kind = httpErrorFromNetworkError(error);
    if (m_bTimedOut)
        kind = CHttpError::Timeout;
    else if (m_bTlsRefused)
        kind = CHttpError::Tls; // aborted by slot_sslErrors
    else if (status >= 400)
        kind = CHttpError::HttpStatus;
    qCDebug(lcKxHttp, "CHttpClient::slot_NetReply error=%d (%s), url=%s", error,
        httpErrorName(kind), qUtf8Printable(maskedUrl(m_strUrl)));
    // A failed request passes on its headers but not its body.
    report(kind, error, QByteArray(), headers);
}

void CHttpClient::slot_sslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    qCDebug(lcKxHttp) << "handleSslErrors: ";
    for (const QSslError &error : errors)
        qCDebug(lcKxHttp).noquote() << "ssl error: " << error.errorString();
    if (!reply)
        return;
    // Set before abort(), which runs slot_NetReply() at once; without the flag the refusal would
    // look like a plain cancellation. Errors are never ignored here, so one certificate error ends
    // the request.
    if (reply == m_pReply)
        m_bTlsRefused = true;
    reply->abort();
}

// The queued call is dropped if the client is deleted first, and after a cancel() report() turns
// it away.
void CHttpClient::reportLater(CHttpError error, int nError)
{
    // Callers connect to the signal after starting the request: never report synchronously.
    QMetaObject::invokeMethod(
        this, [this, error, nError] { report(error, nError, QByteArray(), HeaderList()); },
        Qt::QueuedConnection);
}

// The meaning of nError depends on the route: a QNetworkReply code after get(), a curl code after
// a worker's transfer. m_error holds the common kind for both.
void CHttpClient::report(CHttpError error, int nError, const QByteArray &arrBytes,
    const QList<QNetworkReply::RawHeaderPair> &headerList)
{
    if (m_bReported)
        return;
    // Both members are set before the signal, so a receiver can read the error kind, and a
    // cancel() from within it does nothing.
    m_bReported = true;
    m_error = error;
    emit HttpReplyFinished(this, nError, arrBytes, headerList);
}

void CHttpClient::abandon()
{
    // Set first, so a result already queued by the worker is swallowed in report(). With no
    // request running, the rest finds nothing to stop.
    m_bReported = true;
    if (m_nWorkerTicket != 0) {
        CHttpClientThread::cancel(m_nWorkerTicket);
        m_nWorkerTicket = 0;
    }
    if (m_pTimeoutTimer)
        m_pTimeoutTimer->stop();
    if (QNetworkReply *reply = m_pReply) {
        m_pReply = nullptr;
        // Cut loose first: the abort finishes the reply at once, and that must not report.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}
