/*
 * Checks the user table of the organisation database: which users the department and user rules
 * leave visible, what each kind of search key finds and in which order, and what selects, counts
 * and table creation report. The fixture stores a small department tree with its users, then calls
 * copyDataToFTS, which fills the search table from the users whose dispFlag is 1. That copy is a
 * step of its own, so tests that change flags or add users run it again before they search.
 */
#include "OrgDbTestSupport.h"
#include "runtime/database/CDbStatement.h"

#include <QSet>

#include <gtest/gtest.h>

#include <thread>

using namespace orgdbtest;

namespace {

// Departments 1 > 10 > 11 and 1 > 100 > 1000, one user in each, and a few for the text rules.
class OrgUserTableTest : public DbFile
{
protected:
    void SetUp() override
    {
        open(DB_ORG);
        const struct
        {
            const char *number;
            // Ancestors run from the root down to the parent: 11 carries 1 and 10, while 100
            // carries only 1.
            QStringList ancestors;
        } depts[] = {
            { "1", {} },
            { "10", { "1" } },
            { "11", { "1", "10" } },
            { "100", { "1" } },
            { "1000", { "1", "100" } },
        };
        for (const auto &d : depts)
            ASSERT_TRUE(
                m_db->gettb_org_deptTable()->add(dept(QLatin1String(d.number), d.ancestors)));

        // The search tests depend on these names: 张三 begins two of them and sits inside a third,
        // O'Brien holds a quote, and 5x0 is what 5_0 would match if the underscore were a
        // wildcard.
        const struct
        {
            const char *uid;
            const char *cn;
            const char *py;
            const char *dept;
        } users[] = {
            { "u1", "Root Boss", "rootboss", "1" },
            { "u10", "张三", "zhangsan", "10" },
            { "u11", "张三丰", "zhangsanfeng", "11" },
            { "u100", "李张三", "lizhangsan", "100" },
            { "u1000", "O'Brien", "obrien", "1000" },
            { "ua", "50% Off", "a50", "1" },
            { "ub", "5x0", "b5x0", "1" },
            { "uc", "李四", "lisi", "1" },
        };
        for (const auto &u : users) {
            tb_org_userRecord r = user(QLatin1String(u.uid), QString::fromUtf8(u.cn),
                QLatin1String(u.py), QLatin1String(u.dept));
            if (QLatin1String(u.uid) == QLatin1String("u1000"))
                r.setmobile(QStringLiteral("13800001111"));
            ASSERT_TRUE(table()->add(r));
        }
        ASSERT_TRUE(table()->copyDataToFTS());
    }

    tb_org_userTable *table() { return m_db->gettb_org_userTable(); }

    // Reads the flags from tb_org_user itself, so the result does not depend on the search table.
    // The query sets no order, hence a set.
    QSet<QString> visible()
    {
        const QStringList ids
            = column(sql(), QStringLiteral("select uid from tb_org_user where dispFlag = 1"));
        return QSet<QString>(ids.cbegin(), ids.cend());
    }

    // Keeps the order searchByKey gave, so callers can check sorting and limits. Success is
    // checked in here, so a test that expects an empty list also expects the search to have run.
    QStringList search(const QString &key, int limit = 50)
    {
        QList<tb_org_userRecord> found;
        EXPECT_TRUE(table()->searchByKey(found, key, limit));
        QStringList ids;
        for (const tb_org_userRecord &r : found)
            ids << r.getuid();
        return ids;
    }

    void hide(const QStringList &uids)
    {
        for (const QString &uid : uids) {
            run(sql(),
                { QStringLiteral("update tb_org_user set dispFlag = 0 where uid = '%1'")
                        .arg(uid) });
        }
        // The update goes straight to the table, past setDispFlag, so the search table has to be
        // refilled or it could still hold the hidden users.
        ASSERT_TRUE(table()->copyDataToFTS());
    }
};

QSet<QString> set(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

} // namespace

TEST_F(OrgUserTableTest, DisplayFlagFollowsTheRules)
{
    const QStringList everybody = { "u1", "u10", "u11", "u100", "u1000", "ua", "ub", "uc" };
    const struct
    {
        const char *name;
        // An included user wins over an excluded one, which wins over the departments. With 100
        // included, u1000 in both user lists and u100 excluded, the department offers u100 and
        // u1000, and only u1000 stays visible.
        QStringList deptsInclude, deptsExclude, usersInclude, usersExclude;
        QStringList visible;
    } cases[] = {
        { "no rule shows everybody", {}, {}, {}, {}, everybody },
        // The department's own users count, and 10 is not 100.
        { "a department and those below it", { "10" }, {}, {}, {}, { "u10", "u11" } },
        { "an excluded department beats its included parent", { "1" }, { "10" }, {}, {},
            { "u1", "u100", "u1000", "ua", "ub", "uc" } },
        { "an included user beats the departments", { "10" }, {}, { "u100" }, {},
            { "u10", "u11", "u100" } },
        { "an excluded user is hidden", {}, {}, {}, { "u1", "u1" },
            { "u10", "u11", "u100", "u1000", "ua", "ub", "uc" } },
        { "a user in both lists is shown", { "100" }, {}, { "u1000" }, { "u1000", "u100" },
            { "u1000" } },
        { "numbers typed with wildcards match nothing", { "1%", "_" }, {}, {}, {}, {} },
    };
    // The cases share one database, so each setDispFlag call must also undo the flags of the one
    // before: the excluded user case brings back ua, ub and uc, which the rule on department 10
    // had hidden.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(
            table()->setDispFlag(c.deptsInclude, c.deptsExclude, c.usersInclude, c.usersExclude));
        EXPECT_EQ(visible(), set(c.visible));
        ASSERT_TRUE(table()->copyDataToFTS());
        // The copy has to drop old rows as well as add new ones: after the wildcard case the count
        // must be 0.
        EXPECT_EQ(scalar(sql(), QStringLiteral("select count(*) from tb_org_search")).toInt(),
            c.visible.size());
    }
}

TEST_F(OrgUserTableTest, ManyIncludedUsersAreAllShown)
{
    QStringList many;
    // The ids x0 to x1199 belong to no user and must be passed over without an error. The one real
    // id comes last, so a list cut short would lose uc.
    for (int i = 0; i < 1200; ++i)
        many << QStringLiteral("x%1").arg(i);
    many << QStringLiteral("uc");
    EXPECT_TRUE(table()->setDispFlag({ "10" }, {}, many, {}));
    EXPECT_EQ(visible(), set({ "u10", "u11", "uc" }));
}

TEST_F(OrgUserTableTest, SearchByKeyPaths)
{
    hide({ "u1" });
    const struct
    {
        const char *name;
        const char *key;
        // The limit caps a one-key search, but a list of keys raises it to the number of keys:
        // three ids with limit 1 still give three rows.
        int limit;
        // Order follows py, not the id: lizhangsan, zhangsan, zhangsanfeng puts u100 before u10
        // and u11. For the empty key, a50, b5x0 and lisi fill the limit of 3 and lizhangsan is cut
        // off.
        QStringList found; // in order
    } cases[] = {
        { "an exact id finds the user, hidden or not, and only that one", "u1", 50, { "u1" } },
        { "a substring of name, id, pinyin or mobile, in pinyin order", "san", 50,
            { "u100", "u10", "u11" } },
        { "the limit keeps the first in pinyin order", "san", 2, { "u100", "u10" } },
        { "a mobile number", "0000111", 50, { "u1000" } },
        { "a quote is plain text", "O'Bri", 50, { "u1000" } },
        { "% matches itself only", "0%", 50, { "ua" } },
        { "_ matches itself only", "5_0", 50, {} },
        { "a Chinese key finds names that begin with it", "张三", 50, { "u10", "u11" } },
        { "the end of a name does not", "三丰", 50, {} },
        { "full-text operators stay text", "张三\tOR\t李四", 50, {} },
        { "a leading minus is no negation", "-张三", 50, { "u10", "u11" } },
        { "two words are exact names or ids", "u10 李四", 50, { "uc", "u10" } },
        { "a semicolon separates as well", "u11;O'Brien", 50, { "u1000", "u11" } },
        { "at least one row per key", "u11 u10 u100", 1, { "u100", "u10", "u11" } },
        { "hidden users are not found by words", "u1 u10", 50, { "u10" } },
        { "an empty key lists the visible users", "", 3, { "ua", "ub", "uc" } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(search(QString::fromUtf8(c.key), c.limit), c.found) << c.name;
}

TEST_F(OrgUserTableTest, SearchQuotesTheFullTextKey)
{
    // The whole key becomes one quoted phrase, with the star before the closing quote and quotes
    // inside doubled.
    EXPECT_EQ(
        tb_org_userTable::ftsPrefixQuery(QStringLiteral("张三")), QStringLiteral("\"张三*\""));
    EXPECT_EQ(
        tb_org_userTable::ftsPrefixQuery(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b*\""));
    // Quotes typed by a user never break the statement: the search runs and finds no stranger.
    for (const char *key : { "张\"", "\"张三", "张三\"\" OR \"\"李", "张*\"*" }) {
        // An empty result passes the loop. If the OR in the third key acted as an operator, uc,
        // named 李四, could turn up as a stranger.
        const QStringList found = search(QString::fromUtf8(key));
        for (const QString &uid : found)
            EXPECT_TRUE(uid == QLatin1String("u10") || uid == QLatin1String("u11")) << key;
    }
}

// The one-key searches keep their statements per thread: a search that has just run must still
// see another connection's writes, and a closed file must find nothing.
TEST_F(OrgUserTableTest, KeptSearchesFollowOtherWritesAndAClose)
{
    // The full-text, exact id and contains paths, each asked for the user written later.
    const char *const keys[] = { "张三", "u7", "zhangsanqi" };
    // Looks for u7 among the results instead of comparing lists, since 张三 finds u10 and u11 too.
    const auto findsU7 = [&](bool expected, const char *when) {
        for (const char *key : keys)
            EXPECT_EQ(search(QString::fromUtf8(key)).contains(QStringLiteral("u7")), expected)
                << key << " " << when;
    };
    // This round makes the thread prepare and keep its statements before the other thread writes.
    findsU7(false, "before the write");
    bool wrote = false;
    // The join comes before wrote is read, so a plain bool needs no lock. The copy belongs to the
    // write because the full-text path reads the search table.
    std::thread([&] {
        wrote = table()->add(user(QStringLiteral("u7"), QString::fromUtf8("张三七"),
                    QStringLiteral("zhangsanqi"), QStringLiteral("1")))
            && table()->copyDataToFTS();
    }).join();
    ASSERT_TRUE(wrote);
    findsU7(true, "after another connection's write");
    m_db->close();
    // On a closed database searchByKey is expected to return true with no rows, as the check
    // inside search still applies.
    EXPECT_TRUE(search(QString::fromUtf8("张三")).isEmpty());
    EXPECT_TRUE(search(QStringLiteral("zhang")).isEmpty());
    ASSERT_TRUE(m_db->open());
    // Statements prepared before the close belong to the old connection, so these searches need
    // new ones.
    findsU7(true, "after a reopen");
}

TEST_F(OrgUserTableTest, SearchAppendsToTheList)
{
    // searchByKey adds to what the list holds, while select replaces it, so a caller that reuses a
    // list for searches must clear it first.
    QList<tb_org_userRecord> found { user(QStringLiteral("first"), QString(), QString()) };
    ASSERT_TRUE(table()->searchByKey(found, QStringLiteral("u1000"), 50));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).getuid(), QStringLiteral("first"));
    EXPECT_EQ(found.at(1).getmobile(), QStringLiteral("13800001111"));
    EXPECT_EQ(found.at(1).getdepartmentnumber(), QStringLiteral("1000"));
}

// A search reads every row into one record reused from row to row: each record found must be
// the stored row, whatever the row before it held (u1000's mobile, then u1 without one, for "o";
// an empty mail is an empty text, not a missing one).
TEST_F(OrgUserTableTest, SearchRecordsAreTheStoredRows)
{
    run(sql(),
        { QStringLiteral("update tb_org_user set mobile = NULL where uid = 'u1'"),
            QStringLiteral("update tb_org_user set mail = '' where uid = 'u1'"),
            QStringLiteral("update tb_org_user set extras = X'416263' where uid = 'u1000'") });
    for (const char *key : { "张三", "o", "u1000", "u1 u10" }) {
        SCOPED_TRACE(key);
        const QString text = QString::fromUtf8(key);
        QList<tb_org_userRecord> listed;
        ASSERT_TRUE(table()->searchByKey(listed, text, 50));
        QList<tb_org_userRecord> rowByRow;
        ASSERT_TRUE(table()->searchByKey(
            text, 50, [&rowByRow](tb_org_userRecord &r) { rowByRow.append(r); }));
        // The rows themselves, each column read as text.
        QList<QStringList> texts;
        // The row is the running statement, which moves on after the callback returns, so the
        // texts are taken out inside it.
        ASSERT_TRUE(table()->searchRowsByKey(text, 50, [&texts](const CDbStatement &row) {
            QStringList columns;
            for (int c = 0; c < tb_org_userRecord::ColumnCount; ++c)
                columns << row.text(c);
            texts << columns;
        }));
        ASSERT_EQ(texts.size(), listed.size());
        // An empty result would skip the loop below and pass without comparing anything.
        ASSERT_FALSE(listed.isEmpty());
        ASSERT_EQ(rowByRow.size(), listed.size());
        for (int i = 0; i < listed.size(); ++i) {
            tb_org_userSelectionCriteria byUid;
            byUid.whereUidEquals(listed.at(i).getuid());
            QList<tb_org_userRecord> stored;
            ASSERT_TRUE(table()->select(stored, byUid));
            ASSERT_EQ(stored.size(), 1);
            for (int c = 0; c < tb_org_userRecord::ColumnCount; ++c) {
                EXPECT_EQ(listed.at(i).value(c).toString(), stored.at(0).value(c).toString())
                    << "row " << i << ", column " << c;
                EXPECT_EQ(rowByRow.at(i).value(c).toString(), stored.at(0).value(c).toString())
                    << "row " << i << ", column " << c;
                EXPECT_EQ(texts.at(i).at(c), stored.at(0).value(c).toString())
                    << "row " << i << ", column " << c;
                // A null QString equals an empty one, so the checks above cannot tell a NULL
                // mobile from an empty mail.
                EXPECT_EQ(texts.at(i).at(c).isNull(), rowByRow.at(i).value(c).toString().isNull())
                    << "row " << i << ", column " << c;
            }
        }
    }
    QStringList order;
    QStringList mobiles;
    ASSERT_TRUE(table()->searchByKey(QStringLiteral("o"), 50, [&](tb_org_userRecord &r) {
        order << r.getuid();
        mobiles << r.getmobile();
    }));
    // The py order is a50, obrien, rootboss. ua is found through the capital O of its name, so
    // this search ignores case.
    EXPECT_EQ(order, QStringList({ "ua", "u1000", "u1" }));
    EXPECT_EQ(mobiles, QStringList({ "", "13800001111", "" }));
}

TEST_F(OrgUserTableTest, SelectAndCount)
{
    tb_org_userSelectionCriteria criteria;
    // The conditions are joined with AND: the departments give u10, u11 and u1000, the uid rule
    // drops u11, and obrien sorts before zhangsan.
    criteria.whereDepartmentnumberIn({ "10", "11", "1000" });
    criteria.whereUidNotIn({ "u11" });
    criteria.addOrderBy(QStringLiteral("py"));
    QList<tb_org_userRecord> rows;
    ASSERT_TRUE(table()->select(rows, criteria));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).getuid(), QStringLiteral("u1000"));
    EXPECT_EQ(rows.at(0).getcn(), QStringLiteral("O'Brien"));
    int n = -1;
    ASSERT_TRUE(table()->count(n, criteria));
    EXPECT_EQ(n, 2);

    tb_org_userSelectionCriteria limited;
    limited.whereEmpstatusNotIn({ "3" });
    limited.addOrderBy(QStringLiteral("py"));
    // The arguments are offset and count: py order starts ua, ub, uc, so skipping one and taking
    // two gives ub and uc.
    limited.setLimit(1, 2);
    ASSERT_TRUE(table()->select(rows, limited));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).getuid(), QStringLiteral("ub"));

    tb_org_userSelectionCriteria none;
    none.whereUidEquals(QStringLiteral("nobody"));
    // When no row matches, select returns false and still empties the list, while count succeeds
    // with 0. False from select is therefore not proof of a database error.
    EXPECT_FALSE(table()->select(rows, none));
    EXPECT_TRUE(rows.isEmpty());
    ASSERT_TRUE(table()->count(n, none));
    EXPECT_EQ(n, 0);
}

TEST_F(OrgUserTableTest, CreateTableReportsTheFullTextTable)
{
    EXPECT_TRUE(m_db->dropTable(QStringLiteral("tb_org_user")));
    // Only tb_org_user was dropped. False does not mean it is still missing: the add below works
    // on the newly made table.
    EXPECT_FALSE(table()->createTable());
    EXPECT_EQ(scalar(sql(), QStringLiteral("select count(*) from tb_org_user")).toInt(), 0);
    ASSERT_TRUE(
        table()->add(user(QStringLiteral("n"), QStringLiteral("New"), QStringLiteral("new"))));
    EXPECT_EQ(scalar(sql(), QStringLiteral("select dispFlag from tb_org_user")).toInt(), 1);
}

TEST(OrgUserTableClosed, AddLogsTheMissingConnection)
{
    ImDbDatabase db;
    // The capture must exist before add runs, or the message would be lost.
    DebugLines debug;
    EXPECT_FALSE(db.gettb_org_userTable()->add(user(QStringLiteral("u"), QString(), QString())));
    EXPECT_EQ(debug.count(QStringLiteral("_database->database().isValid() failed!")), 1);
}
