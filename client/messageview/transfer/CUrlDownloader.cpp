/*
 * Downloads web files to disk with a size limit and reports each accepted one by UrlDownloaded.
 * Download() records a Pending entry per reply; while data arrives, watch() runs checkHeaders()
 * and takeBody() on it and notes the first failure. SLOT_UrlDownloaded() repeats the checks for
 * the rest, commits or discards the file and emits the result. The body goes through a QSaveFile,
 * so the target path changes only when a download has fully succeeded.
 */
#include "messageview/transfer/CUrlDownloader.h"

#include "messageview/transfer/TransferLog.h"
#include "models/hub/CIMModels.h"
#include "runtime/CSystemSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

CUrlDownloader *CUrlDownloader::m_pInstance = nullptr;

namespace {

// What a log line shows of an address: no user, no query (either may carry a token).
QString shown(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString cannotWrite(const QString &path, const QSaveFile *file)
{
    return QStringLiteral("cannot write %1: %2").arg(path, file->errorString());
}

// Gives 0 as long as the reply has no HTTP status, for example when the connection failed;
// checkHeaders() lets 0 pass.
int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

CUrlDownloader *CUrlDownloader::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CUrlDownloader();
    return m_pInstance;
}

void CUrlDownloader::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

qint64 CUrlDownloader::defaultMaxBytes()
{
    return CSystemSettings::DefaultUrlDownloadMaxBytes;
}

CUrlDownloader::CUrlDownloader()
{
    m_pNetworkManager = new QNetworkAccessManager(this);
    connect(m_pNetworkManager, &QNetworkAccessManager::finished, this,
        &CUrlDownloader::SLOT_UrlDownloaded);
}

// Deleting a QSaveFile that was not committed discards what it wrote, so the targets of unfinished
// downloads stay as they were.
CUrlDownloader::~CUrlDownloader()
{
    // Replies die with the manager; none of them may report on the way.
    disconnect(m_pNetworkManager, nullptr, this, nullptr);
    for (auto it = m_mapReplies.begin(); it != m_mapReplies.end(); ++it) {
        disconnect(it.key(), nullptr, this, nullptr);
        delete it->file;
    }
    m_mapReplies.clear();
}

// A result of -1 means that nothing was started and no signal follows; after 0 the outcome comes
// by UrlDownloaded.
int CUrlDownloader::Download(
    const QString &strUrl, const QString &strLocalFilePath, const QString &identifyID)
{
    const QUrl url(strUrl, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty()) {
        qCWarning(lcKxTransfer) << "download refused, not a web address:" << shown(url);
        return -1;
    }
    QNetworkRequest request(url);
    // Redirects are not followed. A 302 therefore ends as a reply with that status, which
    // checkHeaders() turns into a failure.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_pNetworkManager->get(request);
    if (!reply)
        return -1;
    Pending download;
    download.url = strUrl;
    download.path = strLocalFilePath;
    download.id = identifyID;
    const CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings();
    // The limit is fixed when the download starts, so a later change of the setting does not
    // affect it.
    download.maxBytes = settings ? settings->getUrlDownloadMaxBytes() : defaultMaxBytes();
    m_mapReplies.insert(reply, download);
    connect(reply, &QNetworkReply::metaDataChanged, this,
        [this, reply] { watch(reply, [reply](Pending &d) { return checkHeaders(d, reply); }); });
    connect(reply, &QIODevice::readyRead, this,
        [this, reply] { watch(reply, [reply](Pending &d) { return takeBody(d, reply); }); });
    return 0;
}

template <class Check> void CUrlDownloader::watch(QNetworkReply *reply, Check check)
{
    const auto it = m_mapReplies.find(reply);
    if (it == m_mapReplies.end())
        return;
    // A failed download waits for its abort; data that still arrives is read and thrown away so
    // that it does not pile up in the reply.
    if (!it->failure.isEmpty()) {
        reply->readAll();
        return;
    }
    const QString why = check(*it);
    if (why.isEmpty())
        return;
    // The reason is stored before the abort, because SLOT_UrlDownloaded() takes the reply's own
    // error text only when no failure is noted yet.
    it->failure = why;
    // Not from inside the reply's own signal: the reply is stopped once it has returned.
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

QString CUrlDownloader::checkHeaders(const Pending &download, QNetworkReply *reply)
{
    const int status = statusOf(reply);
    if (status != 0 && (status < 200 || status > 299))
        return QStringLiteral("HTTP status %1").arg(status);
    // The announced length allows an early refusal. A reply without one passes here and is held to
    // the limit by takeBody().
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > download.maxBytes)
        return QStringLiteral("%1 bytes announced, more than %2")
            .arg(length.toLongLong())
            .arg(download.maxBytes);
    return QString();
}

QString CUrlDownloader::takeBody(Pending &download, QNetworkReply *reply)
{
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return QString();
    // Tested before anything is read or written: with a limit of 100 and 90 bytes taken, 10 more
    // pass and 20 more fail.
    if (download.bytes + available > download.maxBytes)
        return QStringLiteral("the body is longer than %1 bytes").arg(download.maxBytes);
    const QString unopened = openFile(download);
    if (!unopened.isEmpty())
        return unopened;
    const QByteArray chunk = reply->read(available);
    if (download.file->write(chunk) != chunk.size())
        return cannotWrite(download.path, download.file);
    download.bytes += chunk.size();
    return QString();
}

// Opened at the first body data, so a reply refused by its headers creates no file. Later calls
// find the file and return at once.
QString CUrlDownloader::openFile(Pending &download)
{
    if (download.file)
        return QString();
    download.file = new QSaveFile(download.path);
    return download.file->open(QIODevice::WriteOnly) ? QString()
                                                     : cannotWrite(download.path, download.file);
}

void CUrlDownloader::SLOT_UrlDownloaded(QNetworkReply *reply)
{
    // A reply without an entry was already dealt with or is not ours.
    if (!m_mapReplies.contains(reply))
        return;
    // The entry leaves the map first, so watch() ignores later signals of this reply. The reply
    // itself is deleted later because this slot runs inside its signal chain.
    Pending download = m_mapReplies.take(reply);
    reply->deleteLater();
    if (download.failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        download.failure = reply->errorString();
    if (download.failure.isEmpty())
        download.failure = checkHeaders(download, reply);
    // What arrived with the end of the reply.
    if (download.failure.isEmpty())
        download.failure = takeBody(download, reply);
    // An empty body makes an empty file.
    if (download.failure.isEmpty())
        download.failure = openFile(download);
    // Each step above runs only without a failure, so the file is open here. Only commit() puts
    // the data under the target name.
    if (download.failure.isEmpty() && !download.file->commit())
        download.failure = cannotWrite(download.path, download.file);
    if (download.file && !download.failure.isEmpty())
        download.file->cancelWriting();
    delete download.file;
    const int result = download.failure.isEmpty() ? 0 : -1;
    if (result != 0)
        qCWarning(lcKxTransfer).noquote()
            << "download of" << shown(QUrl(download.url, QUrl::TolerantMode))
            << "failed:" << download.failure;
    // Emitted last, when the file is closed and the entry gone, so a receiver may read the file or
    // start another download.
    emit UrlDownloaded(download.url, download.path, result, download.id);
}
