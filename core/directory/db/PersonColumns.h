#pragma once

// The person columns that the directory's users and the cached cards share, in table order.
#define KX_TB_PERSON_COLUMNS(COLUMN)                                                               \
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
    COLUMN(photo, FT_TEXT, QString, PLAIN)

// The English forms both tables end with.
#define KX_TB_PERSON_ENGLISH_COLUMNS(COLUMN)                                                       \
    COLUMN(en, FT_TEXT, QString, PLAIN)                                                            \
    COLUMN(departmentnameEn, FT_TEXT, QString, PLAIN)                                              \
    COLUMN(positionnameEn, FT_TEXT, QString, PLAIN)
