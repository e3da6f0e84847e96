// Rows dragged out of a tree list, on an X server of its own: a drop event's source is set only
// while a real drag runs, and an offscreen drag ends at once. Each drag is started by the list
// and moved and released from inside the drag's own event loop: the server's pointer goes where
// the drop is, and the events reach the window as the platform's would.
#include "KxTestLoop.h"
#include "KxWidgetEvents.h"
#include "KxX11Input.h"

#include "controls/CKxDesktop.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "platform/CWindowFacility.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeWindowFacility.h"

#include <QBoxLayout>
#include <QCursor>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A list whose drag a test can start.
class DragList : public CKxTreelist
{
public:
    void beginDrag() { startDrag(Qt::MoveAction | Qt::CopyAction); }
};

// Reports a compositing manager, records when the list's window is raised and whether the
// overlay showed by then, and raises it for real.
class CompositingFacility : public FakeWindowFacility
{
public:
    CompositingFacility() { compositing = true; }
    void bringToFront(QWindow *window) override
    {
        overlayShownAtRaise << (overlay && overlay->isVisible());
        FakeWindowFacility::bringToFront(window);
        real.bringToFront(window);
    }
    QWidget *overlay = nullptr;
    QList<bool> overlayShownAtRaise;

private:
    CWindowFacility real;
};

CKxTreeListData *rowData(const QModelIndex &index)
{
    return CKxTreeListItem::listItemData(index.data());
}

QModelIndex addRow(
    CTreeModel *model, CKxTreeListData *data, const QModelIndex &parent = QModelIndex())
{
    const int row = model->rowCount(parent);
    model->insertRows(row, 1, parent);
    const QModelIndex index = model->index(row, 0, parent);
    model->setData(index, QVariant::fromValue(static_cast<void *>(data)));
    return index;
}

QModelIndex addGroup(CTreeModel *model, const QString &jid, const QStringList &members)
{
    auto *group = new CKxGroupTreeListData;
    group->setJID(jid);
    group->setText(jid);
    group->setRowHeight(30);
    group->setExpandable(true);
    group->setExpand(true);
    const QModelIndex index = addRow(model, group);
    for (const QString &member : members) {
        auto *row = new CKxContactsTreeListData;
        row->setJID(member);
        row->setText(member);
        row->setRowHeight(30);
        addRow(model, row, index);
    }
    return index;
}

class TreelistDrag : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(input.isValid()) << "no X server with XTest";
        facility = std::make_shared<CompositingFacility>();
        facility->compositing = GetParam();
        scoped = std::make_unique<KxPlatform::ScopedOverride<IWindowFacility>>(
            &KxPlatform::setWindowFacility, facility);

        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 420, 400);
        auto *row = new QHBoxLayout(window.get());
        row->setContentsMargins(0, 0, 0, 0);
        list = new DragList;
        other = new DragList;
        row->addWidget(list, 2);
        row->addWidget(other, 1);
        // As the combined chat window sets its tab list up.
        for (DragList *l : { list, other }) {
            l->setDragEnabled(true);
            l->setDragDropMode(QAbstractItemView::InternalMove);
            l->setDropIndicatorShown(false);
            l->viewport()->setAcceptDrops(true);
        }
        list->setAcceptAllDrop(true);
        facility->overlay = list->dropOverlay();

        g1 = addGroup(list->treeModel(), QStringLiteral("g1"),
            { QStringLiteral("a@x"), QStringLiteral("b@x") });
        g2 = addGroup(list->treeModel(), QStringLiteral("g2"), { QStringLiteral("c@x") });
        addGroup(other->treeModel(), QStringLiteral("o1"), { QStringLiteral("z@x") });
        window->show();
        ASSERT_TRUE(kxtest::waitUntil(
            [this] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        for (DragList *l : { list, other })
            for (int r = 0; r < l->treeModel()->rowCount(); ++r)
                l->expand(l->treeModel()->index(r, 0));
    }

    // Starts a drag of `row` of `source` and, from inside the drag, moves the pointer to where
    // `target` says (asked once the drag has entered the list) and releases it there.
    void dragTo(DragList *source, const QModelIndex &row, const std::function<QPoint()> &target,
        const std::function<void()> &whileDragging = {})
    {
        source->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
        const QPoint start = source->viewport()->mapToGlobal(source->visualRect(row).center());
        input.moveTo(start);
        ASSERT_TRUE(kxtest::waitUntil([start] { return QCursor::pos() == start; }));
        bool released = false;
        QTimer::singleShot(0, source, [&] {
            if (whileDragging)
                whileDragging();
            const QPoint to = target();
            input.moveTo(to);
            kxtest::waitUntil([to] { return QCursor::pos() == to; });
            QWindow *handle = window->windowHandle();
            kxtest::sendMouseToWindow(handle, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            kxtest::sendMouseToWindow(
                handle, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
            released = true;
        });
        source->beginDrag();
        EXPECT_TRUE(released) << "the drag ended before its release";
    }

    QPoint onRow(const QModelIndex &index) const
    {
        return list->viewport()->mapToGlobal(list->visualRect(index).center());
    }
    QModelIndex member(const QModelIndex &group, int r) const
    {
        return list->treeModel()->index(r, 0, group);
    }

    kxtest::X11Input input;
    std::shared_ptr<CompositingFacility> facility;
    std::unique_ptr<KxPlatform::ScopedOverride<IWindowFacility>> scoped;
    std::unique_ptr<QWidget> window;
    DragList *list = nullptr;
    DragList *other = nullptr;
    QModelIndex g1;
    QModelIndex g2;
};

} // namespace

TEST_P(TreelistDrag, DropOnAGroupRowNamesTheGroupAndExpandsAgain)
{
    QSignalSpy dropped(list, &CKxTreelist::dragItem);
    QSignalSpy out(list, &CKxTreelist::dragItemOut);
    bool collapsedWhileDragging = false;
    dragTo(
        list, member(g1, 0), [this] { return onRow(g2); },
        [&] { collapsedWhileDragging = !list->isExpanded(g1) && !list->isExpanded(g2); });
    EXPECT_TRUE(collapsedWhileDragging);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toString(), QStringLiteral("a@x"));
    EXPECT_EQ(dropped.at(0).at(1).toString(), QStringLiteral("g2"));
    EXPECT_EQ(out.count(), 0);
    // Expanded again.
    EXPECT_TRUE(list->isExpanded(g1));
    EXPECT_TRUE(list->isExpanded(g2));
    EXPECT_TRUE(rowData(g2)->getExpand());
    EXPECT_FALSE(list->dropOverlay()->isVisible());
}

TEST_P(TreelistDrag, DropOnTheEmptyAreaLeavesTheRowsCollapsed)
{
    QSignalSpy dropped(list, &CKxTreelist::dragItem);
    dragTo(list, member(g2, 0), [this] {
        return list->viewport()->mapToGlobal(QPoint(20, list->viewport()->height() - 10));
    });
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toString(), QStringLiteral("c@x"));
    EXPECT_EQ(dropped.at(0).at(1).toString(), QString());
    EXPECT_FALSE(list->isExpanded(g1));
    EXPECT_FALSE(list->isExpanded(g2));
}

TEST_P(TreelistDrag, DropOutsideTheWindowIsReportedOut)
{
    QSignalSpy dropped(list, &CKxTreelist::dragItem);
    QSignalSpy out(list, &CKxTreelist::dragItemOut);
    CKxDesktop *overlay = list->dropOverlay();
    bool overlayShown = false;
    bool windowAboveOverlay = false;
    dragTo(
        list, member(g1, 1), [] { return QPoint(900, 700); },
        [&] {
            overlayShown = overlay->isVisible();
            if (overlayShown) {
                const QList<unsigned long> order = input.stackingOrder();
                windowAboveOverlay
                    = order.indexOf(window->winId()) > order.indexOf(overlay->winId())
                    && order.indexOf(overlay->winId()) >= 0;
            }
        });
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(out.at(0).at(0).toString(), QStringLiteral("b@x"));
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_TRUE(list->isExpanded(g1));
    EXPECT_TRUE(list->isExpanded(g2));
    EXPECT_FALSE(overlay->isVisible());
    if (GetParam()) {
        // Under a compositor the overlay catches the drop: shown, then the window raised above.
        EXPECT_TRUE(overlayShown);
        EXPECT_TRUE(windowAboveOverlay);
        ASSERT_FALSE(facility->overlayShownAtRaise.isEmpty());
        EXPECT_TRUE(facility->overlayShownAtRaise.first());
        EXPECT_EQ(facility->calls().first().window, window->windowHandle());
    } else {
        // Without one no overlay is shown; the finished drag reports the drop.
        EXPECT_FALSE(overlayShown);
        EXPECT_EQ(facility->count(QStringLiteral("bringToFront")), 0);
    }
}

TEST_P(TreelistDrag, DropFromAnotherWidgetIsIgnored)
{
    QSignalSpy dropped(list, &CKxTreelist::dragItem);
    QSignalSpy out(list, &CKxTreelist::dragItemOut);
    QSignalSpy otherOut(other, &CKxTreelist::dragItemOut);
    dragTo(other, other->treeModel()->index(0, 0, other->treeModel()->index(0, 0)),
        [this] { return onRow(g1); });
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_EQ(out.count(), 0);
    EXPECT_EQ(otherOut.count(), 0);
    EXPECT_FALSE(list->dropOverlay()->isVisible());
}

TEST_P(TreelistDrag, WithoutAcceptAllDropNoOverlayShowsButDropsAreHandled)
{
    // The framework takes the drag in then: a copy, which the model accepts (an internal move is
    // not among the model's drop actions, so the framework would refuse it).
    list->setAcceptAllDrop(false);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    QSignalSpy dropped(list, &CKxTreelist::dragItem);
    bool overlayShown = true;
    dragTo(
        list, member(g1, 0), [this] { return onRow(g2); },
        [&] { overlayShown = list->dropOverlay()->isVisible(); });
    EXPECT_FALSE(overlayShown);
    EXPECT_EQ(facility->count(QStringLiteral("bringToFront")), 0);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(1).toString(), QStringLiteral("g2"));
}

INSTANTIATE_TEST_SUITE_P(Compositor, TreelistDrag, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &info) {
        return info.param ? std::string("Compositing") : std::string("NoCompositing");
    });
