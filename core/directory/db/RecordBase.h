#pragma once

#include "runtime/KxCore2Global.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// The kind of a column; it decides the value a new record holds. Unknown values act as FT_TEXT.
enum field_type_e {
    FT_TEXT = 1,
    FT_INT = 3,
    FT_DATETIME = 4,
    FT_DATE = 5,
    FT_TIME = 6,
    FT_UUID = 7,
    FT_REAL = 8,
    FT_BOOL = 9,
};

struct KXCORE2_EXPORT RecordField
{
    QString name;
    QVariant value;
    int type = FT_TEXT;
    bool changed = false;
};

// One row of a table: its columns in table order, each with a changed flag. Rows are read by
// position, so the columns are defined in the order of the table's CREATE text.
class KXCORE2_EXPORT RecordBase
{
public:
    RecordBase(const QString &tableName, int fieldCount);
    // A copy of a record class's first instance, with its time columns set to now (what the
    // column definitions give, without defining each column again).
    RecordBase(const RecordBase &prototype, bool freshTimes);
    RecordBase(const RecordBase &other) = default;
    RecordBase &operator=(const RecordBase &other) = default;
    virtual ~RecordBase();

    virtual int fieldCount() const;
    virtual QString tableName() const;
    virtual QString fieldName(int index) const;
    virtual QVariant keyValue() const;
    // Every value, as trimmed text, is empty.
    virtual bool isBlank() const;
    virtual QString typeName() const;

    int keyIndex() const { return m_keyIndex; }
    int fieldType(int index) const;
    // The index of a column name; -1 when the record has no such column.
    int fieldIndex(const QString &name) const;

    QVariant value(int index) const;
    // Stores the value and marks the column changed, unless it holds an equal value already.
    void setValue(int index, const QVariant &value);
    // Stores a value read from the table, changed flag untouched.
    void loadValue(int index, QVariant value);
    bool isChanged(int index) const;
    void setChanged(int index, bool changed);
    void clearChanged();
    // Column name to value, for exactly the changed columns.
    QHash<QString, QVariant> changedValues() const;

    // The value a new column of the kind holds.
    static QVariant defaultValue(int type);
    // ",10,20" <-> {"10", "20"}: the text without its first character, split at commas; empty
    // when the text has at most one character.
    static QStringList splitCommaList(const QString &text);
    static QString joinCommaList(const QStringList &list);

protected:
    void defineField(int index, const QString &name, int type);
    // The typed setters: store the value and mark the column changed, equal or not.
    void setField(int index, const QVariant &value);
    // The stored value without a copy, for the typed getters: a search reads many records.
    const QVariant &storedValue(int index) const
    {
        static const QVariant none;
        return validIndex(index) ? m_fields[size_t(index)].value : none;
    }

    mutable QString m_typeName;
    QString m_tableName;
    std::vector<RecordField> m_fields;
    int m_keyIndex = 0;

private:
    bool validIndex(int index) const { return index >= 0 && index < int(m_fields.size()); }
};

// The generated parts of a record class, from the table's one column list
//   #define KX_TB_X_COLUMNS(COLUMN) COLUMN(name, kind, accessor type, accessor family) ...
// Families: PLAIN converts the stored value to the accessor type; COMMA_LIST keeps a list as its
// elements each preceded by a comma (",10,20"); SET_UNSIGNED reads the type and sets an unsigned.
#define KX_RECORD_COLUMN_INDEX(name, kind, type, family) col_##name,
#define KX_RECORD_COLUMN_DEFINE(name, kind, type, family)                                          \
    defineField(col_##name, QStringLiteral(#name), kind);
#define KX_RECORD_ACCESSORS_PLAIN(name, type)                                                      \
    type get##name() const                                                                         \
    {                                                                                              \
        return storedValue(col_##name).value<type>();                                              \
    }                                                                                              \
    void set##name(const type &v)                                                                  \
    {                                                                                              \
        setField(col_##name, QVariant::fromValue(v));                                              \
    }
#define KX_RECORD_ACCESSORS_COMMA_LIST(name, type)                                                 \
    type get##name() const                                                                         \
    {                                                                                              \
        return splitCommaList(storedValue(col_##name).toString());                                 \
    }                                                                                              \
    void set##name(const type &v)                                                                  \
    {                                                                                              \
        setField(col_##name, joinCommaList(v));                                                    \
    }
#define KX_RECORD_ACCESSORS_SET_UNSIGNED(name, type)                                               \
    type get##name() const                                                                         \
    {                                                                                              \
        return storedValue(col_##name).value<type>();                                              \
    }                                                                                              \
    void set##name(uint v)                                                                         \
    {                                                                                              \
        setField(col_##name, QVariant::fromValue(v));                                              \
    }
#define KX_RECORD_COLUMN_ACCESSORS(name, kind, type, family)                                       \
    KX_RECORD_ACCESSORS_##family(name, type)

// Declares the column indices, the constructor (table name, key column, columns in order) and
// one typed getter and setter per column, named get/set + the column name.
#define KX_RECORD_BODY(Class, table, COLUMNS, key)                                                 \
public:                                                                                            \
    enum Column { COLUMNS(KX_RECORD_COLUMN_INDEX) ColumnCount };                                   \
    Class()                                                                                        \
        : RecordBase(prototype(), true)                                                            \
    {                                                                                              \
    }                                                                                              \
    Class(const Class &other) = default;                                                           \
    Class &operator=(const Class &other) = default;                                                \
    ~Class() override;                                                                             \
    COLUMNS(KX_RECORD_COLUMN_ACCESSORS)                                                            \
                                                                                                   \
private:                                                                                           \
    struct Definition : RecordBase                                                                 \
    {                                                                                              \
        Definition()                                                                               \
            : RecordBase(QStringLiteral(table), ColumnCount)                                       \
        {                                                                                          \
            m_keyIndex = col_##key;                                                                \
            COLUMNS(KX_RECORD_COLUMN_DEFINE)                                                       \
        }                                                                                          \
    };                                                                                             \
    static const RecordBase &prototype()                                                           \
    {                                                                                              \
        static const Definition definition;                                                        \
        return definition;                                                                         \
    }                                                                                              \
                                                                                                   \
public:
