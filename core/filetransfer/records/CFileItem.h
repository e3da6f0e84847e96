/*
 * Carries one file record as plain values, with no checks and no link to the stored row. Setters
 * change the object in memory only, so a changed item must go through a CIMFileModel call to reach
 * the database. A default item has zero numbers, empty texts and null dates.
 */
#pragma once

#include "runtime/KxCore2Global.h"

#include <QDate>
#include <QString>

#include <cstdint>

// One file record of the file database.
class KXCORE2_EXPORT CFileItem
{
public:
    CFileItem() = default;
    CFileItem(const CFileItem &other) = default;
    CFileItem &operator=(const CFileItem &other) = default;
    // Copies every field of the given item into this one.
    void clone(const CFileItem &other) { *this = other; }

    uint32_t getFileId() const { return m_nFileId; }
    void setFileId(uint32_t v) { m_nFileId = v; }
    QString getFilePath() const { return m_strFilePath; }
    void setFilePath(QString v) { m_strFilePath = v; }
    QString getTaskId() const { return m_strTaskId; }
    void setTaskId(QString v) { m_strTaskId = v; }
    uint64_t getFileSize() const { return m_nFileSize; }
    void setFileSize(uint64_t v) { m_nFileSize = v; }
    QString getMd5() const { return m_strMd5; }
    void setMd5(QString v) { m_strMd5 = v; }
    int getFileState() const { return m_nFileState; }
    void setFileState(int v) { m_nFileState = v; }
    int getFileType() const { return m_nFileType; }
    void setFileType(int v) { m_nFileType = v; }
    QDate getCreateDate() const { return m_createDate; }
    void setCreateDate(QDate v) { m_createDate = v; }
    QDate getUpdateDate() const { return m_updateDate; }
    void setUpdateDate(QDate v) { m_updateDate = v; }

private:
    // 0 until set; CIMFileModel passes it on as the row's file_id and deletes rows by it.
    uint32_t m_nFileId = 0;
    QString m_strFilePath;
    // The text key by which CIMFileModel::getFile finds a record.
    QString m_strTaskId;
    uint64_t m_nFileSize = 0;
    QString m_strMd5;
    int m_nFileState = 0;
    int m_nFileType = 0;
    // QDate keeps the day without a time, so two changes on one day cannot be told apart.
    QDate m_createDate;
    QDate m_updateDate;
};
