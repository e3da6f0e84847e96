// The tree model: indexes and parents, flags, row replacement and moves, the drag payload and
// the JID index.
#include "ControlsTestUtil.h"
#include "TreeTestUtil.h"

#include "controls/CTreeModel.h"

#include <QMimeData>
#include <QSignalSpy>

using kxtest::appendRow;
using kxtest::CountedPayload;
using kxtest::DeletionCounter;
using kxtest::namedRow;

namespace {

// Exercises the tree model directly, without a view, on a fresh model for each test. The fixture
// builds small trees from row-data objects, a group with its leaves at a time, and reads a level
// back as a list of JIDs, so the structure after an insertion, removal or move is compared in one
// step. Counted payloads attached to row data show when the model destroys it, and signal spies
// show which calls announce a change. Index positions go stale once rows move, so the tests fetch
// new ones after each change of structure.
class TreeModel : public ::testing::Test
{
protected:
    // Runs before every test body; gtest makes a new fixture object per test, so no rows pass from
    // one test to the next.
    void SetUp() override { kxtest::initModel(model); }

    // A group row with leaf rows named after it: "g/0", "g/1", ...
    QModelIndex group(const QString &jid, int leaves)
    {
        auto *row = namedRow<CKxGroupTreeListData>(jid);
        row->setExpandable(true);
        // The group has to be in the model before its leaves, because the index returned here is
        // the parent they are appended under.
        const QModelIndex index = appendRow(model, row);
        for (int i = 0; i < leaves; ++i)
            appendRow(model,
                namedRow<CKxContactsTreeListData>(QStringLiteral("%1/%2").arg(jid).arg(i)), index);
        // A plain index, not a persistent one: appending rows behind it does no harm, but after a
        // move the row has to be looked up again.
        return index;
    }

    QString jidAt(int row, const QModelIndex &parent = QModelIndex()) const
    {
        const CKxTreeListData *data
            = CKxTreeListItem::listItemData(model.index(row, 0, parent).data());
        return data ? data->getJID() : QStringLiteral("<none>");
    }

    // Covers one level only, in row order. Comparing the result checks the number of rows, their
    // order and their identity together.
    QStringList jids(const QModelIndex &parent = QModelIndex()) const
    {
        QStringList list;
        for (int row = 0; row < model.rowCount(parent); ++row)
            list << jidAt(row, parent);
        return list;
    }

    // Destroyed after the locals of the test body. Row data whose payload points to a local
    // counter must therefore be removed before the test returns.
    CTreeModel model;
};

} // namespace

TEST_F(TreeModel, IndexesAndParents)
{
    const QModelIndex g = group(QStringLiteral("g"), 2);
    // Without a parent only the top level is counted: the group is 1, its two leaves do not add to
    // it.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(g), 2);
    EXPECT_EQ(model.columnCount(g), 1);
    const QModelIndex leaf = model.index(1, 0, g);
    ASSERT_TRUE(leaf.isValid());
    EXPECT_EQ(model.parent(leaf), g);
    EXPECT_FALSE(model.parent(g).isValid());
    EXPECT_FALSE(model.parent(QModelIndex()).isValid());
    // With two leaves the valid rows are 0 and 1, so 2 is the first one past the end.
    EXPECT_FALSE(model.index(2, 0, g).isValid());
    EXPECT_FALSE(model.index(-1, 0).isValid());
    // A parent of column 1 has no children; the column itself is not checked.
    EXPECT_FALSE(model.index(0, 0, g.sibling(0, 1)).isValid());
    EXPECT_TRUE(model.index(0, 5, g).isValid());
    EXPECT_EQ(jidAt(1, g), QStringLiteral("g/1"));

    // The display and edit roles carry the row data; no other role answers.
    EXPECT_EQ(leaf.data(Qt::DisplayRole), leaf.data(Qt::EditRole));
    EXPECT_FALSE(leaf.data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
}

TEST_F(TreeModel, FlagsFollowTheRowData)
{
    const QModelIndex g = group(QStringLiteral("g"), 1);
    const QModelIndex leaf = model.index(0, 0, g);
    // Inserts a bare row that has no row data, to show the flags a row gets when nothing asks for
    // drag or drop.
    model.insertRows(1, 1);
    const QModelIndex empty = model.index(1, 0);
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    // The contact leaf can be dragged but not dropped on, the group the other way round; the rest
    // of the flags are the same.
    EXPECT_EQ(model.flags(leaf), base | Qt::ItemIsDragEnabled);
    EXPECT_EQ(model.flags(g), base | Qt::ItemIsDropEnabled);
    EXPECT_EQ(model.flags(empty), base);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
}

TEST_F(TreeModel, HeaderTexts)
{
    QVariant text(QStringLiteral("Name"));
    EXPECT_TRUE(model.setHeaderData(0, Qt::Horizontal, text, Qt::EditRole));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // The model has a single column, so section 1 does not exist, and a vertical header is refused
    // even for section 0.
    EXPECT_FALSE(model.setHeaderData(1, Qt::Horizontal, text, Qt::EditRole));
    EXPECT_FALSE(model.setHeaderData(0, Qt::Vertical, text, Qt::EditRole));
}

TEST_F(TreeModel, SetRowsReplacesAndDestroysThePreviousData)
{
    // Declared before the payloads that report to it; it has to outlive the last of them.
    DeletionCounter counter;
    auto *first = namedRow<CKxContactsTreeListData>(QStringLiteral("a"));
    first->setUserData(new CountedPayload(&counter), true, kxtest::deleteCountedPayload);
    const QModelIndex row = appendRow(model, first);
    QSignalSpy changed(&model, &CTreeModel::dataChanged);

    auto *second = namedRow<CKxContactsTreeListData>(QStringLiteral("b"));
    second->setUserData(new CountedPayload(&counter), true, kxtest::deleteCountedPayload);
    EXPECT_TRUE(model.setRows(QModelIndex(), 0, second));
    // The one deletion is the payload of "a"; the payload of "b" now lives in the row.
    EXPECT_EQ(counter.deletions, 1);
    EXPECT_EQ(jidAt(0), QStringLiteral("b"));
    EXPECT_EQ(changed.count(), 1);

    // The data the row already holds: stored and repainted, not destroyed.
    EXPECT_TRUE(model.setRows(QModelIndex(), 0, second));
    EXPECT_EQ(counter.deletions, 1);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(jidAt(0), QStringLiteral("b"));

    // A row that does not exist, or no data: false, the data stays the caller's.
    CKxContactsTreeListData mine;
    EXPECT_FALSE(model.setRows(QModelIndex(), 1, &mine));
    // Here the parent is the contact row itself, which has no children, so row 0 does not exist
    // under it. As the data object is on the stack, a model that kept it after refusing would
    // later delete memory it does not own.
    EXPECT_FALSE(model.setRows(row, 0, &mine));
    EXPECT_FALSE(model.setRows(QModelIndex(), 0, nullptr));
    EXPECT_EQ(changed.count(), 2);

    // The row's data goes with the row, before the counter does.
    model.removeRows(0, 1);
    // One deletion from the replacement and one from the removal make 2; storing the same pointer
    // again added none.
    EXPECT_EQ(counter.deletions, 2);
}

TEST_F(TreeModel, SetDataAndRepaints)
{
    const QModelIndex row = appendRow(model, namedRow<CKxTreeListData>(QStringLiteral("a")));
    QSignalSpy changed(&model, &CTreeModel::dataChanged);
    EXPECT_FALSE(model.setData(QModelIndex(), QStringLiteral("x")));
    // index() does not check the column, so setData() has to refuse column 3 itself. Neither
    // refusal may emit dataChanged.
    EXPECT_FALSE(model.setData(model.index(0, 3), QStringLiteral("x")));
    EXPECT_EQ(changed.count(), 0);
    // Announces the row as changed without storing anything, for row data that was altered in
    // place. Both corners of the announced range are this one index.
    model.setDataChange(row);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), row);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>(), row);
}

TEST_F(TreeModel, RowsOutsideTheRangeChangeNothingAndAnnounceNothing)
{
    group(QStringLiteral("g"), 2);
    // The spies watch the signals sent before a change: the range has to be checked before the
    // model announces anything, or a view would prepare for rows that never come or go.
    QSignalSpy inserting(&model, &CTreeModel::rowsAboutToBeInserted);
    QSignalSpy removing(&model, &CTreeModel::rowsAboutToBeRemoved);
    struct Case
    {
        const char *name;
        std::function<bool()> call;
    };
    const QModelIndex g = model.index(0, 0);
    // The top level has one row, so an insertion fits at 0 or 1 and 2 is too far. Group g has two
    // leaves, so removing two from row 1 would reach the missing row 2.
    const Case cases[] = {
        { "insert past the end", [&] { return model.insertRows(2, 1); } },
        { "insert before the start", [&] { return model.insertRows(-1, 1, g); } },
        { "negative count", [&] { return model.insertRows(0, -1); } },
        { "remove past the end", [&] { return model.removeRows(1, 2, g); } },
        { "remove before the start", [&] { return model.removeRows(-1, 1); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
    }
    EXPECT_EQ(inserting.count(), 0);
    EXPECT_EQ(removing.count(), 0);
    EXPECT_EQ(jids(), QStringList { QStringLiteral("g") });
    EXPECT_EQ(model.rowCount(g), 2);
}

TEST_F(TreeModel, RemovingRowsDeletesTheirSubtrees)
{
    DeletionCounter counter;
    const QModelIndex g = group(QStringLiteral("g"), 0);
    for (int i = 0; i < 3; ++i) {
        auto *leaf = namedRow<CKxContactsTreeListData>(QString::number(i));
        leaf->setUserData(new CountedPayload(&counter), true, kxtest::deleteCountedPayload);
        appendRow(model, leaf, g);
    }
    // A second group behind the first shows that the removal takes g and its leaves and nothing
    // else.
    group(QStringLiteral("h"), 1);
    EXPECT_TRUE(model.removeRows(0, 1));
    // Only the group was named in the call, yet the data of its three leaves is destroyed with it.
    EXPECT_EQ(counter.deletions, 3);
    EXPECT_EQ(jids(), QStringList { QStringLiteral("h") });
}

TEST_F(TreeModel, MovesRowsWithTheirChildren)
{
    const QModelIndex g = group(QStringLiteral("g"), 2);
    const QModelIndex h = group(QStringLiteral("h"), 1);
    appendRow(model, namedRow<CKxContactsTreeListData>(QStringLiteral("x")));
    // Kept to prove later that the move carries the same data object along and does not make a
    // copy.
    CKxTreeListData *movedData = CKxTreeListItem::listItemData(g.data());

    // Group g to the end: numbered after it was taken out, so 2 is past h and x.
    ASSERT_TRUE(model.moveRows(QModelIndex(), 0, 1, QModelIndex(), 2));
    // Without g the rows h and x are left at 0 and 1, so 2 is the end. Qt's own moveRows()
    // convention counts before the removal and would need 3 here; callers used to that must
    // adjust.
    EXPECT_EQ(
        jids(), (QStringList { QStringLiteral("h"), QStringLiteral("x"), QStringLiteral("g") }));
    const QModelIndex moved = model.index(2, 0);
    EXPECT_EQ(jids(moved), (QStringList { QStringLiteral("g/0"), QStringLiteral("g/1") }));
    EXPECT_EQ(CKxTreeListItem::listItemData(moved.data()), movedData);

    // A leaf into another group, in front of its row 0.
    const QModelIndex hNow = model.index(0, 0);
    // Takes g/1, row 1 of the moved group, and puts it before h/0; g keeps only g/0.
    ASSERT_TRUE(model.moveRows(moved, 1, 1, hNow, 0));
    EXPECT_EQ(jids(hNow), (QStringList { QStringLiteral("g/1"), QStringLiteral("h/0") }));
    EXPECT_EQ(jids(model.index(2, 0)), QStringList { QStringLiteral("g/0") });

    // Moves that cannot be made change nothing.
    const QStringList before = jids();
    struct Case
    {
        const char *name;
        std::function<bool()> call;
    };
    // With three top-level rows, two rows from row 2 would need a row 3. Taking one out leaves
    // two, so destination 3 is past the end, while 2 would still be valid. Row 1 put back at 1
    // would not move at all.
    const Case cases[] = {
        { "onto itself", [&] { return model.moveRows(QModelIndex(), 1, 1, QModelIndex(), 1); } },
        { "rows that do not exist",
            [&] { return model.moveRows(QModelIndex(), 2, 2, QModelIndex(), 0); } },
        { "past the destination's end",
            [&] { return model.moveRows(QModelIndex(), 0, 1, QModelIndex(), 3); } },
        { "into its own child",
            [&] { return model.moveRows(QModelIndex(), 0, 1, model.index(0, 0), 0); } },
        { "no rows", [&] { return model.moveRows(QModelIndex(), 0, 0, QModelIndex(), 2); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(jids(), before);
    }
    Q_UNUSED(h);
}

TEST_F(TreeModel, RemovingTheLastColumnRemovesTheTopLevelRows)
{
    group(QStringLiteral("g"), 1);
    group(QStringLiteral("h"), 0);
    // The row data of the removed column is not deleted with the column; keep it to free it.
    QList<CKxTreeListData *> rows;
    // The pointers have to be collected now, since no index leads to the rows once the column is
    // gone. Three objects exist: g, h and the leaf of g.
    for (int i = 0; i < 2; ++i)
        rows << CKxTreeListItem::listItemData(model.index(i, 0).data());
    rows << CKxTreeListItem::listItemData(model.index(0, 0, model.index(0, 0)).data());
    // With a second column present, removing it leaves both rows in place. Only the removal of the
    // last column empties the top level.
    ASSERT_TRUE(model.insertColumns(1, 1));
    EXPECT_EQ(model.columnCount(), 2);
    ASSERT_TRUE(model.removeColumns(1, 1));
    EXPECT_EQ(model.rowCount(), 2);
    ASSERT_TRUE(model.removeColumns(0, 1));
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.removeColumns(0, 1));
    for (CKxTreeListData *row : rows)
        CKxTreeListItem::deleteListItemData(row);
}

TEST_F(TreeModel, DragPayloadCarriesTheJids)
{
    const QModelIndex a = appendRow(model, namedRow<CKxContactsTreeListData>(QStringLiteral("a")));
    const QModelIndex bc
        = appendRow(model, namedRow<CKxContactsTreeListData>(QStringLiteral("bc")));
    model.insertRows(2, 1);
    const QModelIndex empty = model.index(2, 0);
    // The caller owns the returned object. The row without data and the invalid index are passed
    // on purpose: they must add nothing, not even an empty string.
    std::unique_ptr<QMimeData> mime(model.mimeData({ a, empty, QModelIndex(), bc }));
    ASSERT_NE(mime, nullptr);
    const QString type = QStringLiteral("application/x-qabstractitemmodeldatalist");
    EXPECT_EQ(mime->formats(), QStringList { type });
    // QDataStream writes each string as its length in bytes and then UTF-16, high byte first: "a"
    // is length 2 and 0061, "bc" is length 4 and 0062 0063.
    EXPECT_EQ(mime->data(type).toHex(' '), QByteArray("00 00 00 02 00 61 00 00 00 04 00 62 00 63"));
    // No indexes give a null pointer, not an empty object, so callers have to check for it.
    EXPECT_EQ(model.mimeData({}), nullptr);

    // A row whose JID was never set writes a null string.
    const QModelIndex none = appendRow(model, new CKxContactsTreeListData);
    mime.reset(model.mimeData({ none }));
    // QDataStream marks a null string with this length; an empty but non-null string would have
    // the length 0.
    EXPECT_EQ(mime->data(type).toHex(' '), QByteArray("ff ff ff ff"));
}

TEST_F(TreeModel, JidIndex)
{
    // Both objects are on the stack, which works only because the index stores pointers without
    // owning them: removeData() and clearData() must forget entries, not delete them.
    CKxTreeListData first;
    first.setJID(QStringLiteral("u@x"));
    CKxTreeListData second;
    second.setJID(QStringLiteral("u@x"));
    EXPECT_FALSE(model.insertData(nullptr));
    EXPECT_TRUE(model.insertData(&first));
    EXPECT_TRUE(model.insertData(&second));
    EXPECT_TRUE(model.contains(QStringLiteral("u@x")));
    // Of two entries with one JID the later insertion wins.
    EXPECT_EQ(model.findData(QStringLiteral("u@x")), &second);
    EXPECT_FALSE(model.removeData(QStringLiteral("v@x")));
    EXPECT_TRUE(model.removeData(QStringLiteral("u@x")));
    // One removal clears the JID entirely; the entry that was replaced does not come back.
    EXPECT_FALSE(model.contains(QStringLiteral("u@x")));
    model.insertData(&first);
    EXPECT_TRUE(model.clearData());
    EXPECT_FALSE(model.contains(QStringLiteral("u@x")));
}
