// Task management: which addresses get the sign-in route, the create-team form as the service
// decodes it, and how each answer is reported.
#include "TeamServicesFixture.h"

#include "LocalHttpRequest.h"
#include "LocalTaskmngService.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CKxSecretMask.h"
#include "servicenumbers/CZevService.h"
#include "session/teamservices/CAppTaskmngHandler.h"
#include "session/teamservices/CAppTaskmngTaskCreatedEvent.h"

#include <QJsonArray>

using namespace teamtest;

namespace {

const char kApp[] = "https://team.velka.example:8443/taskmng/index.html#/";

} // namespace

TEST(CAppTaskmngHandler, SignInIsAddedOnlyToTheApplicationsOwnAddresses)
{
    const QString app = QString::fromLatin1(kApp);
    const struct
    {
        const char *name;
        const char *url;
        const char *expected; // null: unchanged
    } cases[] = {
        { "https on the application's host and port",
          "https://team.velka.example:8443/taskmng/index.html#/task/0/0",
          "https://team.velka.example:8443/taskmng/index.html#/login/TOK/task/0/0" },
        { "host in capitals", "https://TEAM.Velka.Example:8443/taskmng/index.html#/share/0/7",
          "https://TEAM.Velka.Example:8443/taskmng/index.html#/login/TOK/share/0/7" },
        { "http on that host", "http://team.velka.example:8443/taskmng/index.html#/task/0/0",
          nullptr },
        { "another host with the markers", "https://team.evil.example:8443/index.html#/task/0/0",
          nullptr },
        { "look-alike host", "https://team.velka.example.evil.example:8443/index.html#/task/0/0",
          nullptr },
        { "user info in the address",
          "https://team.velka.example:8443@evil.example/index.html#/task/0/0", nullptr },
        { "user info naming the host",
          "https://me@team.velka.example:8443/taskmng/index.html#/task/0/0", nullptr },
        { "another port", "https://team.velka.example:9443/taskmng/index.html#/task/0/0", nullptr },
        { "default port", "https://team.velka.example/taskmng/index.html#/task/0/0", nullptr },
        { "no marker", "https://team.velka.example:8443/taskmng/task/0/0", nullptr },
        { "marker at the start", "index.html#/https://team.velka.example:8443/", nullptr },
        { "not an address", "https://team.velka.example:8443:1/index.html#/x", nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString url = QString::fromLatin1(c.url);
        EXPECT_EQ(CAppTaskmngHandler::directURL(url, app, "TOK"),
                  c.expected ? QString::fromLatin1(c.expected) : url);
    }
    // Without a token the address stays as it is.
    const QString own = QStringLiteral("https://team.velka.example:8443/taskmng/index.html#/x");
    EXPECT_EQ(CAppTaskmngHandler::directURL(own, app, QString()), own);
}

TEST(CAppTaskmngHandler, TaskmngAddresses)
{
    const struct
    {
        const char *url;
        bool expected;
    } cases[] = {
        { "https://team.x/index.html#/task", true },
        { "team.x/index.html#/task", false },
        { "https://team.x/app#/task", false },
        { "index.html#/ https://team.x", false },
        { "https://x/index.html#/team.", true },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CAppTaskmngHandler::isTaskmngURL(c.url), c.expected) << c.url;
}

TEST_F(TeamServicesTest, TaskTeamFormArrivesWholeAndItsIdIsRecorded)
{
    addTeam(kTeamId, "R&D = fun?%");
    settings->setMapAccessToken("alice-token");
    hub()->setTaskmngServerURL(servers->httpServer()->httpsUrl(QString()));
    QList<QPair<QString, QString>> recorded;
    CAppTaskmngHandler *h = handlers()->GetAppTaskmngHandler();
    h->setTaskIdRecorder(
        [&](const QString &group, const QString &task) { recorded.append({ group, task }); });

    const int seq = h->createTaskmng(kTeamId);
    ASSERT_GT(seq, 0);
    ASSERT_TRUE(waitDone(seq));
    const auto requests = servers->taskmngService()->requests();
    ASSERT_EQ(requests.size(), 1);
    const CLocalTaskmngService::Created &created = requests.first();
    EXPECT_EQ(created.user, "alice");
    EXPECT_EQ(created.talkGroupId, kTeamId);
    EXPECT_EQ(created.team["teamName"].toString(), "R&D = fun?%");
    EXPECT_EQ(created.team["createUserId"].toString(), "alice");
    EXPECT_EQ(created.team["isSystemIcon"].toInt(), 1);
    EXPECT_EQ(created.team["isUseRandomIcon"].toInt(), 1);
    ASSERT_EQ(created.members.size(), 2);
    EXPECT_EQ(created.members[0].toObject()["userId"].toString(), "alice");
    EXPECT_EQ(created.members[1].toObject()["userId"].toString(), "bob");
    // Compact, keys in order.
    const QString teamJson =
        LocalHttpRequest::parseForm(created.body).value("teamJson");
    EXPECT_TRUE(teamJson.startsWith("{\"createUserId\":\"alice\",\"createUserName\":"))
        << teamJson.toStdString();
    EXPECT_TRUE(teamJson.endsWith(",\"isSystemIcon\":1,\"isUseRandomIcon\":1,\"teamName\":\"R&D = fun?%\"}"))
        << teamJson.toStdString();

    CIMEventBus::GetInstance()->dispatchPendingEvents();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.first().first, kTeamId);
    EXPECT_EQ(recorded.first().second, created.teamId);
    EXPECT_TRUE(events->all<CAppTaskmngTaskCreatedEvent>().isEmpty());
}

TEST_F(TeamServicesTest, TaskTeamFailuresAreReported)
{
    addTeam(kTeamId, "Team");
    hub()->setTaskmngServerURL(servers->httpServer()->httpsUrl(QString()));
    int recorded = 0;
    CAppTaskmngHandler *h = handlers()->GetAppTaskmngHandler();
    h->setTaskIdRecorder([&](const QString &, const QString &) { ++recorded; });
    const struct
    {
        const char *name;
        CLocalTaskmngService::Answer answer;
        const char *token;
        int event1000; // error code of 1000; 0: none
        bool event1;
    } cases[] = {
        { "unknown token", CLocalTaskmngService::Answer::Normal, "nobody", 401, false },
        { "not JSON", CLocalTaskmngService::Answer::NotJson, "alice-token", 2, false },
        { "no errorcode", CLocalTaskmngService::Answer::NoErrorCode, "alice-token", 2, false },
        { "HTTP 500", CLocalTaskmngService::Answer::ServerError, "alice-token", 0, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        servers->taskmngService()->setAnswer(c.answer);
        settings->setMapAccessToken(c.token);
        const int created = events->all<CAppTaskmngTaskCreatedEvent>().size();
        const int errors = events->all<CIMCmdErrorEvent>().size();
        const int seq = h->createTaskmng(kTeamId);
        ASSERT_TRUE(waitDone(seq));
        CIMEventBus::GetInstance()->dispatchPendingEvents();
        if (c.event1000) {
            ASSERT_EQ(events->all<CAppTaskmngTaskCreatedEvent>().size(), created + 1);
            const auto e = events->last<CAppTaskmngTaskCreatedEvent>();
            EXPECT_EQ(e.getErrorCode(), c.event1000);
            EXPECT_EQ(e.getGroupId(), kTeamId);
            EXPECT_EQ(e.getTaskmngId(), QString());
        } else {
            EXPECT_EQ(events->all<CAppTaskmngTaskCreatedEvent>().size(), created);
        }
        if (c.event1) {
            ASSERT_EQ(events->all<CIMCmdErrorEvent>().size(), errors + 1);
            const auto e = events->last<CIMCmdErrorEvent>();
            EXPECT_EQ(e.getCommandId(), seq);
            EXPECT_EQ(e.getCommandType(), 1000);
            EXPECT_NE(e.getErrorCode(), 0);
        } else {
            EXPECT_EQ(events->all<CIMCmdErrorEvent>().size(), errors);
        }
    }
    EXPECT_EQ(recorded, 0);

    // Nothing is sent for an unknown group or without the service's address.
    const int sent = servers->taskmngService()->requests().size();
    EXPECT_EQ(h->createTaskmng(kOtherTeamId), 0);
    hub()->setTaskmngServerURL(QString());
    EXPECT_EQ(h->createTaskmng(kTeamId), 0);
    EXPECT_EQ(dispatcher->getPendingCommandCount(), 0);
    EXPECT_EQ(servers->taskmngService()->requests().size(), sent);
}

TEST_F(TeamServicesTest, HomeAddressSignsTheUserInWithThePortalToken)
{
    settings->setTaskmngUrl(QString::fromLatin1("https://team.velka.example:8443/app/index.html#"));
    CAppTaskmngHandler *h = handlers()->GetAppTaskmngHandler();
    // On the fake clock the token is the one the portal service gives at this moment.
    const QString token = hub()->getZevService()->getVelkaTokenCookie(2);
    ASSERT_FALSE(token.isEmpty());
    const QString home = h->getHomeURL("task", "0");
    EXPECT_EQ(home, "https://team.velka.example:8443/app/index.html#/login/" + token + "/task/0/0");
    EXPECT_EQ(h->getDirectURL("https://TEAM.velka.example:8443/app/index.html#/share/0/9"),
              "https://TEAM.velka.example:8443/app/index.html#/login/" + token + "/share/0/9");
    // Two hours of validity: a token asked for later differs.
    clock.advanceMs(1000);
    EXPECT_NE(h->getHomeURL("task", "0"), home);
    // Another host, even one named like the application, gets no token.
    const QString foreign = QStringLiteral("https://team.evil.example:8443/index.html#/task/0/0");
    EXPECT_EQ(h->getDirectURL(foreign), foreign);
    // A signed-in address never reaches a log line whole.
    EXPECT_FALSE(CKxSecretMask::mask(home).contains(token));
}
