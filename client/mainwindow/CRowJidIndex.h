#pragma once

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemModel;

// How many rows of each JID every parent of a tree model holds, kept in step with the model
// through its signals, so that a list learns without scanning its rows that a JID is not there.
// A parent's counts are built from its rows on the first question about it, then followed row
// by row. The model's rows carry the widget library's row data (CKxTreeListData). GUI thread.
class CRowJidIndex : public QObject
{
    Q_OBJECT
public:
    explicit CRowJidIndex(QObject *parent = nullptr);

    // Follows the model from now on (null: none).
    void setModel(QAbstractItemModel *model);
    // The rows under the parent (column 0) whose row data has the JID.
    int count(const QString &jid, const QModelIndex &parent);

private slots:
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onRowsMoved(
        const QModelIndex &source, int first, int last, const QModelIndex &destination, int row);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void reset();

private:
    // Counts per JID of one parent's rows.
    using Counts = QHash<QString, int>;

    static const void *keyOf(const QModelIndex &parent);
    // Whether the row has row data, and its JID.
    bool jidOf(const QModelIndex &row, QString &jid) const;
    Counts *built(const QModelIndex &parent);
    // Counts the row when it has row data.
    void add(Counts &counts, const QModelIndex &row);
    void take(Counts *counts, const void *node);
    // Forgets a row that leaves, and every row below it.
    void forget(const QModelIndex &row);

    QPointer<QAbstractItemModel> m_model;
    // Key: the parent's node (internal pointer), null for the top level.
    QHash<const void *, Counts> m_parents;
    // The JID each counted row was counted under, by its node.
    QHash<const void *, QString> m_rows;
};
