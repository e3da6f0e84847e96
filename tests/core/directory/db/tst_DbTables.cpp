/*
 * Checks the records, selection criteria and tables of the directory databases, first in memory
 * and then against SQLite files. The plain tests fill records and criteria and look at what they
 * produce: changed columns, where text, sort text and bound values. The fixture tests open a
 * database in SetUp and pass the same kinds of objects through add, select, update and delete.
 * Many of them read the outcome with raw SQL, so that a write is not judged only by the table
 * class that made it. The changed flags tie the parts together: setters raise them, reads leave
 * them clear, and updates write by them.
 */
#include "OrgDbTestSupport.h"
#include "directory/db/tb_fileTable.h"
#include "directory/db/tb_org_search_historyTable.h"
#include "directory/db/tb_vcard_userTable.h"
#include "directory/db/tb_versionTable.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>

using namespace orgdbtest;

namespace {

// GoogleTest builds a new fixture object for each test, so SetUp runs again and m_table is fetched
// anew from the database object that open returns.
class FileTableTest : public DbFile
{
protected:
    void SetUp() override { m_table = open(DB_FILE, QStringLiteral("file.db"))->gettb_fileTable(); }

    // Marks just file_id and file_path as changed, because typed setters raise the flag of their
    // column. The other columns stay at their defaults until a test sets them.
    tb_fileRecord file(quint32 id, const QString &path)
    {
        tb_fileRecord r;
        r.setfile_id(id);
        r.setfile_path(path);
        return r;
    }

    tb_fileTable *m_table = nullptr;
};

// Keeps no table pointer: history and depts ask m_db at each call, so they follow whatever
// database object the fixture holds at that moment.
class OrgTablesTest : public DbFile
{
protected:
    void SetUp() override { open(DB_ORG); }
    tb_org_search_historyTable *history() { return m_db->gettb_org_search_historyTable(); }
    tb_org_deptTable *depts() { return m_db->gettb_org_deptTable(); }
};

class VCardTableTest : public DbFile
{
protected:
    void SetUp() override
    {
        m_table = open(DB_VCARD, QStringLiteral("vcard.db"))->gettb_vcard_userTable();
    }
    tb_vcard_userTable *m_table = nullptr;
};

} // namespace

TEST(RecordBase, NewRecordHoldsTheDefaultsOfItsKinds)
{
    // Has to stand before the record is made, since the two date columns take the current day as
    // their default. With the clock held at 4 March 2026 the expected dates do not depend on the
    // day of the run.
    kxtest::FakeClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    const tb_fileRecord r;
    // Nine fields mean indexes 0 to 8, so the name asked for at 8 is that of the last column.
    EXPECT_EQ(r.fieldCount(), 9);
    EXPECT_EQ(r.tableName(), QStringLiteral("tb_file"));
    EXPECT_EQ(r.typeName(), QStringLiteral("tb_fileRecordBase"));
    EXPECT_EQ(r.fieldName(0), QStringLiteral("file_id"));
    EXPECT_EQ(r.fieldName(8), QStringLiteral("update_time"));
    EXPECT_EQ(r.getfile_id(), 0u);
    EXPECT_EQ(r.getfile_size(), 0u);
    EXPECT_TRUE(r.getfile_path().isEmpty());
    EXPECT_TRUE(r.gettask_id().isEmpty());
    EXPECT_TRUE(r.getmd5().isEmpty());
    EXPECT_EQ(r.getstate(), 0);
    EXPECT_EQ(r.getfile_type(), 0);
    EXPECT_EQ(r.getcreate_time(), QDate(2026, 3, 4));
    EXPECT_EQ(r.getupdate_time(), QDate(2026, 3, 4));
    // Defaults do not count as changes; otherwise an update with a fresh record would overwrite
    // columns nobody had set.
    EXPECT_TRUE(r.changedValues().isEmpty());

    // Kinds the tables do not use, and unknown ones, which act as text.
    EXPECT_EQ(RecordBase::defaultValue(FT_DATETIME).toDateTime(), clock.currentDateTime());
    EXPECT_EQ(RecordBase::defaultValue(FT_TIME).toTime(), QTime(5, 6, 7));
    EXPECT_EQ(RecordBase::defaultValue(FT_BOOL), QVariant(false));
    EXPECT_EQ(RecordBase::defaultValue(FT_REAL).toDouble(), 0.0);
    EXPECT_EQ(RecordBase::defaultValue(FT_UUID), QVariant(QString()));
    EXPECT_EQ(RecordBase::defaultValue(2), QVariant(QString()));
}

// A typed setter raises the flag even when the value stays the same, while setValue compares with
// the held value first. So setcn with an empty text marks cn, setValue with an empty text leaves
// sign unmarked, and two spaces mark it. The spaces still leave the record blank; setting uid ends
// that.
TEST(RecordBase, TypedSettersAlwaysMarkChangedSetValueOnlyOnChange)
{
    tb_vcard_userRecord r;
    EXPECT_TRUE(r.isBlank());
    r.setcn(QString());
    EXPECT_TRUE(r.isChanged(tb_vcard_userRecord::col_cn));
    // Lowering the flag by hand takes cn out of changedValues, which is why two entries are
    // expected below, sign and uid, and not three.
    r.setChanged(tb_vcard_userRecord::col_cn, false);

    r.setValue(tb_vcard_userRecord::col_sign, QString());
    EXPECT_FALSE(r.isChanged(tb_vcard_userRecord::col_sign));
    r.setValue(tb_vcard_userRecord::col_sign, QStringLiteral("  "));
    EXPECT_TRUE(r.isChanged(tb_vcard_userRecord::col_sign));
    EXPECT_TRUE(r.isBlank());
    r.setuid(QStringLiteral("u1"));
    EXPECT_FALSE(r.isBlank());
    EXPECT_EQ(r.keyValue(), QVariant(QStringLiteral("u1")));

    const QHash<QString, QVariant> changed = r.changedValues();
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.value(QStringLiteral("sign")), QVariant(QStringLiteral("  ")));
    EXPECT_EQ(changed.value(QStringLiteral("uid")), QVariant(QStringLiteral("u1")));

    // A copy takes over the changed flags along with the values, so it can be written in place of
    // the original.
    const tb_vcard_userRecord copy(r);
    EXPECT_EQ(copy.changedValues(), changed);
}

// Each ancestor is stored with a comma in front, so 10 and 20 become ",10,20". Reading drops the
// first comma and splits at the others: ",10,,20" gives three entries with an empty one in the
// middle, while a lone comma and an empty text both give an empty list.
TEST(RecordBase, DepartmentAncestorsAreACommaList)
{
    const struct
    {
        const char *text;
        QStringList list;
    } cases[] = {
        { ",10,20", { "10", "20" } },
        { ",10", { "10" } },
        { ",", {} },
        { "", {} },
        { ",10,,20", { "10", "", "20" } },
    };
    for (const auto &c : cases) {
        tb_org_deptRecord r;
        // Sets the stored text directly, so the reading side is tested apart from the formatting
        // that setparentDeptList does.
        r.setValue(tb_org_deptRecord::col_parentDeptList, QString::fromLatin1(c.text));
        EXPECT_EQ(r.getparentDeptList(), c.list) << c.text;
    }
    tb_org_deptRecord r;
    r.setparentDeptList({ QStringLiteral("10"), QStringLiteral("20") });
    EXPECT_EQ(r.value(tb_org_deptRecord::col_parentDeptList), QVariant(QStringLiteral(",10,20")));
    EXPECT_TRUE(r.isChanged(tb_org_deptRecord::col_parentDeptList));
}

TEST(SelectionCriteria, ConditionsJoinAndBalance)
{
    using Build = std::function<void(tb_fileSelectionCriteria &)>;
    // Each case holds the calls to make and the exact text they must give. Two neighbours without
    // a connector are joined by "and", a connector with nothing before it is dropped, and of two
    // connectors in a row the first one counts.
    const struct
    {
        const char *name;
        Build build;
        const char *where;
        // Number of values bound, which must equal the number of question marks in the text.
        int values;
    } cases[] = {
        { "two conditions",
            [](auto &c) {
                c.addCondition("a = ?", { 1 });
                c.addCondition("b = ?", { 2 });
            },
            "a = ? and b = ?", 2 },
        { "or",
            [](auto &c) {
                c.addCondition("a");
                c.addOr();
                c.addCondition("b");
            },
            "a or b", 0 },
        { "connector first is ignored",
            [](auto &c) {
                c.addAnd();
                c.addOr();
                c.addCondition("a");
            },
            "a", 0 },
        { "one connector only",
            [](auto &c) {
                c.addCondition("a");
                c.addOr();
                c.addAnd();
                c.addCondition("b");
            },
            "a or b", 0 },
        { "open parenthesis closed by where",
            [](auto &c) {
                // Left open on purpose: asking for the text has to add the missing closing
                // parenthesis.
                c.openParen();
                c.addCondition("a");
                c.addOr();
                c.addCondition("b");
            },
            "(a or b)", 0 },
        { "group after and",
            [](auto &c) {
                c.addCondition("a");
                c.addAnd();
                c.openParen();
                c.addCondition("b");
                c.addOr();
                c.addCondition("c");
                c.closeParen();
            },
            "a and (b or c)", 0 },
        { "no connector right after a parenthesis",
            [](auto &c) {
                // No connector is given between the condition and the parenthesis, so "and" is put
                // there. The "or" that follows has nothing before it inside the group and is
                // dropped, which gives "a and (b)".
                c.addCondition("a");
                c.openParen();
                c.addOr();
                c.addCondition("b");
            },
            "a and (b)", 0 },
        { "closing without opening",
            [](auto &c) {
                // Neither closing call has an open parenthesis to match, so both must leave the
                // text alone.
                c.closeParen();
                c.addCondition("a");
                c.closeParen();
            },
            "a", 0 },
    };
    for (const auto &c : cases) {
        tb_fileSelectionCriteria criteria;
        c.build(criteria);
        // Both getters are asked in turn on the same object. The second must not add another
        // closing parenthesis after the first has balanced the text, so "(a or b)" has to come out
        // both times.
        EXPECT_EQ(criteria.balancedWhere(), QLatin1String(c.where)) << c.name;
        EXPECT_EQ(criteria.where(), QLatin1String(c.where)) << c.name;
        EXPECT_EQ(criteria.whereValues().size(), c.values) << c.name;
    }
}

TEST(SelectionCriteria, OrderByIgnoresNamesAlreadyThere)
{
    tb_org_userSelectionCriteria user;
    user.addOrderBy(QStringLiteral("py"));
    // The second request for py is dropped as a whole, its descending order included; the
    // direction given first stays.
    user.addOrderBy(QStringLiteral("py"), false);
    EXPECT_EQ(user.orderBy(), QStringLiteral("py"));
    // The third argument wraps the column in a cast, so display ids sort as numbers. As text, "10"
    // would come before "9".
    user.addOrderBy(QStringLiteral("displayId"), false, true);
    EXPECT_EQ(user.orderBy(), QStringLiteral("py, cast(displayId as signed) desc"));

    tb_org_userSelectionCriteria english;
    english.addOrderBy(QStringLiteral("departmentnameEn"));
    // The search for an earlier name looks at the whole sort text, not at separate columns.
    // "departmentnameEn" already contains "en" (in "department"), so en is not added.
    english.addOrderBy(QStringLiteral("en"));
    EXPECT_EQ(english.orderBy(), QStringLiteral("departmentnameEn"));

    tb_org_search_historySelectionCriteria history;
    history.addOrderBy(QStringLiteral("id"), false);
    // Offset first, then count, in the order of SQLite's "limit 0,10".
    history.setLimit(0, 10);
    EXPECT_EQ(history.orderBy(), QStringLiteral("id desc"));
    EXPECT_EQ(history.limit(), QStringLiteral("0,10"));
}

TEST(SelectionCriteria, BuildersBindEveryValue)
{
    tb_org_deptSelectionCriteria dept;
    // The list gives one question mark per number, and the quote in 2'x stays inside a bound
    // value. The ancestor test adds a comma to the stored list, so ",1,10" becomes ",1,10," and
    // each entry stands between two commas.
    dept.whereDepartmentNumberIn({ QStringLiteral("1"), QStringLiteral("2'x") });
    dept.whereParentDeptListHolds(QStringLiteral("10"));
    EXPECT_EQ(dept.where(),
        QStringLiteral("departmentNumber in (?,?) and (parentDeptList || ',') "
                       "LIKE '%,' || ? || ',%' ESCAPE '\\'"));
    EXPECT_EQ(dept.whereValues(),
        (QVariantList { QStringLiteral("1"), QStringLiteral("2'x"), QStringLiteral("10") }));

    tb_org_search_historySelectionCriteria history;
    history.whereSearchKeyContains(QStringLiteral("5%_\\"));
    EXPECT_EQ(history.whereValues(), (QVariantList { QStringLiteral("%5\\%\\_\\\\%") }));
}

TEST_F(FileTableTest, AddAndSelectByKeyKeepEveryType)
{
    tb_fileRecord r = file(7, QStringLiteral("/tmp/a b'c.txt"));
    r.settask_id(QStringLiteral("t1"));
    // Larger than 4294967295, so the value survives only if no step on the way to the file and
    // back narrows it to 32 bits.
    r.setfile_size(Q_UINT64_C(6000000000));
    r.setmd5(QStringLiteral("abc"));
    r.setstate(3);
    r.setfile_type(-2);
    r.setcreate_time(QDate(2020, 1, 2));
    ASSERT_TRUE(m_table->add(r));

    tb_fileRecord back;
    // The key is passed as text although file_id is an integer column; SQLite converts it for the
    // comparison.
    ASSERT_TRUE(m_table->selectByKey(QStringLiteral("7"), back));
    EXPECT_EQ(back.getfile_id(), 7u);
    EXPECT_EQ(back.getfile_path(), QStringLiteral("/tmp/a b'c.txt"));
    EXPECT_EQ(back.gettask_id(), QStringLiteral("t1"));
    EXPECT_EQ(back.getfile_size(), Q_UINT64_C(6000000000));
    EXPECT_EQ(back.getstate(), 3);
    EXPECT_EQ(back.getfile_type(), -2);
    EXPECT_EQ(back.getcreate_time(), QDate(2020, 1, 2));
    // A record that was just read counts as unchanged, so a later update writes only what is set
    // from here on.
    EXPECT_TRUE(back.changedValues().isEmpty());

    DebugLines debug;
    // The same record again breaks the primary key on file_id 7. One failed add writes the error
    // text twice to the debug lines.
    EXPECT_FALSE(m_table->add(r));
    EXPECT_EQ(debug.count(QStringLiteral("Insert error: ")), 2);
}

TEST_F(FileTableTest, UpdateWritesOnlyTheChangedColumns)
{
    ASSERT_TRUE(m_table->add(file(1, QStringLiteral("a"))));
    tb_fileRecord r;
    ASSERT_TRUE(m_table->selectByKey(QStringLiteral("1"), r));
    // False does not mean that the row is missing: with no changed column there is nothing to
    // write.
    EXPECT_FALSE(m_table->update(r));

    // Changes md5 behind the record's back. The record still holds the old md5, so an update that
    // wrote all columns would put it back and lose 'other'.
    run(sql(), { QStringLiteral("update tb_file set md5 = 'other' where file_id = 1") });
    r.setstate(5);
    ASSERT_TRUE(m_table->update(r));
    EXPECT_EQ(scalar(sql(), QStringLiteral("select md5 from tb_file")), QStringLiteral("other"));
    EXPECT_EQ(scalar(sql(), QStringLiteral("select state from tb_file")).toInt(), 5);

    // Both are refused for different reasons: the first names no column, the second names a key
    // that no row has.
    EXPECT_FALSE(m_table->updateByKey(QStringLiteral("1"), {}));
    EXPECT_FALSE(m_table->updateByKey(QStringLiteral("2"), { { QStringLiteral("state"), 9 } }));
    // A column name that is not the table's writes nothing.
    EXPECT_FALSE(m_table->updateByKey(QStringLiteral("1"),
        { { QStringLiteral("state"), 9 },
            { QStringLiteral("state = 1, md5"), QStringLiteral("x") } }));
    // The valid column in the refused call is not written either: state stays 5 and does not
    // become 9.
    EXPECT_EQ(scalar(sql(), QStringLiteral("select state from tb_file")).toInt(), 5);
    EXPECT_EQ(scalar(sql(), QStringLiteral("select md5 from tb_file")), QStringLiteral("other"));
}

TEST_F(FileTableTest, InsertOrUpdateAddsOrUpdates)
{
    DebugLines debug;
    ASSERT_TRUE(m_table->insertOrUpdate(file(3, QStringLiteral("a"))));
    // The row is looked up first. The miss is logged once, and then the record is added.
    EXPECT_EQ(debug.count(QStringLiteral("Can't find key 3")), 1);
    tb_fileRecord changed;
    changed.setfile_id(3);
    changed.setfile_path(QStringLiteral("b"));
    ASSERT_TRUE(m_table->insertOrUpdate(changed));
    // The count is still 1, so the second call found the row and took the update path.
    EXPECT_EQ(debug.count(QStringLiteral("Can't find key")), 1);
    EXPECT_EQ(scalar(sql(), QStringLiteral("select file_path from tb_file")), QStringLiteral("b"));
    EXPECT_EQ(scalar(sql(), QStringLiteral("select count(*) from tb_file")).toInt(), 1);
}

TEST_F(FileTableTest, SelectAndDelete)
{
    for (quint32 id = 1; id <= 3; ++id) {
        tb_fileRecord r = file(id, QStringLiteral("f%1").arg(id));
        // Rows 1 and 3 get state 1 and row 2 gets 0, so the filter below has to leave out the one
        // in the middle.
        r.setstate(id == 2 ? 0 : 1);
        ASSERT_TRUE(m_table->add(r));
    }
    // Starts with a leftover row: the size of 2 below shows that select empties the list before
    // filling it.
    QList<tb_fileRecord> rows { tb_fileRecord() };
    tb_fileSelectionCriteria criteria;
    criteria.addCondition(QStringLiteral("state = ?"), { 1 });
    criteria.addOrderBy(QStringLiteral("file_id"), false);
    ASSERT_TRUE(m_table->select(rows, criteria));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).getfile_id(), 3u);
    EXPECT_EQ(rows.at(1).getfile_path(), QStringLiteral("f1"));
    EXPECT_TRUE(rows.at(0).changedValues().isEmpty());

    tb_fileSelectionCriteria none;
    none.addCondition(QStringLiteral("state = ?"), { 9 });
    // No match is reported as false, and the rows of the previous select are removed from the
    // list.
    EXPECT_FALSE(m_table->select(rows, none));
    EXPECT_TRUE(rows.isEmpty());

    EXPECT_TRUE(m_table->deleteBy(QStringLiteral("2")));
    // The result tells whether a row went, so deleting the same key again is false.
    EXPECT_FALSE(m_table->deleteBy(QStringLiteral("2")));
    EXPECT_EQ(scalar(sql(), QStringLiteral("select count(*) from tb_file")).toInt(), 2);
}

TEST_F(OrgTablesTest, HistoryRowsGetGeneratedIdsAndLimits)
{
    QList<int> ids;
    for (int i = 0; i < 15; ++i) {
        tb_org_search_historyRecord r;
        // Rows 0 and 1 belong to "me", with the keys key0 and key1; the other thirteen belong to
        // "other".
        r.setuid(i < 2 ? QStringLiteral("me") : QStringLiteral("other"));
        r.setsearch_key(QStringLiteral("key%1").arg(i));
        r.settype(2u);
        ASSERT_TRUE(history()->add(r));
        // The add writes the id that SQLite generated back into the record, so it can be read here
        // without a query.
        ids << r.getid();
    }
    EXPECT_GT(ids.first(), 0);
    // Fifteen inserts in a row take consecutive ids, so the last is the first plus 14.
    EXPECT_EQ(ids.last(), ids.first() + 14);

    tb_org_search_historySelectionCriteria first10;
    first10.addOrderBy(QStringLiteral("id"));
    first10.setLimit(0, 10);
    QList<tb_org_search_historyRecord> rows;
    ASSERT_TRUE(history()->select(rows, first10));
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.first().getid(), ids.first());
    EXPECT_EQ(rows.last().getid(), ids.at(9));
    EXPECT_EQ(rows.first().gettype(), 2);

    tb_org_search_historySelectionCriteria mine;
    mine.whereUidEquals(QStringLiteral("me"));
    mine.whereTypeEquals(2);
    // "ey1" occurs in key1 and in key10 to key14, but only key1 belongs to "me", so one row is
    // left.
    mine.whereSearchKeyContains(QStringLiteral("ey1"));
    ASSERT_TRUE(history()->select(rows, mine));
    EXPECT_EQ(rows.size(), 1);

    // Every row of the user goes, and that is a success.
    EXPECT_TRUE(history()->deleteByUid(QStringLiteral("me")));
    EXPECT_EQ(
        scalar(sql(), QStringLiteral("select count(*) from tb_org_search_history where uid = 'me'"))
            .toInt(),
        0);
    // Deleting by user succeeds even when the user has no rows, while deleting by id is false once
    // the row is gone.
    EXPECT_TRUE(history()->deleteByUid(QStringLiteral("nobody")));
    EXPECT_TRUE(history()->deleteById(ids.last()));
    EXPECT_FALSE(history()->deleteById(ids.last()));
}

TEST_F(OrgTablesTest, HistoryTextsAreNeverNull)
{
    // A record whose texts were never set stores empty texts, which the NOT NULL user accepts.
    tb_org_search_historyRecord noUser;
    noUser.setsearch_key(QStringLiteral("k"));
    ASSERT_TRUE(history()->add(noUser));
    EXPECT_EQ(
        scalar(sql(), QStringLiteral("select count(*) from tb_org_search_history where uid = ''"))
            .toInt(),
        1);

    // The table itself: no user fails, no type stores 1.
    QSqlQuery query(sql());
    // The uid column is NOT NULL and has no default, so leaving it out makes SQLite refuse the
    // row.
    EXPECT_FALSE(
        query.exec(QStringLiteral("insert into tb_org_search_history (search_key) values ('k')")));
    run(sql(),
        { QStringLiteral("delete from tb_org_search_history"),
            QStringLiteral(
                "insert into tb_org_search_history (uid, search_key) values ('u', 'k')") });
    EXPECT_EQ(scalar(sql(), QStringLiteral("select type from tb_org_search_history")).toInt(), 1);

    DebugLines debug;
    // Without its table the insert must fail, which gives a failure that does not depend on the
    // record's values.
    run(sql(), { QStringLiteral("drop table tb_org_search_history") });
    EXPECT_FALSE(history()->add(noUser));
    EXPECT_EQ(debug.count(QStringLiteral("Insert error: ")), 2);
}

// The numbers 10, 100 and 1000 share their first digits, so a plain text search for "10" would
// also hit the list ",1,100". Between commas only 11 and 12 have 10 as an ancestor.
TEST_F(OrgTablesTest, DepartmentAncestorsMatchWholeNumbers)
{
    const struct
    {
        const char *number;
        QStringList ancestors;
    } rows[] = {
        { "10", { "1" } },
        { "11", { "1", "10" } },
        { "100", { "1" } },
        { "1000", { "1", "100" } },
        { "12", { "1", "10", "11" } },
    };
    for (const auto &row : rows)
        ASSERT_TRUE(depts()->add(dept(QLatin1String(row.number), row.ancestors)));

    // Returns the matching numbers sorted as text, so 100 and 1000 come before 11. The result of
    // select is not needed: no match leaves the list empty.
    const auto numbers = [&](const std::function<void(tb_org_deptSelectionCriteria &)> &build) {
        tb_org_deptSelectionCriteria criteria;
        build(criteria);
        criteria.addOrderBy(QStringLiteral("departmentNumber"));
        QList<tb_org_deptRecord> found;
        depts()->select(found, criteria);
        QStringList out;
        for (const tb_org_deptRecord &r : found)
            out << r.getdepartmentNumber();
        return out;
    };
    EXPECT_EQ(numbers([](auto &c) { c.whereParentDeptListHolds(QStringLiteral("10")); }),
        (QStringList { "11", "12" }));
    EXPECT_EQ(numbers([](auto &c) { c.whereParentDeptListLacks(QStringLiteral("10")); }),
        (QStringList { "10", "100", "1000" }));
    // The percent sign is matched as a character and not as a wildcard; otherwise all five
    // departments would be found.
    EXPECT_EQ(
        numbers([](auto &c) { c.whereParentDeptListHolds(QStringLiteral("%")); }), QStringList());
    EXPECT_EQ(numbers([](auto &c) {
        c.whereDepartmentNumberNotIn({ "10", "11" });
    }),
        (QStringList { "100", "1000", "12" }));
    // Texts never set were stored empty, so "no parent" finds them.
    EXPECT_EQ(numbers([](auto &c) { c.whereParentIdEquals(QString()); }),
        (QStringList { "10", "100", "1000", "11", "12" }));
    EXPECT_EQ(numbers([](auto &c) { c.whereDepartmentNameEquals(QStringLiteral("dept 12")); }),
        (QStringList { "12" }));

    QList<tb_org_deptRecord> all;
    ASSERT_TRUE(depts()->select(all, tb_org_deptSelectionCriteria()));
    EXPECT_EQ(all.first().getparentDeptList(), (QStringList { "1" }));
    EXPECT_TRUE(depts()->deleteAll());
    // Select on an emptied table is false, as for a filter without matches.
    EXPECT_FALSE(depts()->select(all, tb_org_deptSelectionCriteria()));
}

// The open log window turns the core's debug lines on; closed, a failure says nothing.
TEST_F(OrgTablesTest, DepartmentFailuresAreWarningsInTheLogWindowsWording)
{
    ASSERT_TRUE(depts()->add(dept(QStringLiteral("10"), {})));
    // Seen also while the debug lines are off.
    kxtest::MessageCapture capture;
    // departmentNumber is the primary key, so a second department 10 is refused.
    EXPECT_FALSE(depts()->add(dept(QStringLiteral("10"), {})));
    EXPECT_TRUE(capture.text().contains(QLatin1String("Insert error::Insert into tb_org_dept")));
}

TEST_F(OrgTablesTest, VersionRowIsReadAndWrittenByKey)
{
    tb_versionTable *versions = m_db->gettb_versionTable();
    tb_versionRecord r;
    ASSERT_TRUE(versions->selectByKey(QStringLiteral("1"), r));
    EXPECT_EQ(r.getversion(), QStringLiteral("1.1.4"));
    r.setversion(QStringLiteral("9"));
    // The record came from the file, so its key is found and the row is updated; the count of 1
    // below rules out a second row.
    ASSERT_TRUE(versions->insertOrUpdate(r));
    EXPECT_EQ(scalar(sql(), QStringLiteral("select version from tb_version")), QStringLiteral("9"));
    EXPECT_EQ(scalar(sql(), QStringLiteral("select count(*) from tb_version")).toInt(), 1);
}

TEST_F(VCardTableTest, CardsAreStoredAndChangedByField)
{
    tb_vcard_userRecord card;
    // Each column gets a text with its own index, so two columns swapped on the way in or out
    // would show.
    for (int i = 0; i < card.fieldCount(); ++i)
        card.setValue(i, QStringLiteral("v%1").arg(i));
    // Replaces the generated uid by one with a quote, which would break a statement that had the
    // key pasted into its text.
    card.setuid(QStringLiteral("o'hara"));
    ASSERT_TRUE(m_table->insertOrUpdate(card));

    tb_vcard_userRecord back;
    ASSERT_TRUE(m_table->selectByKey(QStringLiteral("o'hara"), back));
    for (int i = 0; i < card.fieldCount(); ++i)
        EXPECT_EQ(back.value(i), card.value(i)) << qPrintable(card.fieldName(i));
    EXPECT_FALSE(m_table->update(back));

    // Only uid and sign are set here. The other columns of the stored card must survive, such as
    // cn with v0 and the last column, index 27, with v27.
    tb_vcard_userRecord sign;
    sign.setuid(QStringLiteral("o'hara"));
    sign.setsign(QStringLiteral("hello"));
    ASSERT_TRUE(m_table->insertOrUpdate(sign));
    ASSERT_TRUE(m_table->selectByKey(QStringLiteral("o'hara"), back));
    EXPECT_EQ(back.getsign(), QStringLiteral("hello"));
    EXPECT_EQ(back.getcn(), QStringLiteral("v0"));
    EXPECT_EQ(back.getpositionnameEn(), QStringLiteral("v27"));

    DebugLines debug;
    tb_vcard_userRecord untouched;
    untouched.setcn(QStringLiteral("keep"));
    // A missed key leaves the record passed in as it was, so a caller has to go by the result and
    // not by the record's content.
    EXPECT_FALSE(m_table->selectByKey(QStringLiteral("u9"), untouched));
    EXPECT_EQ(untouched.getcn(), QStringLiteral("keep"));
    EXPECT_EQ(debug.count(QStringLiteral("Can't find key u9")), 1);
}

TEST_F(VCardTableTest, SelectReadsTheTableInOrder)
{
    // Stored out of alphabetical order, so "b" in front shows insertion order and not sorting by
    // uid.
    for (const char *uid : { "b", "a", "c" }) {
        tb_vcard_userRecord card;
        card.setuid(QLatin1String(uid));
        ASSERT_TRUE(m_table->add(card));
    }
    QList<tb_vcard_userRecord> rows;
    ASSERT_TRUE(m_table->select(rows, tb_vcard_userSelectionCriteria()));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).getuid(), QStringLiteral("b"));
    EXPECT_EQ(rows.at(2).getuid(), QStringLiteral("c"));

    tb_vcard_userSelectionCriteria none;
    none.addCondition(QStringLiteral("uid = ?"), { QStringLiteral("zz") });
    EXPECT_FALSE(m_table->select(rows, none));
    EXPECT_TRUE(rows.isEmpty());
}
