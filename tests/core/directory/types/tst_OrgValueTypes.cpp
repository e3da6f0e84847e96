/*
 * Checks the plain value types and events of the directory: their defaults, how clone() differs
 * from copying, and what an event carries. The types are filled through setters, duplicated, and
 * read back through getters. Two of them hold bare pointers, the user's cache and the asker of an
 * event, so those tests compare addresses and keep the pointed-to variables alive for as long as
 * the objects.
 */
#include "directory/types/CIMOrgDeptParam.h"
#include "directory/types/CIMOrgEvents.h"
#include "directory/types/CIMOrgUserParam.h"
#include "directory/types/CIMVCardParam.h"

#include <gtest/gtest.h>

namespace {

CIMOrgUserParam someUser(const QString &uid)
{
    CIMOrgUserParam u;
    u.setUid(uid);
    u.setCn(QStringLiteral("Ann"));
    u.setContactExtras(QStringLiteral("{}"));
    u.setpositionnameEn(QStringLiteral("Boss"));
    return u;
}

} // namespace

TEST(OrgValueTypes, DefaultsAreEmpty)
{
    const CIMOrgDeptParam dept;
    EXPECT_TRUE(dept.departmentNumber().isEmpty());
    EXPECT_TRUE(dept.displayNameEn().isEmpty());
    EXPECT_TRUE(dept.childNode().isEmpty());
    EXPECT_TRUE(dept.childGroup().isEmpty());
    EXPECT_TRUE(dept.parentDeptList().isEmpty());
    EXPECT_EQ(dept.count(), 0);
    EXPECT_EQ(dept.totalMemCount(), 0);

    const CIMOrgUserParam user;
    EXPECT_TRUE(user.uid().isEmpty());
    EXPECT_TRUE(user.positionnameEn().isEmpty());
    // The cache holds a pointer to a name kept elsewhere, so null means that no name has been
    // attached.
    EXPECT_EQ(user.getCache().departmentname, nullptr);

    const CIMVCardParam card;
    EXPECT_TRUE(card.sipTel().isEmpty());
    EXPECT_TRUE(card.sign().isEmpty());
}

// clone() takes over the user's data but leaves the target's own cache alone, while the copy
// constructor takes the cache as well. Code that swaps one for the other changes which department
// name the user points at.
TEST(OrgValueTypes, UserCloneLeavesTheCacheCopyTakesIt)
{
    // The cache stores the address of this string, not its text, so the string must outlive every
    // user that carries the cache.
    QString pooled = QStringLiteral("Sales");
    CIMOrgUserCache cache;
    cache.departmentname = &pooled;
    CIMOrgUserParam source = someUser(QStringLiteral("u1"));
    source.setCache(cache);

    CIMOrgUserParam cloned;
    // The target gets a cache of its own first; with an empty one, the test could not tell "left
    // alone" from "reset".
    QString mine = QStringLiteral("mine");
    CIMOrgUserCache own;
    own.departmentname = &mine;
    cloned.setCache(own);
    cloned.clone(source);
    EXPECT_EQ(cloned.uid(), QStringLiteral("u1"));
    EXPECT_EQ(cloned.contactExtras(), QStringLiteral("{}"));
    EXPECT_EQ(cloned.positionnameEn(), QStringLiteral("Boss"));
    // Compares addresses: the pointer still leads to mine, not to the pooled name of the source.
    EXPECT_EQ(cloned.getCache().departmentname, &mine);

    const CIMOrgUserParam copied(source);
    EXPECT_EQ(copied.getCache().departmentname, &pooled);
    EXPECT_EQ(copied.cn(), QStringLiteral("Ann"));
}

TEST(OrgValueTypes, DepartmentAndCardCopyEveryField)
{
    CIMOrgDeptParam child;
    child.setDepartmentNumber(QStringLiteral("11"));
    CIMOrgDeptParam dept;
    dept.setDepartmentNumber(QStringLiteral("10"));
    dept.setDisplayNameEn(QStringLiteral("Sales"));
    dept.setCount(1);
    dept.setTotalMemCount(7);
    dept.setChildMemCount(3);
    dept.setParentDeptList({ QStringLiteral("1") });
    dept.setChildNode({ someUser(QStringLiteral("u")) });
    dept.setChildGroup({ child });

    CIMOrgDeptParam cloned;
    cloned.clone(dept);
    // The source is checked along with the clone, so a clone() that moved its lists out of the
    // source would fail here.
    for (const CIMOrgDeptParam *d : { &cloned, &dept }) {
        EXPECT_EQ(d->departmentNumber(), QStringLiteral("10"));
        EXPECT_EQ(d->displayNameEn(), QStringLiteral("Sales"));
        EXPECT_EQ(d->count(), 1);
        EXPECT_EQ(d->totalMemCount(), 7);
        EXPECT_EQ(d->childMemCount(), 3);
        EXPECT_EQ(d->parentDeptList(), QStringList { QStringLiteral("1") });
        // first() needs a non-empty list, so a missing child group has to end the test here.
        ASSERT_EQ(d->childGroup().size(), 1);
        EXPECT_EQ(d->childGroup().first().departmentNumber(), QStringLiteral("11"));
        EXPECT_EQ(d->childNode().first().uid(), QStringLiteral("u"));
    }
    // Assigning through a reference makes this a self-assignment. An operator that cleared its
    // lists before copying would lose the child group.
    CIMOrgDeptParam &self = dept;
    dept = self;
    EXPECT_EQ(dept.childGroup().size(), 1);

    CIMVCardParam card;
    card.setSipTel(QStringLiteral("801"));
    card.setWorkAddr(QStringLiteral("Room 5"));
    card.setpositionnameEn(QStringLiteral("Boss"));
    CIMVCardParam other;
    other.clone(card);
    EXPECT_EQ(other.sipTel(), QStringLiteral("801"));
    EXPECT_EQ(other.workAddr(), QStringLiteral("Room 5"));
    EXPECT_EQ(other.positionnameEn(), QStringLiteral("Boss"));
    // The same self-assignment check for the card, whose strings must survive it.
    CIMVCardParam &cardSelf = card;
    card = cardSelf;
    EXPECT_EQ(card.sipTel(), QStringLiteral("801"));
}

// Each event reports the type code that belongs to its class. The user parameter differs between
// them: the refresh event carries a string, the department list event a pointer that is handed
// back unchanged.
TEST(OrgValueTypes, EventsCarryTypeCodeAndAskerPointer)
{
    CIMOrgRefreshEvent refresh;
    EXPECT_EQ(refresh.GetEventType(), IMEVENT_ORG_REFRESH);
    refresh.setUserParam(QStringLiteral("p"));
    EXPECT_EQ(refresh.getUserParam(), QStringLiteral("p"));
    EXPECT_EQ(CIMOrgSaveDbDoneEvent().GetEventType(), IMEVENT_ORG_SAVE_DB_DONE);
    EXPECT_EQ(CIMOrgGetUserListEvent().GetEventType(), IMEVENT_ORG_GET_USER_LIST);
    EXPECT_EQ(CIMOrgGetUserInfoEvent().GetEventType(), IMEVENT_ORG_GET_USER_INFO);
    EXPECT_EQ(CIMOrgGetDeptInfoEvent().GetEventType(), IMEVENT_ORG_GET_DEPT_INFO);
    EXPECT_EQ(CIMOrgGetAllUserListEvent().GetEventType(), IMEVENT_ORG_GET_ALL_USER_LIST);
    EXPECT_EQ(CIMOrgRoleGetUsersEvent().GetEventType(), IMEVENT_ORG_ROLE_GET_USERS);

    int asker = 0;
    auto *event = new CIMOrgGetDeptListEvent();
    EXPECT_EQ(event->GetEventType(), IMEVENT_ORG_GET_DEPT_LIST);
    EXPECT_EQ(event->getErrorCode(), 0);
    EXPECT_EQ(event->getUserParam(), nullptr);
    event->setUserParam(&asker);
    event->setErrorCode(200);
    event->setOrgDeptList({});
    // The copy is taken before the original is deleted and read afterwards, so it must not depend
    // on the original's storage.
    const CIMOrgGetDeptListEvent copy(*event);
    // Deleting through the base pointer relies on CIMEvent having a virtual destructor.
    CIMEvent *base = event;
    delete base;
    EXPECT_EQ(copy.getUserParam(), &asker);
    EXPECT_EQ(copy.getErrorCode(), 200);
    EXPECT_TRUE(copy.getOrgDeptList().isEmpty());

    // This event carries users and departments at once; filling both shows that neither setter
    // overwrites the other's list.
    CIMOrgGetAllUserListEvent all;
    all.setOrgUserList({ someUser(QStringLiteral("u")) });
    all.setOrgDeptList({ CIMOrgDeptParam() });
    EXPECT_EQ(all.getOrgUserList().size(), 1);
    EXPECT_EQ(all.getOrgDeptList().size(), 1);
}
