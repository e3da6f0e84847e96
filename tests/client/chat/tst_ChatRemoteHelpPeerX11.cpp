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
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messaging/CIMVNCHandler.h"
#include "tools/CKxVNCDialog.h"
#include "tools/CTestVNCDlg.h"

#include <QTemporaryDir>
#include <QTextEdit>

#define RemoteHelpPeer KX_CHAT_SUITE(RemoteHelpPeerOn)

using kxchattest::ChatWindowX11;
using kxtest::peerCommand;

namespace {

const QSize kBobScreen(640, 480);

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

    QStringList boxes;
    std::unique_ptr<kxtest::TestPeer> bob;
    QTemporaryDir bobRoot;
};

// bob's request opens alice's remote-help tab; her acceptance opens the viewer on bob's test
// pattern and turns her button into "Disconnect"; the disconnect tells bob and closes both.
TEST_F(RemoteHelpPeer, HelpRequestToViewerAndDisconnect)
{
    CChatDialog *chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(exposed(chat));
    ASSERT_TRUE(kxtest::waitUntil(
        [] {
            return CIMModels::GetInstance()->getDisplayNameByJID(
                       QStringLiteral("bob"), JID_TYPE_UNKNOWN)
                == QStringLiteral("Bob Builder");
        },
        20000));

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

} // namespace
