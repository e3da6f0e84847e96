// The app-management login in its two forms, login links and the usage log.
#include "UserFixture.h"

#include "runtime/CUtil.h"

#include <QCryptographicHash>

using namespace usertest;

namespace {

const QString kPasswordLogin = QStringLiteral("/mam-api/user/pwdlogin");
const QString kKeyLogin = QStringLiteral("/mam-api/user/autologin");

} // namespace

TEST_F(UserTest, AppManagementLoginWhenTheImLoginBroughtNoToken)
{
    login("bob", "bob-pass");
    ASSERT_TRUE(events->waitFor<CIMUserMAMLoginEvent>());
    EXPECT_EQ(events->last<CIMUserMAMLoginEvent>().getErrorCode(), 0);
    EXPECT_EQ(service()->mamLogins(), 1); // the server took its sign
    EXPECT_EQ(settings->getMapAccessToken(), service()->issuedToken("bob"));
    EXPECT_EQ(settings->getSecretKey(), service()->secretKeyOf("bob"));
    EXPECT_EQ(settings->getSecrectGotTime(),
              uint32_t(CKxClock::currentMSecsSinceEpoch() & 0xFFFFFFFF));

    const QList<LocalHttpServer::Request> logins = requestsTo(kPasswordLogin);
    ASSERT_EQ(logins.size(), 1);
    const QMap<QString, QString> f = logins.first().fields;
    EXPECT_EQ(f.value("username"), "bob");
    EXPECT_EQ(f.value("platform"), "4");
    EXPECT_EQ(f.value("osVersion"), "windows" + CUtil::GetOSVersion());
    EXPECT_EQ(f.value("appVersion"), "2.3.4");
    // The pairs in the order of their names, raw, and the signing constant behind them.
    const QString text = QStringLiteral("appKey=%1&appVersion=%2&deviceId=%3&deviceName=%4&"
                                        "encrypt=false&keygen=true&osVersion=%5&password=bob-pass&"
                                        "platform=4&username=bob")
                             .arg(f.value("appKey"), f.value("appVersion"), f.value("deviceId"),
                                  f.value("deviceName"), f.value("osVersion"));
    EXPECT_EQ(f.value("sign"),
              QCryptographicHash::hash((text + "VelkaSign01").toUtf8(), QCryptographicHash::Md5)
                  .toHex());

    // With the new token the profile requests pass the service's check.
    handlers()->GetUserHandler()->fetchUserInfo("bob", QString());
    ASSERT_TRUE(events->waitFor<CIMUserInfoFetchedEvent>());
    EXPECT_EQ(kxtest::jsonObject(events->last<CIMUserInfoFetchedEvent>().getUserInfo().toUtf8())
                  .value("name")
                  .toString(),
              "Bob Builder");
}

TEST_F(UserTest, ASignWithAnotherConstantIsRefused)
{
    settings->setSignKey(QStringLiteral("NotTheSign0"));
    login("bob", "bob-pass");
    ASSERT_TRUE(kxtest::waitUntil([&] { return requestsTo(kPasswordLogin).size() == 1; }));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(events->all<CIMUserMAMLoginEvent>().isEmpty());
    EXPECT_EQ(service()->mamLogins(), 0);
    EXPECT_TRUE(settings->getMapAccessToken().isEmpty());
}

TEST_F(UserTest, ATokenFromTheImLoginSkipsTheAppManagementLogin)
{
    login("alice", "alice-pass");
    // Every request of the login's follow-ups has been answered.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(requestsTo(kPasswordLogin).isEmpty());
    EXPECT_EQ(settings->getMapAccessToken(), "alice-token");
}

TEST_F(UserTest, KeyLoginReplacesKeyAndTokenAndFallsBackWithoutAKey)
{
    login("bob", "bob-pass");
    ASSERT_TRUE(events->waitFor<CIMUserMAMLoginEvent>());
    const QString firstToken = settings->getMapAccessToken();
    clock.advanceMs(3600001);
    CIMUserHandler *user = handlers()->GetUserHandler();
    user->autoLogin();
    ASSERT_TRUE(events->waitFor<CIMUserMAMLoginEvent>(2));
    EXPECT_EQ(requestsTo(kKeyLogin).size(), 1);
    EXPECT_NE(settings->getMapAccessToken(), firstToken);
    EXPECT_EQ(settings->getMapAccessToken(), service()->issuedToken("bob"));
    EXPECT_EQ(settings->getSecretKey(), service()->secretKeyOf("bob"));
    EXPECT_EQ(settings->getSecrectGotTime(),
              uint32_t(CKxClock::currentMSecsSinceEpoch() & 0xFFFFFFFF));

    settings->setSecretKey(QString());
    user->autoLogin();
    ASSERT_TRUE(events->waitFor<CIMUserMAMLoginEvent>(3));
    EXPECT_EQ(requestsTo(kKeyLogin).size(), 1);
    EXPECT_EQ(requestsTo(kPasswordLogin).size(), 2);
}

TEST_F(UserTest, LoginLinks)
{
    handlers()->GetUserHandler()->fetchLoginHref(); // before any sign-in
    ASSERT_TRUE(events->waitFor<CIMLoginHrefGotEvent>());
    const QList<CUserLoginHrefItemParam> links
        = events->last<CIMLoginHrefGotEvent>().getHrefInfo().getHrefInfos();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.first().getHrefName(), "Help");
    EXPECT_EQ(links.first().getHrefContent(), "https://help.example/");
    EXPECT_EQ(requestsTo("/mam-api/app/getLoginHref").first().query, "appKey=velka-test");
}

TEST_F(UserTest, UsageRecordsAtLoginAndLogout)
{
    login("alice", "alice-pass");
    ASSERT_EQ(service()->usageRecords().size(), 1);
    const QJsonObject in = service()->usageRecords().first();
    EXPECT_EQ(in.value("topic").toString(), "app_base_action");
    EXPECT_EQ(in.value("accessToken").toString(), "alice-token");
    EXPECT_TRUE(in.value("msgJson").toString().endsWith('\n'));
    const QJsonObject record = in.value("record").toObject();
    EXPECT_EQ(record.value("action_type").toString(), "login");
    EXPECT_EQ(record.value("user_account").toString(), "alice");
    EXPECT_EQ(record.value("app_version").toString(), "2.3.4");
    EXPECT_EQ(record.value("app_key").toString(), "velka-test");
    EXPECT_EQ(record.value("device_type").toString(), "pc");
    EXPECT_EQ(record.value("action_create_time").toString(), CUtil::getNowDateTimeString());

    handlers()->GetConnectHandler()->LogOut();
    EXPECT_TRUE(settings->getMapAccessToken().isEmpty());
    ASSERT_TRUE(kxtest::waitUntil([&] { return service()->usageRecords().size() == 2; }));
    const QJsonObject out = service()->usageRecords().last();
    EXPECT_EQ(out.value("record").toObject().value("action_type").toString(), "logout");
    EXPECT_EQ(out.value("accessToken").toString(), "alice-token"); // sent before it was emptied
}
