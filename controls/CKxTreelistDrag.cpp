// Dragging rows out of a tree list. While a drag runs the list shows its drop overlay behind its
// window, so that a drop anywhere outside lands there; the overlay can only be see-through under
// a compositing manager. Without one no overlay is shown, and the finished drag itself reports a
// drop outside the window that nothing took.
#include "controls/CKxTreelist.h"

#include "controls/CKxDesktop.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelistDelegate.h"
#include "controls/CTreeModel.h"
#include "controls/ControlsLog.h"
#include "platform/KxPlatform.h"

#include <QCursor>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>

namespace {

// Qt's default format name for item model data. CTreeModel inherits it from QAbstractItemModel,
// yet fills it with plain JID strings instead of Qt's row, column and role records.
const QString kItemModelMime = QStringLiteral("application/x-qabstractitemmodeldatalist");

bool compositing()
{
    return KxPlatform::windowFacility()->isCompositingManagerRunning();
}

} // namespace

QString CKxTreelist::getJIDFromMineDate(const QDropEvent *event)
{
    return event ? getJIDFromMineDate(event->mimeData()) : QString();
}

// Reads just the first string of the first format: a drag of rows with the JIDs a, b and c yields
// a.
QString CKxTreelist::getJIDFromMineDate(const QMimeData *mime)
{
    if (!mime || mime->formats().isEmpty())
        return QString();
    QByteArray bytes = mime->data(mime->formats().first());
    QDataStream stream(&bytes, QIODevice::ReadWrite);
    QString jid;
    stream >> jid;
    // An empty payload, which CTreeModel writes when no dragged index has row data, ends here as a
    // read past the end.
    if (stream.status() != QDataStream::Ok) {
        qCWarning(lcKxControls) << "drag data without a readable JID, format"
                                << mime->formats().first() << "size" << bytes.size();
        return QString();
    }
    return jid;
}

void CKxTreelist::dragEnterEvent(QDragEnterEvent *event)
{
    collapseAll();
    if (!m_acceptAllDrop || !event->mimeData() || !event->mimeData()->hasFormat(kItemModelMime)) {
        QTreeView::dragEnterEvent(event);
        return;
    }
    QWidget *top = window();
    if (top && top != this && compositing()) {
        // The overlay goes up first, then the list's window above it.
        m_desktop->show();
        KxPlatform::windowFacility()->bringToFront(top->windowHandle());
    }
    event->accept();
}

void CKxTreelist::dragMoveEvent(QDragMoveEvent *event)
{
    event->accept();
    // QTreeView's handler, which normally starts the scrolling near the edges, is not called, so
    // it has to be started here.
    startAutoScroll();
}

void CKxTreelist::dragLeaveEvent(QDragLeaveEvent *event)
{
    // Once the cursor is outside globalArea() the overlay stays up, as it has to take the drop.
    if (globalArea().contains(QCursor::pos()))
        m_desktop->hide();
    if (m_acceptAllDrop)
        event->accept();
    else
        QTreeView::dragLeaveEvent(event);
}

void CKxTreelist::dropEvent(QDropEvent *event)
{
    if (m_acceptAllDrop)
        m_desktop->hide();
    const QPoint pos = event->pos();
    const QModelIndex index = indexAt(pos);
    // The event stays unaccepted whatever follows; the outcome travels by signal, and startDrag()
    // allows for this when it reads the result.
    event->setAccepted(false);
    if (event->source() != this)
        return;
    const QString jid = getJIDFromMineDate(event);
    if (!viewport()->rect().contains(pos)) {
        if (!jid.isEmpty())
            emit dragItemOut(jid);
        recoverExpandItem();
        return;
    }
    // indexAt() also answers for the indentation left of an item, which visualRect() leaves out,
    // so a drop there counts as one on the empty area.
    if (index.isValid() && visualRect(index).contains(pos)) {
        const CKxTreeListData *target = CKxTreeListItem::listItemData(index.data(Qt::DisplayRole));
        if (!jid.isEmpty() && target)
            emit dragItem(jid, target->getJID());
        recoverExpandItem();
        return;
    }
    // The list's empty area: the rows stay collapsed.
    emit dragItem(jid, QString());
}

void CKxTreelist::startDrag(Qt::DropActions supportedActions)
{
    QModelIndexList indexes;
    const QModelIndexList selected = selectedIndexes();
    for (const QModelIndex &index : selected)
        if (m_model->flags(index) & Qt::ItemIsDragEnabled)
            indexes.append(index);
    if (indexes.isEmpty())
        return;
    QMimeData *data = m_model->mimeData(indexes);
    if (!data)
        return;
    // Read before the drag, because QDrag takes the mime data over and may be gone when exec()
    // returns.
    const QString jid = getJIDFromMineDate(data);

    auto *drag = new QDrag(this);
    QRect picture;
    for (const QModelIndex &index : qAsConst(indexes))
        picture |= visualRect(index);
    picture &= viewport()->rect();
    if (!picture.isEmpty()) {
        drag->setPixmap(viewport()->grab(picture));
        // The hot spot is the cursor's place inside the picture: with the picture's corner at (10,
        // 40) and the cursor at (25, 52) it is (15, 12).
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - picture.topLeft());
    }
    drag->setMimeData(data);
    if (dragDropMode() == InternalMove)
        supportedActions &= ~Qt::CopyAction;
    // Copy and move on offer with no default set gives copy. Under InternalMove copy is already
    // struck out, so this stays ignore unless defaultDropAction() names an action still on offer.
    Qt::DropAction defaultAction = Qt::IgnoreAction;
    if (defaultDropAction() != Qt::IgnoreAction && (supportedActions & defaultDropAction()))
        defaultAction = defaultDropAction();
    else if ((supportedActions & Qt::CopyAction) && dragDropMode() != InternalMove)
        defaultAction = Qt::CopyAction;

    const bool withoutOverlay = m_acceptAllDrop && !compositing();
    // The rows are never removed by the drag: the list's owner hears of the drop by signal.
    const Qt::DropAction result = drag->exec(supportedActions, defaultAction);
    // An ignored drag alone proves nothing, since dropEvent() leaves drops inside the list
    // unaccepted too; the cursor's position keeps those from being reported twice.
    if (withoutOverlay && result == Qt::IgnoreAction
        && !window()->frameGeometry().contains(QCursor::pos())) {
        qCDebug(lcKxControls) << "drag ended outside the window";
        if (!jid.isEmpty())
            emit dragItemOut(jid);
        recoverExpandItem();
    }
}

void CKxTreelist::onDeskTopDropItem(const QString &strJID)
{
    qCDebug(lcKxControls) << "onDeskTopDropItem";
    if (!strJID.isEmpty())
        emit dragItemOut(strJID);
    recoverExpandItem();
}

// Undoes the collapse made in dragEnterEvent(). The wanted state comes from the row data, as the
// view has lost it by then, and only top-level rows are opened.
void CKxTreelist::recoverExpandItem()
{
    if (m_delegate)
        m_delegate->forceDrawUnExpand(false);
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_model->index(row, 0);
        const CKxTreeListData *data = CKxTreeListItem::listItemData(index.data(Qt::DisplayRole));
        if (data && data->getExpand())
            expand(index);
    }
}
