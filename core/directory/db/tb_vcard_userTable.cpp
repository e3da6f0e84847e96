#include "directory/db/tb_vcard_userTable.h"

#include "runtime/database/CDbStatement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QStringList>

namespace {
QMutex s_mutex;
const DbTableTexts s_texts = {
    "tb_vcard_user",
    "CREATE TABLE tb_vcard_user (`cn` VARCHAR , `companyname` VARCHAR , `companynumber` VARCHAR "
    ", `departmentname` VARCHAR , `departmentnumber` VARCHAR , `displayId` VARCHAR , "
    "`employeenumber` VARCHAR , `empstatus` VARCHAR , `gender` VARCHAR , `mail` VARCHAR , "
    "`manager` VARCHAR , `mobile` VARCHAR , `modifytimestamp` VARCHAR , `position` VARCHAR , "
    "`positionname` VARCHAR , `positiontype` VARCHAR , `py` VARCHAR , `rank` VARCHAR , "
    "`telephonenumber` VARCHAR , `uid` VARCHAR , `photo` VARCHAR,`siptel` VARCHAR,`velkatel` "
    "VARCHAR,`workaddr` VARCHAR,`sign` VARCHAR , `en` VARCHAR ,`departmentnameEn` VARCHAR "
    ",`positionnameEn` VARCHAR ,PRIMARY KEY (`uid`))",
    "Insert into \"tb_vcard_user\"(cn, companyname, companynumber, departmentname, "
    "departmentnumber, displayId, employeenumber, empstatus, gender, mail, manager, mobile, "
    "modifytimestamp, position, positionname, positiontype, py, rank, telephonenumber, uid, "
    "photo,siptel,velkatel,workaddr,sign,en,departmentnameEn,positionnameEn) values (:cn, "
    ":companyname, :companynumber, :departmentname, :departmentnumber, :displayId, "
    ":employeenumber, :empstatus, :gender, :mail, :manager, :mobile, :modifytimestamp, "
    ":position, :positionname, :positiontype, :py, :rank, :telephonenumber, :uid, :photo,"
    ":siptel,:velkatel,:workaddr,:sign,:en,:departmentnameEn,:positionnameEn)",
    "*",
};
} // namespace

tb_vcard_userRecord::~tb_vcard_userRecord() = default;
tb_vcard_userSelectionCriteria::~tb_vcard_userSelectionCriteria() = default;

tb_vcard_userTable::tb_vcard_userTable(ImDbDatabase *db)
    : DbTable(db, s_texts, s_mutex)
    , m_selectByKeysSql(
          QStringLiteral("select %1 from json_each(?) as id join %2 on %2.uid = id.value")
              .arg(QStringLiteral("%1.*").arg(tableName()), tableName()))
{
}

tb_vcard_userTable::~tb_vcard_userTable() = default;

bool tb_vcard_userTable::selectByKeys(const QStringList &uids, QList<tb_vcard_userRecord> &rows)
{
    if (uids.isEmpty())
        return true;
    const tb_vcard_userRecord blank;
    const auto append = [&rows, &blank](const CDbStatement &row) {
        rows.append(blank);
        readRow(row, tb_vcard_userRecord::ColumnCount, rows.last());
    };
    // The ids go in as one JSON array, so one statement serves any number of them; each is
    // looked up by the key's index, no list of them built first.
    const QString ids = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(uids)).toJson(QJsonDocument::Compact));
    QMutexLocker lock(&mutex());
    return readCachedRows(m_selectByKeysSql, { ids }, append);
}
