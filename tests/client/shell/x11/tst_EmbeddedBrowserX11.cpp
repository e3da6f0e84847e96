// The embedded browser on a display of its own, against pages of the local server. The engine
// must be set up before the application object, so this program has a main of its own.
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "LocalHttpServer.h"
#include "LocalWebPages.h"
#include "TestCertificateAuthority.h"

#include "platform/KxPlatform.h"
#include "platform/fakes/FakeFileDialogs.h"
#include "platform/fakes/FakeKnownFolders.h"
#include "shell/EmbeddedBrowser.h"
#include "shell/QCefClientHandler.h"
#include "shell/QCefWebView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A page's engine answers slowly on a loaded machine: the waits are generous, never decisive.
constexpr int kPageWait = 60000;

class EmbeddedBrowserX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_folders = KxPlatform::setKnownFolders(std::make_shared<FakeKnownFolders>(m_home.path()));
        m_dialogs = std::make_shared<FakeFileDialogs>();
        m_previousDialogs = KxPlatform::setFileDialogs(m_dialogs);
        m_server.addService(&m_pages);
        ASSERT_TRUE(m_server.listenHttp());
    }

    void TearDown() override
    {
        delete m_view.data();
        KxPlatform::setFileDialogs(m_previousDialogs);
        KxPlatform::setKnownFolders(m_folders);
    }

    QCefWebView *makeView(const QSize &size)
    {
        m_view = new QCefWebView;
        // Closing deletes it; the test's pointer follows.
        m_view->resize(size);
        return m_view;
    }

    QUrl url(const QString &path) const { return QUrl(m_server.httpUrl(path)); }
    int requestsTo(const QString &path) const
    {
        int n = 0;
        for (const LocalHttpServer::Request &request : m_server.requests())
            n += request.path == path ? 1 : 0;
        return n;
    }

    // The text of the main browser's page, read by a script once it is there.
    QString pageText(QCefWebView *view,
        const QString &script = QStringLiteral("document.body ? document.body.innerText : ''"))
    {
        QWebEngineView *browser = view->handler() ? view->handler()->browser() : nullptr;
        if (!browser)
            return QString();
        bool done = false;
        QString text;
        browser->page()->runJavaScript(script, [&](const QVariant &value) {
            text = value.toString();
            done = true;
        });
        kxtest::waitUntil([&] { return done; }, kPageWait);
        return text;
    }

    // Waits until the page's text holds `part`.
    bool waitForText(QCefWebView *view, const QString &part)
    {
        return kxtest::waitUntil([&] { return pageText(view).contains(part); }, kPageWait);
    }

    // Waits until the engine has finished a load that ended in state `finished` of the main
    // browser (the loading state goes false).
    bool waitForLoads(QSignalSpy &loadingStates, int count)
    {
        return kxtest::waitUntil(
            [&] {
                int ended = 0;
                for (const QList<QVariant> &state : loadingStates)
                    ended += state.value(0).toBool() ? 0 : 1;
                return ended >= count;
            },
            kPageWait);
    }

    QTemporaryDir m_home;
    std::shared_ptr<IKnownFolders> m_folders;
    std::shared_ptr<FakeFileDialogs> m_dialogs;
    std::shared_ptr<IFileDialogs> m_previousDialogs;
    CLocalWebPages m_pages;
    LocalHttpServer m_server;
    QPointer<QCefWebView> m_view;
};

// The set-up of the whole program: the engine starts and shows a local page, its title reported.
TEST_F(EmbeddedBrowserX11, ALocalPageLoadsWithItsTitle)
{
    QCefWebView *view = makeView(QSize(640, 480));
    QSignalSpy titles(view, &QCefWebView::titleChanged);
    view->load(url(QStringLiteral("/web/title.html")));
    view->show();
    ASSERT_TRUE(waitForText(view, QStringLiteral("Hello from the local server")));
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return view->title() == QLatin1String("Local page"); }, kPageWait));
    EXPECT_EQ(titles.last().value(0).toString(), QStringLiteral("Local page"));
    EXPECT_EQ(view->url(), url(QStringLiteral("/web/title.html")));
    EXPECT_EQ(view->browserState(), QCefWebView::Created);
    // The browser fills the view.
    EXPECT_EQ(view->handler()->browser()->geometry(), QRect(QPoint(0, 0), view->size()));
    kxtest::grabToFile(view->window(), QStringLiteral("local-page"));
}

TEST_F(EmbeddedBrowserX11, NoBrowserBeforeAUsableSize)
{
    QCefWebView *view = makeView(QSize(0, 0));
    EXPECT_TRUE(view->url().isEmpty());
    EXPECT_TRUE(view->title().isEmpty());
    view->load(url(QStringLiteral("/web/title.html")));
    view->show();
    view->onTimerCreateBrowser();
    EXPECT_EQ(view->browserState(), QCefWebView::NoBrowser);
    EXPECT_EQ(view->handler(), nullptr);
    EXPECT_TRUE(view->url().isEmpty());

    // The first usable size opens the URL stored by then.
    view->resize(500, 400);
    EXPECT_EQ(view->browserState(), QCefWebView::Creating);
    ASSERT_TRUE(waitForText(view, QStringLiteral("Hello from the local server")));
    EXPECT_EQ(view->browserState(), QCefWebView::Created);
    EXPECT_EQ(view->handler()->browser()->size(), QSize(500, 400));
}

TEST_F(EmbeddedBrowserX11, ALoadDuringCreationIsDoneOnceTheBrowserIsThere)
{
    QCefWebView *view = makeView(QSize(500, 400));
    view->load(url(QStringLiteral("/web/title.html")));
    view->show();
    ASSERT_EQ(view->browserState(), QCefWebView::Creating);
    // Still being made: the newer URL waits for the browser; so does the new size.
    view->load(url(QStringLiteral("/web/second.html")));
    view->resize(520, 410);
    ASSERT_TRUE(waitForText(view, QStringLiteral("The second page")));
    EXPECT_EQ(view->url(), url(QStringLiteral("/web/second.html")));
    EXPECT_EQ(view->handler()->browser()->size(), QSize(520, 410));

    // An empty URL on a made browser changes nothing.
    view->load(QUrl());
    EXPECT_EQ(view->url(), url(QStringLiteral("/web/second.html")));
}

// A refused connection shows the client's page: the failed URL and the engine's error text,
// escaped, with the engine's error number.
TEST_F(EmbeddedBrowserX11, AFailedLoadShowsTheEscapedErrorPage)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const QUrl failing(QStringLiteral("http://127.0.0.1:%1/x?a=<b>bold</b>").arg(port));

    QCefWebView *view = makeView(QSize(640, 300));
    view->load(failing);
    view->show();
    ASSERT_TRUE(waitForText(view, QStringLiteral("Failed to load URL")));
    const QString text = pageText(view);
    EXPECT_TRUE(text.contains(QStringLiteral("Failed to load URL ") + failing.toString()))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ERR_CONNECTION_REFUSED"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(-102).")));
    // The text went in as text: the page holds no element made from it.
    EXPECT_EQ(pageText(view, QStringLiteral("String(document.querySelectorAll('b').length)")),
        QStringLiteral("0"));
    EXPECT_EQ(pageText(view, QStringLiteral("document.bgColor")), QStringLiteral("white"));
    kxtest::grabToFile(view->window(), QStringLiteral("error-page"));
}

TEST_F(EmbeddedBrowserX11, TheErrorPageEscapesWhatItShows)
{
    const QString html = QCefClientHandler::errorPage(
        QStringLiteral("http://h/<script>&\""), QStringLiteral("net::ERR_<x>"), -105);
    EXPECT_EQ(html,
        QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL "
                       "http://h/&lt;script&gt;&amp;&quot; with error net::ERR_&lt;x&gt; "
                       "(-105).</h2></body></html>"));
}

// A server's own 404 page is an answer, not a failure: it stays.
TEST_F(EmbeddedBrowserX11, AServersNotFoundPageStays)
{
    QCefWebView *view = makeView(QSize(500, 300));
    QSignalSpy states(view, &QCefWebView::loadingState);
    view->load(url(QStringLiteral("/test/status/404")));
    view->show();
    ASSERT_TRUE(waitForLoads(states, 1));
    // Then a page of ours, to be sure nothing else came in between.
    view->load(url(QStringLiteral("/web/second.html")));
    ASSERT_TRUE(waitForText(view, QStringLiteral("The second page")));
    view->back();
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return view->url() == url(QStringLiteral("/test/status/404")); }, kPageWait));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return !pageText(view).contains(QStringLiteral("The second page")); }, kPageWait));
    EXPECT_FALSE(pageText(view).contains(QStringLiteral("Failed to load URL")));
}

// A load that a stop or a newer navigation replaced shows no error page.
TEST_F(EmbeddedBrowserX11, AnAbortedLoadShowsNoErrorPage)
{
    QCefWebView *view = makeView(QSize(500, 300));
    view->show();
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return view->browserState() == QCefWebView::Created; }, kPageWait));
    QWebEnginePage *page = view->handler()->browser()->page();
    QSignalSpy started(page, &QWebEnginePage::loadStarted);
    QSignalSpy finished(page, &QWebEnginePage::loadFinished);

    view->load(url(QStringLiteral("/test/slow")));
    ASSERT_TRUE(kxtest::waitUntil([&] { return started.count() == 1; }, kPageWait));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return requestsTo(QStringLiteral("/test/slow")) == 1; }, kPageWait));
    view->stop();
    ASSERT_TRUE(kxtest::waitUntil([&] { return finished.count() == 1; }, kPageWait));
    EXPECT_FALSE(finished.first().value(0).toBool());
    // The next page is the next load: an error page would have been one in between.
    view->load(url(QStringLiteral("/web/second.html")));
    ASSERT_TRUE(waitForText(view, QStringLiteral("The second page")));
    ASSERT_TRUE(kxtest::waitUntil([&] { return finished.count() == 2; }, kPageWait));
    EXPECT_EQ(started.count(), 2);

    // A newer navigation over a slow one.
    view->load(url(QStringLiteral("/test/slow")));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return requestsTo(QStringLiteral("/test/slow")) == 2; }, kPageWait));
    view->load(url(QStringLiteral("/web/title.html")));
    ASSERT_TRUE(waitForText(view, QStringLiteral("Hello from the local server")));
    ASSERT_TRUE(kxtest::waitUntil([&] { return finished.count() == started.count(); }, kPageWait));
    EXPECT_EQ(view->url(), url(QStringLiteral("/web/title.html")));
    EXPECT_FALSE(pageText(view).contains(QStringLiteral("Failed to load URL")));
}

// The test authority is nobody's root here: the certificate does not verify and the load ends
// on the error page with the engine's certificate error.
TEST_F(EmbeddedBrowserX11, ABadCertificateIsRefused)
{
    QString why;
    const TestCertificateAuthority *ca = TestCertificateAuthority::shared(&why);
    ASSERT_NE(ca, nullptr) << why.toStdString();
    ASSERT_TRUE(m_server.listenHttps(ca->serverCertPath(), ca->serverKeyPath(), 0, &why))
        << why.toStdString();

    QCefWebView *view = makeView(QSize(640, 300));
    view->load(QUrl(m_server.httpsUrl(QStringLiteral("/web/title.html"))));
    view->show();
    ASSERT_TRUE(waitForText(view, QStringLiteral("Failed to load URL")));
    const QString text = pageText(view);
    EXPECT_TRUE(
        text.contains(QStringLiteral("(-202).")) || text.contains(QStringLiteral("(-200).")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Hello from the local server")));
    // The page itself never reached the browser.
    for (const LocalHttpServer::Request &request : m_server.requests())
        EXPECT_NE(request.path, QStringLiteral("/web/title.html"));
}

TEST_F(EmbeddedBrowserX11, ADownloadProposesDocumentsAndAPlainName)
{
    struct Row
    {
        const char *suggested;
        const char *proposed;
    };
    const Row rows[] = {
        { "report.pdf", "report.pdf" },
        { "../../etc/report.pdf", "report.pdf" },
        { "..\\..\\x\\report.pdf", "report.pdf" },
        { ".hidden", "hidden" },
    };
    const QString documents = QDir(m_home.path()).filePath(QStringLiteral("Documents"));
    for (const Row &row : rows)
        EXPECT_EQ(QCefClientHandler::plainDownloadName(QString::fromUtf8(row.suggested)),
            QString::fromUtf8(row.proposed))
            << row.suggested;
    EXPECT_EQ(
        QCefClientHandler::plainDownloadName(QStringLiteral("../..")), QStringLiteral("download"));

    // Through the engine: the user takes the proposed place and the file arrives there.
    m_pages.setDownloadName(QStringLiteral("../../report.pdf"));
    m_dialogs->setAnswer([](const FileDialogRequest &request, QStringList &chosen, QDialog *) {
        chosen = QStringList { request.proposedName };
        return true;
    });
    QCefWebView *view = makeView(QSize(500, 300));
    view->load(url(QStringLiteral("/web/download")));
    view->show();
    const QString target = documents + QStringLiteral("/report.pdf");
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            QFile file(target);
            return file.open(QIODevice::ReadOnly) && file.readAll() == m_pages.downloadBytes();
        },
        kPageWait));
    ASSERT_EQ(m_dialogs->requests().size(), 1);
    EXPECT_EQ(m_dialogs->requests().first().proposedName, target);
    EXPECT_EQ(m_dialogs->requests().first().directory, documents);
}

TEST_F(EmbeddedBrowserX11, ACancelledSaveDialogCancelsTheDownload)
{
    m_dialogs->choose({});
    QCefWebView *view = makeView(QSize(500, 300));
    view->load(url(QStringLiteral("/web/download")));
    view->show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_dialogs->requests().size() == 1; }, kPageWait));
    EXPECT_FALSE(QDir(m_home.path()).exists(QStringLiteral("Documents/report.pdf")));
}

// A pop-up is a window of its own on the view's client: its title reaches the view.
TEST_F(EmbeddedBrowserX11, APopupsTitleReachesTheView)
{
    QCefWebView *view = makeView(QSize(500, 300));
    QSignalSpy titles(view, &QCefWebView::titleChanged);
    view->load(url(QStringLiteral("/web/popup.html")));
    view->show();
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return view->handler() && view->handler()->popupBrowsers().size() == 1; },
        kPageWait));
    QPointer<QWebEngineView> popup = view->handler()->popupBrowsers().first();
    EXPECT_TRUE(popup->isWindow());
    EXPECT_NE(popup->window(), view->window());
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return view->title() == QLatin1String("Local page"); }, kPageWait));
    EXPECT_TRUE(titles.contains(QList<QVariant> { QStringLiteral("Local page") }));
    // The opener keeps its own page as the main browser.
    EXPECT_EQ(view->url(), url(QStringLiteral("/web/popup.html")));

    popup->close();
    ASSERT_TRUE(kxtest::waitUntil([&] { return popup.isNull(); }, kPageWait));
    EXPECT_TRUE(view->handler()->popupBrowsers().isEmpty());
}

TEST_F(EmbeddedBrowserX11, ClosingEmitsClosedOnceAndDeletesTheView)
{
    QCefWebView *view = makeView(QSize(500, 300));
    view->load(url(QStringLiteral("/web/title.html")));
    view->show();
    ASSERT_TRUE(waitForText(view, QStringLiteral("Hello from the local server")));
    QSignalSpy closed(view, &QCefWebView::closed);
    QPointer<QCefWebView> watched(view);
    view->close();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.first().value(0).value<QCefWebView *>(), view);
    ASSERT_TRUE(kxtest::waitUntil([&] { return watched.isNull(); }, kPageWait));
    EXPECT_EQ(closed.count(), 1);
}

} // namespace

// The engine starts when the tests run, not when they are only listed.
class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initEmbeddedBrowser(); }
    void TearDown() override { shutdownEmbeddedBrowser(); }
};

int main(int argc, char **argv)
{
    prepareEmbeddedBrowser();
    // The engine draws with GL: Mesa's software renderer on the test's X server.
    qunsetenv("QT_XCB_GL_INTEGRATION");
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);
    return RUN_ALL_TESTS();
}
