// The chat window's two tab strips: the main bar of group windows and the closable side strip,
// what they select, show and hide, what they emit, and how they look at the screen's factor.
#include "KxClientWindows.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "chat/CKXChatMainTab.h"
#include "chat/CKXChatTab.h"
#include "chat/IChatTabOwner.h"
#include "controls/CKxPushButtonEx.h"
#include "foundation/CSkinStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kxtest::grabToFile;
using kxtest::pixelAt;

// One program per screen height: the suites carry the height in their names.
#define KX_SCREEN_PASTE(a, b) a##b
// The extra step lets KX_SCREEN expand before ## pastes it; pasting directly would put the macro's
// own name into the suite. With KX_SCREEN defined as 1080, ChatMainTabX11 becomes
// ChatMainTabX11On1080.
#define KX_SCREEN_NAME(a, b) KX_SCREEN_PASTE(a, b)
#define KX_SCREEN_SUITE(name) KX_SCREEN_NAME(name, KX_SCREEN)
// These macros rename the fixture classes below as well as the suites, so they have to stand
// before the classes and every TEST_F or TEST_P that uses them.
#define ChatMainTabX11 KX_SCREEN_SUITE(ChatMainTabX11On)
#define ChatSideTabX11 KX_SCREEN_SUITE(ChatSideTabX11On)
#define ChatSideTabCloseX11 KX_SCREEN_SUITE(ChatSideTabCloseX11On)

namespace {

// Stands in for the chat window when the strip asks whether a tab may close. The test sets the
// answer in allow, and each question is logged by key in order, refused ones included.
class FakeTabOwner : public IChatTabOwner
{
public:
    bool CanCloseTab(int key) override
    {
        asked << key;
        return allow;
    }
    bool allow = true;
    QList<int> asked;
};

// The label gets no parent here; the tests hand it to AddTab. The object name is how they later
// tell which page CurrentPage() or Page() returned.
QWidget *page(const QString &name)
{
    auto *widget = new QLabel(name);
    widget->setObjectName(name);
    return widget;
}

// Each test gets a new bar, with both spies connected before any tab is added, so that the signal
// of the very first tab is counted too.
class ChatMainTabX11 : public kxclienttest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        bar = std::make_unique<CKXChatMainTab>();
        changed = std::make_unique<QSignalSpy>(bar.get(), &CKXChatMainTab::TabChanged);
        clicked = std::make_unique<QSignalSpy>(bar.get(), &CKXChatMainTab::TabClicked);
    }
    void TearDown() override
    {
        // The spies go before the bar they watch, and the bar goes before the base fixture takes
        // down what it set up.
        changed.reset();
        clicked.reset();
        bar.reset();
        WindowTest::TearDown();
    }
    // The group window's tabs: the conversation, the shared files, and a settings tab that has
    // no page.
    void addGroupTabs()
    {
        // The caption is a string id that the bar translates; this one reads "Notice" on the
        // button. The last two numbers are the icon's width and height before scaling. A failing
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(bar->AddTab(0, QStringLiteral("IDS_SEND_NOFITY_DIALOG_TITLE"),
            page(QStringLiteral("talk")), false, QString(), QString(), 16, 16));
        ASSERT_TRUE(bar->AddTab(1, QStringLiteral("IDS_TRAY_TOOLTIP"),
            page(QStringLiteral("files")), false, QString(), QString(), 16, 16));
        // The null page is what makes this tab a plain button: it can't be checked, and a click on
        // it emits TabClicked instead of selecting it.
        ASSERT_TRUE(bar->AddTab(
            2, QStringLiteral("IDS_SEND_EMAIL"), nullptr, true, QString(), QString(), 16, 16));
    }
    void showBar()
    {
        bar->resize(f(400), f(200));
        bar->show();
        // The click test needs a window that is really on screen, because isVisible() is false for
        // every child of a bar that has not been shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }

    std::unique_ptr<CKXChatMainTab> bar;
    std::unique_ptr<QSignalSpy> changed;
    std::unique_ptr<QSignalSpy> clicked;
};

TEST_F(ChatMainTabX11, FirstTabIsCurrentAndLaterTabsDoNotChangeIt)
{
    addGroupTabs();
    EXPECT_EQ(bar->CurrentTab(), 0);
    EXPECT_TRUE(bar->Button(0)->isChecked());
    EXPECT_FALSE(bar->Button(1)->isChecked());
    // Three tabs were added but only one signal came: the first tab became current on being added
    // and reported key 0, the other two stayed silent.
    ASSERT_EQ(changed->count(), 1);
    EXPECT_EQ(changed->at(0).at(0).toInt(), 0);
    EXPECT_EQ(bar->CurrentPage()->objectName(), QStringLiteral("talk"));
    // Only tabs with a page can be checked.
    EXPECT_TRUE(bar->Button(1)->isCheckable());
    EXPECT_FALSE(bar->Button(2)->isCheckable());
    EXPECT_EQ(bar->Button(0)->text(), QStringLiteral("Notice"));
    // A key held already is refused and changes nothing.
    EXPECT_FALSE(bar->AddTab(1, QStringLiteral("IDS_SEND_EMAIL"), page(QStringLiteral("x")), false,
        QString(), QString(), 16, 16));
    // Key 1 still leads to "files" and not to "x", so the refused call did not replace the page.
    EXPECT_EQ(bar->Page(1)->objectName(), QStringLiteral("files"));
}

TEST_F(ChatMainTabX11, ClicksSelectPagesAndReportTabsWithoutPage)
{
    addGroupTabs();
    showBar();
    // Drops the signal that adding the first tab caused, so the counts below start from 0.
    changed->clear();
    // The current tab clicked again stays checked, and nothing is emitted.
    QTest::mouseClick(bar->Button(0), Qt::LeftButton);
    // A checkable button on its own would uncheck on this click; the bar has to keep the current
    // tab checked.
    EXPECT_TRUE(bar->Button(0)->isChecked());
    EXPECT_EQ(changed->count(), 0);
    // Another page's tab.
    QTest::mouseClick(bar->Button(1), Qt::LeftButton);
    EXPECT_EQ(bar->CurrentTab(), 1);
    EXPECT_TRUE(bar->Button(1)->isChecked());
    EXPECT_FALSE(bar->Button(0)->isChecked());
    ASSERT_EQ(changed->count(), 1);
    EXPECT_EQ(changed->at(0).at(0).toInt(), 1);
    EXPECT_EQ(bar->CurrentPage()->objectName(), QStringLiteral("files"));
    // The tab without page is a button: its click is reported, the page stays.
    QTest::mouseClick(bar->Button(2), Qt::LeftButton);
    ASSERT_EQ(clicked->count(), 1);
    EXPECT_EQ(clicked->at(0).at(0).toInt(), 2);
    EXPECT_EQ(bar->CurrentTab(), 1);
    // Still the one signal from the click on tab 1: a tab without page adds to TabClicked but not
    // to TabChanged.
    EXPECT_EQ(changed->count(), 1);
    EXPECT_EQ(bar->CurrentPage()->objectName(), QStringLiteral("files"));
    // Unknown keys change nothing.
    EXPECT_FALSE(bar->SetCurrentTab(7));
    EXPECT_FALSE(bar->SetTabVisible(7, false));
    EXPECT_EQ(bar->CurrentTab(), 1);
    EXPECT_TRUE(bar->SetTabVisible(1, false));
    EXPECT_FALSE(bar->Button(1)->isVisible());
    EXPECT_TRUE(bar->SetTabVisible(1, true));
    EXPECT_TRUE(bar->Button(1)->isVisible());
}

TEST_F(ChatMainTabX11, PlainButtonsAndWidgetsJoinTheRow)
{
    addGroupTabs();
    // The button comes back with no parent and in no layout; it joins the row only through
    // InsertWidget below.
    CKxPushButtonEx *settings
        = bar->CreateButton(QStringLiteral("IDS_SEND_EMAIL"), QString(), false);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->parent(), nullptr);
    EXPECT_EQ(settings->size(), QSize(f(89), f(34)));
    EXPECT_EQ(settings->iconSize(), QSize(f(22), f(22)));
    EXPECT_FALSE(settings->isCheckable());
    EXPECT_EQ(settings->text(), QStringLiteral("E-mail"));
    const int before = bar->TabRow()->count();
    EXPECT_TRUE(bar->InsertWidget(settings, true, 1));
    // The row grows by two items for one widget. The button lands at the index asked for, 1, and
    // the last item, at index before + 1, is a spacer.
    EXPECT_EQ(bar->TabRow()->count(), before + 2);
    EXPECT_EQ(bar->TabRow()->itemAt(1)->widget(), settings);
    EXPECT_EQ(bar->TabRow()->itemAt(before + 1)->spacerItem() != nullptr, true);
    // Not a tab: no key, no page, the current tab unchanged.
    EXPECT_EQ(bar->CurrentTab(), 0);
}

// The sizes of the Data model at the screen's factor, the 1-px line under the row and the
// checked tab's light grey joining the page under it; after a skin change the checked tab is
// white.
TEST_F(ChatMainTabX11, SizesAndLookFollowTheFactor)
{
    addGroupTabs();
    bar->AddTab(3, QStringLiteral("IDS_SEND_EMAIL"), page(QStringLiteral("icons")), false,
        QString(), QString(), 20, 18);
    // The icon size belongs to each tab: this one was added with 20 x 18, the others with 16 x 16.
    EXPECT_EQ(bar->Button(3)->iconSize(), QSize(f(20), f(18)));
    EXPECT_EQ(bar->Button(0)->size(), QSize(f(68), f(34)));
    EXPECT_EQ(bar->BorderFrame()->height(), f(34));
    EXPECT_EQ(bar->TabRow()->contentsMargins(), QMargins(f(20), 0, 0, 0));
    EXPECT_EQ(bar->BorderFrame()->objectName(), QStringLiteral("chatmaintabborderframe"));
    showBar();
    ASSERT_TRUE(kxtest::waitForPostedEvents());
    const QImage before = grabToFile(bar.get(), QStringLiteral("main-tab"));
    ASSERT_FALSE(before.isNull());
    // The button's geometry is relative to the border frame, while the grabbed image starts at the
    // bar's corner, so the frame's position is added.
    const QRect checked = bar->Button(0)->geometry().translated(bar->BorderFrame()->pos());
    EXPECT_EQ(checked.left(), f(20));
    // A point near the left edge and one pixel above the tab's last row, where the tab meets the
    // page. At a factor of 1 the tab starts at x = 20 and is 34 high, which gives x = 24 and row
    // 32 of the tab.
    const QPoint inside(checked.left() + f(4), checked.bottom() - 1);
    EXPECT_EQ(QColor(pixelAt(before, inside)).name(), CSkinStyle::getBackgroundColor())
        << kxtest::describePixel(pixelAt(before, inside)).toStdString();
    // The frame's last pixel row, well to the right of the checked tab, which covers the line
    // where it stands. At a factor of 1 the tab's right edge is 20 + 68 - 1 = 87, so x is 207,
    // inside the 400 wide bar.
    const QPoint line(checked.right() + f(120), bar->BorderFrame()->geometry().bottom());
    EXPECT_EQ(QColor(pixelAt(before, line)), QColor(204, 212, 227))
        << kxtest::describePixel(pixelAt(before, line)).toStdString();
    // The same point is read again after this call, so the change from light grey to white can
    // only come from the skin update.
    bar->UpdateSkinColors();
    ASSERT_TRUE(kxtest::waitForPostedEvents());
    const QImage after = grabToFile(bar.get(), QStringLiteral("main-tab-skin-changed"));
    EXPECT_EQ(QColor(pixelAt(after, inside)), QColor(Qt::white))
        << kxtest::describePixel(pixelAt(after, inside)).toStdString();
}

// ---- The side strip ----

struct SideTab
{
    int key;
    // With this set, the bar disappears while the tab is the only visible one: transfers alone
    // hide it, history alone keeps it.
    bool hideBarWhenAlone;
    bool closable;
    bool visible;
    // The base width the strip is fixed to while this tab is current, so going from transfers to
    // history widens it from 361 to 421.
    int shownWidth;
    // Passed to AddTab as its last width. History has 0 here and still leaves the strip at 421
    // when it is the only tab.
    int aloneWidth;
};

// One table row: the tabs to add, an optional action, and the state expected afterwards.
struct SideRow
{
    // Also used as the test's name, so it may hold only letters, digits and underscores and must
    // be unique in the table.
    const char *name;
    QList<SideTab> tabs;
    // Run after the tabs are added.
    std::function<void(CKXChatTab &)> act;
    // The key expected to be current, or -1 when no visible tab is left to select.
    int current;
    // Keys in the order of tabs, because the test collects them in that order before comparing.
    QList<int> shownItems;
    bool barShown;
    // A base width the strip is fixed to; 0: not fixed.
    int width;
    int noTabSignals;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in SideRow's namespace;
// without it a failure would print the row as raw bytes.
void PrintTo(const SideRow &row, std::ostream *os)
{
    *os << row.name;
}

const SideTab kTransfers { 1, true, true, true, 361, 361 };
const SideTab kHistory { 2, false, true, true, 421, 0 };
const SideTab kRemoteHelp { 3, true, true, true, 361, 361 };

class ChatSideTabX11 : public kxclienttest::WindowTest,
                       public ::testing::WithParamInterface<SideRow>
{
};

TEST_P(ChatSideTabX11, ShowsAndHidesTabs)
{
    const SideRow &row = GetParam();
    FakeTabOwner owner;
    // The owner is declared first and so outlives the strip, which holds a pointer to it.
    CKXChatTab strip(&owner);
    QSignalSpy noTab(&strip, &CKXChatTab::NoTabIsShow);
    for (const SideTab &tab : row.tabs)
        ASSERT_TRUE(strip.AddTab(tab.key, QStringLiteral("IDS_SEND_EMAIL"),
            page(QStringLiteral("page%1").arg(tab.key)), tab.hideBarWhenAlone, tab.closable,
            tab.visible, tab.shownWidth, tab.aloneWidth));
    // Shown before the action runs, since Bar()->isVisible() would be false in any case on a strip
    // that is not shown.
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    if (row.act)
        row.act(strip);
    EXPECT_EQ(strip.CurrentTab(), row.current);
    QList<int> shown;
    for (const SideTab &tab : row.tabs) {
        // Items of a hidden bar are not hidden themselves.
        EXPECT_EQ(strip.IsTabVisible(tab.key), !strip.Item(tab.key)->isHidden()) << tab.key;
        if (!strip.Item(tab.key)->isHidden())
            shown << tab.key;
    }
    EXPECT_EQ(shown, row.shownItems);
    EXPECT_EQ(strip.VisibleTabCount(), row.shownItems.size());
    EXPECT_EQ(strip.Bar()->isVisible(), row.barShown);
    if (row.width != 0) {
        // Equal minimum and maximum mean a fixed width, so both are compared with the same scaled
        // value.
        EXPECT_EQ(strip.minimumWidth(), f(row.width));
        EXPECT_EQ(strip.maximumWidth(), f(row.width));
    }
    EXPECT_EQ(noTab.count(), row.noTabSignals);
    if (row.current != -1) {
        EXPECT_EQ(strip.CurrentPage()->objectName(), QStringLiteral("page%1").arg(row.current));
    }
}

// The first row adds a tab that is not visible: it still becomes current and its page is used, but
// no item shows and NoTabIsShow is not emitted.
INSTANTIATE_TEST_SUITE_P(Table, ChatSideTabX11,
    ::testing::Values(SideRow { "FirstAddedHiddenIsCurrentWithoutItem",
                          { { 1, false, true, false, 0, 0 } }, nullptr, 1, {}, true, 0, 0 },
        SideRow {
            "AloneTransfersHideTheBarAt361", { kTransfers }, nullptr, 1, { 1 }, false, 361, 0 },
        SideRow { "SecondTabShowsTheBarStill361", { kTransfers, kRemoteHelp },
            [](CKXChatTab &s) { s.ShowTab(3); }, 3, { 1, 3 }, true, 361, 0 },
        SideRow { "HistoryIs421", { kTransfers, kHistory }, [](CKXChatTab &s) { s.ShowTab(2); }, 2,
            { 1, 2 }, true, 421, 0 },
        SideRow { "HidingTheCurrentShowsTheNextHigher", { kTransfers, kHistory, kRemoteHelp },
            [](CKXChatTab &s) {
                // Tab 1 is made current and then hidden with 2 and 3 still visible. The selection
                // moves to 2, the next higher key, and the width follows it to 421.
                s.ShowTab(1);
                s.HideTab(1);
            },
            2, { 2, 3 }, true, 421, 0 },
        SideRow { "HidingDownToOneThatHidesTheBar", { kTransfers, kHistory },
            [](CKXChatTab &s) { s.HideTab(2); }, 1, { 1 }, false, 361, 0 },
        SideRow { "HidingAnotherKeepsTheCurrent", { kTransfers, kHistory, kRemoteHelp },
            [](CKXChatTab &s) {
                // Tab 3 is current when 2 is hidden, so nothing is reselected and the width stays
                // at 361.
                s.ShowTab(3);
                s.HideTab(2);
            },
            3, { 1, 3 }, true, 361, 0 },
        SideRow { "HidingTheLastVisibleTellsTheWindow", { kHistory },
            [](CKXChatTab &s) { s.HideTab(2); }, -1, {}, true, 0, 1 },
        SideRow { "HidingWithNoneCurrentTellsAgain", { kHistory },
            [](CKXChatTab &s) {
                // The first call hides the only visible tab, leaves none current and emits
                // NoTabIsShow. The second finds the tab already hidden and emits it again, hence
                // 2.
                s.HideTab(2);
                s.HideTab(2);
            },
            -1, {}, true, 0, 2 },
        SideRow { "TabsAddedVisibleCountAsShown", { kHistory, { 4, false, false, true, 0, 0 } },
            nullptr, 2, { 2, 4 }, true, 421, 0 },
        SideRow { "UnknownKeysChangeNothing", { kHistory },
            [](CKXChatTab &s) {
                EXPECT_FALSE(s.ShowTab(9));
                EXPECT_FALSE(s.HideTab(9));
                EXPECT_FALSE(s.AddTab(
                    2, QStringLiteral("IDS_SEND_EMAIL"), new QWidget, false, false, true, 0, 0));
                // The owner in this test would allow any close, so it is the unknown key alone
                // that has to stop this one.
                s.SLOT_TabCloseClick(9);
            },
            2, { 2 }, true, 421, 0 }),
    [](const ::testing::TestParamInfo<SideRow> &info) { return std::string(info.param.name); });

// These tests take no table row, so they use a fixture without a parameter.
class ChatSideTabCloseX11 : public kxclienttest::WindowTest
{
};

// The close button asks the owner: a refusal leaves the tab as it was and emits nothing; a
// yes hides it, keeps its page and reports the key.
TEST_F(ChatSideTabCloseX11, CloseAsksTheOwner)
{
    FakeTabOwner owner;
    CKXChatTab strip(&owner);
    QSignalSpy closed(&strip, &CKXChatTab::TabIsClose);
    QSignalSpy noTab(&strip, &CKXChatTab::NoTabIsShow);
    // A QPointer turns null when its widget is deleted, which is how the end of the test can tell
    // that closing the tab kept its page.
    QPointer<QWidget> history = page(QStringLiteral("history"));
    strip.AddTab(2, QStringLiteral("IDS_SEND_EMAIL"), history, false, true, true, 421, 0);
    strip.AddTab(4, QStringLiteral("IDS_SEND_EMAIL"), page(QStringLiteral("plain")), false, false,
        true, 0, 0);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    // Tab 4 was added as not closable and has no close button at all, not a hidden one.
    EXPECT_EQ(strip.Item(4)->CloseButton(), nullptr);
    ASSERT_NE(strip.Item(2)->CloseButton(), nullptr);
    EXPECT_EQ(strip.Item(2)->CloseButton()->size(), QSize(f(11), f(11)));

    owner.allow = false;
    QTest::mouseClick(strip.Item(2)->CloseButton(), Qt::LeftButton);
    EXPECT_EQ(owner.asked, QList<int> { 2 });
    EXPECT_TRUE(strip.Item(2)->isVisible());
    EXPECT_EQ(strip.CurrentTab(), 2);
    EXPECT_EQ(closed.count(), 0);

    owner.allow = true;
    QTest::mouseClick(strip.Item(2)->CloseButton(), Qt::LeftButton);
    // The second click asks again; the earlier refusal is not remembered.
    EXPECT_EQ(owner.asked, (QList<int> { 2, 2 }));
    EXPECT_FALSE(strip.Item(2)->isVisible());
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toInt(), 2);
    // Tab 4 is the next visible key above 2. As one tab is still showing, NoTabIsShow stays silent
    // below.
    EXPECT_EQ(strip.CurrentTab(), 4);
    EXPECT_EQ(noTab.count(), 0);
    EXPECT_FALSE(history.isNull());
    // A click on the item shows it again.
    strip.Item(2)->show();
    // The item was shown directly, not through ShowTab, so it is this click that has to make the
    // tab current again.
    QTest::mouseClick(strip.Item(2), Qt::LeftButton);
    EXPECT_EQ(strip.CurrentTab(), 2);
    EXPECT_TRUE(strip.IsTabVisible(2));
}

// The items and the filler at the factor: 120 x 32, the caption, the filler's light grey with
// its line at the bottom, and the line on the right of each item.
TEST_F(ChatSideTabCloseX11, LooksAtTheFactor)
{
    FakeTabOwner owner;
    CKXChatTab strip(&owner);
    strip.AddTab(1, QStringLiteral("IDS_SEND_EMAIL"), page(QStringLiteral("transfers")), false,
        true, true, 361, 0);
    strip.AddTab(2, QStringLiteral("IDS_SEND_NOFITY_DIALOG_TITLE"), page(QStringLiteral("h")),
        false, false, true, 0, 0);
    strip.resize(f(361), f(200));
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    ASSERT_TRUE(kxtest::waitForPostedEvents());
    EXPECT_EQ(strip.Item(1)->size(), QSize(f(120), f(32)));
    EXPECT_EQ(strip.Bar()->height(), f(32));
    EXPECT_EQ(strip.Item(1)->text(), QStringLiteral("E-mail"));
    EXPECT_EQ(strip.Item(1)->font().pixelSize(), f(14));
    EXPECT_FALSE(strip.Filler()->isEnabled());
    const QImage image = grabToFile(&strip, QStringLiteral("side-tab"));
    ASSERT_FALSE(image.isNull());
    const QRect filler = strip.Filler()->geometry();
    // What two items leave of the strip's width: at a factor of 1, 361 - 2 * 120 = 121.
    EXPECT_GE(filler.width(), f(361) - 2 * f(120));
    // The geometry is used on the strip's image without a shift, which holds only while the bar
    // starts at the strip's top left corner. Three pixels below the top keeps clear of the line at
    // the bottom.
    const QPoint grey(filler.center().x(), filler.top() + 3);
    EXPECT_EQ(QColor(pixelAt(image, grey)).name(), CSkinStyle::getBackgroundColor());
    const QPoint line(filler.center().x(), filler.bottom());
    EXPECT_EQ(QColor(pixelAt(image, line)).name(), QStringLiteral("#d0d3da"));
    const QRect item = strip.Item(1)->geometry();
    // QRect::right() is the last column inside the item, so this reads the item's own line and not
    // its neighbour's first column.
    const QPoint right(item.right(), item.top() + 3);
    EXPECT_EQ(QColor(pixelAt(image, right)).name(), QStringLiteral("#d0d3da"));
    // Retranslated on a language change.
    strip.Item(1)->setText(QString());
    // The text was emptied first, so only a fresh translation can bring the caption back.
    // sendEvent delivers at once, so there is nothing to wait for.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(strip.Item(1), &change);
    EXPECT_EQ(strip.Item(1)->text(), QStringLiteral("E-mail"));
}

} // namespace
