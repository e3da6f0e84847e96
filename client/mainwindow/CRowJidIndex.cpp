/*
 * Tells whether a row with a given JID can be among the children of a tree node, from one set of
 * JIDs per parent. mayHold() has built() fill a set when first asked, and the slots connected in
 * setModel() add to it as rows arrive or change. A set may hold too much but must not lack a JID,
 * so single removals leave it alone and changes that are hard to follow drop all sets. While the
 * index is quiet, inserts and data changes are ignored, and the owner has to call noteRow().
 */
#include "mainwindow/CRowJidIndex.h"

#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"

#include <QAbstractItemModel>

CRowJidIndex::CRowJidIndex(QObject *parent)
    : QObject(parent)
{
}

void CRowJidIndex::setModel(QAbstractItemModel *model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    // The keys are node pointers of the old model, so its sets must go with it.
    m_model = model;
    reset();
    if (!model)
        return;
    connect(model, &QAbstractItemModel::rowsInserted, this, &CRowJidIndex::onRowsInserted);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        &CRowJidIndex::onRowsAboutToBeRemoved);
    connect(model, &QAbstractItemModel::rowsMoved, this, &CRowJidIndex::onRowsMoved);
    connect(model, &QAbstractItemModel::dataChanged, this, &CRowJidIndex::onDataChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &CRowJidIndex::reset);
    connect(model, &QAbstractItemModel::layoutChanged, this, &CRowJidIndex::reset);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &CRowJidIndex::reset);
}

// Relies on a model that gives a node the same internal pointer in each index made for it.
const void *CRowJidIndex::keyOf(const QModelIndex &parent)
{
    return parent.isValid() ? parent.internalPointer() : nullptr;
}

void CRowJidIndex::add(Jids &jids, const QModelIndex &row) const
{
    // Rows without row data (or still empty) are skipped, as a search skips them.
    if (const CKxTreeListData *data = CKxTreeListItem::listItemData(m_model->data(row)))
        jids.insert(data->getJID());
}

bool CRowJidIndex::mayHold(const QString &jid, const QModelIndex &parent)
{
    const Jids *jids = built(parent);
    return jids && jids->contains(jid);
}

void CRowJidIndex::forget(const QString &jid, const QModelIndex &parent)
{
    const auto found = m_parents.find(keyOf(parent));
    if (found != m_parents.end())
        found->remove(jid);
}

// Without a set there is nothing to do: built() will read this row along with the others.
void CRowJidIndex::noteRow(const QModelIndex &parent, const QString &jid)
{
    const auto found = m_parents.find(keyOf(parent));
    if (found != m_parents.end())
        found->insert(jid);
}

// The result points into the hash and is good only until the hash changes, so callers use it at
// once.
CRowJidIndex::Jids *CRowJidIndex::built(const QModelIndex &parent)
{
    if (!m_model)
        return nullptr;
    const void *key = keyOf(parent);
    auto found = m_parents.find(key);
    if (found != m_parents.end())
        return &found.value();
    Jids &jids = m_parents[key];
    const int rows = m_model->rowCount(parent);
    for (int row = 0; row < rows; ++row)
        add(jids, m_model->index(row, 0, parent));
    return &jids;
}

// Needs the rows to be still in the model, hence the call before removal. A set left behind would
// be taken over by a new node created at the same address.
void CRowJidIndex::forgetBelow(const QModelIndex &row)
{
    m_parents.remove(row.internalPointer());
    const int children = m_model->rowCount(row);
    for (int child = 0; child < children; ++child)
        forgetBelow(m_model->index(child, 0, row));
}

void CRowJidIndex::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (m_quiet)
        return;
    const auto found = m_parents.find(keyOf(parent));
    if (found == m_parents.end())
        return;
    // A tree model's new rows are empty until their data is set; rows inserted filled count.
    for (int row = first; row <= last; ++row)
        add(found.value(), m_model->index(row, 0, parent));
}

void CRowJidIndex::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    // All rows are leaving, say 0 to 4 of 5, so the set can be emptied exactly.
    if (first == 0 && last == m_model->rowCount(parent) - 1) {
        const auto found = m_parents.find(keyOf(parent));
        if (found != m_parents.end())
            found->clear();
    }
    // When the parent's own set is the only one, no row below can have a set, and the walk through
    // the subtree is spared.
    if (m_parents.size() <= 1 && m_parents.contains(keyOf(parent)))
        return;
    for (int row = first; row <= last; ++row)
        forgetBelow(m_model->index(row, 0, parent));
}

void CRowJidIndex::onRowsMoved(
    const QModelIndex &source, int first, int last, const QModelIndex &destination, int row)
{
    if (keyOf(source) == keyOf(destination))
        return;
    const auto found = m_parents.find(keyOf(destination));
    if (found == m_parents.end())
        return;
    // Under another parent the moved rows start at the given row: rows 2 to 4 moved to 7 are read
    // at 7, 8 and 9. The source's set keeps their JIDs as harmless surplus.
    for (int i = 0; i <= last - first; ++i)
        add(found.value(), m_model->index(row + i, 0, destination));
}

void CRowJidIndex::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // The JID is read from column 0, so changes that start further right do not matter.
    if (m_quiet || !topLeft.isValid() || topLeft.column() > 0)
        return;
    const QModelIndex parent = topLeft.parent();
    const auto found = m_parents.find(keyOf(parent));
    if (found == m_parents.end())
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        add(found.value(), m_model->index(row, 0, parent));
}

void CRowJidIndex::reset()
{
    m_parents.clear();
}
