// The chat window's side over alice's signed-in core, at the screen's UI factor: what each kind
// builds, the user's rights in a team and the commands they allow, and the width bookkeeping of
// the side pages.
#include "ChatWindowX11.h"

#include "KxGrab.h"
#include "chat/CKXAnnounce.h"
#include "chat/CKXChatMainTab.h"
#include "chat/CKXChatTab.h"
#include "chat/CKXMemberList.h"
#include "chat/CKXRemoteHelp.h"
#include "chat/CKxCombineChatDialog.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxPushButtonEx.h"
#include "fileshare/CKXFileShare.h"
#include "fileshare/CKXFileTransmit.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/Localizer.h"
#include "input/CKXChatEdit.h"
#include "mainwindow/CKxGroupController.h"
#include "messageview/CKXAllHistory.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CUserSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/teamservices/CIMGroupBulletinHandler.h"
#include "store/CMessageHistoryItems.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"
#include "teams/CTeamMemberParam.h"
#include "teams/TeamEvents.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QTest>

// These names are macros, so the classes and TEST lines below that use them take whatever name
// KX_CHAT_SUITE builds. The defines must come before the first use, or a class and its tests would
// end up under different names.
#define ChatSide KX_CHAT_SUITE(ChatSideOn)
#define ChatSideRights KX_CHAT_SUITE(ChatSideRightsOn)
#define ChatSideKinds KX_CHAT_SUITE(ChatSideKindsOn)
#define ChatSideLeave KX_CHAT_SUITE(ChatSideLeaveOn)

namespace kxchattest {
namespace {

// alice (the file right) owns Own, is a plain member of Record whose record names her its owner,
// manages Managed, and is a plain member of Invite (members may invite) and of Plain; bob owns
// the last three. Talk is a discussion of alice and bob.
const char kSideFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "privileges": {"IMAGE_ACCESS": "1", "FILE_ACCESS": "1"},
     "profile": {"uid": "alice", "cn": "Alice Liddell"},
     "contacts": [{"id": 11, "name": "Friends", "type": 1, "members": ["bob"]}]},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token",
     "profile": {"uid": "bob", "cn": "Bob Builder"}},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token",
     "profile": {"uid": "carol", "cn": "Carol Singer"}}
  ],
  "teams": [
    {"team_id": "2000000000000001", "name": "Own", "type": "group",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}, {"account": "carol"}]},
    {"team_id": "2000000000000002", "name": "Record", "type": "group", "owner": "alice",
     "members": [{"account": "bob"}, {"account": "alice"}]},
    {"team_id": "2000000000000003", "name": "Managed", "type": "group",
     "members": [{"account": "bob", "role": 1}, {"account": "alice", "role": 2}]},
    {"team_id": "2000000000000004", "name": "Invite", "type": "group",
     "enable_member_invite": true,
     "members": [{"account": "bob", "role": 1}, {"account": "alice"}]},
    {"team_id": "2000000000000005", "name": "Plain", "type": "group",
     "members": [{"account": "bob", "role": 1}, {"account": "alice"}, {"account": "carol"}]},
    {"team_id": "20000000000000006", "name": "Talk", "type": "discussion",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]}
  ]
})";

// The ids repeat those in kSideFixture and must change together with them. UNKNOWN is in no
// fixture team. TALK has 17 digits where the groups have 16. The parameter rows below hold
// pointers to these constants, so they must live as long as the tests do.
const QString OWN = QStringLiteral("2000000000000001");
const QString RECORD = QStringLiteral("2000000000000002");
const QString MANAGED = QStringLiteral("2000000000000003");
const QString INVITE = QStringLiteral("2000000000000004");
const QString PLAIN = QStringLiteral("2000000000000005");
const QString TALK = QStringLiteral("20000000000000006");
const QString UNKNOWN = QStringLiteral("2999999999999999");

// Looks the text up as the window would, so the expected strings follow the language in use
// instead of being fixed in the tests.
QString tr(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

CIMGroupModel *groups()
{
    return CIMModels::GetInstance()->GetGroupModel();
}

// Posts an event and hands every queued event to its handlers now.
void deliver(CIMEvent *event)
{
    // A handler may post further events, so the queue is dispatched until it is empty. The limit
    // of 100 passes keeps handlers that go on posting from hanging the test.
    CIMEventBus *bus = CIMEventBus::GetInstance();
    bus->postEvent(event);
    for (int pass = 0; pass < 100 && bus->pendingEventCount() > 0; ++pass)
        bus->dispatchPendingEvents();
}

// One call of the main window's new-group window.
struct NewGroupCall
{
    // RecordingFactory fills this by position. The two lists have the same type, so swapping them
    // here would still compile and would silently exchange members and fixed in every check.
    bool restricted = false;
    QString text;
    QStringList members;
    QStringList fixed;
};

// The real chat windows; the windows they open are only recorded.
class RecordingFactory : public ChatFactory
{
public:
    // Keeps the arguments except the first and returns null, so a click on an invite or discussion
    // button leaves a record instead of a window that someone would have to close.
    CKxGeneralDialog *createNewGroupDialog(int, bool restricted, const QString &text,
        const QStringList &members, const QStringList &fixedMembers) override
    {
        newGroups.append({ restricted, text, members, fixedMembers });
        return nullptr;
    }
    // The group id and the tab it was asked to open on are kept in call order, so a test can
    // compare the whole list at once.
    CKxGeneralDialog *createGroupSettingDialog(const QString &groupId, int tab) override
    {
        settings.append(qMakePair(groupId, tab));
        return nullptr;
    }
    QList<NewGroupCall> newGroups;
    QList<QPair<QString, int>> settings;
};

// Shared base of the suites below. It supplies the fixture, the recording factory and slowed
// member list timers, then leaves the sign-in and the making of windows to ChatWindowX11.
class ChatSideX11 : public ChatWindowX11
{
protected:
    const char *fixtureJson() const override { return kSideFixture; }
    // The tests read member lists straight away, so the setup waits for the full lists of the last
    // group and of the discussion: three members in Plain, two in Talk.
    bool waitForTeams() override { return waitForMembers(PLAIN, 3) && waitForMembers(TALK, 2); }
    std::shared_ptr<IMainWindowFactory> makeFactory() override
    {
        // The base receives the factory through its interface, while the fixture keeps the typed
        // pointer so that tests can read newGroups and settings.
        factory = std::make_shared<RecordingFactory>();
        return factory;
    }
    void SetUp() override
    {
        // Queued presence stays queued: the tests read the queue.
        m_savedTimings = CKXMemberList::defaultTimings();
        // Both delays become 3600000 ms, one hour, far longer than a test runs. The defaults are
        // changed before the base SetUp so that any member list built from then on starts with
        // them.
        CKXMemberList::Timings timings = m_savedTimings;
        timings.presenceTickMs = 3600000;
        timings.statusAddDelayMs = 3600000;
        CKXMemberList::setDefaultTimings(timings);
        ChatWindowX11::SetUp();
    }
    void TearDown() override
    {
        // The answerers set by tests may capture locals of the test body by reference, and those
        // are gone by now, so the answerer is dropped before anything else can open a box.
        CKxMessageBox::SetAnswerer(nullptr);
        // The combined window goes before the base takes down what the chat windows rest on. The
        // timings are process-wide defaults and are put back last, so the next test starts from
        // the real ones.
        combined.reset();
        ChatWindowX11::TearDown();
        CKXMemberList::setDefaultTimings(m_savedTimings);
    }

    // The window shown at its size and laid out.
    CChatDialog *shown(int type, const QString &jid)
    {
        // Showing a window and waiting for its exposure is not enough for reading widths: the
        // pending events are run as well, so that the layout has been applied when the caller
        // measures.
        CChatDialog *chat = make(type, jid);
        chat->move(0, 0);
        chat->show();
        EXPECT_TRUE(exposed(chat));
        QCoreApplication::processEvents();
        return chat;
    }
    // Separators are left out, so an index into the result counts commands: value(1) is the second
    // command wherever the separators stand.
    static QStringList menuTexts(CKxMenu *menu)
    {
        QStringList texts;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        return texts;
    }
    // Resizes and waits until the window has the width.
    static bool widthBecomes(QWidget *window, int width)
    {
        // A resize may take effect only after events have run, so the width is polled rather than
        // read once.
        return kxtest::waitUntil([window, width] { return window->width() == width; });
    }

    std::shared_ptr<RecordingFactory> factory;
    std::unique_ptr<CKxCombineChatDialog> combined;
    CKXMemberList::Timings m_savedTimings;
};

class ChatSide : public ChatSideX11
{
};

// --- Rights ---

struct RightsRow
{
    // Becomes part of the test's name, so it must be unique among the rows and may hold only
    // letters, digits and underscores.
    const char *name;
    // The address of one of the id constants above, followed only when the test runs.
    const QString *team;
    bool fileAccess;
    bool ownerMenu; // modify and dismiss rather than read and exit
    bool invite; // the invite button
    bool manage; // the announcement's edit button and the shared files' full rights
};

// googletest finds this by overload and prints the row's name in failure messages; without it the
// row would appear as raw bytes.
void PrintTo(const RightsRow &row, std::ostream *os)
{
    *os << row.name;
}

class ChatSideRights : public ChatSideX11, public ::testing::WithParamInterface<RightsRow>
{
};

TEST_P(ChatSideRights, MenuButtonsAndTabsFollowTheRights)
{
    const RightsRow &row = GetParam();
    // Set before the window is made, because nothing later in this test tells the window to work
    // its rights out again.
    account()->GetUserPrivileges().setFileAccess(row.fileAccess);
    CChatDialog *chat = make(1, *row.team);
    ASSERT_NE(chat->groupMenu(), nullptr);
    // The whole list is compared, so an extra command or a changed order fails as well as a wrong
    // text.
    const QStringList expected = row.ownerMenu
        ? QStringList { tr("IDS_CHAT_DIALOG_MODIFYGROUPINFORMATION"),
              tr("IDS_MENU_GROUP_DISSOLUTION") }
        : QStringList { tr("IDS_CHAT_DIALOG_READGROUPINFORMATION"),
              tr("IDS_CHAT_DIALOG_EXITGROUPIN") };
    EXPECT_EQ(menuTexts(chat->groupMenu()), expected);
    // The window is never shown here, so isVisible() would be false for every button.
    // isVisibleTo() tells whether the button would show once its ancestor does, which is the part
    // the rights decide.
    EXPECT_EQ(chat->inviteMemberButton()->isVisibleTo(chat->mainTab()), row.invite);
    EXPECT_EQ(chat->announce()->editButton()->isVisibleTo(chat->announce()), row.manage);
    // One column covers two places: whoever may edit the announcement may also delete all shared
    // files.
    EXPECT_EQ(chat->fileShare()->mayDeleteAll(), row.manage);
    EXPECT_EQ(chat->mainTab()->Button(1)->isVisibleTo(chat->mainTab()), row.fileAccess);
}

// The last row repeats the owner of Own with the file right taken away, and just the files tab is
// expected to change. A group the model does not know gives the same result as plain membership.
// Invite differs from Plain in the invite button alone.
INSTANTIATE_TEST_SUITE_P(Rights, ChatSideRights,
    ::testing::Values(RightsRow { "owner_by_role", &OWN, true, true, true, true },
        RightsRow { "owner_by_record", &RECORD, true, true, true, true },
        RightsRow { "manager", &MANAGED, true, false, true, true },
        RightsRow { "member_may_invite", &INVITE, true, false, true, false },
        RightsRow { "member", &PLAIN, true, false, false, false },
        RightsRow { "unknown_group", &UNKNOWN, true, false, false, false },
        RightsRow { "no_file_access", &OWN, false, true, true, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChatSide, RightsAreRebuiltOnRoleNewsOfThisGroupOnly)
{
    CChatDialog *chat = make(1, PLAIN);
    ASSERT_FALSE(chat->inviteMemberButton()->isVisibleTo(chat->mainTab()));
    CTeamMemberParam me;
    // me is a local copy of alice's record. Changing its role touches nothing until
    // updateGroupMember writes it back to the model.
    ASSERT_TRUE(groups()->findGroupMember(PLAIN, QStringLiteral("alice"), me));
    me.setRole(CTeamMemberParam::ROLE_MANAGER);
    groups()->updateGroupMember(me);

    // The model already has alice as manager of Plain at this point. A window that rebuilt its
    // rights on news of any group would show the invite button now, so this event proves that the
    // team id is compared.
    auto *other = new CIMGroupManagerAddedEvent;
    other->setTeamID(INVITE.toStdString());
    deliver(other);
    EXPECT_FALSE(chat->inviteMemberButton()->isVisibleTo(chat->mainTab()));

    // The same news for this group makes the window read the new role. A manager gains the invite
    // and edit buttons, but the second menu command stays exit.
    auto *added = new CIMGroupManagerAddedEvent;
    added->setTeamID(PLAIN.toStdString());
    deliver(added);
    EXPECT_TRUE(chat->inviteMemberButton()->isVisibleTo(chat->mainTab()));
    EXPECT_TRUE(chat->announce()->editButton()->isVisibleTo(chat->announce()));
    EXPECT_EQ(menuTexts(chat->groupMenu()).value(1), tr("IDS_CHAT_DIALOG_EXITGROUPIN"));

    // The role goes into the model before the event is delivered, since the event carries just the
    // team id and the window has to find the role there.
    me.setRole(CTeamMemberParam::ROLE_OWNER);
    groups()->updateGroupMember(me);
    auto *transfered = new CIMGroupTransferedEvent;
    transfered->setTeamID(PLAIN.toStdString());
    deliver(transfered);
    EXPECT_EQ(menuTexts(chat->groupMenu()).value(1), tr("IDS_MENU_GROUP_DISSOLUTION"));

    // Going back down to member has to take the buttons and the dismiss command away again, so the
    // rebuild must hide as well as show.
    me.setRole(CTeamMemberParam::ROLE_MEMBER);
    groups()->updateGroupMember(me);
    auto *removed = new CIMGroupManagerRemovedEvent;
    removed->setTeamID(PLAIN.toStdString());
    deliver(removed);
    EXPECT_FALSE(chat->inviteMemberButton()->isVisibleTo(chat->mainTab()));
    EXPECT_EQ(menuTexts(chat->groupMenu()).value(1), tr("IDS_CHAT_DIALOG_EXITGROUPIN"));
}

TEST_F(ChatSide, TheMenuDropsTwelvePixelsBelowItsArrowCentredOnIt)
{
    CChatDialog *chat = shown(1, OWN);
    chat->SLOT_SettingMenuClicked();
    CKxMenu *menu = chat->groupMenu();
    ASSERT_TRUE(kxtest::waitUntil([menu] { return menu->isVisible(); }));
    // The arrow's bottom left corner in screen coordinates, the same system as the geometry of a
    // popup menu.
    const QPoint corner
        = chat->settingMenuButton()->mapToGlobal(QPoint(0, chat->settingMenuButton()->height()));
    // The gap is 12 plain pixels at any UI factor; it does not go through f.
    EXPECT_EQ(menu->geometry().top(), corner.y() + 12);
    // The middle of the menu falls on the arrow's left edge. With that edge at x 500 and a menu
    // 120 wide, the menu starts at 440.
    EXPECT_EQ(menu->geometry().left(), corner.x() - menu->width() / 2);
    menu->hide();
}

// --- Dismiss and exit ---

struct LeaveRow
{
    const char *name;
    const QString *team;
    bool dismiss;
    bool online;
    // Given to the dismiss or exit question. The offline warning is answered with OK whatever
    // stands here.
    int answer; // to the question
    bool leaves; // alice is no member any more
};

void PrintTo(const LeaveRow &row, std::ostream *os)
{
    *os << row.name;
}

class ChatSideLeave : public ChatSideX11, public ::testing::WithParamInterface<LeaveRow>
{
};

TEST_P(ChatSideLeave, AsksThenTellsTheServer)
{
    const LeaveRow &row = GetParam();
    QStringList texts;
    // Each box's text is kept in order, so the comparisons below prove both which box came up and
    // that no second one followed.
    CKxMessageBox::SetAnswerer([&texts, &row](CKxMessageBox *box) {
        texts << box->GetTextLabel()->text();
        return texts.last() == tr("IDS_WARNING_OFFLINE") ? KX_MESSAGEBOX_OK : row.answer;
    });
    CChatDialog *chat = make(1, *row.team);
    // The status changes after the window is made, so it is the command itself that has to notice
    // that alice is offline.
    if (!row.online)
        account()->setUserPresenceStatus(0);
    if (row.dismiss)
        chat->SLOT_GroupSettingDismissClick();
    else
        chat->SLOT_GroupSettingExitClick();
    if (!row.online) {
        // Exactly one text: the warning comes in place of the question, not before it.
        EXPECT_EQ(texts, QStringList { tr("IDS_WARNING_OFFLINE") });
        // Back online before the second leave below, which has to get past the same online check.
        account()->setUserPresenceStatus(1);
    } else {
        EXPECT_EQ(texts,
            QStringList {
                tr(row.dismiss ? "IDS_DISMISS_GROUP_QUESTION" : "IDS_EXIT_GROUP_QUESTION") });
    }
    if (row.leaves) {
        // The leave is a round trip to the server, so the membership changes some time after the
        // slot has returned.
        EXPECT_TRUE(kxtest::waitUntil(
            [this, &row] { return !isTeamMember(*row.team, QStringLiteral("alice")); }));
        return;
    }
    // Commands of one connection are answered in order: once a later leave is through, the
    // first one would have been too.
    CKxMessageBox::SetAnswerer([](CKxMessageBox *) { return int(KX_MESSAGEBOX_YES); });
    own.reset();
    // Invite is used by none of the rows, so leaving it cannot disturb the team under test.
    make(1, INVITE)->SLOT_GroupSettingExitClick();
    ASSERT_TRUE(
        kxtest::waitUntil([this] { return !isTeamMember(INVITE, QStringLiteral("alice")); }));
    // Reached after the later leave has taken effect, so a membership that still stands means that
    // no command for this team went out.
    EXPECT_TRUE(isTeamMember(*row.team, QStringLiteral("alice")));
}

// The offline row answers Yes on purpose. If the question were asked after all, alice would leave
// and the row would fail.
INSTANTIATE_TEST_SUITE_P(Leave, ChatSideLeave,
    ::testing::Values(LeaveRow { "exit_yes", &PLAIN, false, true, KX_MESSAGEBOX_YES, true },
        LeaveRow { "exit_no", &PLAIN, false, true, KX_MESSAGEBOX_NO, false },
        LeaveRow { "dismiss_yes", &OWN, true, true, KX_MESSAGEBOX_YES, true },
        LeaveRow { "dismiss_no", &OWN, true, true, KX_MESSAGEBOX_NO, false },
        LeaveRow { "offline", &PLAIN, false, false, KX_MESSAGEBOX_YES, false }),
    [](const auto &info) { return std::string(info.param.name); });

// --- Invite and discussions ---

TEST_F(ChatSide, InviteAndDiscussionButtonsHandTheirMembersOn)
{
    CChatDialog *group = make(1, PLAIN);
    // Alice has no right to invite in Plain, so the button is hidden and is shown by hand to test
    // what its click passes on.
    group->inviteMemberButton()->setVisible(true);
    group->inviteMemberButton()->click();
    ASSERT_EQ(factory->newGroups.size(), 1);
    // takeFirst empties the record, so the size check after the next click counts that click
    // alone.
    NewGroupCall call = factory->newGroups.takeFirst();
    EXPECT_FALSE(call.restricted);
    EXPECT_EQ(call.text, PLAIN);
    EXPECT_TRUE(call.members.isEmpty());
    // The expected list is read from the model, because the order of the fixed members is the
    // model's. Everyone already in the group is handed on as fixed, three here.
    QStringList members;
    QList<CTeamMemberParam> list;
    groups()->getGroupMembers(PLAIN, list);
    for (const CTeamMemberParam &m : list)
        members << QString::fromStdString(m.getAccount());
    EXPECT_EQ(call.fixed, members);
    EXPECT_EQ(call.fixed.size(), 3);

    CChatDialog *person = make(0, QStringLiteral("bob"));
    ASSERT_NE(person->newDiscussionButton(), nullptr);
    person->newDiscussionButton()->click();
    ASSERT_EQ(factory->newGroups.size(), 1);
    call = factory->newGroups.takeFirst();
    EXPECT_TRUE(call.restricted);
    EXPECT_TRUE(call.text.isEmpty());
    // From a person's window the other person comes first and alice second. The comparison depends
    // on that order.
    EXPECT_EQ(call.members, (QStringList { QStringLiteral("bob"), QStringLiteral("alice") }));
    EXPECT_TRUE(call.fixed.isEmpty());

    CChatDialog *discussion = make(2, TALK);
    ASSERT_NE(discussion->inviteDiscussButton(), nullptr);
    discussion->inviteDiscussButton()->click();
    ASSERT_EQ(factory->newGroups.size(), 1);
    call = factory->newGroups.takeFirst();
    EXPECT_FALSE(call.restricted);
    EXPECT_EQ(call.text, TALK);
    // From a discussion just alice is handed on, although bob is in Talk too; the discussion
    // itself is named by its id in the text.
    EXPECT_EQ(call.members, QStringList { QStringLiteral("alice") });
    EXPECT_TRUE(call.fixed.isEmpty());

    // Offline, the online check's warning and nothing else.
    CKxMessageBox::SetAnswerer([](CKxMessageBox *) { return int(KX_MESSAGEBOX_OK); });
    account()->setUserPresenceStatus(0);
    discussion->inviteDiscussButton()->click();
    account()->setUserPresenceStatus(1);
    EXPECT_TRUE(factory->newGroups.isEmpty());

    group = make(1, OWN);
    group->groupSettingButton()->click();
    group->SLOT_ModifyGroupSettingMenuClick();
    // Nothing else in this test opens the settings, so the list holds these two calls: the button
    // asks for tab 0, the menu's modify command for tab 2.
    EXPECT_EQ(factory->settings, (QList<QPair<QString, int>> { { OWN, 0 }, { OWN, 2 } }));
}

TEST_F(ChatSide, TheSharedFilesLoadOnceAndMainTabKeysAct)
{
    CChatDialog *chat = make(1, OWN);
    // The shared files are not loaded with the window but on the first switch to their tab, so a
    // chat whose files are never looked at does not ask for them.
    EXPECT_FALSE(chat->fileShareLoaded());
    chat->mainTab()->SetCurrentTab(1);
    EXPECT_TRUE(chat->fileShareLoaded());
    chat->mainTab()->SetCurrentTab(0);
    chat->mainTab()->SetCurrentTab(1);
    EXPECT_TRUE(chat->fileShareLoaded());
    // Key 3 opens the new-group window with this group's id as its text, as the invite button
    // does.
    chat->SLOT_MainTabClicked(3);
    ASSERT_EQ(factory->newGroups.size(), 1);
    EXPECT_EQ(factory->newGroups.first().text, OWN);
}

// --- Presence and bulletins ---

TEST_F(ChatSide, PresenceNewsQueuesTheUserInEitherMode)
{
    CChatDialog *group = make(1, PLAIN);
    // The handlers are called directly, without the bus. A default of -1 tells a user who is not
    // queued from one queued with 0.
    group->OnDiscussionMemberRemoved(QStringLiteral("bob"), 0);
    group->OnGroupMemberRemoved(QStringLiteral("carol"), QString(), 2);
    EXPECT_EQ(group->memberList()->pendingUpdates().value(QStringLiteral("bob"), -1), 0);
    // The handler was given 2 and the queue holds 0. In group mode the queued value does not
    // follow the argument.
    EXPECT_EQ(group->memberList()->pendingUpdates().value(QStringLiteral("carol"), -1), 0);

    CChatDialog *discussion = make(2, TALK);
    ASSERT_FALSE(discussion->memberList()->isGroup());
    discussion->OnDiscussionMemberRemoved(QStringLiteral("bob"), 0);
    // The same call that queued 0 in the group window queues 2 here, so the value depends on the
    // mode of the list.
    EXPECT_EQ(discussion->memberList()->pendingUpdates().value(QStringLiteral("bob"), -1), 2);

    // A person window has no member list: nothing to queue, nothing breaks.
    make(0, QStringLiteral("bob"))->OnDiscussionMemberRemoved(QStringLiteral("bob"), 0);
}

TEST_F(ChatSide, ClosingHandsTheFollowedMembersBack)
{
    // Two ways out, the user's close button and the window being closed by its id, must both empty
    // the list.
    for (bool asked : { true, false }) {
        CChatDialog *chat = shown(1, PLAIN);
        chat->memberList()->addMembersToStatusUpdateList();
        // All three members of Plain are followed first; otherwise the empty list after closing
        // would prove nothing.
        ASSERT_EQ(chat->memberList()->statusAccounts().size(), 3);
        if (asked)
            chat->SLOT_CloseBtnClick();
        else
            chat->CloseIfJid(PLAIN); // the group is gone
        // The member list is read after the close, so closing must not delete the window before
        // control is back here.
        EXPECT_TRUE(chat->memberList()->statusAccounts().isEmpty()) << asked;
    }
}

TEST_F(ChatSide, ABulletinOfThisGroupIsShownBlanksAndOtherGroupsAreNot)
{
    CChatDialog *chat = make(1, OWN);
    chat->CheckNewMessage();
    // The text is read from the web page, which loads in its own time, so nothing is sent before
    // the page is ready.
    ASSERT_TRUE(kxtest::waitUntil([chat] { return chat->view()->isPageLoaded(); }, 20000));
    // Builds the event as if the server had sent it and delivers it before returning, so several
    // calls are handled in the order written.
    const auto bulletin = [](const QString &group, const char *content, int error = 0) {
        auto *event = new CIMGroupBulletinAddedEvent;
        event->setErrorCode(error);
        event->setGroupId(group.toStdString());
        CMessageBulletin message;
        CBulletinParam param;
        param.setContent(content);
        message.setBulletin(param);
        event->setBulletin(message);
        deliver(event);
    };
    const auto text = [chat] { return chat->view()->page()->mainFrame()->toPlainText(); };
    bulletin(OWN, "   ");
    bulletin(PLAIN, "Not for Own");
    bulletin(OWN, "Refused by the server", 200);
    // The accepted bulletin comes last. Once its text is on the page the earlier ones have been
    // handled too, so the missing texts below are truly refused and not just late.
    bulletin(OWN, "Board meeting at ten");
    ASSERT_TRUE(kxtest::waitUntil([&text] { return text().contains("Board meeting at ten"); }));
    EXPECT_FALSE(text().contains("Not for Own"));
    EXPECT_FALSE(text().contains("Refused by the server"));
    // The notice went to the other members, not to alice herself.
    CMessageHistoryItems page;
    page.m_strSearchText = QStringLiteral("Board meeting at ten");
    page.m_nPageCount = -1;
    ASSERT_TRUE(
        account()->getMessageHistoryManager()->getMessageHistoryItems(OWN, JID_TYPE_GROUP, page));
    // One match means the notice was stored once. Its mention list holds bob and carol in the
    // team's order, without alice.
    ASSERT_EQ(page.m_listItems.size(), 1);
    EXPECT_EQ(page.m_listItems.first()->m_listAtMembers,
        (QStringList { QStringLiteral("bob"), QStringLiteral("carol") }));
    // The query fills the page with heap items that the caller has to free.
    qDeleteAll(page.m_listItems);
}

TEST_F(ChatSide, PublishingABulletinShowsItAndTellsTheMembers)
{
    CChatDialog *chat = make(1, OWN);
    chat->CheckNewMessage();
    ASSERT_TRUE(kxtest::waitUntil([chat] { return chat->view()->isPageLoaded(); }, 20000));
    const QString content = QStringLiteral("All hands at nine");
    // Unlike the test above, this one goes through the handler and the server. It asks for a
    // nonzero result first, so a request that never started fails here and not after a long wait.
    ASSERT_NE(CIMBussHandlers::GetInstance()->GetGroupBulletinHandler()->addBulletin(
                  OWN, QStringLiteral("Notice"), content, QString()),
        0);
    ASSERT_TRUE(kxtest::waitUntil([chat, &content] {
        return chat->view()->page()->mainFrame()->toPlainText().contains(content);
    }));
    // The announcement box is filled separately from the message view, so it gets a wait of its
    // own.
    EXPECT_TRUE(kxtest::waitUntil(
        [chat, &content] { return chat->announce()->announceEdit()->toPlainText() == content; }));
    CMessageHistoryItems page;
    page.m_strSearchText = content;
    page.m_nPageCount = -1;
    ASSERT_TRUE(
        account()->getMessageHistoryManager()->getMessageHistoryItems(OWN, JID_TYPE_GROUP, page));
    ASSERT_EQ(page.m_listItems.size(), 1);
    EXPECT_EQ(page.m_listItems.first()->m_listAtMembers,
        (QStringList { QStringLiteral("bob"), QStringLiteral("carol") }));
    qDeleteAll(page.m_listItems);
}

// --- Construction by kind ---

struct KindRow
{
    const char *name;
    int type;
    const QString *jid;
    // Given at factor 1.0 and scaled with f before it is compared.
    int panel; // base width of the side panel
    bool announce;
    bool members;
    // Checked only for kinds that have a member list, so the value in the person row has no
    // effect.
    bool groupMode;
};

void PrintTo(const KindRow &row, std::ostream *os)
{
    *os << row.name;
}

class ChatSideKinds : public ChatSideX11, public ::testing::WithParamInterface<KindRow>
{
};

const QString BOB = QStringLiteral("bob");

TEST_P(ChatSideKinds, BuildsTheSideOfItsKind)
{
    const KindRow &row = GetParam();
    CChatDialog *chat = shown(row.type, *row.jid);
    ASSERT_NE(chat->infoPanel(), nullptr);
    // The scaled width is compared exactly, because the width tests further down take their growth
    // from this same base.
    EXPECT_EQ(chat->infoPanel()->width(), f(row.panel));
    EXPECT_TRUE(chat->infoPanel()->isVisible());
    EXPECT_EQ(chat->announce() != nullptr, row.announce);
    ASSERT_EQ(chat->memberList() != nullptr, row.members);
    if (row.members) {
        EXPECT_EQ(chat->memberList()->isGroup(), row.groupMode);
        EXPECT_EQ(chat->memberList()->parentWidget(), chat->infoPanel());
    }
    if (row.announce) {
        // The announcement above a line above the members.
        EXPECT_LT(chat->announce()->geometry().bottom(), chat->memberList()->geometry().top());
        // The line has no accessor and is found by its object name, so renaming that object breaks
        // this lookup.
        auto *line
            = chat->infoPanel()->findChild<QFrame *>(QStringLiteral("splitterbackgroundframe"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->height(), 1);
        // A member's mention from the list's menu lands in the input.
        CKxGroupController *controller = chat->memberList()->groupController();
        ASSERT_NE(controller, nullptr);
        QString id = BOB, name = QStringLiteral("Bob Builder");
        // The signal is raised by hand in place of a menu choice. What is tested is the connection
        // from the list to the input.
        emit controller->atMember(id, name);
        EXPECT_EQ(chat->edit()->GetAtMemberJid(0), BOB);
    }

    // The side tab strip: hidden, its tabs hidden, transfers before history.
    CKXChatTab *tabs = chat->chatTab();
    ASSERT_NE(tabs, nullptr);
    EXPECT_FALSE(tabs->isVisible());
    EXPECT_EQ(tabs->VisibleTabCount(), 0);
    ASSERT_NE(tabs->Item(0), nullptr);
    ASSERT_NE(tabs->Item(1), nullptr);
    // A person's strip has the remote-help tab between the two.
    EXPECT_EQ(tabs->Item(2) != nullptr, row.type == 0);
    // An item's index is its identity and not its place: 0 is transfers, 1 history and 2 remote
    // help, while a person's strip shows them as 0, 2, 1. The order therefore has to be read from
    // the layout.
    auto *row0 = qobject_cast<QHBoxLayout *>(tabs->Item(0)->parentWidget()->layout());
    ASSERT_NE(row0, nullptr);
    EXPECT_LT(row0->indexOf(tabs->Item(0)), row0->indexOf(tabs->Item(1)));
    if (tabs->Item(2)) {
        EXPECT_LT(row0->indexOf(tabs->Item(0)), row0->indexOf(tabs->Item(2)));
        EXPECT_LT(row0->indexOf(tabs->Item(2)), row0->indexOf(tabs->Item(1)));
        EXPECT_EQ(tabs->Page(2), static_cast<QWidget *>(chat->remoteHelp()));
    }
    // Page 0 wraps the transfer list and has to be searched for it; pages 1 and 2 are the widgets
    // themselves.
    EXPECT_EQ(tabs->Page(0)->findChild<CKXFileTransmit *>(), chat->fileTransmit());
    EXPECT_EQ(tabs->Page(1), static_cast<QWidget *>(chat->allHistory()));

    EXPECT_EQ(chat->mainTab() != nullptr, row.type == 1);
    if (row.type == 1) {
        // Scaled, then 0.7 of that above factor 1.0: 21 x 21 and 21 x 18 at 1.5.
        const double s = f.factor() > 1.0 ? 0.7 : 1.0;
        // Both steps cut to whole pixels. At 1.5, f(21) is 31 and f(20) is 30, so 21.7 and 21.0
        // both give 21; below, f(18) is 27 and 18.9 gives 18.
        EXPECT_EQ(chat->mainTab()->Button(0)->iconSize(), QSize(int(f(21) * s), int(f(20) * s)));
        EXPECT_EQ(chat->mainTab()->Button(1)->iconSize(), QSize(int(f(20) * s), int(f(18) * s)));
        if (f.factor() == 1.5) {
            // Plain numbers beside the formula, so a mistake shared by the formula here and the
            // window's own sizing would still show.
            EXPECT_EQ(chat->mainTab()->Button(0)->iconSize(), QSize(21, 21));
            EXPECT_EQ(chat->mainTab()->Button(1)->iconSize(), QSize(21, 18));
        }
        EXPECT_EQ(chat->mainTab()->CurrentTab(), 0);
        EXPECT_TRUE(chat->mainTab()->CurrentPage()->isAncestorOf(chat->view()));
        EXPECT_EQ(chat->inviteMemberButton()->width(), f(98));
        EXPECT_EQ(chat->settingMenuButton()->size(), QSize(f(9), f(6)));
        EXPECT_EQ(chat->settingMenuButton()->parentWidget(), chat->groupSettingButton());
        // Settings, then invite, after the two tabs.
        QHBoxLayout *bar = chat->mainTab()->TabRow();
        EXPECT_LT(
            bar->indexOf(chat->mainTab()->Button(1)), bar->indexOf(chat->groupSettingButton()));
        EXPECT_LT(
            bar->indexOf(chat->groupSettingButton()), bar->indexOf(chat->inviteMemberButton()));
    }

    // What a person sees: the side line, then the panel at the window's right edge.
    const QImage image
        = kxtest::grabToFile(chat, QStringLiteral("side-%1-%2").arg(row.name).arg(f.factor()));
    ASSERT_FALSE(image.isNull());
    // Positions are mapped to the window, so they can be used directly as pixel positions in the
    // grabbed image.
    const QRect panel(chat->infoPanel()->mapTo(chat, QPoint(0, 0)), chat->infoPanel()->size());
    const QPoint line = chat->sideLine()->mapTo(chat, QPoint(0, chat->sideLine()->height() / 2));
    EXPECT_EQ(QColor(kxtest::pixelAt(image, line)), QColor(204, 212, 227))
        << kxtest::describePixel(kxtest::pixelAt(image, line)).toStdString();
    // The line is one pixel wide and the panel touches it: with the line at x 500 the panel starts
    // at 501.
    EXPECT_EQ(line.x() + 1, panel.left());
    if (row.announce) {
        auto *split
            = chat->infoPanel()->findChild<QFrame *>(QStringLiteral("splitterbackgroundframe"));
        // The frame is one pixel high, so its row 0 is the line itself; the middle of its width
        // keeps clear of both ends.
        const QPoint at = split->mapTo(chat, QPoint(split->width() / 2, 0));
        EXPECT_EQ(QColor(kxtest::pixelAt(image, at)), QColor(204, 212, 227))
            << kxtest::describePixel(kxtest::pixelAt(image, at)).toStdString();
        EXPECT_EQ(split->width(), f(200));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChatSideKinds,
    ::testing::Values(KindRow { "person", 0, &BOB, 149, false, false, false },
        KindRow { "group", 1, &OWN, 200, true, true, true },
        KindRow { "discussion", 2, &TALK, 200, false, true, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChatSide, TheMemberSearchRowOpensInTheGroupPanel)
{
    CChatDialog *chat = shown(1, OWN);
    CKXMemberList *members = chat->memberList();
    ASSERT_NE(members->searchButton(), nullptr);
    QTest::mouseClick(members->searchButton(), Qt::LeftButton);
    ASSERT_TRUE(kxtest::waitUntil([members] { return members->searchFrame()->isVisible(); }));
    // The row has just been opened, so the layout is run once more before the picture is taken and
    // the frame is measured.
    QCoreApplication::processEvents();
    const QImage image
        = kxtest::grabToFile(chat, QStringLiteral("member-search-%1").arg(f.factor()));
    ASSERT_FALSE(image.isNull());
    const QRect frame(
        members->searchFrame()->mapTo(chat, QPoint(0, 0)), members->searchFrame()->size());
    const QRect panel(chat->infoPanel()->mapTo(chat, QPoint(0, 0)), chat->infoPanel()->size());
    EXPECT_TRUE(panel.contains(frame)) << frame.x() << "," << frame.y();
    // The edit's white face inside the row, right of its placeholder text.
    const QPoint inside = members->searchEdit()->mapTo(
        chat, QPoint(members->searchEdit()->width() - f(20), members->searchEdit()->height() / 2));
    EXPECT_EQ(QColor(kxtest::pixelAt(image, inside)), QColor(255, 255, 255))
        << kxtest::describePixel(kxtest::pixelAt(image, inside)).toStdString();
}

// --- Width ---

TEST_F(ChatSide, APersonWindowGrowsForItsWidestPageAndShrinksBack)
{
    CChatDialog *chat = shown(0, BOB);
    const int start = chat->width();
    // The transfers page opens as a transfer does it: the strip in place of the card.
    chat->AdjustWidthForPanels(2, true);
    // AdjustWidthForPanels only does the width and the bookkeeping; swapping the card for the
    // strip is left to the caller, so the test does it by hand.
    chat->infoPanel()->hide();
    chat->chatTab()->ShowTab(0);
    chat->chatTab()->show();
    // The window grows by the difference, not by the whole page, because the page takes the card's
    // place.
    EXPECT_EQ(chat->width(), start + f(361) - f(149)); // 212 at 1.0, 318 at 1.5
    EXPECT_EQ(f(361) - f(149), f.factor() > 1.0 ? 318 : 212);
    QCoreApplication::processEvents();
    QTest::mouseClick(chat->historyButton(), Qt::LeftButton);
    // History is the wider page and alone sets the width: 421 - 149 = 272 at 1.0. The growth for
    // transfers is not added to it.
    EXPECT_EQ(chat->width(), start + f(421) - f(149)); // 60 more at 1.0
    // One bit for each open side page: 1 the card, 2 the transfers, 4 the history.
    EXPECT_EQ(chat->sidePanels(), 1 | 2 | 4);
    // Again: nothing changes.
    chat->AdjustWidthForPanels(4, true);
    // Opening a page that is already open must not widen the window a second time.
    EXPECT_EQ(chat->width(), start + f(421) - f(149));
    // Both pages closed with their close buttons: back by 272 at 1.0.
    chat->chatTab()->SLOT_TabCloseClick(1);
    // With the last page closed the strip goes away and the card returns, which leaves bit 1
    // alone.
    chat->chatTab()->SLOT_TabCloseClick(0);
    EXPECT_EQ(chat->width(), start);
    EXPECT_EQ(chat->sidePanels(), 1);
    EXPECT_TRUE(chat->infoPanel()->isVisible());
    EXPECT_FALSE(chat->chatTab()->isVisible());
}

TEST_F(ChatSide, AGroupWindowGrowsByTheTransfersOverItsPanel)
{
    CChatDialog *chat = shown(1, OWN);
    const int start = chat->width();
    chat->AdjustWidthForPanels(2, true);
    // The group panel is 200 wide rather than 149, so the same page needs less room: 361 - 200 =
    // 161, or 541 - 300 = 241 at 1.5.
    EXPECT_EQ(chat->width(), start + f(361) - f(200)); // 161 at 1.0
    // Going back to the card alone takes off what the transfers had added.
    chat->AdjustWidthForPanels(1, false);
    EXPECT_EQ(chat->width(), start);
}

TEST_F(ChatSide, AWideViewNeitherGrowsNorShrinks)
{
    CChatDialog *chat = shown(0, BOB);
    // Leaves the view at least f(800) beside the card, with f(60) to spare: 800 + 149 + 60 = 1009
    // at 1.0.
    chat->resize(f(800) + f(149) + f(60), chat->height());
    ASSERT_TRUE(kxtest::waitUntil([chat, this] { return chat->view()->width() >= f(800); }));
    const int start = chat->width();
    chat->AdjustWidthForPanels(2, true);
    EXPECT_EQ(chat->width(), start);
    // Bit 0x10 records that the page was opened without widening the window.
    EXPECT_EQ(chat->sidePanels(), 1 | 2 | 0x10);
    chat->AdjustWidthForPanels(1, false);
    // Without that mark, closing would take off a width that was never added, and each opening and
    // closing would make the window smaller.
    EXPECT_EQ(chat->width(), start);
    EXPECT_EQ(chat->sidePanels(), 1);
}

TEST_F(ChatSide, AMaximisedWindowKeepsItsWidthAndItsPanels)
{
    CChatDialog *chat = shown(0, BOB);
    chat->showMaximized();
    ASSERT_TRUE(kxtest::waitUntil([chat] { return chat->isMaximized(); }));
    // Taken once the window is maximised, so it is the width that must stay.
    const int start = chat->width();
    chat->AdjustWidthForPanels(2, true);
    EXPECT_EQ(chat->width(), start);
    // The page is not noted either, so going back to the card later has no growth to undo.
    EXPECT_EQ(chat->sidePanels(), 1);
}

TEST_F(ChatSide, AHostedWindowResizesItsCombinedWindowByTheWidestPage)
{
    combined = std::make_unique<CKxCombineChatDialog>(nullptr, f(760), f(700));
    // Made but not shown on its own: it becomes visible inside the combined window.
    CChatDialog *chat = make(0, BOB);
    combined->AddChatDialog(BOB, chat);
    combined->show();
    // The native window handle exists only after the window has been shown, so it is checked for
    // null before it is asked about exposure.
    ASSERT_TRUE(kxtest::waitUntil(
        [this] { return combined->windowHandle() && combined->windowHandle()->isExposed(); }));
    EXPECT_EQ(combined->MaxSidePanelWidth(), 0);
    const int start = combined->width();
    chat->AdjustWidthForPanels(2, true);
    // The combined window keeps the extra width over the card and not the full page width, hence 0
    // while just the card is open.
    EXPECT_EQ(combined->MaxSidePanelWidth(), f(361) - f(149));
    // The combined window widens, not the chat window inside it.
    ASSERT_FALSE(chat->sidePanels() & 0x10) << chat->view()->width();
    EXPECT_EQ(combined->width(), start + f(361) - f(149));
    chat->AdjustWidthForPanels(1, false);
    EXPECT_EQ(combined->width(), start);
    EXPECT_EQ(combined->MaxSidePanelWidth(), 0);
    // The chat window is taken out here, before TearDown destroys the combined window that hosts
    // it.
    combined->RemoveChatDialog(BOB);
}

TEST_F(ChatSide, TheHistoryButtonOpensItsPageAndClosingItNarrowsBack)
{
    CChatDialog *chat = shown(0, BOB);
    const int start = chat->width();
    QTest::mouseClick(chat->historyButton(), Qt::LeftButton);
    EXPECT_TRUE(chat->historyButton()->isChecked());
    // 272 wider at 1.0; at 1.5 it is 631 - 223 = 408, each width being cut to whole pixels before
    // the subtraction.
    EXPECT_EQ(chat->width(), start + f(421) - f(149));
    EXPECT_TRUE(chat->chatTab()->isVisible());
    EXPECT_EQ(chat->chatTab()->CurrentTab(), 1);
    EXPECT_FALSE(chat->infoPanel()->isVisible());
    EXPECT_EQ(chat->chatTab()->width(), f(421));
    // The history page stands where the card stood, right of the side line.
    QCoreApplication::processEvents();
    const QImage image = kxtest::grabToFile(chat, QStringLiteral("history-%1").arg(f.factor()));
    ASSERT_FALSE(image.isNull());
    const QPoint line = chat->sideLine()->mapTo(chat, QPoint(0, chat->sideLine()->height() / 2));
    EXPECT_EQ(QColor(kxtest::pixelAt(image, line)), QColor(204, 212, 227))
        << kxtest::describePixel(kxtest::pixelAt(image, line)).toStdString();
    // The strip starts at the pixel right of the side line, exactly where the card started, so
    // swapping the two does not move the message view's edge.
    EXPECT_EQ(chat->chatTab()->mapTo(chat, QPoint(0, 0)).x(), line.x() + 1);
    // A second click on the checked button closes the page, so the button works as a switch.
    QTest::mouseClick(chat->historyButton(), Qt::LeftButton);
    EXPECT_EQ(chat->width(), start);
    EXPECT_TRUE(chat->infoPanel()->isVisible());
    EXPECT_FALSE(chat->chatTab()->isVisible());

    // Closed with its own close button: the history button comes unchecked.
    QTest::mouseClick(chat->historyButton(), Qt::LeftButton);
    ASSERT_TRUE(chat->chatTab()->Item(1)->CloseButton());
    chat->chatTab()->SLOT_TabCloseClick(1);
    // If the button stayed checked, the next click would only uncheck it and the page would not
    // open.
    EXPECT_FALSE(chat->historyButton()->isChecked());
    EXPECT_EQ(chat->width(), start);
    EXPECT_TRUE(chat->infoPanel()->isVisible());
}

TEST_F(ChatSide, TheStretchButtonHidesAndShowsTheSideAndStaysAtTheViewsEdge)
{
    CChatDialog *chat = shown(0, BOB);
    const int start = chat->width();
    // right() is the last pixel column inside the view. At 1.0, with that column at 499, the
    // button starts at 484 and its 16 pixels end on 499. The view's geometry is read anew on each
    // call, so one check serves before and after a change of width.
    const auto placed = [chat, this] {
        return chat->stretchButton()->geometry()
            == QRect(chat->view()->geometry().right() - f(15), 0, f(16), f(32));
    };
    EXPECT_TRUE(kxtest::waitUntil(placed));
    chat->stretchButton()->click();
    EXPECT_TRUE(chat->sideHidden());
    EXPECT_FALSE(chat->infoPanel()->isVisible());
    EXPECT_FALSE(chat->sideLine()->isVisible());
    EXPECT_EQ(chat->stretchButton()->toolTip(), tr("IDS_BUTTON_SHOW_RIGHT"));
    // Only the panel showed: nothing to narrow.
    EXPECT_EQ(chat->width(), start);
    // Hiding the side gives its room to the view, so the view's right edge moves and the button
    // has to follow it.
    EXPECT_TRUE(kxtest::waitUntil(placed));
    chat->stretchButton()->click();
    EXPECT_FALSE(chat->sideHidden());
    EXPECT_TRUE(chat->infoPanel()->isVisible());
    EXPECT_EQ(chat->stretchButton()->toolTip(), tr("IDS_BUTTON_HIDE_RIGHT"));
    // A resize of the window moves the view's edge without any click, and the button must follow
    // that too.
    chat->resize(chat->width() + f(100), chat->height());
    EXPECT_TRUE(kxtest::waitUntil(placed));
}

TEST_F(ChatSide, TheSizeAtTheEndOfAResizeIsStoredForNewWindows)
{
    CChatDialog *chat = shown(0, BOB);
    chat->resize(f(700), f(600));
    // The new width has to be in effect before the slot is called, because the slot stores the
    // size of that moment.
    ASSERT_TRUE(widthBecomes(chat, f(700)));
    chat->SLOT_ParentResizeEnd();
    // Compared with the size the window really has and not with the one asked for, since only the
    // width was waited for.
    EXPECT_EQ(account()->getUserSettings()->getChatDialogDefaultSize(), chat->size());
}

} // namespace
} // namespace kxchattest
