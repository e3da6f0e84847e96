/*
 * Keeps a table row as a vector of fields addressed by column position, and tracks which of them
 * were changed. Columns get their name, kind and starting value through defineField, usually once
 * in a prototype that new records then copy. Values arrive either as loaded data, which leaves the
 * changed flags alone, or through the setters, which raise them; changedValues then gathers the
 * flagged columns. An index out of range is harmless: reads give a fallback and writes do nothing.
 */
#include "directory/db/RecordBase.h"

#include "runtime/CKxClock.h"

RecordBase::RecordBase(const QString &tableName, int fieldCount)
    : m_tableName(tableName)
    , m_fields(size_t(qMax(0, fieldCount)))
{
    // Starts as empty text, so a column not yet defined still holds a string instead of an invalid
    // QVariant.
    for (RecordField &field : m_fields)
        field.value = QString();
}

RecordBase::RecordBase(const RecordBase &prototype, bool freshTimes)
    : RecordBase(prototype)
{
    if (!freshTimes)
        return;
    // The prototype's times date from when it was built; without this pass each new record would
    // carry that old moment.
    for (RecordField &field : m_fields) {
        if (field.type == FT_DATETIME || field.type == FT_DATE || field.type == FT_TIME)
            field.value = defaultValue(field.type);
    }
}

RecordBase::~RecordBase() = default;

int RecordBase::fieldCount() const
{
    return int(m_fields.size());
}

QString RecordBase::tableName() const
{
    return m_tableName;
}

QString RecordBase::fieldName(int index) const
{
    return validIndex(index) ? m_fields[size_t(index)].name : QString();
}

QVariant RecordBase::keyValue() const
{
    return value(m_keyIndex);
}

bool RecordBase::isBlank() const
{
    // Numbers count by their text: an FT_INT column at its default 0 reads "0", so a record with
    // one is not blank.
    for (const RecordField &field : m_fields) {
        if (!field.value.toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

QString RecordBase::typeName() const
{
    if (m_typeName.isEmpty())
        m_typeName = m_tableName + QStringLiteral("RecordBase");
    return m_typeName;
}

int RecordBase::fieldType(int index) const
{
    return validIndex(index) ? m_fields[size_t(index)].type : FT_TEXT;
}

int RecordBase::fieldIndex(const QString &name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name == name)
            return int(i);
    }
    return -1;
}

QVariant RecordBase::value(int index) const
{
    return validIndex(index) ? m_fields[size_t(index)].value : QVariant();
}

void RecordBase::setValue(int index, const QVariant &value)
{
    if (!validIndex(index))
        return;
    RecordField &field = m_fields[size_t(index)];
    // An equal value returns early and leaves the flag as it was, so a column already marked
    // changed stays marked.
    if (field.value == value)
        return;
    field.value = value;
    field.changed = true;
}

void RecordBase::loadValue(int index, QVariant value)
{
    if (validIndex(index))
        m_fields[size_t(index)].value = std::move(value);
}

void RecordBase::setField(int index, const QVariant &value)
{
    if (!validIndex(index))
        return;
    RecordField &field = m_fields[size_t(index)];
    field.value = value;
    field.changed = true;
}

bool RecordBase::isChanged(int index) const
{
    return validIndex(index) && m_fields[size_t(index)].changed;
}

void RecordBase::setChanged(int index, bool changed)
{
    if (validIndex(index))
        m_fields[size_t(index)].changed = changed;
}

void RecordBase::clearChanged()
{
    for (RecordField &field : m_fields)
        field.changed = false;
}

QHash<QString, QVariant> RecordBase::changedValues() const
{
    QHash<QString, QVariant> values;
    for (const RecordField &field : m_fields) {
        if (field.changed)
            values.insert(field.name, field.value);
    }
    return values;
}

QVariant RecordBase::defaultValue(int type)
{
    switch (type) {
    case FT_INT:
        return 0;
    case FT_DATETIME:
        return CKxClock::now();
    case FT_DATE:
        return CKxClock::now().date();
    case FT_TIME:
        return CKxClock::now().time();
    case FT_REAL:
        return 0.0;
    case FT_BOOL:
        return false;
    default:
        return QString();
    }
}

void RecordBase::defineField(int index, const QString &name, int type)
{
    if (!validIndex(index))
        return;
    RecordField &field = m_fields[size_t(index)];
    field.name = name;
    field.type = type;
    // Set directly, not through setField, so a default does not count as a change.
    field.value = defaultValue(type);
}

QStringList RecordBase::splitCommaList(const QString &text)
{
    // An empty list is stored as "", and this returns it as an empty list, where split alone would
    // give one empty element. The text "," also comes back empty.
    if (text.size() <= 1)
        return QStringList();
    return text.mid(1).split(QLatin1Char(','));
}

QString RecordBase::joinCommaList(const QStringList &list)
{
    // Items are not escaped: one that contains a comma comes back from splitCommaList as two.
    QString text;
    for (const QString &item : list)
        text += QLatin1Char(',') + item;
    return text;
}
