// The organisation tree over a directory of 20,000 users downloaded after a real sign-in: one
// level at a time, answers taken only for the requests still waited for, check marks up the
// tree, and locates.
#include "ContactListsX11.h"

#include "directory/org/CIMOrgModel.h"
#include "directory/types/CIMOrgDeptParam.h"
#include "directory/types/CIMOrgUserParam.h"
#include "mainwindow/CGenDataItemThread.h"
#include "mainwindow/CKxOrganizationController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>

using namespace kxliststest;

namespace {

// An invalid index yields null, so callers that read through the result first make sure that the
// row exists.
CKxTreeListData *rowData(const QModelIndex &index)
{
    return index.isValid() ? CKxTreeListItem::listItemData(index.data()) : nullptr;
}

// Expected counts and users come from the directory model itself, so the checks compare the tree
// with the downloaded data rather than with fixed numbers.
class OrganizationListX11 : public DirectoryListsX11
{
protected:
    // Opens a department row and waits until its rows are in.
    void open(
        CKxOrganizationController &org, CKxTreelist *list, const QString &number, int hidden = 0)
    {
        // The parent must be open already: a department has an index only once its own row is in
        // the tree, so tests open 0, then 1, then 2, then 13.
        const QModelIndex index = org.departmentIndex(number);
        ASSERT_TRUE(index.isValid()) << number.toStdString();
        org.itemActivated(index);
        ASSERT_TRUE(kxtest::waitUntil([&] { return org.pendingRequests() == 0; }));
        // No pending request does not yet prove that the rows are in the tree, so the row count is
        // waited for separately. The index is looked up afresh on each poll because a plain
        // QModelIndex is not kept up to date when the model changes. The comparison is exact:
        // hidden must equal the number of users left out, or the wait fails.
        ASSERT_TRUE(kxtest::waitUntil([&] {
            return list->treeModel()->rowCount(org.departmentIndex(number))
                == expectedRows(number) - hidden;
        }));
    }
    // Counts direct children only: the department's users plus its immediate sub-departments.
    // Department 1, for example, gives its users plus 8, for 2 to 9.
    int expectedRows(const QString &number) const
    {
        QList<CIMOrgDeptParam> subs;
        hub()->GetOrgModel()->getDeptInfos(number, subs);
        return usersOf(number).size() + subs.size();
    }
    // The shown users of a department, as the directory gives them.
    QStringList usersOf(const QString &number) const
    {
        QList<CIMOrgUserParam> users;
        hub()->GetOrgModel()->getDeptUsers(number, users);
        QStringList out;
        for (const CIMOrgUserParam &user : users)
            out << user.uid();
        return out;
    }
    // Leaves the top department visible but closed, and returns the controller it was given. The
    // wait uses EXPECT_TRUE because the ASSERT macros need a function returning void.
    CKxOrganizationController *openTop(CKxOrganizationController &org, int mode = 0)
    {
        CKxTreelist *list = bind(&org, mode);
        org.reloadRoot();
        EXPECT_TRUE(kxtest::waitUntil([&] { return org.departmentIndex("0").isValid(); }));
        (void)list;
        return &org;
    }
};

} // namespace

TEST_F(OrganizationListX11, OneLevelAtATimeUsersBeforeDepartments)
{
    CKxOrganizationController org;
    openTop(org);
    CKxTreelist *list = org.treeList();
    EXPECT_EQ(jids(list), QStringList({ "0" }));
    EXPECT_EQ(row(list, 0)->getDataType(), 6);
    EXPECT_EQ(row(list, 0)->getIndentation(), f(12));
    EXPECT_EQ(row(list, 0)->getRowHeight(), f(35));

    open(org, list, "0");
    open(org, list, "1");
    const QModelIndex top = org.departmentIndex("1");
    const QStringList rows = jids(list, top);
    const int users = usersOf("1").size();
    // Without a user, row 0 would be a department, and the indentation and menu checks below would
    // test the wrong kind of row.
    ASSERT_GT(users, 0);
    // Users first, then the sub-departments 2 to 9.
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(row(list, i, top)->getDataType(), i < users ? 7 : 6) << i;
    // Sorted before comparing, so the order among the sub-departments is not part of this test.
    QStringList subs = rows.mid(users);
    std::sort(subs.begin(), subs.end());
    EXPECT_EQ(subs, QStringList({ "2", "3", "4", "5", "6", "7", "8", "9" }));
    // Two levels below the top: its 12 plus 20 for each level, 52 units before f is applied. Users
    // and departments at the same level share it.
    EXPECT_EQ(row(list, users, top)->getIndentation(), f(12) + 2 * f(20));
    EXPECT_EQ(row(list, 0, top)->getIndentation(), f(12) + 2 * f(20));

    // Opening it again while it has rows asks for nothing.
    CKxTreeListData *first = row(list, 0, top);
    org.itemActivated(top);
    // Checked without waiting, as a request is counted as soon as the row is activated. The
    // unchanged pointer below shows that the row was not rebuilt either.
    EXPECT_EQ(org.pendingRequests(), 0);
    EXPECT_EQ(row(list, 0, top), first);

    // The menus: departments refresh only, the own row information only.
    org.prepareMenu(org.departmentIndex("2"));
    EXPECT_EQ(menuTexts(&org), translated({ "IDS_MENU_REFRESH_ORGANIZAION" }));
    org.prepareMenu(list->treeModel()->index(0, 0, top));
    EXPECT_EQ(menuTexts(&org),
        translated({ "IDS_MENU_CHAT", "IDS_MENU_ADDFRIEND", "IDS_TAB_HISTORY",
            "IDS_MENU_INFORMATION", "IDS_ADDGROUP", "-", "IDS_MENU_REFRESH_ORGANIZAION" }));
}

TEST_F(OrganizationListX11, AnswersOnlyForRequestsStillWaitedFor)
{
    CKxOrganizationController org;
    openTop(org);
    CKxTreelist *list = org.treeList();
    // The meanwhile step runs between the request and its answer; rowsOfTheTop is the child count
    // once everything has settled.
    struct Row
    {
        const char *name;
        std::function<void()> meanwhile;
        int rowsOfTheTop;
    };
    const Row rows[] = {
        { "the department cleared before the answer",
            [&] { org.clearChildren(org.departmentIndex("0")); }, 0 },
        { "the list reloaded before the answer", [&] { org.reloadRoot(); }, 0 },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(kxtest::waitUntil([&] { return org.departmentIndex("0").isValid(); }));
        org.itemActivated(org.departmentIndex("0"));
        // One activation of a closed department counts as two requests, both open before any event
        // is processed.
        EXPECT_EQ(org.pendingRequests(), 2);
        r.meanwhile();
        // Forgotten at once; the answers that still come add nothing.
        EXPECT_LE(org.pendingRequests(), 1);
        ASSERT_TRUE(kxtest::waitUntil([&] { return org.pendingRequests() == 0; }));
        // A reload replaces the top row, so it is awaited again. With an invalid parent, rowCount
        // would by Qt's convention count the top-level rows instead of the department's children.
        ASSERT_TRUE(kxtest::waitUntil([&] { return org.departmentIndex("0").isValid(); }));
        // Lets deliveries already queued run first, so that a late answer adding rows would show
        // in the count.
        QCoreApplication::processEvents();
        EXPECT_EQ(list->treeModel()->rowCount(org.departmentIndex("0")), r.rowsOfTheTop);
    }

    // Another controller's answer leaves this one alone.
    CKxOrganizationController other;
    CKxTreelist *otherList = bind(&other);
    other.reloadRoot();
    ASSERT_TRUE(kxtest::waitUntil([&] { return other.departmentIndex("0").isValid(); }));
    // The department is empty after both cases above, so this sends real requests while the other
    // controller is listening.
    open(org, list, "0");
    EXPECT_EQ(otherList->treeModel()->rowCount(other.departmentIndex("0")), 0);
    EXPECT_EQ(jids(otherList), QStringList({ "0" }));
}

TEST_F(OrganizationListX11, PickersHideChooseAndCheckUpTheTree)
{
    CKxOrganizationController org;
    // Hidden and preselected users are set before the tree is loaded, so they apply as the rows
    // are built.
    org.setHiddenItems({ { "alice", "" } });
    const QStringList inHundred = usersOf("13");
    // Two users are needed so that one remains to choose when alice comes first.
    ASSERT_GE(inHundred.size(), 2);
    const QString chosenUid = inHundred.first() == "alice" ? inHundred.at(1) : inHundred.first();
    org.setPreselectedItems({ { chosenUid, "" } });
    openTop(org, 1);
    CKxTreelist *list = org.treeList();
    for (const char *number : { "0", "1", "2" })
        open(org, list, number);
    // alice is hidden.
    open(org, list, "13", 1);
    EXPECT_FALSE(org.userIndex("alice").isValid());
    const QModelIndex chosen = org.userIndex(chosenUid);
    ASSERT_TRUE(chosen.isValid());
    EXPECT_TRUE(rowData(chosen)->getCheck());
    EXPECT_TRUE(rowData(chosen)->getEnableCheck());
    EXPECT_TRUE(rowData(chosen)->getText().endsWith(" - 部门13"));

    // Passes the check up to the departments only. The row's own mark comes from the preselection,
    // which is why it stays set after the uncheck below.
    org.setUserChecked(chosenUid, true);
    // Its department and every one above, the row itself unchanged.
    for (const char *number : { "0", "1", "2", "13" })
        EXPECT_TRUE(rowData(org.departmentIndex(number))->getCheck()) << number;
    EXPECT_FALSE(rowData(org.departmentIndex("3"))->getCheck());
    org.setUserChecked(chosenUid, false);
    EXPECT_TRUE(rowData(chosen)->getCheck());
    EXPECT_FALSE(rowData(org.departmentIndex("0"))->getCheck());
}

TEST_F(OrganizationListX11, LocatesEndOnTheUserOrTheDepartment)
{
    window->show();
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    struct Row
    {
        const char *name;
        bool selectDepartment;
        bool hideAlice;
        std::function<QString(const QStringList &)> expected;
    };
    const Row rows[] = {
        { "on the user's row", false, false, [](const QStringList &) { return QString("alice"); } },
        { "on the department", true, false, [](const QStringList &) { return QString("13"); } },
        { "on the department's first shown user", false, true,
            [](const QStringList &shown) { return shown.first(); } },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        CKxOrganizationController org;
        if (r.hideAlice)
            org.setHiddenItems({ { "alice", "" } });
        openTop(org, r.hideAlice ? 1 : 0);
        CKxTreelist *list = org.treeList();
        list->show();
        // The ticks are the test's: each one once the rows asked for by the one before are in.
        org.setLocateInterval(3600 * 1000);
        org.locateMember("alice", r.selectDepartment);
        ASSERT_TRUE(org.isLocating());
        // The limit of 20 makes a locate that does not end fail the check after the loop instead
        // of hanging the test.
        for (int tick = 0; tick < 20 && org.isLocating(); ++tick) {
            ASSERT_TRUE(kxtest::waitUntil([&] {
                return org.pendingRequests() == 0 && (!org.worker() || org.worker()->isIdle());
            }));
            QCoreApplication::processEvents();
            org.slot_jumpToMember();
        }
        EXPECT_FALSE(org.isLocating());
        const QModelIndex current = list->currentIndex();
        ASSERT_TRUE(current.isValid());
        QStringList shown = usersOf("13");
        shown.removeAll("alice");
        // The first shown user is the lowest uid in sorted order, whatever order the directory
        // returns.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(rowData(current)->getJID(), r.expected(shown));
        // Levels count from 1 at the top: 0, 1, 2 and 13 are levels 1 to 4, so a user in 13 is at
        // level 5.
        EXPECT_EQ(org.indexLevel(current), r.selectDepartment ? 4 : 5);
        // Inside the viewport.
        const QRect rect = list->visualRect(current);
        EXPECT_TRUE(list->viewport()->rect().intersects(rect)) << rect.y();
        list->hide();
    }
}
