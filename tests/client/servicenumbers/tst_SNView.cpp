// The service-number view's page: time lines, batches of stored messages before and after the
// first load, push-history pages, the load-more and unread-dot removals, the context menu.
#include "SNViewFixture.h"

#include "controls/CKxMenu.h"
#include "servicenumbers/CSNResults.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>

using sntest::article;
using sntest::SNViewTest;

namespace {

// Times are cut to whole seconds here, so two messages stamped within the same second carry equal
// times.
QString stamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The text goes into the JSON as it is, without escaping: a quote or backslash in it would break
// the reply, so callers pass plain words.
QString textReply(const QString &text)
{
    return QStringLiteral("{\"code\":1,\"data\":{\"replyType\":\"text\",\"content\":\"%1\"}}")
        .arg(text);
}

CSNPushListItem textPush(const QString &text, const QString &time)
{
    CSNPushListItem p;
    p.setPushType("text");
    p.setContent(text.toStdString());
    p.setPushTime(time.toStdString());
    return p;
}

} // namespace

// The counts add up on one page, so each step relies on the ones before it and can't be moved
// alone.
TEST_F(SNViewTest, LiveTimeLines)
{
    CKXNumberServiceWebView *view = makeView();
    ASSERT_TRUE(waitLoaded());
    const QString lines = QStringLiteral("div.datetime_separator");
    // A received message within a minute of one day ago gets none; one arriving now gets one.
    std::unique_ptr<CMessageItem> old(sntest::snMessage(QStringLiteral("a"), 1, textReply("old"),
        stamp(QDateTime::currentDateTime().addDays(-1).addSecs(30))));
    // The stamp is 23 hours, 59 minutes and 30 seconds old, 30 seconds off a full day, which
    // leaves room for a slow run.
    view->AppendReceivedMessage(old.get());
    EXPECT_EQ(count(lines), 0);
    std::unique_ptr<CMessageItem> now(sntest::snMessage(
        QStringLiteral("b"), 1, textReply("now"), stamp(QDateTime::currentDateTime())));
    view->AppendReceivedMessage(now.get());
    EXPECT_EQ(count(lines), 1);
    // A received message that renders nothing still gets its line.
    std::unique_ptr<CMessageItem> bad(sntest::snMessage(
        QStringLiteral("c"), 1, QStringLiteral("{"), stamp(QDateTime::currentDateTime())));
    view->AppendReceivedMessage(bad.get());
    // This stamp is practically that of the message before, yet the count goes from 1 to 2: a
    // received message's line doesn't depend on its distance from the previous one.
    EXPECT_EQ(count(lines), 2);

    // The first live reply always gets a line, the next within a minute none.
    view->AppendTextReply(QString(), QStringLiteral("one"), DIV_TYPE_RIGHT);
    EXPECT_EQ(count(lines), 3);
    view->AppendTextReply(QString(), QStringLiteral("two"), DIV_TYPE_LEFT);
    EXPECT_EQ(count(lines), 3);
    // The unchanged count alone would also fit a reply that was never drawn, so its text is looked
    // up too.
    EXPECT_TRUE(element(QStringLiteral("body")).toPlainText().contains(QStringLiteral("two")));
}

TEST_F(SNViewTest, BatchesOfStoredMessages)
{
    CKXNumberServiceWebView *view = makeView();
    const QDateTime start = QDateTime::currentDateTime().addDays(-3);
    // The batch is filled and closed before the page has loaded, so the view has to keep it until
    // then.
    view->BeginBatch();
    // Seconds from the start are 0 for h1, 600 for h2, 30 for h3 and 7200 for h4. The null entry
    // and the unreadable h2 must be passed over without ending the batch, which leaves three
    // contents.
    view->AppendHistoryItems({ sntest::snMessage("h1", 1, textReply("first"), stamp(start)),
        nullptr, sntest::snMessage("h2", 1, QStringLiteral("{"), stamp(start.addSecs(600))),
        sntest::snMessage("h3", 0, QStringLiteral("second"), stamp(start.addSecs(30))),
        sntest::snMessage("h4", 1, textReply("third"), stamp(start.addSecs(7200))) });
    view->EndBatch();
    ASSERT_TRUE(waitLoaded());
    ASSERT_TRUE(kxtest::waitUntil([this] { return count(QStringLiteral("div.content")) == 3; }));
    // The item that renders nothing moves no time line: lines before first and third only.
    EXPECT_EQ(count(QStringLiteral("div.datetime_separator")), 2);
    const QString text = element(QStringLiteral("body")).toPlainText();
    EXPECT_LT(text.indexOf(QStringLiteral("first")), text.indexOf(QStringLiteral("second")));
    EXPECT_LT(text.indexOf(QStringLiteral("second")), text.indexOf(QStringLiteral("third")));

    // A later batch of earlier messages goes above.
    view->BeginBatch();
    view->AppendHistoryItems(
        { sntest::snMessage("e1", 1, textReply("earlier"), stamp(start.addDays(-1))) });
    view->EndBatch();
    // The page is loaded by now, so the batch must be in place as soon as EndBatch returns;
    // nothing is waited for.
    EXPECT_EQ(count(QStringLiteral("div.content")), 4);
    const QString after = element(QStringLiteral("body")).toPlainText();
    EXPECT_LT(after.indexOf(QStringLiteral("earlier")), after.indexOf(QStringLiteral("first")));
}

TEST_F(SNViewTest, PushHistoryPages)
{
    struct Row
    {
        const char *name;
        int items;
        // Only a number above 1 stands for a further page in these rows: 2 brings the load-more
        // line, 0 and 1 don't.
        int nextPage;
        bool loadMore;
        bool noHistory;
    };
    const Row rows[] = {
        { "a page with a next page", 2, 2, true, false },
        { "the last page (next 0)", 2, 0, false, false },
        { "next page 1", 1, 1, false, false },
        { "no items, no next page", 0, 0, false, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CKXNumberServiceWebView *view = makeView(QSize(600, 500));
        ASSERT_TRUE(waitLoaded());
        // Links of what the view shows already stay valid.
        QList<CSNPushMsgListItem> one { article("T", "https://p/a", 2, 5) };
        // The returned HTML is dropped. The call is made for its side effect, the article's
        // entries in JumpUrls, which the page appended next must not clear.
        view->GetNumberServiceContentHtml(QString(), one, nullptr, DIV_TYPE_CENTER);
        CSNHisPushMsgResult page;
        page.setNextPage(row.nextPage);
        // Pushes run from oldest to newest: with two items, the first is two hours old and the
        // second one hour.
        for (int i = 0; i < row.items; ++i)
            page.getItemInfo().append(textPush(QStringLiteral("push %1").arg(i),
                stamp(QDateTime::currentDateTime().addSecs(-3600 * (row.items - i)))));
        view->AppendHistoryPage(&page);
        // The row without items expects 2 as well, so both entries come from before the page and
        // text pushes add none.
        EXPECT_EQ(view->JumpUrls().size(), 2);
        EXPECT_EQ(count(QStringLiteral("div.content")), row.items);
        EXPECT_EQ(count(QStringLiteral("div.loadmore_separator")), row.loadMore ? 1 : 0);
        const QWebElement empty = element(QStringLiteral("div > img[width=\"380\"]"));
        EXPECT_EQ(!empty.isNull(), row.noHistory);
        if (row.noHistory) {
            const QString style = empty.parent().attribute(QStringLiteral("style"));
            // The placeholder's box takes the size given to makeView, 600 by 500, so the two must
            // change together.
            EXPECT_TRUE(style.contains(QStringLiteral("width:600px;height:500px;")))
                << style.toStdString();
        }
        // This also runs for rows that have no load-more line, where it must do nothing.
        view->RemoveLoadMore();
        EXPECT_EQ(count(QStringLiteral("div.loadmore_separator")), 0);
    }
    CKXNumberServiceWebView *view = makeView();
    // No expectation follows: the test passes if a null page is simply survived.
    view->AppendHistoryPage(nullptr);
}

TEST_F(SNViewTest, AnOlderHistoryPageKeepsTheLinksOfTheFirst)
{
    CKXNumberServiceWebView *view = makeView();
    ASSERT_TRUE(waitLoaded());
    const auto pageOf = [](const char *title, int msgId, int nextPage) {
        CSNHisPushMsgResult page;
        page.setNextPage(nextPage);
        CSNPushListItem push;
        push.setPushType("imgtext");
        push.setPushId(msgId);
        push.getMsgList().append(article(title, "", 0, msgId));
        page.getItemInfo().append(push);
        return page;
    };
    const CSNHisPushMsgResult first = pageOf("newer", 11, 2);
    view->AppendHistoryPage(&first);
    const QString firstLink = element(QStringLiteral("a")).attribute(QStringLiteral("href"));
    // The last field joins the article's place in PushMessages, counted from 1, with its message
    // id: 1:11 here, 2:22 for the older page.
    EXPECT_EQ(firstLink, QStringLiteral("@KXLINK:opensncontent,1,11,1:11"));
    view->RemoveLoadMore();
    const CSNHisPushMsgResult second = pageOf("older", 22, 0);
    view->AppendHistoryPage(&second);
    // The older page stands above; the first page's link still names its own article.
    EXPECT_EQ(element(QStringLiteral("a")).attribute(QStringLiteral("href")),
        QStringLiteral("@KXLINK:opensncontent,1,22,2:22"));
    // The list keeps the order of loading, not the order on the page. Putting the older article in
    // front would shift the places, and the link ending in 1:11 would then lead to the wrong
    // article.
    ASSERT_EQ(view->PushMessages().size(), 2);
    EXPECT_EQ(view->PushMessages().at(0).getTitle(), "newer");
    EXPECT_EQ(view->PushMessages().at(1).getTitle(), "older");
}

TEST_F(SNViewTest, MarkTodoReadRemovesOnlyThatDot)
{
    CKXNumberServiceWebView *view = makeView();
    ASSERT_TRUE(waitLoaded());
    CSNPushListItem todo;
    todo.setSourceType("todo");
    // Both cards show the same article, so the message id alone tells them apart.
    for (const char *id : { "m1", "m2" }) {
        QList<CSNPushMsgListItem> card { article("Do", "https://p/t", 0, 1, 1, 1) };
        std::unique_ptr<CMessageItem> item(
            sntest::snMessage(QLatin1String(id), 2, QString(), QString(), 0));
        // GetNumberServiceContentHtml just returns the markup, so the test puts it into the page
        // itself.
        element(QStringLiteral("body"))
            .appendInside(view->GetNumberServiceContentHtml(
                QString(), card, &todo, DIV_TYPE_CENTER, item.get()));
    }
    EXPECT_EQ(count(QStringLiteral("div.snsmessage_cicle")), 2);
    view->MarkTodoRead(QStringLiteral("m2"));
    EXPECT_EQ(count(QStringLiteral("div.snsmessage_cicle")), 1);
    EXPECT_FALSE(element(QStringLiteral("div[id=\"message_m1\"] div.snsmessage_cicle")).isNull());
    // The quote and bracket would end an attribute selector early; an id that no card has must
    // leave the remaining dot alone.
    view->MarkTodoRead(QStringLiteral("unknown\"]"));
    EXPECT_EQ(count(QStringLiteral("div.snsmessage_cicle")), 1);
}

TEST_F(SNViewTest, ContextMenuRules)
{
    CKXNumberServiceWebView *view = makeView();
    ASSERT_TRUE(waitLoaded());
    view->AppendTextReply(QString(), QStringLiteral("menu text"), DIV_TYPE_LEFT);
    // Both entries exist before the menu is first opened, and the same two actions are checked
    // throughout: opening changes their visibility, not the list.
    QList<QAction *> actions = view->ContextMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    QAction *copy = actions.at(0);
    QAction *copyMessage = actions.at(1);
    // sendEvent returns after the event is handled, so the menu can be checked at once. Hiding it
    // leaves the visibility of its actions as the opening set it.
    const auto openAt = [view](const QPoint &pos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->mapToGlobal(pos));
        QApplication::sendEvent(view, &event);
        EXPECT_TRUE(view->ContextMenu()->isVisible());
        view->ContextMenu()->hide();
    };
    const QWebElement content = element(QStringLiteral("div.content"));
    ASSERT_FALSE(content.isNull());
    ASSERT_TRUE(content.attribute(QStringLiteral("id")).startsWith(QLatin1String("msgdiv_")));
    // Over a message content without a selection: only the copy-message entry.
    // Laid out once painted.
    ASSERT_TRUE(kxtest::waitUntil([&content] { return !content.geometry().isEmpty(); }));
    openAt(content.geometry().center());
    EXPECT_FALSE(copy->isVisible());
    EXPECT_TRUE(copyMessage->isVisible());
    // Elsewhere: the menu opens empty.
    openAt(QPoint(view->width() - 20, view->height() - 5));
    EXPECT_FALSE(copy->isVisible());
    EXPECT_FALSE(copyMessage->isVisible());
    // With a selection: only copy.
    view->triggerPageAction(QWebPage::SelectAll);
    // This is the same point as in the first case, so the selection alone makes the difference.
    openAt(content.geometry().center());
    EXPECT_TRUE(copy->isVisible());
    EXPECT_FALSE(copyMessage->isVisible());
}

// The longer side is limited to 300 and the ratio kept: 600 by 300 is halved, 300 by 900 becomes a
// third. The smaller 200 by 100 isn't enlarged.
TEST_F(SNViewTest, ImageMaxSize)
{
    CKXNumberServiceWebView *view = makeView();
    EXPECT_EQ(view->GetImageMaxSize(QSize(600, 300)), QSize(300, 150));
    EXPECT_EQ(view->GetImageMaxSize(QSize(300, 900)), QSize(100, 300));
    EXPECT_EQ(view->GetImageMaxSize(QSize(400, 400)), QSize(300, 300));
    EXPECT_EQ(view->GetImageMaxSize(QSize(200, 100)), QSize(200, 100));
}

TEST_F(SNViewTest, ContentRightAfterAResetStays)
{
    CKXNumberServiceWebView *view = makeView();
    ASSERT_TRUE(waitLoaded());
    view->ResetPage();
    // The reply is added without waiting after the reset, since a load still pending from it could
    // replace the body.
    view->AppendTextReply(QString(), QStringLiteral("after reset"), DIV_TYPE_LEFT);
    // The page's text may hold no-break spaces, which would not match the plain space searched
    // for. Each call reads the body afresh.
    const auto text = [this] {
        return element(QStringLiteral("body")).toPlainText().replace(QChar(0xA0), QLatin1Char(' '));
    };
    EXPECT_TRUE(text().contains(QStringLiteral("after reset")));
    // Nothing loads over it later.
    ASSERT_TRUE(kxtest::waitForPostedEvents());
    EXPECT_TRUE(text().contains(QStringLiteral("after reset")));
}
