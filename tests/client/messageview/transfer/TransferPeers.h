#pragma once

// Signed-in cores with the client's transfers, each a kx-clientpeer of its own, meeting through
// the local server in this process (IM, HTTPS and the file server).

#include "KxPeerServer.h"
#include "LocalFileServer.h"
#include "LocalImServer.h"
#include "LocalMessageRouter.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace transfertest {

using kxtest::peerCommand;
using kxtest::TestPeer;

// The events the transfers' tests follow.
constexpr int kGot = 700;
constexpr int kSent = 701;
constexpr int kFilesSent = 702;
constexpr int kDownloaded = 703;
constexpr int kReadOnMyOtherDevice = 706;
constexpr int kIdChanged = 710;

// The texts of a JSON array.
inline QStringList textsOf(const QJsonValue &array)
{
    QStringList out;
    for (const QJsonValue &v : array.toArray())
        out << v.toString();
    return out;
}

inline const char kFixture[] = R"({
  "servers": {"file_server": {"ip": "127.0.0.1"}}
})";

class TransferPeersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_server.start(kxtest::peerFixtureWith(kFixture).constData(), &error))
            << error.toStdString();
    }
    void TearDown() override
    {
        files()->resumeAccepting();
        files()->failures() = CLocalFileFailures();
        m_server.im()->clearCommandReplies();
        for (const auto &peer : m_server.peers())
            EXPECT_TRUE(peer->quit(20000)) << peer->errors().toStdString();
        EXPECT_TRUE(files()->protocolErrors().isEmpty())
            << files()->protocolErrors().join('\n').toStdString();
    }

    // A peer signed in, on the transfer manager's short tick and pass.
    TestPeer *signIn(const char *user)
    {
        TestPeer *peer
            = m_server.signIn(QString::fromLatin1(user), QString::fromLatin1(user) + "-pass");
        if (peer)
            peer->call(peerCommand("fileSettings", { { "tickMs", 20 }, { "passMs", 5 } }));
        return peer;
    }

    CLocalFileServer *files() { return m_server.servers().fileServer(); }
    const QList<QJsonObject> &sentMessages() { return m_server.im()->messages().log(); }
    // The messages the server took from a user.
    QList<QJsonObject> messagesFrom(const QString &user)
    {
        QList<QJsonObject> out;
        for (const QJsonObject &m : sentMessages())
            if (m.value("fId").toString() == user)
                out.append(m);
        return out;
    }

    // A picture file of its own colour, in the test's folder.
    QString picture(const QString &name, QRgb color, const char *format = "PNG")
    {
        const QString path = m_folder.filePath(name);
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(color);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    // The picture staged in the peer's save folder as the chat window leaves it; its temporary
    // task id.
    static QString stage(TestPeer *peer, const QString &source, bool original = true)
    {
        const QJsonObject staged = peer->call(peerCommand(
            "stage", { { "source", source }, { "kind", "image" }, { "original", original } }));
        EXPECT_TRUE(staged.value("ok").toBool()) << source.toStdString();
        return staged.value("taskId").toString();
    }
    static QJsonObject image(const QString &taskId)
    {
        return QJsonObject { { "type", "image" }, { "taskId", taskId } };
    }
    static QJsonObject text(const QString &t)
    {
        return QJsonObject { { "type", "text" }, { "text", t } };
    }
    static QJsonObject send(TestPeer *peer, const QString &to, const QJsonArray &objects)
    {
        return peer->call(peerCommand("sendMessage", { { "to", to }, { "objects", objects } }));
    }

    static bool isEvent(const QJsonObject &line, int type)
    {
        return line.value("event").toInt() == type;
    }
    // The next line of that event whose member `key` has `value`.
    static QJsonObject waitEvent(
        TestPeer *peer, int type, const char *key, const QJsonValue &value, int timeoutMs = 20000)
    {
        return peer->waitFor(
            [&](const QJsonObject &l) { return isEvent(l, type) && l.value(key) == value; },
            timeoutMs);
    }
    // Takes in what the peer has written so far (lines() alone reads nothing new).
    static void drain(TestPeer *peer)
    {
        peer->waitFor([](const QJsonObject &) { return false; }, 0);
    }
    // Every line seen of that event whose member `key` has `value`, in order.
    static QList<QJsonObject> linesOf(
        TestPeer *peer, int type, const char *key = nullptr, const QJsonValue &value = {})
    {
        drain(peer);
        QList<QJsonObject> out;
        for (const QJsonObject &l : peer->lines())
            if (isEvent(l, type) && (!key || l.value(key) == value))
                out.append(l);
        return out;
    }
    // Where in the peer's output the first line of the event with that member came.
    static int positionOf(TestPeer *peer, int type, const char *key, const QJsonValue &value)
    {
        drain(peer);
        const QList<QJsonObject> lines = peer->lines();
        for (int i = 0; i < lines.size(); ++i)
            if (isEvent(lines.at(i), type) && lines.at(i).value(key) == value)
                return i;
        return -1;
    }
    // The peer's lines of these events, for a failure's message.
    static std::string dump(TestPeer *peer, std::initializer_list<int> types)
    {
        drain(peer);
        QString out;
        for (const QJsonObject &l : peer->lines())
            for (int type : types)
                if (isEvent(l, type) || (type == 0 && l.contains("signal")))
                    out += QString::fromUtf8(QJsonDocument(l).toJson(QJsonDocument::Compact))
                        + '\n';
        return out.toStdString();
    }
    // A files-sent event of one file for the message, as if the uploader had posted it.
    static void postFilesSent(
        TestPeer *peer, const QString &localId, const QString &path, const QString &taskId)
    {
        peer->call(peerCommand("postFilesSent",
            { { "localId", localId },
                { "files",
                    QJsonArray { QJsonObject {
                        { "path", path }, { "taskId", taskId }, { "type", 0 } } } } }));
    }
    static QString savePath(TestPeer *peer)
    {
        return peer->call(peerCommand("savePath")).value("path").toString();
    }

    kxtest::PeerServer m_server { QStringLiteral(KX_CLIENTPEER_PROGRAM) };
    kxtest::TempDataRoot m_folder;
};

// Alice and bob signed in, each a kx-clientpeer.
class AliceAndBobTest : public TransferPeersTest
{
protected:
    void SetUp() override
    {
        TransferPeersTest::SetUp();
        if (HasFatalFailure())
            return;
        alice = signIn("alice");
        bob = signIn("bob");
        ASSERT_TRUE(alice && bob);
    }
    static QJsonObject stored(TestPeer *peer, const QString &id)
    {
        return peer->call(peerCommand("stored", { { "msgId", id } }));
    }

    TestPeer *alice = nullptr;
    TestPeer *bob = nullptr;
};

} // namespace transfertest
