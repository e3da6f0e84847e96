// Files of a real chat window over a core signed in to the local server: the rules before a
// transfer starts, dropped files by chat type, files received from a message under hostile
// names, an existing target kept when the download fails, offers cached without a window, the
// online-file notices, screenshots, and files crossing to bob's core in a process of its own.
#include "KxClientCoreTest.h"
#include "KxClientPeer.h"
#include "KxClientTestSupport.h"
#include "KxFileMessages.h"
#include "KxTestLoop.h"
#include "LocalImServer.h"
#include "chat/CChatDialog.h"
#include "chat/CKXChatMainTab.h"
#include "chat/CKXChatTab.h"
#include "fileshare/CKXFileShare.h"
#include "fileshare/CKXFileTransmit.h"
#include "fileshare/CKXFileTransmitItem.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/CKxGeneralDialog.h"
#include "foundation/KxFileNameRules.h"
#include "foundation/Localizer.h"
#include "input/CKXChatEdit.h"
#include "input/CKXEmotionToolbar.h"
#include "input/CKXTextToolbar.h"
#include "messageview/CKXAllHistory.h"
#include "messageview/CKXChatHistory.h"
#include "messageview/CKXWebView.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeFileDialogs.h"
#include "resources/KxClientResources.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/CUserSettings.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageOnlineFileNotify.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"
#include "teams/ShareFileParams.h"
#include "tools/CScreenCapture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// alice starts with both rights, so a test that wants a refusal takes the file right away itself.
// bob needs his password for the test that signs him in from a second process.
const char kFilesFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "file_server": {"ip": "127.0.0.1"}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "privileges": {"IMAGE_ACCESS": "1", "FILE_ACCESS": "1"}},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"}
  ],
  "teams": [
    {"team_id": "1000000000000001", "name": "Ops", "type": "group",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]},
    {"team_id": "10000000000000002", "name": "Chat", "type": "discussion",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]}
  ]
})";

// Must repeat the team_id values of the fixture. The tests open OPS as chat type 1, a group, and
// CHAT as type 2, a discussion.
const QString OPS = QStringLiteral("1000000000000001");
const QString CHAT = QStringLiteral("10000000000000002");

// Expected texts come from the same translation table as the program's, so the comparisons do not
// depend on the wording of a language.
QString ids(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

// Byte i is the low eight bits of i * 29 + seed: with seed 1 the row runs 1, 30, 59, and byte 9 is
// 262 & 255 = 6. As 29 is odd, the bytes repeat only after 256, so a shifted or cut block shows up
// in a comparison. Another seed gives other bytes at every place.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 29 + seed) & 0xff);
    return bytes;
}

// A file that is missing or cannot be opened reads as empty, so a comparison with non-empty bytes
// also proves that the file is there.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held. Zero bytes count as success (0 == 0), which is how the empty file
// of the send rules is made.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class ChatFilesTest : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        startClient(kFilesFixture, "alice", "alice-pass");
        // A fatal failure inside startClient returns from that function alone, so it has to be
        // asked for; the code below needs a running core.
        if (HasFatalFailure())
            return;
        CIMFileTransferManager *manager = CIMFileTransferManager::GetInstance();
        // Short intervals keep the transfers quick enough for the time limits of the waits.
        manager->setTickInterval(10);
        manager->setSessionTickInterval(5);
        dialogs = std::make_shared<FakeFileDialogs>();
        // The override holds as long as scope lives. The test keeps its own pointer to the same
        // fake, to set answers and to read the requests.
        scope = std::make_unique<KxPlatform::ScopedOverride<IFileDialogs>>(
            &KxPlatform::setFileDialogs, dialogs);
        boxes = std::make_unique<kxclienttest::BoxAnswers>();
    }
    void TearDown() override
    {
        // The window goes first, while the fakes and the transfer manager it works with still
        // exist; the core goes last, in the base class. After a SetUp that stopped early the
        // pointers are null and the resets do nothing.
        window.reset();
        boxes.reset();
        scope.reset();
        CKxMsgSender::Release();
        CKXTextToolbar::Release();
        CKXEmotionToolbar::Release();
        CIMFileTransferManager::Release();
        kxclienttest::ClientCoreTest::TearDown();
    }

    // Each call replaces the window, so a pointer from an earlier call is dead afterwards and the
    // row count belongs to the new window. The wait is checked with EXPECT because the function
    // returns a value.
    CChatDialog *open(int chatType = 0, const QString &jid = QStringLiteral("bob"))
    {
        KxInitClientResources();
        // Destroys the old window before the new one is built; the assignment alone would build
        // the new one first and have both alive for a moment.
        window.reset();
        window = std::make_unique<CChatDialog>(nullptr, chatType, jid, QStringLiteral("alice"));
        window->move(40, 40);
        window->show();
        EXPECT_TRUE(kxtest::waitUntil([this] { return window->windowHandle()->isExposed(); }));
        return window.get();
    }
    static CUserAccount *account() { return CIMModels::GetInstance()->getUserAccount(); }
    static CMessageHistoryManager *store() { return account()->getMessageHistoryManager(); }
    // A window without a transfer list counts as having no rows, so a test need not know whether
    // the list was created yet. A window must be open.
    int rows() const { return window->fileTransmit() ? window->fileTransmit()->GetTaskCount() : 0; }
    // Keeps the order in which the boxes came. Comparing with a list of one text therefore also
    // proves that there was exactly one box.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &seen : boxes->seen)
            texts << seen.text;
        return texts;
    }
    // Writes pattern(size, seed), so a test can build the same bytes in memory and compare them
    // with what arrives. The path is returned even if the write failed; the failure is recorded
    // with it.
    QString file(const QString &name, int size, int seed = 1)
    {
        const QString path = m_files.filePath(name);
        EXPECT_TRUE(write(path, pattern(size, seed))) << path.toStdString();
        return path;
    }
    // Drops local files from outside the program onto the window.
    void drop(const QStringList &paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        // The event is sent through QObject because event() is public there and protected in
        // QWidget; the virtual call still ends in the window's own handler. The call is
        // synchronous, so the mime data on the stack lives long enough.
        QDropEvent event(QPoint(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The application delivers a drop only while a drag of its own runs: straight to the
        // window's handler, as the drag from another program ends.
        static_cast<QObject *>(window.get())->event(&event);
    }
    // A message of bob with one file object, stored in alice's history.
    CMessageItem fileMessage(const QString &id, const QString &name, quint64 size, bool online,
        const QString &taskId, bool storeIt = true)
    {
        CMessageItem item = kxclienttest::bobsFileMessage(id, name, size, online, taskId);
        // SLOT_RecvFile and SLOT_OnResendMessage get just an id, so their message must be in the
        // history. Tests that pass the item itself, or change it first, ask for it not to be
        // stored.
        if (storeIt) {
            EXPECT_TRUE(store()->addMessageHistory(&item));
        }
        return item;
    }
    // Returns the task id that a file message must carry so that the upload can be downloaded
    // through it. Callers check that it is not empty.
    static QString uploadOffline(const QString &path)
    {
        return kxclienttest::uploadOfflineFile(path, nullptr);
    }
    // Tells that the rows ended, not how: a failed transfer may end a row as well, so the tests
    // compare the bytes afterwards. It is true at once when nothing started, which is why they
    // check for one row first.
    bool waitNoRows() const
    {
        return kxtest::waitUntil([this] { return rows() == 0; }, 20000);
    }

    // TearDown resets this by hand. Left to the members' own destruction, which runs in reverse
    // order of declaration, it would outlive the boxes and the dialog override.
    std::unique_ptr<CChatDialog> window;
    std::shared_ptr<FakeFileDialogs> dialogs;
    std::unique_ptr<KxPlatform::ScopedOverride<IFileDialogs>> scope;
    std::unique_ptr<kxclienttest::BoxAnswers> boxes;
    // Not reset in TearDown: the files go with the fixture object, after the window and the core.
    kxtest::TempDataRoot m_files;
};

// The main window's part for one window: every message that arrives goes to the offer cache and,
// from the window's peer, to the window's online-file check.
class IncomingToWindow : public CIMEventHandler
{
public:
    explicit IncomingToWindow(CChatDialog *window)
        : m_pWindow(window)
    {
        subscribeEvent(IMEVENT_NEW_MESSAGE_GOT);
    }
    void HandleEvent(CIMEvent *event) override
    {
        auto *got = eventAs<CIMNewMessageGotEvent>(event);
        CMessageItem *item = got ? got->getMessageItem() : nullptr;
        // Leaves out other events, events without a message and alice's own messages, so neither
        // the cache nor the counter sees them.
        if (!item || item->IsSendFromMe())
            return;
        // Comes before the talker check, so an offer is cached whoever sent it, also when no
        // window for that person is open.
        CChatDialog::CacheOnlineFileTask(item);
        // The same three kinds that end a row in the window. They are counted from any sender, so
        // a test can tell an arrived notice from a row that ended for another reason.
        if (item->m_nSubType >= 100 && item->m_nSubType <= 102)
            ++notices;
        if (item->GetMessageTalkerID() == m_pWindow->jid())
            m_pWindow->checkOnlineFileMsg(item);
    }
    int notices = 0;

private:
    // Not owned. The window must outlive this object, and opening another one in the meantime
    // would leave the pointer dangling.
    CChatDialog *m_pWindow;
};

} // namespace

TEST_F(ChatFilesTest, TheRulesBeforeASendQueueAllOrNothing)
{
    ASSERT_FALSE(HasFatalFailure());
    // A reference into the account, so a right changed later in the test also counts for a window
    // that is already open.
    CIMUserPrivileges &rights = account()->GetUserPrivileges();
    open();
    const QString a = file(QStringLiteral("a.bin"), 1000);
    const QString empty = file(QStringLiteral("empty.bin"), 0);
    const QString c = file(QStringLiteral("c.bin"), 1000);
    // 196 letters and the four characters of .bin make 200, the longest name accepted; 197 letters
    // make 201, the first one refused.
    const QString name200 = file(QString(196, QLatin1Char('n')) + QStringLiteral(".bin"), 10);
    const QString name201 = file(QString(197, QLatin1Char('n')) + QStringLiteral(".bin"), 10);

    const struct
    {
        const char *row;
        bool right;
        QStringList files;
        // Null when no box may appear.
        const char *box;
        int queued;
    } table[] = {
        { "no file right", false, { a }, "IDS_GROUPFILESHARE_ERROR_Forbidden", 0 },
        { "the empty second of three", true, { a, empty, c }, "IDS_FILESHARE_UPLOAD_FILE_ZERO_SIZE",
            0 },
        { "a name of 201 characters", true, { a, name201 }, "IDS_CHATDIALOG_SENDFILE_NAME_TOO_LONG",
            0 },
        { "a name of 200 characters", true, { name200 }, nullptr, 1 },
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.row);
        // The first row takes the right away and the following ones give it back; the sends after
        // the loop rely on it being granted.
        rights.setFileAccess(row.right);
        boxes->seen.clear();
        const int before = rows();
        // Files pasted into a person's input: always offline.
        window->Slot_OnFileSended(row.files);
        EXPECT_EQ(rows() - before, row.queued);
        if (row.box) {
            // One box for the whole batch. In the refused batches the valid files beside the bad
            // one are not queued either.
            EXPECT_EQ(boxTexts(), QStringList { ids(row.box) });
        } else {
            EXPECT_TRUE(boxes->seen.isEmpty());
        }
    }
    ASSERT_NE(window->fileTransmit(), nullptr);
    for (CKXFileTransmitItem *item : window->fileTransmit()->items())
        EXPECT_TRUE(item->IsOffline());
    EXPECT_TRUE(waitNoRows());

    // The chooser: cancelled sends nothing, its filter takes every file.
    dialogs->choose({});
    window->SLOT_SendFileBtnClick();
    // Stops the test before first() is called on an empty list.
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests().first().mode, FileDialogRequest::OpenFiles);
    // The filter contains zero characters, so its length is passed along; without it the text
    // would end after All(*.*). The count is 8 + 1 + 3 + 2 = 14, the last two being the closing
    // zeros.
    EXPECT_EQ(dialogs->requests().first().filter, QString::fromLatin1("All(*.*)\0*.*\0\0", 14));
    EXPECT_EQ(rows(), 0);
    // A chosen file goes to the person online.
    dialogs->choose({ c });
    window->SLOT_SendFileBtnClick();
    ASSERT_EQ(rows(), 1);
    EXPECT_FALSE(window->fileTransmit()->items().first()->IsOffline());
    // bob is not signed in, so an online row would keep waiting; it is cancelled to let the next
    // count start from zero.
    window->fileTransmit()->CancelAllTasks();

    // A file message sent again: its file as an offline transfer.
    CMessageItem resent = fileMessage(QStringLiteral("resent"), QStringLiteral("c.bin"), 1000,
        false, QStringLiteral("t-resent"), false);
    // The helper makes a message from bob to alice. It is turned round and given the full local
    // path before it is stored, since the resend finds it in the history by its id and takes the
    // file from there.
    resent.m_strFromJID = QStringLiteral("alice");
    resent.m_strToJID = QStringLiteral("bob");
    resent.m_strFileName = c;
    ASSERT_TRUE(store()->addMessageHistory(&resent));
    window->SLOT_OnResendMessage(QStringLiteral("resent"));
    ASSERT_EQ(rows(), 1);
    EXPECT_TRUE(window->fileTransmit()->items().first()->IsOffline());
    EXPECT_EQ(window->fileTransmit()->items().first()->GetFilePath(), c);
    window->fileTransmit()->CancelAllTasks();

    // A conversation with a user of another app: forbidden, also with the right.
    open(0, QStringLiteral("dora@stranger"));
    // The file right is still granted at this point, so the refusal that follows can be put down
    // to the other app, provided the window really took the name for an outside user.
    ASSERT_TRUE(window->isOutUser());
    boxes->seen.clear();
    window->Slot_OnFileSended({ a });
    EXPECT_EQ(boxTexts(), QStringList { ids("IDS_GROUPFILESHARE_ERROR_Forbidden") });
    EXPECT_EQ(rows(), 0);
    boxes->seen.clear();

    // Files pasted into a discussion's input are not sent.
    open(2, CHAT);
    // Neither a row nor a box: the paste is ignored without a word, unlike a drop on a discussion,
    // which starts an offline transfer.
    window->Slot_OnFileSended({ a });
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(boxes->seen.isEmpty());
}

TEST_F(ChatFilesTest, DroppedFilesGoByChatTypeAndRight)
{
    ASSERT_FALSE(HasFatalFailure());
    CIMUserPrivileges &rights = account()->GetUserPrivileges();
    const QString a = file(QStringLiteral("drop.bin"), 2000);
    const QString folder = m_files.filePath(QStringLiteral("many"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // One file more than a dropped folder may hold.
    for (int i = 0; i < 101; ++i)
        ASSERT_TRUE(write(folder + QStringLiteral("/f%1.txt").arg(i), "x"));

    // A person: online transfers, no chooser.
    open(0, QStringLiteral("bob"));
    drop({ a });
    ASSERT_EQ(rows(), 1);
    // The drop takes the online way, while files pasted into the same person's input go offline.
    EXPECT_FALSE(window->fileTransmit()->items().first()->IsOffline());
    EXPECT_TRUE(dialogs->requests().isEmpty());
    // A folder of 101 files refuses the whole drop, the file beside it too.
    drop({ m_files.filePath(QStringLiteral("c.bin")), folder });
    EXPECT_EQ(rows(), 1);
    // The refusal shows as a tooltip, not as a box, so it is not found in boxes->seen. The one row
    // counted above is the transfer of the first drop.
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), ids("IDS_CHAT_DIALOG_DROP_FILE_DIR_ERROR"));

    // A picture from another program (an image with its URL) goes into the input, no file
    // is sent.
    {
        const int pictures = window->edit()->pictures().size();
        QMimeData picture;
        QImage image(12, 10, QImage::Format_RGB32);
        image.fill(Qt::cyan);
        picture.setImageData(image);
        // The URL names a real file, which would start a transfer if it came alone. The row count
        // staying at 1 shows that the image data beside it wins.
        picture.setUrls({ QUrl::fromLocalFile(a) });
        QDropEvent event(QPoint(30, 30), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject *>(window.get())->event(&event);
        EXPECT_EQ(rows(), 1);
        EXPECT_GT(window->edit()->pictures().size(), pictures);
    }

    // A discussion: offline. The transfers tab shows while they run and goes with the last.
    open(2, CHAT);
    // The count starts from zero because open() built a new window; the online row went with the
    // old one.
    drop({ a });
    ASSERT_EQ(rows(), 1);
    EXPECT_TRUE(window->fileTransmit()->items().first()->IsOffline());
    ASSERT_NE(window->chatTab(), nullptr);
    EXPECT_TRUE(window->chatTab()->IsTabVisible(0));
    EXPECT_EQ(window->chatTab()->CurrentTab(), 0);
    EXPECT_FALSE(window->chatTab()->isHidden());
    // An offline upload needs no receiver, so it runs to its end against the local server and its
    // row goes by itself.
    EXPECT_TRUE(waitNoRows());
    EXPECT_FALSE(window->chatTab()->IsTabVisible(0));

    // A group with the right: its shared files upload them, their tab in front.
    open(1, OPS);
    ASSERT_NE(window->mainTab(), nullptr);
    ASSERT_NE(window->fileShare(), nullptr);
    // Starts from the other tab, so that tab 1 being in front afterwards is the work of the drop.
    window->mainTab()->SetCurrentTab(0);
    drop({ a });
    EXPECT_EQ(window->mainTab()->CurrentTab(), 1);
    // The upload is a task of the shared files, not of the window's own transfer list, whose count
    // stays at zero.
    EXPECT_EQ(window->fileShare()->GetUnfinishedTaskCount(), 1);
    EXPECT_EQ(rows(), 0);
    // Ends the first upload, so the count of 1 after the paste means the pasted file and not a
    // leftover.
    window->fileShare()->StopAllTransfers();
    // Files pasted into a group's input go to its shared files too.
    window->mainTab()->SetCurrentTab(0);
    window->Slot_OnFileSended({ a });
    EXPECT_EQ(window->mainTab()->CurrentTab(), 1);
    EXPECT_EQ(window->fileShare()->GetUnfinishedTaskCount(), 1);
    window->fileShare()->StopAllTransfers();

    // A group without the file right: the forbidden box, nothing sent.
    rights.setFileAccess(false);
    open(1, OPS);
    boxes->seen.clear();
    drop({ a });
    EXPECT_EQ(boxTexts(), QStringList { ids("IDS_GROUPFILESHARE_ERROR_Forbidden") });
    EXPECT_EQ(rows(), 0);
}

TEST_F(ChatFilesTest, AReceivedFileLandsOnlyUnderAPlainNameAndAFailedOneKeepsTheTarget)
{
    ASSERT_FALSE(HasFatalFailure());
    // The same size and seed as the source file, so this array is what each finished download has
    // to equal.
    const QByteArray bytes = pattern(150000, 9);
    const QString source = file(QStringLiteral("plan.pdf"), bytes.size(), 9);
    // A real upload stands behind the messages with bad names too. Their refusal therefore comes
    // from the name and not from a missing file on the server.
    const QString taskId = uploadOffline(source);
    ASSERT_FALSE(taskId.isEmpty());
    open();
    const QString recv = KxFileNameRules::receiveFolder();
    ASSERT_TRUE(recv.endsWith(QStringLiteral("/filerecv")));
    ASSERT_TRUE(QDir(recv).exists());

    // Hostile names start nothing and write nothing.
    const QString outside = m_files.filePath(QStringLiteral("outside.txt"));
    // Climbing out, a subfolder, the parent itself, an absolute path, a hidden name and a
    // backslash. The absolute path lies in the test's own folder, where a written file would be
    // found.
    const QStringList hostile { QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral(".."),
        outside, QStringLiteral(".profile"), QStringLiteral("a\\b") };
    int n = 0;
    for (const QString &name : hostile) {
        SCOPED_TRACE(name.toStdString());
        // Each message needs an id of its own, hostile-1 to hostile-6, because the slot looks it
        // up by id.
        const QString id = QStringLiteral("hostile-%1").arg(++n);
        fileMessage(id, name, quint64(bytes.size()), false, taskId);
        // With false the file goes straight to the receive folder under the name in the message;
        // with true the user is asked for the place.
        window->SLOT_RecvFile(id, false);
        EXPECT_EQ(rows(), 0);
    }
    EXPECT_FALSE(QFile::exists(outside));
    // The place that ../x would lead to from the receive folder.
    EXPECT_FALSE(QFile::exists(recv + QStringLiteral("/../x")));
    // A message that is gone does nothing.
    window->SLOT_RecvFile(QStringLiteral("no-such-message"), false);
    EXPECT_EQ(rows(), 0);

    // An upload leaves a side area the stretch button hid as it is; a download brings it back.
    window->SLOT_StretchBtnClick();
    ASSERT_TRUE(window->sideHidden());
    window->Slot_OnFileSended({ source });
    EXPECT_TRUE(window->sideHidden());
    // The tab counts as visible although the whole side area is hidden; the two states are
    // separate.
    EXPECT_TRUE(window->chatTab()->IsTabVisible(0));
    // The upload has to be gone before the download starts, or the check for exactly one row would
    // count both.
    ASSERT_TRUE(waitNoRows());

    // A plain name: an older file of that name is replaced at the end.
    ASSERT_TRUE(write(recv + QStringLiteral("/plan.pdf"), "older"));
    fileMessage(
        QStringLiteral("good"), QStringLiteral("plan.pdf"), quint64(bytes.size()), false, taskId);
    window->SLOT_RecvFile(QStringLiteral("good"), false);
    ASSERT_EQ(rows(), 1);
    EXPECT_FALSE(window->sideHidden());
    EXPECT_EQ(window->fileTransmit()->items().first()->GetFilePath(), recv + "/plan.pdf");
    ASSERT_TRUE(waitNoRows());
    EXPECT_EQ(readAll(recv + QStringLiteral("/plan.pdf")), bytes);

    // The history tab's file links receive the same way as the view's.
    ASSERT_NE(window->allHistory(), nullptr);
    ASSERT_NE(window->allHistory()->GetHistoryView(), nullptr);
    // Without the removal the comparison would pass on the file of the download before, even if
    // this one never ran.
    QFile::remove(recv + QStringLiteral("/plan.pdf"));
    QString fromHistory = QStringLiteral("good");
    // Stands for the click on a file link in the history view.
    emit window->allHistory()->GetHistoryView()->RecvFile(fromHistory, false);
    ASSERT_EQ(rows(), 1);
    ASSERT_TRUE(waitNoRows());
    EXPECT_EQ(readAll(recv + QStringLiteral("/plan.pdf")), bytes);

    // A download that fails leaves the file that was there.
    ASSERT_TRUE(write(recv + QStringLiteral("/kept.txt"), "keep me"));
    int errors = 0;
    // Counts failures at the manager, because the end of a row would not tell a failed download
    // from a finished one.
    QObject::connect(CIMFileTransferManager::GetInstance(), &CIMFileTransferManager::FileTaskError,
        window.get(), [&](const QString &, CIMFileTaskParam &) { ++errors; });
    // The name is plain, so the download does start; it fails because no upload has this task id.
    // The file of the same name must come through that unchanged.
    fileMessage(QStringLiteral("fails"), QStringLiteral("kept.txt"), 7, false,
        QStringLiteral("no-such-task"));
    window->SLOT_RecvFile(QStringLiteral("fails"), false);
    ASSERT_TRUE(kxtest::waitUntil([&] { return errors > 0; }, 20000));
    EXPECT_EQ(readAll(recv + QStringLiteral("/kept.txt")), QByteArray("keep me"));

    // A shared file's notice names its file in its body, under the same rule.
    const auto sharedNotice = [&](const QString &id, const QString &name) {
        CShareFileAddParam added;
        added.getShareFileinfo().setTaskId(taskId.toStdString());
        added.getShareFileinfo().setFileName(name.toStdString());
        added.getShareFileinfo().setFileSize(quint64(bytes.size()));
        CMessageItem item;
        item.m_strMsgID = id;
        item.m_nType = 2;
        item.m_nSubType = 15;
        item.m_strFromJID = QStringLiteral("bob");
        item.m_strToJID = QStringLiteral("alice");
        // Name, size and task id stand in this JSON alone. The item's own file fields stay unset,
        // so the name rule has to be applied to what the body says.
        item.m_strBody = QString::fromStdString(added.toJsonString());
        EXPECT_TRUE(store()->addMessageHistory(&item));
    };
    // Clears what the failed download may have left, so that the counts below start from zero.
    window->fileTransmit()->CancelAllTasks();
    sharedNotice(QStringLiteral("shared-bad"), QStringLiteral("../shared.pdf"));
    window->SLOT_RecvFile(QStringLiteral("shared-bad"), false);
    EXPECT_EQ(rows(), 0);
    sharedNotice(QStringLiteral("shared-good"), QStringLiteral("shared.pdf"));
    window->SLOT_RecvFile(QStringLiteral("shared-good"), false);
    ASSERT_EQ(rows(), 1);
    ASSERT_TRUE(waitNoRows());
    EXPECT_EQ(readAll(recv + QStringLiteral("/shared.pdf")), bytes);

    // A target that cannot be replaced: the occupied box, nothing starts.
    window->fileTransmit()->CancelAllTasks();
    boxes->seen.clear();
    // A directory under the target's name: a received file cannot take its place.
    ASSERT_TRUE(QDir().mkpath(recv + QStringLiteral("/busy.pdf")));
    fileMessage(
        QStringLiteral("busy"), QStringLiteral("busy.pdf"), quint64(bytes.size()), false, taskId);
    window->SLOT_RecvFile(QStringLiteral("busy"), false);
    EXPECT_EQ(boxTexts(), QStringList { ids("IDS_FILE_IS_OCCUPIED") });
    EXPECT_EQ(rows(), 0);

    // Save as: the path the user chose stands, the name only proposed.
    const QString chosen = m_files.filePath(QStringLiteral("chosen.bin"));
    QString proposed;
    // Answers the chooser in the user's place: it notes the proposed name, returns a path of its
    // own and accepts.
    dialogs->setAnswer([&](const FileDialogRequest &request, QStringList &paths, QDialog *) {
        proposed = request.proposedName;
        paths = QStringList { chosen };
        return true;
    });
    // The message good is still in the history, and its upload can be fetched again.
    window->SLOT_RecvFile(QStringLiteral("good"), true);
    EXPECT_EQ(proposed, QStringLiteral("plan.pdf"));
    ASSERT_EQ(rows(), 1);
    ASSERT_TRUE(waitNoRows());
    // The chosen path lies outside the receive folder. The rule on names binds what a message
    // says, not what the user picks.
    EXPECT_EQ(readAll(chosen), bytes);
}

TEST_F(ChatFilesTest, OffersAreCachedWithoutAWindowAndTheNoticesEndTheirRows)
{
    ASSERT_FALSE(HasFatalFailure());
    CIMFileTransferManager *manager = CIMFileTransferManager::GetInstance();
    const struct
    {
        const char *row;
        QString name;
        bool online;
        bool cached;
    } offers[] = {
        { "an online offer", QStringLiteral("deck.ppt"), true, true },
        { "an offline file", QStringLiteral("memo.doc"), false, false },
        { "a hostile name", QStringLiteral("../../evil.sh"), true, false },
    };
    int n = 0;
    for (const auto &row : offers) {
        SCOPED_TRACE(row.row);
        const QString task = QStringLiteral("cached-%1").arg(++n);
        CMessageItem item = fileMessage(task, row.name, 1234, row.online, task, false);
        EXPECT_EQ(CChatDialog::CacheOnlineFileTask(&item), row.cached);
        // An unknown id gives a task whose own id does not match, so comparing the ids tells in
        // both directions whether the offer was cached.
        const CIMFileTaskParam cached = manager->getFileTaskById(task);
        EXPECT_EQ(cached.getTaskId() == task, row.cached);
        if (row.cached) {
            // No window has been opened yet at this point, and the target is already settled: the
            // receive folder plus the offered name, for example /filerecv/deck.ppt.
            EXPECT_EQ(cached.getFilePath(), KxFileNameRules::receiveFolder() + "/" + row.name);
            EXPECT_EQ(cached.getFileSize(), 1234u);
        }
    }
    EXPECT_FALSE(CChatDialog::CacheOnlineFileTask(nullptr));

    // Offers in the window, each ended by its notice; a notice of another kind ends nothing.
    open();
    const int kinds[] = { 100, 101, 102 };
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        const QString task = QStringLiteral("offer-%1").arg(kind);
        // Passed to the window directly, so it need not be stored. Message id and task id are the
        // same text.
        CMessageItem offer = fileMessage(task, QStringLiteral("o.txt"), 10, true, task, false);
        window->checkOnlineFileMsg(&offer);
        ASSERT_EQ(rows(), 1);
        EXPECT_FALSE(window->fileTransmit()->items().first()->IsOffline());

        CMessageOnlineFileNotify body;
        CMessageOnlineFileItem entry;
        entry.setTaskId(task.toStdString());
        // The notice names its tasks in the body, which is how it finds the row to end.
        body.setTasks({ entry });
        CMessageItem notice;
        notice.m_nType = 3;
        notice.m_strBody = QString::fromStdString(body.toJsonString());
        // The same body is sent first with a kind that must end nothing, so the row that goes
        // afterwards goes because of the kind and not merely because its task is named.
        notice.m_nSubType = 103;
        window->checkOnlineFileMsg(&notice);
        EXPECT_EQ(rows(), 1);
        notice.m_nSubType = kind;
        window->checkOnlineFileMsg(&notice);
        // Checked without a wait: the row ends inside the call. The next round counts on that when
        // it expects exactly one row.
        EXPECT_EQ(rows(), 0);
    }
    window->checkOnlineFileMsg(nullptr);
}

TEST_F(ChatFilesTest, AScreenshotPastesItsPictureAndHidesTheWindowWhenSet)
{
    ASSERT_FALSE(HasFatalFailure());
    CUserSettings *settings = account()->getUserSettings();
    open();
    const struct
    {
        const char *row;
        bool hide;
        bool accept;
        bool clipboard;
        int pictures;
    } table[] = {
        { "cancelled", false, false, true, 0 },
        { "accepted, hidden meanwhile", true, true, true, 1 },
        { "accepted without clipboard data", false, true, false, 0 },
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.row);
        settings->setHideDialogWhenCapture(row.hide);
        // Nothing on the clipboard: an empty one, as a capture leaves it when it puts nothing.
        QApplication::clipboard()->setMimeData(new QMimeData());
        // The accepted round leaves a picture in the input. Text and picture list are both
        // cleared, or the last round, which expects none, would count it.
        QTextCursor whole(window->edit()->document());
        whole.select(QTextCursor::Document);
        whole.removeSelectedText();
        window->edit()->ClearSentPictures();
        bool visibleMeanwhile = true;
        bool ran = false;
        // The capture runs modally: it is answered from inside its loop.
        std::function<void()> answer;
        // The function schedules itself again every 10 ms until the capture is the active modal
        // widget. It is declared before it is assigned so that the lambda can refer to it.
        answer = [&] {
            auto *capture = qobject_cast<CScreenCapture *>(QApplication::activeModalWidget());
            if (!capture) {
                QTimer::singleShot(10, answer);
                return;
            }
            ran = true;
            visibleMeanwhile = window->isVisible();
            // Filled before the capture closes, since the window looks at the clipboard
            // afterwards. The cancelled round fills it too, which shows that a cancelled capture
            // pastes nothing even when a picture lies ready.
            if (row.clipboard) {
                QImage shot(16, 12, QImage::Format_RGB32);
                shot.fill(Qt::magenta);
                QApplication::clipboard()->setImage(shot);
            }
            if (row.accept)
                capture->accept();
            else
                capture->reject();
        };
        // Must be scheduled before the click, which returns only after the capture has been closed
        // from inside its loop.
        QTimer::singleShot(0, answer);
        window->SLOT_ScreenCaptureBtnClick();
        // Without this check a capture that never appeared would leave visibleMeanwhile at true
        // and pass for a window that stayed visible.
        EXPECT_TRUE(ran);
        EXPECT_EQ(visibleMeanwhile, !row.hide);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->edit()->pictures().size(), row.pictures);
    }

    // Inside a combined window, that window hides meanwhile and comes back.
    CKxGeneralDialog combined(1, nullptr, 400, 300, QString(), true, 30, 0, 0, true);
    combined.show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return combined.isVisible(); }));
    window->attachToCombineDialog(&combined);
    settings->setHideDialogWhenCapture(true);
    bool combinedMeanwhile = true;
    std::function<void()> answer = [&] {
        auto *capture = qobject_cast<CScreenCapture *>(QApplication::activeModalWidget());
        if (!capture) {
            QTimer::singleShot(10, answer);
            return;
        }
        // Read while the capture is still open; after it closes the combined window is shown
        // again.
        combinedMeanwhile = combined.isVisible();
        capture->reject();
    };
    QTimer::singleShot(0, answer);
    window->SLOT_ScreenCaptureBtnClick();
    EXPECT_FALSE(combinedMeanwhile);
    EXPECT_TRUE(combined.isVisible());
    // The combined window is a local object and dies at the end of the test, while the chat window
    // lives until TearDown, so the link between them is cut first.
    window->detachFromCombineDialog(&combined);
    settings->setHideDialogWhenCapture(false);
}

// bob in his own process: a file dropped in alice's window reaches his core as an online file,
// and a file he uploads offline lands in alice's receive folder, both byte for byte.
TEST_F(ChatFilesTest, FilesCrossToBobsOwnProcessByteForByte)
{
    ASSERT_FALSE(HasFatalFailure());
    // A data folder of his own keeps bob's files apart from alice's. It is declared before the
    // process object, so it is destroyed after it.
    kxtest::TempDataRoot bobRoot;
    kxtest::TestPeer bob;
    ASSERT_TRUE(kxclienttest::startPeer(bob, QStringLiteral(KX_TESTPEER_PROGRAM), *servers,
        s_ca->caPath(), bobRoot.path(), QStringLiteral("bob"), QStringLiteral("bob-pass")))
        << bob.errors().toStdString();
    // The same short intervals as SetUp sets for alice; his process has its own manager and would
    // not get them otherwise.
    bob.call(QJsonObject { { "cmd", "fileSettings" }, { "tickMs", 10 }, { "passMs", 5 } });
    open();
    // Destroyed at the end of the test body, before TearDown destroys the window it points to.
    IncomingToWindow incoming(window.get());

    const QByteArray bytes = pattern(120000, 4);
    drop({ file(QStringLiteral("dropped.txt"), bytes.size(), 4) });
    ASSERT_EQ(rows(), 1);
    CKXFileTransmitItem *up = window->fileTransmit()->items().first();
    // The row exists at once, but its task id comes later, and bob cannot ask for the file without
    // it.
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return up->isBuilt() && !up->GetTaskId().isEmpty(); }, 20000));
    // Copied now, because the row may be gone by the time the id is needed again.
    const QString taskId = up->GetTaskId();
    ASSERT_TRUE(QDir().mkpath(bobRoot.path() + QStringLiteral("/filerecv")));
    const QString target = bobRoot.path() + QStringLiteral("/filerecv/dropped.txt");
    const QJsonObject accepted = bob.call(QJsonObject {
        { "cmd", "download" }, { "path", target }, { "taskId", taskId }, { "online", true } });
    ASSERT_FALSE(accepted.value(QStringLiteral("sessionId")).toString().isEmpty());
    // The lines of his process are matched by signal and task id, so other signals on the way do
    // not end the wait.
    const QJsonObject finished = bob.waitFor(
        [&](const QJsonObject &line) {
            return line.value(QStringLiteral("signal")).toString()
                == QStringLiteral("FileTaskFinished")
                && line.value(QStringLiteral("taskId")).toString() == taskId;
        },
        30000);
    ASSERT_FALSE(finished.isEmpty()) << bob.errors().toStdString();
    EXPECT_EQ(readAll(target), bytes);
    // His finish notice reaches alice's core and is handed to her window as the main window
    // does; her row ends (her own task may end it first, once bob's side closes the connection).
    bob.call(QJsonObject { { "cmd", "onlineFileNotice" }, { "to", "alice" },
        { "taskIds", QJsonArray { taskId } }, { "kind", 0 } });
    // Both conditions are needed: the row may end by itself before the notice comes, and then the
    // count alone proves that the notice arrived.
    EXPECT_TRUE(kxtest::waitUntil([&] { return incoming.notices >= 1 && rows() == 0; }, 20000))
        << incoming.notices << " notices, " << rows() << " rows";
    window->fileTransmit()->CancelAllTasks();

    // bob's offline file, received from its message into alice's receive folder.
    const QByteArray theirs = pattern(90000, 8);
    const QString bobFile = bobRoot.path() + QStringLiteral("/report.bin");
    ASSERT_TRUE(write(bobFile, theirs));
    const QJsonObject upload = bob.call(QJsonObject {
        { "cmd", "upload" }, { "path", bobFile }, { "to", "alice" }, { "online", false } });
    // The task id is not taken from this answer: the session id marks the upload until its finish
    // line brings the task id.
    const QString bobSession = upload.value(QStringLiteral("sessionId")).toString();
    ASSERT_FALSE(bobSession.isEmpty());
    const QJsonObject uploaded = bob.waitFor(
        [&](const QJsonObject &line) {
            return line.value(QStringLiteral("signal")).toString()
                == QStringLiteral("FileTaskFinished")
                && line.value(QStringLiteral("sessionId")).toString() == bobSession;
        },
        30000);
    ASSERT_FALSE(uploaded.isEmpty()) << bob.errors().toStdString();
    const QString bobTask = uploaded.value(QStringLiteral("taskId")).toString();
    ASSERT_FALSE(bobTask.isEmpty());
    // The message is made in alice's history rather than sent by bob, so this part checks the path
    // of the file through the server and not that of the message.
    fileMessage(QStringLiteral("from-bob"), QStringLiteral("report.bin"), quint64(theirs.size()),
        false, bobTask);
    window->SLOT_RecvFile(QStringLiteral("from-bob"), false);
    ASSERT_EQ(rows(), 1);
    ASSERT_TRUE(waitNoRows());
    EXPECT_EQ(readAll(KxFileNameRules::receiveFolder() + QStringLiteral("/report.bin")), theirs);
    bob.quit();
}
