#pragma once

#include "directory/types/CIMOrgDeptParam.h"
#include "directory/types/CIMOrgUserParam.h"
#include "runtime/KxCore2Global.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <memory>

class CDbStatement;
class CIMVCardParam;
struct COrgQueryRequest;
class CThreadPortectBase;
class tb_org_deptRecord;
class tb_org_deptSelectionCriteria;
class tb_org_userRecord;

// The answers of the organisation directory: departments, their users and members, users by
// id, role users and the text search, from org.db (or, while an import runs, from its users in
// memory) under the visibility rules. The fetch operations queue on the database pool and
// answer with events 202 to 206 and 208 carrying the caller's user parameter. One per process,
// owned by the model hub.
class KXCORE2_EXPORT CIMOrgModel
{
public:
    enum RequestKind {
        REQ_USER_INFO = 0,
        REQ_DEPT_INFO = 1,
        REQ_DEPT_USERS = 2,
        REQ_DEPT_LIST = 3,
        REQ_SEARCH = 4,
        REQ_DEPT_ALL_USERS = 5,
        REQ_ROLE_USERS = 6,
    };

    CIMOrgModel();
    ~CIMOrgModel();
    CIMOrgModel(const CIMOrgModel &) = delete;
    CIMOrgModel &operator=(const CIMOrgModel &) = delete;

    int modelId() const;

    // Asynchronous; true once queued. userParam is an id, not an object: the asker's
    // CIMAskerId::toParam(), handed back in the answer and never dereferenced, so an answer that
    // comes after its window has closed matches no one.
    bool fetchUserInfo(QList<QString> uids, void *userParam);
    bool fetchDeptInfo(QList<QString> numbers, void *userParam);
    bool fecthOrgUser(const QString &number, void *userParam);
    bool fetchOrgGroup(const QString &number, void *userParam);
    bool searchOrgUser(const QString &key, void *userParam);
    bool fetchDeptAllUsers(const QString &number, void *userParam);
    bool fetchRoleUsers(void *userParam);

    // Task bodies (database pool).
    void handleGetUser(void *request);
    void handleGetDept(void *request);
    void handleGetUserList(void *request);
    void handleGetDeptList(void *request);
    void handleGetSearch(void *request);
    void handleGetAllUserList(void *request);
    void handleGetRoleUsers(void *request);

    // Synchronous, on the caller's thread.
    bool getDeptInfo(const QString &number, CIMOrgDeptParam &dept);
    bool getDeptInfos(const QString &parentNumber, QList<CIMOrgDeptParam> &out);
    bool getAllChildDeptInfos(CIMOrgDeptParam &dept, QList<CIMOrgDeptParam> &out);
    void getDeptAllUsers(
        const QString &number, QList<CIMOrgDeptParam> &depts, QList<CIMOrgUserParam> &users);
    bool getDeptUsers(const QString &number, QList<CIMOrgUserParam> &users);
    bool getUserInfo(QList<QString> &uids, QList<CIMOrgUserParam> &out, bool switchLanguage);
    bool getUserInfo(const QString &uid, CIMOrgUserParam &user, bool switchLanguage);
    // The users of the department and of every department below it; a department without
    // sub-departments counts its own.
    bool getDeptTotalMemberCount(const QString &number, int &count);
    bool searchOrgList(const QString &key, QList<CIMOrgUserParam> &out);

    // Background upkeep on the database pool: refill the full-text index from the display
    // flags, or recompute the flags from the rules in force now and then refill.
    void copyDataToFTS();
    void setUserDispFlag();

    // Conversions between the stored rows and the values, and the language switch.
    static void tb_org_deptRecord2CIMOrgDeptParam(tb_org_deptRecord &record, CIMOrgDeptParam &dept);
    static void CIMOrgDeptParam2tb_org_deptRecord(CIMOrgDeptParam &dept, tb_org_deptRecord &record);
    static void tb_org_userRecord2CIMOrgUserParam(tb_org_userRecord &record, CIMOrgUserParam &user);
    // The same from a stepped tb_org_user row whose columns are in the record's order.
    static void readUserRow(const CDbStatement &row, CIMOrgUserParam &user);
    static void CIMOrgUserParam2tb_org_userRecord(CIMOrgUserParam &user, tb_org_userRecord &record);
    static void CIMOrgUserParam2tb_org_userRecordCache(
        CIMOrgUserParam &user, tb_org_userRecord &record);
    static void changeValueByLanguage(CIMOrgDeptParam *dept);
    static void changeValueByLanguage(CIMOrgUserParam *user);

    // The role users of the last role-user answer (id -> name).
    QMap<QString, QString> roleUsers() const;

private:
    static void getInValidUserStatus(QList<QString> &states);
    static void getValidUserStatus(QList<QString> &states);
    void getDeptRole(tb_org_deptSelectionCriteria &criteria, bool withAncestors);
    bool isDeptHasRight(const QString &number);
    bool userHasRight(CIMOrgUserParam &user);
    bool queue(int kind, QString *text, QList<QString> *list, void *userParam);
    void runRequest(COrgQueryRequest *request);
    bool selectDepts(tb_org_deptSelectionCriteria &criteria, QList<CIMOrgDeptParam> &out);

    std::unique_ptr<CThreadPortectBase> m_threadProtect;
    mutable QMutex m_hMutex;
    QMap<QString, QString> m_roleUserMap;

    friend void orgModelTaskProc(std::unique_ptr<COrgQueryRequest> request);
};
