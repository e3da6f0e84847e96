#include "KxTestLoop.h"
#include "ListTestSupport.h"
#include "mainwindow/TreeListHelpers.h"

#include <QAbstractItemModelTester>
#include <QIdentityProxyModel>
#include <QSignalSpy>

using namespace kxlisttest;

namespace {

// Under the sanitizers a fifth of the rows: they find faults on the paths, not in the count, and
// every allocation costs them a walk of the stack.
constexpr int kScaleDown = kxtest::kSanitized ? 5 : 1;

class JidTextProxy : public QIdentityProxyModel
{
public:
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QIdentityProxyModel::data(index, role);
        const CKxTreeListData *row = CKxTreeListItem::listItemData(
            sourceModel()->data(mapToSource(index), Qt::DisplayRole));
        return row ? QVariant(row->getJID()) : QVariant();
    }
};

} // namespace

// Lists cleared and reloaded while the worker builds thousands of rows: the model stays sound
// (QAbstractItemModelTester), every change of it happens on the GUI thread, no row of an older
// load survives, and every payload and row is freed once, on the GUI thread.
TEST_F(ListFixture, StressClearsAndReloadsWhileBuilding)
{
    DeathLog log;
    CKxTreelist list;
    CTreeModel *model = list.treeModel();
    // The tester sees the tree model through a proxy that shows each row's jid as its text (the
    // model's own display values are row-data pointers, which the tester takes for a fault);
    // the rows, their order and every change come through unaltered.
    JidTextProxy proxy;
    proxy.setSourceModel(model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::atomic<int> offGuiChanges { 0 };
    const auto onGuiOnly = [&offGuiChanges] {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offGuiChanges;
    };
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, onGuiOnly);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, onGuiOnly);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, onGuiOnly);
    QObject::connect(model, &QAbstractItemModel::dataChanged, onGuiOnly);

    auto controller = std::make_unique<ProbeController>(&log);
    controller->setTreelist(&list);
    controller->setShakeEnabled(false);
    QSignalSpy finish(controller.get(), &CKxBasicController::list_finish);

    constexpr int kGroups = 4;
    constexpr int kPerGroup = 300 / kScaleDown;
    constexpr int kTop = 150 / kScaleDown;
    constexpr int kRounds = 5;
    int queued = 0;
    int parents = 0;
    const auto load = [&](int round) {
        for (int g = 0; g < kGroups; ++g) {
            const QString group = QStringLiteral("g%1").arg(g);
            if (!controller->findItemIndex(group, QModelIndex()).isValid()) {
                controller->handOverRow(-1, new CountedRow(&log, group), QModelIndex(), 0,
                    CKxBasicController::INSERT_ROW);
                ++parents;
            }
        }
        for (int i = 0; i < kPerGroup; ++i) {
            for (int g = 0; g < kGroups; ++g) {
                const QModelIndex parent
                    = controller->findItemIndex(QStringLiteral("g%1").arg(g), QModelIndex());
                controller->queueRow(QStringLiteral("r%1-g%2-%3").arg(round).arg(g).arg(i), parent);
                ++queued;
            }
            if (i < kTop) {
                controller->queueRow(QStringLiteral("r%1-top-%2").arg(round).arg(i), QModelIndex());
                ++queued;
            }
        }
    };

    for (int round = 0; round < kRounds; ++round) {
        const int builtBefore = controller->builtCount();
        load(round);
        if (round == kRounds - 1)
            break;
        // Let the worker get going on this load, then pull the rows away under it.
        ASSERT_TRUE(kxtest::waitUntil([&] {
            return controller->builtCount() >= builtBefore + 250 / kScaleDown * (round + 1);
        }));
        switch (round % 3) {
        case 0:
            controller->clearRoot();
            break;
        case 1:
            for (int g = 0; g < kGroups; ++g)
                controller->clearChildren(
                    controller->findItemIndex(QStringLiteral("g%1").arg(g), QModelIndex()));
            controller->clearChildren(QModelIndex());
            break;
        default:
            for (int g = 0; g < kGroups; ++g)
                controller->removeIndex(
                    controller->findItemIndex(QStringLiteral("g%1").arg(g), QModelIndex()));
            controller->clearRoot();
            break;
        }
        EXPECT_EQ(list.getRootIndexRowCount(), 0);
    }

    // The last load completes: its rows alone, in the order they were queued.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return log.countKind(QStringLiteral("common")) == queued; }, 30000));
    const int last = kRounds - 1;
    QStringList top;
    for (int i = 0; i < kTop; ++i)
        top << QStringLiteral("r%1-top-%2").arg(last).arg(i);
    QStringList expectedRoot;
    for (int g = 0; g < kGroups; ++g)
        expectedRoot << QStringLiteral("g%1").arg(g);
    expectedRoot += top;
    EXPECT_EQ(rowJids(list), expectedRoot);
    for (int g = 0; g < kGroups; ++g) {
        QStringList rows;
        for (int i = 0; i < kPerGroup; ++i)
            rows << QStringLiteral("r%1-g%2-%3").arg(last).arg(g).arg(i);
        const QModelIndex parent
            = controller->findItemIndex(QStringLiteral("g%1").arg(g), QModelIndex());
        EXPECT_EQ(rowJids(list, parent), rows) << g;
        // The jid index agrees with a scan.
        for (int i = 0; i < kPerGroup; i += 37)
            EXPECT_EQ(controller->findItemIndex(rows.at(i), parent).row(), i);
    }
    EXPECT_EQ(offGuiChanges.load(), 0);
    EXPECT_TRUE(controller->builtOffGuiOnly());

    // Every row built either sits in the list or was freed, once.
    const int inList = list.getRootIndexRowCount() + kGroups * kPerGroup;
    const int built = controller->builtCount() + parents;
    EXPECT_EQ(log.countKind(QStringLiteral("row")), built - inList);
    controller->clearRoot();
    EXPECT_EQ(log.countKind(QStringLiteral("row")), built);
    controller.reset();
    EXPECT_EQ(log.countKind(QStringLiteral("common")), queued);
    EXPECT_TRUE(log.offGui().isEmpty()) << log.offGui().mid(0, 5).join(' ').toStdString();
}
