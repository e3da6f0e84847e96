/*
 * Builds the world the picker tests run in and gives them helpers to drive a picker and read it
 * back. SetUp starts the client on the generated data, signs alice in and waits for the team, the
 * service numbers and the contact groups, so a test begins with the data loaded. The helpers then
 * act on rows and wait for the rows or answers that follow, since these arrive later than the call
 * that asks for them. The message box answerer sorts texts into m_boxes and m_notices as they
 * appear. TearDown undoes the process-wide settings, and its order matters.
 */
#include "PickerTestSupport.h"

#include "KxTestLoop.h"
#include "LocalHttpServer.h"
#include "controls/CKxControls.h"
#include "controls/CKxTabWidget.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxOrganizationController.h"
#include "mainwindow/IMainWindowOps.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "session/user/CIMRosterHandler.h"
#include "session/user/RosterEvents.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pickertest {

namespace {

// The part of the data that is written by hand; fixture() adds the directory to it. The contact
// group ids 11 and 12 are the FRIENDS and PARTNERS of the header. fred@friendly and olga@partner
// have no entry under users, so they exist just as contacts.
const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "profile": {"uid": "alice", "name": "Alice Liddell"},
     "privileges": {"GROUP_WITH_DEPART_ACCESS": "1", "GROUP_CROSS_KEYLIST": "friendly"},
     "contacts": [
       {"id": 11, "name": "Friends", "type": 1, "members": ["bob", "carol", "dave"]},
       {"id": 12, "name": "Partners", "type": 2,
        "members": ["erin", "fred@friendly", "olga@partner"]}]},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token",
     "profile": {"uid": "bob", "name": "Bob Builder"}},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token",
     "profile": {"uid": "carol", "name": "Carol Singer"}},
    {"username": "dave", "password": "dave-pass", "accessToken": "dave-token",
     "profile": {"uid": "dave", "name": "Dave Diver"}},
    {"username": "erin", "password": "erin-pass", "accessToken": "erin-token",
     "profile": {"uid": "erin", "name": "Erin Archer"}}
  ],
  "teams": [
    {"team_id": "1000000000000001", "name": "Ops", "type": "group",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]}
  ]
})";

// An empty parent makes the department a root. The number serves twice, as text and, through
// toInt, as displayId: "2" gives 2, while text that is no number would give 0.
QJsonObject department(const QString &number, const QString &name, const QString &parent)
{
    return QJsonObject { { "departmentNumber", number }, { "departmentName", name },
        { "displayName", name }, { "parentId", parent }, { "isRoot", parent.isEmpty() ? "1" : "0" },
        { "displayId", number.toInt() } };
}

// departmentName is the path from the root with underscores, such as "Velka_Big", not the bare
// name given to department().
QJsonObject user(
    const QString &uid, const QString &name, const QString &number, const QString &departmentName)
{
    return QJsonObject { { "uid", uid }, { "cn", name }, { "departmentnumber", number },
        { "departmentname", departmentName }, { "positionname", "Staff" }, { "empstatus", "1" } };
}

} // namespace

QByteArray PickerTest::fixture()
{
    // The hand-written text is parsed, given its directory and written out again, so a syntax
    // error in kFixture would leave an empty object here and lose the users and teams.
    QJsonObject root = QJsonDocument::fromJson(kFixture).object();
    QJsonArray departments { department("0", "Velka", QString()), department(BIG, "Big", "0"),
        department(BIGGER, "Bigger", "0"), department(STAFF, "Staff", "0") };
    QJsonArray users;
    // The uid is padded to four digits but the name is not: 7 gives "big0007" and "Big 7". The ids
    // run from big0000 to big0999.
    for (int i = 0; i < 1000; ++i)
        users.append(user(QStringLiteral("big%1").arg(i, 4, 10, QLatin1Char('0')),
            QStringLiteral("Big %1").arg(i), BIG, "Velka_Big"));
    // One person more than Big, so the last uid is bigger1000. The longer prefix keeps these ids
    // apart from those of Big.
    for (int i = 0; i < 1001; ++i)
        users.append(user(QStringLiteral("bigger%1").arg(i, 4, 10, QLatin1Char('0')),
            QStringLiteral("Bigger %1").arg(i), BIGGER, "Velka_Bigger"));
    const char *staff[][2] = { { "alice", "Alice Liddell" }, { "bob", "Bob Builder" },
        { "carol", "Carol Singer" }, { "dave", "Dave Diver" }, { "erin", "Erin Archer" } };
    // These uids are the login names of kFixture, so one person can be met both as a contact and
    // as a directory row.
    for (const auto &person : staff)
        users.append(user(person[0], person[1], STAFF, "Velka_Staff"));
    root.insert("directory", QJsonObject { { "departments", departments }, { "users", users } });
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void PickerTest::SetUp()
{
    // constData() points into this array, so it has to live at least until startClientCore
    // returns.
    const QByteArray data = fixture();
    startClientCore(data.constData());
    if (HasFatalFailure())
        return;
    runPostLoginSteps();
    // The controls keep their font for the whole process; TearDown sets Arial 12 again.
    CKxControls::setFontName(KxClient::skinStyle()->getFontName());
    CKxControls::setFontSize(KxClient::skinStyle()->getFontSize());
    // The address is set before the login, so the client has the local server's address by the
    // time it signs in and its service number list is waited for below.
    settings->setSNServerUrl(servers->httpServer()->httpsUrl(QStringLiteral("/mpm-api")));
    login("alice", "alice-pass");
    if (HasFatalFailure())
        return;
    // Ops has two members in this fixture, alice and bob.
    ASSERT_TRUE(waitForMembers(OPS, 2));
    ASSERT_TRUE(kxtest::waitUntil([&] { return handlers()->GetSNHandler()->isMySNListLoaded(); }));
    // Recording starts before the fetch; an event sent in between would otherwise be missed and
    // the wait would run out.
    events->record<CIMRosterGroupListFetechedEvent>(IMEVENT_ROSTER_GROUP_LIST_FETECHED);
    handlers()->GetRosterHandler()->fetchGroupList();
    ASSERT_TRUE(events->waitFor<CIMRosterGroupListFetechedEvent>());
    IMainWindowOps::install(&ops);
    // Questions and warnings are answered as their user would; the notices that hide
    // themselves are left to do so.
    CKxMessageBox::SetAnswerer([this](CKxMessageBox *box) {
        // A box without buttons goes to m_notices, so takeBoxes() does not report it.
        if (box->IsButtonsHidden()) {
            m_notices << box->GetText();
            return -1;
        }
        m_boxes << box->GetText();
        // Each box with buttons is answered with OK, so tests here follow the accepting path of a
        // question.
        return int(KX_MESSAGEBOX_OK);
    });
}

void PickerTest::TearDown()
{
    // The answerer holds this, so it is removed before anything else is taken down.
    CKxMessageBox::SetAnswerer({});
    // A picker that has deleted itself on close has left a null QPointer, and deleting null does
    // nothing.
    for (const QPointer<QWidget> &window : qAsConst(m_windows))
        delete window.data();
    m_windows.clear();
    // Objects waiting on deleteLater are destroyed now, while the main window operations and the
    // skin they may use are still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    IMainWindowOps::install(nullptr);
    CUIEventInstance::Release();
    KxClient::releaseSkinStyle();
    CKxControls::setFontName(QStringLiteral("Arial"));
    CKxControls::setFontSize(12);
    ClientCoreTest::TearDown();
}

// For an invalid index the test is marked as failed and gets a shared empty row, so it can go on
// reading fields. A valid index may still give null if it carries no item, which is why callers
// check the result.
CKxTreeListData *PickerTest::row(const QModelIndex &index)
{
    if (!index.isValid()) {
        // A row a test expected is missing: a failure, not a crash.
        ADD_FAILURE() << "no such row";
        static CKxContactsTreeListDataEx missing;
        return &missing;
    }
    return CKxTreeListItem::listItemData(index.data());
}

// Looks through the direct children of parent, not deeper; an invalid parent means the top level.
// The first match wins, and an invalid index means there was none.
QModelIndex PickerTest::find(CKxTreelist *list, const QString &jid, const QModelIndex &parent)
{
    CTreeModel *model = list->treeModel();
    for (int i = 0; i < model->rowCount(parent); ++i) {
        const QModelIndex index = model->index(i, 0, parent);
        if (const CKxTreeListData *data = row(index))
            if (data->getJID() == jid)
                return index;
    }
    return QModelIndex();
}

QModelIndex PickerTest::openContactGroup(CMemberPickerDialog *picker, int groupId)
{
    CKxTreelist *list = picker->contactsList();
    const QString id = QString::number(groupId);
    // The group's row carries its id as text, so 11 is looked up as "11". The check is an EXPECT
    // because gtest's fatal assertions cannot be used in a function that returns a value.
    EXPECT_TRUE(kxtest::waitUntil([&] { return find(list, id).isValid(); }))
        << "no contact group " << groupId;
    const QModelIndex group = find(list, id);
    // A group that already has rows is not clicked again.
    if (list->treeModel()->rowCount(group) == 0)
        picker->listContactsClick(group);
    // The rows come one by one from the controller's worker: all of them, but the fixed ones.
    QVector<CIMRosterItem *> items;
    // The target is worked out from the roster model less the hidden people: FRIENDS gives three
    // rows, or two if carol were hidden. Waiting for the exact number keeps a test from reading a
    // half-filled group.
    hub()->GetRosterModel()->getGroupItems(groupId, items);
    int expected = 0;
    for (const CIMRosterItem *item : qAsConst(items))
        if (!picker->contactsController()->hiddenItems().contains(item->getUID()))
            ++expected;
    EXPECT_TRUE(kxtest::waitUntil([&] { return list->treeModel()->rowCount(group) == expected; }))
        << "contact group " << groupId << " has " << list->treeModel()->rowCount(group)
        << " rows of " << expected;
    list->expand(group);
    return group;
}

void PickerTest::openDirectory(CMemberPickerDialog *picker)
{
    picker->tabWidget()->SetCurrentIndex(1);
    // The picker's handler is called directly, so its reaction to the tab does not hang on a
    // signal from the tab widget.
    picker->tabIndexChange(1);
    CKxOrganizationController *org = picker->organizationController();
    ASSERT_TRUE(kxtest::waitUntil([&] { return org->departmentIndex("0").isValid(); }));
    // The index is taken after the wait, once the row of the top department exists.
    const QModelIndex top = org->departmentIndex("0");
    if (picker->organizationList()->treeModel()->rowCount(top) == 0)
        org->itemActivated(top);
    // All three departments have to be there, so a test may look up whichever it needs next. A
    // timeout is fatal just to this function, so callers check HasFatalFailure.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return org->departmentIndex(BIG).isValid() && org->departmentIndex(BIGGER).isValid()
            && org->departmentIndex(STAFF).isValid();
    }));
    picker->organizationList()->expand(top);
}

void PickerTest::clickCheckBox(CKxTreelist *list, const QModelIndex &index)
{
    CKxTreeListData *data = row(index);
    ASSERT_NE(data, nullptr);
    // The state is flipped before the signal goes out, so whoever handles it reads the new value.
    // No mouse event is involved.
    data->setCheck(!data->getCheck());
    emit list->checkBoxClicked(index);
}

bool PickerTest::waitForAnswers(CMemberPickerDialog *picker)
{
    // This wait has its own limit, unlike the others here. It is true at once when nothing is
    // pending, so it belongs after the click that sends the request; false means the limit ran
    // out.
    return kxtest::waitUntil([&] { return picker->pendingDepartmentRequests() == 0; }, 20000);
}

QStringList PickerTest::selection(const CMemberPickerDialog *picker)
{
    QStringList out;
    for (const QString &id : picker->selectedIds())
        out << id;
    return out;
}

QStringList PickerTest::selectedRows(const CMemberPickerDialog *picker, bool *allContacts)
{
    QStringList out;
    // Starts as true, so an empty list counts as all contacts; one row of a type other than 14
    // turns it false. Rows without data are skipped and do not change it.
    if (allContacts)
        *allContacts = true;
    CTreeModel *model = picker->selectedList()->treeModel();
    for (int i = 0; i < model->rowCount(); ++i) {
        const CKxTreeListData *data = row(model->index(i, 0));
        if (!data)
            continue;
        out << data->getJID();
        if (allContacts && data->getDataType() != 14)
            *allContacts = false;
    }
    return out;
}

QString PickerTest::text(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

QStringList PickerTest::takeBoxes()
{
    QStringList out;
    // The swap empties m_boxes, so the next call returns just the later boxes.
    out.swap(m_boxes);
    return out;
}

int PickerTest::cardRequests() const
{
    // This is a running total, so a test compares the counts before and after a step. Matching the
    // end of the path leaves out whatever prefix the address has.
    int count = 0;
    for (const LocalHttpServer::Request &r : servers->httpServer()->requests())
        if (r.path.endsWith(QLatin1String("/apiv2/emp/getExtInfo")))
            ++count;
    return count;
}

} // namespace pickertest
