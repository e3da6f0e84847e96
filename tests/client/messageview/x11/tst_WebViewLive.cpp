// The web message view live: the test's core signed in as alice in this process, bob a
// kx-clientpeer of his own, both through the local server. Bob's text and picture arrive,
// alice's message is completed by the server, gets its read mark when bob reads it, and bob's
// recalled message becomes the recall notice; each checked in the DOM and in the grab.
#include "KxClientCoreTest.h"
#include "KxGrab.h"
#include "KxPeerServer.h"
#include "KxTestLoop.h"
#include "KxTestPeerProcess.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "messageview/CKXWebStyleManger.h"
#include "messageview/CKXWebView.h"
#include "messageview/transfer/CChatFileDownloader.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMEventBus.h"
#include "session/command/CIMCommandHandler.h"
#include "session/messages/CMessageObj.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <QDateTime>

#include <QImage>
#include <QJsonArray>
#include <QWebElement>
#include <QWebFrame>

using kxtest::peerCommand;

namespace {

// SetUp signs alice in with this name and password and hands bob's to his process, so a change to
// either account here must be made there as well.
const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"file_server": {"ip": "127.0.0.1"}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"}
  ]
})";

// Routes the message events to the view as the chat window does.
class ChatRoute : public CIMEventHandler
{
public:
    // The view is borrowed, not owned: it has to outlive this route.
    explicit ChatRoute(CKXWebView *view)
        : m_view(view)
    {
        // HandleEvent tells the events apart by their class and not by these numbers, so a new
        // branch there also needs its type subscribed here.
        for (int type : { 700, 701, 702, 705, 707 })
            subscribeEvent(type);
    }
    // At most one branch runs for an event. A received, read or recalled event that carries no
    // message item is dropped without touching the view.
    void HandleEvent(CIMEvent *event) override
    {
        if (auto *got = eventAs<CIMNewMessageGotEvent>(event)) {
            if (got->getMessageItem())
                m_view->AppendMessage(got->getMessageItem(), true);
        } else if (auto *sent = eventAs<CIMNewMessageSentEvent>(event)) {
            // The local id names the message already drawn, and the server's id is the one the
            // test looks it up by afterwards. Error code 0 counts as success.
            m_view->CompleteMessageEnd(QString::fromStdString(sent->getLocalMsgID()),
                sent->getErrorCode() == 0, QString::fromStdString(sent->getMessageID()));
            // Added after the view was updated, so a test that waits for an entry finds the page
            // already completed. It is added whatever the error code, so an entry means the server
            // answered, not that it accepted.
            completed << QString::fromStdString(sent->getMessageID());
        } else if (auto *files = eventAs<CIMMessageFileSentEvent>(event)) {
            m_view->UpdateMediaItem(files);
        } else if (auto *read = eventAs<CIMMessageReadedEvent>(event)) {
            if (read->getMessageItem())
                m_view->SetReadFlag(read->getMessageItem()->m_strMsgID);
        } else if (auto *recalled = eventAs<CIMMessageCanceledEvent>(event)) {
            if (recalled->getMessageItem())
                m_view->ShowMessageCanceled(recalled->getMessageItem());
        }
    }
    QStringList completed;

private:
    CKXWebView *m_view;
};

// SetUp leaves both sides signed in and the stored conversation loaded, so a test can start with
// the DOM at once. Alice is driven by direct calls, bob by commands to his process.
class WebViewLiveTest : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        startClient(kFixture, "alice", "alice-pass");
        // A fatal assertion inside startClient only leaves that function, so without this check
        // SetUp would go on with a client that never started.
        if (HasFatalFailure())
            return;
        CIMFileTransferManager *transfers = CIMFileTransferManager::GetInstance();
        // Bob's process gets the same 20 and 5 through fileSettings below, so both ends of a
        // transfer run at one pace.
        transfers->setTickInterval(20);
        transfers->setSessionTickInterval(5);
        // The ports come from the servers started by startClient, so this must follow it. Bob gets
        // a data root of his own, apart from alice's installation.
        kxtest::TestPeer::Options o;
        o.program = QStringLiteral(KX_CLIENTPEER_PROGRAM);
        o.imPort = servers->imServer()->port();
        o.httpsPort = servers->httpServer()->httpsPort();
        o.user = QStringLiteral("bob");
        o.password = QStringLiteral("bob-pass");
        o.root = m_bobRoot.path();
        o.caFile = s_ca->caPath();
        ASSERT_TRUE(m_bob.start(o));
        // An event without a code reads as -1 and fails here, just as a refused sign-in does.
        ASSERT_EQ(m_bob.waitForEvent(50, 20000).value("code").toInt(-1), 0)
            << m_bob.errors().toStdString();
        m_bob.call(peerCommand("fileSettings", { { "tickMs", 20 }, { "passMs", 5 } }));

        // Read only after the sign-in. Messages and peer commands name alice by this id and not by
        // the literal user name.
        m_me = CIMCommandHandler::signedInUserId();
        m_view = std::make_unique<CKXWebView>(m_me, true, true, true);
        m_view->resize(560, 700);
        m_view->show();
        // Created before bob sends anything, so no live message is missed by the view.
        m_route = std::make_unique<ChatRoute>(m_view.get());
        // Yesterday's conversation, stored.
        const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
        // Only old1 is from alice; old0 and old2 are from bob. The stamps are 30 seconds apart:
        // old1 is 30 and old2 is 60 seconds after old0, which keeps their order definite.
        for (int i = 0; i < 3; ++i) {
            CMessageItem item;
            item.m_strMsgID = QStringLiteral("old%1").arg(i);
            item.m_strFromJID = i == 1 ? m_me : QStringLiteral("bob");
            item.m_strToJID = i == 1 ? QStringLiteral("bob") : m_me;
            item.m_nSubType = 1;
            item.m_strBody = QStringLiteral("stored line %1").arg(i);
            item.m_strStamp = yesterday.addSecs(i * 30).toString("yyyy-MM-dd hh:mm:ss");
            item.m_nMsgState = MSG_STATE_SENT;
            item.m_nReadedFlag = 1;
            ASSERT_TRUE(
                hub()->getUserAccount()->getMessageHistoryManager()->addMessageHistory(&item));
        }
        // The store takes a new message's read flag from its own copy (none yet): set it.
        ASSERT_TRUE(hub()->getUserAccount()->getMessageHistoryManager()->updateMessageReadedState(
            { QStringLiteral("old0"), QStringLiteral("old1"), QStringLiteral("old2") }, 1));
        // The three rows must be in the store before this call. The page becomes ready later, and
        // the tests query its DOM straight away, hence the wait.
        m_view->LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
        ASSERT_TRUE(kxtest::waitUntil([this] { return m_view->isPageLoaded(); }, 20000));
    }
    // The route goes first because it holds a plain pointer to the view, and the view goes before
    // the shared objects released below it. This also runs when SetUp stopped early; resetting an
    // empty pointer then does nothing.
    void TearDown() override
    {
        m_route.reset();
        m_view.reset();
        EXPECT_TRUE(m_bob.quit(20000)) << m_bob.errors().toStdString();
        CKxMsgSender::Release();
        CChatFileDownloader::Release();
        CKXWebStyleManger::Release();
        CAppInstance::Release();
        ClientCoreTest::TearDown();
    }
    // Searches the page anew on each call. With no match it gives a null element instead of
    // failing, so callers test isNull.
    QWebElement element(const QString &selector) const
    {
        return m_view->page()->mainFrame()->findFirstElement(selector);
    }
    QString messageText(const QString &id) const
    {
        return element(QStringLiteral("div[id=\"%1\"]").arg(id))
            .toPlainText()
            .replace(QChar(0xA0), ' ');
    }

    // Declared before m_bob and so destroyed after it: the folder outlasts the peer that uses it.
    kxtest::TempDataRoot m_bobRoot;
    kxtest::TempDataRoot m_files;
    kxtest::TestPeer m_bob;
    QString m_me;
    // Declared before m_route, so that the route is destroyed first even without TearDown.
    std::unique_ptr<CKXWebView> m_view;
    std::unique_ptr<ChatRoute> m_route;
};

} // namespace

// The steps depend on each other: the id read from bob's text is needed for the recall, and the id
// of alice's completed message for the read mark.
TEST_F(WebViewLiveTest, TwoCoresChatThroughTheView)
{
    // The stored conversation is on the page, above the history separator.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(messageText(QStringLiteral("old%1").arg(i))
                        .contains(QStringLiteral("stored line %1").arg(i)));
    EXPECT_FALSE(element(QStringLiteral("div.history_separator")).isNull());
    // The operator ~= matches one whole word of the class list. Alice's own message is the one
    // marked receiver.
    EXPECT_FALSE(element(QStringLiteral("div[id=\"old1\"][class~=\"receiver\"]")).isNull());
    EXPECT_EQ(element(QStringLiteral("span[id=\"msgreadflag_old1\"]")).toPlainText(),
        QStringLiteral("Read"));
    // Bob's text with an emoji, then his picture.
    const QJsonObject text = m_bob.call(peerCommand("sendMessage",
        { { "to", m_me },
            { "objects",
                QJsonArray { QJsonObject { { "type", "text" },
                    { "text", QStringLiteral("hello \U0001F604 alice") } } } } }));
    // This is bob's local id and serves only to show that the send was taken up; the recall uses
    // the id read from the page.
    ASSERT_FALSE(text.value("localId").toString().isEmpty());
    const QString source = m_files.filePath("bob.png");
    // One flat colour lets a single pixel identify the picture in the grab, and PNG keeps that
    // colour exact.
    ASSERT_TRUE(kxclienttest::solidImage(QSize(60, 40), qRgb(0, 170, 0)).save(source, "PNG"));
    // Staging yields the task id that the image object must carry, so it comes before the send.
    const QJsonObject staged
        = m_bob.call(peerCommand("stage", { { "source", source }, { "kind", "image" } }));
    ASSERT_TRUE(staged.value("ok").toBool());
    m_bob.call(peerCommand("sendMessage",
        { { "to", m_me },
            { "objects",
                QJsonArray { QJsonObject {
                    { "type", "image" }, { "taskId", staged.value("taskId") } } } } }));

    // The text arrives with its emoji as a picture.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return !element(QStringLiteral("img[src*=\"emoji_1f604\"]")).isNull(); }, 20000));
    const QWebElement emoji = element(QStringLiteral("img[src*=\"emoji_1f604\"]"));
    // The bubble is two levels above the emoji image, and its id is msgdiv_ followed by the
    // message id: msgdiv_12 would give 12.
    const QWebElement bubble = emoji.parent().parent();
    EXPECT_TRUE(bubble.toPlainText().contains(QStringLiteral("alice")));
    // The server gave bob's text its id.
    const QString textId = bubble.attribute(QStringLiteral("id")).remove(QStringLiteral("msgdiv_"));
    ASSERT_FALSE(textId.isEmpty());
    // The picture is downloaded and shown by its link.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            // An image whose source is not yet a local file does not match, so the wait lasts
            // until the downloaded file is in place.
            return !element(QStringLiteral("a[href^=\"@KXLINK:viewimage:\"] img[src^=\"file:\"]"))
                        .isNull();
        },
        30000));
    const QWebElement picture
        = element(QStringLiteral("a[href^=\"@KXLINK:viewimage:\"] img[src^=\"file:\"]"));
    // The emoji is an img element too but is not counted: only bob's picture is listed.
    ASSERT_EQ(m_view->m_listImages.size(), 1);

    // Alice answers; the server completes the message with its id.
    QString localId;
    // This object goes to the sender and is not freed here. The page is drawn from a second one
    // with the same text, which the test frees after InsertMessage.
    auto *answer = new CMessageTextObj();
    answer->setText("hi bob");
    QList<CMessageObj *> objects { answer };
    CKxMsgSender::GetInstance()->SendMessage(
        QStringLiteral("bob"), localId, objects, QStringLiteral("p2p"), true, nullptr);
    QList<CMessageObj *> drawn;
    auto *copy = new CMessageTextObj();
    copy->setText("hi bob");
    drawn << copy;
    // Drawn under the local id from SendMessage, and before the wait below, because the completion
    // looks for the message by that id.
    m_view->InsertMessage(m_me, QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"), drawn,
        localId, 1, QString(), false, JID_TYPE_USER, "p2p", -1, -1, nullptr, 0, false);
    CMessageItem::FreeMessageObjList(drawn);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !m_route->completed.isEmpty(); }, 20000));
    // Alice sends just one message in this test, so the first entry is hers.
    const QString serverId = m_route->completed.first();
    ASSERT_FALSE(element(QStringLiteral("div[id=\"%1\"]").arg(serverId)).isNull());
    const QWebElement mark = element(QStringLiteral("span[id=\"msgreadflag_%1\"]").arg(serverId));
    ASSERT_FALSE(mark.isNull());
    // The mark exists already but does not say Read, so the wait below proves a change.
    EXPECT_NE(mark.toPlainText(), QStringLiteral("Read"));

    // Bob reads it: the read mark appears.
    m_bob.call(peerCommand("read", { { "with", m_me }, { "ids", QJsonArray { serverId } } }));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            // Looked up again at each poll instead of through mark, so it also holds if the page
            // replaces the span.
            return element(QStringLiteral("span[id=\"msgreadflag_%1\"]").arg(serverId))
                       .toPlainText()
                == QStringLiteral("Read");
        },
        20000));

    // Bob recalls his text: it becomes the recall notice.
    m_bob.call(peerCommand("recall", { { "to", m_me }, { "ids", QJsonArray { textId } } }));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return element(QStringLiteral("div[id=\"%1\"]").arg(textId)).isNull(); }, 20000));
    EXPECT_TRUE(element(QStringLiteral("img[src*=\"emoji_1f604\"]")).isNull());
    // The core of this test translates by showing the key.
    EXPECT_TRUE(element(QStringLiteral("body"))
                    .toPlainText()
                    .contains(QStringLiteral("IDS_CHAT_MESSAGE_CABCEL")));

    // The grab: bob's green picture where the page put it.
    QImage grab;
    // Repeated until the pixel is exactly green, as painting may lag behind the DOM. The geometry
    // is in page coordinates and the grab shows the visible part: a centre at y 900 with the page
    // scrolled by 500 is at y 400 in the grab.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            grab = m_view->grab().toImage();
            const QWebElement shown
                = element(QStringLiteral("a[href^=\"@KXLINK:viewimage:\"] img"));
            const QPoint at
                = shown.geometry().center() - m_view->page()->mainFrame()->scrollPosition();
            return kxtest::pixelAt(grab, at) == qRgb(0, 170, 0);
        },
        20000));
    kxtest::grabToFile(m_view.get(), QStringLiteral("live"));
    EXPECT_FALSE(picture.isNull());
}
