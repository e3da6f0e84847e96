#pragma once

#include "directory/types/CIMOrgDeptParam.h"
#include "directory/types/CIMOrgUserParam.h"
#include "runtime/CIMBaseEvent.h"
#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>

// The answers of the organisation model and the end of a directory download. The user parameter
// of the answers is the asker's id (CIMAskerId::toParam), handed back untouched and never
// dereferenced: an id, not an object.

// 200: the directory download ended (0 done, 2 the local directory was kept, 200 failed).
class KXCORE2_EXPORT CIMOrgRefreshEvent : public CIMBaseEvent
{
public:
    CIMOrgRefreshEvent();
    CIMOrgRefreshEvent(const CIMOrgRefreshEvent &other) = default;
    CIMOrgRefreshEvent &operator=(const CIMOrgRefreshEvent &other) = default;
    ~CIMOrgRefreshEvent() override;

    QString getUserParam() const { return m_strUserParam; }
    void setUserParam(QString param) { m_strUserParam = std::move(param); }

private:
    QString m_strUserParam;
};

// 201: the users are in org.db, or the download ended without an import.
class KXCORE2_EXPORT CIMOrgSaveDbDoneEvent : public CIMBaseEvent
{
public:
    CIMOrgSaveDbDoneEvent();
    CIMOrgSaveDbDoneEvent(const CIMOrgSaveDbDoneEvent &other) = default;
    CIMOrgSaveDbDoneEvent &operator=(const CIMOrgSaveDbDoneEvent &other) = default;
    ~CIMOrgSaveDbDoneEvent() override;

    QString getUserParam() const { return m_strUserParam; }
    void setUserParam(QString param) { m_strUserParam = std::move(param); }

private:
    QString m_strUserParam;
};

// The asker's id of the organisation model's answers; CIMAskerId::owns tells an asker its own.
class KXCORE2_EXPORT CIMOrgAnswerParam
{
public:
    void *getUserParam() const { return m_pUserParam; }
    void setUserParam(void *param) { m_pUserParam = param; }

private:
    void *m_pUserParam = nullptr;
};

// 202: the users of one department.
class KXCORE2_EXPORT CIMOrgGetUserListEvent : public CIMBaseEvent, public CIMOrgAnswerParam
{
public:
    CIMOrgGetUserListEvent();
    CIMOrgGetUserListEvent(const CIMOrgGetUserListEvent &other) = default;
    CIMOrgGetUserListEvent &operator=(const CIMOrgGetUserListEvent &other) = default;
    ~CIMOrgGetUserListEvent() override;

    QList<CIMOrgUserParam> getOrgUserList() const { return m_users; }
    void setOrgUserList(const QList<CIMOrgUserParam> &users) { m_users = users; }

private:
    QList<CIMOrgUserParam> m_users;
};

// 203: users by id, and the result of a search.
class KXCORE2_EXPORT CIMOrgGetUserInfoEvent : public CIMBaseEvent, public CIMOrgAnswerParam
{
public:
    CIMOrgGetUserInfoEvent();
    CIMOrgGetUserInfoEvent(const CIMOrgGetUserInfoEvent &other) = default;
    CIMOrgGetUserInfoEvent &operator=(const CIMOrgGetUserInfoEvent &other) = default;
    ~CIMOrgGetUserInfoEvent() override;

    QList<CIMOrgUserParam> getOrgUserInfo() const { return m_users; }
    void setOrgUserInfo(const QList<CIMOrgUserParam> &users) { m_users = users; }

private:
    QList<CIMOrgUserParam> m_users;
};

// 204: the visible sub-departments of one department.
class KXCORE2_EXPORT CIMOrgGetDeptListEvent : public CIMBaseEvent, public CIMOrgAnswerParam
{
public:
    CIMOrgGetDeptListEvent();
    CIMOrgGetDeptListEvent(const CIMOrgGetDeptListEvent &other) = default;
    CIMOrgGetDeptListEvent &operator=(const CIMOrgGetDeptListEvent &other) = default;
    ~CIMOrgGetDeptListEvent() override;

    QList<CIMOrgDeptParam> getOrgDeptList() const { return m_depts; }
    void setOrgDeptList(const QList<CIMOrgDeptParam> &depts) { m_depts = depts; }

private:
    QList<CIMOrgDeptParam> m_depts;
};

// 205: departments by number.
class KXCORE2_EXPORT CIMOrgGetDeptInfoEvent : public CIMBaseEvent, public CIMOrgAnswerParam
{
public:
    CIMOrgGetDeptInfoEvent();
    CIMOrgGetDeptInfoEvent(const CIMOrgGetDeptInfoEvent &other) = default;
    CIMOrgGetDeptInfoEvent &operator=(const CIMOrgGetDeptInfoEvent &other) = default;
    ~CIMOrgGetDeptInfoEvent() override;

    QList<CIMOrgDeptParam> getOrgDeptInfo() const { return m_depts; }
    void setOrgDeptInfo(const QList<CIMOrgDeptParam> &depts) { m_depts = depts; }

private:
    QList<CIMOrgDeptParam> m_depts;
};

// 206: every department and user below a department.
class KXCORE2_EXPORT CIMOrgGetAllUserListEvent : public CIMBaseEvent, public CIMOrgAnswerParam
{
public:
    CIMOrgGetAllUserListEvent();
    CIMOrgGetAllUserListEvent(const CIMOrgGetAllUserListEvent &other) = default;
    CIMOrgGetAllUserListEvent &operator=(const CIMOrgGetAllUserListEvent &other) = default;
    ~CIMOrgGetAllUserListEvent() override;

    QList<CIMOrgUserParam> getOrgUserList() const { return m_users; }
    void setOrgUserList(const QList<CIMOrgUserParam> &users) { m_users = users; }
    QList<CIMOrgDeptParam> getOrgDeptList() const { return m_depts; }
    void setOrgDeptList(const QList<CIMOrgDeptParam> &depts) { m_depts = depts; }

private:
    QList<CIMOrgUserParam> m_users;
    QList<CIMOrgDeptParam> m_depts;
};

// 208: the users that the access roles add.
class KXCORE2_EXPORT CIMOrgRoleGetUsersEvent : public CIMBaseEvent, public CIMOrgAnswerParam
{
public:
    CIMOrgRoleGetUsersEvent();
    CIMOrgRoleGetUsersEvent(const CIMOrgRoleGetUsersEvent &other) = default;
    CIMOrgRoleGetUsersEvent &operator=(const CIMOrgRoleGetUsersEvent &other) = default;
    ~CIMOrgRoleGetUsersEvent() override;

    QList<CIMOrgUserParam> getOrgUserList() const { return m_users; }
    void setOrgUserList(const QList<CIMOrgUserParam> &users) { m_users = users; }

private:
    QList<CIMOrgUserParam> m_users;
};
