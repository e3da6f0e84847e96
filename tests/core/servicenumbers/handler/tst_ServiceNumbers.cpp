// The service-number handler, model and portal service end to end: a core signed in to the
// in-process local server follows and talks with its service numbers.
#include "UserFixture.h"

#include "LocalServiceNumbers.h"
#include "directory/org/CIMSearchResult.h"
#include "directory/org/CIMSearchResultHandler.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/CKxSecretMask.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CZevService.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "servicenumbers/handler/SNEvents.h"
#include "session/command/CIMDisconnectEvent.h"
#include "session/command/CIMHttpCommand.h"
#include "session/messages/CMessageParam.h"
#include "session/messages/CMessageShare.h"
#include "store/CMessageHistoryItems.h"
#include "store/CMessageHistoryManager.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <QFile>

using namespace usertest;

namespace {

// The tests count on these entries. 7 has a menu, keyword, welcome text and history; 8 has just an
// icon, of another type and text so that the two files can be told apart; 9 has a title beyond
// ASCII and no icon; 10 serves the refused subscription and the repeated detail request. alice
// starts with 7 and 8, carol with none.
const char kSNFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token"}
  ],
  "serviceNumbers": {
    "numbers": [
      {"sid": 7, "title": "News Desk", "summary": "daily", "icon": "png", "iconText": "seven",
       "menu": {"releaseType": 1, "button_list": [{"type": 1, "name": "Home",
                "act_list": [{"type": 1, "value": "https://news.test/"}]}]},
       "keywords": {"hello": {"content": "Hi from the desk", "replyType": "text", "msgList": []}},
       "welcome": "Welcome to the desk",
       "history": [[{"pushId": 1, "pushType": "text", "content": "first"}]]},
      {"sid": 8, "title": "Weather", "icon": "jpg", "iconText": "eight"},
      {"sid": 9, "title": "Canteen 食堂"},
      {"sid": 10, "title": "Closed club"}
    ],
    "articles": {"a1": [{"msgId": 1, "title": "Article one", "jumpUrl": "https://a.test/1"}]},
    "subscriptions": {"alice": [7, 8]}
  }
})";

// Tests sign in, call the handler and wait for the event that the recorder has kept, then compare
// the client's model and roster with what the local server holds. The helpers below give short
// access to those sides.
class ServiceNumberTest : public UserTest
{
protected:
    const char *fixtureJson() const override { return kSNFixture; }

    void SetUp() override
    {
        UserTest::SetUp();
        // A failed ASSERT in the base SetUp() leaves just that function, so without this check the
        // lines below could use servers that did not start.
        if (HasFatalFailure())
            return;
        // Must be set before a test signs in, because the sign-in itself fetches the subscription
        // list. The path is the one urlsOf() looks for.
        settings->setSNServerUrl(servers->httpServer()->httpsUrl(QStringLiteral("/mpm-api")));
        // Recording starts before sign-in, so the counts that tests give to waitFor() include the
        // first event of each type.
        events->record<CIMSNInfoGotEvent>(IMEVENT_SN_INFO_GOT);
        events->record<CIMSNSubEvent>(IMEVENT_SN_SUB);
        events->record<CIMSNUnSubEvent>(IMEVENT_SN_UN_SUB);
        events->record<CIMSNCustomerMenuGotEvent>(IMEVENT_SN_CUSTOMER_MENU_GOT);
        events->record<CIMSNSearchByKeywordEvent>(IMEVENT_SN_SEARCH_BY_KEYWORD);
        events->record<CIMSNHisGotEvent>(IMEVENT_SN_HIS_GOT);
        events->record<CIMSNAutoReplyGotEvent>(IMEVENT_SN_AUTO_REPLY_GOT);
        events->record<CIMSNKeywordReplyGotEvent>(IMEVENT_SN_KEYWORD_REPLY_GOT);
        events->record<CIMSNImageTextGotEvent>(IMEVENT_SN_IMAGE_TEXT_GOT);
        events->record<CIMSNIconGotEvent>(IMEVENT_SN_ICON_GOT);
        events->record<CIMAlertCmdErrorEvent>(IMEVENT_ALERT_CMD_ERROR);
        events->record<CIMSearchResultEvent>(IMEVENT_SEARCH_RESULT);
    }

    CLocalServiceNumbers *sn() const { return servers->serviceNumbers(); }
    CIMServiceNumberHandler *handler() const { return handlers()->GetSNHandler(); }
    CIMSNModel *model() const { return hub()->getSNModel(); }
    // Gives the query strings of the requests for one operation, in the order of sn()->urls():
    // "/mpm-api/api/wq/cancel_sub?sid=9" becomes "sid=9". The '?' in the prefix keeps an operation
    // from matching a longer name that starts the same way; a request without a query is not
    // counted.
    QStringList urlsOf(const QString &operation) const
    {
        QStringList out;
        for (const QString &url : sn()->urls())
            if (url.startsWith(QStringLiteral("/mpm-api/api/wq/") + operation + '?'))
                out << url.mid(url.indexOf('?') + 1);
        return out;
    }
    // Waits for both ends: the client's session must be over and the server must have seen the
    // connection close. Otherwise the next login could begin while the old connection is still
    // open. With no connection at all the wait cannot succeed, so call it after a login.
    void signOut()
    {
        handlers()->GetConnectHandler()->LogOut();
        ASSERT_TRUE(kxtest::waitUntil([&] {
            return dispatcher->getSessionStatus() == IM_SESSION_NONE && servers->imServer()->lastConnection()
                && !servers->imServer()->lastConnection()->isOpen();
        }));
    }
    // Counts the list events before the login and waits for one more, so an event from an earlier
    // sign-in does not satisfy the wait. A failed ASSERT in here ends the helper, not the test
    // that called it.
    void signInWithList(const char *user, const char *password)
    {
        const int lists = events->all<CIMRosterRosterListFetechedEvent>().size();
        login(user, password);
        ASSERT_TRUE(events->waitFor<CIMRosterRosterListFetechedEvent>(lists + 1));
    }
};

// The ids of the new-message events (700 cannot be copied: it owns its item).
struct NewMessages : CIMEventHandler
{
    NewMessages() { subscribeEvent(IMEVENT_NEW_MESSAGE_GOT); }
    void HandleEvent(CIMEvent *event) override
    {
        // Copies out the id alone, so nothing here depends on the event after the handler returns.
        if (auto *got = dynamic_cast<CIMNewMessageGotEvent *>(event))
            ids << QString::fromStdString(got->getMessageID());
    }
    QStringList ids;
};

// The order in which events of some types arrive.
struct EventOrder : CIMEventHandler
{
    // One handler subscribes to several types, so its single list shows the order between them,
    // which separate lists per type could not show.
    explicit EventOrder(std::initializer_list<int> types)
    {
        for (int type : types)
            subscribeEvent(type);
    }
    void HandleEvent(CIMEvent *event) override { types << event->GetEventType(); }
    QList<int> types;
};

// A result handler that keeps the reply body of its commands.
struct BodyRecorder : ICmdResultHandler
{
    void OnCmdComplete(CIMBaseCommand *command) override
    {
        // Works just for commands that are a CIMHttpCommand, since the cast result is used
        // directly. The body is stored before done is set, because done ends the caller's wait.
        body = dynamic_cast<CIMHttpCommand *>(command)->getResponse();
        done = true;
    }
    // An error also sets done, so a failed request ends the wait at once and not by timeout.
    void OnCmdError(int, const QString &, CIMBaseCommand *) override { done = true; }
    QByteArray body;
    bool done = false;
};

} // namespace

// Follows detail requests made too early: they wait in pendingDetailSids(), the list answer
// releases them, and those the list has already answered are dropped. A return value of 0 means
// that no command was sent.
TEST_F(ServiceNumberTest, SubscriptionsArriveWithTheirGroupIconsAndQueuedDetails)
{
    // Asked before the list is loaded: queued once, sent after the list, only when unknown.
    EXPECT_EQ(handler()->getSNDetailInfoBySID(9), 0);
    EXPECT_EQ(handler()->getSNDetailInfoBySID(9), 0);
    EXPECT_EQ(handler()->getSNDetailInfoBySID(7), 0);
    // The repeated 9 is held once. 7 is queued too, as nothing is known about it yet, but it is a
    // subscription and the list will make its request needless.
    EXPECT_EQ(handler()->pendingDetailSids(), (QList<int32_t> { 9, 7 }));
    EventOrder order { IMEVENT_ROSTER_GROUP_ADDED, IMEVENT_ROSTER_ROSTER_LIST_FETECHED };
    signInWithList("alice", "alice-pass");
    // The group has to exist before the list is announced, so that a listener to 301 can already
    // find it.
    EXPECT_EQ(order.types, (QList<int> { 306, 301 }));
    EXPECT_TRUE(model()->isSNListGot());
    ASSERT_EQ(model()->getMySubItems().size(), 2);
    EXPECT_EQ(events->all<CIMRosterGroupAddedEvent>().size(), 1);
    EXPECT_EQ(events->last<CIMRosterGroupAddedEvent>().getGroupId(), -2);
    EXPECT_EQ(events->last<CIMRosterRosterListFetechedEvent>().getErrorCode(), 2);
    CIMRosterGroup *group = hub()->GetRosterModel()->findGroup(-2);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->getAllItems()->size(), 2u);
    // Roster ids are "service_no_" plus the sid, so sid 7 is found as service_no_7.
    EXPECT_EQ(group->findItem(QStringLiteral("service_no_7"))->getName(), "News Desk");

    // The two icons may arrive in either order, so the loop picks the expected content by sid and
    // not by position.
    ASSERT_TRUE(events->waitFor<CIMSNIconGotEvent>(2));
    for (const CIMSNIconGotEvent &icon : events->all<CIMSNIconGotEvent>()) {
        EXPECT_EQ(icon.getIconPath(), model()->getIconPath(icon.getSid()));
        EXPECT_EQ(kxtest::readFile(icon.getIconPath()), icon.getSid() == 7 ? "seven" : "eight");
    }
    EXPECT_TRUE(model()->getIconPath(8).endsWith(QLatin1String("VCard/service_no_8.jpg")));

    // Of the queued 9 and 7 just 9 is fetched, because the list brought 7. Hence one detail
    // request in the server's record.
    ASSERT_TRUE(events->waitFor<CIMSNInfoGotEvent>());
    EXPECT_EQ(events->last<CIMSNInfoGotEvent>().getSNInfo().getSid(), 9);
    EXPECT_EQ(urlsOf("get_sno_detail_by_sid").size(), 1);
    const QStringList all = sn()->urls();
    // indexOf() with a regular expression wants the whole string to match, so ".*" has to take up
    // the query. The list request must come first, because its answer decides which details are
    // still needed.
    EXPECT_LT(all.indexOf(QRegularExpression("^/mpm-api/api/wq/get_user_subed_list.*")),
        all.indexOf(QRegularExpression("^/mpm-api/api/wq/get_sno_detail_by_sid.*")));
    // Pending sids wait for the list, requested sids wait for an answer; both must be empty once
    // the details are in.
    EXPECT_TRUE(handler()->pendingDetailSids().isEmpty());
    EXPECT_TRUE(handler()->requestedDetailSids().isEmpty());
    // alice does not follow 9, so this name can come from the fetched details but not from her
    // list.
    EXPECT_EQ(hub()->getDisplayNameByJID("service_no_9", JID_TYPE_SERVICE_NO), "Canteen 食堂");

    // A second list leaves the group and its contacts alone.
    const int lists = events->all<CIMRosterRosterListFetechedEvent>().size();
    handler()->fetchMySNList();
    ASSERT_TRUE(kxtest::waitUntil([&] { return handler()->isMySNListLoaded(); }));
    EXPECT_EQ(events->all<CIMRosterGroupAddedEvent>().size(), 1);
    EXPECT_EQ(events->all<CIMRosterRosterListFetechedEvent>().size(), lists);
}

// Each row makes one call and compares the whole query as text, so parameter order, escaping and
// spelling all count. Rows run in order on one server: sub_sno for 9 stands before cancel_sub for
// 9, so there is a subscription to cancel.
TEST_F(ServiceNumberTest, UrlsAreExactByTable)
{
    signInWithList("alice", "alice-pass");
    // Holds the characters that would break a query: space becomes %20, "&" %26, "=" %3D and "+"
    // %2B, while the Chinese character becomes its three UTF-8 bytes E4 B8 AD.
    const QString keywords = QStringLiteral("a b&c=d+e中");
    const QString encoded = QStringLiteral("a%20b%26c%3Dd%2Be%E4%B8%AD");
    const QString key = QStringLiteral("appKey=velka-test&accessToken=alice-token");
    // Spellings such as "articelId" and "cn_ZH" are what goes over the wire, so they must stay as
    // they are. Page numbers differ too: fetchSNList(0) sends pageNum=1, while the history and the
    // unsubscribed list send 0 as given. The welcome, keyword and image-text queries carry no
    // appKey.
    const struct
    {
        const char *operation;
        std::function<void()> call;
        QString query;
    } cases[] = {
        { "get_all_sno_list", [&] { handler()->fetchSNList(0); },
            "appKey=velka-test&pageNum=1&accessToken=alice-token&locale=cn_ZH" },
        { "get_user_subed_list", [&] { handler()->fetchMySNList(); }, key + "&locale=cn_ZH" },
        { "sub_sno", [&] { CSNListItemInfo i; i.setSid(9); handler()->subscribeSN(i); },
            key + "&sid=9" },
        { "get_menus_for_sno", [&] { handler()->getCustomerMenu(7); }, key + "&sid=7" },
        { "get_unread_pushed_need_confirm", [&] { handler()->getUnreadedMessages(7); },
            key + "&sid=7" },
        { "confirm_has_received", [&] { handler()->sendMessageConfirm(7); }, key + "&sid=7" },
        { "view_article_detail", [&] { handler()->viewArticleDetail(7, 3, "x y"); },
            key + "&sid=7&pid=3&articelId=x%20y" },
        { "cancel_sub", [&] { handler()->cancalSubSN(9); }, key + "&sid=9" },
        { "search_sno_by_keywords", [&] { handler()->searchSNByKeyword(keywords); },
            key + "&keywords=" + encoded + "&locale=cn_ZH" },
        { "get_sno_pushed_history_by_page", [&] { handler()->getSNHistoryPushInfo(7, 0, ""); },
            key + "&sid=7&category=&pageNum=0" },
        { "get_welcome_or_sys_reply", [&] { handler()->getSNSysReply(7, 1); },
            "accessToken=alice-token&sid=7&replyType=1" },
        { "get_keywords_reply", [&] { handler()->getSNKeyWordReply(7, keywords); },
            "accessToken=alice-token&sid=7&keywords=" + encoded },
        { "get_imgtext", [&] { handler()->getImageTextMessage("a1"); },
            "accessToken=alice-token&id=a1" },
        { "get_un_sub_sno_list", [&] { handler()->getUnSubSNList(0); },
            key + "&pageNum=0&locale=cn_ZH" },
    };
    for (const auto &c : cases) {
        // The count can already be above zero: signing in has asked for get_user_subed_list once,
        // so that row must wait for the second request and compare the last one.
        const int before = urlsOf(c.operation).size();
        c.call();
        ASSERT_TRUE(kxtest::waitUntil([&] { return urlsOf(c.operation).size() > before; }))
            << c.operation;
        EXPECT_EQ(urlsOf(c.operation).last(), c.query) << c.operation;
    }

    // Language 1 alone gives en_US here; 0, the unlisted 2 and the negative -1 all give cn_ZH.
    const struct
    {
        int language;
        const char *locale;
    } languages[] = { { 0, "cn_ZH" }, { 1, "en_US" }, { 2, "cn_ZH" }, { -1, "cn_ZH" } };
    for (const auto &l : languages) {
        // Changed without a new sign-in, so the locale has to be read when the request is built.
        // It is the last parameter, which is why endsWith() is enough.
        settings->setLanguage(l.language);
        const int before = urlsOf("search_sno_by_keywords").size();
        handler()->searchSNByKeyword(QStringLiteral("w"));
        ASSERT_TRUE(kxtest::waitUntil(
            [&] { return urlsOf("search_sno_by_keywords").size() > before; }));
        EXPECT_TRUE(urlsOf("search_sno_by_keywords").last().endsWith(
            QStringLiteral("&locale=") + l.locale))
            << l.language;
    }
}

// Checks a subscription in three places: the client's model, the roster group and the server's
// table. Refusals are mixed in to show which of them must stay unchanged.
TEST_F(ServiceNumberTest, SearchSubscribeAndUnsubscribe)
{
    signInWithList("alice", "alice-pass");
    handler()->searchSNByKeyword(QStringLiteral("canteen"));
    ASSERT_TRUE(events->waitFor<CIMSNSearchByKeywordEvent>());
    QList<CSNListItemInfo> found = events->last<CIMSNSearchByKeywordEvent>().getResultItems();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].getSid(), 9);

    handler()->subscribeSN(found[0]);
    ASSERT_TRUE(events->waitFor<CIMSNSubEvent>());
    EXPECT_EQ(events->last<CIMSNSubEvent>().getSid(), 9);
    EXPECT_EQ(events->last<CIMSNSubEvent>().getErrorCode(), 0);
    CSNListItemInfo item;
    EXPECT_TRUE(model()->findMySubItem(9, item));
    // The roster has its own event, so it is waited for apart from the subscription result.
    ASSERT_TRUE(events->waitFor<CIMRosterRosterAddedEvent>());
    EXPECT_EQ(events->last<CIMRosterRosterAddedEvent>().getRosterId(), "service_no_9");
    EXPECT_EQ(sn()->subscriptionsOf("alice"), (QList<int> { 7, 8, 9 }));

    // Refused by the server: shown as refused, nothing added.
    sn()->failWithCode("sub_sno", 5, "closed");
    // A sid alone is enough for a subscription request; the title stays empty.
    CSNListItemInfo closed;
    closed.setSid(10);
    handler()->subscribeSN(closed);
    // The second subscription event. A refusal posts the same event as a success, and the server's
    // code 5 in it is what tells them apart.
    ASSERT_TRUE(events->waitFor<CIMSNSubEvent>(2));
    EXPECT_EQ(events->last<CIMSNSubEvent>().getSid(), 10);
    EXPECT_EQ(events->last<CIMSNSubEvent>().getErrorCode(), 5);
    EXPECT_FALSE(model()->findMySubItem(10, item));
    // Still the one contact added for sid 9, so the refused number did not reach the roster.
    EXPECT_EQ(events->all<CIMRosterRosterAddedEvent>().size(), 1);

    handler()->cancalSubSN(9);
    ASSERT_TRUE(events->waitFor<CIMSNUnSubEvent>());
    EXPECT_EQ(events->last<CIMSNUnSubEvent>().getSid(), 9);
    EXPECT_FALSE(model()->findMySubItem(9, item));
    ASSERT_TRUE(events->waitFor<CIMRosterRosterRemovedEvent>());
    EXPECT_EQ(events->last<CIMRosterRosterRemovedEvent>().getGroupId(), -2);
    // The group itself stays, since 7 and 8 are still in it; just the contact is gone.
    EXPECT_EQ(hub()->GetRosterModel()->findGroup(-2)->findItem("service_no_9"), nullptr);

    // Not subscribed any more: the server's code 2 as event 2, then 1208.
    const int unsubs = events->all<CIMSNUnSubEvent>().size();
    // The returned command id is kept so that the error event can be matched to this very call.
    const int command = handler()->cancalSubSN(9);
    ASSERT_TRUE(events->waitFor<CIMSNUnSubEvent>(unsubs + 1));
    // Event 2 comes before 1208, so it must be there by now. Exactly one also shows that the
    // refused subscription above raised no such error: its code went into the subscription event.
    ASSERT_EQ(events->all<CIMAlertCmdErrorEvent>().size(), 1);
    const CIMAlertCmdErrorEvent error = events->last<CIMAlertCmdErrorEvent>();
    EXPECT_EQ(error.getCommandId(), command);
    EXPECT_EQ(error.getCommandType(), 1508);
    EXPECT_EQ(error.getErrorCode(), 2);
    EXPECT_EQ(error.getErrorMsg(), "not subscribed");
}

// Asks for each kind of reply once with good data, then makes requests fail in different ways. The
// waits count up because the earlier events stay recorded.
TEST_F(ServiceNumberTest, RepliesMenusAndFailures)
{
    signInWithList("alice", "alice-pass");
    handler()->getSNKeyWordReply(7, QStringLiteral("hello"));
    ASSERT_TRUE(events->waitFor<CIMSNKeywordReplyGotEvent>());
    EXPECT_EQ(events->last<CIMSNKeywordReplyGotEvent>().getReply().getContent(), "Hi from the desk");
    CMessageHistoryItems page;
    page.m_nPageCount = -1;
    // The keyword reply is also stored as a message from the number, so it can be read back from
    // the history under the roster id.
    hub()->getUserAccount()->getMessageHistoryManager()->getServiceNOItems("service_no_7", page);
    ASSERT_EQ(page.m_listItems.size(), 1);
    // Subtype 1 goes with a text reply; the "imgtext" push in a later test is stored as 2.
    EXPECT_EQ(page.m_listItems[0]->m_nSubType, 1);
    EXPECT_EQ(page.m_listItems[0]->m_strFromJID, "service_no_7");
    EXPECT_TRUE(page.m_listItems[0]->m_strBody.contains("Hi from the desk"));
    // getServiceNOItems() fills the page with plain pointers that the caller has to delete.
    qDeleteAll(page.m_listItems);

    handler()->getCustomerMenu(7);
    handler()->getSNSysReply(7, 1);
    handler()->getSNHistoryPushInfo(7, 0, QString());
    handler()->getImageTextMessage(QStringLiteral("a1"));
    // The four replies may come back in any order.
    ASSERT_TRUE(events->waitFor<CIMSNImageTextGotEvent>());
    ASSERT_TRUE(events->waitFor<CIMSNCustomerMenuGotEvent>());
    ASSERT_TRUE(events->waitFor<CIMSNAutoReplyGotEvent>());
    ASSERT_TRUE(events->waitFor<CIMSNHisGotEvent>());
    // The counts come from the fixture: one entry in button_list, one group in history and one
    // article under "a1".
    EXPECT_EQ(events->last<CIMSNCustomerMenuGotEvent>().getMenuInfo().getMenuItems().size(), 1);
    EXPECT_EQ(events->last<CIMSNAutoReplyGotEvent>().getReply().getData(), "Welcome to the desk");
    EXPECT_EQ(events->last<CIMSNHisGotEvent>().getHisItems().getItemInfo().size(), 1);
    EXPECT_EQ(events->last<CIMSNImageTextGotEvent>().getResult().getItemInfo().size(), 1);

    // A body that is no JSON and a code other than 1 both post an empty payload.
    sn()->failWithText("get_menus_for_sno", "<html>oops</html>");
    handler()->getCustomerMenu(7);
    // A failed request still posts its event, so a listener gets an answer. The emptiness check
    // matters because the first, good reply had one menu item.
    ASSERT_TRUE(events->waitFor<CIMSNCustomerMenuGotEvent>(2));
    EXPECT_TRUE(events->last<CIMSNCustomerMenuGotEvent>().getMenuInfo().getMenuItems().isEmpty());
    sn()->failWithCode("get_menus_for_sno", 3, "no");
    handler()->getCustomerMenu(7);
    ASSERT_TRUE(events->waitFor<CIMSNCustomerMenuGotEvent>(3));
    EXPECT_TRUE(events->last<CIMSNCustomerMenuGotEvent>().getMenuInfo().getMenuItems().isEmpty());

    // A detail request that fails may be asked for again.
    sn()->failWithText("get_sno_detail_by_sid", "");
    // Points the base address at a path that answers with HTTP status 500, so the failure comes
    // from the transport and not from a code in a JSON body.
    settings->setSNServerUrl(servers->httpServer()->httpsUrl(QStringLiteral("/test/status/500")));
    handler()->getSNDetailInfoBySID(10);
    // The sid is held as requested while the command is open. The failure has to remove it, or a
    // later call for 10 would be taken as already under way.
    EXPECT_EQ(handler()->requestedDetailSids(), QList<int32_t> { 10 });
    ASSERT_TRUE(kxtest::waitUntil([&] { return handler()->requestedDetailSids().isEmpty(); }));
    // Both the address and the failure set for the operation must be put back before the second
    // try.
    settings->setSNServerUrl(servers->httpServer()->httpsUrl(QStringLiteral("/mpm-api")));
    sn()->clearFailure("get_sno_detail_by_sid");
    // A value other than 0 means that a new command went out.
    EXPECT_NE(handler()->getSNDetailInfoBySID(10), 0);
    ASSERT_TRUE(events->waitFor<CIMSNInfoGotEvent>());
    EXPECT_EQ(events->last<CIMSNInfoGotEvent>().getSNInfo().getTitle(), "Closed club");
}

// Follows a push from the server into the history and on to the new-message event, then sends it
// twice to show that the message id decides what counts as new.
TEST_F(ServiceNumberTest, PushIsStoredAndAnnouncedOnce)
{
    // Created before the sign-in so that no announcement can be missed.
    NewMessages announced;
    signInWithList("alice", "alice-pass");
    const QJsonObject push { { "pushId", 41 }, { "pushType", "imgtext" },
        { "msgList", QJsonArray { QJsonObject { { "title", "Big news" } } } } };
    const QString mid = sn()->push(servers->imServer(), "alice", 7, push);
    ASSERT_FALSE(mid.isEmpty());
    CMessageHistoryManager *history = hub()->getUserAccount()->getMessageHistoryManager();
    // Storing does not wait for the directory, so the message is in the history before the check
    // below lets the event through.
    ASSERT_TRUE(kxtest::waitUntil([&] { return history->checkMessageHistoryExist(mid); }));
    // Message events wait for the directory, which this server does not play.
    CIMEventBus::GetInstance()->setOrgFetchedCheck([] { return true; });
    ASSERT_TRUE(kxtest::waitUntil([&] { return announced.ids.size() == 1; }));
    EXPECT_EQ(announced.ids, QStringList { mid });
    // The returned item belongs to the caller, so the unique_ptr deletes it.
    std::unique_ptr<CMessageItem> stored(history->getMessageHistoryItem(mid));
    ASSERT_NE(stored, nullptr);
    // This 7 is the message type and has nothing to do with the sender's sid 7; the sender shows
    // in m_strFromJID.
    EXPECT_EQ(stored->m_nType, 7);
    EXPECT_EQ(stored->m_nSubType, 2);
    EXPECT_EQ(stored->m_strFromJID, "service_no_7");
    CSNPushMessageBody body;
    // The stored body is JSON that parses back into a push, and its pushId 41 is the one sent
    // above.
    EXPECT_TRUE(body.getFromJsonString(stored->m_strBody.toStdString()));
    EXPECT_EQ(body.getPushData().getPushId(), 41);

    // The same message again, then a new one as a marker: only the marker is announced.
    ASSERT_TRUE(sn()->pushAgain(servers->imServer(), "alice", mid));
    const QString marker = sn()->push(servers->imServer(), "alice", 8, push);
    // Uses ">= 2" and not "== 2", so a wrongly announced repeat also ends the wait and then shows
    // up in the list comparison.
    ASSERT_TRUE(kxtest::waitUntil([&] { return announced.ids.size() >= 2; }));
    EXPECT_EQ(announced.ids, (QStringList { mid, marker }));
}

// Shows that names learned in one session come back from disk in the next, even when the server
// does not answer.
TEST_F(ServiceNumberTest, CacheSurvivesASignOutWithTheServerSilent)
{
    signInWithList("alice", "alice-pass");
    // alice does not follow 9, so its title reaches the cache through the details and not through
    // her list.
    handler()->getSNDetailInfoBySID(9);
    ASSERT_TRUE(events->waitFor<CIMSNInfoGotEvent>());
    // Another user signs in: alice's caches are written.
    signOut();
    login("carol", "carol-pass");
    const QString aliceCache = hub()->getRootPath() + QStringLiteral("alice/sernoinfo.json");
    // Checked without a wait: the file has to be written by the time the login of the other user
    // returns. Its folder carries the name of the user who left.
    ASSERT_TRUE(QFile::exists(aliceCache));
    EXPECT_TRUE(kxtest::readFile(aliceCache).contains("\"title\":\"Canteen 食堂\""));
    // carol's own list must have come before the server falls silent: a request of hers still
    // open then would be the one left without an answer.
    ASSERT_TRUE(kxtest::waitUntil([&] { return model()->isSNListGot(); }));

    // The request still reaches the server and is recorded, but gets no answer, so the client
    // stays in the state before the list.
    sn()->failSilently("get_user_subed_list");
    signOut();
    login("alice", "alice-pass");
    // Three list requests in all: alice, carol, and alice again.
    ASSERT_TRUE(kxtest::waitUntil([&] { return urlsOf("get_user_subed_list").size() == 3; }));
    // Confirms that no list has come, so the name below can have no other source than the cache.
    EXPECT_FALSE(model()->isSNListGot());
    EXPECT_TRUE(model()->hasCashed(9));
    EXPECT_EQ(model()->getSNName(9), "Canteen 食堂");
    EXPECT_EQ(hub()->getDisplayNameByJID("service_no_9", JID_TYPE_SERVICE_NO), "Canteen 食堂");
}

// A lost connection makes the list count as not fetched, and the automatic login then asks for it
// exactly once more.
TEST_F(ServiceNumberTest, LostConnectionAsksForTheListAgain)
{
    events->record<CIMDisconnectEvent>(IMEVENT_DISCONNECT);
    signInWithList("alice", "alice-pass");
    ASSERT_TRUE(model()->isSNListGot());
    const int asked = urlsOf("get_user_subed_list").size();
    servers->imServer()->dropAll();
    ASSERT_TRUE(events->waitFor<CIMDisconnectEvent>());
    EXPECT_EQ(events->last<CIMDisconnectEvent>().getDisconnectType(), EVENT_DISCONNECT_LOST);
    // The flag must already be down when the disconnect event has been recorded, not just when the
    // next login starts.
    EXPECT_FALSE(model()->isSNListGot());

    // The automatic login after the loss fetches the list again.
    const int logins = events->all<CIMLoginResultEvent>().size();
    ASSERT_TRUE(kxtest::waitUntil([&] {
        // The reconnect is due on a clock that the test moves. The schedule may not exist at the
        // first poll, so this runs inside the wait. With now 2000 and due 5000 it advances by 3001
        // to 5001; that is past the due time, so later polls leave the clock alone until a new
        // attempt is scheduled.
        if (dispatcher->isReconnectScheduled()
            && CKxClock::monotonicMs() <= dispatcher->getReconnectDueTime())
            clock.advanceMs(dispatcher->getReconnectDueTime() - CKxClock::monotonicMs() + 1);
        return events->all<CIMLoginResultEvent>().size() > logins;
    }));
    ASSERT_TRUE(kxtest::waitUntil([&] { return model()->isSNListGot(); }));
    EXPECT_EQ(urlsOf("get_user_subed_list").size(), asked + 1);
}

TEST_F(ServiceNumberTest, JumpPageAcceptsTheToken)
{
    login("alice", "alice-pass");
    // Despite the setter's name, the value given here is the address of the jump page, from which
    // getJumpURL() builds the full URL.
    settings->setSsoToken(servers->httpServer()->httpsUrl(QStringLiteral("/sso/jump")));
    // The server reads the same clock as the client. Moving it later ages the token on the
    // server's side without changing the URL.
    sn()->setClock([] { return CKxClock::now(); });
    const QString target = QStringLiteral("https://portal.test/page?a=1&b=2");
    const QString url = hub()->getZevService()->getJumpURL(target);
    ASSERT_FALSE(url.isEmpty());
    // Masking must remove the token from the URL, so the raw token may not be found in the masked
    // text.
    EXPECT_FALSE(CKxSecretMask::mask(url).contains(hub()->getZevService()->getJumpURLToken()));

    // Sends the GET through the dispatcher and returns the answer the server recorded for its last
    // jump. The recorder lives on the stack, so the lambda must wait for done before it returns.
    // It uses EXPECT because ASSERT cannot stand in a function that returns a value.
    const auto open = [&](const QString &address) {
        BodyRecorder recorder;
        dispatcher->DoCommand(new CIMHttpCommand(
            &recorder, 9001, HTTP_MODE_GET, address.toStdString(), std::string()));
        EXPECT_TRUE(kxtest::waitUntil([&] { return recorder.done; }));
        return sn()->lastJump();
    };
    QJsonObject answer = open(url);
    EXPECT_EQ(answer.value("code").toInt(), 1) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_EQ(answer.value("data").toObject().value("userId").toString(), "alice");
    EXPECT_EQ(answer.value("data").toObject().value("target").toString(), target);
    EXPECT_FALSE(QJsonDocument(answer).toJson().contains("alice-pass"));

    // Thirteen hours later the same URL is refused, unless the clock check is off.
    clock.advanceMs(13 * 3600 * 1000LL);
    EXPECT_EQ(open(url).value("code").toInt(), 403);
    // With the check off the same URL passes again, so the 403 came from the time alone and not
    // from the URL having been used before.
    sn()->setSkipClockCheck(true);
    EXPECT_EQ(open(url).value("code").toInt(), 1);
}

// The card's fields must arrive as members of the content object. The sign-in is needed because
// the sender is taken from the current user; the caller passes just the card and the message id.
TEST_F(ServiceNumberTest, ShareCardCarriesTheCardInContent)
{
    login("alice", "alice-pass");
    CMessageShare card;
    card.setTitle("Read this");
    card.setUrl("https://news.test/1");
    CMessageParam message;
    EXPECT_TRUE(CIMServiceNumberHandler::genUrlShareMsgParam(message, card, "m-1"));
    EXPECT_EQ(message.getFrom(), "alice");
    EXPECT_EQ(message.getMsgID(), "m-1");
    EXPECT_EQ(message.getScene(), "p2p");
    EXPECT_EQ(message.getType(), MESSAGE_TYPE_CHAT);
    EXPECT_EQ(message.getSubType(), 2);
    EXPECT_EQ(message.getContent()["title"].asString(), "Read this");
    EXPECT_EQ(message.getContent()["url"].asString(), "https://news.test/1");
}

// Separates two flags: isMySNListLoaded() turns true when the list request is over, whatever the
// answer, while isSNListGot() needs a good one. The queue waits for the first, so a refusal does
// not hold it up.
TEST_F(ServiceNumberTest, RefusedListStillReleasesTheQueuedDetails)
{
    sn()->failWithCode("get_user_subed_list", 0, "busy");
    // The server counts 8 among alice's subscriptions, but the refused list cannot tell the client
    // so, and the details have to be asked for.
    EXPECT_EQ(handler()->getSNDetailInfoBySID(8), 0);
    login("alice", "alice-pass");
    ASSERT_TRUE(kxtest::waitUntil([&] { return handler()->isMySNListLoaded(); }));
    EXPECT_FALSE(model()->isSNListGot());
    EXPECT_TRUE(model()->getMySubItems().isEmpty());
    ASSERT_TRUE(events->waitFor<CIMSNInfoGotEvent>());
    EXPECT_EQ(events->last<CIMSNInfoGotEvent>().getSNInfo().getSid(), 8);
    // Without a list there is no service-number group either.
    EXPECT_EQ(events->all<CIMRosterGroupAddedEvent>().size(), 0);
    // The first details bring the icon; details of a cached sid are stored again without it.
    ASSERT_TRUE(events->waitFor<CIMSNIconGotEvent>());
    // Being cached does not stop a request: a call after the list is settled sends a command
    // again.
    EXPECT_NE(handler()->getSNDetailInfoBySID(8), 0);
    ASSERT_TRUE(events->waitFor<CIMSNInfoGotEvent>(2));
    // The second details cause no new download, so there is still one icon request and one icon
    // event.
    EXPECT_EQ(sn()->urls().filter(QStringLiteral("/mpm-api/icons/")).size(), 1);
    EXPECT_EQ(events->all<CIMSNIconGotEvent>().size(), 1);
}

// The local search looks through the subscriptions in the model and ignores case: "weather" finds
// "Weather", sid 8.
TEST_F(ServiceNumberTest, LocalSearchFindsTheSubscriptions)
{
    signInWithList("alice", "alice-pass");
    handlers()->GetSearchResultHandler()->doSearch(QStringLiteral("weather"), 10, nullptr);
    ASSERT_TRUE(events->waitFor<CIMSearchResultEvent>());
    const QList<CSNListItemInfo> found
        = events->last<CIMSearchResultEvent>().getInfo().GetServiceNoResultObj();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].getSid(), 8);
    // Only the subscriptions are searched: a cached number is not found.
    handler()->getSNDetailInfoBySID(9);
    ASSERT_TRUE(events->waitFor<CIMSNInfoGotEvent>());
    handlers()->GetSearchResultHandler()->doSearch(QStringLiteral("canteen"), 10, nullptr);
    // A search without a match still posts its result event, with an empty list. The same word
    // finds 9 when the server is searched, as SearchSubscribeAndUnsubscribe shows.
    ASSERT_TRUE(events->waitFor<CIMSearchResultEvent>(2));
    EXPECT_TRUE(events->last<CIMSearchResultEvent>().getInfo().GetServiceNoResultObj().isEmpty());
}
