#pragma once

#include "controls/KxControlsGlobal.h"

#include <QAbstractItemModel>
#include <QMap>
#include <QVector>

class CKxTreeListData;
class CKxTreeListItem;

// The item model behind every tree list: a tree of CKxTreeListItem nodes whose column values
// hold the rows' row data (display and edit role: an untyped pointer to CKxTreeListData). The
// model owns its nodes and their row data. Dragged rows become mime data carrying their JIDs.
// The JID index is kept by the model's owner, not in step with the rows.
class KXCONTROLS_EXPORT CTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit CTreeModel(QObject *parent = nullptr);
    ~CTreeModel() override;

    // The model takes the node as its root; its column values are the header texts.
    void setRootItem(CKxTreeListItem *root);
    CKxTreeListItem *getRootItem() const;

    QModelIndex index(
        int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
        const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
        const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    // Positions outside the parent's range return false and announce nothing.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool insertColumns(
        int position, int columns, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Removing the last column removes every top-level row as well.
    bool removeColumns(
        int position, int columns, const QModelIndex &parent = QModelIndex()) override;
    // Moves the rows with their children and row data. The destination child is a row number
    // after the rows have been taken out; a move onto itself, into one of the moved rows or
    // past the destination's end returns false and changes nothing.
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
        const QModelIndex &destinationParent, int destinationChild) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    using QAbstractItemModel::setHeaderData;
    // Edit role, horizontal: stores the header text in the root.
    bool setHeaderData(int section, Qt::Orientation orientation, QVariant &value, int role);

    // Replaces the row data of (row, 0) under the parent and destroys the previous one; handed
    // the row data the row already holds, it stores it again without destroying it. False for
    // null or a row that does not exist, leaving the given row data to the caller.
    bool setRows(const QModelIndex &parent, int row, CKxTreeListData *data);
    // Inserts one row for each value at the row under the parent, each holding its value in
    // column 0, as one insertion: views see the rows with their values, and no data change.
    // False, inserting nothing, for a row or parent that does not exist.
    bool insertRowValues(int row, const QVector<QVariant> &values, const QModelIndex &parent);
    // Has a row repainted after its row data was changed in place.
    void setDataChange(const QModelIndex &index);
    void setDataChange(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    // The JID index: row data by JID, not owned.
    bool insertData(CKxTreeListData *data);
    bool removeData(const QString &jid);
    bool contains(const QString &jid) const;
    bool clearData();
    // The indexed row data of a JID; null when there is none.
    CKxTreeListData *findData(const QString &jid) const;

protected:
    // Writes the JID of every index that has row data, as data-stream strings.
    void encodeData(const QModelIndexList &indexes, QDataStream &stream) const;

private:
    CKxTreeListItem *getItem(const QModelIndex &index) const;

    CKxTreeListItem *rootItem = nullptr;
    QMap<QString, CKxTreeListData *> jidIndex;
};
