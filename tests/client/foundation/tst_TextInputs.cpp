// The text fields: only text is pasted, the menu's enabling, the link label's bounds, the
// shortcut capture and the input method switched off in chosen fields.
#include "KxClientWindows.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "foundation/CKXLinkLabel.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CKxSearch.h"
#include "foundation/CKxShortcutEdit.h"
#include "foundation/CKxTextEdit.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeWindowFacility.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TextInputsTest : public kxclienttest::WindowTest
{
protected:
    // The clipboard is shared by the whole process, so what one test put there would reach the
    // paste checks of the next. It is emptied before the base class takes its own things down.
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        WindowTest::TearDown();
    }
    static void putImageOnClipboard()
    {
        // Holds an image and no text at all, so a field that pastes only text has nothing to take.
        // The clipboard becomes the owner of the data, which is why it is not deleted here.
        auto *data = new QMimeData;
        QImage image(8, 8, QImage::Format_ARGB32);
        // A new QImage has undefined pixels until it is filled.
        image.fill(Qt::red);
        data->setImageData(image);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // A right click's menu request; a multi-line field takes it on its viewport.
    static void openMenu(QWidget *field)
    {
        // The event can live on the stack because sendEvent delivers it before returning. The menu
        // must open without blocking, since the callers go on to check its actions and hide it
        // themselves.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2));
        QApplication::sendEvent(field, &event);
    }
};

} // namespace

TEST_F(TextInputsTest, AnImageOnTheClipboardIsNeverPasted)
{
    putImageOnClipboard();
    CKxLineEdit line;
    CKxTextEdit text;
    line.setText(QStringLiteral("kept"));
    line.show();
    text.show();
    // The keys are sent straight to the field, so the shortcut path is tested apart from the
    // menu's paste action below.
    QTest::keyClick(&line, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(line.text(), QStringLiteral("kept"));
    EXPECT_TRUE(text.toPlainText().isEmpty());
    openMenu(&line);
    // Checked while the menu is open, so the state reflects the clipboard at the time of the
    // request.
    EXPECT_FALSE(line.pasteAction()->isEnabled());
    line.contextMenu()->hide();
    openMenu(text.viewport());
    EXPECT_FALSE(text.pasteAction()->isEnabled());
    text.contextMenu()->hide();

    // Text with a picture beside it: only the text.
    auto *both = new QMimeData;
    // The plain and the rich version differ in their words, so the result shows which of the two
    // was used.
    both->setText(QStringLiteral("plain"));
    both->setHtml(QStringLiteral("<b>rich</b><img src='x.png'>"));
    QGuiApplication::clipboard()->setMimeData(both);
    // Only the line field needs emptying: it still holds "kept", whereas the image paste left the
    // other one empty.
    line.clear();
    QTest::keyClick(&line, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(line.text(), QStringLiteral("plain"));
    EXPECT_EQ(text.toPlainText(), QStringLiteral("plain"));
    EXPECT_FALSE(text.toHtml().contains(QStringLiteral("<img")));
    openMenu(&line);
    EXPECT_TRUE(line.pasteAction()->isEnabled());
    line.contextMenu()->hide();
}

TEST_F(TextInputsTest, TheMenuOfAReadOnlyField)
{
    // With text ready on the clipboard, a disabled paste action can only come from the field being
    // read-only.
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    CKxLineEdit line;
    line.setText(QStringLiteral("abc"));
    line.setReadOnly(true);
    line.show();
    // Nothing is selected yet, so there is nothing to copy. The action follows the selection even
    // before the menu has been opened.
    EXPECT_FALSE(line.copyAction()->isEnabled());
    line.selectAll();
    EXPECT_TRUE(line.copyAction()->isEnabled());
    EXPECT_FALSE(line.cutAction()->isEnabled());
    openMenu(&line);
    EXPECT_TRUE(line.isMenuVisible());
    EXPECT_FALSE(line.pasteAction()->isEnabled());
    // Replaces the "x" put on the clipboard at the start, which shows that copying works in a
    // read-only field.
    line.copyAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
    line.contextMenu()->hide();
    EXPECT_FALSE(line.isMenuVisible());

    CKxTextEdit text;
    text.setPlainText(QStringLiteral("abc"));
    text.setReadOnly(true);
    text.show();
    text.selectAll();
    openMenu(text.viewport());
    EXPECT_TRUE(text.copyAction()->isEnabled());
    EXPECT_FALSE(text.cutAction()->isEnabled());
    EXPECT_FALSE(text.pasteAction()->isEnabled());
    text.contextMenu()->hide();

    // The menu's texts, in order, with a separator before Select all.
    const QList<QAction *> actions = line.contextMenu()->actions();
    // The separator counts as an action, so four entries and one separator make 5. The assertion
    // stops the test before at() could go past the end.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions.at(0)->text(), QStringLiteral("Cut"));
    EXPECT_EQ(actions.at(2)->text(), QStringLiteral("Paste"));
    EXPECT_TRUE(actions.at(3)->isSeparator());
    EXPECT_EQ(actions.at(4)->text(), QStringLiteral("Select All"));
}

TEST_F(TextInputsTest, ALinkIsClickedOnlyInsideItsText)
{
    CKXLinkLabel link;
    link.setText(QStringLiteral("https://example.org/a"));
    // Far wider than the link's text, to leave empty room inside the field to the right of it.
    link.resize(400, 24);
    link.show();
    QSignalSpy clicked(&link, &CKXLinkLabel::anchorClicked);
    QSignalSpy entered(&link, &CKXLinkLabel::enter);
    const QFontMetrics metrics(link.font());
    // With the cursor at position 0 its rectangle marks where the text starts, including the frame
    // and margins, which a font measurement alone would not give.
    link.setCursorPosition(0);
    const int textLeft = link.inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    const int end = metrics.horizontalAdvance(link.text());
    struct Row
    {
        const char *name;
        // Measured from the start of the text, not from the edge of the field. With a text 120
        // wide, the rows click at textLeft + 60, textLeft and textLeft + 160.
        int x;
        int clicks;
    };
    const Row rows[] = {
        { "inside the text", end / 2, 1 },
        { "before the first character", 0, 0 },
        { "past the far right edge of the last", end + 40, 0 },
    };
    for (const Row &row : rows) {
        // The spy collects signals over its whole life, so it is emptied to count one row at a
        // time.
        clicked.clear();
        QTest::mouseClick(&link, Qt::LeftButton, Qt::NoModifier, QPoint(textLeft + row.x, 12));
        EXPECT_EQ(clicked.size(), row.clicks) << row.name;
    }
    // The last row left the spy empty, so this click alone supplies the signal whose argument is
    // read below.
    QTest::mouseClick(&link, Qt::LeftButton, Qt::NoModifier, QPoint(textLeft + end / 2, 12));
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.first().first().toString(), link.text());
    QEvent enter(QEvent::Enter);
    // The event is sent directly, so no real pointer has to move. The count of 1 also shows that
    // the clicks before it raised no such signal.
    QApplication::sendEvent(&link, &enter);
    EXPECT_EQ(entered.size(), 1);
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(link.isReadOnly());
}

// The field shows the keys pressed instead of typing them, and a new combination replaces the
// former one.
TEST_F(TextInputsTest, TheShortcutFieldCapturesOneCombination)
{
    CKxShortcutEdit edit;
    EXPECT_EQ(edit.size(), QSize(160, 24));
    EXPECT_TRUE(edit.styleSheet().contains(QStringLiteral("border-color: rgb(167, 179, 195)")));
    edit.show();
    struct Row
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The whole text of the field after the key. The rows share one field, so their order
        // matters: the two with a lone modifier expect what the first row left behind.
        const char *text;
    };
    const Row rows[] = {
        { "a combination", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Z" },
        { "Control alone changes nothing", Qt::Key_Control, Qt::ControlModifier, "Ctrl+Shift+Z" },
        { "Shift alone changes nothing", Qt::Key_Shift, Qt::ShiftModifier, "Ctrl+Shift+Z" },
        { "Alt and a letter", Qt::Key_P, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+P" },
        { "a plain key", Qt::Key_F5, Qt::NoModifier, "F5" },
        { "the paste keys are captured too", Qt::Key_V, Qt::ControlModifier, "Ctrl+V" },
    };
    for (const Row &row : rows) {
        // A key click is a press and a release, so the captured text must also outlast the
        // release.
        QTest::keyClick(&edit, row.key, row.modifiers);
        EXPECT_EQ(edit.text(), QString::fromLatin1(row.text)) << row.name;
    }
}

TEST_F(TextInputsTest, TheSearchFieldKeepsItsTextClearOfTheButton)
{
    CKxSearch search;
    search.SetButtonSize(QSize(20, 18));
    search.SetButtonRightMargin(7);
    search.SetEditHeight(30);
    EXPECT_EQ(search.button()->size(), QSize(20, 18));
    // The right margin of 20 is the width given to the button.
    EXPECT_EQ(search.textMargins(), QMargins(0, 1, 20, 1));
    EXPECT_EQ(search.height(), 30);
    EXPECT_EQ(search.button()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(search.button()->cursor().shape(), Qt::ArrowCursor);
    search.resize(200, 30);
    search.show();
    // QRect::right() is the last pixel inside, hence the 1: 200 - 1 - 7 is 192, so a button 20
    // wide covers 173 to 192.
    EXPECT_EQ(search.button()->geometry().right(), 200 - 1 - 7);
}

TEST_F(TextInputsTest, NoInputMethodWhileAChosenFieldHasTheFocus)
{
    // The test keeps its own pointer to the fake, because it switches imeLayout further down.
    auto facility = std::make_shared<FakeWindowFacility>();
    KxPlatform::ScopedOverride<IWindowFacility> scope(&KxPlatform::setWindowFacility, facility);
    QWidget window;
    auto *free = new CKxLineEdit(&window);
    auto *account = new CKxLineEdit(&window);
    account->setImeEnabled(false);
    window.show();
    // A starting condition: if the attribute were off from the beginning, the checks after it
    // would prove nothing.
    ASSERT_TRUE(free->testAttribute(Qt::WA_InputMethodEnabled));
    account->setFocus();
    // Focus arrives through the event loop once the window is active, so it is waited for.
    ASSERT_TRUE(kxtest::waitUntil([&] { return account->hasFocus(); }));
    EXPECT_FALSE(account->testAttribute(Qt::WA_InputMethodEnabled));
    free->setFocus();
    ASSERT_TRUE(kxtest::waitUntil([&] { return free->hasFocus(); }));
    // The attribute is off only while the chosen field has the focus and returns when it leaves,
    // so setImeEnabled(false) must not be read as a lasting change of it.
    EXPECT_TRUE(account->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(free->testAttribute(Qt::WA_InputMethodEnabled));

    // A composition shows inline only while no composing input method is known; what it
    // commits always arrives.
    for (const bool composing : { false, true }) {
        facility->imeLayout = composing;
        free->clear();
        QInputMethodEvent preedit(QStringLiteral("ni"), {});
        QApplication::sendEvent(free, &preedit);
        // The surrounding text is what has been committed. It stays empty in both rounds, since a
        // composition is not yet part of the field's text.
        EXPECT_EQ(free->inputMethodQuery(Qt::ImSurroundingText).toString(), QString());
        // A Qt event starts out accepted, so in the composing round the field has to ignore it
        // actively.
        EXPECT_EQ(preedit.isAccepted(), !composing) << composing;
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("你"));
        QApplication::sendEvent(free, &commit);
        EXPECT_EQ(free->text(), QStringLiteral("你")) << composing;
    }
    // The loop ended with imeLayout true, and this free function must report what the facility
    // says.
    EXPECT_TRUE(IsImeKeyboardLayout());
}
