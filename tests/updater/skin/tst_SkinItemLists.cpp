// The item grid list and the group list from markup, filled through their fill operations:
// Return without a selection, requests for more items once per position change, clamped
// scrolling, hover moves, the wheel always taken, entries shown before they are drawn, the
// empty prompt and the see-through background.
#include "CmlTestSkin.h"

#include "updater/skin/CxSkinGroupListCtrl.h"
#include "updater/skin/CxSkinListCtrl2.h"
#include "updater/skin/CxSkinListCtrlItem.h"
#include "updater/skin/CxSkinScrollbar.h"

#include <QColor>

using cmltest::RecordingHandler;

namespace {

const QRgb kItem = 0xFF40A040;
const QRgb kOver = 0xFFE0A020;

class SkinItemListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingHandler::journal = &m_journal;
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        m_skin.picture(QStringLiteral("item.png"), 40, 30, kItem);
        m_skin.picture(QStringLiteral("over.png"), 40, 30, kOver);
        m_skin.picture(QStringLiteral("sbar.png"), 10, 40, 0xFF808080);
    }
    void TearDown() override
    {
        m_dialog.reset();
        m_controller->Release();
        RecordingHandler::journal = nullptr;
    }
    template <class List> List *load(const QByteArray &element)
    {
        m_dialog = makeDialog(400, 400);
        EXPECT_EQ(
            m_controller->LoadWindow(m_skin.write(QStringLiteral("w.cml"),
                                         "<Window Name=\"MainWindow\">" + element + "</Window>"),
                m_dialog.get(), nullptr),
            1);
        m_journal.clear();
        return m_dialog->GetChildCount() == 1 ? dynamic_cast<List *>(m_dialog->GetChildAt(0))
                                              : nullptr;
    }
    CxSkinListCtrlItem *item() const
    {
        auto *made = new CxSkinListCtrlItem();
        made->SetWidth(40);
        made->SetHeight(30);
        made->SetNormalImage(m_skin.path(QStringLiteral("item.png")));
        made->SetOverImage(m_skin.path(QStringLiteral("over.png")));
        return made;
    }
    // A grid 200 x 200 at (10, 10) with 12 items in 3 columns; rows are 35 pixels apart.
    CxSkinListCtrl2 *grid(const QByteArray &attributes)
    {
        auto *list = load<CxSkinListCtrl2>("<ListCtrl2 Name=\"l2\" Left=\"10\" Top=\"10\" "
                                           "Width=\"200\" Height=\"200\" Item.Height=\"30\" "
                                           "List.Background=\"#FFFFFFFF\" "
            + attributes + "/>");
        if (!list)
            return nullptr;
        list->SetColumns(3);
        list->SetItemArea(SkinRect { 0, 0, 190, 200 });
        for (int i = 0; i < 12; ++i)
            list->AddItem(item());
        list->SetMaxScrollPos(300);
        list->UpdateVisibleRange(true);
        return list;
    }

    cmltest::SkinFolder m_skin;
    QStringList m_journal;
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;
};

} // namespace

TEST_F(SkinItemListsTest, TheGridScrollsClampsAndAsksForMoreOncePerChange)
{
    CxSkinListCtrl2 *list = grid("Scroll.Image.Background=\"sbar.png\" WaitingAreaHeight=\"40\"");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->HasWaitingArea());
    EXPECT_EQ(list->GetScrollbar()->GetRect().Width(), 10);
    // Rows of 35: (0 / 35) x 3 to (200 / 35 + 2) x 3.
    EXPECT_EQ(list->GetFirstVisible(), 0);
    EXPECT_EQ(list->GetEndVisible(), 21);
    list->ScrollBy(20);
    list->ScrollBy(-50);
    EXPECT_EQ(list->GetScrollPos(), 0);
    list->ScrollBy(500);
    EXPECT_EQ(list->GetScrollPos(), 300);
    EXPECT_EQ(m_journal, (QStringList { QStringLiteral("more l2") }));
    // Down to 2 above the end asks again; the same place or upwards never asks.
    list->SetScrollPos(290);
    list->SetScrollPos(298);
    list->SetScrollPos(298);
    list->SetScrollPos(299);
    list->SetScrollPos(250);
    EXPECT_EQ(m_journal,
        (QStringList {
            QStringLiteral("more l2"), QStringLiteral("more l2"), QStringLiteral("more l2") }));
    // While loading it never asks.
    list->SetLoading(true);
    list->SetScrollPos(300);
    EXPECT_EQ(m_journal.size(), 3);
    // Without a waiting area it never asks.
    CxSkinListCtrl2 *plain = grid("");
    ASSERT_TRUE(plain);
    plain->ScrollBy(500);
    EXPECT_TRUE(m_journal.isEmpty());
    // No scroll picture: a scroll bar 0 wide.
    EXPECT_EQ(plain->GetScrollbar()->GetRect().Width(), 0);
}

TEST_F(SkinItemListsTest, TheGridTracksHoverTakesTheWheelAndReportsReturn)
{
    CxSkinListCtrl2 *list = grid("");
    ASSERT_TRUE(list);
    // Return without a selection reports nothing.
    list->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_TRUE(m_journal.isEmpty());
    list->SetSelectedIndex(2);
    list->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(m_journal, (QStringList { QStringLiteral("item l2 2") }));
    // Items are placed as they are drawn: item 1 at (45, 0), item 4 at (45, 35).
    EXPECT_EQ(cmltest::paintedAt(list, 50, 10), kItem);
    list->OnMouseMove(0, 50, 10);
    EXPECT_EQ(list->GetHoverIndex(), 1);
    EXPECT_TRUE(list->GetItem(1)->IsItemHover());
    list->OnMouseMove(0, 50, 45);
    EXPECT_EQ(list->GetHoverIndex(), 4);
    EXPECT_FALSE(list->GetItem(1)->IsItemHover());
    EXPECT_EQ(cmltest::paintedAt(list, 50, 45), kOver);
    list->OnMouseLeave(0, 0);
    EXPECT_EQ(list->GetHoverIndex(), -1);
    EXPECT_FALSE(list->GetItem(4)->IsItemHover());
    // The wheel is taken even with the scroll bar hidden, and scrolls nothing then.
    list->SetMaxScrollPos(0);
    EXPECT_TRUE(m_dialog->GetOwnerLayer()->OnMouseWheel(0, -120, 300, 300));
    EXPECT_EQ(list->GetScrollPos(), 0);
}

TEST_F(SkinItemListsTest, GroupEntriesPromptAndSeeThrough)
{
    auto *group = load<CxSkinGroupListCtrl>(
        "<GroupListCtrl Name=\"g\" Left=\"10\" Top=\"10\" Width=\"200\" Height=\"200\" "
        "Item.Height=\"30\" Foreground=\"#FF000000\" FontSize=\"14\" "
        "EmptyContentPrompt=\"Nothing here\"/>");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetEmptyContentPrompt(), QStringLiteral("Nothing here"));
    // No background and no fill: what lies under it shows; with no groups the prompt is drawn.
    CDrawImage under(200, 200);
    {
        CDrawDC dc(&under);
        dc.FillSolidRect(QRect(0, 0, 200, 200), 0xFF3050A0);
        group->SetListArea(SkinRect { 0, 0, 200, 200 });
        group->Draw(&dc, nullptr);
    }
    Draw::Argb corner = 0;
    under.GetPixel(2, 2, &corner);
    EXPECT_EQ(corner, 0xFF3050A0u);
    bool text = false;
    for (int x = 40; x < 160 && !text; ++x)
        for (int y = 90; y < 110 && !text; ++y) {
            Draw::Argb p = 0;
            under.GetPixel(x, y, &p);
            text = qGray(p) < 40;
        }
    EXPECT_TRUE(text);
    // An entry one entry height above the area is shown but not drawn; Return reports the
    // current entry only.
    group->SetListArea(SkinRect { 0, 50, 200, 200 });
    group->AddEntry(QStringLiteral("a"), item(), 10, 21);
    group->AddEntry(QStringLiteral("a"), item(), 10, 60);
    group->SetContentHeight(100);
    EXPECT_EQ(group->GetEntryCount(), 2);
    EXPECT_EQ(cmltest::paintedAt(group, 20, 30), 0u);
    EXPECT_TRUE(group->GetEntry(0)->IsVisible());
    EXPECT_EQ(cmltest::paintedAt(group, 20, 70), kItem);
    group->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_TRUE(m_journal.isEmpty());
    group->SetCurrentIndex(1);
    group->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(m_journal, (QStringList { QStringLiteral("item g 1") }));
    // Hovering the second entry.
    group->OnMouseMove(0, 20, 70);
    EXPECT_EQ(group->GetHoverIndex(), 1);
    EXPECT_EQ(cmltest::paintedAt(group, 20, 70), kOver);
    EXPECT_TRUE(m_dialog->GetOwnerLayer()->OnMouseWheel(0, -120, 300, 300));
}
