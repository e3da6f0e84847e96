// The tree list view offscreen: hover marks and heights, head-photo and button hover, clicks,
// keys, leaving, style sheets, the head-photo animation and the remembered scroll position.
#include "ControlsTestUtil.h"
#include "KxTestLoop.h"
#include "KxWidgetEvents.h"
#include "TreeTestUtil.h"

#include "controls/CKxDesktop.h"
#include "controls/CKxTreelist.h"
#include "controls/CKxTreelistDelegate.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimeLine>

using kxtest::appendRow;
using kxtest::filledImage;
using kxtest::namedRow;

namespace {

// Drives the list view with synthetic mouse, hover and key events and checks what comes out:
// signals, marks in the row data, row heights and painted pixels. A typical test fills the model
// with rows of fixed height, shows the list, reads an area from the delegate, sends an event at a
// screen point computed from it and then looks at spies and row data. Areas from the delegate are
// relative to a row, so the row's top is added before use. The last tests need no fixture: they
// cover the animation curve, drag data, the drop overlay and lists with several columns.
class Treelist : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The height leaves empty space under the few short rows of most tests, which points such
        // as y 390 rely on. The offset from the screen's corner leaves room for a cursor position
        // just outside the list.
        list.resize(300, 400);
        list.move(50, 50);
    }

    // Call it once the rows are in the model and before reading areas from the delegate or sending
    // mouse events.
    void show()
    {
        list.show();
        // A failed ASSERT in a helper leaves only the helper: the test itself goes on after it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        // Paints at once and not at some later turn of the event loop, so the delegate has painted
        // the rows by the time the test reads its areas.
        list.viewport()->repaint();
    }

    CTreeModel &model() { return *list.treeModel(); }
    QModelIndex row(int r, const QModelIndex &parent = QModelIndex())
    {
        return model().index(r, 0, parent);
    }
    // The pointer is borrowed: the row data stays with the model and goes when the row is removed.
    CKxTreeListData *dataOf(const QModelIndex &index)
    {
        return CKxTreeListItem::listItemData(index.data());
    }
    // A point of the viewport on the screen.
    QPoint global(QPoint viewportPoint) { return list.viewport()->mapToGlobal(viewportPoint); }
    // The y comes from the current layout, so the point has to be computed again after each change
    // of row heights, as hovering causes.
    QPoint inRow(const QModelIndex &index, int x = 150)
    {
        return global(QPoint(x, list.visualRect(index).center().y()));
    }
    void moveTo(QPoint globalPos)
    {
        kxtest::sendMouse(list.viewport(), QEvent::MouseMove, globalPos);
    }
    // Sent without a press before it: the list acts on the release, and the tests of check boxes
    // and buttons need no more than that.
    void release(QPoint globalPos, Qt::MouseButton button = Qt::LeftButton)
    {
        kxtest::sendMouse(list.viewport(), QEvent::MouseButtonRelease, globalPos, button);
    }
    void click(QPoint globalPos)
    {
        kxtest::sendMouse(
            list.viewport(), QEvent::MouseButtonPress, globalPos, Qt::LeftButton, Qt::LeftButton);
        release(globalPos);
    }

    // Declared before the list, so it is constructed first and destroyed last, after the list has
    // gone.
    kxtest::LookSettingsGuard guard;
    CKxTreelist list;
};

// Fixed heights make positions predictable: with rows of 40, row 1 starts at y 40 whatever the
// font is.
template <class T> T *rowOfHeight(const QString &jid, int height)
{
    auto *data = namedRow<T>(jid);
    data->setRowHeight(height);
    return data;
}

} // namespace

TEST_F(Treelist, StartsAsTheListsOfTheClientNeedIt)
{
    EXPECT_EQ(list.frameStyle(), int(QFrame::NoFrame));
    EXPECT_FALSE(list.rootIsDecorated());
    EXPECT_EQ(list.indentation(), 0);
    EXPECT_TRUE(list.header()->isHidden());
    EXPECT_EQ(list.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(list.verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    EXPECT_TRUE(list.hasMouseTracking());
    // The typed getters have to return the same objects the base view works with, here and for the
    // model below.
    EXPECT_EQ(list.itemDelegate(), list.treeDelegate());
    EXPECT_EQ(list.model(), list.treeModel());
    EXPECT_EQ(list.getRootIndexRowCount(), 0);
    ASSERT_NE(list.getRootItem(), nullptr);
    EXPECT_EQ(list.getRootItem()->columnCount(), 1);
    EXPECT_FALSE(list.dropOverlay()->isVisible());

    // Header texts select the other constructor: one column per text, a visible header and a
    // horizontal scroll bar when needed.
    CKxTreelist withHeaders({ QStringLiteral("Name"), QStringLiteral("State") });
    EXPECT_FALSE(withHeaders.header()->isHidden());
    EXPECT_EQ(withHeaders.model()->columnCount(), 2);
    EXPECT_EQ(
        withHeaders.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("State"));
    EXPECT_EQ(withHeaders.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// A row without row data is measured with the view's options: a layout after a font change
// measures it with the new font, not with the options an earlier layout kept.
TEST_F(Treelist, RowsWithoutRowDataFollowTheFontOfEachLayout)
{
    // These rows get a plain string for display in place of a row-data object, so no row height of
    // their own is available.
    for (int i = 0; i < 3; ++i) {
        model().insertRows(i, 1);
        model().setData(row(i), QStringLiteral("row %1").arg(i), Qt::DisplayRole);
    }
    QFont font = list.font();
    font.setPixelSize(10);
    list.setFont(font);
    show();
    // Lays the rows out now, so that the height read next belongs to the font just set.
    list.doItemsLayout();
    const int small = list.visualRect(row(1)).height();
    font.setPixelSize(40);
    list.setFont(font);
    list.doItemsLayout();
    const int large = list.visualRect(row(1)).height();
    // The font grows by 30 pixels; asking for 25 leaves room for font metrics that do not grow at
    // exactly the same rate.
    EXPECT_GE(large, small + 25);
    // Row 2 starts below two rows of the new height, so row 0 was measured again as well, not just
    // row 1.
    EXPECT_EQ(list.visualRect(row(2)).top(), 2 * large);
    font.setPixelSize(10);
    list.setFont(font);
    list.doItemsLayout();
    // Going back to the small font must give the first height exactly; a size kept from the large
    // layout would show here.
    EXPECT_EQ(list.visualRect(row(1)).height(), small);
}

TEST_F(Treelist, HoverMarksTheRowAndItsNeighboursAndResizesThem)
{
    for (int i = 0; i < 5; ++i) {
        // Three different heights, 30 plain, 50 hovered and 40 beside the hovered row, so the
        // height alone tells which mark a row was laid out with.
        auto *data = rowOfHeight<CKxTreeListData>(QString::number(i), 30);
        data->setMouseHoverRowHeight(50);
        data->setMouseHoverRowHeightEx(40);
        appendRow(model(), data);
    }
    show();
    QSignalSpy moves(&list, &CKxTreelist::mouseMove);

    // Off: no marks.
    moveTo(inRow(row(2)));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(dataOf(row(i))->getItemMouseHover() || dataOf(row(i))->getItemMouseHoverEx());

    list.setMouseHoverRowChange(true);
    // Pass -1 for no hovered row. Without the check for hovered >= 0, row 0 would count as the
    // neighbour of -1 and be expected to carry a mark.
    const auto expectMarks = [&](int hovered) {
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const bool neighbour = hovered >= 0 && (i == hovered - 1 || i == hovered + 1);
            EXPECT_EQ(dataOf(row(i))->getItemMouseHover(), i == hovered);
            EXPECT_EQ(dataOf(row(i))->getItemMouseHoverEx(), neighbour);
            const int height = i == hovered ? 50 : (neighbour ? 40 : 30);
            EXPECT_EQ(list.visualRect(row(i)).height(), height);
        }
    };
    moveTo(inRow(row(2)));
    // From the top the heights are now 30, 40, 50, 40, 30.
    expectMarks(2);
    moveTo(inRow(row(0)));
    // An end row has one neighbour: 50, 40, 30, 30, 30. Rows 2 and 3 must also have dropped the
    // marks of the previous move.
    expectMarks(0);
    moveTo(inRow(row(4)));
    expectMarks(4);
    // Over no row: the top-level rows lose their marks.
    moveTo(global(QPoint(150, 390)));
    expectMarks(-1);
    // One move with the marks off, three over rows and one over empty space: mouseMove is emitted
    // for each, whether or not marks are on. Entry 1 is therefore the first move with the marks
    // on.
    ASSERT_EQ(moves.count(), 5);
    EXPECT_FALSE(moves.last().at(0).value<QModelIndex>().isValid());
    EXPECT_EQ(moves.at(1).at(0).value<QModelIndex>(), row(2));
}

TEST_F(Treelist, ReportsTheHeadPhotoUnderThePointer)
{
    QImage photo = filledImage(40, 40, Qt::darkRed); // 20 x 20 at factor 1
    for (int i = 0; i < 3; ++i) {
        auto *data = rowOfHeight<CKxContactsTreeListData>(QString::number(i), 40);
        data->setHeadPhotoImgPixmap(&photo, 0);
        data->setIndentation(10);
        appendRow(model(), data);
    }
    show();
    const QRect area = list.treeDelegate()->getContactsHeadPhotoRect();
    // The indentation of 10 gives the left edge. A photo 20 high centred in a row of 40 gives the
    // top: (40 - 20) / 2 = 10.
    ASSERT_EQ(area, QRect(10, 10, 20, 20));
    QSignalSpy photos(&list, &CKxTreelist::mouseMoveHeadPhoto);
    const QRect visual = list.visualRect(row(1));

    moveTo(global(QPoint(15, visual.top() + 15)));
    ASSERT_EQ(photos.count(), 1);
    EXPECT_EQ(photos.at(0).at(0).value<QModelIndex>(), row(1));
    EXPECT_TRUE(photos.at(0).at(1).toBool());
    // The signal carries the photo's place on the screen, not in the row. Mapping from the list
    // works because, without a frame or visible header, its viewport starts at the same corner.
    EXPECT_EQ(photos.at(0).at(2).toRect(),
        QRect(list.mapToGlobal(QPoint(10, visual.top() + 10)), QSize(20, 20)));
    EXPECT_TRUE(static_cast<CKxContactsTreeListData *>(dataOf(row(1)))->getHeadPhotoMouseHover());

    moveTo(global(QPoint(25, visual.top() + 25))); // still over it
    // The signal reports changes only; another move within the same photo adds none.
    EXPECT_EQ(photos.count(), 1);
    // The photo covers x 10 to 29. The y stays inside it, so x alone decides here.
    moveTo(global(QPoint(31, visual.top() + 25))); // just past its right edge
    ASSERT_EQ(photos.count(), 2);
    EXPECT_FALSE(photos.at(1).at(1).toBool());

    // Moving to another row clears the previous row's mark.
    moveTo(global(QPoint(15, visual.top() + 15)));
    moveTo(inRow(row(2)));
    EXPECT_FALSE(static_cast<CKxContactsTreeListData *>(dataOf(row(1)))->getHeadPhotoMouseHover());
}

TEST_F(Treelist, MarksTheRowButtonUnderThePointer)
{
    QImage button = filledImage(32, 20, Qt::darkBlue); // 16 x 10 at factor 1
    for (int i = 0; i < 2; ++i) {
        auto *data = rowOfHeight<CKxContactsTreeListDataEx>(QString::number(i), 30);
        data->setImageButtonPtr(&button, 0);
        // Row 0 has its button all the time, row 1 only while the row is hovered; the two cases
        // are hit-tested differently.
        data->setShowButtonWhenItemHover(i == 1);
        appendRow(model(), data);
    }
    show();
    const QRect area = list.treeDelegate()->getContactsExRect();
    ASSERT_FALSE(area.isEmpty());
    const auto hovered = [&](int r) {
        return static_cast<CKxContactsTreeListDataEx *>(dataOf(row(r)))->getButtonMouseHover();
    };
    const int top0 = list.visualRect(row(0)).top();
    // A point on row 0 beside its button: being over the row is not enough.
    moveTo(global(QPoint(20, top0 + 15)));
    EXPECT_FALSE(hovered(0));
    // The area is relative to a row, so the top of row 0 is added to reach the button in the
    // viewport.
    moveTo(global(area.center() + QPoint(0, top0)));
    EXPECT_TRUE(hovered(0));
    // A row whose button shows with the row counts as hovered anywhere on it; the row left
    // loses its mark.
    moveTo(inRow(row(1), 20));
    EXPECT_TRUE(hovered(1));
    EXPECT_FALSE(hovered(0));
}

TEST_F(Treelist, ReleasesEmitOnlyTheSignalOfTheirArea)
{
    QImage check = filledImage(32, 32, Qt::darkGreen); // 16 x 16
    QImage button = filledImage(32, 20, Qt::darkBlue);
    auto *org = rowOfHeight<CKxOrgTreeListData>(QStringLiteral("org"), 30);
    org->enableCheck(true);
    org->setCheckIconImgPtr(&check, 0);
    org->setCheckIconImgPtr(&check, 3);
    org->setExpandable(true);
    const QModelIndex orgIndex = appendRow(model(), org);
    // Gives the organisation row something to expand into.
    appendRow(model(), namedRow<CKxOrgTreeListData>(QStringLiteral("member")), orgIndex);
    auto *ex = rowOfHeight<CKxContactsTreeListDataEx>(QStringLiteral("ex"), 30);
    ex->setImageButtonPtr(&button, 0);
    const QModelIndex exIndex = appendRow(model(), ex);
    auto *contact = rowOfHeight<CKxContactsTreeListData>(QStringLiteral("contact"), 30);
    contact->enableCheck(true);
    const QModelIndex contactIndex = appendRow(model(), contact);
    show();

    QSignalSpy released(&list, &CKxTreelist::mouseRelease);
    QSignalSpy checked(&list, &CKxTreelist::checkBoxClicked);
    QSignalSpy buttons(&list, &CKxTreelist::contactsExClicked);
    QSignalSpy right(&list, &CKxTreelist::mouseRClickRelease);
    // Running totals in the order mouseRelease, checkBoxClicked, contactsExClicked, right release.
    // Comparing all four after each step also catches a signal that should have stayed silent.
    const auto counts = [&] {
        return QList<int> { released.count(), checked.count(), buttons.count(), right.count() };
    };

    // The check box of an organisation row: its check, only checkBoxClicked.
    list.viewport()->repaint(list.visualRect(orgIndex));
    // The getter takes no row, which is why this row alone is repainted just before the box is
    // read.
    const QRect box = list.treeDelegate()->getCheckboxRect();
    ASSERT_FALSE(box.isEmpty());
    const int orgTop = list.visualRect(orgIndex).top();
    release(global(box.center() + QPoint(0, orgTop)));
    EXPECT_TRUE(org->getCheck());
    // The row is expandable, but a click on its box must not expand it too.
    EXPECT_FALSE(list.isExpanded(orgIndex));
    EXPECT_EQ(counts(), (QList<int> { 0, 1, 0, 0 }));
    // Elsewhere on it: expansion, mouseRelease.
    release(inRow(orgIndex, 200));
    EXPECT_TRUE(org->getCheck());
    EXPECT_TRUE(list.isExpanded(orgIndex));
    // The view and the row data each hold an expansion state, and the click has to change both.
    EXPECT_TRUE(org->getExpand());
    EXPECT_EQ(counts(), (QList<int> { 1, 1, 0, 0 }));

    // The button of a contact row with a button: only contactsExClicked.
    list.viewport()->repaint(list.visualRect(exIndex));
    const QRect exArea = list.treeDelegate()->getContactsExRect();
    // The expansion put the member row above this one, so its top is read again and not reused
    // from the first layout.
    release(global(exArea.center() + QPoint(0, list.visualRect(exIndex).top())));
    EXPECT_EQ(counts(), (QList<int> { 1, 1, 1, 0 }));
    EXPECT_EQ(buttons.last().at(0).value<QModelIndex>(), exIndex);

    // A check-enabled row of another class toggles its check anywhere.
    release(inRow(contactIndex, 250));
    EXPECT_TRUE(contact->getCheck());
    release(inRow(contactIndex, 100));
    EXPECT_FALSE(contact->getCheck());
    // Both toggles also emitted mouseRelease, taking it from 1 to 3; the special signals stay as
    // they were.
    EXPECT_EQ(counts(), (QList<int> { 3, 1, 1, 0 }));

    // The right button has its own signal: no mouseRelease, and the check is left alone although
    // the row toggles anywhere with the left button.
    release(inRow(contactIndex), Qt::RightButton);
    EXPECT_EQ(counts(), (QList<int> { 3, 1, 1, 1 }));
    EXPECT_FALSE(contact->getCheck());
}

TEST_F(Treelist, ExpandsOnAClickNotOnADoubleClick)
{
    auto *group = rowOfHeight<CKxGroupTreeListData>(QStringLiteral("g"), 30);
    group->setExpandable(true);
    const QModelIndex g = appendRow(model(), group);
    appendRow(model(), namedRow<CKxContactsTreeListData>(QStringLiteral("a")), g);
    show();
    QSignalSpy doubles(&list, &CKxTreelist::doubleClick);
    click(inRow(g));
    EXPECT_TRUE(list.isExpanded(g));
    EXPECT_TRUE(group->getExpand());
    // A plain QTreeView also toggles a row on a double click by default. Here the row must stay
    // expanded and only the signal comes.
    kxtest::sendMouse(
        list.viewport(), QEvent::MouseButtonDblClick, inRow(g), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(list.isExpanded(g));
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles.at(0).at(0).value<QModelIndex>(), g);
    // Expansion toggles, so a second click on the same row closes it again, in the view and in the
    // row data.
    click(inRow(g));
    EXPECT_FALSE(list.isExpanded(g));
    EXPECT_FALSE(group->getExpand());
    // A double click on no row reports the invalid index.
    kxtest::sendMouse(list.viewport(), QEvent::MouseButtonDblClick, global(QPoint(100, 390)),
        Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(doubles.count(), 2);
    EXPECT_FALSE(doubles.at(1).at(0).value<QModelIndex>().isValid());
}

TEST_F(Treelist, Keys)
{
    auto *group = rowOfHeight<CKxGroupTreeListData>(QStringLiteral("g"), 30);
    group->setExpandable(true);
    const QModelIndex g = appendRow(model(), group);
    appendRow(model(), namedRow<CKxContactsTreeListData>(QStringLiteral("a")), g);
    appendRow(model(), namedRow<CKxContactsTreeListData>(QStringLiteral("b")));
    show();
    QSignalSpy doubles(&list, &CKxTreelist::doubleClick);

    // Return without a current row: nothing.
    list.setCurrentIndex(QModelIndex());
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(doubles.count(), 0);
    list.expand(g);
    list.setCurrentIndex(g);
    // QTreeView normally collapses on Left and expands on Right. This list must leave the
    // expansion alone for both keys.
    QTest::keyClick(&list, Qt::Key_Left);
    EXPECT_TRUE(list.isExpanded(g));
    // Besides giving Right something it could expand, this hides the child "a", so that Down later
    // goes from g straight to the top-level row 1.
    list.collapse(g);
    QTest::keyClick(&list, Qt::Key_Right);
    EXPECT_FALSE(list.isExpanded(g));

    // With the switch off, Down must not move the current row at all.
    list.setMoveIndexByKey(false);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentIndex(), g);
    list.setMoveIndexByKey(true);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentIndex(), row(1));

    // Return and the keypad's Enter are separate key codes; each reports the current row through
    // the doubleClick signal.
    QTest::keyClick(&list, Qt::Key_Return);
    QTest::keyClick(&list, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(doubles.count(), 2);
    EXPECT_EQ(doubles.at(1).at(0).value<QModelIndex>(), row(1));
}

TEST_F(Treelist, LeavingStopsEarlyOverEmptySpace)
{
    auto *data = rowOfHeight<CKxContactsTreeListDataEx>(QStringLiteral("a"), 30);
    data->setShowButtonWhenItemHover(true);
    appendRow(model(), data);
    show();
    // QWidget has an event handler of the same name that takes an event, so the overload without
    // arguments has to be picked explicitly.
    QSignalSpy leaves(&list, QOverload<>::of(&CKxTreelist::leaveEvent));

    // Never moved over: it leaves normally.
    kxtest::sendHover(&list, QEvent::Leave);
    EXPECT_EQ(leaves.count(), 1);

    // Last seen over empty space: nothing.
    moveTo(global(QPoint(150, 300)));
    kxtest::sendHover(&list, QEvent::Leave);
    EXPECT_EQ(leaves.count(), 1);

    // Over the row: its marks go, the signal comes.
    list.setMouseHoverRowChange(true);
    moveTo(inRow(row(0)));
    // The pointer is at x 150, and the button counts as hovered because it shows with the row.
    EXPECT_TRUE(data->getButtonMouseHover());
    EXPECT_TRUE(data->getItemMouseHover());
    // Puts the real cursor outside the list as well, so that its position agrees with the leave
    // event sent next.
    QCursor::setPos(list.mapToGlobal(QPoint(-20, -20)));
    kxtest::sendHover(&list, QEvent::Leave);
    EXPECT_EQ(leaves.count(), 2);
    EXPECT_FALSE(data->getButtonMouseHover());
    EXPECT_FALSE(data->getItemMouseHover());
}

TEST_F(Treelist, StyleSheets)
{
    // 40 rows of 30 make 1200 pixels against a list 400 high, so the vertical bar has to appear.
    for (int i = 0; i < 40; ++i)
        appendRow(model(), rowOfHeight<CKxTreeListData>(QString::number(i), 30));
    list.setScrollbarColor(QStringLiteral("rgb(255,0,0)"), QStringLiteral("rgb(255,255,255)"));
    list.setBackGroundColor(QStringLiteral("rgb(1,2,3)"), false);
    show();
    QScrollBar *bar = list.verticalScrollBar();
    // The bar turns visible only once a layout has found the rows too tall, so the test waits for
    // it before taking a picture.
    ASSERT_TRUE(kxtest::waitUntil([bar] { return bar->isVisible(); }));
    EXPECT_EQ(bar->width(), 8);
    EXPECT_EQ(list.horizontalScrollBar()->styleSheet(), bar->styleSheet());
    const QImage image = bar->grab().toImage();
    // The handle at the top, in the handle colour, on the white track.
    EXPECT_EQ(image.pixelColor(4, 30), QColor(255, 0, 0));
    // About a third of the rows fit in the view, so the handle ends well above the bottom of the
    // bar and the track shows there.
    EXPECT_EQ(image.pixelColor(4, image.height() - 4), QColor(255, 255, 255));
    // Even with the list scrolled to its start, the handle does not reach the topmost pixel.
    EXPECT_EQ(image.pixelColor(4, 0), QColor(255, 255, 255));

    // Without rows nothing covers the background at the point sampled next.
    list.treeModel()->removeRows(0, 40);
    const QImage empty = list.grab().toImage();
    EXPECT_EQ(empty.pixelColor(100, 100), QColor(1, 2, 3));
    list.setBackGroundColor(QStringLiteral("rgba(0,0,0,0)"), true);
    // Only the text of the style sheet is checked here, not the painted corner.
    EXPECT_TRUE(list.styleSheet().contains(QStringLiteral("border-bottom-right-radius:4px")));
}

TEST(TreelistCurve, PiecewiseLinearSteps)
{
    using Pair = CKxTreelist::Pair;
    // Each pair is a step and its value. At 0.1, halfway between step 0 with the fallback 10 and
    // (0.2, 1), the result is 5.5; at 0.4, halfway from 1 to 3, it is 2. Steps below 0 give the
    // fallback, steps above 1 the last value 5.
    const QList<Pair> points = { { 0.2, 1 }, { 0.6, 3 }, { 1.0, 5 } };
    struct Case
    {
        double step;
        double value;
    };
    // Before the first point the curve starts from the fallback (here 10) at step 0.
    const Case cases[] = { { -1, 10 }, { 0, 10 }, { 0.1, 5.5 }, { 0.2, 1 }, { 0.4, 2 }, { 0.6, 3 },
        { 0.8, 4 }, { 1, 5 }, { 2, 5 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_DOUBLE_EQ(CKxTreelist::linearValueForStep(c.step, points, 10), c.value);
    }
    // With no points at all the fallback is the answer for any step.
    EXPECT_DOUBLE_EQ(CKxTreelist::linearValueForStep(0.5, {}, 7), 7);

    CKxTreelist list;
    // The curve gives fractions; the animation test below shows what painting makes of them.
    EXPECT_DOUBLE_EQ(list.posAt(0.3).x(), 1.5);
    EXPECT_DOUBLE_EQ(list.posAt(0.3).y(), -2.5);
    EXPECT_DOUBLE_EQ(list.posAt(0.5).x(), 2.5);
    EXPECT_DOUBLE_EQ(list.posAt(0.5).y(), 0);
}

TEST_F(Treelist, AnimationMovesAnimatedPhotos)
{
    QImage photo = filledImage(40, 40, Qt::darkRed);
    auto *data = rowOfHeight<CKxContactsTreeListData>(QStringLiteral("a"), 40);
    data->setHeadPhotoImgPixmap(&photo, 0);
    data->setHeadPhotoAnimate(true);
    data->setIndentation(10);
    appendRow(model(), data);
    // Scans line by line from the top left, so the first dark red pixel is the photo's corner;
    // this relies on the photo being one solid colour. The range of 60 by 40 covers the photo at
    // each offset used, and -1, -1 means it was not painted.
    const auto photoTopLeft = [this] {
        const QImage image = list.viewport()->grab().toImage();
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (image.pixelColor(x, y) == QColor(Qt::darkRed))
                    return QPoint(x, y);
        return QPoint(-1, -1);
    };
    // Hidden: the step changes nothing.
    QMetaObject::invokeMethod(&list, "iconAniamte", Q_ARG(qreal, 0.3));
    show();
    // The step sent while the list was hidden left no offset behind, so the photo is at its
    // resting place.
    EXPECT_EQ(photoTopLeft(), QPoint(10, 10));
    // Step 0.3: offsets 1 and -2.
    ASSERT_TRUE(QMetaObject::invokeMethod(&list, "iconAniamte", Q_ARG(qreal, 0.3)));
    // The curve gives 1.5 and -2.5 for step 0.3. Painting drops the fractions toward zero, so 10 +
    // 1 and 10 - 2 give 11 and 8.
    EXPECT_EQ(photoTopLeft(), QPoint(11, 8));
    QMetaObject::invokeMethod(&list, "iconAniamte", Q_ARG(qreal, 0.5));
    // At step 0.5 the offsets are 2.5 and 0: x becomes 12, y is back at 10.
    EXPECT_EQ(photoTopLeft(), QPoint(12, 10));

    // The time line: endless, a second long, a new one on every start.
    list.setItemIconAnimate(true);
    auto *line = list.findChild<QTimeLine *>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->duration(), 1000);
    // For QTimeLine a loop count of 0 means that it runs until stopped.
    EXPECT_EQ(line->loopCount(), 0);
    EXPECT_EQ(line->state(), QTimeLine::Running);
    // A QPointer turns null when its object is deleted. The check after the second start therefore
    // needs the old time line gone at once, since no event loop runs in between.
    const QPointer<QTimeLine> first = line;
    list.setItemIconAnimate(true);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(list.findChildren<QTimeLine *>().count(), 1);
    list.setItemIconAnimate(false);
    // Stopping deletes the time line as well, so none is left among the list's children.
    EXPECT_EQ(list.findChild<QTimeLine *>(), nullptr);
}

TEST_F(Treelist, RemembersTheDraggedHorizontalPosition)
{
    list.setHorizonScrollbar(true);
    // A stretched last section would be kept to the width of the view; the column has to be free
    // to grow wider for a horizontal bar to have a range.
    EXPECT_FALSE(list.header()->stretchLastSection());
    for (int i = 0; i < 5; ++i) {
        auto *org = rowOfHeight<CKxOrgTreeListData>(QString::number(i), 30);
        // 80 wide letters are far wider than the 300 pixels of the list.
        org->setText(QString(80, QLatin1Char('W')));
        appendRow(model(), org);
    }
    show();
    QScrollBar *bar = list.horizontalScrollBar();
    // The range has to exceed the positions used below, or the bar would clamp them and the
    // comparison with 40 would mean nothing.
    ASSERT_TRUE(kxtest::waitUntil([bar] { return bar->isVisible() && bar->maximum() > 60; }));

    // A drag of the bar by the user is remembered, and the view does not pull the bar back
    // while it is held.
    bar->setSliderDown(true);
    // While the slider is down, QAbstractSlider reports a new position as a move by the user. The
    // second step shows that the first was not undone.
    bar->setSliderPosition(25);
    bar->setSliderPosition(40);
    bar->setSliderDown(false);
    EXPECT_EQ(bar->value(), 40);
    // Set by the program or a key: not remembered, so a new layout brings 40 back.
    bar->setValue(10);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Sizing the column again is what makes the list put back its remembered position, over the 10
    // and the single step set just before.
    list.resizeColumnToContents(0);
    EXPECT_EQ(bar->value(), 40);

    // A model filled again keeps the position.
    model().removeRows(0, model().rowCount());
    // The new rows use another letter, so the column width is found afresh, but they are still
    // wide enough for position 40 to be reachable.
    for (int i = 0; i < 5; ++i) {
        auto *org = rowOfHeight<CKxOrgTreeListData>(QString::number(i), 30);
        org->setText(QString(80, QLatin1Char('M')));
        appendRow(model(), org);
    }
    // The position comes back while events are processed, not within the last appendRow(), so the
    // test waits for it.
    EXPECT_TRUE(kxtest::waitUntil([bar] { return bar->isVisible() && bar->value() == 40; }))
        << bar->value();
}

TEST_F(Treelist, RelaysTheEditorsSignalsWhenMadeForAParent)
{
    appendRow(model(), namedRow<CKxContactsTreeListData>(QStringLiteral("a")));
    QSignalSpy pre(&list, &CKxTreelist::preEditFinish);
    QSignalSpy done(&list, &CKxTreelist::editFinish);
    // The delegate's signals are emitted by hand; no editor is opened, so only the connection to
    // the list is tested.
    emit list.treeDelegate()->preEditFinish(row(0));
    emit list.treeDelegate()->editFinish(row(0));
    EXPECT_EQ(pre.count(), 1);
    EXPECT_EQ(done.count(), 1);

    // A list made with header texts does not pass the editor's signals on; code using one has to
    // listen to the delegate itself.
    CKxTreelist withHeaders({ QStringLiteral("Name") });
    QSignalSpy notRelayed(&withHeaders, &CKxTreelist::editFinish);
    emit withHeaders.treeDelegate()->editFinish(QModelIndex());
    EXPECT_EQ(notRelayed.count(), 0);
}

namespace {

// Mime data under the item-model type holding `payload` as it is.
QMimeData *itemModelData(const QByteArray &payload)
{
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), payload);
    return mime;
}

// Writes two strings the way the drag payload lists JIDs, one after the other without a count, so
// a reader has to stop after the first.
QByteArray jidPayload(const QString &jid)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << jid << QStringLiteral("second");
    return bytes;
}

} // namespace

TEST(TreelistDragData, ReadsTheFirstJidOfADrag)
{
    std::unique_ptr<QMimeData> two(itemModelData(jidPayload(QStringLiteral("a@x"))));
    EXPECT_EQ(CKxTreelist::getJIDFromMineDate(two.get()), QStringLiteral("a@x"));
    EXPECT_EQ(CKxTreelist::getJIDFromMineDate(static_cast<const QMimeData *>(nullptr)), QString());
    QMimeData none;
    // Mime data without any format has no first payload to read and gives a null string.
    EXPECT_EQ(CKxTreelist::getJIDFromMineDate(&none), QString());
    // Whatever the first format is, it is read as the payload.
    QMimeData text;
    text.setData(QStringLiteral("text/x-other"), jidPayload(QStringLiteral("b@x")));
    EXPECT_EQ(CKxTreelist::getJIDFromMineDate(&text), QStringLiteral("b@x"));

    // A payload that is cut short or announces more than it holds gives no JID.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } bad[] = {
        { "cut inside the length", QByteArray::fromHex("0000") },
        { "longer than it holds", QByteArray::fromHex("7fffff00") + QByteArray("ab") },
        { "odd length", QByteArray::fromHex("00000003616263") },
    };
    // The first case has two of the four length bytes. The second announces 0x7fffff00 bytes and
    // holds two, so the length cannot be taken at its word. The third has all its bytes, but a
    // length of 3 cannot be whole UTF-16 units. All must give a null string, not a partial one.
    for (const auto &b : bad) {
        SCOPED_TRACE(b.name);
        std::unique_ptr<QMimeData> mime(itemModelData(b.bytes));
        EXPECT_EQ(CKxTreelist::getJIDFromMineDate(mime.get()), QString());
    }
}

TEST(TreelistDragData, DropOnTheOverlayReportsItOut)
{
    CKxTreelist list;
    auto *group = namedRow<CKxGroupTreeListData>(QStringLiteral("g"));
    group->setExpandable(true);
    // Only the row data says expanded; the view has not been told. That difference lets the test
    // see the drop expand the row again.
    group->setExpand(true);
    const QModelIndex g = appendRow(*list.treeModel(), group);
    appendRow(*list.treeModel(), namedRow<CKxContactsTreeListData>(QStringLiteral("a")), g);
    list.treeDelegate()->forceDrawUnExpand(true);
    CKxDesktop *overlay = list.dropOverlay();
    EXPECT_TRUE(overlay->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(overlay->acceptDrops());
    // Spans the virtual desktop, that is all screens together, so that a drop outside the list can
    // land on it wherever it happens.
    EXPECT_EQ(overlay->size(), QGuiApplication::primaryScreen()->virtualGeometry().size());

    // A drop on the overlay (run on a real display by the drag tests) ends in its signal; an
    // empty JID is not reported, the rows are expanded again all the same.
    QSignalSpy out(&list, &CKxTreelist::dragItemOut);
    emit overlay->dropItem(QString());
    EXPECT_EQ(out.count(), 0);
    EXPECT_TRUE(list.isExpanded(g));
    emit overlay->dropItem(QStringLiteral("a"));
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(out.at(0).at(0).toString(), QStringLiteral("a"));
}

TEST(TreelistColumns, AClickSetsEveryColumnToTheInverseOfTheFirst)
{
    CKxTreelist list({ QStringLiteral("Name"), QStringLiteral("State") });
    list.resize(300, 200);
    CTreeModel &model = *list.treeModel();
    model.insertRows(0, 1);
    CKxTreeListData *cells[2];
    // Each column of the single row gets its own row data, so the two cells can have different
    // check states.
    for (int column = 0; column < 2; ++column) {
        cells[column] = namedRow<CKxContactsTreeListData>(QString::number(column));
        cells[column]->enableCheck(true);
        cells[column]->setRowHeight(30);
        model.setData(model.index(0, column), kxtest::rowValue(cells[column]));
    }
    // The cells start out different, first unchecked and second checked, which separates the
    // possible rules. Inverting the clicked cell would uncheck both, and toggling each cell would
    // give checked and unchecked; the inverse of the first column checks both.
    cells[1]->setCheck(true);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QRect second = list.visualRect(model.index(0, 1));
    // Makes sure the second column is laid out in view, so that the release really lands on it.
    ASSERT_FALSE(second.isEmpty());
    kxtest::sendMouse(list.viewport(), QEvent::MouseButtonRelease,
        list.viewport()->mapToGlobal(second.center()), Qt::LeftButton);
    EXPECT_TRUE(cells[0]->getCheck());
    EXPECT_TRUE(cells[1]->getCheck());
}
