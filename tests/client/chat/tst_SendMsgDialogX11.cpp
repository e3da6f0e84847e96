// The send-notice dialog over alice's signed-in core, on an X server of its own at the factor
// of its screen: its checks in the order they refuse, the text runs it builds, and that a valid
// send says nothing was sent and leaves the dialog open.

#include "KxClientCoreTest.h"
#include "KxClientTestSupport.h"
#include "KxClientWindows.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "chat/CSendMsgDialog.h"
#include "chat/ChatCapture.h"
#include "controls/CKxControls.h"
#include "controls/CKxPushButtonEx.h"
#include "dialogs/CNewGroupDialog.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "input/CKXChatEdit.h"
#include "lifecycle/CIMPostLoginSteps.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeFileDialogs.h"
#include "session/messages/CMessageObj.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

// The paste needs two steps because ## joins its operands before they are expanded. KX_NOTICE_NAME
// takes its arguments already expanded and only then hands them to KX_NOTICE_PASTE. Were KX_SCREEN
// defined as 150, SendNoticeDialog would become SendNoticeDialog150; with ## used directly it
// would become SendNoticeDialogKX_SCREEN.
#define KX_NOTICE_PASTE(a, b) a##b
#define KX_NOTICE_NAME(a, b) KX_NOTICE_PASTE(a, b)
#define KX_NOTICE_SUITE(name) KX_NOTICE_NAME(name, KX_SCREEN)

namespace {

// SetUp signs in as alice, so her name and password there must match this entry. The tests use bob
// and carol as targets.
const char kNoticeFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "profile": {"uid": "alice", "cn": "Alice Liddell"}},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token"}
  ]
})";

// Expected texts go through the same Localizer as the client, so the checks compare keys in effect
// and hold whatever wording is loaded.
QString tr(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

class KX_NOTICE_SUITE(SendNoticeDialog)
    : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        startClient(kNoticeFixture, "alice", "alice-pass");
        // A fatal failure inside startClient only returns from that function. Without this check
        // SetUp would go on to read the skin style after a failed start.
        if (HasFatalFailure())
            return;
        // The control font is static state that outlives the fixture, so TearDown puts Arial 12
        // back.
        CKxControls::setFontName(KxClient::skinStyle()->getFontName());
        CKxControls::setFontSize(KxClient::skinStyle()->getFontSize());
    }
    void TearDown() override
    {
        // The dialog goes first, while the core and the shared services it was opened over still
        // exist. A test that has already deleted it leaves the QPointer null, and deleting null
        // does nothing.
        delete dialog.data();
        // Objects handed to deleteLater wait for an event loop, and none is running here, so their
        // deletion is forced before the singletons below are released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Steps started by the sign-in may still be running after a short test; they get up to 60
        // seconds to settle before what follows is released.
        kxtest::waitUntil([] { return CIMPostLoginSteps::isSettled(); }, 60000);
        CUIEventInstance::Release();
        KxClient::releaseSkinStyle();
        qApp->setStyleSheet(QString());
        CKxControls::setFontName(QStringLiteral("Arial"));
        CKxControls::setFontSize(12);
        ClientCoreTest::TearDown();
    }
    // Shows a new dialog and returns once its window is exposed, so that grabs and key presses
    // meet a real window. It overwrites the tracked pointer without deleting the old dialog, so a
    // test that opens several must delete each one first. The wait is an EXPECT because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    CSendMsgDialog *open(int mode, const QStringList &targets, const QString &text)
    {
        dialog = new CSendMsgDialog(nullptr, mode, targets, text);
        dialog->show();
        // A lambda cannot capture a member by value, hence the local copy.
        CSendMsgDialog *d = dialog;
        EXPECT_TRUE(
            kxtest::waitUntil([d] { return d->windowHandle() && d->windowHandle()->isExposed(); }));
        return d;
    }
    // The content as paragraphs.
    static void write(CSendMsgDialog *d, const QString &text)
    {
        d->contentEdit()->clear();
        // Every \n starts a new text block, so "first\nsecond\nthird" gives three paragraphs.
        d->contentEdit()->setPlainText(text);
    }

    kxclienttest::ScreenFactor f;
    // Turns null by itself when the dialog is destroyed, which lets a test tell a closed and
    // deleted dialog from one that stayed, and keeps TearDown from deleting twice.
    QPointer<CSendMsgDialog> dialog;
};

// The refusals, in the order of the checks, and what passes them.
TEST_F(KX_NOTICE_SUITE(SendNoticeDialog), ChecksRefuseInTheirOrder)
{
    struct Row
    {
        const char *name;
        int mode;
        QStringList targets;
        QString targetText;
        QString subject;
        QString content;
        const char *refusal; // null: passes
    };
    // The two lengths sit on either side of the limit: 3000 must pass and 3001 must be refused.
    const QString long3000(3000, QLatin1Char('x'));
    const QString long3001(3001, QLatin1Char('x'));
    // Where a row breaks two rules at once, the expected refusal shows which check runs first: no
    // target together with an empty subject must report the target. The row with "nobody" shows
    // that mode 1 looks at the member list and not at the text, and the row with one space shows
    // that a blank but non-empty subject gets past the subject check.
    const QList<Row> rows {
        { "mode 0, no target", 0, {}, {}, "s", "c", "IDS_SEND_NOFITY_DIALOG_TARGET_BLANK" },
        { "mode 1, no member", 1, {}, "nobody", "s", "c",
            "IDS_SEND_NOFITY_DIALOG_TARGET_NO_MEMBER" },
        { "target before subject", 0, {}, {}, "", "c", "IDS_SEND_NOFITY_DIALOG_TARGET_BLANK" },
        { "mode 0, empty subject", 0, { "bob" }, {}, "", "c",
            "IDS_SEND_NOFITY_DIALOG_SUBJECT_BLANK" },
        { "mode 2, empty subject", 2, {}, "dept-1", "", "c",
            "IDS_SEND_NOFITY_DIALOG_SUBJECT_BLANK" },
        { "a subject of one space, empty content", 2, {}, "dept-1", " ", "",
            "IDS_SEND_MESSAGE_CONTENT_BLANK" },
        { "3,000 characters", 0, { "bob" }, {}, "s", long3000, nullptr },
        { "3,001 characters", 0, { "bob" }, {}, "s", long3001,
            "IDS_SEND_MESSAGE_CONTENT_LONG_TEXT" },
        { "mode 1 with members", 1, { "bob", "carol" }, "Bob; Carol", "s", "c", nullptr },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CSendMsgDialog *d = open(row.mode, row.targets, row.targetText);
        d->subjectEdit()->setText(row.subject);
        write(d, row.content);
        d->SLOT_SendBtnClick();
        if (row.refusal) {
            QString expected = tr(row.refusal);
            // Only this text has a placeholder, which takes the limit. The keys are compared as
            // strings because equal literals need not share an address.
            if (QLatin1String(row.refusal) == QLatin1String("IDS_SEND_MESSAGE_CONTENT_LONG_TEXT"))
                expected = expected.arg(3000);
            EXPECT_EQ(d->lastRefusal(), expected);
            EXPECT_EQ(d->noticeBox(), nullptr);
        } else {
            EXPECT_TRUE(d->lastRefusal().isEmpty()) << d->lastRefusal().toStdString();
            ASSERT_NE(d->noticeBox(), nullptr);
        }
        // Each row starts from a new dialog, so a refusal or notice box left by one row cannot
        // satisfy the next.
        delete dialog.data();
    }
    // The field of mode 0 with ";" only holds two empty parts: the target check passes.
    CSendMsgDialog *d = open(0, {}, {});
    d->SLOT_SelectedMember({});
    d->targetEdit()->setText(QStringLiteral(";"));
    d->SLOT_SendBtnClick();
    // The subject was never filled in, so this refusal is the proof that the target check before
    // it let the field through.
    EXPECT_EQ(d->lastRefusal(), tr("IDS_SEND_NOFITY_DIALOG_SUBJECT_BLANK"));
}

// A valid send in every mode: the targets and runs are built, the box says nothing was sent,
// and the dialog stays open with what was written.
TEST_F(KX_NOTICE_SUITE(SendNoticeDialog), AValidSendSaysNothingWasSentAndStaysOpen)
{
    struct Row
    {
        int mode;
        QStringList targets;
        QString text;
        QStringList expected;
    };
    // The expected targets come from a different place in each mode: in mode 0 the ids in the
    // field, whose closing ";" must not add an empty target; in mode 1 the id "bob" and not the
    // shown "Bob"; in mode 2 the text itself.
    for (const Row &row : { Row { 0, { "bob", "carol" }, {}, { "bob", "carol" } },
             Row { 1, { "bob" }, QStringLiteral("Bob"), { "bob" } },
             Row { 2, {}, QStringLiteral("dept-1"), { "dept-1" } } }) {
        SCOPED_TRACE(row.mode);
        CSendMsgDialog *d = open(row.mode, row.targets, row.text);
        if (row.mode == 0) {
            EXPECT_EQ(d->targetEdit()->text(), QStringLiteral("bob;carol;"));
        }
        EXPECT_EQ(d->targetButton() != nullptr, row.mode != 2);
        if (row.mode == 1) {
            EXPECT_FALSE(d->targetButton()->isEnabled());
        }
        d->subjectEdit()->setText(QStringLiteral("Fire drill"));
        write(d, QStringLiteral("first\nsecond\nthird"));
        d->receiptCheck()->setChecked(true);
        d->SLOT_SendBtnClick();
        ASSERT_NE(d->noticeBox(), nullptr);
        EXPECT_EQ(d->noticeBox()->GetText(), tr("IDS_SEND_NOFITY_DIALOG_NOT_SENT"));
        EXPECT_EQ(d->lastTargets(), row.expected);
        // Each paragraph but the last carries its own "\r\n", so joining the runs gives back the
        // content without a trailing break.
        EXPECT_EQ(d->lastRunTexts(), QStringList({ "first\r\n", "second\r\n", "third" }));
        d->noticeBox()->OnOK();
        // Carries out any deletion that closing the box has queued. Without it a dialog that was
        // wrongly scheduled to go would still look alive in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dialog.isNull());
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->subjectEdit()->text(), QStringLiteral("Fire drill"));
        delete dialog.data();
    }
}

// Runs: pictures are no part of them, a content of only a picture passes with no run, line
// breaks go to the run before them and are not counted.
TEST_F(KX_NOTICE_SUITE(SendNoticeDialog), PicturesAndLineBreaksInTheRuns)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage green(10, 10, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString picture = folder.filePath(QStringLiteral("g.png"));
    ASSERT_TRUE(green.save(picture));

    CSendMsgDialog *d = open(0, { "bob" }, {});
    d->subjectEdit()->setText(QStringLiteral("s"));
    d->contentEdit()->InsertImage(picture, 0, 0, true, -1);
    d->SLOT_SendBtnClick();
    EXPECT_TRUE(d->lastRefusal().isEmpty()) << d->lastRefusal().toStdString();
    // No refusal together with no run shows that the empty-content check counts a picture as
    // content although it yields no text.
    EXPECT_TRUE(d->lastRunTexts().isEmpty());

    QTextDocument document;
    // Three blocks, "ab", an empty one and "cd". The empty one makes no run of its own; its break
    // joins the first run, giving "ab\r\n\r\n". The count is 2 + 2 = 4, although the two strings
    // hold 8 characters together.
    document.setPlainText(QStringLiteral("ab\n\ncd"));
    QList<CMessageTextObj *> runs;
    const int counted = CSendMsgDialog::BuildTextRuns(&document, QTextCharFormat(), runs);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0]->getText(), std::string("ab\r\n\r\n"));
    EXPECT_EQ(runs[1]->getText(), std::string("cd"));
    EXPECT_EQ(counted, 4);
    // The runs belong to the caller.
    qDeleteAll(runs);
}

// Members picked in the member picker fill the target field, each id with its ";".
TEST_F(KX_NOTICE_SUITE(SendNoticeDialog), PickedMembersFillTheTargets)
{
    CSendMsgDialog *d = open(0, { "bob" }, {});
    d->SLOT_AccountBtnClick();
    // The picker is found as a child of the dialog, which works only because the slot returns
    // while the picker is still open.
    auto *picker = d->findChild<CNewGroupDialog *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowModality(), Qt::WindowModal);
    // Emitting the signal stands in for picking by hand. The dialog opened with bob as a target,
    // so the result also shows that picking him again does not list him twice.
    emit picker->selectedMember({ QStringLiteral("bob"), QStringLiteral("carol") });
    EXPECT_EQ(d->targetEdit()->text(), QStringLiteral("bob;carol;"));
}

// The dialog at the factor: its size, the grey tool frame, the buttons; grabbed.
TEST_F(KX_NOTICE_SUITE(SendNoticeDialog), ItsLayoutAtTheFactor)
{
    CSendMsgDialog *d = open(0, { "bob" }, {});
    EXPECT_EQ(d->size(), QSize(f(587), f(552)));
    EXPECT_EQ(d->toolFrame()->height(), f(37));
    EXPECT_EQ(d->sendButton()->size(), QSize(f(60), f(24)));
    EXPECT_EQ(d->closeButton()->size(), QSize(f(60), f(24)));
    EXPECT_EQ(d->targetButton()->size(), QSize(f(90), f(30)));
    EXPECT_EQ(d->windowTitle(), tr("IDS_SENDMSG_DIALOG_TITLE"));
    // The factor is part of the name, so grabs taken at different factors do not overwrite each
    // other.
    const QImage grab
        = kxtest::grabToFile(d, QStringLiteral("send_notice_%1").arg(QString::number(f.factor())));
    // Points are mapped to the dialog because the grab covers all of it and not the single widget.
    const QPoint tool = d->toolFrame()->mapTo(d, QPoint(d->toolFrame()->width() / 2, f(4)));
    EXPECT_EQ(QColor(kxtest::pixelAt(grab, tool)), QColor(242, 242, 242))
        << kxtest::describePixel(kxtest::pixelAt(grab, tool)).toStdString();
    // The target button shows the title band through it, its icon and text white on it.
    const QPoint button = d->targetButton()->mapTo(d, QPoint(f(3), f(3)));
    // This point lies just left of the button at the same height as the one inside it, so equal
    // colours mean that the button paints no background of its own there.
    const QPoint band = d->targetButton()->mapTo(d, QPoint(-f(4), f(3)));
    EXPECT_EQ(QColor(kxtest::pixelAt(grab, button)), QColor(kxtest::pixelAt(grab, band)))
        << kxtest::describePixel(kxtest::pixelAt(grab, button)).toStdString();
    // The send button right of the close button, both in the bottom right corner.
    const QRect send(d->sendButton()->mapTo(d, QPoint(0, 0)), d->sendButton()->size());
    const QRect close(d->closeButton()->mapTo(d, QPoint(0, 0)), d->closeButton()->size());
    // QRect::right() is the last column inside the rectangle, so a strict less-than means the
    // buttons share no column.
    EXPECT_LT(close.right(), send.left());
    EXPECT_GT(send.left(), d->width() / 2);
    EXPECT_GT(send.top(), d->height() - f(60));
}

// The picture button refuses a file that is no picture and places a picture; the capture
// button pastes the captured picture; Enter starts a new line and sends nothing.
TEST_F(KX_NOTICE_SUITE(SendNoticeDialog), PicturesCapturesAndEnter)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Shared ownership lets the test go on setting the next choice after the fake has been handed
    // to the platform.
    auto dialogs = std::make_shared<FakeFileDialogs>();
    KxPlatform::ScopedOverride<IFileDialogs> scope(&KxPlatform::setFileDialogs, dialogs);
    CSendMsgDialog *d = open(0, { "bob" }, {});
    // Qt keeps an inline picture as a character with an image format, so pictures are found by
    // walking the fragments of each block.
    const auto pictures = [d] {
        int count = 0;
        for (QTextBlock b = d->contentEdit()->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                count += it.fragment().charFormat().isImageFormat() ? 1 : 0;
        return count;
    };

    // Named .png but holding text, so a check of the suffix alone would let it in.
    const QString notPicture = folder.filePath(QStringLiteral("notes.png"));
    {
        QFile out(notPicture);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("plain words");
    }
    // Must exist before the click, so that the message box raised during it is recorded in seen.
    kxclienttest::BoxAnswers answers(10);
    dialogs->choose({ notPicture });
    d->SLOT_ImageBtnClick();
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(answers.seen[0].text, tr("IDS_INVALID_PIC_FORMAT"));
    EXPECT_EQ(pictures(), 0);

    QImage blue(12, 12, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString picture = folder.filePath(QStringLiteral("blue.png"));
    ASSERT_TRUE(blue.save(picture));
    dialogs->choose({ picture });
    d->SLOT_ImageBtnClick();
    EXPECT_EQ(pictures(), 1);

    // Replaces the real capture with one that puts the blue picture on the clipboard, from where
    // the dialog pastes it.
    KxChat::setScreenCaptureRunner([&blue](QWidget *) {
        QApplication::clipboard()->setImage(blue);
        return 1;
    });
    d->SLOT_ScreenCaptureBtnClick();
    // The runner is global and holds a reference to the local blue, so it must be cleared before
    // this test returns.
    KxChat::setScreenCaptureRunner(nullptr);
    EXPECT_EQ(pictures(), 2);

    d->contentEdit()->setFocus();
    // Compared with the count before the key press, so the check does not depend on how the
    // pictures were laid out in blocks.
    const int blocks = d->contentEdit()->document()->blockCount();
    QTest::keyClick(d->contentEdit(), Qt::Key_Return);
    EXPECT_EQ(d->contentEdit()->document()->blockCount(), blocks + 1);
    EXPECT_EQ(d->noticeBox(), nullptr);
}

} // namespace
