/*
 * Sets up a web page for parsing markup with scripts, plugins and picture loading off, and puts a
 * network manager under it that turns each request into a failed reply. The page owns that
 * manager, which counts what it refuses; refusedRequests reads the count back. The script dialogs
 * and the plugin factory are overridden to answer with nothing.
 */
#include "input/PastedMarkupPage.h"

#include <QNetworkReply>
#include <QTimer>
#include <QWebSettings>

namespace {

// A reply that fails as soon as the event loop runs, carrying nothing.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(
        QNetworkAccessManager::Operation op, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        // Error, open mode and finished flag are set before the reply is handed out, so a caller
        // that checks it at once already sees a finished failure.
        setError(ContentAccessDenied, QStringLiteral("pasted markup loads nothing"));
        open(QIODevice::ReadOnly);
        setFinished(true);
        // The signals wait for the event loop because the caller can connect to them only after
        // createRequest has returned. With the reply as the timer's context, deleting it first
        // cancels the call.
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(ContentAccessDenied);
            emit finished();
        });
    }
    void abort() override { }
    qint64 bytesAvailable() const override { return 0; }

protected:
    // Minus one tells the reader that no data will come, in line with bytesAvailable being 0.
    qint64 readData(char *, qint64) override { return -1; }
};

} // namespace

CRefusingNetworkAccessManager::CRefusingNetworkAccessManager(QObject *parent)
    : QNetworkAccessManager(parent)
{
}

QNetworkReply *CRefusingNetworkAccessManager::createRequest(
    Operation op, const QNetworkRequest &request, QIODevice *)
{
    // The operation and the upload body make no difference: the request is counted and its body is
    // never read.
    ++m_nRefused;
    return new RefusedReply(op, request, this);
}

CPastedMarkupPage::CPastedMarkupPage(QObject *parent)
    : QWebPage(parent)
{
    QWebSettings *s = settings();
    s->setAttribute(QWebSettings::JavascriptEnabled, false);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    s->setAttribute(QWebSettings::AutoLoadImages, false);
    s->setAttribute(QWebSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    s->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    s->setAttribute(QWebSettings::PrivateBrowsingEnabled, true);
    s->setAttribute(QWebSettings::XSSAuditingEnabled, true);
    // Must be in place before any markup is set, or the page would fetch through Qt's default
    // manager. The page as parent deletes it.
    setNetworkAccessManager(new CRefusingNetworkAccessManager(this));
    // A clicked link is only signalled, and the page does not navigate away from its markup.
    setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    // Plain text depends on layout: the page is laid out as a window would be.
    setViewportSize(QSize(1024, 768));
}

int CPastedMarkupPage::refusedRequests() const
{
    // Yields 0 if another manager has been put in place of the refusing one.
    const auto *network = qobject_cast<CRefusingNetworkAccessManager *>(networkAccessManager());
    return network ? network->refused() : 0;
}

void CPastedMarkupPage::javaScriptAlert(QWebFrame *, const QString &)
{
}

bool CPastedMarkupPage::javaScriptConfirm(QWebFrame *, const QString &)
{
    return false;
}

bool CPastedMarkupPage::javaScriptPrompt(QWebFrame *, const QString &, const QString &, QString *)
{
    return false;
}

QObject *CPastedMarkupPage::createPlugin(
    const QString &, const QUrl &, const QStringList &, const QStringList &)
{
    return nullptr;
}
