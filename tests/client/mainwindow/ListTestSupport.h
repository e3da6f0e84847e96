#pragma once

// Surroundings of the list engine's tests: payloads and rows that log where they die, a latch to
// hold a builder, a controller whose builders the test drives, and a fixture with the client's
// installation, translations and application object.

#include "KxClientTestSupport.h"
#include "KxTestLoop.h"
#include "controls/CKxControls.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "foundation/CImageCache.h"
#include "foundation/ClientGlobals.h"
#include "mainwindow/CBasicControllerItem.h"
#include "mainwindow/CCommonItemData.h"
#include "mainwindow/CGenDataItemThread.h"
#include "mainwindow/CHistoryItemData.h"
#include "mainwindow/CKxBasicController.h"
#include "shell/CAppInstance.h"
#include "store/CRecentSessionItem.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace kxlisttest {

// Where each logged object died: its name and the thread it died on. Any thread.
class DeathLog
{
public:
    void record(const QString &name)
    {
        QMutexLocker lock(&m_mutex);
        m_names << name;
        ++m_kinds[name.section(QLatin1Char(':'), 0, 0)];
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            m_offGui << name;
    }
    int count(const QString &name) const
    {
        QMutexLocker lock(&m_mutex);
        return m_names.count(name);
    }
    // How many of a kind died: the kind is the name's part before ':' ("row", "common").
    int countKind(const QString &kind) const
    {
        QMutexLocker lock(&m_mutex);
        return m_kinds.value(kind);
    }
    QStringList names() const
    {
        QMutexLocker lock(&m_mutex);
        return m_names;
    }
    // The objects that died off the GUI thread.
    QStringList offGui() const
    {
        QMutexLocker lock(&m_mutex);
        return m_offGui;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_names;
    QHash<QString, int> m_kinds;
    QStringList m_offGui;
};

// A common-list record that logs "common:<id>".
class CountedCommon : public CCommonItemData
{
public:
    CountedCommon(DeathLog *log, const QString &id)
        : m_log(log)
    {
        m_id = id;
        m_name = id;
    }
    ~CountedCommon() override { m_log->record(QStringLiteral("common:") + m_id); }

private:
    DeathLog *m_log;
};

// A history record that logs "history:<id>".
class CountedHistory : public CHistoryItemData
{
public:
    CountedHistory(DeathLog *log, const QString &recordId, const QString &recordName = QString())
        : m_log(log)
    {
        id = recordId;
        name = recordName.isEmpty() ? recordId : recordName;
    }
    ~CountedHistory() override { m_log->record(QStringLiteral("history:") + id); }

private:
    DeathLog *m_log;
};

// A job record that logs "record:<jid>".
class CountedRecord : public CBasicControllerItem
{
public:
    CountedRecord(DeathLog *log, const QString &jid)
        : m_log(log)
    {
        m_jid = jid;
    }
    ~CountedRecord() override { m_log->record(QStringLiteral("record:") + m_jid); }

private:
    DeathLog *m_log;
};

// Row data that logs "row:<jid>".
class CountedRow : public CKxContactsTreeListData
{
public:
    CountedRow(DeathLog *log, const QString &jid)
        : m_log(log)
    {
        setJID(jid);
        setText(jid);
        setRowHeight(20);
    }
    ~CountedRow() override { m_log->record(QStringLiteral("row:") + getJID()); }

private:
    DeathLog *m_log;
};

// Holds a builder until the test opens it; tells the test when a builder waits.
class Latch
{
public:
    void wait()
    {
        QMutexLocker lock(&m_mutex);
        m_waiting = true;
        while (!m_open)
            m_condition.wait(&m_mutex);
    }
    void open()
    {
        QMutexLocker lock(&m_mutex);
        m_open = true;
        m_condition.wakeAll();
    }
    bool waiting() const
    {
        QMutexLocker lock(&m_mutex);
        return m_waiting;
    }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_condition;
    bool m_open = false;
    bool m_waiting = false;
};

// A controller whose common jobs (kind 24) build CountedRow rows with the flags the test gives,
// and whose conversation jobs (16, 17) build one row per session. beforeBuild runs on the worker
// before each job; the order of the built jobs and the threads they ran on are kept.
class ProbeController : public CKxBasicController
{
public:
    explicit ProbeController(DeathLog *log)
        : m_log(log)
    {
    }
    ~ProbeController() override { stopWorker(); }

    // Queues one row for the jid under the parent.
    void queueRow(
        const QString &jid, const QModelIndex &parent, int row = -1, int flags = INSERT_ROW)
    {
        CGenDataJob job;
        job.kind = GENDATA_JOB_COMMON;
        job.payload = new CountedCommon(m_log, jid);
        job.parent = parent;
        job.row = row;
        job.inputs = std::make_shared<const int>(flags);
        queueJob(job);
    }

    QStringList builtOrder() const
    {
        QMutexLocker lock(&m_mutex);
        return m_built;
    }
    bool builtOffGuiOnly() const
    {
        QMutexLocker lock(&m_mutex);
        return m_builtOnGui == 0;
    }
    int builtCount() const { return m_builtCount.load(); }
    // How many jobs of a kind the worker was given to build.
    int jobsOfKind(int kind) const
    {
        QMutexLocker lock(&m_mutex);
        return m_kinds.count(kind);
    }

    std::function<void(const CGenDataJob &)> beforeBuild;
    using CKxBasicController::handOverRow;

protected:
    void buildJob(const CGenDataJob &job) override
    {
        if (beforeBuild)
            beforeBuild(job);
        {
            QMutexLocker lock(&m_mutex);
            m_kinds << job.kind;
        }
        QString jid;
        int flags = INSERT_ROW;
        if (job.kind == GENDATA_JOB_COMMON) {
            jid = static_cast<const CCommonItemData *>(job.payload)->m_id;
            if (job.inputs)
                flags = *std::static_pointer_cast<const int>(job.inputs);
            // No flags: a job that builds nothing, to know when the ones before it are done.
            if (flags == 0)
                return;
        } else if (job.kind == GENDATA_JOB_SESSION_APPEND
            || job.kind == GENDATA_JOB_SESSION_FIRST) {
            jid = static_cast<const CRecentSessionItem *>(job.payload)->m_strJID;
        } else {
            CKxBasicController::buildJob(job);
            return;
        }
        {
            QMutexLocker lock(&m_mutex);
            m_built << jid;
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ++m_builtOnGui;
        }
        ++m_builtCount;
        handOverRow(job.kind == GENDATA_JOB_SESSION_FIRST ? 0 : job.row, new CountedRow(m_log, jid),
            job.parent, 0, flags);
    }

private:
    DeathLog *m_log;
    mutable QMutex m_mutex;
    QStringList m_built;
    QList<int> m_kinds;
    int m_builtOnGui = 0;
    std::atomic<int> m_builtCount { 0 };
};

// The JIDs of the rows under a parent, in order.
inline QStringList rowJids(const CKxTreelist &list, const QModelIndex &parent = QModelIndex())
{
    QStringList jids;
    const CTreeModel *model = list.treeModel();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const CKxTreeListData *data
            = CKxTreeListItem::listItemData(model->index(row, 0, parent).data());
        jids << (data ? data->getJID() : QStringLiteral("<none>"));
    }
    return jids;
}

// The client's installation with its translations in English, the model hub up and the UI
// factor 1; the application object goes at the end.
class ListFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_installation.isReady());
        ASSERT_TRUE(m_installation.startHub());
        ASSERT_TRUE(m_installation.useLanguage(0));
        KxClient::setUIFactor(1.0);
        CKxControls::setUIFactor(1.0);
    }
    void TearDown() override { CAppInstance::Release(); }

    kxclienttest::ClientInstallation m_installation;
};

// A probe controller on a tree list, and the log its payloads and rows die into.
class ProbeFixture : public ListFixture
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        m_controller = std::make_unique<ProbeController>(&m_log);
        m_controller->setTreelist(&m_list);
        m_controller->setShakeEnabled(false);
    }
    void TearDown() override
    {
        m_controller.reset();
        ListFixture::TearDown();
    }

    // A row put in on the GUI thread; its index.
    QModelIndex add(const QString &jid, const QModelIndex &parent = QModelIndex())
    {
        m_controller->handOverRow(
            -1, new CountedRow(&m_log, jid), parent, 0, CKxBasicController::INSERT_ROW);
        return at(jid, parent);
    }
    QModelIndex at(const QString &jid, const QModelIndex &parent = QModelIndex()) const
    {
        return m_controller->findItemIndex(jid, parent);
    }
    // Waits until every job queued so far was built and what it handed over reached the GUI
    // thread: a job that builds nothing goes last, and its record dies after it.
    bool settle()
    {
        const QString marker = QStringLiteral("settle-%1").arg(++m_settles);
        m_controller->queueRow(marker, QModelIndex(), -1, 0);
        return kxtest::waitUntil(
            [&] { return m_log.count(QStringLiteral("common:") + marker) == 1; });
    }

    DeathLog m_log;
    CKxTreelist m_list;
    std::unique_ptr<ProbeController> m_controller;
    int m_settles = 0;
};

} // namespace kxlisttest
