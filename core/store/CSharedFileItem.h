#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

// One transfer of a group's shared file in the client's transfer list (a row of ShareFiles).
class KXCORE2_EXPORT CSharedFileItem
{
public:
    // The record is made now: m_strModifyDate is the current time.
    CSharedFileItem();
    CSharedFileItem(const CSharedFileItem &other) = default;
    CSharedFileItem &operator=(const CSharedFileItem &other) = default;

    // Copies the JID, file id, path, size and type; the row id and date stay.
    void clone(const CSharedFileItem *other);

    int32_t m_nID = 0;
    QString m_strJID;
    QString m_strFileID;
    QString m_strFilePath;
    qint64 m_nFileSize = 0;
    // 1 an upload, 0 a download.
    int32_t m_nFileType = 0;
    QString m_strModifyDate;
};
