// What the hub reaches of the message store: the saved logins, the names of conversations the
// history has seen, and the log window's repair of future stamps.
#include "KxTestModels.h"
#include "KxTestSupport.h"
#include "models/hub/CIMModels.h"
#include "runtime/CStringCipher.h"
#include "runtime/CSystemSettings.h"
#include "runtime/logwindow/CKxLogDialog.h"
#include "store/CAccountManager.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary installation and a freshly initialised hub. The members are
// built before SetUp and destroyed after TearDown, so Release() runs while the folder, the clock
// and the localizer the hub was given still exist.
class HubStore : public ::testing::Test
{
protected:
    // The clock below holds a local time, which names the same instant on every machine only once
    // the zone is pinned.
    static void SetUpTestSuite() { kxtest::pinTimeZone("Asia/Shanghai"); }
    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        ASSERT_TRUE(install.writeAppKey("appk1"));
        hub = CIMModels::GetInstance();
        ASSERT_TRUE(hub->init("VelkaConnect", "VelkaProduct", "1.2.3"));
        hub->SetLocalizer(&localizer);
    }
    void TearDown() override { CIMModels::Release(); }

    // Reads the first column of the first row through a connection of its own, so a test sees what
    // is in the database file and not what the store answers. A failed query or an empty result
    // gives an empty string.
    QString stored(const QString &sql)
    {
        QString value;
        {
            // The connection and the query live in an inner block because Qt wants both gone
            // before removeDatabase() drops the connection's name.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "hubstore_raw");
            db.setDatabaseName(hub->getUserHomePath() + "MessageHistory.db");
            db.open();
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase("hubstore_raw");
        return value;
    }

    kxtest::FakeClock clock { QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0)) };
    kxtest::TempInstallation install;
    kxtest::FakeLocalizer localizer;
    CIMModels *hub = nullptr;
};

} // namespace

TEST_F(HubStore, SavedLoginsLiveInTheDataRootUnderTheInstallationsKey)
{
    CAccountManager *logins = hub->getAccountManager();
    ASSERT_TRUE(logins);
    EXPECT_EQ(logins, hub->getAccountManager());
    EXPECT_EQ(logins->databasePath(), hub->getRootPath() + "accounts.db");
    ASSERT_TRUE(logins->addLoginAccount("alice", "pw-1", true, false, 1, "alice"));

    QString pass;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "hubstore_accounts");
        db.setDatabaseName(logins->databasePath());
        db.open();
        QSqlQuery q(db);
        q.exec("SELECT pass FROM accounts");
        q.next();
        pass = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase("hubstore_accounts");
    // The column is read raw and decrypted with the key from the system settings. A password
    // stored as plain text, or under another key, would not come back as "pw-1".
    EXPECT_EQ(CStringCipher(hub->getSystemSettings()->getPasswordCipherKey()).decryptToString(pass),
        "pw-1");
}

TEST_F(HubStore, ConversationsTheHistoryHasSeenKeepTheirNames)
{
    CUserAccount *account = hub->getUserAccount();
    account->changeCurrentAccount("alice", "pw", 1);
    const QString group = "1234567890123456";
    // Until a message or a name is recorded for it, the id stands in for the name.
    EXPECT_EQ(hub->getDisplayNameByJID(group, JID_TYPE_UNKNOWN), group);

    CMessageItem m;
    m.m_strMsgID = "g1";
    m.m_strScene = "team_g";
    m.m_nJidType = JID_TYPE_GROUP;
    m.m_strFromJID = "bob";
    m.m_strToJID = group;
    account->getMessageHistoryManager()->addMessageHistory(&m);
    account->getMessageHistoryManager()->updateJIDName(group, "Team Rocket");
    EXPECT_EQ(hub->getDisplayNameByJID(group, JID_TYPE_GROUP), "Team Rocket");
    // The name is asked for once before this save and once after it, so it has to be found in both
    // states, and the second time without the caller knowing the type.
    account->getMessageHistoryManager()->saveCacheToDB();
    EXPECT_EQ(hub->getDisplayNameByJID(group, JID_TYPE_UNKNOWN), "Team Rocket");
    EXPECT_EQ(hub->getDisplayNameByJID("service_no_5@x", JID_TYPE_SERVICE_NO), "service_no_0");
    EXPECT_EQ(hub->getDisplayNameByJID("service_no_5", JID_TYPE_SERVICE_NO), "service_no_5");
}

TEST_F(HubStore, UpdateDbRepairsFutureStampsOfTheSignedInUser)
{
    CKxLogDialog dialog;
    // Looks the box up anew at each call, since it appears only after a click. It is found only as
    // a descendant of the dialog.
    auto box = [&] { return dialog.findChild<QMessageBox *>(); };
    dialog.updateDbButton()->click();
    EXPECT_EQ(box(), nullptr); // nobody signed in

    CUserAccount *account = hub->getUserAccount();
    account->changeCurrentAccount("alice", "pw", 1);
    CMessageItem m;
    m.m_strMsgID = "future";
    m.m_strFromJID = "bob";
    m.m_strToJID = "alice";
    m.m_strStamp = "2030-01-01 00:00:00";
    account->getMessageHistoryManager()->addMessageHistory(&m);
    // stored() reads the database file, so the message has to leave the cache first.
    account->getMessageHistoryManager()->saveCacheToDB();

    dialog.updateDbButton()->click();
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->text(), "update finished!");
    // The future stamp becomes the clock's time less 30 days: 2026-01-02 10:00 goes back to
    // 2025-12-03 10:00.
    EXPECT_EQ(stored("SELECT Stamp FROM HistoryMessages"), "2025-12-03 10:00:00");
}
