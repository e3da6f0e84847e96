// End to end: the picker creates a group against the local server from two contacts and one
// directory user, adds a member and makes a discussion; bob and carol, each a signed-in core of
// its own (kx-testpeer), find the results in their models.
#include "PickerTestSupport.h"

#include "KxPeerServer.h"
#include "KxTestLoop.h"
#include "KxTestPeerProcess.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "LocalTeamServer.h"
#include "TestCertificateAuthority.h"
#include "dialogs/CNewGroupDialog.h"
#include "foundation/CDialogManager.h"
#include "foundation/CKxMessageBox.h"
#include "mainwindow/CKxInputEdit.h"
#include "mainwindow/CKxOrganizationController.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "teams/TeamEvents.h"

#include <QApplication>
#include <QJsonArray>
#include <QScreen>

#include <memory>

using namespace pickertest;

namespace {

// Runs the picker in this process as alice and starts one further process each for bob and carol,
// all against the same local servers. SetUp signs the peers in before the test body starts, and
// TearDown stops them before the base fixture goes. The test clicks people into a picker, presses
// create, waits for the recorded creation event and then polls the peers' group models through
// peerMembers(). That the result reached the others is thus read from their own processes and not
// from the sender's state.
class MemberPickerPeersX11 : public PickerTest
{
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // asked for here before the servers are used.
        if (HasFatalFailure())
            return;
        // The order fixes the indexes used by the test: bob is m_peers[0] and carol is m_peers[1].
        for (const char *user : { "bob", "carol" }) {
            auto peer = std::make_unique<kxtest::TestPeer>();
            auto root = std::make_unique<kxtest::TempDataRoot>();
            kxtest::TestPeer::Options o;
            o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
            o.imPort = servers->imServer()->port();
            o.httpsPort = servers->httpServer()->httpsPort();
            o.user = QString::fromLatin1(user);
            o.password = o.user + QStringLiteral("-pass");
            o.root = root->path();
            o.caFile = s_ca->caPath();
            ASSERT_TRUE(peer->start(o));
            // A missing code reads as -1, so an event that never came cannot pass for a successful
            // sign-in with code 0.
            ASSERT_EQ(peer->waitForEvent(50, 20000).value("code").toInt(-1), 0)
                << peer->errors().toStdString();
            // Only a peer that started and signed in is stored, so TearDown asks no other one to
            // quit.
            m_peers.push_back(std::move(peer));
            m_roots.push_back(std::move(root));
        }
    }
    void TearDown() override
    {
        // The processes end first, then their data folders go, and the base fixture comes last
        // because the peers are still connected to its servers.
        for (const auto &peer : m_peers)
            EXPECT_TRUE(peer->quit(20000)) << peer->errors().toStdString();
        m_peers.clear();
        m_roots.clear();
        PickerTest::TearDown();
    }
    // The members the peer's group model holds for the team, once it holds `count`.
    static QStringList peerMembers(kxtest::TestPeer *peer, const QString &team, int count)
    {
        QStringList members;
        kxtest::waitUntil(
            [&] {
                // Each poll starts from an empty list; otherwise repeated answers would add up,
                // and two reads of two members would look like four.
                members.clear();
                const QJsonObject answer
                    = peer->call(kxtest::peerCommand("teamModel", { { "team", team } }));
                for (const QJsonValue &t : answer.value("teams").toArray())
                    for (const QJsonValue &m : t.toObject().value("members").toArray())
                        members << m.toObject().value("account").toString();
                // More members than expected also end the wait, and the caller's exact comparison
                // then reports them. After a timeout the last list read is returned, so a
                // shortfall shows up there too.
                return members.size() >= count;
            },
            20000);
        members.sort();
        return members;
    }

    // Holds the peers in start order; the folder at the same index in m_roots belongs to the same
    // peer.
    std::vector<std::unique_ptr<kxtest::TestPeer>> m_peers;
    std::vector<std::unique_ptr<kxtest::TempDataRoot>> m_roots;
};

} // namespace

TEST_F(MemberPickerPeersX11, GroupMembersAndDiscussionReachEveryone)
{
    events->record<CIMGroupCreateEvent>(IMEVENT_GROUP_CREATE);
    auto *picker = show(new CNewGroupDialog(nullptr, 0, true, QString()));
    const QModelIndex friends = openContactGroup(picker, FRIENDS);
    picker->listContactsClick(find(picker->contactsList(), "bob", friends));
    picker->listContactsClick(find(picker->contactsList(), "carol", friends));
    openDirectory(picker);
    if (HasFatalFailure())
        return;
    CKxOrganizationController *org = picker->organizationController();
    org->itemActivated(org->departmentIndex(STAFF));
    // The rows of a department arrive after it is activated, and the click below needs a valid
    // index.
    ASSERT_TRUE(kxtest::waitUntil([&] { return org->userIndex("erin").isValid(); }));
    picker->listOrgClick(org->userIndex("erin"));
    EXPECT_EQ(selection(picker), QStringList({ "bob", "carol", "erin" }));
    picker->nameInput()->setText(QStringLiteral("Launch"));
    picker->OnclickCreate();
    // The window hides at once, before the server has answered, but the object has to live on to
    // receive the answer.
    EXPECT_TRUE(picker->isHidden());

    // The answer shows its notice at the corner of the work area, from the hidden picker.
    ASSERT_TRUE(events->waitFor<CIMGroupCreateEvent>());
    const CIMGroupCreateEvent made = events->last<CIMGroupCreateEvent>();
    ASSERT_EQ(made.getErrorCode(), 0);
    const QString team = QString::fromStdString(made.getGroupId());
    // The notice is filed under the team id joined with 12: a team "77" would have the key
    // "77@_@_12".
    QWidget *notice = picker->noticeManager()->dialogOf(QStringLiteral("%1@_@_12").arg(team));
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(kxtest::waitUntil([&] { return notice->isVisible(); }));
    EXPECT_EQ(qobject_cast<CKxMessageBox *>(notice)->GetText(), text("IDS_NEWGROUP_SUCCESS"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = notice->frameGeometry();
    EXPECT_LE(area.right() - placed.right(), f(40));
    EXPECT_LE(area.bottom() - placed.bottom(), f(40));

    // alice was not picked but belongs to the team as its creator. The names are in sorted order
    // because peerMembers() sorts its result.
    const QStringList four = { "alice", "bob", "carol", "erin" };
    EXPECT_TRUE(kxtest::waitUntil([&] {
        CTeamParam held;
        return hub()->GetGroupModel()->findGroupByID(team, held);
    }));
    EXPECT_EQ(peerMembers(m_peers[0].get(), team, 4), four);
    EXPECT_EQ(peerMembers(m_peers[1].get(), team, 4), four);

    // Members added to it.
    auto *adding = show(new CNewGroupDialog(nullptr, 0, false, team));
    const QModelIndex again = openContactGroup(adding, FRIENDS);
    adding->listContactsClick(find(adding->contactsList(), "dave", again));
    adding->OnclickCreate();
    EXPECT_TRUE(adding->isHidden());
    // The server invites dave, who joins once he accepts.
    ASSERT_TRUE(settle());
    CLocalTeamServer::Team *held = teamServer().team(team);
    ASSERT_NE(held, nullptr);
    // The invites are keyed by the invited account and hold who asked, so this shows dave as
    // invited by alice.
    EXPECT_EQ(held->invites.value("dave"), "alice");

    // A discussion with one person.
    auto *discussion = show(new CNewGroupDialog(nullptr, 1, true, QString()));
    const QModelIndex third = openContactGroup(discussion, FRIENDS);
    discussion->listContactsClick(find(discussion->contactsList(), "bob", third));
    discussion->OnclickCreate();
    // Waits for the second creation in all; the first one recorded was the group's, and a plain
    // wait could be met by it.
    ASSERT_TRUE(events->waitFor<CIMGroupCreateEvent>(2));
    const CIMGroupCreateEvent talk = events->last<CIMGroupCreateEvent>();
    ASSERT_EQ(talk.getErrorCode(), 0);
    EXPECT_TRUE(talk.getIsDisscussion());
    const QString talkId = QString::fromStdString(talk.getGroupId());
    // One pick is enough for a discussion: bob and the creator make the two members.
    EXPECT_EQ(peerMembers(m_peers[0].get(), talkId, 2), QStringList({ "alice", "bob" }));
}
