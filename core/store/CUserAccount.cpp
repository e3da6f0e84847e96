#include "CUserAccount.h"

#include "CIMModels.h"
#include "CUserSettings.h"

CUserAccount::~CUserAccount()
{
    delete m_pUserSettings;
    m_pUserSettings = nullptr;
}

void CUserAccount::changeCurrentAccount(const QString &userId, const QString &password,
                                        int presence)
{
    if (userId != m_strUserId) {
        m_strUserId = userId;
        m_strPassword = password;
        m_strUserName =
            CIMModels::GetInstance()->getDisplayNameByJID(userId, JID_TYPE_UNKNOWN, false, true);
        CUserSettings *settings = getUserSettings();
        settings->setUserHomePath(CIMModels::GetInstance()->getUserHomePath());
        settings->setAccountActive(true);
        settings->loadSettings();
    }
    m_nPresenceStatus = presence;
    m_bLogin = true;
}

void CUserAccount::saveDB()
{
    getUserSettings()->saveSettings();
}

void CUserAccount::setUserPresenceStatus(int presence)
{
    if (presence == m_nPresenceStatus)
        return;
    m_nPresenceStatus = presence;
    if (presence == 0)
        saveDB();
}

CUserSettings *CUserAccount::getUserSettings()
{
    if (!m_pUserSettings)
        m_pUserSettings = new CUserSettings();
    return m_pUserSettings;
}

QString CUserAccount::getOrganizationDBPath() const
{
    return CIMModels::GetInstance()->getUserHomePath();
}

QString CUserAccount::outUserDomain()
{
    return QStringLiteral("@out.velka");
}

bool CUserAccount::IsMeOutUser() const
{
    return !m_strUserId.isEmpty() && m_strUserId.contains(outUserDomain());
}
