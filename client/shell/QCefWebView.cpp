/*
 * Takes one browser through the states NoBrowser, Creating and Created. Show, resize, load and the
 * timer slot all try createBrowser(), which succeeds once and only for a size of at least 1 by 1.
 * The client answers later through OnBrowserCreated(), which sets Created and carries out a resize
 * or load noted in the meantime. Navigation calls do nothing while there is no browser.
 */
#include "shell/QCefWebView.h"

#include <QCloseEvent>
#include <QMutexLocker>
#include <QResizeEvent>
#include <QShowEvent>
#include <QWebEngineView>

QCefWebView::QCefWebView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_DeleteOnClose);
}

QCefWebView::~QCefWebView()
{
    // Pop-ups may outlive the view: they must not call it any more.
    if (m_handler && m_handler->listener() == this)
        m_handler->setListener(nullptr);
    // Drops only this view's reference. The main browser is a child widget that ~QWidget deletes
    // later, and its page holds the client until then.
    m_handler.reset();
}

bool QCefWebView::createBrowser(const QSize &size)
{
    if (m_browserState != NoBrowser || size.width() < 1 || size.height() < 1)
        return false;
    QMutexLocker lock(&m_mutex);
    if (m_browserState != NoBrowser)
        return false;
    m_handler = QSharedPointer<QCefClientHandler>::create();
    m_handler->setListener(this);
    const QString firstPage = m_url.isEmpty() ? QString() : m_url.toString();
    m_handler->createBrowser(this, size, firstPage);
    // The client's answer is queued, so it cannot have set Created before this line.
    m_browserState = Creating;
    return true;
}

void QCefWebView::resizeBrowser(const QSize &size)
{
    if (!m_handler)
        return;
    if (QWebEngineView *browser = m_handler->browser())
        browser->setGeometry(0, 0, size.width(), size.height());
}

bool QCefWebView::loadInBrowser(const QUrl &url)
{
    if (url.isEmpty() || !m_handler || !m_handler->browser())
        return false;
    m_handler->browser()->load(url);
    return true;
}

void QCefWebView::load(const QUrl &url)
{
    m_url = url;
    // Tested before createBrowser(): a browser made by this very call opens m_url as its first
    // page, and only one already under way needs the load repeated.
    if (m_browserState == Creating)
        m_needLoad = true;
    createBrowser(size());
    loadInBrowser(url);
}

QUrl QCefWebView::url() const
{
    if (!m_handler || !m_handler->browser())
        return QUrl();
    return m_handler->browser()->url();
}

void QCefWebView::back()
{
    if (m_handler && m_handler->browser())
        m_handler->browser()->back();
}

void QCefWebView::forward()
{
    if (m_handler && m_handler->browser())
        m_handler->browser()->forward();
}

void QCefWebView::reload()
{
    if (m_handler && m_handler->browser())
        m_handler->browser()->reload();
}

void QCefWebView::stop()
{
    if (m_handler && m_handler->browser())
        m_handler->browser()->stop();
}

void QCefWebView::onTimerCreateBrowser()
{
    createBrowser(size());
    resizeBrowser(size());
}

void QCefWebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    switch (m_browserState) {
    case NoBrowser:
        createBrowser(event->size());
        break;
    case Creating:
        // Only the fact is noted; OnBrowserCreated() applies the size of that moment, so several
        // resizes end in one.
        m_needResize = true;
        break;
    default:
        resizeBrowser(event->size());
        break;
    }
}

void QCefWebView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    createBrowser(size());
    resizeBrowser(size());
}

void QCefWebView::closeEvent(QCloseEvent *event)
{
    if (m_handler && m_handler->isClosing())
        m_handler->closeBrowser();
    event->accept();
    // WA_DeleteOnClose deletes the view after this event, so directly connected receivers still
    // get a live pointer.
    emit closed(this);
}

void QCefWebView::OnBrowserCreated()
{
    m_browserState = Created;
    if (m_needResize) {
        resizeBrowser(size());
        m_needResize = false;
    }
    if (m_needLoad) {
        loadInBrowser(m_url);
        m_needLoad = false;
    }
}

void QCefWebView::OnTitleChanged(QWebEngineView *, const QString &title)
{
    m_title = title;
    emit titleChanged(title);
}

void QCefWebView::OnLoadingStateChanged(
    QWebEngineView *, bool isLoading, bool canGoBack, bool canGoForward)
{
    emit loadingState(isLoading, canGoBack, canGoForward);
}
