/*
 * Holds a snapshot of a transfer task's shared fields, so receivers can read status, sizes, ids
 * and error code without touching the live task, which the manager deletes once it has ended.
 * clone() overwrites all of these fields at once; the setters then adjust single ones in the copy
 * and never reach the task. Private inheritance hides the field struct, so callers go through the
 * accessors.
 */
#pragma once

#include "filetransfer/CIMFileTask.h"
#include "runtime/KxCore2Global.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

// The value copy of a task that the manager's signals and queries hand out.
class KXCORE2_EXPORT CIMFileTaskParam : private CIMFileTaskValues
{
public:
    CIMFileTaskParam() = default;
    CIMFileTaskParam(const CIMFileTaskParam &other) = default;
    CIMFileTaskParam &operator=(const CIMFileTaskParam &other) = default;

    // Fills the value from the task (not its source task id, file action or retry count).
    void clone(CIMFileTask *task);

    SESSION_STATUS getStatus() const { return m_eStatus; }
    void setStatus(SESSION_STATUS v) { m_eStatus = v; }
    uint64_t getFileSize() const { return m_nFileSize; }
    void setFileSize(uint64_t v) { m_nFileSize = v; }
    uint64_t getCurrentFileSize() const { return m_nCurrentFileSize; }
    void setCurrentFileSize(uint64_t v) { m_nCurrentFileSize = v; }
    QString getFilePath() const { return m_strFilePath; }
    void setFilePath(const QString &v) { m_strFilePath = v; }
    QString getFromUser() const { return m_strFromUser; }
    void setFromUser(const QString &v) { m_strFromUser = v; }
    QString getTaskId() const { return m_strTaskID; }
    void setTaskId(const QString &v) { m_strTaskID = v; }
    QString getToUser() const { return m_strToUser; }
    void setToUser(const QString &v) { m_strToUser = v; }
    QString getMd5() const { return m_strMd5; }
    void setMd5(const QString &v) { m_strMd5 = v; }
    QString getToken() const { return m_strToken; }
    void setToken(const QString &v) { m_strToken = v; }
    QString getUserParam() const { return m_strUserParam; }
    void setUserParam(const QString &v) { m_strUserParam = v; }
    bool getUpload() const { return m_bUpload; }
    void setUpload(bool v) { m_bUpload = v; }
    // The expiry fields and the error code have no setter here; they change only through clone()
    // or by copying another value.
    bool hasExpireDay() const { return m_bHasExpired; }
    uint32_t getExpireDay() const { return m_nExpiredDay; }
    int getErrCode() const { return m_nErrCode; }
};

// Lets the value be stored in a QVariant and registered for queued signals; Qt needs the public
// default and copy constructors for this.
Q_DECLARE_METATYPE(CIMFileTaskParam)
