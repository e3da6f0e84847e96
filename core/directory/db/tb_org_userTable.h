#pragma once

#include "directory/db/DbTableBase.h"
#include "directory/db/PersonColumns.h"

// org.db: the users of the directory. The table also has dispFlag (1 visible, 0 hidden by the
// visibility rules) between departmentnameEn and positionnameEn; the record leaves it out, and
// every read names the record's columns.
#define KX_TB_ORG_USER_COLUMNS(COLUMN)                                                             \
    KX_TB_PERSON_COLUMNS(COLUMN)                                                                   \
    COLUMN(contactExtras, FT_TEXT, QString, PLAIN)                                                 \
    COLUMN(extras, FT_TEXT, QString, PLAIN)                                                        \
    KX_TB_PERSON_ENGLISH_COLUMNS(COLUMN)

class KXCORE2_EXPORT tb_org_userRecord : public RecordBase
{
    KX_RECORD_BODY(tb_org_userRecord, "tb_org_user", KX_TB_ORG_USER_COLUMNS, uid)
};

class KXCORE2_EXPORT tb_org_userSelectionCriteria : public SelectionCriteriaBase
{
public:
    ~tb_org_userSelectionCriteria() override;

    void setLimit(int offset, int count) { setLimitText(offset, count); }

    void whereUidEquals(const QString &uid);
    void whereUidIn(const QStringList &uids);
    void whereUidNotIn(const QStringList &uids);
    void whereDepartmentnumberEquals(const QString &number);
    void whereDepartmentnumberIn(const QStringList &numbers);
    void whereEmpstatusNotIn(const QStringList &states);
};

class KXCORE2_EXPORT tb_org_userTable
    : public DbTable<tb_org_userRecord, tb_org_userSelectionCriteria>
{
public:
    explicit tb_org_userTable(ImDbDatabase *db);
    ~tb_org_userTable() override;

    // Creates tb_org_user and its full-text companion tb_org_search; the result is that of the
    // full-text table, which fails when it exists already.
    bool createTable();
    bool add(const tb_org_userRecord &record);
    // The bulk import's insert: the row's texts in column order, bound straight from the
    // caller's strings (no record in between); a null pointer is an empty text.
    // A row from its texts as UTF-8 bytes (column i: data[i], sizes[i] bytes), bound as they
    // are: the import's write.
    bool addUtf8(const char *const (&data)[tb_org_userRecord::ColumnCount],
        const int (&sizes)[tb_org_userRecord::ColumnCount]);

    // A directory import writes its users into a new table of the same layout while searches
    // read the stored one, then swaps it in. These run on the caller's connection, in the
    // caller's transaction.
    static QString shadowTableName() { return QStringLiteral("tb_org_user_new"); }
    // Makes the new table empty (one an earlier import left is dropped first).
    bool createShadowTable();
    // One row into the new table, as addUtf8; *refused is set when the row itself is refused (a
    // user id given twice), not the write.
    bool addUtf8ToShadow(const char *const (&data)[tb_org_userRecord::ColumnCount],
        const int (&sizes)[tb_org_userRecord::ColumnCount], bool *refused);
    // The new table takes the stored one's place (the full-text table is made when missing).
    bool swapInShadowTable();
    bool dropShadowTable();
    using DbTable::select;
    // True when the statement ran, also when no row matched (n is then 0).
    bool count(int &n, const tb_org_userSelectionCriteria &criteria);

    // The organisation search box. Two or more keys (split at blanks, else at semicolons): the
    // visible users whose name, English name or id is one of them. One key: with a Chinese
    // character, the visible users whose name begins with it (full-text); otherwise the user
    // with exactly that id, visible or not, or else the visible users whose name, English name,
    // id, pinyin, mobile or telephone number contains it. At most limit rows (at least one per
    // key), first in pinyin order; appended to results. A failed statement yields no rows.
    bool searchByKey(QList<tb_org_userRecord> &results, const QString &key, int limit);
    // The same search handing each row to onRecord as it is stepped, read into one record reused
    // from row to row (no list of records in between). onRecord runs under the table's lock.
    bool searchByKey(
        const QString &key, int limit, const std::function<void(tb_org_userRecord &)> &onRecord);
    // The same search handing each stepped row itself to onRow, its columns in the record's
    // order (tb_org_userRecord::col_*): for a reader that needs no record. Runs under the lock.
    bool searchRowsByKey(
        const QString &key, int limit, const std::function<void(const CDbStatement &)> &onRow);

    // Recomputes dispFlag from the visibility rules: included departments (with every
    // department below them) are visible, then excluded departments hidden, then excluded users
    // hidden and included users shown. No included department shows everybody first.
    bool setDispFlag(const QStringList &deptsInclude, const QStringList &deptsExclude,
        const QStringList &usersInclude, const QStringList &usersExclude);
    // Refills tb_org_search with the visible users.
    bool copyDataToFTS();
    bool upgrade(const QString &oldVersion);

    // The full-text query that finds names beginning with the key: one quoted phrase with a
    // prefix mark, so operators and quotes typed by a user stay plain text.
    static QString ftsPrefixQuery(const QString &key);

private:
    bool updateDispFlag(
        QSqlQuery &query, int flag, const QString &condition, const QVariantList &values);

    // The one-key searches run at every key, each prepared once per thread: their texts stay
    // for the life of the table.
    const QString m_fullTextSearchSql;
    const QString m_uidSearchSql;
    const QString m_containsSearchSql;
};
