/*
 * Runs one prepared SQLite statement through the C interface. Bound texts gather in a single
 * buffer, remembered as offsets, and reach SQLite only just before the first step, because growing
 * the buffer may move it. exec() steps once and rewinds itself; next() leaves the statement on its
 * row for value() and text() to read, so a caller that stops early must call reset(). A failure's
 * code and message are copied into the object when it happens, for errorText() to return later.
 */
#include "runtime/database/CDbStatement.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <limits>

#include <sqlite3.h>

CDbStatement::CDbStatement(sqlite3 *db, const QString &sql)
    : m_db(db)
    , m_sql(sql)
{
    if (!m_db)
        return;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), text.size(), &m_stmt, nullptr) != SQLITE_OK) {
        noteFailure();
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_failed = true;
    }
    // An empty or comment-only text prepares without error yet yields no statement: isPrepared()
    // is then false although failed() is false too.
    if (m_stmt)
        m_texts.resize(size_t(sqlite3_bind_parameter_count(m_stmt)));
}

CDbStatement::~CDbStatement()
{
    sqlite3_finalize(m_stmt);
}

QString CDbStatement::errorText() const
{
    // Code 0 means no failure is on record: reset() and a successful exec() put it back to 0.
    if (m_errorCode != 0)
        return m_errorText;
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no connection");
}

void CDbStatement::noteFailure()
{
    // Taken at once: the next call on the connection replaces the connection's own.
    m_errorCode = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE;
    m_errorText = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no connection");
}

void CDbStatement::bind(int index, const QVariant &value)
{
    if (!m_stmt || index < 0 || size_t(index) >= m_texts.size())
        return;
    // SQLite refuses new bindings on a statement that is running. The reset also drops the earlier
    // values, so after a read all of them have to be bound again.
    if (m_stepped)
        reset();
    // SQLite numbers parameters from 1, so index 0 is parameter 1.
    const int at = index + 1;
    // Withdraws a text bound to this index earlier; otherwise bindPendingTexts() would overwrite
    // the new value with it.
    m_texts[size_t(index)].pending = false;
    switch (value.userType()) {
    case QMetaType::QString:
        bindText(index, *static_cast<const QString *>(value.constData()));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(m_stmt, at, value.toLongLong());
        return;
    case QMetaType::ULongLong:
        // SQLite integers are signed 64-bit: 9223372036854775807 still fits, while
        // 9223372036854775808 is stored as its decimal digits.
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            sqlite3_bind_int64(m_stmt, at, value.toLongLong());
        else
            bindText(index, value.toString());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(m_stmt, at, value.toDouble());
        return;
    case QMetaType::QDateTime:
        bindText(index, value.toDateTime().toString(Qt::ISODateWithMs));
        return;
    default:
        if (value.isNull())
            sqlite3_bind_null(m_stmt, at);
        else
            bindText(index, value.toString());
        return;
    }
}

void CDbStatement::bindText(int index, const QString &text)
{
    // UTF-16 to UTF-8 straight into the reused buffer: no allocation per value once the buffer
    // has grown, and one write per byte through a pointer (a unit takes at most three bytes; a
    // surrogate pair, two units, four).
    TextSpan &span = m_texts[size_t(index)];
    // Binding an index twice appends a second copy; the first one's bytes lie unused until the
    // buffer is cleared.
    span.offset = m_textBuffer.size();
    m_textBuffer.resize(span.offset + size_t(text.size()) * 3);
    char *out = &m_textBuffer[0] + span.offset;
    const ushort *c = reinterpret_cast<const ushort *>(text.constData());
    const ushort *end = c + text.size();
    for (; c < end; ++c) {
        uint u = *c;
        if (u < 0x80) {
            *out++ = char(u);
            continue;
        }
        // The pair D83D DE00 becomes 1F600 and is written as F0 9F 98 80: six bytes were reserved,
        // four are used.
        if (QChar::isHighSurrogate(u) && c + 1 < end && QChar::isLowSurrogate(c[1])) {
            u = QChar::surrogateToUcs4(ushort(u), c[1]);
            ++c;
        } else if (QChar::isSurrogate(u)) {
            // Half a pair has no valid UTF-8 form, so U+FFFD takes its place.
            u = QChar::ReplacementCharacter;
        }
        if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
        } else {
            if (u < 0x10000) {
                *out++ = char(0xE0 | (u >> 12));
            } else {
                *out++ = char(0xF0 | (u >> 18));
                *out++ = char(0x80 | ((u >> 12) & 0x3F));
            }
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
        }
        *out++ = char(0x80 | (u & 0x3F));
    }
    span.size = size_t(out - (m_textBuffer.data() + span.offset));
    // Gives back the unused reserve, so that the next text starts right after this one.
    m_textBuffer.resize(span.offset + span.size);
    span.pending = true;
}

void CDbStatement::bindUtf8(int index, const char *data, int size)
{
    TextSpan &span = m_texts[size_t(index)];
    span.offset = m_textBuffer.size();
    span.size = data && size > 0 ? size_t(size) : 0;
    m_textBuffer.append(data ? data : "", span.size);
    span.pending = true;
}

// SQLITE_STATIC makes SQLite keep the pointer instead of copying the bytes. The buffer must
// therefore stay unchanged until the bindings are cleared, which exec() and reset() do before they
// empty it.
void CDbStatement::bindPendingTexts()
{
    for (size_t i = 0; i < m_texts.size(); ++i) {
        TextSpan &span = m_texts[i];
        if (!span.pending)
            continue;
        // A non-null pointer even for an empty text: '' and not NULL.
        sqlite3_bind_text(
            m_stmt, int(i) + 1, m_textBuffer.data() + span.offset, int(span.size), SQLITE_STATIC);
        span.pending = false;
    }
}

bool CDbStatement::exec(int *changes)
{
    if (!m_stmt)
        return false;
    // Rewinds a read that next() began; its bindings survive, so values already handed over are
    // used again.
    if (m_stepped)
        sqlite3_reset(m_stmt);
    bindPendingTexts();
    const int rc = sqlite3_step(m_stmt);
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    // SQLite keeps this count per connection, from its latest INSERT, UPDATE or DELETE; after
    // another kind of statement it is still the older number.
    if (ok && changes)
        *changes = sqlite3_changes(m_db);
    m_failed = !ok;
    if (ok)
        m_errorCode = 0;
    else
        noteFailure();
    // Reset at once: a statement left running would hold its read lock.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_textBuffer.clear();
    m_stepped = false;
    return ok;
}

bool CDbStatement::next()
{
    if (!m_stmt)
        return false;
    // Only the first step hands over texts; on later steps the statement is running and takes no
    // bindings.
    if (!m_stepped)
        bindPendingTexts();
    m_stepped = true;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // Callers should stop at the first false: stepping again makes SQLite start the query over.
    m_failed = rc != SQLITE_DONE;
    if (m_failed)
        noteFailure();
    return false;
}

int CDbStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QVariant CDbStatement::value(int column) const
{
    if (!m_stmt)
        return QVariant();
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_BLOB:
        // Copied, because SQLite's pointer lasts only until the next step or reset.
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
            sqlite3_column_bytes(m_stmt, column));
    case SQLITE_NULL:
        return QVariant(QString());
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
    }
    }
}

QString CDbStatement::text(int column) const
{
    if (!m_stmt)
        return QString();
    // SQLite converts other types here: the integer 42 reads as "42". The size is asked for
    // afterwards, so that it is the length of the converted text.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    if (!text)
        return QString();
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    // An empty column is common (a user's many optional fields) and needs no allocation.
    return bytes == 0 ? QStringLiteral("") : QString::fromUtf8(text, bytes);
}

qint64 CDbStatement::lastInsertId() const
{
    // The row id belongs to the connection, not to this statement; any later insert there replaces
    // it, so read it right after exec().
    return m_db ? qint64(sqlite3_last_insert_rowid(m_db)) : 0;
}

// Also forgets the recorded failure, so check failed() and errorText() first.
void CDbStatement::reset()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    // sqlite3_reset keeps the bindings, and those point into the buffer emptied next.
    sqlite3_clear_bindings(m_stmt);
    m_textBuffer.clear();
    for (TextSpan &span : m_texts)
        span.pending = false;
    m_stepped = false;
    m_failed = false;
    m_errorCode = 0;
}
