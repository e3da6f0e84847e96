/*
 * Shows row data from a tree model through a delegate and turns mouse and key input into changes
 * of that data and into signals. Init builds the model, the delegate and the desktop helper, which
 * the view deletes itself. Input handlers find the index under the pointer, reach its row data
 * through rowData, test the delegate's rectangles, change flags in the data and tell the model to
 * refresh the row. The last hover position links one mouse move to the next, and a cache of view
 * options lives for the length of a layout.
 */
#include "controls/CKxTreelist.h"

#include "controls/CKxDesktop.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelistDelegate.h"
#include "controls/CTreeModel.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimeLine>

namespace {

// Null for an invalid index as well as for a value that holds no row data, so callers test the
// result once. The data still belongs to its node.
CKxTreeListData *rowData(const QModelIndex &index)
{
    return index.isValid() ? CKxTreeListItem::listItemData(index.data(Qt::DisplayRole)) : nullptr;
}

} // namespace

CKxTreelist::CKxTreelist(QWidget *parent)
    : QTreeView(parent)
{
    Init(QStringList());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate exists only after Init, so the connections must follow it.
    connect(m_delegate, &CKxTreelistDelegate::preEditFinish, this, &CKxTreelist::onPreEditFinish);
    connect(m_delegate, &CKxTreelistDelegate::editFinish, this, &CKxTreelist::onEditFinish);
}

CKxTreelist::CKxTreelist(const QStringList &headers, QWidget *parent)
    : QTreeView(parent)
{
    Init(headers);
}

CKxTreelist::~CKxTreelist()
{
    // The view lets go of the model and the painter before they go.
    setModel(nullptr);
    setItemDelegate(nullptr);
    // Neither the model nor the delegate is given a parent when Init creates it, so Qt would not
    // delete them with the view.
    delete m_model;
    delete m_delegate;
    if (m_iconTimeLine)
        m_iconTimeLine->stop();
    // The time line is a child of the view; deleting it here also takes it off the child list, so
    // it is not deleted twice. It is null while no animation is set.
    delete m_iconTimeLine;
    delete m_desktop;
}

// The order matters: setHeadviewStringList writes to the model, so the model must exist before it,
// and the view receives the model only once that has a root.
void CKxTreelist::Init(const QStringList &headers)
{
    m_mouseClick = false;
    m_desktop = new CKxDesktop;
    m_desktop->hide();
    connect(m_desktop, &CKxDesktop::dropItem, this, &CKxTreelist::onDeskTopDropItem);
    m_mouseHoverRowChange = false;
    m_acceptAllDrop = false;
    m_preMouseHoverPos = QPoint(-1, -1);
    m_horizonScrollbar = false;
    m_iconTimeLine = nullptr;

    setFrameStyle(QFrame::NoFrame);
    setStyleSheet(
        QStringLiteral("QTreeView {background: %1;}").arg(QStringLiteral("rgba(255,255,255,255)")));
    m_delegate = new CKxTreelistDelegate;
    setItemDelegate(m_delegate);
    m_model = new CTreeModel;
    setHeadviewStringList(headers);
    setModel(m_model);

    // Without decoration and indentation a nested row starts at the same x as a top-level one.
    // isCurrentPosInRect counts on this, as it corrects only y.
    setRootIsDecorated(false);
    setIndentation(0);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // Steps run from 0 to 1 over one round. The x offset rises to 2.5 and falls back once, while y
    // goes to -2.5 and back twice. Both start and end at 0, so a repeated round joins without a
    // jump.
    m_xKeyPoints
        = { { 0, 0 }, { 0.2, 1 }, { 0.4, 2 }, { 0.5, 2.5 }, { 0.6, 2 }, { 0.8, 1 }, { 1.0, 0 } };
    m_yKeyPoints = { { 0, 0 }, { 0.2, -2 }, { 0.3, -2.5 }, { 0.4, -2 }, { 0.5, 0 }, { 0.7, -2 },
        { 0.8, -2.5 }, { 0.9, -2 }, { 1.0, 0 } };

    // The hover handling in mouseMoveEvent needs moves that come with no button pressed.
    setMouseTracking(true);
    m_delegate->setBindingWidget(this);
}

// An empty list still gives the root one value, an empty string, and hides the header; otherwise
// there is one value per text. The new root has no children, so headers are to be set before rows
// are added.
void CKxTreelist::setHeadviewStringList(const QStringList &headers)
{
    QVector<QVariant> values;
    if (headers.isEmpty()) {
        values.append(QString());
        header()->setStretchLastSection(true);
        header()->hide();
    } else {
        for (const QString &text : headers)
            values.append(text);
        header()->show();
    }
    m_model->setRootItem(new CKxTreeListItem(values));
}

// Counts the top-level rows, not those nested below them; 0 without a model or a root.
int CKxTreelist::getRootIndexRowCount() const
{
    return m_model && m_model->getRootItem() ? m_model->getRootItem()->childCount() : 0;
}

CKxTreeListItem *CKxTreelist::getRootItem() const
{
    return m_model ? m_model->getRootItem() : nullptr;
}

void CKxTreelist::setBackGroundColor(const QString &color, bool rounded)
{
    const QString sheet = rounded
        ? QStringLiteral(
            "QTreeView {background: %1; border-bottom-right-radius:4px; border-color: %1;}")
        : QStringLiteral("QTreeView {background: %1;}");
    // This replaces the view's whole style sheet, including the one from Init. The colour is
    // pasted in as text, in both places of the rounded form, so it must be written in style sheet
    // syntax.
    setStyleSheet(sheet.arg(color));
}

void CKxTreelist::setScrollbarColor(const QString &handleColor, const QString &trackColor)
{
    // Places 1 and 3 take the track colour, 2 and 4 the handle colour. The four-argument form
    // fills them in one pass, so a percent sign within a colour is not taken for a place.
    const QString sheet = QStringLiteral(
        "QScrollBar:vertical {border: 0px rgba(0,0,0,0);background: %1;width: 8px;margin: "
        "0px 0 0px 0;}"
        "QScrollBar::handle:vertical {border-radius:4px;background: %2;min-height: "
        "20px;margin: 2px 0 2px 0;}"
        "QScrollBar::add-line:vertical {border: 2px rgba(0,0,0,0);background: "
        "rgba(0,0,0,0);height: 10px;subcontrol-position: bottom;subcontrol-origin: margin;}"
        "QScrollBar::sub-line:vertical {border: 2px rgba(0,0,0,0);background: "
        "rgba(0,0,0,0);height: 10px;subcontrol-position: top;subcontrol-origin: margin;}"
        "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {border: 0px "
        "rgba(0,0,0,0);width: 0px; height: 0px;background: rgb(0,0,0);}"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none;}"
        "QScrollBar:horizontal {border: 0px rgba(0,0,0,0);background: %3;height: "
        "11px;margin: 0px 0px 0px 0px;}"
        "QScrollBar::handle:horizontal {border-radius:4px;background: %4;min-width: "
        "20px;margin: 0px 2px 0px 2px}"
        "QScrollBar::sub-line:horizontal {border: 2px rgba(0,0,0,0); background: "
        "rgba(0,0,0,0);width: 10px; subcontrol-position: left;subcontrol-origin: margin;}"
        "QScrollBar::add-line:horizontal {border: 2px rgba(0,0,0,0);background:rgba(0,0,0,0);"
        "width: 10px; subcontrol-position: right;subcontrol-origin: margin;}")
                              .arg(trackColor, handleColor, trackColor, handleColor);
    // Set on the bars themselves, so a later setBackGroundColor, which replaces the view's own
    // sheet, leaves this one in place.
    verticalScrollBar()->setStyleSheet(sheet);
    horizontalScrollBar()->setStyleSheet(sheet);
}

void CKxTreelist::setHorizonScrollbar(bool on)
{
    m_horizonScrollbar = on;
    if (m_delegate)
        m_delegate->setHorScrollbar(on);
    if (on) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // A stretched last section would fill the viewport exactly. Sized to its contents, a
        // section can grow wider than the viewport, and then the bar appears.
        header()->setStretchLastSection(false);
        header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        header()->setStretchLastSection(true);
    }
}

void CKxTreelist::setItemIconAnimate(bool on)
{
    // The running time line goes first in either case, so switching on twice does not leave two of
    // them driving the delegate.
    if (m_iconTimeLine) {
        m_iconTimeLine->stop();
        delete m_iconTimeLine;
        m_iconTimeLine = nullptr;
    }
    if (m_delegate)
        m_delegate->setTimerUpdate(on);
    if (!on)
        return;
    m_iconTimeLine = new QTimeLine(1000, this);
    // A loop count of 0 repeats without end; each round lasts 1000 milliseconds.
    m_iconTimeLine->setLoopCount(0);
    connect(m_iconTimeLine, SIGNAL(valueChanged(qreal)), this, SLOT(iconAniamte(qreal)));
    m_iconTimeLine->start();
}

void CKxTreelist::iconAniamte(qreal step)
{
    // The time line keeps running while the list is hidden; only the painting is skipped.
    if (!isVisible() || !m_delegate)
        return;
    const QPointF offset = posAt(step);
    // The cast drops the fraction towards zero: at step 0.3 the offset (1.5, -2.5) becomes (1,
    // -2), so icons move by at most two pixels on either axis.
    m_delegate->setAnimateOffset(static_cast<int>(offset.x()), static_cast<int>(offset.y()));
    viewport()->repaint();
}

QPointF CKxTreelist::posAt(double step) const
{
    return QPointF(
        linearValueForStep(step, m_xKeyPoints, 0), linearValueForStep(step, m_yKeyPoints, 0));
}

// Interpolates linearly between the two points around the step, which is first limited to 0..1.
// Points must be in ascending order of step. Before a first point above 0 the value runs from the
// fallback; after the last point it stays at the last value.
double CKxTreelist::linearValueForStep(double step, const QList<Pair> &points, double fallback)
{
    if (points.isEmpty())
        return fallback;
    const double s = qBound(0.0, step, 1.0);
    if (s == 1.0)
        return points.last().value;
    double x0 = 0;
    double y0 = points.first().step == 0 ? points.first().value : fallback;
    double x1 = 1;
    double y1 = points.last().value;
    // This scan ends at the last point at or before s, and the next one, coming from the back, at
    // the first point after s. For s = 0.45 in the y points they leave (0.4, -2) and (0.5, 0),
    // which gives -1.
    for (int i = 0; i < points.count() && points.at(i).step <= s; ++i) {
        x0 = points.at(i).step;
        y0 = points.at(i).value;
    }
    for (int i = points.count() - 1; i >= 0 && points.at(i).step > s; --i) {
        x1 = points.at(i).step;
        y1 = points.at(i).value;
    }
    // Points out of order leave no span to interpolate over.
    if (x1 <= x0)
        return y0;
    return (s - x0) / (x1 - x0) * (y1 - y0) + y0;
}

void CKxTreelist::setEditBg(const QString &image)
{
    if (m_delegate)
        m_delegate->setEditBg(image);
}

void CKxTreelist::setHeadphotoTextMargin(int margin)
{
    if (m_delegate)
        m_delegate->setHeadphotoTextMargin(margin);
}

void CKxTreelist::setAcceptAllDrop(bool on)
{
    m_acceptAllDrop = on;
}

void CKxTreelist::setMouseHoverRowChange(bool on)
{
    m_mouseHoverRowChange = on;
}

bool CKxTreelist::getMouseHoverRowChange() const
{
    return m_mouseHoverRowChange;
}

void CKxTreelist::setMoveIndexByKey(bool on)
{
    m_moveIndexByKey = on;
}

void CKxTreelist::setMouseClick(bool on)
{
    m_mouseClick = on;
}

bool CKxTreelist::getMouseClick() const
{
    return m_mouseClick;
}

// The area's y counts from the top of the row, its x from the left of the view, so only y is
// shifted. With a row at 40 and an area from 5 to 24, a pointer at y 50 becomes 10 and is inside.
// All four edges belong to the area.
bool CKxTreelist::isCurrentPosInRect(
    const QPoint &pos, const QRect &area, const QModelIndex &index) const
{
    if (!m_delegate)
        return false;
    const int y = pos.y() - visualRect(index).top();
    return area.left() <= pos.x() && pos.x() <= area.right() && area.top() <= y
        && y <= area.bottom();
}

void CKxTreelist::resetMouseHoverStatus(const QModelIndex &index)
{
    // An invalid index has an invalid parent too, so over empty space it is the top-level rows
    // that are cleared. The cost grows with the number of siblings.
    const QModelIndex parent = index.parent();
    const int rows = m_model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex sibling = m_model->index(row, 0, parent);
        if (CKxTreeListData *data = rowData(sibling)) {
            data->setItemMouseHover(false);
            data->setItemMouseHoverEx(false);
        }
        m_model->setDataChange(sibling);
    }
}

// Marks the row itself with the hover flag and its direct neighbours with the second one: for row
// 3, rows 2 and 4 get the second. It sets flags and never clears them, so resetMouseHoverStatus
// has to run first.
void CKxTreelist::setMouseHoverStatus(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QModelIndex parent = index.parent();
    const auto mark = [this](const QModelIndex &row, bool hovered) {
        if (CKxTreeListData *data = rowData(row)) {
            if (hovered)
                data->setItemMouseHover(true);
            else
                data->setItemMouseHoverEx(true);
        }
        m_model->setDataChange(row);
    };
    if (index.row() > 0)
        mark(m_model->index(index.row() - 1, 0, parent), false);
    // The last row has none below it; the model then gives an invalid index and nothing is marked.
    const QModelIndex below = m_model->index(index.row() + 1, 0, parent);
    if (below.isValid())
        mark(below, false);
    mark(index, true);
}

bool CKxTreelist::event(QEvent *event)
{
    // An event may change the font, palette or style that the cached options were taken from, so
    // they are dropped before it is handled. Viewport events arrive through viewportEvent, which
    // does the same.
    m_layoutOptions.reset();
    return QTreeView::event(event);
}

bool CKxTreelist::viewportEvent(QEvent *event)
{
    m_layoutOptions.reset();
    return QTreeView::viewportEvent(event);
}

namespace {

// One layout of the rows: heights are measured row by row within it, each with the view's
// options, which nothing between its start and its end changes.
class LayoutPass
{
public:
    LayoutPass(int &depth, std::unique_ptr<QStyleOptionViewItem> &options)
        : m_depth(depth)
        , m_options(options)
    {
        ++m_depth;
    }
    ~LayoutPass()
    {
        // Passes can nest when one layout step calls another, so the options are dropped only when
        // the outermost pass ends. Being in a destructor, this also happens on an early exit.
        if (--m_depth == 0)
            m_options.reset();
    }
    // A copy would lower the depth twice for one raise.
    LayoutPass(const LayoutPass &) = delete;
    LayoutPass &operator=(const LayoutPass &) = delete;

private:
    int &m_depth;
    std::unique_ptr<QStyleOptionViewItem> &m_options;
};

} // namespace

void CKxTreelist::doItemsLayout()
{
    const LayoutPass pass(m_layoutDepth, m_layoutOptions);
    QTreeView::doItemsLayout();
}

void CKxTreelist::updateGeometries()
{
    const LayoutPass pass(m_layoutDepth, m_layoutOptions);
    QTreeView::updateGeometries();
}

// Outside a layout the options are asked for afresh each time. Within one, the first call stores
// them and later calls copy them, which saves building them for each measured row. If an event
// drops them midway, the next call builds them again.
QStyleOptionViewItem CKxTreelist::viewOptions() const
{
    if (m_layoutDepth == 0)
        return QTreeView::viewOptions();
    if (!m_layoutOptions)
        m_layoutOptions = std::make_unique<QStyleOptionViewItem>(QTreeView::viewOptions());
    return *m_layoutOptions;
}

void CKxTreelist::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event);
}

void CKxTreelist::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    const QModelIndex current = indexAt(pos);
    CKxTreeListData *currentData = rowData(current);
    // The previous row is looked up again from the last position instead of being kept as an
    // index, which could go stale when the model changes.
    const QModelIndex previous
        = m_preMouseHoverPos.x() != -1 ? indexAt(m_preMouseHoverPos) : QModelIndex();
    CKxTreeListData *previousData = rowData(previous);

    if (m_delegate) {
        if (auto *contact = dynamic_cast<CKxContactsTreeListData *>(currentData)) {
            if (previous.isValid() && previous != current)
                if (auto *old = dynamic_cast<CKxContactsTreeListData *>(previousData))
                    old->setHeadPhotoMouseHover(false);
            const QRect area = m_delegate->getContactsHeadPhotoRect();
            const bool over = isCurrentPosInRect(pos, area, current);
            // The signal goes out when the pointer enters or leaves the photo, not on each move
            // within it.
            if (over != contact->getHeadPhotoMouseHover()) {
                contact->setHeadPhotoMouseHover(over);
                // The photo's rectangle counts from the top of the row: for a row at 40 and an
                // area at (10, 5) the corner is point (10, 45), then mapped to the screen.
                const QPoint corner
                    = mapToGlobal(QPoint(area.left(), visualRect(current).top() + area.top()));
                emit mouseMoveHeadPhoto(current, over, QRect(corner, area.size()));
            }
        }
        // A row with a button is a contact row as well, so it passes through both blocks.
        if (auto *button = dynamic_cast<CKxContactsTreeListDataEx *>(currentData)) {
            if (previous.isValid() && previous != current)
                if (auto *old = dynamic_cast<CKxContactsTreeListDataEx *>(previousData))
                    old->setButtonMouseHover(false);
            // With this flag the whole row counts as the button, and the row is refreshed on each
            // move. Otherwise the button's own rectangle decides, and a refresh follows only when
            // the state changes.
            if (button->getShowButtonWhenItemHover()) {
                button->setButtonMouseHover(true);
                m_model->setDataChange(current);
            } else {
                const bool over = isCurrentPosInRect(pos, m_delegate->getContactsExRect(), current);
                if (over != button->getButtonMouseHover()) {
                    button->setButtonMouseHover(over);
                    m_model->setDataChange(current);
                }
            }
        }
    }
    if (m_mouseHoverRowChange) {
        // Clearing must come before marking, or the rows marked by the last move would keep their
        // flags.
        resetMouseHoverStatus(current);
        setMouseHoverStatus(current);
    }
    // Stored only now, because the previous row above was found from the old value.
    m_preMouseHoverPos = pos;
    emit mouseMove(current);
    // The state is read before the base class handles this move, so a drag that this very move
    // starts is not yet seen here.
    if (m_delegate)
        m_delegate->forceDrawUnExpand(state() == QAbstractItemView::DraggingState);
    QTreeView::mouseMoveEvent(event);
}

void CKxTreelist::leaveEvent(QEvent *event)
{
    if (m_preMouseHoverPos.x() != -1) {
        const QModelIndex index = indexAt(m_preMouseHoverPos);
        // Last seen over empty space: nothing more happens, not even the framework's handling.
        if (!index.isValid())
            return;
        CKxTreeListData *data = rowData(index);
        if (m_delegate) {
            if (auto *contact = dynamic_cast<CKxContactsTreeListData *>(data))
                contact->setHeadPhotoMouseHover(false);
            if (auto *button = dynamic_cast<CKxContactsTreeListDataEx *>(data)) {
                button->setButtonMouseHover(false);
                m_model->setDataChange(index);
            }
        }
        // A leave event can arrive while the pointer is still within the view's rectangle, for
        // instance over a scroll bar; the hovered rows then keep their flags.
        if (m_mouseHoverRowChange && !globalArea().contains(QCursor::pos()))
            resetMouseHoverStatus(index);
    }
    // An x of -1 stands for no last position, so the next move finds no previous row.
    m_preMouseHoverPos = QPoint(-1, -1);
    // This is the signal without arguments, not the event handler of the same name.
    emit leaveEvent();
    QTreeView::leaveEvent(event);
}

// Rows without data or not expandable are left alone. The view's own state is what gets inverted,
// and the flag in the row data is set first, so that slots run by setExpanded already find the new
// value.
void CKxTreelist::toggleExpand(const QModelIndex &index)
{
    CKxTreeListData *data = rowData(index);
    if (!data || !data->getExpandable())
        return;
    const bool expand = !isExpanded(index);
    data->setExpand(expand);
    setExpanded(index, expand);
}

void CKxTreelist::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        emit mouseRClickRelease(indexAt(event->pos()));
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->pos();
    const QModelIndex index = indexAt(pos);
    CKxTreeListData *data = rowData(index);
    // The result serves twice: for the check state of an organisation row and for the choice of
    // signal at the end.
    const bool inCheckBox = m_delegate && index.isValid()
        && isCurrentPosInRect(pos, m_delegate->getCheckboxRect(), index);
    if (data) {
        // Without a check box, a click anywhere on the row expands or collapses it. An
        // organisation row separates the two by where the click lands, and other checkable rows
        // change their check state wherever they are clicked.
        if (!data->getEnableCheck()) {
            toggleExpand(index);
        } else if (dynamic_cast<CKxOrgTreeListData *>(data)) {
            if (inCheckBox) {
                data->setCheck(!data->getCheck());
                m_model->setDataChange(index);
            } else {
                toggleExpand(index);
            }
        } else {
            // Every column of the row takes the inverse of column 0's state.
            const QModelIndex parent = index.parent();
            const CKxTreeListData *first = rowData(m_model->index(index.row(), 0, parent));
            // With column 0 unchecked and column 1 checked, both end up checked, so columns that
            // differed agree after one click.
            const bool checked = !(first ? first : data)->getCheck();
            for (int column = 0; column < m_model->columnCount(parent); ++column) {
                const QModelIndex cell = m_model->index(index.row(), column, parent);
                CKxTreeListData *cellData = rowData(cell);
                // The loop stops at the first column without row data; columns after it are not
                // changed.
                if (!cell.isValid() || !cellData)
                    break;
                cellData->setCheck(checked);
                m_model->setDataChange(cell);
            }
        }
    }
    // One of three signals goes out per left click, the check box coming before the button area.
    // mouseRelease covers the rest, including empty space, where its index is invalid. Slots
    // already see the new check and expand state.
    if (m_delegate && index.isValid() && inCheckBox)
        emit checkBoxClicked(index);
    else if (m_delegate && index.isValid()
        && isCurrentPosInRect(pos, m_delegate->getContactsExRect(), index))
        emit contactsExClicked(index);
    else
        emit mouseRelease(index);
    QTreeView::mouseReleaseEvent(event);
}

void CKxTreelist::mouseDoubleClickEvent(QMouseEvent *event)
{
    // No expansion on a double click: the framework's handling is left out.
    emit doubleClick(indexAt(event->pos()));
}

void CKxTreelist::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // QTreeView would expand or collapse the row on these keys without the row data's flag
    // following, as it does in toggleExpand. Returning here leaves the event accepted, so it does
    // not reach the parent widget either.
    case Qt::Key_Left:
    case Qt::Key_Right:
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!m_moveIndexByKey)
            return;
        break;
    // These keys act like a double click on the current row and do nothing when there is none.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentIndex().isValid())
            emit doubleClick(currentIndex());
        return;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
}

void CKxTreelist::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
}

// Passes the delegate's signal on, so clients connect to the view and need not know the delegate.
void CKxTreelist::onEditFinish(const QModelIndex &index)
{
    emit editFinish(index);
}

void CKxTreelist::onPreEditFinish(const QModelIndex &index)
{
    emit preEditFinish(index);
}

// Worked out on each call, since the window may have moved. It covers the whole view, scroll bars
// included, not just the viewport.
QRect CKxTreelist::globalArea() const
{
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}
