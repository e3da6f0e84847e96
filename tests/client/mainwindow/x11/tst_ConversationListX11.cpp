// The conversation list over the recent sessions of a signed-in core: order, placing, mute
// marks, the helper lists, menus by row, and actions that reach the server.
#include "ContactListsX11.h"

#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "LocalTeamServer.h"
#include "foundation/CKxMessageBox.h"
#include "mainwindow/CKxConversationController.h"
#include "session/user/CIMUserHandler.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/CUserAccount.h"

#include <QAction>

using namespace kxliststest;

namespace {

class ConversationListX11 : public ContactListsX11
{
protected:
    CRecentSessionManager *manager() const
    {
        return hub()->getUserAccount()->getRecentSessionManager();
    }
    // A session as a message leaves it: the newest first.
    void addSession(const QString &jid, int type, const QString &name, const QString &text)
    {
        CRecentSessionItem item;
        item.m_strJID = jid;
        item.m_nType = type;
        item.m_strName = name;
        item.m_strContent = text;
        item.setTime(QDateTime(QDate(2026, 1, 2), QTime(10, 0)));
        ASSERT_TRUE(manager()->addRecentSession(&item));
    }
    // bob, Ops and Chat, written newest last: the manager gives Chat, Ops, bob... so the
    // three are added C, B, A to give A, B, C.
    void addThree()
    {
        addSession(CHAT, 3, QStringLiteral("Chat"), QStringLiteral("c text"));
        addSession(OPS, 2, QStringLiteral("Ops"), QStringLiteral("b text"));
        addSession(QStringLiteral("bob"), 1, QStringLiteral("Bob"), QStringLiteral("a text"));
    }
    void setMute(const QString &jid, int type, bool service = false)
    {
        CIMUserHandler *users = handlers()->GetUserHandler();
        if (service)
            users->setServiceNOMute(jid, GROUP_MUTE_TYPE(type));
        else
            users->setGroupMute(jid, GROUP_MUTE_TYPE(type));
        CUserAccount *account = hub()->getUserAccount();
        ASSERT_TRUE(kxtest::waitUntil([&] {
            return int(service ? account->GetServiceNoMuteType(jid)
                               : account->GetGroupMuteType(jid))
                == type;
        }));
    }
    static bool muted(CKxTreelist *list, int i)
    {
        auto *data = dynamic_cast<CKxConversationTreeListData *>(row(list, i));
        return data && data->getShowDisturb();
    }
};

} // namespace

TEST_F(ConversationListX11, LoadsInTheManagersOrderAndPlacesASessionFirst)
{
    addThree();
    CKxConversationController conversations;
    CKxTreelist *list = bind(&conversations);
    ASSERT_TRUE(conversations.loadSessions());
    ASSERT_TRUE(waitForRows(list, 3));
    EXPECT_EQ(jids(list), QStringList({ "bob", OPS, CHAT }));
    // Names as the core gives them: bob has no card here.
    EXPECT_EQ(texts(list), QStringList({ "bob", "Ops", "Chat" }));
    const QList<int> types { row(list, 0)->getDataType(), row(list, 1)->getDataType(),
        row(list, 2)->getDataType() };
    EXPECT_EQ(types, QList<int>({ 8, 9, 10 }));
    auto *first = dynamic_cast<CKxConversationTreeListData *>(row(list, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getUserSign(), "a text");
    const std::unique_ptr<CRecentSessionItem> bob(manager()->getRecentSession("bob"));
    ASSERT_TRUE(bob);
    EXPECT_FALSE(first->getTime().isEmpty());
    EXPECT_EQ(first->getTime(), bob->m_strTime);

    // A message in Chat: it goes to the top, the others keep their order.
    addSession(CHAT, 3, QStringLiteral("Chat"), QStringLiteral("newer"));
    conversations.placeSession(CHAT);
    ASSERT_TRUE(kxtest::waitUntil([&] { return jids(list).value(0) == CHAT; }));
    EXPECT_EQ(jids(list), QStringList({ CHAT, "bob", OPS }));
    EXPECT_EQ(dynamic_cast<CKxConversationTreeListData *>(row(list, 0))->getUserSign(), "newer");

    // Unknown sessions place nothing; an empty manager loads nothing.
    conversations.placeSession(QStringLiteral("nobody"));
    for (const QString &jid : { QStringLiteral("bob"), OPS, CHAT })
        manager()->removeRecentSession(jid);
    EXPECT_FALSE(conversations.loadSessions());
    EXPECT_TRUE(waitForRows(list, 0));
}

TEST_F(ConversationListX11, MuteMarksFollowTheMuteTypeAndHelpersAlwaysShowOne)
{
    addSession(OTHER, 2, QStringLiteral("Other"), QStringLiteral("o"));
    addThree();
    setMute(OPS, 1);
    setMute(OTHER, 2);
    CKxConversationController conversations;
    CKxTreelist *list = bind(&conversations);
    conversations.loadSessions();
    // Type 2 folds Other behind the group helper.
    ASSERT_TRUE(kxtest::waitUntil([&] { return jids(list).contains("group_helper_notice"); }));
    const QStringList shown = jids(list);
    EXPECT_FALSE(shown.contains(OTHER));
    struct Row
    {
        QString jid;
        bool muted;
    };
    const Row rows[]
        = { { "bob", false }, { OPS, true }, { CHAT, false }, { "group_helper_notice", true } };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.jid.toStdString());
        ASSERT_TRUE(shown.contains(r.jid));
        EXPECT_EQ(muted(list, shown.indexOf(r.jid)), r.muted);
    }
    EXPECT_EQ(row(list, shown.indexOf("group_helper_notice"))->getDataType(), 25);

    // The helper list shows the folded session; it ignores a refresh of its own helper id.
    CKxConversationController helper;
    helper.setCurrentTeamId(QStringLiteral("group_helper_notice"));
    CKxTreelist *helperList = bind(&helper);
    ASSERT_TRUE(helper.loadSessions());
    ASSERT_TRUE(waitForRows(helperList, 1));
    EXPECT_EQ(jids(helperList), QStringList({ OTHER }));
    EXPECT_FALSE(muted(helperList, 0));
    setMute(OTHER, 1);
    helper.updateSession(QStringLiteral("group_helper_notice"));
    EXPECT_FALSE(muted(helperList, 0));
    helper.updateSession(OTHER);
    EXPECT_TRUE(muted(helperList, 0));

    // Unmuting Ops takes its mark away on the next refresh of all rows.
    setMute(OPS, 0);
    conversations.updateSession(QString());
    EXPECT_FALSE(muted(list, jids(list).indexOf(OPS)));
}

TEST_F(ConversationListX11, ARefreshOfAnEmptyListIsScheduledOnce)
{
    CKxConversationController conversations;
    bind(&conversations);
    conversations.setRefreshInterval(0);
    EXPECT_FALSE(conversations.refreshPending());
    conversations.updateSession(QString());
    EXPECT_TRUE(conversations.refreshPending());
    conversations.updateSession(OPS);
    EXPECT_TRUE(conversations.refreshPending());
    // The one timer runs once; its refresh of the still empty list schedules no other.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !conversations.refreshPending(); }));
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents();
    EXPECT_FALSE(conversations.refreshPending());
}

TEST_F(ConversationListX11, MenusByRowTypeAndRole)
{
    addSession(OTHER, 2, QStringLiteral("Other"), QStringLiteral("o"));
    addThree();
    CKxConversationController conversations;
    CKxTreelist *list = bind(&conversations);
    conversations.loadSessions();
    ASSERT_TRUE(waitForRows(list, 4));
    struct Row
    {
        QString jid;
        QStringList entries;
    };
    const Row rows[] = {
        { "bob",
            { "IDS_MENU_CHAT", "IDS_MENU_ADDFRIEND", "IDS_TAB_HISTORY", "IDS_MENU_INFORMATION", "-",
                "IDS_MENU_CONVERSATION_REMOVE" } },
        { OPS,
            { "IDS_MENU_CHAT", "IDS_TAB_HISTORY", "IDS_DELGROUP", "-",
                "IDS_MENU_CONVERSATION_REMOVE", "IDS_MENU_GROUP_MESSAGE_SETTING" } },
        { OTHER,
            { "IDS_MENU_CHAT", "IDS_TAB_HISTORY", "IDS_EXITGROUP", "-",
                "IDS_MENU_CONVERSATION_REMOVE", "IDS_MENU_GROUP_MESSAGE_SETTING" } },
        { CHAT,
            { "IDS_MENU_CHAT", "IDS_MENU_DISCUSSION_MODIFY_SUBJECT", "IDS_TAB_HISTORY",
                "IDS_EXITDISCUSSION", "-", "IDS_MENU_CONVERSATION_REMOVE" } },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.jid.toStdString());
        conversations.prepareMenu(list->treeModel()->index(jids(list).indexOf(r.jid), 0));
        EXPECT_EQ(menuTexts(&conversations), translated(r.entries));
    }
    // The team's mute submenu checks its current type; no row, no entries.
    conversations.prepareMenu(list->treeModel()->index(jids(list).indexOf(OPS), 0));
    EXPECT_TRUE(conversations.muteNoAction()->isChecked());
    EXPECT_FALSE(conversations.muteNoAlarmAction()->isChecked());
    conversations.prepareMenu(QModelIndex());
    EXPECT_TRUE(menuTexts(&conversations).isEmpty());
}

TEST_F(ConversationListX11, ActionsReachTheServerOnlyWhenAnsweredYes)
{
    addThree();
    CKxConversationController conversations;
    CKxTreelist *list = bind(&conversations);
    conversations.loadSessions();
    ASSERT_TRUE(waitForRows(list, 3));
    CLocalTeamServer &teams = teamServer();
    auto sent = [&](const char *cid) { return teams.receivedOf(QString::fromLatin1(cid)).size(); };

    // Dismissing Ops answered No sends nothing; answered Yes the team is gone on the server.
    makeCurrent(list, jids(list).indexOf(OPS));
    {
        kxclienttest::BoxAnswers answers(11);
        conversations.actionRemoveGroup();
        ASSERT_EQ(answers.seen.size(), 1);
        EXPECT_EQ(answers.seen[0].text, "Do you want to dismiss this group?");
        EXPECT_TRUE(answers.seen[0].yesNo);
        EXPECT_EQ(answers.seen[0].size, QSize(f(344), f(178)));
    }
    EXPECT_EQ(sent("dismiss_team"), 0);
    EXPECT_NE(teams.team(OPS), nullptr);
    {
        kxclienttest::BoxAnswers answers(10);
        conversations.actionRemoveGroup();
        ASSERT_EQ(answers.seen.size(), 1);
    }
    ASSERT_TRUE(kxtest::waitUntil([&] { return teams.team(OPS) == nullptr; }));

    // Offline: no box, nothing sent.
    ops.online = false;
    makeCurrent(list, jids(list).indexOf(CHAT));
    {
        kxclienttest::BoxAnswers answers(10);
        conversations.actionExitDiscussion();
        EXPECT_TRUE(answers.seen.isEmpty());
    }
    ops.online = true;
    {
        kxclienttest::BoxAnswers answers(10);
        conversations.actionExitDiscussion();
        ASSERT_EQ(answers.seen.size(), 1);
        EXPECT_EQ(answers.seen[0].text, "Do you want to leave this discussion?");
    }
    ASSERT_TRUE(kxtest::waitUntil([&] { return !isTeamMember(CHAT, "alice"); }));

    // Muting: the same type sends nothing, another reaches the user's cache on the server.
    makeCurrent(list, 0);
    const int before = int(hub()->getUserAccount()->GetGroupMuteType("bob"));
    EXPECT_EQ(before, 0);
    conversations.actionMuteGroup(conversations.muteNoAction());
    conversations.actionMuteGroup(conversations.muteNoAlarmAction());
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return int(hub()->getUserAccount()->GetGroupMuteType("bob")) == 1; }));

    // Removing from the recent list asks the main window to take the row away.
    conversations.actionDelFromRecently();
    EXPECT_EQ(manager()->getRecentSession("bob"), nullptr);
    EXPECT_EQ(ops.calls.filter("removeConversationRow").value(0), "removeConversationRow(bob)");
    conversations.actionChat();
    EXPECT_EQ(ops.calls.filter("openChatFromRow").value(0), "openChatFromRow(bob)");
}
