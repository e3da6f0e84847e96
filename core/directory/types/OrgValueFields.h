/*
 * Generates the repeated parts of the directory value classes from lists of fields. A list macro
 * takes the name of another macro and applies it to each row, so a class expands one list with the
 * accessor macro, again with the member macro, and its clone once more with the copy macro. A text
 * added as a row therefore appears in all three places. These are only macros: QString has to be
 * known where they are expanded, not here.
 */
#pragma once

// Field lists of the directory value classes, each FIELD(name, SetterSuffix) in declaration
// order: a getter name(), a setter setSetterSuffix(const QString &) and a member m_name.

// The person texts that users and cards share, in the order of the database columns.
#define KX_ORG_PERSON_TEXTS(FIELD)                                                                 \
    FIELD(cn, Cn)                                                                                  \
    FIELD(companyname, Companyname)                                                                \
    FIELD(companynumber, Companynumber)                                                            \
    FIELD(departmentname, Departmentname)                                                          \
    FIELD(departmentnumber, Departmentnumber)                                                      \
    FIELD(displayId, DisplayId)                                                                    \
    FIELD(employeenumber, Employeenumber)                                                          \
    FIELD(empstatus, Empstatus)                                                                    \
    FIELD(gender, Gender)                                                                          \
    FIELD(mail, Mail)                                                                              \
    FIELD(manager, Manager)                                                                        \
    FIELD(mobile, Mobile)                                                                          \
    FIELD(modifytimestamp, Modifytimestamp)                                                        \
    FIELD(position, Position)                                                                      \
    FIELD(positionname, Positionname)                                                              \
    FIELD(positiontype, Positiontype)                                                              \
    FIELD(py, Py)                                                                                  \
    FIELD(rank, Rank)                                                                              \
    FIELD(telephonenumber, Telephonenumber)                                                        \
    FIELD(uid, Uid)                                                                                \
    FIELD(photo, Photo)

// The English forms both end with; the position's setter keeps its lower-case p.
#define KX_ORG_ENGLISH_TEXTS(FIELD)                                                                \
    FIELD(en, En)                                                                                  \
    FIELD(departmentnameEn, DepartmentnameEn)                                                      \
    FIELD(positionnameEn, positionnameEn)

// 26 texts: the 21 shared ones, two of the user's own, then the three English forms. FIELD is
// handed on to the inner lists, so the result is one flat sequence with contactExtras as the 22nd
// text and en as the 24th. A row inserted in the shared list moves all later texts in users and
// cards alike, and the order has to keep matching the columns.
#define KX_ORG_USER_TEXTS(FIELD)                                                                   \
    KX_ORG_PERSON_TEXTS(FIELD)                                                                     \
    FIELD(contactExtras, ContactExtras)                                                            \
    FIELD(extras, Extras)                                                                          \
    KX_ORG_ENGLISH_TEXTS(FIELD)

// 28 texts: the 21 shared ones, four of the card's own and the three English forms, so sipTel is
// the 22nd and en the 26th. From the 22nd on, a position means a different text here than in the
// user list.
#define KX_VCARD_TEXTS(FIELD)                                                                      \
    KX_ORG_PERSON_TEXTS(FIELD)                                                                     \
    FIELD(sipTel, SipTel)                                                                          \
    FIELD(velkaTel, VelkaTel)                                                                      \
    FIELD(workAddr, WorkAddr)                                                                      \
    FIELD(sign, Sign)                                                                              \
    KX_ORG_ENGLISH_TEXTS(FIELD)

// FIELD(cn, Cn) becomes cn(), which returns a copy of m_cn, and setCn(v), which assigns it. The
// setter's suffix is a separate argument because the preprocessor cannot change the case of a
// letter. The expansion leaves the access level as it is, so it belongs in a public section.
#define KX_ORG_TEXT_ACCESSORS(name, Setter)                                                        \
    QString name() const                                                                           \
    {                                                                                              \
        return m_##name;                                                                           \
    }                                                                                              \
    void set##Setter(const QString &v)                                                             \
    {                                                                                              \
        m_##name = v;                                                                              \
    }
// Ends with its own semicolon, since the rows of a list follow each other without separators; the
// list is therefore used without one.
#define KX_ORG_TEXT_MEMBER(name, Setter) QString m_##name;
// Works only inside a member function that has the source object in scope under the name other.
// Members outside the list are not touched.
#define KX_ORG_TEXT_COPY(name, Setter) m_##name = other.m_##name;
