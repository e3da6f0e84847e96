#pragma once

#include "runtime/CServerInfo.h"
#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>

#include <memory>

class CIMLocalizer;
class IKnownFolders;

// What a program starts the core with. An empty text or list keeps what the installation's
// settings (sys_prod.ini) give; the identity and the intervals default to the client's own.
struct KXCORE2_EXPORT KxCoreConfig
{
    // Where the core lays out its data (application data, documents, profile); null keeps the
    // platform's (KxPlatform::knownFolders). Installed for the process: shutdown leaves it.
    std::shared_ptr<IKnownFolders> knownFolders;
    // The identity the model hub starts with: the product word names the data folder.
    QString applicationName = QStringLiteral("VelkaConnect");
    QString productName = QStringLiteral("VelkaConnectProd");
    QString version = QStringLiteral("1.0.2");
    // The translator of the core's display texts; not owned, it outlives the core. Null: the
    // texts are empty.
    CIMLocalizer *localizer = nullptr;
    // The IM servers, tried in order.
    QList<CServerInfo> msgServers;
    // The session packets' key; a secret, never logged.
    QString msgSessionKey;
    // The web services: app management for the login links and as the login reply would name
    // it, the usage log, service numbers, the portal's jump page, task management.
    QString loginHrefServerUrl;
    QString mapServerUrl;
    QString userActionServerUrl;
    QString snServerUrl;
    QString ssoTokenUrl;
    QString taskmngServerUrl;
    // The PEM bundle HTTPS servers are checked against.
    QString caBundlePath;
    // The bus's dispatch pass and the dispatcher's tick.
    int busIntervalMs = 200;
    int dispatcherTickMs = 2000;
};

// The core's one start and its one end, for programs and test fixtures alike.
namespace KxCore {

// Starts the core, in this order: the known folders, the model hub (CIMModels::init: settings,
// data folders, account and models), the localizer, the message servers and the session key,
// the service addresses, the CA bundle, the event bus (its interval, then started: events
// posted from here on are delivered on the event loop), the dispatcher with its tick, and the
// handler registry with its handlers. False when the hub does not start (no application data
// folder, no app key): what came before it is done, nothing after; the client then says
// "Failed to init application!". Either way shutdown() ends what was made.
// GUI thread, with the application object made. Left to the caller: the installation's
// settings file, the log file, the platform's other stand-ins (network state, idle time,
// clock), the sign-in (CIMConnectHandler::Login) and the steps after it (CIMPostLoginSteps).
// Once per process, or again after shutdown().
KXCORE2_EXPORT bool start(const KxCoreConfig &config = KxCoreConfig());

// The end of the core, in the one order that is safe:
//  1. the shared thread pools stop: when they are stopped every worker has ended, so no job
//     posts into the bus or reports to a model any more;
//  2. the dispatcher goes: its pending commands are deleted without a result, so no result
//     reaches a handler that is being deleted, and the message session and its thread go
//     with it;
//  3. the handler registry deletes the handlers, which still use the hub's account and models;
//  4. the model hub saves and deletes the settings and the account, then the directory
//     databases the account used are closed and deleted;
//  5. the event bus goes last, deleting what everything above posted and nobody took.
// Programs call it once before their application object goes, test fixtures after each test.
// GUI thread; nothing else of the core may run meanwhile. It creates nothing, and a second call
// does nothing; the core's singletons are made anew on their next use.
KXCORE2_EXPORT void shutdown();

} // namespace KxCore
