// The web message view on an X server of its own: pages written in batches, live messages and
// their changes in place, every kind drawn, hostile texts staying text; the DOM read back.
#include "WebViewFixture.h"

#include "KxTestFiles.h"
#include "controls/CKxMenu.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "messageview/CKXPromptToolbar.h"
#include "messageview/CKXWebStyle.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "runtime/CUtil.h"
#include "session/messages/CMessageObj.h"
#include "store/messages/CIMMessageEvents.h"
#include "teams/BulletinParams.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWebSettings>
#include <QWheelEvent>

using namespace webviewtest;

namespace {

// Matches the id as a quoted attribute value, not as "#id", so an id that starts with a digit or
// holds punctuation needs no CSS escaping. An id with a double quote in it would end the string
// early, so such ids need another selector.
QString messageSelector(const QString &id)
{
    return QStringLiteral("div[id=\"%1\"]").arg(id);
}

// A left click at a point of the view, as the user makes it.
void clickAt(QWidget *widget, QPoint at)
{
    // The press names the left button both as the one that changed and as held down; in the
    // release the held set is empty, because the button is already up. Both go through sendEvent,
    // so the handlers have run when clickAt returns, but whatever they postpone still has to be
    // waited for.
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// One notch of an ordinary wheel: 120 is Qt's angle delta for it, and a positive y turns towards
// the top of the page. The pixel delta stays empty, as with a mouse.
void wheelUp(QWidget *widget)
{
    QWheelEvent event(QPointF(50, 50), QPointF(widget->mapToGlobal(QPoint(50, 50))), QPoint(),
        QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST_F(WebViewTest, ThePageRunsNoScriptsAndNoPlugins)
{
    CKXWebView *view = makeView();
    QWebSettings *settings = view->page()->settings();
    EXPECT_FALSE(settings->testAttribute(QWebSettings::JavascriptEnabled));
    EXPECT_FALSE(settings->testAttribute(QWebSettings::PluginsEnabled));
    EXPECT_FALSE(settings->testAttribute(QWebSettings::JavaEnabled));
}

TEST_F(WebViewTest, FirstPageThenEarlierMessagesAboveTheReadersPlace)
{
    // With 45 stored texts the batches come out as 20, 20 and 5: ids 25 to 44 on the first page, 5
    // to 24 after the link, 0 to 4 after the wheel. The index checks below sit on these edges, so
    // a change of the batch size or of the 45 moves them all.
    const QStringList ids = storeTexts(45);
    CKXWebView *view = makeView(false, QSize(560, 400));
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    for (const QString &id : ids.mid(25))
        EXPECT_FALSE(element(messageSelector(id)).isNull()) << id.toStdString();
    // The neighbour just outside the batch: together with the loop above it fixes the first page
    // at exactly twenty messages, not merely at least twenty.
    EXPECT_TRUE(element(messageSelector(ids[24])).isNull());
    EXPECT_EQ(count(QStringLiteral("[class=\"loadmore_separator\"]")), 1);
    EXPECT_EQ(count(QStringLiteral("[class=\"history_separator\"]")), 1);
    // The page scrolled itself to the end after its load (not only about to).
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return frame()->scrollBarMaximum(Qt::Vertical) > 0
            && frame()->scrollBarValue(Qt::Vertical) == frame()->scrollBarMaximum(Qt::Vertical);
    }));

    // The load-more link, clicked where the user sees it.
    frame()->setScrollBarValue(Qt::Vertical, 0);
    const QWebElement more = element(QStringLiteral("[class=\"loadmore_separator\"] a"));
    ASSERT_FALSE(more.isNull());
    // Taken while the scroll value is 0, so this document coordinate is also the distance from the
    // top edge of the view. The comparison after the load relies on that.
    const int topBefore = element(messageSelector(ids[25])).geometry().top();
    const int heightBefore = frame()->contentsSize().height();
    // Element geometry is in document coordinates while mouse events want a point in the view, so
    // the scroll position is taken off.
    clickAt(view, more.geometry().center() - frame()->scrollPosition());
    // Polled, so the test does not depend on whether the batch is written inside the click or some
    // time after it.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !element(messageSelector(ids[5])).isNull(); }));
    EXPECT_TRUE(element(messageSelector(ids[4])).isNull());
    EXPECT_EQ(count(QStringLiteral("[class=\"loadmore_separator\"]")), 1);
    EXPECT_EQ(count(QStringLiteral("[class=\"history_separator\"]")), 1);
    // Laid out and scrolled back: the message that was first stays where the reader saw it.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        // Both conditions are needed: the greater height shows that the new messages were laid
        // out, and the scroll value above 0 shows that the view has moved down past them.
        // Measuring earlier would catch the page in between.
        return frame()->contentsSize().height() > heightBefore
            && frame()->scrollBarValue(Qt::Vertical) > 0;
    }));
    // The message's document position less the scroll position is where the reader sees it now; it
    // may differ from the old place by two pixels at most.
    EXPECT_NEAR(element(messageSelector(ids[25])).geometry().top() - frame()->scrollPosition().y(),
        topBefore, 2);
    // Earlier messages stand above the later ones in the page.
    EXPECT_LT(element(messageSelector(ids[5])).geometry().top(),
        element(messageSelector(ids[25])).geometry().top());

    // The fourth upward wheel step at the top loads the rest; the first three do not.
    frame()->setScrollPosition(QPoint(0, 0));
    // The steps are counted at the top of the page, so the test first makes sure it really starts
    // there.
    ASSERT_EQ(frame()->scrollBarValue(Qt::Vertical), 0);
    for (int i = 0; i < 3; ++i)
        wheelUp(view);
    // Checked straight after the third step with nothing waited for; the fourth step is checked
    // the same way, so its batch has to be in the page by the time the wheel event returns.
    EXPECT_TRUE(element(messageSelector(ids[0])).isNull());
    wheelUp(view);
    EXPECT_FALSE(element(messageSelector(ids[0])).isNull())
        << view->m_listPending.size() << " pending, scroll "
        << frame()->scrollBarValue(Qt::Vertical);
    // The last five messages came in, 20 + 20 + 5 = 45, so nothing earlier is left and the link
    // goes away.
    EXPECT_EQ(count(QStringLiteral("[class=\"loadmore_separator\"]")), 0);
}

// LoadMessages is not called here: the message is appended right after the view is made, before
// waitLoaded, and must turn up in the page once the load is over.
TEST_F(WebViewTest, LiveContentBeforeTheFirstPageIsHeldUntilItHasLoaded)
{
    CKXWebView *view = makeView();
    auto early = chat(QStringLiteral("early"), 1, QStringLiteral("before the page"));
    view->AppendMessage(early.get(), false);
    ASSERT_TRUE(waitLoaded());
    EXPECT_FALSE(element(messageSelector("early")).isNull())
        << element("body").toOuterXml().toStdString();
    EXPECT_TRUE(bodyText().contains(QStringLiteral("before the page")))
        << element(messageSelector("early")).toOuterXml().toStdString();
}

TEST_F(WebViewTest, SendCompletionFailureAndReadMark)
{
    CKXWebView *view = makeView();
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    QList<CMessageObj *> objects;
    auto *text = new CMessageTextObj();
    text->setText("sent from here");
    // One object list serves both inserts. InsertMessage does not take the objects over; they stay
    // the test's and are released with FreeMessageObjList after the last use.
    objects << text;
    view->InsertMessage(QStringLiteral("alice"), "2026-03-04 10:00:00", objects, "loc1", 1,
        QString(), false, JID_TYPE_USER, "p2p", -1, -1, nullptr, 0, false);
    view->InsertMessage(QStringLiteral("alice"), "2026-03-04 10:00:01", objects, "loc2", 1,
        QString(), false, JID_TYPE_USER, "p2p", -1, -1, nullptr, 0, false);
    CMessageItem::FreeMessageObjList(objects);
    ASSERT_FALSE(element(messageSelector("loc1")).isNull());
    // The class names run against intuition: a message sent by alice from here carries "receiver".
    // The selector has two halves because the class may stand on the message's own div or on
    // something inside it.
    EXPECT_FALSE(
        element("div[id=\"loc1\"] [class~=\"receiver\"], div[id=\"loc1\"][class~=\"receiver\"]")
            .isNull());

    // Success swaps the local id for the server's. The ids built from it, msgdiv_ and
    // msgreadflag_, have to change along with the outer div, since later updates such as
    // SetReadFlag come with the server id alone.
    view->CompleteMessageEnd("loc1", true, "srv1");
    EXPECT_TRUE(element(messageSelector("loc1")).isNull());
    EXPECT_FALSE(element(messageSelector("srv1")).isNull());
    EXPECT_FALSE(element("div[id=\"msgdiv_srv1\"]").isNull());
    const QWebElement flag = element("span[id=\"msgreadflag_srv1\"]");
    ASSERT_FALSE(flag.isNull());
    // Looked at before SetReadFlag too, so that the "Read" below is known to come from that call
    // and not from the completion.
    EXPECT_NE(flag.toPlainText(), QStringLiteral("Read"));
    view->SetReadFlag("srv1");
    EXPECT_EQ(element("span[id=\"msgreadflag_srv1\"]").toPlainText(), QStringLiteral("Read"));

    // A failure brings no server id, so the bubble keeps "loc2", and the resend link names the
    // local id. That lets the later success still find the same bubble.
    view->CompleteMessageEnd("loc2", false, QString());
    const QWebElement failed = element("div[id=\"loc2\"] div[class=\"senderror\"] a");
    ASSERT_FALSE(failed.isNull());
    EXPECT_EQ(failed.attribute("href"), QStringLiteral("@KXLINK:resendmsg:loc2"));
    EXPECT_EQ(failed.attribute("id"), QStringLiteral("loc2|msgFailed"));
    // Success later takes the failure block away.
    view->CompleteMessageEnd("loc2", true, "srv2");
    EXPECT_TRUE(element("div[id=\"srv2\"] div[class=\"senderror\"]").isNull());
    // A bubble not in the page changes nothing.
    view->CompleteMessageEnd("nothere", true, "srv3");
    EXPECT_TRUE(element(messageSelector("srv3")).isNull());
}

// The item's cancel flag is set by hand before ShowMessageCanceled, which gets the same item; the
// notice's wording is compared with the item's own getCanceledText, so the test holds no copy of
// the text.
TEST_F(WebViewTest, RecallBecomesTheNoticeAndLeavesTheImageList)
{
    CKXWebView *view = makeView();
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    auto picture = chat("pic1", 8, R"({"type":"image","taskId":"task1"})");
    view->AppendMessage(picture.get(), false);
    // A picture is listed as message id, bar, task id. The same joined form is the id of its
    // anchor in the page.
    EXPECT_EQ(view->m_listImages, QStringList { "pic1|task1" });
    ASSERT_FALSE(element(messageSelector("pic1")).isNull());
    picture->m_nCancelFlag = 1;
    view->ShowMessageCanceled(picture.get());
    EXPECT_TRUE(element(messageSelector("pic1")).isNull());
    EXPECT_TRUE(bodyText().contains(picture->getCanceledText())) << bodyText().toStdString();
    // The entry must go with the bubble, or the list would still name a picture that the page no
    // longer shows.
    EXPECT_TRUE(view->m_listImages.isEmpty());
}

TEST_F(WebViewTest, UploadedAttachmentsArePointedAtTheirTaskIds)
{
    CKXWebView *view = makeView();
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    // The sent picture lies in the images folder under its local name.
    ASSERT_TRUE(kxclienttest::solidImage(QSize(40, 30), qRgb(200, 0, 0))
                    .save(KxSaveFolders::fileIn(KxSaveFolders::Images, "abc123"), "PNG"));
    // The image object carries the local name as its task id, so the anchor starts as "up1|abc123"
    // and its file is found in the images folder.
    QList<CMessageObj *> objects;
    auto *image = new CMessageImageObj();
    image->setTaskId("abc123");
    objects << image;
    view->InsertMessage(QStringLiteral("alice"), "2026-03-04 10:00:00", objects, "up1", 1,
        QString(), false, JID_TYPE_USER, "p2p", -1, -1, nullptr, 0, false);
    CMessageItem::FreeMessageObjList(objects);
    ASSERT_FALSE(element("a[id=\"up1|abc123\"]").isNull());

    CIMMessageFileSentEvent event;
    event.setMsgID("up1");
    // The last part of the path, abc123, is the task id the anchor has so far; srvtask is the one
    // it gets. The update therefore has to change the anchor's id, its href and the picture's
    // source together, and the next three checks look at one each.
    event.setFiles({ { QStringLiteral("/tmp/x/abc123"), QStringLiteral("srvtask"), 0 } });
    view->UpdateMediaItem(&event);
    const QWebElement anchor = element("a[id=\"up1|srvtask\"]");
    ASSERT_FALSE(anchor.isNull());
    EXPECT_EQ(anchor.attribute("href"), QStringLiteral("@KXLINK:viewimage:up1|srvtask"));
    EXPECT_TRUE(anchor.findFirst("img").attribute("src").contains("srvtask"));

    // A failed upload puts the resend link after its picture.
    view->ShowImageSendFailed(false, "up1", "/tmp/x/srvtask_org");
    // The file name srvtask_org still leads to the anchor "up1|srvtask", so the "_org" ending does
    // not count in the match. The link's id is the anchor's id with "|imgFailed" added.
    const QWebElement resend = element("a[id=\"up1|srvtask|imgFailed\"]");
    ASSERT_FALSE(resend.isNull());
    EXPECT_EQ(
        resend.attribute("href"), QStringLiteral("@KXLINK:resendimage:up1|srvtask|imgFailed"));
    // A path that matches no picture of the message adds no link; the count stays at the one from
    // the call before.
    view->ShowImageSendFailed(false, "up1", "nopath");
    EXPECT_EQ(count("a[href^=\"@KXLINK:resendimage\"]"), 1);
}

TEST_F(WebViewTest, EveryKindIsDrawnByItsRule)
{
    // The height matters: the pixel checks at the end use page coordinates without taking off a
    // scroll position, so the page has to fit in the view and stay at the top.
    CKXWebView *view = makeView(false, QSize(560, 1400));
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    // A row's message id comes from its place in the table, k1 for the first. Selectors inside the
    // rows (k2, k8) and the checks after the loop (k1, k4, k9) name these ids, so new rows belong
    // at the end.
    struct Row
    {
        const char *name;
        int type;
        int subType;
        QString body;
        const char *selector; // expected in the message's element, or null for none
        const char *text; // expected in the page's text, or null
    };
    // Some values are chosen for an edge. A duration of 2999 milliseconds shows as 2 seconds, not
    // 3. A task id with "../" in it must not become a file name and gets the expired picture
    // instead. The link of the first row is the page's first, hence openbrowser:1.
    const Row rows[] = {
        { "text with a link", 1, 1, "see www.example.com now", "a[href=\"@KXLINK:openbrowser:1\"]",
            "see" },
        { "missing picture, being fetched", 1, 8, R"({"type":"image","taskId":"gone1"})",
            "a[id=\"k2|gone1\"] img[src*=\"ShareLoading\"]", nullptr },
        { "picture id with a path", 1, 8, R"({"type":"image","taskId":"../../etc/passwd"})",
            "img[src*=\"RecvImageExpire_eng\"]", nullptr },
        { "voice clip", 1, 9, R"({"type":"audio","taskId":"v1","duration":2999})", "img", "2\"" },
        { "red packet", 1, 3, "{}", nullptr, "[Red packet, open it on the phone]" },
        { "own-phone share", 1, 2, R"({"title":"t","action":"OPENLOCAL"})", nullptr,
            "[Shared content, view it on the phone]" },
        { "share card", 1, 2,
            R"({"title":"Quarterly","subTitle":"report","url":"https://example.com/q"})",
            "a[href^=\"@KXLINK:openbrowser:\"]", "Quarterly" },
        { "file offer", 1, 7, R"({"type":"file","fName":"budget.xlsx","fSize":1536,"taskId":"f1"})",
            "a[href=\"@KXLINK:savefile:k8\"]", "budget.xlsx" },
        { "online file", 1, 7, R"({"type":"file","fName":"live.bin","fSize":10,"online":1})",
            nullptr, nullptr },
        { "team notice", 2, 1, "{}", nullptr, nullptr },
    };
    int n = 0;
    for (const Row &row : rows) {
        ++n;
        const QString id = QStringLiteral("k%1").arg(n);
        auto item = chat(id, row.subType, row.body);
        // chat is given the subtype only, so the type is set afterwards; it must be done before
        // AppendMessage, which picks the drawing rule from the item.
        item->m_nType = row.type;
        view->AppendMessage(item.get(), false);
        if (row.selector) {
            // On a miss this prints the message's own markup first, and the check after it reports
            // the row's name, so one failing row gives two reports.
            if (element(messageSelector(id) + QLatin1Char(' ') + QLatin1String(row.selector))
                    .isNull())
                ADD_FAILURE() << element(messageSelector(id)).toOuterXml().toStdString();
            EXPECT_FALSE(
                element(messageSelector(id) + QLatin1Char(' ') + QLatin1String(row.selector))
                    .isNull())
                << row.name;
        }
        if (row.text) {
            EXPECT_TRUE(bodyText().contains(QLatin1String(row.text)))
                << row.name << ": " << bodyText().toStdString();
        }
    }
    EXPECT_TRUE(element(messageSelector("k9")).isNull()) << "an online file draws nothing";
    // The page's href holds just the number; the address itself, as it was typed and without a
    // scheme added, waits in this map until the link is clicked.
    EXPECT_EQ(view->m_mapLinkUrls.value(1), QStringLiteral("www.example.com"));
    // The voice bubble is marked and its duration rounded down.
    EXPECT_EQ(element(messageSelector("k4") + " [msgtype]").attribute("msgtype"),
        QStringLiteral("audio"));
    // The pictures arrive after the page: the head photo of the first bubble is drawn (blue) and
    // the share card stands on white.
    const QWebElement head = element(messageSelector("k1") + " img.head");
    ASSERT_FALSE(head.isNull());
    QImage grab;
    // The view is grabbed again on each try, because the picture may still be on its way. The
    // colour test takes a range, blue above 200 and red below 120, so scaling of the photo does
    // not upset it.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        grab = view->grab().toImage();
        return qBlue(kxtest::pixelAt(grab, head.geometry().center() + QPoint(0, 6))) > 200
            && qRed(kxtest::pixelAt(grab, head.geometry().center() + QPoint(0, 6))) < 120;
    }));
    // A text bubble stands out from the page.
    const QRect bubble = element("div[id=\"msgdiv_k1\"]").geometry();
    EXPECT_NE(kxtest::pixelAt(grab, QPoint(bubble.left() + 6, bubble.center().y())),
        kxtest::pixelAt(grab, QPoint(grab.width() - 5, grab.height() - 5)));
    kxtest::grabToFile(view, QStringLiteral("kinds"));
}

TEST_F(WebViewTest, TimeHeadersFollowTheSixtySecondGap)
{
    CKXWebView *view = makeView();
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    // Counted before the first message, so the rows speak about the headers added since and not
    // about what the loaded page may already hold.
    const int base = count("[class=\"datetime_separator\"]");
    struct Row
    {
        const char *stamp;
        int headers;
    };
    // The header counts add up, so the order of the rows matters. The second message comes exactly
    // 60 seconds after the first and gets no header; the third comes 61 seconds after the second
    // and gets one. The last lies more than an hour back, which shows that a jump into the past
    // also counts as a gap.
    const Row rows[] = {
        { "2026-03-04 10:00:00", 1 },
        { "2026-03-04 10:01:00", 1 },
        { "2026-03-04 10:02:01", 2 },
        { "2026-03-04 09:00:00", 3 },
    };
    int n = 0;
    for (const Row &row : rows) {
        auto item = chat(QStringLiteral("h%1").arg(n++), 1, "x", "bob", row.stamp);
        view->AppendMessage(item.get(), false);
        EXPECT_EQ(count("[class=\"datetime_separator\"]") - base, row.headers) << row.stamp;
    }
}

// The same text goes in by five routes: announcement card, chat message, link, plain text and
// system notice. Each builds its own markup, so each has to escape for itself.
TEST_F(WebViewTest, HostileTextsStayText)
{
    CKXWebView *view = makeView();
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    // Besides the tags it holds a "%1", which would be taken for a placeholder if the finished
    // text went through QString::arg again, and an "&amp;", which turns into a bare "&" when the
    // ampersand is not escaped.
    const QString hostile
        = QStringLiteral("<img id=\"evil\" src=\"x\"><script id=\"evil2\">1</script>%1 &amp;");
    // The id has a quote in it as well: written raw, it would end the id attribute of the card.
    view->InsertAnnouncementCard(hostile, "t", hostile, "ann\"1", 3);
    auto text = chat("ht", 1, hostile);
    view->AppendMessage(text.get(), false);
    view->InsertLink(hostile, QStringLiteral("https://example.com"));
    // Written raw, this id would close its attribute and add an onclick to the element; the
    // "[onclick]" check below looks for just that.
    view->InsertText(hostile, QTextCharFormat(), QStringLiteral("c\" onclick=\"x"));
    view->InsertSystemNotice(QString(), QString(), hostile, QString());
    EXPECT_TRUE(element("#evil").isNull());
    EXPECT_TRUE(element("#evil2").isNull());
    EXPECT_TRUE(element("[onclick]").isNull());
    // The absence of the elements would also hold if the texts had been dropped. Finding the tag
    // at least three times as visible text shows that it was kept and escaped.
    EXPECT_GE(bodyText().count(QStringLiteral("<img id=\"evil\"")), 3) << bodyText().toStdString();
    // The card's receipt line and its three rows.
    EXPECT_TRUE(bodyText().contains(QStringLiteral("Announcement")));
    EXPECT_TRUE(bodyText().contains(QStringLiteral("3 unread")));
}

// The last argument is the number still unread: -1 leaves the receipt line out, 0 gives the "all
// read" wording, and 3 gives "3 unread".
TEST_F(WebViewTest, AnnouncementReceiptLines)
{
    CKXWebView *view = makeView();
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    view->InsertAnnouncementCard("bob", "t", "no receipt", "a1", -1);
    view->InsertAnnouncementCard("imconsole", "t", "all read", "a2", 0);
    view->InsertAnnouncementCard("bob", "t", "three", "a3", 3);
    EXPECT_TRUE(element("a[id=\"msgconfirm_a1\"]").isNull());
    EXPECT_EQ(element("a[id=\"msgconfirm_a2\"]").toPlainText(),
        Localizer::GetInstance()->Translate("IDS_MSGCONFIRM_ALLREADED"));
    // The sender id imconsole is not shown as it stands; the card names it "System".
    EXPECT_TRUE(element(messageSelector("a2")).toPlainText().contains("From: System"));
    EXPECT_EQ(element("a[id=\"msgconfirm_a3\"]").toPlainText(), QStringLiteral("3 unread"));
    // Read confirmations change the line in place.
    view->UpdateReadConfirm("a3", 3, 3);
    EXPECT_EQ(element("a[id=\"msgconfirm_a3\"]").toPlainText(),
        Localizer::GetInstance()->Translate("IDS_MSGCONFIRM_ALLREADED"));
    view->UpdateReadConfirm("a3", 1, 3);
    EXPECT_EQ(element("a[id=\"msgconfirm_a3\"]").toPlainText(), QStringLiteral("2 unread"));
}

TEST_F(WebViewTest, MapArrivalAndMediaStates)
{
    CKXWebView *view = makeView();
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    // Set before the first append, so that the messages of this test are drawn under this setting.
    view->m_bAutoDownload = false;
    auto location = chat(
        "loc9", 6, R"({"type":"location","latitude":30.5,"longitude":114.25,"desc":"Office"})");
    view->AppendMessage(location.get(), false);
    // A location's anchor has the message id alone as its id, with no bar and task id as pictures
    // have.
    ASSERT_FALSE(element("a[id=\"loc9\"]").isNull());
    const QString before = element("a[id=\"loc9\"] img").attribute("src");

    kxtest::TempDataRoot files;
    const QString map = files.filePath("loc9");
    ASSERT_TRUE(kxclienttest::solidImage(QSize(300, 200), qRgb(10, 200, 10)).save(map, "PNG"));
    // An arrival for a message that is not in the page must leave the other maps as they are, so
    // the source is compared with the one noted before.
    view->SLOT_MapImageDownloaded("other", map, 0, "https://maps.example.com/navi/");
    EXPECT_EQ(element("a[id=\"loc9\"] img").attribute("src"), before);
    // The picture and the address are judged apart: the map is shown, while an address with a
    // javascript scheme does not get into the href.
    view->SLOT_MapImageDownloaded("loc9", map, 0, "javascript:alert(1)");
    EXPECT_EQ(element("a[id=\"loc9\"] img").attribute("src"), QUrl::fromLocalFile(map).toString());
    EXPECT_FALSE(element("a[id=\"loc9\"]").attribute("href").contains("javascript"));

    // A picture that arrives, and one whose download failed.
    auto picture = chat("pm", 8, R"({"type":"image","taskId":"t5"})");
    view->AppendMessage(picture.get(), false);
    // The arrived file is 300 by 200, which lies within the 300 pixel limit, so the limits written
    // into the style are the picture's own measures.
    view->SetImageItemState(true, "pm|t5", map);
    QWebElement anchor = element("a[id=\"pm|t5\"]");
    EXPECT_EQ(anchor.attribute("href"), QStringLiteral("@KXLINK:viewimage:pm|t5"));
    EXPECT_EQ(anchor.findFirst("img").attribute("style"),
        QStringLiteral("max-width:300px; max-height:200px;"));
    // The failed state changes the href from viewimage to reloadimage, and the anchor keeps its
    // id, so a later arrival can still find it.
    view->SetImageItemState(false, "pm|t5", map);
    EXPECT_EQ(
        element("a[id=\"pm|t5\"]").attribute("href"), QStringLiteral("@KXLINK:reloadimage:pm|t5"));
}

TEST_F(WebViewTest, MenuRulesByWhatIsUnderTheCursor)
{
    CKXWebView *view = makeView(false, QSize(560, 700));
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    QList<CMessageObj *> objects;
    auto *text = new CMessageTextObj();
    text->setText("my own words");
    objects << text;
    view->InsertMessage("alice", "2026-03-04 10:00:00", objects, "own1", 1, QString(), false,
        JID_TYPE_USER, "p2p", -1, -1, nullptr, 0, false);
    CMessageItem::FreeMessageObjList(objects);
    auto theirs = chat("th1", 1, "their words", "bob", "2026-03-04 10:00:10");
    view->AppendMessage(theirs.get(), false);
    auto voice = chat("vo1", 9, R"({"type":"audio","taskId":"v9","duration":1000})", "bob",
        "2026-03-04 10:00:20");
    view->AppendMessage(voice.get(), false);
    // Before the layout a bubble's rectangle is empty, and its centre would point at nothing
    // useful. The voice bubble is waited for because it was appended last.
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return !element("div[id=\"msgdiv_vo1\"]").geometry().isEmpty(); }));
    QApplication::processEvents();
    frame()->setScrollBarValue(Qt::Vertical, 0);

    // The flags are the expected visibility of copy message, recall, reply and delete, in that
    // order, matched to the actions in the loop.
    struct Row
    {
        const char *name;
        const char *target;
        bool copyMessage;
        bool withdraw;
        bool reply;
        bool remove;
    };
    // Recall is offered on one's own message, not on the other's. Reply is hidden in all three
    // rows since this is a one-to-one conversation; in a group it appears, as
    // HeadPhotoMenuInGroupsAndCopyAloneWithASelection shows. A voice clip has no text, so copy is
    // missing there.
    const Row rows[] = {
        { "own bubble", "div[id=\"msgdiv_own1\"] span", true, true, false, true },
        { "their bubble, one to one", "div[id=\"msgdiv_th1\"] span", true, false, false, true },
        { "voice bubble", "div[id=\"msgdiv_vo1\"]", false, false, false, true },
    };
    for (const Row &row : rows) {
        const QWebElement target = element(QLatin1String(row.target));
        ASSERT_FALSE(target.isNull()) << row.name;
        // The same view and the same actions serve all rows, so each call has to set every flag
        // anew; one left over from the bubble before would fail the next row.
        view->prepareContextMenu(target.geometry().center() - frame()->scrollPosition());
        EXPECT_EQ(view->m_pActCopyMessage->isVisible(), row.copyMessage) << row.name;
        EXPECT_EQ(view->m_pActCancel->isVisible(), row.withdraw) << row.name;
        EXPECT_EQ(view->m_pActReply->isVisible(), row.reply) << row.name;
        EXPECT_EQ(view->m_pActDelete->isVisible(), row.remove) << row.name;
        EXPECT_FALSE(view->m_pActSaveAs->isVisible()) << row.name;
    }
    // The view remembers the message under the cursor for the actions that follow; after the loop
    // that is the last row's bubble.
    EXPECT_EQ(view->contextMessageId(), QStringLiteral("vo1"));
}

TEST_F(WebViewTest, TheTextExportByteForByte)
{
    storeTexts(2);
    CKXWebView *view = makeView();
    kxtest::TempDataRoot files;
    const QString target = files.filePath("export.txt");
    ASSERT_TRUE(view->ExportToText(target, "bob", JID_TYPE_USER));
    // Asked from the model instead of being written out, so the expected text follows whatever
    // name the fixture's data gives bob.
    const QString name
        = CIMModels::GetInstance()->getDisplayNameByJID("bob", JID_TYPE_USER, false, true);
    // Each message is a line with name and time followed by a line with its text, and both end in
    // CR LF whatever the platform.
    const QString text
        = name + " 2026-03-01 08:00:00\r\nline 0\r\n" + name + " 2026-03-01 08:01:00\r\nline 1\r\n";
    // FF FE is the byte order mark of little-endian UTF-16.
    QByteArray expected("\xFF\xFE", 2);
    for (QChar c : text) {
        // Low byte first: "l" is U+006C and becomes 6C 00. A QChar is one UTF-16 unit, so a
        // character outside the basic plane would come out as its two halves in order.
        expected.append(char(c.unicode() & 0xff));
        expected.append(char(c.unicode() >> 8));
    }
    EXPECT_EQ(kxtest::readFile(target), expected);

    const QString empty = files.filePath("empty.txt");
    // A conversation without messages is no failure: the export succeeds and the file holds the
    // mark alone.
    ASSERT_TRUE(view->ExportToText(empty, "nobody", JID_TYPE_USER));
    EXPECT_EQ(kxtest::readFile(empty), QByteArray("\xFF\xFE", 2));
    // The target's directory does not exist, and the export does not create it but reports
    // failure.
    EXPECT_FALSE(view->ExportToText(files.filePath("missing/dir/x.txt"), "bob", JID_TYPE_USER));
}

TEST_F(WebViewTest, TheHtmlExportDocumentReachesTheArchiveWriter)
{
    storeTexts(1);
    CKXWebView *view = makeView();
    // Without a writer nothing is written and the export fails.
    EXPECT_FALSE(view->ExportToHtml("/tmp/never.mht", "bob", JID_TYPE_USER));

    QStringList targets;
    QStringList documents;
    // The writer is set on the class, not on one view, so it stays in place for later views too.
    // This one writes into the two lists above by reference and must be replaced before they go
    // out of scope.
    CKXWebView::setMhtWriter([&](const QString &target, const QString &html) {
        targets << target;
        documents << html;
        return 1;
    });
    EXPECT_TRUE(view->ExportToHtml("/x/a.mht", "nobody", JID_TYPE_USER));
    EXPECT_TRUE(view->ExportToHtml("/x/b.mht", "bob", JID_TYPE_USER));
    // The writer's result decides the export's: 1 counted as success above, -1 makes it fail. This
    // writer records nothing, so the lists keep two entries although three exports were run.
    CKXWebView::setMhtWriter([](const QString &, const QString &) { return -1; });
    EXPECT_FALSE(view->ExportToHtml("/x/c.mht", "bob", JID_TYPE_USER));
    // Put back before the first ASSERT that follows, since a failing ASSERT leaves the test at
    // once and would otherwise leave a writer behind for the tests after it.
    CKXWebView::setMhtWriter(nullptr);
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(targets, (QStringList { "/x/a.mht", "/x/b.mht" }));
    // With no messages the document is the fixed header and the closing tags; this also fixes the
    // frame around the row that is checked next.
    EXPECT_EQ(documents[0], CKXWebView::exportHeader() + "</table></body></html>");

    // One message: its row holds the sender's header and an export bubble (no read mark, no
    // resources of the program).
    CKXWebStyle style;
    // The expected row is built with the same style class the view uses. So the comparison covers
    // the order of the parts, the fonts and the arguments passed, and not the markup that the
    // style class itself produces.
    style.m_exportMode = true;
    QTextCharFormat grey;
    grey.setFontFamily(CSkinStyle::getFontName());
    grey.setFontPointSize(9);
    grey.setForeground(QColor(128, 128, 128));
    grey.setFontUnderline(false);
    const QString name
        = CIMModels::GetInstance()->getDisplayNameByJID("bob", JID_TYPE_USER, false, true);
    // The heading above an exported message is the sender's name, a space and the formatted time,
    // in the grey 9 point font set up before.
    const QString header = style.BuildDateSeparator(
        name + ' ' + CUtil::formatChatDatetime("2026-03-01 08:00:00"), grey);
    // These values have to equal the format the view gives a plain text, because BuildFontStyle
    // turns them into the style attribute and the documents are compared as whole strings. Weight
    // 50 is the normal weight in Qt 5.
    QTextCharFormat run;
    run.setFontFamily(QStringLiteral("微软雅黑"));
    run.setFontPointSize(10);
    run.setFontWeight(50);
    run.setFontItalic(false);
    run.setFontUnderline(false);
    run.setFontStrikeOut(false);
    const QString content
        = QStringLiteral("<span style=\"border:0px;word-break:break-all; %1\">line&nbsp;0</span>")
              .arg(style.BuildFontStyle(run));
    // "t000" is the id of the first text that storeTexts made.
    const QString bubble = style.BuildChatBubble(true, QString(), QString(), QString(), QString(),
        content, "t000", false, grey, false, -1, -1, false, -1, false, QString(), false);
    // Both sides are turned into std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(documents[1].toStdString(),
        (CKXWebView::exportHeader() + "<tr><td>" + header + bubble
            + "</td></tr></table></body></html>")
            .toStdString());
    EXPECT_FALSE(documents[1].contains("qrc:"));
    EXPECT_FALSE(documents[1].contains("msgreadflag"));
}

TEST_F(WebViewTest, HostileNamesCardsAndAddressesStayText)
{
    CKXWebView *view = makeView();
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    // The quote and the bracket close an attribute and its tag, and what follows would become an
    // element of its own. It serves as a user id here, so it reaches attributes as well as text.
    const QString evil = QStringLiteral("x\"><img id=\"evil\" src=\"y\">");
    // A group member whose id and card name are markup.
    auto *card = new CIMVCardParam();
    card->setUid(evil);
    card->setCn(QStringLiteral("<b id=\"evil2\">Mallory</b>"));
    // The card must be in the model before the message is inserted, because the name is looked up
    // by the sender's id. The test hands over the raw pointer and does not delete it.
    CIMModels::GetInstance()->getVCardModel()->insertVCardInfo(card);
    QList<CMessageObj *> objects;
    auto *text = new CMessageTextObj();
    text->setText("in the group");
    objects << text;
    view->InsertMessage(evil, "2026-03-04 10:00:00", objects, "g1", 1, QString(), false,
        JID_TYPE_GROUP, "team_g", -1, -1, nullptr, -1, false);
    CMessageItem::FreeMessageObjList(objects);
    // The two updates write the photo and the name a second time, into elements that have to be
    // found by an id full of quotes. That path needs the same care as the first drawing.
    view->UpdateHeadPhoto(evil);
    view->UpdateUserName(evil);
    // A task card and a task notice from the same hostile sender.
    auto item = chat("task1", 16, "{}", "bob");
    QList<CMessageObj *> task;
    auto *card1 = new CMessageTaskmngObj();
    // The three fields end up in different places: a title as text, a second one that starts by
    // closing an attribute, and an address with quotes in its query.
    card1->setTitle1("<i id=\"evil3\">title</i>");
    card1->setTitle2("\"><script>1</script>");
    card1->setURL("https://tasks.example.com/a?b=\"c\"");
    task << card1;
    view->InsertMessage("bob", "2026-03-04 10:01:00", task, "task1", 1, QString(), false,
        JID_TYPE_USER, "p2p", -1, -1, item.get(), -1, false);
    // The same object is switched to its notice form for the second insert. That is possible
    // because the first insert has already been written to the page, so the order of the two must
    // stay.
    card1->setMsgType(1);
    view->InsertMessage("bob", "2026-03-04 10:02:00", task, "task2", 1, QString(), false,
        JID_TYPE_USER, "p2p", -1, -1, item.get(), -1, false);
    CMessageItem::FreeMessageObjList(task);

    // The last selector is a tag name: no script element may exist anywhere in the page, whatever
    // its id.
    for (const char *id : { "#evil", "#evil2", "#evil3", "script" })
        EXPECT_TRUE(element(QLatin1String(id)).isNull()) << id;
    // Found by the start of its id, since the full id has quotes that would break the selector.
    // Reading the attribute back then shows that the parser restored the whole id, so it was
    // escaped and not cut.
    const QWebElement head = element("img.head[id^=\"x\"]");
    ASSERT_FALSE(head.isNull());
    EXPECT_EQ(head.attribute("id"), evil);
    EXPECT_TRUE(bodyText().contains(QStringLiteral("<b id=\"evil2\">Mallory</b>")))
        << bodyText().toStdString();
    EXPECT_TRUE(bodyText().contains(QStringLiteral("<i id=\"evil3\">title</i>")));
    // Proof that both forms were drawn; without them the missing elements above would say nothing
    // about the task card.
    EXPECT_FALSE(element("div.taskmng").isNull());
    EXPECT_FALSE(element("div.taskmng_notify_content").isNull());
}

TEST_F(WebViewTest, ClosingTheMentionBarShowsTheUnreadTipOnlyAboveTen)
{
    // The two values lie on either side of the limit. At 10 closing the bar also ends the
    // counting; at 11 the tip takes over, and the counting goes on behind it.
    for (int unread : { 10, 11 }) {
        CKXWebView *view = makeView(true);
        // The state is set by hand as it would stand after eleven (or ten) unread messages, so no
        // page has to be loaded and no messages stored.
        view->m_bCountingUnread = true;
        view->m_nUnreadTipCount = unread;
        view->m_strFirstUnreadId = QStringLiteral("first");
        view->m_pAtMePrompt->SetPrompt(QString(), QStringLiteral("x"), QStringLiteral("m"));
        view->m_pAtMePrompt->show();
        view->m_pAtMePrompt->OnCloseBtnClick();
        // isVisibleTo asks whether the tip would show if the view did, so the result does not hang
        // on the window being on the screen yet.
        EXPECT_EQ(view->m_pUnreadTip->isVisibleTo(view), unread > 10) << unread;
        EXPECT_EQ(view->m_bCountingUnread, unread > 10) << unread;
        if (unread > 10) {
            EXPECT_EQ(view->m_pUnreadTip->shownText(), QStringLiteral("11 new messages"));
            EXPECT_EQ(view->m_pUnreadTip->messageId(), QStringLiteral("first"));
        }
        // Each round needs a fresh view, as closing the bar changes the counting state. The local
        // pointer is dead after this line and is set again at the start of the next round.
        m_view.reset();
    }
}

TEST_F(WebViewTest, MenusWithoutMessageActionsAndOnBuiltInPictures)
{
    // The constructor is called directly because this test needs other arguments than makeView
    // gives. m_view owns the view; the pointer below only borrows it.
    m_view
        = std::make_unique<CKXWebView>(QStringLiteral("alice"), true, true, false, nullptr, false);
    m_view->resize(560, 600);
    m_view->show();
    CKXWebView *view = m_view.get();
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    auto picture = chat("pq", 8, R"({"type":"image","taskId":"loading1"})");
    view->AppendMessage(picture.get(), false);
    // The click point comes from the picture's rectangle, which stays empty until the picture has
    // been laid out.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return !element("a[id=\"pq|loading1\"] img").geometry().isEmpty(); }));
    frame()->setScrollPosition(QPoint(0, 0));
    const QWebElement img = element("a[id=\"pq|loading1\"] img");
    view->prepareContextMenu(img.geometry().center() - frame()->scrollPosition());
    // A built-in picture (the loading one) offers nothing for pictures; no message actions.
    EXPECT_FALSE(view->m_pActSaveAs->isVisible());
    EXPECT_FALSE(view->m_pActAddExpression->isVisible());
    EXPECT_FALSE(view->m_pActDelete->isVisible());
    EXPECT_FALSE(view->m_pActAddFavorite->isVisible());
    EXPECT_FALSE(view->m_pActCancel->isVisible());
    // The message under the cursor is noted even though no action on it is offered.
    EXPECT_EQ(view->contextMessageId(), QStringLiteral("pq"));
}

TEST_F(WebViewTest, OwnPhoneFileProgress)
{
    CKXWebView *view = makeView();
    view->LoadMessages(QStringLiteral("alice"), JID_TYPE_MYDEVICE);
    ASSERT_TRUE(waitLoaded());
    kxtest::TempDataRoot files;
    const QString path = files.filePath("plan.pdf");
    // The file is really there and has 100 bytes, the same size the message states.
    ASSERT_TRUE(kxtest::writeFile(path, QByteArray(100, 'p')));
    auto item = chat(
        "file1", 7, R"({"type":"file","fName":"plan.pdf","fSize":100,"taskId":"t"})", "alice");
    item->m_strFileName = path;
    item->m_nMsgState = MSG_STATE_SENDING;
    // Outside own-phone mode nothing changes.
    view->AppendMessage(item.get(), false);
    // Own-phone mode is still off, so no bar may appear. The "+ div" in the selector below stands
    // for it: the bar is a div directly after the state text.
    view->ShowFileProgress("file1");
    EXPECT_TRUE(element("div[id=\"file1\"] span[id=\"statetxt\"] + div").isNull());
    // Switched on before the second message is appended, so that file2 is both drawn and updated
    // in this mode. file1 stays as it was drawn before.
    view->m_bOwnPhoneMode = true;
    auto second = chat("file2", 7, item->m_strBody, "alice");
    second->m_strFileName = path;
    second->m_nMsgState = MSG_STATE_SENDING;
    view->AppendMessage(second.get(), false);
    ASSERT_FALSE(view->FindFileStateText("file2").isNull());
    // The bar is put in first and then filled; the update after it sets the text and the width
    // together, 40 giving "(40%)" and a width of 40%.
    view->ShowFileProgress("file2");
    view->UpdateFileState("file2", 40, true);
    EXPECT_EQ(view->FindFileStateText("file2").toPlainText(),
        Localizer::GetInstance()->Translate("IDS_MESSAGE_FILE_STATUS_SENDING") + "(40%)");
    // The state text is followed by the bar's frame, and the frame's first child is the part that
    // grows.
    const QWebElement bar = view->FindFileStateText("file2").nextSibling().firstChild();
    ASSERT_FALSE(bar.isNull());
    EXPECT_EQ(bar.styleProperty("width", QWebElement::InlineStyle), QStringLiteral("40%"));
    // The id stays the same here, so completion just changes the state: the text becomes the
    // "sent" wording and the bar is taken out again.
    view->CompleteMessageEnd("file2", true, "file2");
    EXPECT_EQ(view->FindFileStateText("file2").toPlainText(),
        Localizer::GetInstance()->Translate("IDS_FILETRANSFER_SEND_TIPS"));
    EXPECT_TRUE(view->FindFileStateText("file2").nextSibling().isNull());
}

TEST_F(WebViewTest, PictureSizesLineBreaksLinkNumbersAndPictureLinks)
{
    CKXWebView *view = makeView();
    struct Size
    {
        QSize in;
        QSize out;
    };
    // The longer side is brought down to 300 and the other follows in proportion, rounded down:
    // 600 by 400 is halved to 300 by 200, while 1000 by 3 gives 300 by 0.9 and so a height of 0.
    // Pictures that fit are not enlarged.
    const Size sizes[] = {
        { { 600, 400 }, { 300, 200 } },
        { { 400, 600 }, { 200, 300 } },
        { { 301, 301 }, { 300, 300 } },
        { { 1000, 3 }, { 300, 0 } },
        { { 300, 300 }, { 300, 300 } },
        { { 120, 80 }, { 120, 80 } },
    };
    for (const Size &row : sizes)
        EXPECT_EQ(view->GetImageMaxSize(row.in), row.out)
            << row.in.width() << "x" << row.in.height();
    // The ratio is a percentage; a picture far below the limit is shown at its full size.
    EXPECT_EQ(view->GetImageDisplayRatio(QSize(5, 5)), 100);

    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    struct Text
    {
        const char *id;
        const char *body;
        const char *plain;
        int breaks;
    };
    // CR LF must count as one break, not two, and a lone LF as one as well. The "<" has to come
    // back as a character, where unescaped markup would have swallowed it.
    const Text texts[] = {
        { "cr", "a\r\nb", "a\nb", 1 },
        { "lf", "a\nb", "a\nb", 1 },
        { "lt", "a<b", "a<b", 0 },
    };
    for (const Text &row : texts) {
        auto item = chat(QLatin1String(row.id), 1, QLatin1String(row.body));
        view->AppendMessage(item.get(), false);
        const QWebElement content = element(QStringLiteral("div[id=\"msgdiv_%1\"]").arg(row.id));
        ASSERT_FALSE(content.isNull()) << row.id;
        EXPECT_EQ(content.findAll("br").count(), row.breaks) << row.id;
        EXPECT_EQ(content.toPlainText(), QLatin1String(row.plain)) << row.id;
    }

    // Link numbers run on from one and start again with the page.
    view->SLOT_ClearAction();
    ASSERT_TRUE(waitLoaded());
    view->InsertLink("one", "https://example.com/1");
    view->InsertLink("two", "https://example.com/2");
    // Exactly the keys 1 and 2: the numbering began again, and no address from the page before was
    // left in the map.
    EXPECT_EQ(view->m_mapLinkUrls.keys(), (QList<int> { 1, 2 }));
    view->SLOT_ClearAction();
    // The counter is back at 1 as soon as the call returns, before the new page has loaded.
    EXPECT_EQ(view->m_nNextLinkIndex, 1);
    ASSERT_TRUE(waitLoaded());
}

TEST_F(WebViewTest, FileNoticesBulletinsSidesAndFavourites)
{
    CKXWebView *view = makeView();
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    // The body is made by the parameter class itself, so the test does not repeat the bulletin's
    // JSON layout.
    CBulletinAddParam bulletin;
    bulletin.getBulletininfo().setContent("Tea at four");
    struct Row
    {
        const char *name;
        const char *id;
        int type;
        int subType;
        QString body;
        const char *from;
        const char *scene;
        const char *selector; // expected below the message's own element, or null
        const char *text; // expected in the page, or null
    };
    const Row rows[] = {
        { "online file cancelled", "o1", 3, 101,
            R"({"tasks":[{"taskId":"t","fName":"/x/big.iso","fSize":2048,"bSender":true}]})", "bob",
            "p2p", nullptr, nullptr },
        { "online file finished", "o2", 3, 100,
            R"({"tasks":[{"taskId":"t","fName":"/x/done.zip","fSize":10,"bSender":false}]})", "bob",
            "p2p", " [class=\"received_file\"]", "done.zip" },
        { "bulletin", "b1", 2, 13, QString::fromStdString(bulletin.toJsonString()), "bob", "team_g",
            nullptr, "Tea at four" },
        { "sent from the own phone", "pc1", 1, 1, "from my phone", "alice", "p2p_pc",
            "[class~=\"sender\"]", "from my phone" },
        { "sent here", "me1", 1, 1, "from here", "alice", "p2p", "[class~=\"receiver\"]", nullptr },
    };
    for (const Row &row : rows) {
        // Taken anew for each row, because the notices stay in the page; what counts is the
        // difference one message makes.
        const int notices = count("div.sys_notify_content");
        auto item = chat(QLatin1String(row.id), row.subType, row.body, QLatin1String(row.from));
        item->m_nType = row.type;
        // The scene tells two of alice's messages apart: with "p2p_pc" the bubble gets the class
        // "sender", with "p2p" it gets "receiver".
        item->m_strScene = QLatin1String(row.scene);
        view->AppendMessage(item.get(), false);
        if (row.selector) {
            // The blank at the start of a row's selector has a meaning: with it the match is
            // looked for inside the message's div, without it the condition applies to that div
            // itself.
            const QString sel = QLatin1String(row.selector);
            const QString own = QStringLiteral("div[id=\"%1\"]").arg(row.id);
            EXPECT_FALSE(element(sel.startsWith(' ') ? own + sel : own + sel).isNull()) << row.name;
        }
        if (row.text) {
            EXPECT_TRUE(bodyText().contains(QLatin1String(row.text)))
                << row.name << ": " << bodyText().toStdString();
        }
        // A cancelled online file is one centred notice (its text comes from the core's texts).
        EXPECT_EQ(count("div.sys_notify_content") - notices, QLatin1String(row.id) == "o1" ? 1 : 0)
            << row.name;
    }
    EXPECT_TRUE(element("div[id=\"o1\"]").isNull()) << "a notice, not a bubble";

    // The favourites' form: no time header, no head photo.
    const int headers = count("[class=\"datetime_separator\"]");
    QList<CMessageObj *> objects;
    auto *text = new CMessageTextObj();
    text->setText("kept");
    objects << text;
    // The time lies months after the messages before it, so by the sixty second rule a header
    // would be due. The last argument, true, selects the favourites' form, which leaves it out.
    view->InsertMessage("bob", "2027-01-01 10:00:00", objects, "fav1", 1, QString(), false,
        JID_TYPE_USER, "p2p", -1, -1, nullptr, -1, true);
    CMessageItem::FreeMessageObjList(objects);
    EXPECT_EQ(count("[class=\"datetime_separator\"]"), headers);
    ASSERT_FALSE(element("div[id=\"fav1\"]").isNull());
    EXPECT_TRUE(element("div[id=\"fav1\"] img.head").isNull());
}

TEST_F(WebViewTest, LinkClicksBecomeTheViewsSignals)
{
    // No page is loaded: the links are handed straight to SLOT_linkClicked, and the signals are
    // collected as short texts that can be compared.
    CKXWebView *view = makeView();
    QStringList emitted;
    QObject::connect(
        view, &CKXWebView::JIDLinkIsClicked, [&](QString &jid) { emitted << "chat " + jid; });
    QObject::connect(view, &CKXWebView::VoiceControlTrigger,
        [&](QString &id, QString &path) { emitted << "voice " + id + " " + path; });
    QObject::connect(
        view, &CKXWebView::ViewHistory, [&](QString &id) { emitted << "history " + id; });
    QObject::connect(view, &CKXWebView::RecvFile, [&](QString &id, bool saveAs) {
        emitted << QStringLiteral("file %1 %2").arg(id).arg(saveAs);
    });
    // Set by hand as no messages are loaded. The viewhistory link carries no id, so the signal
    // reports this one.
    view->m_strOldestMsgId = QStringLiteral("oldest");
    const QString voice = KxSaveFolders::fileIn(KxSaveFolders::Voice, "v1");
    struct Row
    {
        const char *link;
        QString expected;
    };
    // Sound links need both halves, message id and task id. The one with "../" in the task id and
    // the one without a bar must emit nothing, which the empty expectation stands for. The file
    // links differ in the flag alone: 0 for saving, 1 for saving under a chosen name.
    const Row rows[] = {
        { "qrc:/@KXLINK:openchatdialog:bob", "chat bob" },
        { "qrc:/@KXLINK:playvoice:m1|v1", "voice m1|v1 " + voice },
        { "qrc:/@KXLINK:playvoice:m1|../../etc/passwd", QString() },
        { "qrc:/@KXLINK:playvoice:v1", QString() },
        { "qrc:/@KXLINK:viewhistory:", "history oldest" },
        { "qrc:/@KXLINK:savefile:f1", "file f1 0" },
        { "qrc:/@KXLINK:saveasfile:f2", "file f2 1" },
    };
    for (const Row &row : rows) {
        emitted.clear();
        view->SLOT_linkClicked(QUrl(QLatin1String(row.link)));
        // The whole list is compared, so a link that emits a second signal fails as well as one
        // that emits the wrong signal.
        EXPECT_EQ(emitted, row.expected.isEmpty() ? QStringList() : QStringList { row.expected })
            << row.link;
    }
}

TEST_F(WebViewTest, VoicePlayStateAndFinishedFiles)
{
    CKXWebView *view = makeView();
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    // The clip is put in the voice folder before its message is appended, under the task id as its
    // name.
    ASSERT_TRUE(kxtest::writeFile(KxSaveFolders::fileIn(KxSaveFolders::Voice, "clip1"), "amr"));
    auto voice = chat("vp", 9, R"({"type":"audio","taskId":"clip1","duration":4000})");
    view->AppendMessage(voice.get(), false);
    const QString selector = QStringLiteral("a[id=\"vp|clip1\"] img");
    ASSERT_TRUE(element(selector).attribute("src").contains("VoiceMsgPlayBtn"));
    // The play state is set by the joined id, message and task; the read flag further down takes
    // the message id alone.
    view->SetVoicePlaying("vp|clip1", true);
    EXPECT_TRUE(element(selector).attribute("src").contains("VoiceMsgStopBtn"));
    view->SetVoicePlaying("vp|clip1", false);
    EXPECT_TRUE(element(selector).attribute("src").contains("VoiceMsgPlayBtn"));
    // The unplayed mark goes once the clip is played.
    view->SetVoiceReadFlag("vp");
    EXPECT_TRUE(element("div[id=\"msgvoicereadflag_vp\"]").toPlainText().isEmpty());

    // A file offer whose transfer ended becomes the received card with its links.
    kxtest::TempDataRoot files;
    const QString path = files.filePath("minutes.docx");
    ASSERT_TRUE(kxtest::writeFile(path, QByteArray(10, 'm')));
    auto offer = chat("fo", 7, R"({"type":"file","fName":"minutes.docx","fSize":10,"taskId":"t"})");
    view->AppendMessage(offer.get(), false);
    ASSERT_FALSE(element("div[id=\"fo\"] a[href=\"@KXLINK:savefile:fo\"]").isNull());
    offer->m_strFileName = path;
    // The update below is given the id and nothing else, so the item with its new path is put in
    // the history first.
    ASSERT_TRUE(history()->addMessageHistory(offer.get()));
    view->UpdateFileMessage("fo");
    // The element keeps its id while its content is exchanged: the offer's link is gone, and a
    // link that opens the file stands in its place.
    EXPECT_TRUE(element("div[id=\"fo\"] a[href=\"@KXLINK:savefile:fo\"]").isNull());
    const QWebElement open = element("div[id=\"fo\"] a[href^=\"@KXLINK:openfile:\"]");
    ASSERT_FALSE(open.isNull());
    // The card's own link opens the file: the view drew it.
    EXPECT_TRUE(view->IsDrawnFile(path));
}

TEST_F(WebViewTest, HeadPhotoMenuInGroupsAndCopyAloneWithASelection)
{
    CKXWebView *view = makeView(false, QSize(560, 600));
    view->LoadMessages(QStringLiteral("1000000000000001"), JID_TYPE_GROUP);
    ASSERT_TRUE(waitLoaded());
    QList<CMessageObj *> objects;
    auto *text = new CMessageTextObj();
    text->setText("a member speaks");
    objects << text;
    view->InsertMessage("carol", "2026-03-04 10:00:00", objects, "gm1", 1, QString(), false,
        JID_TYPE_GROUP, "team_g", -1, -1, nullptr, -1, false);
    CMessageItem::FreeMessageObjList(objects);
    // The photo's rectangle gives the cursor position, so the layout has to be done first.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return !element("div[id=\"gm1\"] img.head").geometry().isEmpty(); }));
    frame()->setScrollPosition(QPoint(0, 0));
    const QWebElement head = element("div[id=\"gm1\"] img.head");
    view->prepareContextMenu(head.geometry().center() - frame()->scrollPosition());
    EXPECT_EQ(view->contextHeadJid(), QStringLiteral("carol"));
    // Closing the menu does not forget the member: the slot called next still reports carol.
    view->m_pHeadMenu->hide();
    QStringList asked;
    QObject::connect(view, &CKXWebView::actionAtMember, [&](const QString &jid) { asked << jid; });
    view->SLOT_actionAtMember();
    EXPECT_EQ(asked, QStringList { "carol" });

    // In a group, another's bubble offers reply.
    const QWebElement bubble = element("div[id=\"msgdiv_gm1\"] span");
    view->prepareContextMenu(bubble.geometry().center() - frame()->scrollPosition());
    // A new place under the cursor clears the remembered member, or a later action could address
    // the wrong person.
    EXPECT_TRUE(view->contextHeadJid().isEmpty());
    EXPECT_TRUE(view->m_pActReply->isVisible());

    // With text selected the menu offers copy alone.
    view->triggerPageAction(QWebPage::SelectAll);
    // Made sure of first, since without a selection the menu would follow the rules for a bubble
    // and the checks below would test something else.
    ASSERT_FALSE(view->selectedHtml().isEmpty());
    // The same point as before, where reply was offered; the selection alone makes the difference.
    // Copy here is the action for selected text, separate from the one that copies a whole
    // message.
    view->prepareContextMenu(bubble.geometry().center() - frame()->scrollPosition());
    EXPECT_TRUE(view->m_pActCopy->isVisible());
    for (QAction *other :
        { view->m_pActCopyMessage, view->m_pActCancel, view->m_pActDelete, view->m_pActAddFavorite,
            view->m_pActReply, view->m_pActSaveAs, view->m_pActAddExpression })
        EXPECT_FALSE(other->isVisible());
}

TEST_F(WebViewTest, AtFactorOneAndAHalf)
{
    // The factor has to be set before the view is made. The date separator's values are kept by
    // the style class between uses, so they are dropped to be worked out again at the new factor.
    KxClient::setUIFactor(1.5);
    CKXWebStyle::ForgetDateSeparatorValues();
    CKXWebView *view = makeView(true);
    // The limit grows with the factor, 300 * 1.5 = 450, and the 600 by 400 picture is fitted into
    // that.
    EXPECT_EQ(view->GetImageMaxSize(QSize(600, 400)), QSize(450, 300));
    EXPECT_TRUE(view->getVoiceImagePath(false, true, true).endsWith("VoiceMsgPlayBtn4.png"));
    EXPECT_TRUE(view->getVoiceImagePath(false, false, false).endsWith("VoiceMsgStopBtn3.png"));
    EXPECT_TRUE(view->getVoiceImagePath(true, true, false).endsWith("VoicePath3.png"));
    view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    ASSERT_TRUE(waitLoaded());
    view->m_pAtMePrompt->SetPrompt(QString(), QStringLiteral("look"), QStringLiteral("m"));
    view->m_pAtMePrompt->show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return view->m_pAtMePrompt->isVisible(); }));
    QApplication::processEvents();
    EXPECT_EQ(view->m_pAtMePrompt->height(), 34);
    // The bar lies over the top of the view, clear of the scroll bar on the right.
    EXPECT_EQ(view->m_pAtMePrompt->geometry().top(), 0);
    // QRect::right() is the last column inside the rectangle, one less than left plus width, which
    // explains the extra 1. The bar ends 24 pixels before the view's right edge.
    EXPECT_EQ(view->m_pAtMePrompt->geometry().right(), view->width() - 24 - 1);
}
