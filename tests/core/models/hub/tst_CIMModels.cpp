/*
 * Drives the model hub through its life: init reads the installation's settings, lays out folders
 * and makes the models, changeCurrentAccount moves the hub to a user's own folder, and Release
 * saves that user's files and withdraws the contexts other layers read. The first two tests call
 * static id helpers that need no hub. The rest use a fixture that supplies a temporary
 * installation and shuts the core down afterwards, so no hub passes from one test to the next.
 * Paths wanted after Release are copied first, because the hub pointer is no longer valid then.
 */
#include "KxTestModels.h"
#include "KxTestSupport.h"
#include "directory/db/ImDbDatabase.h"
#include "directory/package/CZipHelper.h"
#include "lifecycle/KxCore.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "models/people/CIMUserPresenceModel.h"
#include "session/user/IUserHandlerContext.h"
#include "platform/IKnownFolders.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "session/http/CHttpClient.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageModel.h"
#include "store/messages/CMessageItem.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A hub initialised under a temporary root with the app key "appk1".
class ModelHub : public ::testing::Test
{
protected:
    // Only the installation is prepared here. The tests call init themselves, so they can look at
    // the hub before it or replace the settings file first.
    void SetUp() override
    {
        ASSERT_TRUE(m_install.isValid());
        ASSERT_TRUE(m_install.writeAppKey("appk1"));
    }
    // Runs while m_install still exists, so what the hub writes on its way out lands in the
    // temporary installation.
    void TearDown() override { KxCore::shutdown(); }
    QString appData() const { return m_install.folders()->folderPath(IKnownFolders::AppData); }

    kxtest::TempInstallation m_install;
};

} // namespace

// Covers both sides of the length limits: 15 digits fail, 16 and 17 pass, 18 fail. Fifteen digits
// with a trailing letter fail as well, so a length of 16 alone isn't enough.
TEST(CIMModelsIds, GroupJidIsSixteenOrSeventeenDigits)
{
    const struct {
        const char *id;
        bool group;
    } cases[] = {
        {"1234567890123456", true},   {"12345678901234567", true},
        {"123456789012345", false},   {"123456789012345678", false},
        {"123456789012345a", false},  {"", false},
        {"１２３４５６７８９０１２３４５６", false}, // full-width digits are not ASCII digits
    };
    for (const auto &c : cases)
        EXPECT_EQ(CIMModels::isGroupJID(QString::fromUtf8(c.id)), c.group) << c.id;
}

TEST(CIMModelsIds, SplitAndRemoveAppKey)
{
    QString user, key;
    // This form splits at the last at sign, so a@b@c gives a@b and c. The call with abc then shows
    // that a missing key clears the output, which still held c.
    CIMModels::splitUserId(QStringLiteral("a@b@c"), user, key);
    EXPECT_EQ(user, "a@b");
    EXPECT_EQ(key, "c");
    CIMModels::splitUserId(QStringLiteral("abc"), user, key);
    EXPECT_EQ(user, "abc");
    EXPECT_TRUE(key.isEmpty());

    // The byte form splits at the first at sign.
    std::string u, k;
    CIMModels::splitUserId(std::string("a@b@c"), u, k);
    EXPECT_EQ(u, "a");
    EXPECT_EQ(k, "b@c");
    CIMModels::splitUserId(std::string("abc"), u, k);
    EXPECT_EQ(u, "abc");
    EXPECT_EQ(k, "");

    EXPECT_EQ(CIMModels::removeAppkey("a@b@c"), "a@b");
    EXPECT_EQ(CIMModels::removeAppkey("abc"), "abc");
}

TEST_F(ModelHub, InitLaysOutFoldersUnderTheApplicationData)
{
    CIMModels *hub = CIMModels::GetInstance();
    EXPECT_EQ(hub, CIMModels::GetInstance());
    ASSERT_TRUE(hub->init("VelkaConnect", "VelkaProduct", "1.2.3"));

    // The layout is application data, product name, app key. The path ends in a slash, so file and
    // folder names are appended to it directly.
    const QString root = appData() + "/VelkaProduct/appk1/";
    EXPECT_EQ(hub->getRootPath(), root);
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_TRUE(QFileInfo(root + "VCard").isDir());
    EXPECT_EQ(hub->getVCardPath(), root + "VCard/");
    EXPECT_EQ(hub->getApplicationName(), "VelkaConnect");
    ASSERT_NE(hub->getSystemSettings(), nullptr);
    EXPECT_EQ(hub->getSystemSettings()->getAppVersion(), "1.2.3");
    ASSERT_NE(hub->getUserAccount(), nullptr);

    // Before sign-in the home path is the root and nothing is created.
    const QStringList before = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(hub->getUserHomePath(), root);
    // The listing taken before getUserHomePath must still match after it, which shows that the
    // getter makes no folder while nobody is signed in.
    EXPECT_EQ(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
}

TEST_F(ModelHub, InitHandsTheInstallationsCertificatesToHttps)
{
    // This replaces the file SetUp wrote, so the app key has to be repeated; init fails without
    // one.
    ASSERT_TRUE(kxtest::writeFile(m_install.systemSettingsPath(),
                                  "[sys]\r\nAppKey=appk1\r\n[network]\r\n"
                                  "ca_certificates=/etc/velka/ca.pem\r\n"));
    ASSERT_TRUE(CIMModels::GetInstance()->init("VelkaConnect", "P", "1"));
    EXPECT_EQ(CHttpClient::getCaBundlePath(), "/etc/velka/ca.pem");
    // The bundle path is static and outlives the hub, so it is cleared here, or later tests in the
    // process would inherit it.
    CHttpClient::setCaBundlePath(QString());
}

TEST_F(ModelHub, InitPointsTheDirectoryLayerAtTheInstallation)
{
    ASSERT_TRUE(kxtest::writeFile(m_install.systemSettingsPath(),
                                  "[sys]\r\nAppKey=appk1\r\n[directory]\r\n"
                                  "MaxEntryBytes=1000\r\nMaxArchiveBytes=2000\r\n"));
    CIMModels *hub = CIMModels::GetInstance();
    ASSERT_TRUE(hub->init("VelkaConnect", "P", "1"));
    EXPECT_EQ(ImDbDatabase::getVCardInstance()->getDBPath(), hub->getRootPath() + "vcard.db");
    EXPECT_EQ(ImDbDatabase::getVCardInstance()->getDBType(), DB_VCARD);
    EXPECT_EQ(CZipHelper::maxEntryBytes(), 1000);
    EXPECT_EQ(CZipHelper::maxArchiveBytes(), 2000);
    // The limits are static too and stay after the hub goes; the defaults are put back so that
    // later tests don't run with 1000 and 2000 bytes.
    CZipHelper::setLimits(CSystemSettings::DefaultDirectoryMaxEntryBytes,
        CSystemSettings::DefaultDirectoryMaxArchiveBytes);

    // The organisation database follows the signed-in account.
    hub->getUserAccount()->changeCurrentAccount("alice", "secret", 1);
    // Kept for its address alone. A different object after the switch to bob shows that the
    // instance is chosen by the signed-in account, not made once.
    ImDbDatabase *alice = ImDbDatabase::getOrgInstance();
    hub->getUserAccount()->changeCurrentAccount("bob", "secret", 1);
    EXPECT_NE(ImDbDatabase::getOrgInstance(), alice);
    CIMModels::Release();
    // Without the hub the last user's object still answers.
    EXPECT_NE(ImDbDatabase::getOrgInstance(), alice);
    ImDbDatabase::releaseVCardInstance();
}

TEST_F(ModelHub, InitFailsWithoutAppKey)
{
    ASSERT_TRUE(QFile::remove(m_install.systemSettingsPath()));
    CIMModels *hub = CIMModels::GetInstance();
    EXPECT_FALSE(hub->init("VelkaConnect", "VelkaProduct", "1.0"));
    // A failed init leaves the hub half filled: the settings object exists, but there is no root
    // path and no account. Callers must check the result of init before they use getUserAccount.
    EXPECT_TRUE(hub->getRootPath().isEmpty());
    EXPECT_NE(hub->getSystemSettings(), nullptr);
    EXPECT_EQ(hub->getUserAccount(), nullptr);
}

TEST_F(ModelHub, MergeUserIdKeepsOwnAppKeyBare)
{
    // mergeUserId is static but compares against the hub's own app key, hence the init. An empty
    // key and appk1 leave u1 bare; the foreign k2 gives u1@k2.
    ASSERT_TRUE(CIMModels::GetInstance()->init("VelkaConnect", "P", "1"));
    EXPECT_EQ(CIMModels::mergeUserId("u1", ""), "u1");
    EXPECT_EQ(CIMModels::mergeUserId("u1", "appk1"), "u1");
    EXPECT_EQ(CIMModels::mergeUserId("u1", "k2"), "u1@k2");
}

TEST_F(ModelHub, UserServerUrlFollowsThePort)
{
    CIMModels *hub = CIMModels::GetInstance();
    ASSERT_TRUE(hub->init("VelkaConnect", "P", "1"));
    hub->getSystemSettings()->setUserServerIP("10.1.2.3");
    // Port 80 yields plain http with the port left out; 443 yields https with the port written
    // out, even though it is the scheme's default.
    hub->getSystemSettings()->setUserServerPort(80);
    EXPECT_EQ(hub->getUserServerURL(), "http://10.1.2.3/imm-api");
    hub->getSystemSettings()->setUserServerPort(443);
    EXPECT_EQ(hub->getUserServerURL(), "https://10.1.2.3:443/imm-api");
}

TEST_F(ModelHub, DisplayNamesOfSpecialAndUnknownIds)
{
    CIMModels *hub = CIMModels::GetInstance();
    ASSERT_TRUE(hub->init("VelkaConnect", "P", "1"));
    // Without a localizer the special names are empty.
    EXPECT_TRUE(hub->getDisplayNameByJID("all_member_jid", JID_TYPE_USER).isEmpty());

    kxtest::FakeLocalizer localizer;
    hub->SetLocalizer(&localizer);
    EXPECT_EQ(hub->getResString("IDS_X"), "<IDS_X>");
    // The special ids get their titles even under a type that doesn't fit, such as all_member_jid
    // as a service number. For MYDEVICE the type decides, so the id can be anything. Other ids
    // come back without their last app key: zhang@k2@k3 gives zhang@k2.
    const struct {
        const char *jid;
        JID_TYPE type;
        const char *name;
    } cases[] = {
        {"all_member_jid", JID_TYPE_SERVICE_NO, "<IDS_TITLE_AT_ALLMEMBER>"},
        {"group_helper_notice", JID_TYPE_USER, "<IDS_TAB_TITLE_GROUPHELPER>"},
        {"serviceNo_helper_notice", JID_TYPE_UNKNOWN, "<IDS_TAB_TITLE_SNHELPER>"},
        {"notice==group123", JID_TYPE_UNKNOWN, "<IDS_JID_GROUPNOTIFY>"},
        {"anything", JID_TYPE_MYDEVICE, "<IDS_CONTACTS_MYPHONE>"},
        {"1234567890123456", JID_TYPE_UNKNOWN, "1234567890123456"},
        {"zhang@k2@k3", JID_TYPE_UNKNOWN, "zhang@k2"},
        {"service_no_42", JID_TYPE_SERVICE_NO, "service_no_42"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hub->getDisplayNameByJID(c.jid, c.type), c.name) << c.jid;
    // The hub keeps the raw pointer and localizer is a local, gone before TearDown shuts the hub
    // down, so it must be taken away here.
    hub->SetLocalizer(nullptr);
}

TEST_F(ModelHub, SignInCreatesTheUserHomeAndReleaseSavesUserSettings)
{
    CIMModels *hub = CIMModels::GetInstance();
    ASSERT_TRUE(hub->init("VelkaConnect", "P", "1"));
    CUserAccount *account = hub->getUserAccount();
    account->changeCurrentAccount("alice", "secret", 1);
    EXPECT_TRUE(account->getLogin());
    EXPECT_EQ(account->getUserId(), "alice");
    EXPECT_EQ(account->getUserName(), "alice");
    const QString home = hub->getRootPath() + "alice/";
    EXPECT_EQ(hub->getUserHomePath(), home);
    EXPECT_TRUE(QFileInfo(home).isDir());
    EXPECT_EQ(account->getOrganizationDBPath(), home);

    CIMModels::Release();
    EXPECT_TRUE(QFileInfo(home + "user.ini").isFile());
}

// The user id of the login reply names the user's folder: whatever it holds, the folder is one
// level below the root.
TEST_F(ModelHub, UserHomeStaysInsideTheRoot)
{
    // Slashes, backslashes and leading dots become underscores, one for one; dots further in stay.
    // In the row with two backslashes, the two leading dots and the first backslash give three
    // underscores, the inner pair of dots is kept, and the second backslash gives the last
    // underscore.
    const struct {
        const char *userId;
        const char *folder;
    } cases[] = {
        {"../evil", "___evil"},
        {"..", "__"},
        {"a/b", "a_b"},
        {"..\\..\\win", "___.._win"},
        {".hidden", "_hidden"},
        {"zhang.san@mail.example", "zhang.san@mail.example"},
        {"u1@k2", "u1@k2"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(CIMModels::GetInstance()->init("VelkaConnect", "P", "1")) << c.userId;
        CIMModels *hub = CIMModels::GetInstance();
        const QString root = hub->getRootPath();
        hub->getUserAccount()->changeCurrentAccount(QString::fromUtf8(c.userId), "pw", 1);
        const QString home = hub->getUserHomePath();
        EXPECT_EQ(home, root + QString::fromUtf8(c.folder) + "/") << c.userId;
        EXPECT_TRUE(QFileInfo(home).isDir()) << c.userId;
        // The canonical path resolves dot-dot parts and links, so this compares where the folder
        // really is, which the string check above couldn't tell.
        EXPECT_EQ(QFileInfo(home).canonicalFilePath(),
                  QDir(root).canonicalPath() + "/" + QString::fromUtf8(c.folder))
            << c.userId;
        CIMModels::Release();
        EXPECT_TRUE(QFileInfo(home + "user.ini").isFile()) << c.userId;
    }
    // Nothing was made beside the app-key folder or above it.
    EXPECT_EQ(QDir(appData() + "/P").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"appk1"});
    EXPECT_EQ(QDir(appData()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"P"});
}

TEST_F(ModelHub, MessageItemsReadTheSignedInUserThroughTheHub)
{
    EXPECT_EQ(CMessageItem::context(), nullptr);
    CIMModels *hub = CIMModels::GetInstance();
    EXPECT_EQ(hub->GetMessageModel(), nullptr) << "no model before init";
    ASSERT_TRUE(hub->init("VelkaConnect", "P", "1"));
    ASSERT_NE(hub->GetMessageModel(), nullptr);
    hub->GetMessageModel()->getSendingMsgs()->AddItem("local1", 3);
    CKxMessageSendingItem sending;
    EXPECT_TRUE(hub->GetMessageModel()->getSendingMsgs()->FindByCommandSeq(3, sending));

    kxtest::FakeArgLocalizer localizer;
    hub->SetLocalizer(&localizer);
    hub->getUserAccount()->changeCurrentAccount("bob", "pw", 1);
    hub->getUserAccount()->setDisplayName("Bob");
    EXPECT_EQ(CMessageItem::getSessionId("alice", "p2p"), "alice|bob");

    CMessageItem shake;
    shake.m_nSubType = 15;
    shake.m_strFromJID = "carol@k9";
    // The sender decides the text. carol@k9 isn't bob, so it reads as received and her name,
    // without the app key, fills the first placeholder; from bob himself it reads as sent and both
    // placeholders stay open.
    EXPECT_EQ(CMessageItem::GetSimpleDspText(&shake, true), "<IDS_MESSAGE_GET_VIBRATE>[carol|%2]");
    shake.m_strFromJID = "bob";
    EXPECT_EQ(CMessageItem::GetSimpleDspText(&shake, true), "<IDS_TIP_SEND_VIBRATE>[%1|%2]");
    const QString saved = hub->getUserAccount()->getUserSettings()->getLocalSavePath();
    EXPECT_FALSE(saved.isEmpty());
    EXPECT_EQ(CMessageItem::getChatAudioPath("v.amr"), saved + "/voice/v.amr");

    CIMModels::Release();
    EXPECT_EQ(CMessageItem::context(), nullptr) << "the hub leaves with its context";
}

TEST_F(ModelHub, PeopleModelsLiveFromInitToRelease)
{
    CIMModels *hub = CIMModels::GetInstance();
    EXPECT_EQ(hub->GetRosterModel(), nullptr) << "no model before init";
    EXPECT_EQ(hub->GetGroupModel(), nullptr);
    ASSERT_TRUE(hub->init("VelkaConnect", "P", "1"));
    EXPECT_NE(hub->GetRosterModel(), nullptr);
    EXPECT_NE(hub->GetGroupModel(), nullptr);
    EXPECT_NE(hub->GetFavoriteModel(), nullptr);
    EXPECT_NE(hub->getPresenceModel(), nullptr);
    EXPECT_NE(hub->getGroupShareFileModel(), nullptr);
    ASSERT_NE(hub->getPresenceManager(), nullptr);
    EXPECT_FALSE(hub->getPresenceManager()->getTimer()->isActive()); // made, never started
    // The people models and handlers read the account through the hub.
    hub->getUserAccount()->changeCurrentAccount("alice", "pw", 1);
    EXPECT_EQ(IPeopleHost::userId(), "alice");
    ASSERT_NE(IUserHandlerContext::installed(), nullptr);
    EXPECT_EQ(IUserHandlerContext::installed()->userRosterModel(), hub->GetRosterModel());
    EXPECT_EQ(IUserHandlerContext::installed()->userServerURL(), hub->getUserServerURL());
    hub->setLoginHrefServerURL("https://links.example/mam-api");
    EXPECT_EQ(IUserHandlerContext::installed()->userLoginHrefServerURL(),
              "https://links.example/mam-api");
    // Both contexts must be withdrawn with the hub, since a caller that still found one would
    // reach models that are gone.
    CIMModels::Release();
    EXPECT_EQ(IPeopleHost::installed(), nullptr);
    EXPECT_EQ(IUserHandlerContext::installed(), nullptr);
}

TEST_F(ModelHub, GroupsAreNamedByTheGroupModel)
{
    CIMModels *hub = CIMModels::GetInstance();
    ASSERT_TRUE(hub->init("VelkaConnect", "P", "1"));
    CTeamParam team;
    team.setTeamId("1234567890123456");
    team.setName("Tea club");
    hub->GetGroupModel()->addGroup(team);
    // A 16-digit id the group model knows gets the team's name, with the type unknown or given as
    // a discussion; one it doesn't know falls back to the id itself.
    EXPECT_EQ(hub->getDisplayNameByJID("1234567890123456", JID_TYPE_UNKNOWN), "Tea club");
    EXPECT_EQ(hub->getDisplayNameByJID("1234567890123456", JID_TYPE_DISCUSSION), "Tea club");
    EXPECT_EQ(hub->getDisplayNameByJID("6543210987654321", JID_TYPE_UNKNOWN), "6543210987654321");
}

// saveDB writes the team cache with the user's other stores, also at Release.
TEST_F(ModelHub, SavingTheAccountWritesTheTeamCache)
{
    CIMModels *hub = CIMModels::GetInstance();
    ASSERT_TRUE(hub->init("VelkaConnect", "P", "1"));
    hub->getUserAccount()->changeCurrentAccount("alice", "pw", 1);
    const QString cache = hub->getUserHomePath() + "groupinfo.json";
    CTeamParam team;
    team.setTeamId("1234567890123456");
    hub->GetGroupModel()->addGroup(team);
    hub->getUserAccount()->saveDB();
    EXPECT_TRUE(kxtest::readFile(cache).contains("1234567890123456"));

    // Added after the explicit saveDB, so this team can reach the file only through the save that
    // Release makes.
    team.setTeamId("2234567890123456");
    hub->GetGroupModel()->addGroup(team);
    CIMModels::Release();
    EXPECT_TRUE(kxtest::readFile(cache).contains("2234567890123456"));
}

// The task-management service's base comes from the installation settings unless the client
// named one itself.
TEST_F(ModelHub, TaskmngServerComesFromTheSettingsUnlessTheClientSetIt)
{
    CIMModels *hub = CIMModels::GetInstance();
    ASSERT_TRUE(hub->init("VelkaConnect", "P", "1"));
    EXPECT_FALSE(hub->getTaskmngServerURL().isEmpty());
    EXPECT_EQ(hub->getTaskmngServerURL(), hub->getSystemSettings()->getTaskmngServerUrl());

    hub->setTaskmngServerURL(QStringLiteral("https://tasks.example:8443"));
    // A second init runs on the same hub, with no Release between, and must leave the URL the
    // client set untouched.
    ASSERT_TRUE(hub->init("VelkaConnect", "P", "1"));
    EXPECT_EQ(hub->getTaskmngServerURL(), "https://tasks.example:8443");
}
