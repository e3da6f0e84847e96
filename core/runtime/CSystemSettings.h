#pragma once

#include "runtime/COwnedPtrList.h"
#include "runtime/CServerInfo.h"
#include "runtime/KxCore2Global.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class CIniFile;
template <class Owner> class CSettingsTable;

// The settings of the installation (sys_prod.ini): the deployment's app key, server addresses,
// service URLs, language, start with the session, a few window options, the keys the client
// shares with its servers, and, in memory only, the app-management login state. The program
// folder's "settings/sys_prod.ini" is the installation's copy; the program writes its own copy
// into the data folder and prefers it on the next start.
class KXCORE2_EXPORT CSystemSettings
{
public:
    CSystemSettings();
    CSystemSettings(const CSystemSettings &other) = default;
    CSystemSettings &operator=(const CSystemSettings &other) = default;
    ~CSystemSettings() = default;

    // Test system: set by the constructor, not changed by the core.
    bool IsTestServer;

    // Where the files lie. The data folder is the model hub's root folder; the program folder
    // defaults to the known folders' application folder; the application name names the
    // autostart entry.
    QString getDataPath() const { return m_strDataPath; }
    void setDataPath(const QString &path) { m_strDataPath = path; }
    QString getProgramPath() const;
    void setProgramPath(const QString &path) { m_strProgramPath = path; }
    QString getApplicationName() const;
    void setApplicationName(const QString &name) { m_strApplicationName = name; }
    // data folder + "sys_prod.ini"; empty while the data folder is unknown.
    QString userFilePath() const;
    // program folder + "/settings/sys_prod.ini".
    QString installationFilePath() const;

    // While empty, each call looks in the installation copy.
    QString getAppKey() const;
    void setAppKey(const QString &appKey) { m_strAppKey = appKey; }

    void loadSettings();
    // False when nothing could be written (no data folder, or the write failed).
    bool saveSettings();
    // Whether this user may register the program to start with the session.
    bool hasRegistryRight() const;

    QString getMsgServerIP() const;
    int getMsgServerPort() const;
    // Takes ownership of the records; an empty list changes nothing.
    void setMsgServers(const QList<CServerInfo *> &servers);
    const QList<CServerInfo *> &getMsgServers() const { return m_msgServers.items(); }
    // Replaces the repeaters with the entries, each once; an empty list changes nothing.
    void addVNCRepeaterServerIP(const QStringList &repeaters);
    // A repeater chosen at random; empty when there is none.
    QString getVNCRepeaterServerIP() const;
    QStringList getVNCRepeaterServerIPs() const { return m_vncRepeaters; }
    // Remote help: the port the sharing side listens on and the repeater's port.
    int32_t getVNCServerPort() const { return m_nVncServerPort; }
    void setVNCServerPort(int32_t port) { m_nVncServerPort = port; }
    int32_t getVNCRepeaterPort() const { return m_nVncRepeaterPort; }
    void setVNCRepeaterPort(int32_t port) { m_nVncRepeaterPort = port; }
    // The password a viewer presents when its peer sent none (at most 7 characters, no built-in
    // value); never logged.
    QString getVNCAccessPassword() const { return m_strVncAccessPassword; }
    void setVNCAccessPassword(const QString &password) { m_strVncAccessPassword = password; }

    QString getAppVersion() const { return m_strAppVersion; }
    void setAppVersion(const QString &version) { m_strAppVersion = version; }
    bool isAutoStartup() const { return m_bAutoStartup; }
    void setAutoStartup(bool on) { m_bAutoStartup = on; }
    bool isEnableAutoStartup() const { return m_bEnableAutoStartup; }
    bool isMinimizeWhenClose() const { return m_bMinimizeWhenClose; }
    void setMinimizeWhenClose(bool on) { m_bMinimizeWhenClose = on; }
    bool isOpenLogHotKey() const { return m_bOpenLogKey; }
    QString getSsoToken() const { return m_strSsoToken; }
    void setSsoToken(const QString &url) { m_strSsoToken = url; }
    QString getZevServiceUrl() const { return m_strZevServiceUrl; }
    void setZevServiceUrl(const QString &url) { m_strZevServiceUrl = url; }
    QString getZevServiceDataUrl() const { return m_strZevServiceDataUrl; }
    QString getZevTobeDoneUrl() const { return m_strZevTobeDoneUrl; }
    QString getZevTobeReadUrl() const { return m_strZevTobeReadUrl; }
    QString getZevMailUrl() const { return m_strZevMailUrl; }
    QString getZevIndexUrl() const { return m_strZevIndexUrl; }
    QString getUserInfoUrl() const { return m_strUserInfoUrl; }
    QString getRV7300Url() const { return m_strRV7300Url; }
    void setRV7300Url(const QString &url) { m_strRV7300Url = url; }
    QString get4AToken() const { return m_str4AToken; }
    void set4AToken(const QString &url) { m_str4AToken = url; }
    // The target namespace of the single-sign-on service's messages.
    QString get4ATokenNamespace() const { return m_str4ATokenNamespace; }
    void set4ATokenNamespace(const QString &uri) { m_str4ATokenNamespace = uri; }
    QString getMapUrl() const { return m_strMapUrl; }
    QString getNetDiskApiUrl() const { return m_strNetDiskApi; }
    QString getNetDiskApiTokenName() const { return m_strNetDiskTokenName; }
    QString getTaskmngUrl() const { return m_strTaskmngUrl; }
    void setTaskmngUrl(const QString &url) { m_strTaskmngUrl = url; }
    QString getOldVersionUrl() const { return m_strOldVersionUrl; }
    QString getMapServerUrl() const { return m_strMapServerUrl; }
    void setMapServerUrl(const QString &url) { m_strMapServerUrl = url; }
    QString getMapAccessToken() const { return m_strMapAccessToken; }
    void setMapAccessToken(const QString &token) { m_strMapAccessToken = token; }
    QString getUserActionServerUrl() const { return m_strUserActionUrl; }
    void setUserActionServerUrl(const QString &url) { m_strUserActionUrl = url; }
    QString getSNArticleDetailUrl() const { return m_strSNArticleDetailUrl; }
    QString getSNServerUrl() const { return m_strSNBaseUrl; }
    void setSNServerUrl(const QString &url) { m_strSNBaseUrl = url; }
    QString getUserServerIP() const { return m_strUserServerIP; }
    void setUserServerIP(const QString &ip) { m_strUserServerIP = ip; }
    int32_t getUserServerPort() const { return m_nUserServerPort; }
    void setUserServerPort(int32_t port) { m_nUserServerPort = port; }
    QString getFileServerIP() const { return m_strFileServerIP; }
    void setFileServerIP(const QString &ip) { m_strFileServerIP = ip; }
    int32_t getFileServerPort() const { return m_nFileServerPort; }
    void setFileServerPort(int32_t port) { m_nFileServerPort = port; }
    QString getOpenLogHotKey() const { return m_strOpenLogHotKey; }
    void setOptnLogHotKey(const QString &keys) { m_strOpenLogHotKey = keys; }
    int32_t getLanguage() const { return m_nLanguage; }
    void setLanguage(int32_t language) { m_nLanguage = language; }
    QString getXIdentity() const { return m_strXIdentity; }
    void setXIdentity(const QString &identity) { m_strXIdentity = identity; }
    QString getSecretKey() const { return m_strSecretKey; }
    void setSecretKey(const QString &key) { m_strSecretKey = key; }
    uint32_t getSecrectGotTime() const { return m_nSecretKeyGotTime; }
    void setSecretKeyGotTime(uint32_t time) { m_nSecretKeyGotTime = time; }

    // Deployment values the client shares with its servers ([security], [map]); never logged.
    // The message session's AES key: 16 ASCII characters equal to the IM server's.
    QString getMsgSessionKey() const { return m_strMsgSessionKey; }
    void setMsgSessionKey(const QString &key) { m_strMsgSessionKey = key; }
    // The key of the saved-password cipher.
    quint64 getPasswordCipherKey() const { return m_nPasswordCipherKey; }
    void setPasswordCipherKey(quint64 key) { m_nPasswordCipherKey = key; }
    // The 11-character constant that signs app-management logins.
    QString getSignKey() const { return m_strSignKey; }
    void setSignKey(const QString &key) { m_strSignKey = key; }
    // The 8-byte DES key of the portal's single-sign-on token.
    QByteArray getSsoTokenKey() const { return m_ssoTokenKey; }
    void setSsoTokenKey(const QByteArray &key) { m_ssoTokenKey = key; }
    QString getStaticMapUrl() const { return m_strStaticMapUrl; }
    void setStaticMapUrl(const QString &url) { m_strStaticMapUrl = url; }
    QString getStaticMapKey() const { return m_strStaticMapKey; }
    void setStaticMapKey(const QString &key) { m_strStaticMapKey = key; }
    // The web map's navigation page, "%1" latitude, "%2" longitude, "%3" description; the web
    // map key follows the template's "key=".
    QString getMapNaviUrl() const { return m_strMapNaviUrl; }
    void setMapNaviUrl(const QString &url) { m_strMapNaviUrl = url; }
    QString getWebMapKey() const { return m_strWebMapKey; }
    void setWebMapKey(const QString &key) { m_strWebMapKey = key; }
    // Base of the task-management service (scheme, host and port, no trailing slash).
    QString getTaskmngServerUrl() const { return m_strTaskmngServerUrl; }
    void setTaskmngServerUrl(const QString &url) { m_strTaskmngServerUrl = url; }
    // CA certificates (PEM bundle) that HTTPS trusts; empty: the system's.
    QString getCaCertificatesFile() const { return m_strCaCertificatesFile; }
    void setCaCertificatesFile(const QString &path) { m_strCaCertificatesFile = path; }
    // The OS version text sent to the servers ("10" by default); loading hands it to the
    // platform's OS facts, which CUtil::GetOSVersion reads.
    QString getOSVersionText() const { return m_strOSVersionText; }
    void setOSVersionText(const QString &text);

    // [portal]: the JIDs of the portal's to-do, schedule and information-report services, one
    // set for the test system and one for production; each "service_no==" and 24 lower-case
    // hexadecimal digits. Index: 0 to-do, 1 schedule, 2 information report.
    static constexpr int PortalServiceCount = 3;
    QString getPortalServiceJid(bool testSystem, int index) const;
    void setPortalServiceJid(bool testSystem, int index, const QString &jid);
    static bool isPortalServiceJid(const QString &jid);
    // [portal] Hosts: the hosts whose pages may receive the user's tokens, separated by commas;
    // when none is set, the hosts of the service-number server and the portal service.
    QStringList getPortalHosts() const;
    void setPortalHosts(const QStringList &hosts) { m_strPortalHosts = hosts.join(','); }
    bool isPortalHost(const QString &host) const;
private:
    QString *portalJidMember(bool testSystem, int index);
public:

    // The keys of sys_prod.ini in the order of the file (tests walk it).
    static const CSettingsTable<CSystemSettings> &fileTable();

    // [directory]: the most uncompressed bytes a directory package may unpack, per entry and
    // per archive; a package past either bound is refused.
    static constexpr qint64 DefaultDirectoryMaxEntryBytes = qint64(1) << 30;
    static constexpr qint64 DefaultDirectoryMaxArchiveBytes = qint64(4) << 30;
    qint64 getDirectoryMaxEntryBytes() const { return m_nDirectoryMaxEntryBytes; }
    void setDirectoryMaxEntryBytes(qint64 bytes) { m_nDirectoryMaxEntryBytes = bytes; }
    qint64 getDirectoryMaxArchiveBytes() const { return m_nDirectoryMaxArchiveBytes; }
    void setDirectoryMaxArchiveBytes(qint64 bytes) { m_nDirectoryMaxArchiveBytes = bytes; }

    // [download]: the most bytes a picture fetched by its web address may have; a longer body
    // is a failed download.
    static constexpr qint64 DefaultUrlDownloadMaxBytes = qint64(32) << 20;
    qint64 getUrlDownloadMaxBytes() const { return m_nUrlDownloadMaxBytes; }
    void setUrlDownloadMaxBytes(qint64 bytes) { m_nUrlDownloadMaxBytes = bytes; }

private:
    // Keys with rules of their own.
    void saveAutoStartup(CIniFile &ini) const;
    void loadMessageServers(const CIniFile &ini);
    void saveMessageServers(CIniFile &ini) const;
    void loadDirectoryBounds(const CIniFile &ini);
    void saveDirectoryBounds(CIniFile &ini) const;
    void loadDownloadBounds(const CIniFile &ini);
    void saveDownloadBounds(CIniFile &ini) const;
    void loadPortalHosts(const CIniFile &ini);
    void savePortalHosts(CIniFile &ini) const;

    // Filled lazily from the installation copy by getAppKey.
    mutable QString m_strAppKey;
    QString m_strAppVersion;
    bool m_bAutoStartup;
    bool m_bEnableAutoStartup;
    bool m_bMinimizeWhenClose;
    bool m_bOpenLogKey;
    QString m_strSsoToken;
    QString m_strZevServiceUrl;
    QString m_strZevServiceDataUrl;
    QString m_strZevTobeDoneUrl;
    QString m_strZevTobeReadUrl;
    QString m_strZevMailUrl;
    QString m_strZevIndexUrl;
    QString m_strUserInfoUrl;
    QString m_strRV7300Url;
    QString m_str4AToken;
    QString m_str4ATokenNamespace;
    QString m_strMapUrl;
    QString m_strNetDiskApi;
    QString m_strNetDiskTokenName;
    QString m_strTaskmngUrl;
    QString m_strOldVersionUrl;
    QString m_strMapServerUrl;
    QString m_strMapAccessToken;
    QString m_strUserActionUrl;
    QString m_strSNArticleDetailUrl;
    QString m_strSNBaseUrl;
    QString m_strPortalHosts;
    COwnedPtrList<CServerInfo> m_msgServers;
    int32_t m_nCurMsgServer;
    QString m_strUserServerIP;
    int32_t m_nUserServerPort;
    QString m_strFileServerIP;
    int32_t m_nFileServerPort;
    QStringList m_vncRepeaters;
    int32_t m_nVncServerPort = 5900;
    int32_t m_nVncRepeaterPort = 5901;
    QString m_strVncAccessPassword;
    QString m_strOpenLogHotKey;
    int32_t m_nLanguage;
    QString m_strXIdentity;
    QString m_strSecretKey;
    uint32_t m_nSecretKeyGotTime;

    QString m_strMsgSessionKey;
    quint64 m_nPasswordCipherKey;
    QString m_strSignKey;
    QByteArray m_ssoTokenKey;
    QString m_strStaticMapUrl;
    QString m_strStaticMapKey;
    QString m_strMapNaviUrl;
    QString m_strWebMapKey;
    QString m_strTaskmngServerUrl;
    QString m_strCaCertificatesFile;
    QString m_strOSVersionText;
    QString m_strTestTodoJid;
    QString m_strTestScheduleJid;
    QString m_strTestInfoReportJid;
    QString m_strTodoJid;
    QString m_strScheduleJid;
    QString m_strInfoReportJid;
    qint64 m_nDirectoryMaxEntryBytes = DefaultDirectoryMaxEntryBytes;
    qint64 m_nDirectoryMaxArchiveBytes = DefaultDirectoryMaxArchiveBytes;
    qint64 m_nUrlDownloadMaxBytes = DefaultUrlDownloadMaxBytes;

    QString m_strDataPath;
    QString m_strProgramPath;
    QString m_strApplicationName;
};
