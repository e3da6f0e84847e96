// The per-chat transfer list against the real transfer manager and the local server's file
// service: offline uploads end in their file message, offline downloads record their path, post
// the downloaded event and send the receipt only for single chats (also when the message is
// gone), an online file is accepted into the receive folder under a free name, an online file
// crosses to bob's core in a process of its own, a cancel before
// acceptance ends the row at once, the switch to offline keeps to its limit, a refused
// connection shows the error with its code, and the rows look right at both factors.
#include "KxClientCoreTest.h"
#include "KxClientPeer.h"
#include "KxFileMessages.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "LocalImServer.h"
#include "LocalMessageRouter.h"
#include "controls/CKxToolButton.h"
#include "fileshare/CKXFileTransmit.h"
#include "fileshare/CKXFileTransmitItem.h"
#include "fileshare/IKXFileTransmitHost.h"
#include "fileshare/KxFileNames.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/ClientGlobals.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMEventBus.h"
#include "session/messages/CMessageObj.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>

#include <memory>

namespace {

// Stands in for the chat window and notes what the list tells it. It keeps ids and body texts
// instead of the item pointer, so a test needn't know how long an item lives.
class Host : public QWidget, public IKXFileTransmitHost
{
public:
    void UpdateFileMessage(const QString &messageId) override { updated << messageId; }
    void OnNewMessage(CMessageItem *item) override { notices << item->m_strBody; }
    QStringList updated;
    QStringList notices;
};

// Gives the same bytes for the same size and seed, so a test can compute the expected content
// instead of reading the source back. Seed 7 starts 7, 38, 69. The sequence repeats after 256
// bytes, and another seed shifts it, so mixed-up files of different seeds don't compare equal.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed) & 0xff);
    return bytes;
}

// A file that can't be opened reads as empty. Compared with a non-empty pattern, a missing file
// therefore fails the check like wrong content does.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Alice is the account SetUp signs in. Bob is either just the name of the other side or, in the
// test with a second process, a client that signs in with the entry here.
const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"file_server": {"ip": "127.0.0.1"}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"}
  ]
})";

class FileTransmitTest : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        startClient(kFixture, "alice", "alice-pass");
        // A fatal failure inside startClient() returns only from that call, so it is checked here
        // before the manager is touched.
        if (HasFatalFailure())
            return;
        CIMFileTransferManager *manager = CIMFileTransferManager::GetInstance();
        // Short ticks keep the transfers well within the waits of the tests.
        manager->setTickInterval(10);
        manager->setSessionTickInterval(5);
        // Recording starts before any transfer, so a test can take the number of events so far and
        // wait for one more.
        events->record<CIMMessageFileDownloadedEvent>(IMEVENT_MESSAGE_FILE_DOWNLOADED);
        m_previousAnswerer = CKxMessageBox::SetAnswerer([this](CKxMessageBox *box) {
            boxes << box->GetText();
            return 10;
        });
    }
    // The lists are locals of the tests and are gone by now. Then the host goes, then the two
    // singletons, and the client core of the base class comes last, so nothing that was built on
    // the core is left when it is taken down.
    void TearDown() override
    {
        CKxMessageBox::SetAnswerer(m_previousAnswerer);
        host.reset();
        CKxMsgSender::Release();
        CIMFileTransferManager::Release();
        ClientCoreTest::TearDown();
    }
    // The file is closed when the function returns, so all bytes are written before a caller hands
    // the path to a transfer.
    QString writeFile(const QString &name, int size, int seed)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pattern(size, seed));
        return path;
    }
    // Messages the server routed whose text holds the needle.
    int routedWith(const QString &needle) const
    {
        // Counts over the whole log since the server started, not since the last call, and
        // searches the full JSON of each message. A task id thus matches in any field, and a later
        // message about the same file raises the count from 1 to 2.
        int n = 0;
        for (const QJsonObject &m : servers->imServer()->messages().log())
            n += QString::fromUtf8(QJsonDocument(m).toJson()).contains(needle);
        return n;
    }
    CMessageHistoryManager *store() const
    {
        return hub()->getUserAccount()->getMessageHistoryManager();
    }
    // A message of bob holding one file object.
    CMessageItem fileMessage(
        const QString &id, const QString &name, quint64 size, bool online, const QString &taskId)
    {
        return kxclienttest::bobsFileMessage(id, name, size, online, taskId);
    }
    // Uploads the file offline through a list of its own; its task id on the server.
    QString uploadOffline(const QString &path)
    {
        return kxclienttest::uploadOfflineFile(path, host.get());
    }
    // The list holds count rows, each built and with its task id.
    bool waitBuilt(CKXFileTransmit &list, int count)
    {
        // The condition is asked again until it holds or 20 s have passed. Rows may be there
        // before they are built and before their task id is known, so tests that read buttons or
        // the id of an upload wait here first.
        return kxtest::waitUntil(
            [&] {
                if (list.GetTaskCount() != count)
                    return false;
                for (CKXFileTransmitItem *row : list.items())
                    if (!row->isBuilt() || row->GetTaskId().isEmpty())
                        return false;
                return true;
            },
            20000);
    }

    // Held by pointer so that TearDown can destroy it at a chosen moment, before the core.
    std::unique_ptr<Host> host = std::make_unique<Host>();
    QStringList boxes;
    kxtest::TempDataRoot m_files;

private:
    CKxMessageBox::Answerer m_previousAnswerer;
};

} // namespace

TEST_F(FileTransmitTest, OfflineUploadEndsInItsFileMessage)
{
    CKXFileTransmit list(QStringLiteral("bob"), QStringLiteral("p2p"), host.get());
    QSignalSpy done(&list, &CKXFileTransmit::AllTaskIsFinished);
    QString taskId;
    // The id is taken from the signal because the finished row has left the list by the time the
    // test could ask it. With the list as context the connection ends together with it.
    QObject::connect(CIMFileTransferManager::GetInstance(), &CIMFileTransferManager::taskFinished,
        &list, [&](const QString &, const CIMFileTaskParam &task) { taskId = task.getTaskId(); });
    // An empty path is refused and adds no row.
    EXPECT_FALSE(list.AddUploadTask(QString(), true, false));
    const QString path = writeFile(QStringLiteral("report.bin"), 300000, 1);
    EXPECT_TRUE(list.AddUploadTask(path, true, false));
    // Adding the same path twice reports success both times but keeps a single row and a single
    // transfer.
    EXPECT_TRUE(list.AddUploadTask(path, true, false)) << "a listed path is done already";
    EXPECT_EQ(list.GetTaskCount(), 1);
    EXPECT_EQ(list.rowCount(), 1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return done.size() == 1; }, 20000));
    EXPECT_EQ(list.GetTaskCount(), 0);
    EXPECT_EQ(list.rowCount(), 0);
    // With no row left there is no progress to show, so the timer must have stopped.
    EXPECT_FALSE(list.isProgressTimerActive());
    ASSERT_FALSE(taskId.isEmpty());
    // The chat message that carries the file reaches the server.
    ASSERT_TRUE(kxtest::waitUntil([&] { return routedWith(taskId) == 1; }, 10000));
    // The name is found once as well, so no second message about this file went out.
    EXPECT_EQ(routedWith(QStringLiteral("report.bin")), 1);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FileTransmitTest, OfflineDownloadsRecordTheirPathAndSendTheReceiptForSingleChats)
{
    const QByteArray bytes = pattern(200000, 7);
    const QString source = writeFile(QStringLiteral("plan.pdf"), bytes.size(), 7);
    // One upload serves all three rows below; each downloads the same server task into a file of
    // its own.
    const QString taskId = uploadOffline(source);
    ASSERT_FALSE(taskId.isEmpty());
    // This file message is the starting count of 1 that the receipt check at the end builds on.
    ASSERT_TRUE(kxtest::waitUntil([&] { return routedWith(taskId) == 1; }, 10000));

    const struct
    {
        const char *row;
        bool stored;
        bool single;
    } rows[] = {
        { "a group's download: no receipt", true, false },
        { "the message was deleted meanwhile", false, true },
        { "a single chat's download", true, true },
    };
    int n = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.row);
        const QString id = QStringLiteral("msg-%1").arg(++n);
        // Without this step the store doesn't know the id, which is how the row with the deleted
        // message comes about.
        if (r.stored) {
            CMessageItem item = fileMessage(id, "plan.pdf", quint64(bytes.size()), false, taskId);
            ASSERT_TRUE(store()->addMessageHistory(&item));
        }
        CKXFileTransmit list(QStringLiteral("bob"), QStringLiteral("p2p"), host.get());
        QSignalSpy done(&list, &CKXFileTransmit::AllTaskIsFinished);
        const QString target = m_files.filePath(QStringLiteral("down-%1.pdf").arg(n));
        // Events of earlier rows stay recorded, so the wait below is for one more than now: 1, 2
        // and 3 over the rows.
        const int seen = events->all<CIMMessageFileDownloadedEvent>().size();
        // The last argument alone tells a single chat from a group here; the list itself is opened
        // for bob in each row.
        ASSERT_TRUE(list.AddDownloadTask(id, target, taskId, true, false, nullptr, r.single));
        EXPECT_EQ(list.GetTaskCount(), 1);
        ASSERT_TRUE(kxtest::waitUntil([&] { return done.size() == 1; }, 20000));
        EXPECT_EQ(readAll(target), bytes);
        // Waited for separately, since the list's own signal doesn't show that the event has been
        // posted yet.
        ASSERT_TRUE(events->waitFor<CIMMessageFileDownloadedEvent>(seen + 1));
        const auto event = events->last<CIMMessageFileDownloadedEvent>();
        EXPECT_EQ(event.getErrorCode(), 0);
        EXPECT_EQ(event.getMsgID(), id);
        EXPECT_EQ(event.getFilePath(), target);
        EXPECT_EQ(event.getTaskID(), taskId);
        EXPECT_EQ(event.getFileType(), 2);
        // The store hands out an item the caller must delete, hence the unique_ptr. It is null for
        // the deleted message, which shows that the download doesn't create the message anew.
        std::unique_ptr<CMessageItem> after(store()->getMessageHistoryItem(id));
        EXPECT_EQ(after != nullptr, r.stored);
        if (after) {
            // The stored name changes from plan.pdf to the full local path.
            EXPECT_EQ(after->m_strFileName, target);
        }
        // The host is asked to redraw only a message that is still stored. Ids differ per row, so
        // entries of earlier rows don't disturb the check.
        EXPECT_EQ(host->updated.contains(id), r.stored);
    }
    // The one receipt (of the last row) arrives after the file message: the rows before it sent
    // none.
    ASSERT_TRUE(kxtest::waitUntil([&] { return routedWith(taskId) >= 2; }, 10000));
    // Waiting for at least 2 would pass even if more were on the way. Letting things settle first
    // makes the exact count below meaningful.
    ASSERT_TRUE(settle());
    EXPECT_EQ(routedWith(taskId), 2);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FileTransmitTest, AnOnlineFileIsAcceptedIntoTheReceiveFolderUnderAFreeName)
{
    const QByteArray bytes = pattern(150000, 3);
    const QString source = writeFile(QStringLiteral("shared.txt"), bytes.size(), 3);
    // Both ends of this transfer live in one process and share one manager; only the receiving
    // list gets a host, so the notices below come from that side.
    CKXFileTransmit sender(QStringLiteral("bob"), QStringLiteral("p2p"), nullptr);
    QSignalSpy sent(&sender, &CKXFileTransmit::AllTaskIsFinished);
    ASSERT_TRUE(sender.AddUploadTask(source, false, false));
    ASSERT_TRUE(waitBuilt(sender, 1));
    CKXFileTransmitItem *up = sender.items().value(0);
    ASSERT_TRUE(up && up->isBuilt());
    // The lists are never shown here, so isVisible() would be false for each child. isHidden()
    // tells whether the row itself hid the label.
    EXPECT_FALSE(up->waitingLabel()->isHidden());
    EXPECT_TRUE(up->speedLabel()->isHidden());
    // An online upload can be switched to offline but has nothing to save, so the save button
    // isn't created at all.
    ASSERT_NE(up->toOfflineButton(), nullptr);
    EXPECT_EQ(up->saveButton(), nullptr);
    const QString taskId = up->GetTaskId();
    // The offer goes to the peer once.
    ASSERT_TRUE(kxtest::waitUntil([&] { return routedWith(taskId) == 1; }, 10000));

    const QString recv = CKXFileTransmit::GetFileRecvPath();
    ASSERT_TRUE(recv.endsWith(QStringLiteral("/filerecv/")));
    ASSERT_TRUE(QDir(recv).exists());
    // Both names are occupied so that the receiver has to go past the plain name and the first
    // numbered one.
    for (const char *taken : { "shared.txt", "shared(1).txt" }) {
        QFile f(recv + QLatin1String(taken));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // Sets the number the search goes on from, so the result doesn't depend on earlier saves:
    // shared.txt and shared(1).txt are taken, shared(2).txt is free.
    KxFileNames::setNextSaveAsNumber(1);

    CKXFileTransmit receiver(QStringLiteral("bob"), QStringLiteral("p2p"), host.get());
    QSignalSpy received(&receiver, &CKXFileTransmit::AllTaskIsFinished);
    // The offer carries the sender's real task id, which is what brings the two ends together on
    // the server.
    CMessageItem offer = fileMessage("offer-1", "shared.txt", quint64(bytes.size()), true, taskId);
    // The path climbs two folders up on purpose. Only its last part may count: after the click the
    // target is directly in the receive folder.
    ASSERT_TRUE(receiver.AddDownloadTask(
        QStringLiteral("offer-1"), recv + "../../shared.txt", taskId, false, false, &offer, true));
    CKXFileTransmitItem *down = receiver.items().value(0);
    ASSERT_TRUE(down && down->isBuilt()) << "an offered file shows its buttons at once";
    ASSERT_NE(down->saveButton(), nullptr);
    ASSERT_NE(down->saveAsButton(), nullptr);
    EXPECT_TRUE(down->waitingLabel()->isHidden());
    // Saving picks the free name at once, before any byte has arrived, so path and label can be
    // checked right after the click.
    down->saveButton()->click();
    EXPECT_EQ(down->GetFilePath(), recv + "shared(2).txt");
    EXPECT_TRUE(down->nameLabel()->text().startsWith(QStringLiteral("shared(2).txt (")));
    // Once accepted, the offer can't be accepted a second time.
    EXPECT_TRUE(down->saveButton()->isHidden());

    ASSERT_TRUE(kxtest::waitUntil([&] { return received.size() == 1; }, 20000));
    EXPECT_EQ(readAll(recv + "shared(2).txt"), bytes);
    // The files that held the names must keep their content; finding the new file alone wouldn't
    // show that.
    EXPECT_EQ(readAll(recv + "shared.txt"), QByteArray("keep me"));
    EXPECT_EQ(readAll(recv + "shared(1).txt"), QByteArray("keep me"));
    // The finish notice goes out and shows in the conversation.
    ASSERT_EQ(host->notices.size(), 1);
    EXPECT_TRUE(host->notices.first().contains(taskId));
    // An online upload ends when its peer says so: its finish notice reaches the chat window,
    // which ends the row.
    EXPECT_EQ(sender.GetTaskCount(), 1);
    // An unknown id returns false and ends no row, so the signal count below comes from the real
    // id alone.
    EXPECT_FALSE(sender.DelOnlineTask(QStringLiteral("no-such-task")));
    EXPECT_TRUE(sender.DelOnlineTask(taskId));
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FileTransmitTest, AnOnlineFileCrossesToBobsOwnProcessAndHisNoticeEndsTheRow)
{
    // Bob gets his own data folder, so the two clients don't share a store. It is declared before
    // the peer object and therefore outlives it.
    kxtest::TempDataRoot bobRoot;
    kxtest::TestPeer bob;
    ASSERT_TRUE(kxclienttest::startPeer(bob, QStringLiteral(KX_TESTPEER_PROGRAM), *servers,
        s_ca->caPath(), bobRoot.path(), QStringLiteral("bob"), QStringLiteral("bob-pass")))
        << bob.errors().toStdString();
    // The same short ticks as in SetUp, which reach only this process and not bob's.
    bob.call(QJsonObject { { "cmd", "fileSettings" }, { "tickMs", 10 }, { "passMs", 5 } });

    const QByteArray bytes = pattern(180000, 5);
    const QString source = writeFile(QStringLiteral("minutes.txt"), bytes.size(), 5);
    CKXFileTransmit sender(QStringLiteral("bob"), QStringLiteral("p2p"), host.get());
    QSignalSpy sent(&sender, &CKXFileTransmit::AllTaskIsFinished);
    ASSERT_TRUE(sender.AddUploadTask(source, false, false));
    ASSERT_TRUE(waitBuilt(sender, 1));
    const QString taskId = sender.items().value(0)->GetTaskId();
    ASSERT_TRUE(kxtest::waitUntil([&] { return routedWith(taskId) == 1; }, 10000));

    // bob accepts the offer with his own core, as his chat window does.
    const QString target = bobRoot.path() + QStringLiteral("/minutes.txt");
    // Bob's side is driven by JSON commands. A session id in the reply shows that the download has
    // started, not that it is done.
    const QJsonObject accepted = bob.call(QJsonObject {
        { "cmd", "download" }, { "path", target }, { "taskId", taskId }, { "online", true } });
    ASSERT_FALSE(accepted.value(QStringLiteral("sessionId")).toString().isEmpty());
    // The peer reports other signals too, so both the signal name and the task id must match
    // before the file is read.
    const QJsonObject finished = bob.waitFor(
        [&](const QJsonObject &line) {
            return line.value(QStringLiteral("signal")).toString()
                == QStringLiteral("FileTaskFinished")
                && line.value(QStringLiteral("taskId")).toString() == taskId;
        },
        30000);
    ASSERT_FALSE(finished.isEmpty()) << bob.errors().toStdString();
    EXPECT_EQ(readAll(target), bytes);

    // His finish notice reaches alice through the server; her chat window ends the row on it.
    bob.call(QJsonObject { { "cmd", "onlineFileNotice" }, { "to", "alice" },
        { "taskIds", QJsonArray { taskId } }, { "kind", 0 } });
    // The offer was the first message with this id, and the notice is the second.
    ASSERT_TRUE(kxtest::waitUntil([&] { return routedWith(taskId) == 2; }, 10000));
    // Her own end of the session may have ended the row already; either way it ends once.
    sender.DelOnlineTask(taskId);
    EXPECT_TRUE(kxtest::waitUntil([&] { return sender.GetTaskCount() == 0; }));
    // A second end signal could still be queued, so posted events are worked off before counting.
    ASSERT_TRUE(kxtest::waitForPostedEvents());
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(boxes.isEmpty());
    bob.quit();
}

TEST_F(FileTransmitTest, CancelBeforeAcceptanceAndTheOfflineLimit)
{
    CKXFileTransmit receiver(QStringLiteral("bob"), QStringLiteral("p2p"), host.get());
    QSignalSpy emptied(&receiver, &CKXFileTransmit::AllTaskIsFinished);
    // No sender has opened this task, so the session can't be connected when the row is cancelled.
    CMessageItem offer = fileMessage("offer-2", "never.txt", 10, true, "task-never");
    ASSERT_TRUE(receiver.AddDownloadTask(QStringLiteral("offer-2"),
        CKXFileTransmit::GetFileRecvPath() + "never.txt", "task-never", false, false, &offer,
        true));
    ASSERT_EQ(receiver.GetTaskCount(), 1);
    // The row ends within this click, so it is fetched in place and no pointer to it is kept.
    receiver.items().first()->cancelButton()->click();
    EXPECT_EQ(receiver.GetTaskCount(), 0) << "a session not connected ends at once";
    EXPECT_EQ(emptied.size(), 1);
    // The other side is told of the cancel even though nothing was transferred.
    ASSERT_EQ(host->notices.size(), 1);
    EXPECT_TRUE(host->notices.first().contains("task-never"));

    // 1000 units of 1,024,000 bytes may go offline, 1001 may not (sparse files).
    CKXFileTransmit sender(QStringLiteral("bob"), QStringLiteral("p2p"), nullptr);
    QSignalSpy senderEmptied(&sender, &CKXFileTransmit::AllTaskIsFinished);
    // resize() sets the length without writing data, so files of about 1 GB take hardly any time
    // or disk space. The sizes are 1,024,000,000 and 1,025,024,000 bytes.
    const auto sparse = [&](const char *name, qint64 units) {
        const QString path = m_files.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(units * 1024000));
        return path;
    };
    const QString fits = sparse("fits.iso", 1000);
    const QString tooBig = sparse("toobig.iso", 1001);
    // The file is over the limit but is accepted as an online upload; the limit applies when the
    // row is switched.
    ASSERT_TRUE(sender.AddUploadTask(tooBig, false, false));
    ASSERT_TRUE(waitBuilt(sender, 1));
    sender.items().first()->toOfflineButton()->click();
    ASSERT_EQ(boxes.size(), 1);
    // The text names the limit, so changing the limit means changing this check too.
    EXPECT_TRUE(boxes.first().contains("1000"));
    ASSERT_EQ(sender.GetTaskCount(), 1);
    EXPECT_FALSE(sender.items().first()->IsOffline()) << "the online upload goes on";

    // Empties the list, which sends the signal once, and makes sure that first() below means the
    // row of the smaller file.
    sender.CancelAllTasks();
    EXPECT_EQ(senderEmptied.size(), 1);
    ASSERT_TRUE(sender.AddUploadTask(fits, false, false));
    ASSERT_TRUE(waitBuilt(sender, 1));
    sender.items().first()->toOfflineButton()->click();
    // Still the one box from before: the file exactly at the limit passes without a message.
    EXPECT_EQ(boxes.size(), 1);
    ASSERT_EQ(sender.GetTaskCount(), 1);
    // The row is asked for again after the switch instead of reusing an earlier pointer, so the
    // check holds even if the switch puts a new row in its place.
    EXPECT_TRUE(sender.items().first()->IsOffline());
    EXPECT_EQ(sender.items().first()->GetFilePath(), fits);
    EXPECT_EQ(senderEmptied.size(), 1) << "the switch announces no empty list";
    sender.CancelAllTasks();
    // Cancelling the offline row does empty the list, so this time the signal comes.
    EXPECT_EQ(senderEmptied.size(), 2);
}

TEST_F(FileTransmitTest, ARefusedConnectionShowsTheErrorWithItsCode)
{
    // Listening on port 0 lets the system choose a free port. After close() nobody accepts there,
    // so the connection is refused without relying on a fixed number.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    CIMFileTransferManager *manager = CIMFileTransferManager::GetInstance();
    // Set before the list starts its upload. TearDown releases the manager, so the changed address
    // doesn't stay for the next test.
    manager->setFileServer(QStringLiteral("127.0.0.1"), port);
    manager->setSessionConnectTimeout(200);
    CKXFileTransmit list(QStringLiteral("bob"), QStringLiteral("p2p"), host.get());
    QSignalSpy done(&list, &CKXFileTransmit::AllTaskIsFinished);
    ASSERT_TRUE(list.AddUploadTask(writeFile("lost.bin", 1000, 2), true, false));
    ASSERT_TRUE(kxtest::waitUntil([&] { return done.size() == 1; }, 20000));
    ASSERT_EQ(boxes.size(), 1);
    // Two spaces and a number must follow the sentence. The number itself is left open, since the
    // test only asks that a code is shown.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^The file transfer failed\\.  \\d+$"))
                    .match(boxes.first())
                    .hasMatch())
        << boxes.first().toStdString();
    // A failed row leaves the list as a finished one does, and the signal waited for above comes
    // in both cases.
    EXPECT_EQ(list.GetTaskCount(), 0);
}

TEST_F(FileTransmitTest, RowsAtBothFactors)
{
    const QString source = writeFile(QStringLiteral("slides.pptx"), 4096, 5);
    for (double factor : { 1.0, 1.5 }) {
        SCOPED_TRACE(factor);
        // Set before the list exists, because the rows are built under the current factor.
        KxClient::setUIFactor(factor);
        CKXFileTransmit list(QStringLiteral("bob"), QStringLiteral("p2p"), host.get());
        // Without a parent the list is a window of its own. As a child of the host, which is never
        // shown, it could not become visible for the grab. It still reports to the host.
        list.setParent(nullptr);
        list.resize(int(420 * factor), int(200 * factor));
        ASSERT_TRUE(list.AddUploadTask(source, false, false));
        ASSERT_TRUE(waitBuilt(list, 1));
        // The second row is an incoming offer, so the picture holds both kinds of row with their
        // different buttons.
        CMessageItem offer = fileMessage("offer-g", "budget.xlsx", 2500000, true, "task-g");
        ASSERT_TRUE(list.AddDownloadTask(QStringLiteral("offer-g"),
            CKXFileTransmit::GetFileRecvPath() + "budget.xlsx", "task-g", false, false, &offer,
            true));
        list.show();
        ASSERT_TRUE(kxtest::waitUntil([&] { return list.isVisible(); }));
        for (CKXFileTransmitItem *row : list.items()) {
            // Only the 33 grows with the factor, and the product is cut to a whole number before
            // 45 is added: 33 + 45 = 78 at 1.0, and 49 + 45 = 94 at 1.5.
            EXPECT_EQ(row->height(), int(33 * factor) + 45);
            EXPECT_EQ(row->progressBar()->height(), int(4 * factor));
            EXPECT_EQ(row->width(), list.viewport()->width());
        }
        const QImage shot
            = kxtest::grabToFile(&list, QStringLiteral("transfers-%1").arg(factor, 0, 'f', 1));
        ASSERT_FALSE(shot.isNull());
        // The text buttons have no face of their own: the row's light background shows at their
        // corner.
        for (CKXFileTransmitItem *row : list.items()) {
            const QPoint corner = row->cancelButton()->mapTo(&list, QPoint(1, 1));
            // Lightness runs from 0 to 255, so the bound accepts light shades without fixing one
            // exact colour.
            EXPECT_GT(shot.pixelColor(corner).lightness(), 200)
                << "at " << corner.x() << "," << corner.y();
        }
        // The light background behind the rows.
        EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3).name(), "#f3f4f5");
        // Neither transfer is ever accepted, so both are ended here before the list goes and the
        // next factor adds the same file and task id again.
        list.CancelAllTasks();
    }
    // The factor holds for the whole process and this fixture's TearDown doesn't reset it.
    KxClient::setUIFactor(1.0);
}
