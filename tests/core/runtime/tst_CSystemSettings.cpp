/*
 * Drives CSystemSettings through its whole cycle: ini text goes into a temporary folder, an object
 * loads it, the getters are compared, and the object often saves so that a second object can read
 * the result back. Two places can hold sys_prod.ini, the installation folder and the user's data
 * folder, and many cases turn on which one is read. Known folders, autostart and system facts are
 * replaced through KxPlatform for the life of the fixture, so a settings object has to be created
 * while the fixture stands. The later tests compare whole saved files byte for byte and walk the
 * table of keys.
 */
#include "KxTestSupport.h"
#include "SettingsTableWalk.h"
#include "platform/CAutoStart.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeAutoStart.h"
#include "platform/fakes/FakeKnownFolders.h"
#include "platform/fakes/FakeOsFacts.h"
#include "runtime/CKxSecretMask.h"
#include "runtime/CStringCipher.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives each test its own temporary folder tree and platform fakes. A test writes the ini text it
// needs before it calls loadSettings(), because make() returns an object that has not read
// anything yet.
class SystemSettingsTest : public ::testing::Test
{
protected:
    // The initialisers follow the order in which the members are declared, which is the order C++
    // uses whatever is written here. m_folders needs the path of m_root, and the three scopes need
    // the fakes, so the folder comes first and the scopes last.
    SystemSettingsTest()
        : m_folders(std::make_shared<FakeKnownFolders>(m_root.path()))
        , m_autoStart(std::make_shared<FakeAutoStart>())
        , m_os(std::make_shared<FakeOsFacts>())
        , m_foldersScope(&KxPlatform::setKnownFolders, m_folders)
        , m_autoStartScope(&KxPlatform::setAutoStart, m_autoStart)
        , m_osScope(&KxPlatform::setOsFacts, m_os)
    {
        // The slash at the end is needed: userCopy() appends the file name directly. Without it
        // the tests would look for "datasys_prod.ini" beside the folder.
        m_dataPath = m_root.path() + QStringLiteral("/data/");
        // The data folder is created up front, so a save in a test starts with an existing folder
        // even when no user copy was written.
        QDir().mkpath(m_dataPath);
    }

    // Asks the fake instead of repeating its layout, so the tests and the code under test agree on
    // where the program lives.
    QString programDir() const { return m_folders->applicationDir(); }
    QString installationCopy() const
    {
        return programDir() + QStringLiteral("/settings/sys_prod.ini");
    }
    QString userCopy() const { return m_dataPath + QStringLiteral("sys_prod.ini"); }

    // Returns void because the ASSERT macros need a void function. A failed write ends this helper
    // but not the test that called it, so a later mismatch in the same test may just follow from
    // the missing file.
    void writeInstallation(const QByteArray &text)
    {
        ASSERT_TRUE(kxtest::writeFile(installationCopy(), text));
    }
    void writeUser(const QByteArray &text) { ASSERT_TRUE(kxtest::writeFile(userCopy(), text)); }

    // A settings object placed as the model hub places it.
    std::unique_ptr<CSystemSettings> make()
    {
        // The application name is also the name of the autostart entry, which the autostart tests
        // look up as "VelkaConnect". The data path decides where the user copy is read and saved;
        // an object without one cannot save.
        auto s = std::make_unique<CSystemSettings>();
        s->setApplicationName(QStringLiteral("VelkaConnect"));
        s->setDataPath(m_dataPath);
        return s;
    }

    // Declared first because the other paths are built from it, and therefore destroyed last,
    // after everything that may still point into the folder.
    kxtest::TempDataRoot m_root;
    QString m_dataPath;
    std::shared_ptr<FakeKnownFolders> m_folders;
    // Kept as the concrete fake, not as the interface, so that tests can look into the entries,
    // plant one, take the write right away and count writes.
    std::shared_ptr<FakeAutoStart> m_autoStart;
    std::shared_ptr<FakeOsFacts> m_os;
    // The scopes stand after the fakes, so they are destroyed before them. Keep new overrides
    // below the object they install.
    KxPlatform::ScopedOverride<IKnownFolders> m_foldersScope;
    KxPlatform::ScopedOverride<IAutoStart> m_autoStartScope;
    KxPlatform::ScopedOverride<IOsFacts> m_osScope;
};

} // namespace

// With neither copy on disk, loading must leave the built-in values alone. This differs from a
// file that exists but lacks a key, where the value can become false, -1 or empty.
TEST_F(SystemSettingsTest, DefaultsStandWithoutAnyFile)
{
    auto s = make();
    // Checked before and after loadSettings(), to show that the defaults come from construction
    // and that loading without a file does not disturb them.
    EXPECT_TRUE(s->IsTestServer);
    EXPECT_EQ(s->getLanguage(), 0);
    s->loadSettings();
    EXPECT_TRUE(s->IsTestServer);
    EXPECT_TRUE(s->isMinimizeWhenClose());
    EXPECT_TRUE(s->isOpenLogHotKey());
    EXPECT_FALSE(s->isAutoStartup());
    EXPECT_FALSE(s->isEnableAutoStartup()); // not even looked up
    EXPECT_EQ(s->getLanguage(), 0);
    EXPECT_EQ(s->getSsoToken(), QStringLiteral("velka_sso_token"));
    EXPECT_EQ(s->getNetDiskApiTokenName(), QStringLiteral("velka_sso_token"));
    EXPECT_EQ(s->getOpenLogHotKey(), QStringLiteral("Ctrl+Shift+Alt+d"));
    EXPECT_EQ(s->getUserServerPort(), 8443);
    EXPECT_EQ(s->getFileServerPort(), 6102);
    EXPECT_FALSE(s->getUserServerIP().isEmpty());
    EXPECT_FALSE(s->getFileServerIP().isEmpty());
    // The message servers have no built-in default, unlike the user and file servers above. An
    // empty list answers with an empty address and port 0 instead of failing on a missing first
    // element.
    EXPECT_EQ(s->getMsgServerIP(), QString());
    EXPECT_EQ(s->getMsgServerPort(), 0);
    EXPECT_EQ(s->getVNCRepeaterServerIP(), QString());
    EXPECT_TRUE(
        s->getUserInfoUrl().endsWith(QStringLiteral("/mapservice/user/detail?uid=%1&ssoToken=%2")));
    EXPECT_TRUE(s->getZevServiceDataUrl().contains(
        QStringLiteral("/zev/sys/common/datajson.jsp?s_bean=sysNotifyCountService&url=")));
    EXPECT_TRUE(s->getZevServiceDataUrl().endsWith(QStringLiteral("&cookie=ObSSOCookie")));
    EXPECT_TRUE(s->getZevTobeReadUrl().endsWith(QStringLiteral("tdType=1")));
    EXPECT_TRUE(s->getMapServerUrl().endsWith(QStringLiteral("/api/")));
    EXPECT_TRUE(s->getSNServerUrl().endsWith(QStringLiteral("/mpm-api")));
    // Just the lengths are compared here: 16 characters, 11 characters and 8 bytes. The session
    // key's length is also a rule for loading, since a configured key of another length is
    // refused.
    EXPECT_EQ(s->getMsgSessionKey().size(), 16);
    EXPECT_EQ(s->getSignKey().size(), 11);
    EXPECT_EQ(s->getSsoTokenKey().size(), 8);
    // Saved passwords are written and read under one key, whoever asks for its default.
    EXPECT_EQ(s->getPasswordCipherKey(), CStringCipher::defaultKey());
    EXPECT_TRUE(s->getCaCertificatesFile().isEmpty());
    EXPECT_EQ(s->getOSVersionText(), QStringLiteral("10"));
    EXPECT_TRUE(s->getMapAccessToken().isEmpty());
    EXPECT_TRUE(s->getSecretKey().isEmpty());
    EXPECT_EQ(s->getSecrectGotTime(), 0u);
}

// There is no user copy here, so the installation copy is read. The text mixes good values with an
// empty URL, a port of 0 and lists with empty parts, to show which of them replace a default.
TEST_F(SystemSettingsTest, ReadsTheHandWrittenInstallationCopy)
{
    writeInstallation("[sys]\n"
                      "AppKey=ent-001\n"
                      "MinimizeWhenClose=false\n"
                      "OpenLogKey=true\n"
                      "x-identity=VELKA\n"
                      "\n"
                      "[zev]\n"
                      "SsoToken=portal_token\n"
                      "ZevIndexUrl=https://portal.test/index.jsp\n"
                      "ZevMailUrl=\n"
                      "Language=1\n"
                      "\n"
                      "[network]\n"
                      "msg_server_ip=a,,b,\n"
                      "msg_server_port=1,2\n"
                      "vnc_repeaterserver_ip=r1,r2\n"
                      "user_server_ip=10.9.9.9\n"
                      "user_server_port=0\n"
                      "file_server_port=7000\n");
    auto s = make();
    // Taken before loading, so that the check below compares with the real default and needs no
    // copy of the URL in the test.
    const QString defaultMail = s->getZevMailUrl();
    // The app key is available before loadSettings(), so code that needs just this value does not
    // depend on the load having happened.
    EXPECT_EQ(s->getAppKey(), QStringLiteral("ent-001"));
    s->loadSettings();
    EXPECT_FALSE(s->isMinimizeWhenClose());
    EXPECT_TRUE(s->isOpenLogHotKey());
    EXPECT_EQ(s->getXIdentity(), QStringLiteral("VELKA"));
    EXPECT_EQ(s->getSsoToken(), QStringLiteral("portal_token"));
    EXPECT_EQ(s->getZevIndexUrl(), QStringLiteral("https://portal.test/index.jsp"));
    EXPECT_EQ(s->getZevMailUrl(), defaultMail); // an empty value keeps the default
    EXPECT_EQ(s->getLanguage(), 1);
    // "a,,b," has four parts, two of them empty. These are dropped before pairing, so a meets port
    // 1 and b meets port 2. If the empty parts kept their places, b would stand at index 2, where
    // "1,2" has no port.
    ASSERT_EQ(s->getMsgServers().size(), 2);
    EXPECT_EQ(*s->getMsgServers().at(0), CServerInfo(QStringLiteral("a"), 1));
    EXPECT_EQ(*s->getMsgServers().at(1), CServerInfo(QStringLiteral("b"), 2));
    EXPECT_EQ(s->getMsgServerIP(), QStringLiteral("a"));
    EXPECT_EQ(s->getMsgServerPort(), 1);
    // Unlike the message servers, this value is not split at commas: "r1,r2" comes back as one
    // entry. The writer matches this by saving a single address.
    EXPECT_EQ(s->getVNCRepeaterServerIPs(), QStringList { QStringLiteral("r1,r2") });
    EXPECT_EQ(s->getUserServerIP(), QStringLiteral("10.9.9.9"));
    EXPECT_EQ(s->getUserServerPort(), 8443); // 0 keeps the default
    EXPECT_EQ(s->getFileServerPort(), 7000);
}

// Addresses and ports are two parallel lists joined by position. The list is taken over when both
// have the same number of parts; otherwise it stays as it was, so no server ends up with a port
// meant for another.
TEST_F(SystemSettingsTest, MessageServerListsByTable)
{
    struct Case
    {
        const char *name;
        QByteArray ips;
        QByteArray ports;
        QList<CServerInfo> expected; // empty: the list stays as it was (empty)
    };
    // Traced examples: "a , b" with "1, 2" is trimmed to a:1 and b:2. "a,b" with "1" has two
    // addresses for one port, so nothing is taken. "a" with "x" has matching counts, so the server
    // is kept, with port 0 for the text that is no number.
    const Case cases[] = {
        { "two and two", "a,b", "1,2", { { "a", 1 }, { "b", 2 } } },
        { "trailing commas as saved", "a,b,", "1,2,", { { "a", 1 }, { "b", 2 } } },
        { "quoted as Qt writes it", "\"a,b,\"", "\"1,2,\"", { { "a", 1 }, { "b", 2 } } },
        { "blanks around parts", "a , b", "1, 2", { { "a", 1 }, { "b", 2 } } },
        { "two servers, one port", "a,b", "1", {} },
        { "no servers", "", "1", {} },
        { "port that is no number", "a", "x", { { "a", 0 } } },
        { "single", "h", "5222", { { "h", 5222 } } },
    };
    for (const Case &c : cases) {
        writeUser("[network]\nmsg_server_ip=" + c.ips + "\nmsg_server_port=" + c.ports + "\n");
        // A fresh object for every row, because a refused list leaves the earlier one in place and
        // would otherwise show the servers of the row before.
        auto s = make();
        s->loadSettings();
        // getMsgServers() hands out pointers, so the records are copied by value; comparing the
        // pointers would compare addresses and not the contents.
        QList<CServerInfo> got;
        for (const CServerInfo *server : s->getMsgServers())
            got << *server;
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// The two copies are not merged. Once the user copy exists, a key it lacks is not looked up in the
// installation copy, and for the keys checked here the built-in default does not stand either.
TEST_F(SystemSettingsTest, UserCopyIsPreferredAndMissingKeysFollowTheRules)
{
    writeInstallation("[sys]\nAppKey=ent-001\nMinimizeWhenClose=true\n[zev]\nLanguage=2\n");
    writeUser("[sys]\nOpenLogKey=true\n[zev]\nZevIndexUrl=https://u/\n");
    auto s = make();
    s->loadSettings();
    // The user copy has no MinimizeWhenClose: false, although the default is true.
    EXPECT_FALSE(s->isMinimizeWhenClose());
    EXPECT_TRUE(s->isOpenLogHotKey());
    // The installation copy says 2 and the built-in default is 0, yet a Language missing from the
    // user copy reads as -1. Likewise the token name becomes empty, while a URL that is present
    // but empty would have kept its default.
    EXPECT_EQ(s->getLanguage(), -1);
    EXPECT_EQ(s->getSsoToken(), QString());
    EXPECT_EQ(s->getZevIndexUrl(), QStringLiteral("https://u/"));
    // The app key always comes from the installation copy.
    EXPECT_EQ(s->getAppKey(), QStringLiteral("ent-001"));
}

// Sets values of several kinds, saves, checks the text and the file mode, then loads into a second
// object and saves again. The second save catches a value that reads back correctly but is written
// differently the next time.
TEST_F(SystemSettingsTest, SavesAFileThatReadsBackTheSame)
{
    writeInstallation("[sys]\nAppKey=ent-001\n");
    auto s = make();
    EXPECT_EQ(s->getAppKey(), QStringLiteral("ent-001"));
    // The records are made with new and the test keeps no pointer to them and does not delete
    // them: the settings object is treated as their owner from here on.
    s->setMsgServers({ new CServerInfo(QStringLiteral("10.0.0.1"), 5222),
        new CServerInfo(QStringLiteral("10.0.0.2"), 5223) });
    // Two repeaters go in but the file holds one, so the reloaded object below is expected to know
    // rep1 alone.
    s->addVNCRepeaterServerIP({ QStringLiteral("rep1"), QStringLiteral("rep2") });
    s->setLanguage(2);
    s->setXIdentity(QStringLiteral("VELKA"));
    s->setMinimizeWhenClose(false);
    s->setOptnLogHotKey(QStringLiteral("Ctrl+Shift+D"));
    // These three values stand for what a login supplies. They are set before the save so that the
    // checks further down can show that none of them reaches the disk.
    s->setMapAccessToken(QStringLiteral("access-token-value"));
    s->setSecretKey(QStringLiteral("secret-key-value"));
    s->setMapServerUrl(QStringLiteral("https://from-login/"));
    ASSERT_TRUE(s->saveSettings());

    const QByteArray text = kxtest::readFile(userCopy());
    EXPECT_FALSE(text.contains("AppKey"));
    // The line breaks at both ends make this match a complete line. The comma after the last
    // address belongs to the format, and the reader copes with it by dropping empty parts.
    EXPECT_TRUE(text.contains("\nmsg_server_ip=10.0.0.1,10.0.0.2,\n"));
    EXPECT_TRUE(text.contains("\nmsg_server_port=5222,5223,\n"));
    EXPECT_TRUE(text.contains("\nvnc_repeaterserver_ip=rep1\n"));
    EXPECT_TRUE(text.startsWith("[sys]\nAutoStartup=false\nMinimizeWhenClose=false\n"));
    for (const char *group : { "[sys]", "[zev]", "[network]" }) {
        // Cuts out one section: from its header up to the line break before the next header, or up
        // to the end of the text when no header follows. Sections are separated by a blank line,
        // so the break that ends "size=0" stays inside the slice and the search with both line
        // breaks can match.
        const int start = text.indexOf(group);
        ASSERT_GE(start, 0) << group;
        int end = text.indexOf("\n[", start + 1);
        if (end < 0)
            end = text.size();
        EXPECT_TRUE(text.mid(start, end - start).contains("\nsize=0\n")) << group;
    }
    // The login state lives in memory only.
    EXPECT_FALSE(text.contains("access-token-value"));
    EXPECT_FALSE(text.contains("secret-key-value"));
    EXPECT_FALSE(text.contains("from-login"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(userCopy()).constData(), &st), 0);
    // The mask 0777 strips the file type from st_mode and leaves the permission bits. 0600 means
    // that the owner may read and write and nobody else may do either, which matters because the
    // file holds keys.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto again = make();
    again->loadSettings();
    ASSERT_EQ(again->getMsgServers().size(), 2);
    EXPECT_EQ(*again->getMsgServers().at(1), CServerInfo(QStringLiteral("10.0.0.2"), 5223));
    EXPECT_EQ(again->getVNCRepeaterServerIPs(), QStringList { QStringLiteral("rep1") });
    EXPECT_EQ(again->getLanguage(), 2);
    EXPECT_EQ(again->getXIdentity(), QStringLiteral("VELKA"));
    EXPECT_FALSE(again->isMinimizeWhenClose());
    EXPECT_EQ(again->getOpenLogHotKey(), QStringLiteral("Ctrl+Shift+D"));
    // These values were not set by the test. They show that defaults are written out and come back
    // unchanged, including the cipher key, without which passwords saved earlier could not be
    // read.
    EXPECT_EQ(again->getZevServiceUrl(), s->getZevServiceUrl());
    EXPECT_EQ(again->getMsgSessionKey(), s->getMsgSessionKey());
    EXPECT_EQ(again->getPasswordCipherKey(), s->getPasswordCipherKey());
    EXPECT_EQ(again->getSsoTokenKey(), s->getSsoTokenKey());
    // The key was left out of the saved text, so this value can only come from the installation
    // copy, although the rest now comes from the user copy.
    EXPECT_EQ(again->getAppKey(), QStringLiteral("ent-001"));

    // Saving the reloaded settings writes the same bytes.
    ASSERT_TRUE(again->saveSettings());
    EXPECT_EQ(kxtest::readFile(userCopy()), text);
}

// Built directly and not with make(), so no data path is set. The save must report failure and the
// file path must be empty, not a bare file name that would land in the working folder.
TEST_F(SystemSettingsTest, NothingIsSavedWithoutADataFolder)
{
    CSystemSettings s;
    EXPECT_FALSE(s.saveSettings());
    EXPECT_TRUE(s.userFilePath().isEmpty());
}

// Follows the switch through its states: no entry, entry written, entry removed, entry pointing to
// a missing program, and no right to write. New objects do the reading, so the state has to pass
// through the entry or the file and not through memory.
TEST_F(SystemSettingsTest, StartsWithTheSessionThroughTheAutostartEntry)
{
    // A file has to exist here: without one, loading does not look at autostart at all and the
    // first check below would find it disabled.
    writeUser("[sys]\nMinimizeWhenClose=true\n");
    const QString program = programDir() + QStringLiteral("/VelkaConnect");
    // The program must really be there, because an entry whose program is missing counts as
    // switched off. The content does not matter.
    ASSERT_TRUE(kxtest::writeFile(program, "#!"));

    auto s = make();
    s->loadSettings();
    EXPECT_TRUE(s->isEnableAutoStartup());
    EXPECT_FALSE(s->isAutoStartup());

    s->setAutoStartup(true);
    ASSERT_TRUE(s->saveSettings());
    EXPECT_EQ(m_autoStart->registeredProgram(QStringLiteral("VelkaConnect")), program);

    auto loaded = make();
    loaded->loadSettings();
    EXPECT_TRUE(loaded->isAutoStartup());

    loaded->setAutoStartup(false);
    ASSERT_TRUE(loaded->saveSettings());
    EXPECT_TRUE(m_autoStart->registeredProgram(QStringLiteral("VelkaConnect")).isEmpty());

    // An entry naming a program that is gone does not switch it on.
    m_autoStart->setEntry(QStringLiteral("VelkaConnect"), programDir() + QStringLiteral("/gone"));
    auto stale = make();
    stale->loadSettings();
    EXPECT_FALSE(stale->isAutoStartup());

    // Without the right nothing is changed and nothing is reported.
    m_autoStart->setCanWrite(false);
    // Remembered after the right is taken away, so the final comparison covers just what the
    // locked object does. Saving still returns true there: the settings file is written and the
    // autostart step is left out.
    const int writes = m_autoStart->writes();
    auto locked = make();
    locked->loadSettings();
    EXPECT_FALSE(locked->isEnableAutoStartup());
    locked->setAutoStartup(true);
    EXPECT_TRUE(locked->saveSettings());
    EXPECT_EQ(m_autoStart->writes(), writes);
}

// Setting message servers replaces the whole list, except that an empty list is ignored; a login
// that reports no servers therefore cannot wipe the known ones. The repeaters drop duplicates and
// keep the order of first appearance.
TEST_F(SystemSettingsTest, ServerListsAndRepeaters)
{
    CSystemSettings s;
    s.setMsgServers({});
    EXPECT_TRUE(s.getMsgServers().isEmpty());
    s.setMsgServers({ new CServerInfo(QStringLiteral("a"), 1) });
    s.setMsgServers({});
    ASSERT_EQ(s.getMsgServers().size(), 1); // an empty list changes nothing
    s.setMsgServers(
        { new CServerInfo(QStringLiteral("b"), 2), new CServerInfo(QStringLiteral("c"), 3) });
    EXPECT_EQ(s.getMsgServerIP(), QStringLiteral("b"));
    EXPECT_EQ(s.getMsgServerPort(), 2);

    s.addVNCRepeaterServerIP({});
    EXPECT_TRUE(s.getVNCRepeaterServerIPs().isEmpty());
    s.addVNCRepeaterServerIP({ QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r1") });
    EXPECT_EQ(
        s.getVNCRepeaterServerIPs(), (QStringList { QStringLiteral("r1"), QStringLiteral("r2") }));
    // The getter may return a different repeater on each call, so one call proves little. The set
    // gathered over 200 calls must hold both addresses and nothing else; if both were equally
    // likely, missing one would have a chance of 2 * 0.5^200.
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(s.getVNCRepeaterServerIP());
    EXPECT_EQ(seen, (QSet<QString> { QStringLiteral("r1"), QStringLiteral("r2") }));
}

// The object holds pointers to its server records, so a copy needs records of its own. Both ways
// of copying are covered, the copy constructor for b and the assignment for c, before the source
// is changed.
TEST_F(SystemSettingsTest, CopiesAreIndependent)
{
    CSystemSettings a;
    a.setMsgServers({ new CServerInfo(QStringLiteral("a"), 1) });
    a.setSecretKey(QStringLiteral("k"));
    CSystemSettings b(a);
    CSystemSettings c;
    c = a;
    a.setMsgServers({ new CServerInfo(QStringLiteral("z"), 9) });
    a.setSecretKey(QStringLiteral("changed"));
    EXPECT_EQ(b.getMsgServerIP(), QStringLiteral("a"));
    EXPECT_EQ(c.getMsgServerIP(), QStringLiteral("a"));
    EXPECT_EQ(b.getSecretKey(), QStringLiteral("k"));
    EXPECT_NE(b.getMsgServers().first(), a.getMsgServers().first());
    CSystemSettings &same = c; // through a reference: compilers warn on a plain c = c
    // An assignment that cleared its own records before copying would have nothing left to copy in
    // this case; port 1 shows that the record survived.
    c = same; // self-assignment keeps the records
    EXPECT_EQ(c.getMsgServerPort(), 1);
}

// The version text has a reach beyond the object: CUtil::GetOSVersion() takes no settings object
// and still reports the configured 11 after the load.
TEST_F(SystemSettingsTest, OsVersionTextComesFromTheSettings)
{
    writeUser("[sys]\nOSVersion=11\n");
    auto s = make();
    s->loadSettings();
    EXPECT_EQ(s->getOSVersionText(), QStringLiteral("11"));
    EXPECT_EQ(CUtil::GetOSVersion(), QStringLiteral("11"));
}

// Mixes acceptable and unacceptable values. A refused value leaves the default standing, and the
// log must not repeat it, since a warning about a bad key would otherwise put the key itself into
// the log.
TEST_F(SystemSettingsTest, SharedKeysAreCheckedAndNeverLogged)
{
    // The bad values fail for different reasons: "short-SECRET" has 12 characters instead of 16,
    // the token key has 16 characters that are not hexadecimal digits, the VNC password has 10
    // characters where 7 are allowed, and 70000 lies above 65535, the highest port. The three
    // refused texts contain SECRET in capitals, so the search through the log below would find
    // them.
    writeUser("[security]\n"
              "MsgSessionKey=short-SECRET\n"
              "PasswordCipherKey=0x0123456789ABCDEF\n"
              "SignKey=SignSecret1\n"
              "SsoTokenKey=SSOKEYSECRETXYZW\n"
              "VncAccessPassword=VNCSECRET8\n"
              "[network]\nvnc_server_port=70000\nvnc_repeater_port=5999\n"
              "[map]\nStaticMapKey=abcdef0123456789abcdef0123456789\n");
    auto s = make();
    const QString defaultSessionKey = s->getMsgSessionKey();
    const QByteArray defaultSsoKey = s->getSsoTokenKey();
    // Started right before loading and stopped right after it, so the lines examined are those the
    // load itself produced.
    kxtest::MessageCapture capture;
    s->loadSettings();
    capture.stop();

    EXPECT_EQ(s->getMsgSessionKey(), defaultSessionKey); // not 16 characters
    EXPECT_EQ(s->getPasswordCipherKey(), Q_UINT64_C(0x0123456789ABCDEF));
    EXPECT_EQ(s->getSignKey(), QStringLiteral("SignSecret1"));
    EXPECT_EQ(s->getSsoTokenKey(), defaultSsoKey); // not hexadecimal
    EXPECT_EQ(s->getStaticMapKey(), QStringLiteral("abcdef0123456789abcdef0123456789"));
    EXPECT_TRUE(s->getVNCAccessPassword().isEmpty()); // more than the engines' 7 characters
    EXPECT_EQ(s->getVNCServerPort(), 5900);            // no port
    EXPECT_EQ(s->getVNCRepeaterPort(), 5999);
    for (const QString &line : capture.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("SECRET"))) << qPrintable(line);
        EXPECT_FALSE(line.contains(QStringLiteral("SSOKEY"))) << qPrintable(line);
    }
}

// The installation's names of its tokens (the portal's cookie, the net disk's) are masked like
// the built-in ones once the settings are read.
TEST_F(SystemSettingsTest, ConfiguredTokenNamesAreMasked)
{
    writeUser("[zev]\nSsoToken=acme_portal_sso\nNetDiskTokenname=acme_disk_auth\n");
    const QString line = QStringLiteral("GET /x?acme_portal_sso=SECRET1&acme_disk_auth=SECRET2");
    // The unmasked result before loading shows that these names are not built in. mask() is
    // static, so the names learned by a load outlive the settings object; a test like this needs
    // names that no earlier load in the process has used.
    EXPECT_EQ(CKxSecretMask::mask(line), line);
    auto s = make();
    s->loadSettings();
    EXPECT_EQ(s->getSsoToken(), QStringLiteral("acme_portal_sso"));
    EXPECT_EQ(
        CKxSecretMask::mask(line), QStringLiteral("GET /x?acme_portal_sso=***&acme_disk_auth=***"));
}

// Runs the same switch through the real CAutoStart, with its configuration folder moved into the
// temporary tree so that the desktop of whoever runs the tests is left alone.
TEST_F(SystemSettingsTest, AutostartEntryOnTheDesktop)
{
    auto desktop = std::make_shared<CAutoStart>(m_root.path() + QStringLiteral("/config"));
    // This override lies on top of the one made by the fixture. As a local object it ends with the
    // test body, before the fixture's own scopes are destroyed.
    KxPlatform::ScopedOverride<IAutoStart> scope(&KxPlatform::setAutoStart, desktop);
    const QString program = programDir() + QStringLiteral("/VelkaConnect");
    ASSERT_TRUE(kxtest::writeFile(program, "#!"));
    const QString entry = m_root.path() + QStringLiteral("/config/autostart/VelkaConnect.desktop");

    auto s = make();
    s->setAutoStartup(true);
    ASSERT_TRUE(s->saveSettings());
    // Compares a complete Exec line with the full program path; the bare program name would not
    // pass.
    EXPECT_TRUE(kxtest::readFile(entry).contains("\nExec=" + program.toUtf8() + "\n"));
    auto loaded = make();
    loaded->loadSettings();
    EXPECT_TRUE(loaded->isEnableAutoStartup());
    EXPECT_TRUE(loaded->isAutoStartup());
    loaded->setAutoStartup(false);
    ASSERT_TRUE(loaded->saveSettings());
    EXPECT_FALSE(QFileInfo::exists(entry));
}

namespace {

// A user copy that sets every key the file knows to a value of its own.
const QByteArray kEveryKeySet = "[sys]\n"
                                "AutoStartup=false\n"
                                "MinimizeWhenClose=false\n"
                                "OpenLogKey=false\n"
                                "x-identity=\"VELKA; \\\"one\\\"\"\n"
                                "OSVersion=11\n"
                                "[zev]\n"
                                "SsoToken=tok\n"
                                "ZevServiceUrl=https://z.test/service/\n"
                                "ZevServiceDataUrl=\"https://z.test/data?a=1&b=2,3\"\n"
                                "ZevTobeDoneUrl=https://z.test/done\n"
                                "ZevTobeReadUrl=https://z.test/read\n"
                                "ZevMailUrl=https://z.test/mail\n"
                                "ZevIndexUrl=https://z.test/index\n"
                                "UserInfoUrl=https://z.test/user?uid=%1&t=%2\n"
                                "RV7300Url=https://z.test/rv\n"
                                "4AToken=https://z.test/4a\n"
                                "4ATokenNamespace=urn:z.test:sso\n"
                                "MAPUrl=https://z.test/map/\n"
                                "NetDiskApi=https://z.test/disk/\n"
                                "NetDiskTokenname=disk_token\n"
                                "TaskmngUrl=https://z.test/task#\n"
                                "OldVersionUrl=https://z.test/old\n"
                                "OpenLogHotKey=Ctrl+Alt+L\n"
                                "UserActionUrl=https://z.test/actions\n"
                                "Language=2\n"
                                "SNArticleDetailUrl=https://z.test/sn/\n"
                                "SNBaseUrl=https://z.test/sn-api\n"
                                "TaskmngServerUrl=https://z.test:8080\n"
                                "[network]\n"
                                "msg_server_ip=h1,h2,\n"
                                "msg_server_port=5222,5223,\n"
                                "vnc_repeaterserver_ip=rep1\n"
                                "user_server_ip=10.1.1.1\n"
                                "user_server_port=9443\n"
                                "file_server_ip=10.1.1.2\n"
                                "file_server_port=7102\n"
                                "ca_certificates=/etc/velka/ca.pem\n"
                                "[security]\n"
                                "MsgSessionKey=0123456789abcdef\n"
                                "PazyesxwXuscyrVgp=0z43U4L6U2Y2Q1O599\n"
                                "SignKey=SignKey0001\n"
                                "SsoTokenKey=0102030405a6b7c8\n"
                                "[map]\n"
                                "StaticMapUrl=https://m.test/static\n"
                                "StaticMapKey=static-key\n"
                                "NaviUrl=https://m.test/navi?d=%2,%1&n=%3&key=\n"
                                "WebMapKey=web-key\n";

// The sections no case sets, written last with their defaults.
const QByteArray kSavedUnsetSections = "[directory]\n"
                                       "MaxEntryBytes=1073741824\n"
                                       "MaxArchiveBytes=4294967296\n"
                                       "size=0\n"
                                       "\n"
                                       "[download]\n"
                                       "MaxUrlBytes=33554432\n"
                                       "size=0\n"
                                       "\n"
                                       "[portal]\n"
                                       "TestTodoJid=service_no==7e0f3a91c2d84b56a1e9f0c3\n"
                                       "TestScheduleJid=service_no==7e0f3a91c2d84b56a1e9f0c4\n"
                                       "TestInfoReportJid=service_no==7e0f3a91c2d84b56a1e9f0c5\n"
                                       "TodoJid=service_no==4b8d2c06e5f7193a0d6c8e21\n"
                                       "ScheduleJid=service_no==4b8d2c06e5f7193a0d6c8e22\n"
                                       "InfoReportJid=service_no==4b8d2c06e5f7193a0d6c8e23\n"
                                       "size=0\n";

// What this writer has always written for the same values; files of earlier runs and the
// installation's tools read exactly these bytes.
const QByteArray kSavedDefaults
    = "[sys]\n"
      "AutoStartup=false\n"
      "MinimizeWhenClose=true\n"
      "OpenLogKey=true\n"
      "x-identity=\n"
      "OSVersion=10\n"
      "size=0\n"
      "\n"
      "[zev]\n"
      "SsoToken=velka_sso_token\n"
      "ZevServiceUrl=https://map.velka.example/mapservice/serviceNo/\n"
      "ZevServiceDataUrl=https://portal.velka.example/zev/sys/common/"
      "datajson.jsp?s_bean=sysNotifyCountService&url=https://"
      "mail.velka.example&cookie=ObSSOCookie\n"
      "ZevTobeDoneUrl=https://portal.velka.example/sys/velka2/include/"
      "popup_todoSumbit.jsp?tdType=0\n"
      "ZevTobeReadUrl=https://portal.velka.example/sys/velka2/include/"
      "popup_todoSumbit.jsp?tdType=1\n"
      "ZevMailUrl=https://mail.velka.example/coremail/cmcu_addon/webmailsso.jsp\n"
      "ZevIndexUrl=https://portal.velka.example/index.jsp\n"
      "UserInfoUrl=https://map.velka.example/mapservice/user/detail?uid=%1&ssoToken=%2\n"
      "RV7300Url=https://portal.velka.example/sys/velka2/rv7300/faultReport.jsp\n"
      "4AToken=https://idm.velka.example/velkaidm-ssows/sumwebservice/accessServiceImpl/\n"
      "4ATokenNamespace=http://sumwebservice.velkaidm.velka.example/\n"
      "MAPUrl=https://map.velka.example/\n"
      "NetDiskApi=https://disk.velka.example/\n"
      "NetDiskTokenname=velka_sso_token\n"
      "TaskmngUrl=https://web.velka.example/h5-dev-taskManager-pc/index.html#\n"
      "OldVersionUrl=https://im.velka.example\n"
      "OpenLogHotKey=Ctrl+Shift+Alt+d\n"
      "UserActionUrl=https://actions.velka.example/kafka-producer/actions/sendmsg\n"
      "Language=0\n"
      "SNArticleDetailUrl=https://sn.velka.example/\n"
      "SNBaseUrl=https://api.velka.example/mpm-api\n"
      "TaskmngServerUrl=https://web.velka.example\n"
      "size=0\n"
      "\n"
      "[network]\n"
      "msg_server_ip=\n"
      "msg_server_port=\n"
      "user_server_ip=10.0.0.10\n"
      "user_server_port=8443\n"
      "file_server_ip=10.0.0.11\n"
      "file_server_port=6102\n"
      "ca_certificates=\n"
      "vnc_server_port=5900\n"
      "vnc_repeater_port=5901\n"
      "size=0\n"
      "\n"
      "[security]\n"
      "MsgSessionKey=VelkaTestKey0001\n"
      "PasswordCipherKey=3A7C19E4B25D8F06\n"
      "SignKey=VelkaSign01\n"
      "SsoTokenKey=56656C6B6153534F\n"
      "VncAccessPassword=\n"
      "size=0\n"
      "\n"
      "[map]\n"
      "StaticMapUrl=https://maps.velka.example\n"
      "StaticMapKey=00000000000000000000000000000000\n"
      "NaviUrl=https://maps.velka.example/navi/?dest=%2,%1&destName=%3&hideRouteIcon=1&key=\n"
      "WebMapKey=00000000000000000000000000000000\n"
      "size=0\n"
      "\n"
    + kSavedUnsetSections;

// Differs from the input where the writer settles on one form: the cipher key loses its 0x but
// keeps its leading zeros, the token key turns to capitals, and the URL loses its quotes while
// x-identity, with its semicolon and inner quotes, keeps them. AutoStartup=true and rep2 come from
// calls in the test. The shared tail must be defined above this constant, because objects in one
// source file are initialised in the order of their definition.
const QByteArray kSavedEveryKeySet = "[sys]\n"
                                     "AutoStartup=true\n"
                                     "MinimizeWhenClose=false\n"
                                     "OpenLogKey=false\n"
                                     "x-identity=\"VELKA; \\\"one\\\"\"\n"
                                     "OSVersion=11\n"
                                     "size=0\n"
                                     "\n"
                                     "[zev]\n"
                                     "SsoToken=tok\n"
                                     "ZevServiceUrl=https://z.test/service/\n"
                                     "ZevServiceDataUrl=https://z.test/data?a=1&b=2,3\n"
                                     "ZevTobeDoneUrl=https://z.test/done\n"
                                     "ZevTobeReadUrl=https://z.test/read\n"
                                     "ZevMailUrl=https://z.test/mail\n"
                                     "ZevIndexUrl=https://z.test/index\n"
                                     "UserInfoUrl=https://z.test/user?uid=%1&t=%2\n"
                                     "RV7300Url=https://z.test/rv\n"
                                     "4AToken=https://z.test/4a\n"
                                     "4ATokenNamespace=urn:z.test:sso\n"
                                     "MAPUrl=https://z.test/map/\n"
                                     "NetDiskApi=https://z.test/disk/\n"
                                     "NetDiskTokenname=disk_token\n"
                                     "TaskmngUrl=https://z.test/task#\n"
                                     "OldVersionUrl=https://z.test/old\n"
                                     "OpenLogHotKey=Ctrl+Alt+L\n"
                                     "UserActionUrl=https://z.test/actions\n"
                                     "Language=2\n"
                                     "SNArticleDetailUrl=https://z.test/sn/\n"
                                     "SNBaseUrl=https://z.test/sn-api\n"
                                     "TaskmngServerUrl=https://z.test:8080\n"
                                     "size=0\n"
                                     "\n"
                                     "[network]\n"
                                     "msg_server_ip=h1,h2,\n"
                                     "msg_server_port=5222,5223,\n"
                                     "vnc_repeaterserver_ip=rep2\n"
                                     "user_server_ip=10.1.1.1\n"
                                     "user_server_port=9443\n"
                                     "file_server_ip=10.1.1.2\n"
                                     "file_server_port=7102\n"
                                     "ca_certificates=/etc/velka/ca.pem\n"
                                     "vnc_server_port=5900\n"
                                     "vnc_repeater_port=5901\n"
                                     "size=0\n"
                                     "\n"
                                     "[security]\n"
                                     "MsgSessionKey=0123456789abcdef\n"
                                     "PasswordCipherKey=00A1B2C3D4E5F607\n"
                                     "SignKey=SignKey0001\n"
                                     "SsoTokenKey=0102030405A6B7C8\n"
                                     "VncAccessPassword=\n"
                                     "size=0\n"
                                     "\n"
                                     "[map]\n"
                                     "StaticMapUrl=https://m.test/static\n"
                                     "StaticMapKey=static-key\n"
                                     "NaviUrl=https://m.test/navi?d=%2,%1&n=%3&key=\n"
                                     "WebMapKey=web-key\n"
                                     "size=0\n"
                                     "\n"
    + kSavedUnsetSections;

} // namespace

// Pins the complete output: order of sections and keys, quoting, number formats and the closing
// size lines. A new key with a default changes the expected texts too, so both constants have to
// be updated with it.
TEST_F(SystemSettingsTest, SavedBytesStayAsTheyWere)
{
    const struct
    {
        const char *name;
        QByteArray input; // empty: no file, the defaults stand
        QByteArray expected;
    } cases[] = {
        { "defaults", QByteArray(), kSavedDefaults },
        { "every key set", kEveryKeySet, kSavedEveryKeySet },
    };
    for (const auto &c : cases) {
        // The row before has saved a user copy. Left in place, it would be loaded by a row that
        // expects no file at all.
        QFile::remove(userCopy());
        if (!c.input.isEmpty())
            writeUser(c.input);
        auto s = make();
        s->loadSettings();
        // Applied after loading, so the expected text shows that these calls win over the file: it
        // said AutoStartup=false and rep1, and the saved copy says true and rep2.
        if (!c.input.isEmpty()) {
            s->setAutoStartup(true);
            s->addVNCRepeaterServerIP({ QStringLiteral("rep2"), QStringLiteral("rep3") });
        }
        ASSERT_TRUE(s->saveSettings()) << c.name;
        // Compared as std::string so that a mismatch is printed as readable text and not as a list
        // of byte values.
        EXPECT_EQ(kxtest::readFile(userCopy()).toStdString(), c.expected.toStdString()) << c.name;
    }
}

TEST_F(SystemSettingsTest, EveryKeyOfTheTableIsSavedAndReadBack)
{
    // Takes its rows from the object's own file table, so a key added there is covered without a
    // new test. The pairs at the end supply values in the form certain keys need: 16 characters
    // for the session key, 7 for the VNC password, and the service_no== shape for the six portal
    // ids. Those six differ from one another, so two keys read into each other's place would show
    // up.
    kxtest::expectEveryRowRoundTrips<CSystemSettings>(
        CSystemSettings::fileTable(),
        [this] {
            // Loads at once, unlike the plain make(), because here the object is wanted with the
            // current content of the user copy.
            auto s = make();
            s->loadSettings();
            return s;
        },
        [](CSystemSettings &s) { return s.saveSettings(); }, userCopy(),
        { { QStringLiteral("MsgSessionKey"), QStringLiteral("Sample-Key-00016") },
            { QStringLiteral("VncAccessPassword"), QStringLiteral("Pw3dE6g") },
            { QStringLiteral("TestTodoJid"), QStringLiteral("service_no==000000000000000000000001") },
            { QStringLiteral("TestScheduleJid"),
                QStringLiteral("service_no==000000000000000000000002") },
            { QStringLiteral("TestInfoReportJid"),
                QStringLiteral("service_no==000000000000000000000003") },
            { QStringLiteral("TodoJid"), QStringLiteral("service_no==00000000000000000000000a") },
            { QStringLiteral("ScheduleJid"), QStringLiteral("service_no==00000000000000000000000b") },
            { QStringLiteral("InfoReportJid"),
                QStringLiteral("service_no==00000000000000000000000c") } });
}

// Covers both sources of the host list: hosts taken from the service URLs while nothing is
// configured, and a configured list that takes their place completely.
TEST_F(SystemSettingsTest, PortalHostsDefaultToTheServiceHosts)
{
    auto s = make();
    s->loadSettings();
    s->setSNServerUrl(QStringLiteral("https://API.sn.test:8443/mpm-api"));
    EXPECT_TRUE(s->getPortalHosts().contains(QStringLiteral("api.sn.test")));
    EXPECT_TRUE(s->isPortalHost(QStringLiteral("Api.Sn.Test")));
    EXPECT_TRUE(s->isPortalHost(QUrl(s->getZevServiceUrl()).host()));
    EXPECT_FALSE(s->isPortalHost(QStringLiteral("localhost")));
    // An empty host must not match, since QUrl::host() gives an empty text for an address that has
    // no host.
    EXPECT_FALSE(s->isPortalHost(QString()));
    // Not written while unset: a saved copy stays as it was.
    ASSERT_TRUE(s->saveSettings());
    QFile saved(userCopy());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains("Hosts="));
    saved.close();

    // Configured hosts replace the defaults, and are saved and read back.
    writeInstallation("[portal]\nHosts= portal.test , ,Other.TEST\n");
    auto configured = make();
    // The save above left a user copy, which would be preferred over the installation copy just
    // written. Clearing the data path makes this object read the installation copy.
    configured->setDataPath(QString());
    configured->loadSettings();
    // " portal.test , ,Other.TEST" becomes two entries: blanks around the parts are trimmed, the
    // blank middle part is dropped and capitals are made small.
    EXPECT_EQ(configured->getPortalHosts(),
        (QStringList { QStringLiteral("portal.test"), QStringLiteral("other.test") }));
    EXPECT_FALSE(configured->isPortalHost(QStringLiteral("api.sn.test")));
    // Put back before saving, because a save without a data path fails. The next object then finds
    // the list in the user copy.
    configured->setDataPath(m_dataPath);
    ASSERT_TRUE(configured->saveSettings());
    auto again = make();
    again->loadSettings();
    EXPECT_TRUE(again->isPortalHost(QStringLiteral("other.test")));
}
