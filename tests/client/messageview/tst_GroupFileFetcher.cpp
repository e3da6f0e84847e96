// The group shared-file fetcher against the in-process local server: a fetch from the server
// lists the group's files in the model's order with their times as local times, a second fetch
// while one runs asks nothing, a group without files ends at once and empty, and a fetch that
// never completes ends on its time-out.
#include "KxClientCoreTest.h"
#include "KxTestLoop.h"
#include "LocalTeamServer.h"
#include "messageview/CKxGroupFileFetcher.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupShareFileModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/teamservices/CIMGroupShareFileHandler.h"
#include "teams/TeamEvents.h"

#include <QSignalSpy>

namespace {

class GroupFileFetcherTest : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        signInToTeams("alice", "alice-pass");
        if (HasFatalFailure())
            return;
        events->record<CIMGroupShareFileAddedEvent>(IMEVENT_GROUP_SHARE_FILE_ADDED);
        events->record<CIMGroupShareFileGetListEvent>(IMEVENT_GROUP_SHARE_FILE_GET_LIST);
    }
    int listRequests() const
    {
        return teamServer().receivedOf(QStringLiteral("get_team_sharefile_list")).size();
    }
    // Calls LoadFromModel on each list event of the fetcher's group, as the panel does.
    void actAsPanel(CKxGroupFileFetcher &fetcher)
    {
        m_seen = events->all<CIMGroupShareFileGetListEvent>().size();
        m_panel.setInterval(5);
        QObject::connect(&m_panel, &QTimer::timeout, [this, &fetcher] {
            const auto lists = events->all<CIMGroupShareFileGetListEvent>();
            for (; m_seen < lists.size(); ++m_seen)
                fetcher.LoadFromModel(QString::fromStdString(lists.at(m_seen).getGroupId()));
        });
        m_panel.start();
    }

    QTimer m_panel;
    int m_seen = 0;
};

} // namespace

TEST_F(GroupFileFetcherTest, ListsTheGroupsFilesFromTheServer)
{
    CIMGroupShareFileHandler *files = handlers()->GetGroupShareFileHandler();
    const struct
    {
        const char *task;
        const char *path;
        quint64 size;
    } shared[] = { { "task-1", "/tmp/one.pdf", 10 }, { "task-2", "/tmp/two.docx", 5000000000ULL },
        { "task-3", "/tmp/three.txt", 3 } };
    for (const auto &f : shared)
        ASSERT_NE(files->addShareFile(kxclienttest::OPS, f.task, f.path, f.size, 3600), 0);
    ASSERT_TRUE(events->waitFor<CIMGroupShareFileAddedEvent>(3));
    // The model forgets them: only the server's list can bring them back.
    hub()->getGroupShareFileModel()->removeAll(kxclienttest::OPS);

    CKxGroupFileFetcher fetcher;
    QSignalSpy fetched(&fetcher, &CKxGroupFileFetcher::OnFileItemFetched);
    actAsPanel(fetcher);
    const int before = listRequests();
    fetcher.Fetch(kxclienttest::OPS, true);
    fetcher.Fetch(kxclienttest::OPS, true); // busy: ignored
    fetcher.Fetch(kxclienttest::CHAT, false); // busy: ignored, even from the model
    ASSERT_TRUE(kxtest::waitUntil([&] { return fetched.size() >= 1; }));
    // Requests go out in order on one connection: a second one would have reached the server
    // before the first was answered.
    ASSERT_TRUE(events->drain());
    EXPECT_EQ(fetched.size(), 1);
    EXPECT_EQ(listRequests(), before + 1);
    EXPECT_EQ(fetcher.groupId(), kxclienttest::OPS);
    ASSERT_EQ(fetcher.files().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const GroupShareFileInfo *info = fetcher.files().at(i);
        EXPECT_EQ(info->m_strTaskId, QString::fromLatin1(shared[i].task));
        EXPECT_EQ(info->m_nFileSize, qint64(shared[i].size)) << "sizes are taken whole";
        EXPECT_EQ(info->m_strUploader, "alice");
        EXPECT_GT(info->m_nShareFileId, 0);
        EXPECT_EQ(info->m_nExpireTime, 3600);
        EXPECT_EQ(info->m_timeCreated.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(info->m_nReserved1, 0);
        EXPECT_TRUE(info->m_strReserved1.isEmpty());
    }
    EXPECT_EQ(fetcher.files().at(0)->m_strFileName, "one.pdf");
    EXPECT_LT(fetcher.files().at(0)->m_nShareFileId, fetcher.files().at(2)->m_nShareFileId);
    EXPECT_LT(fetcher.files().at(0)->m_timeCreated, fetcher.files().at(2)->m_timeCreated);
    CGroupSharedFileItem stored;
    ASSERT_TRUE(hub()->getGroupShareFileModel()->getGroupShareFile(
        fetcher.files().at(1)->m_nShareFileId, stored));
    EXPECT_EQ(fetcher.files().at(1)->m_timeUpdated,
        QDateTime::fromSecsSinceEpoch(stored.getUpdateAt(), Qt::LocalTime));

    // Idle again: the next fetch is taken, from the model at once.
    fetcher.Fetch(kxclienttest::OPS, false);
    EXPECT_EQ(fetched.size(), 2);
    EXPECT_EQ(fetcher.files().size(), 3);
}

TEST_F(GroupFileFetcherTest, AGroupWithoutFilesEndsAtOnceEmpty)
{
    CKxGroupFileFetcher fetcher;
    QSignalSpy fetched(&fetcher, &CKxGroupFileFetcher::OnFileItemFetched);
    fetcher.Fetch(kxclienttest::CHAT, false);
    EXPECT_EQ(fetched.size(), 1);
    EXPECT_TRUE(fetcher.files().isEmpty());
    EXPECT_FALSE(fetcher.isFetching());

    actAsPanel(fetcher);
    fetcher.Fetch(kxclienttest::TEAM_OTHER, true);
    ASSERT_TRUE(kxtest::waitUntil([&] { return fetched.size() >= 2; }));
    EXPECT_TRUE(fetcher.files().isEmpty());
}

TEST_F(GroupFileFetcherTest, AFetchThatIsNeverCompletedEndsOnItsTimeOut)
{
    CKxGroupFileFetcher fetcher;
    fetcher.setFetchTimeoutMs(50);
    QSignalSpy fetched(&fetcher, &CKxGroupFileFetcher::OnFileItemFetched);
    // Nobody calls LoadFromModel: the list event goes unheard.
    fetcher.Fetch(kxclienttest::OPS, true);
    EXPECT_TRUE(fetcher.isFetching());
    ASSERT_TRUE(kxtest::waitUntil([&] { return fetched.size() >= 1; }));
    EXPECT_FALSE(fetcher.isFetching());
    EXPECT_TRUE(fetcher.files().isEmpty());
    // A late completion finds nothing running and changes nothing.
    fetcher.LoadFromModel(kxclienttest::OPS);
    EXPECT_EQ(fetched.size(), 1);
    // The next fetch is accepted.
    fetcher.Fetch(kxclienttest::OPS, false);
    EXPECT_EQ(fetched.size(), 2);
}
