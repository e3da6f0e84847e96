/*
 * Answers three GET paths from a local directory: the department package, the user package and a
 * user's access list. The constructor reads data, tokens and staged failures from the fixture,
 * attach hooks answer into the server, and answer applies its checks in a fixed order before
 * taking a zip from package. Zips are cached by path and damaged record number, so replacing the
 * directory has to empty that cache.
 */
#include "LocalDirectoryService.h"

#include "LocalHttpRequest.h"
#include "LocalHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kOrgs = QStringLiteral("/imm-api/apiv2/organization/orgs");
const QString kEmps = QStringLiteral("/imm-api/apiv2/organization/emps");
const QString kRoles = QStringLiteral("/imm-api/apiv2/access/getUserAccessList");
} // namespace

CLocalDirectoryService::CLocalDirectoryService(const CLocalFixture &fixture)
    : m_appKey(fixture.appKey)
{
    const QJsonObject section = fixture.root.value(QStringLiteral("directory")).toObject();
    m_directory = CLocalDirectory::fromJson(section);
    // A positive count makes that many package requests come back expired, 2 for the next two; a
    // negative one does so for all of them, since answer counts down only above zero.
    m_nExpired = section.value(QStringLiteral("errorMsg")).toInt();
    const QJsonObject damaged = section.value(QStringLiteral("damaged")).toObject();
    m_damaged.insert(kOrgs, damaged.value(QStringLiteral("orgs")).toInt());
    m_damaged.insert(kEmps, damaged.value(QStringLiteral("emps")).toInt());
    m_bRefused = section.value(QStringLiteral("refuse")).toBool();
    const QString accessList = section.value(QStringLiteral("accessList")).toString();
    if (accessList == QLatin1String("refuse"))
        m_accessList = AccessList::Refuse;
    else if (accessList == QLatin1String("silent"))
        m_accessList = AccessList::Silent;
    for (const CLocalUser &user : fixture.users)
        m_tokens.insert(user.username, user.accessToken);
    for (const QJsonValue &v : fixture.root.value(QStringLiteral("users")).toArray()) {
        const QJsonObject user = v.toObject();
        if (user.contains(QStringLiteral("roles")))
            m_roles.insert(user.value(QStringLiteral("username")).toString(),
                user.value(QStringLiteral("roles")).toArray());
    }
}

void CLocalDirectoryService::attach(LocalHttpServer *server)
{
    // The handler captures this, so the service has to outlive its use by the server. For a path
    // not served here it returns false and leaves the reply untouched.
    server->addService([this](const LocalHttpRequest &request, bool, LocalHttpServer::Reply &reply) {
        Answer a;
        if (!answer(request, a))
            return false;
        reply.status = a.status;
        reply.contentType = a.contentType;
        reply.body = a.body;
        reply.headers = a.headers;
        reply.silent = a.silent;
        return true;
    });
}

void CLocalDirectoryService::setDirectory(const CLocalDirectory &directory)
{
    m_directory = directory;
    m_packages.clear();
}

// Builds both zips ahead of the first request. They fit the directory and damaged numbers set at
// the time, so this belongs after setDirectory and setDamagedRecord.
void CLocalDirectoryService::warmUp()
{
    package(kOrgs);
    package(kEmps);
}

void CLocalDirectoryService::setDamagedRecord(const QString &package, int record)
{
    // Any name other than orgs means the user package. The cache can stay, as the number is part
    // of its key.
    m_damaged.insert(package == QLatin1String("orgs") ? kOrgs : kEmps, record);
}

bool CLocalDirectoryService::tokenKnown(const QString &token) const
{
    // Without this, a request with no token would match a fixture user whose token is empty.
    if (token.isEmpty())
        return false;
    for (const QString &known : m_tokens) {
        if (known == token)
            return true;
    }
    return false;
}

QByteArray CLocalDirectoryService::package(const QString &path)
{
    const int damaged = m_damaged.value(path);
    const QString key = path + QLatin1Char('#') + QString::number(damaged);
    auto found = m_packages.constFind(key);
    if (found != m_packages.constEnd())
        return found.value();
    const QByteArray zip = path == kOrgs ? m_directory.departmentPackage(damaged)
                                         : m_directory.userPackage(damaged);
    m_packages.insert(key, zip);
    return zip;
}

bool CLocalDirectoryService::answer(const LocalHttpRequest &request, Answer &out)
{
    const QString path = request.path();
    if (path != kOrgs && path != kEmps && path != kRoles)
        return false;
    // Returns true because a refusal is an answer too. The message goes into the JSON unescaped,
    // so it must hold no quotes or backslashes.
    const auto refuse = [&out](int status, const QByteArray &message) {
        out.status = status;
        out.body = "{\"code\":" + QByteArray::number(status) + ",\"msg\":\"" + message + "\"}";
        return true;
    };
    if (request.method() != "GET")
        return refuse(405, "GET only");
    const QString token = request.queryValue(QStringLiteral("accessToken"));
    // An empty app key in the fixture turns this check off.
    if (!m_appKey.isEmpty() && request.queryValue(QStringLiteral("appKey")) != m_appKey)
        return refuse(403, "unknown app key");

    if (path == kRoles) {
        const QString uid = request.queryValue(QStringLiteral("uid"));
        // The token has to be that of the uid asked for, while the packages below accept the token
        // of any user.
        if (!m_tokens.contains(uid) || m_tokens.value(uid).isEmpty()
            || m_tokens.value(uid) != token)
            return refuse(401, "invalid access token");
        if (m_accessList == AccessList::Refuse)
            return refuse(500, "refused");
        if (m_accessList == AccessList::Silent) {
            out.silent = true;
            return true;
        }
        const QJsonObject reply { { QStringLiteral("code"), 1 }, { QStringLiteral("msg"), "ok" },
            { QStringLiteral("data"), m_roles.value(uid) } };
        out.body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
        return true;
    }

    if (!tokenKnown(token))
        return refuse(401, "invalid access token");
    // Counts package requests with a known token, including those then refused or told expired;
    // access list requests have returned before this.
    ++m_served[path];
    if (m_bRefused)
        return refuse(500, "refused");
    out.contentType = "application/zip";
    if (m_nExpired != 0) {
        if (m_nExpired > 0)
            --m_nExpired;
        out.headers = "errorMsg: data expired\r\n";
        out.body = "{}";
        out.contentType = "application/json";
        return true;
    }
    // An update since the stamp: nothing changed here, an empty package.
    if (!request.queryValue(QStringLiteral("modifytimestamp")).isEmpty()) {
        out.body = CLocalDirectory::zipOne(
            path == kOrgs ? QStringLiteral("DEPT_1/deptUpdate.dat") : QStringLiteral("EMP_1/userUpdate.dat"),
            QByteArray());
        return true;
    }
    out.body = package(path);
    return true;
}
