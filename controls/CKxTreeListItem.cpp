/*
 * Builds and tears down the nodes of the tree and looks after the row data their column values
 * point at. A node owns its children and, through listItemData, the row data in its columns; its
 * parent pointer is a plain back link. Children are deleted in place or taken out and adopted
 * elsewhere, and the parent pointer is kept in step with the list that holds the node.
 * cloneListeItemData and deleteListItemData find the real class by the same chain of casts.
 */
#include "controls/CKxTreeListItem.h"

#include "controls/CKxTreeListData.h"

#include <QSet>

namespace {

// Copies `data` into a new object of class T: default-constructed, then assigned, so that every
// field, pointer and flag is carried over (and nothing owned, as row data copies never own).
template <class T> CKxTreeListData *cloneAs(const T *data)
{
    // T must be the real class of the row, which is why the caller casts first: with a base class
    // as T the fields of the derived class would be cut off.
    T *copy = new T;
    *copy = *data;
    return copy;
}

} // namespace

// Sets the back link only. The parent's child list is not touched, so whoever passes a parent must
// also insert the node there.
CKxTreeListItem::CKxTreeListItem(const QVector<QVariant> &data, CKxTreeListItem *parent)
    : itemData(data.cbegin(), data.cend())
    , parentItem(parent)
{
}

// A negative column count becomes 0, since the array cannot be built with a negative size.
CKxTreeListItem::CKxTreeListItem(int columns, CKxTreeListItem *parent)
    : itemData(qMax(columns, 0))
    , parentItem(parent)
{
}

CKxTreeListItem::~CKxTreeListItem()
{
    if (itemData.count() == 1) {
        // A header text does not convert to a pointer, so listItemData gives null for it and
        // nothing is deleted.
        deleteListItemData(listItemData(itemData.at(0)));
    } else {
        // Several columns may point at one row data; it is deleted once.
        QSet<CKxTreeListData *> deleted;
        for (const QVariant &value : qAsConst(itemData)) {
            CKxTreeListData *data = listItemData(value);
            if (data && !deleted.contains(data)) {
                deleted.insert(data);
                deleteListItemData(data);
            }
        }
    }
    // Each child's destructor does the same for its own row data and children, so the whole
    // subtree goes.
    qDeleteAll(childItems);
}

CKxTreeListItem *CKxTreeListItem::child(int number) const
{
    return number >= 0 && number < childItems.count() ? childItems.at(number) : nullptr;
}

int CKxTreeListItem::childCount() const
{
    return childItems.count();
}

// Searches the parent's list from the front, so the cost grows with the number of siblings. The
// cast is needed because the list holds non-const pointers.
int CKxTreeListItem::childNumber() const
{
    if (!parentItem)
        return 0;
    return parentItem->childItems.indexOf(const_cast<CKxTreeListItem *>(this));
}

int CKxTreeListItem::columnCount() const
{
    return itemData.count();
}

QVariant CKxTreeListItem::data(int column) const
{
    return column >= 0 && column < itemData.count() ? itemData.at(column) : QVariant();
}

bool CKxTreeListItem::setData(int column, const QVariant &value)
{
    if (column < 0 || column >= itemData.count())
        return false;
    // The old value is overwritten without deleting the row data it pointed at; that stays with
    // the caller.
    itemData[column] = value;
    return true;
}

CKxTreeListItem *CKxTreeListItem::parent() const
{
    return parentItem;
}

void CKxTreeListItem::setParentItem(CKxTreeListItem *parent)
{
    parentItem = parent;
}

bool CKxTreeListItem::insertChildren(int position, int count, int columns)
{
    if (position < 0 || position > childItems.count())
        return false;
    // Inserting at the same position each time pushes the earlier new nodes down, which does not
    // matter as they are all alike. A count of 0 inserts nothing and still succeeds.
    for (int row = 0; row < count; ++row)
        childItems.insert(position, new CKxTreeListItem(columns, this));
    return true;
}

bool CKxTreeListItem::insertColumns(int position, int columns)
{
    if (position < 0 || position > itemData.count())
        return false;
    for (int column = 0; column < columns; ++column)
        itemData.insert(position, QVariant());
    // Each child checks the position against its own columns. One with too few columns stays as it
    // is, and its result is ignored.
    for (CKxTreeListItem *child : qAsConst(childItems))
        child->insertColumns(position, columns);
    return true;
}

bool CKxTreeListItem::removeChildren(int position, int count)
{
    if (position < 0 || count < 0 || position + count > childItems.count())
        return false;
    // The list closes up after each removal, so the position stays fixed: position 1 and count 2
    // on A, B, C, D takes B, then C, and leaves A, D.
    for (int row = 0; row < count; ++row) {
        CKxTreeListItem *child = childItems.takeAt(position);
        child->setParentItem(nullptr);
        delete child;
    }
    return true;
}

bool CKxTreeListItem::removeColumns(int position, int columns)
{
    if (position < 0 || columns < 0 || position + columns > itemData.count())
        return false;
    itemData.remove(position, columns);
    for (CKxTreeListItem *child : qAsConst(childItems))
        child->removeColumns(position, columns);
    return true;
}

// The nodes come back in their old order without a parent, and the caller owns them until
// adoptChildren puts them in again. A bad range gives an empty list and changes nothing.
QList<CKxTreeListItem *> CKxTreeListItem::takeChildren(int position, int count)
{
    QList<CKxTreeListItem *> taken;
    if (position < 0 || count < 0 || position + count > childItems.count())
        return taken;
    for (int row = 0; row < count; ++row) {
        CKxTreeListItem *child = childItems.takeAt(position);
        child->setParentItem(nullptr);
        taken.append(child);
    }
    return taken;
}

void CKxTreeListItem::adoptChildren(int position, const QList<CKxTreeListItem *> &children)
{
    // A position outside the list is pulled to its nearest end. Adding i keeps the order: X, Y
    // adopted at 1 into A, B gives A, X, Y, B. The nodes must no longer be in another list, or
    // both parents would delete them.
    position = qBound(0, position, childItems.count());
    for (int i = 0; i < children.count(); ++i) {
        children.at(i)->setParentItem(this);
        childItems.insert(position + i, children.at(i));
    }
}

CKxTreeListData *CKxTreeListItem::cloneListeItemData(CKxTreeListData *data)
{
    // Each class before the classes it derives from.
    if (!data)
        return nullptr;
    // A cast to a base class also succeeds for its derived classes, so a history row tested as a
    // conversation row first would lose its own fields. A new row class with fields needs a branch
    // above its bases.
    if (auto *d = dynamic_cast<CKxHistoryTreeListData *>(data))
        return cloneAs(d);
    if (auto *d = dynamic_cast<CKxGroupTreeListData *>(data))
        return cloneAs(d);
    if (auto *d = dynamic_cast<CKxMessageListData *>(data))
        return cloneAs(d);
    if (auto *d = dynamic_cast<CKxConversationTreeListData *>(data))
        return cloneAs(d);
    if (auto *d = dynamic_cast<CKxContactsTreeListDataEx *>(data))
        return cloneAs(d);
    if (auto *d = dynamic_cast<CKxOrgTreeListData *>(data))
        return cloneAs(d);
    // A common row holds the contact fields and nothing more: its copy is a contact row.
    if (auto *d = dynamic_cast<CKxContactsTreeListData *>(data))
        return cloneAs(d);
    return cloneAs(data);
}

void CKxTreeListItem::deleteListItemData(CKxTreeListData *data)
{
    if (!data)
        return;
    // Mirrors the chain in cloneListeItemData. A common row ends in the contact branch and is
    // still destroyed in full, because the destructor is virtual.
    if (auto *d = dynamic_cast<CKxHistoryTreeListData *>(data))
        delete d;
    else if (auto *d = dynamic_cast<CKxGroupTreeListData *>(data))
        delete d;
    else if (auto *d = dynamic_cast<CKxMessageListData *>(data))
        delete d;
    else if (auto *d = dynamic_cast<CKxConversationTreeListData *>(data))
        delete d;
    else if (auto *d = dynamic_cast<CKxContactsTreeListDataEx *>(data))
        delete d;
    else if (auto *d = dynamic_cast<CKxOrgTreeListData *>(data))
        delete d;
    else if (auto *d = dynamic_cast<CKxContactsTreeListData *>(data))
        delete d;
    else
        delete data;
}

CKxTreeListData *CKxTreeListItem::listItemData(const QVariant &value)
{
    // The cast from an untyped pointer checks nothing, so the value must have been stored from a
    // CKxTreeListData pointer.
    if (value.userType() == QMetaType::VoidStar)
        return static_cast<CKxTreeListData *>(value.value<void *>());
    if (!value.isValid())
        return nullptr;
    // convert changes the variant in place, so it works on a copy.
    QVariant converted = value;
    if (!converted.convert(QMetaType::VoidStar))
        return nullptr;
    return static_cast<CKxTreeListData *>(converted.value<void *>());
}
