/*
 * Holds a user's id, name and two paths as plain values, starting as user "guest" with the rest
 * empty. The fields are independent: setting another id leaves the name and paths as they were, so
 * a caller that switches users must set them all.
 */
#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

// A user's identity and folders, as exported with the models.
class KXCORE2_EXPORT CIMUserInfo
{
public:
    CIMUserInfo() : m_strUserId(QStringLiteral("guest")) {}

    QString GetUserId() const { return m_strUserId; }
    void SetUserId(const QString &v) { m_strUserId = v; }
    QString GetUserName() const { return m_strUserName; }
    void SetUserName(const QString &v) { m_strUserName = v; }
    QString GetRootPath() const { return m_strRootPath; }
    void SetRootPath(const QString &v) { m_strRootPath = v; }
    QString GetUserPath() const { return m_strUserPath; }
    void SetUserPath(const QString &v) { m_strUserPath = v; }

private:
    QString m_strUserId;
    QString m_strUserName;
    QString m_strRootPath;
    QString m_strUserPath;
};
