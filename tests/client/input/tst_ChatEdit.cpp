// The chat edit: whole-text formatting, pictures and emoji, its menu, the reply quote and what
// a change of its document does.
#include "ChatEditFixture.h"
#include "controls/CKxMenu.h"
#include "foundation/CSkinStyle.h"
#include "input/CKXEmotionToolbar.h"
#include "input/CKXGroupSelectDlg.h"
#include "input/EmojiText.h"

#include "KxTestLoop.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QUrl>

using namespace chatedittest;

namespace {

// The format of every character of the document.
std::vector<QTextCharFormat> formatsOf(QTextDocument *document)
{
    std::vector<QTextCharFormat> out;
    QTextCursor cursor(document);
    // characterCount includes the closing paragraph separator, so "abc" counts 4 and the loop
    // visits 0 to 2. An empty document gives an empty list.
    for (int at = 0; at + 1 < document->characterCount(); ++at) {
        // A cursor's charFormat describes the character before it, so position at + 1 reads the
        // character at index at.
        cursor.setPosition(at + 1);
        out.push_back(cursor.charFormat());
    }
    return out;
}

// Builds a string from code points. One above 0xFFFF becomes a surrogate pair, so 0x1F604 takes
// two QChars and two caret positions.
QString points(std::initializer_list<char32_t> list)
{
    return QString::fromUcs4(list.begin(), int(list.size()));
}

void placeCaret(CKXChatEdit *edit, int position)
{
    // textCursor returns a copy, so moving it changes nothing on screen until it is set back.
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(position);
    edit->setTextCursor(cursor);
}

} // namespace

TEST_F(ChatEditTest, StartsInTheDefaultFormat)
{
    // The factor is in force before the edit is built; the pixel size of 19 expected below belongs
    // to 1.5.
    KxClient::setUIFactor(1.5);
    CKXChatEdit *edit = makeEdit();
    const QFont font = edit->document()->defaultFont();
    EXPECT_EQ(font.family(), CSkinStyle::getFontName());
    EXPECT_EQ(font.pixelSize(), 19);
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_FALSE(font.italic());
    EXPECT_EQ(edit->currentCharFormat().foreground().color(), QColor(0, 0, 0));
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_FALSE(edit->acceptDrops());
    // Both folders hang below the account's save path, which is why the fixture checks that it is
    // not empty.
    EXPECT_EQ(edit->capturePath(), savePath() + QStringLiteral("/captures"));
    EXPECT_EQ(edit->downloadPath(), savePath() + QStringLiteral("/downloadimages"));
    EXPECT_TRUE(edit->styleSheet().contains(CSkinStyle::getBackgroundColor()));
}

TEST_F(ChatEditTest, FormattingReachesTheWholeTextAndKeepsTheCaret)
{
    const QColor red(200, 10, 20);
    // Each row gives a setter, a check for the characters and a check for the default font. The
    // size arrives as a string and is read in points, and weight 75 is QFont::Bold on the Qt 5
    // scale.
    const struct
    {
        const char *name;
        std::function<void(CKXChatEdit *)> apply;
        std::function<bool(const QTextCharFormat &)> has;
        std::function<bool(const QFont &)> defaultHas; // null: the default font is not touched
    } cases[] = {
        { "family", [](CKXChatEdit *e) { e->SetFontFamily(QStringLiteral("Liberation Serif")); },
            [](const QTextCharFormat &f) { return f.fontFamily() == "Liberation Serif"; },
            [](const QFont &f) { return f.family() == "Liberation Serif"; } },
        { "size", [](CKXChatEdit *e) { e->SetFontSize(QStringLiteral("14")); },
            [](const QTextCharFormat &f) { return f.fontPointSize() == 14; },
            [](const QFont &f) { return f.pointSizeF() == 14; } },
        { "bold", [](CKXChatEdit *e) { e->SetFontBold(true); },
            [](const QTextCharFormat &f) { return f.fontWeight() == 75; },
            [](const QFont &f) { return f.weight() == 75; } },
        { "italic", [](CKXChatEdit *e) { e->SetFontItalic(true); },
            [](const QTextCharFormat &f) { return f.fontItalic(); },
            [](const QFont &f) { return f.italic(); } },
        { "underline", [](CKXChatEdit *e) { e->SetFontUnderline(true); },
            [](const QTextCharFormat &f) { return f.fontUnderline(); },
            [](const QFont &f) { return f.underline(); } },
        { "colour", [&](CKXChatEdit *e) { e->SetFontColor(red); },
            [&](const QTextCharFormat &f) { return f.foreground().color() == red; }, nullptr },
    };
    for (const auto &c : cases) {
        // A new edit for each row keeps the format of one row from satisfying the check of
        // another.
        CKXChatEdit *edit = makeEdit();
        edit->insertPlainText(QStringLiteral("hello world"));
        placeCaret(edit, 3);
        c.apply(edit);
        for (const QTextCharFormat &format : formatsOf(edit->document()))
            EXPECT_TRUE(c.has(format)) << c.name;
        // A setter that formats by selecting everything could leave the caret at the end or the
        // text selected. The next key would then land in the wrong place or replace "hello world"
        // altogether.
        EXPECT_EQ(edit->textCursor().position(), 3) << c.name;
        EXPECT_FALSE(edit->textCursor().hasSelection()) << c.name;
        // Typing goes on in it.
        QTest::keyClicks(edit, QStringLiteral("xy"));
        // With the caret at 3 the keys go between "hel" and "lo world". The formats are read again
        // because the new characters take theirs from the caret, not from the pass over the
        // existing text.
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("helxylo world")) << c.name;
        for (const QTextCharFormat &format : formatsOf(edit->document()))
            EXPECT_TRUE(c.has(format)) << c.name;
        // A QFont holds no colour, so that row looks for it in the document's default style sheet,
        // where the opaque red appears with alpha 255.
        if (c.defaultHas)
            EXPECT_TRUE(c.defaultHas(edit->document()->defaultFont())) << c.name;
        else
            EXPECT_EQ(edit->document()->defaultStyleSheet(),
                QStringLiteral("color: rgba(200,10,20,255);"))
                << c.name;
    }
}

// Unlike the setters in the table above, this one leaves existing characters alone: "old" at 0 to
// 2 stays plain and "new" at 3 to 5 is struck out, though the default font changes at once.
TEST_F(ChatEditTest, StrikeOutOnlyForWhatIsTypedAfterwards)
{
    CKXChatEdit *edit = makeEdit();
    edit->insertPlainText(QStringLiteral("old"));
    edit->SetFontStrikeOut(true);
    EXPECT_TRUE(edit->document()->defaultFont().strikeOut());
    QTest::keyClicks(edit, QStringLiteral("new"));
    const std::vector<QTextCharFormat> formats = formatsOf(edit->document());
    // Has to be an ASSERT, as the loop below indexes six entries.
    ASSERT_EQ(formats.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(formats[i].fontStrikeOut(), i >= 3) << i;
}

TEST_F(ChatEditTest, PicturesAreSizedAndListed)
{
    const QString folder = savePath() + QStringLiteral("/pictures");
    // The width limit is 150 and the height follows in proportion: 300 by 200 becomes 150 by 200 *
    // 150 / 300 = 100. A width of exactly 150 is not scaled, and smaller pictures are not
    // enlarged.
    const struct
    {
        const char *name;
        QString file;
        QSize size;
        const char *format;
        QSize shown;
    } cases[] = {
        { "a wide picture is shown 150 wide", folder + "/wide.png", QSize(300, 200), "PNG",
            QSize(150, 100) },
        { "150 wide keeps its size", folder + "/exact.png", QSize(150, 40), "PNG", QSize(150, 40) },
        { "a small one keeps its size", folder + "/small.jpg", QSize(20, 30), "JPG",
            QSize(20, 30) },
    };
    CKXChatEdit *edit = makeEdit();
    QStringList listed;
    for (const auto &c : cases) {
        ASSERT_TRUE(writePicture(c.file, c.size, c.format, Qt::green)) << c.name;
        // The path goes in as a file URL, yet the image name, the link and the list must hold the
        // local path. Width and height 0 leave the size to the file, and -1 names no position, so
        // the new picture comes last and back() finds it.
        edit->InsertImage(QUrl::fromLocalFile(c.file).toString(), 0, 0, true, -1);
        const Picture placed = picturesOf(edit->document()).back();
        EXPECT_EQ(placed.name, c.file) << c.name;
        EXPECT_EQ(QSize(placed.width, placed.height), c.shown) << c.name;
        EXPECT_EQ(placed.link, "@KXLINK:viewimage:" + c.file) << c.name;
        listed << c.file;
    }
    EXPECT_EQ(edit->pictures(), listed);

    // A file that cannot be read is placed without a size, and listed.
    edit->InsertImage(folder + QStringLiteral("/missing.png"), 0, 0, false, -1);
    // No size can be read from a missing file, so the zeros passed in remain.
    EXPECT_EQ(picturesOf(edit->document()).back().width, 0);
    EXPECT_EQ(picturesOf(edit->document()).back().height, 0);
    EXPECT_EQ(edit->pictures().size(), 4);
    // An empty path places nothing; a position places it there.
    edit->InsertImage(QString(), 0, 0, true, -1);
    EXPECT_EQ(picturesOf(edit->document()).size(), 4u);
    // Position 0 puts the picture in front of the other four, and the given 10 by 10 wins over the
    // file's own 20 by 30.
    edit->InsertImage(cases[2].file, 10, 10, false, 0);
    EXPECT_EQ(textOf(edit->document()), QStringLiteral("[][][][][]"));
    EXPECT_EQ(picturesOf(edit->document()).front().width, 10);
    // small.jpg was listed already, so the document has five pictures while the list stays at
    // four.
    EXPECT_EQ(edit->pictures().size(), 4);
}

TEST_F(ChatEditTest, APictureWhoseExtensionLiesIsCopiedWithoutIt)
{
    const QString file = savePath() + QStringLiteral("/pictures/shot.jpg");
    // PNG data under a .jpg name makes the extension disagree with the content.
    ASSERT_TRUE(writePicture(file, QSize(40, 20), "PNG", Qt::blue));
    CKXChatEdit *edit = makeEdit();
    edit->InsertImage(file, 0, 0, true, -1);
    const QString copy = savePath() + QStringLiteral("/captures/shot");
    ASSERT_TRUE(QFile::exists(copy));
    // Both the document and the list must refer to the copy in the captures folder, not to the
    // file that was passed in.
    EXPECT_EQ(picturesOf(edit->document()).back().name, copy);
    EXPECT_EQ(edit->pictures(), QStringList({ copy }));
    // A file of that name is replaced.
    ASSERT_TRUE(writePicture(file, QSize(60, 20), "PNG", Qt::blue));
    edit->InsertImage(file, 0, 0, true, -1);
    // Width 60 instead of 40 tells the new copy from the one left by the first insertion.
    EXPECT_EQ(QImage(copy).size(), QSize(60, 20));
}

TEST_F(ChatEditTest, EmojiArePicturesWithoutLinkNotListed)
{
    KxClient::setUIFactor(1.5);
    CKXChatEdit *edit = makeEdit();
    int opened = 0;
    // Counts the attempts to open a viewer; the double click below must leave the count at 0.
    CKXChatEdit::setImageViewerOpener([&](const QString &) { ++opened; });
    edit->OnParseEmotion(QStringLiteral("1f604"));
    const Picture emoji = picturesOf(edit->document()).back();
    // GetEmotionPath gives a URL, while the document names its images by local path, hence the
    // conversion.
    EXPECT_EQ(
        emoji.name, QUrl(CKXEmotionToolbar::GetEmotionPath(QStringLiteral("1f604"))).toLocalFile());
    // Emoji follow the UI factor: 24 * 1.5 = 36. The link stays empty, unlike that of a placed
    // picture, which starts with @KXLINK:viewimage:.
    EXPECT_EQ(QSize(emoji.width, emoji.height), QSize(36, 36));
    EXPECT_TRUE(emoji.link.isEmpty());
    EXPECT_TRUE(edit->pictures().isEmpty());
    // Called directly to bring the menu up to date with the caret, which now stands right after
    // the emoji.
    edit->SLOT_SelectChanged();
    const QList<QAction *> actions = edit->contextMenu()->actions();
    QAction *addExpression = actions.at(4);
    EXPECT_FALSE(addExpression->isVisible());
    QMouseEvent click(
        QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A scroll area takes its mouse events through the viewport, so the click is sent there and
    // not to the edit.
    QApplication::sendEvent(edit->viewport(), &click);
    EXPECT_EQ(opened, 0);
}

// Attached to the chat input, the picker gets the pictures the chat input adds (made on the
// first one); detached, the picker is released and the chat input adds nothing more.
TEST_F(ChatEditTest, AnAttachedPickerTakesTheChatInputsPictures)
{
    const QString file = savePath() + QStringLiteral("/pictures/cat.png");
    ASSERT_TRUE(writePicture(file, QSize(30, 30), "PNG", Qt::red));
    CKXChatEdit *edit = makeEdit();
    // The letter takes position 0 and the picture position 1, so the caret ends at 2, right behind
    // the picture the menu is to act on.
    edit->insertPlainText(QStringLiteral("a"));
    edit->InsertImage(file, 0, 0, true, -1);
    edit->SLOT_SelectChanged();
    QAction *addExpression = edit->contextMenu()->actions().at(4);
    ASSERT_TRUE(addExpression->isEnabled());

    // Attaching only connects the two; the picker must not exist until the first picture is added.
    CKXEmotionToolbar::attachToChatInput();
    ASSERT_EQ(CKXEmotionToolbar::instanceIfCreated(), nullptr);
    addExpression->trigger();
    CKXEmotionToolbar *picker = CKXEmotionToolbar::instanceIfCreated();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->groupChooser(), nullptr);
    // The chooser holding this path shows that the picture reached the picker that the trigger
    // created.
    EXPECT_EQ(picker->groupChooser()->sourceFile(), file);

    CKXEmotionToolbar::detachFromChatInput();
    EXPECT_EQ(CKXEmotionToolbar::instanceIfCreated(), nullptr);
    // The action can still be triggered after detaching, and doing so must not bring the picker
    // back.
    addExpression->trigger();
    EXPECT_EQ(CKXEmotionToolbar::instanceIfCreated(), nullptr);
}

TEST_F(ChatEditTest, APlacedPictureOpensAndBecomesAnExpression)
{
    const QString file = savePath() + QStringLiteral("/pictures/cat.png");
    ASSERT_TRUE(writePicture(file, QSize(30, 30), "PNG", Qt::red));
    CKXChatEdit *edit = makeEdit();
    QStringList opened, added;
    // These two hooks stand in for the viewer and the picker, so the test sees just the file names
    // handed over.
    CKXChatEdit::setImageViewerOpener([&](const QString &name) { opened << name; });
    CKXChatEdit::setExpressionAdder([&](const QString &name) { added << name; });
    edit->insertPlainText(QStringLiteral("a"));
    edit->InsertImage(file, 0, 0, true, -1);
    edit->SLOT_SelectChanged();
    QAction *addExpression = edit->contextMenu()->actions().at(4);
    EXPECT_TRUE(addExpression->isVisible());
    EXPECT_TRUE(addExpression->isEnabled());
    addExpression->trigger();
    EXPECT_EQ(added, QStringList({ file }));
    QMouseEvent click(
        QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    edit->show();
    // In "a" plus picture, position 2 is right behind the picture and position 1 right behind the
    // letter. What stands before the caret decides whether there is a picture to open or add.
    placeCaret(edit, 2);
    QApplication::sendEvent(edit->viewport(), &click);
    EXPECT_EQ(opened, QStringList({ file }));
    // With the caret after the text it is a word's double click again.
    placeCaret(edit, 1);
    edit->SLOT_SelectChanged();
    EXPECT_FALSE(addExpression->isVisible());
}

TEST_F(ChatEditTest, ACodeWithoutAPictureStaysItsText)
{
    // The text mixes a face emoji, an ideograph outside the 16-bit range, a keycap made of the two
    // code points 0x31 and 0x20E3, and a web address that must remain ordinary text.
    CKXChatEdit *edit = makeEdit();
    const QString text = QStringLiteral("a") + points({ 0x1F604 }) + QStringLiteral(" b ")
        + points({ 0x20000 }) + points({ 0x31, 0x20E3 }) + QStringLiteral(" www.x.org");
    parseEmotionText(text, edit);
    // Of the three emoji only the ideograph has no picture: it is placed as itself.
    EXPECT_EQ(textOf(edit->document()),
        QStringLiteral("a[] b ") + points({ 0x20000 }) + QStringLiteral("[] www.x.org"));
    const std::vector<Picture> pictures = picturesOf(edit->document());
    // Both entries are indexed below, so any other count has to end the test here.
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_TRUE(pictures[0].name.endsWith(QLatin1String("/emoji_1f604.png")));
    // The keycap's two code points become one picture, whose file is named after the first of them
    // alone.
    EXPECT_TRUE(pictures[1].name.endsWith(QLatin1String("/emoji_0031.png")));
}

TEST_F(ChatEditTest, TheMenuOffersWhatTheSelectionAndClipboardAllow)
{
    CKXChatEdit *edit = makeEdit();
    // The list is taken once and its pointers are used throughout: the menu keeps its actions and
    // changes only their visible and enabled states. Other tests rely on this order when they take
    // the action at index 4.
    const QList<QAction *> actions = edit->contextMenu()->actions();
    // cut, copy, paste, separator, add to expressions, select all, undo.
    ASSERT_EQ(actions.size(), 7);
    QStringList texts;
    for (QAction *action : actions)
        texts << action->text();
    EXPECT_EQ(texts,
        QStringList({ "Cut", "Copy", "Paste", "", "Add to Expressions", "Select All", "Undo" }));
    EXPECT_TRUE(actions.at(3)->isSeparator());
    // Nothing is selected yet, so cut and copy are hidden, whereas paste stays visible and is
    // merely enabled or disabled by the clipboard.
    EXPECT_FALSE(actions.at(0)->isVisible());
    EXPECT_FALSE(actions.at(1)->isVisible());
    EXPECT_TRUE(actions.at(2)->isVisible());
    // Inserting gives undo something to take back, and selecting then brings out cut and copy
    // without a direct call to the slot.
    edit->insertPlainText(QStringLiteral("some text"));
    edit->selectAll();
    EXPECT_TRUE(actions.at(0)->isVisible());
    EXPECT_TRUE(actions.at(1)->isEnabled());
    EXPECT_TRUE(actions.at(6)->isEnabled());

    // Each row makes its data through a function because the clipboard takes ownership of the
    // QMimeData it is given.
    const struct
    {
        const char *name;
        std::function<QMimeData *()> data;
        bool pasteable;
    } clipboards[] = {
        { "text",
            [] {
                auto *d = new QMimeData;
                d->setText("x");
                return d;
            },
            true },
        { "a copied message",
            [] {
                auto *d = new QMimeData;
                // A copied message is recognised by the format name myData, even when the
                // clipboard carries no text.
                d->setData("myData", "msg-1");
                return d;
            },
            true },
        { "other data",
            [] {
                auto *d = new QMimeData;
                d->setData("application/x-other", "x");
                return d;
            },
            false },
    };
    for (const auto &c : clipboards) {
        QApplication::clipboard()->setMimeData(c.data());
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(50, 50));
        // The paste state is checked after a context menu event, since it must reflect the
        // clipboard at the moment the menu opens.
        QApplication::sendEvent(edit->viewport(), &menu);
        EXPECT_EQ(actions.at(2)->isEnabled(), c.pasteable) << c.name;
        // Closes the popup so that the next row opens it anew.
        edit->contextMenu()->hide();
    }
}

TEST_F(ChatEditTest, ReplyQuoteInAOneToOneInput)
{
    const QString id = storeMessage(
        QStringLiteral("bob"), { QStringLiteral("see ") + points({ 0x1F604 }) + " you" });
    CKXChatEdit *edit = makeEdit(false, QStringLiteral("bob"));
    edit->InsertReplyQuote(id);
    // The quote is the prefix with the message, a dashed line, and an empty last block where the
    // answer is typed. The emoji in the quoted text becomes a picture here too.
    EXPECT_EQ(textOf(edit->document()), QStringLiteral("Reply: see [] you\n----------------\n"));
    // The count includes the closing separator, so the last caret position is one less than it.
    EXPECT_EQ(edit->textCursor().position(), edit->document()->characterCount() - 1);
    EXPECT_TRUE(picturesOf(edit->document()).front().name.endsWith("/emoji_1f604.png"));
    // Quoting the other person in a one-to-one chat adds no member to the at list.
    EXPECT_TRUE(edit->atMembers().isEmpty());
    // A message that is not stored places nothing.
    CKXChatEdit *other = makeEdit();
    other->InsertReplyQuote(QStringLiteral("no-such-message"));
    EXPECT_TRUE(other->document()->isEmpty());
}

TEST_F(ChatEditTest, ClearingTheInputTakesTheToolbarColourAndSaysNothing)
{
    CKXChatEdit *edit = makeEdit();
    // The spy counts contentChanged signals, so the test can tell typing, which must be reported,
    // from recolouring and emptying, which must not.
    QSignalSpy changed(edit, &CKXChatEdit::contentChanged);
    edit->insertPlainText(QStringLiteral("abc"));
    const int afterTyping = changed.count();
    EXPECT_GT(afterTyping, 0);
    edit->SetFontColor(QColor(255, 0, 0));
    edit->selectAll();
    // Empties the document through a cursor, a way that does not pass through the edit's clear().
    edit->textCursor().removeSelectedText();
    ASSERT_TRUE(edit->document()->isEmpty());
    // Covers both steps since the typing: neither the new colour nor the removal may have been
    // reported.
    EXPECT_EQ(changed.count(), afterTyping);
    // The toolbar's colour is black: what is typed now is black again.
    QTest::keyClicks(edit, QStringLiteral("d"));
    // Without the reset the letter would go on in the red set before the text was removed.
    EXPECT_EQ(formatsOf(edit->document()).front().foreground().color(), QColor(0, 0, 0));
    EXPECT_GT(changed.count(), afterTyping);
}

// clear() on text set as a whole: the document reports the change while it still clears, and a
// cursor made or dropped then would be restored freed (the sanitizers see it at the next edit).
TEST_F(ChatEditTest, ClearEmptiesTheInputInTheToolbarColour)
{
    CKXChatEdit *edit = makeEdit();
    QSignalSpy changed(edit, &CKXChatEdit::contentChanged);
    // Several rounds are needed because a damaged cursor shows up only at the next edit, which
    // here is the setPlainText of the following round.
    for (int round = 0; round < 3; ++round) {
        edit->setPlainText(QStringLiteral("draft %1").arg(round));
        edit->SetFontColor(QColor(255, 0, 0));
        // Taken after the text and colour are set, so that the comparison covers clear() alone.
        const int before = changed.count();
        edit->clear();
        ASSERT_TRUE(edit->document()->isEmpty());
        EXPECT_EQ(changed.count(), before);
    }
    // Typing once more proves that the edit still works after the rounds, and the letter shows
    // which colour was left.
    QTest::keyClicks(edit, QStringLiteral("d"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("d"));
    EXPECT_EQ(formatsOf(edit->document()).front().foreground().color(), QColor(0, 0, 0));
}

// The same through the text edit's own setters, which clear the document without the edit's
// clear(): the toolbar's colour comes once the change has ended.
TEST_F(ChatEditTest, TextSetToNothingTakesTheToolbarColourAfterTheChange)
{
    CKXChatEdit *edit = makeEdit();
    for (int round = 0; round < 3; ++round) {
        edit->setPlainText(QStringLiteral("draft %1").arg(round));
        edit->SetFontColor(QColor(255, 0, 0));
        edit->setPlainText(QString());
        ASSERT_TRUE(edit->document()->isEmpty());
        // Puts content back so that the empty setHtml has something to clear, as setPlainText had
        // above.
        edit->setHtml(QStringLiteral("<b>x</b>"));
        edit->setHtml(QString());
        // The colour is restored by a posted event, so the event loop has to run before the next
        // round or the key press. Typing earlier could still meet the red.
        ASSERT_TRUE(kxtest::waitForPostedEvents());
    }
    QTest::keyClicks(edit, QStringLiteral("d"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("d"));
    EXPECT_EQ(formatsOf(edit->document()).front().foreground().color(), QColor(0, 0, 0));
}
