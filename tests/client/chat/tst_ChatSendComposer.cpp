// What the chat window makes of its input before it sends: the message objects of a real chat
// edit's document, the summary and emoji the limits count, the mention list, the pictures
// stored under their MD5, the send keys and the mention counts a drawn message carries.
#include "KxClientCoreTest.h"
#include "KxClientTestSupport.h"
#include "chat/CChatMessageComposer.h"
#include "input/CKXChatEdit.h"
#include "input/CKXEmotionToolbar.h"
#include "input/CKXTextToolbar.h"
#include "input/EmojiText.h"
#include "models/IMJidType.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "resources/KxClientResources.h"
#include "runtime/CUserSettings.h"
#include "session/messages/CMessageObj.h"
#include "store/CUserAccount.h"
#include "teams/CTeamMemberParam.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kxclienttest::OPS;

namespace {

// The tests turn a code into an image path with GetEmotionPath to fill the edit and into text with
// emojiCodeToText for the expected result. Two codes are needed because equal neighbours count as
// one fragment and different ones do not.
const QString kSmile = QStringLiteral("1f604");
const QString kGrin = QStringLiteral("1f603");

// One object as text: "T:<text>", "I:<task id>", "@:<account>:<text>".
QString describe(CMessageObj *object)
{
    // The static casts rest on getType() alone, so each case must cast to the class that belongs
    // to its type value.
    switch (object->getType()) {
    case MSG_OBJ_TEXT:
        return QStringLiteral("T:")
            + QString::fromStdString(static_cast<CMessageTextObj *>(object)->getText());
    case MSG_OBJ_IMAGE:
        return QStringLiteral("I:")
            + QString::fromStdString(static_cast<CMessageImageObj *>(object)->getTaskId());
    // The braces give the variable its own scope; without them the jump to default would cross its
    // initialisation and not compile.
    case MSG_OBJ_REMIND: {
        auto *mention = static_cast<CMessageRemindObj *>(object);
        // The two-argument arg() fills both places in one pass, so a "%2" inside an account is not
        // taken for the second place.
        return QStringLiteral("@:%1:%2").arg(QString::fromStdString(mention->getAccount()),
            QString::fromStdString(mention->getText()));
    }
    // No expected list contains "?", so an object of another type shows up as a readable
    // difference instead of a bad cast.
    default:
        return QStringLiteral("?");
    }
}

// Order and repeats are kept, so one comparison of string lists checks the number, order and
// content of the objects.
QStringList describe(const QList<CMessageObj *> &objects)
{
    QStringList out;
    for (CMessageObj *object : objects)
        out << describe(object);
    return out;
}

// Gives the MD5 of the file's bytes as lowercase hex, or an empty string when the file cannot be
// opened. An empty result on both sides of a comparison would match, so callers need one side
// known to be filled.
QString md5Of(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(
        QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
}

// The colour is what makes one test picture's bytes, and so its MD5, differ from another's.
// Returns false when the file cannot be written.
bool writePicture(const QString &path, QColor colour)
{
    QImage image(QSize(12, 8), QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

// Names and members without a server: "<id> name" for everyone, the group's fixed members.
CChatMessageComposer::People fixedPeople(const QStringList &members, const QString &me)
{
    CChatMessageComposer::People people;
    // The lambdas capture copies of the arguments, so the returned callbacks stay valid after this
    // call. The names are made up from the id, which lets a test tell a looked-up name from the
    // one given to the edit.
    people.displayName = [](const QString &jid) { return jid + QStringLiteral(" name"); };
    people.groupMembers = [members](const QString &) { return members; };
    people.isMe = [me](const QString &jid) { return jid == me; };
    return people;
}

// Fixture for composing from a real edit. A test calls newEdit() first, fills the edit through the
// helpers and then calls compose(); the helpers dereference the edit and would crash without it.
class ComposerTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // A failed ASSERT here skips the test body, but TearDown() still runs, which is why it
        // must cope with an edit that was never made.
        ASSERT_TRUE(install.isReady());
        ASSERT_TRUE(install.startHub());
        install.signIn(QStringLiteral("alice"));
        ASSERT_TRUE(install.useLanguage(0));
        KxInitClientResources();
        ASSERT_TRUE(folder.isValid());
        // The folder is only named here, not created. The composer has to create it when it stores
        // its first picture.
        images = folder.filePath(QStringLiteral("images"));
        // Each emoji row depends on this path, so a missing resource stops the test here rather
        // than as many confusing differences later.
        ASSERT_FALSE(CKXEmotionToolbar::GetEmotionPath(kSmile).isEmpty());
    }
    void TearDown() override
    {
        // The edit has to go explicitly, since as a member it would otherwise outlive the
        // Release() call below.
        edit.reset();
        CKXTextToolbar::Release();
    }

    CKXChatEdit *newEdit(bool group = false)
    {
        // The new edit is built before the assignment deletes the previous one, so a pointer from
        // an earlier call dangles from here on.
        edit = std::make_unique<CKXChatEdit>(group, group ? OPS : QStringLiteral("bob"));
        edit->resize(400, 160);
        return edit.get();
    }
    void typeText(const QString &text) { edit->insertPlainText(text); }
    void emoji(const QString &code, int times = 1)
    {
        // Each turn is an insertion of its own: three times gives three neighbouring images, which
        // the composer then counts as one fragment.
        for (int i = 0; i < times; ++i)
            edit->InsertImage(CKXEmotionToolbar::GetEmotionPath(code), 24, 24, false, -1);
    }
    QString picture(const QString &name, QColor colour)
    {
        const QString file = folder.filePath(name);
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // The path is returned even when writing failed.
        EXPECT_TRUE(writePicture(file, colour));
        return file;
    }
    void compose(ChatComposedMessage &out, CChatMessageComposer::People people)
    {
        // The font is fixed, so a test that checks fonts has to build its own composer. OPS is
        // passed as the group even when the edit is a single chat.
        ChatMessageFont font;
        font.family = QStringLiteral("Sans");
        font.pointSize = 10;
        CChatMessageComposer(edit.get(), OPS, images, QStringLiteral("[Picture]"), font, people)
            .compose(edit->document(), out);
    }

    // Members are destroyed in reverse order, so the edit goes before the temporary folder, which
    // deletes its pictures, and the installation goes last.
    kxclienttest::ClientInstallation install;
    QTemporaryDir folder;
    QString images;
    std::unique_ptr<CKXChatEdit> edit;
};

TEST_F(ComposerTest, TheInputBecomesObjectsInDocumentOrder)
{
    const QString smile = emojiCodeToText(kSmile);
    const QString grin = emojiCodeToText(kGrin);
    const QString red = picture(QStringLiteral("red.png"), Qt::red);
    const QString redMd5 = md5Of(red);
    // With an empty hash the rows would expect a bare "I:" and prove nothing about the picture's
    // id.
    ASSERT_FALSE(redMd5.isEmpty());
    const struct
    {
        const char *name;
        // The fixture comes in as a ComposerTest reference. The helpers must therefore be public:
        // the test body is a derived class and could not reach protected members through a base
        // reference.
        std::function<void(ComposerTest &)> input;
        QStringList objects;
        // The summary runs the text together without line breaks and puts the picture label in
        // place of each picture.
        QString summary;
        // Counts runs of identical neighbouring emoji, not images: three smiles give 1, a smile
        // and a grin give 2.
        int emotions;
        QStringList mentions;
        bool picture;
    } rows[] = {
        { "plain text", [](ComposerTest &t) { t.typeText(QStringLiteral("hello")); },
            { QStringLiteral("T:hello") }, QStringLiteral("hello"), 0, {}, false },
        { "line breaks end the line before",
            [](ComposerTest &t) { t.typeText(QStringLiteral("ab\ncd\nef")); },
            { QStringLiteral("T:ab\r\n"), QStringLiteral("T:cd\r\n"), QStringLiteral("T:ef") },
            QStringLiteral("abcdef"), 0, {}, false },
        { "three identical emoji after text are one fragment",
            [](ComposerTest &t) {
                // Emoji that follow text join its object, so "hi" and three smiles make one "T:"
                // entry.
                t.typeText(QStringLiteral("hi"));
                t.emoji(kSmile, 3);
            },
            { QStringLiteral("T:hi") + smile + smile + smile },
            QStringLiteral("hi") + smile + smile + smile, 1, {}, false },
        { "two different emoji count twice",
            [](ComposerTest &t) {
                t.emoji(kSmile);
                t.emoji(kGrin);
            },
            { QStringLiteral("T:") + smile + grin }, smile + grin, 2, {}, false },
        { "text after an emoji is an object of its own",
            [](ComposerTest &t) {
                // The reverse order splits: text after an emoji starts a new object, so this row
                // expects two entries.
                t.emoji(kSmile);
                t.typeText(QStringLiteral("a"));
            },
            { QStringLiteral("T:") + smile, QStringLiteral("T:a") }, smile + QStringLiteral("a"), 1,
            {}, false },
        { "a picture first carries the first break on the first text line",
            [red](ComposerTest &t) {
                // The break after the picture cannot sit on a picture object, so it moves to the
                // next text line. "x" then carries its own break and the picture's, "x\r\n\r\n",
                // while "y" as the last line has none.
                t.edit->InsertImage(red, 0, 0, true, -1);
                t.typeText(QStringLiteral("\nx\ny"));
            },
            { QStringLiteral("I:") + redMd5, QStringLiteral("T:x\r\n\r\n"), QStringLiteral("T:y") },
            QStringLiteral("[Picture]xy"), 0, {}, true },
        { "two adjacent identical pictures",
            [red](ComposerTest &t) {
                // Unlike emoji, identical neighbouring pictures are not merged: each gives its own
                // object and its own label in the summary.
                t.edit->InsertImage(red, 0, 0, true, -1);
                t.edit->InsertImage(red, 0, 0, true, -1);
            },
            { QStringLiteral("I:") + redMd5, QStringLiteral("I:") + redMd5 },
            QStringLiteral("[Picture][Picture]"), 0, {}, true },
        { "mentions keep their first order without repeats",
            [](ComposerTest &t) {
                // The name given here does not reach the message: the text comes from displayName,
                // so "Bob" turns into "@bob name". Each mention is followed by a space that forms
                // a text object. The second bob adds objects but no further entry in the mention
                // list.
                t.edit->SLOT_AtClicked(QStringLiteral("bob"), QStringLiteral("Bob"));
                t.edit->SLOT_AtClicked(QStringLiteral("carol"), QStringLiteral("Carol"));
                t.edit->SLOT_AtClicked(QStringLiteral("bob"), QStringLiteral("Bob"));
            },
            { QStringLiteral("@:bob:@bob name"), QStringLiteral("T: "),
                QStringLiteral("@:carol:@carol name"), QStringLiteral("T: "),
                QStringLiteral("@:bob:@bob name"), QStringLiteral("T: ") },
            QStringLiteral("@bob name @carol name @bob name "), 0,
            { QStringLiteral("bob"), QStringLiteral("carol") }, false },
        { "all members stand for everyone but oneself",
            [](ComposerTest &t) {
                // The token stays one object in the message, while the mention list replaces it
                // with the group's members for whom isMe is false: five members less alice leave
                // four.
                t.edit->SLOT_AtClicked(
                    CChatMessageComposer::allMembersJid(), QStringLiteral("All"));
            },
            { QStringLiteral("@:all_member_jid:@all_member_jid name"), QStringLiteral("T: ") },
            QStringLiteral("@all_member_jid name "), 0,
            { QStringLiteral("bob"), QStringLiteral("carol"), QStringLiteral("dave"),
                QStringLiteral("erin") },
            false },
    };
    // alice is the user here and is listed so that leaving her out can be seen.
    const QStringList members { QStringLiteral("alice"), QStringLiteral("bob"),
        QStringLiteral("carol"), QStringLiteral("dave"), QStringLiteral("erin") };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a fresh edit, or its input would be added to that of the row before.
        newEdit(true);
        row.input(*this);
        ChatComposedMessage message;
        compose(message, fixedPeople(members, QStringLiteral("alice")));
        EXPECT_EQ(describe(message.objects), row.objects);
        EXPECT_EQ(message.summary, row.summary);
        EXPECT_EQ(message.emotionCount, row.emotions);
        EXPECT_EQ(message.mentions, row.mentions);
        EXPECT_EQ(message.hasPicture, row.picture);
    }
}

TEST_F(ComposerTest, EveryTextObjectCarriesTheToolbarFont)
{
    newEdit();
    typeText(QStringLiteral("a\nb"));
    emoji(kSmile);
    QTextCharFormat format;
    format.setFontFamily(QStringLiteral("Serif"));
    // The fraction is cut off, not rounded: 11.7 becomes 11, not 12.
    format.setFontPointSize(11.7);
    format.setFontWeight(QFont::Bold);
    format.setFontItalic(true);
    format.setFontUnderline(true);
    // The font is taken while the format is still Bold. The later change to DemiBold does not
    // touch it, so the objects below still expect bold.
    const ChatMessageFont font = ChatMessageFont::fromFormat(format);
    EXPECT_EQ(font.pointSize, 11);
    EXPECT_TRUE(font.bold);
    // DemiBold does not count as bold, so the flag is more than a test for heavier than normal.
    format.setFontWeight(QFont::DemiBold);
    EXPECT_FALSE(ChatMessageFont::fromFormat(format).bold);

    ChatComposedMessage message;
    CChatMessageComposer(
        edit.get(), QString(), images, QString(), font, fixedPeople({}, QStringLiteral("alice")))
        .compose(edit->document(), message);
    // "a" with its break is one object, and "b" with the emoji joined to it is the other. The
    // fixed size also keeps the loop below from passing on an empty list.
    ASSERT_EQ(message.objects.size(), 2);
    for (CMessageObj *object : qAsConst(message.objects)) {
        ASSERT_EQ(object->getType(), MSG_OBJ_TEXT);
        auto *text = static_cast<CMessageTextObj *>(object);
        EXPECT_EQ(text->getFontName(), "Serif");
        EXPECT_EQ(text->getFontSize(), 11u);
        EXPECT_EQ(text->getBold(), 1u);
        EXPECT_EQ(text->getItalic(), 1u);
        EXPECT_EQ(text->getUnderline(), 1u);
        // The format sets neither strikeout nor colour, and these are the values an object carries
        // then.
        EXPECT_EQ(text->getStrikeout(), 0u);
        EXPECT_EQ(text->getColor(), "");
    }
}

TEST_F(ComposerTest, ThePictureIsStoredUnderItsMd5Once)
{
    const QString file = picture(QStringLiteral("blue.png"), Qt::blue);
    const QString md5 = md5Of(file);
    // One picture gives two files, "<md5>_org" and "<md5>", both with the same bytes as the
    // source.
    const QString original = images + QStringLiteral("/") + md5 + QStringLiteral("_org");
    const QString copy = images + QStringLiteral("/") + md5;
    newEdit();
    edit->InsertImage(file, 0, 0, true, -1);
    {
        ChatComposedMessage message;
        compose(message, fixedPeople({}, QStringLiteral("alice")));
        ASSERT_EQ(describe(message.objects), QStringList { QStringLiteral("I:") + md5 });
    }
    EXPECT_EQ(md5Of(original), md5);
    EXPECT_EQ(md5Of(copy), md5);

    // A stored copy is never written again: the second send leaves what is there.
    for (const QString &stored : { original, copy }) {
        // "kept" does not match the MD5 in the file name, so a composer that wrote again would be
        // noticed. The file is flushed and closed when f leaves scope at the end of each turn.
        QFile f(stored);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("kept");
    }
    // The same edit is composed again without new input, which works because compose() leaves the
    // document as it was.
    ChatComposedMessage again;
    compose(again, fixedPeople({}, QStringLiteral("alice")));
    // The id is still that of the source picture, so it does not come from the stored files, whose
    // content has changed.
    EXPECT_EQ(describe(again.objects), QStringList { QStringLiteral("I:") + md5 });
    for (const QString &stored : { original, copy }) {
        QFile f(stored);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("kept")) << stored.toStdString();
    }
}

TEST_F(ComposerTest, APictureThatCannotBeReadIsLeftOut)
{
    const QString file = picture(QStringLiteral("gone.png"), Qt::green);
    newEdit();
    edit->InsertImage(file, 0, 0, true, -1);
    typeText(QStringLiteral("x"));
    // The file goes after the insertion, so it is compose() that meets the missing picture.
    ASSERT_TRUE(QFile::remove(file));
    ChatComposedMessage message;
    compose(message, fixedPeople({}, QStringLiteral("alice")));
    EXPECT_EQ(describe(message.objects), QStringList { QStringLiteral("T:x") });
    // The flag tells that the document holds a picture, not that the list has a picture object.
    // Here it is true although the only object is text.
    EXPECT_TRUE(message.hasPicture);
    // Passes both when the folder was never made and when it is there but empty.
    EXPECT_FALSE(QDir(images).exists() && !QDir(images).isEmpty());
}

TEST_F(ComposerTest, TheLimitsCountCharactersAndEmojiFragments)
{
    const struct
    {
        const char *name;
        std::function<void(ComposerTest &)> input;
        // Both limits are inclusive: 3000 characters and 100 emoji fragments are still within,
        // 3001 and 101 are not. Fragments are counted rather than images, so 150 equal emoji in a
        // row count as 1.
        ChatSendLimit limit;
    } rows[] = {
        { "3000 characters", [](ComposerTest &t) { t.typeText(QString(3000, QLatin1Char('a'))); },
            ChatSendLimit::Within },
        { "3001 characters", [](ComposerTest &t) { t.typeText(QString(3001, QLatin1Char('a'))); },
            ChatSendLimit::TooLong },
        { "line breaks are not counted",
            [](ComposerTest &t) {
                // 1500 and 1500 make exactly 3000. If the two breaks counted, the sum would be
                // 3002 and the result TooLong.
                t.typeText(QString(1500, QLatin1Char('a')) + QStringLiteral("\n\n")
                    + QString(1500, QLatin1Char('b')));
            },
            ChatSendLimit::Within },
        { "100 separate emoji",
            [](ComposerTest &t) {
                // Alternating keeps equal emoji from ever being neighbours, so 50 turns of two
                // give 100 fragments.
                for (int i = 0; i < 50; ++i) {
                    t.emoji(kSmile);
                    t.emoji(kGrin);
                }
            },
            ChatSendLimit::Within },
        { "101 separate emoji",
            [](ComposerTest &t) {
                for (int i = 0; i < 50; ++i) {
                    t.emoji(kSmile);
                    t.emoji(kGrin);
                }
                // The last emoji before this one is a grin, so this smile opens fragment 101
                // instead of joining a run.
                t.emoji(kSmile);
            },
            ChatSendLimit::TooManyEmotions },
        { "a run of 150 identical emoji counts once", [](ComposerTest &t) { t.emoji(kSmile, 150); },
            ChatSendLimit::Within },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        newEdit();
        row.input(*this);
        ChatComposedMessage message;
        compose(message, fixedPeople({}, QStringLiteral("alice")));
        EXPECT_EQ(chatSendLimitOf(message), row.limit);
    }
}

TEST(ChatSendKeys, TheShortcutDecidesWhichKeysSend)
{
    const QString enter = QStringLiteral("Enter");
    const QString ctrlEnter = QStringLiteral("Ctrl+Enter");
    const struct
    {
        const char *name;
        int key;
        // Qt adds KeypadModifier to keys from the keypad. The rows require it to be ignored: alone
        // it counts as no modifier, and together with Ctrl it counts as Ctrl.
        Qt::KeyboardModifiers modifiers;
        // The setting is compared exactly: "ctrl+enter" is not "Ctrl+Enter" and so behaves like
        // Enter.
        QString shortcut;
        // Alt+S gives Send under either shortcut and with Shift held too. S without Alt, or
        // Ctrl+A, gives Other, which is neither a send nor a paragraph.
        ChatSendKey result;
    } rows[] = {
        { "Enter sends with Enter", Qt::Key_Return, Qt::NoModifier, enter, ChatSendKey::Send },
        { "keypad Enter sends with Enter", Qt::Key_Enter, Qt::KeypadModifier, enter,
            ChatSendKey::Send },
        { "Ctrl+Enter is a new paragraph with Enter", Qt::Key_Return, Qt::ControlModifier, enter,
            ChatSendKey::NewParagraph },
        { "Shift+Enter is a new paragraph with Enter", Qt::Key_Return, Qt::ShiftModifier, enter,
            ChatSendKey::NewParagraph },
        { "Enter is a new paragraph with Ctrl+Enter", Qt::Key_Return, Qt::NoModifier, ctrlEnter,
            ChatSendKey::NewParagraph },
        { "Ctrl+Enter sends with Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, ctrlEnter,
            ChatSendKey::Send },
        { "Ctrl+keypad Enter sends with Ctrl+Enter", Qt::Key_Enter,
            Qt::ControlModifier | Qt::KeypadModifier, ctrlEnter, ChatSendKey::Send },
        { "anything but Ctrl+Enter means Enter", Qt::Key_Return, Qt::NoModifier,
            QStringLiteral("ctrl+enter"), ChatSendKey::Send },
        { "Alt+S sends whatever the shortcut", Qt::Key_S, Qt::AltModifier, ctrlEnter,
            ChatSendKey::Send },
        { "Alt+Shift+S sends too", Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier, enter,
            ChatSendKey::Send },
        { "S alone is typing", Qt::Key_S, Qt::NoModifier, enter, ChatSendKey::Other },
        { "another key", Qt::Key_A, Qt::ControlModifier, enter, ChatSendKey::Other },
    };
    for (const auto &row : rows)
        EXPECT_EQ(chatSendKeyOf(row.key, row.modifiers, row.shortcut), row.result) << row.name;
}

TEST(ChatSendMentions, TheDrawnCountsLeaveOutOneself)
{
    const struct
    {
        const char *name;
        QStringList mentions;
        // An empty list gives -1 for both counts, which keeps "no mentions" apart from the 0 of a
        // message that mentions only its sender. With bob, alice and carol, three are mentioned
        // and two are to read. Accounts are compared with letter case, so "Alice" is not the user
        // alice.
        int toRead;
        int mentioned;
    } rows[] = {
        { "nobody", {}, -1, -1 },
        { "oneself", { QStringLiteral("alice") }, 0, 1 },
        { "two others", { QStringLiteral("bob"), QStringLiteral("carol") }, 2, 2 },
        { "others and oneself",
            { QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("carol") }, 2, 3 },
        { "letter case differs", { QStringLiteral("Alice") }, 1, 1 },
    };
    for (const auto &row : rows) {
        const ChatMentionCounts counts = chatMentionCounts(row.mentions, QStringLiteral("alice"));
        EXPECT_EQ(counts.toRead, row.toRead) << row.name;
        EXPECT_EQ(counts.mentioned, row.mentioned) << row.name;
    }
}

// The mention list of "all_member_jid" from the team the local server gives.
class ComposerCoreTest : public kxclienttest::ClientCoreTest
{
protected:
    void TearDown() override
    {
        // The edit and the toolbar are cleared up before the base class takes down what it set up
        // for the test.
        edit.reset();
        CKXTextToolbar::Release();
        kxclienttest::ClientCoreTest::TearDown();
    }
    std::unique_ptr<CKXChatEdit> edit;
};

TEST_F(ComposerCoreTest, AllMembersAreTheTeamLessTheSignedInUser)
{
    signInToTeams("alice", "alice-pass");
    // A fatal failure inside a called function only leaves that function, so the test has to ask
    // for it and stop here.
    ASSERT_FALSE(HasFatalFailure());
    QList<CTeamMemberParam> members;
    // The members are read from the model instead of written down, so the expectation follows the
    // team the server gives.
    CIMModels::GetInstance()->GetGroupModel()->getGroupMembers(OPS, members);
    QStringList others;
    for (const CTeamMemberParam &member : qAsConst(members))
        if (member.getAccount() != "alice")
            others << QString::fromStdString(member.getAccount());
    // With two others at least one is not bob, so the token has something to add to the list.
    ASSERT_GE(others.size(), 2);

    edit = std::make_unique<CKXChatEdit>(true, OPS);
    edit->SLOT_AtClicked(QStringLiteral("bob"), QStringLiteral("bob"));
    // The token stands between two direct mentions, so the test shows both that a name before it
    // is not repeated and that one after it is still added.
    edit->SLOT_AtClicked(CChatMessageComposer::allMembersJid(), QString());
    edit->SLOT_AtClicked(QStringLiteral("alice"), QStringLiteral("alice"));
    ChatComposedMessage message;
    // No People are passed, so names and members come from the composer's defaults. The picture
    // folder and label can be empty because the input has no picture.
    CChatMessageComposer(edit.get(), OPS, QString(), QString(), ChatMessageFont())
        .compose(edit->document(), message);
    // bob first, then the rest of the team once, then oneself named on purpose.
    QStringList expected { QStringLiteral("bob") };
    // With bob, carol and dave as the others, this gives bob, carol, dave; bob keeps the place of
    // his direct mention.
    for (const QString &other : qAsConst(others))
        if (!expected.contains(other))
            expected << other;
    // The token leaves the signed-in user out, but a direct mention of oneself stays in the list.
    expected << QStringLiteral("alice");
    EXPECT_EQ(message.mentions, expected);
    // Guards first(), which must not be called on an empty list.
    ASSERT_GE(message.objects.size(), 1);
    const QString bobName
        = CIMModels::GetInstance()->getDisplayNameByJID(QStringLiteral("bob"), JID_TYPE_USER);
    EXPECT_EQ(describe(message.objects.first()), QStringLiteral("@:bob:@") + bobName);
    const ChatMentionCounts counts = chatMentionCounts(message.mentions, QStringLiteral("alice"));
    // Only alice is taken off: a list of bob, carol, dave and alice gives 3 to read and 4
    // mentioned.
    EXPECT_EQ(counts.toRead, expected.size() - 1);
    EXPECT_EQ(counts.mentioned, expected.size());
}

} // namespace
