// Remote help end to end: bob, a kx-testpeer on an X server of his own, shares his screen's
// test pattern through the real server engine and asks alice for help; alice's chat window,
// over her signed-in core, shows the request, and her acceptance opens the real viewer on it.

#include "ChatWindowX11.h"
#include "KxClientPeer.h"
#include "KxGrab.h"
#include "KxPeerServer.h"
#include "KxTestPeerProcess.h"
#include "KxVncTestPattern.h"
#include "LocalVncRepeater.h"
#include "chat/CKXRemoteHelp.h"
#include "controls/CKxPushButton.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/CSystemSettings.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messaging/CIMVNCHandler.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"
#include "tools/CKxVNCDialog.h"
#include "tools/CTestVNCDlg.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextEdit>

#define RemoteHelpPeer KX_CHAT_SUITE(RemoteHelpPeerOn)

using kxchattest::ChatWindowX11;
using kxtest::peerCommand;

namespace {

const QSize kBobScreen(640, 480);

// The messages alice's core delivers, by sender and kind.
class Arrivals : public CIMEventHandler
{
public:
    Arrivals() { subscribeEvent(IMEVENT_NEW_MESSAGE_GOT); }
    void HandleEvent(CIMEvent *event) override
    {
        if (CMessageItem *item = static_cast<CIMNewMessageGotEvent *>(event)->getMessageItem())
            seen << qMakePair(item->m_strFromJID, item->m_nType);
    }
    int textsFrom(const char *user) const
    {
        return seen.count(qMakePair(QString::fromLatin1(user), 1));
    }
    int signalsFrom(const char *user) const
    {
        return seen.count(qMakePair(QString::fromLatin1(user), int(MESSAGE_TYPE_VNC)));
    }
    QList<QPair<QString, int>> seen;
};

class RemoteHelpPeer : public ChatWindowX11
{
protected:
    void SetUp() override
    {
        ChatWindowX11::SetUp();
        if (HasFatalFailure())
            return;
        CTestVNCDlg *engine = CTestVNCDlg::GetInstance();
        engine->setEngineFiles(
            QStringLiteral(KX_VNC_SERVER_ENGINE), QStringLiteral(KX_VNC_VIEWER_ENGINE));
        engine->setMessagePresenter([this](const QString &text) { boxes << text; });
        CKxVNCDialog::setStateInterval(10);
        g_nRemoteHelpEvent = 5;
    }
    void TearDown() override
    {
        own.reset();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CTestVNCDlg::Release();
        if (bob)
            bob->quit();
        bob.reset();
        g_nRemoteHelpEvent = 5;
        ChatWindowX11::TearDown();
    }
    int sent(int subKind) const
    {
        int found = 0;
        for (const QJsonObject &m : servers->imServer()->messages().log())
            if (m.value("fId").toString() == QLatin1String("alice") && m.value("type").toInt() == 9
                && m.value("subType").toInt() == subKind)
                ++found;
        return found;
    }

    // Whether something accepts connections on the port of this machine.
    static bool listening(quint16 port)
    {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        return probe.waitForConnected(10000);
    }
    std::unique_ptr<kxtest::TestPeer> signInPeer(const char *user, QTemporaryDir &root)
    {
        auto peer = std::make_unique<kxtest::TestPeer>();
        const bool ok = kxclienttest::startPeer(*peer, QStringLiteral(KX_TESTPEER_PROGRAM),
            *servers, s_ca->caPath(), root.path(), QString::fromLatin1(user),
            QString::fromLatin1(user) + QStringLiteral("-pass"));
        EXPECT_TRUE(ok) << user << ": " << peer->errors().toStdString();
        return ok ? std::move(peer) : nullptr;
    }

    QStringList boxes;
    std::unique_ptr<kxtest::TestPeer> bob;
    QTemporaryDir bobRoot;
};

// The request's text names bob as the directory does, once it is read.
bool knowsBobsName()
{
    return kxtest::waitUntil(
        [] {
            return CIMModels::GetInstance()->getDisplayNameByJID(
                       QStringLiteral("bob"), JID_TYPE_UNKNOWN)
                == QStringLiteral("Bob Builder");
        },
        20000);
}

// bob's request opens alice's remote-help tab; her acceptance opens the viewer on bob's test
// pattern and turns her button into "Disconnect"; the disconnect tells bob and closes both.
TEST_F(RemoteHelpPeer, HelpRequestToViewerAndDisconnect)
{
    CChatDialog *chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(exposed(chat));
    ASSERT_TRUE(knowsBobsName());

    bob = std::make_unique<kxtest::TestPeer>();
    kxtest::TestPeer::Options o;
    o.launcher = QStringList { QStringLiteral(KX_RUN_XVFB),
        QStringLiteral("%1x%2").arg(kBobScreen.width()).arg(kBobScreen.height()) };
    o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
    o.imPort = servers->imServer()->port();
    o.httpsPort = servers->httpServer()->httpsPort();
    o.user = QStringLiteral("bob");
    o.password = QStringLiteral("bob-pass");
    o.root = bobRoot.path();
    o.caFile = s_ca->caPath();
    ASSERT_TRUE(bob->start(o));
    ASSERT_EQ(bob->waitForEvent(50, 30000).value("code").toInt(-1), 0)
        << bob->errors().toStdString();

    const QJsonObject shared
        = bob->call(peerCommand("vnc.share",
                        { { "peer", "alice" }, { "engine", KX_VNC_SERVER_ENGINE }, { "port", 0 },
                            { "repeaterPort", int(servers->vncRepeater()->port()) } }),
            30000);
    ASSERT_TRUE(shared.value("running").toBool()) << bob->errors().toStdString();
    // alice's viewer probes bob at the port his engine listens on.
    CIMModels::GetInstance()->getSystemSettings()->setVNCServerPort(shared.value("port").toInt());

    ASSERT_TRUE(kxtest::waitUntil(
        [chat] { return chat->remoteHelp() && chat->remoteHelp()->isVisible(); }, 30000));
    CKXRemoteHelp *page = chat->remoteHelp();
    EXPECT_FALSE(page->isCaller());
    EXPECT_EQ(page->infoEdit()->toPlainText(),
        QStringLiteral("Bob Builder asks you to help on their desktop."));
    kxtest::grabToFile(chat, "alice-request-" + suffix());

    page->acceptButton()->click();
    ASSERT_TRUE(kxtest::waitUntil([&] { return sent(5) == 1; }, 20000));
    EXPECT_EQ(page->rejectButton()->text(), QStringLiteral("Disconnect"));
    ASSERT_NE(page->viewerWindow(), nullptr);
    CTestVNCDlg *engine = CTestVNCDlg::GetInstance();
    ASSERT_TRUE(kxtest::waitUntil([engine] { return engine->isViewerConnected(); }, 30000))
        << boxes.join(';').toStdString() << bob->errors().toStdString();
    // Alice shares nothing.
    EXPECT_FALSE(engine->isServerRunning());
    QString why;
    const QImage pattern = kxtest::vncTestPattern(kBobScreen);
    EXPECT_TRUE(kxtest::waitUntil(
        [&] {
            QWidget *window = engine->viewerWindow();
            if (!window)
                return false;
            const QImage shown = window->grab(QRect(QPoint(0, 0), kBobScreen)).toImage();
            return kxtest::sameBlock(shown, QPoint(0, 0), pattern, pattern.rect(), &why);
        },
        30000))
        << why.toStdString();
    kxtest::grabToFile(page->viewerWindow(), "alice-viewer-" + suffix());

    QPointer<CKxVNCDialog> viewer = page->viewerWindow();
    page->rejectButton()->click();
    ASSERT_TRUE(kxtest::waitUntil([&] { return sent(7) == 1; }, 20000));
    EXPECT_TRUE(viewer.isNull());
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(CIMBussHandlers::GetInstance()->GetVNCHandler()->sessionCount(), 0);
}

// alice shares her desktop with the real server engine once she accepts bob's control
// request; a restart forged by carol changes nothing; the disconnect closes the port.
TEST_F(RemoteHelpPeer, SharingSideServerAndAForgedRestart)
{
    // A free port for alice's server.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
        port = probe.serverPort();
    }
    CIMModels::GetInstance()->getSystemSettings()->setVNCServerPort(port);
    CChatDialog *chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(exposed(chat));
    ASSERT_TRUE(knowsBobsName());
    bob = signInPeer("bob", bobRoot);
    ASSERT_NE(bob, nullptr);
    QTemporaryDir carolRoot;
    std::unique_ptr<kxtest::TestPeer> carol = signInPeer("carol", carolRoot);
    ASSERT_NE(carol, nullptr);

    // bob asks for control, as his window would.
    const QJsonObject request { { "toId", "alice" }, { "type", 9 }, { "subType", 1 },
        { "scene", "p2p" }, { "fApp", "velka-test" },
        { "body", QStringLiteral("{\"sessionid\":\"{s-bob-1}\",\"ip\":\"127.0.0.1\"}") } };
    ASSERT_GT(
        bob->call(peerCommand("sendRaw", { { "message", request } })).value("command").toInt(), 0);
    ASSERT_TRUE(kxtest::waitUntil(
        [chat] { return chat->remoteHelp() && chat->remoteHelp()->isVisible(); }, 30000));
    CKXRemoteHelp *page = chat->remoteHelp();
    EXPECT_EQ(page->infoEdit()->toPlainText(),
        QStringLiteral("Bob Builder asks to control your desktop."));
    CTestVNCDlg *engine = CTestVNCDlg::GetInstance();
    EXPECT_FALSE(engine->isServerRunning());
    page->acceptButton()->click();
    ASSERT_TRUE(engine->isServerRunning()) << boxes.join(';').toStdString();
    ASSERT_TRUE(kxtest::waitUntil([&] { return sent(3) == 1; }, 20000));
    EXPECT_EQ(page->rejectButton()->text(), QStringLiteral("Disconnect"));
    EXPECT_TRUE(listening(port));
    const QString password = engine->serverPassword();

    // carol forges a restart of the session: nothing restarts, the password stays.
    Arrivals arrivals;
    const QJsonObject forged { { "toId", "alice" }, { "type", 9 }, { "subType", 10 },
        { "scene", "p2p" }, { "fApp", "velka-test" },
        { "body", QStringLiteral("{\"sessionid\":\"{s-bob-1}\",\"ip\":\"127.0.0.1\"}") } };
    ASSERT_GT(
        carol->call(peerCommand("sendRaw", { { "message", forged } })).value("command").toInt(), 0);
    // A text from carol after it: once it is in, the forgery was handled before it.
    const QJsonObject text
        = carol->call(peerCommand("send", { { "to", "alice" }, { "text", "hi" } }));
    ASSERT_FALSE(text.value("failed").toBool());
    ASSERT_TRUE(kxtest::waitUntil([&] { return arrivals.textsFrom("carol") == 1; }, 20000));
    EXPECT_EQ(arrivals.signalsFrom("carol"), 1);
    EXPECT_TRUE(engine->isServerRunning());
    EXPECT_EQ(engine->serverPassword(), password);

    page->rejectButton()->click();
    ASSERT_TRUE(kxtest::waitUntil([&] { return sent(7) == 1; }, 20000));
    EXPECT_FALSE(engine->isServerRunning());
    EXPECT_FALSE(listening(port));
    carol->quit();
}

} // namespace
