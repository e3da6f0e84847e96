/*
 * Makes the main browser and its pop-ups, keeps track of them, and handles their failed loads and
 * downloads. Each view carries a number in a dynamic property and gets a page that shares
 * ownership of this client, so the client must already be held by a QSharedPointer when a browser
 * is made. Creation is announced by a queued call: the first browser announced becomes the main
 * one and the listener hears of it, while later ones are listed when marked as pop-ups. The
 * destruction of a view takes it out again by its number.
 */
#include "shell/QCefClientHandler.h"

#include "foundation/NativeFileDialogs.h"
#include "platform/IKnownFolders.h"
#include "platform/KxPlatform.h"
#include "shell/QCefBrowserPage.h"
#include "shell/QCefClientApp.h"
#include "shell/ShellLog.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QTextStream>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// A pop-up window's size until its page asks for another.
const QSize kPopupSize(800, 600);
const char kBrowserIdProperty[] = "kxBrowserId";
const char kPopupProperty[] = "kxPopup";

int nextBrowserId()
{
    // The counter is shared by all clients. The first number is 1, which leaves 0 for a null view
    // or one without the property.
    static int last = 0;
    return ++last;
}

int idOf(QWebEngineView *browser)
{
    return browser ? browser->property(kBrowserIdProperty).toInt() : 0;
}

bool isPopup(QWebEngineView *browser)
{
    return browser && browser->property(kPopupProperty).toBool();
}

} // namespace

QCefClientHandler::Listener::~Listener() = default;

QCefClientHandler::QCefClientHandler()
{
    QWebEngineProfile *profile = QCefClientApp::instance() ? QCefClientApp::instance()->profile()
                                                           : QWebEngineProfile::defaultProfile();
    // The profile is common to all clients, so each of them receives every download request and
    // has to pick out its own.
    connect(profile, &QWebEngineProfile::downloadRequested, this,
        &QCefClientHandler::onDownloadRequested);
}

QCefClientHandler::~QCefClientHandler() = default;

QWebEngineView *QCefClientHandler::newBrowser(QWidget *parent)
{
    auto *browser = new QWebEngineView(parent);
    // Captured by value below: destroyed is emitted from QObject's destructor, when the
    // QWebEngineView part is already gone.
    const int id = nextBrowserId();
    browser->setProperty(kBrowserIdProperty, id);
    browser->setPage(new QCefBrowserPage(sharedFromThis(), browser));
    // The engine's last word on a browser; the page, and with it its reference to this
    // client, goes with the browser.
    connect(browser, &QObject::destroyed, this, [this, id] { browserClosed(id); });
    return browser;
}

void QCefClientHandler::announceCreated(QWebEngineView *browser)
{
    // Like the engine, from the event loop after the request returned.
    QPointer<QWebEngineView> created(browser);
    // If the view is deleted before the event loop gets here, the pointer is null and nothing is
    // announced. With this client as the context object, the call is dropped when the client goes
    // first.
    QMetaObject::invokeMethod(
        this,
        [this, created] {
            if (created)
                OnAfterCreated(created);
        },
        Qt::QueuedConnection);
}

void QCefClientHandler::createBrowser(QWidget *parent, const QSize &size, const QString &firstPage)
{
    QWebEngineView *browser = newBrowser(parent);
    browser->setGeometry(0, 0, size.width(), size.height());
    browser->show();
    // The load starts before the announcement, so browser() can still be null while the first page
    // is loading.
    if (!firstPage.isEmpty())
        browser->load(QUrl(firstPage));
    announceCreated(browser);
}

QWebEngineView *QCefClientHandler::createPopup()
{
    QWebEngineView *popup = newBrowser(nullptr);
    // OnAfterCreated reads this mark to decide whether to list the view, so it must be set before
    // the queued announcement runs.
    popup->setProperty(kPopupProperty, true);
    // A pop-up has no parent to delete it; closing its window does, and destroyed then leads to
    // browserClosed.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->resize(kPopupSize);
    popup->show();
    if (QCefClientApp *app = QCefClientApp::instance())
        app->addPopupWindow(popup);
    announceCreated(popup);
    return popup;
}

QList<QWebEngineView *> QCefClientHandler::popupBrowsers() const
{
    QList<QWebEngineView *> list;
    for (const QPointer<QWebEngineView> &popup : m_popupBrowsers) {
        if (popup)
            list.append(popup);
    }
    return list;
}

void QCefClientHandler::closeBrowser()
{
    // The deletion waits for the event loop, so browser() still returns the view right after this
    // call.
    if (m_browser)
        m_browser->deleteLater();
}

void QCefClientHandler::OnAfterCreated(QWebEngineView *browser)
{
    if (!m_browser) {
        m_browser = browser;
        m_browserId = idOf(browser);
        // Called after both members are set, because the listener resizes and loads through
        // browser() at once.
        if (m_listener)
            m_listener->OnBrowserCreated();
    } else if (isPopup(browser)) {
        m_popupBrowsers.append(browser);
    }
}

bool QCefClientHandler::DoClose(QWebEngineView *browser)
{
    // Only the main browser sets the flag, which QCefWebView::closeEvent checks before it calls
    // closeBrowser().
    if (idOf(browser) == m_browserId)
        m_isClosing = true;
    return false;
}

void QCefClientHandler::OnBeforeClose(QWebEngineView *browser)
{
    browserClosed(idOf(browser));
}

void QCefClientHandler::browserClosed(int id)
{
    if (id == m_browserId) {
        // m_browserId keeps its value, so the destroyed signal that follows an OnBeforeClose ends
        // here again and finds the pointer already null.
        m_browser = nullptr;
        return;
    }
    for (int i = 0; i < m_popupBrowsers.size(); ++i) {
        // When this runs from destroyed, the QPointer has already turned null, so a null entry
        // counts as the closed one. The number finds the entry while the view still exists.
        if (!m_popupBrowsers[i] || idOf(m_popupBrowsers[i]) == id) {
            m_popupBrowsers.removeAt(i);
            return;
        }
    }
}

void QCefClientHandler::OnTitleChange(QWebEngineView *browser, const QString &title)
{
    if (m_listener)
        m_listener->OnTitleChanged(browser, title);
}

void QCefClientHandler::OnLoadingStateChange(
    QWebEngineView *browser, bool isLoading, bool canGoBack, bool canGoForward)
{
    if (m_listener)
        m_listener->OnLoadingStateChanged(browser, isLoading, canGoBack, canGoForward);
}

void QCefClientHandler::OnLoadError(
    QWebEngineView *browser, int errorCode, const QString &errorText, const QUrl &failedUrl)
{
    // An aborted load was replaced or stopped; an error page would cover what the user sees or the
    // newer page.
    if (errorCode == kAborted || !browser)
        return;
    qCInfo(lcKxShell, "browser: a load failed with error %d", errorCode);
    // A view whose page is of another class keeps the engine's own display.
    if (auto *page = qobject_cast<QCefBrowserPage *>(browser->page()))
        page->showErrorPage(errorPage(failedUrl.toString(), errorText, errorCode), failedUrl);
}

QString QCefClientHandler::errorPage(
    const QString &failedUrl, const QString &errorText, int errorCode)
{
    QString page;
    QTextStream out(&page);
    // The URL and the text come from outside, so markup characters in them must appear as text and
    // not become part of the page.
    out << "<html><body bgcolor=\"white\"><h2>Failed to load URL " << failedUrl.toHtmlEscaped()
        << " with error " << errorText.toHtmlEscaped() << " (" << errorCode
        << ").</h2></body></html>";
    out.flush();
    return page;
}

void QCefClientHandler::onDownloadRequested(QWebEngineDownloadItem *item)
{
    // A request that another client has already accepted or cancelled has left this state.
    if (!item || item->state() != QWebEngineDownloadItem::DownloadRequested)
        return;
    QList<QWebEngineView *> browsers = popupBrowsers();
    // The main browser may be null here; the loop skips it. A request that matches no page is left
    // untouched for the client it belongs to.
    browsers.prepend(m_browser.data());
    for (QWebEngineView *browser : browsers) {
        if (browser && browser->page() == item->page()) {
            OnBeforeDownload(browser, item, item->suggestedFileName());
            return;
        }
    }
}

void QCefClientHandler::OnBeforeDownload(
    QWebEngineView *browser, QWebEngineDownloadItem *item, const QString &suggestedName)
{
    QString documents = KxPlatform::knownFolders()->folderPath(IKnownFolders::Documents);
    // mkpath also succeeds for a folder that exists, so the path is cleared only when the folder
    // cannot be made; the dialog is then given the bare name.
    if (!documents.isEmpty() && !QDir().mkpath(documents))
        documents.clear();
    const QString name = plainDownloadName(suggestedName);
    QString path = documents.isEmpty() ? name : documents + QLatin1Char('/') + name;
    // The user confirms the place or picks another.
    if (!SaveFileDialog(
            path, browser ? browser->window() : nullptr, QString(), documents, QString())) {
        item->cancel();
        return;
    }
    // The item takes folder and file name separately, and both must be set before accept().
    const QFileInfo target(path);
    item->setDownloadDirectory(target.absolutePath());
    item->setDownloadFileName(target.fileName());
    item->accept();
}

QString QCefClientHandler::plainDownloadName(const QString &suggested)
{
    QString name = suggested;
    // Both kinds of separator are cut on every platform. "a\b/.profile" is cut after the slash to
    // ".profile" and then loses its dot. Without a separator both searches give -1, and mid(0)
    // keeps the whole name.
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(cut + 1).trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name.remove(QChar(0));
    return name.isEmpty() ? QStringLiteral("download") : name;
}

int QCefClientHandler::netErrorCode(const QString &name)
{
    // Built once, on the first call. ERR_ABORTED has to keep the value of kAborted, the code for
    // which OnLoadError shows no error page.
    static const QHash<QString, int> codes = {
        { QStringLiteral("ERR_FAILED"), -2 },
        { QStringLiteral("ERR_ABORTED"), -3 },
        { QStringLiteral("ERR_FILE_NOT_FOUND"), -6 },
        { QStringLiteral("ERR_TIMED_OUT"), -7 },
        { QStringLiteral("ERR_ACCESS_DENIED"), -10 },
        { QStringLiteral("ERR_BLOCKED_BY_CLIENT"), -20 },
        { QStringLiteral("ERR_CONNECTION_CLOSED"), -100 },
        { QStringLiteral("ERR_CONNECTION_RESET"), -101 },
        { QStringLiteral("ERR_CONNECTION_REFUSED"), -102 },
        { QStringLiteral("ERR_CONNECTION_ABORTED"), -103 },
        { QStringLiteral("ERR_CONNECTION_FAILED"), -104 },
        { QStringLiteral("ERR_NAME_NOT_RESOLVED"), -105 },
        { QStringLiteral("ERR_INTERNET_DISCONNECTED"), -106 },
        { QStringLiteral("ERR_SSL_PROTOCOL_ERROR"), -107 },
        { QStringLiteral("ERR_ADDRESS_INVALID"), -108 },
        { QStringLiteral("ERR_ADDRESS_UNREACHABLE"), -109 },
        { QStringLiteral("ERR_CONNECTION_TIMED_OUT"), -118 },
        { QStringLiteral("ERR_CERT_COMMON_NAME_INVALID"), -200 },
        { QStringLiteral("ERR_CERT_DATE_INVALID"), -201 },
        { QStringLiteral("ERR_CERT_AUTHORITY_INVALID"), -202 },
        { QStringLiteral("ERR_CERT_REVOKED"), -206 },
        { QStringLiteral("ERR_CERT_INVALID"), -207 },
        { QStringLiteral("ERR_INVALID_URL"), -300 },
        { QStringLiteral("ERR_DISALLOWED_URL_SCHEME"), -301 },
        { QStringLiteral("ERR_UNKNOWN_URL_SCHEME"), -302 },
        { QStringLiteral("ERR_TOO_MANY_REDIRECTS"), -310 },
        { QStringLiteral("ERR_UNSAFE_PORT"), -312 },
        { QStringLiteral("ERR_INVALID_RESPONSE"), -320 },
        { QStringLiteral("ERR_EMPTY_RESPONSE"), -324 },
    };
    return codes.value(name, -2);
}
