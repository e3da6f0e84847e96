#pragma once

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QAbstractItemModel;

// The JIDs the rows under each parent of a tree model may hold, kept in step with the model
// through its signals, so that a list learns without scanning its rows that a JID is not there:
// a JID missing from its parent's set is surely not among the rows; one in it is looked for, and
// forgotten when the search finds nothing (rows that left one by one stay in the set until
// then). A parent's set is built from its rows on the first question about it. The rows carry
// the widget library's row data (CKxTreeListData). GUI thread.
class CRowJidIndex : public QObject
{
    Q_OBJECT
public:
    explicit CRowJidIndex(QObject *parent = nullptr);

    // Follows the model from now on (null: none).
    void setModel(QAbstractItemModel *model);
    // False when no row under the parent (column 0) has the JID.
    bool mayHold(const QString &jid, const QModelIndex &parent);
    // A search under the parent found no row of the JID.
    void forget(const QString &jid, const QModelIndex &parent);
    // A row its owner inserts and fills: the index is quiet meanwhile, and the owner notes the
    // row's JID afterwards rather than the index reading it back.
    void setQuiet(bool quiet) { m_quiet = quiet; }
    void noteRow(const QModelIndex &parent, const QString &jid);

private slots:
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onRowsMoved(
        const QModelIndex &source, int first, int last, const QModelIndex &destination, int row);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void reset();

private:
    using Jids = QSet<QString>;

    static const void *keyOf(const QModelIndex &parent);
    Jids *built(const QModelIndex &parent);
    // Adds the JID of a row that has row data.
    void add(Jids &jids, const QModelIndex &row) const;
    // Forgets the sets of a row that leaves and of every row below it.
    void forgetBelow(const QModelIndex &row);

    QPointer<QAbstractItemModel> m_model;
    bool m_quiet = false;
    // Key: the parent's node (internal pointer), null for the top level.
    QHash<const void *, Jids> m_parents;
};
