/*
 * Keeps the application's settings and moves them between memory and an INI file. One table ties
 * each group and key to a member, a default and the rule for accepting a value, and the
 * constructor, loadSettings and saveSettings all work through it. Values that do not fit a plain
 * row, such as the paired message server lists, go through load and save methods that the table
 * calls. Loading reads the user's copy, or the installation's file if there is none, while saving
 * writes the user's copy alone. The data path has to be set before either call for the user's copy
 * to be found.
 */
#include "runtime/CSystemSettings.h"

#include "platform/COsFacts.h"
#include "platform/KxPlatform.h"
#include "runtime/CIniFile.h"
#include "runtime/CKxSecretMask.h"
#include "runtime/CSettingsTable.h"
#include "runtime/CStringCipher.h"
#include "runtime/RuntimeLog.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QtDebug>

namespace {

// The user's copy and the installation's file share this name and differ only by directory. Like
// the constants below, it is a namespace-scope object built at program start, so a CSystemSettings
// must not be constructed as a static object of another source file, where these strings might not
// exist yet.
const QString kFileName = QStringLiteral("sys_prod.ini");
const QString kSys = QStringLiteral("sys");
const QString kZev = QStringLiteral("zev");
const QString kNetwork = QStringLiteral("network");
const QString kSecurity = QStringLiteral("security");
const QString kMap = QStringLiteral("map");
const QString kDirectory = QStringLiteral("directory");
const QString kDownload = QStringLiteral("download");
const QString kPortal = QStringLiteral("portal");

// Deployment defaults: the hosts are this build's own; paths, query keys and placeholders are
// what the services expect. An installation replaces them in its sys_prod.ini.
namespace deploy {
const QString portal = QStringLiteral("https://portal.velka.example");
const QString appPlatform = QStringLiteral("https://map.velka.example");
const QString webMail = QStringLiteral("https://mail.velka.example");
const QString sso = QStringLiteral("https://idm.velka.example");
// The target namespace of the single-sign-on service's description.
const QString ssoNamespace = QStringLiteral("http://sumwebservice.velkaidm.velka.example/");
const QString netDisk = QStringLiteral("https://disk.velka.example");
const QString internalWeb = QStringLiteral("https://web.velka.example");
const QString imWeb = QStringLiteral("https://im.velka.example");
const QString webApi = QStringLiteral("https://api.velka.example");
const QString actions = QStringLiteral("https://actions.velka.example");
const QString snFront = QStringLiteral("https://sn.velka.example");
const QString userServer = QStringLiteral("10.0.0.10");
const QString fileServer = QStringLiteral("10.0.0.11");
const QString staticMap = QStringLiteral("https://maps.velka.example");
// QString::arg fills the lowest-numbered placeholder first, so the first value supplied lands
// behind the comma: supplying 30 and then 120 gives dest=120,30. The key parameter is left open at
// the end of the text.
const QString mapNavi = QStringLiteral(
    "https://maps.velka.example/navi/?dest=%2,%1&destName=%3&hideRouteIcon=1&key=");
const QString taskmngServer = QStringLiteral("https://web.velka.example");
// Keys shared with the servers of this deployment.
const QString msgSessionKey = QStringLiteral("VelkaTestKey0001");
// One default for the saved-password key: the cipher's own.
const quint64 passwordCipherKey = CStringCipher::defaultKey();
const QString signKey = QStringLiteral("VelkaSign01");
// Raw bytes here, whereas the settings file carries the same key as hexadecimal digits; the eight
// characters match the 8 bytes that isDesKeyText asks for.
const QByteArray ssoTokenKey = QByteArrayLiteral("VelkaSSO");
const QString staticMapKey = QStringLiteral("00000000000000000000000000000000");
const QString webMapKey = QStringLiteral("00000000000000000000000000000000");
// The portal services' JIDs, agreed with the portal: to-do, schedule, information report.
const QString testTodoJid = QStringLiteral("service_no==7e0f3a91c2d84b56a1e9f0c3");
const QString testScheduleJid = QStringLiteral("service_no==7e0f3a91c2d84b56a1e9f0c4");
const QString testInfoReportJid = QStringLiteral("service_no==7e0f3a91c2d84b56a1e9f0c5");
const QString todoJid = QStringLiteral("service_no==4b8d2c06e5f7193a0d6c8e21");
const QString scheduleJid = QStringLiteral("service_no==4b8d2c06e5f7193a0d6c8e22");
const QString infoReportJid = QStringLiteral("service_no==4b8d2c06e5f7193a0d6c8e23");
} // namespace deploy

// Shared by the table rows and the warning in setPortalServiceJid. It has to be changed together
// with the expression in isPortalServiceJid, or the message will describe another rule than the
// one applied.
const char *const kPortalJidRule = "must be \"service_no==\" and 24 lower-case hexadecimal digits";

// The message session's key: 16 printable ASCII characters.
bool isSessionKey(const QString &text)
{
    if (text.size() != 16)
        return false;
    // The bounds leave 0x21 to 0x7E, so the space and DEL are refused along with control
    // characters. Every accepted character is a single byte in ASCII, which makes 16 characters
    // exactly 16 bytes.
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    }
    return true;
}

// A TCP port: 1 to 65535.
bool isPortText(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    // A text that is no number, or too large for an int, clears ok, while 0 and 70000 convert well
    // and fail only on the range.
    return ok && port >= 1 && port <= 65535;
}

// What the remote-help engines take as a password: 1 to 7 printable ASCII characters.
bool isVncPasswordText(const QString &text)
{
    if (text.isEmpty() || text.size() > 7)
        return false;
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    }
    return true;
}

// An 8-byte DES key written as 16 hexadecimal digits.
bool isDesKeyText(const QString &text)
{
    return text.size() == 16 && QByteArray::fromHex(text.toLatin1()).size() == 8;
}

// Blank parts are dropped because saveMessageServers ends its lists with a comma: "8000,8001,"
// splits into three parts, of which two remain. The caller compares the sizes of two such lists,
// so a blank part must not count as an entry.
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
    , m_strMapServerUrl(deploy::webApi + QStringLiteral("/api/"))
    , m_nCurMsgServer(0)
    , m_nSecretKeyGotTime(0)
{
    // Runs in the body, when all members are constructed, because the table writes to them through
    // member pointers. Members without a row, such as m_nCurMsgServer and m_strMapServerUrl, take
    // their starting value from the list above.
    fileTable().reset(*this, CSettingsTable<CSystemSettings>::Reset::Construction);
}

// A new plain setting needs only a row here; its default, loading and saving follow from it.
// Renaming a key in a row cuts off the values already stored in users' files under the old name.
const CSettingsTable<CSystemSettings> &CSystemSettings::fileTable()
{
    using C = CSystemSettings;
    using F = CSettingsTable<C>::Field;
    const SettingTake kept = SettingTake::IfNotEmpty;
    const SettingTake positive = SettingTake::IfPositive;
    // Built once, on the first call, and shared by all settings objects, since the rows hold
    // pointers to members and not to one object's data. The defaults are evaluated at that moment
    // too, including the OS version text, and are not computed again for later objects.
    static const CSettingsTable<C> table("settings",
        {
            // Written only; loading asks the autostart entry.
            F::code(kSys, nullptr, &C::saveAutoStartup),
            // A missing key reads as false, whatever the default.
            F::boolean(kSys, "MinimizeWhenClose", &C::m_bMinimizeWhenClose, true),
            F::boolean(kSys, "OpenLogKey", &C::m_bOpenLogKey, true),
            F::text(kSys, "x-identity", &C::m_strXIdentity).taken(kept),
            F::text(kSys, "OSVersion", &C::m_strOSVersionText, COsFacts::defaultOsVersionText())
                .taken(kept),

            // Always replaced: empty when missing.
            F::text(kZev, "SsoToken", &C::m_strSsoToken, QStringLiteral("velka_sso_token")),
            F::text(kZev, "ZevServiceUrl", &C::m_strZevServiceUrl,
                deploy::appPlatform + QStringLiteral("/mapservice/serviceNo/"))
                .taken(kept),
            F::text(kZev, "ZevServiceDataUrl", &C::m_strZevServiceDataUrl,
                deploy::portal
                    + QStringLiteral("/zev/sys/common/datajson.jsp"
                                     "?s_bean=sysNotifyCountService&url=")
                    + deploy::webMail + QStringLiteral("&cookie=ObSSOCookie"))
                .taken(kept),
            F::text(kZev, "ZevTobeDoneUrl", &C::m_strZevTobeDoneUrl,
                deploy::portal
                    + QStringLiteral("/sys/velka2/include/popup_todoSumbit.jsp?tdType=0"))
                .taken(kept),
            F::text(kZev, "ZevTobeReadUrl", &C::m_strZevTobeReadUrl,
                deploy::portal
                    + QStringLiteral("/sys/velka2/include/popup_todoSumbit.jsp?tdType=1"))
                .taken(kept),
            F::text(kZev, "ZevMailUrl", &C::m_strZevMailUrl,
                deploy::webMail + QStringLiteral("/coremail/cmcu_addon/webmailsso.jsp"))
                .taken(kept),
            F::text(kZev, "ZevIndexUrl", &C::m_strZevIndexUrl,
                deploy::portal + QStringLiteral("/index.jsp"))
                .taken(kept),
            F::text(kZev, "UserInfoUrl", &C::m_strUserInfoUrl,
                deploy::appPlatform + QStringLiteral("/mapservice/user/detail?uid=%1&ssoToken=%2"))
                .taken(kept),
            F::text(kZev, "RV7300Url", &C::m_strRV7300Url,
                deploy::portal + QStringLiteral("/sys/velka2/rv7300/faultReport.jsp"))
                .taken(kept),
            F::text(kZev, "4AToken", &C::m_str4AToken,
                deploy::sso + QStringLiteral("/velkaidm-ssows/sumwebservice/accessServiceImpl/"))
                .taken(kept),
            F::text(kZev, "4ATokenNamespace", &C::m_str4ATokenNamespace, deploy::ssoNamespace)
                .taken(kept),
            F::text(kZev, "MAPUrl", &C::m_strMapUrl, deploy::appPlatform + QStringLiteral("/"))
                .taken(kept),
            F::text(kZev, "NetDiskApi", &C::m_strNetDiskApi, deploy::netDisk + QStringLiteral("/"))
                .taken(kept),
            F::text(kZev, "NetDiskTokenname", &C::m_strNetDiskTokenName,
                QStringLiteral("velka_sso_token"))
                .taken(kept),
            F::text(kZev, "TaskmngUrl", &C::m_strTaskmngUrl,
                deploy::internalWeb + QStringLiteral("/h5-dev-taskManager-pc/index.html#"))
                .taken(kept),
            F::text(kZev, "OldVersionUrl", &C::m_strOldVersionUrl, deploy::imWeb).taken(kept),
            F::text(
                kZev, "OpenLogHotKey", &C::m_strOpenLogHotKey, QStringLiteral("Ctrl+Shift+Alt+d"))
                .taken(kept),
            F::text(kZev, "UserActionUrl", &C::m_strUserActionUrl,
                deploy::actions + QStringLiteral("/kafka-producer/actions/sendmsg"))
                .taken(kept),
            F::number(kZev, "Language", &C::m_nLanguage, 0).ifMissing(-1),
            F::text(kZev, "SNArticleDetailUrl", &C::m_strSNArticleDetailUrl,
                deploy::snFront + QStringLiteral("/"))
                .taken(kept),
            F::text(
                kZev, "SNBaseUrl", &C::m_strSNBaseUrl, deploy::webApi + QStringLiteral("/mpm-api"))
                .taken(kept),
            F::text(kZev, "TaskmngServerUrl", &C::m_strTaskmngServerUrl, deploy::taskmngServer)
                .taken(kept),

            // msg_server_ip, msg_server_port and vnc_repeaterserver_ip.
            F::code(kNetwork, &C::loadMessageServers, &C::saveMessageServers),
            F::text(kNetwork, "user_server_ip", &C::m_strUserServerIP, deploy::userServer)
                .taken(kept),
            F::number(kNetwork, "user_server_port", &C::m_nUserServerPort, 8443).taken(positive),
            F::text(kNetwork, "file_server_ip", &C::m_strFileServerIP, deploy::fileServer)
                .taken(kept),
            F::number(kNetwork, "file_server_port", &C::m_nFileServerPort, 6102).taken(positive),
            F::text(kNetwork, "ca_certificates", &C::m_strCaCertificatesFile).taken(kept),
            F::number(kNetwork, "vnc_server_port", &C::m_nVncServerPort, 5900)
                .taken(positive)
                .checked(isPortText, "must be a port from 1 to 65535"),
            F::number(kNetwork, "vnc_repeater_port", &C::m_nVncRepeaterPort, 5901)
                .taken(positive)
                .checked(isPortText, "must be a port from 1 to 65535"),

            // Shared with the servers: a value that breaks the format is refused by name only.
            F::text(kSecurity, "MsgSessionKey", &C::m_strMsgSessionKey, deploy::msgSessionKey)
                .taken(kept)
                .checked(isSessionKey, "must be 16 ASCII characters"),
            F::hex64(
                kSecurity, "PasswordCipherKey", &C::m_nPasswordCipherKey, deploy::passwordCipherKey)
                .taken(kept)
                .checked(nullptr, "is no hexadecimal number"),
            F::text(kSecurity, "SignKey", &C::m_strSignKey, deploy::signKey).taken(kept),
            F::hexBytes(kSecurity, "SsoTokenKey", &C::m_ssoTokenKey, deploy::ssoTokenKey)
                .taken(kept)
                .checked(isDesKeyText, "must be 16 hexadecimal digits"),
            // No built-in value: a viewer whose peer sent no session password presents it.
            F::text(kSecurity, "VncAccessPassword", &C::m_strVncAccessPassword)
                .taken(kept)
                .checked(isVncPasswordText, "must be 1 to 7 printable ASCII characters"),

            F::text(kMap, "StaticMapUrl", &C::m_strStaticMapUrl, deploy::staticMap).taken(kept),
            F::text(kMap, "StaticMapKey", &C::m_strStaticMapKey, deploy::staticMapKey).taken(kept),
            F::text(kMap, "NaviUrl", &C::m_strMapNaviUrl, deploy::mapNavi).taken(kept),
            F::text(kMap, "WebMapKey", &C::m_strWebMapKey, deploy::webMapKey).taken(kept),

            F::code(kDirectory, &C::loadDirectoryBounds, &C::saveDirectoryBounds),
            F::code(kDownload, &C::loadDownloadBounds, &C::saveDownloadBounds),

            F::text(kPortal, "TestTodoJid", &C::m_strTestTodoJid, deploy::testTodoJid)
                .taken(kept)
                .checked(isPortalServiceJid, kPortalJidRule),
            F::text(kPortal, "TestScheduleJid", &C::m_strTestScheduleJid, deploy::testScheduleJid)
                .taken(kept)
                .checked(isPortalServiceJid, kPortalJidRule),
            F::text(
                kPortal, "TestInfoReportJid", &C::m_strTestInfoReportJid, deploy::testInfoReportJid)
                .taken(kept)
                .checked(isPortalServiceJid, kPortalJidRule),
            F::text(kPortal, "TodoJid", &C::m_strTodoJid, deploy::todoJid)
                .taken(kept)
                .checked(isPortalServiceJid, kPortalJidRule),
            F::text(kPortal, "ScheduleJid", &C::m_strScheduleJid, deploy::scheduleJid)
                .taken(kept)
                .checked(isPortalServiceJid, kPortalJidRule),
            F::text(kPortal, "InfoReportJid", &C::m_strInfoReportJid, deploy::infoReportJid)
                .taken(kept)
                .checked(isPortalServiceJid, kPortalJidRule),
            // Written only when set.
            F::code(kPortal, &C::loadPortalHosts, &C::savePortalHosts),
        });
    return table;
}

bool CSystemSettings::isPortalServiceJid(const QString &jid)
{
    // Twelve characters of prefix are followed by 24 digits, and the digits a to f must be lower
    // case, so the same JID written with capitals is refused. The table rows and
    // setPortalServiceJid both use this check, which keeps loaded and assigned JIDs to one form.
    static const QRegularExpression form(QStringLiteral("^service_no==[0-9a-f]{24}$"));
    return form.match(jid).hasMatch();
}

void CSystemSettings::loadPortalHosts(const CIniFile &ini)
{
    // Assigned without a test for content, unlike the rows marked as kept: a blank entry in the
    // file clears an earlier list, and getPortalHosts then derives the hosts again.
    m_strPortalHosts = ini.value(kPortal, QStringLiteral("Hosts")).trimmed();
}

void CSystemSettings::savePortalHosts(CIniFile &ini) const
{
    if (!m_strPortalHosts.isEmpty())
        ini.setValue(kPortal, QStringLiteral("Hosts"), m_strPortalHosts);
}

// A configured list replaces the derived hosts completely; the two are not merged. Whoever sets
// Hosts must therefore name the hosts of the service addresses as well if they are to count as
// portal hosts.
QStringList CSystemSettings::getPortalHosts() const
{
    QStringList hosts;
    // Names are trimmed and lowered so that isPortalHost can compare them exactly. A text such as
    // ", ," is not empty but yields no name, and the fallback below still applies.
    for (const QString &host : m_strPortalHosts.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!host.trimmed().isEmpty())
            hosts << host.trimmed().toLower();
    }
    if (!hosts.isEmpty())
        return hosts;
    // Only the host part counts, so scheme, port and path make no difference, and an address
    // without a host is skipped. Both addresses may lie on one host, which is then listed once.
    for (const QString &address : { getSNServerUrl(), getZevServiceUrl() }) {
        const QString host = QUrl(address).host().toLower();
        if (!host.isEmpty() && !hosts.contains(host))
            hosts << host;
    }
    return hosts;
}

bool CSystemSettings::isPortalHost(const QString &host) const
{
    // Whole names are compared: with "portal.example" in the list, "PORTAL.example" matches but
    // "sub.portal.example" does not. The list is built anew at each call, so a changed service
    // address takes effect at once.
    return !host.isEmpty() && getPortalHosts().contains(host.toLower());
}

QString *CSystemSettings::portalJidMember(bool testSystem, int index)
{
    // Both arrays keep the order to-do, schedule, information report, so an index means the same
    // service on the test and the production system. PortalServiceCount must not exceed their
    // three entries, because it is the only upper bound checked before indexing.
    QString *const test[] = { &m_strTestTodoJid, &m_strTestScheduleJid, &m_strTestInfoReportJid };
    QString *const production[] = { &m_strTodoJid, &m_strScheduleJid, &m_strInfoReportJid };
    // The null result is how both callers learn of a bad index: the getter then returns an empty
    // text and the setter leaves everything unchanged.
    if (index < 0 || index >= PortalServiceCount)
        return nullptr;
    return testSystem ? test[index] : production[index];
}

QString CSystemSettings::getPortalServiceJid(bool testSystem, int index) const
{
    // The cast lets the getter and the setter share one lookup. The result is held as a pointer to
    // const, so nothing is written through it here.
    const QString *member = const_cast<CSystemSettings *>(this)->portalJidMember(testSystem, index);
    return member ? *member : QString();
}

void CSystemSettings::setPortalServiceJid(bool testSystem, int index, const QString &jid)
{
    QString *member = portalJidMember(testSystem, index);
    if (!member)
        return;
    // A refused JID leaves the previous one in force. The warning states the rule but not the
    // rejected text, and a bad index has already returned above without a message.
    if (!isPortalServiceJid(jid)) {
        qCWarning(lcKxRuntime, "portal service JID refused: it %s", kPortalJidRule);
        return;
    }
    *member = jid;
}

QString CSystemSettings::getProgramPath() const
{
    // A path set explicitly wins over the platform's application directory. The choice also
    // decides where installationFilePath looks and which program saveSettings registers for
    // autostart.
    if (!m_strProgramPath.isEmpty())
        return m_strProgramPath;
    return KxPlatform::knownFolders()->applicationDir();
}

// The name serves saveSettings twice, as the name of the autostart entry and as the program's file
// name below getProgramPath. Changing it makes loadSettings look for a different entry.
QString CSystemSettings::getApplicationName() const
{
    if (!m_strApplicationName.isEmpty())
        return m_strApplicationName;
    return QStringLiteral("VelkaConnect");
}

QString CSystemSettings::userFilePath() const
{
    // An empty QDir path would mean the current directory, so a missing data path is reported as
    // an empty file path. loadSettings then turns to the installation's file, and saveSettings
    // gives up.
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
    // Read on first use and then cached, which is why a const method assigns the member. The key
    // comes from the installation's file even when the user has a copy, and it has no row in the
    // table. As long as none is found, each call reads the file again.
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
    // The member and the platform's OS facts are set together so that both report the same text.
    // An empty text brings back the default instead of leaving the version blank.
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
    // Exactly one file is read and the two are not merged. Once the user's copy exists, later
    // changes to the installation's file no longer reach this user, apart from the AppKey, which
    // getAppKey reads there directly.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        path = installationFilePath();
    CIniFile ini(path);
    // Without a readable file the members keep the values they had, normally the defaults. The
    // version text is still handed on, since the platform's OS facts would otherwise not learn it.
    if (!QFileInfo(path).isFile() || !ini.load()) {
        setOSVersionText(m_strOSVersionText);
        return;
    }

    fileTable().load(*this, ini);
    // The OS facts report the version text from now on.
    setOSVersionText(m_strOSVersionText);
    // The installation's own names of its tokens are masked in every line from now on.
    CKxSecretMask::addSecretKeys({ m_strSsoToken, m_strNetDiskTokenName });

    // Recorded on each successful load, so that the rest of the program can tell whether the
    // autostart setting can be changed at all.
    m_bEnableAutoStartup = hasRegistryRight();
    if (m_bEnableAutoStartup) {
        const QString program = KxPlatform::autoStart()->registeredProgram(getApplicationName());
        // An entry counts only if the program it names still exists, so one left behind by a
        // removed installation does not switch the setting on.
        if (!program.isEmpty() && QFileInfo::exists(program))
            m_bAutoStartup = true;
    }
}

bool CSystemSettings::saveSettings()
{
    const QString path = userFilePath();
    if (path.isEmpty())
        return false;

    // The values are first gathered in this object; the file on disk is written only by the save
    // call further down.
    CIniFile ini(path);
    fileTable().save(*this, ini);

    // Start with the session. Without the right to register nothing changes.
    const std::shared_ptr<IAutoStart> autoStart = KxPlatform::autoStart();
    // The registration is settled before the file is written, so a false result speaks of the file
    // alone and the change to the autostart entry stands. Switching the setting off removes an
    // entry only if one is registered under the name.
    if (autoStart->canWrite()) {
        const QString name = getApplicationName();
        if (m_bAutoStartup)
            autoStart->registerProgram(name, getProgramPath() + QLatin1Char('/') + name);
        else if (!autoStart->registeredProgram(name).isEmpty())
            autoStart->unregisterProgram(name);
    }

    // The copy holds the keys shared with the servers: only its owner may read it.
    if (!ini.save(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCWarning(lcKxRuntime, "settings: cannot write %s: %s", qPrintable(path), qPrintable(ini.errorString()));
        return false;
    }
    return true;
}

void CSystemSettings::saveAutoStartup(CIniFile &ini) const
{
    ini.setBool(kSys, QStringLiteral("AutoStartup"), m_bAutoStartup);
}

void CSystemSettings::loadMessageServers(const CIniFile &ini)
{
    // Addresses and ports are two separate lists matched by position: the second address belongs
    // to the second port.
    const QStringList ips = nonEmptyParts(ini.value(kNetwork, QStringLiteral("msg_server_ip")));
    const QStringList ports = nonEmptyParts(ini.value(kNetwork, QStringLiteral("msg_server_port")));
    // Unequal counts reject the whole list, because a dropped blank would shift the pairs: three
    // addresses with ports "8000,,8002" leave two ports, and the third server's port would go to
    // the second. If both lists are empty, neither branch runs and the present servers stay
    // without a warning.
    if (!ips.isEmpty() && ips.size() == ports.size()) {
        QList<CServerInfo *> servers;
        for (int i = 0; i < ips.size(); ++i) {
            bool ok = false;
            const int port = ports.at(i).toInt(&ok);
            // A port that is no number becomes 0 and the server stays in the list. The new objects
            // are passed to setMsgServers and are not deleted here.
            servers << new CServerInfo(ips.at(i), ok ? port : 0);
        }
        setMsgServers(servers);
    } else if (ips.size() != ports.size()) {
        qCWarning(lcKxRuntime, "settings: %d message server address(es) but %d port(s); server list kept",
            int(ips.size()), int(ports.size()));
    }
    // The file holds a single repeater, which replaces the whole list in memory; an empty value
    // leaves the list alone.
    const QString repeater = ini.value(kNetwork, QStringLiteral("vnc_repeaterserver_ip"));
    if (!repeater.isEmpty())
        m_vncRepeaters = QStringList { repeater };
}

void CSystemSettings::saveMessageServers(CIniFile &ini) const
{
    QString ips;
    QString ports;
    // Both texts grow in the same loop, so their counts agree when loadMessageServers compares
    // them. Each entry ends with a comma, which nonEmptyParts drops again. Without servers both
    // texts are empty, and loading such a file keeps the servers already set.
    for (const CServerInfo *server : m_msgServers.items()) {
        ips += server->getIP() + QLatin1Char(',');
        ports += QString::number(server->getPort()) + QLatin1Char(',');
    }
    ini.setValue(kNetwork, QStringLiteral("msg_server_ip"), ips);
    ini.setValue(kNetwork, QStringLiteral("msg_server_port"), ports);
    // Only the first repeater is stored, so of a longer list given to addVNCRepeaterServerIP just
    // that one is there after a restart.
    if (!m_vncRepeaters.isEmpty())
        ini.setValue(kNetwork, QStringLiteral("vnc_repeaterserver_ip"), m_vncRepeaters.first());
}

// Byte counts are 64-bit and must be positive; anything else keeps the bound in force.
static void takeByteCount(const CIniFile &ini, const QString &group, const char *key, qint64 &field)
{
    const QString text = ini.value(group, QLatin1String(key));
    // A key without a value is normal and passes silently; the warning below is for a value that
    // is present but unusable.
    if (text.isEmpty())
        return;
    bool ok = false;
    // An int would end at 2147483647, whereas 3000000000 is accepted here. "0", "-1", "16M" and a
    // number beyond 64 bits all leave the field as it was.
    const qint64 bytes = text.trimmed().toLongLong(&ok);
    if (ok && bytes > 0)
        field = bytes;
    else
        qCWarning(
            lcKxRuntime, "settings: %s/%s is no positive byte count; kept", qPrintable(group), key);
}

void CSystemSettings::loadDirectoryBounds(const CIniFile &ini)
{
    // Each bound is judged by itself, so a bad MaxEntryBytes does not keep a good MaxArchiveBytes
    // from being taken.
    takeByteCount(ini, kDirectory, "MaxEntryBytes", m_nDirectoryMaxEntryBytes);
    takeByteCount(ini, kDirectory, "MaxArchiveBytes", m_nDirectoryMaxArchiveBytes);
}

void CSystemSettings::saveDirectoryBounds(CIniFile &ini) const
{
    // Plain decimal digits without a unit, the one form that takeByteCount reads back.
    ini.setValue(kDirectory, QStringLiteral("MaxEntryBytes"), QString::number(m_nDirectoryMaxEntryBytes));
    ini.setValue(kDirectory, QStringLiteral("MaxArchiveBytes"),
        QString::number(m_nDirectoryMaxArchiveBytes));
}

void CSystemSettings::loadDownloadBounds(const CIniFile &ini)
{
    takeByteCount(ini, kDownload, "MaxUrlBytes", m_nUrlDownloadMaxBytes);
}

void CSystemSettings::saveDownloadBounds(CIniFile &ini) const
{
    // Written even while the bound is still the default. From then on the user's copy fixes the
    // value, and a default changed later does not show for this user.
    ini.setValue(kDownload, QStringLiteral("MaxUrlBytes"), QString::number(m_nUrlDownloadMaxBytes));
}

QString CSystemSettings::getMsgServerIP() const
{
    // The test also covers an empty list, where index 0 is already not below size 0. An empty text
    // tells the caller that there is no current server.
    if (m_nCurMsgServer < 0 || m_nCurMsgServer >= m_msgServers.size())
        return QString();
    return m_msgServers.at(m_nCurMsgServer)->getIP();
}

int CSystemSettings::getMsgServerPort() const
{
    // The same test and index as in getMsgServerIP, so address and port come from one entry; 0
    // stands for no server.
    if (m_nCurMsgServer < 0 || m_nCurMsgServer >= m_msgServers.size())
        return 0;
    return m_msgServers.at(m_nCurMsgServer)->getPort();
}

void CSystemSettings::setMsgServers(const QList<CServerInfo *> &servers)
{
    // An empty list is ignored rather than taken as a wish to clear, so servers already known stay
    // usable.
    if (servers.isEmpty())
        return;
    m_msgServers.replace(servers);
    // The old index may lie beyond the new list: with index 2 and a new list of one server, both
    // getters would report no server. Starting at 0 makes the first server of the new list the
    // current one.
    m_nCurMsgServer = 0;
}

void CSystemSettings::addVNCRepeaterServerIP(const QStringList &repeaters)
{
    if (repeaters.isEmpty())
        return;
    // The given list replaces the earlier one, although the method's name speaks of adding. An
    // empty argument has returned above and leaves the old repeaters in place.
    m_vncRepeaters.clear();
    for (const QString &repeater : repeaters) {
        // Each address is kept once, in the order given. A repeated address would otherwise be
        // drawn more often by getVNCRepeaterServerIP, and the first one is what saveMessageServers
        // stores.
        if (!m_vncRepeaters.contains(repeater))
            m_vncRepeaters << repeater;
    }
}

QString CSystemSettings::getVNCRepeaterServerIP() const
{
    if (m_vncRepeaters.isEmpty())
        return QString();
    // bounded(n) yields 0 to n-1, so with three repeaters the index is 0, 1 or 2; the empty list
    // has to be handled before it. Each call draws again, so a caller that needs the same repeater
    // twice must keep the result.
    return m_vncRepeaters.at(int(QRandomGenerator::global()->bounded(m_vncRepeaters.size())));
}
