#pragma once

#include "directory/db/DbTableBase.h"

// vcard.db: the users' cards fetched from the server, one per user id.
#define KX_TB_VCARD_USER_COLUMNS(COLUMN)                                                           \
    COLUMN(cn, FT_TEXT, QString, PLAIN)                                                            \
    COLUMN(companyname, FT_TEXT, QString, PLAIN)                                                   \
    COLUMN(companynumber, FT_TEXT, QString, PLAIN)                                                 \
    COLUMN(departmentname, FT_TEXT, QString, PLAIN)                                                \
    COLUMN(departmentnumber, FT_TEXT, QString, PLAIN)                                              \
    COLUMN(displayId, FT_TEXT, QString, PLAIN)                                                     \
    COLUMN(employeenumber, FT_TEXT, QString, PLAIN)                                                \
    COLUMN(empstatus, FT_TEXT, QString, PLAIN)                                                     \
    COLUMN(gender, FT_TEXT, QString, PLAIN)                                                        \
    COLUMN(mail, FT_TEXT, QString, PLAIN)                                                          \
    COLUMN(manager, FT_TEXT, QString, PLAIN)                                                       \
    COLUMN(mobile, FT_TEXT, QString, PLAIN)                                                        \
    COLUMN(modifytimestamp, FT_TEXT, QString, PLAIN)                                               \
    COLUMN(position, FT_TEXT, QString, PLAIN)                                                      \
    COLUMN(positionname, FT_TEXT, QString, PLAIN)                                                  \
    COLUMN(positiontype, FT_TEXT, QString, PLAIN)                                                  \
    COLUMN(py, FT_TEXT, QString, PLAIN)                                                            \
    COLUMN(rank, FT_TEXT, QString, PLAIN)                                                          \
    COLUMN(telephonenumber, FT_TEXT, QString, PLAIN)                                               \
    COLUMN(uid, FT_TEXT, QString, PLAIN)                                                           \
    COLUMN(photo, FT_TEXT, QString, PLAIN)                                                         \
    COLUMN(siptel, FT_TEXT, QString, PLAIN)                                                        \
    COLUMN(velkatel, FT_TEXT, QString, PLAIN)                                                      \
    COLUMN(workaddr, FT_TEXT, QString, PLAIN)                                                      \
    COLUMN(sign, FT_TEXT, QString, PLAIN)                                                          \
    COLUMN(en, FT_TEXT, QString, PLAIN)                                                            \
    COLUMN(departmentnameEn, FT_TEXT, QString, PLAIN)                                              \
    COLUMN(positionnameEn, FT_TEXT, QString, PLAIN)

class KXCORE2_EXPORT tb_vcard_userRecord : public RecordBase
{
    KX_RECORD_BODY(tb_vcard_userRecord, "tb_vcard_user", KX_TB_VCARD_USER_COLUMNS, uid)
};

class KXCORE2_EXPORT tb_vcard_userSelectionCriteria : public SelectionCriteriaBase
{
public:
    ~tb_vcard_userSelectionCriteria() override;
};

class KXCORE2_EXPORT tb_vcard_userTable
    : public DbTable<tb_vcard_userRecord, tb_vcard_userSelectionCriteria>
{
public:
    explicit tb_vcard_userTable(ImDbDatabase *db);
    ~tb_vcard_userTable() override;

    using DbTable::createTable;
    using DbTable::add;
    using DbTable::insertOrUpdate;
    using DbTable::select;
    using DbTable::selectByKey;
    using DbTable::update;
    using DbTable::updateByKey;
};
