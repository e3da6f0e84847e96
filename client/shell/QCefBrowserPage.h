#pragma once

#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

class QCefClientHandler;
class QWebEngineView;

// The page of one browser of a client: it reports the engine's events to its client. Qt's
// engine tells a failed load only by loadFinished(false); the page finds the engine's network
// error on its own error page, takes a refused certificate as its error, and tells a load that
// a stop or a newer navigation replaced as aborted.
class QCefBrowserPage : public QWebEnginePage
{
    Q_OBJECT
public:
    QCefBrowserPage(QSharedPointer<QCefClientHandler> handler, QWebEngineView *browser);
    ~QCefBrowserPage() override;

    QCefClientHandler *handler() const { return m_handler.data(); }
    void triggerAction(WebAction action, bool checked = false) override;
    // Shows the client's own page in place of the failed one, under the failed URL.
    void showErrorPage(const QString &html, const QUrl &failedUrl);

protected:
    bool certificateError(const QWebEngineCertificateError &error) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    void onLoadStarted();
    void onLoadFinished(bool ok);
    void reportLoadingState(bool isLoading);

    QSharedPointer<QCefClientHandler> m_handler;
    QPointer<QWebEngineView> m_browser;
    // Main-frame navigations asked for so far; a load that finds the count changed was
    // replaced.
    int m_navigations = 0;
    bool m_stopped = false;
    bool m_showingErrorPage = false;
    // The last certificate refused, for the error of the load it ends.
    QUrl m_certificateUrl;
    int m_certificateError = 0;
    QString m_certificateText;
};
