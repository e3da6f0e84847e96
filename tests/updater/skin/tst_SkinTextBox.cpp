// The text box: the hint, clearing on focus, length and character rules, the clipboard and its
// refusals, keys for the caret and the selection, scrolling, read-only and password boxes,
// committed input-method strings, caret ticks and the listener's calls, and the markup element.
#include "CmlTestSkin.h"

#include "platform/window/WindowIme.h"
#include "platform/window/WindowKeys.h"
#include "platform/window/fakes/FakeSystemValues.h"
#include "platform/window/fakes/ManualMediaTimers.h"
#include "updater/skin/CxSkinTextBox.h"

#include <QClipboard>
#include <QGuiApplication>

using cmltest::RecordingHandler;

namespace {

// Drives text boxes loaded from markup and checks their content, caret, selection, painted pixels,
// clipboard effects and the calls that reach a recording handler. Typed text and keys go in as
// messages through the dialog's pump, while mouse events go straight to a box in its own
// coordinates. Time is under the test's control in two separate ways: media timers that run when
// advanced, and a clock value that painting reads for the caret. These fakes, the handler's
// journal and the held key modifiers are global state, so the fixture installs them before the
// dialog exists and puts them back after it is gone.
class SkinTextBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fakes go in before the dialog is made, so that no box can start a timer on the real
        // ones. Each setter returns what was installed before, which TearDown hands back.
        m_timers = std::make_shared<ManualMediaTimers>();
        m_previousTimers = KxWindowLayer::setMediaTimers(m_timers);
        m_values = std::make_shared<FakeSystemValues>();
        // The caret interval in milliseconds: advancing the timers by 1000 gives two caret ticks.
        m_values->blink = 500;
        m_previousValues = KxWindowLayer::setSystemValues(m_values);
        // The lambda captures the fixture, so the clock must be cleared again before the fixture
        // is destroyed.
        CxSkinTextBox::SetClock([this]() { return m_now; });
        RecordingHandler::journal = &m_journal;
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        m_dialog = makeDialog(400, 200);
        ASSERT_TRUE(m_dialog);
        // A known clipboard text lets a test show that a refused copy left the clipboard alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    }
    void TearDown() override
    {
        // The dialog goes before the controller that loaded it, and while the fake timers and the
        // journal are still in place for whatever its boxes do as they end.
        m_dialog.reset();
        m_controller->Release();
        RecordingHandler::journal = nullptr;
        CxSkinTextBox::SetClock(nullptr);
        KxWin::SetKeyModifiers(Qt::NoModifier);
        KxWindowLayer::setMediaTimers(m_previousTimers);
        KxWindowLayer::setSystemValues(m_previousValues);
    }
    // One box "t" of 200 x 24 at (10, 10) with the extra attributes; and a second box "u".
    CxSkinTextBox *load(const QByteArray &attributes = QByteArray())
    {
        // The box sits at (10, 10), so its own coordinates differ from the dialog's. The box "u"
        // gives the focus somewhere else to go.
        const QByteArray body = "<TextBox Name=\"t\" Left=\"10\" Top=\"10\" Width=\"200\" "
                                "Height=\"24\" Text.HorizontalAlignment=\"Left\" "
            + attributes
            + "/><TextBox Name=\"u\" Left=\"10\" Top=\"60\" Width=\"200\" Height=\"24\"/>";
        // A failed load returns null and leaves m_box as it was, so callers must assert the result
        // before using it.
        if (m_controller->LoadWindow(m_skin.write(QStringLiteral("w.cml"),
                                         "<Window Name=\"MainWindow\">" + body + "</Window>"),
                m_dialog.get(), nullptr)
            != 1)
            return nullptr;
        m_box = find(QStringLiteral("t"));
        return m_box;
    }
    // Looks through the dialog's direct children only and returns the one that is a text box of
    // that name, or null.
    CxSkinTextBox *find(const QString &name)
    {
        for (int i = 0; i < m_dialog->GetChildCount(); ++i) {
            auto *box = dynamic_cast<CxSkinTextBox *>(m_dialog->GetChildAt(i));
            if (box && box->GetName() == name)
                return box;
        }
        return nullptr;
    }
    // A message through the dialog's pump, as the window layer delivers it.
    void pump(UINT message, WPARAM wParam, LPARAM lParam = 0)
    {
        MSG msg;
        msg.hwnd = m_dialog->GetSafeHwnd();
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        m_dialog->PumpMessage(msg);
    }
    // Asks the dialog whether it takes the message, which the pump does not report. True means
    // that the message was consumed.
    bool offer(UINT message, WPARAM wParam, LPARAM lParam = 0)
    {
        MSG msg;
        msg.hwnd = m_dialog->GetSafeHwnd();
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        return m_dialog->PreTranslateMessage(&msg);
    }
    // Sends one WM_CHAR for each UTF-16 unit with no key-down before it, so only the character
    // path of the box is used.
    void type(const QString &text)
    {
        for (const QChar c : text)
            pump(WM_CHAR, c.unicode());
    }
    // The modifiers are held only while the message is handled; left set, they would change the
    // meaning of later keys. No WM_CHAR follows the key.
    void key(UINT vk, Qt::KeyboardModifiers held = Qt::NoModifier)
    {
        KxWin::SetKeyModifiers(held);
        pump(WM_KEYDOWN, vk);
        KxWin::SetKeyModifiers(Qt::NoModifier);
    }
    // The calls skip the dialog's hit test. The y of 12 is the middle of a box 24 high.
    void click(CxSkinTextBox *box, int x = 5)
    {
        box->OnLButtonDown(MK_LBUTTON, x, 12);
        box->OnLButtonUp(0, x, 12);
    }
    // The caret may stand on either side of the anchor, so the start is the smaller of the two.
    // With the caret at 7 and the anchor at 1, six characters from index 1 are returned; equal
    // positions give an empty string.
    QString selection(CxSkinTextBox *box) const
    {
        const int a = qMin(box->GetCaret(), box->GetAnchor());
        return box->GetContent().mid(a, qAbs(box->GetCaret() - box->GetAnchor()));
    }
    // Draws the box alone into an image of its own size, so pixel coordinates are the box's own.
    // The pixels are copied because the picture ends with this call.
    static QImage painted(CxSkinTextBox *box)
    {
        const SkinRect rect = box->GetRect();
        CDrawImage picture(rect.Width(), rect.Height());
        CDrawDC dc(&picture);
        box->Draw(&dc, nullptr);
        return picture.Pixels().copy();
    }

    cmltest::SkinFolder m_skin;
    QStringList m_journal;
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;
    // Owned by the dialog, so it dangles once m_dialog is replaced, until the next successful
    // load.
    CxSkinTextBox *m_box = nullptr;
    std::shared_ptr<ManualMediaTimers> m_timers;
    std::shared_ptr<IMediaTimers> m_previousTimers;
    std::shared_ptr<FakeSystemValues> m_values;
    std::shared_ptr<ISystemValues> m_previousValues;
    // The time the boxes read through SetClock. Advancing the media timers does not move it.
    double m_now = 100.0;
};

// The hint is part of GetContent but not of GetText or HasText, so a caller reading the text never
// receives the hint as input. The markup value "ml_ok" is looked up and shown as "OK".
TEST_F(SkinTextBoxTest, TheHintShowsOnlyWhileEmptyAndUnfocused)
{
    CxSkinTextBox *box = load("InputHintText=\"ml_ok\"");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetContent(), QStringLiteral("OK"));
    EXPECT_EQ(box->GetText(), QString());
    EXPECT_FALSE(box->HasText());
    click(box);
    EXPECT_TRUE(box->IsFocused());
    EXPECT_EQ(box->GetContent(), QString());
    find(QStringLiteral("u"))->SetFocus();
    EXPECT_EQ(box->GetContent(), QStringLiteral("OK"));
    // The hint is already back when the listener hears of the lost focus, so the reported content
    // is "OK" and not an empty string.
    EXPECT_TRUE(m_journal.contains(QStringLiteral("blur t OK")));
    EXPECT_EQ(box->GetText(), QString());
    click(box);
    type(QStringLiteral("hi"));
    find(QStringLiteral("u"))->SetFocus();
    EXPECT_EQ(box->GetText(), QStringLiteral("hi"));
    EXPECT_TRUE(box->HasText());
}

TEST_F(SkinTextBoxTest, ClearTextEmptiesOnEveryFocusButNotForAMenuCommand)
{
    CxSkinTextBox *box = load("ClearText=\"True\"");
    ASSERT_TRUE(box);
    box->SetText(QStringLiteral("old"), false);
    box->SetFocus();
    EXPECT_EQ(box->GetContent(), QString());
    type(QStringLiteral("new"));
    find(QStringLiteral("u"))->SetFocus();
    // The command gives the focus back to the box by itself, yet "new" survives; a plain SetFocus,
    // as further down, empties it.
    EXPECT_TRUE(box->DoCommand(QStringLiteral("TextBox_SelectAll")));
    EXPECT_TRUE(box->IsFocused());
    EXPECT_EQ(box->GetContent(), QStringLiteral("new"));
    find(QStringLiteral("u"))->SetFocus();
    box->SetFocus();
    EXPECT_EQ(box->GetContent(), QString());
}

// The limit without a MaxLength attribute is 100 characters, and it binds typing but not SetText.
TEST_F(SkinTextBoxTest, TypingStopsAtTheMaximumLength)
{
    CxSkinTextBox *box = load();
    ASSERT_TRUE(box);
    box->SetFocus();
    type(QString(100, QLatin1Char('a')));
    EXPECT_EQ(box->GetContent().size(), 100);
    type(QStringLiteral("b"));
    EXPECT_EQ(box->GetContent().size(), 100);
    // A selection to replace does not make room.
    key(VK_LEFT, Qt::ShiftModifier);
    EXPECT_TRUE(box->HasSelection());
    type(QStringLiteral("b"));
    EXPECT_FALSE(box->GetContent().contains(QLatin1Char('b')));
    // SetText goes past the typing limit, but a text of 65534 characters is refused whole and the
    // 300 characters stay.
    box->SetText(QString(300, QLatin1Char('x')), false);
    EXPECT_EQ(box->GetContent().size(), 300);
    box->SetText(QString(65534, QLatin1Char('y')), false);
    EXPECT_EQ(box->GetContent().size(), 300);
}

// A number box filters character by character and does not check the form of the number, so
// "1-2.3." is kept. A natural box keeps digits only; its leading zeros stay in the content but are
// dropped in the report, so "007" is reported as 7 and "000" as 0.
TEST_F(SkinTextBoxTest, NumberAndNaturalBoxesTakeTheirCharactersOnly)
{
    struct Row
    {
        const char *name;
        QByteArray attributes;
        QString typed;
        QString kept;
        QString reported;
    };
    const Row rows[] = {
        { "number", "IsNumberOnly=\"True\"", QStringLiteral("1a-2.3.x"), QStringLiteral("1-2.3."),
            QStringLiteral("1-2.3.") },
        { "natural 007", "IsNatural=\"True\"", QStringLiteral("0-0.7b"), QStringLiteral("007"),
            QStringLiteral("7") },
        { "natural 000", "IsNatural=\"True\"", QStringLiteral("000"), QStringLiteral("000"),
            QStringLiteral("0") },
        { "plain", "", QStringLiteral("a-1"), QStringLiteral("a-1"), QStringLiteral("a-1") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_dialog = makeDialog(400, 200);
        CxSkinTextBox *box = load(row.attributes);
        ASSERT_TRUE(box);
        box->SetFocus();
        type(row.typed);
        EXPECT_EQ(box->GetContent(), row.kept);
        // Cleared so that the comparison below sees nothing but what Enter reports.
        m_journal.clear();
        key(VK_RETURN);
        EXPECT_EQ(m_journal, QStringList { QStringLiteral("enter t ") + row.reported });
    }
}

// A paste is all or nothing: one forbidden character, or a text over the limit, leaves the box
// empty instead of inserting a part.
TEST_F(SkinTextBoxTest, PastingRefusesLineBreaksQuotesAndForbiddenCharacters)
{
    struct Row
    {
        const char *name;
        QByteArray attributes;
        QString clip;
        bool pasted;
    };
    const Row rows[] = {
        { "plain", "", QStringLiteral("a b"), true },
        { "apostrophe", "", QStringLiteral("it's"), false },
        { "line feed", "", QStringLiteral("a\nb"), false },
        { "tab", "", QStringLiteral("a\tb"), false },
        { "backslash", "", QStringLiteral("a\\b"), false },
        { "letters in a number box", "IsNumberOnly=\"True\"", QStringLiteral("12a"), false },
        { "digits in a number box", "IsNumberOnly=\"True\"", QStringLiteral("-1.5"), true },
        { "too long", "MaxLength=\"3\"", QStringLiteral("abcd"), false },
        { "read-only", "IsReadOnly=\"True\"", QStringLiteral("ab"), false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_dialog = makeDialog(400, 200);
        CxSkinTextBox *box = load(row.attributes);
        ASSERT_TRUE(box);
        QGuiApplication::clipboard()->setText(row.clip);
        // CanPaste is true in every row, even for the read-only box. The refusal shows only in the
        // result of the command.
        EXPECT_TRUE(box->CanPaste());
        EXPECT_EQ(box->DoCommand(QStringLiteral("TextBox_Paste")), row.pasted);
        EXPECT_EQ(box->GetContent(), row.pasted ? row.clip : QString());
    }
}

TEST_F(SkinTextBoxTest, KeysMoveTheCaretAndExtendTheSelection)
{
    CxSkinTextBox *box = load();
    ASSERT_TRUE(box);
    box->SetFocus();
    type(QStringLiteral("one two"));
    // Ctrl+Left goes to the start of the whole text, not to the start of the word at index 4.
    // Ctrl+Right below likewise goes to the end, 7.
    key(VK_LEFT, Qt::ControlModifier);
    EXPECT_EQ(box->GetCaret(), 0);
    key(VK_RIGHT);
    key(VK_END, Qt::ShiftModifier);
    EXPECT_EQ(selection(box), QStringLiteral("ne two"));
    key(VK_HOME);
    EXPECT_FALSE(box->HasSelection());
    key(VK_RIGHT, Qt::ControlModifier);
    EXPECT_EQ(box->GetCaret(), 7);
    // Backspace at the start and Delete at the end change nothing.
    key(VK_DELETE);
    key(VK_HOME);
    pump(WM_CHAR, 8);
    EXPECT_EQ(box->GetContent(), QStringLiteral("one two"));
    // Ctrl+A, then Ctrl+X and Ctrl+V as the window layer gives them.
    pump(WM_CHAR, 1);
    EXPECT_EQ(selection(box), QStringLiteral("one two"));
    pump(WM_CHAR, 24);
    EXPECT_EQ(box->GetContent(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one two"));
    pump(WM_CHAR, 22);
    // The caret stands after the pasted text, so the second paste is appended, which makes 14
    // characters.
    pump(WM_CHAR, 22);
    EXPECT_EQ(box->GetContent(), QStringLiteral("one twoone two"));
    // Up and Down are taken and do nothing; Enter without a listener is not.
    EXPECT_TRUE(offer(WM_KEYDOWN, VK_UP));
    EXPECT_TRUE(offer(WM_KEYDOWN, VK_DOWN));
    EXPECT_EQ(box->GetCaret(), 14);
    // With no listener to report to, Enter is left for others to handle. The box is asked
    // directly, without the dialog in between.
    box->SetListener(nullptr);
    MSG enter;
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    EXPECT_FALSE(box->PreTranslateMessage(&enter));
}

TEST_F(SkinTextBoxTest, TheTextScrollsToKeepTheCaretInView)
{
    CxSkinTextBox *box = load();
    ASSERT_TRUE(box);
    box->SetFocus();
    type(QString(60, QLatin1Char('w')));
    ASSERT_TRUE(box->IsInOverflow());
    EXPECT_GT(box->GetFirstVisible(), 0);
    const SkinRect area = box->GetTextArea();
    // The distance from the left edge of the view to the caret. Scrolling goes by whole
    // characters, so the caret may stop a little short of the right edge; 20 pixels are allowed
    // for that.
    const int shown = box->BoundaryX(box->GetCaret()) - box->BoundaryX(box->GetFirstVisible());
    EXPECT_LE(shown, area.Width());
    EXPECT_GE(shown, area.Width() - 20);
    const int first = box->GetFirstVisible();
    pump(WM_CHAR, 8);
    // The characters are equally wide, so removing one at the end brings exactly one back into
    // view on the left.
    EXPECT_EQ(box->GetFirstVisible(), first - 1);
    key(VK_HOME);
    // Painted before the check, so that a scroll position brought up to date only while drawing
    // counts too.
    painted(box);
    EXPECT_EQ(box->GetFirstVisible(), 0);
}

// A click does not focus a read-only box but SetFocus does. Once focused it consumes keys without
// acting on them, so not even Enter reaches the listener.
TEST_F(SkinTextBoxTest, AReadOnlyBoxIgnoresClicksAndSwallowsKeys)
{
    CxSkinTextBox *box = load("IsReadOnly=\"True\"");
    ASSERT_TRUE(box);
    box->SetText(QStringLiteral("fixed"), false);
    click(box, 30);
    EXPECT_FALSE(box->IsFocused());
    box->SetFocus();
    EXPECT_TRUE(box->IsFocused());
    EXPECT_FALSE(box->IsCaretTimerRunning());
    EXPECT_TRUE(offer(WM_CHAR, 'x'));
    EXPECT_TRUE(offer(WM_KEYDOWN, VK_RETURN));
    EXPECT_EQ(box->GetContent(), QStringLiteral("fixed"));
    EXPECT_FALSE(m_journal.contains(QStringLiteral("enter t fixed")));
    // No caret: the picture equals the unfocused one.
    const QImage focused = painted(box);
    box->KillFocus();
    EXPECT_EQ(painted(box), focused);
}

// Two texts of equal length but very different letter widths must paint alike, which holds only if
// the drawing does not depend on the letters.
TEST_F(SkinTextBoxTest, APasswordBoxNeverShowsOrCopiesItsText)
{
    CxSkinTextBox *box = load("Password=\"True\"");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->IsPassword());
    box->SetText(QStringLiteral("iii"), false);
    const QImage narrow = painted(box);
    box->SetText(QStringLiteral("MMM"), false);
    EXPECT_EQ(painted(box), narrow);
    box->SetFocus();
    // Character 1 selects everything and 3 is Ctrl+C. The selection matters: without one, an
    // unchanged clipboard would prove nothing.
    pump(WM_CHAR, 1);
    pump(WM_CHAR, 3);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("clip"));
    box->DoCommand(QStringLiteral("TextBox_Copy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("clip"));
    // A plain box shows the difference.
    CxSkinTextBox *plain = find(QStringLiteral("u"));
    plain->SetText(QStringLiteral("iii"), false);
    const QImage plainNarrow = painted(plain);
    plain->SetText(QStringLiteral("MMM"), false);
    // Shows that the font does tell the two texts apart, so the equality above comes from the
    // masking.
    EXPECT_NE(painted(plain), plainNarrow);
}

// Unlike a paste, a committed string that is too long is cut, not refused. With a limit of 4 and
// "abc" present there is room for one character, so only the first of three goes in; at 4 nothing
// does.
TEST_F(SkinTextBoxTest, ACommittedInputMethodStringIsCutToTheRoom)
{
    struct Row
    {
        const char *name;
        QString before;
        QString committed;
        QString after;
    };
    const Row rows[] = {
        { "fits", QStringLiteral("ab"), QStringLiteral("中文"), QStringLiteral("ab中文") },
        { "cut", QStringLiteral("abc"), QStringLiteral("日本語"), QStringLiteral("abc日") },
        { "full", QStringLiteral("abcd"), QStringLiteral("字"), QStringLiteral("abcd") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_dialog = makeDialog(400, 200);
        CxSkinTextBox *box = load("MaxLength=\"4\"");
        ASSERT_TRUE(box);
        box->SetFocus();
        type(row.before);
        KxWin::DeliverImeResult(m_dialog.get(), row.committed);
        EXPECT_EQ(box->GetContent(), row.after);
        EXPECT_EQ(box->GetCaret(), row.after.size());
    }
    // The composition window stands at the caret.
    const SkinRect inHost = m_box->GetRectInHost();
    // Uses the box of the last row, whose content is "abcd" with the caret at 4. The point is in
    // the dialog's coordinates, one pixel below the top of the text area.
    EXPECT_EQ(KxWin::ImeCompositionPoint(m_dialog->GetSafeHwnd()),
        QPoint(inHost.left + m_box->BoundaryX(4), inHost.top + m_box->GetTextArea().top + 1));
}

TEST_F(SkinTextBoxTest, CaretTicksAndMenuRequestsReachTheListener)
{
    CxSkinTextBox *box = load();
    ASSERT_TRUE(box);
    box->SetFocus();
    EXPECT_TRUE(box->IsCaretTimerRunning());
    // Advance returns the number of timer calls made: 1000 ms at an interval of 500 gives two.
    EXPECT_EQ(m_timers->Advance(1000), 2);
    EXPECT_EQ(m_journal.count(QStringLiteral("tick t")), 2);
    // The caret blinks at painting, by the clock.
    const SkinRect area = box->GetTextArea();
    // The box is empty, so the caret stands at the left edge of the text area. Its line may fall
    // on either of two pixel columns, so the stronger alpha of the two is taken.
    const auto caret = [&]() {
        const QImage picture = painted(box);
        return qMax(qAlpha(picture.pixel(area.left - 1, area.top + 2)),
            qAlpha(picture.pixel(area.left, area.top + 2)));
    };
    EXPECT_GT(caret(), 100);
    // Only the clock moves here and no timer runs, yet the caret is gone at the next paint.
    m_now += 0.6;
    EXPECT_EQ(caret(), 0);
    find(QStringLiteral("u"))->SetFocus();
    EXPECT_FALSE(box->IsCaretTimerRunning());
    m_journal.clear();
    // Two ticks still come, now for the other box, which has the focus.
    EXPECT_EQ(m_timers->Advance(1000), 2);
    EXPECT_FALSE(m_journal.contains(QStringLiteral("tick t")));
    // Right button, then the context-menu key.
    box->OnRButtonDown(MK_RBUTTON, 30, 7);
    box->OnRButtonUp(0, 30, 7);
    // Press and release together make one request, at the point of the click.
    EXPECT_EQ(m_journal.count(QStringLiteral("menu t")), 1);
    EXPECT_EQ(box->GetContextMenuPoint(), QPoint(30, 7));
    // The menu key arrives through the dialog, so the box needs the focus to receive it. With no
    // mouse point to use, the menu is placed at the middle of the box, (200 / 2, 24 / 2).
    box->SetFocus();
    key(VK_APPS);
    EXPECT_EQ(m_journal.count(QStringLiteral("menu t")), 2);
    EXPECT_EQ(box->GetContextMenuPoint(), QPoint(100, 12));
}

TEST_F(SkinTextBoxTest, MouseSelectionAndTheTextAreaFixedAtCreation)
{
    CxSkinTextBox *box = load("Margin=\"6,2,6,2\"");
    ASSERT_TRUE(box);
    // The margin plus one pixel on each side: 6 + 1 = 7 and 2 + 1 = 3, then 200 - 7 = 193 and 24 -
    // 3 = 21. Neither a later margin nor a new size changes it.
    EXPECT_EQ(box->GetTextArea(), (SkinRect { 7, 3, 193, 21 }));
    box->SetMargin(20, 20, 20, 20);
    box->MoveWindow(SkinRect { 10, 10, 310, 40 }, false);
    EXPECT_EQ(box->GetTextArea(), (SkinRect { 7, 3, 193, 21 }));
    box->SetText(QStringLiteral("hello world"), false);
    // The drag starts left of the text area and ends beyond the right edge of the box; both ends
    // are brought to the nearest end of the text.
    box->OnLButtonDown(MK_LBUTTON, 0, 10);
    box->OnMouseMove(MK_LBUTTON, 400, 10);
    box->OnLButtonUp(0, 400, 10);
    EXPECT_EQ(selection(box), QStringLiteral("hello world"));
    // A double click selects the whole text, not the word under the pointer.
    box->OnLButtonDblClk(MK_LBUTTON, 20, 10);
    EXPECT_EQ(selection(box), QStringLiteral("hello world"));
    // A click between two characters puts the caret at the nearer boundary.
    const int mid = (box->BoundaryX(5) + box->BoundaryX(6)) / 2;
    click(box, box->BoundaryX(5) + 1);
    EXPECT_EQ(box->GetCaret(), 5);
    click(box, mid + 2);
    EXPECT_EQ(box->GetCaret(), 6);
    EXPECT_TRUE(box->DoCommand(QStringLiteral("TextBox_SelectAll")));
    EXPECT_TRUE(box->DoCommand(QStringLiteral("TextBox_Delete")));
    EXPECT_EQ(box->GetContent(), QString());
    // Nothing is left to cut, so the command reports false, as an unknown command name does.
    EXPECT_FALSE(box->DoCommand(QStringLiteral("TextBox_Cut")));
    EXPECT_FALSE(box->DoCommand(QStringLiteral("Nothing")));
}

} // namespace
