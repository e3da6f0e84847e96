/*
 * Reads a login reply and passes its parts on: server addresses to the settings, privileges to the
 * chosen target, keys and user details to the record itself. getFromJson() handles the servers
 * first and the "loginRes" part second, so a failure in the second leaves the new servers stored.
 * The settings and the privileges target must be set before reading.
 */
#include "session/records/CIMCmdLoginResponse.h"

#include "runtime/CServerInfo.h"
#include "runtime/CSystemSettings.h"
#include "session/json/KxJsonRead.h"

#include <QList>
#include <QStringList>

namespace {

QString qtext(const Json::Value &object, const char *key)
{
    return QString::fromStdString(kxjson::text(object, key));
}

} // namespace

CIMCmdLoginResponse::CIMCmdLoginResponse() : m_pSettings(nullptr), m_pPrivileges(nullptr) {}

// A copy shares the settings and the privileges target, so reading into the copy writes to the
// same objects.
CIMCmdLoginResponse::CIMCmdLoginResponse(const CIMCmdLoginResponse &other) = default;
CIMCmdLoginResponse &CIMCmdLoginResponse::operator=(const CIMCmdLoginResponse &other) = default;
CIMCmdLoginResponse::~CIMCmdLoginResponse() = default;

// Has no handler of its own; an exception raised here ends in getFromJson(). Values are read
// outside the null tests, so a failing read is noticed with or without settings.
void CIMCmdLoginResponse::readServers(const Json::Value &servers)
{
    const Json::Value &file = servers["file_server"];
    const QString fileIP = qtext(file, "ip");
    if (m_pSettings)
        m_pSettings->setFileServerIP(fileIP);
    const int filePort = kxjson::integer(file, "port");
    if (m_pSettings)
        m_pSettings->setFileServerPort(filePort);

    const Json::Value &user = servers["user_server"];
    const QString userIP = qtext(user, "ip");
    if (m_pSettings)
        m_pSettings->setUserServerIP(userIP);
    const int userPort = kxjson::integer(user, "port");
    if (m_pSettings)
        m_pSettings->setUserServerPort(userPort);

    const QString mapUrl = qtext(servers["map_server"], "url");
    if (m_pSettings)
        m_pSettings->setMapServerUrl(mapUrl);

    // Collected as values first, so that a malformed entry leaks nothing.
    QList<CServerInfo> found;
    const Json::Value &im = servers["im_server"];
    // A missing "im_server" reads as null, whose size is 0, so the loop does not run.
    for (Json::ArrayIndex i = 0; i < im.size(); ++i) {
        const QString ip = qtext(im[i], "ip");
        const int port = kxjson::integer(im[i], "port");
        // One unusable entry is skipped without failing the reply: of three servers, one with port
        // 0, two are kept.
        if (!ip.isEmpty() && port > 0)
            found.append(CServerInfo(ip, port));
    }
    // With no usable entry the setter is not called, so this reply does not replace the message
    // servers with an empty list.
    if (m_pSettings && !found.isEmpty()) {
        QList<CServerInfo *> owned;
        for (const CServerInfo &info : found)
            owned.append(new CServerInfo(info));
        m_pSettings->setMsgServers(owned);
    }

    QStringList repeaters;
    const Json::Value &vnc = servers["vncrepeaters"];
    // asString() throws for an array or object; by then the other servers have already been
    // stored.
    for (Json::ArrayIndex i = 0; i < vnc.size(); ++i)
        repeaters.append(QString::fromStdString(vnc[i].asString()));
    if (m_pSettings)
        m_pSettings->addVNCRepeaterServerIP(repeaters);
}

// An absent part is skipped, not an error: with neither "servers" nor "loginRes" the result is
// true and nothing changes.
bool CIMCmdLoginResponse::getFromJson(const Json::Value &value)
{
    try {
        const Json::Value &servers = kxjson::member(value, "servers");
        if (!servers.isNull())
            readServers(servers);
        const Json::Value &loginRes = kxjson::member(value, "loginRes");
        if (!loginRes.isNull()) {
            m_strSecretKey = kxjson::text(loginRes, "secretKey");
            m_strAccessToken = kxjson::text(loginRes, "accessToken");
            // Fills the external target when one is set. On failure the user info is not read,
            // though both keys above are already replaced.
            if (!getPrivileges().getFromJson(loginRes["privileges"]["app_access"]))
                return false;
            if (!m_userInfo.getFromJson(loginRes["userInfo"]))
                return false;
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
