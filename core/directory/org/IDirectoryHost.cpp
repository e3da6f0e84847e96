/*
 * Gives the directory code one process-wide way to the installed host. The pointer is an atomic,
 * set by install and cleared by the host's destructor; the kxdir functions load it for each
 * question and fall back to an empty value when there is none. orgDatabase builds on them to keep
 * the database object on the current home folder.
 */
#include "directory/org/IDirectoryHost.h"

#include "directory/org/CIMRoleModel.h"

#include <atomic>

namespace {
std::atomic<IDirectoryHost *> g_host { nullptr };
}

IDirectoryHost::~IDirectoryHost()
{
    IDirectoryHost *self = this;
    // Clears the pointer only while it still names this host, so one installed later stays. The
    // exchange overwrites its first argument on failure, hence the local copy of this.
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

// The host's answer, or the given one without a host.
template <class Value> Value ask(Value (IDirectoryHost::*get)() const, Value none)
{
    const IDirectoryHost *host = IDirectoryHost::current();
    return host ? (host->*get)() : none;
}

QString serverUrl()
{
    return ask(&IDirectoryHost::directoryServerUrl, QString());
}

QString appKey()
{
    return ask(&IDirectoryHost::directoryAppKey, QString());
}

QString accessToken()
{
    return ask(&IDirectoryHost::directoryAccessToken, QString());
}

QString homePath()
{
    return ask(&IDirectoryHost::directoryHomePath, QString());
}

int language()
{
    return ask(&IDirectoryHost::directoryLanguage, -1);
}

bool englishNames()
{
    const int value = language();
    // Without a host the language is -1, so the stored names stay; a value of 1 gives true.
    return value != 0 && value != -1;
}

QString resString(const QString &key)
{
    const IDirectoryHost *host = IDirectoryHost::current();
    return host ? host->directoryResString(key) : QString();
}

CIMRoleModel *roleModel()
{
    return ask<CIMRoleModel *>(&IDirectoryHost::directoryRoleModel, nullptr);
}

CIMRoleModel rolesInForce()
{
    const CIMRoleModel *model = roleModel();
    return model ? *model : CIMRoleModel();
}

CIMOrgModel *orgModel()
{
    return ask<CIMOrgModel *>(&IDirectoryHost::directoryOrgModel, nullptr);
}

CIMVCardModel *vcardModel()
{
    return ask<CIMVCardModel *>(&IDirectoryHost::directoryVCardModel, nullptr);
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
    // Every search asks for the database: the folder is made (a file system call) only when
    // the database moves to it.
    const QString folder = ask(&IDirectoryHost::directoryHomeFolder, QString());
    // With no home folder the database keeps the path it has.
    if (folder.isEmpty())
        return db;
    const QString path = folder + QStringLiteral("org.db");
    // Comparing and changing the path form one step, so two threads cannot both move the database.
    QMutexLocker lock(&mutex);
    if (db->getDBPath() == path)
        return db;
    homePath(); // makes the folder
    // The first path goes through setDBInfo with the database kind; a later one, after the folder
    // changed, only retargets.
    if (db->getDBPath().isEmpty())
        db->setDBInfo(path, DB_ORG);
    else
        db->retarget(path);
    return db;
}

} // namespace kxdir
