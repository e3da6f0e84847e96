// Bulletins, shared files, portraits and task teams between two signed-in cores, each in its
// own process (kx-testpeer), through the local server in this process.
#include "KxPeerServer.h"
#include "KxTestJson.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "LocalTaskmngService.h"
#include "LocalTeamPortraits.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

using kxtest::TestPeer;
using kxtest::peerCommand;

namespace {

const char kTeam[] = "1000000000000009";

// alice owns the team, bob is a member.
const char kTeams[] = R"({
  "teams": [
    {"team_id": "1000000000000009", "name": "R&D = fun", "headinfo": "group_head_02",
     "members": [{"account": "alice", "role": 1}, {"account": "bob", "role": 3}]}
  ]
})";

class TeamPeersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_peerServer.start(kxtest::peerFixtureWith(kTeams).constData(), &error))
            << error.toStdString();
        alice = signIn("alice", "alice-pass");
        bob = signIn("bob", "bob-pass");
        ASSERT_TRUE(alice && bob);
    }

    // A peer signed in as the user with its team list fetched, or null.
    TestPeer *signIn(const char *user, const char *password)
    {
        TestPeer *peer = m_peerServer.signIn(user, password);
        EXPECT_TRUE(peer && !peer->waitForEvent(108).isEmpty()) << "no team list";
        return peer;
    }

    QJsonObject teamOf(TestPeer *peer)
    {
        const QJsonArray teams
            = peer->call(peerCommand("teamModel", { { "team", kTeam } })).value("teams").toArray();
        return teams.isEmpty() ? QJsonObject() : teams.first().toObject();
    }

    QString rootOf(const TestPeer *peer) const { return m_peerServer.rootOf(peer); }

    kxtest::PeerServer m_peerServer { QStringLiteral(KX_TESTPEER_PROGRAM) };
    CLocalServerSet &m_servers = m_peerServer.servers();
    TestPeer *alice = nullptr;
    TestPeer *bob = nullptr;
};

} // namespace

TEST_F(TeamPeersTest, BulletinIsPublishedListedAndRemoved)
{
    // Nothing published yet: the announcement reads as empty.
    bob->call(peerCommand("getBulletins", { { "team", kTeam } }));
    QJsonObject listed = bob->waitForEvent(128);
    EXPECT_EQ(listed.value("code").toInt(-1), 0);
    EXPECT_EQ(listed.value("announcement").toString(), "$$EMPTY$$");

    alice->call(peerCommand("addBulletin", { { "team", kTeam }, { "subject", "Hello" },
                                         { "content", "Meeting at 10 & bring notes" },
                                         { "tag", "t" } }));
    const QJsonObject added = alice->waitForEvent(125);
    EXPECT_EQ(added.value("code").toInt(-1), 0);
    EXPECT_EQ(added.value("team").toString(), kTeam);
    EXPECT_EQ(added.value("content").toString(), "Meeting at 10 & bring notes");
    EXPECT_EQ(teamOf(alice).value("announcement").toString(), "Meeting at 10 & bring notes");
    // The other member hears of it and lists it.
    EXPECT_EQ(bob->waitForEvent(126).value("team").toString(), kTeam);
    bob->call(peerCommand("getBulletins", { { "team", kTeam } }));
    listed = bob->waitForEvent(128);
    EXPECT_EQ(listed.value("announcement").toString(), "Meeting at 10 & bring notes");

    // A plain member may not publish.
    bob->call(peerCommand("addBulletin", { { "team", kTeam }, { "content", "mine" } }));
    EXPECT_EQ(bob->waitForEvent(125).value("code").toInt(), 200);

    alice->call(peerCommand("deleteBulletin", { { "team", kTeam }, { "bulletin", added.value("bulletin") } }));
    EXPECT_EQ(alice->waitForEvent(127).value("code").toInt(-1), 0);
    EXPECT_EQ(bob->waitForEvent(127).value("team").toString(), kTeam);
    bob->call(peerCommand("getBulletins", { { "team", kTeam } }));
    EXPECT_EQ(bob->waitForEvent(128).value("announcement").toString(), "$$EMPTY$$");
}

TEST_F(TeamPeersTest, FileIsSharedAndRemoved)
{
    const QString path = rootOf(alice) + "/report.pdf";
    alice->call(peerCommand("addShareFile", { { "team", kTeam }, { "task", "task-77" },
                                          { "path", path }, { "size", 5000000000.0 },
                                          { "expire", 3600 } }));
    EXPECT_EQ(alice->waitForEvent(129).value("code").toInt(-1), 0);
    EXPECT_EQ(bob->waitForEvent(129).value("team").toString(), kTeam);
    bob->call(peerCommand("getShareFiles", { { "team", kTeam } }));
    EXPECT_EQ(bob->waitForEvent(131).value("code").toInt(-1), 0);
    const QJsonArray files = bob->call(peerCommand("shareFiles", { { "team", kTeam } })).value("files").toArray();
    ASSERT_EQ(files.size(), 1);
    const QJsonObject file = files.first().toObject();
    EXPECT_EQ(file.value("name").toString(), "report.pdf");
    EXPECT_EQ(file.value("task").toString(), "task-77");
    EXPECT_EQ(file.value("user").toString(), "alice");
    EXPECT_EQ(file.value("size").toDouble(), 5000000000.0);

    // The sharer's own copy of the team's file message (her other device's view) names the local
    // file; another member's copy does not.
    const QJsonObject body{ { "fName", "report.pdf" }, { "fSize", 10 }, { "taskId", "task-77" } };
    for (const char *user : { "alice", "bob" })
        m_servers.imServer()->messages().send(
            "alice", QJsonObject{ { "type", 1 }, { "subType", 7 }, { "scene", "team" },
                                  { "toId", user }, { "body", body } });
    const QJsonObject mine = alice->waitFor([](const QJsonObject &l) {
        return l.value("event").toInt() == 700 && l.value("subType").toInt() == 7;
    });
    ASSERT_FALSE(mine.isEmpty());
    EXPECT_EQ(alice->call(peerCommand("messageFile", { { "mid", mine.value("id") } })).value("path").toString(), path);
    const QJsonObject theirs = bob->waitFor([](const QJsonObject &l) {
        return l.value("event").toInt() == 700 && l.value("subType").toInt() == 7;
    });
    ASSERT_FALSE(theirs.isEmpty());
    const QJsonObject bobFile = bob->call(peerCommand("messageFile", { { "mid", theirs.value("id") } }));
    EXPECT_TRUE(bobFile.value("held").toBool());
    EXPECT_EQ(bobFile.value("path").toString(), "");

    // Another member may not remove it: refused whole, the file stays.
    bob->call(peerCommand("deleteShareFiles", { { "team", kTeam }, { "files", QJsonArray{ file.value("id") } } }));
    EXPECT_EQ(bob->waitForEvent(130).value("code").toInt(), 200);
    bob->call(peerCommand("getShareFiles", { { "team", kTeam } }));
    ASSERT_FALSE(bob->waitForEvent(131).isEmpty());
    EXPECT_EQ(bob->call(peerCommand("shareFiles", { { "team", kTeam } })).value("files").toArray().size(), 1);

    alice->call(peerCommand("deleteShareFiles", { { "team", kTeam }, { "files", QJsonArray{ file.value("id") } } }));
    const QJsonObject removed = alice->waitForEvent(130);
    EXPECT_EQ(removed.value("files").toArray(), QJsonArray{ file.value("id") });
    EXPECT_EQ(bob->waitForEvent(130).value("team").toString(), kTeam);
    bob->call(peerCommand("getShareFiles", { { "team", kTeam } }));
    ASSERT_FALSE(bob->waitForEvent(131).isEmpty());
    EXPECT_TRUE(bob->call(peerCommand("shareFiles", { { "team", kTeam } })).value("files").toArray().isEmpty());
}

TEST_F(TeamPeersTest, PortraitUploadedByOneIsFetchedByTheOther)
{
    const QString picture = rootOf(alice) + "/team.png";
    ASSERT_TRUE(kxtest::writeFile(picture, "PNG bytes of the team"));
    alice->call(peerCommand("uploadPortrait", { { "team", kTeam }, { "path", picture } }));
    const QJsonObject uploaded = alice->waitForEvent(122);
    ASSERT_EQ(uploaded.value("code").toInt(-1), 0);
    const QString url = uploaded.value("url").toString();
    EXPECT_EQ(url, m_servers.teamPortraits()->pictureUrl(kTeam, true));
    EXPECT_EQ(m_servers.teamPortraits()->uploads().last().teamId, kTeam);

    // The new head reaches every member; the other member downloads the picture.
    const QJsonObject fetched = bob->waitForEvent(123);
    ASSERT_EQ(fetched.value("code").toInt(-1), 0) << bob->errors().toStdString();
    const QString cached = fetched.value("path").toString();
    QFile file(cached);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << cached.toStdString();
    EXPECT_EQ(file.readAll(), "PNG bytes of the team");
    EXPECT_TRUE(cached.startsWith(rootOf(bob))) << cached.toStdString();
    EXPECT_EQ(teamOf(bob).value("headinfo").toString(), url);
    EXPECT_EQ(bob->call(peerCommand("portraitPath", { { "team", kTeam }, { "head", url } })).value("path").toString(),
              cached);
    // The uploader has it cached already.
    EXPECT_EQ(alice->call(peerCommand("portraitPath", { { "team", kTeam }, { "head", url } })).value("path").toString(),
              uploaded.value("path").toString());
}

TEST_F(TeamPeersTest, TaskTeamNameArrivesWholeAndItsIdReachesEveryMember)
{
    const QString server = m_servers.httpServer()->httpsUrl(QString());
    alice->call(peerCommand("taskmngSetup", { { "server", server },
                                          { "app", "https://team.velka.example/app/index.html#" } }));
    const int seq = alice->call(peerCommand("createTaskmng", { { "team", kTeam } })).value("seq").toInt();
    ASSERT_GT(seq, 0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !m_servers.taskmngService()->requests().isEmpty(); }));
    const CLocalTaskmngService::Created created = m_servers.taskmngService()->requests().first();
    EXPECT_EQ(created.team.value("teamName").toString(), "R&D = fun");
    EXPECT_EQ(created.talkGroupId, kTeam);
    EXPECT_EQ(created.user, "alice");
    ASSERT_FALSE(created.teamId.isEmpty());

    for (TestPeer *peer : { alice, bob }) {
        ASSERT_TRUE(kxtest::waitUntil(
            [&] { return teamOf(peer).value("taskmng_id").toString() == created.teamId; }, 10000))
            << "the task id did not reach a member";
    }
    for (const QJsonObject &line : alice->lines())
        EXPECT_NE(line.value("event").toInt(), 1000) << "a success reported as failure";
}
