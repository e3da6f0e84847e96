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

const void *CRowJidIndex::keyOf(const QModelIndex &parent)
{
    return parent.isValid() ? parent.internalPointer() : nullptr;
}

bool CRowJidIndex::jidOf(const QModelIndex &row, QString &jid) const
{
    const CKxTreeListData *data = CKxTreeListItem::listItemData(m_model->data(row));
    if (!data)
        return false;
    jid = data->getJID();
    return true;
}

int CRowJidIndex::count(const QString &jid, const QModelIndex &parent)
{
    const Counts *counts = built(parent);
    return counts ? counts->value(jid) : 0;
}

CRowJidIndex::Counts *CRowJidIndex::built(const QModelIndex &parent)
{
    if (!m_model)
        return nullptr;
    const void *key = keyOf(parent);
    auto found = m_parents.find(key);
    if (found != m_parents.end())
        return &found.value();
    Counts &counts = m_parents[key];
    const int rows = m_model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        if (index.isValid())
            add(counts, index);
    }
    return &counts;
}

void CRowJidIndex::add(Counts &counts, const QModelIndex &row)
{
    // Rows without row data (or still empty) are not counted: a search skips them too.
    QString jid;
    if (!jidOf(row, jid))
        return;
    m_rows.insert(row.internalPointer(), jid);
    ++counts[jid];
}

void CRowJidIndex::take(Counts *counts, const void *node)
{
    const auto row = m_rows.find(node);
    if (row == m_rows.end())
        return;
    if (counts) {
        const auto counted = counts->find(row.value());
        if (counted != counts->end() && --counted.value() <= 0)
            counts->erase(counted);
    }
    m_rows.erase(row);
}

void CRowJidIndex::forget(const QModelIndex &row)
{
    const void *node = row.internalPointer();
    m_parents.remove(node);
    m_rows.remove(node);
    if (m_parents.isEmpty() && m_rows.isEmpty())
        return;
    const int children = m_model->rowCount(row);
    for (int child = 0; child < children; ++child)
        forget(m_model->index(child, 0, row));
}

void CRowJidIndex::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    const auto found = m_parents.find(keyOf(parent));
    if (found == m_parents.end())
        return;
    // New rows of a tree model are empty until their data is set; a model that inserts them
    // filled is counted here.
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        if (index.isValid() && !m_rows.contains(index.internalPointer()))
            add(found.value(), index);
    }
}

void CRowJidIndex::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    auto found = m_parents.find(keyOf(parent));
    Counts *counts = found != m_parents.end() ? &found.value() : nullptr;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        if (!index.isValid())
            continue;
        take(counts, index.internalPointer());
        forget(index);
    }
}

void CRowJidIndex::onRowsMoved(
    const QModelIndex &source, int first, int last, const QModelIndex &destination, int row)
{
    const void *from = keyOf(source);
    const void *to = keyOf(destination);
    if (from == to)
        return;
    auto sourceCounts = m_parents.find(from);
    auto destinationCounts = m_parents.find(to);
    for (int i = 0; i <= last - first; ++i) {
        const QModelIndex index = m_model->index(row + i, 0, destination);
        if (!index.isValid())
            continue;
        const void *node = index.internalPointer();
        take(sourceCounts != m_parents.end() ? &sourceCounts.value() : nullptr, node);
        if (destinationCounts != m_parents.end())
            add(destinationCounts.value(), index);
    }
}

void CRowJidIndex::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!topLeft.isValid() || topLeft.column() > 0)
        return;
    const QModelIndex parent = topLeft.parent();
    auto found = m_parents.find(keyOf(parent));
    if (found == m_parents.end())
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        if (!index.isValid())
            continue;
        const void *node = index.internalPointer();
        QString jid;
        const bool hasData = jidOf(index, jid);
        const auto counted = m_rows.constFind(node);
        if (counted != m_rows.constEnd() && hasData && counted.value() == jid)
            continue;
        take(&found.value(), node);
        add(found.value(), index);
    }
}

void CRowJidIndex::reset()
{
    m_parents.clear();
    m_rows.clear();
}
