// Notices of the outgoing-message service between signed-in cores: the own phone told of
// messages read here (another core of the same user, a kx-testpeer, hears it), and a shared
// page sent to several people, one message each.
#include "TransferPeers.h"

using namespace transfertest;

namespace {

class NoticePeers : public TransferPeersTest
{
protected:
    // A kx-testpeer of the user, on a computer of its own: the user's "phone".
    TestPeer *otherDevice(const char *user)
    {
        auto peer = std::make_unique<TestPeer>();
        TestPeer::Options o;
        o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
        o.imPort = m_server.im()->port();
        o.httpsPort = m_server.servers().httpServer()->httpsPort();
        o.user = QString::fromLatin1(user);
        o.password = o.user + QStringLiteral("-pass");
        o.root = m_server.newRoot();
        o.caFile = m_server.caPath();
        EXPECT_TRUE(peer->start(o));
        const QJsonObject login = peer->waitForEvent(50, 20000);
        EXPECT_EQ(login.value("code").toInt(-1), 0) << peer->errors().toStdString();
        if (login.value("code").toInt(-1) != 0)
            return nullptr;
        m_devices.push_back(std::move(peer));
        return m_devices.back().get();
    }
    void TearDown() override
    {
        for (const auto &device : m_devices)
            EXPECT_TRUE(device->quit(20000)) << device->errors().toStdString();
        TransferPeersTest::TearDown();
    }

    std::vector<std::unique_ptr<TestPeer>> m_devices;
};

} // namespace

TEST_F(NoticePeers, DismissedEntriesAreToldToTheOwnPhone)
{
    TestPeer *alice = signIn("alice");
    ASSERT_TRUE(alice);
    TestPeer *phone = otherDevice("alice");
    ASSERT_TRUE(phone);
    // Unread entries as the main window holds them: two of bob's, one of a team, one twice.
    const QJsonArray entries {
        QJsonObject { { "jid", "bob" }, { "jidType", 1 }, { "msgId", "m-1" } },
        QJsonObject { { "jid", "bob" }, { "jidType", 1 }, { "msgId", "m-2" } },
        QJsonObject { { "jid", "team-7" }, { "jidType", 2 }, { "msgId", "m-3" } },
        QJsonObject { { "jid", "bob" }, { "jidType", 1 }, { "msgId", "m-1" } },
    };
    const QJsonObject sent
        = alice->call(peerCommand("myPhoneReadNotice", { { "entries", entries } }));
    EXPECT_GT(sent.value("seq").toInt(), 0);
    const QJsonObject heard = phone->waitForEvent(kReadOnMyOtherDevice, 20000);
    ASSERT_FALSE(heard.isEmpty()) << phone->errors().toStdString();
    // Each conversation once; the phone marks them read whole (it reads the message ids only of
    // a notice without conversations).
    EXPECT_EQ(textsOf(heard.value("sessions")), (QStringList { "alice|bob", "team-7" }));

    // Nothing to tell: nothing is sent.
    EXPECT_EQ(alice->call(peerCommand("myPhoneReadNotice", { { "entries", QJsonArray() } }))
                  .value("seq")
                  .toInt(-1),
        0);
}

TEST_F(NoticePeers, ASharedPageGoesToEachReceiverAsItsOwnMessage)
{
    TestPeer *alice = signIn("alice");
    TestPeer *bob = signIn("bob");
    TestPeer *carol = signIn("carol");
    ASSERT_TRUE(alice && bob && carol);
    alice->call(peerCommand("share",
        { { "to", QJsonArray { "bob", "carol", "bob" } }, { "title", "Quarterly report" },
            { "subTitle", "Shared page" }, { "url", "https://example.com/r" },
            { "imageUrl", "https://example.com/r.png" } }));
    // Three messages, three ids, three commands, each answered.
    ASSERT_TRUE(kxtest::waitUntil([&] { return linesOf(alice, kSent).size() == 3; }, 20000));
    QSet<QString> localIds;
    QSet<int> commands;
    for (const QJsonObject &line : linesOf(alice, kSent)) {
        EXPECT_EQ(line.value("code").toInt(-1), 0);
        localIds.insert(line.value("localId").toString());
        commands.insert(line.value("command").toInt());
    }
    EXPECT_EQ(localIds.size(), 3);
    EXPECT_EQ(commands.size(), 3);
    EXPECT_EQ(messagesFrom("alice").size(), 3);
    EXPECT_FALSE(bob->waitFor([](const QJsonObject &l) {
                        return isEvent(l, kGot) && l.value("subType").toInt() == 2;
                    })
                     .isEmpty());
    EXPECT_FALSE(carol->waitForEvent(kGot).isEmpty());
    const QJsonArray stored
        = alice->call(peerCommand("history", { { "with", "carol" } })).value("messages").toArray();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).toObject().value("subType").toInt(), 2);
    EXPECT_TRUE(stored.at(0).toObject().value("body").toString().contains("Quarterly report"));
}
