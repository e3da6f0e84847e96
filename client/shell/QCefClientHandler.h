#pragma once

#include <QEnableSharedFromThis>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

class QWebEngineDownloadItem;
class QWidget;

// The client of one view's browsers: the main browser, made as a child of the view, and the
// pop-up windows its pages open, each a top-level window of its own on this same client. It
// turns the engine's events into the view's listener calls. Shared: the view holds it, and so
// does each of its browsers' pages, so it lives as long as the last of them. GUI thread.
class QCefClientHandler : public QObject, public QEnableSharedFromThis<QCefClientHandler>
{
    Q_OBJECT
public:
    class Listener
    {
    public:
        virtual ~Listener();
        virtual void OnBrowserCreated() = 0;
        virtual void OnTitleChanged(QWebEngineView *browser, const QString &title) = 0;
        virtual void OnLoadingStateChanged(
            QWebEngineView *browser, bool isLoading, bool canGoBack, bool canGoForward)
            = 0;
    };

    // The error code of a load that a newer navigation or a stop replaced.
    static constexpr int kAborted = -3;

    QCefClientHandler();
    ~QCefClientHandler() override;

    // Asks for the main browser: a child of parent at (0, 0) with the size, opening firstPage
    // (nothing when empty). Like the engine, it answers later: OnAfterCreated comes from the
    // event loop.
    void createBrowser(QWidget *parent, const QSize &size, const QString &firstPage);
    // The main browser; null before it exists and after it closed.
    QWebEngineView *browser() const { return m_browser; }
    int browserId() const { return m_browserId; }
    QList<QWebEngineView *> popupBrowsers() const;
    bool isClosing() const { return m_isClosing; }
    // Not owned; the view sets it right after it made the client, and clears it as it goes.
    void setListener(Listener *listener) { m_listener = listener; }
    Listener *listener() const { return m_listener; }
    // Closes the main browser; not forced: its page may still run its unload handlers.
    void closeBrowser();

    // The engine's events.
    void OnAfterCreated(QWebEngineView *browser);
    // The engine asks whether the browser may close; it may.
    bool DoClose(QWebEngineView *browser);
    void OnBeforeClose(QWebEngineView *browser);
    void OnTitleChange(QWebEngineView *browser, const QString &title);
    void OnLoadingStateChange(
        QWebEngineView *browser, bool isLoading, bool canGoBack, bool canGoForward);
    // A failed load: the frame shows the error page, except for an aborted load.
    void OnLoadError(
        QWebEngineView *browser, int errorCode, const QString &errorText, const QUrl &failedUrl);
    // A download proposes the user's Documents folder and the suggested name, reduced to a
    // plain base name, in the save dialog; a cancelled dialog cancels the download.
    void OnBeforeDownload(
        QWebEngineView *browser, QWebEngineDownloadItem *item, const QString &suggestedName);
    // A pop-up window of one of this client's pages.
    QWebEngineView *createPopup();

    // The error page, with the failed URL and the error text HTML-escaped.
    static QString errorPage(const QString &failedUrl, const QString &errorText, int errorCode);
    // A suggested file name as a plain base name: no folders, no "..", no leading dot;
    // "download" when nothing is left.
    static QString plainDownloadName(const QString &suggested);
    // The engine's number of a network error name ("ERR_CONNECTION_REFUSED" gives -102); -2,
    // the generic failure, for a name it does not know.
    static int netErrorCode(const QString &name);

private:
    QWebEngineView *newBrowser(QWidget *parent);
    void announceCreated(QWebEngineView *browser);
    void onDownloadRequested(QWebEngineDownloadItem *item);
    // The main browser or a pop-up is gone, by its identifier.
    void browserClosed(int id);

    QPointer<QWebEngineView> m_browser;
    int m_browserId = 0;
    QList<QPointer<QWebEngineView>> m_popupBrowsers;
    bool m_isClosing = false;
    Listener *m_listener = nullptr;
};
