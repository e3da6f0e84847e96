#include "store/HistorySql.h"

#include "runtime/database/CDbConnection.h"
#include "runtime/database/CDbStatement.h"
#include "store/StoreDbFile.h"
#include "store/StoreLog.h"

#include <QFileInfo>

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

SqlCond &SqlCond::andWith(const SqlCond &other)
{
    if (other.isEmpty())
        return *this;
    if (isEmpty()) {
        *this = other;
        return *this;
    }
    text = QLatin1Char('(') + text + QStringLiteral(") AND (") + other.text + QLatin1Char(')');
    binds += other.binds;
    return *this;
}

namespace storesql {

namespace {

// The connection keeps statements by the address of their text; one stored copy per text keeps
// that address (the texts that come back are few: their values are bound).
const QString &intern(const QString &sql)
{
    static QMutex mutex;
    static QSet<QString> texts;
    QMutexLocker lock(&mutex);
    auto it = texts.constFind(sql);
    if (it == texts.constEnd())
        it = texts.insert(sql);
    return *it;
}

CDbStatement *statementFor(
    CDbConnection *db, const QString &sql, bool cached, std::unique_ptr<CDbStatement> &owned)
{
    if (!db)
        return nullptr;
    CDbStatement *statement = nullptr;
    if (cached) {
        statement = db->cachedStatement(intern(sql));
    } else {
        owned = db->prepare(sql);
        statement = owned.get();
    }
    if (statement && !statement->isPrepared()) {
        qCDebug(lcKxStore).noquote() << "cannot prepare" << sql << statement->errorText();
        return nullptr;
    }
    return statement;
}

void bindAll(CDbStatement *statement, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i)
        statement->bind(i, binds.at(i));
}

} // namespace

bool run(
    CDbConnection *db, const QString &sql, const QVariantList &binds, bool cached, qint64 *insertId)
{
    std::unique_ptr<CDbStatement> owned;
    CDbStatement *statement = statementFor(db, sql, cached, owned);
    if (!statement)
        return false;
    bindAll(statement, binds);
    const bool ok = statement->exec();
    if (!ok)
        qCDebug(lcKxStore).noquote() << "statement failed:" << sql << statement->errorText();
    else if (insertId)
        *insertId = statement->lastInsertId();
    return ok;
}

Rows::Rows(CDbConnection *db, const QString &sql, const QVariantList &binds, bool cached)
{
    m_statement = statementFor(db, sql, cached, m_owned);
    if (m_statement)
        bindAll(m_statement, binds);
}

Rows::~Rows()
{
    // A statement left running would hold its read lock.
    if (m_statement && !m_owned)
        m_statement->reset();
}

bool Rows::next()
{
    if (!m_statement)
        return false;
    const bool row = m_statement->next();
    if (!row && m_statement->failed())
        qCDebug(lcKxStore).noquote()
            << "query failed:" << m_statement->sql() << m_statement->errorText();
    return row;
}

bool Rows::ok() const
{
    return m_statement && !m_statement->failed();
}

QVariant Rows::value(int column) const
{
    return m_statement ? m_statement->value(column) : QVariant();
}

OpenedFile openProbed(
    const QString &path, const QString &prefix, const QString &probe, bool privateFile)
{
    auto connect = [&] {
        if (privateFile && !QFileInfo::exists(path) && !storedb::createPrivateFile(path))
            qCWarning(lcKxStore).noquote() << "cannot create" << path;
        auto db = std::make_unique<CDbConnection>(CDbConnection::nextName(prefix));
        db->setFilePath(path);
        return db;
    };
    OpenedFile file;
    file.isNew = !QFileInfo::exists(path);
    const bool mayBe = file.isNew || storedb::mayBeDatabase(path);
    file.db = connect();
    bool opened = mayBe && file.db->open();
    if (!file.isNew && !(opened && run(file.db.get(), probe, {}, false))) {
        file.db.reset();
        if (storedb::keepAside(path).isEmpty())
            return OpenedFile();
        file.isNew = true;
        file.db = connect();
        opened = file.db->open();
    }
    if (!opened) {
        qCWarning(lcKxStore).noquote() << "cannot open the database" << path;
        return OpenedFile();
    }
    return file;
}

QString placeholders(int n)
{
    QString text;
    text.reserve(n * 3);
    for (int i = 0; i < n; ++i) {
        if (i)
            text += QLatin1String(", ");
        text += QLatin1Char('?');
    }
    return text;
}

} // namespace storesql
