#pragma once

#include "runtime/KxCore2Global.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

class CDbStatement;

// One SQLite file reached from any number of threads. QtSql ties a connection to the thread that
// made it, so every thread gets a connection of its own on first use, named after this object and
// the thread. Each runs in WAL mode with a busy time-out: a reader never waits for the writer, and
// two writers of different threads wait for each other instead of failing at once. A thread's
// connection is removed when the thread ends or when this object is destroyed, whichever is first.
// Every operation acts on the calling thread's connection.
class KXCORE2_EXPORT CDbConnection
{
public:
    explicit CDbConnection(const QString &name);
    ~CDbConnection();
    CDbConnection(const CDbConnection &) = delete;
    CDbConnection &operator=(const CDbConnection &) = delete;

    // prefix + the next number of one counter shared by the whole process, starting at 1.
    static QString nextName(const QString &prefix);

    // How long a statement waits for another connection's lock; 5000 ms unless changed. Applies
    // to connections made from then on.
    static int busyTimeoutMs();
    static void setBusyTimeoutMs(int ms);

    QString name() const;
    // The calling thread's connection name: name() + "_" + the thread id.
    QString threadConnectionName() const;

    QString filePath() const;
    // Used by connections opened from then on.
    void setFilePath(const QString &path);

    // Opens the calling thread's connection; true at once when it is open already. Once open, the
    // object opens each other thread's connection on that thread's first use. False when the path
    // is empty or the file cannot be opened.
    bool open();
    // Closes the calling thread's connection; the other threads' connections close at their next
    // use.
    void close();
    bool isOpen() const;

    // The calling thread's handle, opened while the object is open. Use it on this thread only.
    QSqlDatabase database() const;

    // A statement of the calling thread's connection through SQLite's own interface, prepared
    // once per thread and kept until the connection closes (one that did not prepare is tried
    // again at the next call); use it at once, by one caller at a time. Null while the
    // connection is not open; check isPrepared.
    CDbStatement *cachedStatement(const QString &sql) const;
    // A statement of the calling thread's connection for one use; null while it is not open.
    // Destroy it before the connection closes.
    std::unique_ptr<CDbStatement> prepare(const QString &sql) const;

    // A write transaction (BEGIN IMMEDIATE: it waits for the write lock up front, so it cannot
    // fail half-way for a lock another thread took after it began).
    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();
    // What the calling thread's connection can tell of changes to its database: two stamps
    // are equal only while its reads saw the same file (nothing committed through it or through
    // another connection, the schema kept, the handle not opened anew). Invalid while it is not
    // open. changeStamp reads the file (one statement); lastReadStamp runs none and stamps
    // what the connection's last statement saw.
    struct ChangeStamp
    {
        quint64 opened = 0;
        quint32 dataVersion = 0;
        bool isValid() const { return opened != 0; }
        bool operator==(const ChangeStamp &o) const
        {
            return opened == o.opened && dataVersion == o.dataVersion;
        }
        bool operator!=(const ChangeStamp &o) const { return !(*this == o); }
    };
    ChangeStamp changeStamp() const;
    ChangeStamp lastReadStamp() const;
    // Whether a transaction is open on the calling thread's connection (SQLite ends one by
    // itself after some errors: a full disk, an I/O error).
    bool inTransaction() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};
