// The member panel of team and discussion chat windows over alice's signed-in core: its rows and
// events, the presence queue, the card check, the search, the presence subscription and its look
// at both factors.

#include "KxClientCoreTest.h"
#include "KxClientPeer.h"
#include "KxGrab.h"
#include "KxRecordingMainWindow.h"
#include "KxTestLoop.h"
#include "chat/CKXMemberList.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxTabWidget.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "mainwindow/CGenDataItemThread.h"
#include "mainwindow/CKxDiscusstionController.h"
#include "mainwindow/CKxGroupController.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "models/people/CIMUserPresenceModel.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"
#include "session/user/UserEvents.h"
#include "teams/CTeamParam.h"
#include "teams/TeamEvents.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using kxclienttest::CHAT;
using kxclienttest::OPS;
// A team that no panel here is made for; events and queue calls that carry it must leave the
// panels alone.
const QString OTHER = QStringLiteral("1000000000000003");
// The owner alice comes first, then the manager bob, then the plain members by name. The tests
// also use it as the full set of accounts in the team.
const QStringList OPS_ORDER = { "alice", "bob", "carol", "dave", "erin", "frank", "gina", "hank" };

// Intervals no test waits for: ticks and checks are run by hand unless a test shortens them.
CKXMemberList::Timings handDriven()
{
    CKXMemberList::Timings t;
    // A day in milliseconds, so a test's own calls to the slots are the only ticks and checks it
    // sees.
    t.statusAddDelayMs = 24 * 3600 * 1000;
    t.presenceTickMs = 24 * 3600 * 1000;
    t.vcardCheckMs = 24 * 3600 * 1000;
    // Short, not long like the others, because the search tests wait for this delay to run out
    // instead of calling a slot.
    t.searchDelayMs = 5;
    return t;
}

// Returns the ids of the top-level rows from top to bottom, so comparing lists also checks the
// order. A row without data gives an empty string and still counts towards the size; a tree
// without a model gives an empty list.
QStringList rowJids(CKxTreelist *tree)
{
    QStringList jids;
    QAbstractItemModel *model = tree->model();
    for (int row = 0; model && row < model->rowCount(tree->rootIndex()); ++row) {
        const CKxTreeListData *data = CKxTreeListItem::listItemData(
            model->index(row, 0, tree->rootIndex()).data(Qt::DisplayRole));
        jids << (data ? data->getJID() : QString());
    }
    return jids;
}

// Marks every row; a rebuilt row is a new object without the mark.
const int kMark = 77;
// Writes the mark into the row's data object through its online type, which the test borrows for
// this. The model is not told, so marking by itself causes no rebuild, but the row's real online
// type is lost until it is rebuilt.
void markRows(CKxTreelist *tree)
{
    QAbstractItemModel *model = tree->model();
    for (int row = 0; model && row < model->rowCount(tree->rootIndex()); ++row)
        if (CKxTreeListData *data = CKxTreeListItem::listItemData(
                model->index(row, 0, tree->rootIndex()).data(Qt::DisplayRole)))
            data->setOnlineType(kMark);
}
// The members whose rows still carry the mark.
QStringList markedRows(CKxTreelist *tree)
{
    // Unlike rowJids, this skips rows without data. Right after markRows the result is the full
    // list of members; later, a member missing from it was either rebuilt or removed.
    QStringList marked;
    QAbstractItemModel *model = tree->model();
    for (int row = 0; model && row < model->rowCount(tree->rootIndex()); ++row) {
        const CKxTreeListData *data = CKxTreeListItem::listItemData(
            model->index(row, 0, tree->rootIndex()).data(Qt::DisplayRole));
        if (data && data->getOnlineType() == kMark)
            marked << data->getJID();
    }
    return marked;
}

// Whether the panel's queue is empty and its member tree's builder has placed every row it was
// asked for; places what it handed over.
bool rowsSettled(CKXMemberList *panel)
{
    if (!panel->pendingUpdates().isEmpty())
        return false;
    // The two controllers have different types, and the conditional needs one common type, so the
    // team's is cast to the base class.
    CKxBasicController *controller = panel->isGroup()
        ? static_cast<CKxBasicController *>(panel->groupController())
        : panel->discussionController();
    CGenDataItemThread *worker = controller->worker();
    if (!worker)
        return true;
    // Both conditions are needed: a worker can be idle for a moment while a job still waits in its
    // queue.
    if (!worker->isIdle() || worker->pendingJobCount() > 0)
        return false;
    // Reached only when no job is left, so this puts the last finished rows into the tree. Marks
    // set before this point could be lost to a row that was still on its way.
    worker->applyHandOvers();
    return true;
}

// Searches the model's update list for the user. A user who is not in the list gives 0, so "not
// followed" and "followed zero times" look the same to the caller.
int updateCount(const QString &uid)
{
    for (const CIMUserPresenceParam &entry :
        CIMModels::GetInstance()->getPresenceModel()->getUpdatePresence())
        if (entry.getUserId() == uid)
            return entry.getUpdateCount();
    return 0;
}

// The chat window's part of the presence news: every user of event 405 queued in the panels,
// code 0 for a team panel, 2 for a discussion panel.
class PresenceForwarder : public CIMEventHandler
{
public:
    PresenceForwarder() { subscribeEvent(IMEVENT_USER_ONLINE_STATUS_FETCHED); }
    void HandleEvent(CIMEvent *event) override
    {
        // Events of another type fail the cast and are neither forwarded nor counted.
        auto *statuses = dynamic_cast<CIMUserOnlineStatusFetchedEvent *>(event);
        if (!statuses)
            return;
        for (const CUserOnlineStatus &status : statuses->getOnlineStatusList()) {
            const QString uid = QString::fromStdString(status.getUserId());
            // Each panel gets its own group id back, so its queue does not drop the update as
            // meant for another team. The mode picks the queue for the same reason: a panel
            // ignores the queue of the other mode.
            for (CKXMemberList *panel : panels)
                if (panel->isGroup())
                    panel->queueGroupMemberUpdate(panel->groupId(), uid, 0);
                else
                    panel->queueDiscussionMemberUpdate(panel->groupId(), uid, 2);
        }
        // Counts events, not users, and does so after the queueing: once a test sees the count
        // rise, the updates of that event are already in the panels' queues.
        ++seen;
    }
    // Plain pointers to panels the fixture owns. A forwarder that is local to a test goes away
    // before TearDown destroys them.
    QList<CKXMemberList *> panels;
    int seen = 0;
};

class MemberListX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        KxClient::setUIFactor(1.0);
        // The panel's constructor takes no timings, so the defaults have to be in place before
        // makePanel is called. A test that wants others sets them before its first panel.
        CKXMemberList::setDefaultTimings(handDriven());
        signInToTeams("alice", "alice-pass");
        // A fatal assertion inside the helper returns only from the helper, so SetUp has to ask
        // for itself whether signing in failed.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitForMembers(CHAT, 2));
    }
    void TearDown() override
    {
        // The panels go first, while the signed-in core they use still exists; the base class
        // takes that down last. The defaults, the factor and the style sheet are shared by the
        // whole process, so they are put back for the next test.
        panels.clear();
        CKXMemberList::setDefaultTimings(CKXMemberList::Timings());
        KxClient::setUIFactor(1.0);
        KxClient::releaseSkinStyle();
        qApp->setStyleSheet(QString());
        ClientCoreTest::TearDown();
    }

    // Builds and shows a panel, then waits until its tree has the given number of rows, since they
    // are placed later and not in the constructor. On a timeout the failure prints the rows found,
    // and the panel is still returned. Its size follows the current factor, which must therefore
    // be set before the call.
    CKXMemberList *makePanel(bool group, const QString &id, int rows)
    {
        panels.push_back(std::make_unique<CKXMemberList>(group, nullptr, id));
        CKXMemberList *panel = panels.back().get();
        panel->resize(KxClient::scaled(200), KxClient::scaled(400));
        panel->show();
        EXPECT_TRUE(kxtest::waitUntil([&] { return rowJids(panel->memberTree()).size() == rows; }))
            << rowJids(panel->memberTree()).join(',').toStdString();
        return panel;
    }
    CIMGroupModel *groups() const { return hub()->GetGroupModel(); }
    // Changes only the local model and sends no event. A panel that is already open keeps its rows
    // and its title until an event or a queued update makes it look again, and several tests rely
    // on that gap.
    void addToModel(const QString &team, const char *account, int role = 3)
    {
        CTeamMemberParam member;
        member.setTeamId(team.toStdString());
        member.setAccount(account);
        member.setRole(static_cast<CTeamMemberParam::TEAM_MEMBER_ROLE>(role));
        groups()->addGroupMember(team, member);
    }
    static void insertCard(const char *uid, const char *name)
    {
        auto *card = new CIMVCardParam;
        card->setUid(QString::fromLatin1(uid));
        card->setCn(QString::fromUtf8(name));
        CIMModels::GetInstance()->getVCardModel()->insertVCardInfo(card);
    }

    // Owns the panels. The pointers makePanel returns stay valid until this is cleared.
    std::vector<std::unique_ptr<CKXMemberList>> panels;
};

std::unique_ptr<CIMEvent> teamEvent(int type, const QString &team)
{
    // The three database events carry the team through setGroupId and the other three through
    // setTeamID, so each type is built apart. The default branch makes the manager-removed event
    // for any type not listed above it, so callers should pass types from kTeamEvents.
    const std::string id = team.toStdString();
    switch (type) {
    case IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED: {
        auto e = std::make_unique<CIMGroupDBGroupMemberAddedEvent>();
        e->setGroupId(id);
        return e;
    }
    case IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED: {
        auto e = std::make_unique<CIMGroupDBGroupMemberRemovedEvent>();
        e->setGroupId(id);
        return e;
    }
    case IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED: {
        auto e = std::make_unique<CIMGroupDBGroupMemberFetchedEvent>();
        e->setGroupId(id);
        return e;
    }
    case IMEVENT_GROUP_TRANSFERED: {
        auto e = std::make_unique<CIMGroupTransferedEvent>();
        e->setTeamID(id);
        return e;
    }
    case IMEVENT_GROUP_MANAGER_ADDED: {
        auto e = std::make_unique<CIMGroupManagerAddedEvent>();
        e->setTeamID(id);
        return e;
    }
    default: {
        auto e = std::make_unique<CIMGroupManagerRemovedEvent>();
        e->setTeamID(id);
        return e;
    }
    }
}

const int kTeamEvents[] = { IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED,
    IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED, IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED,
    IMEVENT_GROUP_TRANSFERED, IMEVENT_GROUP_MANAGER_ADDED, IMEVENT_GROUP_MANAGER_REMOVED };

TEST_F(MemberListX11, RowsComeInRoleOrderWithTheCount)
{
    CKXMemberList *team = makePanel(true, OPS, 8);
    EXPECT_EQ(rowJids(team->memberTree()), OPS_ORDER);
    EXPECT_EQ(team->titleLabel()->text(), QStringLiteral("Members (8)"));
    EXPECT_EQ(team->currentPage(), 0);
    EXPECT_EQ(team->noResultLabel()->text(), QStringLiteral("No member found"));
    ASSERT_NE(team->groupController(), nullptr);
    ASSERT_NE(team->groupSearchController(), nullptr);
    EXPECT_EQ(team->discussionController(), nullptr);

    CKXMemberList *chat = makePanel(false, CHAT, 2);
    QStringList members = rowJids(chat->memberTree());
    // Sorted because only the membership of the discussion is checked here, not the order of its
    // rows.
    members.sort();
    EXPECT_EQ(members, QStringList({ "alice", "bob" }));
    EXPECT_EQ(chat->titleLabel()->text(), QStringLiteral("Members (2)"));
    // The search belongs to team panels: a discussion panel has neither the button nor the edit,
    // and callers get null for both.
    EXPECT_EQ(chat->searchButton(), nullptr);
    EXPECT_EQ(chat->searchEdit(), nullptr);
    EXPECT_EQ(chat->groupController(), nullptr);
}

// Each event of the panel's own team rebuilds its rows (new row objects); another team's
// changes nothing; the membership events refresh the count.
TEST_F(MemberListX11, TeamEventsReloadOnlyTheirOwnTeam)
{
    CKXMemberList *team = makePanel(true, OPS, 8);
    CKXMemberList *chat = makePanel(false, CHAT, 2);
    // zed is in the model from here on, but no event has told the panel. It shows 8 rows until the
    // first event of its own team makes it 9.
    addToModel(OPS, "zed");
    const QString stale = QStringLiteral("stale");
    for (int type : kTeamEvents) {
        SCOPED_TRACE(type);
        // Which events refresh the count shows in a title set aside.
        team->titleLabel()->setText(stale);
        for (CKXMemberList *panel : { team, chat }) {
            markRows(panel->memberTree());
            const QStringList before = markedRows(panel->memberTree());
            auto other = teamEvent(type, OTHER);
            // The event is handed straight to this one panel, so a reload can only come from the
            // panel's own decision and not from another subscriber.
            panel->HandleEvent(other.get());
            // The reload starts by clearing the rows at once: nothing cleared, nothing reloaded.
            EXPECT_EQ(markedRows(panel->memberTree()), before);
        }
        EXPECT_EQ(team->titleLabel()->text(), stale);

        auto own = teamEvent(type, OPS);
        team->HandleEvent(own.get());
        // From the second event on, the tree already had 9 rows. Waiting for 9 still shows a
        // reload, because a reload clears the rows first and the marks are gone afterwards.
        ASSERT_TRUE(kxtest::waitUntil([&] { return rowJids(team->memberTree()).size() == 9; }));
        EXPECT_EQ(markedRows(team->memberTree()), QStringList());
        // Only changes in membership alter the number in the title. The transfer and the two
        // manager events reorder the rows, so the title keeps the text set aside.
        const bool counts = type == IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED
            || type == IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED
            || type == IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED;
        EXPECT_EQ(team->titleLabel()->text(), counts ? QStringLiteral("Members (9)") : stale);

        auto discussion = teamEvent(type, CHAT);
        chat->HandleEvent(discussion.get());
        // The discussion has 2 rows before and after, so the size alone proves nothing. Its rows
        // still carry the marks from the loop above, and losing them shows the rebuild.
        ASSERT_TRUE(kxtest::waitUntil([&] {
            return rowJids(chat->memberTree()).size() == 2
                && markedRows(chat->memberTree()).isEmpty();
        }));
    }

    // 109 of a team the model no longer knows: no reload, but the count follows the model.
    groups()->removeGroup(OPS);
    markRows(team->memberTree());
    auto fetched = teamEvent(IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED, OPS);
    team->HandleEvent(fetched.get());
    // The 9 old rows keep their marks because nothing was rebuilt, while the title already shows
    // the 0 members of the removed team.
    EXPECT_EQ(markedRows(team->memberTree()).size(), 9);
    EXPECT_EQ(team->titleLabel()->text(), QStringLiteral("Members (0)"));
}

// The queue holds one entry per member, the later code winning, only for its own team and mode.
TEST_F(MemberListX11, TheQueueCollapsesByMemberAndKeepsToItsTeamAndMode)
{
    CKXMemberList *team = makePanel(true, OPS, 8);
    CKXMemberList *chat = makePanel(false, CHAT, 2);
    using Queue = void (CKXMemberList::*)(const QString &, const QString &, int);
    // Pointers to the two queue methods let one table drive both, including calls to the queue
    // that does not fit the panel's mode.
    const Queue toGroup = &CKXMemberList::queueGroupMemberUpdate;
    const Queue toDiscussion = &CKXMemberList::queueDiscussionMemberUpdate;
    struct Call
    {
        Queue queue;
        QString team;
        const char *member;
        int code;
    };
    struct Row
    {
        const char *name;
        bool group;
        QList<Call> calls;
        // The queue expected after the row's calls, by member: bob queued with 0 and then 2 leaves
        // { bob: 2 }, one entry and not two.
        QHash<QString, int> pending;
    };
    const Row rows[] = {
        { "later code wins", true, { { toGroup, OPS, "bob", 0 }, { toGroup, OPS, "bob", 2 } },
            { { "bob", 2 } } },
        { "two members", true, { { toGroup, OPS, "bob", 0 }, { toGroup, OPS, "carol", 0 } },
            { { "bob", 0 }, { "carol", 0 } } },
        { "another team", true, { { toGroup, OTHER, "bob", 0 } }, {} },
        { "the discussion queue of a team panel", true, { { toDiscussion, OPS, "bob", 2 } }, {} },
        { "discussion", false,
            { { toDiscussion, CHAT, "bob", 0 }, { toDiscussion, CHAT, "bob", 2 } },
            { { "bob", 2 } } },
        { "the team queue of a discussion panel", false, { { toGroup, CHAT, "bob", 0 } }, {} },
        { "another discussion", false, { { toDiscussion, OPS, "bob", 2 } }, {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CKXMemberList *panel = row.group ? team : chat;
        for (const Call &call : row.calls)
            (panel->*call.queue)(call.team, QString::fromLatin1(call.member), call.code);
        // The queue can be compared at leisure because the tick interval is a day, so nothing
        // takes entries out in between.
        EXPECT_EQ(panel->pendingUpdates(), row.pending);
        // Drain it for the next row; codes other than 0 to 2 do nothing.
        for (const QString &member : panel->pendingUpdates().keys())
            (panel->*(row.group ? toGroup : toDiscussion))(panel->groupId(), member, 7);
        // One call takes out one member, so it is repeated until the queue is empty. The 7
        // replaced each waiting code by the same rule the table checks, the later code winning, so
        // draining leaves the rows as they were for the next case.
        while (!panel->pendingUpdates().isEmpty())
            panel->slot_UpdateMemberPresence();
    }
}

// Through the server: the owner makes carol a manager, then hands the team to bob; the panel's
// rows follow the notices in role order.
TEST_F(MemberListX11, RoleChangesThroughTheServerReorderTheRows)
{
    CKXMemberList *team = makePanel(true, OPS, 8);
    CIMGroupHandler *handler = handlers()->GetGroupHandler();
    ASSERT_NE(handler->addGroupManager(OPS, { QStringLiteral("carol") }), 0);
    // Making carol a manager does not move her: bob and carol already stood before dave. The rows
    // look the same before and after, so the role in the model, 2, is what shows that the change
    // has arrived.
    EXPECT_TRUE(kxtest::waitUntil([&] {
        return rowJids(team->memberTree())
            == QStringList { "alice", "bob", "carol", "dave", "erin", "frank", "gina", "hank" }
        && groups()->getMemberRole(OPS, QStringLiteral("carol")) == 2;
    }));
    // Now the order must change: bob becomes a plain member and falls behind carol, but by name
    // stays ahead of dave.
    ASSERT_NE(handler->removeGroupManager(OPS, { QStringLiteral("bob") }), 0);
    EXPECT_TRUE(kxtest::waitUntil([&] {
        return rowJids(team->memberTree())
            == QStringList { "alice", "carol", "bob", "dave", "erin", "frank", "gina", "hank" };
    })) << rowJids(team->memberTree()).join(',').toStdString();
    // The new owner dave must move to the top. Only the first row and the number of rows are
    // checked; the order of the rest is left open.
    ASSERT_NE(handler->transferGroup(OPS, QStringLiteral("dave")), 0);
    EXPECT_TRUE(kxtest::waitUntil([&] {
        return rowJids(team->memberTree()).value(0) == QLatin1String("dave")
            && rowJids(team->memberTree()).size() == 8;
    })) << rowJids(team->memberTree()).join(',').toStdString();
    EXPECT_EQ(team->titleLabel()->text(), QStringLiteral("Members (8)"));
}

// One member per tick, the count refreshed once the queue is empty; what each code does.
TEST_F(MemberListX11, EachTickAppliesOneMemberAndTheLastRefreshesTheCount)
{
    CKXMemberList *team = makePanel(true, OPS, 8);
    // Makes the count in the model 9 while the title says 8, so the title shows exactly when the
    // count is refreshed.
    addToModel(OPS, "zed");
    for (const char *member : { "carol", "dave", "erin" })
        team->queueGroupMemberUpdate(OPS, QString::fromLatin1(member), 0);
    // Three members are queued. The first tick leaves 2, the second leaves 1, and the title stays
    // at 8 both times; the third empties the queue and brings the title to 9.
    for (int left : { 2, 1 }) {
        team->slot_UpdateMemberPresence();
        EXPECT_EQ(team->pendingUpdates().size(), left);
        EXPECT_EQ(team->titleLabel()->text(), QStringLiteral("Members (8)"));
    }
    team->slot_UpdateMemberPresence();
    EXPECT_TRUE(team->pendingUpdates().isEmpty());
    EXPECT_EQ(team->titleLabel()->text(), QStringLiteral("Members (9)"));

    struct Row
    {
        const char *name;
        bool group;
        const char *member;
        int code;
        bool present;
    };
    // The codes mean different things in the two modes: 1 adds a row in a team but removes it in a
    // discussion, and 2 removes it in a team but rebuilds it in a discussion. The order matters,
    // since dave must be gone before code 1 can add him, and bob's removal comes last.
    const Row rows[] = {
        { "team: code 2 removes the row", true, "dave", 2, false },
        { "team: code 1 adds it", true, "dave", 1, true },
        { "discussion: code 0 rebuilds the row", false, "bob", 0, true },
        { "discussion: code 2 rebuilds the row", false, "bob", 2, true },
        { "discussion: code 1 removes the row", false, "bob", 1, false },
    };
    CKXMemberList *chat = makePanel(false, CHAT, 2);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CKXMemberList *panel = row.group ? team : chat;
        const QString member = QString::fromLatin1(row.member);
        if (row.group)
            panel->queueGroupMemberUpdate(OPS, member, row.code);
        else
            panel->queueDiscussionMemberUpdate(CHAT, member, row.code);
        // Marked just before the tick, so a row without a mark afterwards must have been built by
        // this tick.
        markRows(panel->memberTree());
        panel->slot_UpdateMemberPresence();
        // For a row that should stay, being there is not enough, since the old one would do; the
        // missing mark shows it is new. For a removed row the second condition holds by itself.
        EXPECT_TRUE(kxtest::waitUntil([&] {
            return rowJids(panel->memberTree()).contains(member) == row.present
                && !markedRows(panel->memberTree()).contains(member);
        }));
        // One row a member, never two.
        EXPECT_EQ(rowJids(panel->memberTree()).count(member), row.present ? 1 : 0);
    }
}

// bob signing in and out reaches a team panel and a discussion panel through the presence
// news: both rebuild his row, and the presence model holds his state.
TEST_F(MemberListX11, APeersPresenceReachesBothModes)
{
    CKXMemberList::Timings fast = handDriven();
    // Here the panels run on their own timers: the accounts are added without delay, and the queue
    // moves on every millisecond. Set before the panels are made, as they start from the defaults.
    fast.statusAddDelayMs = 0;
    fast.presenceTickMs = 1;
    CKXMemberList::setDefaultTimings(fast);
    PresenceForwarder forwarder;
    CKXMemberList *team = makePanel(true, OPS, 8);
    CKXMemberList *chat = makePanel(false, CHAT, 2);
    forwarder.panels = { team, chat };
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return !team->statusAccounts().isEmpty() && !chat->statusAccounts().isEmpty(); }));
    // bob belongs to both groups, so each panel has added 1 for him.
    EXPECT_EQ(updateCount(QStringLiteral("bob")), 2);
    CIMUserPresenceModel *presence = hub()->getPresenceModel();
    // A user the model knows nothing about counts as offline, just like one with an offline state.
    auto bobOnline = [&] {
        CIMUserPresenceParam bob;
        return presence->getUserPresence(QStringLiteral("bob"), bob) && bob.isOnline();
    };
    // The panels' own requests are answered first (the second with no change, so no news).
    ASSERT_TRUE(kxtest::waitUntil([&] { return forwarder.seen >= 1; }));
    EXPECT_FALSE(bobOnline());

    // Declared before the peer, so it is destroyed after it: the directory holding the peer's
    // files outlives the peer.
    QTemporaryDir roots;
    kxtest::TestPeer bob;
    for (bool online : { true, false }) {
        SCOPED_TRACE(online ? "signed in" : "signed out");
        // The rows rebuilt for the last news are all placed before the marks.
        ASSERT_TRUE(kxtest::waitUntil([&] { return rowsSettled(team) && rowsSettled(chat); }));
        ASSERT_TRUE(kxtest::waitForPostedEvents());
        markRows(team->memberTree());
        markRows(chat->memberTree());
        if (online) {
            ASSERT_TRUE(kxclienttest::startPeer(bob, QStringLiteral(KX_TESTPEER_PROGRAM), *servers,
                s_ca->caPath(), roots.filePath(QStringLiteral("bob")), QStringLiteral("bob"),
                QStringLiteral("bob-pass")));
        } else {
            ASSERT_TRUE(bob.quit());
        }
        // The refresh the main window's presence timer makes.
        ASSERT_TRUE(kxtest::waitUntil([&] {
            // Asked again on each round, because a request sent before the server has noticed
            // bob's change brings no news. Each request gets 500 ms for its answer before the next
            // one is sent.
            hub()->getPresenceManager()->updateOnlineStatus();
            return kxtest::waitUntil([&] { return bobOnline() == online; }, 500);
        }));
        // bob's rows rebuilt, and only his.
        EXPECT_TRUE(kxtest::waitUntil([&] {
            return rowJids(team->memberTree()).contains("bob")
                && rowJids(chat->memberTree()).contains("bob")
                && !markedRows(team->memberTree()).contains("bob")
                && !markedRows(chat->memberTree()).contains("bob");
        }));
        // The other rows must still be the old objects. This also catches a panel that reloads
        // everything for one member's news, which would pass the check on bob alone.
        QStringList othersMarked = OPS_ORDER;
        othersMarked.removeAll("bob");
        EXPECT_EQ(markedRows(team->memberTree()), othersMarked);
        EXPECT_EQ(markedRows(chat->memberTree()), QStringList({ "alice" }));
    }
    // After signing in and out the rows are in the same order as at the start, so the rebuilt row
    // went back to its place and was not added at the end.
    EXPECT_EQ(rowJids(team->memberTree()), OPS_ORDER);
    EXPECT_EQ(rowJids(chat->memberTree()).size(), 2);
}

// Cards are asked for the member rows on screen that have none, only when the rows on screen
// changed; with no tree on screen nothing is asked and the next check asks again.
TEST_F(MemberListX11, CardsAreAskedForChangedVisibleRowsOnly)
{
    QStringList asked;
    // The first function records each uid a card is asked for; the second accepts its call and
    // does nothing.
    CIMVCardModel::setProfileRequests(
        [&](const QString &uid, const QString &) { asked << uid; }, [](auto &, auto &) {});
    // carol has a card before the panel exists, so she must not be asked for even when her row is
    // on screen. onScreen leaves her out for that reason.
    insertCard("carol", "Carol Cardholder");
    CKXMemberList *team = makePanel(true, OPS, 8);
    // Rows on screen: the first that fit.
    team->resize(KxClient::scaled(200), KxClient::scaled(23 + 3) + 3 * KxClient::scaled(24) + 2);
    ASSERT_TRUE(kxtest::waitForPostedEvents());
    CKxTreelist *tree = team->memberTree();
    // Works out the expected members at the time of the call, from the rows whose rectangle
    // touches the viewport. A row that is cut off at the edge counts as on screen.
    auto onScreen = [&] {
        QStringList jids;
        const QStringList all = rowJids(tree);
        for (int row = 0; row < all.size(); ++row)
            if (tree->visualRect(tree->model()->index(row, 0)).intersects(tree->viewport()->rect())
                && all[row] != QLatin1String("carol"))
                jids << all[row];
        return jids;
    };
    struct Row
    {
        const char *name;
        std::function<void()> act;
        bool asks;
    };
    // The cases build on each other. Hiding the panel makes the check forget the rows it saw last,
    // so "shown" asks again for the same rows, while "unchanged" right after it does not.
    const Row rows[] = {
        { "hidden", [&] { team->hide(); }, false },
        { "shown", [&] { team->show(); }, true },
        { "unchanged", [] {}, false },
        { "taller", [&] { team->resize(KxClient::scaled(200), KxClient::scaled(400)); }, true },
        { "unchanged again", [] {}, false },
        { "hidden again", [&] { team->hide(); }, false },
        { "shown again", [&] { team->show(); }, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.act();
        ASSERT_TRUE(kxtest::waitForPostedEvents());
        // Emptied after the waiting events have run, so that only what this one check asks for is
        // compared.
        asked.clear();
        team->slot_UpdateMemberVcard();
        EXPECT_EQ(asked, row.asks ? onScreen() : QStringList());
        if (row.asks) {
            // Without this, an empty onScreen() would match an empty list and the case would pass
            // with nothing asked.
            EXPECT_FALSE(asked.isEmpty());
        }
    }
    // At the larger height all 8 rows fit, 8 * 24 = 192 px at factor 1.0; without carol that
    // leaves 7.
    EXPECT_EQ(onScreen().size(), 7);
}

// The search row: delay, blanks, no result, clearing on page 0 and on the result page, pinyin,
// names and accounts.
TEST_F(MemberListX11, SearchFindsByNamePinyinAndAccountAfterTheDelay)
{
    insertCard("dave", "王小明");
    insertCard("erin", "Erin Brockovich");
    CKXMemberList *team = makePanel(true, OPS, 8);
    team->searchButton()->click();
    ASSERT_TRUE(team->searchFrame()->isVisible());
    CKxLineEdit *edit = team->searchEdit();
    struct Row
    {
        const char *name;
        const char *text;
        int page;
        QStringList found;
    };
    // Page 1 shows results, 2 the no-result text and 0 the member tree. "wxm" and "WangXiao" both
    // reach dave through the pinyin of his card's name, and "HANK" shows that case is ignored. "a"
    // finds six members, as neither bob nor erin has one in the account or the name.
    const Row rows[] = {
        { "pinyin initials", "wxm", 1, { "dave" } },
        { "full pinyin", "WangXiao", 1, { "dave" } },
        { "name", "brock", 1, { "erin" } },
        { "account", "HANK", 1, { "hank" } },
        { "several, in the model's order", "a", 1,
            { "alice", "carol", "dave", "frank", "gina", "hank" } },
        { "nothing", "zzz", 2, {} },
        { "blanks", "   ", 0, {} },
        { "cleared on the result page", "", 0, {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        edit->setText(QString::fromUtf8(row.text));
        // The delay must run even for blanks and for an empty text, because each case starts on a
        // result page. Clearing behaves differently on page 0, which is checked after the loop.
        EXPECT_TRUE(team->searchDelayRunning());
        ASSERT_TRUE(kxtest::waitUntil([&] { return !team->searchDelayRunning(); }));
        EXPECT_EQ(team->currentPage(), row.page);
        if (row.page == 1) {
            EXPECT_TRUE(kxtest::waitUntil([&] { return rowJids(team->searchTree()) == row.found; }))
                << rowJids(team->searchTree()).join(',').toStdString();
        }
        if (row.page == 2) {
            EXPECT_TRUE(team->noResultLabel()->isVisible());
        }
        // Back to a result for the next row's clearing.
        edit->setText(QStringLiteral("bob"));
        ASSERT_TRUE(kxtest::waitUntil([&] { return team->currentPage() == 1; }));
    }

    // Cleared while page 0 shows: the pending search is dropped.
    edit->clear();
    ASSERT_TRUE(kxtest::waitUntil([&] { return team->currentPage() == 0; }));
    edit->setText(QStringLiteral("carol"));
    ASSERT_TRUE(team->searchDelayRunning());
    edit->clear();
    // Checked at once, without waiting: clearing on page 0 has to stop the timer itself, or the
    // search for "carol" could still run afterwards.
    EXPECT_FALSE(team->searchDelayRunning());
    EXPECT_EQ(team->currentPage(), 0);

    // Return runs the search at once; hiding the row returns to page 0 and keeps the text.
    edit->setText(QStringLiteral("gina"));
    // The signal is emitted directly, and the page is checked with no wait in between, so the
    // search must run within the signal and not through the timer.
    emit edit->returnPressed();
    EXPECT_FALSE(team->searchDelayRunning());
    EXPECT_EQ(team->currentPage(), 1);
    team->searchButton()->click();
    EXPECT_FALSE(team->searchFrame()->isVisible());
    EXPECT_EQ(team->currentPage(), 0);
    EXPECT_EQ(edit->text(), QStringLiteral("gina"));
}

// The presence model's counts: the accounts added are the ones taken back, once; a window
// closed before the add takes back nothing and never adds.
TEST_F(MemberListX11, ThePresenceCountsComeBackExactlyAfterAClose)
{
    CIMUserPresenceModel *presence = hub()->getPresenceModel();
    // Another view follows bob already.
    QList<QString> others = { QStringLiteral("bob") };
    presence->addUserToUpdateList(others);
    // Takes a snapshot of the counts for the eight members and zed, who is not yet in the team.
    // Comparing whole snapshots also catches a count that changed for the wrong member.
    auto counts = [&] {
        QHash<QString, int> all;
        for (const QString &uid : OPS_ORDER + QStringList { "zed" })
            all.insert(uid, updateCount(uid));
        return all;
    };
    const auto start = counts();
    ASSERT_EQ(start.value("bob"), 1);

    CKXMemberList *early = makePanel(true, OPS, 8);
    // Stands for a close that comes before the delayed add; with the delay at a day, nothing has
    // been added yet. Taking back now would wrongly cut bob's count, which is 1 because of the
    // other view.
    early->removeMembersFromStatusUpdateList();
    EXPECT_EQ(counts(), start);
    // The add that would have come later finds the window closed.
    early->addMembersToStatusUpdateList();
    EXPECT_EQ(counts(), start);
    EXPECT_TRUE(early->statusAccounts().isEmpty());

    CKXMemberList *team = makePanel(true, OPS, 8);
    team->addMembersToStatusUpdateList();
    EXPECT_EQ(team->statusAccounts().size(), 8);
    // The panel adds 1 to whatever is there: carol goes up by one, and bob goes from 1 to 2.
    EXPECT_EQ(updateCount("carol"), start.value("carol") + 1);
    EXPECT_EQ(updateCount("bob"), 2);
    // Membership changes while the window is open.
    groups()->removeGroupMember(OPS, QStringLiteral("carol"));
    addToModel(OPS, "zed");
    QList<QString> zed = { QStringLiteral("zed") };
    // zed joins the team late and is followed by someone else. A panel that took back its current
    // members would lower zed's count and forget carol's, so it must keep the list it added.
    presence->addUserToUpdateList(zed);
    const auto withZed = counts();
    team->removeMembersFromStatusUpdateList();
    // Everything returns to the start except zed, whose count must stay as it was just before the
    // take-back.
    auto expected = start;
    expected["zed"] = withZed.value("zed");
    EXPECT_EQ(counts(), expected);
    // Taking back a second time must change nothing; otherwise bob's remaining 1, which belongs to
    // the other view, would be lost.
    team->removeMembersFromStatusUpdateList();
    EXPECT_EQ(counts(), expected);
}

// Double-clicks go to the main window with their row, card updates rebuild the member's row in
// the member tree and, while it shows, in the search tree; a language change retranslates the
// no-result text.
TEST_F(MemberListX11, RowActionsCardUpdatesAndLanguage)
{
    kxclienttest::RecordingMainWindow mainWindow;
    IMainWindowOps::install(&mainWindow);
    CKXMemberList *team = makePanel(true, OPS, 8);
    CKXMemberList *chat = makePanel(false, CHAT, 2);
    // The clicks are aimed at positions on screen, so the window has to be exposed and laid out
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(team));
    // Finds the row by its id and clicks the middle of its rectangle. The id must be in the tree,
    // as a row of -1 would give no valid place to click.
    auto doubleClick = [](CKxTreelist *tree, const QString &jid) {
        const int row = rowJids(tree).indexOf(jid);
        const QRect rect = tree->visualRect(tree->model()->index(row, 0, tree->rootIndex()));
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    };
    doubleClick(team->memberTree(), QStringLiteral("bob"));
    doubleClick(chat->memberTree(), QStringLiteral("bob"));
    team->searchButton()->click();
    team->searchEdit()->setText(QStringLiteral("dave"));
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return rowJids(team->searchTree()) == QStringList { "dave" }; }));
    ASSERT_TRUE(kxtest::waitForPostedEvents());
    doubleClick(team->searchTree(), QStringLiteral("dave"));
    // Taken out while the recorder still exists, since it is a local object. The rest of the test
    // needs no main window.
    IMainWindowOps::install(nullptr);
    // Compares the whole list in order, so each double-click must arrive exactly once. A hit in
    // the search tree goes through the same team call as one in the member tree.
    EXPECT_EQ(mainWindow.calls.filter(QStringLiteral("DoubleClick")),
        QStringList({ "listGroupDoubleClick(bob)", "listDiscusstionDoubleClick(bob)",
            "listGroupDoubleClick(dave)" }));

    struct Row
    {
        const char *name;
        bool searchShown;
        bool searchRebuilt;
    };
    for (const Row &row :
        { Row { "search shown", true, true }, Row { "search hidden", false, false } }) {
        SCOPED_TRACE(row.name);
        // Clicks only if the state differs. The search is still open from above, so the first case
        // needs no click and the second closes it with one.
        if (team->searchTree()->isVisible() != row.searchShown)
            team->searchButton()->click();
        ASSERT_EQ(team->searchTree()->isVisible(), row.searchShown);
        markRows(team->memberTree());
        markRows(team->searchTree());
        team->updateMemberInfo(QStringLiteral("dave"));
        QStringList othersMarked = OPS_ORDER;
        othersMarked.removeAll("dave");
        // The member tree must rebuild dave's row in both cases, and only his, with the order
        // unchanged.
        EXPECT_TRUE(kxtest::waitUntil([&] {
            return markedRows(team->memberTree()) == othersMarked
                && rowJids(team->memberTree()) == OPS_ORDER;
        }));
        // The update marks a row it starts rebuilding at once: an untouched row keeps the mark.
        if (!row.searchRebuilt)
            EXPECT_EQ(markedRows(team->searchTree()), QStringList({ "dave" }));
        else
            EXPECT_TRUE(kxtest::waitUntil([&] {
                return rowJids(team->searchTree()) == QStringList { "dave" }
                && markedRows(team->searchTree()).isEmpty();
            }));
    }
    markRows(chat->memberTree());
    chat->updateMemberInfo(QStringLiteral("bob"));
    EXPECT_TRUE(kxtest::waitUntil([&] {
        return markedRows(chat->memberTree()) == QStringList { "alice" }
        && rowJids(chat->memberTree()).size() == 2;
    }));

    Localizer *localizer = Localizer::GetInstance();
    localizer->SetLanguage(Localizer::SimplifiedChinese);
    ASSERT_TRUE(localizer->ReloadTranslate());
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers at once, so the label can be checked on the next line with no waiting.
    QApplication::sendEvent(team, &change);
    EXPECT_EQ(team->noResultLabel()->text(), QString::fromUtf8("没有找到成员"));
    // The title waits for the next count.
    EXPECT_EQ(team->titleLabel()->text(), QStringLiteral("Members (8)"));
    // The localizer is shared by the whole process, so English is put back for the tests that
    // follow.
    localizer->SetLanguage(Localizer::English);
    ASSERT_TRUE(localizer->ReloadTranslate());
}

// The sizes at factors 1.0 and 1.5, the search row's title height, the discussion's separator,
// and the grabbed pixels inside them.
TEST_F(MemberListX11, LooksAtBothFactors)
{
    for (double factor : { 1.0, 1.5 }) {
        SCOPED_TRACE(factor);
        KxClient::setUIFactor(factor);
        // Panels made at the previous factor are dropped, so the ones measured below are built
        // entirely at the new factor.
        panels.clear();
        // Cuts off the fraction, so at 1.5 a length of 23 gives 34 and not 35. Sums must be made
        // from parts cut one by one: f(23) + f(3) is 34 + 4 = 38, while f(26) would be 39.
        auto f = [factor](int v) { return int(v * factor); };
        CKXMemberList *team = makePanel(true, OPS, 8);
        CKXMemberList *chat = makePanel(false, CHAT, 2);
        ASSERT_TRUE(kxtest::waitForPostedEvents());
        EXPECT_EQ(team->titleFrame()->height(), f(23));
        // The 6 and the 4 around the icon do not grow with the factor: 19 x 18 at 1.0 and 19 + 6
        // by 21 + 4, that is 25 x 25, at 1.5.
        EXPECT_EQ(team->searchButton()->size(), QSize(f(13) + 6, f(14) + 4));
        EXPECT_EQ(team->searchButton()->iconSize(), QSize(f(13), f(14)));
        EXPECT_EQ(chat->titleFrame()->height(), f(23));
        // Page margins: 3 at the top, 2 at the right; the pages' tab bar takes no height.
        const QRect tree = team->memberTree()->geometry().translated(
            team->memberTree()->parentWidget()->mapTo(team, QPoint()));
        EXPECT_EQ(tree.top(), f(23) + f(3));
        // QRect::right() is the last column inside the rectangle, so it is compared with the
        // panel's last column, width() - 1. The difference is the number of free columns, 2 or 3.
        EXPECT_EQ(team->width() - 1 - tree.right(), f(2));
        const QAbstractItemModel *model = team->memberTree()->model();
        EXPECT_EQ(team->memberTree()->visualRect(model->index(0, 0)).height(), f(24));

        const QImage grabbed = kxtest::grabToFile(team, QStringLiteral("team-%1").arg(factor));
        ASSERT_FALSE(grabbed.isNull());
        // The middle of the title row, meant to lie between the words on one side and the button
        // on the other, where only the background shows.
        const QPoint inTitle(team->width() / 2, f(23) / 2);
        EXPECT_EQ(
            QColor(kxtest::pixelAt(grabbed, inTitle)).name(), CSkinStyle::getBackgroundColor());
        // The title's words are darker than the background.
        const QRect words = team->titleLabel()->geometry().translated(
            team->titleLabel()->parentWidget()->mapTo(team, QPoint()));
        // Counts the dark pixels in the label. The low limit shows that words were drawn at all,
        // without tying the test to a font's exact shapes.
        int dark = 0;
        for (int x = words.left(); x <= words.right(); ++x)
            for (int y = words.top(); y <= words.bottom(); ++y)
                dark += qGray(kxtest::pixelAt(grabbed, QPoint(x, y))) < 128;
        EXPECT_GT(dark, 10);
        // The magnifier fills its button at either factor.
        const QRect button = team->searchButton()->geometry().translated(
            team->searchButton()->parentWidget()->mapTo(team, QPoint()));
        int drawn = 0;
        for (int x = button.left(); x <= button.right(); ++x)
            for (int y = button.top(); y <= button.bottom(); ++y)
                drawn += QColor(kxtest::pixelAt(grabbed, QPoint(x, y))).name()
                    != CSkinStyle::getBackgroundColor();
        // At least a fifth of the icon's area must differ from the background: more than 36 pixels
        // at 1.0 (13 * 14 / 5) and more than 79 at 1.5 (19 * 21 / 5).
        EXPECT_GT(drawn, f(13) * f(14) / 5);

        team->searchButton()->click();
        ASSERT_TRUE(kxtest::waitForPostedEvents());
        // The open height is given for each factor because it does not simply scale: 56 * 1.5
        // would be 84, not 124.
        EXPECT_EQ(team->titleFrame()->height(), factor == 1.0 ? 56 : 124);
        EXPECT_EQ(team->searchEdit()->size(), QSize(f(179), f(24)));
        team->searchEdit()->setText(QStringLiteral("dave"));
        ASSERT_TRUE(kxtest::waitUntil([&] { return rowJids(team->searchTree()).size() == 1; }));
        ASSERT_TRUE(kxtest::waitForPostedEvents());
        const QImage searching
            = kxtest::grabToFile(team, QStringLiteral("team-search-%1").arg(factor));
        const QRect edit = team->searchEdit()->geometry().translated(
            team->searchEdit()->parentWidget()->mapTo(team, QPoint()));
        EXPECT_EQ(edit.left(), f(10));
        // One edit height in from the right end, on the middle line: clear of the border and of
        // the short text at the left, so the plain white of the field shows there.
        const QPoint inEdit(edit.right() - edit.height(), edit.center().y());
        EXPECT_EQ(QColor(kxtest::pixelAt(searching, inEdit)), QColor(Qt::white))
            << kxtest::describePixel(kxtest::pixelAt(searching, inEdit)).toStdString();
        EXPECT_TRUE(team->searchTree()->isVisible());

        const QImage discussion
            = kxtest::grabToFile(chat, QStringLiteral("discussion-%1").arg(factor));
        // The first line of pixels below the title frame, where the discussion panel has its
        // separator.
        const QPoint onLine(chat->width() / 2, chat->titleFrame()->geometry().bottom() + 1);
        EXPECT_EQ(QColor(kxtest::pixelAt(discussion, onLine)), QColor(204, 212, 227))
            << kxtest::describePixel(kxtest::pixelAt(discussion, onLine)).toStdString();
    }
}

} // namespace
