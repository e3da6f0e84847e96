// The message store end to end: users signing in against the local server in one process, their
// stores landing in their own folders, and a restart bringing a user's unread entries and recent
// sessions back.
#include "SigninFixture.h"

#include "runtime/CUtil.h"
#include "store/CMessageHistoryManager.h"
#include "store/CMessageNotificationManager.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/stat.h>

using namespace signintest;

namespace {

class StoreSignin : public SigninTest
{
protected:
    void SetUp() override
    {
        kxtest::pinTimeZone("Asia/Shanghai");
        SigninTest::SetUp();
    }

    void signIn(const char *user, const char *password)
    {
        if (!server)
            startServer();
        if (dispatcher->getSessionStatus() != IM_SESSION_NONE) {
            connector->LogOut();
            ASSERT_TRUE(waitStatus(IM_SESSION_NONE));
        }
        const int before = events->logins.size();
        connector->Login(user, password);
        ASSERT_TRUE(waitLogins(before + 1));
        ASSERT_EQ(events->logins.last().getErrorCode(), 0);
        ASSERT_EQ(account()->getUserId(), user);
    }
    // A new process on the same installation.
    void restart()
    {
        TearDown();
        SigninTest::SetUp();
    }
    CUserAccount *account() { return CIMModels::GetInstance()->getUserAccount(); }
    QString historyOf(const QString &user)
    {
        return CIMModels::GetInstance()->getRootPath() + user + "/MessageHistory.db";
    }
    QStringList storedIds(const QString &user)
    {
        QStringList ids;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e_raw");
            db.setDatabaseName(historyOf(user));
            db.open();
            QSqlQuery q(db);
            q.exec("SELECT MsgID FROM HistoryMessages ORDER BY MsgID");
            while (q.next())
                ids << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase("e2e_raw");
        return ids;
    }
    // A message from peer to the signed-in user, its unread entry and its session.
    void receive(const QString &id, const QString &peer, const QString &text)
    {
        CMessageItem m;
        m.m_strMsgID = id;
        m.m_strScene = "p2p";
        m.m_strFromJID = peer;
        m.m_strToJID = account()->getUserId();
        m.m_strBody = text;
        m.m_nSubType = 1;
        m.m_strStamp = CUtil::getNowDateTimeString();
        CMessageHistoryManager *history = account()->getMessageHistoryManager();
        ASSERT_FALSE(history->checkMessageHistoryExist(id));
        history->addMessageHistory(&m);
        CMessageNotificationItem entry;
        entry.m_strJID = peer;
        entry.m_strMsgId = id;
        entry.m_nJIDType = JID_TYPE_USER;
        account()->getMessageNotificationManager()->addNewMessage(&entry);
        CRecentSessionItem session;
        session.cloneFromMessageItem(&m);
        account()->getRecentSessionManager()->addRecentSession(&session);
        clock.advanceMs(1000);
    }
};

} // namespace

TEST_F(StoreSignin, EachUsersStoresStayInTheirFolderAcrossSwitchAndRestart)
{
    signIn("alice", "alice-pass");
    receive("a-1", "bob", "hi alice");
    receive("a-2", "carol", "it's carol");
    receive("a-3", "bob", "again");

    // bob in the same process: alice's cached rows go to alice's file, none to bob's.
    signIn("bob", "bob-pass");
    EXPECT_EQ(storedIds("alice"), (QStringList { "a-1", "a-2", "a-3" }));
    EXPECT_EQ(storedIds("bob"), QStringList());
    EXPECT_EQ(account()->getMessageNotificationManager()->countNewMessage(), 0);
    EXPECT_TRUE(account()->getRecentSessionManager()->getAllRecentSessions().isEmpty());
    EXPECT_FALSE(account()->getMessageHistoryManager()->checkMessageHistoryExist("a-1"));
    receive("b-1", "alice", "hello bob");

    restart();
    signIn("alice", "alice-pass");
    EXPECT_EQ(storedIds("bob"), QStringList { "b-1" });
    EXPECT_EQ(storedIds("alice"), (QStringList { "a-1", "a-2", "a-3" }));
    CMessageNotificationManager *unread = account()->getMessageNotificationManager();
    EXPECT_EQ(unread->countNewMessage(), 3);
    EXPECT_EQ(unread->countJIDMessages("bob", true), 2);
    const QList<CMessageItem *> bobs = unread->getJIDMessages("bob", true, false);
    ASSERT_EQ(bobs.size(), 2);
    EXPECT_EQ(bobs.first()->m_strBody, "hi alice");
    qDeleteAll(bobs);

    const QList<CRecentSessionItem *> sessions
        = account()->getRecentSessionManager()->getAllRecentSessions();
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions.at(0)->m_strJID, "bob");
    EXPECT_EQ(sessions.at(0)->m_strContent, "again");
    EXPECT_EQ(sessions.at(0)->m_nUnreadCounts, 2);
    EXPECT_EQ(sessions.at(1)->m_strJID, "carol");
    EXPECT_EQ(sessions.at(1)->m_strContent, "it's carol");
    qDeleteAll(sessions);
}

namespace {

// The process's umask is the usual 022 from before the hub makes its first folder.
class StoreFolderModes : public StoreSignin
{
protected:
    StoreFolderModes()
        : m_previousUmask(::umask(022))
    {
    }
    ~StoreFolderModes() override { ::umask(m_previousUmask); }

    static mode_t modeOf(const QString &path)
    {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // Every folder and SQLite file below the product folder, with its mode.
    QMap<QString, mode_t> tree() const
    {
        const QString product
            = QFileInfo(CIMModels::GetInstance()->getRootPath() + "..").canonicalFilePath();
        QMap<QString, mode_t> out;
        out.insert(QStringLiteral("."), modeOf(product));
        QDirIterator it(product, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            if (info.isDir() || path.contains(QLatin1String(".db")))
                out.insert(QDir(product).relativeFilePath(path), modeOf(path));
        }
        return out;
    }

private:
    mode_t m_previousUmask;
};

} // namespace

// The user's data is his alone: after a first sign-in every folder of the data tree is 0700 and
// every database 0600, and what an earlier version left open is closed at the next start.
TEST_F(StoreFolderModes, DataFoldersArePrivateAndDatabasesOwnerOnly)
{
    signIn("alice", "alice-pass");
    receive("a-1", "bob", "hi alice");
    restart();
    signIn("alice", "alice-pass");
    const auto check = [&](const char *when) {
        const QMap<QString, mode_t> modes = tree();
        EXPECT_TRUE(modes.contains(QStringLiteral("velka-test/alice"))) << when;
        EXPECT_TRUE(modes.contains(QStringLiteral("velka-test/alice/MessageHistory.db"))) << when;
        for (auto it = modes.cbegin(); it != modes.cend(); ++it) {
            const bool folder = !it.key().contains(QLatin1String(".db"));
            EXPECT_EQ(it.value(), folder ? mode_t(0700) : mode_t(0600))
                << when << ": " << it.key().toStdString() << " has mode " << std::oct << it.value();
        }
    };
    check("after the first sign-in");

    // As an earlier version left them: folders and files with the umask.
    const QString root = CIMModels::GetInstance()->getRootPath();
    ASSERT_EQ(::chmod(QFile::encodeName(root + "alice").constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(root + "alice/MessageHistory.db").constData(), 0644), 0);
    restart();
    signIn("alice", "alice-pass");
    EXPECT_EQ(storedIds("alice"), QStringList { "a-1" });
    check("after a start on folders left open");
}
