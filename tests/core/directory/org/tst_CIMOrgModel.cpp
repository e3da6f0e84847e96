// The organisation model's queries and rights on an org.db filled by hand.
#include "OrgTestSupport.h"
#include "runtime/CIMAskerId.h"
#include "runtime/database/CDbStatement.h"

#include <new>

using namespace orgtest;

namespace {

// 1 (root) with children 2, 12, 123; 3 below 2. 123 begins with 12 but is not below it.
class OrgModelTest : public DirectoryTest
{
protected:
    // The numbers are picked so that a comparison by prefix or by text order would give other
    // results than the ones expected below.
    void SetUp() override
    {
        DirectoryTest::SetUp();
        // If the base fixture failed, the database helpers would run without a started core.
        if (HasFatalFailure())
            return;
        // The last argument is the chain of ancestors, nearest first, so 3 carries 2 and then 1.
        // It is stored as given, not worked out from the parents, so both have to agree.
        addDept("1", "0", 0, {});
        addDept("2", "1", 2, { "1" });
        addDept("12", "1", 1, { "1" });
        addDept("123", "1", 3, { "1" });
        addDept("3", "2", 0, { "2", "1" });
        addUser("u1", "1");
        // Display ids 10, 9 and 100 tell numeric from text order: as numbers they sort 9, 10, 100,
        // as text 10, 100, 9.
        addUser("u10", "2", 10);
        addUser("u9", "2", 9);
        addUser("u100", "2", 100);
        // The user with state "4" belongs to 2 but is left out of user lists, while the member
        // counts include it.
        addUser("u4", "2", 4, "4");
        addUser("u3", "3");
        addUser("u12", "12");
        addUser("u123", "123");
    }

    // The sub-departments of a department as event 204 carries them.
    QList<CIMOrgDeptParam> deptList(const QString &parent, int *code = nullptr)
    {
        // Earlier answers stay in the recorder, so the wait is for the list to grow past its
        // present size, not for it to be filled.
        const int before = events->deptLists.size();
        // Only the address of tag matters: it travels with the request and proves below that the
        // last event answers this call.
        int tag = 0;
        org->fetchOrgGroup(parent, &tag);
        EXPECT_TRUE(kxtest::waitUntil([&] { return events->deptLists.size() > before; }));
        // EXPECT_TRUE does not stop the function, so after a timeout this return keeps last() from
        // reading an empty list or an older answer.
        if (events->deptLists.size() <= before)
            return {};
        const CIMOrgGetDeptListEvent &e = events->deptLists.last();
        EXPECT_EQ(e.getUserParam(), &tag);
        if (code)
            *code = e.getErrorCode();
        return e.getOrgDeptList();
    }

    // Works like deptList() but expects code 0 on each answer, even when there are no role users.
    QList<CIMOrgUserParam> roleUsers()
    {
        const int before = events->roleUsers.size();
        org->fetchRoleUsers(nullptr);
        EXPECT_TRUE(kxtest::waitUntil([&] { return events->roleUsers.size() > before; }));
        if (events->roleUsers.size() <= before)
            return {};
        EXPECT_EQ(events->roleUsers.last().getErrorCode(), 0);
        return events->roleUsers.last().getOrgUserList();
    }
};

} // namespace

// A window asks with its id. One closed before its answer gets nothing, and a window made later
// in the very same memory does not take the old answer for its own (as it would with its address
// as the user parameter): the answer matches no one and is dropped.
TEST_F(OrgModelTest, AnAnswerForAClosedWindowsIdIsDropped)
{
    // Stands for a window that listens to the department lists. It sorts each answer by the id it
    // carries: its own ones are kept, others are only counted in a variable outside the object,
    // which outlives both windows.
    struct OrgWindow : CIMEventHandler
    {
        explicit OrgWindow(int *foreign)
            : m_foreign(foreign)
        {
            subscribeEvent(IMEVENT_ORG_GET_DEPT_LIST);
        }
        void HandleEvent(CIMEvent *event) override
        {
            const auto *answer = eventAs<CIMOrgGetDeptListEvent>(event);
            // The parameter holds an id value and not an address, so it can be compared without
            // touching the object that asked.
            if (answer && id.owns(answer->getUserParam()))
                own.append(answer->getOrgDeptList());
            else if (answer)
                ++*m_foreign;
        }
        CIMAskerId id;
        QList<QList<CIMOrgDeptParam>> own;
        int *m_foreign;
    };
    // The windows are built in a local buffer, so the deleter runs the destructor and must not
    // free memory.
    const auto close = [](OrgWindow *window) { window->~OrgWindow(); };
    // One buffer serves both windows in turn, which forces the second to the address of the first;
    // with new the allocator might or might not reuse it.
    alignas(OrgWindow) unsigned char memory[sizeof(OrgWindow)];
    int foreign = 0;

    std::unique_ptr<OrgWindow, decltype(close)> closed(new (memory) OrgWindow(&foreign), close);
    const quint64 closedId = closed->id.value();
    // The request takes along the first window's id and nothing that points to the window, so its
    // answer can arrive after the window is gone.
    org->fetchOrgGroup("1", closed->id.toParam());
    closed.reset(); // before the pool has answered

    std::unique_ptr<OrgWindow, decltype(close)> open(new (memory) OrgWindow(&foreign), close);
    // Without equal addresses the test would prove nothing about reused memory.
    ASSERT_EQ(static_cast<void *>(open.get()), static_cast<void *>(memory));
    // The address is the same but the id is new, and that difference alone keeps the two windows'
    // answers apart.
    EXPECT_NE(open->id.value(), closedId);
    EXPECT_EQ(CIMAskerId::fromParam(open->id.toParam()), open->id.value());
    // The second request is for another department, so the answers differ in content too: 1 would
    // give 12, 2 and 123, but 2 gives just 3.
    org->fetchOrgGroup("2", open->id.toParam());
    // The closed window's request was queued first, so once the second answer is here the first
    // has been delivered as well and can be counted.
    ASSERT_TRUE(kxtest::waitUntil([&] { return open->own.size() == 1; }));
    EXPECT_EQ(numbersOf(open->own.first()), QStringList { "3" });
    EXPECT_EQ(foreign, 1); // the closed window's answer came, and was no one's
}

TEST_F(OrgModelTest, DepartmentUsersComeInNumericDisplayOrderWithoutInvalidOrExcludedOnes)
{
    QList<CIMOrgUserParam> users;
    ASSERT_TRUE(org->getDeptUsers("2", users));
    // Of the four users in 2, u4 is missing because of its state, and the rest follow their
    // display ids 9, 10 and 100.
    EXPECT_EQ(uidsOf(users), (QStringList { "u9", "u10", "u100" }));

    // One user is excluded and one hidden, to show that a department's list drops both kinds and
    // leaves u100.
    roles->setUsersExclude({ "u9" });
    roles->setUsersHide({ "u10" });
    users.clear();
    ASSERT_TRUE(org->getDeptUsers("2", users));
    EXPECT_EQ(uidsOf(users), QStringList { "u100" });
    users.clear();
    // An unknown department is reported as false and not as a successful empty list.
    EXPECT_FALSE(org->getDeptUsers("nowhere", users));
}

TEST_F(OrgModelTest, DepartmentLookupsAndMemberCountsMatchWholeNumbers)
{
    CIMOrgDeptParam dept;
    EXPECT_FALSE(org->getDeptInfo("99", dept));
    ASSERT_TRUE(org->getDeptInfo("3", dept));
    EXPECT_EQ(dept.parentDeptList(), (QStringList { "2", "1" }));

    // Each row gives the department, the expected result and the expected count. The 8 for
    // department 1 are u1, the four users of 2, then u3, u12 and u123; the 5 for department 2 are
    // its own four and u3.
    const struct
    {
        const char *dept;
        bool ok;
        int count;
    } counts[] = {
        { "1", true, 8 }, // every row below, whatever its state
        { "2", true, 5 },
        { "3", true, 1 }, // no sub-departments: its own user counts
        { "12", true, 1 }, // 123 is not below 12
        { "99", false, -1 },
    };
    for (const auto &c : counts) {
        // Starts at -1, which no real count can be, so the row for 99 also shows that a failed
        // call leaves the output alone.
        int n = -1;
        EXPECT_EQ(org->getDeptTotalMemberCount(c.dept, n), c.ok) << c.dept;
        EXPECT_EQ(n, c.count) << c.dept;
    }
    CIMOrgDeptParam twelve;
    twelve.setDepartmentNumber("12");
    QList<CIMOrgDeptParam> below;
    // Department 12 has nothing below it, and that is reported as false. A match by prefix would
    // have found 123 here.
    EXPECT_FALSE(org->getAllChildDeptInfos(twelve, below));
    EXPECT_TRUE(below.isEmpty());
}

TEST_F(OrgModelTest, AClosedDatabaseKnowsNoDepartment)
{
    // Switches to an account whose org.db has not been opened, so the calls below have no rows to
    // read, although alice's are still on disk.
    CIMModels::GetInstance()->getUserAccount()->changeCurrentAccount("nobody", QString(), 1);
    CIMOrgDeptParam dept;
    // Set beforehand to show that a failed lookup leaves the caller's object as it was.
    dept.setDisplayName("as given");
    EXPECT_FALSE(org->getDeptInfo("1", dept));
    EXPECT_EQ(dept.displayName(), QStringLiteral("as given"));
    QList<CIMOrgUserParam> users;
    EXPECT_FALSE(org->getDeptUsers("2", users));
}

TEST_F(OrgModelTest, EverythingBelowADepartmentComesDepthFirst)
{
    QList<CIMOrgDeptParam> depts;
    QList<CIMOrgUserParam> users;
    org->getDeptAllUsers("1", depts, users);
    // The direct children 2, 12 and 123 come first and the deeper 3 last. Their display ids 2, 1
    // and 3 do not order this list, unlike the list in event 204.
    EXPECT_EQ(numbersOf(depts), (QStringList { "2", "12", "123", "3" }));
    // The users go down one branch before the next: those of 2 are followed by u3 from its
    // sub-department, and only then comes u12. The user u4 is missing again because of its state.
    EXPECT_EQ(uidsOf(users), (QStringList { "u1", "u9", "u10", "u100", "u3", "u12", "u123" }));
}

TEST_F(OrgModelTest, SubDepartmentsFollowTheRules)
{
    // Each case sets the three rule lists and then asks for the children of parent. With 2
    // included, 0 still lists 1, because 1 lies on the way to 2; below 1 only 2 is left; and 2
    // lists its child 3, as an include covers what lies beneath it.
    const struct
    {
        const char *name;
        QStringList include, exclude, hide;
        const char *parent;
        QStringList expected;
    } cases[] = {
        { "no rules: every child by display order", {}, {}, {}, "1", { "12", "2", "123" } },
        { "included: the path to it is listed", { "2" }, {}, {}, "0", { "1" } },
        { "included: no sibling of it", { "2" }, {}, {}, "1", { "2" } },
        { "included: its children", { "2" }, {}, {}, "2", { "3" } },
        { "included 12 opens no 123", { "12" }, {}, {}, "1", { "12" } },
        { "included and excluded: nothing", { "2" }, { "2" }, {}, "1", {} },
        { "excluded takes its subtree", {}, { "2" }, {}, "2", {} },
        { "hidden is excluded", {}, {}, { "2" }, "1", { "12", "123" } },
        { "excluded 12 keeps 123", {}, { "12" }, {}, "1", { "2", "123" } },
    };
    for (const auto &c : cases) {
        // All three lists are set in each round, empty ones too, so no rule of the case before is
        // left over.
        roles->setDeptsInclude(c.include);
        roles->setDeptsExclude(c.exclude);
        roles->setDeptsHide(c.hide);
        int code = -1;
        const QList<CIMOrgDeptParam> depts = deptList(c.parent, &code);
        EXPECT_EQ(numbersOf(depts), c.expected) << c.name;
        // An empty result is answered with code 200 and a filled one with 0, so a caller sees 200
        // for a department whose children are all ruled out.
        EXPECT_EQ(code, c.expected.isEmpty() ? 200 : 0) << c.name;
        // The value is 1 even for department 2, which has four users of its own, so count() must
        // not be read as a number of members.
        for (const CIMOrgDeptParam &d : depts)
            EXPECT_EQ(d.count(), 1) << c.name;
    }
}

TEST_F(OrgModelTest, RoleUsersAreIncludedUsersOutsideTheVisibleDepartments)
{
    // The four differ on purpose: u3 and u12 sit in different departments, ghost has no row, and
    // u1 will be hidden below.
    roles->setUsersInclude({ "u3", "u12", "ghost", "u1" });
    // No department rules: every department is visible, so nobody is a role user.
    EXPECT_TRUE(roleUsers().isEmpty());

    // With only 12 visible, u12 can be seen in its own department and so is no role user, while
    // department 3 of u3 has dropped out.
    roles->setDeptsInclude({ "12" });
    roles->setUsersHide({ "u1" });
    // u3's department is not visible: a role user; u1 is hidden; ghost is unknown.
    EXPECT_EQ(uidsOf(roleUsers()), QStringList { "u3" });
    // The fetch also leaves its result in the model as a map from uid to name, which later
    // department lists consult.
    EXPECT_EQ(org->roleUsers().value("u3"), QStringLiteral("Name u3"));
    // From then on u3 is left out of its own department's list, visible or not.
    roles->setDeptsInclude({});
    // Clearing the include list makes department 3 visible again, but the stored role users stay
    // as they were, since no new fetch has run.
    QList<CIMOrgUserParam> users;
    org->getDeptUsers("3", users);
    EXPECT_TRUE(users.isEmpty());
    // An excluded (not hidden) user can still be a role user.
    roles->setDeptsInclude({ "12" });
    // Here exclusion and hiding part ways: u1, hidden above, stays out of the role users, but the
    // excluded u3 stays in.
    roles->setUsersExclude({ "u3" });
    EXPECT_EQ(uidsOf(roleUsers()), QStringList { "u3" });
}

TEST_F(OrgModelTest, AnswersCarryTheCallersPointerAndTheirCode)
{
    // One address serves all five requests, so the answers are told apart by their type and, for
    // the two department requests, by their order.
    int tag = 0;
    org->fetchUserInfo({ "u1", "u9" }, &tag);
    org->fetchDeptInfo({ "nope" }, &tag);
    org->fetchDeptInfo({ "2", "3" }, &tag);
    org->fecthOrgUser("2", &tag);
    org->fetchDeptAllUsers("nope", &tag);
    // Waits for the exact number of each kind, because the checks below index into the lists.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return events->userInfos.size() == 1 && events->deptInfos.size() == 2
            && events->userLists.size() == 1 && events->allUsers.size() == 1;
    }));
    EXPECT_EQ(events->userInfos[0].getUserParam(), &tag);
    EXPECT_EQ(events->userInfos[0].getErrorCode(), 0);
    EXPECT_EQ(uidsOf(events->userInfos[0].getOrgUserInfo()), (QStringList { "u1", "u9" }));
    // The first department answer belongs to "nope", which was asked first. An id without a row
    // gives code 200 and an empty list.
    EXPECT_EQ(events->deptInfos[0].getErrorCode(), 200);
    EXPECT_TRUE(events->deptInfos[0].getOrgDeptInfo().isEmpty());
    EXPECT_EQ(events->deptInfos[1].getErrorCode(), 0);
    EXPECT_EQ(numbersOf(events->deptInfos[1].getOrgDeptInfo()), (QStringList { "2", "3" }));
    EXPECT_EQ(uidsOf(events->userLists[0].getOrgUserList()), (QStringList { "u9", "u10", "u100" }));
    // Unlike the lookup by number, collecting the users of the unknown department "nope" ends with
    // code 0.
    EXPECT_EQ(events->allUsers[0].getErrorCode(), 0);
    EXPECT_EQ(events->allUsers[0].getUserParam(), &tag);
}

TEST_F(OrgModelTest, DirectoryLookupsByIdIgnoreTheRules)
{
    // The lookups by id are exempt from the visibility rules: a card of an excluded user still
    // shows, and a department by number still answers.
    roles->setUsersExclude({ "u9" });
    roles->setDeptsExclude({ "2" });
    CIMOrgUserParam user;
    // The user u9 is hit twice by the rules, by its own exclusion and by that of its department 2,
    // and is still found.
    ASSERT_TRUE(org->getUserInfo("u9", user, false));
    EXPECT_EQ(user.departmentnumber(), QStringLiteral("2"));
    CIMOrgDeptParam dept;
    EXPECT_TRUE(org->getDeptInfo("2", dept));
}

TEST_F(OrgModelTest, SearchAnswersNothingBeforeTheFirstRefresh)
{
    QList<CIMOrgUserParam> users;
    // The row of u1 exists already, yet the search returns true with nothing in the list, so true
    // alone does not mean that the directory was searched.
    EXPECT_TRUE(org->searchOrgList("u1", users));
    EXPECT_TRUE(users.isEmpty());
    // A refresh that fails still ends the wait for the first one.
    kxtest::ClosedPort closed;
    ASSERT_TRUE(closed.isValid());
    // Nothing listens on this port, so the refresh fails without a real server.
    settings->setUserServerIP("127.0.0.1");
    settings->setUserServerPort(closed.port());
    orgHandler()->RefreshOrgGroup(QString(), REFRESH_ORG_ALL, false, "t");
    // Waits for the event that ends the saving, not just for the refresh event, before the state
    // of the handler is read.
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->saved.size() == 1; }, 20000));
    EXPECT_EQ(events->refreshed.first().getErrorCode(), 200);
    EXPECT_TRUE(orgHandler()->getOrgFetched());
    ASSERT_TRUE(org->searchOrgList("u1", users));
    // The same search now finds the row that was added by hand, so the failed refresh has opened
    // the search and kept the old rows.
    EXPECT_EQ(uidsOf(users), QStringList { "u1" });
}

TEST_F(OrgModelTest, LanguageSwitchUsesTheEnglishFormsOnlyWhenChosen)
{
    // The department has both forms, but the user has no English position, to show what happens
    // when the chosen form is missing.
    CIMOrgDeptParam dept;
    dept.setDepartmentName("研发");
    dept.setDepartmentNameEn("R&D");
    CIMOrgUserParam user;
    user.setCn("张三");
    user.setEn("Zhang San");
    user.setDepartmentname("研发");
    user.setDepartmentnameEn("R&D");
    user.setPositionname("工程师");
    // Only language 1 takes the English department names. The user's name does not depend on the
    // language: it becomes the Chinese name with the English one in brackets in each row.
    const struct
    {
        int language;
        const char *deptName, *userCn, *userDept, *userPosition;
    } cases[] = {
        { -1, "研发", "张三(Zhang San)", "研发", "工程师" },
        { 0, "研发", "张三(Zhang San)", "研发", "工程师" },
        { 1, "R&D", "张三(Zhang San)", "R&D", "工程师" }, // an empty English form never replaces
    };
    for (const auto &c : cases) {
        settings->setLanguage(c.language);
        // The conversion changes its argument in place, so each round works on fresh copies;
        // otherwise the bracketed name would be carried into the next one.
        CIMOrgDeptParam d = dept;
        CIMOrgUserParam u = user;
        CIMOrgModel::changeValueByLanguage(&d);
        CIMOrgModel::changeValueByLanguage(&u);
        EXPECT_EQ(d.departmentName(), QString::fromUtf8(c.deptName)) << c.language;
        EXPECT_EQ(u.cn(), QString::fromUtf8(c.userCn)) << c.language;
        EXPECT_EQ(u.departmentname(), QString::fromUtf8(c.userDept)) << c.language;
        EXPECT_EQ(u.positionname(), QString::fromUtf8(c.userPosition)) << c.language;
    }
    // When both names are equal nothing is appended, so the result is "Ann" and not "Ann(Ann)".
    CIMOrgUserParam same;
    same.setCn("Ann");
    same.setEn("Ann");
    CIMOrgModel::changeValueByLanguage(&same);
    EXPECT_EQ(same.cn(), QStringLiteral("Ann"));
}

TEST_F(OrgModelTest, RowsAndValuesConvertBothWays)
{
    CIMOrgUserParam user;
    int i = 0;
// The field list calls this macro once per text field, and each gets its own name and a running
// number as value. Two swapped columns therefore show up as a mismatch, and a new entry in the
// list is covered without a change here.
#define KX_FILL(name, Setter) user.set##Setter(QStringLiteral(#name "-%1").arg(++i));
    KX_ORG_USER_TEXTS(KX_FILL)
#undef KX_FILL
    tb_org_userRecord record;
    CIMOrgModel::CIMOrgUserParam2tb_org_userRecord(user, record);
    EXPECT_EQ(record.getpositionnameEn(), user.positionnameEn());
    CIMOrgUserParam back;
    // Goes there and back, so a field that either direction forgets comes back empty and fails
    // below.
    CIMOrgModel::tb_org_userRecord2CIMOrgUserParam(record, back);
#define KX_SAME(name, Setter) EXPECT_EQ(back.name(), user.name()) << #name;
    KX_ORG_USER_TEXTS(KX_SAME)

    // The search reads its rows straight into users: every column into its own field, as the
    // record gives it.
    record.setmobile(QString());
    ASSERT_TRUE(db()->gettb_org_userTable()->add(record));
    QList<CIMOrgUserParam> read;
    // The callback runs for each row found, with 50 as the limit; the uid is unique here, so one
    // row is expected.
    ASSERT_TRUE(db()->gettb_org_userTable()->searchRowsByKey(
        user.uid(), 50, [&read](const CDbStatement &row) {
            // An empty user is appended first and then filled in place, which saves a temporary
            // object and a copy.
            read.append(CIMOrgUserParam());
            CIMOrgModel::readUserRow(row, read.last());
        }));
    ASSERT_EQ(read.size(), 1);
    // The stored row got an empty mobile number, so the expected user has to lose its own before
    // the fields are compared.
    user.setMobile(QString());
#undef KX_SAME
// Compares the same fields as before, but against the user read straight from the database row.
#define KX_SAME(name, Setter) EXPECT_EQ(read.at(0).name(), user.name()) << #name;
    KX_ORG_USER_TEXTS(KX_SAME)
#undef KX_SAME

    tb_org_deptRecord dept;
    dept.setparentDeptList({ "7", "3" });
    CIMOrgDeptParam value;
    CIMOrgModel::tb_org_deptRecord2CIMOrgDeptParam(dept, value);
    EXPECT_EQ(value.parentDeptList(), (QStringList { "7", "3" }));
    // A record without a member total reads as 0 and not as an error.
    EXPECT_EQ(value.totalMemCount(), 0);
    tb_org_deptRecord again;
    CIMOrgModel::CIMOrgDeptParam2tb_org_deptRecord(value, again);
    // The list is stored as one text with a comma before each number, the first included, so 7 and
    // 3 become ",7,3". Code that matches ancestors in this column depends on that leading comma.
    EXPECT_EQ(again.value(tb_org_deptRecord::col_parentDeptList).toString(), QStringLiteral(",7,3"));
}
