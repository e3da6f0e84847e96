// The element table's rows for lists, tabs, shapes, the speaker panel and menu items: the
// control each name makes, the attributes collected by the row elements, which elements let a
// control's exception fail the load, and the one value a menu item's flags take.
#include "CmlTestSkin.h"

#include "updater/skin/CPanelVirtualSpeaker.h"
#include "updater/skin/CxSkinComboBox.h"
#include "updater/skin/CxSkinGroupListCtrl.h"
#include "updater/skin/CxSkinListBox.h"
#include "updater/skin/CxSkinListCtrl.h"
#include "updater/skin/CxSkinListCtrl2.h"
#include "updater/skin/CxSkinListCtrlItem.h"
#include "updater/skin/CxSkinMenu.h"
#include "updater/skin/CxSkinMenuItem.h"
#include "updater/skin/CxSkinRepeatButton.h"
#include "updater/skin/CxSkinScrollbar.h"
#include "updater/skin/CxSkinShape.h"
#include "updater/skin/CxSkinTab.h"

#include <functional>

namespace {

// Feeds small pieces of window markup to the loader and checks what comes back: the return code,
// the child controls that appear and the state of a loaded menu item. Most tests go through
// load(), which wraps an element in a window, writes it to a file and has the shared controller
// fill a new dialog from it. The menu test skips that helper, because its target is a CxSkinMenu
// of its own. Each load() replaces the dialog, so control pointers from an earlier call must not
// be kept.
class SkinElementsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
    }
    void TearDown() override
    {
        // The dialog goes first, so the controller that filled it still exists while its controls
        // are torn down.
        m_dialog.reset();
        m_controller->Release();
    }
    // Returns LoadWindow's result unchanged: the tests expect 1 for a completed load and 0 for a
    // failed one. The body sits directly inside the Window element, so a control it makes is a
    // direct child of m_dialog.
    int load(const QByteArray &body)
    {
        m_dialog = makeDialog(300, 300);
        return m_controller->LoadWindow(m_skin.write(QStringLiteral("w.cml"),
                                            "<Window Name=\"MainWindow\">" + body + "</Window>"),
            m_dialog.get(), nullptr);
    }

    cmltest::SkinFolder m_skin;
    // Held as a raw pointer and given up by Release() in TearDown, unlike the dialog, which its
    // unique_ptr deletes.
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;
};

} // namespace

TEST_F(SkinElementsTest, EachNameMakesItsControl)
{
    struct Row
    {
        const char *element;
        // The dynamic_cast in each row also accepts a derived class, so a match proves the kind of
        // control, not its exact type.
        std::function<bool(CLayerWnd *)> is;
    };
    const Row rows[] = {
        { "Tab", [](CLayerWnd *l) { return dynamic_cast<CxSkinTab *>(l) != nullptr; } },
        { "Shape", [](CLayerWnd *l) { return dynamic_cast<CxSkinShape *>(l) != nullptr; } },
        { "PanelVS",
            [](CLayerWnd *l) { return dynamic_cast<CPanelVirtualSpeaker *>(l) != nullptr; } },
        { "ListBox", [](CLayerWnd *l) { return dynamic_cast<CxSkinListBox *>(l) != nullptr; } },
        { "ComboBox", [](CLayerWnd *l) { return dynamic_cast<CxSkinComboBox *>(l) != nullptr; } },
        { "ListCtrl", [](CLayerWnd *l) { return dynamic_cast<CxSkinListCtrl *>(l) != nullptr; } },
        { "ListCtrl2", [](CLayerWnd *l) { return dynamic_cast<CxSkinListCtrl2 *>(l) != nullptr; } },
        { "GroupListCtrl",
            [](CLayerWnd *l) { return dynamic_cast<CxSkinGroupListCtrl *>(l) != nullptr; } },
        { "ListCtrlItem",
            [](CLayerWnd *l) { return dynamic_cast<CxSkinListCtrlItem *>(l) != nullptr; } },
        { "RepeatButton",
            [](CLayerWnd *l) { return dynamic_cast<CxSkinRepeatButton *>(l) != nullptr; } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.element);
        ASSERT_EQ(load(QByteArray("<") + row.element
                      + " Name=\"x\" Left=\"5\" Top=\"6\" Width=\"80\" Height=\"40\"/>"),
            1);
        // Fatal on purpose, since the next lines use child 0 without checking it.
        ASSERT_EQ(m_dialog->GetChildCount(), 1);
        CLayerWnd *made = m_dialog->GetChildAt(0);
        EXPECT_TRUE(row.is(made));
        // The rectangle holds edges, not sizes: Left 5 + Width 80 gives right 85, and Top 6 +
        // Height 40 gives bottom 46.
        EXPECT_EQ(made->GetRect(), (SkinRect { 5, 6, 85, 46 }));
    }
    // The row elements make no control of their own; outside their parent they add nothing.
    for (const char *item : { "TabItem", "ListBoxItem", "ComboBoxItem" }) {
        SCOPED_TRACE(item);
        EXPECT_EQ(load(QByteArray("<") + item + " Name=\"x\" Content=\"c\" Text=\"t\"/>"), 1);
        EXPECT_EQ(m_dialog->GetChildCount(), 0);
    }
    // The same holds one level down: child 0 is the Canvas, and it stays empty even though a row
    // element is nested in it.
    EXPECT_EQ(
        load("<Canvas Width=\"100\" Height=\"100\"><ListBoxItem Content=\"c\"/></Canvas>"), 1);
    EXPECT_EQ(m_dialog->GetChildAt(0)->GetChildCount(), 0);
}

TEST_F(SkinElementsTest, WhichElementsLetAPictureFailTheLoad)
{
    struct Row
    {
        const char *name;
        QByteArray element;
        // 1 means the load went through in spite of the bad picture, 0 that the picture stopped
        // it.
        int result;
    };
    // The outcome depends on the element and the attribute, not just on the missing picture: a Tab
    // survives a bad background, yet a bad item picture set on the same element, with a TabItem
    // inside, ends the load.
    const Row rows[] = {
        { "a tab's background is skipped", "<Tab Image.Background=\"none.png\"/>", 1 },
        { "a list control's background is skipped", "<ListCtrl Image.Background=\"none.png\"/>",
            1 },
        { "a grid's background is skipped", "<ListCtrl2 Image.Background=\"none.png\"/>", 1 },
        { "a group list's scroll picture is skipped",
            "<GroupListCtrl Scroll.Image.Background=\"none.png\"/>", 1 },
        { "a list box's background is skipped", "<ListBox Image.Background=\"none.png\"/>", 1 },
        { "a combo box's background is skipped", "<ComboBox Image.Background=\"none.png\"/>", 1 },
        { "a combo box's empty drop button is skipped", "<ComboBox Dropbutton.Image.Normal=\"\"/>",
            1 },
        { "the speaker panel's background fails the load", "<PanelVS Image.Bg=\"none.png\"/>", 0 },
        { "a tab item's picture fails the load",
            "<Tab Item.Image.Uncheck.Normal=\"none.png\"><TabItem Name=\"a\"/></Tab>", 0 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(load(row.element), row.result);
    }
}

// One value is kept, and the order in the text does not decide which: Checked wins over Disabled
// whether it stands first or last, and Separator wins over Disabled though written second. Names
// are case-sensitive, so "checked" gives 0, as the unknown "Bold" does.
TEST_F(SkinElementsTest, AMenuItemsFlagsTakeTheFirstNamedValue)
{
    struct Row
    {
        const char *flags;
        unsigned value;
        bool checked;
        // False for "Checked|Disabled" as well, because the losing name leaves no trace in the
        // flags.
        bool disabled;
    };
    const Row rows[] = {
        { "Checked", 8, true, false },
        { "Disabled", 2, false, true },
        { "Separator", 0x800, false, false },
        { "Checked|Disabled", 8, true, false },
        { "Disabled,Checked", 8, true, false },
        { "Disabled|Separator", 0x800, false, false },
        { "checked", 0, false, false },
        { "Bold", 0, false, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.flags);
        // A new menu for each row, so the item count of 1 and the flags come from this row's
        // markup alone.
        CxSkinMenu menu;
        ASSERT_TRUE(menu.Create(201, nullptr));
        ASSERT_EQ(m_controller->LoadWindow(
                      m_skin.write(QStringLiteral("m.cml"),
                          QByteArray("<SkinMenu><SkinMenuItem Name=\"x\" Content=\"x\" Flags=\"")
                              + row.flags + "\"/></SkinMenu>"),
                      &menu, nullptr),
            1);
        ASSERT_EQ(menu.GetItemCount(), 1);
        CxSkinMenuItem *item = menu.ItemAt(0);
        EXPECT_EQ(item->GetFlags(), row.value);
        EXPECT_EQ(item->IsChecked(), row.checked);
        EXPECT_EQ(item->IsDisabled(), row.disabled);
        // A disabled or separator row is never under the pointer; a checked one is.
        item->SetRect(0, 0, 80, 24);
        // The point (10, 10) lies well inside the 80 x 24 rectangle set above, so a miss can only
        // come from the flags. Values 0 and 8 hit; 2 and 0x800 do not.
        EXPECT_EQ(item->HitTest(10, 10), row.value != 2 && row.value != 0x800);
        menu.DestroyWindow();
    }
}
