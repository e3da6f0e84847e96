/*
 * Brings up the local servers for IM, HTTP, files and the VNC repeater from one fixture, and stops
 * at the first step that fails. The IM server comes first because the roaming service reads its
 * message log and later steps write live ports back into it. HTTP services are added in order of
 * precedence, and listening starts only after the last one. portLines() reports the resulting
 * ports as name=value text.
 */
#include "LocalServerSet.h"

#include "LocalDirectoryService.h"
#include "LocalFileServer.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalTaskmngService.h"
#include "LocalTeamPortraits.h"
#include "LocalServiceNumbers.h"
#include "LocalSsoService.h"
#include "LocalRoamingService.h"
#include "LocalUpdateService.h"
#include "LocalUserService.h"
#include "LocalWebPages.h"
#include "LocalVncRepeater.h"

CLocalServerSet::CLocalServerSet(QObject *parent) : QObject(parent) {}

// The body runs before the QObject base destroys the child servers, so the HTTP server still
// exists while the user service is deleted.
CLocalServerSet::~CLocalServerSet()
{
    delete m_pUserService;
}

// On failure the servers already created are not taken down here; as children of this object they
// go when it does.
bool CLocalServerSet::start(const CLocalFixture &fixture, const CLocalServerOptions &options,
                            QString *error)
{
    m_pImServer = new CLocalImServer(fixture, this);
    if (!m_pImServer->listen(options.imPort)) {
        if (error)
            *error = QStringLiteral("cannot listen for IM on 127.0.0.1:%1").arg(options.imPort);
        return false;
    }
    if (!startHttp(fixture, options, error))
        return false;
    // Possible only now: the ports really in use are known once the HTTP listeners are up. Login
    // replies name them.
    m_pImServer->setHttpPorts(m_pHttpServer->httpPort(), m_pHttpServer->httpsPort());
    if (!startFile(fixture, options, error))
        return false;
    m_pVncRepeater = new CLocalVncRepeater(this);
    if (!m_pVncRepeater->listen(options.vncRepeaterPort)) {
        if (error)
            *error = QStringLiteral("cannot listen for the repeater on 127.0.0.1:%1")
                         .arg(options.vncRepeaterPort);
        return false;
    }
    return true;
}

// Accepts decimal 0 to 65535 with blanks around it: " 8080 " gives 8080, while "65536", "-1" and
// "0x50" fail. On failure port keeps its old value.
bool CLocalServerSet::parsePort(const QString &text, quint16 &port)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok, 10);
    if (!ok || value > 65535)
        return false;
    port = static_cast<quint16>(value);
    return true;
}

// Needs m_pImServer to exist already, since the roaming service is given the address of its
// message router.
bool CLocalServerSet::startHttp(const CLocalFixture &fixture, const CLocalServerOptions &options,
                                QString *error)
{
    m_pHttpServer = new LocalHttpServer(this);
    m_pDirectory = std::make_unique<CLocalDirectoryService>(fixture);
    m_pDirectory->attach(m_pHttpServer);
    // A fixture without a base directory resolves its files against the current working directory.
    const QString baseDir = fixture.baseDir.isEmpty() ? QStringLiteral(".") : fixture.baseDir;
    if (!m_pHttpServer->loadFixture(fixture.root.value(QStringLiteral("http")).toObject(), baseDir,
                                    error))
        return false;
    m_pUserService = new CLocalUserService(fixture, m_pHttpServer);
    CLocalUserService *service = m_pUserService;
    // Captures the bare pointer, so the user service must exist before the services that check
    // tokens and must not be deleted while they can still be called.
    const auto tokenOwner = [service](const QString &token) { return service->userOfToken(token); };
    // Roaming and team portraits before the user service, which takes every other path under
    // /imm-api.
    m_pRoaming = std::make_unique<CLocalRoamingService>(fixture.appKey, &m_pImServer->messages(),
        tokenOwner);
    m_pHttpServer->addService(m_pRoaming.get());
    m_pTeamPortraits = std::make_unique<CLocalTeamPortraits>(fixture.appKey, m_pHttpServer);
    m_pHttpServer->addService(m_pTeamPortraits.get());
    m_pTaskmng = std::make_unique<CLocalTaskmngService>(tokenOwner);
    m_pHttpServer->addService(m_pTaskmng.get());
    m_pSso = std::make_unique<CLocalSsoService>(fixture);
    m_pHttpServer->addService(m_pSso.get());
    m_pWebPages = std::make_unique<CLocalWebPages>();
    m_pHttpServer->addService(m_pWebPages.get());
    // Before the user service too: the update check sits below the app management's path.
    m_pUpdate = std::make_unique<CLocalUpdateService>(fixture, tokenOwner);
    // An update service that failed to load ends the start here, before any HTTP port is opened.
    if (!m_pUpdate->loadError().isEmpty()) {
        if (error)
            *error = m_pUpdate->loadError();
        return false;
    }
    if (!options.updateKeyPath.isEmpty()
        && !m_pUpdate->setSigningKeyFile(options.updateKeyPath, error))
        return false;
    // Zero is a real value here; only a negative one leaves the cut switches untouched. The cut is
    // set for a single answer.
    if (options.updateCutAfter >= 0) {
        m_pUpdate->failures().cutAfter = options.updateCutAfter;
        m_pUpdate->failures().cutAnswers = 1;
    }
    if (options.updateThrottle > 0)
        m_pUpdate->failures().throttle = options.updateThrottle;
    if (!options.updateForcedUser.isEmpty())
        m_pUpdate->addForcedUser(options.updateForcedUser);
    m_pHttpServer->addService(m_pUpdate.get());
    m_pHttpServer->addService(service);
    // Added after the user service, so it sees only the requests which that one has not taken.
    m_pServiceNumbers = std::make_unique<CLocalServiceNumbers>(fixture, tokenOwner);
    m_pHttpServer->addService(m_pServiceNumbers.get());
    // Listening comes after the last addService(), so even the first request meets the full list
    // of services.
    if (!m_pHttpServer->listenHttp(options.httpPort)) {
        if (error)
            *error = QStringLiteral("cannot listen for HTTP on 127.0.0.1:%1").arg(options.httpPort);
        return false;
    }
    // Plain HTTP alone is a complete start when neither path is given. With just one of the two,
    // listenHttps() is still called and decides the result.
    if (options.tlsCertPath.isEmpty() && options.tlsKeyPath.isEmpty())
        return true;
    return m_pHttpServer->listenHttps(options.tlsCertPath, options.tlsKeyPath, options.httpsPort,
                                      error);
}

bool CLocalServerSet::startFile(const CLocalFixture &fixture, const CLocalServerOptions &options,
                                QString *error)
{
    m_pFileServer = new CLocalFileServer(this);
    m_pFileServer->setAppKey(fixture.appKey);
    // The store is opened before the port, so a bad directory fails the start before any client
    // can connect.
    if (!options.fileStoreDir.isEmpty() && !m_pFileServer->openStore(options.fileStoreDir, error))
        return false;
    if (!m_pFileServer->listen(options.filePort)) {
        if (error)
            *error = QStringLiteral("cannot listen for files on 127.0.0.1:%1").arg(options.filePort);
        return false;
    }
    // The login reply names the live file server where the fixture's file server has no port.
    QJsonObject &servers = m_pImServer->mutableFixture().servers;
    // This is a copy of the nested object, so the changed port takes effect only through the
    // insert() back into servers.
    QJsonObject file = servers.value(QStringLiteral("file_server")).toObject();
    // An entry with port 8000 stays as it is, and one with port 0 or none gets the live port. A
    // missing "file_server" is not added.
    if (servers.value(QStringLiteral("file_server")).isObject()
        && file.value(QStringLiteral("port")).toInt(0) == 0) {
        file.insert(QStringLiteral("port"), int(m_pFileServer->port()));
        servers.insert(QStringLiteral("file_server"), file);
    }
    return true;
}

// The pointer tests let this work after a start that stopped halfway. HTTP and HTTPS also need a
// port other than 0, so without TLS there is no https_port line.
QStringList CLocalServerSet::portLines() const
{
    QStringList lines;
    if (m_pImServer)
        lines << QStringLiteral("im_port=%1").arg(m_pImServer->port());
    if (m_pHttpServer && m_pHttpServer->httpPort())
        lines << QStringLiteral("http_port=%1").arg(m_pHttpServer->httpPort());
    if (m_pHttpServer && m_pHttpServer->httpsPort())
        lines << QStringLiteral("https_port=%1").arg(m_pHttpServer->httpsPort());
    if (m_pFileServer)
        lines << QStringLiteral("file_port=%1").arg(m_pFileServer->port());
    if (m_pVncRepeater)
        lines << QStringLiteral("vnc_repeater_port=%1").arg(m_pVncRepeater->port());
    return lines;
}
