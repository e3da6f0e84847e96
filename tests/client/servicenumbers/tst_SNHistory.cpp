// The push history window and the information pop-up of the service-number chat window.
#include "SNViewFixture.h"

#include "KxGrab.h"
#include "controls/CKxLabel.h"
#include "foundation/CUIPushButton.h"
#include "runtime/CIMEventBus.h"
#include "servicenumbers/CKxSNInfoPopDlg.h"
#include "servicenumbers/CSNHistoryViewDialog.h"
#include "servicenumbers/handler/SNEvents.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds one text entry for postPage. The push time is fixed, so it cannot differ between runs.
CSNPushListItem textPush(const QString &text)
{
    CSNPushListItem p;
    p.setPushType("text");
    p.setContent(text.toStdString());
    p.setPushTime("2026-12-01 09:00:00");
    return p;
}

// Posts a page of history as the event the window listens for. Nothing is shown when this returns,
// because the bus delivers on its tick, so callers wait for the text before checking the page.
void postPage(const QStringList &texts, int nextPage)
{
    CSNHisPushMsgResult page;
    for (const QString &text : texts)
        page.getItemInfo().append(textPush(text));
    // A page number of 0 means there is nothing older, and the window then shows no load-more
    // link. With 2 it shows one, and a click on it requests page 2.
    page.setNextPage(nextPage);
    auto *event = new CIMSNHisGotEvent();
    event->setHisItems(page);
    CIMEventBus::GetInstance()->postEvent(event);
}

// Sets the text as the path instead of parsing it, so "loadmore:" is not taken for a URL scheme.
// Decoded mode takes percent signs literally.
QUrl link(const QString &text)
{
    QUrl url;
    url.setPath(text, QUrl::DecodedMode);
    return url;
}

// Replaces the page request and the page opener with recorders, so the tests see what the window
// asks for without any server or browser. Both hooks are static and outlive a test, so TearDown
// must clear them.
class SNHistoryTest : public sntest::SNViewTest
{
protected:
    void SetUp() override
    {
        SNViewTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        // Events arrive on the bus tick, as in the program.
        CIMEventBus::GetInstance()->startEventBus();
        // The recorder captures this test object and must not stay installed after it is gone.
        CSNHistoryViewDialog::setPageRequester([this](int sid, int page) {
            m_requests << QStringLiteral("%1:%2").arg(sid).arg(page);
        });
        CKXNumberServiceWebView::SetPageOpener(
            [this](const QString &url, const QString &, const CSNListItemInfo &info,
                const QString &, int, const CSNPushMsgListItem *) {
                m_opened << QStringLiteral("%1 %2").arg(info.getSid()).arg(url);
            });
        m_travel.setSid(31);
        m_travel.setTitle("Travel desk");
        m_travel.setSummary("Trains and flights, booked for you");
        m_canteen.setSid(32);
        m_canteen.setTitle("Canteen");
    }
    void TearDown() override
    {
        // A test that stops early leaves its window open. It is deleted here, while the hooks are
        // still set; with no window this deletes null, which does nothing.
        delete CSNHistoryViewDialog::existingInstance();
        // Events arrive on the bus tick, as in the program.
        CIMEventBus::GetInstance()->startEventBus();
        CSNHistoryViewDialog::setPageRequester(nullptr);
        CKXNumberServiceWebView::SetPageOpener(nullptr);
        SNViewTest::TearDown();
    }
    // Reads the text as the page shows it. Non-breaking spaces become plain ones, because a search
    // for "Gate change" would otherwise miss the same words joined by U+00A0.
    QString bodyText(CSNHistoryViewDialog *window) const
    {
        return window->view()
            ->page()
            ->mainFrame()
            ->findFirstElement(QStringLiteral("body"))
            .toPlainText()
            .replace(QChar(0xA0), QLatin1Char(' '));
    }
    // The selector compares the whole class attribute, so an element with a further class beside
    // this one is not counted.
    int loadMoreCount(CSNHistoryViewDialog *window) const
    {
        return window->view()
            ->page()
            ->mainFrame()
            ->findAllElements(QStringLiteral("[class=\"loadmore_separator\"]"))
            .count();
    }

    CSNListItemInfo m_travel;
    CSNListItemInfo m_canteen;
    // One entry per request as "sid:page"; "31:0" is the first page of service number 31.
    QStringList m_requests;
    // One entry per opened page as "sid url", so a test can check which service number a link was
    // opened for.
    QStringList m_opened;
};

// The action must be exactly "loadmore", with matching case and a colon after it. Text behind that
// colon is ignored, so "loadmore:7" still counts, while "loadmores:" and a missing colon do not.
TEST_F(SNHistoryTest, OnlyAnExactLoadMoreActionLoadsMore)
{
    struct Row
    {
        const char *link;
        bool loadMore;
    };
    for (const Row &row : { Row { "@KXLINK:loadmore:", true }, Row { "@KXLINK:loadmore:7", true },
             Row { "@KXLINK:loadmore", false }, Row { "@KXLINK:LoadMore:", false },
             Row { "@KXLINK::loadmore", false }, Row { "loadmore:", false },
             Row { "@KXLINK:loadmores:", false } }) {
        SCOPED_TRACE(row.link);
        EXPECT_EQ(CSNHistoryViewDialog::IsLoadMoreLink(link(QString::fromLatin1(row.link))),
            row.loadMore);
    }
}

// Follows one window through its life: first page, next page, other links, a second service number
// and closing. The steps build on each other, since the page and the recorded requests carry over.
TEST_F(SNHistoryTest, PagesLoadOneAfterAnother)
{
    CSNHistoryViewDialog *window = CSNHistoryViewDialog::GetInstance();
    // The view loads its page asynchronously, and history can only be added once that is done.
    ASSERT_TRUE(kxtest::waitUntil([&] { return window->view()->IsLoaded(); }, 20000));
    window->ShowHistory(&m_travel);
    EXPECT_EQ(window->titleLabel()->text(), QStringLiteral("Travel desk"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("History Messages"));
    // The request is made within ShowHistory itself, so no wait is needed before checking it.
    EXPECT_EQ(m_requests, QStringList { QStringLiteral("31:0") });

    postPage({ QStringLiteral("Gate change"), QStringLiteral("Delay of 10 minutes") }, 2);
    ASSERT_TRUE(kxtest::waitUntil([&] { return bodyText(window).contains("Gate change"); }));
    EXPECT_EQ(window->nextPage(), 2);
    EXPECT_EQ(loadMoreCount(window), 1);
    kxtest::grabToFile(window, QStringLiteral("sn_history_10"));

    // The load-more link asks for the next page and goes away.
    window->SLOT_linkClicked(link(QStringLiteral("@KXLINK:loadmore:")));
    // The click sends the request and removes the link at once, before any answer arrives, so a
    // second click cannot ask for the same page.
    EXPECT_EQ(m_requests, (QStringList { QStringLiteral("31:0"), QStringLiteral("31:2") }));
    EXPECT_EQ(loadMoreCount(window), 0);
    postPage({ QStringLiteral("Older notice") }, 0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return bodyText(window).contains("Older notice"); }));
    // Older entries join those already shown and do not replace them.
    EXPECT_TRUE(bodyText(window).contains("Gate change"));
    EXPECT_EQ(loadMoreCount(window), 0);
    EXPECT_EQ(window->nextPage(), 0);

    // Any other link goes to the view's links for this service number; a near miss too.
    window->SLOT_linkClicked(link(QStringLiteral("@KXLINK:opensnurl,2:https://portal.example/a")));
    window->SLOT_linkClicked(link(QStringLiteral("@KXLINK:loadmore")));
    // Two links were clicked but only one page opened: "loadmore" without its colon is neither a
    // load-more link nor one the view can open. The unchanged request count below shows the other
    // half.
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_TRUE(m_opened[0].startsWith(QStringLiteral("31 https://portal.example/a")))
        << m_opened[0].toStdString();
    EXPECT_EQ(m_requests.size(), 2);

    // A second service number's history joins the first in the open window.
    window->ShowHistory(&m_canteen);
    EXPECT_EQ(window->titleLabel()->text(), QStringLiteral("Canteen"));
    EXPECT_EQ(m_requests.last(), QStringLiteral("32:0"));
    postPage({ QStringLiteral("Soup of the day") }, 0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return bodyText(window).contains("Soup of the day"); }));
    EXPECT_TRUE(bodyText(window).contains("Gate change"));

    // Closing deletes it; the next request builds a fresh window.
    QPointer<CSNHistoryViewDialog> closed(window);
    window->close();
    ASSERT_TRUE(kxtest::waitUntil([&] { return closed.isNull(); }));
    // Uses existingInstance because GetInstance would build a new window and hide the result.
    EXPECT_EQ(CSNHistoryViewDialog::existingInstance(), nullptr);
}

TEST_F(SNHistoryTest, ThePopUpShowsPictureSummaryAndHistoryButton)
{
    for (double factor : { 1.0, 1.5 }) {
        SCOPED_TRACE(factor);
        // Set before the pop-up is constructed, so that the whole pop-up is built at this factor.
        KxClient::setUIFactor(factor);
        CKxSNInfoPopDlg popup;
        // Null is a valid input and leaves the pop-up without a service number.
        popup.SetInfo(nullptr);
        EXPECT_EQ(popup.info(), nullptr);
        // No picture file: the built-in picture, round at 84 x 84.
        popup.SetInfo(&m_travel);
        // The same address comes back, so the pop-up keeps the pointer and not a copy; the info
        // must outlive it.
        EXPECT_EQ(popup.info(), &m_travel);
        ASSERT_FALSE(popup.pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
        EXPECT_EQ(popup.pictureLabel()->pixmap(Qt::ReturnByValue).size(),
            QSize(KxClient::scaled(84), KxClient::scaled(84)));
        EXPECT_EQ(
            popup.summaryLabel()->text(), QStringLiteral("Trains and flights, booked for you"));
        EXPECT_EQ(popup.historyButton()->text(), QStringLiteral("History Messages"));
        EXPECT_EQ(
            popup.historyButton()->size(), QSize(KxClient::scaled(190), KxClient::scaled(30)));
        popup.resize(KxClient::scaled(400), KxClient::scaled(273));
        popup.ShowPopup(false, QPointF(100, 100));
        ASSERT_TRUE(kxtest::waitUntil([&] { return popup.isVisible(); }));
        // The file name carries the factor, so the second pass does not overwrite the first
        // picture.
        kxtest::grabToFile(&popup,
            QStringLiteral("sn_info_popup_%1")
                .arg(factor > 1 ? QStringLiteral("15") : QStringLiteral("10")));
        // The spy must be connected before the click, as it records only signals sent after its
        // creation.
        QSignalSpy asked(&popup, &CKxSNInfoPopDlg::ViewHistoryClicked);
        QTest::mouseClick(popup.historyButton(), Qt::LeftButton);
        EXPECT_EQ(asked.count(), 1);
        popup.close();
    }
}

} // namespace
