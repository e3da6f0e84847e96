#include "KxRecordingMainWindow.h"
#include "ListTestSupport.h"
#include "controls/CKxMenu.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "mainwindow/TreeListHelpers.h"
#include "models/hub/CIMModels.h"
#include "store/CUserAccount.h"

#include <QAction>
#include <QSignalSpy>

using namespace kxlisttest;

namespace {

// A probe controller over a list with three top-level rows a, b, c.
class RowHandOver : public ProbeFixture
{
protected:
    void SetUp() override
    {
        ProbeFixture::SetUp();
        for (const char *jid : { "a", "b", "c" })
            add(QLatin1String(jid));
    }
};

} // namespace

// The hand-over by its flags, on the GUI thread as the worker's rows reach it.
TEST_F(RowHandOver, AppliesRowsByFlags)
{
    struct Row
    {
        const char *name;
        int flags;
        int row;
        const char *jid; // the new row's jid; null: no row data
        bool noDuplicateRemoval;
        bool userData; // flags 4: a heap copy of the jid
        QStringList rows;
        QStringList freed; // row data freed by the hand-over
    };
    const Row rows[] = {
        { "insert appends", 1, -1, "d", false, false, { "a", "b", "c", "d" }, {} },
        { "insert at 0 puts it first", 1, 0, "d", false, false, { "d", "a", "b", "c" }, {} },
        { "insert of a present jid replaces it", 1, -1, "b", false, false, { "a", "c", "b" },
            { "b" } },
        { "without removal it adds a second", 1, -1, "b", true, false, { "a", "b", "c", "b" }, {} },
        { "flags 2 replace even without removal", 2, 0, "c", true, false, { "c", "a", "b" },
            { "c" } },
        { "flags 4 remove the jid's row", 4, -1, "b", false, true, { "a", "c" }, { "b" } },
        { "flags 4 without user data remove nothing", 4, -1, nullptr, false, false,
            { "a", "b", "c" }, {} },
        { "flags 8 clear the parent", 8, -1, nullptr, false, false, {}, { "a", "b", "c" } },
        { "flags 0x10 set the row's data", 0x10, 1, "x", false, false, { "a", "x", "c" }, { "b" } },
        { "flags 0x10 at no row free the data", 0x10, 7, "x", false, false, { "a", "b", "c" },
            { "x" } },
        { "insert beyond the end frees the data", 1, 9, "d", true, false, { "a", "b", "c" },
            { "d" } },
        { "insert without data adds no row", 1, -1, nullptr, false, false, { "a", "b", "c" }, {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_controller->clearRoot();
        for (const char *jid : { "a", "b", "c" })
            add(QLatin1String(jid));
        const int deathsBefore = m_log.countKind(QStringLiteral("row"));
        const QStringList before = m_log.names();
        m_controller->setNoDuplicateRemoval(row.noDuplicateRemoval);
        CKxTreeListData *data = nullptr;
        if (row.jid && row.flags != 4)
            data = new CountedRow(&m_log, QLatin1String(row.jid));
        void *user = row.userData ? new QString(QLatin1String(row.jid)) : nullptr;
        emit m_controller->ui_create_message(row.row,
            QVariant::fromValue(static_cast<void *>(data)), QModelIndex(), 0, row.flags, user);
        EXPECT_EQ(rowJids(m_list), row.rows);
        QStringList freed = m_log.names().mid(before.size());
        for (QString &name : freed)
            name.remove(QStringLiteral("row:"));
        EXPECT_EQ(freed, row.freed);
        EXPECT_EQ(m_log.countKind(QStringLiteral("row")) - deathsBefore, row.freed.size());
        // The jid index and a scan agree on every row.
        for (const QString &jid : row.rows)
            EXPECT_EQ(at(jid).row(),
                findRowByJid(
                    jid, m_list.treeModel(), m_list.getRootIndexRowCount(), QModelIndex()));
        EXPECT_FALSE(at(QStringLiteral("nobody")).isValid());
    }
}

// Rows appended within a batch reach the model as one insertion, in their order and found by
// their jids; another hand-over or a clear puts them in first, and a parent row gone meanwhile
// takes them with it.
TEST_F(RowHandOver, BatchedAppendsGoInAsOneInsertion)
{
    m_controller->setNoDuplicateRemoval(true);
    CTreeModel *model = m_list.treeModel();
    const auto handOver = [this](const char *jid, int row, const QModelIndex &parent) {
        emit m_controller->ui_create_message(row,
            QVariant::fromValue(static_cast<void *>(new CountedRow(&m_log, QLatin1String(jid)))),
            parent, 0, CKxBasicController::INSERT_ROW, nullptr);
    };
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    {
        const CKxBasicController::RowBatch batch(m_controller.get());
        for (const char *jid : { "d", "e", "b" })
            handOver(jid, -1, QModelIndex());
        EXPECT_EQ(rowJids(m_list), QStringList({ "a", "b", "c" }));
    }
    EXPECT_EQ(rowJids(m_list), QStringList({ "a", "b", "c", "d", "e", "b" }));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(at(QStringLiteral("e")).row(), 4);

    // A row put first is no append: the batch goes in before it.
    {
        const CKxBasicController::RowBatch batch(m_controller.get());
        handOver("f", -1, QModelIndex());
        handOver("g", 0, QModelIndex());
        handOver("h", -1, QModelIndex());
        m_controller->clearChildren(at(QStringLiteral("c")));
        EXPECT_EQ(rowJids(m_list), QStringList({ "g", "a", "b", "c", "d", "e", "b", "f", "h" }));
    }

    // A parent row gone before the batch ended: its rows are freed, none lands elsewhere.
    {
        const CKxBasicController::RowBatch batch(m_controller.get());
        handOver("x", -1, at(QStringLiteral("a")));
        ASSERT_TRUE(model->removeRows(at(QStringLiteral("a")).row(), 1, QModelIndex()));
    }
    EXPECT_EQ(m_log.count(QStringLiteral("row:x")), 1);
    EXPECT_EQ(rowJids(m_list), QStringList({ "g", "b", "c", "d", "e", "b", "f", "h" }));
}

// Rows are compared by jid only under the same parent, and the jid index follows rows that
// move between parents, change their data or go with their parent.
TEST_F(RowHandOver, FindsRowsUnderTheirParent)
{
    const QModelIndex a = at(QStringLiteral("a"));
    add(QStringLiteral("b"), a);
    add(QStringLiteral("x"), a);
    EXPECT_EQ(rowJids(m_list), QStringList({ "a", "b", "c" }));
    EXPECT_EQ(rowJids(m_list, a), QStringList({ "b", "x" }));
    EXPECT_EQ(at(QStringLiteral("b"), a).row(), 0);
    EXPECT_EQ(at(QStringLiteral("b")).row(), 1);
    EXPECT_FALSE(at(QStringLiteral("x")).isValid());

    // x moves to the top level, then its data is replaced by y's.
    ASSERT_TRUE(moveModelRow(m_list.treeModel(), 1, a, 0, QModelIndex()));
    EXPECT_EQ(at(QStringLiteral("x")).row(), 0);
    EXPECT_FALSE(at(QStringLiteral("x"), at(QStringLiteral("a"))).isValid());
    // setRowItemData leaves the row's previous data to the caller.
    CKxTreeListData *previous = CKxTreeListItem::listItemData(at(QStringLiteral("x")).data());
    setRowItemData(
        m_list.treeModel(), new CountedRow(&m_log, QStringLiteral("y")), 0, QModelIndex());
    EXPECT_EQ(at(QStringLiteral("y")).row(), 0);
    EXPECT_FALSE(at(QStringLiteral("x")).isValid());
    EXPECT_EQ(m_log.count(QStringLiteral("row:x")), 0);
    CKxTreeListItem::deleteListItemData(previous);

    // A parent that goes takes its rows out of the index.
    m_controller->removeItem(QStringLiteral("a"), QModelIndex());
    EXPECT_EQ(rowJids(m_list), QStringList({ "y", "b", "c" }));
    EXPECT_EQ(m_log.count(QStringLiteral("row:b")), 1);
    add(QStringLiteral("a"));
    EXPECT_EQ(rowJids(m_list, at(QStringLiteral("a"))), QStringList());
    EXPECT_FALSE(at(QStringLiteral("b"), at(QStringLiteral("a"))).isValid());
}

TEST_F(RowHandOver, ExpandsClearsAndMeasuresLevels)
{
    const QModelIndex a = at(QStringLiteral("a"));
    add(QStringLiteral("a1"), a);
    add(QStringLiteral("a2"), a);
    add(QStringLiteral("a3"), a);
    const QModelIndex a1 = at(QStringLiteral("a1"), a);
    add(QStringLiteral("a11"), a1);
    const QModelIndex a11 = at(QStringLiteral("a11"), a1);

    EXPECT_EQ(m_controller->indexLevel(QModelIndex()), 0);
    EXPECT_EQ(m_controller->indexLevel(a), 1);
    EXPECT_EQ(m_controller->indexLevel(a1), 2);
    EXPECT_EQ(m_controller->indexLevel(a11), 3);

    EXPECT_TRUE(m_controller->expandItem(a, false));
    EXPECT_EQ(m_list.treeModel()->rowCount(a), 3);

    QSignalSpy removed(m_list.treeModel(), &QAbstractItemModel::rowsRemoved);
    EXPECT_FALSE(m_controller->expandItem(a, true));
    EXPECT_EQ(m_list.treeModel()->rowCount(a), 0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 2);
    EXPECT_EQ(m_log.count(QStringLiteral("row:a11")), 1);

    // An empty parent: nothing is removed.
    removed.clear();
    m_controller->clearChildren(a);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_FALSE(m_controller->expandItem(a, false));
}

// The base's own jobs: a rename (8), a removal (20) and a head photo (23) built on the worker
// and applied where the model is; a row already online queues no photo.
TEST_F(RowHandOver, RenamesRemovesAndLoadsPhotosThroughTheWorker)
{
    auto *rename = new CountedRecord(&m_log, QStringLiteral("b"));
    rename->m_name = QStringLiteral("Bea");
    CGenDataJob job;
    job.kind = GENDATA_JOB_RENAME;
    job.payload = rename;
    m_controller->queueJob(job);
    m_controller->queueRemoveItem(QStringLiteral("c"), QModelIndex());
    m_controller->queueRemoveItem(QStringLiteral("nobody"), QModelIndex());
    ASSERT_TRUE(settle());
    EXPECT_EQ(rowJids(m_list), QStringList({ "a", "b" }));
    EXPECT_EQ(CKxTreeListItem::listItemData(at(QStringLiteral("b")).data())->getText(),
        QStringLiteral("Bea"));
    EXPECT_EQ(m_log.count(QStringLiteral("record:b")), 1);
    EXPECT_EQ(m_log.count(QStringLiteral("row:c")), 1);

    // A photo file for a, through the card the GUI thread reads: a masked 40 x 40 picture.
    const QString photo = m_installation.path() + QStringLiteral("/a.png");
    ASSERT_TRUE(kxclienttest::solidImage(QSize(64, 64), qRgb(200, 40, 40)).save(photo));
    auto *card = new CIMVCardParam;
    card->setUid(QStringLiteral("a"));
    card->setPhoto(photo);
    CIMModels::GetInstance()->getVCardModel()->insertVCardInfo(card);
    m_controller->updateHeadPhotos(QStringLiteral("a"), QModelIndex(), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_controller->jobsOfKind(GENDATA_JOB_HEAD_PHOTO), 1);
    const auto *row = dynamic_cast<CKxContactsTreeListData *>(
        CKxTreeListItem::listItemData(at(QStringLiteral("a")).data()));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getOnlineType(), 1);
    EXPECT_EQ(row->getHeadPhotoUserDefineImg().size(), QSize(40, 40));
    EXPECT_EQ(row->getHeadPhotoUserDefineImg().pixel(20, 20), qRgb(200, 40, 40));
    EXPECT_EQ(
        row->getHeadPhotoImgPixmap(0), CAppInstance::GetInstance()->getImageCache()->getImage(6));

    // Online already: nothing is queued.
    m_controller->updateHeadPhotos(QStringLiteral("a"), QModelIndex(), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_controller->jobsOfKind(GENDATA_JOB_HEAD_PHOTO), 1);
}

TEST_F(RowHandOver, SetsRowStatesAndSections)
{
    m_controller->addGroupRow(QStringLiteral("g"), QStringLiteral("Friends"), QModelIndex());
    const auto *section = dynamic_cast<CKxGroupTreeListData *>(
        CKxTreeListItem::listItemData(at(QStringLiteral("g")).data()));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getText(), QStringLiteral("Friends"));
    EXPECT_EQ(section->getDataType(), 0);
    EXPECT_EQ(section->getRowHeight(), 30);

    m_controller->updateItemState(QStringLiteral("g"), QModelIndex(), true, 4);
    EXPECT_TRUE(section->getHeadPhotoAnimate());
    EXPECT_TRUE(section->getShowMessageCount());
    EXPECT_EQ(section->getMessageCount(), 4);
    m_controller->updateItemState(QStringLiteral("a"), QModelIndex(), true, 4);
    m_controller->refreshItem(QModelIndex(), false);
    EXPECT_FALSE(section->getHeadPhotoAnimate());
    EXPECT_FALSE(section->getShowMessageCount());

    m_controller->addCheckedItems({ { "a", "Ann" }, { "b", "Bob" } });
    m_controller->addCheckedItems({ { "a", "Other" } });
    EXPECT_EQ(m_controller->checkedItems().value(QStringLiteral("a")), QStringLiteral("Ann"));
    m_controller->removeCheckedItems({ { "a", QString() } });
    EXPECT_EQ(m_controller->checkedItems().keys(), QStringList({ "b" }));
}

// The menu and the information window go through the main window the controller is given.
TEST_F(RowHandOver, ReachesTheMainWindowThroughItsInterface)
{
    kxclienttest::RecordingMainWindow window;
    m_controller->setMainWindowOps(&window);
    ASSERT_NE(m_controller->menu(), nullptr);
    EXPECT_FALSE(m_controller->isMenuVisible());
    m_list.setCurrentIndex(at(QStringLiteral("b")));
    m_controller->showCurrentItemInformation();
    EXPECT_EQ(window.calls, QStringList({ "showInformationDialog(b)" }));

    QAction *action = m_controller->menu()->addAction(QStringLiteral("x"));
    m_controller->clearMenu();
    EXPECT_TRUE(m_controller->menu()->actions().isEmpty());
    delete action;

    // Without its own, the installed main window.
    m_controller->setMainWindowOps(nullptr);
    kxclienttest::InstalledMainWindow installed;
    m_controller->showCurrentItemInformation();
    EXPECT_EQ(installed.calls, QStringList({ "showInformationDialog(b)" }));
}

TEST_F(RowHandOver, ComposesOrganisationUserNames)
{
    m_installation.signIn(QStringLiteral("me"));
    struct Row
    {
        const char *uid;
        const char *department;
        const char *name;
    };
    const Row rows[] = {
        { "u1", "Head Office_Sales ", "Li - Sales" },
        { "me", "Head Office_Sales", "Li" },
        { "u1", "Research", "Li - Research" },
        { "u1", "Head_", "Li - Head_" },
        { "u1", "", "Li" },
        { "u1", "A_ ", "Li" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.department);
        EXPECT_EQ(CKxBasicController::composeOrgUserName(
                      QLatin1String(row.uid), QStringLiteral("Li"), QLatin1String(row.department)),
            QLatin1String(row.name));
    }
}
