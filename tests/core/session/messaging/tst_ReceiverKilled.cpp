// A receiving core killed (SIGKILL) at random points of a stream of messages from a second core,
// through the local server in this process, and started again on the same folder: every message
// whose receipt the server has is in its history exactly once, the file is whole, and the unread
// entries it showed before the kill are back.
#include "KxPeerServer.h"
#include "LocalMessageRouter.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using kxtest::TestPeer;

namespace {

const int kRounds = 20;

bool isEvent(const QJsonObject &line, int type)
{
    return line.value("event").toInt() == type;
}

// "PRAGMA integrity_check" of a file through a connection of the test's own.
QString integrityOf(const QString &path)
{
    QString result;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("killed"));
        db.setDatabaseName(path);
        if (!db.open())
            return QStringLiteral("does not open");
        QSqlQuery check(db);
        if (check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next())
            result = check.value(0).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("killed"));
    return result;
}

// The user's MessageHistory.db somewhere below a peer's folder.
QString historyFileBelow(const QString &root)
{
    QDirIterator it(
        root, { QStringLiteral("MessageHistory.db") }, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

class ReceiverKilled : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(kxtest::kPeerFixture, &error)) << error.toStdString();
    }

    // The ids of bob's history with alice, each as often as it is stored.
    static QStringList historyIds(TestPeer *bob)
    {
        QStringList ids;
        const QJsonObject answer
            = bob->call(kxtest::peerCommand("history", { { "with", "alice" } }));
        for (const QJsonValue &m : answer.value("messages").toArray())
            ids << m.toObject().value("id").toString();
        return ids;
    }
    static QSet<QString> unreadIds(TestPeer *bob)
    {
        QSet<QString> ids;
        const QJsonObject answer = bob->call(kxtest::peerCommand("unread"));
        for (const QJsonValue &e : answer.value("entries").toArray())
            ids << e.toObject().value("id").toString();
        return ids;
    }

    kxtest::PeerServer server { QStringLiteral(KX_TESTPEER_PROGRAM) };
};

} // namespace

TEST_F(ReceiverKilled, EveryAcknowledgedMessageIsStoredOnceAcrossKills)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);

    TestPeer *alice = server.signIn("alice", "alice-pass");
    ASSERT_TRUE(alice);
    const QString bobRoot = server.newRoot();
    TestPeer *bob = server.signIn("bob", "bob-pass", bobRoot);
    ASSERT_TRUE(bob);
    int sent = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // A burst from alice, and bob killed after a random number of the messages arrived.
        const int burst = 5 + int(random.bounded(20));
        for (int i = 0; i < burst; ++i) {
            alice->send(kxtest::peerCommand(
                "send", { { "to", "bob" }, { "text", QStringLiteral("message %1").arg(sent++) } }));
        }
        const int seen = int(random.bounded(burst + 1));
        for (int i = 0; i < seen; ++i) {
            if (bob->waitFor([](const QJsonObject &l) { return isEvent(l, 700); }).isEmpty())
                break;
        }
        const QSet<QString> shown = unreadIds(bob);
        bob->kill();

        // The file a kill left behind is whole.
        const QString file = historyFileBelow(bobRoot);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_EQ(integrityOf(file), "ok");

        bob = server.signIn("bob", "bob-pass", bobRoot);
        ASSERT_TRUE(bob);
        // The server sends again what was not acknowledged; wait until nothing is left.
        ASSERT_TRUE(kxtest::waitUntil(
            [&] { return server.im()->messages().queuedCount("bob") == 0; }, 20000));

        const QStringList stored = historyIds(bob);
        const QStringList acknowledged = server.im()->messages().acknowledged("bob");
        for (const QString &id : acknowledged)
            EXPECT_EQ(stored.count(id), 1) << id.toStdString();
        EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()).size(), stored.size())
            << "no message is stored twice";
        const QSet<QString> back = unreadIds(bob);
        for (const QString &id : shown)
            EXPECT_TRUE(back.contains(id)) << id.toStdString();
    }
    EXPECT_TRUE(alice->quit()) << alice->errors().toStdString();
    EXPECT_TRUE(bob->quit()) << bob->errors().toStdString();
}
