/*
 * Serves the create-team path over HTTP and turns down other paths by returning false. A request's
 * form is decoded into a Created record, then the chosen answer mode gives either a fixed failure
 * page or the real checks. Both routes store the record before returning, so requests() shows
 * refused calls as well as accepted ones. Team ids come from a counter that moves only on success.
 */
#include "LocalTaskmngService.h"

#include "LocalHttpRequest.h"

#include <QJsonDocument>

CLocalTaskmngService::CLocalTaskmngService(TokenCheck check)
    : m_check(std::move(check))
{
}

bool CLocalTaskmngService::handle(const LocalHttpRequest &request, bool,
                                  LocalHttpServer::Reply &reply)
{
    if (request.path() != QLatin1String("/taskmng/team/createTeam"))
        return false;
    const QMap<QString, QString> form = LocalHttpRequest::parseForm(request.body());
    Created created;
    created.body = request.body();
    // Text that is missing or no JSON object becomes an empty object, which the checks below
    // refuse with 400.
    created.team = QJsonDocument::fromJson(form.value(QStringLiteral("teamJson")).toUtf8()).object();
    created.members =
        QJsonDocument::fromJson(form.value(QStringLiteral("membersJson")).toUtf8()).array();
    created.talkGroupId = form.value(QStringLiteral("talkGroupId"));
    const QString token = form.value(QStringLiteral("accessToken"));
    // An empty token is not passed to the check; without a check function each token counts as
    // unknown.
    created.user = m_check && !token.isEmpty() ? m_check(token) : QString();

    switch (m_answer) {
    case Answer::ServerError:
        m_requests.append(created);
        reply.status = 500;
        reply.contentType = "text/html";
        reply.body = "<html><body>busy</body></html>";
        return true;
    case Answer::NotJson:
        m_requests.append(created);
        reply.contentType = "text/html";
        reply.body = "<html><body>maintenance</body></html>";
        return true;
    case Answer::NoErrorCode:
        m_requests.append(created);
        reply.body = R"({"msg":"done"})";
        return true;
    case Answer::Normal:
        break;
    }
    QJsonObject answer;
    // The token is judged first: a bad token together with an empty team gives 401, not 400.
    if (created.user.isEmpty()) {
        answer.insert(QStringLiteral("errorcode"), 401);
    } else if (created.talkGroupId.isEmpty() || created.team.isEmpty()) {
        answer.insert(QStringLiteral("errorcode"), 400);
    } else {
        // Set before the record is stored, so the kept copy carries the id: "task-1", then
        // "task-2".
        created.teamId = QStringLiteral("task-%1").arg(m_nNext++);
        answer.insert(QStringLiteral("errorcode"), 200);
        answer.insert(QStringLiteral("teamId"), created.teamId);
    }
    m_requests.append(created);
    reply.setJson(answer);
    return true;
}
