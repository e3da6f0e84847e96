// The single-sign-on token client against the local server's LoggedIn service over HTTPS (the
// server on a thread of its own: the call blocks this one), on the fake clock.
#include "KxClientCoreTest.h"
#include "KxClientTestSupport.h"
#include "KxServerThread.h"
#include "LocalHttpServer.h"
#include "LocalSsoService.h"
#include "TestCertificateAuthority.h"
#include "directory/org/CIMVCardModel.h"
#include "models/hub/CIMModels.h"
#include "runtime/CSystemSettings.h"
#include "runtime/logwindow/CKxLogUtil.h"
#include "servicenumbers/CZevService.h"
#include "shell/CSsoTokenClient.h"
#include "store/CUserAccount.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Drives CSsoTokenClient against a running service and compares what it returns with what the
// service recorded. The fixture tests sign an account in through the hub's models, ask for the
// login JSON or for the bare token pair, and then read the call count or the last call back. The
// service belongs to the server's thread, so the helpers reach it through m_server.run and copy
// results into locals. Sessions are numbered per fetch, which lets a test tell a cached token from
// a new one. The address choice is tested apart, as a plain function.
const QByteArray kFixture = R"({
  "enterprise": { "appKey": "kxtestapp" },
  "users": [
    { "username": "alice", "password": "alice-pass", "mobile": "13800000001" },
    { "username": "bob", "password": "bob-pass" }
  ]
})";

class SsoTokenClientTest : public ::testing::Test
{
protected:
    // The steps build on each other: startSsoService fills in m_endpoint, which then becomes the
    // 4A address, and the authority's file lets the client verify that server's certificate. A
    // failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_installation.isReady());
        ASSERT_TRUE(m_installation.startHub());
        QString error;
        ASSERT_TRUE(
            kxclienttest::startSsoService(m_server, kFixture, &m_endpoint, &error, &m_httpEndpoint))
            << error.toStdString();
        settings()->set4AToken(m_endpoint);
        settings()->setCaCertificatesFile(TestCertificateAuthority::shared(&error)->caPath());
        // A fixed address keeps the userIP sent to the service independent of the machine's own
        // interfaces.
        m_client.setAddressLookup(
            [] { return QList<QHostAddress> { QHostAddress(QStringLiteral("10.20.30.40")) }; });
        m_client.setTimeouts(5000, 5000, 5000);
    }

    static CSystemSettings *settings() { return CIMModels::GetInstance()->getSystemSettings(); }
    static CUserAccount *account() { return CIMModels::GetInstance()->getUserAccount(); }
    // Sets the account locally and makes no service call, which the tests expecting a count of 0
    // rely on. The display name differs from the user name so that the JSON's username and userjid
    // can be told apart.
    void signIn(const QString &user = QStringLiteral("alice"),
        const QString &password = QStringLiteral("alice-pass"))
    {
        account()->changeCurrentAccount(user, password, 1);
        account()->setDisplayName(QStringLiteral("Alice Liddell"));
    }
    // The lambda fills a local by reference, so this depends on run() returning only after the
    // lambda has finished.
    int calls()
    {
        int n = 0;
        m_server.run([&] { n = m_server.servers()->ssoService()->callCount(); });
        return n;
    }
    // With no call recorded this gives a default Call, so a test fails on its comparisons instead
    // of reading the last element of an empty list.
    CLocalSsoService::Call lastCall()
    {
        CLocalSsoService::Call call;
        m_server.run([&] {
            const QList<CLocalSsoService::Call> all = m_server.servers()->ssoService()->calls();
            if (!all.isEmpty())
                call = all.last();
        });
        return call;
    }
    void answer(CLocalSsoService::Answer a)
    {
        m_server.run([&] { m_server.servers()->ssoService()->setAnswer(a); });
    }
    // Every use is a full getLoginJson(), so it can cause a fetch and raise calls(). Text that
    // does not parse gives an empty object.
    QJsonObject json()
    {
        return QJsonDocument::fromJson(m_client.getLoginJson().toUtf8()).object();
    }
    QString expectedHeadPhoto(const QString &path) const
    {
        QString p = path;
        while (p.startsWith(QLatin1Char('/')))
            p.remove(0, 1);
        return QStringLiteral("file:///") + p;
    }

    // Members are destroyed in reverse order, so the token client goes first and the clock last,
    // after the server and the installation.
    kxtest::FakeClock m_clock;
    kxclienttest::ClientInstallation m_installation;
    kxtest::ServerThread m_server;
    QString m_endpoint;
    // The same server's plain HTTP address, used to show that the client refuses it.
    QString m_httpEndpoint;
    CSsoTokenClient m_client;
};

TEST_F(SsoTokenClientTest, NobodySignedInGetsTheBareResultAndNoCall)
{
    // Compared as a whole string, so no empty token or user key may appear beside the result.
    EXPECT_EQ(m_client.getLoginJson(), QStringLiteral("{\"result\":100}"));
    EXPECT_EQ(calls(), 0);
}

TEST_F(SsoTokenClientTest, TheAnswerIsCompactJsonInTheWritersOrder)
{
    signIn();
    // Must equal the zevtoken that getLoginJson() writes later. An empty value would let the
    // comparison pass without showing that a token is carried.
    const QString portal = CIMModels::GetInstance()->getZevService()->getVelkaTokenCookie(12);
    ASSERT_FALSE(portal.isEmpty());
    const QString photo = expectedHeadPhoto(
        CIMModels::GetInstance()->getVCardPath() + QStringLiteral("defaultheadphoto4a.png"));
    // Keys are in alphabetical order without spaces, and the errormessage is matched letter for
    // letter. The two-argument arg() fills both places in one pass, so a "%2" inside the photo's
    // path would stay as it is.
    const QString expected
        = QStringLiteral("{\"errormessage\":\"sucess!\",\"language\":\"zh\","
                         "\"oamid\":\"oam-alice\",\"oamtoken\":\"session-alice-1\","
                         "\"result\":0,\"userheadphoto\":\"%1\","
                         "\"userjid\":\"alice\",\"username\":\"Alice Liddell\","
                         "\"zevtoken\":\"%2\"}")
              .arg(photo, portal);
    EXPECT_EQ(m_client.getLoginJson(), expected);
    EXPECT_TRUE(photo.startsWith(QStringLiteral("file:///"))
        && !photo.startsWith(QStringLiteral("file:////")));
}

TEST_F(SsoTokenClientTest, TheRequestCarriesNamePasswordAndAddressInOrder)
{
    signIn();
    // The IPv6 address sits in the middle on purpose: simply taking the second entry would give
    // fe80::1, while the second IPv4 address is 10.0.0.2.
    m_client.setAddressLookup([] {
        return QList<QHostAddress> { QHostAddress(QStringLiteral("10.0.0.1")),
            QHostAddress(QStringLiteral("fe80::1")), QHostAddress(QStringLiteral("10.0.0.2")) };
    });
    m_client.getLoginJson();
    const CLocalSsoService::Call call = lastCall();
    EXPECT_EQ(call.order,
        (QStringList {
            QStringLiteral("userName"), QStringLiteral("password"), QStringLiteral("userIP") }));
    EXPECT_EQ(call.requestNamespace, settings()->get4ATokenNamespace());
    EXPECT_EQ(call.userName, QStringLiteral("alice"));
    EXPECT_EQ(call.password, QStringLiteral("alice-pass"));
    EXPECT_EQ(call.userIp, QStringLiteral("10.0.0.2"));
}

TEST_F(SsoTokenClientTest, TokensAreCachedFor5300SecondsAndFetchedAgainAfter)
{
    signIn();
    EXPECT_EQ(
        json().value(QStringLiteral("oamtoken")).toString(), QStringLiteral("session-alice-1"));
    // Exactly at the limit the tokens still count as fresh: at 5300 s the first session is served
    // again, and one second later, at 5301 s, it is stale and the second is fetched.
    m_clock.advanceMs(5300 * 1000);
    EXPECT_FALSE(m_client.isTokenStale());
    EXPECT_EQ(
        json().value(QStringLiteral("oamtoken")).toString(), QStringLiteral("session-alice-1"));
    EXPECT_EQ(calls(), 1);
    m_clock.advanceMs(1000);
    EXPECT_TRUE(m_client.isTokenStale());
    EXPECT_EQ(
        json().value(QStringLiteral("oamtoken")).toString(), QStringLiteral("session-alice-2"));
    EXPECT_EQ(calls(), 2);
}

TEST_F(SsoTokenClientTest, ClearTokenMakesTheNextAnswerFetchAgain)
{
    signIn();
    json();
    // Empty tokens cause a fetch just as old ones do. The clock has not moved here, so the second
    // session can only come from the emptied cache.
    m_client.clearToken();
    EXPECT_FALSE(m_client.isTokenStale()); // the fetch time stays
    EXPECT_EQ(
        json().value(QStringLiteral("oamtoken")).toString(), QStringLiteral("session-alice-2"));
    EXPECT_EQ(calls(), 2);
}

// Answers that give no tokens; each leaves the cache empty, so the next request asks again.
TEST_F(SsoTokenClientTest, AnswersWithoutTokensLeaveThemEmpty)
{
    struct Row
    {
        const char *name;
        CLocalSsoService::Answer answer;
        const char *password;
        int result;
    };
    // A refusal's code comes through as fetchToken's result, while a fault or a reply without a
    // message gives -1. The second row sends token entries along with the refusing code, and they
    // must be ignored.
    const Row rows[] = {
        { "wrong password", CLocalSsoService::Answer::Normal, "nope", 2001 },
        { "refusing code with entries", CLocalSsoService::Answer::Refuse, "alice-pass", 2001 },
        { "SOAP fault", CLocalSsoService::Answer::Fault, "alice-pass", -1 },
        { "no message", CLocalSsoService::Answer::NoMessage, "alice-pass", -1 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        signIn(QStringLiteral("alice"), QString::fromLatin1(row.password));
        answer(row.answer);
        // The server and the client live through all rows, so the count is taken relative to the
        // row's start.
        const int before = calls();
        // Starting from "old" shows that a failed fetch clears its outputs and does not merely
        // leave them alone.
        QString session = QStringLiteral("old");
        QString oam = QStringLiteral("old");
        EXPECT_EQ(m_client.fetchToken(session, oam), row.result);
        EXPECT_TRUE(session.isEmpty());
        EXPECT_TRUE(oam.isEmpty());
        const QJsonObject answerJson = json();
        // The JSON reports 0 even though the fetch failed; only the empty tokens tell. The
        // defaults -5 and "x" would show up if a key were missing, so a missing key cannot pass
        // for 0 or for an empty string.
        EXPECT_EQ(answerJson.value(QStringLiteral("result")).toInt(-5), 0);
        EXPECT_EQ(
            answerJson.value(QStringLiteral("oamtoken")).toString(QStringLiteral("x")), QString());
        EXPECT_EQ(
            answerJson.value(QStringLiteral("oamid")).toString(QStringLiteral("x")), QString());
        // One call is fetchToken's own, the other comes from json(), which finds nothing cached
        // and asks again.
        EXPECT_EQ(calls(), before + 2);
    }
}

TEST_F(SsoTokenClientTest, EntriesAreReadByExactKeyTheLastOneWinning)
{
    signIn();
    // The first key differs only in case and must not match; of the two exact ones the later value
    // replaces the earlier. No entry carries the other token, so oamid is present but empty.
    m_server.run([&] {
        m_server.servers()->ssoService()->setEntries(
            { { QStringLiteral("sessiontoken"), QStringLiteral("lower") },
                { QStringLiteral("SessionToken"), QStringLiteral("first") },
                { QStringLiteral("SessionToken"), QStringLiteral("second") } });
    });
    const QJsonObject answerJson = json();
    EXPECT_EQ(answerJson.value(QStringLiteral("oamtoken")).toString(), QStringLiteral("second"));
    EXPECT_EQ(answerJson.value(QStringLiteral("oamid")).toString(QStringLiteral("x")), QString());
}

TEST_F(SsoTokenClientTest, NoCallWithoutAVerifiedHttpsEndpoint)
{
    signIn();
    struct Row
    {
        const char *name;
        QString endpoint;
    };
    // The suffix of the last row is 256 characters by itself, so the address is too long whatever
    // the endpoint's own length. It follows a "?", so host and path stay those of the working
    // endpoint and only the length differs.
    const Row rows[] = {
        { "plain http", m_httpEndpoint },
        { "no address", QString() },
        { "too long", m_endpoint + QStringLiteral("?") + QString(255, QLatin1Char('a')) },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        settings()->set4AToken(row.endpoint);
        QString session;
        QString oam;
        EXPECT_EQ(m_client.fetchToken(session, oam), -1);
    }
    EXPECT_EQ(calls(), 0);
    // The service's count misses requests that never became a LoggedIn call, so the HTTP server's
    // own list is checked too. Starting at -1 keeps an unfilled value from passing as 0.
    int requests = -1;
    m_server.run([&] { requests = m_server.servers()->httpServer()->requests().size(); });
    EXPECT_EQ(requests, 0);
}

TEST_F(SsoTokenClientTest, AServerTheCaDoesNotVouchForIsNotSentThePassword)
{
    signIn();
    // The system's roots alone do not know the test authority.
    settings()->setCaCertificatesFile(QString());
    QString session;
    QString oam;
    EXPECT_EQ(m_client.fetchToken(session, oam), -1);
    EXPECT_EQ(calls(), 0);
}

TEST_F(SsoTokenClientTest, AHostNameThatTheCertificateDoesNotNameIsRefused)
{
    signIn();
    // The certificate names 127.0.0.1 and localhost; the same listener under another name.
    settings()->set4AToken(
        QString(m_endpoint).replace(QStringLiteral("127.0.0.1"), QStringLiteral("127.1")));
    QString session;
    QString oam;
    EXPECT_EQ(m_client.fetchToken(session, oam), -1);
    EXPECT_EQ(calls(), 0);
}

TEST_F(SsoTokenClientTest, ASilentServiceEndsWithinTheReceiveLimit)
{
    signIn();
    answer(CLocalSsoService::Answer::Silent);
    // The third value is the receive limit. The fake clock is not advanced here, so the 200 ms
    // pass in real time.
    m_client.setTimeouts(5000, 5000, 200);
    QString session;
    QString oam;
    EXPECT_EQ(m_client.fetchToken(session, oam), -1);
    // Unlike the refused endpoints, which also give -1, this call did reach the service; only its
    // answer never came.
    EXPECT_EQ(calls(), 1);
}

TEST_F(SsoTokenClientTest, ThePhotoOfTheUsersCardIsNamedAfterFileSlashes)
{
    signIn();
    const QString photo = m_installation.path() + QStringLiteral("/photos/alice.png");
    ASSERT_TRUE(kxtest::writeFile(photo, "png"));
    // The uid must equal the signed-in user's name for the card to supply the photo in place of
    // the default picture.
    auto *card = new CIMVCardParam;
    card->setUid(QStringLiteral("alice"));
    card->setPhoto(photo);
    CIMModels::GetInstance()->getVCardModel()->insertVCardInfo(card);
    EXPECT_EQ(json().value(QStringLiteral("userheadphoto")).toString(), expectedHeadPhoto(photo));
}

TEST_F(SsoTokenClientTest, NeitherPasswordNorTokenReachesTheLog)
{
    kxtest::CoreDebugLines debug;
    // A static switch that outlives the test. It is turned off again before the first assertion
    // that could leave the body early.
    CKxLogUtil::m_bLogOpen = true;
    kxtest::MessageCapture capture;
    signIn();
    const QString text = m_client.getLoginJson();
    // The first request has logged a success by now; this one adds what the client logs for a
    // fault.
    answer(CLocalSsoService::Answer::Fault);
    QString session;
    QString oam;
    m_client.fetchToken(session, oam);
    capture.stop();
    CKxLogUtil::m_bLogOpen = false;
    // This and the next check keep the test from passing on nothing: a token was really handed
    // out, and the client's log lines were really captured.
    ASSERT_TRUE(text.contains(QStringLiteral("session-alice-1")));
    EXPECT_TRUE(capture.text().contains(QStringLiteral("4AToken Server:")));
    EXPECT_FALSE(capture.text().contains(QStringLiteral("alice-pass")));
    // Without the number, so a token of any fetch would be found.
    EXPECT_FALSE(capture.text().contains(QStringLiteral("session-alice")));
}

TEST(SsoLocalAddress, TheSecondOfSeveralAddressesTheOnlyOneOrNone)
{
    struct Row
    {
        const char *name;
        QStringList addresses;
        QString expected;
    };
    // With several IPv4 addresses the second is taken, not the last, as the row of three shows. In
    // the final row ::1 does not count, which leaves a single address.
    const Row rows[] = {
        { "none", {}, QString() },
        { "one", { QStringLiteral("192.168.1.5") }, QStringLiteral("192.168.1.5") },
        { "two", { QStringLiteral("192.168.1.5"), QStringLiteral("10.0.0.7") },
            QStringLiteral("10.0.0.7") },
        { "three",
            { QStringLiteral("1.1.1.1"), QStringLiteral("2.2.2.2"), QStringLiteral("3.3.3.3") },
            QStringLiteral("2.2.2.2") },
        { "IPv6 passed over", { QStringLiteral("::1"), QStringLiteral("172.16.0.9") },
            QStringLiteral("172.16.0.9") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QList<QHostAddress> list;
        for (const QString &a : row.addresses)
            list << QHostAddress(a);
        EXPECT_EQ(CSsoTokenClient::pickLocalIp(list), row.expected);
    }
}

} // namespace
