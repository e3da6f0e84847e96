// The favourites window over a core signed in to the local server as alice, two favourites a
// page: paging to the last page, a failed page ending the paging, the filters, the empty panel,
// removal clearing the view and rebuilding after the server confirms, voice toggling, two file
// receives in one transfer window into "filerecv" (one over a file of the same name), a hostile
// file name refused, and grabs at both factors. The list view: voice durations, an elided
// location, the context menu on a row and on empty space, removal with no remembered row, the
// own user's head photo, thumbnails by favourite id after a rebuild.
#include "KxClientCoreTest.h"
#include "KxGrab.h"
#include "LocalHttpServer.h"
#include "LocalUserService.h"
#include "chat/MyPhoneDialog.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButtonEx.h"
#include "fileshare/CKXFileTransmit.h"
#include "filetransfer/CIMFileTaskParam.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/CImageCache.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/KxFileNameRules.h"
#include "foundation/Localizer.h"
#include "history/CKxMyFavorTree.h"
#include "history/ckxMyFavoriteDialog.h"
#include "mainwindow/HeadPhotos.h"
#include "messageview/CKXWebView.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/IMJidType.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMFavoriteModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messages/CMessageObj.h"
#include "session/user/CIMFavoriteHandler.h"
#include "session/user/FavoriteEvents.h"
#include "session/voice/CKxAmrPlayer.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QWebElement>
#include <QWebFrame>

#include <memory>

namespace {

// The page size of 2 drives the paging tests: five favourites come as pages of 2, 2 and 1, so
// three answers. Alice is the signed-in user and bob the sender written into the test messages.
const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {},
              "file_server": {"ip": "127.0.0.1"}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "profile": {"uid": "alice", "name": "Alice Liddell"}},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token",
     "profile": {"uid": "bob", "name": "Bob Builder"}}
  ],
  "appManagement": {"signKey": "VelkaSign01", "favoritePageSize": 2}
})";

// A file that can't be opened reads as empty, so a download that never arrived shows up as a
// mismatch against the expected bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tests share three things: the dialog under test, the texts of message boxes shown, and the
// number of list answers seen before the latest fetch. Message helpers build the data, favourite()
// puts it on the server, openAndFetch() starts the loading, and the wait helpers run until the
// rows or answers are there.
class FavoriteDialogTest : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        startClient(kFixture, "alice", "alice-pass");
        // A fatal assertion inside startClient() only leaves that function, so its failure has to
        // be looked up here; the lines below need a running client.
        if (HasFatalFailure())
            return;
        CIMFileTransferManager *manager = CIMFileTransferManager::GetInstance();
        manager->setTickInterval(10);
        manager->setSessionTickInterval(5);
        // Recording has to be on before the first favourite is saved, because the helpers wait by
        // comparing counts of recorded events.
        events->record<CIMFavoriteListFetechedEvent>(450);
        events->record<CIMFavoriteItemAddedEvent>(451);
        events->record<CIMFavoriteItemRemovedEvent>(452);
        // Boxes are answered at once instead of waiting for a user, and their texts are kept for
        // the tests to compare. The lambda captures this fixture, so TearDown must put the
        // previous answerer back before the fixture is gone.
        m_previousAnswerer = CKxMessageBox::SetAnswerer([this](CKxMessageBox *box) {
            boxes << box->GetText();
            return 10;
        });
    }
    void TearDown() override
    {
        // The dialog goes first, while the managers and the signed-in core it works with still
        // exist. Where a test has already closed it, the QPointer is null and the delete does
        // nothing.
        delete dialog.data();
        // Objects handed to deleteLater() wait for an event loop that may not run again in this
        // test; sending the deferred deletes here destroys them before the singletons are
        // released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CKxMessageBox::SetAnswerer(m_previousAnswerer);
        CKxMsgSender::Release();
        CIMFileTransferManager::Release();
        // The factor is global to the client and GrabsAtBothFactors leaves it changed, also when
        // an assertion ends it early, so it is reset for the next test.
        KxClient::setUIFactor(1.0);
        CUIEventInstance::Release();
        ClientCoreTest::TearDown();
    }

    static CMessageHistoryManager *store()
    {
        return CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
    }
    static CIMFavoriteHandler *favorites()
    {
        return CIMBussHandlers::GetInstance()->GetFavoriteHandler();
    }
    // A message of bob with the one body object, as the store keeps it.
    static CMessageItem message(const QString &id, CMessageObj *object)
    {
        // message() takes over the object it is given: the object is freed below once the item has
        // been generated, so callers pass a fresh one and must not use it afterwards.
        QList<CMessageObj *> objects { object };
        QStringList mentions;
        QString path;
        CMessageItem item;
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(CMessageItem::genMessageItem(
            QStringLiteral("alice"), objects, QStringLiteral("p2p"), mentions, &item, path));
        CMessageItem::FreeMessageObjList(objects);
        // The id and both ends are set after generation, so a test can find the message by an id
        // it chose and sees bob as the sender, although the item was generated with alice's name.
        item.m_strMsgID = id;
        item.m_strFromJID = QStringLiteral("bob");
        item.m_strToJID = QStringLiteral("alice");
        return item;
    }
    static CMessageObj *text(const char *t)
    {
        auto *o = new CMessageTextObj();
        o->setText(t);
        return o;
    }
    static CMessageObj *image(const char *taskId)
    {
        auto *o = new CMessageImageObj();
        o->setTaskId(taskId);
        return o;
    }
    static CMessageObj *voice(const char *taskId, unsigned ms)
    {
        auto *o = new CMessageAudioObj();
        o->setTaskId(taskId);
        o->setDuration(ms);
        return o;
    }
    // The size is only what the message claims. A test that really downloads passes the true
    // length of the uploaded bytes; the others pass a token 5 or 10.
    static CMessageObj *file(const QString &name, const QString &taskId, quint64 size)
    {
        auto *o = new CMessageFileObj();
        o->setFileName(name.toStdString());
        o->setTaskId(taskId.toStdString());
        o->setFileSize(size);
        return o;
    }
    // Saves the message as a favourite on the server and waits for the answer.
    void favourite(const CMessageItem &item)
    {
        // Counting first ties the wait to this save: with two earlier answers recorded, the third
        // call waits for a count of 3 and isn't satisfied by the old ones.
        const int before = events->all<CIMFavoriteItemAddedEvent>().size();
        // The item comes in as const, so the copy supplies a modifiable object whose address can
        // be passed on.
        CMessageItem copy = item;
        favorites()->addFavorite(CIMFavoriteHandler::getFavoriteType(&copy), item.genSendOutJson(),
            item.m_strFromJID, QStringLiteral("Chat"));
        ASSERT_TRUE(events->waitFor<CIMFavoriteItemAddedEvent>(before + 1));
        ASSERT_EQ(events->last<CIMFavoriteItemAddedEvent>().getErrorCode(), 0);
    }
    // Five favourites: text, image, voice, text, file (three pages of two).
    void favouriteFive()
    {
        // Each call waits for its answer before the next begins, so the server receives them in
        // this order, which is the order kAll expects in the list.
        favourite(message(QStringLiteral("m-text1"), text("first words")));
        favourite(message(QStringLiteral("m-image"), image("img-task")));
        favourite(message(QStringLiteral("m-voice"), voice("voice-task", 65000)));
        favourite(message(QStringLiteral("m-text2"), text("second words")));
        favourite(message(QStringLiteral("m-file"), file("plan.bin", "file-task", 10)));
    }
    // Opens the window as the main window does and waits until the list is shown.
    void openAndFetch()
    {
        // The window exists before the request goes out, so it is there for every page that
        // arrives. The function returns once the fetch is started; callers wait with waitPages()
        // or waitRows().
        dialog = new ckxMyFavoriteDialog;
        dialog->show();
        // Items the group already holds are dropped, so they can't stand beside the ones fetched
        // below. The group may not exist yet, hence the null check.
        if (CIMFavoriteGroup *group = hub()->GetFavoriteModel()->findGroup(0))
            group->clearItems();
        // Taken before the request so that waitPages() counts only answers to this fetch: with 3
        // recorded so far, waitPages(2) waits for 5.
        m_nFetched = events->all<CIMFavoriteListFetechedEvent>().size();
        favorites()->fetchFavoriteList(FAVORITE_ITEM_NONE, 0, QString());
    }
    // Counts answers, not successes: a page that fails also raises the event and is included.
    bool waitPages(int pages)
    {
        return events->waitFor<CIMFavoriteListFetechedEvent>(m_nFetched + pages, 20000);
    }
    QStringList rowIds() const
    {
        QStringList ids;
        for (int i = 0; i < dialog->listModel()->rowCount(); ++i)
            ids << static_cast<CKxMyFavorTreeItem *>(dialog->listModel()->item(i))
                       ->favorite()
                       .getFavoriteId();
        return ids;
    }
    // Reads the message id back out of each favourite's stored body, so rows can be compared with
    // ids the tests chose. The cast relies on each row of the model being a CKxMyFavorTreeItem.
    QStringList rowMessages() const
    {
        QStringList ids;
        for (int i = 0; i < dialog->listModel()->rowCount(); ++i) {
            CMessageItem m;
            m.ParseFromFavoriteContent(
                static_cast<CKxMyFavorTreeItem *>(dialog->listModel()->item(i))
                    ->favorite()
                    .getBody());
            ids << m.m_strMsgID;
        }
        return ids;
    }
    bool waitRows(const QStringList &messages)
    {
        // The whole list must match, order included, so the states after one page (2 rows) or two
        // pages (4 rows) don't end a wait for all five.
        return kxtest::waitUntil([&] { return rowMessages() == messages; }, 20000);
    }
    CLocalUserService *service() const { return servers->userService(); }
    QString viewText() const
    {
        // HTML text may hold no-break spaces (U+00A0) where a plain space was typed; turning them
        // into plain ones lets a search for "first words" match either way.
        return dialog->messageView()
            ->page()
            ->mainFrame()
            ->findFirstElement(QStringLiteral("body"))
            .toPlainText()
            .replace(QChar(0xA0), QLatin1Char(' '));
    }

    // Closing the window deletes it, and the QPointer then turns null instead of dangling;
    // ClosingCancelsTheTasks and TearDown depend on that.
    QPointer<ckxMyFavoriteDialog> dialog;
    QStringList boxes;
    int m_nFetched = 0;

private:
    CKxMessageBox::Answerer m_previousAnswerer;
};

// Must stay in the order in which favouriteFive() saves, because rows are compared position by
// position.
const QStringList kAll = { "m-text1", "m-image", "m-voice", "m-text2", "m-file" };

} // namespace

TEST_F(FavoriteDialogTest, PagesToTheLastPageThenFilters)
{
    favouriteFive();
    openAndFetch();
    ASSERT_TRUE(waitRows(kAll));
    // Exactly three, for 2 + 2 + 1 rows: a fourth answer would mean the dialog asked on after the
    // last page.
    EXPECT_EQ(events->all<CIMFavoriteListFetechedEvent>().size(), m_nFetched + 3);
    EXPECT_EQ(requestsTo("/mam-api/my/favorite/list").size(), 3);
    // Shown unfiltered, the first one on view with its header.
    EXPECT_EQ(dialog->list()->currentIndex().row(), 0);
    EXPECT_TRUE(dialog->senderLabel()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->deleteButton()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->shownSender(), QStringLiteral("bob"));
    EXPECT_FALSE(dialog->timeLabel()->text().isEmpty());

    // The rows start unfiltered at index 0, so the table begins with 1 and comes back to 0 last.
    // Each step thereby really changes the combo box, which emits nothing when set to the index it
    // already has, and the last one proves that narrowed rows return.
    const struct
    {
        const char *name;
        int index;
        QStringList rows;
    } filters[] = {
        { "text", 1, { "m-text1", "m-text2" } },
        { "images", 2, { "m-image" } },
        { "voice", 3, { "m-voice" } },
        { "files", 4, { "m-file" } },
        { "all", 0, kAll },
    };
    for (const auto &f : filters) {
        SCOPED_TRACE(f.name);
        dialog->filterBox()->setCurrentIndex(f.index);
        // Compared without waiting: the rows must be rebuilt within the index change itself, from
        // favourites already loaded.
        EXPECT_EQ(rowMessages(), f.rows);
        EXPECT_EQ(dialog->currentFilter(), ckxMyFavoriteDialog::filterOfIndex(f.index));
        EXPECT_EQ(dialog->list()->currentIndex().row(), 0);
    }
    // An index beyond the five entries falls back to 0.
    EXPECT_EQ(ckxMyFavoriteDialog::filterOfIndex(9), 0);
}

TEST_F(FavoriteDialogTest, AFailedPageEndsThePaging)
{
    favouriteFive();
    // One page is served and the next one fails, so two of the five favourites arrive.
    service()->failFavoritePagesAfter(1);
    openAndFetch();
    ASSERT_TRUE(waitPages(2));
    // Leaves time for a stray third request to show up; without it the count below could pass
    // before such a request was answered.
    ASSERT_TRUE(settle());
    EXPECT_EQ(events->all<CIMFavoriteListFetechedEvent>().size(), m_nFetched + 2)
        << "the failing page is not asked again";
    EXPECT_EQ(events->last<CIMFavoriteListFetechedEvent>().getErrorCode(), 2);
    // The failure keeps what the good page brought: its two rows stay.
    EXPECT_EQ(rowMessages(), QStringList({ "m-text1", "m-image" }));
}

TEST_F(FavoriteDialogTest, NoFavouritesShowTheEmptyPanel)
{
    openAndFetch();
    // An empty list still brings one answer, and it is this answer that switches the window to the
    // empty panel.
    ASSERT_TRUE(waitPages(1));
    ASSERT_TRUE(kxtest::waitUntil([&] { return dialog->emptyPanel()->isVisible(); }));
    EXPECT_FALSE(dialog->list()->isVisible());
    EXPECT_EQ(dialog->emptyLabel()->text(),
        Localizer::GetInstance()->Translate(QStringLiteral("IDS_NO_FAVORITE_CONTENT")));
    EXPECT_FALSE(dialog->senderLabel()->isVisible());
    EXPECT_FALSE(dialog->deleteButton()->isVisible());
    const QImage shot = kxtest::grabToFile(dialog, QStringLiteral("favourites_empty"));
    ASSERT_FALSE(shot.isNull());
}

TEST_F(FavoriteDialogTest, RemovalClearsTheViewAndRebuildsAfterTheServerConfirms)
{
    favouriteFive();
    openAndFetch();
    ASSERT_TRUE(waitRows(kAll));
    // Filtering to texts first gives the rebuild a filter to keep: of the two text rows only
    // m-text2 may come back, not all four remaining favourites.
    dialog->filterBox()->setCurrentIndex(1);
    ASSERT_EQ(rowMessages(), QStringList({ "m-text1", "m-text2" }));
    // The web view fills in its own time. The text has to be seen there first, or the check after
    // the click would also pass on a view that had never shown it.
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return viewText().contains(QStringLiteral("first words")); }));
    // A right click on a row normally sets the remembered index; here it is set directly, since
    // removal acts on that row.
    dialog->list()->setRememberedIndex(dialog->listModel()->index(0, 0));
    dialog->deleteButton()->click();
    EXPECT_FALSE(viewText().contains(QStringLiteral("first words")))
        << "the view is cleared at once";
    ASSERT_TRUE(events->waitFor<CIMFavoriteItemRemovedEvent>());
    ASSERT_TRUE(waitRows({ "m-text2" })) << "rebuilt with the filter kept";
    EXPECT_EQ(service()->favoriteCount(QStringLiteral("alice")), 4);
}

// A message of alice's phone saved from the own-phone window shows in the next fetch.
TEST_F(FavoriteDialogTest, AFavouriteFromTheOwnPhoneWindowIsListed)
{
    // The message is made to look like one from the user's own phone: alice is the sender, with
    // the mobile scene and the own-device type. It is stored first because the slot below receives
    // nothing but its id.
    CMessageItem item = message(QStringLiteral("m-phone"), text("from my phone"));
    item.m_strScene = QStringLiteral("p2p_mobile");
    item.m_strFromJID = QStringLiteral("alice");
    item.m_nJidType = JID_TYPE_MYDEVICE;
    ASSERT_TRUE(store()->addMessageHistory(&item));

    MyPhoneDialog *phone = MyPhoneDialog::GetInstance();
    const int before = events->all<CIMFavoriteItemAddedEvent>().size();
    phone->SLOT_AddFavoriteMessage(QStringLiteral("m-phone"));
    ASSERT_TRUE(events->waitFor<CIMFavoriteItemAddedEvent>(before + 1));
    EXPECT_EQ(events->last<CIMFavoriteItemAddedEvent>().getErrorCode(), 0);
    MyPhoneDialog::Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    openAndFetch();
    ASSERT_TRUE(waitRows({ "m-phone" }));
    const CIMFavoriteItem favourite
        = static_cast<CKxMyFavorTreeItem *>(dialog->listModel()->item(0))->favorite();
    // Alice, not the bob that message() writes by default: the favourite keeps the sender of the
    // stored message.
    EXPECT_EQ(favourite.getUserId(), QStringLiteral("alice"));
    EXPECT_TRUE(favourite.getBody().contains(QStringLiteral("from my phone")));
}

TEST_F(FavoriteDialogTest, RemovingWithoutARememberedRowSendsNothing)
{
    // One favourite does exist on the server, so the absence of a delete request isn't just due to
    // having nothing to delete.
    favourite(message(QStringLiteral("m-text1"), text("first words")));
    dialog = new ckxMyFavoriteDialog;
    QSignalSpy cleared(dialog->list(), &CKxMyFavorTree::DeleteClicked);
    dialog->list()->SLOT_RemoveAction();
    // The signal still goes out once without a remembered row; only the request to the server is
    // held back.
    EXPECT_EQ(cleared.size(), 1);
    // Proving that nothing is sent needs time for it to be sent, hence the wait before looking at
    // the requests.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(requestsTo("/mam-api/my/favorite/del").isEmpty());
}

TEST_F(FavoriteDialogTest, VoiceTogglesOnAFakePlayer)
{
    dialog = new ckxMyFavoriteDialog;
    // Not AMR: the player never really plays, so only the states the test sends count.
    QString one = QStringLiteral("v1");
    QString two = QStringLiteral("v2");
    QString path = QDir::temp().filePath(QStringLiteral("kx-not-amr"));
    dialog->SLOT_VoiceControlTrigger(one, path);
    ASSERT_NE(dialog->voicePlayer(), nullptr);
    EXPECT_EQ(dialog->playingVoiceId(), one);
    // The shown state follows the player's signal, not the call that starts the voice, so the test
    // emits the signal itself.
    emit dialog->voicePlayer()->stateChanged(QMediaPlayer::PlayingState);
    EXPECT_TRUE(dialog->voiceShownPlaying());
    dialog->SLOT_VoiceControlTrigger(one, path);
    EXPECT_FALSE(dialog->voiceShownPlaying()) << "the same voice again stops it";
    dialog->SLOT_VoiceControlTrigger(one, path);
    emit dialog->voicePlayer()->stateChanged(QMediaPlayer::PlayingState);
    // Another id while the first is playing switches over: the id changes at once, while the shown
    // state drops and rises again only with the next playing signal.
    dialog->SLOT_VoiceControlTrigger(two, path);
    EXPECT_EQ(dialog->playingVoiceId(), two);
    EXPECT_FALSE(dialog->voiceShownPlaying()) << "the first one stopped";
    emit dialog->voicePlayer()->stateChanged(QMediaPlayer::PlayingState);
    EXPECT_TRUE(dialog->voiceShownPlaying());
}

TEST_F(FavoriteDialogTest, TwoReceivesShareOneTransferWindow)
{
    // Two files on the file server, offered by two stored messages.
    kxtest::TempDataRoot files;
    // Different lengths and different fill bytes, so two downloads that got swapped or mixed would
    // be noticed.
    const QByteArray first(120000, 'a');
    const QByteArray second(90000, 'b');
    QString tasks[2];
    const QByteArray *bytes[2] = { &first, &second };
    for (int i = 0; i < 2; ++i) {
        const QString source = files.filePath(QStringLiteral("up%1.bin").arg(i));
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*bytes[i]);
        f.close();
        QWidget owner;
        CKXFileTransmit up(QStringLiteral("bob"), QStringLiteral("p2p"), &owner);
        // The finished signal is where the test learns the task id that the message must carry
        // later. With the uploader as context object the connection ends with it, so each round's
        // lambda writes only its own slot.
        QObject::connect(CIMFileTransferManager::GetInstance(),
            &CIMFileTransferManager::taskFinished, &up,
            [&, i](const QString &, const CIMFileTaskParam &task) { tasks[i] = task.getTaskId(); });
        // Set up before the task is added, so that even an upload finishing at once is counted.
        QSignalSpy done(&up, &CKXFileTransmit::AllTaskIsFinished);
        ASSERT_TRUE(up.AddUploadTask(source, true, false));
        ASSERT_TRUE(kxtest::waitUntil([&] { return done.size() == 1; }, 20000));
        ASSERT_FALSE(tasks[i].isEmpty());
    }
    const QString names[2] = { QStringLiteral("report.bin"), QStringLiteral("taken.bin") };
    for (int i = 0; i < 2; ++i) {
        CMessageItem item = message(
            QStringLiteral("m-file%1").arg(i), file(names[i], tasks[i], quint64(bytes[i]->size())));
        // SLOT_RecvFile() is given only a message id, so the file's name, task and size have to be
        // found in the message store.
        ASSERT_TRUE(store()->addMessageHistory(&item));
    }
    // A file of the second name is there already: the finished download replaces it.
    const QString folder = KxFileNameRules::receiveFolder();
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // The inner block closes the file, so the old bytes are written out and no open handle is
        // in the way when the download replaces it.
        QFile old(folder + QStringLiteral("/taken.bin"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
    }

    dialog = new ckxMyFavoriteDialog;
    dialog->show();
    QString id0 = QStringLiteral("m-file0");
    QString id1 = QStringLiteral("m-file1");
    dialog->SLOT_RecvFile(id0, false);
    // The window deletes itself after its last task, so the test watches it through a QPointer and
    // waits for null.
    QPointer<QWidget> window = dialog->transferWindow();
    ASSERT_TRUE(window);
    dialog->SLOT_RecvFile(id1, false);
    EXPECT_EQ(dialog->transferWindow(), window.data()) << "one window for both";
    EXPECT_EQ(dialog->transferList()->GetTaskCount(), 2);
    EXPECT_EQ(window->pos(), dialog->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(kxtest::waitUntil([&] { return window.isNull(); }, 20000))
        << "the window closes when its last task ends";
    EXPECT_EQ(readAll(folder + QStringLiteral("/report.bin")), first);
    EXPECT_EQ(readAll(folder + QStringLiteral("/taken.bin")), second);
    // Replacing taken.bin happened without any question or error box.
    EXPECT_TRUE(boxes.isEmpty());

    // A message that is not stored, and a hostile name, receive nothing.
    CMessageItem hostile = message(QStringLiteral("m-evil"),
        file(QStringLiteral("../../escape.bin"), tasks[0], quint64(first.size())));
    // Task id and size belong to a real upload, so the name is the only thing that can make this
    // receive fail.
    ASSERT_TRUE(store()->addMessageHistory(&hostile));
    QString evil = QStringLiteral("m-evil");
    QString missing = QStringLiteral("m-missing");
    dialog->SLOT_RecvFile(evil, false);
    dialog->SLOT_RecvFile(missing, false);
    EXPECT_TRUE(dialog->transferWindow() == nullptr);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/../../escape.bin")));
}

TEST_F(FavoriteDialogTest, ATargetThatCannotBeReplacedIsReported)
{
    CMessageItem item = message(
        QStringLiteral("m-busy"), file(QStringLiteral("busy.bin"), QStringLiteral("some-task"), 5));
    ASSERT_TRUE(store()->addMessageHistory(&item));
    // A folder of the file's name stands where the file would go.
    const QString folder = KxFileNameRules::receiveFolder();
    // A download can't replace a directory, so the target counts as occupied. Creating the path
    // also creates the receive folder itself.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/busy.bin")));
    dialog = new ckxMyFavoriteDialog;
    QString id = QStringLiteral("m-busy");
    dialog->SLOT_RecvFile(id, false);
    // Exactly one box is expected, and the check needs no wait: the target is examined within the
    // call, before any transfer window is opened.
    EXPECT_EQ(boxes,
        QStringList {
            Localizer::GetInstance()->Translate(QStringLiteral("IDS_FILE_IS_OCCUPIED")) });
    EXPECT_TRUE(dialog->transferWindow() == nullptr);
}

TEST_F(FavoriteDialogTest, ClosingCancelsTheTasks)
{
    // No upload has this task id, so the receive can't complete and close the window by itself
    // before the test closes the dialog.
    CMessageItem item = message(QStringLiteral("m-file"),
        file(QStringLiteral("never.bin"), QStringLiteral("no-such-task"), 5));
    ASSERT_TRUE(store()->addMessageHistory(&item));
    dialog = new ckxMyFavoriteDialog;
    dialog->show();
    QString id = QStringLiteral("m-file");
    dialog->SLOT_RecvFile(id, false);
    QPointer<QWidget> window = dialog->transferWindow();
    ASSERT_TRUE(window);
    dialog->close();
    // Closing only schedules the deletion; sending the deferred deletes carries it out, and both
    // pointers must then be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(window.isNull());
}

TEST_F(FavoriteDialogTest, ListViewPainting)
{
    const struct
    {
        // Part seconds are cut, not rounded: 3599999 ms is 3599 whole seconds, so 59:59 and not
        // 60:00, and 65000 ms gives 1 minute 5 seconds.
        qint64 ms;
        const char *text;
    } durations[] = { { 65000, "01:05" }, { 3599999, "59:59" }, { 0, "00:00" } };
    for (const auto &d : durations)
        EXPECT_EQ(CKxMyFavorTreeDelegate::formatVoiceDuration(d.ms), QString::fromLatin1(d.text));

    QFont font;
    // A fixed pixel size keeps the measured widths independent of the default font's size. The 200
    // letters are far wider than 245 pixels, so the text must be cut.
    font.setPixelSize(12);
    const QString longText(200, QLatin1Char('w'));
    const QString cut = CKxMyFavorTreeDelegate::locationText(longText, font, 245);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    // The ellipsis counts towards the limit: the cut text together with it has to fit.
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(cut), 245);
    EXPECT_EQ(CKxMyFavorTreeDelegate::locationText(QStringLiteral("Home"), font, 245),
        QStringLiteral("Home"));

    // The own user's photo comes from the loader, not from the card's file.
    QImage *defaultImage = nullptr;
    QImage photo;
    getUserHeadPhoto(
        getHeadPhotoMutex(), QStringLiteral("alice"), 0, QString(), false, defaultImage, photo);
    ASSERT_TRUE(defaultImage);
    // Asked for in capitals on purpose: the own user must be recognised whatever the case of the
    // id.
    EXPECT_EQ(CKxMyFavorTreeDelegate::headSource(QStringLiteral("ALICE")), *defaultImage);
}

TEST_F(FavoriteDialogTest, ContextMenuAndThumbnailsByFavourite)
{
    // Two image favourites whose pictures differ.
    const QString imagesDir = QFileInfo(CMessageItem::getChatImagePath("x", true)).path();
    // The name "x" serves only to learn the folder in which chat images are kept; no such picture
    // is created.
    ASSERT_TRUE(QDir().mkpath(imagesDir));
    const QColor colours[2] = { Qt::red, Qt::blue };
    for (int i = 0; i < 2; ++i) {
        QImage picture(240, 200, QImage::Format_RGB32);
        picture.fill(colours[i]);
        // Saved under the same task id that the favourite's image object carries, which is how the
        // delegate finds the picture for a row.
        ASSERT_TRUE(picture.save(
            CMessageItem::getChatImagePath(QStringLiteral("pic%1").arg(i), true), "PNG"));
        favourite(message(QStringLiteral("m-pic%1").arg(i),
            image(QStringLiteral("pic%1").arg(i).toLatin1().constData())));
    }
    openAndFetch();
    ASSERT_TRUE(waitRows({ "m-pic0", "m-pic1" }));
    CKxMyFavorTree *list = dialog->list();
    // Paints a single row through the delegate onto a white canvas and returns the colour at (95,
    // 65), a point inside the thumbnail. White would mean that no picture was drawn there.
    const auto paintRow = [&](int row) {
        QImage canvas(list->viewport()->width(), 98, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, canvas.width(), 98);
        dialog->listDelegate()->paint(&painter, option, dialog->listModel()->index(row, 0));
        painter.end();
        return canvas.pixelColor(65 + 30, 40 + 25);
    };
    EXPECT_EQ(paintRow(0), QColor(Qt::red));
    EXPECT_EQ(paintRow(1), QColor(Qt::blue));
    // Removing the first row puts the blue picture's favourite at index 0.
    dialog->listModel()->removeRow(0);
    EXPECT_EQ(paintRow(0), QColor(Qt::blue));
    // Still two entries: the blue picture was found under its favourite's id, though its row
    // changed from 1 to 0. A cache by row number would have painted red here.
    EXPECT_EQ(dialog->listDelegate()->cachedThumbnails(), 2);

    // The menu: on a row it holds the one remove action; on empty space it opens not.
    const QRect first = list->visualRect(dialog->listModel()->index(0, 0));
    QContextMenuEvent onRow(QContextMenuEvent::Mouse, first.center());
    QCoreApplication::sendEvent(list->viewport(), &onRow);
    ASSERT_EQ(list->menu()->actions().size(), 1);
    EXPECT_EQ(list->menu()->actions().first()->text(),
        Localizer::GetInstance()->Translate(
            QStringLiteral("IDS_SETTING_QUICK_REPLY_PHRASE_REMOVE")));
    EXPECT_EQ(list->rememberedIndex().row(), 0);
    // Hidden by hand, so that a visible menu after the next event could only have been opened by
    // that event.
    list->menu()->hide();
    // Three pixels above the bottom edge, well below the one remaining row. A click there must
    // also forget the row remembered from the first menu.
    QContextMenuEvent onEmpty(QContextMenuEvent::Mouse, QPoint(5, list->viewport()->height() - 3));
    QCoreApplication::sendEvent(list->viewport(), &onEmpty);
    EXPECT_TRUE(list->menu()->actions().isEmpty());
    EXPECT_FALSE(list->menu()->isVisible());
    EXPECT_FALSE(list->rememberedIndex().isValid());
}

TEST_F(FavoriteDialogTest, GrabsAtBothFactors)
{
    favouriteFive();
    for (double factor : { 1.0, 1.5 }) {
        SCOPED_TRACE(factor);
        // Set before the window is created, so that the dialog is built with this factor.
        KxClient::setUIFactor(factor);
        openAndFetch();
        ASSERT_TRUE(waitRows(kAll));
        // Scaled sizes are cut to whole pixels: at 1.5 the window is 1053 by 712 (from 712.5), and
        // a row is 420 by 147.
        EXPECT_EQ(dialog->size(), QSize(int(702 * factor), int(475 * factor)));
        EXPECT_EQ(
            dialog->listModel()->data(dialog->listModel()->index(0, 0), Qt::SizeHintRole).toSize(),
            QSize(int(280 * factor), int(98 * factor)));
        EXPECT_GE(dialog->list()->width(), int(280 * factor));
        const QImage shot = kxtest::grabToFile(
            dialog, QStringLiteral("favourites_%1").arg(factor == 1.0 ? "1_0" : "1_5"));
        ASSERT_FALSE(shot.isNull());
        // The selected first card is painted in its highlight colour.
        const QRect card = dialog->list()->visualRect(dialog->listModel()->index(0, 0));
        // Four pixels in from the card's top right corner. The row's rectangle is in viewport
        // coordinates, while the grab shows the whole dialog, so the point is mapped over.
        const QPoint at = dialog->list()->viewport()->mapTo(
            dialog, card.topLeft() + QPoint(card.width() - 4, 4));
        // The grab is measured in device pixels, so the point is multiplied by the image's pixel
        // ratio before the colour is read.
        EXPECT_EQ(
            QColor(kxtest::pixelAt(shot, at * shot.devicePixelRatio())), QColor(255, 251, 204));
        // The next round assigns a new window to the same pointer, so this one has to be deleted
        // first or nothing would delete it.
        delete dialog.data();
    }
}
