#include "directory/org/IDirectoryHost.h"

#include <atomic>

namespace {
std::atomic<IDirectoryHost *> g_host { nullptr };
}

IDirectoryHost::~IDirectoryHost()
{
    IDirectoryHost *self = this;
    g_host.compare_exchange_strong(self, nullptr);
}

IDirectoryHost *IDirectoryHost::current()
{
    return g_host.load();
}

void IDirectoryHost::install(IDirectoryHost *host)
{
    g_host.store(host);
}

namespace kxdir {

QString serverUrl()
{
    const IDirectoryHost *host = IDirectoryHost::current();
    return host ? host->directoryServerUrl() : QString();
}

QString appKey()
{
    const IDirectoryHost *host = IDirectoryHost::current();
    return host ? host->directoryAppKey() : QString();
}

QString accessToken()
{
    const IDirectoryHost *host = IDirectoryHost::current();
    return host ? host->directoryAccessToken() : QString();
}

QString homePath()
{
    const IDirectoryHost *host = IDirectoryHost::current();
    return host ? host->directoryHomePath() : QString();
}

int language()
{
    const IDirectoryHost *host = IDirectoryHost::current();
    return host ? host->directoryLanguage() : -1;
}

bool englishNames()
{
    const int value = language();
    return value != 0 && value != -1;
}

QString resString(const QString &key)
{
    const IDirectoryHost *host = IDirectoryHost::current();
    return host ? host->directoryResString(key) : QString();
}

CIMRoleModel *roleModel()
{
    const IDirectoryHost *host = IDirectoryHost::current();
    return host ? host->directoryRoleModel() : nullptr;
}

CIMOrgModel *orgModel()
{
    const IDirectoryHost *host = IDirectoryHost::current();
    return host ? host->directoryOrgModel() : nullptr;
}

CIMVCardModel *vcardModel()
{
    const IDirectoryHost *host = IDirectoryHost::current();
    return host ? host->directoryVCardModel() : nullptr;
}

void setOrgRoleChanged(bool changed)
{
    if (IDirectoryHost *host = IDirectoryHost::current())
        host->directorySetOrgRoleChanged(changed);
}

} // namespace kxdir

#include "directory/db/ImDbDatabase.h"

#include <QMutex>
#include <QMutexLocker>

namespace kxdir {

ImDbDatabase *orgDatabase()
{
    static QMutex mutex;
    ImDbDatabase *db = ImDbDatabase::getOrgInstance();
    const QString home = homePath();
    if (home.isEmpty())
        return db;
    const QString path = home + QStringLiteral("org.db");
    QMutexLocker lock(&mutex);
    if (db->getDBPath().isEmpty())
        db->setDBInfo(path, DB_ORG);
    else
        db->retarget(path);
    return db;
}

} // namespace kxdir
