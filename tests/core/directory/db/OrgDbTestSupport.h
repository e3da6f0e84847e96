#pragma once

// Databases of the directory layer in a private temporary folder, and a few row builders.

#include "KxTestSupport.h"
#include "directory/db/ImDbDatabase.h"
#include "directory/db/tb_org_deptTable.h"
#include "directory/db/tb_org_userTable.h"

#include <QLoggingCategory>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace orgdbtest {

// The first value of the first row, or an invalid variant.
inline QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        return QVariant();
    return query.value(0);
}

// Runs statements on the calling thread's connection; false at the first that fails.
inline bool run(const QSqlDatabase &db, const QStringList &statements)
{
    QSqlQuery query(db);
    for (const QString &sql : statements) {
        if (!query.exec(sql)) {
            ADD_FAILURE() << qPrintable(sql);
            return false;
        }
    }
    return true;
}

// The first column of every row.
inline QStringList column(const QSqlDatabase &db, const QString &sql)
{
    QStringList values;
    QSqlQuery query(db);
    if (query.exec(sql)) {
        while (query.next())
            values << query.value(0).toString();
    }
    return values;
}

// The debug lines of the directory layer, switched on while the object lives.
class DebugLines
{
public:
    DebugLines() { QLoggingCategory::setFilterRules(QStringLiteral("kx.orgdb.debug=true")); }
    ~DebugLines() { QLoggingCategory::setFilterRules(QString()); }
    QStringList lines() const { return m_capture.lines(); }
    int count(const QString &start) const
    {
        int n = 0;
        for (const QString &line : m_capture.lines())
            n += line.startsWith(start) ? 1 : 0;
        return n;
    }

private:
    kxtest::MessageCapture m_capture;
};

inline tb_org_userRecord user(
    const QString &uid, const QString &cn, const QString &py, const QString &dept = QString())
{
    tb_org_userRecord r;
    r.setuid(uid);
    r.setcn(cn);
    r.setpy(py);
    r.setdepartmentnumber(dept);
    return r;
}

inline tb_org_deptRecord dept(const QString &number, const QStringList &ancestors)
{
    tb_org_deptRecord r;
    r.setdepartmentNumber(number);
    r.setdepartmentName(QStringLiteral("dept ") + number);
    r.setparentDeptList(ancestors);
    return r;
}

// A database object of the kind opened on a file in a private folder.
class DbFile : public ::testing::Test
{
protected:
    QString path(const QString &name = QStringLiteral("org.db")) const
    {
        return m_root.filePath(name);
    }
    // A new object on the file, opened; the previous one is closed first.
    ImDbDatabase *open(db_type_e type, const QString &name = QStringLiteral("org.db"))
    {
        m_db.reset();
        m_db = std::make_unique<ImDbDatabase>();
        m_db->setDBInfo(path(name), type);
        EXPECT_TRUE(m_db->init());
        EXPECT_TRUE(m_db->isOpen());
        return m_db.get();
    }
    QSqlDatabase sql() const { return m_db->database(); }

    kxtest::TempDataRoot m_root;
    std::unique_ptr<ImDbDatabase> m_db;
};

} // namespace orgdbtest
