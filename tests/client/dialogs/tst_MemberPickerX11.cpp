// The member picker's selection against a core signed in to the local server: single picks,
// whole contact groups and departments, the rebuilt selected list and the check marks.
#include "PickerTestSupport.h"

#include "KxTestLoop.h"
#include "KxX11Input.h"
#include "LocalTeamServer.h"
#include "controls/CKxTreelistDelegate.h"
#include "dialogs/CNewGroupDialog.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMOrgEvents.h"
#include "foundation/CDialogManager.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxInputEdit.h"
#include "mainwindow/CKxOrganizationController.h"
#include "mainwindow/TreeListHelpers.h"
#include "teams/TeamEvents.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

using namespace pickertest;

namespace {

// Opens picker windows on the fixture's signed-in core and checks what a click, a timer tick or OK
// does to the selection, the list rows, the message boxes and the requests reaching the local
// server. Most steps call the picker's handlers directly; one test uses real pointer input. The
// larger tables open a new window for each row and delete it at the end, so no selection carries
// over. The servers and their request logs outlive a window, so traffic is measured as the
// difference from a count taken just before the step. Where answers come later, the tests wait or
// settle before they read.
class MemberPickerX11 : public PickerTest
{
protected:
    // Mode 0 makes a group, 1 a discussion and 2 hands the chosen people on by signal. With create
    // false, group names the existing team that gets the members.
    CNewGroupDialog *newGroup(int mode = 0, bool create = true, const QString &group = QString())
    {
        return show(new CNewGroupDialog(nullptr, mode, create, group));
    }
};

} // namespace

TEST_F(MemberPickerX11, SinglePicksToggleByIdWhateverTheList)
{
    struct Row
    {
        const char *name;
        // A fatal assertion inside this function returns only from it; the checks after the call
        // still run.
        std::function<void(CNewGroupDialog *)> act;
        QStringList selected;
        QStringList boxes;
    };
    const std::vector<Row> rows = {
        { "a contact click picks, a second click drops",
            [&](CNewGroupDialog *p) {
                const QModelIndex friends = openContactGroup(p, FRIENDS);
                p->listContactsClick(find(p->contactsList(), "bob", friends));
                // Read straight after the click without waiting: the handler itself has to update
                // the check mark.
                EXPECT_TRUE(row(find(p->contactsList(), "bob", friends))->getCheck());
                p->listContactsClick(find(p->contactsList(), "carol", friends));
                // bob goes although carol was picked after him, so the second click is shown to
                // drop its own person and not the latest pick.
                p->listContactsClick(find(p->contactsList(), "bob", friends));
                EXPECT_FALSE(row(find(p->contactsList(), "bob", friends))->getCheck());
            },
            { "carol" }, {} },
        { "picked as a contact, dropped from the directory",
            [&](CNewGroupDialog *p) {
                const QModelIndex friends = openContactGroup(p, FRIENDS);
                p->listContactsClick(find(p->contactsList(), "bob", friends));
                openDirectory(p);
                CKxOrganizationController *org = p->organizationController();
                org->itemActivated(org->departmentIndex(STAFF));
                // Both rows are needed before the clicks. bob is already chosen from the contacts,
                // so his directory row drops him, while erin's adds her and leaves erin alone.
                ASSERT_TRUE(kxtest::waitUntil([&] {
                    return org->userIndex("bob").isValid() && org->userIndex("erin").isValid();
                }));
                p->listOrgClick(org->userIndex("bob"));
                p->listOrgClick(org->userIndex("erin"));
            },
            { "erin" }, {} },
        { "an outside user is refused with its warning",
            [&](CNewGroupDialog *p) {
                const QModelIndex partners = openContactGroup(p, PARTNERS);
                p->listContactsClick(find(p->contactsList(), OUTSIDER, partners));
                EXPECT_FALSE(row(find(p->contactsList(), OUTSIDER, partners))->getCheck());
                // This contact comes from the same group as the refused one and is accepted, so
                // the two clicks give exactly one warning.
                p->listContactsClick(find(p->contactsList(), CROSS_APP, partners));
            },
            { CROSS_APP }, { text("IDS_WARNING_CANNOT_ADDGROUPMEMBER") } },
        { "the own row keeps its remove control to itself",
            [&](CNewGroupDialog *p) {
                p->SetSelectedMembers({ "alice", "bob", "carol" }, false);
                // alice is the signed-in user: the remove click on her row is ignored, while the
                // same click on bob's row takes him out.
                p->onRemoveSelectedClick(find(p->selectedList(), "alice"));
                p->onRemoveSelectedClick(find(p->selectedList(), "bob"));
            },
            { "alice", "carol" }, {} },
        { "the section rows of the search results do nothing",
            [&](CNewGroupDialog *p) {
                CKxTreelist *results = p->searchList();
                auto *title = new CKxContactsTreeListDataEx;
                title->setJID(CMemberPickerDialog::contactsTitleJid());
                auto *org = new CKxContactsTreeListDataEx;
                org->setJID(CMemberPickerDialog::organizationTitleJid());
                // The rows must exist before their data can be set; they are made by hand here, so
                // no search has to run.
                results->treeModel()->insertRows(0, 2);
                setRowItemData(results->treeModel(), title, 0, QModelIndex());
                setRowItemData(results->treeModel(), org, 1, QModelIndex());
                p->listSearchClick(results->treeModel()->index(0, 0));
                p->listSearchClick(results->treeModel()->index(1, 0));
            },
            {}, {} },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        CNewGroupDialog *picker = newGroup();
        r.act(picker);
        EXPECT_EQ(selection(picker), r.selected);
        EXPECT_EQ(selectedRows(picker), r.selected);
        // Taking the boxes also empties the record, so the next row of the table starts without
        // them.
        EXPECT_EQ(takeBoxes(), r.boxes);
        // With alice and carol chosen the label reads "( 2", then the localized count word, then "
        // )". Zero is written out in the same way.
        EXPECT_EQ(picker->countLabel()->text(),
            QStringLiteral("( %1%2 )")
                .arg(r.selected.size())
                .arg(text("IDS_NEWGROUPDAILOG_COUNT")));
        // OK follows the selection in two ways: with nobody chosen it is disabled and has colour
        // type 1, otherwise it is enabled with type 0.
        EXPECT_EQ(picker->okButton()->isEnabled(), !r.selected.isEmpty());
        EXPECT_EQ(picker->okButton()->colorType(), r.selected.isEmpty() ? 1 : 0);
        delete picker;
    }
}

TEST_F(MemberPickerX11, ContactGroupChecksApplyAsOneBatch)
{
    struct Row
    {
        const char *name;
        bool create;
        int group;
        QStringList preset;
        QStringList selected;
        QStringList boxes;
    };
    // The same contact group gives bob, carol and dave for a new group but only carol and dave for
    // Ops, because bob is in Ops already. In the last row bob is chosen beforehand and must
    // survive both clicks.
    const std::vector<Row> rows = {
        { "a new group takes the whole group", true, FRIENDS, {}, { "bob", "carol", "dave" }, {} },
        { "adding to Ops skips its members", false, FRIENDS, {}, { "carol", "dave" }, {} },
        { "outside users are left out with one warning", true, PARTNERS, { "bob" },
            { "bob", "erin", CROSS_APP }, { text("IDS_WARNING_CANNOT_ADDGROUPMEMBER_SOMEONE") } },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        CNewGroupDialog *picker = newGroup(0, r.create, r.create ? QString() : OPS);
        if (!r.preset.isEmpty())
            picker->SetSelectedMembers(QVector<QString>(r.preset.begin(), r.preset.end()), true);
        const QModelIndex group = openContactGroup(picker, r.group);
        clickCheckBox(picker->contactsList(), group);
        EXPECT_EQ(selection(picker), r.selected);
        // Starts as false, so the check below can pass only if selectedRows() sets it.
        bool allContacts = false;
        EXPECT_EQ(selectedRows(picker, &allContacts), r.selected);
        EXPECT_TRUE(allContacts);
        EXPECT_EQ(takeBoxes(), r.boxes);
        // Unchecking takes the group's people out again.
        clickCheckBox(picker->contactsList(), group);
        // Back to the preset and not to empty: in the partners row erin and the cross-app user
        // leave, while bob, who did not come with that group, stays.
        EXPECT_EQ(selection(picker), r.preset);
        EXPECT_EQ(takeBoxes(), QStringList());
        delete picker;
    }
}

TEST_F(MemberPickerX11, DepartmentChecksKeepToTheLimit)
{
    struct Row
    {
        const char *name;
        QString department;
        QStringList preset;
        int selected; // after the answer
        // False where the limit already refuses the click, in which case nothing is sent to the
        // server.
        bool requested;
        QStringList boxes;
    };
    // The limit counts the department together with those chosen before: 1000 + 0 passes, 1001 + 0
    // fails, and 1000 + 1 fails and leaves the one earlier choice in place.
    const std::vector<Row> rows = {
        { "exactly 1000 are taken", BIG, {}, 1000, true, {} },
        { "1001 are refused", BIGGER, {}, 0, false, { text("IDS_ADDGROUP_MEMBER_COUNT_ERROR") } },
        { "1000 with one chosen before are refused", BIG, { "bob" }, 1, false,
            { text("IDS_ADDGROUP_MEMBER_COUNT_ERROR") } },
        { "a small one", STAFF, {}, 5, true, {} },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        CNewGroupDialog *picker = newGroup();
        if (!r.preset.isEmpty())
            picker->SetSelectedMembers(QVector<QString>(r.preset.begin(), r.preset.end()), false);
        openDirectory(picker);
        if (HasFatalFailure())
            return;
        const QModelIndex index = picker->organizationController()->departmentIndex(r.department);
        ASSERT_TRUE(row(index)->getEnableCheck());
        // Opening the directory asks for cards of its own; they have to be through before the
        // baseline is read.
        ASSERT_TRUE(settle());
        const int cards = cardRequests();
        clickCheckBox(picker->organizationList(), index);
        // Read before waitForAnswers() lets the reply in; afterwards the count would no longer
        // tell a sent request from a refused one.
        EXPECT_EQ(picker->pendingDepartmentRequests(), r.requested ? 1 : 0);
        ASSERT_TRUE(waitForAnswers(picker));
        // The cards of the people are asked for as their rows come into view, not all at once.
        ASSERT_TRUE(settle());
        // For the department of 1000 this is the real check: one request per person would exceed
        // the bound by far.
        EXPECT_LT(cardRequests() - cards, 50);
        EXPECT_EQ(picker->selectedCount(), r.selected);
        // After a refusal the box must be unchecked again, or the tree would show a department
        // that was not taken.
        EXPECT_EQ(row(index)->getCheck(), r.requested);
        EXPECT_EQ(takeBoxes(), r.boxes);
        bool allContacts = false;
        const QStringList listed = selectedRows(picker, &allContacts);
        EXPECT_EQ(listed, selection(picker));
        EXPECT_TRUE(allContacts);
        // The name suggestion follows the department while the input still holds its name.
        if (r.requested) {
            EXPECT_EQ(picker->nameInput()->text(), row(index)->getText());
            // The second click unchecks the department. It too is followed by a wait before the
            // result is read, and it must clear both the people and the suggested name.
            clickCheckBox(picker->organizationList(), index);
            ASSERT_TRUE(waitForAnswers(picker));
            EXPECT_EQ(picker->nameInput()->text(), QString());
            EXPECT_EQ(selection(picker), r.preset);
        } else {
            EXPECT_EQ(picker->nameInput()->text(), QString());
        }
        delete picker;
    }
}

TEST_F(MemberPickerX11, DepartmentAnswersGoOnlyToTheWindowThatAsked)
{
    // Recording starts before the first click, because the wait for two answers further down
    // counts the one for the first window as well.
    events->record<CIMOrgGetAllUserListEvent>(IMEVENT_ORG_GET_ALL_USER_LIST);
    CNewGroupDialog *asking = newGroup();
    CNewGroupDialog *other = newGroup(1);
    openDirectory(asking);
    if (HasFatalFailure())
        return;
    clickCheckBox(
        asking->organizationList(), asking->organizationController()->departmentIndex(STAFF));
    ASSERT_TRUE(waitForAnswers(asking));
    EXPECT_EQ(asking->selectedCount(), 5);
    // The second window was open while the answer came and must not have taken it.
    EXPECT_EQ(other->selectedCount(), 0);

    // A window closed before its answer came: nobody takes it, and a new window (perhaps at
    // the old one's address) starts empty.
    CNewGroupDialog *closing = newGroup();
    openDirectory(closing);
    if (HasFatalFailure())
        return;
    clickCheckBox(
        closing->organizationList(), closing->organizationController()->departmentIndex(STAFF));
    // Makes sure that the request is still open when the window closes; with the answer already
    // in, the rest would prove nothing.
    ASSERT_EQ(closing->pendingDepartmentRequests(), 1);
    closing->close();
    // Delivers the pending deletion now, so the closed window is really gone before the next one
    // is created.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CNewGroupDialog *next = newGroup();
    // The first answer belonged to the window that asked at the start; the second is the one whose
    // window no longer exists.
    ASSERT_TRUE(events->waitFor<CIMOrgGetAllUserListEvent>(2, 20000));
    EXPECT_EQ(next->selectedCount(), 0);
    EXPECT_EQ(other->selectedCount(), 0);
    EXPECT_EQ(asking->selectedCount(), 5);
}

TEST_F(MemberPickerX11, TimerChecksTheRowsInViewOncePerChange)
{
    CNewGroupDialog *picker = newGroup();
    // With the timer stopped, a check of the rows happens only where the test calls the slot, so
    // the request counts can be tied to single ticks.
    picker->checkTimer()->stop();
    const QModelIndex friends = openContactGroup(picker, FRIENDS);
    // Two people no server knows: their cards stay unknown, so every look at their rows
    // asks again.
    picker->SetSelectedMembers({ "bob", "ghost1", "ghost2" }, false);
    ASSERT_TRUE(kxtest::waitUntil([&] { return picker->isVisible(); }));
    // bob is chosen, but his row in the tree is still unchecked; the tick below has to bring it up
    // to date.
    ASSERT_FALSE(row(find(picker->contactsList(), "bob", friends))->getCheck());
    ASSERT_TRUE(settle());
    const int before = cardRequests();

    picker->slot_timerUpdateCheckMember();
    // The rows in view follow the selection.
    EXPECT_TRUE(row(find(picker->contactsList(), "bob", friends))->getCheck());
    ASSERT_TRUE(settle());
    const int first = cardRequests();
    // At least one request for each of the two unknown people. It is a lower bound, as other rows
    // in view may ask as well.
    EXPECT_GE(first - before, 2);

    // Nothing moved: neither list is looked at again, however many ticks come.
    for (int tick = 0; tick < 3; ++tick)
        picker->slot_timerUpdateCheckMember();
    // A second picker keeps its own record.
    CNewGroupDialog *second = newGroup();
    // This window's timer would otherwise add ticks between the counted ones.
    second->checkTimer()->stop();
    second->SetSelectedMembers({ "ghost3" }, false);
    ASSERT_TRUE(kxtest::waitUntil([&] { return second->isVisible(); }));
    second->slot_timerUpdateCheckMember();
    ASSERT_TRUE(settle());
    const int withSecond = cardRequests();
    // The ticks alternate on purpose. If both windows shared one record of what was last seen,
    // each tick would find the other's state, take it for a change and ask again.
    for (int tick = 0; tick < 3; ++tick) {
        picker->slot_timerUpdateCheckMember();
        second->slot_timerUpdateCheckMember();
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(cardRequests(), withSecond);

    // A change in view is looked at once more; a hidden window does nothing.
    picker->SetSelectedMembers({ "bob", "ghost1", "ghost2", "ghost4" }, false);
    ASSERT_TRUE(settle());
    // Taken after the rebuild has settled, so the increase checked below comes from the tick and
    // not from setting the members.
    const int rebuilt = cardRequests();
    picker->slot_timerUpdateCheckMember();
    ASSERT_TRUE(settle());
    EXPECT_GT(cardRequests(), rebuilt);
    const int shown = cardRequests();
    picker->SetSelectedMembers({ "ghost5" }, false);
    // Hidden with a fresh change still unseen, so it is the hidden state that keeps the tick from
    // asking, and not a lack of changes.
    picker->hide();
    ASSERT_TRUE(settle());
    // The baseline is read after hiding, so requests caused by the change itself do not count
    // against the tick.
    const int hidden = cardRequests();
    picker->slot_timerUpdateCheckMember();
    ASSERT_TRUE(settle());
    EXPECT_EQ(cardRequests(), hidden);
    EXPECT_GE(hidden, shown);
}

namespace {

// Makes numbered ids padded to four digits: ("big", 1000) gives big0000 to big0999. The padding
// keeps text order equal to number order up to 10000 ids.
QVector<QString> ids(const QString &prefix, int count)
{
    QVector<QString> out;
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("%1%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0')));
    return out;
}

} // namespace

TEST_F(MemberPickerX11, OkInEachMode)
{
    struct Row
    {
        const char *name;
        int mode;
        bool create;
        QString group;
        QVector<QString> selected;
        QString groupName;
        // Changes the window's options before OK. Rows without it leave the defaults, which are
        // checked separately below.
        std::function<void(CNewGroupDialog *)> options;
        bool online;
        const char *command; // the team command sent, or null
        QStringList boxes;
        // Whether OK closes the window from view; a refusal or an offline state must leave it open
        // with its input.
        bool hidden;
    };
    // This list has 1001 ids, but alice is the user and does not count, so 1000 others remain and
    // the limit is just met. The next list ends with bob instead and is one over.
    const QVector<QString> thousandOthers = ids("big", 1000) << "alice";
    const QVector<QString> tooMany = ids("big", 1000) << "bob";
    // The rows stand at the limits: a name of 15 letters passes and 16 fails. A group needs three
    // people with the user counted, so bob and carol are enough, while alice and bob are only two.
    const std::vector<Row> rows = {
        { "a group of two others and a name of 15", 0, true, {}, { "bob", "carol" },
            "fifteen letters", {}, true, "create_team", {}, true },
        { "a name of 16 is refused", 0, true, {}, { "bob", "carol" }, "sixteen letters!", {}, true,
            nullptr, { text("IDS_PROMPT_GROUP_NAME_TOOLONG").arg(15) }, false },
        { "the user and one other are too few", 0, true, {}, { "alice", "bob" }, {}, {}, true,
            nullptr, { text("IDS_PROMPT_GROUP_MEMBER_TOOLITTLE").arg(3) }, false },
        { "1000 others pass", 0, true, {}, thousandOthers, {},
            [](CNewGroupDialog *p) {
                p->verifyOption()->setChecked(true);
                p->allowInviteBox()->setChecked(false);
            },
            true, "create_team", {}, true },
        { "1001 others are refused", 0, true, {}, tooMany, {}, {}, true, nullptr,
            { text("IDS_ADDGROUP_MEMBER_COUNT_ERROR") }, false },
        { "members added to Ops", 0, false, OPS, { "carol" }, {}, {}, true, "add_team_members", {},
            true },
        { "a discussion with one person and no name", 1, true, {}, { "bob" }, {}, {}, true,
            "create_team", {}, true },
        { "a discussion of 1001 is refused", 1, true, {}, tooMany, {}, {}, true, nullptr,
            { text("IDS_ADDDISCUSSION_MEMBER_COUNT_ERROR") }, false },
        { "recipients handed on", 2, true, {}, { "carol", "bob" }, {}, {}, true, nullptr, {},
            true },
        { "offline, a group", 0, true, {}, { "bob", "carol" }, {}, {}, false, nullptr, {}, false },
        { "offline, a discussion", 1, true, {}, { "bob" }, {}, {}, false, nullptr, {}, false },
        { "offline, recipients", 2, true, {}, { "bob" }, {}, {}, false, nullptr, {}, false },
    };
    // Fixes the time from which a new group's id is made: 2026-03-04 05:06:07 becomes
    // 260304050607.
    clock.setDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        CNewGroupDialog *picker = newGroup(r.mode, r.create, r.group);
        // Must be connected before OK is pressed, as a signal sent earlier than the spy is lost to
        // it.
        QSignalSpy handed(picker, &CNewGroupDialog::selectedMember);
        picker->SetSelectedMembers(r.selected, false);
        // The guard lets a window without a name input go through the same steps.
        if (picker->nameInput())
            picker->nameInput()->setText(r.groupName);
        if (r.options)
            r.options(picker);
        ops.online = r.online;
        // Cleared so that the online check found later was made by this row's click.
        ops.calls.clear();
        // The server keeps the requests of earlier rows, so only the growth from these two counts
        // belongs to this one.
        const int creates = teamServer().receivedOf("create_team").size();
        const int invites = teamServer().receivedOf("add_team_members").size();
        // A window that is not up yet could be mistaken for one hidden by OK.
        ASSERT_TRUE(kxtest::waitUntil([&] { return picker->isVisible(); }));
        // A group of a thousand is only looked at, not made: making it would have the core
        // fetch a thousand members and their cards, which shows nothing of the picker.
        const bool refuse = r.selected.size() > 100;
        if (refuse)
            teamServer().setAnswer(
                "create_team", QJsonObject { { "err", QJsonObject { { "code", 403 } } } });
        picker->OnclickCreate();
        // The request must have arrived before the prepared answer is cleared, or the server would
        // create the large group after all.
        ASSERT_TRUE(settle());
        teamServer().clearAnswers();
        // Holds for each row, online or not: OK asks for the connection before anything else can
        // be sent.
        EXPECT_TRUE(ops.calls.contains("checkOnline()"));
        EXPECT_EQ(takeBoxes(), r.boxes);
        EXPECT_EQ(picker->isHidden(), r.hidden);
        const QList<CLocalTeamServer::Request> created = teamServer().receivedOf("create_team");
        const QList<CLocalTeamServer::Request> added = teamServer().receivedOf("add_team_members");
        const QString command = r.command ? QString::fromLatin1(r.command) : QString();
        EXPECT_EQ(created.size() - creates, command == "create_team" ? 1 : 0);
        EXPECT_EQ(added.size() - invites, command == "add_team_members" ? 1 : 0);
        // The picker passes ids on in sorted order, so carol and bob come out as bob and carol,
        // both in the command and in the signal.
        QStringList sorted;
        for (const QString &id : r.selected)
            sorted << id;
        sorted.sort();
        if (command == "create_team") {
            const QJsonObject team = created.last().data.value("team").toObject();
            const bool discussion = r.mode == 1;
            EXPECT_EQ(team.value("type").toString(), discussion ? "discussion" : "group");
            EXPECT_EQ(team.value("level").toInt(), 1000);
            // Only a group carries an id made from the clock; a discussion sends an empty one.
            EXPECT_EQ(team.value("team_id").toString(),
                discussion ? QString() : QStringLiteral("260304050607"));
            if (discussion) {
                // A discussion has no name from the user and goes out under the localized default.
                EXPECT_EQ(team.value("name").toString(), text("IDS_GROUP_MYDISCUSSION"));
                EXPECT_EQ(team.value("join_mode").toString(), "noVerify");
                EXPECT_FALSE(team.value("enable_member_invite").toBool());
            } else if (r.options) {
                EXPECT_EQ(team.value("join_mode").toString(), "needVerify");
                EXPECT_FALSE(team.value("enable_member_invite").toBool());
            } else {
                EXPECT_EQ(team.value("name").toString(), r.groupName);
                EXPECT_EQ(team.value("join_mode").toString(), "noVerify");
                EXPECT_TRUE(team.value("enable_member_invite").toBool());
            }
        }
        if (!command.isEmpty()) {
            const QJsonObject data = (command == "create_team" ? created : added).last().data;
            QStringList accounts;
            for (const QJsonValue &v : data.value("accounts").toArray())
                accounts << v.toString();
            // The user's own id is sent too when it was among the selected, as in the row with
            // 1000 others.
            EXPECT_EQ(accounts, sorted);
        }
        // Only recipients that are handed on while online raise the signal, and just once;
        // offline, the same mode must stay silent.
        if (r.mode == 2 && r.online) {
            ASSERT_EQ(handed.size(), 1);
            EXPECT_EQ(handed.at(0).at(0).value<QVector<QString>>(),
                QVector<QString>(sorted.begin(), sorted.end()));
        } else {
            EXPECT_EQ(handed.size(), 0);
        }
        delete picker;
    }
    ops.online = true;
}

TEST_F(MemberPickerX11, OneCreationNoticePerGroupId)
{
    CNewGroupDialog *picker = newGroup();
    picker->hide();
    // Gives the event straight to the picker's handler, so no server is involved and any id and
    // code can be tried.
    const auto created = [&](const char *group, int code, bool discussion) {
        CIMGroupCreateEvent event;
        event.setGroupId(group);
        event.setErrorCode(code);
        event.setIsDisscussion(discussion);
        picker->HandleEvent(&event);
    };
    struct Row
    {
        const char *name;
        const char *group;
        int code;
        bool discussion;
        // A running total, since one picker serves the whole table: g1 twice counts once, then d1,
        // g2 and d2 bring it to four.
        int notices;
        const char *text;
    };
    const Row rows[] = {
        { "a group made", "g1", 0, false, 1, "IDS_NEWGROUP_SUCCESS" },
        { "the same id again replaces it", "g1", 0, false, 1, "IDS_NEWGROUP_SUCCESS" },
        { "a discussion refused", "d1", 200, true, 2, "IDS_NEWDISCUSSION_FAIL" },
        { "a group refused", "g2", 200, false, 3, "IDS_NEWGROUP_FORIBIDEN" },
        { "a discussion made", "d2", 0, true, 4, "IDS_NEWDISCUSSION_SUCCESS" },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        created(r.group, r.code, r.discussion);
        // A replaced notice may still be waiting for its deletion; this carries it out before the
        // open ones are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CDialogManager *notices = picker->noticeManager();
        int open = 0;
        // Only keys that still lead to a dialog are counted, so a key left without one does not
        // raise the total.
        for (const QString &key : notices->keys())
            if (notices->dialogOf(key))
                ++open;
        EXPECT_EQ(open, r.notices);
        auto *box = qobject_cast<CKxMessageBoxEx *>(
            notices->dialogOf(CDialogManager::makeKey(r.group, 12)));
        ASSERT_NE(box, nullptr);
        // The text depends on two things: code 0 or another code, and group or discussion. The
        // rows cover all four pairs.
        EXPECT_EQ(box->GetText(), text(r.text));
        EXPECT_TRUE(box->IsButtonsHidden());
        // Without buttons the user cannot answer the notice, so the running timer is what takes it
        // away.
        EXPECT_TRUE(box->IsHideTimerRunning());
    }
}

TEST_F(MemberPickerX11, OpenedAsTheMainWindowOpensIt)
{
    struct Row
    {
        const char *name;
        int mode;
        bool addSelf;
        QStringList selected;
        bool carolShown; // carol is a fixed member: shown in the tree only without fixed ones
    };
    const Row rows[] = {
        { "a group with the user added and carol fixed", 0, true, { "alice", "bob" }, false },
        { "a group without the user", 0, false, { "bob" }, false },
        { "a discussion keeps no fixed members", 1, true, { "alice", "bob" }, true },
    };
    // The preset is the same in each row, bob chosen and carol fixed; only the mode and whether
    // the user is added differ.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        CNewGroupDialog *picker
            = CNewGroupDialog::open(r.mode, { "bob" }, { "carol" }, true, QString(), r.addSelf);
        // This window was not made through newGroup(), so it is entered in the fixture's list by
        // hand.
        m_windows.append(picker);
        EXPECT_TRUE(kxtest::waitUntil([&] { return picker->isVisible(); }));
        EXPECT_EQ(selection(picker), r.selected);
        EXPECT_EQ(selectedRows(picker), r.selected);
        const QModelIndex friends = openContactGroup(picker, FRIENDS);
        // dave is in the group in every case. Waiting for him shows that the rows are in, so that
        // a missing carol means she was left out and not that the list is still empty.
        ASSERT_TRUE(kxtest::waitUntil(
            [&] { return find(picker->contactsList(), "dave", friends).isValid(); }));
        EXPECT_EQ(find(picker->contactsList(), "carol", friends).isValid(), r.carolShown);
        // Rows built after the preset show it.
        EXPECT_TRUE(row(find(picker->contactsList(), "bob", friends))->getCheck());
        delete picker;
    }
}

TEST_F(MemberPickerX11, RealClicksPickAndRemove)
{
    kxtest::X11Input input;
    ASSERT_TRUE(input.isValid());
    CNewGroupDialog *picker = newGroup();
    picker->move(40, 40);
    const QModelIndex friends = openContactGroup(picker, FRIENDS);
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return picker->isVisible() && find(picker->contactsList(), "carol", friends).isValid();
    }));
    // Clicks a row with the real pointer: at its centre when fromRight is 0, otherwise that many
    // pixels in from its right edge. The point is mapped through the viewport because visualRect()
    // uses its coordinates.
    const auto clickAt = [&](CKxTreelist *list, const QModelIndex &index, int fromRight) {
        const QRect rect = list->visualRect(index);
        const QPoint local(
            fromRight > 0 ? rect.right() - fromRight : rect.center().x(), rect.center().y());
        input.moveTo(list->viewport()->mapToGlobal(local));
        input.press();
        input.release();
    };
    clickAt(picker->contactsList(), find(picker->contactsList(), "carol", friends), 0);
    // The click travels through the X server, so the selection changes some time after the release
    // and has to be waited for.
    ASSERT_TRUE(kxtest::waitUntil([&] { return picker->selectedCount() == 1; }));
    EXPECT_EQ(selection(picker), QStringList({ "carol" }));
    // The remove control at the right end of carol's chosen row.
    ASSERT_TRUE(kxtest::waitUntil([&] { return find(picker->selectedList(), "carol").isValid(); }));
    const QModelIndex chosen = find(picker->selectedList(), "carol");
    auto *delegate = qobject_cast<CKxTreelistDelegate *>(picker->selectedList()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // The painter keeps where it drew the control, from the row's top.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        // The rectangle is known only after a row has been painted, so painting is forced on each
        // try.
        picker->selectedList()->viewport()->repaint();
        return !delegate->getContactsExRect().isEmpty();
    }));
    const QRect control = delegate->getContactsExRect();
    const QRect rowRect = picker->selectedList()->visualRect(chosen);
    // The control's x is used as it stands, but its y counts from the top of the row. With a row
    // top of 60 and a control centre at y 12, the pointer goes to y 72.
    input.moveTo(picker->selectedList()->viewport()->mapToGlobal(
        QPoint(control.center().x(), rowRect.top() + control.center().y())));
    input.press();
    input.release();
    ASSERT_TRUE(kxtest::waitUntil([&] { return picker->selectedCount() == 0; }));
    // Removing someone in the right-hand list must also clear the mark in the contact tree.
    EXPECT_FALSE(row(find(picker->contactsList(), "carol", friends))->getCheck());
}

TEST_F(MemberPickerX11, JoinModeOptionsAreExclusive)
{
    CNewGroupDialog *picker = newGroup();
    struct Row
    {
        const char *name;
        CUICheckBox *clicked;
        int joinMode;
    };
    // One window serves all rows, so each click starts from the option left by the one before.
    // Clicking approval twice checks that a chosen option cannot be switched off, which would
    // leave no join mode.
    const Row rows[] = {
        { "approval", picker->verifyOption(), 0 },
        { "approval again stays", picker->verifyOption(), 0 },
        { "nobody", picker->notAllowOption(), 2 },
        { "anyone", picker->everyoneOption(), 1 },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        r.clicked->click();
        EXPECT_EQ(picker->joinMode(), r.joinMode);
        // Counting all three boxes catches both failures: an old option that stays checked and a
        // click that leaves none.
        int checked = 0;
        for (CUICheckBox *option :
            { picker->everyoneOption(), picker->verifyOption(), picker->notAllowOption() })
            checked += option->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1);
        EXPECT_TRUE(r.clicked->isChecked());
    }
}

TEST_F(MemberPickerX11, CardsOfChosenRowsComeAsTheyAreSeen)
{
    CNewGroupDialog *picker = newGroup();
    // Otherwise the window's own tick could fetch the card before the first text is read.
    picker->checkTimer()->stop();
    picker->SetSelectedMembers({ "carol" }, false);
    ASSERT_TRUE(kxtest::waitUntil([&] { return picker->isVisible(); }));
    // Built from what is known now; the card is asked for once the row is seen.
    const QString before = row(find(picker->selectedList(), "carol"))->getText();
    // Shows that the full name is not known yet; without this the change at the end would prove
    // nothing.
    EXPECT_FALSE(before.startsWith("Carol Singer"));
    // Recording starts only now, so a card that came while the window opened cannot satisfy the
    // wait.
    events->record<CIMVCardEvent>(IMEVENT_VCARD);
    picker->slot_timerUpdateCheckMember();
    ASSERT_TRUE(events->waitFor<CIMVCardEvent>());
    // The row may change later than the event is recorded, so its text is polled, and the row is
    // looked up anew on each try.
    EXPECT_TRUE(kxtest::waitUntil([&] {
        return row(find(picker->selectedList(), "carol"))->getText().startsWith("Carol Singer");
    })) << row(find(picker->selectedList(), "carol"))->getText().toStdString();
}
