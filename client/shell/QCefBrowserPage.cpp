/*
 * Connects a web engine page to the client handler, which hears of title changes, loading states,
 * close requests, popups and load errors. A failed load passes through several steps: the loading
 * state is reported first, then a stop is told from a real failure, and otherwise a script reads
 * the error name from the engine's error page. That script answers later, so the navigation count
 * taken before it shows whether the page has moved on meanwhile.
 */
#include "shell/QCefBrowserPage.h"

#include "shell/QCefClientApp.h"
#include "shell/QCefClientHandler.h"

#include <QRegularExpression>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// The engine's own error page names the network error in its error-code element.
const char kErrorCodeScript[] = "(function(){"
                                "if(!document.getElementById('main-frame-error'))return '';"
                                "var e=document.querySelector('.error-code');"
                                "return e?e.textContent:'';})()";

QWebEngineProfile *profileOf()
{
    QCefClientApp *app = QCefClientApp::instance();
    return app ? app->profile() : QWebEngineProfile::defaultProfile();
}

} // namespace

QCefBrowserPage::QCefBrowserPage(QSharedPointer<QCefClientHandler> handler, QWebEngineView *browser)
    : QWebEnginePage(profileOf(), browser)
    , m_handler(std::move(handler))
    , m_browser(browser)
{
    connect(this, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        if (m_browser)
            m_handler->OnTitleChange(m_browser, title);
    });
    connect(this, &QWebEnginePage::loadStarted, this, &QCefBrowserPage::onLoadStarted);
    connect(this, &QWebEnginePage::loadFinished, this, &QCefBrowserPage::onLoadFinished);
    connect(this, &QWebEnginePage::windowCloseRequested, this, [this] {
        // False from the client: the close goes on, and the window holding the browser closes.
        if (!m_browser || m_handler->DoClose(m_browser))
            return;
        if (QWidget *window = m_browser->window())
            window->close();
    });
}

QCefBrowserPage::~QCefBrowserPage() = default;

// Remembers a stop, so that onLoadFinished reports the failed load that follows as ERR_ABORTED
// without asking the page. The next load start clears it.
void QCefBrowserPage::triggerAction(WebAction action, bool checked)
{
    if (action == Stop)
        m_stopped = true;
    QWebEnginePage::triggerAction(action, checked);
}

void QCefBrowserPage::showErrorPage(const QString &html, const QUrl &failedUrl)
{
    // setHtml starts a load of its own; the flag makes onLoadFinished swallow its end, so the
    // error page is not itself taken for a failure.
    m_showingErrorPage = true;
    setHtml(html, failedUrl);
}

// Keeps the URL, code and text of the refusal, because loadFinished later brings only a bool.
bool QCefBrowserPage::certificateError(const QWebEngineCertificateError &error)
{
    // Refused: the request is cancelled and the load fails.
    m_certificateUrl = error.url();
    m_certificateError = int(error.error());
    m_certificateText = error.errorDescription();
    return false;
}

QWebEnginePage *QCefBrowserPage::createWindow(WebWindowType)
{
    QWebEngineView *popup = m_handler->createPopup();
    return popup ? popup->page() : nullptr;
}

bool QCefBrowserPage::acceptNavigationRequest(
    const QUrl &url, NavigationType type, bool isMainFrame)
{
    // Subframe navigations do not count, since they leave the main page in place.
    if (isMainFrame)
        ++m_navigations;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void QCefBrowserPage::reportLoadingState(bool isLoading)
{
    if (!m_browser)
        return;
    m_handler->OnLoadingStateChange(
        m_browser, isLoading, history()->canGoBack(), history()->canGoForward());
}

void QCefBrowserPage::onLoadStarted()
{
    m_stopped = false;
    reportLoadingState(true);
}

void QCefBrowserPage::onLoadFinished(bool ok)
{
    reportLoadingState(false);
    if (m_showingErrorPage) {
        m_showingErrorPage = false;
        return;
    }
    if (ok || !m_browser)
        return;
    const QUrl failed = requestedUrl();
    if (m_stopped) {
        m_handler->OnLoadError(
            m_browser, QCefClientHandler::kAborted, QStringLiteral("ERR_ABORTED"), failed);
        return;
    }
    // Taken before the asynchronous script: a different count in the callback means another
    // navigation has begun, and the text read may belong to another page.
    const int navigation = m_navigations;
    // The page may be deleted before the script answers.
    QPointer<QCefBrowserPage> self(this);
    runJavaScript(
        QString::fromLatin1(kErrorCodeScript), [self, navigation, failed](const QVariant &v) {
            if (!self || !self->m_browser)
                return;
            QCefClientHandler *handler = self->m_handler.data();
            if (navigation != self->m_navigations) {
                handler->OnLoadError(self->m_browser, QCefClientHandler::kAborted,
                    QStringLiteral("ERR_ABORTED"), failed);
                return;
            }
            static const QRegularExpression pattern(QStringLiteral("ERR_[A-Z0-9_]+"));
            // For "ERR_CONNECTION_REFUSED" the whole name is captured and turned into its code; a
            // text without such a name gives an empty string and falls through.
            const QString errorName = pattern.match(v.toString()).captured(0);
            if (!errorName.isEmpty()) {
                handler->OnLoadError(self->m_browser, QCefClientHandler::netErrorCode(errorName),
                    v.toString().trimmed(), failed);
                return;
            }
            // Used only when the page gave no error name. The exact URL match keeps a refusal for
            // another address from being reported as the cause of this failure.
            if (self->m_certificateError != 0
                && self->m_certificateUrl.matches(failed, QUrl::None)) {
                handler->OnLoadError(
                    self->m_browser, self->m_certificateError, self->m_certificateText, failed);
                return;
            }
            // The server's own page of an error status: it answered, and its page stays.
        });
}
