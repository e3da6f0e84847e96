// The personal information window over the real core: the own and a colleague's layouts with the
// server's cards, the signature commit, the own photo upload, the friend button and the phone
// areas.
#include "PopupsX11.h"

#include "LocalUserService.h"
#include "controls/CKxPushButton.h"
#include "directory/org/CIMVCardModel.h"
#include "foundation/CImageCache.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/CUIPushButton.h"
#include "mainwindow/CInformationDialog.h"
#include "models/people/CIMRosterModel.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeShellOpen.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/user/CIMRosterHandler.h"
#include "session/user/CIMUserHandler.h"
#include "session/user/RosterEvents.h"
#include "session/user/UserEvents.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace kxwidgettest;

namespace {

// Opens the personal information window for alice, who is signed in, or for a colleague, and works
// it with simulated clicks and keys. Data arrives from the server after the window is shown, so
// each test first waits for the fields it relies on. Results are read in three places: the
// widgets, the local user service with its received requests, and the list of calls the main
// window got. That something was not sent is shown by a request count, which a later, expected
// request must raise by exactly one.
const char kSignPath[] = "/imm-api/apiv2/emp/updateSign";

// Holds one window at a time; opening another destroys the one before it.
class InformationDialogX11 : public PopupsX11
{
protected:
    // The fixture keeps ownership and the caller gets a plain pointer, which dangles after the
    // next open() or TearDown.
    CInformationDialog *open(const QString &jid)
    {
        dialog = std::make_unique<CInformationDialog>(jid);
        dialog->showUser(jid);
        dialog->move(100, 100);
        dialog->show();
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function
        // returning void.
        EXPECT_TRUE(kxtest::waitUntil([this] { return dialog->windowHandle()->isExposed(); }));
        dialog->activateWindow();
        // Activating a window is only a request to the window system, so the focus is also set
        // through the X server where it can be reached. The signature tests depend on real focus
        // changes.
        kxtest::X11Input server;
        if (server.isValid())
            server.focus(dialog->winId());
        return dialog.get();
    }
    // Until the server's card filled the window.
    bool waitForCard(const QString &name)
    {
        // The name serves as the sign that the card is there; fields with an answer of their own
        // may still change after it.
        return kxtest::waitUntil([&] { return dialog->nameField()->text() == name; });
    }
    int signUpdates() const { return requestsTo(QString::fromLatin1(kSignPath)).size(); }
    // Reads alice's signature whichever user the window shows.
    QString serverSign() const { return servers->userService()->signOf(QStringLiteral("alice")); }
    void TearDown() override
    {
        // The window goes first, while everything the base class takes down still exists.
        dialog.reset();
        PopupsX11::TearDown();
    }

    std::unique_ptr<CInformationDialog> dialog;
};

} // namespace

TEST_F(InformationDialogX11, OwnAndColleaguesLayoutsWithTheServersCards)
{
    struct Row
    {
        const char *jid;
        bool own;
        const char *title;
        const char *name;
        const char *sexIcon;
    };
    // Above factor 1 the icon names end in 2: male_Normal.png becomes male_Normal2.png.
    const QString big = f.factor() > 1 ? QStringLiteral("2") : QString();
    // bob has to come last, since the checks after the loop use the window that is left open.
    for (const Row &row : { Row { "alice", true, "My profile", "Alice Liddell", "male" },
             Row { "bob", false, "View Profile", "Bob Builder", "female" } }) {
        SCOPED_TRACE(row.jid);
        CInformationDialog *d = open(QString::fromLatin1(row.jid));
        ASSERT_TRUE(waitForCard(QString::fromLatin1(row.name)));
        EXPECT_EQ(d->isOwnUser(), row.own);
        EXPECT_EQ(d->windowTitle(), QString::fromLatin1(row.title));
        // The two pairs of buttons exclude each other: signing and changing the photo for the own
        // card, chatting and adding for a colleague's.
        EXPECT_EQ(d->signButton()->isVisible(), row.own);
        EXPECT_EQ(d->changePhotoButton()->isVisible(), row.own);
        EXPECT_EQ(d->conversationButton()->isVisible(), !row.own);
        EXPECT_EQ(d->friendButton()->isVisible(), !row.own);
        EXPECT_EQ(d->accountField()->text(), QString::fromLatin1(row.jid));
        EXPECT_EQ(d->sexIconPath(),
            QStringLiteral("/ChatDialog/%1_Normal%2.png")
                .arg(QString::fromLatin1(row.sexIcon), big));
        EXPECT_EQ(d->minimumSize(), QSize(f(508), f(640)));
        EXPECT_EQ(d->headPhoto()->size(), QSize(f(100), f(100)));
        // 112 from the right edge and 144 from the top are plain pixels, not multiplied by the
        // factor like the sizes above.
        EXPECT_EQ(d->changePhotoButton()->pos(), QPoint(d->width() - 112, 144));
        kxtest::grabToFile(
            d, QStringLiteral("information_%1_%2").arg(QString::fromLatin1(row.jid), suffix()));
    }
    // The colleague's nine rows, as the server's card has them.
    const QStringList values = { "E-042", "Engineer", "Platform Services", "bob@example.com",
        "0571-1234", "6001", "13800000001(Zhejiang,Hangzhou)", "77001", "Building 3" };
    // The area in brackets comes with a separate answer after the number, so a filled name does
    // not mean that this row is complete.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return dialog->value(CInformationDialog::Mobile)->text() == values.at(6); }));
    // The values are matched by position, so their order and count must be those of the InfoRow
    // enumeration; index 6 is Mobile, as the wait above assumes.
    for (int i = 0; i < CInformationDialog::InfoRowCount; ++i) {
        EXPECT_EQ(dialog->value(CInformationDialog::InfoRow(i))->text(), values.at(i)) << i;
        EXPECT_TRUE(dialog->value(CInformationDialog::InfoRow(i))->isReadOnly()) << i;
    }
    EXPECT_EQ(dialog->label(CInformationDialog::JobNumber)->text(), QStringLiteral("Job number"));
    EXPECT_EQ(
        dialog->label(CInformationDialog::WorkAddress)->text(), QStringLiteral("Work address"));
    // bob is not in the roster: color type 0 is the button that adds, 1 the one for an existing
    // contact.
    EXPECT_EQ(dialog->friendButton()->text(), QStringLiteral("Add Contact"));
    EXPECT_EQ(dialog->friendButton()->colorType(), 0);

    // The conversation button opens the chat through the main window and closes the window.
    QTest::mouseClick(dialog->conversationButton(), Qt::LeftButton);
    EXPECT_TRUE(mainWindow.calls.contains(QStringLiteral("openChatDialog(bob,alice,0,0)")));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(InformationDialogX11, TheOwnSignatureCommitsOnceAfterTheButton)
{
    CInformationDialog *d = open(QStringLiteral("alice"));
    ASSERT_TRUE(waitForCard(QStringLiteral("Alice Liddell")));
    // The signature is awaited on its own, so that the server's text cannot arrive in the middle
    // of an edit.
    ASSERT_TRUE(kxtest::waitUntil([&] { return d->signature()->toPlainText() == "first words"; }));
    // Answers the warning that the 31-character text brings up; it has to live through all the
    // edits below.
    kxclienttest::BoxAnswers answers(10);

    // A click in and out of the field without the button, and the button with no change: nothing.
    QTest::mouseClick(d->signature()->viewport(), Qt::LeftButton);
    d->accountField()->setFocus();
    QTest::mouseClick(d->signButton(), Qt::LeftButton);
    ASSERT_TRUE(kxtest::waitUntil([&] { return d->signature()->hasFocus(); }));
    EXPECT_FALSE(d->signature()->isReadOnly());
    d->accountField()->setFocus();
    // Losing the focus ends the edit even when the text is unchanged, and the field becomes
    // read-only again.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !d->isSignEditing(); }));
    EXPECT_TRUE(d->signature()->isReadOnly());

    struct Row
    {
        QString text;
        bool warned;
    };
    // Starting at 0 also checks the steps above: had one of them sent something, the first commit
    // would be counted as 2, not 1.
    int sent = 0;
    // The texts lie on both sides of the limit. With 30 characters there is no warning; with 31
    // there is one, yet the text is still sent whole.
    for (const Row &row : { Row { QString(30, QLatin1Char('a')), false },
             Row { QString(31, QLatin1Char('b')), true } }) {
        // Cleared for each row, so that the number of boxes belongs to this edit alone.
        answers.seen.clear();
        QTest::mouseClick(d->signButton(), Qt::LeftButton);
        ASSERT_TRUE(kxtest::waitUntil([&] { return d->signature()->hasFocus(); }));
        d->signature()->selectAll();
        QTest::keyClicks(d->signature(), row.text);
        QTest::keyClick(d->signature(), Qt::Key_Return);
        // The server's text is awaited before counting, as the request is still on its way when
        // the key click returns.
        ASSERT_TRUE(kxtest::waitUntil([&] { return serverSign() == row.text; }));
        EXPECT_EQ(signUpdates(), ++sent);
        EXPECT_EQ(d->signature()->toPlainText(), row.text) << "Return commits, it adds no line";
        EXPECT_TRUE(d->signature()->isReadOnly());
        ASSERT_EQ(answers.seen.size(), row.warned ? 1 : 0);
        if (row.warned) {
            EXPECT_EQ(answers.seen.first().text,
                QStringLiteral("The signature may have at most 30 characters."));
            EXPECT_EQ(answers.seen.first().size, QSize(f(344), f(178)));
        }
        // The focus leaving afterwards is no second commit.
        d->accountField()->setFocus();
        EXPECT_EQ(signUpdates(), sent);
    }
    // Focus-out commits an edit the button started.
    QTest::mouseClick(d->signButton(), Qt::LeftButton);
    ASSERT_TRUE(kxtest::waitUntil([&] { return d->signature()->hasFocus(); }));
    d->signature()->selectAll();
    QTest::keyClicks(d->signature(), QStringLiteral("lunch"));
    d->accountField()->setFocus();
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverSign() == QStringLiteral("lunch"); }));
    // The loop leaves sent at 2, so this expects 3. A late second commit from the loop would also
    // show up here.
    EXPECT_EQ(signUpdates(), sent + 1);
}

TEST_F(InformationDialogX11, AColleaguesSignatureSendsNothing)
{
    CInformationDialog *d = open(QStringLiteral("bob"));
    ASSERT_TRUE(waitForCard(QStringLiteral("Bob Builder")));
    EXPECT_FALSE(d->signButton()->isVisible());
    // Goes through the same steps as an own edit, with click, typing, Return and loss of focus,
    // but on a field that no button has opened.
    QTest::mouseClick(d->signature()->viewport(), Qt::LeftButton);
    QTest::keyClicks(d->signature(), QStringLiteral("typed"));
    QTest::keyClick(d->signature(), Qt::Key_Return);
    d->accountField()->setFocus();
    // The slot a focus-out reaches, called as well: still nothing.
    d->EditCancel(d->signature());
    d->onUpdate();
    // What would have gone out by now did not: a signature sent afterwards arrives alone.
    handlers()->GetUserHandler()->updateUserSign(QStringLiteral("alice"), QStringLiteral("mark"));
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverSign() == QStringLiteral("mark"); }));
    // The single request is the one for "mark"; anything sent for bob's window would make it 2.
    EXPECT_EQ(signUpdates(), 1);
    EXPECT_TRUE(d->signature()->isReadOnly());
}

TEST_F(InformationDialogX11, TheOwnPhotoUploadedIsShown)
{
    CInformationDialog *d = open(QStringLiteral("alice"));
    ASSERT_TRUE(waitForCard(QStringLiteral("Alice Liddell")));
    CImageCache *cache = KxClient::imageCache();
    // The photo is compared by pointer: without a photo of her own, alice's window shows the
    // cache's very own default picture.
    EXPECT_EQ(d->headPhoto()->photo(), cache->getImage(CImageCache::OfflineHeadPhoto));
    QTemporaryDir dir;
    // One solid color, stored as PNG without loss, keeps its exact value at the center however the
    // picture is scaled.
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(QColor(220, 20, 20));
    const QString file = dir.filePath(QStringLiteral("me.png"));
    ASSERT_TRUE(red.save(file));
    // Recording starts before the upload, or its event could pass unnoticed.
    events->record<CIMUserPortraitUploadedEvent>(400);
    handlers()->GetUserHandler()->uploadPortrait(QStringLiteral("alice"), file);
    ASSERT_TRUE(events->waitFor<CIMUserPortraitUploadedEvent>());
    ASSERT_EQ(events->last<CIMUserPortraitUploadedEvent>().getErrorCode(), 0);
    // The event and the window's new picture are separate steps, so the picture gets its own wait.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return d->headPhoto()->photo() != cache->getImage(CImageCache::OfflineHeadPhoto); }));
    const QImage *photo = d->headPhoto()->photo();
    // The 64 x 64 picture is scaled to the widget, f(100) on each side.
    EXPECT_EQ(photo->size(), d->headPhoto()->size());
    EXPECT_EQ(QColor(photo->pixel(photo->width() / 2, photo->height() / 2)), QColor(220, 20, 20));
    EXPECT_EQ(d->headPhoto()->overlay(), cache->getImage(CImageCache::PortraitBorder));
    kxtest::grabToFile(d, QStringLiteral("information_photo_%1").arg(suffix()));

    // The change-photo button hands the main window the stored photo or the default picture.
    QTest::mouseClick(d->changePhotoButton(), Qt::LeftButton);
    // Fatal, because last() must not be called on an empty list.
    ASSERT_FALSE(mainWindow.calls.isEmpty());
    EXPECT_TRUE(mainWindow.calls.last().startsWith(QStringLiteral("showChangeHeadPhotoDialog(")));
}

TEST_F(InformationDialogX11, TheFriendButtonFollowsTheRoster)
{
    // carol is a contact already: the added button without an action.
    handlers()->GetRosterHandler()->fetchGroupList();
    // The contact has to be in the roster before the window opens, as the button is checked right
    // afterwards without waiting. The model itself may not exist yet, hence the null test.
    ASSERT_TRUE(kxtest::waitUntil([] {
        const CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
        return roster && roster->findItemByUID(QStringLiteral("carol"));
    }));
    CInformationDialog *d = open(QStringLiteral("carol"));
    EXPECT_EQ(d->friendButton()->colorType(), 1);
    EXPECT_EQ(d->friendButton()->text(), QStringLiteral("Already a contact"));
    QTest::mouseClick(d->friendButton(), Qt::LeftButton);
    // The button stays clickable for a contact; what is checked is that the click does not reach
    // the main window.
    EXPECT_FALSE(mainWindow.calls.contains(QStringLiteral("addFriend(carol)")));

    // bob is not; the button asks the main window, and the server's 302 turns it.
    d = open(QStringLiteral("bob"));
    ASSERT_EQ(d->friendButton()->colorType(), 0);
    QTest::mouseClick(d->friendButton(), Qt::LeftButton);
    // The click only tells the main window and adds nobody, so the roster request below is made
    // directly.
    EXPECT_TRUE(mainWindow.calls.contains(QStringLiteral("addFriend(bob)")));
    events->record<CIMRosterRosterAddedEvent>(302);
    handlers()->GetRosterHandler()->addRoster(QStringLiteral("bob"), 11);
    ASSERT_TRUE(events->waitFor<CIMRosterRosterAddedEvent>());
    // The open window has to follow the event by itself; it is not opened again.
    ASSERT_TRUE(kxtest::waitUntil([&] { return d->friendButton()->colorType() == 1; }));
    EXPECT_EQ(d->friendButton()->text(), QStringLiteral("Already a contact"));
    EXPECT_TRUE(d->friendButton()->isVisible());
    // addFriend(bob) is already in the list from the first click, so only the number of calls can
    // show that the second one did nothing.
    const int calls = mainWindow.calls.size();
    QTest::mouseClick(d->friendButton(), Qt::LeftButton);
    EXPECT_EQ(mainWindow.calls.size(), calls);
}

TEST_F(InformationDialogX11, OnlyTheAreaOfTheCardsNumberIsShown)
{
    CInformationDialog *d = open(QStringLiteral("bob"));
    const QString withArea = QStringLiteral("13800000001(Zhejiang,Hangzhou)");
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return d->value(CInformationDialog::Mobile)->text() == withArea; }));
    // A chat window's question for another number: its answer leaves the row alone.
    events->record<CIMPhoneAreaGotEvent>(407);
    // Answers recorded so far must not satisfy the wait, so it asks for one more than there are
    // now.
    const int before = events->all<CIMPhoneAreaGotEvent>().size();
    handlers()->GetUserHandler()->getPhoneNumberArea(QStringLiteral("13900000002"));
    ASSERT_TRUE(events->waitFor<CIMPhoneAreaGotEvent>(before + 1));
    // Makes sure that the other number's answer really came, or the unchanged row below would
    // prove nothing.
    EXPECT_EQ(events->last<CIMPhoneAreaGotEvent>().getCity(), "Suzhou");
    EXPECT_EQ(d->value(CInformationDialog::Mobile)->text(), withArea);
}

TEST_F(InformationDialogX11, TheMailLinkWritesToTheColleague)
{
    // The fake records what would be opened, so no mail program is started. The previous opener is
    // kept and put back at the end, because the setting is shared beyond this test.
    auto shell = std::make_shared<FakeShellOpen>();
    const std::shared_ptr<IShellOpen> previous = KxPlatform::setShellOpen(shell);
    open(QStringLiteral("bob"));
    ASSERT_TRUE(waitForCard(QStringLiteral("Bob Builder")));
    CKxLineEdit *mail = dialog->value(CInformationDialog::Email);
    ASSERT_EQ(mail->text(), QStringLiteral("bob@example.com"));
    // Turns a text position into a point to click: the cursor is put there and the middle of its
    // rectangle taken, so no font width has to be known. It moves the field's cursor as a side
    // effect.
    const auto at = [mail](int position) {
        mail->setCursorPosition(position);
        return mail->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    };
    // Before the first character and after the last is no click on the link.
    QTest::mouseClick(mail, Qt::LeftButton, Qt::NoModifier, at(0));
    QTest::mouseClick(mail, Qt::LeftButton, Qt::NoModifier, at(mail->text().size()));
    EXPECT_TRUE(shell->requests().isEmpty());
    // The address has 15 characters, so the clicks above were at 0 and 15, while 5 lies inside the
    // text, between "e" and "x".
    QTest::mouseClick(mail, Qt::LeftButton, Qt::NoModifier, at(5));
    ASSERT_EQ(shell->requests().size(), 1);
    // The address is followed by a semicolon, which is part of the expected link.
    EXPECT_EQ(shell->requests().first().url.toString(), QStringLiteral("mailto:bob@example.com;"));
    KxPlatform::setShellOpen(previous);
}
