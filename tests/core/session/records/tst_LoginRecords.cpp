// Login records: the login data on the wire and the reading of the login reply.
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"
#include "session/command/CIMTcpCommand.h"
#include "session/records/CIMCmdLoginParam.h"
#include "session/records/CIMCmdLoginResponse.h"
#include "session/records/CIMLoginUserInfo.h"
#include "session/records/CIMUserPrivileges.h"

#include "KxTestJson.h"

#include <gtest/gtest.h>

namespace {

using kxtest::parseJson;

const char kFullReply[] = R"({
  "servers": {
    "file_server": {"ip": "10.1.1.1", "port": 7001},
    "user_server": {"ip": "10.1.1.2", "port": 7002},
    "map_server": {"url": "http://map.test/api/"},
    "im_server": [{"ip": "10.1.1.3", "port": 7003}, {"ip": "", "port": 1}, {"ip": "10.1.1.4", "port": 0},
                  {"ip": "10.1.1.5", "port": 7005}],
    "vncrepeaters": ["r1", "r2", "r1"]
  },
  "loginRes": {
    "secretKey": "sk", "accessToken": "at",
    "privileges": {"app_access": {"FILE_ACCESS": "true", "FILE_LIMIT": "55", "GROUP_LIMIT": "x",
                                  "IMAGE_SAVE_ACCESS": "0", "GROUP_CROSS_APP": "1",
                                  "EMPLOYEE_ZONE_ACCESS": 1, "GROUP_CROSS_KEYLIST": "a,,b,"}},
    "userInfo": {"username": "u1", "mobile": "138", "email": "u1@x"}
  }
})";

} // namespace

TEST(LoginRecords, loginDataOnTheWire)
{
    CSystemSettings settings;
    settings.setAppVersion("2.3.4");
    CIMCmdLoginParam *param = new CIMCmdLoginParam("alice", "pa\"ss", "velka");
    param->setSystemSettings(&settings);
    param->setOSVersion("10");
    param->setDeviceId("pc");
    param->setDeviceName("windows 10");
    CIMTcpCommand command(nullptr, 1, param);
    command.setCommandId(1);
    // A first login carries an empty access token.
    EXPECT_EQ(command.buildSendText(),
              R"({"cid":"login","data":{"login":{"accessToken":"","account":"alice","appKey":"velka",)"
              R"("appVersion":"2.3.4","browser":"","deviceId":"pc","deviceName":"windows 10",)"
              R"("os":"Windows","osVersion":"Windows 10","protocolVersion":10000,)"
              R"("sdkVersion":100100100,"session":"","token":"pa\"ss"}},"sid":"auth","sq":1})");

    // The version and the token are read when the text is built.
    settings.setMapAccessToken("previous-token");
    settings.setAppVersion("2.3.5");
    Json::Value data;
    param->toJson(data);
    EXPECT_EQ(data["login"]["accessToken"].asString(), "previous-token");
    EXPECT_EQ(data["login"]["appVersion"].asString(), "2.3.5");
    // A phone installation names its own system in both texts.
    param->setOSName("Android");
    param->toJson(data);
    EXPECT_EQ(data["login"]["os"].asString(), "Android");
    EXPECT_EQ(data["login"]["osVersion"].asString(), "Android 10");
    // The machine's facts come from the utilities; a device id is never empty.
    CIMCmdLoginParam facts;
    facts.fillDeviceFacts();
    EXPECT_EQ(facts.getOSVersion(), CUtil::GetOSVersion().toStdString());
    EXPECT_EQ(facts.getOSName(), "Windows");
    EXPECT_FALSE(facts.getDeviceId().empty());
    EXPECT_FALSE(facts.getDeviceName().empty());

    // The base reader of a command param reads nothing and succeeds.
    EXPECT_TRUE(param->getFromJson(parseJson("[1]")));
}

TEST(LoginRecords, errorObject)
{
    struct Case
    {
        const char *json;
        bool ok;
        int code;
        const char *msg;
    };
    const Case cases[] = {
        {R"({"code":12001,"msg":"refused"})", true, 12001, "refused"},
        {R"({"code":7})", true, 7, ""},
        {R"({})", true, 0, ""},
        {R"({"code":"12001","msg":"x"})", false, 0, ""},
        {R"({"code":5,"msg":{}})", false, 5, ""},
        {R"([1])", false, 0, ""},
    };
    for (const Case &c : cases) {
        CIMCmdErrResponse err;
        EXPECT_EQ(err.getFromJson(parseJson(c.json)), c.ok) << c.json;
        EXPECT_EQ(err.getCode(), c.code) << c.json;
        EXPECT_EQ(err.getMsg(), c.msg) << c.json;
    }
}

TEST(LoginRecords, defaultPrivileges)
{
    CIMUserPrivileges p;
    EXPECT_TRUE(p.getEmailAccess());
    EXPECT_FALSE(p.getEmployZoneAccess());
    EXPECT_TRUE(p.getFileAccess());
    EXPECT_EQ(p.getFileLimit(), 20);
    EXPECT_TRUE(p.getGroupAccess());
    EXPECT_EQ(p.getGroupLimit(), 1000);
    EXPECT_FALSE(p.getGroupWithDeptAccess());
    EXPECT_TRUE(p.getImageAccess());
    EXPECT_TRUE(p.getImageSaveAccess());
    EXPECT_FALSE(p.getGroupCrossApp());
    EXPECT_TRUE(p.getCrossGroupApps().empty());
}

TEST(LoginRecords, fullReplyIsStored)
{
    CSystemSettings settings;
    CIMUserPrivileges account;
    CIMCmdLoginResponse reply;
    reply.setSystemSettings(&settings);
    reply.setPrivilegesTarget(&account);
    ASSERT_TRUE(reply.getFromJson(parseJson(kFullReply)));

    EXPECT_EQ(settings.getFileServerIP(), "10.1.1.1");
    EXPECT_EQ(settings.getFileServerPort(), 7001);
    EXPECT_EQ(settings.getUserServerIP(), "10.1.1.2");
    EXPECT_EQ(settings.getUserServerPort(), 7002);
    EXPECT_EQ(settings.getMapServerUrl(), "http://map.test/api/");
    // Entries with an empty address or port 0 are skipped.
    ASSERT_EQ(settings.getMsgServers().size(), 2);
    EXPECT_EQ(settings.getMsgServerIP(), "10.1.1.3");
    EXPECT_EQ(settings.getMsgServers().at(1)->getIP(), "10.1.1.5");
    EXPECT_EQ(settings.getVNCRepeaterServerIPs(), (QStringList{"r1", "r2"}));

    EXPECT_EQ(reply.getSecretKey(), "sk");
    EXPECT_EQ(reply.getAccessToken(), "at");
    EXPECT_EQ(reply.getUserInfo().getUserID(), "u1");
    EXPECT_EQ(reply.getUserInfo().getMobile(), "138");
    EXPECT_EQ(reply.getUserInfo().getEmail(), "u1@x");

    // Only the text "1" is true; limits are texts read as numbers.
    EXPECT_FALSE(account.getFileAccess());
    EXPECT_EQ(account.getFileLimit(), 55);
    EXPECT_EQ(account.getGroupLimit(), 0);
    EXPECT_FALSE(account.getImageSaveAccess());
    EXPECT_TRUE(account.getGroupCrossApp());
    EXPECT_TRUE(account.getEmployZoneAccess()); // the number 1 reads as the text "1"
    EXPECT_TRUE(account.getEmailAccess());      // absent: unchanged
    EXPECT_EQ(account.getCrossGroupApps(), (std::list<std::string>{"a", "", "b", ""}));
}

TEST(LoginRecords, partialReplies)
{
    // No "servers": the settings stay as they were.
    CSystemSettings settings;
    settings.setFileServerIP("keep");
    settings.setMapServerUrl("keep-url");
    settings.setMsgServers({new CServerInfo("old", 1)});
    CIMCmdLoginResponse noServers;
    noServers.setSystemSettings(&settings);
    ASSERT_TRUE(noServers.getFromJson(parseJson(R"({"loginRes":{"userInfo":{"username":"u"}}})")));
    EXPECT_EQ(settings.getFileServerIP(), "keep");
    EXPECT_EQ(settings.getMapServerUrl(), "keep-url");
    EXPECT_EQ(settings.getMsgServerIP(), "old");
    // Without "GROUP_CROSS_KEYLIST" the list holds exactly one empty text.
    EXPECT_EQ(noServers.getPrivileges().getCrossGroupApps(), (std::list<std::string>{""}));

    // Every message server skipped: the list stays.
    CIMCmdLoginResponse skipped;
    skipped.setSystemSettings(&settings);
    ASSERT_TRUE(skipped.getFromJson(parseJson(R"({"servers":{"im_server":[{"ip":"","port":5},{"ip":"x","port":0}]}})")));
    EXPECT_EQ(settings.getMsgServerIP(), "old");
    EXPECT_EQ(settings.getMsgServers().size(), 1);

    // A member of the wrong type stops the reading: what came before stays stored.
    CSystemSettings settings2;
    CIMCmdLoginResponse bad;
    bad.setSystemSettings(&settings2);
    EXPECT_FALSE(bad.getFromJson(parseJson(
        R"({"servers":{"file_server":{"ip":"f","port":1},"user_server":{"ip":"u","port":"80"}},)"
        R"("loginRes":{"accessToken":"never"}})")));
    EXPECT_EQ(settings2.getFileServerIP(), "f");
    EXPECT_EQ(settings2.getUserServerIP(), "u");
    EXPECT_EQ(bad.getAccessToken(), "");

    // A user info of the wrong type: false, the tokens read before it stay.
    CIMCmdLoginResponse badUser;
    EXPECT_FALSE(badUser.getFromJson(parseJson(R"({"loginRes":{"accessToken":"t","userInfo":{"username":[]}}})")));
    EXPECT_EQ(badUser.getAccessToken(), "t");

    // Without settings the addresses are skipped, nothing leaks, the rest is read.
    CIMCmdLoginResponse detached;
    EXPECT_TRUE(detached.getFromJson(parseJson(kFullReply)));
    EXPECT_EQ(detached.getUserInfo().getUserID(), "u1");
    EXPECT_EQ(detached.getPrivileges().getFileLimit(), 55);
}

TEST(LoginRecords, privilegesReaderAndCopies)
{
    CIMUserPrivileges p;
    EXPECT_FALSE(p.getFromJson(parseJson(R"({"FILE_ACCESS":"1","FILE_LIMIT":{}})")));
    EXPECT_TRUE(p.getFileAccess());
    EXPECT_EQ(p.getFileLimit(), 20);
    EXPECT_FALSE(p.getFromJson(parseJson("[]")));

    CIMUserPrivileges q;
    q.setCrossGroupApps({"k"});
    CIMUserPrivileges r(q);
    r.getCrossGroupApps().push_back("z");
    EXPECT_EQ(q.getCrossGroupApps().size(), 1u);

    CIMLoginUserInfo info;
    info.setUserID("id");
    CIMLoginUserInfo copy = info;
    copy.setUserID("other");
    EXPECT_EQ(info.getUserID(), "id");
    EXPECT_TRUE(info.getFromJson(parseJson(R"({"username":5})")));
    EXPECT_EQ(info.getUserID(), "5");
    EXPECT_EQ(info.getMobile(), "");
}
