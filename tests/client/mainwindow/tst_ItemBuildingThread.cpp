#include "ListTestSupport.h"
#include "directory/types/CIMOrgDeptParam.h"
#include "directory/types/CIMOrgUserParam.h"
#include "directory/types/CIMVCardParam.h"
#include "mainwindow/CTeamSearchRecord.h"
#include "models/people/CIMRosterModel.h"
#include "store/CRecentSessionItem.h"
#include "teams/CTeamMemberParam.h"

#include <QPointer>
#include <QSignalSpy>

using namespace kxlisttest;

namespace {

class ItemBuildingThread : public ProbeFixture
{
protected:
    // Waits until the worker finished as many bursts.
    static bool settle(int finishes, QSignalSpy &spy)
    {
        return kxtest::waitUntil([&] { return spy.count() >= finishes; });
    }
};

// The objects the thread releases by signal (cards and sessions have no log of their own), by
// the names the test gave them: the thread's own slot deletes them before this one is told, so
// only the pointers are looked at. Also whether any release came off the GUI thread.
class ReleaseWatch : public QObject
{
public:
    explicit ReleaseWatch(CGenDataItemThread *thread)
    {
        connect(thread, &CGenDataItemThread::deleteItem, this,
            [this](int type, void *item) { note(QStringLiteral("item%1").arg(type), item); });
        connect(thread, &CGenDataItemThread::deleteBoolType, this,
            [this](bool *value) { note(QStringLiteral("bool"), value); });
        connect(thread, &CGenDataItemThread::deleteVcardItem, this,
            [this](CIMVCardParam *card) { note(QStringLiteral("card"), card); });
        connect(thread, &CGenDataItemThread::deleteBasciControllerItem, this,
            [this](CBasicControllerItem *record) { note(QStringLiteral("record"), record); });
    }
    template <class T> T *named(T *object, const QString &name)
    {
        m_names.insert(object, name);
        return object;
    }
    QStringList released;
    bool offGui = false;

private:
    void note(const QString &what, const void *object)
    {
        const QString name = m_names.value(object);
        released << (name.isEmpty() ? what : what + QLatin1Char(':') + name);
        offGui |= QThread::currentThread() != thread();
    }
    QHash<const void *, QString> m_names;
};

CGenDataJob sessionJob(
    const QString &jid, const QModelIndex &parent, DeathLog *log, ReleaseWatch &watch)
{
    auto *session = watch.named(new CRecentSessionItem, jid);
    session->m_strJID = jid;
    CGenDataJob job;
    job.kind = GENDATA_JOB_SESSION_APPEND;
    job.payload = session;
    job.card = watch.named(new CIMVCardParam, jid);
    job.extra = watch.named(new CountedRecord(log, jid), jid);
    job.parent = parent;
    return job;
}

} // namespace

// A burst queued while the worker is held is built in order, and list_finish comes once, after
// the last row reached the model; every payload and row dies on the GUI thread.
TEST_F(ItemBuildingThread, BuildsABurstInOrderWithOneFinish)
{
    Latch latch;
    m_controller->beforeBuild = [&latch](const CGenDataJob &job) {
        if (static_cast<const CCommonItemData *>(job.payload)->m_id == QLatin1String("j0"))
            latch.wait();
    };
    QSignalSpy finish(m_controller.get(), &CKxBasicController::list_finish);
    QStringList expected;
    int rowsAtFinish = -1;
    QObject::connect(m_controller.get(), &CKxBasicController::list_finish, m_controller.get(),
        [&] { rowsAtFinish = m_list.getRootIndexRowCount(); });
    for (int i = 0; i < 50; ++i) {
        m_controller->queueRow(QStringLiteral("j%1").arg(i), QModelIndex());
        expected << QStringLiteral("j%1").arg(i);
        if (i == 0) {
            ASSERT_TRUE(kxtest::waitUntil([&] { return latch.waiting(); }));
        }
    }
    latch.open();
    ASSERT_TRUE(settle(1, finish));
    EXPECT_EQ(m_controller->builtOrder(), expected);
    EXPECT_TRUE(m_controller->builtOffGuiOnly());
    EXPECT_EQ(rowJids(m_list), expected);
    EXPECT_EQ(rowsAtFinish, 50);
    EXPECT_EQ(m_log.countKind(QStringLiteral("common")), 50);

    // A second burst brings one more list_finish: count the passes that would bring a third.
    m_controller->queueRow(QStringLiteral("late"), QModelIndex());
    ASSERT_TRUE(settle(2, finish));
    EXPECT_TRUE(kxtest::waitUntil([&] { return m_log.count(QStringLiteral("common:late")) == 1; }));
    m_controller->clearRoot();
    EXPECT_EQ(m_log.countKind(QStringLiteral("row")), 51);
    m_controller.reset();
    EXPECT_EQ(finish.count(), 2);
    EXPECT_TRUE(m_log.offGui().isEmpty()) << m_log.offGui().join(' ').toStdString();
}

// cancelJobs takes only that parent's queued jobs off, releasing their objects (for a
// conversation job: session, card and record) on the GUI thread; the others build in order.
TEST_F(ItemBuildingThread, CancelReleasesOnlyThatParentsJobs)
{
    const QModelIndex a = add(QStringLiteral("A"));
    const QModelIndex b = add(QStringLiteral("B"));
    Latch latch;
    m_controller->beforeBuild = [&latch](const CGenDataJob &job) {
        if (job.kind == GENDATA_JOB_COMMON
            && static_cast<const CCommonItemData *>(job.payload)->m_id == QLatin1String("hold"))
            latch.wait();
    };
    m_controller->queueRow(QStringLiteral("hold"), QModelIndex());
    ASSERT_TRUE(kxtest::waitUntil([&] { return latch.waiting(); }));
    ReleaseWatch watch(m_controller->worker());
    m_controller->queueJob(sessionJob(QStringLiteral("sa1"), a, &m_log, watch));
    m_controller->queueRow(QStringLiteral("b1"), b);
    m_controller->queueJob(sessionJob(QStringLiteral("sa2"), a, &m_log, watch));
    m_controller->queueRow(QStringLiteral("b2"), b);
    EXPECT_TRUE(m_controller->worker()->cancelJobs(a));
    EXPECT_EQ(m_controller->worker()->pendingJobCount(), 2);
    EXPECT_EQ(watch.released,
        QStringList(
            { "item16:sa1", "card:sa1", "record:sa1", "item16:sa2", "card:sa2", "record:sa2" }));
    EXPECT_EQ(m_log.count(QStringLiteral("record:sa1")), 1);
    EXPECT_EQ(m_log.count(QStringLiteral("common:b1")), 0);

    QSignalSpy finish(m_controller.get(), &CKxBasicController::list_finish);
    latch.open();
    ASSERT_TRUE(settle(1, finish));
    EXPECT_EQ(m_controller->builtOrder(), QStringList({ "hold", "b1", "b2" }));
    EXPECT_EQ(rowJids(m_list, m_controller->findItemIndex(QStringLiteral("B"), QModelIndex())),
        QStringList({ "b1", "b2" }));
    EXPECT_EQ(m_list.treeModel()->rowCount(a), 0);
    EXPECT_FALSE(watch.offGui);
}

// A parent cleared, or removed, while its job is being built gets no row: the row is dropped
// and freed on the GUI thread. A job queued after the clear builds as usual.
TEST_F(ItemBuildingThread, ClearedParentGetsNoLateRow)
{
    struct Row
    {
        const char *name;
        bool removeParent; // else clear its rows
    };
    for (const Row &row : { Row { "cleared", false }, Row { "removed", true } }) {
        SCOPED_TRACE(row.name);
        const QString parentJid = QStringLiteral("P-") + row.name;
        const QModelIndex parent = add(parentJid);
        m_controller->queueRow(QStringLiteral("old-") + row.name, parent);
        QSignalSpy finish(m_controller.get(), &CKxBasicController::list_finish);
        ASSERT_TRUE(settle(1, finish));
        ASSERT_EQ(m_list.treeModel()->rowCount(parent), 1);

        Latch latch;
        const QString late = QStringLiteral("late-") + row.name;
        m_controller->beforeBuild = [&latch, late](const CGenDataJob &job) {
            if (static_cast<const CCommonItemData *>(job.payload)->m_id == late)
                latch.wait();
        };
        m_controller->queueRow(late, parent);
        ASSERT_TRUE(kxtest::waitUntil([&] { return latch.waiting(); }));
        if (row.removeParent)
            m_controller->removeIndex(parent);
        else
            m_controller->clearChildren(parent);
        latch.open();
        ASSERT_TRUE(
            kxtest::waitUntil([&] { return m_log.count(QStringLiteral("row:") + late) == 1; }));
        ASSERT_TRUE(settle(2, finish));
        m_controller->beforeBuild = nullptr;

        const QModelIndex now = m_controller->findItemIndex(parentJid, QModelIndex());
        EXPECT_EQ(now.isValid(), !row.removeParent);
        for (const QModelIndex &top : { QModelIndex(), now })
            EXPECT_FALSE(rowJids(m_list, top).contains(late));
        if (!row.removeParent) {
            EXPECT_EQ(m_list.treeModel()->rowCount(now), 0);
            m_controller->queueRow(QStringLiteral("new-") + row.name, now);
            ASSERT_TRUE(settle(3, finish));
            EXPECT_EQ(rowJids(m_list, now), QStringList({ QStringLiteral("new-") + row.name }));
        }
    }
    EXPECT_TRUE(m_log.offGui().isEmpty()) << m_log.offGui().join(' ').toStdString();
}

// stop returns on an idle worker; a controller deleted with jobs queued releases their objects
// on the GUI thread and builds none of them.
TEST_F(ItemBuildingThread, StopsIdleAndDropsQueuedJobsOnDeletion)
{
    m_controller->queueRow(QStringLiteral("first"), QModelIndex());
    QSignalSpy finish(m_controller.get(), &CKxBasicController::list_finish);
    ASSERT_TRUE(settle(1, finish));
    CGenDataItemThread *worker = m_controller->worker();
    ASSERT_TRUE(worker->isRunning());
    worker->stop();
    EXPECT_TRUE(worker->isFinished());
    EXPECT_TRUE(worker->stopRequested());

    // A fresh controller whose worker is held in its first job while more are queued; the job
    // being built ends when the stop is asked.
    auto controller = std::make_unique<ProbeController>(&m_log);
    CKxTreelist list;
    controller->setTreelist(&list);
    CGenDataItemThread *held = nullptr;
    std::atomic<bool> entered { false };
    controller->beforeBuild = [&](const CGenDataJob &job) {
        if (static_cast<const CCommonItemData *>(job.payload)->m_id != QLatin1String("q0"))
            return;
        entered = true;
        while (!held->stopRequested())
            QThread::yieldCurrentThread();
    };
    controller->ensureThread();
    held = controller->worker();
    for (int i = 0; i < 5; ++i)
        controller->queueRow(QStringLiteral("q%1").arg(i), QModelIndex());
    ASSERT_TRUE(kxtest::waitUntil([&] { return entered.load(); }));
    QPointer<CGenDataItemThread> gone(held);
    controller.reset();
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(m_log.count(QStringLiteral("common:q%1").arg(i)), 1) << i;
    EXPECT_EQ(m_log.count(QStringLiteral("common:q0")), 1);
    // Only the held job was built; its row never reached a list.
    EXPECT_EQ(m_log.count(QStringLiteral("row:q0")), 1);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(m_log.count(QStringLiteral("row:q%1").arg(i)), 0) << i;
    EXPECT_TRUE(kxtest::waitUntil([&] { return gone.isNull(); }));
    EXPECT_TRUE(m_log.offGui().isEmpty()) << m_log.offGui().join(' ').toStdString();
}

// The release table by kind: what a dropped job lets go of, and that a built organisation job
// leaves its payload to the row. A conversation job without a session builds nothing but still
// releases its card and record; a kind outside the table releases nothing.
TEST_F(ItemBuildingThread, ReleasesByKind)
{
    m_controller->ensureThread();
    CGenDataItemThread *worker = m_controller->worker();
    ReleaseWatch watch(worker);
    const auto card
        = [&watch](const char *uid) { return watch.named(new CIMVCardParam, QLatin1String(uid)); };
    struct Row
    {
        const char *name;
        CGenDataJob job;
        QStringList released;
    };
    std::vector<Row> rows;
    const auto add = [&rows](const char *name, int kind, void *payload, void *c, void *extra,
                         QStringList released) {
        CGenDataJob job;
        job.kind = kind;
        job.payload = payload;
        job.card = c;
        job.extra = extra;
        rows.push_back({ name, job, released });
    };
    add("department", GENDATA_JOB_ORG_DEPT, new CIMOrgDeptParam, nullptr, nullptr, { "item0" });
    add("organisation user", GENDATA_JOB_ORG_USER, new CIMOrgUserParam, card("u1"), new bool(true),
        { "item1", "card:u1", "bool" });
    add("user update", GENDATA_JOB_ORG_UPDATE_USER, card("u2"), nullptr,
        watch.named(new CountedRecord(&m_log, QStringLiteral("u2")), QStringLiteral("u2")),
        { "card:u2", "record:u2" });
    add("contact", GENDATA_JOB_CONTACT_REPLACE, new CIMRosterItem, card("u3"), nullptr,
        { "item4", "card:u3" });
    add("team member", GENDATA_JOB_DISCUSSION_MEMBER, new CTeamMemberParam, card("u4"), nullptr,
        { "item13", "card:u4" });
    add("removal", GENDATA_JOB_REMOVE, new QString(QStringLiteral("x")), nullptr, nullptr,
        { "item20" });
    add("head photo", GENDATA_JOB_HEAD_PHOTO,
        watch.named(new CountedRecord(&m_log, QStringLiteral("u5")), QStringLiteral("u5")),
        card("u5"), nullptr, { "record:u5", "card:u5" });
    add("team search", GENDATA_JOB_TEAM_SEARCH, new CTeamSearchRecord, nullptr, nullptr,
        { "item11" });
    CGenDataJob empty = sessionJob(QStringLiteral("s0"), QModelIndex(), &m_log, watch);
    delete static_cast<CRecentSessionItem *>(empty.payload);
    empty.payload = nullptr;
    rows.push_back({ "conversation without session", empty, { "item16", "card:s0", "record:s0" } });
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        watch.released.clear();
        EXPECT_FALSE(worker->processJob(row.job, true));
        EXPECT_EQ(watch.released, row.released) << watch.released.join(' ').toStdString();
    }

    CGenDataJob unknown;
    unknown.kind = 15;
    unknown.payload = new CountedCommon(&m_log, QStringLiteral("unknown"));
    watch.released.clear();
    EXPECT_FALSE(worker->processJob(unknown, true));
    EXPECT_TRUE(watch.released.isEmpty());
    EXPECT_EQ(m_log.count(QStringLiteral("common:unknown")), 0);
    delete static_cast<CountedCommon *>(unknown.payload);

    // Built, a department job leaves its payload to the row it made.
    auto *department = new CIMOrgDeptParam;
    CGenDataJob built;
    built.kind = GENDATA_JOB_ORG_DEPT;
    built.payload = department;
    QSignalSpy finish(m_controller.get(), &CKxBasicController::list_finish);
    watch.released.clear();
    m_controller->queueJob(built);
    ASSERT_TRUE(settle(1, finish));
    EXPECT_TRUE(watch.released.isEmpty());
    delete department;
    EXPECT_FALSE(watch.offGui);
}
