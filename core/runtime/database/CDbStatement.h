#pragma once

#include "runtime/KxCore2Global.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A statement run through SQLite's own interface on the calling thread's connection, for the
// hot paths where QtSql's binding and fetching cost more than the statement itself (a bulk
// import, the search box). Values are bound by position from 0; texts go in as UTF-8.
class KXCORE2_EXPORT CDbStatement
{
public:
    CDbStatement(sqlite3 *db, const QString &sql);
    ~CDbStatement();
    CDbStatement(const CDbStatement &) = delete;
    CDbStatement &operator=(const CDbStatement &) = delete;

    QString sql() const { return m_sql; }
    bool isPrepared() const { return m_stmt != nullptr; }
    // The text and SQLite's extended code of the last failure of this statement (its prepare
    // or its last step); the connection's last error text while none failed.
    QString errorText() const;
    int errorCode() const { return m_errorCode; }

    // A null text is bound as an empty text; a null variant of another type as NULL.
    void bind(int index, const QVariant &value);
    // The same for a text without a variant around it (a null text is an empty one).
    void bind(int index, const QString &text) { bindText(index, text); }
    // A text that is UTF-8 already, copied as it is (a null pointer is an empty text).
    void bindUtf8(int index, const char *data, int size);
    // Runs a statement that returns no rows; the rows it changed in *changes. Ready for new
    // values afterwards.
    bool exec(int *changes = nullptr);
    // Steps a read: true while a row is there. failed() tells an error from the end.
    bool next();
    bool failed() const { return m_failed; }
    int columnCount() const;
    // The column's value as QtSql gives it: integer, real, text (NULL as a null text) or bytes.
    QVariant value(int column) const;
    // The column as text, as value(column).toString() gives it for a text, integer or bytes
    // column, without the QVariant in between; NULL is a null text.
    QString text(int column) const;
    qint64 lastInsertId() const;
    // Back to the start, bindings cleared.
    void reset();

private:
    void bindText(int index, const QString &text);
    void noteFailure();
    // Hands the texts bound since the last run to SQLite, now that their buffer stays put.
    void bindPendingTexts();

    struct TextSpan
    {
        size_t offset = 0;
        size_t size = 0;
        bool pending = false;
    };

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
    // The UTF-8 of every text bound for the next run, one buffer reused from run to run.
    std::string m_textBuffer;
    std::vector<TextSpan> m_texts;
    bool m_failed = false;
    bool m_stepped = false;
    int m_errorCode = 0;
    QString m_errorText;
};
