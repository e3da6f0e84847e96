#include "lifecycle/KxCore.h"

#include "directory/db/ImDbDatabase.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "lifecycle/LifecycleLog.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/http/CHttpClient.h"

#include <QCoreApplication>
#include <QEvent>

bool KxCore::start(const KxCoreConfig &config)
{
    qCDebug(lcKxLifecycle, "KxCore::start");
    if (config.knownFolders)
        KxPlatform::setKnownFolders(config.knownFolders);
    CIMModels *hub = CIMModels::GetInstance();
    if (!hub->init(config.applicationName, config.productName, config.version)) {
        qCWarning(lcKxLifecycle, "the core does not start: the model hub failed to initialise");
        return false;
    }
    hub->SetLocalizer(config.localizer);
    CSystemSettings *settings = hub->getSystemSettings();
    if (!config.msgServers.isEmpty()) {
        QList<CServerInfo *> servers;
        for (const CServerInfo &server : config.msgServers)
            servers.append(new CServerInfo(server));
        settings->setMsgServers(servers);
    }
    if (!config.msgSessionKey.isEmpty())
        settings->setMsgSessionKey(config.msgSessionKey);
    if (!config.loginHrefServerUrl.isEmpty())
        hub->setLoginHrefServerURL(config.loginHrefServerUrl);
    if (!config.mapServerUrl.isEmpty())
        settings->setMapServerUrl(config.mapServerUrl);
    if (!config.userActionServerUrl.isEmpty())
        settings->setUserActionServerUrl(config.userActionServerUrl);
    if (!config.snServerUrl.isEmpty())
        settings->setSNServerUrl(config.snServerUrl);
    if (!config.ssoTokenUrl.isEmpty())
        settings->setSsoToken(config.ssoTokenUrl);
    if (!config.taskmngServerUrl.isEmpty())
        hub->setTaskmngServerURL(config.taskmngServerUrl);
    // The hub has set the installation's bundle.
    if (!config.caBundlePath.isEmpty())
        CHttpClient::setCaBundlePath(config.caBundlePath);
    CIMEventBus *bus = CIMEventBus::GetInstance();
    bus->setDispatchInterval(config.busIntervalMs);
    bus->startEventBus();
    CIMCommandHandler::GetInstance()->setTickInterval(config.dispatcherTickMs);
    CIMBussHandlers::GetInstance();
    return true;
}

void KxCore::shutdown()
{
    qCDebug(lcKxLifecycle, "KxCore::shutdown");
    // Transfers end first: their tasks join their workers and their sessions' threads.
    CIMFileTransferManager::Release();
    CMyThreadPool::ReleaseSharedPools();
    CIMCommandHandler::Release();
    // Its HTTP clients still in flight were handed to deleteLater; they go now, not at a turn of
    // an event loop that may never come.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CIMBussHandlers::Release();
    // After the handlers, which may still abandon requests of their own.
    CHttpClient::releaseThreadNetworkManagers();
    CIMModels::Release();
    // The directory databases outlive the hub's account, which reads and saves through them.
    ImDbDatabase::releaseAllInstances();
    CIMEventBus::Release();
}
