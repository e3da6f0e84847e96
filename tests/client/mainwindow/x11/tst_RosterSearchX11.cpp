// The search box over the real core: one search after the pause, Enter at once, the sections of
// the answer, the keys on the result list, the recent searches, the main tab widget and two
// boxes that each show only their own answers.
#include "SearchX11.h"

#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "directory/org/CIMSearchHistoryModel.h"
#include "directory/org/CIMSearchResult.h"
#include "mainwindow/CKxRosterSearchEdit.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/user/CIMRosterHandler.h"
#include "store/CUserAccount.h"

#include <QTest>

using namespace kxwidgettest;

namespace {

class RosterSearchX11 : public PopupsX11
{
protected:
    void SetUp() override
    {
        PopupsX11::SetUp();
        if (HasFatalFailure())
            return;
        handlers()->GetRosterHandler()->fetchGroupList();
        ASSERT_TRUE(kxtest::waitUntil([] {
            const CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
            return roster && roster->findItemByUID(QStringLiteral("carol"));
        }));
        events->record<CIMSearchResultEvent>(600);
    }
    // A box of the kind with its result list, in a window of its own.
    CKxRosterSearchEdit *box(int kind, CKxTreelist **list)
    {
        return searchBoxIn(hostWindow(QSize(f(300), f(400))), f, kind, list);
    }
    int answersFor(const CKxRosterSearchEdit *edit) const
    {
        return searchAnswersFor(*events, edit);
    }
    static QStringList jids(CKxTreelist *list) { return resultJids(list); }
};

} // namespace

TEST_F(RosterSearchX11, OneSearchAfterThePauseAndTheContactsSection)
{
    CKxTreelist *list = nullptr;
    CKxRosterSearchEdit *edit = box(2, &list);
    edit->setSearchPause(60 * 60 * 1000);
    edit->setSearchReady(true);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("car"));
    // The long pause is pending: nothing was asked yet.
    EXPECT_TRUE(edit->isSearchPending());
    EXPECT_EQ(mainWindow.calls.filter(QStringLiteral("setMainTabIndex(4)")).size(), 1);
    // Enter searches at once.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isSearchPending());
    ASSERT_TRUE(kxtest::waitUntil([&] { return answersFor(edit) == 1; }));
    ASSERT_TRUE(kxtest::waitUntil([&] { return jids(list).contains(QStringLiteral("carol")); }));
    const QStringList rows = jids(list);
    EXPECT_EQ(rows.first(), QStringLiteral("@/contacts_title/"));
    EXPECT_FALSE(rows.contains(QStringLiteral("@/group_title/")));
    EXPECT_FALSE(rows.contains(QStringLiteral("@/serviceno_title/")));
    EXPECT_EQ(list->currentIndex().row(), 1);
    // Up stops at row 0, Down at the last row.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().row(), 0);
    for (int i = 0; i < rows.size() + 2; ++i)
        QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), rows.size() - 1);
    // A second Enter without a change opens the current result.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(mainWindow.calls.last().startsWith(QStringLiteral("searchResultDoubleClick(")));
    EXPECT_EQ(answersFor(edit), 1);
    kxtest::grabToFile(host.get(), QStringLiteral("search_%1").arg(suffix()));

    // Clearing the field brings the tab back.
    edit->clear();
    EXPECT_EQ(mainWindow.calls.last(), QStringLiteral("setMainTabIndex(0)"));
}

TEST_F(RosterSearchX11, TypingWithoutAPauseSearchesOnce)
{
    CKxTreelist *list = nullptr;
    CKxRosterSearchEdit *edit = box(6, &list);
    edit->setSearchPause(0);
    QTest::keyClicks(edit, QStringLiteral("carol"));
    ASSERT_TRUE(kxtest::waitUntil([&] { return answersFor(edit) == 1; }));
    // The own user is hidden in a picker.
    ASSERT_TRUE(kxtest::waitUntil([&] { return jids(list).contains(QStringLiteral("carol")); }));
    EXPECT_EQ(answersFor(edit), 1);
}

TEST_F(RosterSearchX11, EnterAheadOfASearchWithoutAPauseSearchesOnce)
{
    CKxTreelist *list = nullptr;
    CKxRosterSearchEdit *edit = box(6, &list);
    edit->setSearchPause(0);
    QTest::keyClicks(edit, QStringLiteral("carol"));
    ASSERT_TRUE(edit->isSearchPending());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isSearchPending());
    ASSERT_TRUE(kxtest::waitUntil([&] { return answersFor(edit) == 1; }));
    // The database's pool answers in order: a second search of "carol" would be answered
    // before this one.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("bob"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(kxtest::waitUntil([&] { return answersFor(edit) >= 2; }));
    EXPECT_EQ(answersFor(edit), 2);
    EXPECT_FALSE(edit->isSearchPending());
}

TEST_F(RosterSearchX11, TwoBoxesShowOnlyTheirOwnAnswers)
{
    CKxTreelist *list = nullptr;
    CKxRosterSearchEdit *edit = box(6, &list);
    CKxTreelist otherList;
    CKxRosterSearchEdit other(nullptr, 6);
    other.setResultList(&otherList);
    edit->setText(QStringLiteral("carol"));
    edit->OnTimerStartSearch();
    ASSERT_TRUE(kxtest::waitUntil([&] { return answersFor(edit) == 1; }));
    ASSERT_TRUE(kxtest::waitUntil([&] { return jids(list).contains(QStringLiteral("carol")); }));
    EXPECT_EQ(otherList.treeModel()->rowCount(), 0);
    EXPECT_EQ(other.organizationController(), nullptr);
}

TEST_F(RosterSearchX11, TheRecentSearchesOnAnEmptyField)
{
    CKxTreelist *list = nullptr;
    CKxRosterSearchEdit *edit = box(2, &list);
    edit->showSearchHistory();
    ASSERT_TRUE(kxtest::waitUntil([&] { return list->treeModel()->rowCount() == 1; }));
    EXPECT_EQ(jids(list), QStringList { QStringLiteral("&want_search&") });
    CIMSearchHistoryModel *history = hub()->getSearchHistoryModel();
    const QString me = hub()->getUserAccount()->getUserId();
    history->setSearchKey(me, QStringLiteral("bob"), SEARCHHISTORY_MODEL_TYPE_ORG);
    history->setSearchKey(me, QStringLiteral("carol"), SEARCHHISTORY_MODEL_TYPE_ORG);
    const QList<CIMSearchHistroyItem> stored
        = history->getSearchHistory(me, QString(), SEARCHHISTORY_MODEL_TYPE_ORG);
    ASSERT_EQ(stored.size(), 2);
    edit->showSearchHistory();
    ASSERT_TRUE(kxtest::waitUntil([&] { return list->treeModel()->rowCount() == 4; }));
    EXPECT_EQ(jids(list),
        (QStringList { QStringLiteral("&want_search&"),
            stored.at(0).getId() + QStringLiteral("&want_search&"),
            stored.at(1).getId() + QStringLiteral("&want_search&"),
            QStringLiteral("&clear_search&") }));
}
