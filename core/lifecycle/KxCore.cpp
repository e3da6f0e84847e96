#include "lifecycle/KxCore.h"

#include "directory/db/ImDbDatabase.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "lifecycle/LifecycleLog.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/http/CHttpClient.h"

#include <QCoreApplication>
#include <QEvent>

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
