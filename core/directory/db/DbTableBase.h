#pragma once

#include "directory/db/RecordBase.h"
#include "directory/db/SelectionCriteriaBase.h"
#include "runtime/KxCore2Global.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class CDbStatement;
class ImDbDatabase;

// The texts of one table (its CREATE and INSERT statements and the column list its reads name).
struct DbTableTexts
{
    const char *name;
    const char *createSql;
    const char *insertSql;
    const char *columns;
};

// What the generated table classes share: every statement runs on the calling thread's connection
// of the owning database object with its values bound, and, apart from CREATE TABLE, while the
// table class's one process-wide mutex is held. Each table class makes public the operations its
// table has.
class KXCORE2_EXPORT DbTableBase
{
public:
    virtual ~DbTableBase();
    DbTableBase(const DbTableBase &) = delete;
    DbTableBase &operator=(const DbTableBase &) = delete;

    ImDbDatabase *owner() const { return m_db; }
    // A layout version as a number, its dots removed: "1.1.3" -> 113; 0 when it is none.
    static int versionNumber(const QString &version);
    QString tableName() const { return QString::fromLatin1(m_texts.name); }
    // The table's CREATE and INSERT texts and the column list its reads name.
    QString createStatement() const { return QString::fromLatin1(m_texts.createSql); }
    QString insertStatement() const { return m_insertSql; }
    QString columnList() const { return QString::fromLatin1(m_texts.columns); }

protected:
    // How add reports a failure; both are warnings.
    enum class AddLog {
        Debug, // the statement and the database's error
        LogWindow, // the statement alone, in the log window's wording
    };

    // keyColumn: the key column of the table's record kind, whose look-up statement each thread
    // prepares once (empty: prepared at each look-up).
    DbTableBase(ImDbDatabase *db, const DbTableTexts &texts, QMutex &mutex,
        const QString &keyColumn = QString());

    QSqlDatabase database() const;
    QMutex &mutex() const { return m_mutex; }

    bool createTable();
    bool addRecord(const RecordBase &record, AddLog log = AddLog::Debug);
    // Executes a bound insert (null: the connection is not open) under the table mutex and
    // reports failures as add does; true when exactly one row went in, its row id in *insertId.
    bool execInsert(CDbStatement *insert, AddLog log = AddLog::Debug, qint64 *insertId = nullptr);
    bool selectByKey(const QString &key, RecordBase &record);
    bool update(const RecordBase &record);
    // Column names must be columns of the record kind (sample); an unknown one writes nothing.
    bool updateByKey(
        const QString &key, const QHash<QString, QVariant> &values, const RecordBase &sample);
    // True only when exactly one row was deleted.
    bool deleteByKey(const QString &keyColumn, const QString &key);

    template <class Record> bool insertOrUpdate(const Record &record)
    {
        Record existing;
        if (selectByKey(record.keyValue().toString(), existing))
            return update(record);
        return addRecord(record);
    }

    template <class Record>
    bool selectRecords(QList<Record> &rows, const SelectionCriteriaBase &criteria)
    {
        rows.clear();
        return selectRows(criteria, [&rows](const QSqlQuery &query, int columns) {
            Record record;
            readRow(query, columns, record);
            rows.append(record);
        });
    }

    // Binds the value at the position; a null text is bound as an empty text.
    static void bind(QSqlQuery &query, int index, const QVariant &value);
    // Prepares the statement with its values bound (nothing to prepare without values), then
    // runs it: the two halves of exec, so a lock can be taken between them.
    static bool prepareBound(QSqlQuery &query, const QString &sql, const QVariantList &values);
    static bool runBound(QSqlQuery &query, const QString &sql, const QVariantList &values);
    // Runs the statement with the values bound, holding no lock; rows affected on success.
    static bool exec(QSqlQuery &query, const QString &sql, const QVariantList &values = {});
    // The same under the table mutex.
    bool execLocked(
        const QString &sql, const QVariantList &values = {}, int *rowsAffected = nullptr);
    // "select <columns> from <table>" + condition, order and limit of the criteria.
    QString selectText(const QString &what, const SelectionCriteriaBase &criteria) const;
    // Copies the row's columns (the first columns of the query) into the record by position and
    // marks them unchanged.
    static void readRow(const QSqlQuery &query, int columns, RecordBase &record);
    // Runs a read through SQLite's own interface, holding no lock: onRow for each row; false
    // when the statement did not run (the rows read until an error stay read).
    bool readRows(const QString &sql, const QVariantList &values,
        const std::function<void(const CDbStatement &)> &onRow) const;
    // The same with the statement prepared once per thread and connection, for reads that run
    // at every key: sql must be stored for the life of the table (the cache is keyed by where
    // the text is stored).
    bool readCachedRows(const QString &sql, const QVariantList &values,
        const std::function<void(const CDbStatement &)> &onRow) const;
    static void readRow(const CDbStatement &statement, int columns, RecordBase &record);
    // Calls onRow with each row and the query's column count; true when a row came back.
    bool selectRows(const SelectionCriteriaBase &criteria,
        const std::function<void(const QSqlQuery &, int)> &onRow);
    // Runs a read of the whole statement under the table mutex, as selectRows does.
    bool selectRows(const QString &sql, const QVariantList &values,
        const std::function<void(const QSqlQuery &, int)> &onRow);

    ImDbDatabase *m_db;
    const DbTableTexts &m_texts;
    const QString m_insertSql;

private:
    QString selectByKeyText(const QString &keyColumn) const;
    static bool stepRows(
        CDbStatement &statement, const std::function<void(const CDbStatement &)> &onRow);

    QMutex &m_mutex;
    const QString m_keyColumn;
    // The key look-up's text, kept for the life of the table: the connection's statement cache
    // is keyed by the text's storage.
    const QString m_selectByKeySql;
};

// The typed operations of a table family; each table class makes public those its table has.
template <class Record, class Criteria> class DbTable : public DbTableBase
{
protected:
    DbTable(ImDbDatabase *db, const DbTableTexts &texts, QMutex &mutex)
        : DbTableBase(db, texts, mutex, Record().fieldName(Record().keyIndex()))
    {
    }

    bool add(const Record &record) { return addRecord(record); }
    bool insertOrUpdate(const Record &record) { return DbTableBase::insertOrUpdate(record); }
    bool selectByKey(const QString &key, Record &record)
    {
        return DbTableBase::selectByKey(key, record);
    }
    bool select(QList<Record> &rows, const Criteria &criteria)
    {
        return selectRecords(rows, criteria);
    }
    bool update(const Record &record) { return DbTableBase::update(record); }
    bool updateByKey(const QString &key, const QHash<QString, QVariant> &values)
    {
        return DbTableBase::updateByKey(key, values, Record());
    }
    bool deleteBy(const QString &key)
    {
        const Record sample;
        return deleteByKey(sample.fieldName(sample.keyIndex()), key);
    }
};
