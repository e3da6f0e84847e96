/*
 * Serves a tree of nodes to Qt's views. A valid index carries its node as internal pointer and an
 * invalid one stands for the root, so most methods first turn their index into a node through
 * getItem(). Inserting, removing and moving check their range first and then change the nodes
 * between Qt's begin and end calls, which keeps attached views in step. The root's column count
 * holds for the whole tree; without a root the model is empty and refuses new rows and columns.
 * Row data reached through a node also decides what can be dragged or dropped on, and gives a drag
 * its JIDs.
 */
#include "controls/CTreeModel.h"

#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"

#include <QDataStream>
#include <QMimeData>

CTreeModel::CTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

CTreeModel::~CTreeModel()
{
    delete rootItem;
    jidIndex.clear();
}

void CTreeModel::setRootItem(CKxTreeListItem *root)
{
    // Without this test, setting the current root again would delete it and then keep the dangling
    // pointer.
    if (root == rootItem)
        return;
    beginResetModel();
    // Deleted inside the reset, because the views' indexes point straight into the old nodes until
    // then. The JID index is left as it is.
    delete rootItem;
    rootItem = root;
    endResetModel();
}

CKxTreeListItem *CTreeModel::getRootItem() const
{
    return rootItem;
}

// Returns null only while there is no root, so callers that can run on an empty model have to test
// the result.
CKxTreeListItem *CTreeModel::getItem(const QModelIndex &index) const
{
    if (index.isValid())
        if (auto *item = static_cast<CKxTreeListItem *>(index.internalPointer()))
            return item;
    return rootItem;
}

QModelIndex CTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    CKxTreeListItem *parentItem = getItem(parent);
    CKxTreeListItem *child = parentItem ? parentItem->child(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

// A top-level node reports no parent, because the root is never given an index of its own. For a
// child of the second top-level row the result is row 1, column 0.
QModelIndex CTreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    CKxTreeListItem *parentItem = getItem(index)->parent();
    if (!parentItem || parentItem == rootItem)
        return QModelIndex();
    return createIndex(parentItem->childNumber(), 0, parentItem);
}

int CTreeModel::rowCount(const QModelIndex &parent) const
{
    const CKxTreeListItem *item = getItem(parent);
    return item ? item->childCount() : 0;
}

int CTreeModel::columnCount(const QModelIndex &) const
{
    return rootItem ? rootItem->columnCount() : 0;
}

QVariant CTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return getItem(index)->data(index.column());
}

bool CTreeModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    CKxTreeListItem *item = getItem(index);
    if (!item)
        return false;
    // An invalid index stands for the root at column -1, which fails.
    const bool result = item->setData(index.isValid() ? index.column() : -1, value);
    // The empty role list tells views that any role may have changed, which fits a value served
    // for both display and edit.
    if (result)
        emit dataChanged(index, index, {});
    return result;
}

QVariant CTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return rootItem ? rootItem->data(section) : QVariant();
    return QAbstractItemModel::headerData(section, orientation, role);
}

bool CTreeModel::setHeaderData(int section, Qt::Orientation orientation, QVariant &value, int role)
{
    if (role != Qt::EditRole || orientation != Qt::Horizontal)
        return QAbstractItemModel::setHeaderData(section, orientation, value, role);
    if (!rootItem)
        return false;
    const bool result = rootItem->setData(section, value);
    if (result)
        emit headerDataChanged(orientation, section, section);
    return result;
}

QMimeData *CTreeModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    const QStringList types = mimeTypes();
    if (types.isEmpty())
        return nullptr;
    auto *mime = new QMimeData;
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    encodeData(indexes, stream);
    // Stored under the first type, which is the format getJIDFromMineDate() reads back. Two rows
    // with the JIDs a and b make 12 bytes: a 4-byte length and one 2-byte character each. The
    // caller owns the returned object.
    mime->setData(types.first(), encoded);
    return mime;
}

void CTreeModel::encodeData(const QModelIndexList &indexes, QDataStream &stream) const
{
    for (const QModelIndex &index : indexes) {
        if (!index.isValid())
            continue;
        // An index without row data is passed over and leaves no gap, so the reader cannot tell
        // how many indexes were dragged.
        if (const CKxTreeListData *row = CKxTreeListItem::listItemData(data(index)))
            stream << row->getJID();
    }
}

bool CTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
    const QModelIndex &parent) const
{
    return QAbstractItemModel::canDropMimeData(data, action, row, column, parent);
}

bool CTreeModel::dropMimeData(
    const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent)
{
    return QAbstractItemModel::dropMimeData(data, action, row, column, parent);
}

// Qt's default is copy only. supportedDragActions() falls back on this value, so it also limits
// what a view offers when it starts a drag on this model.
Qt::DropActions CTreeModel::supportedDropActions() const
{
    return QAbstractItemModel::supportedDropActions();
}

bool CTreeModel::insertRows(int row, int count, const QModelIndex &parent)
{
    CKxTreeListItem *parentItem = getItem(parent);
    // Announcing rows that are not inserted would leave every attached view out of step.
    if (!parentItem || !rootItem || row < 0 || row > parentItem->childCount() || count < 0)
        return false;
    // Has to return before the announcement: a count of 0 would give a last row before the first,
    // which Qt does not allow.
    if (count == 0)
        return true;
    // Qt wants the first and last new row, both included: two rows appended to three children are
    // announced as 3 to 4.
    beginInsertRows(parent, row, row + count - 1);
    const bool result = parentItem->insertChildren(row, count, rootItem->columnCount());
    endInsertRows();
    return result;
}

bool CTreeModel::insertRowValues(
    int row, const QVector<QVariant> &values, const QModelIndex &parent)
{
    CKxTreeListItem *parentItem = getItem(parent);
    if (!parentItem || !rootItem || row < 0 || row > parentItem->childCount())
        return false;
    if (values.isEmpty())
        return true;
    beginInsertRows(parent, row, row + values.size() - 1);
    const bool result = parentItem->insertChildren(row, values.size(), rootItem->columnCount());
    // Written to the nodes directly, since the model's setData() would emit dataChanged in the
    // middle of an insertion.
    for (int i = 0; result && i < values.size(); ++i)
        parentItem->child(row + i)->setData(0, values.at(i));
    endInsertRows();
    return result;
}

bool CTreeModel::insertColumns(int position, int columns, const QModelIndex &parent)
{
    // Checked against the root, whose column count is the one every row reports; a position equal
    // to that count appends.
    if (!rootItem || position < 0 || position > rootItem->columnCount() || columns < 0)
        return false;
    if (columns == 0)
        return true;
    beginInsertColumns(parent, position, position + columns - 1);
    const bool result = rootItem->insertColumns(position, columns);
    endInsertColumns();
    return result;
}

bool CTreeModel::removeRows(int row, int count, const QModelIndex &parent)
{
    CKxTreeListItem *parentItem = getItem(parent);
    if (!parentItem || row < 0 || count < 0 || row + count > parentItem->childCount())
        return false;
    if (count == 0)
        return true;
    beginRemoveRows(parent, row, row + count - 1);
    const bool result = parentItem->removeChildren(row, count);
    endRemoveRows();
    return result;
}

bool CTreeModel::removeColumns(int position, int columns, const QModelIndex &parent)
{
    if (!rootItem || position < 0 || columns < 0 || position + columns > rootItem->columnCount())
        return false;
    if (columns == 0)
        return true;
    beginRemoveColumns(parent, position, position + columns - 1);
    const bool result = rootItem->removeColumns(position, columns);
    endRemoveColumns();
    // Done only after endRemoveColumns(), because one structural change must not be announced
    // inside another. The return value still tells of the columns alone.
    if (rootItem->columnCount() == 0 && rootItem->childCount() > 0)
        removeRows(0, rootItem->childCount());
    return result;
}

bool CTreeModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
    const QModelIndex &destinationParent, int destinationChild)
{
    CKxTreeListItem *source = getItem(sourceParent);
    CKxTreeListItem *destination = getItem(destinationParent);
    if (!source || !destination)
        return false;
    if (source == destination && sourceRow == destinationChild)
        return false;
    if (sourceRow < 0 || count < 1 || sourceRow + count > source->childCount())
        return false;
    // The destination child counts the rows after the moved ones are taken out.
    const int remaining = destination->childCount() - (source == destination ? count : 0);
    // The upper bound itself is allowed and appends: moving two of five rows within one parent
    // leaves three, so 3 puts them last.
    if (destinationChild < 0 || destinationChild > remaining)
        return false;
    // Rows cannot move into themselves or their own descendants.
    for (CKxTreeListItem *node = destination; node; node = node->parent())
        if (node->parent() == source && node->childNumber() >= sourceRow
            && node->childNumber() < sourceRow + count)
            return false;
    // Qt counts the target in the numbering before the move. Moving A and B of A B C D E to child
    // 2 gives C D A B E; Qt has to be told 4, the old row of E.
    const int before = source == destination && destinationChild > sourceRow
        ? destinationChild + count
        : destinationChild;
    if (!beginMoveRows(sourceParent, sourceRow, sourceRow + count - 1, destinationParent, before))
        return false;
    // The rows are taken out before adoptChildren() runs, so the destination child already fits
    // the shortened list. The nodes themselves are moved, not copied, which keeps the internal
    // pointers of their indexes valid.
    destination->adoptChildren(destinationChild, source->takeChildren(sourceRow, count));
    endMoveRows();
    return true;
}

Qt::ItemFlags CTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = QAbstractItemModel::flags(index) | Qt::ItemIsEditable;
    // Expandable rows take drops and the others can be dragged, never both. A row without row data
    // gets neither flag, so startDrag() leaves it out.
    if (const CKxTreeListData *row = CKxTreeListItem::listItemData(data(index)))
        result |= row->getExpandable() ? Qt::ItemIsDropEnabled : Qt::ItemIsDragEnabled;
    return result;
}

bool CTreeModel::setRows(const QModelIndex &parent, int row, CKxTreeListData *data)
{
    if (!data)
        return false;
    const QModelIndex target = index(row, 0, parent);
    if (!target.isValid())
        return false;
    // Fetched before the new pointer overwrites it, and destroyed only after setData() has told
    // the views, so none of them is left reading freed row data.
    CKxTreeListData *previous = CKxTreeListItem::listItemData(this->data(target));
    setData(target, QVariant::fromValue(static_cast<void *>(data)), Qt::DisplayRole);
    if (previous != data)
        CKxTreeListItem::deleteListItemData(previous);
    return true;
}

void CTreeModel::setDataChange(const QModelIndex &index)
{
    emit dataChanged(index, index, {});
}

void CTreeModel::setDataChange(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    emit dataChanged(topLeft, bottomRight, {});
}

bool CTreeModel::insertData(CKxTreeListData *data)
{
    if (!data)
        return false;
    // A second entry with the same JID replaces the first. The key is the JID at this moment; if
    // the row data's JID changes later, the entry stays under the old one.
    jidIndex.insert(data->getJID(), data);
    return true;
}

bool CTreeModel::removeData(const QString &jid)
{
    // Drops the entry only; the row data lives on with its node.
    return jidIndex.remove(jid) > 0;
}

bool CTreeModel::contains(const QString &jid) const
{
    return jidIndex.contains(jid);
}

bool CTreeModel::clearData()
{
    jidIndex.clear();
    return true;
}

CKxTreeListData *CTreeModel::findData(const QString &jid) const
{
    return jidIndex.value(jid, nullptr);
}
