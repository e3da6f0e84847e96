// The group shared-files panel signed in to the in-process local server (alice owns Ops): the
// file classes by table, the order with equal times, the upload limits, a list from the server
// with its counts and searches, role events of another group, the delete prompts with and
// without rights, an upload before the page was opened, and downloads of checked files into a
// folder under free names.
#include "KxClientCoreTest.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "LocalTeamServer.h"
#include "controls/CKxPushButton.h"
#include "fileshare/CKXFileShare.h"
#include "fileshare/CKXFileShareTransmit.h"
#include "fileshare/CKxFileShareClassify.h"
#include "fileshare/CKxFileShareTree.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/ClientGlobals.h"
#include "messageview/CKxGroupFileFetcher.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeFileDialogs.h"
#include "runtime/CIMEventBus.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/teamservices/CIMGroupShareFileHandler.h"
#include "teams/TeamEvents.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

#include <memory>

namespace {

TEST(FileShareClasses, ByExtension)
{
    const struct
    {
        const char *name;
        // The class number expected from FileClassOf. Only the text after the last dot counts, in
        // either case: a.b.pdf is 2 through pdf, while x.tar.gz is judged by gz and falls to 5, as
        // do names with no extension or with nothing after the dot.
        int type;
    } rows[] = { { "A.TXT", 2 }, { "x.tar.gz", 5 }, { "README", 5 }, { "photo.JPeG", 1 },
        { "song.mp3", 4 }, { "clip.wmv", 3 }, { "deck.pptx", 2 }, { "name.", 5 },
        { "a.b.pdf", 2 } };
    for (const auto &r : rows)
        EXPECT_EQ(CKXFileShare::FileClassOf(QString::fromUtf8(r.name)), r.type) << r.name;
}

// The sort has to be stable. Three records share the time t0 + 60 and must keep the order in which
// they were fetched, or rows with equal times could change places from one reload to the next.
TEST(FileShareClasses, NewestFirstEqualTimesInFetchedOrder)
{
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1767000000);
    // Holds the records for the length of the test; fetched and the ordered list carry plain
    // pointers to them.
    std::vector<std::unique_ptr<GroupShareFileInfo>> owned;
    QList<GroupShareFileInfo *> fetched;
    for (const auto &[name, offset] : std::vector<std::pair<const char *, int>> { { "old", 0 },
             { "same-1", 60 }, { "newest", 120 }, { "same-2", 60 }, { "same-3", 60 } }) {
        owned.emplace_back(new GroupShareFileInfo());
        owned.back()->m_strFileName = QString::fromUtf8(name);
        owned.back()->m_timeCreated = t0.addSecs(offset);
        fetched << owned.back().get();
    }
    QStringList order;
    for (const GroupShareFileInfo *r : CKXFileShare::OrderByTime(fetched))
        order << r->m_strFileName;
    EXPECT_EQ(order, QStringList({ "newest", "same-1", "same-2", "same-3", "old" }));
}

// Ops owned by alice, with bob and carol as members, and the file service.
const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"file_server": {"ip": "127.0.0.1"}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token"}
  ],
  "teams": [
    {"team_id": "1000000000000001", "name": "Ops", "type": "group",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}, {"account": "carol"}]},
    {"team_id": "1000000000000003", "name": "Other", "type": "group",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]}
  ]
})";

class FileShareTest : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        // startClient reports trouble through fatal assertions, which leave only the function they
        // stand in. The check after it keeps SetUp from going on with a client that never signed
        // in.
        startClient(kFixture, "alice", "alice-pass");
        if (HasFatalFailure())
            return;
        // Alice, bob and carol: the tests begin only when the client knows all three members of
        // Ops, because roles and rights depend on that list.
        ASSERT_TRUE(waitForMembers(kxclienttest::OPS, 3));
        CIMFileTransferManager *manager = CIMFileTransferManager::GetInstance();
        // Short ticks make the transfers advance quickly, so the waits in the tests end well
        // before their timeouts.
        manager->setTickInterval(10);
        manager->setSessionTickInterval(5);
        // Message boxes are answered in code, so no test blocks on a dialog. The text of each box
        // is kept in boxes in the order shown, and the current value of answer is returned as the
        // user's choice.
        m_previous = CKxMessageBox::SetAnswerer([this](CKxMessageBox *box) {
            boxes << box->GetText();
            return answer;
        });
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so the previous one goes back first. The panel is
        // then destroyed while the transfer manager and the signed-in client still exist, and the
        // base class takes the client down last.
        CKxMessageBox::SetAnswerer(m_previous);
        panel.reset();
        CIMFileTransferManager::Release();
        ClientCoreTest::TearDown();
    }
    // Adds entries to the shared list of Ops without uploading anything: the paths under /tmp need
    // not exist. Task ids restart at task-1 and sizes at 1000 on each call, so a second call in
    // one test would repeat the ids.
    void share(const QStringList &names)
    {
        CIMGroupShareFileHandler *files = handlers()->GetGroupShareFileHandler();
        // Counting from the present number of commands lets the wait below see just the commands
        // of this call. It ends when the server has received one for each name, so a panel opened
        // afterwards finds them all.
        const int before = teamServer().receivedOf(QStringLiteral("add_team_sharefile")).size();
        for (int i = 0; i < names.size(); ++i)
            ASSERT_NE(files->addShareFile(kxclienttest::OPS, QStringLiteral("task-%1").arg(i + 1),
                          QStringLiteral("/tmp/") + names.at(i), 1000 + i, 0),
                0);
        ASSERT_TRUE(kxtest::waitUntil([&] {
            return teamServer().receivedOf(QStringLiteral("add_team_sharefile")).size()
                == before + names.size();
        }));
    }
    // A panel of Ops, shown and loaded from the server.
    void open(const QString &ownId, bool mayDeleteAll)
    {
        // The assignment destroys a previous panel only after the new one is built. Tests that
        // open a second panel therefore reset the first, so that two panels of Ops never listen
        // side by side.
        panel = std::make_unique<CKXFileShare>(kxclienttest::OPS, ownId, mayDeleteAll);
        panel->resize(800, 500);
        panel->show();
        panel->ShowFileShare();
        // The loading frame covers the page until the server's list has been turned into rows;
        // before it hides, row counts and labels mean nothing.
        ASSERT_TRUE(kxtest::waitUntil([&] { return !panel->loadingFrame()->isVisible(); }, 10000));
    }
    int rows() const { return panel->model()->rowCount(); }
    // The names in the order of the rows, so a caller that does not care about the order has to
    // sort them first.
    QStringList rowNames() const
    {
        QStringList names;
        for (int r = 0; r < rows(); ++r)
            names << panel->model()->itemAt(r)->GetRecord()->m_strFileName;
        return names;
    }
    // A class or search choice, as the pane reports it, and the rebuild it causes.
    void choose(int type, const QString &key)
    {
        // The slot is called directly, which leaves out the pane and its search delay. For a
        // choice that equals the current one no loading starts, and the wait returns at once.
        panel->SLOT_classifyClick(type, key);
        ASSERT_TRUE(kxtest::waitUntil([&] { return !panel->loadingFrame()->isVisible(); }));
    }

    std::unique_ptr<CKXFileShare> panel;
    QStringList boxes;
    int answer = 10;
    kxtest::TempDataRoot m_files;

private:
    CKxMessageBox::Answerer m_previous;
};

} // namespace

TEST_F(FileShareTest, ListsClassifiesAndSearches)
{
    share({ "A.TXT", "x.tar.gz", "README", "Report.doc", "pic.png" });
    open(QStringLiteral("alice"), true);
    EXPECT_EQ(rows(), 5);
    EXPECT_TRUE(panel->view()->isVisible());
    EXPECT_EQ(panel->totalCountLabel()->text(), "5 files in all");
    // Key 0 holds the total, the other keys one class each: pic.png gives 1, A.TXT and Report.doc
    // give 2, x.tar.gz and README give 5. Classes without files are present with a zero, not left
    // out.
    const QMap<int, int> counts { { 0, 5 }, { 1, 1 }, { 2, 2 }, { 3, 0 }, { 4, 0 }, { 5, 2 } };
    EXPECT_EQ(panel->classCounts(), counts);
    choose(2, QString());
    QStringList documents = rowNames();
    // Sorted by name because this check is about membership of the class, not about the time order
    // of the rows.
    documents.sort();
    EXPECT_EQ(documents, QStringList({ "A.TXT", "Report.doc" }));
    choose(0, QStringLiteral("rep"));
    EXPECT_EQ(rowNames(), QStringList { "Report.doc" }) << "case-insensitive";
    choose(0, QStringLiteral("zzz"));
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(panel->noFilesFrame()->isVisible());
    EXPECT_EQ(panel->totalCountLabel()->text(), "5 files in all") << "the total counts all files";
    // The counts are taken over the whole list before class and search narrow it, so a search
    // without a hit leaves them as they were.
    EXPECT_EQ(panel->classCounts(), counts);
    // The same choice again does not reload.
    const int fetches = teamServer().receivedOf(QStringLiteral("get_team_sharefile_list")).size();
    panel->SLOT_classifyClick(0, QStringLiteral("zzz"));
    // Checked without running the event loop: a reload would have shown the loading frame already
    // within the call.
    EXPECT_FALSE(panel->loadingFrame()->isVisible());
    EXPECT_EQ(teamServer().receivedOf(QStringLiteral("get_team_sharefile_list")).size(), fetches);
}

TEST_F(FileShareTest, AGroupWithoutFilesShowsTheEmptyPage)
{
    open(QStringLiteral("alice"), true);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(panel->noFilesFrame()->isVisible());
    // The list and the empty page exclude each other; here the page must have taken the place of
    // the view, not merely lie on top of an empty one.
    EXPECT_FALSE(panel->view()->isVisible());
    EXPECT_EQ(panel->totalCountLabel()->text(), "0 files in all");
    const QImage shot = kxtest::grabToFile(panel.get(), QStringLiteral("panel-empty"));
    EXPECT_FALSE(shot.isNull());
}

TEST_F(FileShareTest, UploadLimits)
{
    // Makes a file of the given size without writing its bytes: resize only moves the end, so on a
    // file system with sparse files the gigabyte cases cost almost no disk space or time.
    const auto sparse = [&](const char *name, qint64 size) {
        const QString path = m_files.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(size));
        return path;
    };
    // 1024000000 is 1000 * 1024 * 1000 and still passes; 1025024000 is 1001 of the same units and
    // is refused. The refusal must name the 1000 in its text.
    EXPECT_TRUE(CKXFileShare::CheckUploadSizes({ sparse("fits.bin", 1024000000) }));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(CKXFileShare::CheckUploadSizes({ sparse("big.bin", 1025024000) }));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.last().contains("1000"));
    EXPECT_FALSE(CKXFileShare::CheckUploadSizes({ sparse("empty.bin", 0) }));
    EXPECT_EQ(boxes.last(), "An empty file cannot be uploaded.");
    // Only the last part of the path is measured, without the /x/ before it, and the file need not
    // exist: 200 characters pass, 201 do not.
    EXPECT_TRUE(CKXFileShare::CheckUploadNames({ QStringLiteral("/x/") + QString(200, 'n') }));
    EXPECT_FALSE(CKXFileShare::CheckUploadNames({ QStringLiteral("/x/") + QString(201, 'n') }));
    // One box for each refusal so far: too big, empty, name too long. The two accepted inputs
    // showed none.
    EXPECT_EQ(boxes.size(), 3);

    // Dropped files: a long name is reported before an empty file, and nothing goes.
    CKXFileShare dropTarget(kxclienttest::OPS, QStringLiteral("alice"), true);
    const QString good = sparse("good.txt", 10);
    dropTarget.UploadFiles(
        { good, sparse("empty2.bin", 0), QStringLiteral("/x/") + QString(201, 'n') });
    EXPECT_EQ(boxes.last(), "The file name is too long (at most 200 characters).");
    // The drop is taken as a whole: good.txt is valid, yet it does not start either when one of
    // its companions is refused.
    EXPECT_EQ(dropTarget.GetUnfinishedTaskCount(), 0);
    dropTarget.UploadFiles({ good, sparse("empty3.bin", 0) });
    EXPECT_EQ(boxes.last(), "An empty file cannot be uploaded.");
    EXPECT_EQ(dropTarget.GetUnfinishedTaskCount(), 0);
}

TEST_F(FileShareTest, AFileSentBeforeThePageWasOpenedIsUploaded)
{
    CKXFileShare page(kxclienttest::OPS, QStringLiteral("alice"), true);
    // The task manager is created on first use. This page is never shown or loaded, so the upload
    // below has to create it.
    EXPECT_EQ(page.taskManager(), nullptr);
    const QString path = m_files.filePath("sent.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello group");
    // Closing flushes the buffered text to disk; the upload reads the file by its path and could
    // otherwise find it empty.
    f.close();
    const int before = teamServer().receivedOf(QStringLiteral("add_team_sharefile")).size();
    page.UploadFile(path);
    ASSERT_NE(page.taskManager(), nullptr);
    EXPECT_EQ(page.GetUnfinishedTaskCount(), 1);
    // isHidden is asked here and not isVisible: a child of a window that was never shown is not
    // visible, whatever its own flag says.
    EXPECT_FALSE(page.taskBadge()->isHidden());
    // The command is the last link of the chain: the bytes go to the file service first, and only
    // a finished upload is added to the group's list. Hence the longer timeout.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            return teamServer().receivedOf(QStringLiteral("add_team_sharefile")).size()
                == before + 1;
        },
        20000));
    EXPECT_TRUE(kxtest::waitUntil([&] { return page.taskBadge()->isHidden(); }));
}

TEST_F(FileShareTest, RolesAndDeletePrompts)
{
    share({ "mine.txt", "theirs.txt" });
    // As a member who uploaded nothing: checking other people's files cannot delete them.
    open(QStringLiteral("carol"), false);
    ASSERT_EQ(rows(), 2);
    const int removes = teamServer().receivedOf(QStringLiteral("remove_team_sharefile")).size();
    panel->view()->SelectAll();
    // Called by hand after SelectAll so that the panel looks at the check marks again and enters
    // selection mode. The invalid index shows that the state comes from all rows, not from the one
    // passed in.
    panel->SLOT_SelectStateChanged(QModelIndex());
    EXPECT_TRUE(panel->isSelectionMode());
    panel->SLOT_DeleteBtnClicked();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.last().startsWith("2 files are selected.")) << boxes.last().toStdString();
    // Both files were uploaded by alice and carol may not delete all, so none of the two remains
    // for her. The box is answered like any other, and still no command may follow.
    EXPECT_TRUE(boxes.last().endsWith("You may delete 0 of them."));
    // Gives a wrongly sent command time to reach the server; without it the unchanged count below
    // would prove nothing.
    ASSERT_TRUE(settle());
    EXPECT_EQ(teamServer().receivedOf(QStringLiteral("remove_team_sharefile")).size(), removes);

    // A role event of another group changes nothing.
    auto *other = new CIMGroupManagerAddedEvent();
    // The panel has to compare the team of the event with its own. If it did not, this event could
    // end the selection or change the rights of a panel that shows Ops.
    other->setTeamID(kxclienttest::TEAM_OTHER);
    CIMEventBus::GetInstance()->postEvent(other);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(panel->isSelectionMode());
    EXPECT_FALSE(panel->mayDeleteAll());

    // As the owner: the checked files go after a Yes.
    panel.reset();
    open(QStringLiteral("alice"), true);
    panel->view()->SelectAll();
    panel->SLOT_SelectStateChanged(QModelIndex());
    panel->SLOT_DeleteBtnClicked();
    EXPECT_TRUE(boxes.last().contains("2 of them can be deleted by you"))
        << boxes.last().toStdString();
    // The count rises by one, not by two: both checked files travel in a single remove command.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return teamServer().receivedOf(QStringLiteral("remove_team_sharefile")).size()
            == removes + 1;
    }));
    EXPECT_FALSE(panel->isSelectionMode());
    // The removal notice reloads the list: the files are gone.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return rows() == 0 && panel->noFilesFrame()->isVisible(); }, 10000));
}

TEST_F(FileShareTest, CheckedFilesDownloadIntoAFolderUnderFreeNames)
{
    // A real file on the file server, shared under a hostile name.
    const QString source = m_files.filePath("plan.txt");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the plan");
    }
    QString taskId;
    {
        // The upload runs under another group name, so its task does not turn up among those of
        // Ops. What the test needs from it is the task id under which the file service now keeps
        // the bytes.
        CKXFileShareTransmit uploader(QStringLiteral("elsewhere"));
        // With uploader as the context object the connection ends together with it, so the later
        // downloads, which finish through the same manager, cannot overwrite taskId.
        QObject::connect(CIMFileTransferManager::GetInstance(),
            &CIMFileTransferManager::taskFinished, &uploader,
            [&](const QString &, const CIMFileTaskParam &t) { taskId = t.getTaskId(); });
        ASSERT_TRUE(uploader.AddTransferTask(
            QStringLiteral("elsewhere"), QString(), source, true, false, 8));
        ASSERT_TRUE(kxtest::waitUntil([&] { return !taskId.isEmpty(); }, 20000));
    }
    // The entry joins the real task id to a name that climbs two folders up. The size 8 is the
    // length of "the plan".
    ASSERT_NE(handlers()->GetGroupShareFileHandler()->addShareFile(
                  kxclienttest::OPS, taskId, QStringLiteral("../../plan.txt"), 8, 0),
        0);
    open(QStringLiteral("alice"), true);
    ASSERT_EQ(rows(), 1);
    const QString folder = m_files.filePath("into") + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // Occupies the name that is left of ../../plan.txt once its folders are dropped, so the
        // download is forced to choose a numbered one.
        QFile taken(folder + "plan.txt");
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("keep");
    }
    auto dialogs = std::make_shared<FakeFileDialogs>();
    dialogs->choose({ folder });
    // The fake dialog answers the folder question with the prepared folder; the override lasts
    // until the end of the test.
    KxPlatform::ScopedOverride<IFileDialogs> scope(&KxPlatform::setFileDialogs, dialogs);
    panel->view()->SelectAll();
    panel->SLOT_SelectStateChanged(QModelIndex());
    panel->SLOT_DowloadBtnClicked();
    EXPECT_FALSE(panel->isSelectionMode());
    ASSERT_NE(panel->taskManager(), nullptr);
    ASSERT_TRUE(kxtest::waitUntil([&] { return panel->GetUnfinishedTaskCount() == 0; }, 20000));
    // Two files are expected: the one that was there and the download. An overwrite would leave
    // only one, and so would a file written outside the folder.
    QStringList got = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(got.size(), 2) << got.join(',').toStdString();
    EXPECT_TRUE(got.contains("plan.txt"));
    QString fresh = got.at(0) == "plan.txt" ? got.at(1) : got.at(0);
    // Any number is accepted because the counter is shared by the whole process, and earlier
    // collisions may have moved it on.
    EXPECT_TRUE(QRegularExpression("^plan\\(\\d+\\)\\.txt$").match(fresh).hasMatch())
        << fresh.toStdString();
    QFile kept(folder + "plan.txt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    QFile copy(folder + fresh);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("the plan"));
    EXPECT_FALSE(QFileInfo::exists(m_files.filePath("plan(1).txt")));
}

TEST_F(FileShareTest, PanelAtBothFactors)
{
    share({ "budget.xlsx", "photo.png", "notes.txt" });
    for (double factor : { 1.0, 1.5 }) {
        // Set before the panel is built, so that its parts are laid out with this factor from the
        // start.
        KxClient::setUIFactor(factor);
        open(QStringLiteral("alice"), true);
        panel->resize(int(800 * factor), int(500 * factor));
        // Scaled sizes are cut, not rounded: at 1.5 the bar is 97 high (from 97.5) and the pane
        // 292 wide (from 292.5).
        EXPECT_EQ(panel->topBar()->height(), int(65 * factor));
        EXPECT_EQ(panel->classifyPane()->width(), int(195 * factor));
        const QImage shot
            = kxtest::grabToFile(panel.get(), QStringLiteral("panel-%1").arg(factor, 0, 'f', 1));
        ASSERT_FALSE(shot.isNull());
        // The panel goes before the factor changes, so none lives through a change of scale.
        panel.reset();
    }
    KxClient::setUIFactor(1.0);
}
