// The main window over alice's signed-in core: show modes, chat windows, docking, openers, the
// skin picker, the service counter, the organisation marks, and a message from a second user.
#include "MainDialogX11.h"

#include "KxGrab.h"
#include "KxTestFiles.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "MainWindowPeer.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTabWidget.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "directory/types/CIMOrgEvents.h"
#include "foundation/CDialogManager.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"
#include "lifecycle/CIMPostLoginSteps.h"
#include "mainwindow/CColorPickDlg.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxConversationController.h"
#include "mainwindow/CServiceManagement.h"
#include "mainwindow/CTokenBridge.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMRosterModel.h"
#include "platform/CWindowMessages.h"
#include "platform/IWindowMessages.h"
#include "platform/KxPlatform.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CUserSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messages/CSetCacheParam.h"
#include "session/user/CIMUserHandler.h"
#include "store/CMessageNotificationManager.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CMessageNotificationItem.h"
#include "teams/TeamEvents.h"

#include <QDate>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

namespace kxmaintest {

namespace {

// alice (owner of Ops, with bob) has bob as a contact; both have cards.
const char kMainFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "profile": {"uid": "alice", "cn": "Alice Liddell"}, "sign": "first words",
     "contacts": [{"id": 11, "name": "Friends", "type": 1, "members": ["bob"]}]},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token",
     "profile": {"uid": "bob", "cn": "Bob Builder"}},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token"}
  ],
  "teams": [
    {"team_id": "1000000000000001", "name": "Ops", "type": "group",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]}
  ]
})";

} // namespace

// startClient signs alice in with the fixture's data. A failed ASSERT inside it ends that function
// but not this one, so the failure is asked for before a window is built on a client that did not
// start.
void MainDialogX11::SetUp()
{
    startClient(kMainFixture, "alice", "alice-pass");
    if (HasFatalFailure())
        return;
    // The fonts are set before makeWindow, so that the controls created with the window already
    // find them.
    CKxControls::setFontName(KxClient::skinStyle()->getFontName());
    CKxControls::setFontSize(KxClient::skinStyle()->getFontSize());
    makeWindow();
}

// The order matters: the window goes first, then the factory, then whatever they left to
// deleteLater, and after that the singletons they use. The base class takes the client down last.
void MainDialogX11::TearDown()
{
    window.reset();
    factory.reset();
    // Objects passed to deleteLater wait for an event loop. Naming DeferredDelete delivers these
    // deletions here, before the objects they may refer to are released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Steps begun after sign-in may still be running and use the client. The result is not
    // checked, so after 60 seconds the teardown goes on regardless.
    kxtest::waitUntil([] { return CIMPostLoginSteps::isSettled(); }, 60000);
    CUIEventInstance::Release();
    KxClient::releaseSkinStyle();
    // The style sheet belongs to the application, not to the window, and would carry over into the
    // next test.
    qApp->setStyleSheet(QString());
    ClientCoreTest::TearDown();
}

// Destroys the present window before building the next, so two never exist together. The factory
// is new as well, which starts its log empty. The returned pointer stays owned by the fixture and
// is valid until the window is replaced or reset.
CMainDialog *MainDialogX11::makeWindow(const MainDialogDesktop &desktop)
{
    window.reset();
    factory = std::make_shared<RecordingFactory>();
    window = std::make_unique<CMainDialog>(nullptr, factory, MainDialogIntervals(), desktop);
    return window.get();
}

namespace {

// Asked of the models on each call instead of being kept, so that no test holds on to an account
// of an earlier sign-in.
CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

CUserSettings *userSettings()
{
    return account()->getUserSettings();
}

// Works on a local copy of the cached settings, so the entry takes effect through the
// setUserCacheInfo at the end. Nothing is sent to the server here. The flag chooses between the
// table of service numbers and that of teams.
void mute(const QString &jid, bool serviceNumber)
{
    CSetCacheParam cache = account()->getUserCacheInfo();
    (serviceNumber ? cache.getServiceNos() : cache.getGroups())[jid.toStdString()] = "b";
    account()->setUserCacheInfo(cache);
}

// The id is built from the arguments, for example "m-bob-alice-1". Two messages with the same
// sender, receiver and type therefore share an id, and a test that needs them apart must set
// m_strMsgID itself.
CMessageItem message(const QString &from, const QString &to, int jidType, const QString &scene)
{
    CMessageItem item;
    item.m_strMsgID = QStringLiteral("m-%1-%2-%3").arg(from, to).arg(jidType);
    item.m_strFromJID = from;
    item.m_strToJID = to;
    item.m_nJidType = jidType;
    item.m_strScene = scene;
    item.m_nType = 1;
    item.m_strBody = QStringLiteral("hello");
    return item;
}

} // namespace

using KX_MAIN_SUITE = MainDialogX11;

// Runs one table of messages through showModeOf. The mutes and bob's silent setting are in place
// for all rows, so each row also shows which rule wins when several apply.
TEST_F(KX_MAIN_SUITE, ShowModesFollowSettingsMutesAndSenders)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString ops = QString::fromLatin1(kxclienttest::TEAM_OPS);
    mute(ops, false);
    mute(QStringLiteral("sn_muted"), true);
    // This makes bob's own show type 2. The ordinary message from him in the first row is still
    // expected as 0, because there the pop-up setting comes before it.
    userSettings()->setGroupChatShowType(QStringLiteral("bob"), GROUPCHAT_SHOW_SILENT);
    struct Row
    {
        const char *name;
        bool popup;
        CMessageItem item;
        int mode;
    };
    // Differs from the plain team message only in naming alice, which lifts the expected mode of
    // the muted team from 2 to 1.
    CMessageItem mention = message(QStringLiteral("bob"), ops, 2, QStringLiteral("team_g"));
    mention.m_listAtMembers << QStringLiteral("alice");
    // Has no body, like the message named empty, yet 0 is expected instead of -1. The sub-type
    // must therefore be looked at before the rule for empty bodies, and before the team's mute.
    CMessageItem nudge = message(QStringLiteral("bob"), ops, 2, QStringLiteral("team_g"));
    nudge.m_nSubType = 15;
    nudge.m_strBody.clear();
    CMessageItem empty
        = message(QStringLiteral("bob"), QStringLiteral("alice"), 1, QStringLiteral("p2p"));
    empty.m_strBody.clear();
    CMessageItem help
        = message(QStringLiteral("bob"), QStringLiteral("alice"), 1, QStringLiteral("p2p"));
    help.m_nType = 9;
    help.m_nSubType = 7;
    // Used in two rows: with the pop-up setting on, the muted service number gives 1, and with it
    // off, 2.
    CMessageItem service = message(
        QStringLiteral("sn_muted"), QStringLiteral("sn_muted"), 16, QStringLiteral("p2p"));
    service.m_nType = 7;
    const Row rows[] = {
        { "pop-up setting, a person", true,
            message(QStringLiteral("bob"), QStringLiteral("alice"), 1, QStringLiteral("p2p")), 0 },
        { "pop-up setting, a service number", true, service, 1 },
        { "muted team without mention", false,
            message(QStringLiteral("bob"), ops, 2, QStringLiteral("team_g")), 2 },
        { "muted team with mention", false, mention, 1 },
        { "muted service number", false, service, 2 },
        { "own phone", false,
            message(QStringLiteral("alice"), QStringLiteral("alice"), 14, QStringLiteral("p2p_pc")),
            1 },
        { "a forged p2p_pc is the sender's own show type", false,
            message(QStringLiteral("bob"), QStringLiteral("alice"), 1, QStringLiteral("p2p_pc")),
            2 },
        { "vibrate from a muted team", false, nudge, 0 },
        { "empty body", false, empty, -1 },
        { "remote-help disconnect", false, help, 2 },
        { "sent from this client", false,
            message(QStringLiteral("alice"), QStringLiteral("bob"), 1, QStringLiteral("p2p")), -1 },
    };
    for (const Row &row : rows) {
        // Set for each row, so that no row depends on the one before it.
        userSettings()->setPromptPopup(row.popup);
        EXPECT_EQ(window->showModeOf(row.item, false), row.mode) << row.name;
        // The second argument overrides everything in the table: a message already shown in a
        // window gives -1 whatever its kind.
        EXPECT_EQ(window->showModeOf(row.item, true), -1) << row.name << " (shown in a window)";
    }
    userSettings()->setPromptPopup(false);
}

// Sends two messages of the same scene, "p2p_pc", through a window whose factory offers a phone
// window. They differ in sender and type, so the scene alone must not decide the route.
TEST_F(KX_MAIN_SUITE, OnlyTheOwnPhoneReachesTheOwnPhoneWindow)
{
    ASSERT_FALSE(HasFatalFailure());
    // Answers that a phone window exists, which the route to it depends on, and logs the sender of
    // each message that arrives there.
    struct PhoneFactory : RecordingFactory
    {
        bool hasMyPhoneWindow() override { return true; }
        void myPhoneNewMessage(CMessageItem *item) override
        {
            log << QStringLiteral("myPhoneNewMessage(%1)").arg(item->m_strFromJID);
        }
    };
    // Kept under its own type beside the fixture's base pointer. The window is reset before the
    // factory is exchanged, and the new one is built with the default intervals and desktop.
    auto phone = std::make_shared<PhoneFactory>();
    window.reset();
    factory = phone;
    window = std::make_unique<CMainDialog>(nullptr, phone);
    userSettings()->setPromptPopup(false);
    CMessageItem own
        = message(QStringLiteral("alice"), QStringLiteral("alice"), 14, QStringLiteral("p2p_pc"));
    CMessageItem forged
        = message(QStringLiteral("bob"), QStringLiteral("alice"), 1, QStringLiteral("p2p_pc"));
    window->deliverNewMessage(&own, true);
    window->deliverNewMessage(&forged, true);
    // Checked by sender, since the log line carries nothing else of the message.
    EXPECT_TRUE(phone->log.contains(QStringLiteral("myPhoneNewMessage(alice)")));
    EXPECT_FALSE(phone->log.contains(QStringLiteral("myPhoneNewMessage(bob)")));
    // The forged one is bob's unread message.
    EXPECT_TRUE(account()->getMessageNotificationManager()->checkNewMessageExist(
        QStringLiteral("bob"), true, false));
}

// Follows three chat windows through placement, reuse and closing. Each step relies on the windows
// and positions left by the one before.
TEST_F(KX_MAIN_SUITE, ChatWindowsArePlacedOnePerJid)
{
    ASSERT_FALSE(HasFatalFailure());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    window->openChatDialog(QStringLiteral("bob"), QStringLiteral("alice"), 0, 0);
    ASSERT_EQ(window->chatWindowCount(), 1);
    QWidget *first = window->findChatDialog(QStringLiteral("bob"))->widget();
    // The first window is centred in the available area: one of 600 by 500 on 1920 by 1080 would
    // stand at (660, 290).
    EXPECT_EQ(first->pos(),
        QPoint((area.width() - first->width()) / 2, (area.height() - first->height()) / 2));

    window->openChatDialog(
        QString::fromLatin1(kxclienttest::TEAM_OPS), QStringLiteral("alice"), 2, 1);
    QWidget *second = window->findChatDialog(QString::fromLatin1(kxclienttest::TEAM_OPS))->widget();
    // Later windows step down and to the right from the last one, by a fixed offset that is not
    // scaled.
    EXPECT_EQ(second->pos(), first->pos() + QPoint(20, 35));
    EXPECT_TRUE(
        factory->log.contains(QStringLiteral("createChatWindow(%1,1)").arg(kxclienttest::TEAM_OPS)))
        << "a discussion's type 2 becomes 1";

    // Leaves 5 pixels at the right. The next step of 20 would push a window of this width 15
    // pixels over the edge, so the cascade is expected to start again at (20, 22).
    second->move(area.width() - second->width() - 5, 100);
    window->openChatDialog(QStringLiteral("carol"), QStringLiteral("alice"), 0, 0);
    EXPECT_EQ(window->findChatDialog(QStringLiteral("carol"))->widget()->pos(), QPoint(20, 22));

    // Opening bob a second time reuses his window: the count stays at three, and the existing
    // window is asked to check for messages and send its read notices.
    window->openChatDialog(QStringLiteral("bob"), QStringLiteral("alice"), 0, 0);
    EXPECT_EQ(window->chatWindowCount(), 3);
    EXPECT_EQ(factory->log.filter(QStringLiteral("createChatWindow(bob")).size(), 1);
    EXPECT_EQ(factory->log.filter(QStringLiteral("bob:CheckNewMessage")).size(), 1);
    EXPECT_EQ(factory->log.filter(QStringLiteral("bob:SendReadNotices")).size(), 1);

    // The own id opens the own information window, never a chat.
    window->openChatDialog(QStringLiteral("alice"), QStringLiteral("alice"), 0, 0);
    EXPECT_EQ(window->chatWindowCount(), 3);
    EXPECT_EQ(window->registry(KxClient::InformationRegistry)->count(), 1);

    // Closed: deleted by the check timer's next pass, not at once.
    window->closeChatDialog(QStringLiteral("carol"));
    // A closed window leaves the open count at once but is still held in a second list until the
    // timer's pass. The slot is called directly below instead of waiting for the timer.
    EXPECT_EQ(window->chatWindowCount(), 2);
    EXPECT_EQ(window->closedChatWindowCount(), 1);
    EXPECT_FALSE(factory->log.contains(QStringLiteral("deleted(carol)")));
    window->slot_timerCheckChatDialogDeleted();
    EXPECT_TRUE(factory->log.contains(QStringLiteral("deleted(carol)")));
}

// With the setting on, chats become pages of one container, which the factory makes when it is
// first needed.
TEST_F(KX_MAIN_SUITE, CombinedChatsBecomePagesAndRestoreBeside)
{
    ASSERT_FALSE(HasFatalFailure());
    // Must be set before the first chat opens, because it decides whether the chat gets its own
    // window or a page.
    userSettings()->setCombineChatDialog(true);
    window->openChatDialog(QStringLiteral("bob"), QStringLiteral("alice"), 0, 0);
    window->openChatDialog(QStringLiteral("carol"), QStringLiteral("alice"), 0, 0);
    ASSERT_NE(factory->combined, nullptr);
    EXPECT_EQ(factory->combined->ChatDialogCount(), 2);
    EXPECT_TRUE(factory->log.contains(QStringLiteral("bob:ShowHeadPhoto(0)")));
    // A known position for the container makes the restored window's place exact: (100, 80) plus
    // the cascade step (20, 35) is (120, 115).
    factory->combined->widget()->move(100, 80);
    QWidget *bob = window->findChatDialog(QStringLiteral("bob"))->widget();
    window->SLOT_RestoreChatDialog(bob);
    EXPECT_EQ(factory->combined->ChatDialogCount(), 1);
    EXPECT_EQ(bob->size(), QSize(f(598), f(522)));
    EXPECT_EQ(bob->pos(), QPoint(120, 115));
    window->closeChatDialog(QStringLiteral("carol"));
    EXPECT_EQ(factory->combined->ChatDialogCount(), 0);
    // Closing the last page hides the container; it is not destroyed, as its widget can still be
    // asked here.
    EXPECT_TRUE(factory->combined->widget()->isHidden());
    userSettings()->setCombineChatDialog(false);
}

// Moves the window to each edge and slides it out and back. Sliding runs over time, so each step
// waits for the real position before the next begins.
TEST_F(KX_MAIN_SUITE, DocksAtTheTopAndRightEdges)
{
    ASSERT_FALSE(HasFatalFailure());
    userSettings()->setAutoHideMainPanel(true);
    window->show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return window->windowHandle()->isExposed(); }));
    EXPECT_EQ(window->size(), QSize(f(280), f(688)));
    // The width of the strip at the screen edge, 5 at factor 1.0 and int(7.5) = 7 at 1.5. It is
    // what stays visible of a hidden window and also how far a shown one reaches past the edge.
    const int e = int(5 * f.factor());
    const int screen = QGuiApplication::primaryScreen()->geometry().width();
    struct Row
    {
        const char *name;
        QPoint to;
        int side;
        QPoint shown;
        QPoint hidden;
    };
    const int w = window->width();
    const int h = window->height();
    // At factor 1.0 the window is 280 by 688. At the top it hides at y = 5 - 688 = -683 and shows
    // at -5. On the right of a screen 1920 wide it hides at x = 1915 and shows at 1645.
    const Row rows[] = {
        { "top", QPoint(300, 0), 1, QPoint(300, -e), QPoint(300, -h + e) },
        { "right", QPoint(screen - w, 100), 3, QPoint(screen - w + e, 100),
            QPoint(screen - e, 100) },
        { "left", QPoint(0, 100), 2, QPoint(-e, 100), QPoint(-w + e, 100) },
        { "none", QPoint(400, 100), 0, QPoint(400, 100), QPoint(400, 100) },
    };
    for (const Row &row : rows) {
        window->move(row.to);
        // The window system applies a move later, and the docking side follows from the real
        // position, so the side is read after the move has arrived.
        ASSERT_TRUE(kxtest::waitUntil([&] { return window->pos() == row.to; })) << row.name;
        EXPECT_EQ(window->dockSide(), row.side) << row.name;
        // Away from the edges there is nothing to slide to: hideToEdge must leave the window
        // alone, and the remaining checks do not apply.
        if (row.side == 0) {
            EXPECT_FALSE(window->canSlideOut()) << row.name;
            window->hideToEdge();
            EXPECT_FALSE(window->isSliding()) << row.name;
            continue;
        }
        window->move(row.to);
        EXPECT_EQ(window->hiddenPosition(), row.hidden) << row.name;
        window->hideToEdge();
        EXPECT_TRUE(window->isSliding()) << row.name;
        // A slide asked for while one runs is ignored.
        window->showFromEdge();
        ASSERT_TRUE(kxtest::waitUntil([&] { return !window->isSliding(); })) << row.name;
        // Ending at the hidden place also proves that the showFromEdge during the slide had no
        // effect. The same call is accepted further down, once nothing is moving.
        EXPECT_EQ(window->pos(), row.hidden) << row.name;
        EXPECT_TRUE(window->dockTimer()->isActive()) << row.name;
        window->showFromEdge();
        ASSERT_TRUE(kxtest::waitUntil([&] { return !window->isSliding(); })) << row.name;
        EXPECT_EQ(window->pos(), row.shown) << row.name;
    }
    // At 1.5 a window of height 1032 hides at -1025 and shows at -7.
    if (f.factor() == 1.5) {
        EXPECT_EQ(h, 1032);
        EXPECT_EQ(-h + e, -1025);
    }
    userSettings()->setAutoHideMainPanel(false);
}

TEST_F(KX_MAIN_SUITE, OpenersReplaceOrKeepTheirWindows)
{
    ASSERT_FALSE(HasFatalFailure());
    window->showAddFriendDialog(0);
    // A QPointer turns null when its object is deleted, so it tells a window that was destroyed
    // from one that was merely hidden.
    QPointer<CKxGeneralDialog> first = window->addFriendDialog();
    ASSERT_TRUE(first);
    window->showAddFriendDialog(1);
    // Checked straight after the call: the old window must be gone by the time showAddFriendDialog
    // returns, not at some later event.
    EXPECT_TRUE(first.isNull()) << "an open add-friend window is replaced";
    EXPECT_TRUE(window->addFriendDialog());

    // One unread notice, added again further down. Opening the notice list must clear the entry
    // both times, when the window is created and when the existing one is used again.
    CMessageNotificationItem notice;
    notice.m_strJID = QStringLiteral("notice==group");
    notice.m_nJIDType = 15;
    notice.m_strMsgId = QStringLiteral("n1");
    notice.m_nMsgType = 2;
    account()->getMessageNotificationManager()->addNewMessage(&notice);
    window->showGroupSystemNoticeDialog();
    QPointer<CKxGeneralDialog> kept = window->groupNoticeDialog();
    EXPECT_FALSE(account()->getMessageNotificationManager()->checkNewMessageExist(
        QStringLiteral("notice==group"), true, false));
    account()->getMessageNotificationManager()->addNewMessage(&notice);
    window->showGroupSystemNoticeDialog();
    EXPECT_EQ(window->groupNoticeDialog(), kept.data()) << "the notice list is kept";
    EXPECT_EQ(factory->log.filter(QStringLiteral("createGroupSystemNoticeDialog")).size(), 1);
    EXPECT_FALSE(account()->getMessageNotificationManager()->checkNewMessageExist(
        QStringLiteral("notice==group"), true, false));

    // The settings window and the service desk are the program's, through the factory.
    window->onSettingClicked();
    window->onRV7300Clicked();
    // The whole filtered list is compared, so a second call or a changed order would fail as well.
    EXPECT_EQ(
        factory->log.filter(QRegularExpression(QStringLiteral("^show(Settings|ServiceDesk)"))),
        QStringList({ QStringLiteral("showSettings()"), QStringLiteral("showServiceDesk()") }));

    window->showNewGroupDialog(
        { QStringLiteral("alice"), QStringLiteral("bob") }, {}, false, QString(), true);
    EXPECT_TRUE(factory->log.contains(QStringLiteral("createNewGroupDialog(0,0,,alice,bob,)")));
    // The path goes in with backslashes and is expected to reach the factory with forward slashes.
    window->showChangeHeadPhotoDialog(QStringLiteral("C:\\photos\\me.png"));
    EXPECT_TRUE(
        factory->log.contains(QStringLiteral("createChangeHeadPhotoDialog(C:/photos/me.png)")));
}

// Walks through preview, cancel, default and OK in one session of the picker, comparing the colour
// in use with what stands on disk after each.
TEST_F(KX_MAIN_SUITE, ThePickerWritesUserIniOnlyOnOk)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString ini = userSettings()->getUserHomePath() + QStringLiteral("/user.ini");
    // A saved starting colour gives the file a known content and gives cancel something to go back
    // to.
    userSettings()->setSkinColor(QStringLiteral("#2F9AF5"));
    ASSERT_TRUE(userSettings()->saveSettings());
    // Reads the file again from disk at each call, so the comparisons do not see the settings
    // object's own state. A file that cannot be opened reads as an empty string.
    auto fileText = [&] {
        QFile file(ini);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    };
    const QString before = fileText();
    window->show();
    window->slot_onSkinClicked();
    ASSERT_TRUE(window->colorPicker());
    window->colorPicker()->setColor(QColor(QStringLiteral("#804020")));
    // The slot is called as the picker's signal would do it. The new colour is in use at once,
    // although nothing is saved.
    window->slot_ColorSelected(QColor(QStringLiteral("#804020")));
    EXPECT_EQ(CSkinStyle::getSkinQColor(), QColor(QStringLiteral("#804020")));
    EXPECT_EQ(fileText(), before) << "a preview writes nothing";
    window->slot_ColorCancelClicked();
    EXPECT_EQ(CSkinStyle::getSkinQColor(), QColor(QStringLiteral("#2F9AF5")));
    // Unlike a preview, the default goes into the settings object right away, but the file still
    // waits for OK.
    window->slot_ColorDefaultClicked();
    EXPECT_EQ(userSettings()->getSkinColor(), QStringLiteral("#009CFF"));
    EXPECT_EQ(fileText(), before);
    window->slot_ColorOkClicked();
    // The search leaves out the "#" and ignores case, so it does not depend on how the colour is
    // spelled in the file.
    EXPECT_TRUE(fileText().contains(QStringLiteral("009CFF"), Qt::CaseInsensitive));
}

TEST_F(KX_MAIN_SUITE, TheOrganisationMarkFollowsTheUpdateDate)
{
    ASSERT_FALSE(HasFatalFailure());
    window->show();
    struct Row
    {
        const char *name;
        QString time;
        bool marked;
    };
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    // The rows share one window, so the mark has to go on and off again as the date changes. An
    // empty time stands for an organisation that was not synced yet, and it gives no mark.
    const Row rows[] = {
        { "never synced", QString(), false },
        { "synced yesterday", QDateTime::currentDateTime().addDays(-1).toString(format), true },
        { "synced today", QDateTime::currentDateTime().toString(format), false },
    };
    for (const Row &row : rows) {
        userSettings()->setOrgUpdateTime(row.time);
        window->updateOrgSyncMark();
        // isHidden reports the mark's own state. isVisible would also be false when a parent, such
        // as a page that is not in front, is hidden.
        EXPECT_EQ(!window->orgRedMark()->isHidden(), row.marked) << row.name;
    }
}

TEST_F(KX_MAIN_SUITE, TwoDirectoryRefreshesSwapThePageOnce)
{
    ASSERT_FALSE(HasFatalFailure());
    window->show();
    // Both events are posted before either is handled, and they are handed to the bus without
    // being deleted here.
    for (int i = 0; i < 2; ++i) {
        auto *event = new CIMOrgRefreshEvent();
        event->setErrorCode(2);
        CIMEventBus::GetInstance()->postEvent(event);
    }
    ASSERT_TRUE(kxtest::waitUntil([&] { return window->isOrganizationReady(); }));
    // Being ready shows that the first event was handled. Settling lets the second run too;
    // without it, a second swap could come after the count was read.
    ASSERT_TRUE(settle());
    EXPECT_EQ(window->orgReadyCount(), 1);
    EXPECT_FALSE(window->organizationContainer()->isHidden());
    EXPECT_GE(window->postLoginSteps()->roleRequests(), 1) << "the start-up role request";
    // The number of start-up requests is not fixed, so the sync is measured by the difference:
    // exactly one more.
    const int before = window->postLoginSteps()->roleRequests();
    window->startOrgSync();
    EXPECT_EQ(window->postLoginSteps()->roleRequests(), before + 1);
    EXPECT_EQ(window->mainTabIndex(), 3);
}

// The one test here with a real second client: the message travels from bob's peer through the
// local server into alice's window.
TEST_F(KX_MAIN_SUITE, AMessageFromBobMovesHisConversationToTheTop)
{
    ASSERT_FALSE(HasFatalFailure());
    // An alerting unread entry, not a window opened at once.
    userSettings()->setPromptPopup(false);
    window->initUserInfo();
    // There is no show() in this test; it is initUserInfo that has to bring the window on screen.
    ASSERT_TRUE(kxtest::waitUntil([&] { return window->windowHandle()->isExposed(); }));
    // The own card fills the name and signature when it arrives.
    EXPECT_TRUE(kxtest::waitUntil(
        [&] { return window->nameLabel()->text() == QStringLiteral("Alice Liddell"); }));
    // Declared before the peer, so that bob's data folder outlives the client working in it.
    kxtest::TempDataRoot bobRoot;
    kxtest::TestPeer bob;
    ASSERT_TRUE(kxmaintest::startBob(bob, *servers, s_ca->caPath(), bobRoot.path()))
        << bob.errors().toStdString();
    kxmaintest::bobSays(bob, QStringLiteral("tea at five?"));
    CKxTreelist *list = window->conversationList();
    // Fetches the top row anew on each call, as the row data can be replaced while the test waits.
    // It gives null as long as the row is missing or of another type.
    auto topRow = [&]() -> CKxContactsTreeListData * {
        const QModelIndex index = list->model()->index(0, 0);
        return dynamic_cast<CKxContactsTreeListData *>(
            CKxTreeListItem::listItemData(index.data(Qt::DisplayRole)));
    };
    // The row is complete when two separate things have arrived: the message, which sets the
    // count, and bob's card, which replaces his id by his name.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            CKxContactsTreeListData *row = topRow();
            return row && row->getJID() == QStringLiteral("bob") && row->getMessageCount() == 1
                && row->getText() == QStringLiteral("Bob Builder");
        },
        30000));
    EXPECT_FALSE(list->isHidden());
    EXPECT_TRUE(window->emptyPlaceholder()->isHidden());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(kxtest::waitForPostedEvents());
    const QImage grab = kxtest::grabToFile(window.get(), QStringLiteral("main_dialog_") + suffix());
    // A grab is measured in device pixels and the widget in logical ones, hence the ratio.
    EXPECT_EQ(grab.size(), window->size() * grab.devicePixelRatio());
    bob.quit();
}

TEST(ServiceItem, ShowsItsCount)
{
    CUIServiceItem item(nullptr);
    item.setBaseWidth(20);
    item.setFixedWidth(20);
    struct Row
    {
        int count;
        const char *text;
    };
    // Counts above 99 are shown as 99, zero and negative ones as nothing. Empty cases follow
    // filled ones, so the item must also shrink back to its base width, and 99 comes last because
    // the width read after the loop belongs to it.
    const Row rows[] = { { 5, "5" }, { 0, "" }, { 150, "99" }, { -1, "" }, { 99, "99" } };
    for (const Row &row : rows) {
        item.setCount(row.count, false);
        EXPECT_EQ(item.text(), QString::fromLatin1(row.text)) << row.count;
        if (*row.text)
            EXPECT_GT(item.width(), 20) << row.count;
        else
            EXPECT_EQ(item.width(), 20) << row.count;
    }
    // Setting the same count again must not widen the item a second time.
    const int width = item.width();
    item.setCount(99, false);
    EXPECT_EQ(item.width(), width);
}

} // namespace kxmaintest

namespace kxmaintest {

namespace {

// A local program that asks the window titled "VelkaConnectWin" whether it is there.
class AskingProgram : public QThread
{
public:
    // The folder is where both sides find each other: it must be the one given to the window's own
    // CWindowMessages.
    explicit AskingProgram(const QString &folder)
        : m_folder(folder)
    {
    }
    // Runs on its own thread with its own CWindowMessages, like a separate program. No event loop
    // is started, so the answer has to arrive before this function returns and the endpoint is
    // closed.
    void run() override
    {
        CWindowMessages messages(m_folder);
        // The endpoint is opened before the request goes out, because its id is sent along as the
        // address for the answer. Messages of other kinds are not recorded.
        std::unique_ptr<IWindowEndpoint> window = messages.openEndpoint(
            QStringLiteral("asking program"), [this](const WindowMessage &m) {
                if (m.kind == WindowMessage::CopyData)
                    m_answers.append(m);
                return qint64(0);
            });
        QByteArray request(24, '\0');
        const quint32 client = messages.findWindow(QStringLiteral("VelkaConnectWin"));
        // If no window of that title was found, the id is 0, nothing is sent and m_taken stays
        // false.
        m_taken = client && messages.sendCopyData(client, 256, window->windowId(), request);
    }
    QString m_folder;
    // This and m_answers are written while the thread runs. The test reads them after wait(), so
    // they need no lock.
    bool m_taken = false;
    QList<WindowMessage> m_answers;
};

} // namespace

TEST_F(KX_MAIN_SUITE, TheEndpointVelkaConnectWinAnswersLocalPrograms)
{
    ASSERT_FALSE(HasFatalFailure());
    QTemporaryDir folder;
    auto messages = std::make_shared<CWindowMessages>(folder.path());
    // Exchanged before makeWindow, so that the new window opens its endpoint in the temporary
    // folder. The previous object is kept to be put back.
    std::shared_ptr<IWindowMessages> previous = KxPlatform::setWindowMessages(messages);
    makeWindow();
    AskingProgram program(folder.path());
    program.start();
    // The window lives on this thread and must be free to answer. A bare wait() would block it
    // while the asking thread waits for the reply.
    EXPECT_TRUE(kxtest::waitUntil([&] { return program.isFinished(); }, 20000));
    program.wait();
    EXPECT_TRUE(program.m_taken);
    ASSERT_EQ(program.m_answers.size(), 1);
    const CopyDataRecord answer(program.m_answers.first().data);
    EXPECT_EQ(answer.code(), CTokenBridge::AnswerThere);
    EXPECT_EQ(answer.length(), 5);
    // The window goes first, so that it closes its endpoint while the messages object it was built
    // with is still installed.
    window.reset();
    KxPlatform::setWindowMessages(previous);
}

} // namespace kxmaintest

namespace kxmaintest {

// Renames a group and removes a contact through the window's own controls, and waits for the
// server's results to come back. The id 11 is the fixture's group "Friends".
TEST_F(KX_MAIN_SUITE, ContactResultsComeBackThroughTheWindow)
{
    ASSERT_FALSE(HasFatalFailure());
    window->show();
    CKxContactsController *contacts = window->contactsController();
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return contacts->findContactIndex(QStringLiteral("bob"), 11).isValid(); }, 20000))
        << "the default group is expanded once the roster came";

    // A group renamed in place is renamed on the server; its answer keeps the new name.
    const QModelIndex group = contacts->findGroupIndex(11);
    ASSERT_TRUE(group.isValid());
    CKxTreeListData *row = CKxTreeListItem::listItemData(group.data(Qt::DisplayRole));
    ASSERT_NE(row, nullptr);
    // Stands in for the in-place editor: the new text is put into the row first, then the signal
    // reports the edit as finished.
    row->setText(QStringLiteral("Tea friends"));
    emit window->contactsList()->editFinish(group);
    CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
    // The roster model is asked and not the row, because the row already carries the new text
    // before the server has answered.
    EXPECT_TRUE(kxtest::waitUntil(
        [&] { return roster->getGroupName(11) == QStringLiteral("Tea friends"); }, 20000));

    // A contact removed by its menu leaves its row through the routed result.
    CKxMessageBox::Answerer previous
        = CKxMessageBox::SetAnswerer([](CKxMessageBox *) { return int(KX_MESSAGEBOX_YES); });
    // The removal works on the current row, so bob is selected first. The question it raises is
    // answered with yes by the function installed above, so no box waits for a click.
    window->contactsList()->setCurrentIndex(contacts->findContactIndex(QStringLiteral("bob"), 11));
    contacts->actionRemove();
    EXPECT_TRUE(kxtest::waitUntil(
        [&] { return !contacts->findContactIndex(QStringLiteral("bob"), 11).isValid(); }, 20000));
    // The answerer is shared by all message boxes and would otherwise answer those of later tests.
    CKxMessageBox::SetAnswerer(previous);
}

} // namespace kxmaintest

namespace kxmaintest {

TEST_F(KX_MAIN_SUITE, AMessageShownInItsOpenWindowLeavesNoUnreadEntry)
{
    ASSERT_FALSE(HasFatalFailure());
    userSettings()->setPromptPopup(false);
    // The open window makes the difference: a message from bob without one leaves an unread entry,
    // as the phone-window test expects.
    window->openChatDialog(QStringLiteral("bob"), QStringLiteral("alice"), 0, 0);
    CMessageItem item
        = message(QStringLiteral("bob"), QStringLiteral("alice"), 1, QStringLiteral("p2p"));
    // As the core records an arrival before its event.
    account()->recordArrival(item);
    window->deliverNewMessage(&item, true);
    EXPECT_TRUE(factory->log.contains(QStringLiteral("bob:OnNewMessage")));
    // The entry made by the arrival must be gone once the window has taken the message.
    EXPECT_FALSE(account()->getMessageNotificationManager()->checkNewMessageExist(
        QStringLiteral("bob"), true, false));
}

TEST(UserInformationUrl, EncodesItsValuesAndIsMaskedInTheLog)
{
    const QString url
        = CMainDialog::userInfoUrl(QStringLiteral("https://h/detail?uid=%1&ssoToken=%2"),
            QStringLiteral("a&b=c"), QStringLiteral("t o+k/en"));
    // Without encoding, the "&" in the first value would start a new parameter. Here "a&b=c"
    // becomes "a%26b%3Dc", and the space, plus and slash of the token become %20, %2B and %2F.
    EXPECT_EQ(url, QStringLiteral("https://h/detail?uid=a%26b%3Dc&ssoToken=t%20o%2Bk%2Fen"));
    // Everything after the question mark is replaced, so neither the id nor the token reaches the
    // log. An address without a query stays as it is.
    EXPECT_EQ(CMainDialog::maskedUrl(url), QStringLiteral("https://h/detail?***"));
    EXPECT_EQ(CMainDialog::maskedUrl(QStringLiteral("https://h/x")), QStringLiteral("https://h/x"));
}

} // namespace kxmaintest

namespace kxmaintest {

TEST_F(KX_MAIN_SUITE, AnInvitationShowsItsBoxUnderTheInviter)
{
    ASSERT_FALSE(HasFatalFailure());
    // Handed to the bus without being deleted here. The handling comes later, which is why the box
    // is waited for.
    auto *event = new CIMGroupInviteEvent();
    event->setTeamID("1000000000000009");
    event->setFrom("bob");
    event->setTeamName("Garden");
    CIMEventBus::GetInstance()->postEvent(event);
    CDialogManager *notices = window->registry(KxClient::NoticeRegistry);
    // The box is registered under the inviter, not under the team, together with the number 0 that
    // it also reports as its request kind.
    const QString key = CDialogManager::makeKey(QStringLiteral("bob"), 0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return notices->contains(key); }));
    auto *box = qobject_cast<CKxMessageBoxEx *>(notices->dialogOf(key));
    ASSERT_NE(box, nullptr);
    // Just the end of the text is compared, so the wording in front of the team's name may vary
    // with the language.
    EXPECT_TRUE(box->GetText().endsWith(QStringLiteral("'Garden'")))
        << box->GetText().toStdString();
    EXPECT_EQ(box->GetGroupId(), QStringLiteral("1000000000000009"));
    EXPECT_EQ(box->GetRequestKind(), 0);
}

} // namespace kxmaintest

namespace kxmaintest {

// Feeds notices and pushes to the window one by one and checks the unread entry each leaves, and
// whether that entry prompts.
TEST_F(KX_MAIN_SUITE, TeamNoticesAndServicePushesMakeTheirSessions)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString notice = QStringLiteral("notice==group");
    struct Row
    {
        const char *name;
        int type;
        int subType;
        // The id under which the entry is filed. For a team notice this is not the sender: the
        // message comes from bob, but its entry belongs to "notice==group".
        QString jid;
        bool muted;
        bool entry;
        bool prompted;
    };
    const QString service = QStringLiteral("sn_7");
    // The muted row must stay last, because its mute is not taken back and would also silence the
    // plain push. It still gets an entry, but one that does not prompt.
    const Row rows[] = {
        { "announced team notice", 2, 11, notice, false, true, true },
        { "silent team notice", 2, 19, notice, false, false, false },
        { "service-number push", 7, 0, service, false, true, true },
        { "muted service number", 7, 0, service, true, true, false },
    };
    int n = 0;
    for (const Row &row : rows) {
        // Two rows share the id "sn_7". Without clearing, the later one could pass on the entry
        // and session of the earlier.
        account()->getMessageNotificationManager()->clearAllNewMessages();
        account()->getRecentSessionManager()->clearAllRecentSessions();
        if (row.muted)
            mute(service, true);
        CMessageItem item = message(row.type == 7 ? service : QStringLiteral("bob"),
            QStringLiteral("alice"), row.type == 7 ? 16 : 1, QStringLiteral("p2p"));
        // The two notices would otherwise get the same id from message(), and so would the two
        // pushes.
        item.m_strMsgID = QStringLiteral("notice-%1").arg(++n);
        item.m_nType = row.type;
        item.m_nSubType = row.subType;
        item.m_strStamp = QStringLiteral("2026-12-27 10:00:00");
        window->onNewMessageGot(&item);
        // The manager hands out an object that the caller has to delete, hence the unique_ptr; the
        // same goes for getNewMessage below.
        std::unique_ptr<CRecentSessionItem> session(
            account()->getRecentSessionManager()->getRecentSession(row.jid));
        // A notice's session needs the summary of a readable notice body; a push's always has one.
        if (row.type == 7) {
            EXPECT_TRUE(session) << row.name;
        }
        CMessageNotificationManager *entries = account()->getMessageNotificationManager();
        EXPECT_EQ(entries->checkNewMessageExist(row.jid, true, false), row.entry) << row.name;
        std::unique_ptr<CMessageNotificationItem> entry(entries->getNewMessage(row.jid, 1, false));
        if (row.entry && entry) {
            EXPECT_EQ(entry->isPromptFlag(), row.prompted) << row.name;
        }
    }
}

} // namespace kxmaintest

namespace kxmaintest {

namespace {

// The minute alone sets the order of the sessions, since they share one date and hour. An ASSERT
// that fails here ends this helper, not the test that called it.
void addSession(const QString &jid, int type, int minute)
{
    CRecentSessionItem item;
    item.m_strJID = jid;
    item.m_nType = type;
    item.m_strName = jid;
    item.m_strContent = QStringLiteral("earlier");
    item.setTime(QDateTime(QDate(2026, 1, 2), QTime(10, minute)));
    ASSERT_TRUE(account()->getRecentSessionManager()->addRecentSession(&item));
}

// A row of another type adds an empty string instead of being skipped, so the length still equals
// the number of rows.
QStringList rowJids(CKxTreelist *list)
{
    QStringList jids;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        auto *row = dynamic_cast<CKxContactsTreeListData *>(
            CKxTreeListItem::listItemData(list->model()->index(i, 0).data(Qt::DisplayRole)));
        jids << (row ? row->getJID() : QString());
    }
    return jids;
}

} // namespace

// Folds two teams and one service number, leaves a person and another service number unfolded, and
// checks that each helper page shows just its own kind of folded session.
TEST_F(KX_MAIN_SUITE, TheHelperPagesShowOnlyTheSessionsTheyGather)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString ops = QStringLiteral("1000000000000001");
    const QString garden = QStringLiteral("1000000000000002");
    const QString quiet = QStringLiteral("sn_7");
    const QString loud = QStringLiteral("sn_8");
    userSettings()->setPromptPopup(false);
    account()->getRecentSessionManager()->clearAllRecentSessions();
    // Mute type 2 gathers a session behind its helper; set through the server, as a user would.
    // One at a time: each change sends the whole mute table.
    CIMUserHandler *users = handlers()->GetUserHandler();
    for (const QString &team : { ops, garden }) {
        users->setGroupMute(team, GROUP_MUTE_FOLDED);
        ASSERT_TRUE(kxtest::waitUntil(
            [&] { return account()->GetGroupMuteType(team) == GROUP_MUTE_FOLDED; }));
    }
    users->setServiceNOMute(quiet, GROUP_MUTE_FOLDED);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return account()->GetServiceNoMuteType(quiet) == GROUP_MUTE_FOLDED; }));
    // Written from oldest to newest, with ops one minute before garden. bob and the unfolded
    // service number are there to show that they stay off both pages.
    addSession(QStringLiteral("bob"), 1, 1);
    addSession(ops, 2, 2);
    addSession(garden, 2, 3);
    addSession(quiet, 16, 4);
    addSession(loud, 16, 5);

    struct Row
    {
        const char *key;
        const char *title;
        QStringList gathered;
    };
    const Row rows[] = {
        { "group_helper_notice", "IDS_TAB_TITLE_GROUPHELPER", { garden, ops } },
        { "serviceNo_helper_notice", "IDS_TAB_TITLE_SNHELPER", { quiet } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        window->openHelperList(QLatin1String(row.key));
        // Page 1 of the stack is the helper's list and page 0 the conversation list, which the way
        // back at the end returns to.
        EXPECT_EQ(window->conversationStack()->currentIndex(), 1);
        EXPECT_EQ(window->helperController()->currentTeamId(), QLatin1String(row.key));
        EXPECT_EQ(window->helperTitle()->text(),
            Localizer::GetInstance()->Translate(QLatin1String(row.title)));
        // Both lists are sorted before the comparison: this step checks which sessions are shown,
        // not their order. The rows come from a worker, so they are waited for.
        ASSERT_TRUE(kxtest::waitUntil([&] {
            QStringList shown = rowJids(window->helperList());
            QStringList expected = row.gathered;
            shown.sort();
            expected.sort();
            return shown == expected;
        })) << rowJids(window->helperList()).join(QLatin1Char(',')).toStdString();
    }
    // Any other key leaves the open page as it is.
    window->openHelperList(QStringLiteral("bob"));
    EXPECT_EQ(
        window->helperController()->currentTeamId(), QStringLiteral("serviceNo_helper_notice"));

    // On the group helper's page, a message of a folded team goes to its top; bob's, a person's,
    // never enters it (the worker builds rows in order, so Ops at the top proves bob's absent).
    window->openHelperList(QStringLiteral("group_helper_notice"));
    // The reopened page is filled anew, so its last row can be read once both teams are there.
    ASSERT_TRUE(kxtest::waitUntil([&] { return rowJids(window->helperList()).size() == 2; }))
        << rowJids(window->helperList()).join(QLatin1Char(',')).toStdString();
    // Ops, written before Garden, is below it; Ops is the team alice is in.
    const QString bottom = rowJids(window->helperList()).last();
    ASSERT_EQ(bottom, ops);
    CMessageItem fromBob
        = message(QStringLiteral("bob"), QStringLiteral("alice"), 1, QStringLiteral("p2p"));
    window->onNewMessageGot(&fromBob);
    CMessageItem inTeam = message(QStringLiteral("bob"), ops, 2, QStringLiteral("team_g"));
    inTeam.m_strMsgID = QStringLiteral("helper-team-1");
    window->onNewMessageGot(&inTeam);
    // value(0) gives an empty string for an empty list, where first() would not be allowed.
    ASSERT_TRUE(kxtest::waitUntil([&] { return rowJids(window->helperList()).value(0) == bottom; }))
        << rowJids(window->helperList()).join(QLatin1Char(',')).toStdString();
    // Still two rows: the team's row moved to the top instead of being added a second time.
    EXPECT_EQ(rowJids(window->helperList()).size(), 2);

    // Back: the conversation list again, the helper's unread count cleared.
    {
        std::unique_ptr<CRecentSessionItem> before(
            account()->getRecentSessionManager()->getRecentSession(
                QStringLiteral("group_helper_notice")));
        ASSERT_TRUE(before);
        // Without something unread beforehand, the zero expected after going back would prove
        // nothing.
        EXPECT_GT(before->m_nUnreadCounts, 0);
    }
    window->slot_GobackFromHelper();
    EXPECT_EQ(window->conversationStack()->currentIndex(), 0);
    // Read again from the manager, because the object fetched before belongs to the time before
    // the reset.
    std::unique_ptr<CRecentSessionItem> helper(
        account()->getRecentSessionManager()->getRecentSession(
            QStringLiteral("group_helper_notice")));
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->m_nUnreadCounts, 0);
}

// Online-file offers are cached before any chat window exists: every incoming message goes to
// the factory's cache, window or not; the user's own sent ones do not.
TEST_F(KX_MAIN_SUITE, EveryIncomingMessageReachesTheOfferCache)
{
    ASSERT_FALSE(HasFatalFailure());
    // Logs the id of each message offered to the cache, so that the two deliveries can be told
    // apart.
    struct CacheFactory : RecordingFactory
    {
        bool cacheOnlineFileTask(CMessageItem *item) override
        {
            log << QStringLiteral("cache(%1)").arg(item->m_strMsgID);
            return false;
        }
    };
    auto cache = std::make_shared<CacheFactory>();
    // The window is rebuilt without opening a chat, so the cache call cannot depend on a chat
    // window.
    window.reset();
    factory = cache;
    window = std::make_unique<CMainDialog>(nullptr, cache);
    userSettings()->setPromptPopup(false);
    CMessageItem incoming
        = message(QStringLiteral("bob"), QStringLiteral("alice"), 1, QStringLiteral("p2p"));
    CMessageItem sent
        = message(QStringLiteral("alice"), QStringLiteral("bob"), 1, QStringLiteral("p2p"));
    // The flag is true for a message that came in and false for one the user sent.
    window->deliverNewMessage(&incoming, true);
    window->deliverNewMessage(&sent, false);
    // Comparing the whole filtered list shows two things at once: the incoming message was cached
    // exactly once, and the sent one not at all.
    EXPECT_EQ(cache->log.filter(QStringLiteral("cache(")),
        QStringList { QStringLiteral("cache(%1)").arg(incoming.m_strMsgID) });
}

} // namespace kxmaintest
