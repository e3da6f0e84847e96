// The whole-history pane fetching roamed messages over HTTPS from the local server: "all" on a
// one-to-one chat asks for the counted number (bob, a kx-testpeer, sent some beforehand, and
// older ones lie only in the server's log); a group's fetch names the group; answers of other
// requests are ignored; a refused count asks for no list; a silent server ends on the time-out.
#include "KxClientCoreTest.h"
#include "KxPeerServer.h"
#include "KxTestLoop.h"
#include "KxTestPeerProcess.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalMessageRouter.h"
#include "LocalRoamingService.h"
#include "LocalServerSet.h"
#include "foundation/CKxLineEdit.h"
#include "messageview/CKXAllHistory.h"
#include "messageview/CKXChatHistory.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CSystemSettings.h"
#include "session/command/CIMCommandHandler.h"
#include "store/CMessageHistoryItems.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

using kxclienttest::OPS;
using kxtest::peerCommand;

namespace {

// The user service (and so the roaming service) on the local server.
const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"}
  ],
  "teams": [
    {"team_id": "1000000000000001", "name": "Ops", "type": "group",
     "members": [{"account": "alice", "role": 1}, {"account": "bob", "role": 2}]}
  ]
})";

// The two requests of a fetch, the count first and then the list. The tests look up what the
// server received by these paths and so see how far a fetch got.
const char kCountsPath[] = "/imm-api/apiv2/roaming/queryRoamingMessageCountWithUid";
const char kListPath[] = "/imm-api/apiv2/roaming/queryRoamingMessagesWithUid";

// The tests put messages into the server's log only, start a fetch on the pane and then compare
// three things: the requests the server saw, the messages in the local store and what the pane
// shows. RomingMsgGot marks the end of a fetch, failed ones included, so the tests wait for it.
class AllHistoryRoamingTest : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        startClient(kFixture, "alice", "alice-pass");
        if (HasFatalFailure())
            return;
        // The group must be known with both members before a test opens a pane for it.
        ASSERT_TRUE(waitForMembers(OPS, 2));
        // Every request of the test stays on this machine.
        ASSERT_EQ(settings->getUserServerIP(), "127.0.0.1");
        m_me = CIMCommandHandler::signedInUserId();
    }
    void TearDown() override
    {
        // The pane goes before the account it uses. Only one test starts bob, hence the check, and
        // he is told to quit before the base class ends the rest.
        m_pane.reset();
        if (m_bob)
            m_bob->quit();
        kxclienttest::ClientCoreTest::TearDown();
    }

    CMessageHistoryManager *store() const
    {
        return hub()->getUserAccount()->getMessageHistoryManager();
    }
    // Counts the messages of a conversation in the local store, as against those in the server's
    // log, which is how the tests tell what a fetch really brought in.
    int stored(const QString &jid, JID_TYPE type) const
    {
        CMessageHistoryItems page;
        page.m_nPageCount = -1;
        store()->getMessageHistoryItems(jid, type, page);
        const int n = page.m_listItems.size();
        // The store hands the items over to the caller, so they are deleted here, after the count
        // was taken.
        qDeleteAll(page.m_listItems);
        return n;
    }
    CKXAllHistory *makePane(const QString &jid, int kind)
    {
        m_pane = std::make_unique<CKXAllHistory>(m_me, jid, kind, nullptr);
        m_pane->resize(560, 620);
        m_pane->show();
        return m_pane.get();
    }
    // Logs a message of `from` in the server only, `daysAgo` before the clock.
    void logOnly(const QString &from, const QString &to, const QString &scene, const QString &body,
        int daysAgo)
    {
        // The conversation id is the fixed pair "alice|bob" for one-to-one messages and the
        // group's id otherwise, so "p2p" works here only between these two users.
        const QJsonObject message { { "toId", to }, { "type", 1 }, { "subType", 1 },
            { "scene", scene }, { "body", body },
            { "sId", scene == "p2p" ? QStringLiteral("alice|bob") : to } };
        servers->imServer()->messages().logOnly(
            from, message, clock.currentDateTime().addDays(-daysAgo).toSecsSinceEpoch());
    }
    // Takes the value from the parsed fields or else reads the body as a form. A field that is
    // missing gives an empty string, the same as one sent empty.
    static QString field(const LocalHttpServer::Request &request, const char *name)
    {
        if (request.fields.contains(QLatin1String(name)))
            return request.fields.value(QLatin1String(name));
        return QUrlQuery(QString::fromUtf8(request.body)).queryItemValue(QLatin1String(name));
    }
    // True when the fetch display is gone and the normal parts are back. The search panel is left
    // out because it returns only if it was open before.
    bool partsShown() const
    {
        return !m_pane->roamingFrame()->isVisible() && m_pane->typeBar()->isVisible()
            && m_pane->footer()->isVisible() && m_pane->GetHistoryView()->isVisible();
    }

    QString m_me;
    std::unique_ptr<CKXAllHistory> m_pane;
    std::unique_ptr<kxtest::TestPeer> m_bob;
    QTemporaryDir m_bobRoot;
};

} // namespace

// 0 asks for the whole conversation, so the pane has to learn the number first and pass it on as
// the list's maximum: 3 live and 5 older messages make 8.
TEST_F(AllHistoryRoamingTest, AllOnAOneToOneChatAsksTheCountedNumber)
{
    m_bob = std::make_unique<kxtest::TestPeer>();
    kxtest::TestPeer::Options o;
    o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
    o.imPort = servers->imServer()->port();
    o.httpsPort = servers->httpServer()->httpsPort();
    o.user = QStringLiteral("bob");
    o.password = QStringLiteral("bob-pass");
    o.root = m_bobRoot.path();
    // Bob connects over TLS as well and needs the test authority's certificate to accept the local
    // server.
    o.caFile = s_ca->caPath();
    ASSERT_TRUE(m_bob->start(o));
    // The default of -1 makes a missing event or code fail here instead of passing as 0.
    ASSERT_EQ(m_bob->waitForEvent(50, 20000).value("code").toInt(-1), 0)
        << m_bob->errors().toStdString();
    for (int i = 0; i < 3; ++i)
        m_bob->call(
            peerCommand("send", { { "to", "alice" }, { "text", QString("live %1").arg(i) } }));
    // Delivery runs on its own after bob's calls, so the three messages must be in the store
    // before the pane counts its pages.
    ASSERT_TRUE(kxtest::waitUntil([this] { return stored("bob", JID_TYPE_USER) == 3; }, 20000));
    // Older messages the server keeps but this computer never saw, over several days.
    for (int i = 0; i < 5; ++i)
        logOnly("bob", "alice", "p2p", QString("roamed %1").arg(i), 10 - i);

    CKXAllHistory *pane = makePane("bob", 0);
    pane->LoadHistoryPage(true, QString());
    EXPECT_EQ(pane->pageLabel()->text(), "1/1");
    // Set up before the request, so that the signal cannot be missed.
    QSignalSpy got(pane, &CKXAllHistory::RomingMsgGot);
    pane->RequestRoamingCounts(0);
    EXPECT_TRUE(pane->isRoaming());
    EXPECT_TRUE(pane->roamingFrame()->isVisible());
    EXPECT_FALSE(pane->GetHistoryView()->isVisible());
    EXPECT_FALSE(pane->footer()->isVisible());
    ASSERT_TRUE(kxtest::waitUntil([&] { return got.size() == 1; }, 20000));
    EXPECT_FALSE(pane->isRoaming());
    EXPECT_TRUE(partsShown());

    const auto counts = requestsTo(kCountsPath);
    const auto lists = requestsTo(kListPath);
    ASSERT_EQ(counts.size(), 1);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_TRUE(counts.at(0).tls);
    EXPECT_EQ(field(counts.at(0), "sId"), "alice|bob");
    EXPECT_EQ(field(counts.at(0), "fId"), "");
    EXPECT_EQ(field(counts.at(0), "sIdType"), "0");
    EXPECT_EQ(field(lists.at(0), "max"), "8") << "the counted number, all of them";
    // The list holds the 3 live messages too, which were stored already: 8 and not 11 shows that a
    // message fetched again is not kept twice.
    EXPECT_EQ(stored("bob", JID_TYPE_USER), 8);
    EXPECT_EQ(pane->pageLabel()->text(), "1/1");
    const QString text = pane->GetHistoryView()->toPlainText();
    EXPECT_TRUE(text.contains("roamed 0"));
    EXPECT_TRUE(text.contains("live 2"));
    // The older messages were stored after the live ones, so this order can only come from their
    // time stamps.
    EXPECT_LT(text.indexOf("roamed 4"), text.indexOf("live 0")) << "oldest first";
}

// An answer belongs to a pane only if its command id is the one the pane waits for. The chat alone
// does not decide it, which is why a second pane of the same group is there and must stay
// untouched.
TEST_F(AllHistoryRoamingTest, AGroupsFetchAndItsAnswersOnly)
{
    for (int i = 0; i < 4; ++i)
        logOnly("bob", OPS, "team_g", QString("group roamed %1").arg(i), 5 - i);
    CKXAllHistory *pane = makePane(OPS, 1);
    CKXAllHistory other(m_me, OPS, 1, nullptr);
    QSignalSpy got(pane, &CKXAllHistory::RomingMsgGot);
    QSignalSpy otherGot(&other, &CKXAllHistory::RomingMsgGot);
    // With the server silent the pane's request stays open, so the foreign answers surely come
    // first.
    servers->roamingService()->setMode(CLocalRoamingService::Mode::Silent);
    pane->RequestRoamingCounts(500);
    const int pending = pane->roamingCommandId();
    ASSERT_NE(pending, 0);
    // Answers of other requests (another pane's, a dialog's) change nothing.
    auto *foreignCount = new CIMRoamMsgCountsEvent();
    // Both ids lie well away from the pending one and differ from each other, so neither event can
    // be taken for the awaited answer.
    foreignCount->setCommandID(pending + 1000);
    foreignCount->setMsgCounts(7);
    CIMEventBus::GetInstance()->postEvent(foreignCount);
    auto *foreignList = new CIMRoamMsgListGotEvent();
    foreignList->setCommandID(pending + 1001);
    CIMEventBus::GetInstance()->postEvent(foreignList);
    // The posted events must have been handled before the checks; otherwise "nothing changed"
    // would only mean that nothing had arrived yet.
    ASSERT_TRUE(events->drain());
    EXPECT_TRUE(pane->isRoaming());
    EXPECT_EQ(pane->roamingCommandId(), pending);
    EXPECT_TRUE(requestsTo(kListPath).isEmpty());
    EXPECT_EQ(got.size(), 0);

    // The server answers again; a second request replaces the pending one.
    servers->roamingService()->setMode(CLocalRoamingService::Mode::Answer);
    // Asked while the first request is still open. The server sees two counts but only one list,
    // so the replaced request leads to no fetch of its own.
    pane->RequestRoamingCounts(2);
    ASSERT_TRUE(kxtest::waitUntil([&] { return got.size() == 1; }, 20000));
    const auto counts = requestsTo(kCountsPath);
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(field(counts.last(), "fId"), m_me);
    EXPECT_EQ(field(counts.last(), "toId"), OPS);
    EXPECT_EQ(field(counts.last(), "sId"), OPS);
    EXPECT_EQ(field(counts.last(), "sIdType"), "1");
    ASSERT_EQ(requestsTo(kListPath).size(), 1);
    EXPECT_EQ(field(requestsTo(kListPath).at(0), "max"), "2") << "the choice, not the count";
    // Four messages are in the log, but only the two asked for are stored; the newest, "group
    // roamed 3", is among them.
    EXPECT_EQ(stored(OPS, JID_TYPE_GROUP), 2);
    EXPECT_TRUE(pane->GetHistoryView()->toPlainText().contains("group roamed 3"));
    EXPECT_EQ(otherGot.size(), 0);
    EXPECT_FALSE(other.isRoaming());
}

// Each row must end the same way: one signal, the parts visible again, one count request, no list
// request and nothing stored.
TEST_F(AllHistoryRoamingTest, ARefusalOrSilenceEndsTheFetch)
{
    logOnly("bob", "alice", "p2p", "never fetched", 3);
    const struct
    {
        const char *name;
        CLocalRoamingService::Mode mode;
        int code;
    } rows[] = {
        { "a refused count asks for no list", CLocalRoamingService::Mode::Refuse, 5 },
        { "a refusal with the code 0 is still a refusal", CLocalRoamingService::Mode::Refuse, 0 },
        { "a silent server ends on the time-out", CLocalRoamingService::Mode::Silent, 0 },
    };
    for (const auto &row : rows) {
        servers->roamingService()->setMode(row.mode, row.code);
        CKXAllHistory *pane = makePane("bob", 0);
        // Set before the request and short, so that the silent row ends quickly; the 20 seconds
        // below are only the limit for the whole wait.
        pane->setRoamingTimeoutMs(300);
        pane->SLOT_SearchBtnClick(); // the search panel shown before comes back after
        QSignalSpy got(pane, &CKXAllHistory::RomingMsgGot);
        // The server's record of requests grows over the rows, so each row counts from where it
        // began. The list requests need no such start, since no row may cause one.
        const int before = requestsTo(kCountsPath).size();
        pane->RequestRoamingCounts(0);
        EXPECT_FALSE(pane->searchPanel()->isVisible()) << row.name;
        ASSERT_TRUE(kxtest::waitUntil([&] { return got.size() == 1; }, 20000)) << row.name;
        EXPECT_FALSE(pane->isRoaming()) << row.name;
        EXPECT_TRUE(partsShown()) << row.name;
        EXPECT_TRUE(pane->searchPanel()->isVisible()) << row.name;
        // A silent server's time-out can come before the request has reached it.
        EXPECT_TRUE(kxtest::waitUntil([&] { return requestsTo(kCountsPath).size() == before + 1; }))
            << row.name;
        // Work still waiting is let through and the count taken again, so that a late second
        // request would be noticed.
        ASSERT_TRUE(kxtest::waitForPostedEvents());
        EXPECT_EQ(requestsTo(kCountsPath).size(), before + 1) << row.name;
        EXPECT_TRUE(requestsTo(kListPath).isEmpty()) << row.name;
        EXPECT_EQ(stored("bob", JID_TYPE_USER), 0) << row.name;
        // The one message is only in the server's log, so the pane still has no page at all.
        EXPECT_EQ(pane->pageLabel()->text(), "0/0") << row.name;
    }
}
