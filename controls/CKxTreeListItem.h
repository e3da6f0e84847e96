#pragma once

#include "controls/KxControlsGlobal.h"

#include <QList>
#include <QVarLengthArray>
#include <QVariant>
#include <QVector>

class CKxTreeListData;

// A node of the tree model: one value per column and the child nodes, both owned. A row node's
// column values hold its row data as untyped pointers (the root's hold the header texts), and
// the node deletes that row data with itself. Nodes are never copied: a copy would share the
// children and the row data.
class KXCONTROLS_EXPORT CKxTreeListItem
{
public:
    CKxTreeListItem(const QVector<QVariant> &data, CKxTreeListItem *parent = nullptr);
    ~CKxTreeListItem();
    CKxTreeListItem(const CKxTreeListItem &) = delete;
    CKxTreeListItem &operator=(const CKxTreeListItem &) = delete;

    // Null when the row is negative or not below the child count.
    CKxTreeListItem *child(int number) const;
    int childCount() const;
    // 0 without a parent, -1 when the parent does not list this node.
    int childNumber() const;
    int columnCount() const;
    // Invalid when the column is out of range.
    QVariant data(int column) const;
    bool setData(int column, const QVariant &value);
    CKxTreeListItem *parent() const;
    void setParentItem(CKxTreeListItem *parent);

    // New children with `columns` invalid values each; false for a position outside 0..count.
    bool insertChildren(int position, int count, int columns);
    // Invalid values at the position, here and in every descendant.
    bool insertColumns(int position, int columns);
    // Deletes the children with their subtrees and row data.
    bool removeChildren(int position, int count);
    // Removes the values here and in every descendant; the row data they held is not deleted.
    bool removeColumns(int position, int columns);

    // Takes the children out without deleting them, and puts nodes in at a position; the nodes'
    // parent pointers follow. For moving whole subtrees.
    QList<CKxTreeListItem *> takeChildren(int position, int count);
    void adoptChildren(int position, const QList<CKxTreeListItem *> &children);

    // A new copy of the row data, of the same class; null for null.
    static CKxTreeListData *cloneListeItemData(CKxTreeListData *data);
    // Destroys row data by its real class; nothing for null.
    static void deleteListItemData(CKxTreeListData *data);
    // The row data a column value or a model index's display value holds: the untyped pointer,
    // or the value converted to one; null when there is none.
    static CKxTreeListData *listItemData(const QVariant &value);

private:
    // A node of `columns` invalid values.
    CKxTreeListItem(int columns, CKxTreeListItem *parent);

    QList<CKxTreeListItem *> childItems;
    // Rows have one column: its value lies in the node, so a row is one allocation.
    QVarLengthArray<QVariant, 1> itemData;
    CKxTreeListItem *parentItem;
};
