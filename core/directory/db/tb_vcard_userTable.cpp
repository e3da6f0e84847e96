#include "directory/db/tb_vcard_userTable.h"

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
{
}

tb_vcard_userTable::~tb_vcard_userTable() = default;
