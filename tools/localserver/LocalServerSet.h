#pragma once

#include "LocalFixture.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class CLocalDirectoryService;
class CLocalFileServer;
class CLocalImServer;
class CLocalTaskmngService;
class CLocalTeamPortraits;
class CLocalServiceNumbers;
class CLocalSsoService;
class CLocalRoamingService;
class CLocalUpdateService;
class CLocalUserService;
class CLocalWebPages;
class CLocalVncRepeater;
class LocalHttpServer;

// Options of one run of the test server; each listener adds its own.
struct CLocalServerOptions
{
    quint16 imPort = 0; // 0: any free port
    quint16 httpPort = 0;  // HTTP/JSON services; 0: any free port
    quint16 httpsPort = 0; // the same over TLS, started only with a certificate and key
    QString tlsCertPath;   // PEM certificate of the HTTPS listener
    QString tlsKeyPath;    // PEM private key of the HTTPS listener
    quint16 filePort = 0;  // file server; 0: any free port
    QString fileStoreDir;  // offline store of the file server; empty: a temporary folder
    quint16 vncRepeaterPort = 0; // the remote-help repeater; 0: any free port
    QString updateKeyPath;  // PEM private key signing the test installer; empty: the fixture's
    qint64 updateCutAfter = -1; // the first installer answer ends after that many bytes
    qint64 updateThrottle = 0; // above 0: installer answers at that many bytes a second
    QString updateForcedUser; // whose check answers a forced update; empty: the fixture's
};

// Starts the listeners of the test server from one fixture and tells their ports.
class CLocalServerSet : public QObject
{
    Q_OBJECT
public:
    explicit CLocalServerSet(QObject *parent = nullptr);
    ~CLocalServerSet() override;

    bool start(const CLocalFixture &fixture, const CLocalServerOptions &options,
               QString *error = nullptr);

    CLocalImServer *imServer() const { return m_pImServer; }
    LocalHttpServer *httpServer() const { return m_pHttpServer; }
    CLocalDirectoryService *directoryService() const { return m_pDirectory.get(); }
    // The user service, app management and usage log on the HTTP listeners.
    CLocalUserService *userService() const { return m_pUserService; }
    CLocalFileServer *fileServer() const { return m_pFileServer; }
    // Team portraits under the user service, and the task-management service.
    CLocalTeamPortraits *teamPortraits() const { return m_pTeamPortraits.get(); }
    CLocalTaskmngService *taskmngService() const { return m_pTaskmng.get(); }
    // The service-number web service and the portal's jump page.
    CLocalServiceNumbers *serviceNumbers() const { return m_pServiceNumbers.get(); }
    CLocalRoamingService *roamingService() const { return m_pRoaming.get(); }
    // The single-sign-on service's LoggedIn, on the HTTPS listener.
    CLocalSsoService *ssoService() const { return m_pSso.get(); }
    // Web pages for the client's browsers, under /web/.
    CLocalWebPages *webPages() const { return m_pWebPages.get(); }
    // The updater's update service and installer host.
    CLocalUpdateService *updateService() const { return m_pUpdate.get(); }
    // The remote-help repeater.
    CLocalVncRepeater *vncRepeater() const { return m_pVncRepeater; }
    // Machine-readable lines such as "im_port=12345", one per listener.
    QStringList portLines() const;
    // A port option: a decimal number from 1 to 65535, or 0 for any free port.
    static bool parsePort(const QString &text, quint16 &port);

private:
    bool startHttp(const CLocalFixture &fixture, const CLocalServerOptions &options,
                   QString *error);
    bool startFile(const CLocalFixture &fixture, const CLocalServerOptions &options,
                   QString *error);

    CLocalImServer *m_pImServer = nullptr;
    LocalHttpServer *m_pHttpServer = nullptr;
    std::unique_ptr<CLocalDirectoryService> m_pDirectory;
    CLocalUserService *m_pUserService = nullptr;
    CLocalFileServer *m_pFileServer = nullptr;
    std::unique_ptr<CLocalTeamPortraits> m_pTeamPortraits;
    std::unique_ptr<CLocalTaskmngService> m_pTaskmng;
    std::unique_ptr<CLocalServiceNumbers> m_pServiceNumbers;
    std::unique_ptr<CLocalRoamingService> m_pRoaming;
    std::unique_ptr<CLocalSsoService> m_pSso;
    std::unique_ptr<CLocalWebPages> m_pWebPages;
    std::unique_ptr<CLocalUpdateService> m_pUpdate;
    CLocalVncRepeater *m_pVncRepeater = nullptr;
};
