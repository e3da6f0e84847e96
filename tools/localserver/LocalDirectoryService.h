#pragma once

#include "LocalDirectory.h"
#include "LocalFixture.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QString>

class LocalHttpRequest;
class LocalHttpServer;

// The user service's directory side on the local test server:
//   GET /imm-api/apiv2/organization/orgs   the department package (zip)
//   GET /imm-api/apiv2/organization/emps   the user package (zip)
//     query appKey, accessToken, optional modifytimestamp (an update: an empty package)
//   GET /imm-api/apiv2/access/getUserAccessList?appKey&uid&type=1&accessToken
//     {"code":1,"msg":"ok","data":[roles]} from the user's fixture "roles" list
// The access token must be the one of a fixture user (for the roles, of that uid's user);
// otherwise 401. Failure switches, each from the fixture's "directory" object or a setter:
//   "errorMsg": n    the next n package answers carry the header errorMsg (-1: every one)
//   "damaged": {"orgs": k, "emps": k}   record k (1-based) of that package is damaged
//   "refuse": true   package requests are answered 500
//   "accessList": "refuse" | "silent"   the access list is answered 500, or not at all
class CLocalDirectoryService
{
public:
    explicit CLocalDirectoryService(const CLocalFixture &fixture);

    // Serves the routes above from now on.
    void attach(LocalHttpServer *server);

    CLocalDirectory &directory() { return m_directory; }
    void setDirectory(const CLocalDirectory &directory);
    // Builds both packages now, so the first answers do not wait for them.
    void warmUp();
    void setExpiredAnswers(int count) { m_nExpired = count; }
    void setDamagedRecord(const QString &package, int record);
    void setRefused(bool refused) { m_bRefused = refused; }
    void setRoles(const QString &uid, const QJsonArray &roles) { m_roles.insert(uid, roles); }
    enum class AccessList { Answer, Refuse, Silent };
    void setAccessList(AccessList answer) { m_accessList = answer; }
    // Package requests answered so far, per path.
    int packageRequests(const QString &path) const { return m_served.value(path); }

    struct Answer
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        QByteArray headers;
        bool silent = false;
    };
    // The answer to a request, or false when the path is not the service's.
    bool answer(const LocalHttpRequest &request, Answer &out);

private:
    bool tokenKnown(const QString &token) const;
    QByteArray package(const QString &path);

    CLocalDirectory m_directory;
    QString m_appKey;
    QHash<QString, QString> m_tokens; // uid -> access token
    QHash<QString, QJsonArray> m_roles;
    int m_nExpired = 0;
    QMap<QString, int> m_damaged;
    bool m_bRefused = false;
    AccessList m_accessList = AccessList::Answer;
    QMap<QString, QByteArray> m_packages; // built once per path and damage
    QMap<QString, int> m_served;
};
