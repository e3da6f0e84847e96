/*
 * Carries an answer from the directory code back to a test. A test calls a model or handler, the
 * answer event comes over the bus, and OrgEvents stores a copy in the list for its type, on which
 * the test waits. DirectoryTest sets the stage in a fixed order: core first, then the recorder,
 * the account and the borrowed model pointers, so a derived fixture has to run this SetUp before
 * it adds rows. Rows are written and read through db(), past the models, so a test can compare a
 * model's answer with known data. TearDown lets pending steps and both pools finish before the
 * core goes down.
 */
#pragma once

// The directory's handlers and models with the model hub, the bus and the registry in a private
// installation, a signed-in account without a server, and helpers that fill org.db directly.

#include "KxTestModels.h"
#include "KxTestSupport.h"
#include "directory/db/ImDbDatabase.h"
#include "directory/db/tb_org_deptTable.h"
#include "directory/db/tb_org_userTable.h"
#include "directory/org/CIMOrgHandler.h"
#include "directory/org/CIMOrgModel.h"
#include "directory/org/CIMRoleEvent.h"
#include "directory/org/CIMRoleModel.h"
#include "directory/org/CIMSearchResult.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/org/IDirectoryHost.h"
#include "directory/types/CIMOrgEvents.h"
#include "lifecycle/CIMPostLoginSteps.h"
#include "lifecycle/KxCore.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CTask.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMConnectHandler.h"
#include "store/CUserAccount.h"

#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// GoogleTest finds this overload through the argument's type, so it has to stay in the global
// namespace beside QString. Without it a failed comparison would not show the plain text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
// Joins the entries into one line, so a wrong order shows at once: a failed comparison prints [u9,
// u10] against [u10, u9].
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace orgtest {

// Copies of the directory's answer events as the bus delivered them.
class OrgEvents : public CIMEventHandler
{
public:
    OrgEvents()
    {
        // These numbers have to cover the cases of the switch below: a new case also needs its
        // number here, or its event is not subscribed.
        for (int type : { 1, 200, 201, 202, 203, 204, 205, 206, 207, 208, 600, 1100 })
            subscribeEvent(type);
    }
    // Events are copied by value because the tests look at them long after the delivery has ended.
    // The static_cast is unchecked, so each case must pair the type number with exactly the class
    // that is posted under it.
    void HandleEvent(CIMEvent *e) override
    {
        // Recorded before the switch, so an event that falls into the default branch still leaves
        // its type behind.
        types.append(e->GetEventType());
        switch (e->GetEventType()) {
        case IMEVENT_ORG_REFRESH:
            refreshed.append(*static_cast<CIMOrgRefreshEvent *>(e));
            break;
        case IMEVENT_ORG_SAVE_DB_DONE:
            saved.append(*static_cast<CIMOrgSaveDbDoneEvent *>(e));
            break;
        case IMEVENT_ORG_GET_USER_LIST:
            userLists.append(*static_cast<CIMOrgGetUserListEvent *>(e));
            break;
        case IMEVENT_ORG_GET_USER_INFO:
            userInfos.append(*static_cast<CIMOrgGetUserInfoEvent *>(e));
            break;
        case IMEVENT_ORG_GET_DEPT_LIST:
            deptLists.append(*static_cast<CIMOrgGetDeptListEvent *>(e));
            break;
        case IMEVENT_ORG_GET_DEPT_INFO:
            deptInfos.append(*static_cast<CIMOrgGetDeptInfoEvent *>(e));
            break;
        case IMEVENT_ORG_GET_ALL_USER_LIST:
            allUsers.append(*static_cast<CIMOrgGetAllUserListEvent *>(e));
            break;
        case IMEVENT_VCARD:
            cards.append(*static_cast<CIMVCardEvent *>(e));
            break;
        case IMEVENT_ORG_ROLE_GET_USERS:
            roleUsers.append(*static_cast<CIMOrgRoleGetUsersEvent *>(e));
            break;
        case IMEVENT_SEARCH_RESULT:
            searches.append(*static_cast<CIMSearchResultEvent *>(e));
            break;
        case IMEVENT_ROLE:
            roles.append(*static_cast<CIMRoleEvent *>(e));
            break;
        case IMEVENT_CMD_ERROR:
            errors.append(*static_cast<CIMCmdErrorEvent *>(e));
            break;
        default:
            break;
        }
    }

    // Types in order of arrival across all the lists below, which by themselves only keep the
    // order within one type.
    QList<int> types;
    QList<CIMOrgRefreshEvent> refreshed;
    QList<CIMOrgSaveDbDoneEvent> saved;
    QList<CIMOrgGetUserListEvent> userLists;
    QList<CIMOrgGetUserInfoEvent> userInfos;
    QList<CIMOrgGetDeptListEvent> deptLists;
    QList<CIMOrgGetDeptInfoEvent> deptInfos;
    QList<CIMOrgGetAllUserListEvent> allUsers;
    QList<CIMVCardEvent> cards;
    QList<CIMOrgRoleGetUsersEvent> roleUsers;
    QList<CIMSearchResultEvent> searches;
    QList<CIMRoleEvent> roles;
    QList<CIMCmdErrorEvent> errors;
};

// Keeps order and duplicates, so comparing the result with a literal list checks the sorting as
// well as the members.
inline QStringList uidsOf(const QList<CIMOrgUserParam> &users)
{
    QStringList out;
    for (const CIMOrgUserParam &u : users)
        out << u.uid();
    return out;
}

inline QStringList numbersOf(const QList<CIMOrgDeptParam> &depts)
{
    QStringList out;
    for (const CIMOrgDeptParam &d : depts)
        out << d.departmentNumber();
    return out;
}

// Waits until both pools have run everything queued before the call.
inline bool drainPools()
{
    // One marker task goes to each pool and adds 1 when it runs, so the count reaches 2 only once
    // both pools have come to theirs. It is atomic because the two pools may add at the same time.
    std::atomic<int> done { 0 };
    const auto mark = [](void *p) {
        ++*static_cast<std::atomic<int> *>(p);
        return 0;
    };
    CMyThreadPool::GetOrgInstance()->addTask(new CTask(mark, &done));
    CMyThreadPool::GetDbInstance()->addTask(new CTask(mark, &done));
    // Gives up after 30 seconds and returns false, so a stuck pool fails a test instead of hanging
    // it.
    return kxtest::waitUntil([&] { return done == 2; }, 30000);
}

class DirectoryTest : public ::testing::Test
{
protected:
    // An ASSERT here ends only this function. A derived SetUp therefore has to check
    // HasFatalFailure() before it uses the pointers set below, which would still be null.
    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        ASSERT_TRUE(install.writeAppKey("velka-test"));
        KxCoreConfig config;
        config.productName = QStringLiteral("Velka");
        config.version = QStringLiteral("1.2.3");
        config.localizer = &localizer;
        config.busIntervalMs = 5;
        ASSERT_TRUE(KxCore::start(config));
        settings = CIMModels::GetInstance()->getSystemSettings();
        settings->setMapAccessToken(QStringLiteral("alice-access-token"));
        // With -1 the texts keep their Chinese forms, as with 0; only tests that need the English
        // forms switch to 1.
        settings->setLanguage(-1);
        events = std::make_unique<OrgEvents>();
        registry = CIMBussHandlers::GetInstance();
        // The account name decides where per-user data lies: the role file, for one, ends in
        // /alice/orgrole.
        CIMModels::GetInstance()->getUserAccount()->changeCurrentAccount(
            QStringLiteral("alice"), QString(), 1);
        org = CIMModels::GetInstance()->GetOrgModel();
        // The hub hands out one shared role model, so it is overwritten with an empty one and each
        // test starts without rules.
        roles = CIMModels::GetInstance()->getRoleModel();
        *roles = CIMRoleModel();
    }

    void TearDown() override
    {
        // No transfer is cut off mid-way, no import or question left queued.
        kxtest::waitUntil([] { return CIMPostLoginSteps::isSettled(); }, 10000);
        drainPools();
        // The recorder is released after the shutdown, so an event delivered while the core stops
        // still meets a living handler.
        KxCore::shutdown();
        events.reset();
    }

    ImDbDatabase *db()
    {
        // init() is called on each use, so a helper works even if it is the first to touch org.db.
        ImDbDatabase *d = kxdir::orgDatabase();
        d->init();
        return d;
    }

    // A department row; ancestors nearest first.
    void addDept(const QString &number, const QString &parent, int displayId = 0,
        const QStringList &ancestors = {}, const QString &name = QString())
    {
        tb_org_deptRecord r;
        r.setdepartmentNumber(number);
        r.setparentId(parent);
        r.setdisplayId(QString::number(displayId));
        r.setdepartmentName(name.isEmpty() ? QStringLiteral("Dept ") + number : name);
        r.setdepartmentNameEn(QStringLiteral("Dept en ") + number);
        r.setparentDeptList(ancestors);
        // ASSERT_TRUE returns from this helper alone: the failure is recorded with the number, but
        // the calling test goes on.
        ASSERT_TRUE(db()->gettb_org_deptTable()->add(r)) << number.toStdString();
    }

    // The default empstatus "1" makes a user that the lists show; a test passes another one, such
    // as "4", for a row that the lists leave out.
    void addUser(const QString &uid, const QString &dept, int displayId = 0,
        const QString &empstatus = QStringLiteral("1"), const QString &cn = QString())
    {
        tb_org_userRecord r;
        r.setuid(uid);
        r.setcn(cn.isEmpty() ? QStringLiteral("Name ") + uid : cn);
        r.setpy(QStringLiteral("py") + uid);
        r.setdepartmentnumber(dept);
        r.setdisplayId(QString::number(displayId));
        r.setempstatus(empstatus);
        ASSERT_TRUE(db()->gettb_org_userTable()->add(r)) << uid.toStdString();
    }

    // Returns the first column of each row as text. A statement that fails gives an empty list,
    // just like one without rows, so a check for emptiness should select count(*) and expect "0".
    QStringList column(const QString &sql)
    {
        QStringList out;
        QSqlQuery q(db()->database());
        if (q.exec(sql)) {
            while (q.next())
                out << q.value(0).toString();
        }
        return out;
    }

    CIMOrgHandler *orgHandler() const { return registry->GetOrgHandler(); }

    kxtest::TempInstallation install;
    // The core gets this object's address in its configuration, so it has to live until the
    // shutdown in TearDown.
    kxtest::FakeLocalizer localizer;
    // The raw pointers here are borrowed from the hub and the registry: they are not deleted by
    // the fixture and are meant for use between SetUp and TearDown.
    CSystemSettings *settings = nullptr;
    std::unique_ptr<OrgEvents> events;
    CIMBussHandlers *registry = nullptr;
    CIMOrgModel *org = nullptr;
    CIMRoleModel *roles = nullptr;
};

} // namespace orgtest
