/*
 * Fetches a user's access list with an HTTP GET and brings the shared role model up to date with
 * the reply. fetchUserOrgRole builds the address and hands a command to CIMCommandHandler with
 * this object as receiver, and the outcome arrives in OnCmdComplete or OnCmdError. The caller's
 * text parameter travels on the command and comes back in the event posted there.
 */
#include "directory/org/CIMRoleHandler.h"

#include "directory/org/CIMRoleEvent.h"
#include "directory/org/CIMRoleModel.h"
#include "directory/org/CRoleParam.h"
#include "directory/org/IDirectoryHost.h"
#include "directory/org/OrgLog.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMHttpCommand.h"

#include <QUrl>

CIMRoleHandler::CIMRoleHandler() = default;
CIMRoleHandler::~CIMRoleHandler() = default;

// Values are percent-encoded so that a uid such as "a&b" becomes "a%26b" and cannot split the
// query. All seven go into one arg() call, which replaces in a single pass; chained calls could
// take the %26 for a placeholder.
QString CIMRoleHandler::requestUrl(const QString &uid, QString *query)
{
    const auto encoded = [](const QString &v) {
        return QString::fromLatin1(QUrl::toPercentEncoding(v));
    };
    const QString text = QStringLiteral("%1=%2&%3=%4&%5=%6&accessToken=%7")
                             .arg(QStringLiteral("appKey"), encoded(kxdir::appKey()),
                                 QStringLiteral("uid"), encoded(uid), QStringLiteral("type"),
                                 QString::number(1), encoded(kxdir::accessToken()));
    if (query)
        *query = text;
    // The query is appended after arg() has run, so its percent signs are not read as
    // placeholders.
    return QStringLiteral("%1/apiv2/access/getUserAccessList").arg(kxdir::serverUrl())
        + QLatin1Char('?') + text;
}

int CIMRoleHandler::fetchUserOrgRole(const QString &uid, const QString &userParam)
{
    QString query;
    const QString url = requestUrl(uid, &query);
    auto *command = new CIMHttpCommand(
        this, CMD_TYPE_ROLE, HTTP_MODE_GET, url.toStdString(), query.toStdString());
    command->setUserParam(userParam);
    return CIMCommandHandler::GetInstance()->DoCommand(command);
}

void CIMRoleHandler::OnCmdComplete(CIMBaseCommand *command)
{
    auto *http = dynamic_cast<CIMHttpCommand *>(command);
    if (!http || command->getCommandType() != CMD_TYPE_ROLE)
        return;
    std::string body = QString::fromUtf8(http->getResponse()).toStdString();
    CRoleListParam reply;
    reply.getFromJsonString(body);
    // Any other code leaves the role model and its file as they were, but the event below still
    // reports it.
    if (reply.code == 1) {
        CIMRoleModel fresh;
        fresh.initFromJson(body);
        CIMRoleModel *current = kxdir::roleModel();
        if (current) {
            // Compared before current takes the new rules, as afterwards the two would not differ.
            // File and changed flag are touched only on a real change.
            if (fresh.isChanged(current)) {
                current->saveToFile(QString::fromStdString(body));
                kxdir::setOrgRoleChanged(true);
            }
            current->initFromJson(body);
        }
    }
    qCDebug(lcKxOrg, "role reply code %d, %d roles", reply.code, int(reply.roles.size()));
    auto *event = new CIMRoleEvent();
    event->setErrorCode(reply.code);
    event->setType(1);
    event->setUserParam(command->getUserParam());
    CIMEventBus::GetInstance()->postEvent(event);
}

void CIMRoleHandler::OnCmdError(int code, const QString &message, CIMBaseCommand *command)
{
    Q_UNUSED(message);
    // Without a command there is neither an id nor a parameter to report, so no event is posted.
    if (!command)
        return;
    auto *event = new CIMCmdErrorEvent();
    event->setCommandId(int(command->getCommandId()));
    event->setErrorCode(code);
    event->setCommandType(CMD_TYPE_ROLE);
    event->setUserParam(command->getUserParam().toStdString());
    CIMEventBus::GetInstance()->postEvent(event);
}
