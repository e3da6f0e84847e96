// The combo box from markup: rows with icons and parents, the first opening's width, dynamic
// widths, offsets, a choice reporting the row then the closing, focus loss reporting nothing,
// programmatic selections and deletions, and the editable kind's text box.
#include "CmlTestSkin.h"

#include "updater/skin/CxSkinComboBox.h"
#include "updater/skin/CxSkinDropList.h"
#include "updater/skin/CxSkinListBox.h"
#include "updater/skin/CxSkinTextBox.h"

#include <QCoreApplication>

#include <functional>

using cmltest::RecordingHandler;

namespace {

// Each test loads a window with one combo box and drives the box, its drop list and its list box
// through their handlers. The combo() helper makes a new dialog for each call, so a box, list or
// edit pointer from an earlier call must not be used after it. Reports reach the journal through
// the recording handler, and combo() empties it after loading, so a test sees just what its own
// steps caused. Places of the drop list are compared in screen coordinates. The editable kind adds
// a text box as a child of the combo box, and keys reach it through the dialog's message pump.
class SkinComboBoxTest : public ::testing::Test
{
protected:
    // Makes no dialog; combo() does that for each load.
    void SetUp() override
    {
        RecordingHandler::journal = &m_journal;
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        m_skin.picture(QStringLiteral("combo.png"), 60, 24, 0xFFE0E0E0);
        m_skin.picture(QStringLiteral("icon.png"), 12, 12, 0xFF20A020);
    }
    // The dialog goes before the controller is released, and the journal pointer is cleared last
    // because m_journal ends with the fixture.
    void TearDown() override
    {
        m_dialog.reset();
        m_controller->Release();
        RecordingHandler::journal = nullptr;
    }
    // Loads a box of 100 x 24 with rows 20 high and a drop list 60 high. The caller's attributes
    // follow these fixed ones, and the rows go inside the element. Gives null if the window does
    // not end up with exactly one child that is a combo box.
    CxSkinComboBox *combo(const QByteArray &attributes, const QByteArray &rows)
    {
        m_dialog = makeDialog(300, 300);
        EXPECT_EQ(m_controller->LoadWindow(
                      m_skin.write(QStringLiteral("w.cml"),
                          "<Window Name=\"MainWindow\"><ComboBox Name=\"cb\" Left=\"20\" "
                          "Top=\"30\" Width=\"100\" Height=\"24\" Image.Background=\"combo.png\" "
                          "Label.Left=\"4\" Label.Top=\"2\" Label.Width=\"80\" Label.Height=\"20\" "
                          "Droplist.Height=\"60\" Item.Height=\"20\" FontSize=\"12\" "
                              + attributes + ">" + rows + "</ComboBox></Window>"),
                      m_dialog.get(), nullptr),
            1);
        // Forgets reports made during loading.
        m_journal.clear();
        return m_dialog->GetChildCount() == 1
            ? dynamic_cast<CxSkinComboBox *>(m_dialog->GetChildAt(0))
            : nullptr;
    }
    // The texts go into the markup as they are, so they must not contain quotes or other markup
    // characters.
    static QByteArray rows(const QList<QByteArray> &texts)
    {
        QByteArray out;
        for (const QByteArray &text : texts)
            out += "<ComboBoxItem Content=\"" + text + "\" Image=\"icon.png\"/>";
        return out;
    }
    // The drop list's rectangle on the screen, to be compared with boxBottomLeft.
    QRect dropRect(CxSkinComboBox *box) const
    {
        QRect rect;
        box->GetDropList()->GetWindowRect(&rect);
        return rect;
    }
    // A message through the dialog's pump, as the window layer delivers it.
    void pump(UINT message, WPARAM wParam)
    {
        MSG msg;
        // The message is addressed to the dialog's window and not to the edit, so the dialog's own
        // focus decides which layer gets the key.
        msg.hwnd = m_dialog->GetSafeHwnd();
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = 0;
        m_dialog->PumpMessage(msg);
    }
    QPoint boxBottomLeft(CxSkinComboBox *box) const
    {
        // 24 is the height given in the markup, so this is the first row of pixels below the box.
        QPoint corner(0, 24);
        box->ClientToScreen(&corner);
        return corner;
    }

    cmltest::SkinFolder m_skin;
    QStringList m_journal;
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;
};

} // namespace

TEST_F(SkinComboBoxTest, AChoiceReportsTheRowThenTheClosing)
{
    CxSkinComboBox *box = combo("", rows({ "one", "two", "three" }));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetCount(), 3);
    // A click opens the list, exactly as wide as the box, just below it.
    box->OnLButtonDown(MK_LBUTTON, 10, 10);
    box->OnLButtonUp(0, 10, 10);
    ASSERT_TRUE(box->IsDropListShown());
    // 100 is the width of the box and 60 the Droplist.Height of the markup.
    EXPECT_EQ(dropRect(box), QRect(boxBottomLeft(box), QSize(100, 60)));
    EXPECT_EQ(m_journal, (QStringList { QStringLiteral("dropdown cb") }));
    m_journal.clear();
    // The second row is chosen on its release: text and icon shown, then the list closes.
    CxSkinListBox *list = box->GetList();
    // The highlight's first row is not a change; the next one is.
    list->OnMouseMove(0, 10, 5);
    // The rows are 20 high: y 5 is in row 0 and y 25 in row 1.
    list->OnMouseMove(0, 10, 25);
    list->OnLButtonUp(0, 10, 25);
    EXPECT_FALSE(box->IsDropListShown());
    EXPECT_EQ(box->GetText(), QStringLiteral("two"));
    EXPECT_TRUE(box->GetChosenIcon());
    // The order is part of the check: the choice is reported before the closing, so a handler
    // learns of the new row first.
    EXPECT_EQ(m_journal,
        (QStringList { QStringLiteral("hover cb 1"), QStringLiteral("sel cb 1"),
            QStringLiteral("closeup cb") }));
    m_journal.clear();
    // Opened again and left for another window: it closes and reports nothing.
    box->ShowDropList();
    ASSERT_TRUE(box->IsDropListShown());
    // Drops the report of the second opening, so that anything left must come from the focus loss.
    m_journal.clear();
    // SendMessage returns after the message has been handled, so the list must be closed by the
    // next line.
    box->GetDropList()->SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(box->IsDropListShown());
    EXPECT_TRUE(m_journal.isEmpty());
    // Closing without a choice leaves the earlier one in place.
    EXPECT_EQ(box->GetText(), QStringLiteral("two"));
}

TEST_F(SkinComboBoxTest, DropListWidthsAndOffsets)
{
    struct Row
    {
        const char *name;
        QByteArray attributes;
        QList<QByteArray> rows;
        int width;
    };
    // Used twice per row below, which makes 120 letters, far wider than the box.
    const QByteArray wide(60, 'W');
    // With dynamic width on, the list grows with its rows but stops at twice the box, 200, and
    // does not go below the box's own 100. With it off, wide rows change nothing.
    const Row table[] = {
        { "fixed width", "Droplist.Width=\"150\"", { "a" }, 150 },
        { "dynamic, rows of 3 x the width: twice as wide", "Droplist.DynamicWidth=\"True\"",
            { wide + wide }, 200 },
        { "dynamic, rows of half the width: exactly as wide", "Droplist.DynamicWidth=\"True\"",
            { "ab" }, 100 },
        { "dynamic off", "Droplist.DynamicWidth=\"False\"", { wide + wide }, 100 },
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        // The same offsets go with every width, so place and size are checked together.
        CxSkinComboBox *box = combo(
            row.attributes + " Droplist.OffsetX=\"3\" Droplist.OffsetY=\"-2\"", rows(row.rows));
        ASSERT_TRUE(box);
        box->ShowDropList();
        // The offset counts from the box's bottom left corner: 3 to the right and, being negative,
        // 2 up over the box.
        EXPECT_EQ(dropRect(box), QRect(boxBottomLeft(box) + QPoint(3, -2), QSize(row.width, 60)));
    }
    // The width fixed at the first opening stays.
    CxSkinComboBox *box = combo("", rows({ "a" }));
    box->ShowDropList();
    EXPECT_EQ(box->GetDropListWidth(), 100);
    // The box is now 220 - 20 = 200 wide, but the next opening still uses the 100 fixed by the
    // first.
    box->MoveWindow(SkinRect { 20, 30, 220, 54 }, false);
    box->ShowDropList();
    EXPECT_EQ(dropRect(box).width(), 100);
}

TEST_F(SkinComboBoxTest, ProgrammaticSelectionsDeletionsAndParents)
{
    CxSkinComboBox *box = combo("",
        rows({ "one", "two" })
            + "<ComboBoxItem Content=\"child\" ParentIndex=\"0\"/>"
              "<ComboBoxItem Content=\"stray\" ParentIndex=\"-3\"/>");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetCount(), 4);
    // The list stores a row with a parent with three spaces in front of its text.
    EXPECT_EQ(box->GetList()->GetRow(2)->text, QStringLiteral("   child"));
    EXPECT_EQ(box->GetList()->GetRow(2)->parentIndex, 0);
    // A negative parent index such as -3 is stored as -1, and the row gets no indent.
    EXPECT_EQ(box->GetList()->GetRow(3)->parentIndex, -1);
    EXPECT_EQ(box->GetList()->GetRow(3)->text, QStringLiteral("stray"));
    // The drop list gives a child row's text without its indent.
    EXPECT_EQ(box->SetCurSel(2, true), 2);
    EXPECT_EQ(box->GetText(), QStringLiteral("child"));
    // The last row is 3, so index 5 is refused: the result is -1 and the old selection and text
    // stay.
    EXPECT_EQ(box->SetCurSel(5, true), -1);
    EXPECT_EQ(box->GetText(), QStringLiteral("child"));
    EXPECT_EQ(box->GetCurSel(), 2);
    // Clearing also returns -1, the same as a refusal, so the emptied text is what tells the two
    // apart.
    EXPECT_EQ(box->SetCurSel(-1, true), -1);
    EXPECT_EQ(box->GetText(), QString());
    EXPECT_EQ(box->SetCurSel(1, false), 1);
    // The result is the number of rows left. The deleted row was the selected one, so the box's
    // text goes with it.
    EXPECT_EQ(box->DeleteString(1), 3);
    EXPECT_EQ(box->GetText(), QString());
    // Selections and deletions made by code are not reported to the handler.
    EXPECT_TRUE(m_journal.isEmpty());
    // The shown row's text is drawn in the label.
    EXPECT_EQ(box->SetCurSel(0, true), 0);
    bool dark = false;
    // The background has a grey value of 224, well above the limit of 100. The icon's green comes
    // to 96 and would pass as dark, so the scan starts at x 20, clear of the label's left end at
    // 4.
    for (int x = 20; x < 80 && !dark; ++x)
        for (int y = 4; y < 20 && !dark; ++y)
            dark = qGray(cmltest::paintedAt(box, x, y)) < 100;
    EXPECT_TRUE(dark);
}

TEST_F(SkinComboBoxTest, TheEditableKindMakesItsTextBoxInEitherAttributeOrder)
{
    struct Row
    {
        const char *name;
        QByteArray attributes;
        bool editable;
    };
    // The edit's rectangle, picture and colour, put before or after the kind by the table. The
    // text box must come out the same both ways.
    const QByteArray rect
        = "Textbox.Left=\"6\" Textbox.Top=\"3\" Textbox.Width=\"70\" Textbox.Height=\"18\" "
          "Textbox.Image=\"edit.png\" Foreground=\"#FF102030\"";
    m_skin.picture(QStringLiteral("edit.png"), 70, 18, 0xFFFFFFFF);
    const Row table[] = {
        { "kind first", "ComboboxType=\"dropdown\" " + rect, true },
        { "kind last", rect + " ComboboxType=\"dropdown\"", true },
        { "any other kind is the label", "ComboboxType=\"dropdownlist\" " + rect, false },
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        CxSkinComboBox *box = combo(row.attributes, rows({ "one" }));
        ASSERT_TRUE(box);
        CxSkinTextBox *edit = box->GetTextBox();
        // For the label kind these Textbox values make no control: the box has no child layer at
        // all.
        if (!row.editable) {
            EXPECT_EQ(box->GetComboType(), 0);
            EXPECT_EQ(edit, nullptr);
            EXPECT_EQ(box->GetChildCount(), 0);
            continue;
        }
        ASSERT_TRUE(edit);
        EXPECT_EQ(box->GetComboType(), 1);
        ASSERT_EQ(box->GetChildCount(), 1);
        EXPECT_EQ(box->GetChildAt(0), edit);
        // The markup gives width and height, the rectangle right and bottom: 6 + 70 = 76 and 3 +
        // 18 = 21.
        EXPECT_EQ(edit->GetRect(), (SkinRect { 6, 3, 76, 21 }));
        // The label takes the edit's rectangle in place of the Label values, which would have
        // given { 4, 2, 84, 22 }.
        EXPECT_EQ(box->GetLabelRect(), (SkinRect { 6, 3, 76, 21 }));
        // The box's Foreground colours both the caret and the text of the edit.
        EXPECT_EQ(edit->GetCaretColor(), 0xFF102030u);
        EXPECT_EQ(edit->GetForeground(), 0xFF102030u);
        EXPECT_EQ(edit->GetFontSize(), 12.0);
        // The edit carries the box's own control id.
        EXPECT_EQ(edit->GetCtrlId(), box->GetCtrlId());
        // The box hears the edit, not the window's handler.
        EXPECT_EQ(edit->GetListener(), static_cast<IxSkinTextBoxListener *>(box));
        // The edit's background is drawn at its place inside the box.
        EXPECT_EQ(cmltest::paintedAt(box, 40, 12), 0xFFFFFFFFu);
        // x 90 is past the edit's right edge at 76, so the box's own background shows there.
        EXPECT_EQ(cmltest::paintedAt(box, 90, 12), 0xFFE0E0E0u);
    }
}

TEST_F(SkinComboBoxTest, TheEditableKindTakesRowsKeysAndEmptying)
{
    CxSkinComboBox *box = combo("ComboboxType=\"dropdown\" Textbox.Left=\"4\" Textbox.Top=\"2\" "
                                "Textbox.Width=\"70\" Textbox.Height=\"20\"",
        rows({ "one", "two", "three" }));
    ASSERT_TRUE(box);
    CxSkinTextBox *edit = box->GetTextBox();
    ASSERT_TRUE(edit);
    CxSkinListBox *list = box->GetList();
    struct Step
    {
        const char *name;
        // Captures the box, edit and list by reference, so the steps must run before this test's
        // locals go.
        std::function<void()> act;
        // The text expected after the step, both in the box and in the edit.
        QString text;
        // The reports of this step alone, since the journal is emptied before each one.
        QStringList reports;
    };
    // The steps share one box and run in order, each starting from the state the last one left.
    // Moving or removing one changes what the later ones start from.
    const Step steps[] = {
        { "a click in the edit focuses it and opens nothing",
            [&] {
                // (10, 10) lies in the edit, which covers x 4 to 74 and y 2 to 22. In the label
                // kind the same click opens the list.
                box->OnLButtonDown(MK_LBUTTON, 10, 10);
                box->OnLButtonUp(0, 10, 10);
            },
            QString(), {} },
        { "typed characters reach the edit",
            [&] {
                // One WM_CHAR per letter. They arrive in the edit because the step before gave it
                // the focus.
                for (const QChar c : QStringLiteral("tw"))
                    pump(WM_CHAR, c.unicode());
            },
            QStringLiteral("tw"), {} },
        { "Enter stays with the box", [&] { pump(WM_KEYDOWN, VK_RETURN); }, QStringLiteral("tw"),
            {} },
        { "a row chosen in the list replaces the typed text",
            [&] {
                box->ShowDropList();
                // y 25 is row 1. It is the first row highlighted since the opening, so no hover
                // report is expected.
                list->OnMouseMove(0, 10, 25);
                list->OnLButtonUp(0, 10, 25);
            },
            QStringLiteral("two"),
            { QStringLiteral("dropdown cb"), QStringLiteral("sel cb 1"),
                QStringLiteral("closeup cb") } },
        { "a programmatic selection", [&] { box->SetCurSel(2, true); }, QStringLiteral("three"),
            {} },
        { "an edit after it is the box's text",
            [&] {
                edit->SetFocus();
                // End puts the caret behind the last letter, so the deletions take letters off the
                // end.
                pump(WM_KEYDOWN, VK_END);
                // Character 8 is the backspace. Two of them turn "three" into "thr".
                pump(WM_CHAR, 8);
                pump(WM_CHAR, 8);
            },
            QStringLiteral("thr"), {} },
        { "deleting the selected row empties the edit", [&] { box->DeleteString(2); }, QString(),
            {} },
        { "selection -1 empties it",
            [&] {
                // Selects a row first, so that the -1 has a text to remove.
                box->SetCurSel(0, true);
                box->SetCurSel(-1, true);
            },
            QString(), {} },
        { "emptying the rows empties it",
            [&] {
                // Row 2 was deleted above, so "one" and "two" are left and index 1 is the last
                // row.
                box->SetCurSel(1, true);
                box->ResetContent();
            },
            QString(), {} },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        m_journal.clear();
        step.act();
        EXPECT_EQ(box->GetText(), step.text);
        // The box and its edit must agree after each step, whichever of them was changed.
        EXPECT_EQ(edit->GetContent(), step.text);
        EXPECT_EQ(m_journal, step.reports);
        // The step that opens the list also chooses a row, so no step may leave the list open.
        EXPECT_FALSE(box->IsDropListShown());
    }
    // The focus is still in the edit after selections, deletions and the emptying of the rows.
    EXPECT_TRUE(edit->IsFocused());
}
