// The saved logins in accounts.db: saving, reading, forgetting, the enciphered passwords, the
// file's layouts and its permissions.
#include "KxTestSupport.h"
#include "StoreTestSupport.h"

#include "runtime/CStringCipher.h"
#include "store/CAccountManager.h"
#include "store/CLoginAccountItem.h"

#include <QFile>
#include <QFileInfo>

using namespace storetest;

namespace {

// Drives CAccountManager against an accounts.db in a temporary folder and checks it from two
// sides: through the manager's own calls, and through the file itself, by a raw SQL connection,
// its bytes and its permissions. The tests share a standing clock, which decides row order, stored
// dates and the name of a file set aside. Opening a second manager on the same folder stands for a
// later start, so what survives must have come from the file.
const quint64 kKey = Q_UINT64_C(0x1122334455667788);

class SavedLogins : public ::testing::Test
{
protected:
    // Runs before the fixture's members are built, so the local time given to the clock is already
    // read in this zone.
    static void SetUpTestSuite() { kxtest::pinTimeZone("Asia/Shanghai"); }
    QString dbPath() const { return root.filePath("accounts.db"); }
    // Each call builds a separate manager on the same folder; a different key changes how stored
    // passwords decipher, not which file is opened.
    std::unique_ptr<CAccountManager> open(quint64 key = kKey)
    {
        return std::make_unique<CAccountManager>(root.path(), key);
    }
    // Gives the logins in the manager's order as name:password:autologin:status:userid, so one
    // comparison covers content and sorting. An empty password shows as two adjacent colons, as in
    // "bob::0:1:u-bob". The caller owns the listed items, hence the qDeleteAll.
    static QString names(CAccountManager &m)
    {
        QList<CLoginAccountItem *> all;
        m.getAllLoginAccounts(all);
        QStringList out;
        for (CLoginAccountItem *i : all)
            out << QStringLiteral("%1:%2:%3:%4:%5")
                       .arg(i->m_strLoginName, i->m_strPassword)
                       .arg(i->m_nAutoLogin)
                       .arg(i->m_nStatus)
                       .arg(i->m_strUserID);
        qDeleteAll(all);
        return out.join(QLatin1Char(' '));
    }

    kxtest::FakeClock clock { QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0)) };
    kxtest::TempDataRoot root;
};

} // namespace

TEST_F(SavedLogins, FirstStartMakesAPrivateFileWithBothTables)
{
    // The folder is opened to others (0705) first, so the 0700 found below must come from the
    // manager.
    QFile::setPermissions(root.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadOther | QFileDevice::ExeOther);
    auto manager = open();
    ASSERT_TRUE(manager->isOpen());
    // Keeps the owner, group and other bits and drops Qt's separate user bits (0x0700), which
    // describe the current user and would spoil an exact comparison.
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
    EXPECT_EQ(QFileInfo(dbPath()).permissions() & ownerGroupOther,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QFileInfo(root.path()).permissions() & ownerGroupOther,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    RawDb raw(dbPath());
    EXPECT_EQ(raw.columns("accounts"),
        (QStringList { "name", "pass", "autologin", "status", "modifydate", "UserID" }));
    EXPECT_EQ(raw.rows("SELECT version FROM version"), QStringList { "1" });
}

TEST_F(SavedLogins, LoginsAreRememberedNewestFirstAndForgotten)
{
    auto manager = open();
    EXPECT_TRUE(manager->addLoginAccount("alice", "secret-1", true, true, 1, "u-alice"));
    // Dates are stored to the second, so each save needs its own second for the order to be
    // certain.
    clock.advanceMs(1000);
    // Names are case-sensitive: "Alice" gets its own row and leaves "alice" alone.
    EXPECT_TRUE(manager->addLoginAccount("Alice", "other", true, false, 2, "u-Alice"));
    clock.advanceMs(1000);
    EXPECT_TRUE(manager->addLoginAccount("bob", "bob-pass", false, false, 1, "u-bob"));
    EXPECT_EQ(names(*manager), "bob::0:1:u-bob Alice:other:0:2:u-Alice alice:secret-1:1:1:u-alice");

    // Saving again keeps one row and moves it first; without remembering, the password goes.
    clock.advanceMs(1000);
    EXPECT_TRUE(manager->addLoginAccount("alice", "secret-2", false, false, 1, "u-alice"));
    EXPECT_EQ(names(*manager), "alice::0:1:u-alice bob::0:1:u-bob Alice:other:0:2:u-Alice");

    // The returned item belongs to the caller; an unknown name gives null.
    std::unique_ptr<CLoginAccountItem> one(manager->getLoginAccount("Alice"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->m_strPassword, "other");
    EXPECT_EQ(manager->getLoginAccount("carol"), nullptr);
    EXPECT_TRUE(manager->removeLoginAccount("Alice"));
    // Removing a name that has no row still counts as success.
    EXPECT_TRUE(manager->removeLoginAccount("nobody"));
    EXPECT_EQ(names(*manager), "alice::0:1:u-alice bob::0:1:u-bob");

    RawDb raw(dbPath());
    // Three advances of one second precede the last save, so 10:00:00 has become 10:00:03.
    EXPECT_EQ(raw.rows("SELECT modifydate FROM accounts WHERE name='alice'"),
        QStringList { "2026-01-02 10:00:03" });
}

TEST_F(SavedLogins, PasswordsAreStoredEncipheredUnderTheKey)
{
    {
        auto manager = open();
        manager->addLoginAccount("alice", "plain-secret-77", true, false, 1, "u");
    }
    // The manager is gone by now, and the search covers the file's raw bytes, not just the pass
    // column.
    EXPECT_FALSE(kxtest::readFile(dbPath()).contains("plain-secret-77"));
    {
        RawDb raw(dbPath());
        const QString stored = raw.rows("SELECT pass FROM accounts").value(0);
        EXPECT_EQ(CStringCipher(kKey).decryptToString(stored), "plain-secret-77");
    }
    // The same rows under another key: the login stays, its password does not decipher.
    auto other = open(kKey + 1);
    // Reading under the wrong key yields an empty password but leaves the stored one intact, as
    // the next manager with the right key shows.
    EXPECT_EQ(names(*other), "alice::0:1:u");
    auto same = open();
    EXPECT_EQ(names(*same), "alice:plain-secret-77:0:1:u");
}

TEST_F(SavedLogins, AFileOfTheEarlierLayoutGainsTheUserIdColumn)
{
    {
        RawDb raw(dbPath());
        // Five columns, with neither UserID nor a version table; opening must add both and keep
        // the row, whose user id then reads as empty.
        raw.exec("CREATE TABLE accounts (name VARCHAR(255), pass VARCHAR(255), autologin int, "
                 "status int, modifydate datetime)");
        raw.exec("INSERT INTO accounts VALUES ('old', '', 1, 1, '2020-01-01 00:00:00')");
    }
    auto manager = open();
    ASSERT_TRUE(manager->isOpen());
    EXPECT_EQ(names(*manager), "old::1:1:");
    RawDb raw(dbPath());
    EXPECT_TRUE(raw.columns("accounts").contains("UserID"));
    EXPECT_EQ(raw.rows("SELECT version FROM version"), QStringList { "1" });
}

TEST_F(SavedLogins, AnUnreadableFileIsKeptAside)
{
    ASSERT_TRUE(kxtest::writeFile(dbPath(), "garbage, but maybe every saved login"));
    // Capturing starts before the open, because the message naming the file is written during it.
    kxtest::MessageCapture capture;
    auto manager = open();
    capture.stop();
    ASSERT_TRUE(manager->isOpen());
    EXPECT_EQ(names(*manager), "");
    // The suffix is the clock's time, 2026-01-02 10:00:00, as yyyyMMddhhmmss; the old content must
    // survive byte for byte.
    EXPECT_EQ(kxtest::readFile(dbPath() + ".unreadable-20260102100000"),
        QByteArray("garbage, but maybe every saved login"));
    EXPECT_TRUE(capture.text().contains(dbPath()));
    EXPECT_EQ(
        QFileInfo(dbPath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(SavedLogins, ProfilesFetchedThisRun)
{
    auto manager = open();
    EXPECT_FALSE(manager->IsUserInfoFetched("bob"));
    manager->SetUserInfoFetched("bob");
    EXPECT_TRUE(manager->IsUserInfoFetched("bob"));
    // The mark lives in the manager's memory, so another manager on the same folder does not know
    // it.
    EXPECT_FALSE(open()->IsUserInfoFetched("bob"));
}

TEST_F(SavedLogins, WithoutADatabaseNothingIsSaved)
{
    // With no folder given no database opens, and each call must report failure, null or an empty
    // list.
    CAccountManager manager(QString(), kKey);
    EXPECT_FALSE(manager.isOpen());
    EXPECT_FALSE(manager.addLoginAccount("a", "b", true, true, 1, "c"));
    EXPECT_FALSE(manager.removeLoginAccount("a"));
    EXPECT_EQ(manager.getLoginAccount("a"), nullptr);
    EXPECT_EQ(names(manager), "");
}
