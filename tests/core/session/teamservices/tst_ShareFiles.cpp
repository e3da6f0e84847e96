// Shared files: what each request sends, how answers reach the shared-file model and the
// events, and the local paths of this client's own uploads.
#include "TeamServicesFixture.h"

#include "models/people/CIMGroupShareFileModel.h"
#include "session/teamservices/CIMGroupShareFileHandler.h"
#include "store/CGroupSharedFileItem.h"
#include "store/CUserAccount.h"
#include "teams/TeamEvents.h"

#include <QJsonArray>

using namespace teamtest;

namespace {

// Builds a shared file as the server sends it. The size is above 4294967295, so it would not
// survive a 32-bit field, and the two times differ so that a mix-up of them shows. The owner is
// bob, not the signed-in alice.
QJsonObject shared(int id, const char *team, const char *task)
{
    return QJsonObject{ { "sharefile_id", id },  { "team_id", team },     { "account", "bob" },
                        { "task_id", task },     { "file_name", "a.txt" }, { "file_size", 5000000000.0 },
                        { "expire_time", 99 },   { "status", 1 },          { "created_at", 7 },
                        { "updated_at", 8 } };
}

// A model entry with just the two fields the tests look items up by: its id and its team.
CGroupSharedFileItem item(int id, const char *team)
{
    CGroupSharedFileItem i;
    i.setShareFileId(id);
    i.setTeamAccount(team);
    return i;
}

} // namespace

TEST_F(TeamServicesTest, ShareFileRequestsCarryTheFileAndTheUser)
{
    // The display name goes out as "fName", while "from" keeps the account name.
    hub()->getUserAccount()->setDisplayName("Alice L.");
    CIMGroupShareFileHandler *h = handlers()->GetGroupShareFileHandler();
    answer("add_team_sharefile", shared(1, kTeamId, "task-a"));
    answer("remove_team_sharefile", QJsonObject{ { "team_id", kTeamId } });
    answer("get_team_sharefile_list", QJsonObject{ { "team_id", kTeamId } });
    // Only the last part of the path is sent, and backslashes count as separators on whatever
    // platform the test runs.
    ASSERT_TRUE(waitDone(h->addShareFile(kTeamId, "task-a", "C:\\files\\report.pdf", 5000000000ULL, 3600)));
    // Deliberately not in rising order: the request must list the ids as they were given.
    std::list<int32_t> ids{ 7, 3 };
    ASSERT_TRUE(waitDone(h->deleteShareFile(kTeamId, ids)));
    ASSERT_TRUE(waitDone(h->getShareFileList(kTeamId, 1, 10000)));

    const QJsonObject added = lastSent("add_team_sharefile");
    EXPECT_EQ(added["id"].toString(), kTeamId);
    EXPECT_EQ(added["from"].toString(), "alice");
    // Shared-file requests leave this empty, where the bulletin requests carry the application's
    // key.
    EXPECT_EQ(added["fApp"].toString(), "");
    EXPECT_EQ(added["fName"].toString(), "Alice L.");
    const QJsonObject file = added["team_sharefile"].toObject();
    EXPECT_EQ(file["task_id"].toString(), "task-a");
    EXPECT_EQ(file["file_name"].toString(), "report.pdf");
    EXPECT_EQ(file["file_size"].toDouble(), 5000000000.0);
    EXPECT_EQ(file["expire_time"].toInt(), 3600);
    const QJsonObject removed = lastSent("remove_team_sharefile");
    EXPECT_EQ(removed["from"].toString(), "alice");
    EXPECT_EQ(removed["sharefiles"].toArray(), (QJsonArray{ 7, 3 }));
    const QJsonObject list = lastSent("get_team_sharefile_list");
    EXPECT_EQ(list["pageno"].toInt(), 1);
    EXPECT_EQ(list["pagesize"].toInt(), 10000);
}

// The steps build on one another: the file added first must survive the removal and then go when
// the list replaces the team's items. Item 40 belongs to the other team and has to stay
// throughout.
TEST_F(TeamServicesTest, ShareFileAnswersReachTheModel)
{
    CIMGroupShareFileModel *model = hub()->getGroupShareFileModel();
    CIMGroupShareFileHandler *h = handlers()->GetGroupShareFileHandler();
    CGroupSharedFileItem seeded = item(3, kTeamId);
    model->addShareFile(seeded);
    CGroupSharedFileItem other = item(40, kOtherTeamId);
    model->addShareFile(other);

    // Added: filed by its own team id, every field carried over.
    answer("add_team_sharefile", shared(9, kTeamId, "task-9"));
    // The request gives size 1 and expiry 1, the answer 5000000000 and 99. The checks below expect
    // the answer's values in the model, and bob as the owner.
    ASSERT_TRUE(waitDone(h->addShareFile(kTeamId, "task-9", "/tmp/x", 1, 1)));
    ASSERT_TRUE(events->waitFor<CIMGroupShareFileAddedEvent>());
    EXPECT_EQ(events->last<CIMGroupShareFileAddedEvent>().getGroupId(), kTeamId);
    CGroupSharedFileItem got;
    ASSERT_TRUE(model->getGroupShareFile(9, got));
    EXPECT_EQ(got.getTaskId(), "task-9");
    EXPECT_EQ(got.getUserAccount(), "bob");
    EXPECT_EQ(got.getFileSize(), 5000000000ULL);
    EXPECT_EQ(got.getExpireTime(), 99u);
    EXPECT_EQ(got.getCreateAt(), 7u);
    EXPECT_EQ(got.getUpdateAt(), 8u);

    // Removed: the ids listed in order, also those the model does not hold; a text reads as 0.
    CGroupSharedFileItem zero = item(0, kTeamId);
    // This item makes the odd entry visible: the text "3" in the answer reads as id 0, and item 0
    // is then removed.
    model->addShareFile(zero);
    answer("remove_team_sharefile",
           QJsonObject{ { "team_id", kTeamId }, { "sharefiles", QJsonArray{ 3, 7, "3" } } });
    std::list<int32_t> ids{ 3, 7 };
    ASSERT_TRUE(waitDone(h->deleteShareFile(kTeamId, ids)));
    ASSERT_TRUE(events->waitFor<CIMGroupShareFileRemovedEvent>());
    const auto removed = events->last<CIMGroupShareFileRemovedEvent>();
    // The event repeats the answer's list, not the request's: 7 is in it though the model never
    // held it, and 0 stands for the text.
    EXPECT_EQ(removed.getShareFiles(), (std::list<int32_t>{ 3, 7, 0 }));
    EXPECT_FALSE(model->getGroupShareFile(3, got));
    EXPECT_FALSE(model->getGroupShareFile(0, got));
    EXPECT_TRUE(model->getGroupShareFile(9, got));

    // Listed: the team's items replaced, each filed under the list's team; others stay.
    answer("get_team_sharefile_list",
           QJsonObject{ { "team_id", kTeamId },
                        { "sharefilelist", QJsonArray{ shared(11, kOtherTeamId, "t11") } } });
    // The listed file names the other team, yet it must be filed under kTeamId, the team the list
    // itself is for.
    ASSERT_TRUE(waitDone(h->getShareFileList(kTeamId, 1, 10000)));
    ASSERT_TRUE(events->waitFor<CIMGroupShareFileGetListEvent>());
    EXPECT_EQ(events->last<CIMGroupShareFileGetListEvent>().getGroupId(), kTeamId);
    QList<CGroupSharedFileItem> mine;
    model->getGroupShareFiles(kTeamId, mine);
    // Only 11 is left. File 9, added above, is not in the list and so has gone.
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine.first().getShareFileId(), 11);
    EXPECT_TRUE(model->getGroupShareFile(40, got));

    // An empty list leaves nothing of the team.
    answer("get_team_sharefile_list", QJsonObject{ { "team_id", kTeamId } });
    // This answer has no "sharefilelist" at all, which counts as an empty list and clears the
    // team.
    ASSERT_TRUE(waitDone(h->getShareFileList(kTeamId, 1, 10000)));
    // Still holds item 11 from the earlier lookup, which would hide whether the model returned
    // anything.
    mine.clear();
    model->getGroupShareFiles(kTeamId, mine);
    EXPECT_TRUE(mine.isEmpty());
    EXPECT_TRUE(model->getGroupShareFile(40, got));
}

TEST_F(TeamServicesTest, RefusedShareFileChangesNothingButKeepsTheUpload)
{
    CIMGroupShareFileModel *model = hub()->getGroupShareFileModel();
    CIMGroupShareFileHandler *h = handlers()->GetGroupShareFileHandler();
    CGroupSharedFileItem seeded = item(3, kTeamId);
    model->addShareFile(seeded);
    answerError("add_team_sharefile");
    answerError("remove_team_sharefile");
    ASSERT_TRUE(waitDone(h->addShareFile(kTeamId, "task-1", "/home/a/first.txt", 1, 1)));
    std::list<int32_t> ids{ 3 };
    ASSERT_TRUE(waitDone(h->deleteShareFile(kTeamId, ids)));
    // The removal was issued after the add had finished, so waiting for its event covers the add's
    // as well.
    ASSERT_TRUE(events->waitFor<CIMGroupShareFileRemovedEvent>());
    EXPECT_EQ(events->last<CIMGroupShareFileAddedEvent>().getErrorCode(), 200);
    EXPECT_EQ(events->last<CIMGroupShareFileRemovedEvent>().getErrorCode(), 200);
    CGroupSharedFileItem got;
    // A refused removal must leave the item in the model.
    EXPECT_TRUE(model->getGroupShareFile(3, got));
    // The local path is kept by task id when the upload is announced and does not depend on the
    // server accepting it.
    EXPECT_EQ(h->FindMyUploadShareFile("task-1"), "/home/a/first.txt");

    // A task id registered again names the later file; an unknown one none.
    ASSERT_TRUE(waitDone(h->addShareFile(kTeamId, "task-1", "/home/a/second.txt", 1, 1)));
    EXPECT_EQ(h->FindMyUploadShareFile("task-1"), "/home/a/second.txt");
    // An unknown task id gives an empty path, so a caller can tell that the upload was not made by
    // this client.
    EXPECT_EQ(h->FindMyUploadShareFile("task-2"), "");
}
