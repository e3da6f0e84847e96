// The service-number message view against a bare QWebView, on an X server of its own: 200 stored
// service-number messages (article cards with pictures) through BeginBatch, AppendHistoryItems
// and EndBatch until they stand in the page, beside setHtml of the same final page in a bare
// QWebView until loadFinished, each pair in the same iteration one after the other.
#include "KxBenchDisplay.h"
#include "KxBenchRatios.h"
#include "KxBenchSignedIn.h"
#include "KxBenchTime.h"
#include "messageview/CKXWebPage.h"
#include "messageview/CKXWebStyle.h"
#include "messageview/CKXWebStyleManger.h"
#include "servicenumbers/CKXNumberServiceWebView.h"
#include "store/messages/CMessageItem.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using kxbench::Clock;
using kxbench::msSince;

// Both the number of items made and the number of cards loadOnce waits for.
const int kStored = 200;

// Runs the event loop until done() holds, testing it every millisecond and on each loadFinished.
// It has no time limit, so the condition must be one that will come true.
void spinUntil(QWebView *view, const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    // With loop as the context object, the connections end when it is destroyed on return, so the
    // lambdas can't run later with dangling references to done and loop.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(view, &QWebView::loadFinished, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    // Tested first because a condition that already holds needs no waiting; the loop would
    // otherwise run until the next poll.
    if (!done())
        loop.exec();
}

// 200 pushed one-article cards with a picture, a minute apart, as the store hands them out.
QList<CMessageItem *> storedPushes(const QString &picture)
{
    QList<CMessageItem *> items;
    // The stamps span 199 minutes from two days ago, so all of them lie in the past.
    const QDateTime start = QDateTime::currentDateTime().addDays(-2);
    for (int i = 0; i < kStored; ++i) {
        auto *item = new CMessageItem();
        item->m_strMsgID = QStringLiteral("sn-%1").arg(i);
        item->m_nType = MESSAGE_TYPE_SERVICE_NO;
        item->m_nSubType = 2;
        item->m_strFromJID = QStringLiteral("service_no_7");
        item->m_strStamp = start.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // The first arg() fills every %1 with the index and the second fills %2. The picture goes
        // in last, so a percent sign in its address isn't taken for a marker.
        item->m_strBody = QStringLiteral(
            "{\"sid\":7,\"pushId\":%1,\"data\":{\"pushId\":%1,\"pushType\":\"imgtext\","
            "\"msgList\":[{\"msgId\":%1,\"title\":\"Article %1 & friends\",\"summary\":"
            "\"What the desk pushed on day %1\",\"imgurlB\":\"%2\",\"jumpUrl\":"
            "\"https://portal.test/a/%1\",\"msgType\":2,\"shareRange\":1}]}}")
                              .arg(i)
                              .arg(picture);
        items << item;
    }
    return items;
}

// Adds one run's milliseconds to each total. The view's block closes before the bare one opens, so
// the two never exist together.
void loadOnce(const QString &picture, double &viewMs, double &bareMs)
{
    QString html;
    {
        CKXNumberServiceWebView view;
        view.resize(600, 700);
        view.show();
        // Waits for the view's own empty page, so that creating it isn't counted.
        spinUntil(&view, [&] { return view.IsLoaded(); });
        const QList<CMessageItem *> items = storedPushes(picture);
        const Clock::time_point start = Clock::now();
        view.BeginBatch();
        view.AppendHistoryItems(items);
        view.EndBatch();
        // The batch counts as shown when exactly 200 div.snmessage elements stand in the page.
        spinUntil(&view, [&] {
            return view.page()
                       ->mainFrame()
                       ->findAllElements(QStringLiteral("div.snmessage"))
                       .count()
                == kStored;
        });
        // Both sides laid out before the clock stops.
        view.page()->mainFrame()->contentsSize();
        viewMs += msSince(start);
        // Taken after the clock stops, so serialising the page is not charged to the view.
        html = view.page()->mainFrame()->toHtml();
    }
    {
        QWebView bare;
        // The page is a child of the view and is deleted with it.
        bare.setPage(new CKXWebPage(&bare));
        // The markup is the finished page, so the bare side has nothing left to build by script.
        bare.page()->settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
        bare.resize(600, 700);
        bare.show();
        bool loaded = false;
        // Connected before setHtml, so that a load finishing early is not missed.
        QObject::connect(&bare, &QWebView::loadFinished, [&](bool) { loaded = true; });
        const Clock::time_point start = Clock::now();
        // The base address lets relative links in the page resolve to Qt resources.
        bare.setHtml(html, QUrl(QStringLiteral("qrc:/")));
        spinUntil(&bare, [&] { return loaded; });
        bare.page()->mainFrame()->contentsSize();
        bareMs += msSince(start);
    }
}

void BM_StoredServiceMessages(benchmark::State &state)
{
    CKXWebStyle *style = CKXWebStyleManger::GetInstance()->GetStyle(QString());
    const QString picture = style->QrcImagePath(
        QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/Image_NoShareFile.png"));
    kxbench::runViewBesideBare(state,
        "200 stored service-number cards, batch until shown / setHtml of the same page",
        [&picture](double &viewMs, double &bareMs) { loadOnce(picture, viewMs, bareMs); });
}
// A fixed count, as each iteration builds and loads two whole views.
BENCHMARK(BM_StoredServiceMessages)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Comes first because the display has to be settled before Qt connects to one; on failure
    // nothing is run.
    if (!kxbench::runOnDisplayOfItsOwn(argc, argv, KX_RUN_XVFB, "KX_BENCH_SNVIEW_DISPLAY"))
        return 1;
    // The xcb plugin is the one that talks to an X server. Qt reads the variable when the
    // application object is made, so it is set before the runner is called.
    qputenv("QT_QPA_PLATFORM", "xcb");
    return kxbench::runWithStoredConversation(argc, argv,
        { "bench_snview", nullptr, 0, QSize(320, 200), "service-number view / bare QWebView" },
        [] { CKXWebStyleManger::Release(); });
}
