// Sending from a real chat window over a core signed in to the local server: what reaches the
// server and the view, the checks that keep the input, the send keys and the quick replies;
// pictures chosen through the file dialog and dropped from the message view.
#include "KxClientCoreTest.h"
#include "KxClientTestSupport.h"
#include "KxClientWindows.h"
#include "KxTestLoop.h"
#include "KxX11Input.h"
#include "LocalImServer.h"
#include "RoutedMessages.h"
#include "chat/CChatDialog.h"
#include "controls/CKxMenu.h"
#include "dialogs/CAtGroupMemberDialog.h"
#include "foundation/CUIPushButton.h"
#include "foundation/Localizer.h"
#include "input/CKXChatEdit.h"
#include "input/CKXEmotionToolbar.h"
#include "input/CKXTextToolbar.h"
#include "messageview/CKXWebView.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeFileDialogs.h"
#include "resources/KxClientResources.h"
#include "runtime/CKxClock.h"
#include "runtime/CUserSettings.h"
#include "session/messages/CMessageObj.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <QWebElement>
#include <QWebFrame>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kxclienttest::OPS;

namespace {

// alice and bob with a file server for the pictures.
const char kPictureFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "file_server": {"ip": "127.0.0.1"}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"}
  ]
})";

// Looks the text up by key at run time, so the tests do not depend on its wording; a text with a
// placeholder still needs its arg() at the caller.
QString ids(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

// The format is named because some callers pass paths without an extension, such as "task-1", from
// which QImage::save could not tell it.
bool writePicture(const QString &path, QColor colour)
{
    QImage image(QSize(20, 14), QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

// One chat window over a signed-in core. A test signs in first (startClient or signInToTeams) and
// then calls open(), since the window and settings() both work on the signed-in account.
class ChatSendWindowTest : public kxclienttest::ClientCoreTest
{
protected:
    void TearDown() override
    {
        // The window goes first, while the shared sender, the toolbars and the core it was built
        // over still exist. A test that failed before open() has a null window here, which reset()
        // accepts.
        window.reset();
        CKxMsgSender::Release();
        CKXTextToolbar::Release();
        CKXEmotionToolbar::Release();
        kxclienttest::ClientCoreTest::TearDown();
    }

    // Opens the conversation as alice: the tests pass type 0 with a user name and type 1 with a
    // team id. The waits are EXPECTs because a gtest ASSERT needs a function returning void, so a
    // wait that runs out is recorded and the test goes on.
    CChatDialog *open(int chatType = 0, const QString &jid = QStringLiteral("bob"))
    {
        KxInitClientResources();
        window = std::make_unique<CChatDialog>(nullptr, chatType, jid, QStringLiteral("alice"));
        window->move(40, 40);
        window->show();
        // windowHandle() is null until show() has created the native window, so this wait must
        // come after it.
        EXPECT_TRUE(kxtest::waitUntil([this] { return window->windowHandle()->isExposed(); }));
        // As the main window does once it shows a window.
        window->CheckNewMessage();
        window->activateWindow();
        EXPECT_TRUE(kxtest::waitUntil([this] { return window->isVisible(); }));
        // The page loads asynchronously, and the tests later search it for drawn bubbles, so
        // open() returns only after the load or 20 seconds.
        EXPECT_TRUE(kxtest::waitUntil([this] { return window->view()->isPageLoaded(); }, 20000));
        window->edit()->setFocus();
        return window.get();
    }
    CKXChatEdit *edit() const { return window->edit(); }
    // As a user empties it (QTextEdit::clear would re-format it inside Qt's clearing).
    void emptyInput() const
    {
        // A cursor of its own on the document, so the widget's cursor is not used to select.
        // Inline pictures and emoji are characters of the document and go with the text.
        QTextCursor whole(edit()->document());
        whole.select(QTextCursor::Document);
        whole.removeSelectedText();
    }
    // The same settings the open window reads: a value set here shows in its next key press or
    // menu opening. Valid only after sign-in.
    static CUserSettings *settings()
    {
        return CIMModels::GetInstance()->getUserAccount()->getUserSettings();
    }
    // The page may hold no-break spaces (U+00A0) where a user typed blanks. They become plain
    // spaces here, so that a search for "hello bob" finds the bubble either way.
    QString pageText() const
    {
        return window->view()
            ->page()
            ->mainFrame()
            ->findFirstElement(QStringLiteral("body"))
            .toPlainText()
            .replace(QChar(0xA0), QLatin1Char(' '));
    }
    // Counts over the server's whole log, not since the last action, so each test looks for a text
    // that nothing else it sends contains. The match is on JSON source: a text with quotes or line
    // breaks would be escaped there and not be found.
    int routed(const QString &text) const { return kxchattest::routedHolding(*servers, text); }
    // Satisfied by one or more messages; tests that must rule out a double send compare routed()
    // with 1 instead.
    bool waitUntilRouted(const QString &text) const
    {
        return kxtest::waitUntil([&] { return routed(text) > 0; }, 20000);
    }
    // Qt has one tooltip for the whole application, so both its visibility and its exact text are
    // compared.
    bool tipShows(const QString &text) const
    {
        return QToolTip::isVisible() && QToolTip::text() == text;
    }
    // Inserts straight into the input at 24 by 24, without going through the emotion toolbar. The
    // fourth argument is false here and true where a test inserts a picture file.
    void emoji(const QString &code, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            edit()->InsertImage(CKXEmotionToolbar::GetEmotionPath(code), 24, 24, false, -1);
    }

    std::unique_ptr<CChatDialog> window;
};

TEST_F(ChatSendWindowTest, ASentMessageReachesTheServerAndItsBubbleIsDrawn)
{
    startClient(kxclienttest::kClientFixture, "alice", "alice-pass");
    // An ASSERT that fails inside startClient only leaves that function. This line is what ends
    // the test, before open() would build a window over a core that is not signed in.
    ASSERT_FALSE(HasFatalFailure());
    open();
    QSignalSpy sent(window.get(), &CChatDialog::MessageSended);
    QTest::keyClicks(edit(), QStringLiteral("hello bob"));
    QTest::keyClick(edit(), Qt::Key_Return);

    // Checked without waiting: the input is emptied and the signal emitted within the key press
    // itself, before any answer of the server.
    EXPECT_TRUE(edit()->document()->isEmpty());
    // An ASSERT, because first() on an empty spy would crash the test program.
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.first().first().toString(), QStringLiteral("bob"));
    // Exactly one, so a message sent twice fails too. This wait also guarantees that the log has a
    // last entry for the lines below.
    ASSERT_TRUE(kxtest::waitUntil([&] { return routed(QStringLiteral("hello bob")) == 1; }, 20000));
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return pageText().contains(QStringLiteral("hello bob")); }, 20000));
    // The server's answer completes the drawn bubble under the server's id.
    const QString mid = servers->imServer()->messages().log().last().value("mid").toString();
    // With an empty id the selector below would no longer look for this message's bubble.
    ASSERT_FALSE(mid.isEmpty());
    EXPECT_TRUE(kxtest::waitUntil(
        [&] {
            // The attribute form takes the id as a quoted string, so an id starting with a digit
            // needs no CSS escaping, as it would after "#".
            return !window->view()
                        ->page()
                        ->mainFrame()
                        ->findFirstElement(QStringLiteral("div[id=\"%1\"]").arg(mid))
                        .isNull();
        },
        20000));
}

// Each limit is tried from both sides on one open window. A refused send must show its tip, emit
// nothing and leave the input as it was; an accepted one empties the input and emits once.
TEST_F(ChatSendWindowTest, TheChecksKeepTheInputAndSendNothing)
{
    startClient(kxclienttest::kClientFixture, "alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    open();
    const QString smile = QStringLiteral("1f604");
    const QString grin = QStringLiteral("1f603");
    const struct
    {
        const char *name;
        std::function<void()> input;
        QString tip; // empty: it is sent
    } rows[] = {
        { "3000 characters go", [&] { edit()->insertPlainText(QString(3000, QLatin1Char('a'))); },
            QString() },
        { "3001 characters stay", [&] { edit()->insertPlainText(QString(3001, QLatin1Char('b'))); },
            ids("IDS_SEND_MESSAGE_CONTENT_LONG_TEXT").arg(3000) },
        { "100 emoji go",
            [&] {
                // 50 rounds of two emoji make 100, the largest number that is still sent.
                for (int i = 0; i < 50; ++i) {
                    emoji(smile);
                    emoji(grin);
                }
            },
            QString() },
        { "101 emoji stay",
            [&] {
                for (int i = 0; i < 50; ++i) {
                    emoji(smile);
                    emoji(grin);
                }
                emoji(grin);
                emoji(smile);
            },
            ids("IDS_SEND_MESSAGE_TOOMUCH_EMOTION").arg(100) },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A tip left from an earlier row must not pass for this row's.
        QToolTip::hideText();
        emptyInput();
        row.input();
        const QString before = edit()->toPlainText();
        // A new spy for each row, so its count starts at 0 whatever the rows before sent.
        QSignalSpy sent(window.get(), &CChatDialog::MessageSended);
        window->SLOT_SendBtnClick();
        if (row.tip.isEmpty()) {
            EXPECT_EQ(sent.count(), 1);
            EXPECT_TRUE(edit()->document()->isEmpty());
        } else {
            EXPECT_TRUE(tipShows(row.tip)) << QToolTip::text().toStdString();
            EXPECT_EQ(sent.count(), 0);
            EXPECT_EQ(edit()->toPlainText(), before);
        }
    }
    EXPECT_EQ(routed(QString(3001, QLatin1Char('b'))), 0);
    // The search is for all 3000 characters in one message, so a text cut short or split in two
    // would not be found.
    EXPECT_TRUE(
        kxtest::waitUntil([&] { return routed(QString(3000, QLatin1Char('a'))) == 1; }, 20000));
}

TEST_F(ChatSendWindowTest, APictureWithoutTheRightIsRefusedWithItsBox)
{
    startClient(kxclienttest::kClientFixture, "alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    // Set after the sign-in, which provides the account, and before the window opens.
    CIMModels::GetInstance()->getUserAccount()->GetUserPrivileges().setImageAccess(false);
    open();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(writePicture(file, Qt::red));
    // Put in directly rather than through the picture button, so that the refusal comes from the
    // send and not from choosing the file.
    edit()->InsertImage(file, 0, 0, true, -1);
    // Must exist before the click, so that the box the send raises is caught and noted in seen.
    kxclienttest::BoxAnswers boxes;
    QSignalSpy sent(window.get(), &CChatDialog::MessageSended);
    window->SLOT_SendBtnClick();
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen.first().text, ids("IDS_WARNING_SENDIMAGE_NORIGHT"));
    EXPECT_EQ(boxes.seen.first().title, ids("IDS_SEND_NOFITY_DIALOG_TITLE"));
    EXPECT_EQ(sent.count(), 0);
    // The picture stays in the input under its own path, and nothing waits in the sender: the
    // refusal comes before any queueing.
    EXPECT_EQ(edit()->pictures(), QStringList { file });
    EXPECT_EQ(CKxMsgSender::GetInstance()->pendingCount(), 0);
}

// All rows run on the same window, with the setting changed between them. A window that read the
// shortcut once, when it opened, would fail the rows with "Ctrl+Enter".
TEST_F(ChatSendWindowTest, TheSendKeysFollowTheShortcutAtEveryPress)
{
    startClient(kxclienttest::kClientFixture, "alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    open();
    const struct
    {
        const char *name;
        const char *shortcut;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool sends;
    } rows[] = {
        { "Enter sends", "Enter", Qt::Key_Return, Qt::NoModifier, true },
        { "Ctrl+Enter is a new paragraph", "Enter", Qt::Key_Return, Qt::ControlModifier, false },
        { "Shift+Enter is a new paragraph", "Enter", Qt::Key_Return, Qt::ShiftModifier, false },
        { "Enter is a new paragraph with Ctrl+Enter", "Ctrl+Enter", Qt::Key_Return, Qt::NoModifier,
            false },
        { "Ctrl+Enter sends with Ctrl+Enter", "Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier,
            true },
        { "Alt+S sends with either", "Ctrl+Enter", Qt::Key_S, Qt::AltModifier, true },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        settings()->setShortcutItem(0, QString::fromLatin1(row.shortcut));
        // A row that does not send leaves "line" and an empty paragraph behind, which would spoil
        // the next row's counts.
        emptyInput();
        QTest::keyClicks(edit(), QStringLiteral("line"));
        QSignalSpy sent(window.get(), &CChatDialog::MessageSended);
        QTest::keyClick(edit(), Qt::Key(row.key), row.modifiers);
        EXPECT_EQ(sent.count(), row.sends ? 1 : 0);
        if (!row.sends) {
            // The block count tells a paragraph from a soft line break. Qt's usual Shift+Enter
            // inserts a line separator, which also reads "line\n" as plain text but keeps the
            // document at one block.
            EXPECT_EQ(edit()->document()->blockCount(), 2);
            EXPECT_EQ(edit()->toPlainText(), QStringLiteral("line\n"));
        }
    }
}

TEST_F(ChatSendWindowTest, TheSendMenuStoresTheShortcut)
{
    startClient(kxclienttest::kClientFixture, "alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    open();
    window->SLOT_CtrlEnterSendMenuAction();
    EXPECT_EQ(settings()->getShortcutItem(0)->getValue(), QStringLiteral("Ctrl+Enter"));
    EXPECT_TRUE(window->ctrlEnterAction()->isChecked());
    EXPECT_FALSE(window->enterAction()->isChecked());
    // Changed elsewhere: the menu shows the stored choice when it opens.
    settings()->setShortcutItem(0, QStringLiteral("Enter"));
    // The window still has Ctrl+Enter checked from the call above, so the check marks can only be
    // right if opening the menu reads the setting again.
    window->SLOT_SendMenuBtnClick();
    EXPECT_TRUE(window->enterAction()->isChecked());
    EXPECT_FALSE(window->ctrlEnterAction()->isChecked());
    ASSERT_TRUE(kxtest::waitUntil([&] { return window->sendMenu()->isVisible(); }));
    const QPoint arrow = window->sendMenuButton()->mapToGlobal(QPoint(0, 0));
    // The menu's top lies 6 pixels below the button's lower edge: a button at y 500 with height 24
    // puts it at 530.
    EXPECT_EQ(window->sendMenu()->y(), arrow.y() + window->sendMenuButton()->height() + 6);
    window->sendMenu()->hide();
}

TEST_F(ChatSendWindowTest, EmptyInputOffersTheQuickReplies)
{
    startClient(kxclienttest::kClientFixture, "alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    open();
    // Empties the list from the front, so the first click meets an account without phrases and the
    // positions below count only the two added here.
    while (settings()->getQuickReplyPhraseCount() > 0)
        settings()->removeQuickReplyPhrase(0);
    QSignalSpy sent(window.get(), &CChatDialog::MessageSended);
    window->SLOT_SendBtnClick();
    EXPECT_TRUE(tipShows(ids("IDS_SEND_MESSAGE_CONTENT_BLANK")));
    // Without phrases no menu is even created; the tip is all the user gets.
    EXPECT_EQ(window->quickReplyMenu(), nullptr);

    ASSERT_TRUE(settings()->addQuickReplyPhrase(QStringLiteral("On my way")));
    ASSERT_TRUE(settings()->addQuickReplyPhrase(QStringLiteral("Call me later")));
    window->SLOT_SendBtnClick();
    CKxMenu *menu = window->quickReplyMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Call me later"));
    EXPECT_TRUE(menu->isVisible());
    const QPoint send = window->sendButton()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(menu->x(), send.x() + 6);
    // The menu opens upwards and overlaps the button: for a button at 400,500 with height 24, its
    // left edge is at 406 and its bottom at 518.
    EXPECT_EQ(menu->y() + menu->height(), send.y() + window->sendButton()->height() - 6);

    // The user starts typing while the menu is open: a reply leaves the text alone.
    edit()->insertPlainText(QStringLiteral("draft"));
    menu->actions().at(1)->trigger();
    EXPECT_EQ(edit()->toPlainText(), QStringLiteral("draft"));
    // The spy has counted since before the first click, so neither the blank sends nor the quick
    // reply emit MessageSended. The reply's arrival is therefore checked at the server and in the
    // page.
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(
        kxtest::waitUntil([&] { return routed(QStringLiteral("Call me later")) == 1; }, 20000));
    EXPECT_EQ(routed(QStringLiteral("On my way")), 0);
    EXPECT_TRUE(kxtest::waitUntil(
        [&] { return pageText().contains(QStringLiteral("Call me later")); }, 20000));
    menu->hide();
}

// While the picker is open, Enter belongs to it: nothing is sent and the input keeps its content.
// The team sign-in is needed because the conversation is with a team.
TEST_F(ChatSendWindowTest, EnterGoesToAnOpenMentionPicker)
{
    signInToTeams("alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    open(1, OPS);
    QTest::keyClicks(edit(), QStringLiteral("@"));
    // An ASSERT, since without the picker the Enter below would be an ordinary send of "@".
    ASSERT_TRUE(kxtest::waitUntil([&] { return edit()->IsAtPickerVisible(); }));
    QSignalSpy sent(window.get(), &CChatDialog::MessageSended);
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_FALSE(edit()->document()->isEmpty());
}

// alice's stored text to bob, sent at the stamp; its id.
QString storeSent(const QString &id, const QString &text, const QDateTime &stamp)
{
    auto *body = new CMessageTextObj();
    body->setText(text.toStdString());
    QList<CMessageObj *> bodies { body };
    CMessageItem item;
    QStringList none;
    QString path;
    EXPECT_TRUE(CMessageItem::genMessageItem(
        QStringLiteral("bob"), bodies, QStringLiteral("p2p"), none, &item, path));
    // The list holds raw pointers and deletes nothing itself, so the body is freed here, once the
    // item has been built from it.
    CMessageItem::FreeMessageObjList(bodies);
    // Set after genMessageItem, so that these values stand whatever it filled in; the tests find
    // the message again by this id.
    item.m_strMsgID = id;
    item.m_strFromJID = QStringLiteral("alice");
    item.m_strToJID = QStringLiteral("bob");
    // Text to the second and without a time zone, which is why the caller passes local time.
    item.m_strStamp = stamp.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    item.m_nMsgState = 3;
    EXPECT_TRUE(
        CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager()->addMessageHistory(
            &item));
    return id;
}

// The messages are put into the store only, never sent. Whatever the server logs about them
// therefore comes from the window's action under test.
TEST_F(ChatSendWindowTest, TheViewsActionsOnAStoredMessage)
{
    startClient(kxclienttest::kClientFixture, "alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    open();
    CMessageHistoryManager *store
        = CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
    // The core's clock, which tests may set.
    const QDateTime now = CKxClock::now().toLocalTime();
    // 600 seconds back: with now at 12:00:00 the stamp reads 11:50:00, while the other three carry
    // the present time.
    storeSent(QStringLiteral("old-1"), QStringLiteral("from long ago"), now.addSecs(-600));
    storeSent(QStringLiteral("new-1"), QStringLiteral("just now"), now);
    storeSent(QStringLiteral("failed-1"), QStringLiteral("try again"), now);
    storeSent(QStringLiteral("gone-1"), QStringLiteral("to delete"), now);

    // Too old to recall: the box, and nothing goes out.
    kxclienttest::BoxAnswers boxes;
    window->SLOT_CancelMessage(QStringLiteral("old-1"));
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen.first().text, ids("IDS_CHAT_MESSAGE_CABCEL_FAILED"));
    // Recent: the recall names it.
    window->SLOT_CancelMessage(QStringLiteral("new-1"));
    EXPECT_TRUE(waitUntilRouted(QStringLiteral("new-1")));
    // Looked at only after the later recall has arrived, so a recall of old-1 would have had its
    // time to show up.
    EXPECT_EQ(routed(QStringLiteral("old-1")), 0);
    // Not stored: nothing at all.
    window->SLOT_CancelMessage(QStringLiteral("no-such-id"));
    window->SLOT_DeleteMessage(QStringLiteral("no-such-id"));
    // Still the one box from old-1: an unknown id is passed over without a message to the user.
    EXPECT_EQ(boxes.seen.size(), 1);

    // Resent under its own id, sending again.
    window->SLOT_OnResendMessage(QStringLiteral("failed-1"));
    EXPECT_TRUE(waitUntilRouted(QStringLiteral("try again")));

    // Deleted: marked in the store.
    window->SLOT_DeleteMessage(QStringLiteral("gone-1"));
    // The test owns the returned item. It is still found after the deletion, with its flag set:
    // the row is marked, not removed.
    std::unique_ptr<CMessageItem> gone(store->getMessageHistoryItem(QStringLiteral("gone-1")));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->m_nDeleteFlag, 1);
}

// Adds scripted file dialogs: choose() sets what the next dialog returns, and requests() tells
// what the window asked for. The override is in place before a test opens its window.
class ChatPicturesWindowTest : public ChatSendWindowTest
{
protected:
    void SetUp() override
    {
        ChatSendWindowTest::SetUp();
        // A fatal failure in SetUp skips the test body but not TearDown, which then finds scope
        // still null; reset() allows that.
        ASSERT_TRUE(folder.isValid());
        dialogs = std::make_shared<FakeFileDialogs>();
        scope = std::make_unique<KxPlatform::ScopedOverride<IFileDialogs>>(
            &KxPlatform::setFileDialogs, dialogs);
    }
    void TearDown() override
    {
        scope.reset();
        ChatSendWindowTest::TearDown();
    }
    QString picture(const QString &name, QColor colour)
    {
        const QString file = folder.filePath(name);
        EXPECT_TRUE(writePicture(file, colour));
        return file;
    }

    QTemporaryDir folder;
    std::shared_ptr<FakeFileDialogs> dialogs;
    std::unique_ptr<KxPlatform::ScopedOverride<IFileDialogs>> scope;
};

TEST_F(ChatPicturesWindowTest, ChosenPicturesEnterInOrderAndANonPictureRefusesAll)
{
    startClient(kxclienttest::kClientFixture, "alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    open();
    const QString first = picture(QStringLiteral("first.png"), Qt::red);
    const QString second = picture(QStringLiteral("second.png"), Qt::blue);
    const QString fake = folder.filePath(QStringLiteral("fake.png"));
    {
        // The inner block closes the file, so its bytes are on disk before the window reads it.
        // Its name says PNG and its content does not, so a check of the extension alone would let
        // it through.
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture at all");
    }

    kxclienttest::BoxAnswers boxes;
    // The good picture comes first: a window that inserted files one by one as it checked them
    // would already have put it into the input.
    dialogs->choose({ first, fake });
    window->SLOT_ImageBtnClick();
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen.first().text, ids("IDS_INVALID_PIC_FORMAT"));
    EXPECT_TRUE(edit()->document()->isEmpty());
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests().first().mode, FileDialogRequest::OpenFiles);
    // Pairs of description and patterns, each ended by a NUL, with one more NUL closing the list.
    // The length is passed explicitly because fromLatin1 would otherwise stop at the first NUL,
    // and the 1 taken off is the literal's own terminator.
    const char filter[] = "Image Files(*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.ico)\0"
                          "*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.ico\0\0";
    EXPECT_EQ(
        dialogs->requests().first().filter, QString::fromLatin1(filter, int(sizeof(filter)) - 1));

    // Against the order of names and of creation, so only the order of choosing can give this
    // result.
    dialogs->choose({ second, first });
    window->SLOT_ImageBtnClick();
    EXPECT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(edit()->pictures(), (QStringList { second, first }));

    // Cancelled: nothing changes.
    dialogs->choose({});
    window->SLOT_ImageBtnClick();
    EXPECT_EQ(edit()->pictures(), (QStringList { second, first }));
}

TEST_F(ChatPicturesWindowTest, AChosenPictureIsSentAndStoredUnderItsMd5)
{
    startClient(kPictureFixture, "alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    CIMModels::GetInstance()->getUserAccount()->GetUserPrivileges().setImageAccess(true);
    open();
    const QString file = picture(QStringLiteral("shot.png"), Qt::green);
    dialogs->choose({ file });
    window->SLOT_ImageBtnClick();
    QTest::keyClicks(edit(), QStringLiteral("look"));
    QSignalSpy sent(window.get(), &CChatDialog::MessageSended);
    window->SLOT_SendBtnClick();
    ASSERT_EQ(sent.count(), 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The expected file name is computed from the bytes of the chosen file, not from its path.
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
    QString images = window->imagePath();
    images.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Both files are there as soon as the click returns, the second with "_org" after the same
    // digest; the upload is not waited for.
    EXPECT_TRUE(QFile::exists(images + QLatin1Char('/') + md5));
    EXPECT_TRUE(QFile::exists(images + QStringLiteral("/") + md5 + QStringLiteral("_org")));
    // The picture is uploaded first; the message then goes out with the text.
    EXPECT_TRUE(kxtest::waitUntil([&] { return routed(QStringLiteral("look")) == 1; }, 30000));
}

// Drops whose source is the message view: a drag from the view is under way while the drop
// arrives, as when the user drags a picture of the conversation into the input.
TEST_F(ChatPicturesWindowTest, ADropFromTheViewTakesOnlyStoredPictures)
{
    startClient(kxclienttest::kClientFixture, "alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    open();
    QString images = window->imagePath();
    images.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The test writes a picture there itself, before the window has necessarily made the folder.
    ASSERT_TRUE(QDir().mkpath(images));
    ASSERT_TRUE(writePicture(images + QStringLiteral("/task-1"), Qt::yellow));
    // A real picture, so a refusal cannot be put down to unreadable content.
    ASSERT_TRUE(writePicture(folder.filePath(QStringLiteral("outside")), Qt::black));
    // In the window's coordinates, because the drop events below are sent to the window and not to
    // the input or the view.
    const QPoint inInput = window->mapFromGlobal(edit()->mapToGlobal(QPoint(10, 10)));
    const QPoint inView = window->mapFromGlobal(window->view()->mapToGlobal(QPoint(10, 10)));
    const QString outsideRelative
        = QStringLiteral("../") + QDir(images).relativeFilePath(folder.filePath("outside"));

    kxtest::X11Input input;
    ASSERT_TRUE(input.isValid());
    // Holds a real mouse button, starts a drag whose source is the view and, while it runs, sends
    // the window a drop with the given links. QDropEvent takes its source from the drag under way,
    // so an event sent alone would have none.
    const auto dropFromView = [&](const QStringList &links, QPoint at) {
        auto *data = new QMimeData();
        QList<QUrl> urls;
        for (const QString &link : links)
            urls << QUrl(QStringLiteral("qrc:/") + link);
        data->setUrls(urls);
        // A drag runs while a button is held.
        input.moveTo(edit()->mapToGlobal(QPoint(5, 5)));
        input.press();
        // The press travels through the X server, so Qt learns of it only some time later.
        EXPECT_TRUE(kxtest::waitUntil(
            [] { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); }));
        bool dropped = false;
        // exec() below blocks in its own event loop. The timer fires inside it, delivers the drop
        // and then cancels the drag, without which exec() would not return.
        QTimer::singleShot(0, [&] {
            QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window.get(), &drop);
            dropped = true;
            QDrag::cancel();
        });
        auto *drag = new QDrag(window->view());
        // The drag takes over the data, so the drop must be delivered while the drag still lives.
        drag->setMimeData(data);
        // The drag manager deletes the drag.
        drag->exec(Qt::CopyAction);
        // Leaves no button held for the next call's press.
        input.release();
        EXPECT_TRUE(dropped);
    };

    // Three links that must all be refused over the input: a path climbing out of the image
    // folder, an absolute path, and a stored picture under openfile instead of viewimage.
    dropFromView({ QStringLiteral("@KXLINK:viewimage:m1|../") + outsideRelative,
                     QStringLiteral("@KXLINK:viewimage:m1|/etc/hostname"),
                     QStringLiteral("@KXLINK:openfile:m1|task-1") },
        inInput);
    EXPECT_TRUE(edit()->document()->isEmpty());

    // The link that is accepted below, refused here only for its place: the drop lands on the
    // view.
    dropFromView({ QStringLiteral("@KXLINK:viewimage:m1|task-1") }, inView);
    EXPECT_TRUE(edit()->document()->isEmpty());

    // The same helper and link over the input succeed, which shows that the empty results above
    // were refusals and not drops that never arrived.
    dropFromView({ QStringLiteral("@KXLINK:viewimage:m1|task-1") }, inInput);
    EXPECT_EQ(edit()->pictures(), QStringList { images + QStringLiteral("/task-1") });
}

} // namespace
