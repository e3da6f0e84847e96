// The web message view against a bare QWebView, on an X server of its own, each pair in the same
// iteration one after the other:
// - opening a conversation of 100 stored messages (text with emoji and links, pictures, files)
//   until the page has loaded, beside setHtml of the same final HTML in a bare QWebView;
// - appending 500 live messages one by one, beside appending the same bubbles' HTML to a bare
//   QWebView with QWebElement::appendInside.
// The ratios are printed at the end.
#include "KxBenchDisplay.h"
#include "KxBenchRatios.h"
#include "KxBenchSignedIn.h"
#include "foundation/Localizer.h"
#include "messageview/CKXWebPage.h"
#include "messageview/CKXWebStyle.h"
#include "messageview/CKXWebStyleManger.h"
#include "messageview/CKXWebView.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "models/hub/CIMModels.h"
#include "platform/CKnownFolders.h"
#include "platform/KxPlatform.h"
#include "resources/KxClientResources.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const int kStored = 100;
const int kLive = 500;

// Spins until the view reports its load.
void waitLoaded(QWebView *view, const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(view, &QWebView::loadFinished, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    if (!done())
        loop.exec();
}

// A bare QWebView with the settings of the message page.
std::unique_ptr<QWebView> bareView()
{
    auto view = std::make_unique<QWebView>();
    view->setPage(new CKXWebPage(view.get()));
    view->page()->settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
    view->resize(560, 700);
    view->show();
    return view;
}

std::unique_ptr<CKXWebView> messageView()
{
    auto view = std::make_unique<CKXWebView>(QStringLiteral("alice"), true, true, false);
    view->resize(560, 700);
    view->show();
    return view;
}

CMessageItem textMessage(const QString &id, int i, const QString &stamp)
{
    CMessageItem item;
    item.m_strMsgID = id;
    item.m_strScene = QStringLiteral("p2p");
    item.m_nJidType = JID_TYPE_USER;
    item.m_strFromJID = i % 3 ? QStringLiteral("bob") : QStringLiteral("alice");
    item.m_strToJID = i % 3 ? QStringLiteral("alice") : QStringLiteral("bob");
    item.m_nType = 1;
    item.m_nSubType = 1;
    item.m_strBody = QStringLiteral("Message %1 \U0001F604 about the plan, see www.example.com/p%1 "
                                    "and tell me \U0001F44D")
                         .arg(i);
    item.m_strStamp = stamp;
    item.m_nMsgState = MSG_STATE_SENT;
    item.m_nReadedFlag = 1;
    return item;
}

// The conversation with bob: texts, pictures on disk and received files.
void storeConversation(const QString &files)
{
    CMessageHistoryManager *history
        = CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
    const QDateTime start = QDateTime::currentDateTime().addDays(-2);
    for (int i = 0; i < kStored; ++i) {
        const QString id = QStringLiteral("stored-%1").arg(i, 3, 10, QLatin1Char('0'));
        CMessageItem item
            = textMessage(id, i, start.addSecs(i * 90).toString("yyyy-MM-dd hh:mm:ss"));
        if (i % 5 == 1) {
            const QString task = QStringLiteral("pic%1").arg(i);
            QImage(320, 200, QImage::Format_RGB32)
                .save(KxSaveFolders::fileIn(KxSaveFolders::Images, task), "PNG");
            item.m_nSubType = 8;
            item.m_strBody = QStringLiteral("{\"type\":\"image\",\"taskId\":\"%1\"}").arg(task);
        } else if (i % 5 == 3) {
            const QString path = files + QStringLiteral("/report%1.pdf").arg(i);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(2048, 'r'));
            item.m_nSubType = 7;
            item.m_strBody
                = QStringLiteral("{\"type\":\"file\",\"fName\":\"report%1.pdf\",\"fSize\":2048,"
                                 "\"taskId\":\"f%1\"}")
                      .arg(i);
            item.m_strFileName = path;
        }
        history->addMessageHistory(&item);
    }
    history->saveCacheToDB();
}

// One conversation opened in the message view, then its final page in a bare view; the times
// of the two go to the sums.
void openOnce(double &viewMs, double &bareMs)
{
    QString html;
    {
        auto view = messageView();
        const Clock::time_point start = Clock::now();
        view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
        waitLoaded(view.get(), [&] { return view->isPageLoaded(); });
        viewMs += msSince(start);
        html = view->page()->mainFrame()->toHtml();
    }
    {
        auto view = bareView();
        bool loaded = false;
        QObject::connect(view.get(), &QWebView::loadFinished, [&](bool) { loaded = true; });
        const Clock::time_point start = Clock::now();
        view->setHtml(html, CKXWebView::pageBase());
        waitLoaded(view.get(), [&] { return loaded; });
        bareMs += msSince(start);
    }
}

void BM_OpenConversation(benchmark::State &state)
{
    // The first opening of the process loads what every later one finds loaded (fonts, the
    // style sheet's pictures, the store's pages): it is not measured.
    double warmView = 0;
    double warmBare = 0;
    openOnce(warmView, warmBare);
    double viewMs = 0;
    double bareMs = 0;
    for (auto _ : state)
        openOnce(viewMs, bareMs);
    const double n = double(state.iterations());
    state.SetLabel("100 stored messages until loaded / setHtml of the same page");
    state.counters["view_ms"] = viewMs / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["ratio"] = viewMs / bareMs;
}
BENCHMARK(BM_OpenConversation)->Unit(benchmark::kMillisecond)->Iterations(5);

// 500 live messages appended to the message view, then the same bubbles to a bare view.
void liveOnce(std::vector<CMessageItem> &live, double &viewMs, double &bareMs)
{
    QStringList bubbles;
    {
        auto view = messageView();
        view->LoadMessages(QStringLiteral("nobody"), JID_TYPE_USER);
        waitLoaded(view.get(), [&] { return view->isPageLoaded(); });
        const Clock::time_point begin = Clock::now();
        for (CMessageItem &item : live)
            view->AppendMessage(&item, true);
        viewMs += msSince(begin);
        const QWebElementCollection drawn
            = view->page()->mainFrame()->findAllElements(QStringLiteral("body > div"));
        for (const QWebElement &e : drawn)
            bubbles << e.toOuterXml();
    }
    {
        auto view = bareView();
        bool loaded = false;
        QObject::connect(view.get(), &QWebView::loadFinished, [&](bool) { loaded = true; });
        CKXWebStyle *style = CKXWebStyleManger::GetInstance()->GetStyle(QString());
        view->setHtml(style->BuildEmptyPage(), CKXWebView::pageBase());
        waitLoaded(view.get(), [&] { return loaded; });
        QWebElement body = view->page()->mainFrame()->findFirstElement(QStringLiteral("body"));
        const Clock::time_point begin = Clock::now();
        for (const QString &bubble : qAsConst(bubbles))
            body.appendInside(bubble);
        bareMs += msSince(begin);
    }
}

void BM_LiveMessages(benchmark::State &state)
{
    std::vector<CMessageItem> live;
    const QDateTime start = QDateTime::currentDateTime();
    for (int i = 0; i < kLive; ++i)
        live.push_back(textMessage(QStringLiteral("live-%1").arg(i), i,
            start.addSecs(i * 30).toString("yyyy-MM-dd hh:mm:ss")));
    double warmView = 0;
    double warmBare = 0;
    liveOnce(live, warmView, warmBare);
    double viewMs = 0;
    double bareMs = 0;
    for (auto _ : state)
        liveOnce(live, viewMs, bareMs);
    const double n = double(state.iterations());
    state.SetLabel("500 live messages one by one / appendInside of the same bubbles");
    state.counters["view_ms"] = viewMs / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["ratio"] = viewMs / bareMs;
}
BENCHMARK(BM_LiveMessages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (!kxbench::runOnDisplayOfItsOwn(argc, argv, KX_RUN_XVFB, "KX_BENCH_MESSAGEVIEW_DISPLAY"))
        return 1;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QTemporaryDir root;
    if (!kxbench::signInToTemporaryInstallation(root, KX_CLIENT_EMOTION_DIR, "bench_messageview"))
        return 1;
    QTemporaryDir files;
    storeConversation(files.path());

    kxbench::RatioOptions options;
    options.runRatioWhat = "message view / bare QWebView";
    options.runRatioGoal = 1.5;
    const int rc = kxbench::runBenchmarks(argc, argv, {}, options);
    CKXWebStyleManger::Release();
    CAppInstance::Release();
    CIMModels::Release();
    return rc;
}
