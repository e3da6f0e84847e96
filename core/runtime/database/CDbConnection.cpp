#include "runtime/database/CDbConnection.h"

#include "runtime/database/CDbStatement.h"
#include "runtime/database/DatabaseLog.h"

#include <QAtomicInt>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <vector>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QAtomicInt g_nameCounter(1);
std::atomic<quint64> g_openCounter { 0 };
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
        // The driver's own handle (the plugin and the core share the system's SQLite).
        sqlite3 *native = nullptr;
        // Which opening of the handle this is, unique in the process (0 while closed).
        quint64 opened = 0;
        // Keyed by the text's storage: a caller keeps its statement text, so a lookup is one
        // pointer (a text that only reuses the address is told apart by comparing it).
        std::shared_ptr<QHash<const void *, CDbStatement *>> statements
            = std::make_shared<QHash<const void *, CDbStatement *>>();
        void finalize()
        {
            qDeleteAll(*statements);
            statements->clear();
        }
    };

    QString name;
    mutable QMutex mutex;
    QString path;
    bool open = false;
    QHash<Qt::HANDLE, ThreadConnection> threads;

    ThreadConnection &connectionOf(Qt::HANDLE thread, const std::shared_ptr<Shared> &self);
    bool openHandle(ThreadConnection &conn);
    static void closeHandle(ThreadConnection &conn);
    static CDbStatement *statementOf(ThreadConnection &conn, const QString &sql);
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

namespace {

// A database holds the user's messages, contacts or logins: only its owner may read it. A new
// file is made 0600 before SQLite opens it (its journal files take the database's mode), and
// one of ours an earlier version made with the umask is narrowed, its journal files too.
void keepDatabasePrivate(const QString &path)
{
    if (path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file:")))
        return;
    const QByteArray native = QFile::encodeName(path);
    const int made = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made >= 0) {
        ::close(made);
        return;
    }
    for (const char *suffix : { "", "-wal", "-shm" }) {
        const QByteArray file = native + suffix;
        const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()
            && (st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 0700) != 0)
            qCWarning(lcKxDatabase) << "cannot make" << QFile::decodeName(file) << "private";
        ::close(fd);
    }
}

} // namespace

bool CDbConnection::Shared::openHandle(ThreadConnection &conn)
{
    if (path.isEmpty())
        return false;
    keepDatabasePrivate(path);
    conn.db.setDatabaseName(path);
    if (!conn.db.open()) {
        qCDebug(lcKxDatabase) << "cannot open" << path << conn.db.lastError().text();
        return false;
    }
    QSqlQuery wal(conn.db);
    if (!wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        qCDebug(lcKxDatabase) << "no WAL journal for" << path << wal.lastError().text();
    const QVariant handle = conn.db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        conn.native = *static_cast<sqlite3 *const *>(handle.constData());
    conn.opened = ++g_openCounter;
    return true;
}

void CDbConnection::Shared::closeHandle(ThreadConnection &conn)
{
    conn.finalize();
    conn.native = nullptr;
    conn.opened = 0;
    conn.db.close();
}

void CDbConnection::Shared::remove(ThreadConnection &conn)
{
    closeHandle(conn);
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

CDbStatement *CDbConnection::cachedStatement(const QString &sql) const
{
    QMutexLocker lock(&m_shared->mutex);
    return Shared::statementOf(m_shared->connectionOf(currentThread(), m_shared), sql);
}

CDbStatement *CDbConnection::Shared::statementOf(ThreadConnection &conn, const QString &sql)
{
    if (!conn.native)
        return nullptr;
    CDbStatement *&statement = (*conn.statements)[sql.constData()];
    // A text that only reuses the address, or one that did not prepare (a busy schema, a table
    // made since): prepared anew.
    if (statement && (statement->sql() != sql || !statement->isPrepared())) {
        delete statement;
        statement = nullptr;
    }
    if (!statement)
        statement = new CDbStatement(conn.native, sql);
    return statement;
}

std::unique_ptr<CDbStatement> CDbConnection::prepare(const QString &sql) const
{
    QMutexLocker lock(&m_shared->mutex);
    Shared::ThreadConnection &conn = m_shared->connectionOf(currentThread(), m_shared);
    if (!conn.native)
        return nullptr;
    return std::make_unique<CDbStatement>(conn.native, sql);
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

namespace {

// The pager's version counts every change its reads have found and every commit made through
// the handle.
CDbConnection::ChangeStamp pagerStamp(sqlite3 *native, quint64 opened)
{
    unsigned int version = 0;
    if (!native
        || sqlite3_file_control(native, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return CDbConnection::ChangeStamp();
    CDbConnection::ChangeStamp stamp;
    stamp.opened = opened;
    stamp.dataVersion = version;
    return stamp;
}

} // namespace

CDbConnection::ChangeStamp CDbConnection::changeStamp() const
{
    // One read, the cheapest there is, brings the pager up to date with the file.
    static const QString dataVersion = QStringLiteral("PRAGMA data_version");
    QMutexLocker lock(&m_shared->mutex);
    Shared::ThreadConnection &conn = m_shared->connectionOf(currentThread(), m_shared);
    CDbStatement *statement = Shared::statementOf(conn, dataVersion);
    if (!statement)
        return ChangeStamp();
    const bool read = statement->next();
    statement->reset();
    return read ? pagerStamp(conn.native, conn.opened) : ChangeStamp();
}

CDbConnection::ChangeStamp CDbConnection::lastReadStamp() const
{
    QMutexLocker lock(&m_shared->mutex);
    const Shared::ThreadConnection &conn = m_shared->connectionOf(currentThread(), m_shared);
    return pagerStamp(conn.native, conn.opened);
}

bool CDbConnection::inTransaction() const
{
    QMutexLocker lock(&m_shared->mutex);
    const Shared::ThreadConnection &conn = m_shared->connectionOf(currentThread(), m_shared);
    return conn.native && !sqlite3_get_autocommit(conn.native);
}
