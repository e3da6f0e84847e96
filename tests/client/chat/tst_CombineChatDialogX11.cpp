// The combined chat window over alice's signed-in core: real chat windows opened by a real main
// window with the combine setting on, hosted as pages; the list, the window's width, the
// badges, the close-all question, the keys and taking a conversation out.
#include "KxClientCoreTest.h"
#include "KxClientWindows.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "chat/CChatDialog.h"
#include "chat/CKxCombineChatDialog.h"
#include "controls/CKxControls.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "dialogs/CKxCloseAllCombineDialog.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "input/CKXChatEdit.h"
#include "lifecycle/CIMPostLoginSteps.h"
#include "mainwindow/CBasicControllerItem.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CMainDialog.h"
#include "mainwindow/IMainWindowFactory.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeWindowFacility.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CUserSettings.h"
#include "session/user/UserEvents.h"
#include "store/CUserAccount.h"
#include "teams/TeamEvents.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// One program per screen height: the suites carry the height in their names.
#define KX_SCREEN_PASTE(a, b) a##b
#define KX_SCREEN_NAME(a, b) KX_SCREEN_PASTE(a, b)
#define KX_SCREEN_SUITE(name) KX_SCREEN_NAME(name, KX_SCREEN)
#define CombineChatX11 KX_SCREEN_SUITE(CombineChatX11On)
#define CombineCloseAllX11 KX_SCREEN_SUITE(CombineCloseAllX11On)

namespace {

// alice has bob and carol as contacts and is in the team Ops and the discussion Chat.
const char kCombineFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "profile": {"uid": "alice", "cn": "Alice Liddell"},
     "contacts": [{"id": 11, "name": "Friends", "type": 1, "members": ["bob", "carol"]}]},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token",
     "profile": {"uid": "bob", "cn": "Bob Builder"}},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token",
     "profile": {"uid": "carol", "cn": "Carol Singer"}}
  ],
  "teams": [
    {"team_id": "1000000000000001", "name": "Ops", "type": "group",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]}
  ]
})";

const QString BOB = QStringLiteral("bob");
const QString CAROL = QStringLiteral("carol");
const QString OPS = QStringLiteral("1000000000000001");

// The program's windows: real chat windows and the real combined window.
class CombineFactory : public IMainWindowFactory
{
public:
    IChatWindow *createChatWindow(
        QWidget *parent, int type, const QString &jid, const QString &peer) override
    {
        return new CChatDialog(qobject_cast<CMainDialog *>(parent), type, jid, peer);
    }
    ICombinedChatWindow *createCombinedChatWindow() override
    {
        return new CKxCombineChatDialog(nullptr, KxClient::scaled(850), KxClient::scaled(548));
    }
};

class CombineChatX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        startClient(kCombineFixture, "alice", "alice-pass");
        if (HasFatalFailure())
            return;
        CKxControls::setFontName(KxClient::skinStyle()->getFontName());
        CKxControls::setFontSize(KxClient::skinStyle()->getFontSize());
        settings()->setCombineChatDialog(true);
        settings()->setCloseAllCombineChatDialog(false);
        previousFacility = KxPlatform::setWindowFacility(facility);
        main = std::make_unique<CMainDialog>(nullptr, std::make_shared<CombineFactory>());
    }
    void TearDown() override
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (previousFacility)
            KxPlatform::setWindowFacility(previousFacility);
        kxtest::waitUntil([] { return CIMPostLoginSteps::isSettled(); }, 60000);
        CUIEventInstance::Release();
        KxClient::releaseSkinStyle();
        qApp->setStyleSheet(QString());
        CKxControls::setFontName(QStringLiteral("Arial"));
        CKxControls::setFontSize(12);
        ClientCoreTest::TearDown();
    }

    static CUserSettings *settings()
    {
        return CIMModels::GetInstance()->getUserAccount()->getUserSettings();
    }
    CKxCombineChatDialog *combined() const
    {
        return dynamic_cast<CKxCombineChatDialog *>(main->combinedWindow());
    }
    // Opens the conversation as the main window does (type 0 person, 1 team): with the setting
    // on, its window becomes a page of the combined window.
    CChatDialog *open(const QString &jid, int type)
    {
        main->openChatDialog(jid, QStringLiteral("alice"), type, 0);
        return dynamic_cast<CChatDialog *>(main->findChatDialog(jid));
    }
    bool openThree()
    {
        return open(BOB, 0) && open(OPS, 1) && open(CAROL, 0) && combined()
            && combined()->ChatDialogCount() == 3;
    }
    // Waits until the main window has taken the conversation out.
    bool closed(const QString &jid)
    {
        return kxtest::waitUntil([&] { return !main->findChatDialog(jid); });
    }

    kxclienttest::ScreenFactor f;
    std::shared_ptr<FakeWindowFacility> facility = std::make_shared<FakeWindowFacility>();
    std::shared_ptr<IWindowFacility> previousFacility;
    std::unique_ptr<CMainDialog> main;
};

TEST_F(CombineChatX11, SameJidTwiceKeepsOnePageAndRow)
{
    CChatDialog *bob = open(BOB, 0);
    ASSERT_NE(bob, nullptr);
    ASSERT_NE(combined(), nullptr);
    CKxCombineChatDialog *window = combined();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->ChatDialogCount(), 1);
    EXPECT_EQ(window->CurrentChatDialog(), bob);
    EXPECT_EQ(bob->combineDialog(), window);
    EXPECT_EQ(bob->parentWidget() ? bob->window() : nullptr, window);
    // The list is hidden for one conversation; the main window gives it its size.
    EXPECT_FALSE(window->listFrame()->isVisible());
    EXPECT_FALSE(window->separator()->isVisible());
    const int width = window->width();

    EXPECT_EQ(open(BOB, 0), bob);
    EXPECT_EQ(window->ChatDialogCount(), 1);
    EXPECT_EQ(window->pageStack()->count(), 1);
    EXPECT_EQ(window->rowJids(), QStringList { BOB });
    EXPECT_EQ(window->width(), width);
    EXPECT_EQ(window->windowTitle(), bob->windowTitle());
}

TEST_F(CombineChatX11, ListShowsFromTwoAndTheWidthFollows)
{
    ASSERT_NE(open(BOB, 0), nullptr);
    CKxCombineChatDialog *window = combined();
    ASSERT_NE(window, nullptr);
    const int narrow = window->width();
    CChatDialog *ops = open(OPS, 1);
    ASSERT_NE(ops, nullptr);
    EXPECT_TRUE(window->listFrame()->isVisible());
    EXPECT_TRUE(window->separator()->isVisible());
    EXPECT_EQ(window->width(), narrow + f(180));
    EXPECT_TRUE(kxtest::waitForPostedEvents());
    EXPECT_EQ(window->listFrame()->width(), f(180));
    // The newest conversation is at the top and in front.
    EXPECT_EQ(window->rowJids(), (QStringList { OPS, BOB }));
    EXPECT_EQ(window->CurrentChatDialog(), ops);
    EXPECT_EQ(window->treeList()->currentIndex().row(), 0);
    ASSERT_NE(open(CAROL, 0), nullptr);
    EXPECT_EQ(window->width(), narrow + f(180));
    EXPECT_EQ(window->rowJids(), (QStringList { CAROL, OPS, BOB }));

    // Taken out one by one: back to one, the list goes and the window narrows again.
    main->closeChatDialog(CAROL);
    EXPECT_EQ(window->ChatDialogCount(), 2);
    EXPECT_TRUE(window->listFrame()->isVisible());
    // The first in JID order comes to the front.
    EXPECT_EQ(window->CurrentChatDialog(), ops);
    main->closeChatDialog(OPS);
    EXPECT_EQ(window->ChatDialogCount(), 1);
    EXPECT_FALSE(window->listFrame()->isVisible());
    EXPECT_EQ(window->width(), narrow);
    EXPECT_EQ(window->rowJids(), QStringList { BOB });
}

TEST_F(CombineChatX11, NewMessagesMoveRowsUpWithBadgesAndTips)
{
    ASSERT_TRUE(openThree());
    CKxCombineChatDialog *window = combined();
    ASSERT_EQ(window->rowJids(), (QStringList { CAROL, OPS, BOB }));
    facility->clear();
    // Another conversation: a badge, the at-me tip, to the top, the current page stays.
    window->NotifyNewMessage(BOB, true);
    EXPECT_EQ(window->rowJids(), (QStringList { BOB, CAROL, OPS }));
    EXPECT_EQ(window->rowMessageCount(BOB), 1);
    EXPECT_EQ(window->rowTip(BOB), QStringLiteral("[Mentioned you]"))
        << window->rowTip(BOB).toStdString();
    EXPECT_EQ(window->CurrentChatDialog()->jid(), CAROL);
    window->NotifyNewMessage(OPS, false);
    EXPECT_EQ(window->rowMessageCount(OPS), 1);
    EXPECT_TRUE(window->rowTip(OPS).isEmpty());
    window->NotifyNewMessage(OPS, false);
    EXPECT_EQ(window->rowMessageCount(OPS), 2);
    EXPECT_EQ(window->rowJids(), (QStringList { OPS, BOB, CAROL }));
    // The current conversation: no badge, read at once, still in front.
    window->NotifyNewMessage(CAROL, true);
    EXPECT_EQ(window->rowMessageCount(CAROL), 0);
    EXPECT_TRUE(window->rowTip(CAROL).isEmpty());
    EXPECT_EQ(window->rowJids(), (QStringList { CAROL, OPS, BOB }));
    EXPECT_EQ(window->CurrentChatDialog()->jid(), CAROL);
    EXPECT_EQ(window->treeList()->currentIndex().row(), 0);
    // Not in front: each message flashed the window once.
    if (!window->isActiveWindow()) {
        EXPECT_EQ(facility->count(QStringLiteral("alert")), 4);
    }
    // Not hosted: nothing.
    window->NotifyNewMessage(QStringLiteral("dora"), true);
    EXPECT_EQ(window->rowJids(), (QStringList { CAROL, OPS, BOB }));

    // Unread entries removed elsewhere clear the badges.
    window->OnMessageNotificationRemoved(OPS);
    EXPECT_EQ(window->rowMessageCount(OPS), 0);
    EXPECT_EQ(window->rowMessageCount(BOB), 1);
    window->OnNotificationListChanged(true, false);
    EXPECT_EQ(window->rowMessageCount(BOB), 0);
    EXPECT_TRUE(window->rowTip(BOB).isEmpty());
    // A click on a row shows its page.
    window->NotifyNewMessage(BOB, false);
    const QRect bobRow
        = window->treeList()->visualRect(window->treeList()->model()->index(0, 0, QModelIndex()));
    window->listCombineClick(window->treeList()->model()->index(0, 0, QModelIndex()));
    EXPECT_FALSE(bobRow.isEmpty());
    EXPECT_EQ(window->CurrentChatDialog()->jid(), BOB);
    EXPECT_EQ(window->rowMessageCount(BOB), 0);
}

// Rows take the names and photos the core gives: the card a person's window fetched (event
// 207), a team's data (119), an uploaded photo of a hosted user (400, only without error).
TEST_F(CombineChatX11, RowsFollowCardsTeamsAndPhotos)
{
    ASSERT_TRUE(waitForMembers(OPS, 2));
    ASSERT_TRUE(openThree());
    CKxCombineChatDialog *window = combined();
    EXPECT_EQ(window->rowName(OPS), QStringLiteral("Ops"));
    // The main window fetches the person's card when it opens the window.
    EXPECT_TRUE(kxtest::waitUntil(
        [&] { return window->rowName(BOB) == QStringLiteral("Bob Builder"); }, 20000))
        << window->rowName(BOB).toStdString();

    CBasicControllerItem renamed;
    renamed.m_jid = OPS;
    renamed.m_name = QStringLiteral("stale");
    window->controller()->updateItemName(&renamed);
    ASSERT_EQ(window->rowName(OPS), QStringLiteral("stale"));
    auto *team = new CIMGroupInfoChangedEvent;
    team->setTeamID(OPS.toStdString());
    CIMEventBus::GetInstance()->postEvent(team);
    EXPECT_TRUE(kxtest::waitUntil([&] { return window->rowName(OPS) == QStringLiteral("Ops"); }));

    // Handed straight to the window: a card refresh of carol's on the bus (her card has no
    // photo) would put the default picture back at any time.
    const QString photo = QDir(programDir()).filePath(QStringLiteral("carol.png"));
    ASSERT_TRUE(kxclienttest::solidImage(QSize(60, 60), qRgb(200, 30, 30)).save(photo));
    window->controller()->slot_updateHeadPhoto(CAROL, QImage(), nullptr, QModelIndex());
    ASSERT_FALSE(window->rowHasPhoto(CAROL));
    CIMUserPortraitUploadedEvent failed;
    failed.setUID(CAROL);
    failed.setPortraiPath(photo);
    failed.setErrorCode(2);
    window->HandleEvent(&failed);
    EXPECT_FALSE(window->rowHasPhoto(CAROL));
    CIMUserPortraitUploadedEvent uploaded;
    uploaded.setUID(CAROL);
    uploaded.setPortraiPath(photo);
    window->HandleEvent(&uploaded);
    EXPECT_TRUE(window->rowHasPhoto(CAROL));
}

// The keys wrap at both ends; they come from the chat input, where the chat window's own filter
// sees them first.
TEST_F(CombineChatX11, KeysShowTheNeighboursAndWrap)
{
    ASSERT_TRUE(openThree());
    CKxCombineChatDialog *window = combined();
    ASSERT_TRUE(kxtest::waitUntil([&] { return window->isVisible(); }));
    auto current = [&] { return window->CurrentChatDialog()->jid(); };
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        QTest::keyClick(window->CurrentChatDialog()->edit(), key, mods);
    };
    ASSERT_EQ(current(), CAROL);
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(current(), BOB);
    press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(current(), CAROL);
    press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(current(), OPS);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(current(), BOB);
    // Other keys go on to the input.
    press(Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(current(), BOB);
    EXPECT_EQ(window->CurrentChatDialog()->edit()->toPlainText(), QStringLiteral("a"));
}

TEST_F(CombineChatX11, DoubleClickTakesTheConversationOut)
{
    ASSERT_TRUE(openThree());
    CKxCombineChatDialog *window = combined();
    CChatDialog *ops = dynamic_cast<CChatDialog *>(main->findChatDialog(OPS));
    QSignalSpy restore(window, SIGNAL(RestoreChatDialog(QWidget *)));
    window->listCombineDClick(window->treeList()->model()->index(1, 0, QModelIndex()));
    ASSERT_EQ(restore.count(), 1);
    EXPECT_EQ(restore.at(0).at(0).value<QWidget *>(), ops);
    EXPECT_FALSE(window->HasChatDialog(OPS));
    EXPECT_EQ(window->ChatDialogCount(), 2);
    EXPECT_EQ(ops->parentWidget(), nullptr);
    EXPECT_EQ(ops->combineDialog(), nullptr);
    EXPECT_TRUE(ops->isWindow());
    EXPECT_TRUE(ops->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(kxtest::waitUntil([&] { return ops->isVisible(); }));
    EXPECT_EQ(ops->size(), QSize(f(598), f(522)));
    // Its keys are its own again.
    const QString before = window->CurrentChatDialog()->jid();
    QTest::keyClick(ops->edit(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(window->CurrentChatDialog()->jid(), before);
    // Still in the main window's registry: opening it again hosts it again.
    EXPECT_EQ(open(OPS, 1), ops);
    EXPECT_TRUE(window->HasChatDialog(OPS));
    EXPECT_EQ(ops->combineDialog(), window);
}

// Rows dragged inside the list: onto another row takes its place, onto the empty area goes last.
TEST_F(CombineChatX11, DraggedRowsMove)
{
    ASSERT_TRUE(openThree());
    CKxCombineChatDialog *window = combined();
    ASSERT_EQ(window->rowJids(), (QStringList { CAROL, OPS, BOB }));
    window->slot_dragCombineListItem(BOB, CAROL);
    EXPECT_EQ(window->rowJids(), (QStringList { BOB, CAROL, OPS }));
    window->slot_dragCombineListItem(BOB, QString());
    EXPECT_EQ(window->rowJids(), (QStringList { CAROL, OPS, BOB }));
    // Dragged out: the main window takes it out.
    window->slot_dragOutCombineListItem(OPS);
    EXPECT_FALSE(window->HasChatDialog(OPS));
    EXPECT_EQ(window->rowJids(), (QStringList { CAROL, BOB }));
    window->slot_dragOutCombineListItem(QStringLiteral("dora"));
    EXPECT_EQ(window->ChatDialogCount(), 2);
}

// Maximised over the work area grown by 5 on each side, and back.
TEST_F(CombineChatX11, MaximisesAndRestores)
{
    ASSERT_TRUE(openThree());
    CKxCombineChatDialog *window = combined();
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    const QSize normal = window->size();
    window->SLOT_CustomMaxRestore();
    const QRect area = window->windowHandle()->screen()->availableGeometry();
    EXPECT_TRUE(kxtest::waitUntil([&] {
        return window->geometry() == area.adjusted(-f(5), -f(5), f(5), f(5));
    })) << window->geometry().width()
        << "x" << window->geometry().height();
    EXPECT_TRUE(window->IsMaximizedWindow());
    // Back to one conversation while maximised: the list goes, the size stays.
    main->closeChatDialog(CAROL);
    main->closeChatDialog(OPS);
    EXPECT_FALSE(window->listFrame()->isVisible());
    EXPECT_EQ(window->geometry(), area.adjusted(-f(5), -f(5), f(5), f(5)));
    window->SLOT_CustomMaxRestore();
    EXPECT_TRUE(kxtest::waitUntil([&] { return !window->IsMaximizedWindow(); }));
    EXPECT_TRUE(kxtest::waitUntil([&] { return window->size() == normal; }))
        << window->width() << "x" << window->height();
}

// A vibration for a conversation of the combined window shakes that window, as the X server
// places it, and leaves the page where it sits inside it.
TEST_F(CombineChatX11, VibrationShakesTheCombinedWindow)
{
    CChatDialog *chat = open(BOB, 0);
    ASSERT_NE(chat, nullptr);
    CKxCombineChatDialog *window = combined();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    ASSERT_FALSE(chat->isWindow());
    const QPoint home = window->pos();
    const QPoint page = chat->pos();
    QSet<int> seenX;
    QObject::connect(window->windowHandle(), &QWindow::xChanged, [&](int x) { seenX.insert(x); });
    main->shakeChatDialog(BOB);
    EXPECT_EQ(chat->shakeAnimation()->targetObject(), window);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return chat->shakeAnimation()->state() == QAbstractAnimation::Stopped; }, 20000));
    EXPECT_FALSE(seenX.isEmpty());
    EXPECT_TRUE(kxtest::waitUntil([&] { return window->windowHandle()->position() == home; }))
        << window->windowHandle()->position().x() << "," << window->windowHandle()->position().y();
    EXPECT_EQ(chat->pos(), page);
}

// The list in the skin colour; row texts white on a dark skin and black on a light one.
TEST_F(CombineChatX11, SkinColours)
{
    ASSERT_TRUE(openThree());
    CKxCombineChatDialog *window = combined();
    const auto *row = CKxTreeListItem::listItemData(
        window->treeList()->model()->index(0, 0, QModelIndex()).data(Qt::DisplayRole));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getTextColor(KX_TLS_NORMAL), QColor(Qt::white));
    settings()->setSkinColor(QStringLiteral("#E8E8E8"));
    window->OnSkinChanged();
    EXPECT_TRUE(window->listFrame()->styleSheet().contains(QStringLiteral("rgba(232,232,232,255)")))
        << window->listFrame()->styleSheet().toStdString();
    for (int state : { KX_TLS_NORMAL, KX_TLS_HOVER, KX_TLS_EXPAND_HOVER })
        EXPECT_EQ(row->getTextColor(state), QColor(Qt::black)) << state;
}

// What a person sees with three conversations at the screen's factor: the list in the skin
// colour on the left, the line, the page.
TEST_F(CombineChatX11, LooksWithThreeConversations)
{
    ASSERT_TRUE(waitForMembers(OPS, 2));
    ASSERT_TRUE(openThree());
    CKxCombineChatDialog *window = combined();
    EXPECT_TRUE(kxtest::waitUntil(
        [&] { return window->rowName(CAROL) == QStringLiteral("Carol Singer"); }, 20000));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    ASSERT_TRUE(kxtest::waitForPostedEvents());
    const QImage image = kxtest::grabToFile(window, QStringLiteral("combined-three"));
    ASSERT_FALSE(image.isNull());
    const QRect list(window->listFrame()->mapTo(window, QPoint(0, 0)), window->listFrame()->size());
    EXPECT_EQ(list.width(), f(180));
    // Below the last row: the bare list in the skin colour.
    const QPoint empty(list.left() + list.width() / 2, list.bottom() - f(20));
    EXPECT_EQ(QColor(kxtest::pixelAt(image, empty)).name(), CSkinStyle::getSkinColor().toLower())
        << kxtest::describePixel(kxtest::pixelAt(image, empty)).toStdString();
    const QPoint line(window->separator()->mapTo(window, QPoint(0, f(100))));
    EXPECT_EQ(QColor(kxtest::pixelAt(image, line)), QColor(203, 207, 214))
        << kxtest::describePixel(kxtest::pixelAt(image, line)).toStdString();
    // Three rows of 46.
    const QRect third
        = window->treeList()->visualRect(window->treeList()->model()->index(2, 0, QModelIndex()));
    EXPECT_EQ(third.height(), f(46));
}

using CombineCloseAllX11 = CombineChatX11;

// Answers the close-all question once it shows. The watch belongs to the application; a test
// whose question never comes deletes the watch itself (the pointer says whether it still
// runs), so that it cannot answer the next test's question into a finished test's flag.
QPointer<QTimer> answerQuestion(std::function<void(CKxCloseAllCombineDialog *)> answer, bool *asked)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, asked] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *question = qobject_cast<CKxCloseAllCombineDialog *>(top))
                if (question->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                    *asked = true;
                    answer(question);
                    return;
                }
    });
    timer->start();
    return timer;
}

TEST_F(CombineCloseAllX11, NothingKeepsEverythingOpen)
{
    ASSERT_TRUE(openThree());
    bool asked = false;
    answerQuestion([](CKxCloseAllCombineDialog *q) { q->close(); }, &asked);
    combined()->SLOT_DialogCloseAllBtnClick();
    EXPECT_TRUE(asked);
    EXPECT_EQ(combined()->ChatDialogCount(), 3);
    EXPECT_FALSE(combined()->isClosing());
    EXPECT_FALSE(settings()->isCloseAllCombineChatDialog());
}

TEST_F(CombineCloseAllX11, CurrentWithTheBoxTickedClosesOneAndStopsAsking)
{
    ASSERT_TRUE(openThree());
    bool asked = false;
    answerQuestion(
        [](CKxCloseAllCombineDialog *q) {
            q->alwaysBox()->setChecked(true);
            QTest::mouseClick(q->closeCurrentButton(), Qt::LeftButton);
        },
        &asked);
    combined()->SLOT_DialogCloseAllBtnClick();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(closed(CAROL));
    EXPECT_EQ(combined()->ChatDialogCount(), 2);
    EXPECT_TRUE(settings()->isCloseAllCombineChatDialog());
    // The standing answer: all the rest close without a question.
    asked = false;
    QPointer<QTimer> watch
        = answerQuestion([](CKxCloseAllCombineDialog *q) { q->close(); }, &asked);
    combined()->SLOT_DialogCloseAllBtnClick();
    EXPECT_TRUE(closed(BOB));
    EXPECT_TRUE(closed(OPS));
    EXPECT_EQ(combined()->ChatDialogCount(), 0);
    EXPECT_FALSE(asked);
    delete watch.data();
    EXPECT_FALSE(combined()->isVisible());
}

TEST_F(CombineCloseAllX11, AllClosesEveryConversation)
{
    ASSERT_TRUE(openThree());
    bool asked = false;
    answerQuestion(
        [](CKxCloseAllCombineDialog *q) { QTest::mouseClick(q->closeAllButton(), Qt::LeftButton); },
        &asked);
    combined()->SLOT_DialogCloseAllBtnClick();
    EXPECT_TRUE(asked);
    EXPECT_EQ(combined()->ChatDialogCount(), 0);
    EXPECT_TRUE(closed(BOB) && closed(OPS) && closed(CAROL));
    EXPECT_FALSE(settings()->isCloseAllCombineChatDialog());
}

TEST_F(CombineCloseAllX11, OneConversationClosesWithoutAsking)
{
    ASSERT_NE(open(BOB, 0), nullptr);
    bool asked = false;
    answerQuestion([](CKxCloseAllCombineDialog *q) { q->close(); }, &asked);
    combined()->SLOT_DialogCloseAllBtnClick();
    EXPECT_TRUE(closed(BOB));
    EXPECT_FALSE(asked);
    // The send bar's close button closes only the current one.
    ASSERT_TRUE(openThree());
    combined()->SLOT_DialogCloseBtnClick();
    EXPECT_TRUE(closed(CAROL));
    EXPECT_EQ(combined()->ChatDialogCount(), 2);
}

} // namespace
