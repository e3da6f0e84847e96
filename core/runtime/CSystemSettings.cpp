#include "runtime/CSystemSettings.h"

#include "platform/KxPlatform.h"
#include "runtime/CIniFile.h"
#include "runtime/CStringCipher.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtDebug>

namespace {

const QString kFileName = QStringLiteral("sys_prod.ini");
const QString kSys = QStringLiteral("sys");
const QString kZev = QStringLiteral("zev");
const QString kNetwork = QStringLiteral("network");
const QString kSecurity = QStringLiteral("security");
const QString kMap = QStringLiteral("map");
const QString kDirectory = QStringLiteral("directory");
const QString kSize = QStringLiteral("size");

// Deployment defaults: the hosts are this build's own; paths, query keys and placeholders are
// what the services expect. An installation replaces them in its sys_prod.ini.
namespace deploy {
const QString portal = QStringLiteral("https://portal.velka.example");
const QString appPlatform = QStringLiteral("https://map.velka.example");
const QString webMail = QStringLiteral("https://mail.velka.example");
const QString sso = QStringLiteral("https://idm.velka.example");
const QString netDisk = QStringLiteral("https://disk.velka.example");
const QString internalWeb = QStringLiteral("https://web.velka.example");
const QString imWeb = QStringLiteral("https://im.velka.example");
const QString webApi = QStringLiteral("https://api.velka.example");
const QString actions = QStringLiteral("https://actions.velka.example");
const QString snFront = QStringLiteral("https://sn.velka.example");
const QString userServer = QStringLiteral("10.0.0.10");
const QString fileServer = QStringLiteral("10.0.0.11");
const QString staticMap = QStringLiteral("https://maps.velka.example/staticmap");
const QString mapNavi = QStringLiteral(
    "https://maps.velka.example/navi/?dest=%2,%1&destName=%3&hideRouteIcon=1&key=");
const QString taskmngServer = QStringLiteral("https://web.velka.example");
// Keys shared with the servers of this deployment.
const QString msgSessionKey = QStringLiteral("VelkaTestKey0001");
// One default for the saved-password key: the cipher's own.
const quint64 passwordCipherKey = CStringCipher::defaultKey();
const QString signKey = QStringLiteral("VelkaSign01");
const QByteArray ssoTokenKey = QByteArrayLiteral("VelkaSSO");
const QString staticMapKey = QStringLiteral("00000000000000000000000000000000");
const QString webMapKey = QStringLiteral("00000000000000000000000000000000");
} // namespace deploy

// A text key replaces its field only when it is not empty.
void takeText(const CIniFile &ini, const QString &group, const QString &key, QString &field)
{
    const QString text = ini.value(group, key);
    if (!text.isEmpty())
        field = text;
}

// A byte count replaces its field only when it is a positive number.
void takeByteCount(const CIniFile &ini, const QString &group, const QString &key, qint64 &field)
{
    const QString text = ini.value(group, key);
    if (text.isEmpty())
        return;
    bool ok = false;
    const qint64 bytes = text.trimmed().toLongLong(&ok);
    if (ok && bytes > 0)
        field = bytes;
    else
        qWarning("settings: %s/%s is no positive byte count; kept", qPrintable(group),
            qPrintable(key));
}

QStringList nonEmptyParts(const QString &list)
{
    QStringList parts;
    for (const QString &part : list.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    return parts;
}

} // namespace

CSystemSettings::CSystemSettings()
    : IsTestServer(true)
    , m_bAutoStartup(false)
    , m_bEnableAutoStartup(false)
    , m_bMinimizeWhenClose(true)
    , m_bOpenLogKey(true)
    , m_strSsoToken(QStringLiteral("velka_sso_token"))
    , m_strZevServiceUrl(deploy::appPlatform + QStringLiteral("/mapservice/serviceNo/"))
    , m_strZevServiceDataUrl(deploy::portal
          + QStringLiteral("/zev/sys/common/datajson.jsp"
                           "?s_bean=sysNotifyCountService&url=")
          + deploy::webMail + QStringLiteral("&cookie=ObSSOCookie"))
    , m_strZevTobeDoneUrl(
          deploy::portal + QStringLiteral("/sys/velka2/include/popup_todoSumbit.jsp?tdType=0"))
    , m_strZevTobeReadUrl(
          deploy::portal + QStringLiteral("/sys/velka2/include/popup_todoSumbit.jsp?tdType=1"))
    , m_strZevMailUrl(deploy::webMail + QStringLiteral("/coremail/cmcu_addon/webmailsso.jsp"))
    , m_strZevIndexUrl(deploy::portal + QStringLiteral("/index.jsp"))
    , m_strUserInfoUrl(
          deploy::appPlatform + QStringLiteral("/mapservice/user/detail?uid=%1&ssoToken=%2"))
    , m_strRV7300Url(deploy::portal + QStringLiteral("/sys/velka2/rv7300/faultReport.jsp"))
    , m_str4AToken(deploy::sso + QStringLiteral("/velkaidm-ssows/sumwebservice/accessServiceImpl/"))
    , m_strMapUrl(deploy::appPlatform + QStringLiteral("/"))
    , m_strNetDiskApi(deploy::netDisk + QStringLiteral("/"))
    , m_strNetDiskTokenName(QStringLiteral("velka_sso_token"))
    , m_strTaskmngUrl(deploy::internalWeb + QStringLiteral("/h5-dev-taskManager-pc/index.html#"))
    , m_strOldVersionUrl(deploy::imWeb)
    , m_strMapServerUrl(deploy::webApi + QStringLiteral("/api/"))
    , m_strUserActionUrl(deploy::actions + QStringLiteral("/kafka-producer/actions/sendmsg"))
    , m_strSNArticleDetailUrl(deploy::snFront + QStringLiteral("/"))
    , m_strSNBaseUrl(deploy::webApi + QStringLiteral("/mpm-api"))
    , m_nCurMsgServer(0)
    , m_strUserServerIP(deploy::userServer)
    , m_nUserServerPort(8443)
    , m_strFileServerIP(deploy::fileServer)
    , m_nFileServerPort(6102)
    , m_strOpenLogHotKey(QStringLiteral("Ctrl+Shift+Alt+d"))
    , m_nLanguage(0)
    , m_nSecretKeyGotTime(0)
    , m_strMsgSessionKey(deploy::msgSessionKey)
    , m_nPasswordCipherKey(deploy::passwordCipherKey)
    , m_strSignKey(deploy::signKey)
    , m_ssoTokenKey(deploy::ssoTokenKey)
    , m_strStaticMapUrl(deploy::staticMap)
    , m_strStaticMapKey(deploy::staticMapKey)
    , m_strMapNaviUrl(deploy::mapNavi)
    , m_strWebMapKey(deploy::webMapKey)
    , m_strTaskmngServerUrl(deploy::taskmngServer)
    , m_strOSVersionText(COsFacts::defaultOsVersionText())
{
}

const QList<QPair<QString, CSystemSettings::TextField>> &CSystemSettings::zevKeys()
{
    static const QList<QPair<QString, TextField>> keys = {
        { QStringLiteral("SsoToken"), &CSystemSettings::m_strSsoToken },
        { QStringLiteral("ZevServiceUrl"), &CSystemSettings::m_strZevServiceUrl },
        { QStringLiteral("ZevServiceDataUrl"), &CSystemSettings::m_strZevServiceDataUrl },
        { QStringLiteral("ZevTobeDoneUrl"), &CSystemSettings::m_strZevTobeDoneUrl },
        { QStringLiteral("ZevTobeReadUrl"), &CSystemSettings::m_strZevTobeReadUrl },
        { QStringLiteral("ZevMailUrl"), &CSystemSettings::m_strZevMailUrl },
        { QStringLiteral("ZevIndexUrl"), &CSystemSettings::m_strZevIndexUrl },
        { QStringLiteral("UserInfoUrl"), &CSystemSettings::m_strUserInfoUrl },
        { QStringLiteral("RV7300Url"), &CSystemSettings::m_strRV7300Url },
        { QStringLiteral("4AToken"), &CSystemSettings::m_str4AToken },
        { QStringLiteral("MAPUrl"), &CSystemSettings::m_strMapUrl },
        { QStringLiteral("NetDiskApi"), &CSystemSettings::m_strNetDiskApi },
        { QStringLiteral("NetDiskTokenname"), &CSystemSettings::m_strNetDiskTokenName },
        { QStringLiteral("TaskmngUrl"), &CSystemSettings::m_strTaskmngUrl },
        { QStringLiteral("OldVersionUrl"), &CSystemSettings::m_strOldVersionUrl },
        { QStringLiteral("OpenLogHotKey"), &CSystemSettings::m_strOpenLogHotKey },
        { QStringLiteral("UserActionUrl"), &CSystemSettings::m_strUserActionUrl },
        { QStringLiteral("Language"), nullptr },
        { QStringLiteral("SNArticleDetailUrl"), &CSystemSettings::m_strSNArticleDetailUrl },
        { QStringLiteral("SNBaseUrl"), &CSystemSettings::m_strSNBaseUrl },
        { QStringLiteral("TaskmngServerUrl"), &CSystemSettings::m_strTaskmngServerUrl },
    };
    return keys;
}

QString CSystemSettings::getProgramPath() const
{
    if (!m_strProgramPath.isEmpty())
        return m_strProgramPath;
    return KxPlatform::knownFolders()->applicationDir();
}

QString CSystemSettings::getApplicationName() const
{
    if (!m_strApplicationName.isEmpty())
        return m_strApplicationName;
    return QStringLiteral("VelkaConnect");
}

QString CSystemSettings::userFilePath() const
{
    if (m_strDataPath.isEmpty())
        return QString();
    return QDir(m_strDataPath).filePath(kFileName);
}

QString CSystemSettings::installationFilePath() const
{
    return getProgramPath() + QStringLiteral("/settings/") + kFileName;
}

QString CSystemSettings::getAppKey() const
{
    if (m_strAppKey.isEmpty()) {
        CIniFile ini(installationFilePath());
        if (ini.load()) {
            const QString appKey = ini.value(kSys, QStringLiteral("AppKey"));
            if (!appKey.isEmpty())
                m_strAppKey = appKey;
        }
    }
    return m_strAppKey;
}

void CSystemSettings::setOSVersionText(const QString &text)
{
    m_strOSVersionText = text.isEmpty() ? COsFacts::defaultOsVersionText() : text;
    KxPlatform::osFacts()->setOsVersionText(m_strOSVersionText);
}

bool CSystemSettings::hasRegistryRight() const
{
    return KxPlatform::autoStart()->canWrite();
}

void CSystemSettings::loadSettings()
{
    QString path = userFilePath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        path = installationFilePath();
    CIniFile ini(path);
    if (!QFileInfo(path).isFile() || !ini.load()) {
        setOSVersionText(m_strOSVersionText);
        return;
    }

    m_bMinimizeWhenClose = ini.boolValue(kSys, QStringLiteral("MinimizeWhenClose"));
    m_bOpenLogKey = ini.boolValue(kSys, QStringLiteral("OpenLogKey"));
    takeText(ini, kSys, QStringLiteral("x-identity"), m_strXIdentity);
    QString osVersion = m_strOSVersionText;
    takeText(ini, kSys, QStringLiteral("OSVersion"), osVersion);
    setOSVersionText(osVersion);

    for (const auto &key : zevKeys()) {
        if (!key.second)
            continue;
        if (key.first == QLatin1String("SsoToken"))
            this->*key.second = ini.value(kZev, key.first); // always replaced
        else
            takeText(ini, kZev, key.first, this->*key.second);
    }
    m_nLanguage = ini.intValue(kZev, QStringLiteral("Language"), -1);

    const QStringList ips = nonEmptyParts(ini.value(kNetwork, QStringLiteral("msg_server_ip")));
    const QStringList ports = nonEmptyParts(ini.value(kNetwork, QStringLiteral("msg_server_port")));
    if (!ips.isEmpty() && ips.size() == ports.size()) {
        QList<CServerInfo *> servers;
        for (int i = 0; i < ips.size(); ++i) {
            bool ok = false;
            const int port = ports.at(i).toInt(&ok);
            servers << new CServerInfo(ips.at(i), ok ? port : 0);
        }
        setMsgServers(servers);
    } else if (ips.size() != ports.size()) {
        qWarning("settings: %d message server address(es) but %d port(s); server list kept",
            int(ips.size()), int(ports.size()));
    }
    const QString repeater = ini.value(kNetwork, QStringLiteral("vnc_repeaterserver_ip"));
    if (!repeater.isEmpty())
        m_vncRepeaters = QStringList { repeater };
    takeText(ini, kNetwork, QStringLiteral("user_server_ip"), m_strUserServerIP);
    takeText(ini, kNetwork, QStringLiteral("file_server_ip"), m_strFileServerIP);
    const int userPort = ini.intValue(kNetwork, QStringLiteral("user_server_port"));
    if (userPort > 0)
        m_nUserServerPort = userPort;
    const int filePort = ini.intValue(kNetwork, QStringLiteral("file_server_port"));
    if (filePort > 0)
        m_nFileServerPort = filePort;
    takeText(ini, kNetwork, QStringLiteral("ca_certificates"), m_strCaCertificatesFile);

    const QString sessionKey = ini.value(kSecurity, QStringLiteral("MsgSessionKey"));
    if (!sessionKey.isEmpty()) {
        bool ascii = sessionKey.size() == 16;
        for (const QChar c : sessionKey)
            ascii = ascii && c.unicode() > 0x20 && c.unicode() < 0x7F;
        if (ascii)
            m_strMsgSessionKey = sessionKey;
        else
            qWarning("settings: MsgSessionKey must be 16 ASCII characters; ignored");
    }
    QString cipherKey = ini.value(kSecurity, QStringLiteral("PasswordCipherKey"));
    if (!cipherKey.isEmpty()) {
        if (cipherKey.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            cipherKey = cipherKey.mid(2);
        bool ok = false;
        const quint64 key = cipherKey.toULongLong(&ok, 16);
        if (ok)
            m_nPasswordCipherKey = key;
        else
            qWarning("settings: PasswordCipherKey is no hexadecimal number; ignored");
    }
    takeText(ini, kSecurity, QStringLiteral("SignKey"), m_strSignKey);
    const QString ssoKey = ini.value(kSecurity, QStringLiteral("SsoTokenKey"));
    if (!ssoKey.isEmpty()) {
        const QByteArray bytes = QByteArray::fromHex(ssoKey.toLatin1());
        if (ssoKey.size() == 16 && bytes.size() == 8)
            m_ssoTokenKey = bytes;
        else
            qWarning("settings: SsoTokenKey must be 16 hexadecimal digits; ignored");
    }
    takeText(ini, kMap, QStringLiteral("StaticMapUrl"), m_strStaticMapUrl);
    takeText(ini, kMap, QStringLiteral("StaticMapKey"), m_strStaticMapKey);
    takeText(ini, kMap, QStringLiteral("NaviUrl"), m_strMapNaviUrl);
    takeText(ini, kMap, QStringLiteral("WebMapKey"), m_strWebMapKey);
    takeByteCount(ini, kDirectory, QStringLiteral("MaxEntryBytes"), m_nDirectoryMaxEntryBytes);
    takeByteCount(ini, kDirectory, QStringLiteral("MaxArchiveBytes"), m_nDirectoryMaxArchiveBytes);

    m_bEnableAutoStartup = hasRegistryRight();
    if (m_bEnableAutoStartup) {
        const QString program = KxPlatform::autoStart()->registeredProgram(getApplicationName());
        if (!program.isEmpty() && QFileInfo::exists(program))
            m_bAutoStartup = true;
    }
}

bool CSystemSettings::saveSettings()
{
    const QString path = userFilePath();
    if (path.isEmpty())
        return false;

    CIniFile ini(path);
    ini.setBool(kSys, QStringLiteral("AutoStartup"), m_bAutoStartup);
    ini.setBool(kSys, QStringLiteral("MinimizeWhenClose"), m_bMinimizeWhenClose);
    ini.setBool(kSys, QStringLiteral("OpenLogKey"), m_bOpenLogKey);
    ini.setValue(kSys, QStringLiteral("x-identity"), m_strXIdentity);
    ini.setValue(kSys, QStringLiteral("OSVersion"), m_strOSVersionText);
    ini.setInt(kSys, kSize, 0);

    for (const auto &key : zevKeys()) {
        if (key.second)
            ini.setValue(kZev, key.first, this->*key.second);
        else
            ini.setInt(kZev, key.first, m_nLanguage);
    }
    ini.setInt(kZev, kSize, 0);

    // Start with the session. Without the right to register nothing changes.
    const std::shared_ptr<IAutoStart> autoStart = KxPlatform::autoStart();
    if (autoStart->canWrite()) {
        const QString name = getApplicationName();
        if (m_bAutoStartup)
            autoStart->registerProgram(name, getProgramPath() + QLatin1Char('/') + name);
        else if (!autoStart->registeredProgram(name).isEmpty())
            autoStart->unregisterProgram(name);
    }

    QString ips;
    QString ports;
    for (const CServerInfo *server : m_msgServers.items()) {
        ips += server->getIP() + QLatin1Char(',');
        ports += QString::number(server->getPort()) + QLatin1Char(',');
    }
    ini.setValue(kNetwork, QStringLiteral("msg_server_ip"), ips);
    ini.setValue(kNetwork, QStringLiteral("msg_server_port"), ports);
    if (!m_vncRepeaters.isEmpty())
        ini.setValue(kNetwork, QStringLiteral("vnc_repeaterserver_ip"), m_vncRepeaters.first());
    ini.setValue(kNetwork, QStringLiteral("user_server_ip"), m_strUserServerIP);
    ini.setInt(kNetwork, QStringLiteral("user_server_port"), m_nUserServerPort);
    ini.setValue(kNetwork, QStringLiteral("file_server_ip"), m_strFileServerIP);
    ini.setInt(kNetwork, QStringLiteral("file_server_port"), m_nFileServerPort);
    ini.setValue(kNetwork, QStringLiteral("ca_certificates"), m_strCaCertificatesFile);
    ini.setInt(kNetwork, kSize, 0);

    ini.setValue(kSecurity, QStringLiteral("MsgSessionKey"), m_strMsgSessionKey);
    ini.setValue(kSecurity, QStringLiteral("PasswordCipherKey"),
        QStringLiteral("%1").arg(m_nPasswordCipherKey, 16, 16, QLatin1Char('0')).toUpper());
    ini.setValue(kSecurity, QStringLiteral("SignKey"), m_strSignKey);
    ini.setValue(kSecurity, QStringLiteral("SsoTokenKey"),
        QString::fromLatin1(m_ssoTokenKey.toHex().toUpper()));
    ini.setInt(kSecurity, kSize, 0);

    ini.setValue(kMap, QStringLiteral("StaticMapUrl"), m_strStaticMapUrl);
    ini.setValue(kMap, QStringLiteral("StaticMapKey"), m_strStaticMapKey);
    ini.setValue(kMap, QStringLiteral("NaviUrl"), m_strMapNaviUrl);
    ini.setValue(kMap, QStringLiteral("WebMapKey"), m_strWebMapKey);
    ini.setInt(kMap, kSize, 0);

    ini.setInt(kDirectory, QStringLiteral("MaxEntryBytes"), m_nDirectoryMaxEntryBytes);
    ini.setInt(kDirectory, QStringLiteral("MaxArchiveBytes"), m_nDirectoryMaxArchiveBytes);
    ini.setInt(kDirectory, kSize, 0);

    // The copy holds the keys shared with the servers: only its owner may read it.
    if (!ini.save(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qWarning("settings: cannot write %s: %s", qPrintable(path), qPrintable(ini.errorString()));
        return false;
    }
    return true;
}

QString CSystemSettings::getMsgServerIP() const
{
    if (m_nCurMsgServer < 0 || m_nCurMsgServer >= m_msgServers.size())
        return QString();
    return m_msgServers.at(m_nCurMsgServer)->getIP();
}

int CSystemSettings::getMsgServerPort() const
{
    if (m_nCurMsgServer < 0 || m_nCurMsgServer >= m_msgServers.size())
        return 0;
    return m_msgServers.at(m_nCurMsgServer)->getPort();
}

void CSystemSettings::setMsgServers(const QList<CServerInfo *> &servers)
{
    if (servers.isEmpty())
        return;
    m_msgServers.replace(servers);
    m_nCurMsgServer = 0;
}

void CSystemSettings::addVNCRepeaterServerIP(const QStringList &repeaters)
{
    if (repeaters.isEmpty())
        return;
    m_vncRepeaters.clear();
    for (const QString &repeater : repeaters) {
        if (!m_vncRepeaters.contains(repeater))
            m_vncRepeaters << repeater;
    }
}

QString CSystemSettings::getVNCRepeaterServerIP() const
{
    if (m_vncRepeaters.isEmpty())
        return QString();
    return m_vncRepeaters.at(int(QRandomGenerator::global()->bounded(m_vncRepeaters.size())));
}
