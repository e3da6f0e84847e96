// Bulletins: what each request sends, and how each answer reaches the events and the team's
// announcement.
#include "TeamServicesFixture.h"

#include "runtime/CIMEventBus.h"
#include "session/teamservices/CIMGroupBulletinHandler.h"
#include "teams/TeamEvents.h"

#include <QJsonArray>

using namespace teamtest;

namespace {

// Builds a bulletin as the server sends it. It serves as the whole answer to an add or update and
// as an entry of "bulletinlist". Only team, id and content vary, so a test can tell two bulletins
// apart by those alone.
QJsonObject bulletin(const char *team, int id, const char *content)
{
    return QJsonObject{ { "bulletin_id", id },          { "team_id", team },
                        { "account", "alice" },            { "subject", "s" },
                        { "content", content },         { "tag", "t" },
                        { "status", 1 },                { "created_at", 10 },
                        { "updated_at", 11 } };
}

} // namespace

TEST_F(TeamServicesTest, BulletinRequestsCarryTheTeamAndTheUser)
{
    CIMGroupBulletinHandler *h = handlers()->GetGroupBulletinHandler();
    // The replies are there to let the four commands finish; this test looks only at the requests.
    answer("add_team_bulletin", bulletin(kTeamId, 5, "x"));
    answer("update_team_bulletin", bulletin(kTeamId, 5, "x"));
    answer("remove_team_bulletin", QJsonObject{ { "team_id", kTeamId } });
    answer("get_team_bulletin_list", QJsonObject{ { "team_id", kTeamId } });
    ASSERT_TRUE(waitDone(h->addBulletin(kTeamId, "Subject", "Body & more", "tag")));
    ASSERT_TRUE(waitDone(h->updateBulletin(kTeamId, 5, "S2", "B2", "T2")));
    ASSERT_TRUE(waitDone(h->deleteBulletin(kTeamId, 5)));
    ASSERT_TRUE(waitDone(h->getBulletinList(kTeamId, 1, 1)));

    const QJsonObject added = lastSent("add_team_bulletin");
    EXPECT_EQ(added["id"].toString(), kTeamId);
    EXPECT_EQ(added["from"].toString(), "alice");
    EXPECT_EQ(added["fApp"].toString(), "velka-test");
    const QJsonObject addedBulletin = added["team_bulletin"].toObject();
    EXPECT_EQ(addedBulletin["subject"].toString(), "Subject");
    EXPECT_EQ(addedBulletin["content"].toString(), "Body & more");
    EXPECT_EQ(addedBulletin["tag"].toString(), "tag");
    // A new bulletin has no id yet. toInt also gives 0 for an absent field, so either form passes.
    EXPECT_EQ(addedBulletin["bulletin_id"].toInt(), 0);
    EXPECT_EQ(lastSent("update_team_bulletin")["team_bulletin"].toObject()["bulletin_id"].toInt(), 5);
    const QJsonObject removed = lastSent("remove_team_bulletin");
    EXPECT_EQ(removed["fApp"].toString(), "velka-test");
    // One id is passed to deleteBulletin, but the command carries a list, here with the single
    // entry 5.
    EXPECT_EQ(removed["bulletins"].toArray(), QJsonArray{ 5 });
    const QJsonObject list = lastSent("get_team_bulletin_list");
    EXPECT_EQ(list["id"].toString(), kTeamId);
    // Unlike the add request, the list request names no user. An absent field reads as an empty
    // string too.
    EXPECT_EQ(list["from"].toString(), "");
    EXPECT_EQ(list["pageno"].toInt(), 1);
    EXPECT_EQ(list["pagesize"].toInt(), 1);
}

// The rows run in order against one team, and each starts from the announcement the row before it
// left. "Hello", for instance, is set by the first row and must survive the removal in the second.
// Moving or inserting a row changes what the later ones have to expect.
TEST_F(TeamServicesTest, BulletinAnswersSetTheAnnouncement)
{
    addTeam(kTeamId, "Team", "before");
    CIMGroupBulletinHandler *h = handlers()->GetGroupBulletinHandler();
    // Both entries have the same times, and the one with the lower id comes first. The handler
    // must take the first entry, so id 2 gives the announcement although id 3 is higher.
    const QJsonArray newestFirst{ bulletin(kTeamId, 2, "older one listed first"),
                                  bulletin(kTeamId, 3, "newer") };
    // groupId is the team the event must name; announcement is what kTeamId must show after the
    // row, whichever team the answer was for.
    const struct
    {
        const char *name;
        const char *cid;
        QJsonValue data;
        bool error;
        const char *groupId;
        const char *announcement;
    } cases[] = {
        { "published", "add_team_bulletin", bulletin(kTeamId, 1, "Hello"), false, kTeamId,
          "Hello" },
        { "removed: the announcement stays", "remove_team_bulletin",
          QJsonObject{ { "team_id", kTeamId }, { "bulletins", QJsonArray{ 1 } } }, false, kTeamId,
          "Hello" },
        { "empty list", "get_team_bulletin_list",
          QJsonObject{ { "team_id", kTeamId }, { "bulletinlist", QJsonArray() } }, false, kTeamId,
          "$$EMPTY$$" },
        { "the server's order decides", "get_team_bulletin_list",
          QJsonObject{ { "team_id", kTeamId }, { "bulletinlist", newestFirst } }, false, kTeamId,
          "older one listed first" },
        { "changed", "update_team_bulletin", bulletin(kTeamId, 2, "Changed"), false, kTeamId,
          "Changed" },
        { "another team", "add_team_bulletin", bulletin(kOtherTeamId, 4, "elsewhere"), false,
          kOtherTeamId, "Changed" },
        { "no object", "update_team_bulletin", QJsonValue("text"), false, "", "Changed" },
        { "refused", "add_team_bulletin", QJsonValue(), true, "", "Changed" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString cid = QString::fromLatin1(c.cid);
        if (c.error)
            answerError(cid);
        else
            answer(cid, c.data);
        // The arguments are the same short texts in each row and differ from the answers. An
        // announcement of "Hello" after content "c" was sent therefore shows that the answer is
        // used, not the request.
        int seq = 0;
        if (cid == "add_team_bulletin")
            seq = h->addBulletin(kTeamId, "s", "c", "t");
        else if (cid == "update_team_bulletin")
            seq = h->updateBulletin(kTeamId, 2, "s", "c", "t");
        else if (cid == "remove_team_bulletin")
            seq = h->deleteBulletin(kTeamId, 1);
        else
            seq = h->getBulletinList(kTeamId, 1, 1);
        ASSERT_TRUE(waitDone(seq));
        // waitDone covers the command only. Events still queued on the bus are delivered here, so
        // that last() below returns this row's event and not one from an earlier row.
        CIMEventBus::GetInstance()->dispatchPendingEvents();
        std::string groupId;
        int code = -1;
        if (cid == "add_team_bulletin") {
            const auto e = events->last<CIMGroupBulletinAddedEvent>();
            groupId = e.getGroupId();
            code = e.getErrorCode();
            // A refused add brings no bulletin back, so there is no content to compare.
            if (!c.error) {
                EXPECT_EQ(e.getBulletin().getBulletin().getContent(),
                          c.data.toObject()["content"].toString().toStdString());
            }
        } else if (cid == "update_team_bulletin") {
            groupId = events->last<CIMGroupBulletinUpdatedEvent>().getGroupId();
            code = events->last<CIMGroupBulletinUpdatedEvent>().getErrorCode();
        } else if (cid == "remove_team_bulletin") {
            groupId = events->last<CIMGroupBulletinRemovedEvent>().getGroupId();
            code = events->last<CIMGroupBulletinRemovedEvent>().getErrorCode();
        } else {
            groupId = events->last<CIMGroupBulletinGetListEvent>().getGroupId();
            code = events->last<CIMGroupBulletinGetListEvent>().getErrorCode();
        }
        // An answer that is no object still gives code 0; it shows only in the empty group id.
        EXPECT_EQ(code, c.error ? 200 : 0);
        // The id comes from the answer: the "another team" row asks for kTeamId, is answered for
        // kOtherTeamId, and the event names the latter.
        EXPECT_EQ(groupId, c.groupId);
        EXPECT_EQ(team(kTeamId).getAnnouncement(), c.announcement);
    }
    // Three rows add a bulletin: published, another team and refused. The refused one raises its
    // event as well, and none raises two.
    EXPECT_EQ(events->all<CIMGroupBulletinAddedEvent>().size(), 3);
}

TEST_F(TeamServicesTest, BulletinChangeThatTimesOutReportsFailure)
{
    addTeam(kTeamId, "Team", "kept");
    // With an empty reply object the server leaves the command unanswered, which expire depends
    // on.
    servers->imServer()->setCommandReply("team", "update_team_bulletin", QJsonObject());
    const int seq = handlers()->GetGroupBulletinHandler()->updateBulletin(kTeamId, 2, "s", "c", "t");
    // expire ends by checking that this id is no longer pending, which means something only for a
    // command that was really issued.
    ASSERT_GT(seq, 0);
    expire(seq, "update_team_bulletin");
    ASSERT_TRUE(events->waitFor<CIMGroupBulletinUpdatedEvent>());
    const auto e = events->last<CIMGroupBulletinUpdatedEvent>();
    // A time-out gives the same code as a refusal. The group id is empty because it is taken from
    // the answer, and there was none.
    EXPECT_EQ(e.getErrorCode(), 200);
    EXPECT_EQ(e.getGroupId(), "");
    EXPECT_EQ(team(kTeamId).getAnnouncement(), "kept");
}
