// Remote help in alice's person chat window over her signed-in core, the engines the recording
// fake engine: the menu, the requests, the page of a session and what each signal of the peer
// does. Signals come as the core hands them on (the session stored as the core keeps it);
// bob, where his presence matters, is a kx-testpeer. The view draws a signal as a notice of the
// core's text, which the rows of the start and pause of control look for.

#include "ChatWindowX11.h"
#include "FakeVncEngine.h"
#include "KxClientPeer.h"
#include "KxGrab.h"
#include "KxTestPeerProcess.h"
#include "chat/CKXChatTab.h"
#include "chat/CKXRemoteHelp.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxPushButtonEx.h"
#include "input/CKXChatEdit.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMUserPresenceModel.h"
#include "platform/vnc/VncEngineBlocks.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messaging/CIMVNCHandler.h"
#include "store/messages/CMessageItem.h"
#include "tools/CKxVNCDialog.h"
#include "tools/CTestVNCDlg.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUdpSocket>
#include <QUuid>

#define RemoteHelp KX_CHAT_SUITE(RemoteHelpOn)
#define RemoteSignals KX_CHAT_SUITE(RemoteSignalsOn)

using kxchattest::ChatWindowX11;

namespace {

class RemoteHelp : public ChatWindowX11
{
protected:
    void SetUp() override
    {
        ChatWindowX11::SetUp();
        if (HasFatalFailure())
            return;
        fakevnc::reset();
        engine()->setEngineFiles(
            QStringLiteral(KX_VNC_FAKE_ENGINE), QStringLiteral(KX_VNC_FAKE_ENGINE));
        engine()->setMessagePresenter([this](const QString &text) { engineBoxes << text; });
        // The punch goes to the remote-help port, here a socket of the test's.
        ASSERT_TRUE(punch.bind(QHostAddress(QHostAddress::LocalHost), 0));
        CIMModels::GetInstance()->getSystemSettings()->setVNCServerPort(punch.localPort());
        g_nRemoteHelpEvent = 5;
    }
    void TearDown() override
    {
        bob.reset();
        own.reset();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CTestVNCDlg::Release();
        fakevnc::reset();
        g_nRemoteHelpEvent = 5;
        ChatWindowX11::TearDown();
    }
    static CTestVNCDlg *engine() { return CTestVNCDlg::GetInstance(); }
    CIMVNCHandler *vnc() const { return handlers()->GetVNCHandler(); }
    // A session as the core keeps it after the signals it saw.
    void session(const QString &peer, int state, bool viewer, const QString &id = QString())
    {
        CVNCStatus status;
        status.m_nStatus = state;
        status.m_strUserId = peer;
        status.m_strSessionId = id.isEmpty() ? QStringLiteral("{s-%1}").arg(peer) : id;
        status.m_strIP = QStringLiteral("127.0.0.1");
        status.m_bViewer = viewer;
        status.m_strRepeaterIP = QStringLiteral("127.0.0.1");
        status.m_strConnectId = QStringLiteral("ID:16777343");
        vnc()->AddVNC(status);
    }
    // A remote-help signal of the sub-kind as the main window hands it to the window.
    std::unique_ptr<CMessageItem> signal(int subKind, const QString &from = QStringLiteral("bob"))
    {
        auto item = std::make_unique<CMessageItem>();
        item->m_strMsgID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item->m_strFromJID = from;
        item->m_strToJID = QStringLiteral("alice");
        item->m_nJidType = JID_TYPE_USER;
        item->m_nType = MESSAGE_TYPE_VNC;
        item->m_nSubType = subKind;
        item->m_strScene = QStringLiteral("p2p");
        item->m_strStamp = QStringLiteral("2026-12-27 10:00:00");
        return item;
    }
    // The remote-help signals of a sub-kind alice sent, as the server routed them.
    int sent(int subKind) const
    {
        int found = 0;
        for (const QJsonObject &m : servers->imServer()->messages().log())
            if (m.value("fId").toString() == QLatin1String("alice") && m.value("type").toInt() == 9
                && m.value("subType").toInt() == subKind)
                ++found;
        return found;
    }
    // Waits until the server routed count signals of the sub-kind (and no more came by then).
    bool routed(int subKind, int count) const
    {
        return kxtest::waitUntil([&] { return sent(subKind) >= count; }, 20000)
            && sent(subKind) == count;
    }
    static quint32 remoteInput()
    {
        const QByteArray block = fakevnc::serverProperties();
        return kxvnc::word(block.constData(), kxvnc::server::RemoteInput);
    }
    static int calls(const char *name) { return fakevnc::count(QString::fromLatin1(name)); }
    // The page shows, in the side strip or beside the window.
    static bool pageShown(CChatDialog *chat)
    {
        return chat->remoteHelp() && chat->remoteHelp()->isVisible();
    }
    CChatDialog *bobChat()
    {
        CChatDialog *chat = open(QStringLiteral("bob"), 0);
        if (chat) {
            exposed(chat);
            pageLoaded(chat);
            // The page names bob by his card.
            kxtest::waitUntil(
                [] {
                    return CIMModels::GetInstance()->getDisplayNameByJID(
                               QStringLiteral("bob"), JID_TYPE_UNKNOWN)
                        == QStringLiteral("Bob Builder");
                },
                20000);
        }
        return chat;
    }
    void startBob()
    {
        bob = std::make_unique<kxtest::TestPeer>();
        ASSERT_TRUE(bobRoot.isValid());
        ASSERT_TRUE(kxclienttest::startPeer(*bob, QStringLiteral(KX_TESTPEER_PROGRAM), *servers,
            s_ca->caPath(), bobRoot.path(), QStringLiteral("bob"), QStringLiteral("bob-pass")))
            << bob->errors().toStdString();
    }

    QStringList engineBoxes;
    QUdpSocket punch;
    std::unique_ptr<kxtest::TestPeer> bob;
    QTemporaryDir bobRoot;
};

// The menu shows the requests only while the peer's PC is online in the presence model; each
// window has its own actions, which outlive another window's deletion.
TEST_F(RemoteHelp, MenuByPresenceAndPerWindow)
{
    CChatDialog *chat = bobChat();
    ASSERT_NE(chat, nullptr);
    chat->SLOT_RemoterMenuClicked();
    ASSERT_NE(chat->remoteMenu(), nullptr);
    EXPECT_TRUE(chat->remoteMenu()->isVisible());
    EXPECT_FALSE(chat->requestControlAction()->isVisible());
    EXPECT_FALSE(chat->requestHelpAction()->isVisible());
    EXPECT_TRUE(chat->remoteOfflineAction()->isVisible());
    EXPECT_EQ(chat->requestControlAction()->text(), QStringLiteral("Request control"));
    EXPECT_EQ(
        chat->remoteOfflineAction()->text(), QStringLiteral("The contact's computer is offline"));
    chat->remoteMenu()->hide();

    startBob();
    ASSERT_FALSE(HasFatalFailure());
    // The click asks for bob's presence; the answer fills the model for the next click.
    chat->SLOT_RemoterMenuClicked();
    chat->remoteMenu()->hide();
    CIMUserPresenceModel *presence = CIMModels::GetInstance()->getPresenceModel();
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            QList<QString> ids { QStringLiteral("bob") };
            const QList<CIMUserPresenceParam> found = presence->getUserPresence(ids);
            return !found.isEmpty() && int(found.first().getPCPresenceShow()) == 1;
        },
        20000));
    chat->SLOT_RemoterMenuClicked();
    EXPECT_TRUE(chat->requestControlAction()->isVisible());
    EXPECT_TRUE(chat->requestHelpAction()->isVisible());
    EXPECT_FALSE(chat->remoteOfflineAction()->isVisible());
    chat->remoteMenu()->hide();

    // A second window's menu; the first window goes away; the second's actions are its own.
    CChatDialog *carol = open(QStringLiteral("carol"), 0);
    ASSERT_NE(carol, nullptr);
    carol->SLOT_RemoterMenuClicked();
    carol->remoteMenu()->hide();
    QAction *carolControl = carol->requestControlAction();
    EXPECT_NE(carolControl, nullptr);
    main->closeChatDialog(QStringLiteral("bob"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    carolControl->trigger();
    CVNCStatus status;
    EXPECT_TRUE(vnc()->FindVNCByUserID(QStringLiteral("carol"), status));
    EXPECT_FALSE(vnc()->FindVNCByUserID(QStringLiteral("bob"), status));
    EXPECT_TRUE(status.m_bViewer);
}

// Asking for help starts the server first, then the request; the page shows the caller's
// invitation; a second request is refused with the notice; cancel rejects, removes the
// session, closes the page and stops the server; a cancel without a session sends nothing.
TEST_F(RemoteHelp, RequestsAndCancel)
{
    CChatDialog *chat = bobChat();
    ASSERT_NE(chat, nullptr);
    chat->RequestRemoteAssist(1);
    EXPECT_TRUE(engine()->isServerRunning());
    EXPECT_EQ(calls("WinVNCDll_RunServer"), 1);
    ASSERT_TRUE(routed(2, 1));
    CVNCStatus status;
    ASSERT_TRUE(vnc()->FindVNCByUserID(QStringLiteral("bob"), status));
    EXPECT_FALSE(status.m_bViewer);
    CKXRemoteHelp *page = chat->remoteHelp();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(pageShown(chat));
    EXPECT_TRUE(page->isCaller());
    EXPECT_TRUE(page->picture().endsWith(QStringLiteral("/ChatDialog/RemoteHelpImageCaller.png")));
    EXPECT_TRUE(page->acceptButton()->isHidden());
    EXPECT_EQ(page->rejectButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(page->infoEdit()->toPlainText(),
        QStringLiteral("You asked Bob Builder for help. Waiting for the answer…"));
    const QImage shot = kxtest::grabToFile(page, "caller-help-" + suffix());
    const QRect picture = page->imageLabel()->geometry();
    const QColor head
        = shot.pixelColor(picture.center().x(), picture.top() + picture.height() * 35 / 100);
    EXPECT_GT(head.blue(), head.red() + 80) << head.name().toStdString();

    {
        kxclienttest::BoxAnswers boxes;
        chat->RequestRemoteAssist(0);
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen[0].text,
            QStringLiteral("A remote-help session with this contact exists already."));
        EXPECT_EQ(boxes.seen[0].size, QSize(f(344), f(178)));
    }
    EXPECT_EQ(vnc()->sessionCount(), 1);

    QSignalSpy closed(page, SIGNAL(Closem_pChatTab()));
    page->rejectButton()->click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(vnc()->FindVNCByUserID(QStringLiteral("bob"), status));
    EXPECT_FALSE(engine()->isServerRunning());
    EXPECT_EQ(calls("WinVNCDll_DestroyServer"), 1);
    EXPECT_FALSE(pageShown(chat));
    ASSERT_TRUE(routed(4, 1));
    // Again, with no session: the page closes, nothing goes out.
    page->SLOT_CancelBtnClicked();
    EXPECT_EQ(closed.count(), 2);
    // A control request shares nothing and reads as a request.
    chat->RequestRemoteAssist(0);
    EXPECT_EQ(calls("WinVNCDll_RunServer"), 1);
    ASSERT_TRUE(routed(1, 1));
    EXPECT_EQ(page->infoEdit()->toPlainText(),
        QStringLiteral("You asked to control the desktop of Bob Builder. Waiting for the answer…"));
    EXPECT_EQ(sent(4), 1);
    EXPECT_EQ(sent(6), 0);
}

// Without a desktop server (its engine does not load) neither a help request nor the
// acceptance of a control request goes out; the engine's notice told the user.
TEST_F(RemoteHelp, NoServerNoRequestNoAcceptance)
{
    engine()->setEngineFiles(
        QStringLiteral("/nonexistent/vncserver.so"), QStringLiteral(KX_VNC_FAKE_ENGINE));
    CChatDialog *chat = bobChat();
    ASSERT_NE(chat, nullptr);
    chat->RequestRemoteAssist(1);
    EXPECT_FALSE(engine()->isServerRunning());
    EXPECT_EQ(vnc()->sessionCount(), 0);
    EXPECT_FALSE(engineBoxes.isEmpty());

    session(QStringLiteral("bob"), 0, false);
    auto request = signal(1);
    chat->OnNewMessage(request.get());
    ASSERT_NE(chat->remoteHelp(), nullptr);
    chat->remoteHelp()->acceptButton()->click();
    CVNCStatus status;
    ASSERT_TRUE(vnc()->FindVNCByUserID(QStringLiteral("bob"), status));
    EXPECT_EQ(status.m_nStatus, 0);
    EXPECT_TRUE(chat->remoteHelp()->acceptButton()->isVisible());
    // The answer that does go out afterwards is the only remote-help signal alice sent.
    chat->remoteHelp()->rejectButton()->click();
    ASSERT_TRUE(routed(4, 1));
    EXPECT_EQ(sent(2), 0);
    EXPECT_EQ(sent(3), 0);
}

// An incoming request shows the callee's page and widens the window (810 at factor 1, 1215 at
// 1.5), unless the engine is viewing another desktop (refused at once) or there is no session
// of its sender (only drawn).
TEST_F(RemoteHelp, IncomingRequests)
{
    CChatDialog *chat = bobChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(chat->infoPanel()->isVisible());

    // No session: drawn only.
    auto none = signal(1);
    chat->OnNewMessage(none.get());
    EXPECT_FALSE(pageShown(chat));
    // A session, but the request comes from alice's own other device: drawn only.
    session(QStringLiteral("bob"), 0, false);
    auto own = signal(1, QStringLiteral("alice"));
    chat->OnNewMessage(own.get());
    EXPECT_FALSE(pageShown(chat));

    // bob asks for control: alice would share.
    auto request = signal(1);
    chat->OnNewMessage(request.get());
    ASSERT_TRUE(pageShown(chat));
    CKXRemoteHelp *page = chat->remoteHelp();
    EXPECT_FALSE(page->isCaller());
    EXPECT_TRUE(page->picture().endsWith(QStringLiteral("/ChatDialog/RemoteHelpImageCallee.png")));
    EXPECT_TRUE(page->acceptButton()->isVisible());
    EXPECT_EQ(page->acceptButton()->text(), QStringLiteral("Accept"));
    EXPECT_EQ(page->rejectButton()->text(), QStringLiteral("Reject"));
    EXPECT_EQ(page->infoEdit()->toPlainText(),
        QStringLiteral("Bob Builder asks to control your desktop."));
    EXPECT_EQ(chat->minimumWidth(), KX_SCREEN == 1440 ? 1215 : 810);
    EXPECT_EQ(chat->width(), chat->minimumWidth());
    EXPECT_FALSE(chat->infoPanel()->isVisible());
    EXPECT_EQ(page->imageLabel()->size(), QSize(f(141), f(166)));
    EXPECT_EQ(page->acceptButton()->size(), QSize(f(69), f(24)));
    const QImage shot = kxtest::grabToFile(page, "callee-control-" + suffix());
    // The callee's figure is green, drawn in the picture's place.
    const QRect picture = page->imageLabel()->geometry();
    const QColor head
        = shot.pixelColor(picture.center().x(), picture.top() + picture.height() * 35 / 100);
    EXPECT_GT(head.green(), head.red() + 40) << head.name().toStdString();
    EXPECT_GT(head.green(), head.blue() + 40) << head.name().toStdString();

    // bob asks for help while the engine views carol's desktop: refused, nothing shown.
    page->hide();
    vnc()->RemoveVNC(QStringLiteral("{s-bob}"));
    session(QStringLiteral("bob"), 0, true);
    engine()->setHostWindow(chat);
    engine()->setPeer(QStringLiteral("127.0.0.1"), QStringLiteral("carol"));
    engine()->startViewer(QString(), QString(), false);
    ASSERT_TRUE(engine()->isViewerConnected());
    auto busy = signal(2);
    chat->OnNewMessage(busy.get());
    EXPECT_FALSE(pageShown(chat));
    EXPECT_TRUE(routed(4, 1));
}

// A request stored before the window opened shows at once; while the engine views another
// desktop it is refused instead.
TEST_F(RemoteHelp, PendingRequestAtOpening)
{
    session(QStringLiteral("bob"), 0, false);
    CChatDialog *chat = bobChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(pageShown(chat));
    EXPECT_FALSE(chat->remoteHelp()->isCaller());
    EXPECT_EQ(chat->minimumWidth(), KX_SCREEN == 1440 ? 1215 : 810);
    EXPECT_FALSE(chat->infoPanel()->isVisible());
    EXPECT_EQ(chat->chatTab()->CurrentTab(), 2);

    session(QStringLiteral("carol"), 0, true);
    engine()->setHostWindow(chat);
    engine()->setPeer(QStringLiteral("127.0.0.1"), QStringLiteral("dora"));
    engine()->startViewer(QString(), QString(), false);
    ASSERT_TRUE(engine()->isViewerConnected());
    CChatDialog *carol = open(QStringLiteral("carol"), 0);
    ASSERT_NE(carol, nullptr);
    EXPECT_FALSE(carol->remoteHelp()->isVisible());
    EXPECT_TRUE(routed(4, 1));
}

// Accepting bob's control request starts the server and answers; the page shows "Disconnect";
// start-control gives input only after Yes; pause takes it back; the peer's stop ends the
// session, closes the page and stops the server.
TEST_F(RemoteHelp, AcceptedControlAndTheQuestion)
{
    CChatDialog *chat = bobChat();
    ASSERT_NE(chat, nullptr);
    session(QStringLiteral("bob"), 0, false);
    auto request = signal(1);
    chat->OnNewMessage(request.get());
    CKXRemoteHelp *page = chat->remoteHelp();
    ASSERT_NE(page, nullptr);
    page->acceptButton()->click();
    EXPECT_TRUE(engine()->isServerRunning());
    ASSERT_TRUE(routed(3, 1));
    EXPECT_EQ(page->rejectButton()->text(), QStringLiteral("Disconnect"));
    EXPECT_FALSE(page->acceptButton()->isVisible());
    EXPECT_FALSE(page->infoEdit()->isVisible());
    EXPECT_EQ(remoteInput(), 0u);

    {
        kxclienttest::BoxAnswers no(11);
        auto start = signal(8);
        chat->OnNewMessage(start.get());
        ASSERT_EQ(no.seen.size(), 1);
        EXPECT_EQ(no.seen[0].text, QStringLiteral("Allow Bob Builder to control your desktop?"));
        EXPECT_TRUE(no.seen[0].yesNo);
    }
    EXPECT_EQ(remoteInput(), 0u);
    {
        kxclienttest::BoxAnswers yes(10);
        auto start = signal(8);
        chat->OnNewMessage(start.get());
        EXPECT_EQ(yes.seen.size(), 1);
    }
    EXPECT_EQ(remoteInput(), 1u);
    auto pause = signal(9);
    chat->OnNewMessage(pause.get());
    EXPECT_EQ(remoteInput(), 0u);

    auto stop = signal(7);
    chat->OnNewMessage(stop.get());
    CVNCStatus status;
    EXPECT_FALSE(vnc()->FindVNCByUserID(QStringLiteral("bob"), status));
    EXPECT_FALSE(pageShown(chat));
    EXPECT_FALSE(engine()->isServerRunning());
    EXPECT_EQ(g_nRemoteHelpEvent, 5);
}

// Accepting a help request twice opens one viewer window; the peer's stop closes it; a
// rejection of alice's own request closes the page without a word sent.
TEST_F(RemoteHelp, ViewerSideAnswers)
{
    CChatDialog *chat = bobChat();
    ASSERT_NE(chat, nullptr);
    session(QStringLiteral("bob"), 0, true);
    auto request = signal(2);
    chat->OnNewMessage(request.get());
    CKXRemoteHelp *page = chat->remoteHelp();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->infoEdit()->toPlainText(),
        QStringLiteral("Bob Builder asks you to help on their desktop."));
    page->acceptButton()->click();
    QPointer<CKxVNCDialog> viewer = page->viewerWindow();
    ASSERT_FALSE(viewer.isNull());
    page->SLOT_AcceptBtnClicked();
    EXPECT_EQ(page->viewerWindow(), viewer.data());
    int viewers = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        viewers += qobject_cast<CKxVNCDialog *>(w) ? 1 : 0;
    EXPECT_EQ(viewers, 1);
    // The page hides the button once the session runs; the second call still answers.
    EXPECT_FALSE(page->acceptButton()->isVisible());
    ASSERT_TRUE(kxtest::waitUntil([&] { return sent(5) >= 1; }, 20000));
    EXPECT_FALSE(engine()->isServerRunning());

    auto stop = signal(7);
    chat->OnNewMessage(stop.get());
    EXPECT_TRUE(viewer.isNull());
    EXPECT_FALSE(pageShown(chat));
    EXPECT_EQ(vnc()->sessionCount(), 0);

    // alice asks bob for control; bob rejects (the core drops the session on the rejection).
    chat->RequestRemoteAssist(0);
    ASSERT_TRUE(pageShown(chat));
    ASSERT_TRUE(routed(1, 1));
    const int before = servers->imServer()->messages().log().size();
    CVNCStatus status;
    ASSERT_TRUE(vnc()->FindVNCByUserID(QStringLiteral("bob"), status));
    vnc()->RemoveVNC(status.m_strSessionId);
    auto reject = signal(4);
    chat->OnNewMessage(reject.get());
    EXPECT_FALSE(pageShown(chat));
    EXPECT_EQ(g_nRemoteHelpEvent, 5);
    // A text after it is the next thing alice sends.
    chat->edit()->setPlainText(QStringLiteral("after the rejection"));
    chat->SLOT_SendBtnClick();
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return servers->imServer()->messages().log().size() > before; }, 20000));
    EXPECT_TRUE(
        QString::fromUtf8(QJsonDocument(servers->imServer()->messages().log().at(before)).toJson())
            .contains(QStringLiteral("after the rejection")));
}

// The server runs while any session shares alice's desktop and stops with the last one.
TEST_F(RemoteHelp, ServerStopsWithTheLastSharingSession)
{
    CChatDialog *chat = bobChat();
    ASSERT_NE(chat, nullptr);
    CChatDialog *carolChat = open(QStringLiteral("carol"), 0);
    ASSERT_NE(carolChat, nullptr);
    session(QStringLiteral("bob"), 0, false);
    session(QStringLiteral("carol"), 0, false);
    auto fromBob = signal(1);
    chat->OnNewMessage(fromBob.get());
    auto fromCarol = signal(1, QStringLiteral("carol"));
    carolChat->OnNewMessage(fromCarol.get());
    chat->remoteHelp()->acceptButton()->click();
    carolChat->remoteHelp()->acceptButton()->click();
    EXPECT_EQ(calls("WinVNCDll_RunServer"), 1);
    chat->remoteHelp()->rejectButton()->click();
    EXPECT_TRUE(engine()->isServerRunning());
    EXPECT_EQ(calls("WinVNCDll_DestroyServer"), 0);
    ASSERT_TRUE(routed(7, 1));
    // The window's close cancels its session too.
    carolChat->ConfirmClose(false);
    EXPECT_FALSE(engine()->isServerRunning());
    EXPECT_EQ(vnc()->sessionCount(), 0);
    EXPECT_TRUE(routed(7, 2));
}

// Sub-kinds 8 to 12 act only for a running session whose peer sent them, and (but for the
// punch) only while alice shares her desktop; everything else is drawn (12 never) and logged.
struct SignalRow
{
    const char *name;
    int subKind;
    int state; // -1 no session
    bool fromPeer;
    bool viewer;
    bool acts;
};

void PrintTo(const SignalRow &row, std::ostream *os)
{
    *os << row.name;
}

class RemoteSignals : public RemoteHelp, public ::testing::WithParamInterface<SignalRow>
{
};

TEST_P(RemoteSignals, ActOnlyForTheirSession)
{
    const SignalRow &row = GetParam();
    CChatDialog *chat = bobChat();
    ASSERT_NE(chat, nullptr);
    engine()->startServer(QStringLiteral("127.0.0.1"), false);
    ASSERT_TRUE(engine()->isServerRunning());
    if (row.state >= 0)
        session(QStringLiteral("bob"), row.state, row.viewer);
    if (row.subKind == 9)
        engine()->allowRemoteInput();
    const int runs = calls("WinVNCDll_RunServer");
    const int destroys = calls("WinVNCDll_DestroyServer");
    const int links = calls("WinVNCDll_ListenForClient");
    kxclienttest::BoxAnswers yes(10);
    auto item = signal(row.subKind, row.fromPeer ? QStringLiteral("bob") : QStringLiteral("alice"));
    chat->OnNewMessage(item.get());
    switch (row.subKind) {
    case 8:
        EXPECT_EQ(remoteInput(), row.acts ? 1u : 0u);
        EXPECT_EQ(yes.seen.size(), row.acts ? 1 : 0);
        break;
    case 9:
        // Input was on; only a pause that acts takes it back.
        EXPECT_EQ(remoteInput(), row.acts ? 0u : 1u);
        break;
    case 10:
        EXPECT_EQ(calls("WinVNCDll_DestroyServer") - destroys, row.acts ? 1 : 0);
        EXPECT_EQ(calls("WinVNCDll_RunServer") - runs, row.acts ? 1 : 0);
        break;
    case 11: {
        const bool arrived = row.acts
            ? kxtest::waitUntil([&] { return punch.hasPendingDatagrams(); }, 20000)
            : punch.hasPendingDatagrams();
        EXPECT_EQ(arrived, row.acts);
        break;
    }
    case 12:
        EXPECT_EQ(calls("WinVNCDll_ListenForClient") - links, row.acts ? 1 : 0);
        break;
    }
    EXPECT_TRUE(engine()->isServerRunning());
    // Acted on or not, the start and the pause are drawn.
    if (row.subKind == 8 || row.subKind == 9) {
        const QString text = row.subKind == 8 ? QStringLiteral("IDS_TAB_START_CONTROL")
                                              : QStringLiteral("IDS_TAB_PAUSE_CONTROL");
        EXPECT_TRUE(kxtest::waitUntil(
            [&] { return chat->view()->page()->mainFrame()->toHtml().contains(text); }, 20000));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RemoteSignals,
    ::testing::Values(SignalRow { "startSharingRunning", 8, 1, true, false, true },
        SignalRow { "startNoSession", 8, -1, true, false, false },
        SignalRow { "startWaiting", 8, 0, true, false, false },
        SignalRow { "startFromOwnDevice", 8, 1, false, false, false },
        SignalRow { "startWhileViewing", 8, 1, true, true, false },
        SignalRow { "pauseSharingRunning", 9, 1, true, false, true },
        SignalRow { "pauseWhileViewing", 9, 1, true, true, false },
        SignalRow { "pauseFromOwnDevice", 9, 1, false, false, false },
        SignalRow { "restartSharingRunning", 10, 1, true, false, true },
        SignalRow { "restartWaiting", 10, 0, true, false, false },
        SignalRow { "restartWhileViewing", 10, 1, true, true, false },
        SignalRow { "restartFromOwnDevice", 10, 1, false, false, false },
        SignalRow { "punchRunning", 11, 1, true, true, true },
        SignalRow { "punchNoSession", 11, -1, true, false, false },
        SignalRow { "punchFromOwnDevice", 11, 1, false, false, false },
        SignalRow { "linkSharingRunning", 12, 1, true, false, true },
        SignalRow { "linkWhileViewing", 12, 1, true, true, false },
        SignalRow { "linkWaiting", 12, 0, true, false, false },
        SignalRow { "linkFromOwnDevice", 12, 1, false, false, false }),
    [](const ::testing::TestParamInfo<SignalRow> &info) { return std::string(info.param.name); });

} // namespace
