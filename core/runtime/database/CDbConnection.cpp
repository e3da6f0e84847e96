#include "runtime/database/CDbConnection.h"

#include "runtime/database/DatabaseLog.h"

#include <QAtomicInt>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

QAtomicInt g_nameCounter(1);
std::atomic<int> g_busyTimeoutMs { 5000 };

Qt::HANDLE currentThread()
{
    return QThread::currentThreadId();
}

QString threadSuffix(Qt::HANDLE thread)
{
    return QLatin1Char('_') + QString::number(reinterpret_cast<quintptr>(thread));
}

} // namespace

struct CDbConnection::Shared
{
    struct ThreadConnection
    {
        QString name;
        QSqlDatabase db;
        QHash<QString, QSqlQuery> queries;
    };

    QString name;
    mutable QMutex mutex;
    QString path;
    bool open = false;
    QHash<Qt::HANDLE, ThreadConnection> threads;

    ThreadConnection &connectionOf(Qt::HANDLE thread, const std::shared_ptr<Shared> &self);
    bool openHandle(ThreadConnection &conn);
    void closeHandle(ThreadConnection &conn);
    void dropThread(Qt::HANDLE thread);
    static void remove(ThreadConnection &conn);
};

namespace {

// The connections a thread made, removed as the thread ends (C++ runs these destructors on the
// ending thread, before Qt lets go of its thread data).
struct ThreadConnections
{
    std::vector<std::weak_ptr<CDbConnection::Shared>> owners;
    ~ThreadConnections()
    {
        const Qt::HANDLE thread = currentThread();
        for (const auto &owner : owners) {
            if (const auto shared = owner.lock())
                shared->dropThread(thread);
        }
    }
};

thread_local ThreadConnections t_connections;

} // namespace

CDbConnection::Shared::ThreadConnection &CDbConnection::Shared::connectionOf(
    Qt::HANDLE thread, const std::shared_ptr<Shared> &self)
{
    auto it = threads.find(thread);
    if (it == threads.end()) {
        ThreadConnection conn;
        conn.name = name + threadSuffix(thread);
        conn.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn.name);
        conn.db.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(g_busyTimeoutMs.load()));
        it = threads.insert(thread, conn);
        auto &owners = t_connections.owners;
        owners.erase(std::remove_if(owners.begin(), owners.end(),
                         [](const std::weak_ptr<Shared> &w) { return w.expired(); }),
            owners.end());
        owners.push_back(self);
    }
    ThreadConnection &conn = it.value();
    // Follow the object's state: open() or close() on another thread reaches this one here.
    if (open && !conn.db.isOpen())
        openHandle(conn);
    else if (!open && conn.db.isOpen())
        closeHandle(conn);
    return conn;
}

bool CDbConnection::Shared::openHandle(ThreadConnection &conn)
{
    if (path.isEmpty())
        return false;
    conn.db.setDatabaseName(path);
    if (!conn.db.open()) {
        qCDebug(lcKxDatabase) << "cannot open" << path << conn.db.lastError().text();
        return false;
    }
    QSqlQuery wal(conn.db);
    if (!wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        qCDebug(lcKxDatabase) << "no WAL journal for" << path << wal.lastError().text();
    return true;
}

void CDbConnection::Shared::closeHandle(ThreadConnection &conn)
{
    conn.queries.clear();
    conn.db.close();
}

void CDbConnection::Shared::remove(ThreadConnection &conn)
{
    conn.queries.clear();
    conn.db.close();
    conn.db = QSqlDatabase();
    QSqlDatabase::removeDatabase(conn.name);
}

void CDbConnection::Shared::dropThread(Qt::HANDLE thread)
{
    QMutexLocker lock(&mutex);
    auto it = threads.find(thread);
    if (it == threads.end())
        return;
    ThreadConnection conn = it.value();
    threads.erase(it);
    remove(conn);
}

CDbConnection::CDbConnection(const QString &name)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->name = name;
}

CDbConnection::~CDbConnection()
{
    QMutexLocker lock(&m_shared->mutex);
    QHash<Qt::HANDLE, Shared::ThreadConnection> threads;
    threads.swap(m_shared->threads);
    for (auto it = threads.begin(); it != threads.end(); ++it)
        Shared::remove(it.value());
}

QString CDbConnection::nextName(const QString &prefix)
{
    return prefix + QString::number(g_nameCounter.fetchAndAddOrdered(1));
}

int CDbConnection::busyTimeoutMs()
{
    return g_busyTimeoutMs.load();
}

void CDbConnection::setBusyTimeoutMs(int ms)
{
    g_busyTimeoutMs.store(ms < 0 ? 0 : ms);
}

QString CDbConnection::name() const
{
    return m_shared->name;
}

QString CDbConnection::threadConnectionName() const
{
    return m_shared->name + threadSuffix(currentThread());
}

QString CDbConnection::filePath() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->path;
}

void CDbConnection::setFilePath(const QString &path)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->path = path;
}

bool CDbConnection::open()
{
    QMutexLocker lock(&m_shared->mutex);
    Shared::ThreadConnection &conn = m_shared->connectionOf(currentThread(), m_shared);
    if (conn.db.isOpen())
        return true;
    const bool ok = m_shared->openHandle(conn);
    m_shared->open = ok;
    return ok;
}

void CDbConnection::close()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->open = false;
    auto it = m_shared->threads.find(currentThread());
    if (it != m_shared->threads.end())
        m_shared->closeHandle(it.value());
}

bool CDbConnection::isOpen() const
{
    return database().isOpen();
}

QSqlDatabase CDbConnection::database() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->connectionOf(currentThread(), m_shared).db;
}

QSqlQuery CDbConnection::cachedQuery(const QString &sql, bool *prepared) const
{
    QMutexLocker lock(&m_shared->mutex);
    Shared::ThreadConnection &conn = m_shared->connectionOf(currentThread(), m_shared);
    auto it = conn.queries.constFind(sql);
    if (it != conn.queries.constEnd()) {
        if (prepared)
            *prepared = true;
        return it.value();
    }
    QSqlQuery query(conn.db);
    const bool ok = query.prepare(sql);
    if (ok)
        conn.queries.insert(sql, query);
    if (prepared)
        *prepared = ok;
    return query;
}

bool CDbConnection::beginTransaction()
{
    QSqlQuery begin(database());
    return begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

bool CDbConnection::commitTransaction()
{
    return database().commit();
}

bool CDbConnection::rollbackTransaction()
{
    return database().rollback();
}
