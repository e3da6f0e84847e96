// The signature edit against the user service: each edit confirms once, long signatures warn
// and are sent all the same, the right-click guard, the chat window's kind and the prompt.
#include "ClientWidgetsX11.h"

#include "LocalHttpServer.h"
#include "LocalServerSet.h"
#include "LocalUserService.h"
#include "controls/CKxPushButton.h"
#include "foundation/CKxLineEdit.h"
#include "mainwindow/CKxSignEdit.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/user/CIMUserHandler.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace kxwidgettest;

namespace {

// Clicks and types into a signature edit as a user would, then compares what the widget shows with
// what the local user service has stored. A test builds the widget with signEdit, opens its field
// with startEditing, replaces the text with type, and confirms with Return or by moving the focus
// to a neighbouring field. The upload reaches the server some time after the confirmation, so the
// tests wait on serverSign before they count requests with updates.
const char kSignPath[] = "/imm-api/apiv2/emp/updateSign";

class SignEditX11 : public AliceWidgetsX11
{
protected:
    // The neighbour field exists to take the focus away. It starts at f(40), below the edit, which
    // begins at f(10) and is 18 or 24 units high depending on its kind. The height the edit gave
    // itself is kept, because tests check it. The window is the parent of both and deletes them.
    CKxSignEdit *signEdit(int kind)
    {
        QWidget *window = hostWindow(QSize(f(300), f(80)));
        auto *sign = new CKxSignEdit(window, kind);
        auto *other = new QLineEdit(window);
        other->setObjectName(QStringLiteral("elsewhere"));
        other->setGeometry(0, f(40), f(200), f(24));
        other->show();
        sign->setGeometry(f(10), f(10), f(200), sign->height());
        sign->show();
        sign->SetSignText(QStringLiteral("first words"));
        return sign;
    }
    // The helper returns void because ASSERT_TRUE needs that. A failed wait leaves only this
    // helper, and the calling test runs on.
    static void startEditing(CKxSignEdit *sign)
    {
        QTest::mouseClick(sign->button(), Qt::LeftButton);
        // The focus comes through the window system and may lag behind the click. A later
        // focus-out can confirm the edit only if the field had the focus first.
        ASSERT_TRUE(kxtest::waitUntil([sign] { return sign->edit()->hasFocus(); }));
    }
    void type(CKxSignEdit *sign, const QString &text)
    {
        // Selecting everything makes the first key replace the old signature; otherwise the new
        // words would be mixed into it.
        sign->edit()->selectAll();
        QTest::keyClicks(sign->edit(), text);
    }
    // This counts from the start of the request log, so a test with several edits takes the count
    // beforehand and compares the difference.
    int updates() const { return requestsTo(QString::fromLatin1(kSignPath)).size(); }
    QString serverSign() const { return servers->userService()->signOf(QStringLiteral("alice")); }
    // signEdit must have run first, since it creates the field under this name.
    QLineEdit *elsewhere() const
    {
        return host->findChild<QLineEdit *>(QStringLiteral("elsewhere"));
    }
};

} // namespace

TEST_F(SignEditX11, EachEnterUploadsOnceAndTheServerHasIt)
{
    CKxSignEdit *sign = signEdit(0);
    EXPECT_EQ(sign->height(), f(18));
    EXPECT_EQ(sign->button()->text(), QStringLiteral("first words"));
    kxclienttest::BoxAnswers answers(10);
    for (const char *text : { "out of office", "back at my desk" }) {
        const int before = updates();
        startEditing(sign);
        // The field opens with the full signature, not with the possibly shortened text of the
        // button.
        EXPECT_EQ(sign->edit()->text(), sign->signText());
        type(sign, QString::fromLatin1(text));
        QTest::keyClick(sign->edit(), Qt::Key_Return);
        // These three checks do not wait: the widget shows the new text at once, whatever the
        // server has done by then.
        EXPECT_FALSE(sign->edit()->isVisible());
        EXPECT_EQ(sign->signText(), QString::fromLatin1(text));
        EXPECT_EQ(sign->button()->text(), QString::fromLatin1(text));
        ASSERT_TRUE(kxtest::waitUntil([&] { return serverSign() == QString::fromLatin1(text); }));
        // The focus went away when the field hid: that was no second confirmation.
        EXPECT_EQ(updates(), before + 1) << text;
    }
    // Moving the focus elsewhere confirms as well, once.
    const int before = updates();
    startEditing(sign);
    type(sign, QStringLiteral("lunch"));
    // No key is pressed here, so the focus-out is the only thing that can confirm "lunch".
    elsewhere()->setFocus();
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverSign() == QStringLiteral("lunch"); }));
    EXPECT_EQ(updates(), before + 1);
    EXPECT_TRUE(answers.seen.isEmpty());
}

// This tests both sides of the limit: 30 characters raise no box, 31 raise one, and both texts are
// stored.
TEST_F(SignEditX11, ThirtyCharactersGoQuietlyThirtyOneWithANotice)
{
    CKxSignEdit *sign = signEdit(0);
    kxclienttest::BoxAnswers answers(10);
    const QString thirty(30, QLatin1Char('a'));
    const QString thirtyOne(31, QLatin1Char('b'));
    startEditing(sign);
    type(sign, thirty);
    QTest::keyClick(sign->edit(), Qt::Key_Return);
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverSign() == thirty; }));
    EXPECT_TRUE(answers.seen.isEmpty());

    startEditing(sign);
    type(sign, thirtyOne);
    QTest::keyClick(sign->edit(), Qt::Key_Return);
    // The box has already been seen when keyClick returns, so no wait is needed. The ASSERT
    // protects the calls to first() below, which need a non-empty list.
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(
        answers.seen.first().text, QStringLiteral("The signature may have at most 30 characters."));
    // The box offers no yes or no: it informs the user and cannot stop the upload.
    EXPECT_FALSE(answers.seen.first().yesNo);
    EXPECT_EQ(answers.seen.first().size, QSize(f(344), f(178)));
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverSign() == thirtyOne; }));
    EXPECT_EQ(updates(), 2);
}

TEST_F(SignEditX11, TheContextMenuDoesNotEndTheEdit)
{
    CKxSignEdit *sign = signEdit(0);
    startEditing(sign);
    type(sign, QStringLiteral("half typed"));
    // Only the release of the right button is sent, and that is enough to arm the guard against
    // the next focus-out.
    QTest::mouseRelease(sign->edit(), Qt::RightButton, {}, QPoint(5, 5));
    // The focus-out the menu causes is swallowed once.
    elsewhere()->setFocus();
    // Waiting until the neighbour really has the focus shows that the guard kept the field open,
    // not a focus change that never happened.
    ASSERT_TRUE(kxtest::waitUntil([&] { return elsewhere()->hasFocus(); }));
    EXPECT_TRUE(sign->edit()->isVisible());
    EXPECT_TRUE(sign->isEditing());
    // The field must regain the focus so that it can lose it a second time. With the guard used
    // up, that loss confirms as usual.
    sign->edit()->setFocus();
    ASSERT_TRUE(kxtest::waitUntil([&] { return sign->edit()->hasFocus(); }));
    const int before = updates();
    elsewhere()->setFocus();
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverSign() == QStringLiteral("half typed"); }));
    EXPECT_EQ(updates(), before + 1);
    EXPECT_FALSE(sign->edit()->isVisible());
}

TEST_F(SignEditX11, TheChatWindowsLineNeverUploads)
{
    CKxSignEdit *line = signEdit(1);
    EXPECT_EQ(line->height(), f(24));
    EXPECT_EQ(line->fontSize(), f(14));
    QSignalSpy focus(line, &CKxSignEdit::currentFocus);
    kxclienttest::BoxAnswers answers(10);
    startEditing(line);
    // Forty characters are over the limit of 30 that makes kind 0 warn, yet no box may appear for
    // kind 1.
    type(line, QString(40, QLatin1Char('c')));
    QTest::keyClick(line->edit(), Qt::Key_Return);
    EXPECT_EQ(line->signText(), QString(40, QLatin1Char('c')));
    EXPECT_TRUE(answers.seen.isEmpty());
    // Editing: false then true; confirming: false then true.
    ASSERT_EQ(focus.size(), 4);
    EXPECT_FALSE(focus.at(0).first().toBool());
    EXPECT_TRUE(focus.at(1).first().toBool());
    EXPECT_FALSE(focus.at(2).first().toBool());
    EXPECT_TRUE(focus.at(3).first().toBool());

    // What would have reached the server by now did not: a signature sent after it arrives
    // alone.
    handlers()->GetUserHandler()->updateUserSign(QStringLiteral("alice"), QStringLiteral("mark"));
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverSign() == QStringLiteral("mark"); }));
    // The single request is the marker's own. An upload from the line would have made it two.
    EXPECT_EQ(updates(), 1);

    // A blank line shows the prompt of its kind; the text stays blank.
    line->SetSignText(QStringLiteral("   "));
    EXPECT_EQ(line->button()->text(), QStringLiteral("Discussion group"));
    EXPECT_EQ(line->signText(), QStringLiteral("   "));
}

TEST_F(SignEditX11, ThePromptAndTheElisionFollowTheWidth)
{
    CKxSignEdit *sign = signEdit(0);
    sign->SetSignText(QString());
    EXPECT_EQ(sign->button()->text(), QStringLiteral("Write your signature"));
    EXPECT_TRUE(sign->signText().isEmpty());
    const QString longText = QStringLiteral("a signature much longer than the narrow widget");
    sign->SetSignText(longText);
    // The 46-character text cannot fit into f(60), so the button has to shorten it while signText
    // keeps it whole.
    sign->resize(f(60), sign->height());
    // The button may be updated only after the resize, hence the wait for its text to differ.
    EXPECT_TRUE(kxtest::waitUntil([&] { return sign->button()->text() != longText; }));
    // The code 0x2026 is the single ellipsis character, not three dots.
    EXPECT_TRUE(sign->button()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(sign->signText(), longText);
    EXPECT_FALSE(kxtest::grabToFile(host.get(), QStringLiteral("sign-edit-") + suffix()).isNull());
    // Flat on the window: no button bevel under the text.
    const QImage shown = host->grab().toImage();
    // The last column is width - 1, so this point lies one pixel in from the right and top edges,
    // where a bevel would show.
    const QPoint corner = sign->mapTo(host.get(), QPoint(sign->width() - 2, 1));
    EXPECT_EQ(QColor(shown.pixel(corner)), host->palette().color(QPalette::Window));
}
