// The add-friend window against the local server: the group search as the server receives it,
// the result lists, the window's heights, the boxes, offline, and join requests with their
// corner notices.
#include "GroupDialogsX11.h"

#include "KxGrab.h"
#include "LocalServiceNumbers.h"
#include "controls/CCustomTabButton.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTabWidget.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "dialogs/AddFriendDialog.h"
#include "dialogs/GroupCmdErrorText.h"
#include "dialogs/GroupDialogOpeners.h"
#include "foundation/CDialogManager.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CUIPushButton.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "servicenumbers/CKxNumberServiceTree.h"
#include "servicenumbers/handler/SNEvents.h"
#include "teams/TeamEvents.h"

#include <QFrame>
#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace groupdialogs;

namespace {

class AddFriendX11 : public GroupDialogsX11
{
protected:
    // The dialog is deleted while the main window and the core still exist. The notice interval is
    // set through a static call and would outlast the test that shortens it, so it is put back to
    // 2000 here.
    void TearDown() override
    {
        delete dialog.data();
        CKxMessageBoxEx::SetNoticeInterval(2000);
        GroupDialogsX11::TearDown();
    }
    // With show off, the dialog is built directly and stays hidden, for results that arrive before
    // the window is seen. Otherwise it comes from the opener, and must be on the asked tab,
    // visible and without a parent.
    AddFriendDialog *open(int tab, bool show = true)
    {
        if (!show) {
            dialog = new AddFriendDialog;
            dialog->setCurrentTab(tab);
            return dialog;
        }
        // As the main window's opener makes it.
        dialog = KxDialogs::openAddFriendDialog(tab);
        EXPECT_EQ(dialog->tabs()->CurrentIndex(), tab);
        EXPECT_TRUE(kxtest::waitUntil([&] { return dialog->isVisible(); }));
        EXPECT_EQ(dialog->parentWidget(), nullptr);
        return dialog;
    }
    // Gives the team ids in display order. A row without data becomes an empty string instead of
    // being skipped, so a comparison with the expected ids fails on it.
    QStringList groupRows() const
    {
        QStringList out;
        CTreeModel *model = dialog->groupList()->treeModel();
        for (int r = 0; r < model->rowCount(QModelIndex()); ++r) {
            const CKxTreeListData *data
                = CKxTreeListItem::listItemData(model->index(r, 0, QModelIndex()).data());
            out << (data ? data->getJID() : QString());
        }
        return out;
    }
    // Gives an invalid index when no row has the id, so callers first wait until the row is there.
    QModelIndex groupRow(const QString &jid) const
    {
        CTreeModel *model = dialog->groupList()->treeModel();
        for (int r = 0; r < model->rowCount(QModelIndex()); ++r) {
            const QModelIndex index = model->index(r, 0, QModelIndex());
            const CKxTreeListData *data = CKxTreeListItem::listItemData(index.data());
            if (data && data->getJID() == jid)
                return index;
        }
        return QModelIndex();
    }
    QStringList serviceRows() const
    {
        QStringList out;
        for (int r = 0; r < dialog->serviceModel()->rowCount(); ++r)
            out << dialog->serviceModel()->item(r)->text();
        return out;
    }
    // Searches groups by Return in the name field and waits for the rows.
    void searchGroups(const QString &name, const QStringList &expected)
    {
        // Uses fatal assertions, so callers must check HasFatalFailure() afterwards. The wait ends
        // as soon as the rows match, so rows that already equal the expected ones would pass
        // before the new result came.
        dialog->groupNameEdit()->setText(name);
        QTest::keyClick(dialog->groupNameEdit(), Qt::Key_Return);
        ASSERT_TRUE(kxtest::waitUntil([&] { return groupRows() == expected; }))
            << groupRows().join(',').toStdString();
    }
    // Counts the join requests the server has received since the test began, not since the last
    // click.
    int applies() const { return teamServer().receivedOf(QStringLiteral("apply_team")).size(); }

    // Turns null when the dialog deletes itself on closing, which keeps the delete in TearDown
    // harmless.
    QPointer<AddFriendDialog> dialog;
};

CSNListItemInfo serviceNumber(int sid, const char *title)
{
    CSNListItemInfo info;
    info.setSid(sid);
    info.setTitle(title);
    return info;
}

// Puts a search result on the event bus without a search or a server. Delivery comes later, so
// callers drain the events before they look at the dialog.
void postGroupResult(const QString &teamId, const char *name)
{
    CTeamParam team;
    team.setTeamId(teamId.toStdString());
    team.setName(name);
    auto *event = new CIMGroupSearchResultEvent();
    event->setTeams({ team });
    CIMEventBus::GetInstance()->postEvent(event);
}

// Neither entry has a summary, so the rows read as the bare titles, with no second line.
void postServiceResult()
{
    auto *event = new CIMSNSearchByKeywordEvent();
    event->setResultItems({ serviceNumber(41, "Posted"), serviceNumber(42, "Also posted") });
    CIMEventBus::GetInstance()->postEvent(event);
}

} // namespace

// One suite name per screen, so that the two programs' tests differ.
using KX_ADDFRIEND_SUITE = AddFriendX11;

TEST_F(KX_ADDFRIEND_SUITE, GroupSearchAsTheServerReceivesItAndItsRows)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    open(1);
    EXPECT_EQ(dialog->windowTitle(), "Find Groups and Service Numbers");
    EXPECT_EQ(dialog->size(), QSize((*f)(460), (*f)(182)));
    EXPECT_FALSE(dialog->groupResults()->isVisible());
    grab(dialog, QStringLiteral("addfriend_groups_empty"));

    // The blanks around the name test the trimming: the server must receive "ops", which matches
    // both Ops and Ops Closed whatever the case.
    dialog->groupNameEdit()->setText(QStringLiteral("  ops "));
    QTest::keyClick(dialog->groupNameEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog->groupSearching()->isVisible()) << "searching until the result comes";
    ASSERT_TRUE(kxtest::waitUntil([&] { return groupRows().size() == 2; }));
    EXPECT_EQ(groupRows(), QStringList({ OPS, CLOSED })) << "the server's order";
    const auto searches = teamServer().receivedOf(QStringLiteral("search_teams"));
    ASSERT_EQ(searches.size(), 1);
    const QJsonObject sent = searches.at(0).data;
    EXPECT_EQ(sent.value("name").toString(), "ops") << "trimmed";
    EXPECT_EQ(sent.value("type").toString(), "group");
    EXPECT_EQ(sent.value("id").toString(), "");
    // The default of -1 makes a missing field fail; with toInt()'s own default of 0 it would pass
    // as the expected value. The upper bounds need no such care, since 0 already differs from
    // 1000.
    EXPECT_EQ(sent.value("membercount_from").toInt(-1), 0);
    EXPECT_EQ(sent.value("membercount_to").toInt(), 1000);
    EXPECT_EQ(sent.value("level_from").toInt(-1), 0);
    EXPECT_EQ(sent.value("level_to").toInt(), 1000);
    EXPECT_EQ(sent.value("pageno").toInt(), 1);
    EXPECT_EQ(sent.value("pagesize").toInt(), 100);
    EXPECT_TRUE(dialog->groupResults()->isVisible());
    EXPECT_TRUE(dialog->groupStrip()->isVisible());
    EXPECT_FALSE(dialog->groupSearching()->isVisible());
    EXPECT_EQ(dialog->size(), QSize((*f)(460), (*f)(320)));
    const CKxTreeListData *first = CKxTreeListItem::listItemData(groupRow(OPS).data());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->getText().startsWith("Ops")) << first->getText().toStdString();
    grab(dialog, QStringLiteral("addfriend_groups"));

    // The second search replaces the rows, by the search button this time.
    dialog->groupNameEdit()->setText(QStringLiteral("kitchen"));
    QTest::mouseClick(dialog->groupSearchButton(), Qt::LeftButton);
    ASSERT_TRUE(kxtest::waitUntil([&] { return groupRows() == QStringList({ KITCHEN }); }))
        << groupRows().join(',').toStdString();
    // The window grew from 182 to 320 with the first result; the second one must not add to that.
    EXPECT_EQ(dialog->size(), QSize((*f)(460), (*f)(320)));
}

TEST_F(KX_ADDFRIEND_SUITE, ResultsChangeTheWindowOnlyWhileItIsVisible)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    open(1, false);
    postGroupResult(KITCHEN, "Open Kitchen");
    postServiceResult();
    // Both results have to be delivered before the checks, or the empty lists would prove nothing.
    ASSERT_TRUE(events->drain());
    EXPECT_TRUE(groupRows().isEmpty());
    EXPECT_TRUE(serviceRows().isEmpty());
    // A child of a window that is not shown is never visible, so isVisible() would be false in
    // either case. isHidden() tells whether the panel itself is still hidden.
    EXPECT_TRUE(dialog->groupResults()->isHidden());
    EXPECT_TRUE(dialog->serviceResults()->isHidden());
    EXPECT_EQ(dialog->height(), (*f)(182));

    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    postServiceResult();
    ASSERT_TRUE(events->drain());
    EXPECT_EQ(serviceRows(), QStringList({ "Posted", "Also posted" }));
    // The X server may still report the mapped size once after the resize.
    EXPECT_TRUE(kxtest::waitUntil([&] { return dialog->height() == (*f)(600); }))
        << dialog->height();
}

TEST_F(KX_ADDFRIEND_SUITE, TheWindowGrowsOnlyFromItsFirstHeight)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    // The taller sizes lie below the heights the results ask for: 250 against 320 and 400 against
    // 600. A dialog that simply grew to the larger of the two would therefore fail these rows;
    // only one that grows from exactly 182 passes.
    const struct
    {
        const char *name;
        int tab;
        int resizedTo; // 0: as opened
        int expected;
    } rows[] = {
        { "groups from the first height", 1, 0, 320 },
        { "service numbers from the first height", 0, 0, 600 },
        { "a window made taller keeps its height", 1, 250, 250 },
        { "a window made taller keeps it for service numbers", 0, 400, 400 },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        open(row.tab);
        if (row.resizedTo)
            dialog->resize(dialog->width(), (*f)(row.resizedTo));
        if (row.tab == 1)
            postGroupResult(KITCHEN, "Open Kitchen");
        else
            postServiceResult();
        ASSERT_TRUE(events->drain());
        // The X server may still report an earlier size once, before the last one.
        EXPECT_TRUE(kxtest::waitUntil([&] { return dialog->height() == (*f)(row.expected); }))
            << dialog->height();
        EXPECT_EQ(dialog->width(), (*f)(460));
        // Each row needs a new window at its first height, because the size left by the row before
        // would decide the outcome.
        delete dialog.data();
    }
}

TEST_F(KX_ADDFRIEND_SUITE, AnEmptyNameShowsItsBoxAndOfflineNothingIsSent)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    open(1);
    {
        // Limited to this block, so the box handling is over before the offline search starts.
        kxclienttest::BoxAnswers answers(10);
        dialog->groupNameEdit()->setText(QStringLiteral("   "));
        dialog->groupSearch();
        ASSERT_EQ(answers.seen.size(), 1);
        EXPECT_EQ(answers.seen[0].text, "Please enter the name of the group to find.");
        EXPECT_EQ(answers.seen[0].size, QSize((*f)(344), (*f)(178)));
        EXPECT_TRUE(answers.seen[0].modal);
    }
    mainWindow->online = false;
    // Cleared so that the exact comparison covers this search alone: asking for the connection
    // must be the one thing it does to the main window.
    mainWindow->calls.clear();
    dialog->groupNameEdit()->setText(QStringLiteral("Ops"));
    dialog->groupSearch();
    EXPECT_EQ(mainWindow->calls, QStringList({ "checkOnline()" }));
    // Gives a request sent by mistake the time to arrive before the server's record is checked.
    // That record covers the whole test, so it also shows that the blank name sent nothing.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(teamServer().receivedOf(QStringLiteral("search_teams")).isEmpty());
    EXPECT_FALSE(dialog->groupSearching()->isVisible());
}

TEST_F(KX_ADDFRIEND_SUITE, ServiceNumbersByKeywordTwiceAndOffline)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    open(0);
    // Sent whatever the connection: the main window is not asked.
    mainWindow->online = false;
    // The blanks are trimmed here too, and the match is on the title whatever the case: "news"
    // finds News Desk and News Archive.
    dialog->keywordEdit()->setText(QStringLiteral(" news "));
    QTest::mouseClick(dialog->serviceSearchButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->serviceSearching()->isVisible());
    ASSERT_TRUE(kxtest::waitUntil([&] { return serviceRows().size() == 2; }));
    EXPECT_EQ(serviceRows(),
        QStringList({ "News Desk\nWhat happens in the company", "News Archive\nOlder news" }));
    QStandardItemModel *model = dialog->serviceModel();
    // The fixture subscribes alice to 7 alone, so the first row is marked as subscribed and the
    // second, number 8, is not.
    EXPECT_EQ(model->item(0)->data(AddFriendDialog::SidRole).toInt(), 7);
    EXPECT_TRUE(model->item(0)->data(AddFriendDialog::SubscribedRole).toBool());
    EXPECT_FALSE(model->item(1)->data(AddFriendDialog::SubscribedRole).toBool());
    EXPECT_FALSE(dialog->serviceSearching()->isVisible());
    EXPECT_TRUE(dialog->serviceResults()->isVisible());
    EXPECT_EQ(dialog->size(), QSize((*f)(460), (*f)(600)));
    EXPECT_FALSE(mainWindow->calls.contains("checkOnline()"));
    grab(dialog, QStringLiteral("addfriend_servicenumbers"));

    dialog->keywordEdit()->setText(QStringLiteral("canteen"));
    QTest::mouseClick(dialog->serviceSearchButton(), Qt::LeftButton);
    // Checked before events are processed again: the click itself clears the list, not the
    // arriving result. That is why waiting for a list that is not empty is enough to know the new
    // rows are in.
    EXPECT_TRUE(serviceRows().isEmpty()) << "the first search's rows go at once";
    ASSERT_TRUE(kxtest::waitUntil([&] { return !serviceRows().isEmpty(); }));
    EXPECT_EQ(serviceRows(), QStringList({ "Canteen\nToday's menu" }));

    // An empty keyword does nothing.
    dialog->keywordEdit()->setText(QStringLiteral("  "));
    QTest::mouseClick(dialog->serviceSearchButton(), Qt::LeftButton);
    // With a blank keyword the search neither starts nor clears, so the canteen row of the
    // previous search stays.
    EXPECT_FALSE(dialog->serviceSearching()->isVisible());
    EXPECT_EQ(serviceRows(), QStringList({ "Canteen\nToday's menu" }));
}

// The rows are the service-number list's: its subscribe pill reaches the server.
TEST_F(KX_ADDFRIEND_SUITE, AFoundServiceNumberIsSubscribedFromItsRow)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    open(0);
    dialog->keywordEdit()->setText(QStringLiteral("news"));
    QTest::mouseClick(dialog->serviceSearchButton(), Qt::LeftButton);
    ASSERT_TRUE(kxtest::waitUntil([&] { return serviceRows().size() == 2; }));
    // The row must be the service-number tree's own item type, since its state and info are read
    // below; a plain item gives null and ends the test here.
    auto *row = dynamic_cast<CKxNumberServiceTreeItem *>(dialog->serviceModel()->item(1));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->m_nState, CKxNumberServiceTreeItem::NotSubscribed);
    const int sid = row->m_info.getSid();
    // Row 1 is News Archive, number 8. If alice were subscribed already, the wait at the end would
    // pass without the click having done anything.
    ASSERT_FALSE(servers->serviceNumbers()->subscriptionsOf(QStringLiteral("alice")).contains(sid));
    // The click goes to the tree's viewport, at a point worked out from the row's rectangle:
    // toggleButtonRect() gives the pill's place inside that row.
    const QRect rect = dialog->serviceList()->visualRect(dialog->serviceModel()->index(1, 0));
    QTest::mouseClick(dialog->serviceList()->viewport(), Qt::LeftButton, Qt::NoModifier,
        CKxNumberServiceTree::toggleButtonRect(rect).center());
    // The row changes with the click, before the server has answered, so the state is read
    // directly while the subscription has to be waited for.
    EXPECT_EQ(row->m_nState, CKxNumberServiceTreeItem::Subscribed);
    EXPECT_TRUE(kxtest::waitUntil([&] {
        return servers->serviceNumbers()->subscriptionsOf(QStringLiteral("alice")).contains(sid);
    }));
    grab(dialog, QStringLiteral("addfriend_subscribed"));
}

TEST_F(KX_ADDFRIEND_SUITE, JoinRequestsWithTheirNotices)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    open(1);
    // The three hits cover the three outcomes: alice is already in Ops, Open Kitchen takes
    // requests, and Ops Closed rejects everyone.
    searchGroups(QStringLiteral("o"), { OPS, KITCHEN, CLOSED });
    ASSERT_FALSE(HasFatalFailure());
    kxclienttest::BoxAnswers answers(-1);

    const struct
    {
        const char *name;
        QString team;
        const char *notice;
    } refused[] = {
        { "already a member", OPS, "You are already a member of this group." },
        { "a group that accepts nobody", CLOSED, "This group does not accept new members." },
    };
    for (const auto &row : refused) {
        SCOPED_TRACE(row.name);
        // Emits the list's signal directly, in place of a click on the row.
        emit dialog->groupList()->contactsExClicked(groupRow(row.team));
        ASSERT_NE(dialog->lastNotice(), nullptr);
        EXPECT_EQ(dialog->lastNotice()->GetText(), row.notice);
        EXPECT_TRUE(dialog->lastNotice()->isVisible());
        // A refusal stays until it is dismissed, unlike the notice of a sent request, whose hide
        // timer is running.
        EXPECT_FALSE(dialog->lastNotice()->IsHideTimerRunning());
    }
    // After settling, still no request has arrived, so both refusals were decided on the client.
    ASSERT_TRUE(settle());
    EXPECT_EQ(applies(), 0);

    // Two requests for one group: both sent, one notice left in the corner of the work area.
    emit dialog->groupList()->contactsExClicked(groupRow(KITCHEN));
    // Guarded because the second request may destroy this notice; the wait below accepts it either
    // deleted or hidden.
    QPointer<CKxMessageBoxEx> firstNotice = dialog->lastNotice();
    ASSERT_NE(firstNotice, nullptr);
    emit dialog->groupList()->contactsExClicked(groupRow(KITCHEN));
    ASSERT_TRUE(kxtest::waitUntil([&] { return applies() == 2; }));
    EXPECT_EQ(
        teamServer().receivedOf(QStringLiteral("apply_team")).at(0).data.value("id"), KITCHEN);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !firstNotice || !firstNotice->isVisible(); }));
    CKxMessageBoxEx *notice = dialog->lastNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice, firstNotice.data());
    EXPECT_EQ(dialog->notices()->count(), 1);
    // The notice is filed under the group id and 5, so the second request for the same group
    // replaces the first entry and the count stays at 1.
    EXPECT_TRUE(dialog->notices()->contains(CDialogManager::makeKey(KITCHEN, 5)));
    EXPECT_EQ(notice->GetText(), "Your request has been sent.");
    EXPECT_TRUE(notice->IsButtonsHidden());
    EXPECT_TRUE(notice->IsHideTimerRunning());
    ASSERT_TRUE(kxtest::waitUntil([&] { return notice->isVisible(); }));
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(notice->frameGeometry().bottomRight(), work.bottomRight());
    EXPECT_EQ(notice->size(), QSize((*f)(344), (*f)(178)));
    grab(notice, QStringLiteral("addfriend_request_notice"));

    // Offline: the main window says so, nothing goes.
    mainWindow->online = false;
    emit dialog->groupList()->contactsExClicked(groupRow(KITCHEN));
    ASSERT_TRUE(settle());
    // Still the two requests from before, as applies() counts over the whole test.
    EXPECT_EQ(applies(), 2);
    mainWindow->online = true;

    // The notice goes by itself.
    QPointer<CKxMessageBoxEx> last = notice;
    // The short interval is set before ShowBox(), so that the notice shown again goes after 20 and
    // not 2000.
    CKxMessageBoxEx::SetNoticeInterval(20);
    notice->ShowBox();
    ASSERT_TRUE(kxtest::waitUntil([&] { return !last || !last->isVisible(); }));
}

TEST_F(KX_ADDFRIEND_SUITE, ARefusedJoinRequestReadsAsItsText)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    open(1);
    searchGroups(QStringLiteral("kitchen"), { KITCHEN });
    ASSERT_FALSE(HasFatalFailure());
    // Makes the local server answer the join request with error 7; the search before it is
    // answered as usual.
    teamServer().setAnswer(
        QStringLiteral("apply_team"), CLocalTeamServer::error(7, QStringLiteral("refused")));
    // Recording has to begin before the click, or the error could pass unseen.
    events->record<CIMAlertCmdErrorEvent>(IMEVENT_ALERT_CMD_ERROR);
    kxclienttest::BoxAnswers answers(-1);
    emit dialog->groupList()->contactsExClicked(groupRow(KITCHEN));
    ASSERT_TRUE(events->waitFor<CIMAlertCmdErrorEvent>());
    const CIMAlertCmdErrorEvent refusal = events->last<CIMAlertCmdErrorEvent>();
    EXPECT_EQ(refusal.getErrorCode(), 7);
    // The text comes from the code 7 and not from the server's own message, "refused".
    EXPECT_EQ(GetGroupCmdErrorText(&refusal), "The group refuses new members.");
}

TEST_F(KX_ADDFRIEND_SUITE, TheCloseButtonAndTheTabs)
{
    signInAlice();
    ASSERT_FALSE(HasFatalFailure());
    open(0);
    EXPECT_EQ(dialog->tabs()->CurrentIndex(), 0);
    // The tabs' pictures fill their 16 x 20 boxes at every factor (the group picture keeps its
    // proportions), not the pictures' own size.
    const QSize box((*f)(16), (*f)(20));
    CKxPushButtonEx *service = dialog->tabs()->tabAt(0)->getButton();
    EXPECT_EQ(service->iconSize(), box);
    EXPECT_EQ(service->icon().actualSize(box), box);
    const QSize group = dialog->tabs()->tabAt(1)->getButton()->icon().actualSize(box);
    // Touching one side of the box is enough for a picture that keeps its proportions: at factor 1
    // a square one becomes 16 x 16 in the 16 x 20 box and passes by its width.
    EXPECT_TRUE(group.width() == box.width() || group.height() == box.height())
        << group.width() << "x" << group.height();
    dialog->tabs()->SetCurrentIndex(1);
    // The signal is emitted by hand after the index is set, to act as a user's click on the tab.
    // No search has run, so the window must keep its first height.
    emit dialog->tabs()->tabClicked(1);
    EXPECT_EQ(dialog->height(), (*f)(182));
    QPointer<AddFriendDialog> guard = dialog.data();
    QTest::mouseClick(dialog->GetCloseButton(), Qt::LeftButton);
    // The deletion need not happen inside the click, so the test waits for the guarded pointer to
    // turn null.
    ASSERT_TRUE(kxtest::waitUntil([&] { return guard.isNull(); })) << "deleted when closed";
}
