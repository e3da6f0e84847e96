// The expression tab bar: keys independent of positions, selection only on request, the
// current tab clicked again, removing tabs and the key to select next.
#include "EmotionFixture.h"
#include "controls/CKxPushButtonEx.h"
#include "input/CKXEMotionTab.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

using namespace emotiontest;

namespace {

// Drives a real tab bar through its calls and simulated clicks, then checks the selection, the
// signal and the buttons that result. GoogleTest builds a new fixture for each test, so a bar
// starts without tabs; addTabs fills it and rowKeys reads the order back from the layout. Pages
// made here are handed to the bar, and after RemoveTab the test owns them again and deletes them.
class EmotionTabTest : public ::testing::Test
{
protected:
    // Tabs with the given keys, each with a page of its own.
    void addTabs(const QList<int> &keys)
    {
        for (int key : keys) {
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("page%1").arg(key));
            // ASSERT_TRUE returns from this helper only, so after a refused tab the calling test
            // still runs on, with the remaining tabs missing.
            ASSERT_TRUE(bar.AddTab(key, QString::number(key), QStringLiteral("tip %1").arg(key),
                QString(), page, false));
        }
    }
    // The keys of the row's buttons in their order.
    QList<int> rowKeys() const
    {
        QList<int> keys;
        for (int i = 0; i < bar.tabRow()->count(); ++i) {
            // widget() is null for a spacer or a nested layout, and such an item adds no key.
            QWidget *widget = bar.tabRow()->itemAt(i)->widget();
            for (int key : bar.keys())
                if (widget && bar.button(key) == widget)
                    keys << key;
        }
        return keys;
    }
    CKXEMotionTab bar;
};

TEST_F(EmotionTabTest, NoPageIsSelectedUntilAsked)
{
    // Connected before the tabs are added, so a selection made by AddTab itself would be counted.
    QSignalSpy changed(&bar, &CKXEMotionTab::TabChanged);
    addTabs({ 0, 1 });
    EXPECT_EQ(bar.currentKey(), -1);
    EXPECT_EQ(bar.currentPage(), nullptr);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(bar.AddTab(1, QString(), QString(), QString(), new QWidget, false))
        << "a used key";
    EXPECT_FALSE(bar.SetCurrentTab(7));
    EXPECT_EQ(bar.currentKey(), -1);

    ASSERT_TRUE(bar.SetCurrentTab(1));
    EXPECT_EQ(bar.currentKey(), 1);
    EXPECT_EQ(bar.currentPage(), bar.page(1));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    auto *button = qobject_cast<CKxPushButtonEx *>(bar.button(1));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->toolTip(), QStringLiteral("tip 1"));
    EXPECT_EQ(button->size(), QSize(38, 38));
    EXPECT_EQ(button->iconSize(), QSize(32, 32));
}

TEST_F(EmotionTabTest, ClickingTheCurrentTabKeepsItSelected)
{
    addTabs({ 0, 1 });
    bar.show();
    ASSERT_TRUE(bar.SetCurrentTab(0));
    QSignalSpy changed(&bar, &CKXEMotionTab::TabChanged);
    auto *current = qobject_cast<QPushButton *>(bar.button(0));
    // A click normally toggles a checkable button, so the checked current tab would come off
    // without special care in the bar.
    QTest::mouseClick(current, Qt::LeftButton);
    EXPECT_TRUE(current->isChecked());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(bar.currentKey(), 0);

    auto *other = qobject_cast<QPushButton *>(bar.button(1));
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(bar.currentKey(), 1);
    EXPECT_TRUE(other->isChecked());
    EXPECT_FALSE(current->isChecked());
    // One signal for both clicks together: none from the current tab, one from the other.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
}

TEST_F(EmotionTabTest, ATabWithoutPageIsAPlainButton)
{
    ASSERT_TRUE(bar.AddTab(3, QString(), QString(), QString(), nullptr, false));
    EXPECT_FALSE(qobject_cast<QPushButton *>(bar.button(3))->isCheckable());
}

TEST_F(EmotionTabTest, InsertedTabsTakeTheirPositionNotTheirKey)
{
    addTabs({ 0, 1, 2, 3, 4 });
    auto *page = new QWidget;
    ASSERT_TRUE(bar.InsertTab(2, 9, QString(), QString(), QString(), page));
    // Position 2 puts key 9 before the tab that stood there, and the later ones move up by one.
    EXPECT_EQ(rowKeys(), QList<int>({ 0, 1, 9, 2, 3, 4 }));
    EXPECT_NE(bar.currentKey(), 9);
    EXPECT_FALSE(bar.InsertTab(0, 9, QString(), QString(), QString(), new QWidget));
}

TEST_F(EmotionTabTest, RemovingATabGivesTheNextKey)
{
    struct Row
    {
        const char *name;
        int removed;
        int next;
    };
    // The rows share one bar and depend on their order. Removing 6 from 0, 5, 6, 8 gives 8;
    // removing 0 gives 5; removing 8 leaves only 5 and gives 0, though key 0 is already gone. So 0
    // is also the fallback and need not name a tab that exists.
    const Row rows[] = {
        { "a middle tab gives the one after it", 6, 8 },
        { "the first gives the second", 0, 5 },
        { "the greatest key gives 0", 8, 0 },
        { "the last one left gives 0", 5, 0 },
    };
    addTabs({ 0, 5, 6, 8 });
    ASSERT_TRUE(bar.SetCurrentTab(6));
    for (const Row &row : rows) {
        // Fetched before the removal, because the pointer is needed afterwards to check the parent
        // and to delete the page.
        QWidget *page = bar.page(row.removed);
        ASSERT_NE(page, nullptr) << row.name;
        EXPECT_EQ(bar.RemoveTab(row.removed), row.next) << row.name;
        EXPECT_EQ(bar.button(row.removed), nullptr) << row.name;
        // The page is the caller's.
        EXPECT_EQ(page->parent(), nullptr) << row.name;
        delete page;
    }
    EXPECT_TRUE(bar.keys().isEmpty());
}

TEST_F(EmotionTabTest, SelectingAfterRemovingTheCurrentTab)
{
    addTabs({ 0, 5, 6 });
    ASSERT_TRUE(bar.SetCurrentTab(6));
    QWidget *page = bar.page(6);
    const int next = bar.RemoveTab(6);
    delete page;
    // RemoveTab does not move the selection, so currentKey() names a removed tab until the caller
    // passes the returned key to SetCurrentTab.
    EXPECT_EQ(bar.currentKey(), 6) << "left as it was";
    ASSERT_TRUE(bar.SetCurrentTab(next));
    EXPECT_EQ(bar.currentKey(), 0);
    EXPECT_TRUE(qobject_cast<QPushButton *>(bar.button(0))->isChecked());
}

TEST_F(EmotionTabTest, SizesAtFactorOneAndAHalf)
{
    KxClient::setUIFactor(1.5);
    // The fixture's bar was built before the factor changed, so a second one is made here: 38
    // becomes 57 and 32 becomes 48.
    CKXEMotionTab scaled;
    ASSERT_TRUE(scaled.AddTab(0, QString(), QString(), QString(), new QWidget, true));
    EXPECT_EQ(scaled.button(0)->size(), QSize(57, 57));
    EXPECT_EQ(qobject_cast<QPushButton *>(scaled.button(0))->iconSize(), QSize(48, 48));
    EXPECT_EQ(scaled.tabFrame()->height(), 57);
    KxClient::setUIFactor(1.0);
}

} // namespace
