// The shared-file task manager against the real transfer manager, the local file service and
// the team board: uploads end in the add-shared-file command with the task's expiry, downloads in
// TaskDownloadComplete with the shared file's id first, duplicates by task id and by path add
// nothing, an error removes row and record, clear history keeps the running and paused rows, the
// start / pause guard, and a new manager lists the finished transfers from the ShareFiles table.
#include "KxClientCoreTest.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "LocalTeamServer.h"
#include "controls/CKxPushButton.h"
#include "fileshare/CKXFileShareTransmit.h"
#include "fileshare/CKXFileShareTransmitItem.h"
#include "fileshare/CKXFileShareTransmitLogo.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CKxProgressBar.h"
#include "foundation/ClientGlobals.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeShellOpen.h"
#include "store/CSharedFileItem.h"
#include "store/CSharedFileManager.h"
#include "store/CUserAccount.h"

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>

#include <memory>

namespace {

// Alice owns Ops and bob is its only other member. The file server entry points at this machine,
// so uploads and downloads move real bytes.
const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"file_server": {"ip": "127.0.0.1"}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"}
  ],
  "teams": [
    {"team_id": "1000000000000001", "name": "Ops", "type": "group",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]}
  ]
})";

class FileShareTransmitTest : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        startClient(kFixture, "alice", "alice-pass");
        if (HasFatalFailure())
            return;
        CIMFileTransferManager *manager = CIMFileTransferManager::GetInstance();
        manager->setTickInterval(10);
        manager->setSessionTickInterval(5);
        // Errors are reported in message boxes; each is recorded and answered at once, so a
        // failing transfer does not stop the test at a dialog.
        m_previousAnswerer = CKxMessageBox::SetAnswerer([this](CKxMessageBox *box) {
            boxes << box->GetText();
            return 10;
        });
        // The rows read their time from m_nowMs, which moves only when a test changes it. The
        // two-second guard can thus be checked to the millisecond without waiting.
        CKXFileShareTransmitItem::setClock([this] { return m_nowMs; });
    }
    void TearDown() override
    {
        // The clock and the answerer both capture this fixture and outlive it unless they are
        // taken out here.
        CKXFileShareTransmitItem::setClock({});
        CKxMessageBox::SetAnswerer(m_previousAnswerer);
        CIMFileTransferManager::Release();
        ClientCoreTest::TearDown();
    }
    // Fills the file with a pattern in which neighbouring bytes differ, so a shifted or missing
    // piece shows when a copy is compared. The destructor of f flushes and closes the file before
    // the caller uses the path.
    QString writeFile(const QString &name, int size)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 13);
        f.write(bytes);
        return path;
    }
    CSharedFileManager *table() const { return hub()->getUserAccount()->getSharedFileManager(); }
    // The table hands out records that the caller must delete, which is why they are counted and
    // then freed, here and wherever the tests read them.
    int recordsOfOps() const
    {
        QList<CSharedFileItem *> records = table()->getSharedFiles(kxclienttest::OPS);
        const int n = records.size();
        qDeleteAll(records);
        return n;
    }
    // An index past the end gives a null pointer instead of stopping the program, since value
    // returns a default for it. Index 0 is the task added last.
    CKXFileShareTransmitItem *row(const CKXFileShareTransmit &manager, int index) const
    {
        return manager.tasks().value(index) ? manager.tasks().value(index)->pItem : nullptr;
    }
    bool allFinished(const CKXFileShareTransmit &manager) const
    {
        return manager.GetUnfinishedCount() == 0;
    }

    QStringList boxes;
    qint64 m_nowMs = 100000;
    kxtest::TempDataRoot m_files;

private:
    CKxMessageBox::Answerer m_previousAnswerer;
};

} // namespace

TEST_F(FileShareTransmitTest, UploadsAndDownloadsEndAndAreListedAgainByTheNextManager)
{
    const QString one = writeFile(QStringLiteral("one.txt"), 120000);
    const QString two = writeFile(QStringLiteral("two.pdf"), 80000);
    {
        CKXFileShareTransmit manager(kxclienttest::OPS);
        // isVisibleTo answers for a manager that is itself never shown; isVisible would be false
        // for all its children.
        EXPECT_TRUE(manager.noTaskFrame()->isVisibleTo(&manager));
        EXPECT_FALSE(manager.clearHistoryButton()->isEnabled());
        QSignalSpy counts(&manager, &CKXFileShareTransmit::TaskCountChanged);
        const int added = teamServer().receivedOf(QStringLiteral("add_team_sharefile")).size();
        ASSERT_TRUE(
            manager.AddTransferTask(kxclienttest::OPS, QString(), one, true, false, 120000));
        ASSERT_TRUE(manager.AddTransferTask(kxclienttest::OPS, QString(), two, true, false, 80000));
        // A duplicate is still answered with true, as the file is being taken care of, but adds no
        // row, no record and no count signal. The checks below see two of each.
        EXPECT_TRUE(manager.AddTransferTask(kxclienttest::OPS, QString(), one, true, false, 120000))
            << "a duplicate by path";
        ASSERT_EQ(manager.tasks().size(), 2);
        EXPECT_EQ(row(manager, 0)->record()->m_strFilePath, two) << "newest first";
        // The container grows by 64 for each row, so two rows give 128.
        EXPECT_EQ(manager.taskContainer()->height(), 2 * 64);
        EXPECT_TRUE(manager.clearHistoryButton()->isEnabled());
        EXPECT_FALSE(manager.noTaskFrame()->isVisibleTo(&manager));
        EXPECT_EQ(manager.GetUnfinishedCount(), 2);
        EXPECT_EQ(counts.size(), 2);
        EXPECT_EQ(recordsOfOps(), 2);
        // The logo state of an upload is -1 while it is under way and 0 once it has ended; a
        // running download shows 1, as the next test checks.
        EXPECT_EQ(row(manager, 0)->logo()->state(), -1);
        ASSERT_TRUE(kxtest::waitUntil([&] { return allFinished(manager); }, 20000));
        // Two signals for the two additions and two more for the two endings.
        EXPECT_EQ(counts.size(), 4);
        // Each upload is added to the group's shared files with the expiry the task reported.
        ASSERT_TRUE(kxtest::waitUntil(
            [&] {
                // A row counts as finished before its command has reached the server, so this
                // needs a wait of its own after the one above.
                return teamServer().receivedOf(QStringLiteral("add_team_sharefile")).size()
                    == added + 2;
            },
            10000));
        for (int i = 0; i < 2; ++i) {
            const CKXFileShareTransmitItem *r = row(manager, i);
            EXPECT_TRUE(r->progressBar()->isHidden());
            EXPECT_FALSE(r->statusLabel()->isHidden());
            EXPECT_TRUE(r->statusLabel()->text().startsWith(QStringLiteral("Uploaded  ")));
            EXPECT_FALSE(r->openButton()->isHidden());
            EXPECT_TRUE(r->startPauseButton()->isHidden());
            EXPECT_EQ(r->logo()->state(), 0);
            // The expiry arrives with the end of the task, so it can be checked only now.
            EXPECT_GT(r->expireDay(), 0u);
        }
    }
    EXPECT_EQ(recordsOfOps(), 2) << "finished transfers stay in the table";

    // The next manager of the group lists them, the last record read on top, finished.
    CKXFileShareTransmit again(kxclienttest::OPS);
    // The first manager was destroyed with its block, so these rows can come only from the
    // ShareFiles table.
    ASSERT_EQ(again.tasks().size(), 2);
    EXPECT_EQ(again.GetUnfinishedCount(), 0);
    // With no unfinished row there is no progress to show, and the timer stays off.
    EXPECT_FALSE(again.isProgressTimerActive());
    QList<CSharedFileItem *> records = table()->getSharedFiles(kxclienttest::OPS);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(row(again, 0)->record()->m_nID, records.last()->m_nID);
    qDeleteAll(records);
    for (int i = 0; i < 2; ++i) {
        // A row built from a finished record never gets a progress bar. A row that finished while
        // shown has one that is hidden, so code that uses the pointer must allow for null.
        EXPECT_EQ(row(again, i)->progressBar(), nullptr);
        EXPECT_FALSE(row(again, i)->openButton()->isHidden()) << "the file is there";
    }
    QString found;
    // The id is unknown, so the match rests on file name and size: one.txt with 120000 bytes is
    // found although it was uploaded, and the same name with 5 bytes is not.
    EXPECT_TRUE(again.FindFinishedDownload(
        QStringLiteral("other-id"), QStringLiteral("one.txt"), 120000, found));
    EXPECT_EQ(found, one);
    EXPECT_FALSE(again.FindFinishedDownload(
        QStringLiteral("other-id"), QStringLiteral("one.txt"), 5, found));

    // Opening goes through the desktop, a program is only shown.
    auto shell = std::make_shared<FakeShellOpen>();
    KxPlatform::ScopedOverride<IShellOpen> scope(&KxPlatform::setShellOpen, shell);
    row(again, 0)->openButton()->click();
    ASSERT_EQ(shell->requests().size(), 1);
    EXPECT_EQ(shell->requests().first().kind, FakeShellOpen::OpenUrl);
    // The executable bit alone changes what the button does: the same click then shows the file in
    // its folder and does not start it.
    QFile::setPermissions(row(again, 1)->record()->m_strFilePath,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    row(again, 1)->openButton()->click();
    ASSERT_EQ(shell->requests().size(), 2);
    EXPECT_EQ(shell->requests().last().kind, FakeShellOpen::ShowInFileManager);
    // A file gone since: the button hides and the user is told.
    QFile::remove(row(again, 0)->record()->m_strFilePath);
    row(again, 0)->openButton()->click();
    // Still two requests: the file is looked for before the desktop is asked, so a missing one
    // never reaches it.
    EXPECT_EQ(shell->requests().size(), 2);
    EXPECT_TRUE(row(again, 0)->openButton()->isHidden());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first(), "The file is no longer on this computer.");

    // Clear history removes the finished rows and their records.
    again.SLOT_ClearHistroyBtnClicked();
    EXPECT_TRUE(again.tasks().isEmpty());
    // Clearing removes the rows' records as well; if they stayed, the next manager would list the
    // transfers again.
    EXPECT_EQ(recordsOfOps(), 0);
    EXPECT_FALSE(again.clearHistoryButton()->isEnabled());
    EXPECT_TRUE(again.noTaskFrame()->isVisibleTo(&again));
}

TEST_F(FileShareTransmitTest, ADownloadAnnouncesTheSharedFilesIdAndAnErrorLeavesNoTrace)
{
    const QString source = writeFile(QStringLiteral("plan.doc"), 50000);
    QString serverTask;
    {
        // Sends the file under another group, so neither row nor record of this upload is among
        // those of Ops. Only the id the server gave it is carried over, and that is what a
        // download needs.
        CKXFileShareTransmit uploader(QStringLiteral("other-group"));
        QObject::connect(CIMFileTransferManager::GetInstance(),
            &CIMFileTransferManager::taskFinished, &uploader,
            [&](const QString &, const CIMFileTaskParam &t) { serverTask = t.getTaskId(); });
        ASSERT_TRUE(uploader.AddTransferTask(
            QStringLiteral("other-group"), QString(), source, true, false, 50000));
        ASSERT_TRUE(kxtest::waitUntil([&] { return allFinished(uploader); }, 20000));
    }
    ASSERT_FALSE(serverTask.isEmpty());

    CKXFileShareTransmit manager(kxclienttest::OPS);
    // The signal's reference arguments cannot be recorded by a spy.
    QList<QStringList> downloaded;
    QObject::connect(&manager, &CKXFileShareTransmit::TaskDownloadComplete, &manager,
        [&](QString &id, QString &path, qulonglong &size, QString &taskId) {
            downloaded << QStringList { id, path, QString::number(size), taskId };
        });
    const QString target = m_files.filePath(QStringLiteral("copy.doc"));
    // A download names the server's task and the path to write to, with false in the place where
    // uploads pass true.
    ASSERT_TRUE(
        manager.AddTransferTask(kxclienttest::OPS, serverTask, target, false, false, 50000));
    // The path differs this time and the id is the same, which is enough for a duplicate; the
    // upload test covers the opposite case, an equal path without an id.
    EXPECT_TRUE(manager.AddTransferTask(
        kxclienttest::OPS, serverTask, m_files.filePath("elsewhere.doc"), false, false, 50000))
        << "a duplicate by task id";
    ASSERT_EQ(manager.tasks().size(), 1);
    EXPECT_EQ(row(manager, 0)->logo()->state(), 1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return downloaded.size() == 1; }, 20000));
    EXPECT_EQ(downloaded.first().at(0), serverTask);
    EXPECT_EQ(downloaded.first().at(1), target);
    EXPECT_EQ(downloaded.first().at(2), "50000");
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    QFile original(source);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Compares the content as well, since a file of the right size could still hold its blocks in
    // the wrong order.
    EXPECT_EQ(copy.readAll(), original.readAll());
    EXPECT_TRUE(row(manager, 0)->statusLabel()->text().startsWith(QStringLiteral("Downloaded  ")));

    // A task the server does not know fails: row and record go, the user is told.
    const int before = recordsOfOps();
    ASSERT_TRUE(manager.AddTransferTask(kxclienttest::OPS, QStringLiteral("no-such-task"),
        m_files.filePath("missing.bin"), false, false, 10));
    // The record is written as soon as the task is added, before the server has answered. The
    // failure therefore has to take it out again, or the next manager would list a transfer that
    // never happened.
    EXPECT_EQ(recordsOfOps(), before + 1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !boxes.isEmpty(); }, 20000));
    EXPECT_EQ(boxes.first(), "The transfer of missing.bin failed.");
    EXPECT_EQ(manager.tasks().size(), 1);
    // Back to the one record of the finished download, which the failure of its neighbour must not
    // touch.
    EXPECT_EQ(recordsOfOps(), before);
}

TEST_F(FileShareTransmitTest, PauseResumeGuardAndClearHistoryKeepsUnfinishedRows)
{
    CKXFileShareTransmit manager(kxclienttest::OPS);
    // A download that never ends on its own: a paused row and a finished one.
    ASSERT_TRUE(manager.AddTransferTask(kxclienttest::OPS, QStringLiteral("never-there"),
        m_files.filePath("never.bin"), false, true, 10));
    const QString big = writeFile(QStringLiteral("big.bin"), 4 * 1024 * 1024);
    ASSERT_TRUE(
        manager.AddTransferTask(kxclienttest::OPS, QString(), big, true, false, 4 * 1024 * 1024));
    // The row of big.bin, as the newest task stands first. The pointer stays valid until the row
    // is deleted near the end of the test.
    CKXFileShareTransmitItem *running = row(manager, 0);
    ASSERT_TRUE(running->isRunning());
    const QString firstSession = running->sessionId();
    running->startPauseButton()->click();
    EXPECT_TRUE(running->isRunning()) << "a click in the first 2 s after creation does nothing";
    // The clock goes from 100000 to 102000. Exactly 2000 ms after creation is enough, so the guard
    // refuses only what is less than that.
    m_nowMs += 2000;
    running->startPauseButton()->click();
    EXPECT_FALSE(running->isRunning());
    EXPECT_TRUE(running->progressBar()->leftText().isEmpty());
    // Now 103999, which is 1999 ms after the click accepted at 102000.
    m_nowMs += 1999;
    running->startPauseButton()->click();
    EXPECT_FALSE(running->isRunning()) << "within 2 s of the last accepted click";

    manager.SLOT_ClearHistroyBtnClicked();
    ASSERT_EQ(manager.tasks().size(), 1);
    EXPECT_EQ(row(manager, 0), running) << "the paused row stays";

    // At 104000 the click is accepted, only 1 ms after the refused one: a refused click does not
    // start the two seconds anew.
    m_nowMs += 1;
    running->startPauseButton()->click();
    EXPECT_TRUE(running->isRunning());
    EXPECT_NE(running->sessionId(), firstSession) << "a resume is a new session";
    // Created this late so that it records only the deletion, not the additions and the clearing
    // before it.
    QSignalSpy counts(&manager, &CKXFileShareTransmit::TaskCountChanged);
    running->deleteButton()->click();
    EXPECT_TRUE(manager.tasks().isEmpty());
    EXPECT_EQ(counts.size(), 1);
    // Deleting a running row removes its record too, and the finished one went with the history,
    // so nothing is left.
    EXPECT_EQ(recordsOfOps(), 0);
    EXPECT_FALSE(manager.clearHistoryButton()->isEnabled());
}

TEST_F(FileShareTransmitTest, ThePopupAtBothFactors)
{
    const QString done
        = writeFile(QStringLiteral("a-rather-long-file-name-for-the-label.xlsx"), 3000);
    for (double factor : { 1.0, 1.5 }) {
        SCOPED_TRACE(factor);
        KxClient::setUIFactor(factor);
        CKXFileShareTransmit manager(kxclienttest::OPS);
        // Added first and already finished, so it becomes row 1 once t2 is placed above it.
        ASSERT_TRUE(manager.AddTransferTask(kxclienttest::OPS, "t1", done, true, true, 3000));
        ASSERT_TRUE(manager.AddTransferTask(
            kxclienttest::OPS, "t2", m_files.filePath("paused.zip"), false, false, 900000));
        // Each part is scaled and cut by itself before the sum: at 1.5 the height is 13 + 525 - 1
        // = 537 and the width 423, at 1.0 they are 358 and 282.
        EXPECT_EQ(manager.size(),
            QSize(int(282 * factor), int(9 * factor) + int(350 * factor) - int(1 * factor)));
        manager.ShowPopup(false);
        ASSERT_TRUE(kxtest::waitUntil([&] { return manager.isVisible(); }));
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(row(manager, i)->height(), int(64 * factor));
        // The name is shortened in the middle: its first 17 characters, then dots, and the end
        // with the extension stays, so the kind of file can still be read.
        EXPECT_TRUE(row(manager, 1)->nameLabel()->text().startsWith("a-rather-long-fil..."));
        EXPECT_TRUE(row(manager, 1)->nameLabel()->text().endsWith(".xlsx"));
        const QImage shot
            = kxtest::grabToFile(&manager, QStringLiteral("taskmanager-%1").arg(factor, 0, 'f', 1));
        ASSERT_FALSE(shot.isNull());
        // The finished row's face is white.
        const QPoint inRow
            = row(manager, 1)->mapTo(&manager, QPoint(row(manager, 1)->width() / 2, 3));
        EXPECT_EQ(shot.pixelColor(inRow).name(), "#ffffff");
        // Takes the record of t1 out of the table. The manager of the next pass would otherwise
        // list it from there and treat the same task as a duplicate.
        manager.SLOT_ClearHistroyBtnClicked();
    }
    KxClient::setUIFactor(1.0);
}
