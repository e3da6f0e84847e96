#pragma once

#include "shell/QCefClientHandler.h"

#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

// A widget that hosts one embedded browser and turns its events into Qt signals. The browser
// is made at the first show or resize with a usable size (state 0 no browser, 1 creating,
// 2 created), opening the URL given to load() by then; a load or resize that arrives while it
// is being made is done once it is there. Closing the view emits closed() once and deletes it.
// GUI thread.
class QCefWebView : public QWidget, public QCefClientHandler::Listener
{
    Q_OBJECT
public:
    enum BrowserState { NoBrowser = 0, Creating = 1, Created = 2 };

    explicit QCefWebView(QWidget *parent = nullptr);
    ~QCefWebView() override;

    // Stores the URL and opens it: in a browser made now when there is none, else in the one
    // there (once it exists).
    Q_INVOKABLE void load(const QUrl &url);
    // The main frame's URL; empty without a browser.
    Q_INVOKABLE QUrl url() const;
    // The last title the page reported.
    Q_INVOKABLE QString title() const { return m_title; }
    int browserState() const { return m_browserState; }
    // The client of this view's browser; null until creation was asked for.
    QCefClientHandler *handler() const { return m_handler.data(); }

    void OnBrowserCreated() override;
    void OnTitleChanged(QWebEngineView *browser, const QString &title) override;
    void OnLoadingStateChanged(
        QWebEngineView *browser, bool isLoading, bool canGoBack, bool canGoForward) override;

signals:
    void titleChanged(QString title);
    // Declared for callers; the client forwards no address change, load start or end.
    void urlChanged(QUrl url);
    void loadStarted();
    void loadFinished(bool ok);
    void loadingState(bool isLoading, bool canGoBack, bool canGoForward);
    void closed(QCefWebView *pview);

public slots:
    void back();
    void forward();
    void reload();
    void stop();
    void onTimerCreateBrowser();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool createBrowser(const QSize &size);
    void resizeBrowser(const QSize &size);
    bool loadInBrowser(const QUrl &url);

    QUrl m_url;
    QMutex m_mutex;
    QSharedPointer<QCefClientHandler> m_handler;
    QString m_title;
    int m_browserState = NoBrowser;
    bool m_needResize = false;
    bool m_needLoad = false;
};
