#include "directory/db/tb_vcard_userTable.h"

#include "directory/db/ImDbDatabase.h"
#include "runtime/database/CDbConnection.h"
#include "runtime/database/CDbStatement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QSet>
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

// Valid while the reading connection's stamp is the one kept with them; bounded, as a search
// can name any user.
struct tb_vcard_userTable::Absent
{
    static constexpr int kMax = 20000;
    QSet<QString> uids;
    CDbConnection::ChangeStamp stamp;
};

tb_vcard_userRecord::~tb_vcard_userRecord() = default;
tb_vcard_userSelectionCriteria::~tb_vcard_userSelectionCriteria() = default;

tb_vcard_userTable::tb_vcard_userTable(ImDbDatabase *db)
    : DbTable(db, s_texts, s_mutex)
    , m_selectByKeysSql(
          QStringLiteral("select %1 from json_each(?) as id join %2 on %2.uid = id.value")
              .arg(QStringLiteral("%1.*").arg(tableName()), tableName()))
    , m_absent(std::make_unique<Absent>())
{
}

tb_vcard_userTable::~tb_vcard_userTable() = default;

bool tb_vcard_userTable::selectByKeys(const QStringList &uids, QList<tb_vcard_userRecord> &rows)
{
    if (uids.isEmpty())
        return true;
    QMutexLocker lock(&mutex());
    // Most users a search shows never had a card, and it asks for them again at each key. Those
    // found without a row are skipped while the reading connection's stamp, taken after each
    // read, says its reads saw the same file; when it says otherwise they are asked for after
    // all, in a second read.
    CDbConnection *connection = owner() ? owner()->connection() : nullptr;
    const auto stampOf = [connection](bool readFirst) {
        if (!connection)
            return CDbConnection::ChangeStamp();
        return readFirst ? connection->changeStamp() : connection->lastReadStamp();
    };
    const tb_vcard_userRecord blank;
    QSet<QString> found;
    const auto append = [&rows, &blank, &found](const CDbStatement &row) {
        rows.append(blank);
        readRow(row, tb_vcard_userRecord::ColumnCount, rows.last());
        found.insert(rows.last().getuid());
    };
    // The ids go in as one JSON array, so one statement serves any number of them; each is
    // looked up by the key's index, no list of them built first.
    const auto read = [this, &append](const QStringList &ids) {
        const QString array = QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
        return readCachedRows(m_selectByKeysSql, { array }, append);
    };
    if (m_absent->uids.size() > Absent::kMax)
        m_absent->uids.clear();
    QStringList asked;
    QStringList skipped;
    asked.reserve(uids.size());
    for (const QString &uid : uids)
        (m_absent->uids.contains(uid) ? skipped : asked) << uid;
    if (!asked.isEmpty() && !read(asked))
        return false;
    // Nothing to read: one statement still brings the connection's view up to date.
    const CDbConnection::ChangeStamp stamp = stampOf(asked.isEmpty());
    if (!stamp.isValid() || stamp != m_absent->stamp) {
        m_absent->uids.clear();
        m_absent->stamp = stamp;
        if (!skipped.isEmpty()) {
            if (!read(skipped))
                return false;
            // Changed again between the two reads: the first one's misses are not kept.
            if (stampOf(false) != stamp) {
                m_absent->stamp = CDbConnection::ChangeStamp();
                return true;
            }
            asked += skipped;
        }
    }
    if (stamp.isValid()) {
        for (const QString &uid : qAsConst(asked)) {
            if (!found.contains(uid))
                m_absent->uids.insert(uid);
        }
    }
    return true;
}
