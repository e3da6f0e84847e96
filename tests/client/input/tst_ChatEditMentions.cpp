// Mentions in the chat edit over a core signed in to the local server: the query after an at
// sign, the picker it opens with the team's members, and the chips it places.
#include "ChatEditFixture.h"
#include "KxClientCoreTest.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "dialogs/CAtGroupMemberDialog.h"

#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

using namespace chatedittest;
using kxclienttest::CHAT;
using kxclienttest::OPS;

namespace {

// Fixture for the mention tests. A test signs a user in, makes an edit for a group or for one
// person, and drives it with key events or by calling SLOT_AtClicked() directly. It then reads the
// result back from three places: the picker's visibility and row count, the document with its
// chips, and the member list the edit keeps. The fixture owns the current edit, and the helpers
// all work on that one.
class MentionTest : public kxclienttest::ClientCoreTest
{
protected:
    // The edit is destroyed first, while the toolbar singleton and the signed-in core still exist;
    // the base class then takes the core down last. Keep this order when adding members that use
    // either of them.
    void TearDown() override
    {
        edit.reset();
        CKXTextToolbar::Release();
        kxclienttest::ClientCoreTest::TearDown();
    }
    // The fixture keeps ownership and the returned pointer is only borrowed. A second call builds
    // the new edit and then destroys the earlier one, so pointers from an earlier call must not be
    // used afterwards.
    CKXChatEdit *makeEdit(bool group, const QString &jid)
    {
        edit = std::make_unique<CKXChatEdit>(group, jid);
        edit->resize(400, 160);
        edit->show();
        edit->activateWindow();
        edit->setFocus();
        return edit.get();
    }
    // Gives -1 when the edit has made no picker at all, which differs from 0, a picker whose query
    // matches nobody. Only top-level rows are counted.
    int pickerRows() const
    {
        CAtGroupMemberDialog *picker = edit->atPicker();
        return picker ? picker->getTreelist()->treeModel()->rowCount(QModelIndex()) : -1;
    }
    bool pickerShown() const { return edit->IsAtPickerVisible(); }

    std::unique_ptr<CKXChatEdit> edit;
};

} // namespace

// The cases share one edit and build on each other, so their order matters. After the last one the
// document holds "@er mail@z" on the first line and "@fr" on the second.
TEST_F(MentionTest, AnAtSignAsksThePickerForTheTextAfterIt)
{
    signInToTeams("alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    makeEdit(true, OPS);
    const struct
    {
        const char *name;
        QString typed; // keys typed after what the case before left
        bool shown;
        // Rows are checked for a hidden picker too. The space case expects 1 because the picker,
        // now hidden, still holds the one row found for "er".
        int rows;
    } cases[] = {
        { "an at sign on an empty line: everyone and five members", QStringLiteral("@"), true, 6 },
        { "two letters after it", QStringLiteral("er"), true, 1 },
        { "a space ends the query", QStringLiteral(" "), false, 1 },
        { "an at sign right after other text", QStringLiteral("mail@"), true, 6 },
        { "a letter nobody has", QStringLiteral("z"), false, 0 },
        { "an at sign on the second line, its own query", QStringLiteral("\r@fr"), true, 1 },
    };
    for (const auto &c : cases) {
        for (const QChar ch : c.typed) {
            // Shift+Return stands for a line break inside the text. A plain Return is no
            // substitute, since it chooses a member while the picker is open.
            if (ch == QLatin1Char('\r'))
                QTest::keyClick(edit.get(), Qt::Key_Return, Qt::ShiftModifier);
            else
                QTest::keyClicks(edit.get(), QString(ch));
        }
        EXPECT_EQ(pickerShown(), c.shown) << c.name;
        EXPECT_EQ(pickerRows(), c.rows) << c.name;
    }
    EXPECT_EQ(edit->atPicker()->groupJid(), OPS);
    EXPECT_EQ(edit->atPicker()->chatEdit(), edit.get());
}

// Follows a mention from typed query to chip, first with the preselected row, then with a row
// reached by the arrow keys, then through the slot alone. Members are numbered in the order they
// are first mentioned.
TEST_F(MentionTest, ChoosingAMemberPlacesItsChip)
{
    signInToTeams("bob", "bob-pass");
    ASSERT_FALSE(HasFatalFailure());
    makeEdit(true, OPS);
    QTest::keyClicks(edit.get(), QStringLiteral("hi @er"));
    ASSERT_TRUE(pickerShown());
    QTest::keyClick(edit.get(), Qt::Key_Return);
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(textOf(edit->document()), QStringLiteral("hi [] "));
    // The chip counts as one character: "hi " fills positions 0 to 2, the chip 3 and the space
    // after it 4, so the cursor stands at 5. The typed "@er" is gone.
    EXPECT_EQ(edit->textCursor().position(), 5);
    ASSERT_EQ(edit->atMembers(), QStringList({ "erin" }));
    // The same member again: the same name and number; Down moves to the next row first.
    QTest::keyClicks(edit.get(), QStringLiteral("@"));
    ASSERT_TRUE(pickerShown());
    // From row 0 the keys go to row 1, back to 0 and to 1 again, so both directions are covered
    // and Return takes row 1.
    QTest::keyClick(edit.get(), Qt::Key_Down);
    QTest::keyClick(edit.get(), Qt::Key_Up);
    QTest::keyClick(edit.get(), Qt::Key_Down);
    QTest::keyClick(edit.get(), Qt::Key_Return);
    EXPECT_EQ(textOf(edit->document()), QStringLiteral("hi [] [] "));
    // bob manages Ops: row 0 is everyone, row 1 alice.
    EXPECT_EQ(edit->atMembers(), QStringList({ "erin", "alice" }));
    // No query is pending here, so the slot only adds a chip. The three chips stand for erin,
    // alice and erin, hence the numbers 0, 1, 0: the number belongs to the member, not to the
    // chip's place.
    edit->SLOT_AtClicked(QStringLiteral("erin"), QString());
    const std::vector<Picture> chips = picturesOf(edit->document());
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0].name, QStringLiteral("file://@index0"));
    EXPECT_EQ(chips[1].name, QStringLiteral("file://@index1"));
    EXPECT_EQ(chips[2].name, QStringLiteral("file://@index0"));
    EXPECT_EQ(edit->GetAtMemberJid(0), QStringLiteral("erin"));
    EXPECT_EQ(edit->GetAtMemberJid(1), QStringLiteral("alice"));
    // There are three chips but only two members, so 2 is already past the end. An index out of
    // range on either side gives an empty string.
    EXPECT_EQ(edit->GetAtMemberJid(2), QString());
    EXPECT_EQ(edit->GetAtMemberJid(-1), QString());
    // Deleting the text keeps the numbers.
    edit->clear();
    edit->SLOT_AtClicked(QStringLiteral("alice"), QString());
    EXPECT_EQ(picturesOf(edit->document()).front().name, QStringLiteral("file://@index1"));
}

TEST_F(MentionTest, ChipsShowTheNameInBlue)
{
    signInToTeams("alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    makeEdit(true, OPS);
    QFont font(CSkinStyle::getFontName());
    // The test works out the font and margins itself, cutting each to a whole pixel. With a factor
    // of 1.5 the font is 19 pixels (from 19.5), p is 3 and q is 4 (from 4.5).
    font.setPixelSize(int(13 * KxClient::uiFactor()));
    const int p = int(2 * KxClient::uiFactor());
    const int q = int(3 * KxClient::uiFactor());
    int index = 0;
    for (const char *jid : { "bob", "all_member_jid", "hank" }) {
        // The name passed in must not show: the label is looked up from the jid, and a chip
        // reading "ignored" would differ from the size computed below.
        edit->SLOT_AtClicked(QString::fromLatin1(jid), QStringLiteral("ignored"));
        const QString label = QLatin1Char('@')
            + CIMModels::GetInstance()->getDisplayNameByJID(
                QString::fromLatin1(jid), JID_TYPE_USER, false, true);
        const QRect bounds = QFontMetrics(font).boundingRect(label);
        const Picture chip = picturesOf(edit->document()).back();
        EXPECT_EQ(chip.name, QStringLiteral("file://@index%1").arg(index)) << jid;
        // The width has p on both sides, the height has q once. At a factor of 1, a text of 40 by
        // 12 pixels gives a chip of 44 by 15.
        EXPECT_EQ(
            QSize(chip.width, chip.height), QSize(bounds.width() + 2 * p, bounds.height() + q))
            << jid;
        // The drawn chip is a resource of the document under the chip's name. If none were
        // registered, the cast would give a null image and the size check would stop the test.
        const QImage picture = qvariant_cast<QImage>(
            edit->document()->resource(QTextDocument::ImageResource, QUrl(chip.name)));
        ASSERT_EQ(picture.size(), QSize(chip.width, chip.height)) << jid;
        int blue = 0, other = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // pixelColor() returns the colour without its alpha multiplied in, so the
                // half-transparent edges of the letters still count as blue. Only fully
                // transparent pixels are skipped.
                const QColor c = picture.pixelColor(x, y);
                if (c.alpha() == 0)
                    continue;
                (c.blue() > 100 && c.red() < 60 && c.green() < 60 ? blue : other)++;
            }
        // Without this lower limit an empty chip would pass, as it has no pixels of another colour
        // either.
        EXPECT_GT(blue, 10) << jid;
        EXPECT_EQ(other, 0) << jid;
        ++index;
    }
    EXPECT_EQ(edit->atMembers(), QStringList({ "bob", "all_member_jid", "hank" }));
    // The everyone row's chip shows the translated text.
    EXPECT_EQ(CIMModels::GetInstance()->getDisplayNameByJID(
                  QStringLiteral("all_member_jid"), JID_TYPE_USER, false, true),
        CIMModels::GetInstance()->getResString(QStringLiteral("IDS_TITLE_AT_ALLMEMBER")));
}

TEST_F(MentionTest, AReplyQuoteMentionsTheSenderInAGroupOnly)
{
    signInToTeams("alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    const struct
    {
        const char *name;
        bool group;
        QString jid;
        QString text;
        QStringList members;
    } cases[] = {
        { "a group", true, CHAT, QStringLiteral("Reply: [] hello\n----------------\n"), { "bob" } },
        { "one to one", false, QStringLiteral("bob"),
            QStringLiteral("Reply: hello\n----------------\n"), {} },
    };
    for (const auto &c : cases) {
        const QString id = storeChatMessage(QStringLiteral("bob"), c.jid, { "hello" });
        makeEdit(c.group, c.jid);
        // A query ended by a space is no longer pending: the chip deletes nothing.
        QTest::keyClicks(edit.get(), QStringLiteral("@er "));
        // Clearing removes the text but not the member list. That list is still empty here,
        // because the query was typed and no member chosen, so the quote alone decides what it
        // holds.
        edit->clear();
        edit->InsertReplyQuote(id);
        EXPECT_EQ(textOf(edit->document()).toStdString(), c.text.toStdString()) << c.name;
        EXPECT_EQ(edit->atMembers(), c.members) << c.name;
    }
}

TEST_F(MentionTest, AOneToOneInputOpensNoPicker)
{
    signInToTeams("alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    makeEdit(false, QStringLiteral("bob"));
    QTest::keyClicks(edit.get(), QStringLiteral("@b"));
    EXPECT_EQ(edit->atPicker(), nullptr);
    // Even a direct call is ignored in a one-to-one chat: no chip, no member, and the typed "@b"
    // is not taken as a query to replace.
    edit->SLOT_AtClicked(QStringLiteral("bob"), QStringLiteral("bob"));
    EXPECT_EQ(textOf(edit->document()), QStringLiteral("@b"));
    EXPECT_TRUE(edit->atMembers().isEmpty());
    // Return is the window's again.
    QTest::keyClick(edit.get(), Qt::Key_Return);
    EXPECT_EQ(textOf(edit->document()), QStringLiteral("@b\n"));
}
