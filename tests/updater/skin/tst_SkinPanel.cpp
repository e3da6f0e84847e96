// The scrolling panel: wheel notches against the range and the handler's report, the stepped
// movement of the children, unclamped ScrollTo, and what a panel of its parent's size paints.
#include "CmlTestSkin.h"

#include "updater/skin/CxSkinButton2.h"
#include "updater/skin/CxSkinListCtrlItem.h"
#include "updater/skin/CxSkinPanel.h"
#include "updater/skin/CxSkinStatic2.h"

#include "platform/draw/CDrawDC.h"

using cmltest::RecordingHandler;

namespace {

// Records the step each move of the children takes.
class SteppingPanel : public CxSkinPanel
{
public:
    // Holds one entry for each call of moveChildren, zeros included, so its length is also the
    // number of steps taken.
    std::vector<int> stepsY;

protected:
    void moveChildren(int dx, int dy) override
    {
        stepsY.push_back(dy);
        // The base class still does the move, so the children's positions can be checked along
        // with the recorded steps.
        CxSkinPanel::moveChildren(dx, dy);
    }
};

class SkinPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler writes through a static pointer into this fixture's list. It has to be set
        // before a window is loaded and cleared in TearDown, or it would point into a fixture that
        // no longer exists.
        RecordingHandler::journal = &m_journal;
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        m_dialog = makeDialog(200, 200);
        ASSERT_TRUE(m_dialog);
    }
    void TearDown() override
    {
        // The dialog goes while the controller and the journal pointer are still valid, so
        // whatever its children do as they end can still reach both.
        m_dialog.reset();
        m_controller->Release();
        RecordingHandler::journal = nullptr;
    }
    // Fills the current dialog from markup and returns its first child, or null when there is none
    // or it is not a panel. A test that loads more than once makes a new dialog each time, so that
    // child 0 is the panel just loaded.
    CxSkinPanel *load(const QByteArray &body)
    {
        EXPECT_EQ(m_controller->LoadWindow(m_skin.write(QStringLiteral("w.cml"),
                                               "<Window Name=\"MainWindow\">" + body + "</Window>"),
                      m_dialog.get(), nullptr),
            1);
        return m_dialog->GetChildCount() > 0 ? dynamic_cast<CxSkinPanel *>(m_dialog->GetChildAt(0))
                                             : nullptr;
    }
    // A wheel notch at the panel's centre, in screen coordinates.
    static bool notch(CxSkinPanel *panel, short delta)
    {
        // Half the size is the centre in the panel's own coordinates. The panel's left and top
        // must not be added here, because ClientToScreen accounts for them.
        QPoint centre(panel->GetRect().Width() / 2, panel->GetRect().Height() / 2);
        panel->ClientToScreen(&centre);
        return panel->OnMouseWheel(0, delta, centre.x(), centre.y());
    }

    cmltest::SkinFolder m_skin;
    QStringList m_journal;
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;
};

} // namespace

TEST_F(SkinPanelTest, WheelNotchesStopAtTheRange)
{
    // The range is 100 and a notch moves by the page of 30. The horizontal axis gets a page but no
    // range, so it has nowhere to scroll.
    CxSkinPanel *panel
        = load("<Panel Name=\"p\" Left=\"10\" Top=\"10\" Width=\"100\" Height=\"80\" "
               "Scroll.cy=\"100\" Page.cy=\"30\" Page.cx=\"10\">"
               "<Button Name=\"b\" Top=\"5\" Width=\"20\" Height=\"10\"/></Panel>");
    ASSERT_TRUE(panel);
    CLayerWnd *child = panel->GetChildAt(0);
    // Drops whatever loading has logged, so that the journal holds only the scroll reports.
    m_journal.clear();
    // The fourth notch would reach 120 and is cut to the range, 100. The child moves against the
    // position: its top goes from 5 to -25 after the first notch and ends at -95.
    for (int expected : { 30, 60, 90, 100 }) {
        EXPECT_TRUE(notch(panel, -120));
        EXPECT_EQ(panel->GetScrollPos(true), expected);
        EXPECT_EQ(panel->GetCurrentOffset(true), expected);
        EXPECT_EQ(child->GetRect().top, 5 - expected);
    }
    EXPECT_EQ(m_journal,
        (QStringList { QStringLiteral("scroll 1 30"), QStringLiteral("scroll 1 60"),
            QStringLiteral("scroll 1 90"), QStringLiteral("scroll 1 100") }));
    // Past the range the notch falls through to the other axis, which has no range.
    EXPECT_FALSE(notch(panel, -120));
    EXPECT_EQ(panel->GetScrollPos(true), 100);
    // A notch the other way goes back one whole page from the end, 100 - 30 = 70, and not to the
    // earlier stop at 90.
    EXPECT_TRUE(notch(panel, 120));
    EXPECT_EQ(panel->GetScrollPos(true), 70);
    // Outside the panel the wheel is not its.
    EXPECT_FALSE(panel->OnMouseWheel(0, -120, -1000, -1000));
}

TEST_F(SkinPanelTest, WithoutRangeTheWheelIsNotTaken)
{
    CxSkinPanel *panel = load("<Panel Name=\"p\" Width=\"100\" Height=\"80\" Page.cy=\"30\"/>");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(notch(panel, -120));
    EXPECT_EQ(panel->GetScrollPos(true), 0);
    // A negative range is answered with 0, unlike SetPageSize, which answers -1 for a negative
    // page.
    EXPECT_EQ(panel->SetScrollRange(-4, true), 0);
}

TEST_F(SkinPanelTest, ChildrenMoveInSteps)
{
    // The panel is built by hand because markup would create the plain class, not the recording
    // one. Size and parent are set before CreateObject. Nothing here deletes the panel or its
    // button.
    auto *panel = new SteppingPanel();
    panel->SetWidth(100);
    panel->SetHeight(80);
    panel->SetParentObject(m_dialog.get());
    ASSERT_TRUE(panel->CreateObject());
    auto *child = new CxSkinButton2();
    child->Create(SkinRect { 0, 40, 10, 50 }, panel, 2);
    panel->SetScrollRange(100, true);
    ASSERT_TRUE(panel->ScrollBy(true, 7));
    panel->AnimateScroll(20);
    std::vector<int> expected(20, 0);
    // After step n the children have moved by the whole part of 7n / 20. Step 2 gives 0.7 and so
    // nothing, step 3 gives 1.05 and so the first pixel, and step 20 completes the 7. The child
    // therefore ends at 40 - 7 = 33.
    for (int step : { 3, 6, 9, 12, 15, 18, 20 })
        expected[step - 1] = -1;
    EXPECT_EQ(panel->stepsY, expected);
    EXPECT_EQ(child->GetRect().top, 33);

    // Not clamped, in one step.
    panel->stepsY.clear();
    EXPECT_EQ(panel->ScrollTo(250, true, false), 1);
    EXPECT_EQ(panel->GetScrollPos(true), 250);
    // The move is the difference from the old position, 7 - 250 = -243, although the range ends at
    // 100.
    EXPECT_EQ(panel->stepsY, (std::vector<int> { -243 }));
    EXPECT_EQ(child->GetRect().top, 40 - 250);
    // Pages do not report to a handler and say whether anything moved.
    EXPECT_EQ(panel->SetPageSize(30, true), 30);
    EXPECT_EQ(panel->SetPageSize(-1, true), -1);
    EXPECT_EQ(panel->GetPageSize(true), 30);
    // A page from beyond the range lands within it.
    EXPECT_EQ(panel->PageBack(true), 1);
    EXPECT_EQ(panel->GetScrollPos(true), 100);
    EXPECT_EQ(panel->PageBack(true), 1);
    EXPECT_EQ(panel->GetScrollPos(true), 70);
    EXPECT_EQ(panel->PageForward(false), 0);
}

TEST_F(SkinPanelTest, BackgroundOnlyWhenSmallerThanItsParent)
{
    m_skin.picture(QStringLiteral("red.png"), 10, 10, 0xFFE00000);
    struct Row
    {
        const char *name;
        QByteArray size;
        bool painted;
    };
    // Being smaller in one direction is enough: the second panel has its parent's full height and
    // only half the width.
    for (const Row &row : { Row { "parent's size", "Width=\"200\" Height=\"200\"", false },
             Row { "smaller", "Width=\"100\" Height=\"200\"", true } }) {
        // A new dialog for each row keeps the last panel and its painted pixels out of this row's
        // result.
        m_dialog = makeDialog(200, 200);
        CxSkinPanel *panel
            = load("<Canvas Name=\"p\" Background.Image=\"red.png\" " + row.size + "/>");
        ASSERT_TRUE(panel) << row.name;
        ASSERT_TRUE(panel->GetBackgroundImage()) << row.name;
        m_dialog->Invalidate(true);
        // The point (50, 50) lies inside both panels, so the two rows differ only in whether the
        // background is drawn.
        EXPECT_EQ(bufferPixel(*m_dialog, 50, 50) == 0xFFE00000u, row.painted)
            << row.name << " " << hexColour(bufferPixel(*m_dialog, 50, 50));
    }
}

TEST_F(SkinPanelTest, ItemPicturesFallBackToTheNormalOne)
{
    const QString normal = m_skin.picture(QStringLiteral("n.png"), 20, 10, 0xFF0000FF);
    const QString over = m_skin.picture(QStringLiteral("o.png"), 20, 10, 0xFF00FF00);
    const QString chosen = m_skin.picture(QStringLiteral("s.png"), 20, 10, 0xFFFF0000);
    struct Row
    {
        const char *name;
        bool withOver;
        bool withSelected;
        bool hover;
        bool selected;
        const QString *shows;
    };
    // Selection wins over hovering, as the fourth row has both. A missing picture falls back
    // straight to the normal one and not to the other state's: the third row shows the normal
    // picture although a selected one is set.
    const Row rows[] = {
        { "plain", true, true, false, false, &normal },
        { "hovered", true, true, true, false, &over },
        { "hovered without its picture", false, true, true, false, &normal },
        { "selected", true, true, true, true, &chosen },
        { "selected without its picture", true, false, false, true, &normal },
    };
    for (const Row &row : rows) {
        CxSkinListCtrlItem item;
        item.SetNormalImage(normal);
        if (row.withOver)
            item.SetOverImage(over);
        if (row.withSelected)
            item.SetSelectedImage(chosen);
        item.SetItemHover(row.hover);
        item.SetSelected(row.selected);
        ASSERT_TRUE(item.CurrentImage()) << row.name;
        // The expected colour is read from the file itself. Each picture has a single colour, so
        // the one pixel tells which of them is current.
        const Draw::Argb expected = QImage(*row.shows).pixel(5, 5);
        Draw::Argb got = 0;
        item.CurrentImage()->GetPixel(5, 5, &got);
        EXPECT_EQ(got, expected) << row.name;
    }
    // A file that does not load leaves no picture.
    CxSkinListCtrlItem item;
    item.SetNormalImage(m_skin.path(QStringLiteral("none.png")));
    EXPECT_EQ(item.CurrentImage(), nullptr);
}

TEST_F(SkinPanelTest, AClonedItemSharesItsPicturesSafely)
{
    const QString normal = m_skin.picture(QStringLiteral("n.png"), 20, 10, 0xFF0000FF);
    auto *item = new CxSkinListCtrlItem();
    item->SetWidth(40);
    item->SetHeight(20);
    item->SetParentObject(m_dialog.get());
    ASSERT_TRUE(item->CreateObject());
    item->SetNormalImage(normal);
    auto *label = new CxSkinStatic2();
    label->SetText(QStringLiteral("x"));
    label->Create(SkinRect { 2, 2, 12, 12 }, item, 3);
    CxSkinListCtrlItem *copy = item->Clone();
    ASSERT_TRUE(copy);
    // The clone points to the same picture object, but its child is a new one. The original keeps
    // its own label, so cloning does not move children over.
    EXPECT_EQ(copy->CurrentImage(), item->CurrentImage());
    ASSERT_EQ(copy->GetChildCount(), 1);
    EXPECT_NE(copy->GetChildAt(0), label);
    EXPECT_EQ(item->GetChildCount(), 1);
    // The original goes first; the clone still draws its picture (the pictures were shared,
    // not freed twice).
    item->DestroyChildren();
    delete item;
    // At (50, 30) with a size of 40 x 20 the clone covers x from 50 to 89 and y from 30 to 49. The
    // hit at (55, 35) and the pixel at (70, 40) are both in the parent's coordinates, not the
    // clone's own.
    copy->MoveTo(50, 30);
    EXPECT_EQ(copy->GetSize(), QSize(40, 20));
    EXPECT_TRUE(copy->HitTestItem(55, 35));
    CDrawImage target(200, 200);
    CDrawDC dc(&target);
    copy->DrawItem(&dc);
    Draw::Argb argb = 0;
    target.GetPixel(70, 40, &argb);
    // The clone is neither hovered nor selected, so the blue of the normal picture is expected.
    EXPECT_EQ(argb, 0xFF0000FFu);
    copy->DestroyChildren();
    delete copy;
}

TEST_F(SkinPanelTest, StretchAndAnimationStyleFromMarkup)
{
    struct Row
    {
        const char *attributes;
        int stretch;
        int animate;
    };
    // An unknown stretch changes nothing; an unknown style is 0.
    for (const Row &row : { Row { "", 0, 0 }, Row { "Stretch=\"None\"", 1, 0 },
             Row { "Stretch=\"Uniform\" Animate.Style=\"2D\"", 2, 1 },
             Row { "Stretch=\"UniformToFill\" Animate.Style=\"D3D\"", 3, 2 },
             Row { "Stretch=\"Fill\" Animate.Style=\"3D\"", 0, 0 },
             Row { "Stretch=\"uniform\" Animate.Style=\"d3d\"", 0, 0 } }) {
        SCOPED_TRACE(row.attributes);
        m_dialog = makeDialog(200, 200);
        CxSkinPanel *panel
            = load("<Canvas Width=\"100\" Height=\"50\" " + QByteArray(row.attributes) + "/>");
        ASSERT_TRUE(panel);
        // "None" gives 1, which differs from the 0 of a panel without the attribute. The names are
        // compared with their case, so "uniform" and "d3d" count as unknown.
        EXPECT_EQ(panel->GetStretchMode(), row.stretch);
        EXPECT_EQ(panel->GetAnimateStyle(), row.animate);
    }
}
