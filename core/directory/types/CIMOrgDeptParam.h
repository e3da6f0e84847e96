/*
 * Holds one department as a plain value. The field list is expanded twice in the class, once for
 * the getters and setters and once for the members, so one row keeps both in step. Users and
 * sub-departments sit by value in lists, which makes a department with its children a tree that is
 * copied along with it. Nothing in the class ties the counters to those lists; each keeps what was
 * last set.
 */
#pragma once

#include "directory/types/CIMOrgUserParam.h"
#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The texts of a department in the order of the tb_org_dept columns.
#define KX_ORG_DEPT_TEXTS(FIELD)                                                                   \
    FIELD(departmentName, DepartmentName)                                                          \
    FIELD(departmentNumber, DepartmentNumber)                                                      \
    FIELD(displayId, DisplayId)                                                                    \
    FIELD(displayName, DisplayName)                                                                \
    FIELD(isRoot, IsRoot)                                                                          \
    FIELD(mail, Mail)                                                                              \
    FIELD(modifytimestamp, Modifytimestamp)                                                        \
    FIELD(ostyle, Ostyle)                                                                          \
    FIELD(parentId, ParentId)                                                                      \
    FIELD(parentName, ParentName)                                                                  \
    FIELD(personIncharge, PersonIncharge)                                                          \
    FIELD(departmentNameEn, DepartmentNameEn)                                                      \
    FIELD(displayNameEn, DisplayNameEn)

// One department of the directory, with the users and sub-departments whoever holds it attaches.
class KXCORE2_EXPORT CIMOrgDeptParam
{
public:
    CIMOrgDeptParam() = default;
    CIMOrgDeptParam(const CIMOrgDeptParam &other) = default;
    CIMOrgDeptParam &operator=(const CIMOrgDeptParam &other) = default;

    // Every one of these is a QString, including isRoot: isRoot() returns text, not a bool, so a
    // caller has to compare its content.
    KX_ORG_DEPT_TEXTS(KX_ORG_TEXT_ACCESSORS)
    // The client's counter of the department's tree node.
    int32_t count() const { return m_nCount; }
    void setCount(const int32_t &v) { m_nCount = v; }
    // Returns a copy: appending to the result leaves the department unchanged, so read the list,
    // change it and hand it back through setChildNode.
    QList<CIMOrgUserParam> childNode() const { return m_childNode; }
    void setChildNode(const QList<CIMOrgUserParam> &v) { m_childNode = v; }
    QList<CIMOrgDeptParam> childGroup() const { return m_childGroup; }
    void setChildGroup(const QList<CIMOrgDeptParam> &v) { m_childGroup = v; }
    int32_t totalMemCount() const { return m_nTotalMemCount; }
    // Not computed from the lists: after setChildNode with three users the counters still hold
    // their earlier values, 0 in a new department.
    void setTotalMemCount(const int32_t &v) { m_nTotalMemCount = v; }
    int32_t childMemCount() const { return m_nChildMemCount; }
    void setChildMemCount(const int32_t &v) { m_nChildMemCount = v; }
    // The numbers of the department's ancestors.
    QStringList parentDeptList() const { return m_parentDeptList; }
    void setParentDeptList(QStringList v) { m_parentDeptList = std::move(v); }

    // Copies every field of other.
    void clone(CIMOrgDeptParam &other);

private:
    KX_ORG_DEPT_TEXTS(KX_ORG_TEXT_MEMBER)
    int32_t m_nCount = 0;
    QList<CIMOrgUserParam> m_childNode;
    // The class contains a list of itself, so the nesting may go to any depth; an empty list ends
    // a branch.
    QList<CIMOrgDeptParam> m_childGroup;
    int32_t m_nTotalMemCount = 0;
    int32_t m_nChildMemCount = 0;
    QStringList m_parentDeptList;
};
