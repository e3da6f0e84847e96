// The list control with a test data source: no source, the Ctrl and Shift selection rules, a
// column border stopping at its minimum, a wheel notch, the vertical slider counting from the
// bottom, the content cache only for short lists, files dropped on the window, the drag cursors
// and the nine-grid row pictures.
#include "CmlTestSkin.h"
#include "ListTestSource.h"

#include "updater/skin/CxSkinListCtrl.h"
#include "updater/skin/CxSkinSlider.h"

#include "platform/window/WindowCursors.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

const QRgb kBack = 0xFFF0F0F0;

class SkinListCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        m_skin.picture(QStringLiteral("vtrack.png"), 10, 40, 0xFF909090);
        m_skin.picture(QStringLiteral("vthumb.png"), 10, 12, 0xFF303030);
        m_skin.picture(QStringLiteral("btn.png"), 10, 10, 0xFF606060);
    }
    void TearDown() override
    {
        m_dialog.reset();
        m_controller->Release();
    }
    // A report list 200 x 150 at (0, 0): rows of 20 under a header of 20, columns 100 and 80.
    CxSkinListCtrl *list(ListTestSource *source)
    {
        m_dialog = makeDialog(300, 300);
        EXPECT_EQ(m_controller->LoadWindow(m_skin.write(QStringLiteral("w.cml"),
                                               "<Window Name=\"MainWindow\"><ListCtrl Name=\"l\" "
                                               "Width=\"200\" Height=\"150\" "
                                               "List.Background=\"#FFF0F0F0\"/></Window>"),
                      m_dialog.get(), nullptr),
            1);
        auto *made = m_dialog->GetChildCount() == 1
            ? dynamic_cast<CxSkinListCtrl *>(m_dialog->GetChildAt(0))
            : nullptr;
        if (!made || !source)
            return made;
        made->SetScrollBarSkin(1, m_skin.path(QStringLiteral("vtrack.png")),
            m_skin.path(QStringLiteral("vthumb.png")), m_skin.path(QStringLiteral("btn.png")),
            m_skin.path(QStringLiteral("btn.png")));
        made->SetViewMode(0);
        made->SetGrouping(false);
        made->SetColumnCount(2);
        made->SetColumn(0, true, 100, QStringLiteral("Name"));
        made->SetColumn(1, true, 80, QStringLiteral("Size"));
        made->SetDataSource(source, nullptr);
        made->SetListener(&m_listener);
        made->Relayout(0, 0);
        return made;
    }
    // The middle of item k's row at the current scroll position.
    static int rowY(CxSkinListCtrl *l, int k)
    {
        return 20 + 20 * k + 10 - l->GetScrollPosition().y();
    }
    void click(CxSkinListCtrl *l, int k)
    {
        l->OnLButtonDown(MK_LBUTTON, 50, rowY(l, k));
        l->OnLButtonUp(0, 50, rowY(l, k));
    }

    cmltest::SkinFolder m_skin;
    ListTestListener m_listener;
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;
};

} // namespace

TEST_F(SkinListCtrlTest, WithoutADataSourceOnlyTheBackground)
{
    CxSkinListCtrl *l = list(nullptr);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->GetRect(), (SkinRect { 0, 0, 200, 150 }));
    EXPECT_EQ(cmltest::paintedAt(l, 100, 75), kBack);
    SkinRect rect;
    int item = 0;
    int column = 0;
    bool inCell = true;
    l->HitTest(100, 75, &rect, &item, &column, &inCell);
    EXPECT_EQ(item, -1);
    EXPECT_EQ(column, -1);
}

TEST_F(SkinListCtrlTest, CtrlAndShiftSelections)
{
    ListTestSource source(50);
    CxSkinListCtrl *l = list(&source);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->GetContentSize(), QSize(180, 20 + 50 * 20));
    l->OnKeyDown(VK_CONTROL, 1, 0);
    click(l, 3);
    click(l, 5);
    click(l, 3);
    EXPECT_EQ(ListTestListener::join(l->GetSelection()), QStringLiteral("5"));
    l->ResetModifierState();
    click(l, 2);
    EXPECT_EQ(ListTestListener::join(l->GetSelection()), QStringLiteral("2"));
    l->OnKeyDown(VK_SHIFT, 1, 0);
    click(l, 5);
    // Item 7 would lie under the view's bottom at this size; press in a shorter way: 5 first.
    EXPECT_EQ(ListTestListener::join(l->GetSelection()), QStringLiteral("3,4,5,2"));
    l->OnKillFocus();
    click(l, 2);
    l->OnKeyDown(VK_SHIFT, 1, 0);
    l->ScrollBy(-40, 1, false);
    click(l, 7);
    EXPECT_EQ(ListTestListener::join(l->GetSelection()), QStringLiteral("3,4,5,6,7,2"));
    ASSERT_FALSE(m_listener.events.isEmpty());
    EXPECT_EQ(m_listener.events.last(), QStringLiteral("click 7 0 0 {3,4,5,6,7,2}"));
    // A plain click afterwards selects the item alone.
    l->ResetModifierState();
    click(l, 4);
    EXPECT_EQ(ListTestListener::join(l->GetSelection()), QStringLiteral("4"));
}

TEST_F(SkinListCtrlTest, AColumnBorderStopsAtTheMinimumWidth)
{
    ListTestSource source(5);
    CxSkinListCtrl *l = list(&source);
    ASSERT_TRUE(l);
    // The border of the first column, in the header.
    l->OnMouseMove(0, 100, 10);
    l->OnLButtonDown(MK_LBUTTON, 100, 10);
    l->OnMouseMove(MK_LBUTTON, 60, 10);
    EXPECT_EQ(l->GetColumn(0).width, 60);
    l->OnMouseMove(MK_LBUTTON, 5, 10);
    EXPECT_EQ(l->GetColumn(0).width, 18);
    l->OnLButtonUp(0, 5, 10);
    EXPECT_EQ(l->GetColumn(1).width, 80);
    EXPECT_TRUE(m_listener.events.isEmpty());
}

TEST_F(SkinListCtrlTest, WheelNotchesAndTheSliderCountingFromTheBottom)
{
    ListTestSource source(50);
    CxSkinListCtrl *l = list(&source);
    ASSERT_TRUE(l);
    CxSkinSlider *slider = l->GetSlider(1);
    ASSERT_TRUE(slider->IsCreated() && slider->IsVisible());
    const int maximum = slider->GetMaximum();
    EXPECT_EQ(maximum, 20 + 50 * 20 - 150);
    l->OnMouseMove(0, 50, 60);
    // At the top a notch up changes nothing; a notch down scrolls 40.
    EXPECT_FALSE(l->ScrollBy(120 / 3, 1, true));
    l->OnMouseWheel(0, -120, 50, 60);
    EXPECT_EQ(l->GetScrollPosition().y(), 40);
    EXPECT_EQ(slider->GetPos(), float(maximum - 40));
    l->OnMouseWheel(0, 120, 50, 60);
    EXPECT_EQ(l->GetScrollPosition().y(), 0);
    // The slider at 0 shows the end of the content.
    l->OnSliderPosChanged(QStringLiteral("ListCtrl_VScroll"), 0, 1);
    EXPECT_EQ(l->GetScrollPosition().y(), maximum);
    // The last item stands at the view's bottom.
    SkinRect rect;
    int item = -1;
    int column = -1;
    bool inCell = false;
    l->HitTest(50, 140, &rect, &item, &column, &inCell);
    EXPECT_EQ(item, 49);
}

TEST_F(SkinListCtrlTest, TheContentCacheOnlyForShortLists)
{
    struct Row
    {
        int items;
        bool cache;
    };
    for (const Row row : { Row { 99, true }, Row { 100, false } }) {
        SCOPED_TRACE(row.items);
        ListTestSource source(row.items);
        CxSkinListCtrl *l = list(&source);
        ASSERT_TRUE(l);
        // A press on the scroll bar, outside the view.
        l->OnLButtonDown(MK_LBUTTON, 195, 60);
        EXPECT_EQ(l->IsContentCacheOn(), row.cache);
        // Painted from the cache or not, the rows land in the same place.
        EXPECT_NE(cmltest::paintedAt(l, 5, 30), 0u);
        l->OnLButtonUp(0, 195, 60);
        l->OnMouseLeave(0, 0);
        EXPECT_FALSE(l->IsContentCacheOn());
    }
}

TEST_F(SkinListCtrlTest, AScrolledPictureMatchesAWholeRepaint)
{
    ListTestSource source(50);
    CxSkinListCtrl *l = list(&source);
    ASSERT_TRUE(l);
    const auto picture = [l] {
        CDrawImage image(200, 150);
        CDrawDC dc(&image);
        l->Draw(&dc, nullptr);
        return image.Pixels().copy();
    };
    picture();
    l->OnMouseMove(0, 50, 60);
    picture();
    // Down by notches (the rows move and only the uncovered ones are painted), then up again.
    for (const int delta : { -120, -120, -120, 120, -120 }) {
        l->OnMouseWheel(0, short(delta), 50, 60);
        const QImage shifted = picture();
        l->SetListBackgroundColor(0xFFF0F0F0);
        const QImage whole = picture();
        EXPECT_TRUE(shifted == whole) << "at " << l->GetScrollPosition().y();
    }
    EXPECT_EQ(l->GetScrollPosition().y(), 120);
}

TEST_F(SkinListCtrlTest, TilesFlowLeftToRightUnderTheirGroups)
{
    ListTestSource source(5);
    source.groupSize = 3;
    CxSkinListCtrl *l = list(&source);
    ASSERT_TRUE(l);
    // Tiles of 165 in a list 200 wide: one a row; a new group starts a new row after its title.
    l->SetViewMode(1);
    l->SetGrouping(true);
    l->Relayout(0, 0);
    SkinListCtrlLayout layout;
    ASSERT_TRUE(l->GetItemLayout(0, false, &layout));
    EXPECT_EQ(layout.index, -1);
    EXPECT_EQ(layout.text, QStringLiteral("group 0"));
    EXPECT_EQ(layout.rect, (SkinRect { 0, 0, 200, 40 }));
    ASSERT_TRUE(l->GetItemLayout(2, false, &layout));
    EXPECT_EQ(layout.index, 1);
    EXPECT_EQ(layout.rect, (SkinRect { 0, 40 + 165, 165, 40 + 330 }));
    ASSERT_TRUE(l->GetItemLayout(4, false, &layout));
    EXPECT_EQ(layout.index, -1);
    EXPECT_EQ(layout.text, QStringLiteral("group 1"));
    EXPECT_EQ(layout.rect.top, 40 + 3 * 165);
    EXPECT_EQ(l->GetContentSize(), QSize(165, 2 * 40 + 5 * 165));
    EXPECT_FALSE(l->GetItemLayout(7, false, &layout));
    // In tiles a hit gives the item and no column.
    SkinRect rect;
    int item = -1;
    int column = 0;
    bool inCell = true;
    l->HitTest(50, 60, &rect, &item, &column, &inCell);
    EXPECT_EQ(item, 0);
    EXPECT_EQ(column, -1);
}

TEST_F(SkinListCtrlTest, DraggedItemsDropAtTheInsertionMarker)
{
    ListTestSource source(10);
    CxSkinListCtrl *l = list(&source);
    ASSERT_TRUE(l);
    const auto pointer = [l](int x, int y) {
        QPoint at(x, y);
        l->ClientToScreen(&at);
        QCursor::setPos(at);
        return KxWin::GetCursorPos() == at;
    };
    // Item 1 pressed and dragged into the lower half of item 4: inserted before item 5.
    l->OnLButtonDown(MK_LBUTTON, 50, rowY(l, 1));
    if (!pointer(50, rowY(l, 4) + 5))
        GTEST_SKIP() << "this platform does not move the pointer";
    l->OnMouseMove(MK_LBUTTON, 50, rowY(l, 1) + 1);
    EXPECT_EQ(l->GetInsertionIndex(), 0);
    l->OnMouseMove(MK_LBUTTON, 50, rowY(l, 4) + 5);
    EXPECT_EQ(l->GetInsertionIndex(), 5);
    l->OnLButtonUp(0, 50, rowY(l, 4) + 5);
    EXPECT_EQ(m_listener.events, (QStringList { QStringLiteral("moved {1} 5") }));
    // With grouping on, nothing can be dragged: the release is a click.
    l->SetGrouping(true);
    l->Relayout(0, 0);
    m_listener.events.clear();
    // Under the header and the first title, rows are 40 high: item 1 spans 100 to 140.
    const int y = 120;
    l->OnLButtonDown(MK_LBUTTON, 50, y);
    l->OnMouseMove(MK_LBUTTON, 50, y + 30);
    l->OnLButtonUp(0, 50, y);
    ASSERT_EQ(m_listener.events.size(), 1);
    EXPECT_TRUE(m_listener.events.first().startsWith(QStringLiteral("click ")));
}

TEST_F(SkinListCtrlTest, FilesDroppedOnTheWindowArriveWithTheRowUnderThem)
{
    ListTestSource source(10);
    CxSkinListCtrl *l = list(&source);
    ASSERT_TRUE(l);
    QWidget *host = m_dialog->GetHostWidget();
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->acceptDrops()) << "a list with a listener takes drops";
    struct Row
    {
        const char *name;
        bool grouping;
        QPoint at;
        QStringList urls;
        QString reported;
    };
    const QStringList two { QStringLiteral("file:///tmp/a.txt"),
        QStringLiteral("file:///tmp/b.png") };
    const Row rows[] = {
        { "upper half of item 2", false, { 50, 20 + 40 + 3 }, two,
            QStringLiteral("files a.txt,b.png 2") },
        { "lower half of item 4", false, { 50, 20 + 80 + 15 }, two,
            QStringLiteral("files a.txt,b.png 5") },
        { "grouping on", true, { 50, 20 + 40 + 3 }, two, QString() },
        { "outside the list", false, { 250, 60 }, two, QString() },
        { "no local file", false, { 50, 63 }, { QStringLiteral("https://example.com/a") },
            QString() },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        l->SetGrouping(row.grouping);
        l->Relayout(0, 0);
        m_listener.events.clear();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &url : row.urls)
            urls << QUrl(url);
        data.setUrls(urls);
        QDragEnterEvent enter(row.at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(host, &enter);
        const bool local = row.urls.first().startsWith(QLatin1String("file:"));
        EXPECT_EQ(enter.isAccepted(), local);
        QDropEvent drop(row.at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(host, &drop);
        if (!local) {
            EXPECT_TRUE(m_listener.events.isEmpty());
        } else if (row.grouping) {
            // Under the header and the first title rows are 40 high: 63 lies in item 0's upper
            // half.
            EXPECT_EQ(m_listener.events, QStringList { QStringLiteral("files a.txt,b.png 0") });
        } else if (row.reported.isEmpty()) {
            EXPECT_TRUE(m_listener.events.isEmpty());
        } else {
            EXPECT_EQ(m_listener.events, QStringList { row.reported });
        }
    }
}

TEST_F(SkinListCtrlTest, DraggingShowsTheDragAndNoDropCursors)
{
    ListTestSource source(10);
    CxSkinListCtrl *l = list(&source);
    ASSERT_TRUE(l);
    const auto shown = [] { return KxWin::CursorId(KxWin::GetCursor()); };
    // Dragging item 1 in the view: the arrow; out of the view: no drop; released: the arrow.
    l->OnLButtonDown(MK_LBUTTON, 50, rowY(l, 1));
    l->OnMouseMove(MK_LBUTTON, 50, rowY(l, 1) + 10);
    EXPECT_EQ(shown(), UINT(IDC_ARROW));
    l->OnMouseMove(MK_LBUTTON, 50, 170);
    EXPECT_EQ(shown(), UINT(IDC_NO));
    l->OnLButtonUp(0, 50, 170);
    EXPECT_EQ(shown(), UINT(IDC_ARROW));
    // Cursors of the list's own.
    HCURSOR hand = KxWin::LoadCursor(true, IDC_HAND);
    HCURSOR cross = KxWin::LoadCursor(true, IDC_CROSS);
    l->SetDragCursors(hand, cross);
    l->OnLButtonDown(MK_LBUTTON, 50, rowY(l, 1));
    l->OnMouseMove(MK_LBUTTON, 50, rowY(l, 1) + 10);
    EXPECT_EQ(shown(), UINT(IDC_HAND));
    l->OnMouseMove(MK_LBUTTON, 50, 170);
    EXPECT_EQ(shown(), UINT(IDC_CROSS));
    l->OnLButtonUp(0, 50, 170);
    // With grouping nothing can be dragged: a press moved on an item shows the no-drop cursor.
    l->SetGrouping(true);
    l->Relayout(0, 0);
    l->OnLButtonDown(MK_LBUTTON, 50, 120);
    l->OnMouseMove(MK_LBUTTON, 50, 125);
    EXPECT_EQ(shown(), UINT(IDC_CROSS));
    l->OnLButtonUp(0, 50, 125);
    EXPECT_EQ(shown(), UINT(IDC_ARROW));
}

TEST_F(SkinListCtrlTest, RowPicturesAreNineGridsOnceTheyHaveMargins)
{
    // Red on its left half, green on its right: stretched, a row is green from its middle on;
    // as a nine-grid only its 4-pixel right corners are green.
    const QString row = m_skin.picture(QStringLiteral("row.png"), 12, 12, 0xFFE02020, 0xFF20C040);
    struct Case
    {
        const char *name;
        int margin;
        QRgb threeQuarters;
    };
    const Case cases[] = {
        { "stretched", 0, 0xFF20C040 },
        { "nine-grid", 4, 0xFFE02020 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListTestSource source(10);
        CxSkinListCtrl *l = list(&source);
        ASSERT_TRUE(l);
        l->SetRowImages(row, row, QString(), QString());
        l->SetRowImageMargins(c.margin, c.margin, c.margin, c.margin);
        click(l, 0);
        // The rows span the view, 190 wide beside the vertical bar.
        const int y = rowY(l, 0);
        EXPECT_EQ(cmltest::paintedAt(l, 1, y), 0xFFE02020u);
        EXPECT_EQ(cmltest::paintedAt(l, 142, y), c.threeQuarters);
        EXPECT_EQ(cmltest::paintedAt(l, 188, y), 0xFF20C040u);
    }
}
