// The unread-message pop-up over the real core's unread store: rows per sender, the height,
// the place beside the taskbar, ignoring a sender, the second lines and the skin colours.
#include "PopupsX11.h"

#include "controls/CKxPushButton.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "mainwindow/CKxTrayMessageDlg.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeWindowFacility.h"
#include "runtime/CUserSettings.h"
#include "store/CMessageHistoryManager.h"
#include "store/CMessageNotificationManager.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QTest>

using namespace kxwidgettest;

namespace {

class TrayMessageX11 : public PopupsX11
{
protected:
    void SetUp() override
    {
        PopupsX11::SetUp();
        if (HasFatalFailure())
            return;
        // The manager belongs to the user's account; the fixture only borrows the pointer.
        unread = hub()->getUserAccount()->getMessageNotificationManager();
        ASSERT_NE(unread, nullptr);
        // Twenty is well above the seven senders used below, so this setting is not what holds the
        // list to five rows.
        hub()->getUserAccount()->getUserSettings()->setNotifyPopupCount(20);
        // The colour last applied is kept outside the single pop-up. Without the reset, the count
        // of skin applications would depend on the tests run before.
        CKxTrayMessageDlg::resetAppliedSkinColor();
        popup = std::make_unique<CKxTrayMessageDlg>();
    }
    void TearDown() override
    {
        // The pop-up goes first, while the account and store it reads from still exist.
        popup.reset();
        PopupsX11::TearDown();
    }
    // An unread message left in the store, as an earlier run leaves it.
    void leave(const QString &jid, int jidType, const QString &name, const QString &text,
        const QString &msgId, bool atMe = false)
    {
        CMessageNotificationItem item;
        item.m_strJID = jid;
        item.m_nJIDType = jidType;
        item.m_strName = name;
        item.m_strText = text;
        item.m_strMsgId = msgId;
        item.m_bAtMe = atMe;
        unread->addNewMessage(&item);
    }
    // The result may be null, so callers check it, or the cast made from it, before use.
    const CKxTreeListData *row(int i) const
    {
        CTreeModel *model = popup->list()->treeModel();
        return CKxTreeListItem::listItemData(model->index(i, 0).data());
    }
    int rows() const { return popup->list()->treeModel()->rowCount(); }

    CMessageNotificationManager *unread = nullptr;
    std::unique_ptr<CKxTrayMessageDlg> popup;
};

} // namespace

TEST_F(TrayMessageX11, SevenSendersGiveFiveRowsAndTheirHeight)
{
    for (int i = 1; i <= 7; ++i)
        leave(QStringLiteral("user%1").arg(i), 1, QStringLiteral("User %1").arg(i),
            QStringLiteral("hello %1").arg(i), QStringLiteral("m%1").arg(i), i == 7);
    popup->refresh();
    ASSERT_EQ(rows(), 5);
    // At factor 1 this is 70 + 5 * 50 = 320: a fixed part and 50 for each row shown, not for each
    // sender in the store.
    EXPECT_EQ(popup->height(), f(70) + 5 * f(50));
    EXPECT_EQ(popup->width(), f(285));
    // Newest first; the row kind of a person, its name, text and count.
    ASSERT_NE(row(0), nullptr);
    // user7 was added last and so stands in row 0. The two senders left out are the oldest, user1
    // and user2.
    EXPECT_EQ(row(0)->getJID(), QStringLiteral("user7"));
    // The row kind has its own numbering: JID type 1 appears here as kind 8.
    EXPECT_EQ(row(0)->getDataType(), 8);
    // The message count is read through the contacts class, so the row has to be of that type.
    const auto *first = dynamic_cast<const CKxContactsTreeListData *>(row(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getMessageCount(), 1);
    EXPECT_EQ(popup->ignoreAllButton()->text(), QStringLiteral("Ignore all"));
    EXPECT_EQ(popup->checkAllButton()->text(), QStringLiteral("Open all"));

    // A click opens that sender through the main window and hides the pop-up.
    popup->show();
    // Row 1 holds user6, the second newest sender, which the recorded call must name.
    popup->listMessageListClick(popup->list()->treeModel()->index(1, 0));
    EXPECT_EQ(mainWindow.calls.last(), QStringLiteral("openNewMessage(user6,1,,1,1)"));
    EXPECT_FALSE(popup->isVisible());
    // The click before has hidden the pop-up, so it is shown again before each further action.
    popup->show();
    QTest::mouseClick(popup->ignoreAllButton(), Qt::LeftButton);
    EXPECT_EQ(mainWindow.calls.last(), QStringLiteral("ignoreNewMessages(3)"));
    EXPECT_FALSE(popup->isVisible());
    popup->show();
    QTest::mouseClick(popup->checkAllButton(), Qt::LeftButton);
    EXPECT_EQ(mainWindow.calls.last(), QStringLiteral("openAllNewMessages(3,0)"));
    // Double and right clicks do nothing.
    const int calls = mainWindow.calls.size();
    popup->show();
    // The number of recorded calls was taken just before, so an unwanted call of whatever kind
    // would show up as a difference.
    popup->listMessageListDoubleClick(popup->list()->treeModel()->index(0, 0));
    popup->listMessageListRClick(popup->list()->treeModel()->index(0, 0));
    EXPECT_EQ(mainWindow.calls.size(), calls);
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(TrayMessageX11, IgnoringTheLastSenderHidesAndClearsTheStore)
{
    leave(QStringLiteral("bob"), 1, QStringLiteral("Bob"), QStringLiteral("one"), "b1");
    leave(QStringLiteral("carol"), 1, QStringLiteral("Carol"), QStringLiteral("two"), "c1");
    // No refresh is called here: showNearTray itself fills the list with the two senders.
    popup->showNearTray(QRect(1800, 1050, 20, 20), QRect());
    ASSERT_EQ(rows(), 2);
    // Carol came last and is therefore in row 0. Ignoring her must remove her messages from the
    // store as well as her row.
    popup->slot_messageIgnore(popup->list()->treeModel()->index(0, 0));
    EXPECT_FALSE(unread->checkNewMessageExist(QStringLiteral("carol"), true, true));
    EXPECT_TRUE(popup->isVisible());
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(row(0)->getJID(), QStringLiteral("bob"));
    // With one row left, the height shrinks to 70 + 50 = 120 at factor 1.
    EXPECT_EQ(popup->height(), f(70) + f(50));
    // The index is fetched anew, because the list has changed and row 0 is now Bob.
    popup->slot_messageIgnore(popup->list()->treeModel()->index(0, 0));
    EXPECT_FALSE(unread->checkNewMessageExist(QStringLiteral("bob"), true, true));
    // An empty list leaves nothing to show, so the pop-up hides by itself.
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(TrayMessageX11, SecondLinesOfGroupsAndKinds)
{
    CMessageHistoryManager *history = hub()->getUserAccount()->getMessageHistoryManager();
    CMessageItem known;
    known.m_strMsgID = QStringLiteral("g-known");
    known.m_nJidType = 2;
    known.m_strFromJID = QString();
    known.m_strToJID = QString::fromLatin1(kxclienttest::TEAM_OPS);
    known.m_strBody = QStringLiteral("standup");
    // The message has to be in the history before the unread entry with the same id is left, so
    // that its text can be looked up there.
    ASSERT_TRUE(history->addMessageHistory(&known));
    leave(QString::fromLatin1(kxclienttest::TEAM_OPS), 2, QStringLiteral("Ops"),
        QStringLiteral("standup"), "g-known");
    leave(QStringLiteral("1000000000000009"), 2, QStringLiteral("Gone"), QStringLiteral("lost"),
        "g-gone");
    leave(QStringLiteral("notice==group1"), 1, QString(), QStringLiteral("a notice"), "n1");
    // The own account with JID type 14 stands for the user's phone. It gives row kind 11 and the
    // name "My Phone", though the entry carries no name.
    leave(QStringLiteral("alice"), 14, QString(), QStringLiteral("from my phone"), "p1", true);
    popup->refresh();
    ASSERT_EQ(rows(), 4);
    struct Row
    {
        const char *jid;
        int kind;
        const char *name;
        const char *sign;
    };
    // The rows are in reverse order of the leave calls above, as the newest comes first. A null
    // name means that the name is not checked.
    const Row expected[] = {
        { "alice", 11, "My Phone", "from my phone" },
        { "notice==group1", 25, nullptr, "a notice" },
        // No message in the history: the text alone.
        { "1000000000000009", 9, nullptr, "lost" },
        // A sender without a display name: the console's name before the text.
        { "1000000000000001", 9, nullptr, "System:" },
    };
    for (int i = 0; i < 4; ++i) {
        const auto *data = dynamic_cast<const CKxContactsTreeListData *>(row(i));
        ASSERT_NE(data, nullptr) << i;
        EXPECT_EQ(data->getJID(), QString::fromLatin1(expected[i].jid)) << i;
        EXPECT_EQ(data->getDataType(), expected[i].kind) << i;
        if (expected[i].name) {
            EXPECT_EQ(data->getText(), QString::fromLatin1(expected[i].name)) << i;
        }
        // The store takes the entry's text from the stored message, which reads it by its own
        // format: the prefix is what is checked there.
        EXPECT_TRUE(data->getUserSign().startsWith(QString::fromLatin1(expected[i].sign)))
            << i << " " << data->getUserSign().toStdString();
    }
    // Row kinds and JID types overlap as numbers: kind 25 gives type 15, while kind 15 gives type
    // 14. An unknown kind such as 99 falls back to 1, a person.
    EXPECT_EQ(trayRowKindToJidType(25), 15);
    EXPECT_EQ(trayRowKindToJidType(15), 14);
    EXPECT_EQ(trayRowKindToJidType(12), 16);
    EXPECT_EQ(trayRowKindToJidType(99), 1);
}

TEST_F(TrayMessageX11, ThePlaceBesideTheTaskbar)
{
    const QRect desktop(0, 0, 1920, 1080);
    const QSize size(285, 170);
    // The margin lets the pop-up overlap the taskbar by 4 pixels on the side where they meet.
    const int m = 4;
    struct Row
    {
        const char *name;
        TaskbarPlace::Edge edge;
        QRect bar;
        QRect work;
        QRect icon;
        QPoint at;
    };
    // For the bottom bar, the icon's centre is 1600 + 10 = 1610, and half the width, 142, is taken
    // off, giving x = 1468. The top of the pop-up is 1040 - 170 + 4 = 874. For the top bar,
    // centring would give 1910 - 142 = 1768, and 1768 + 285 runs past 1920, so x becomes 1635. On
    // the right, 1070 - 85 = 985 would end at 1155, so y is pulled up to 910.
    const Row rows[] = {
        { "bottom", TaskbarPlace::Bottom, QRect(0, 1040, 1920, 40), QRect(0, 0, 1920, 1040),
            QRect(1600, 1050, 20, 20), QPoint(1610 - 142, 1040 - 170 + 4) },
        // Centred on the icon, then pulled inside the screen.
        { "top", TaskbarPlace::Top, QRect(0, 0, 1920, 30), QRect(0, 30, 1920, 1050),
            QRect(1900, 5, 20, 20), QPoint(1920 - 285, 30 - 4) },
        { "left", TaskbarPlace::Left, QRect(0, 0, 60, 1080), QRect(60, 0, 1860, 1080),
            QRect(20, 500, 20, 20), QPoint(60 - 4, 510 - 85) },
        { "right", TaskbarPlace::Right, QRect(1860, 0, 60, 1080), QRect(0, 0, 1860, 1080),
            QRect(1880, 1060, 20, 20), QPoint(1860 - 285 + 4, 1080 - 170) },
        // No icon rectangle: the work area's corner at the taskbar's end.
        { "bottom, no icon", TaskbarPlace::Bottom, QRect(0, 1040, 1920, 40),
            QRect(0, 0, 1920, 1040), QRect(), QPoint(1920 - 285, 1040 - 170 + 4) },
        { "no panel, no icon", TaskbarPlace::Bottom, QRect(0, 1080, 1920, 0), desktop, QRect(),
            QPoint(1920 - 285, 1080 - 170) },
    };
    for (const Row &row : rows) {
        TaskbarPlace place;
        place.edge = row.edge;
        place.rect = row.bar;
        place.workArea = row.work;
        // The place is computed from the arguments alone, so these cases need neither a visible
        // pop-up nor a real panel.
        EXPECT_EQ(CKxTrayMessageDlg::placeFor(size, place, row.icon, desktop, m), row.at)
            << row.name;
    }

    // On the screen, through the desktop facility.
    auto fake = std::make_shared<FakeWindowFacility>();
    // The fake facility replaces the real one only until this object goes out of scope, so later
    // tests do not see it.
    KxPlatform::ScopedOverride<IWindowFacility> scope(&KxPlatform::setWindowFacility, fake);
    const QRect screen = QApplication::desktop()->geometry();
    fake->taskbarSet = true;
    // The work area is f(40) shorter than the screen at the bottom, which describes a taskbar
    // along that edge.
    fake->taskbar = TaskbarPlace::fromScreen(screen, screen.adjusted(0, 0, 0, -f(40)));
    leave(QStringLiteral("bob"), 1, QStringLiteral("Bob"), QStringLiteral("one"), "b1");
    // Both rectangles are empty, so the pop-up goes to the work area's right-hand corner, as in
    // the cases without an icon.
    popup->showNearTray(QRect(), QRect());
    ASSERT_TRUE(kxtest::waitUntil([&] { return popup->windowHandle()->isExposed(); }));
    const QRect at = popup->frameGeometry();
    EXPECT_EQ(at.right(), screen.right());
    // QRect::bottom is the last row inside the rectangle. On a screen 1080 high at factor 1 this
    // gives 1079 - 40 + 4 = 1043, which matches a top of 874 and a height of 170.
    EXPECT_EQ(at.bottom(), screen.bottom() - f(40) + f(4));
    EXPECT_EQ(fake->count(QStringLiteral("bringToFront")), 1);
    kxtest::grabToFile(popup.get(), QStringLiteral("tray_%1").arg(suffix()));
}

TEST_F(TrayMessageX11, ASkinChangeToTheSameColourLeavesTheButtons)
{
    setSkinColor(QStringLiteral("#2F9AF5"));
    popup->showNearTray(QRect(100, 100, 10, 10), QRect());
    // The first show after the reset has no earlier colour to match, so the skin is applied once.
    EXPECT_EQ(popup->skinApplications(), 1);
    const QString sheet = popup->ignoreAllButton()->composedStyleSheet();
    EXPECT_TRUE(sheet.contains(QStringLiteral("rgba(47,104,195"))
        || sheet.contains(QStringLiteral("47,104,195")))
        << sheet.toStdString();
    popup->showNearTray(QRect(100, 100, 10, 10), QRect());
    // The colour has not changed since the last show, so the count stays at 1 and the buttons keep
    // their style sheets.
    EXPECT_EQ(popup->skinApplications(), 1);
    setSkinColor(QStringLiteral("#31A66B"));
    popup->showNearTray(QRect(100, 100, 10, 10), QRect());
    // The new colour differs from the remembered one, so this show applies the skin a second time.
    EXPECT_EQ(popup->skinApplications(), 2);
}
