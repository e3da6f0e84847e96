#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

// One saved login of the installation.
class KXCORE2_EXPORT CLoginAccountItem
{
public:
    // The name typed at login; the key of the saved logins.
    QString m_strLoginName;
    // Plain text in memory; empty when it was not remembered.
    QString m_strPassword;
    int m_nAutoLogin = 0;
    QString m_strUserID;
    // The presence signed in with.
    int m_nStatus = 1;
};
