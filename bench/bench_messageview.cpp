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
#include "KxBenchTime.h"
#include "messageview/CKXWebPage.h"
#include "messageview/CKXWebStyle.h"
#include "messageview/CKXWebStyleManger.h"
#include "messageview/CKXWebView.h"
#include "store/messages/CMessageItem.h"

#include <QDateTime>
#include <QEventLoop>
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

using kxbench::Clock;
using kxbench::msSince;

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
    kxbench::runViewBesideBare(
        state, "100 stored messages until loaded / setHtml of the same page", openOnce);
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
        live.push_back(kxbench::conversationText(QStringLiteral("live-%1").arg(i), i,
            start.addSecs(i * 30).toString("yyyy-MM-dd hh:mm:ss")));
    kxbench::runViewBesideBare(state,
        "500 live messages one by one / appendInside of the same bubbles",
        [&live](double &viewMs, double &bareMs) { liveOnce(live, viewMs, bareMs); });
}
BENCHMARK(BM_LiveMessages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (!kxbench::runOnDisplayOfItsOwn(argc, argv, KX_RUN_XVFB, "KX_BENCH_MESSAGEVIEW_DISPLAY"))
        return 1;
    qputenv("QT_QPA_PLATFORM", "xcb");
    return kxbench::runWithStoredConversation(argc, argv,
        { "bench_messageview", KX_CLIENT_EMOTION_DIR, kStored, QSize(320, 200),
            "message view / bare QWebView" },
        [] { CKXWebStyleManger::Release(); });
}
