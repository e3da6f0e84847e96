#include "session/http/CHttpClient.h"

#include "runtime/CKxSecretMask.h"
#include "session/http/CHttpClientThread.h"

#include <QDebug>
#include <QMetaType>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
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

SharedSettings &shared()
{
    static SharedSettings settings;
    return settings;
}

void registerTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<HeaderList>("QList<QNetworkReply::RawHeaderPair>");
        qRegisterMetaType<CHttpClient *>("CHttpClient*");
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

CHttpClient::CHttpClient(QObject *parent)
    : QObject(parent)
    , m_timeouts(getDefaultTimeouts())
{
    registerTypes();
}

CHttpClient::~CHttpClient() = default;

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

void CHttpClient::setCaBundlePath(const QString &path)
{
    QMutexLocker lock(&shared().mutex);
    shared().caBundlePath = path;
}

bool CHttpClient::beginRequest(const char *mode, const std::string &url)
{
    if (m_bStarted) {
        qDebug().noquote() << QStringLiteral("CHttpClient: %1 refused, the client already "
                                             "carries a request (url=%2)")
                                  .arg(QLatin1String(mode),
                                      CKxSecretMask::mask(QString::fromStdString(url)));
        return false;
    }
    m_bStarted = true;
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
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qDebug().noquote() << QStringLiteral("CHttpClient: not an HTTP URL: %1")
                                  .arg(CKxSecretMask::mask(target.toString()));
        reportLater(QNetworkReply::ProtocolUnknownError);
        return;
    }

    m_pNetManager = new QNetworkAccessManager(this);
    connect(m_pNetManager, &QNetworkAccessManager::finished, this, &CHttpClient::slot_NetReply);
    connect(m_pNetManager, &QNetworkAccessManager::sslErrors, this, &CHttpClient::slot_sslErrors);

    QNetworkRequest request(target);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::SecureProtocols);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString bundle = getCaBundlePath();
    if (!bundle.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(bundle);
        if (authorities.isEmpty())
            qDebug().noquote() << QStringLiteral("CHttpClient: no certificate in %1").arg(bundle);
        tls.setCaCertificates(authorities);
    }
    request.setSslConfiguration(tls);

    m_pTimeoutTimer = new QTimer(this);
    m_pTimeoutTimer->setSingleShot(true);
    QNetworkReply *reply = m_pNetManager->get(request);
    connect(m_pTimeoutTimer, &QTimer::timeout, reply, [this, reply] {
        m_bTimedOut = true;
        reply->abort();
    });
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

void CHttpClient::postFields(const std::string &url, const QMap<QString, QString> &fields)
{
    if (!beginRequest("postFields", url))
        return;
    auto *worker = new CHttpClientThread(url, CHttpClientThread::METHOD_POST, "", "");
    worker->setFields(fields);
    startWorker(worker);
}

void CHttpClient::startWorker(CHttpClientThread *worker)
{
    worker->setTimeouts(m_timeouts);
    worker->setCaBundlePath(getCaBundlePath());
    connect(worker, &CHttpClientThread::resultReady, this, &CHttpClient::handleResults,
        Qt::QueuedConnection);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    m_pThread = worker;
    worker->start(QThread::InheritPriority);
}

void CHttpClient::handleResults(
    int nError, const QByteArray &arrBytes, const QList<QNetworkReply::RawHeaderPair> &headerList)
{
    report(nError, arrBytes, headerList);
}

void CHttpClient::slot_NetReply(QNetworkReply *reply)
{
    if (!reply)
        return;
    reply->deleteLater();
    if (m_pTimeoutTimer)
        m_pTimeoutTimer->stop();
    const HeaderList headers = reply->rawHeaderPairs();
    if (reply->error() != QNetworkReply::NoError || m_bTimedOut) {
        const int error = m_bTimedOut ? int(QNetworkReply::TimeoutError) : int(reply->error());
        qDebug("CHttpClient::slot_NetReply error=%d", error);
        report(error, QByteArray(), headers);
        return;
    }
    report(QNetworkReply::NoError, reply->readAll(), headers);
}

void CHttpClient::slot_sslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    qDebug() << "handleSslErrors: ";
    for (const QSslError &error : errors)
        qDebug().noquote() << "ssl error: " << error.errorString();
    if (reply)
        reply->abort();
}

void CHttpClient::reportLater(int nError)
{
    // Callers connect to the signal after starting the request: never report synchronously.
    QMetaObject::invokeMethod(
        this, [this, nError] { report(nError, QByteArray(), HeaderList()); }, Qt::QueuedConnection);
}

void CHttpClient::report(
    int nError, const QByteArray &arrBytes, const QList<QNetworkReply::RawHeaderPair> &headerList)
{
    if (m_bReported)
        return;
    m_bReported = true;
    emit HttpReplyFinished(this, nError, arrBytes, headerList);
}
