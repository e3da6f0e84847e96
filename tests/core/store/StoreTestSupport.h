#pragma once

// Surroundings of the store in tests: an account whose home folders lie in a temporary root, a
// message context whose user is that account's, a pinned time zone and a standing clock, and a
// look into the database files through a connection of the test's own.

#include "KxTestModels.h"
#include "KxTestSupport.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/IUserAccountHost.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/IMessageContext.h"

#include <QDir>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

#include <ostream>

// gtest shows texts as texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace storetest {

// Home folders "<root>/<id>/"; names, cards and groups as the test sets them.
class FakeHost : public IUserAccountHost
{
public:
    explicit FakeHost(const QString &root)
        : m_root(root + QLatin1Char('/'))
    {
    }
    QString userHomePath(const QString &userId) const override
    {
        if (userId.isEmpty())
            return m_root;
        const QString home = m_root + userId + QLatin1Char('/');
        QDir().mkpath(home);
        return home;
    }
    QString displayNameOfUser(const QString &userId) const override
    {
        return QStringLiteral("Name(%1)").arg(userId);
    }
    bool userCardName(const QString &jid, bool, QString &name) const override
    {
        if (!cards.contains(jid))
            return false;
        name = cards.value(jid);
        return true;
    }
    bool groupName(const QString &groupId, QString &name) const override
    {
        if (!groups.contains(groupId))
            return false;
        name = groups.value(groupId);
        return true;
    }
    QString serviceNumberName(int sid) const override
    {
        return serviceNumbers.value(sid, IUserAccountHost::serviceNumberName(sid));
    }
    void pointUserDatabases(const QString &homePath) override { pointed << homePath; }
    void saveUserModelCaches() override { ++modelCacheSaves; }

    QString root() const { return m_root; }

    QMap<QString, QString> cards;
    QMap<QString, QString> groups;
    QMap<int, QString> serviceNumbers;
    QStringList pointed;
    int modelCacheSaves = 0;

private:
    QString m_root;
};

// The signed-in user is the account's; a name is "N(jid)", a text "<key>[%1|%2]".
class AccountContext : public IMessageContext
{
public:
    CUserAccount *account = nullptr;

    QString messageUserId() const override { return account ? account->getUserId() : QString(); }
    QString messageUserDisplayName() const override { return QStringLiteral("Me"); }
    QString messageDisplayName(const QString &jid, JID_TYPE, bool, bool) const override
    {
        return QStringLiteral("N(%1)").arg(jid);
    }
    QString messageResString(const QString &key) const override
    {
        return m_localizer.translate(key);
    }
    QString messageLocalSavePath() const override { return QString(); }

private:
    mutable kxtest::FakeArgLocalizer m_localizer;
};

// A connection of the test's own to a database file.
class RawDb
{
public:
    explicit RawDb(const QString &path)
        : m_name(QStringLiteral("rawdb_%1").arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawDb()
    {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    bool exec(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        q.prepare(sql);
        for (const QVariant &v : binds)
            q.addBindValue(v);
        return q.exec();
    }
    // Each row's columns joined by '|'.
    QStringList rows(const QString &sql, const QVariantList &binds = {})
    {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(m_name));
        q.prepare(sql);
        for (const QVariant &v : binds)
            q.addBindValue(v);
        if (!q.exec())
            return { QStringLiteral("<error>") };
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }
    int count(const QString &sql, const QVariantList &binds = {})
    {
        const QStringList r = rows(sql, binds);
        return r.isEmpty() ? -1 : r.first().toInt();
    }
    // The column names of a table, in order.
    QStringList columns(const QString &table)
    {
        QStringList names;
        for (const QString &row : rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            names << row.section(QLatin1Char('|'), 1, 1);
        return names;
    }

private:
    QString m_name;
};

// A message between two JIDs; its JID type follows the scene.
inline CMessageItem message(const QString &id, const QString &from, const QString &to,
    const QString &scene, const QString &stamp, const QString &body = QStringLiteral("hello"),
    int type = 1, int subType = 1)
{
    CMessageItem item;
    item.m_strMsgID = id;
    item.m_strScene = scene;
    item.m_nJidType = CMessageItem::getJIDType(scene);
    item.m_strFromJID = from;
    item.m_strFromName = QStringLiteral("F(%1)").arg(from);
    item.m_strToJID = to;
    item.m_strToName = QStringLiteral("T(%1)").arg(to);
    item.m_strStamp = stamp;
    item.m_strBody = body;
    item.m_nType = type;
    item.m_nSubType = subType;
    return item;
}

// An account under a temporary root, signed in as alice by signIn(). The clock stands at
// 2026-01-02 10:00:00 local time (Asia/Shanghai).
class StoreTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { kxtest::pinTimeZone("Asia/Shanghai"); }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        account = std::make_unique<CUserAccount>(&host);
        context.account = account.get();
        CMessageItem::setContext(&context);
    }
    void TearDown() override
    {
        CMessageItem::setContext(nullptr);
        account.reset();
    }

    void signIn(const QString &id = QStringLiteral("alice"))
    {
        account->changeCurrentAccount(id, QStringLiteral("pw"), 1);
    }
    CMessageHistoryManager *history() { return account->getMessageHistoryManager(); }
    QString historyPath(const QString &id = QStringLiteral("alice")) const
    {
        return host.root() + id + QStringLiteral("/MessageHistory.db");
    }
    // now moved by seconds, as a stamp.
    static QString stamp(qint64 secondsFromNow)
    {
        return CKxClock::now()
            .toLocalTime()
            .addSecs(secondsFromNow)
            .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    static constexpr qint64 kDay = 24 * 3600;

    kxtest::FakeClock clock { QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0)) };
    kxtest::TempDataRoot root;
    FakeHost host { root.path() };
    AccountContext context;
    std::unique_ptr<CUserAccount> account;
};

// Signed in as alice, with a connection of the test's own to her history file.
class SignedInStoreTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        signIn();
        raw = std::make_unique<RawDb>(historyPath());
    }
    void TearDown() override
    {
        raw.reset();
        StoreTest::TearDown();
    }
    void add(const CMessageItem &m)
    {
        CMessageItem copy = m;
        history()->addMessageHistory(&copy);
    }
    // The message ids of the rows, in the order of their row ids.
    QStringList storedIds()
    {
        return raw->rows(QStringLiteral("SELECT MsgID FROM HistoryMessages ORDER BY ID"));
    }

    std::unique_ptr<RawDb> raw;
};

} // namespace storetest
