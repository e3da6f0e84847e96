// The list box from markup: rows of height 0, the scroll column, deletions moving the
// selection, arrow keys skipping static rows and separators, the drop-list mode's Return and
// hover reports, and font setters that come too late for the rows.
#include "CmlTestSkin.h"

#include "updater/skin/CxSkinListBox.h"
#include "updater/skin/CxSkinSlider.h"

#include "platform/draw/CDrawFont.h"

using cmltest::RecordingHandler;

namespace {

// Loads a list box from markup, or builds one by hand for the drop-list mode, drives it with
// direct mouse and key calls, and compares its state with what RecordingHandler wrote down. The
// handler writes through a static journal pointer, which SetUp aims at the fixture's own string
// list before anything is loaded. Mouse positions count from the list's top left corner, not the
// dialog's.
class SkinListBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingHandler::journal = &m_journal;
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        m_skin.picture(QStringLiteral("sbar.png"), 8, 40, 0xFF808080);
        m_skin.picture(QStringLiteral("sthumb.png"), 8, 10, 0xFF202020);
        m_skin.picture(QStringLiteral("rowsel.png"), 10, 10, 0xFF3060E0);
    }
    void TearDown() override
    {
        // The dialog goes before the controller that loaded it, and the journal pointer is cleared
        // last because m_journal dies with the fixture.
        m_dialog.reset();
        m_controller->Release();
        RecordingHandler::journal = nullptr;
    }
    // A list box 100 x 60 at (10, 10) with the rows given.
    CxSkinListBox *listBox(const QByteArray &attributes, const QByteArray &rows)
    {
        // A further call replaces the dialog, so a list pointer from an earlier call must not be
        // used again.
        m_dialog = makeDialog(300, 300);
        EXPECT_EQ(m_controller->LoadWindow(
                      m_skin.write(QStringLiteral("w.cml"),
                          "<Window Name=\"MainWindow\"><ListBox Name=\"lb\" Left=\"10\" Top=\"10\" "
                          "Width=\"100\" Height=\"60\" List.Background=\"#FFFFFFFF\" "
                              + attributes + ">" + rows + "</ListBox></Window>"),
                      m_dialog.get(), nullptr),
            1);
        // Drops whatever loading reported, so a test sees just the events it causes itself.
        m_journal.clear();
        return m_dialog->GetChildCount() == 1
            ? dynamic_cast<CxSkinListBox *>(m_dialog->GetChildAt(0))
            : nullptr;
    }
    static QByteArray rows(int count)
    {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out += "<ListBoxItem Content=\"row " + QByteArray::number(i) + "\"/>";
        return out;
    }

    cmltest::SkinFolder m_skin;
    QStringList m_journal;
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;
};

// Spliced into the element's attributes as it stands, so text put before it has to end in a space.
const QByteArray kScroll = "Scroll.Image.Background=\"sbar.png\" "
                           "Scroll.Image.Thumb.Normal=\"sthumb.png\"";

} // namespace

TEST_F(SkinListBoxTest, RowHeightsAndTheScrollColumn)
{
    struct Row
    {
        const char *name;
        QByteArray attributes;
        int count;
        bool scrollBar;
        int rowWidth;
    };
    // The track picture is 8 wide, which leaves rows 100 - 8 = 92 even while the bar is hidden; a
    // shown bar takes 2 more.
    const Row table[] = {
        { "no row height: rows of 0, nothing to scroll", kScroll, 10, false, 100 - 8 },
        { "rows that fit", "Item.Height=\"20\" " + kScroll, 3, false, 92 },
        { "rows taller than the list: the column shows, rows 2 narrower",
            "Item.Height=\"20\" " + kScroll, 4, true, 90 },
        { "no scroll picture: no column", "Item.Height=\"20\"", 3, false, 100 },
        { "too many rows without scroll pictures: no slider, and the rows still load",
            "Item.Height=\"20\"", 6, false, 100 },
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        CxSkinListBox *list = listBox(row.attributes, rows(row.count));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->GetCount(), row.count);
        EXPECT_EQ(list->IsScrollBarShown(), row.scrollBar);
        EXPECT_EQ(list->GetRow(0)->rect.Width(), row.rowWidth);
        if (row.scrollBar) {
            // The column is the list's right 8 pixels, one pixel in from its top and bottom.
            EXPECT_EQ(list->GetSlider()->GetRect(), (SkinRect { 92, 1, 100, 59 }));
            // Four rows of 20 make 80 in a list 60 high, so 20 pixels are left to scroll.
            EXPECT_EQ(list->GetSlider()->GetMaximum(), 20);
        }
    }
}

TEST_F(SkinListBoxTest, DeletionsAndSelections)
{
    CxSkinListBox *list = listBox("Item.Height=\"10\"", rows(5));
    ASSERT_TRUE(list);
    // A press on the third row selects and reports it.
    list->OnLButtonDown(MK_LBUTTON, 20, 25);
    list->OnLButtonUp(0, 20, 25);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(m_journal, (QStringList { QStringLiteral("sel lb 2") }));
    // DeleteString returns the number of rows left. The selected row moves up with its neighbours,
    // from 2 to 1.
    EXPECT_EQ(list->DeleteString(0), 4);
    EXPECT_EQ(list->GetCurSel(), 1);
    // A row below the selection goes, so the index stays.
    EXPECT_EQ(list->DeleteString(3), 3);
    EXPECT_EQ(list->GetCurSel(), 1);
    // Deleting the selected row leaves no selection; it does not pass to a neighbour.
    EXPECT_EQ(list->DeleteString(1), 2);
    EXPECT_EQ(list->GetCurSel(), -1);
    // Two rows are left, so index 2 is just past the end and is refused with -1.
    EXPECT_EQ(list->DeleteString(2), -1);
    EXPECT_EQ(list->SetCurSel(5, false), -1);
    EXPECT_EQ(list->SetCurSel(1, false), 1);
    QString text;
    list->GetText(1, text);
    // Rows 0, 4 and 2 are gone in that order, which leaves "row 1" and "row 3".
    EXPECT_EQ(text, QStringLiteral("row 3"));
    list->ResetContent();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_F(SkinListBoxTest, ArrowKeysSkipStaticRowsAndSeparators)
{
    CxSkinListBox *list = listBox("Item.Height=\"10\"",
        "<ListBoxItem Content=\"a\"/><ListBoxItem Name=\"Static\" Content=\"title\"/>"
        "<ListBoxItem Name=\"Separator\"/><ListBoxItem Content=\"b\"/>");
    ASSERT_TRUE(list);
    // A separator has its own height of 6, whatever Item.Height says.
    EXPECT_EQ(list->GetRow(2)->rect.Height(), 6);
    EXPECT_TRUE(list->GetRow(1)->disabled);
    list->SetCurSel(0, false);
    list->OnKeyDown(VK_DOWN, 1, 0);
    EXPECT_EQ(list->GetCurSel(), 3);
    // No selectable row lies below, so the selection stays and the journal gets no second entry
    // for row 3.
    list->OnKeyDown(VK_DOWN, 1, 0);
    EXPECT_EQ(list->GetCurSel(), 3);
    list->OnKeyDown(VK_UP, 1, 0);
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(m_journal, (QStringList { QStringLiteral("sel lb 3"), QStringLiteral("sel lb 0") }));
    // A press on a static row selects nothing.
    list->OnLButtonDown(MK_LBUTTON, 20, 12 + 10);
    EXPECT_EQ(list->GetCurSel(), 0);
}

TEST_F(SkinListBoxTest, TheDropListModeHighlightsAndChoosesOnRelease)
{
    auto list = std::make_unique<CxSkinListBox>(1);
    list->SetName(QStringLiteral("drop"));
    list->SetItemHeight(10);
    for (int i = 0; i < 3; ++i)
        list->AddString(QStringLiteral("r%1").arg(i));
    RecordingHandler handler;
    list->SetWidth(80);
    list->SetHeight(40);
    auto dialog = makeDialog(200, 200);
    list->SetParentObject(dialog.get());
    ASSERT_EQ(list->CreateObject(), 1);
    list->SetListener(&handler);
    list->SetCurSel(1, false);
    // The selection turns into the highlight: row 1 is hovered and nothing is selected.
    list->ResetForDropDown();
    EXPECT_EQ(list->GetHoverIndex(), 1);
    EXPECT_EQ(list->GetCurSel(), -1);
    // Return after moving the highlight: the current row moves, nothing is reported.
    list->OnKeyDown(VK_DOWN, 1, 0);
    EXPECT_EQ(list->GetHoverIndex(), 2);
    list->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(list->GetCurrentIndex(), 2);
    EXPECT_TRUE(m_journal.isEmpty());
    // The highlight follows the mouse and a release chooses.
    list->OnMouseMove(0, 10, 5);
    EXPECT_EQ(list->GetHoverIndex(), 0);
    list->OnLButtonUp(0, 10, 5);
    // Only the mouse move reported a hover; the earlier move by arrow key left the journal empty.
    EXPECT_EQ(
        m_journal, (QStringList { QStringLiteral("hover  0"), QStringLiteral("sel drop 0") }));
    // The list is declared first and would outlive the handler and dialog it was given pointers
    // to, so it is taken down here by hand.
    list->DestroyChildren();
    list.reset();
}

TEST_F(SkinListBoxTest, FontSettersAfterTheFirstRowChangeOnlyTheControl)
{
    CxSkinListBox *list = listBox("Item.Height=\"10\" Item.Text.FontHeight=\"14\"", rows(1));
    ASSERT_TRUE(list);
    list->SetFontHeight(0, 30);
    list->AddString(QStringLiteral("late"));
    // Row fonts are settled by the first row: the late row still gets the markup's 14, while the
    // control itself reports 30.
    EXPECT_EQ(list->GetRow(0)->fonts[0]->GetSize(), 14.0);
    EXPECT_EQ(list->GetRow(1)->fonts[0]->GetSize(), 14.0);
    EXPECT_EQ(list->GetFontSize(), 30.0);
}
