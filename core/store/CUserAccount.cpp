#include "store/CUserAccount.h"

#include "runtime/CUserSettings.h"
#include "store/IUserAccountHost.h"

IUserAccountHost::~IUserAccountHost() = default;

CUserAccount::CUserAccount(IUserAccountHost *host)
    : m_pHost(host)
{
}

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
            m_pHost ? m_pHost->displayNameOfUser(userId) : userId;
        CUserSettings *settings = getUserSettings();
        settings->setUserHomePath(getOrganizationDBPath());
        settings->setAccountActive(true);
        settings->loadSettings();
    }
    m_nPresenceStatus = presence;
    m_bLogin = true;
}

void CUserAccount::saveDB()
{
    if (m_pHost)
        m_pHost->saveModelCaches();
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
    return m_pHost ? m_pHost->userHomePath(m_strUserId) : QString();
}

QString CUserAccount::outUserDomain()
{
    return QStringLiteral("@out.velka");
}

bool CUserAccount::IsMeOutUser() const
{
    return !m_strUserId.isEmpty() && m_strUserId.contains(outUserDomain());
}
