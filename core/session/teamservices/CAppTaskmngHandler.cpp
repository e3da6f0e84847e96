/*
 * Creates task teams for groups over HTTP and builds signed-in addresses for the task-management
 * application. createTaskmng packs a group and its members into a form and sends it; the answer
 * comes back through OnCmdComplete, where the group id carried by the command ties it to its
 * group. A created team's id goes to the recorder, which has to be set before the answer arrives,
 * while a failure is posted as an event. Addresses are handled apart from this: a login route is
 * added only when scheme, host and port fit the configured application.
 */
#include "session/teamservices/CAppTaskmngHandler.h"

#include "models/people/CIMGroupModel.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CKxSecretMask.h"
#include "runtime/CSystemSettings.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMHttpCommand.h"
#include "session/json/CJsonParam.h"
#include "session/teamservices/CAppTaskmngTaskCreatedEvent.h"
#include "session/teamservices/ITeamServiceContext.h"
#include "session/teamservices/TeamRequests.h"
#include "session/teamservices/TeamServicesLog.h"
#include "session/user/UserRequests.h"
#include "teams/CTeamMemberParam.h"
#include "teams/CTeamParam.h"

#include <QUrl>

using kxteam::text;
using kxteam::utf8;

namespace {

const QString kMarker = QStringLiteral("index.html#/");
// The service's success value in "errorcode"; the answer handling turns it into 0 before it judges
// the outcome.
const int kCreated = 200;

// A port written in the address wins; without one it is 80 for http and 443 for any other scheme.
// An https address with :443 thus equals one without a port, while an application address
// configured as plain http counts as 80 and does not match https on its default port.
int defaultPort(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("http") ? 80 : 443);
}

// Whether the address lies on the application's own https host and port.
bool isOwnAddress(const QString &url, const QString &appUrl)
{
    const QUrl address(url, QUrl::StrictMode);
    const QUrl app(appUrl, QUrl::StrictMode);
    if (!address.isValid() || !app.isValid() || app.host().isEmpty())
        return false;
    // User info is refused because text before an @ can make an address look as if it belonged to
    // another host.
    if (address.scheme() != QLatin1String("https") || !address.userInfo().isEmpty())
        return false;
    return address.host().compare(app.host(), Qt::CaseInsensitive) == 0
        && defaultPort(address) == defaultPort(app);
}

// "teamId" as text, also when the service sends a number.
QString idText(const Json::Value &value)
{
    if (value.isString())
        return text(value.asString());
    if (value.isInt64())
        return QString::number(value.asInt64());
    // Reached by values above the signed 64-bit range, such as 9223372036854775808.
    if (value.isUInt64())
        return QString::number(value.asUInt64());
    // Null, a missing member, a fraction or an object ends here as an empty id.
    return QString();
}

void postCreateFailed(int code, const QString &groupId)
{
    auto *event = new CAppTaskmngTaskCreatedEvent();
    event->setErrorCode(code);
    event->setGroupId(groupId);
    CIMEventBus::GetInstance()->postEvent(event);
}

} // namespace

CAppTaskmngHandler::CAppTaskmngHandler() = default;
CAppTaskmngHandler::~CAppTaskmngHandler() = default;

// The two JSON texts travel as values inside a form, so an & in a team name would cut the field
// short if it were not encoded.
QString CAppTaskmngHandler::createTeamBody(const QString &teamJson, const QString &membersJson,
                                           const QString &groupId, const QString &accessToken)
{
    return kxuser::CFormText()
        .add(QStringLiteral("teamJson"), teamJson)
        .add(QStringLiteral("membersJson"), membersJson)
        .add(QStringLiteral("talkGroupId"), groupId)
        .add(QStringLiteral("accessToken"), accessToken)
        .text();
}

// Checks the context, the models, the group and the service address before it builds anything. If
// one is lacking it returns 0 and posts no event, so the 0 is all the caller learns.
int CAppTaskmngHandler::createTaskmng(const QString &groupId)
{
    ITeamServiceContext *ctx = ITeamServiceContext::installed();
    CIMGroupModel *groups = ctx ? ctx->teamGroupModel() : nullptr;
    CSystemSettings *settings = ctx ? ctx->teamSystemSettings() : nullptr;
    CTeamParam group;
    if (!groups || !settings || !groups->findGroupByID(groupId, group))
        return 0;
    const QString base = ctx->teamTaskmngServerURL();
    if (base.isEmpty()) {
        qCInfo(lcKxTeamServices, "task management: no service address; no task team is created");
        return 0;
    }
    const QString owner = text(group.getOwner());
    Json::Value team(Json::objectValue);
    team["teamName"] = group.getName();
    team["createUserId"] = utf8(owner);
    team["createUserName"] = utf8(ctx->teamDisplayName(owner, JID_TYPE_USER));
    team["isSystemIcon"] = 1;
    team["isUseRandomIcon"] = 1;

    Json::Value members(Json::arrayValue);
    QList<CTeamMemberParam> list;
    groups->getGroupMembers(groupId, list);
    for (const CTeamMemberParam &member : list) {
        Json::Value entry(Json::objectValue);
        entry["userId"] = member.getAccount();
        entry["userName"] = utf8(ctx->teamDisplayName(text(member.getAccount()), JID_TYPE_UNKNOWN));
        members.append(entry);
    }
    const QString body = createTeamBody(text(CJsonParam::JsonObjToString(team)),
                                        text(CJsonParam::JsonObjToString(members)), groupId,
                                        settings->getMapAccessToken());
    auto *command = new CIMHttpCommand(
        this, CreateTeamCommand, HTTP_MODE_POST,
        utf8(QStringLiteral("%1/taskmng/team/createTeam").arg(base)), utf8(body));
    // Has to be set before DoCommand: OnCmdComplete takes the group id from here and not from the
    // reply.
    command->setUserParam(groupId);
    return CIMCommandHandler::GetInstance()->DoCommand(command);
}

void CAppTaskmngHandler::OnCmdComplete(CIMBaseCommand *command)
{
    auto *http = dynamic_cast<CIMHttpCommand *>(command);
    if (!http || command->getCommandType() != CreateTeamCommand)
        return;
    handleCreateTaskResponse(QString::fromUtf8(http->getResponse()), command->getUserParam());
}

void CAppTaskmngHandler::OnCmdError(int code, const QString &, CIMBaseCommand *command)
{
    if (command && command->getCommandType() == CreateTeamCommand)
        kxuser::postCommandError(command, code, false);
}

// The code starts at 2, so an unreadable body or a reply without "errorcode" is posted as 2. With
// 200 the team id goes to the recorder and the code becomes 0, which posts no event; success is
// told through the recorder alone. A refusal such as 403 is posted with that number.
void CAppTaskmngHandler::handleCreateTaskResponse(const QString &body, const QString &groupId)
{
    Json::Value root;
    int code = 2;
    if (kxuser::parseReply(body.toUtf8(), root)) {
        const Json::Value reply = kxuser::replyObject(root);
        // A reply without "errorcode" is no success either; the caller must learn the outcome.
        if (reply.isMember("errorcode"))
            code = kxuser::intMember(reply, "errorcode", 2);
        if (code == kCreated) {
            const QString taskId = idText(reply["teamId"]);
            if (m_recorder)
                m_recorder(groupId, taskId);
            else
                qCWarning(lcKxTeamServices, "task management: nobody records the task id");
            code = 0;
        }
    }
    if (code != 0)
        postCreateFailed(code, groupId);
}

// With an application address ending in "index.html#", page "task" and id "7", the result ends in
// "index.html#/task/0/7", which contains the marker that getDirectURL looks for.
QString CAppTaskmngHandler::getHomeURL(const QString &page, const QString &id) const
{
    ITeamServiceContext *ctx = ITeamServiceContext::installed();
    CSystemSettings *settings = ctx ? ctx->teamSystemSettings() : nullptr;
    const QString app = settings ? settings->getTaskmngUrl() : QString();
    return getDirectURL(QStringLiteral("%1/%2/0/%3").arg(app, page, id));
}

QString CAppTaskmngHandler::getDirectURL(const QString &url) const
{
    ITeamServiceContext *ctx = ITeamServiceContext::installed();
    CSystemSettings *settings = ctx ? ctx->teamSystemSettings() : nullptr;
    if (!settings)
        return url;
    // Read once and passed on, so the check here and the one in directURL judge by the same
    // application address.
    const QString app = settings->getTaskmngUrl();
    // The token is asked for only for the application's own addresses.
    const bool own = url.indexOf(kMarker) > 0 && isOwnAddress(url, app);
    return directURL(url, app, own ? ctx->teamSsoToken(TokenHours) : QString());
}

// Puts "login/<token>/" right behind the marker: "index.html#/task/0/7" with token T becomes
// "index.html#/login/T/task/0/7". Without a marker, on a foreign address or with an empty token
// the address comes back unchanged.
QString CAppTaskmngHandler::directURL(const QString &url, const QString &appUrl,
                                      const QString &token)
{
    const int marker = url.indexOf(kMarker);
    // Position 0 is refused as well as -1, since a marker at the very start leaves no host in
    // front of it.
    if (marker <= 0)
        return url;
    if (!isOwnAddress(url, appUrl)) {
        qCInfo(lcKxTeamServices).noquote()
            << "task management: not the application's address; no sign-in added:"
            << CKxSecretMask::mask(url);
        return url;
    }
    if (token.isEmpty()) {
        qCInfo(lcKxTeamServices, "task management: no sign-in token; the address stays as it is");
        return url;
    }
    const int split = marker + kMarker.size();
    // One arg call fills the three places in a single pass. With chained calls an escape such as
    // %20 inside the address could be taken for a place number.
    return QStringLiteral("%1login/%2/%3").arg(url.left(split), token, url.mid(split));
}

// Looks at the text alone and compares no host. directURL makes its own check and does not rely on
// this answer.
bool CAppTaskmngHandler::isTaskmngURL(const QString &url)
{
    return url.indexOf(QLatin1String("team.")) > 0 && url.indexOf(kMarker) > 0;
}
