#pragma once

#include "LocalFixture.h"
#include "LocalFrame.h"
#include "LocalMessageRouter.h"
#include "LocalTeamServer.h"
#include "LocalWriteQueue.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QTcpServer;
class QTcpSocket;
class CLocalImServer;

// Failure switches of the IM listener (house style: a fake peer with knobs).
struct CLocalImFailures
{
    bool refuse = false;     // close every new connection at once
    bool silent = false;     // send nothing at all: no replies, no heartbeats
    bool corruptCrc = false; // outgoing packets carry a wrong CRC
    bool zeroCrc = false;    // outgoing packets carry the CRC 00 00
    int splitChunk = 0;      // > 0: write every packet in pieces of this many bytes, apart in time
    bool mergeWrites = false; // hold outgoing packets until flushMerged() writes them at once
    // The 'g' answering a client's 'f' waits until releaseEncryptionSwitch() (never: no answer).
    bool holdEncryptionSwitch = false;
};
// Whatever the switches, the bytes of one connection leave in the order they were sent: a
// packet still going out in pieces holds back everything sent after it.

// One client connection of the IM listener.
class CLocalImConnection : public QObject
{
    Q_OBJECT
public:
    CLocalImConnection(CLocalImServer *server, QTcpSocket *socket);
    ~CLocalImConnection() override;

    // Frames a JSON text (encrypted while encryption is on) and sends it.
    void sendJson(const QByteArray &text);
    // A packet of any type with a plain body.
    void sendPacket(char type, const QByteArray &body);
    // Bytes exactly as given, outside the failure switches (after what is already queued).
    void sendRaw(const QByteArray &bytes);
    // Sends 'g' with '*' (on) or '-' (off) and encrypts what follows accordingly.
    void setEncryption(bool on);
    // Sends the answer to the client's 'f' that holdEncryptionSwitch kept back.
    void releaseEncryptionSwitch();
    bool isEncryptionSwitchHeld() const { return m_bSwitchHeld; }
    // A header that announces more body bytes than any client accepts.
    void sendOversizedHeader(uint32_t length = 0x7FFFFFF0u);
    void sendKicked();
    void flushMerged();
    void close();
    // Answers the command of envelope with the members given ("data" or "err").
    void sendReply(const QJsonObject &envelope, const QJsonObject &members)
    {
        reply(envelope, members);
    }

    bool isOpen() const;
    bool isEncrypted() const { return m_bEncrypt; }
    bool isLoggedIn() const { return m_bLoggedIn; }
    QString user() const { return m_strUser; }
    // The login named a phone system ("Android" or "iOS") as its "os".
    bool isMobile() const { return m_bMobile; }
    QByteArray rawReceived() const { return m_raw; }
    // Every received packet, bodies as on the wire.
    QList<CLocalPacket> packets() const { return m_packets; }
    // Every received JSON text, decrypted.
    QList<QByteArray> texts() const { return m_texts; }
    int countPackets(char type) const;

signals:
    void textReceived(const QByteArray &text);
    void closed();

private:
    void onReadyRead();
    void handlePacket(const CLocalPacket &packet);
    void handleText(const QByteArray &text);
    void handleLogin(const QJsonObject &envelope);
    // Chat commands of a signed-in user; false for any other command.
    bool handleMessaging(const QJsonObject &envelope);
    // Presence (208), the settings cache (209) and the live relay of messages (300), in
    // LocalImUserCommands.cpp; false for any other command.
    bool handleServiceCommand(const QJsonObject &envelope);
    void reply(const QJsonObject &envelope, const QString &key, const QJsonValue &value);
    // The members with the envelope's sid, cid and sq added.
    void reply(const QJsonObject &envelope, QJsonObject members);
    void writeFrame(const QByteArray &frame);

    CLocalImServer *m_pServer;
    QPointer<QTcpSocket> m_pSocket;
    CLocalFrameParser m_parser;
    QByteArray m_raw;
    QList<CLocalPacket> m_packets;
    QList<QByteArray> m_texts;
    CLocalWriteQueue *m_pWrites;
    bool m_bEncrypt = false;
    bool m_bSwitchHeld = false;
    bool m_bLoggedIn = false;
    bool m_bMobile = false;
    QString m_strUser;
};

// The IM listener of the test server: frame both ways, heartbeats, the encryption switch, the
// login command with users from the fixture, presence from the live connections, each user's
// settings cache ("setCache", pushed to his other connections) and the live relay of messages.
class CLocalImServer : public QObject
{
    Q_OBJECT
public:
    explicit CLocalImServer(const CLocalFixture &fixture, QObject *parent = nullptr);
    ~CLocalImServer() override;

    bool listen(quint16 port = 0);
    quint16 port() const;
    const CLocalFixture &fixture() const { return m_fixture; }
    // Changes apply to what the server does next (new connections, next login).
    CLocalFixture &mutableFixture() { return m_fixture; }

    CLocalImFailures &failures() { return m_failures; }
    // Closes every open connection at once.
    void dropAll();
    // Sends the "kicked" push to every connection of that user; returns how many got it.
    int kick(const QString &user);
    // Sends a push to every logged-in connection of that user (but the one excepted).
    int pushToUser(const QString &user, const QByteArray &json,
                   const CLocalImConnection *except = nullptr);
    // The user has a logged-in connection.
    bool isOnline(const QString &user) const;
    // The user has a logged-in connection from a computer, or from a phone.
    bool isPcOnline(const QString &user) const;
    bool isMobileOnline(const QString &user) const;
    // The settings cache the user last stored (209); empty before.
    QJsonObject userCache(const QString &user) const { return m_userCaches.value(user); }
    // "sq" of the server's own pushes: a range the client never uses for command ids.
    static constexpr int PUSH_SQ_BASE = 0x40000000;
    int nextPushSq() { return PUSH_SQ_BASE + m_nPushes++; }
    // Ports of the HTTP and HTTPS listeners beside this one (0: none), named in login replies.
    void setHttpPorts(quint16 httpPort, quint16 httpsPort);
    // The login reply's "servers": the fixture's, where an entry without a port (or with 0)
    // gets the live port of the listener that plays it: "im_server" this one, "user_server"
    // the HTTPS listener, else the HTTP one. Ports the fixture sets stay as they are.
    QJsonObject loginServers() const;
    // How every connection answers the command sid/cid (the login included) instead of the
    // server's own answer: the members of `answer` ("data" or "err") go into the reply
    // envelope; an empty answer sends no reply at all. A canned login reply logs nobody in.
    void setCommandReply(const QString &sid, const QString &cid, const QJsonObject &answer);
    void clearCommandReplies() { m_commandReplies.clear(); }

    QList<CLocalImConnection *> connections() const;
    CLocalImConnection *lastConnection() const;
    int acceptedCount() const { return m_nAccepted; }
    CLocalMessageRouter &messages() { return m_messages; }
    // The module "team" (LocalTeamServer.h).
    CLocalTeamServer &teams() { return *m_pTeams; }

signals:
    void connectionAccepted(CLocalImConnection *connection);
    void loggedIn(CLocalImConnection *connection, const QString &user);

private:
    void onNewConnection();

    CLocalFixture m_fixture;
    CLocalImFailures m_failures;
    QHash<QString, QJsonObject> m_commandReplies; // "sid/cid" -> answer
    CLocalMessageRouter m_messages;
    std::unique_ptr<CLocalTeamServer> m_pTeams;
    QTcpServer *m_pServer;
    QList<QPointer<CLocalImConnection>> m_connections;
    int m_nAccepted = 0;
    QHash<QString, QJsonObject> m_userCaches;
    int m_nPushes = 0;
    int m_nNextMessageId = 1;
    quint16 m_nHttpPort = 0;
    quint16 m_nHttpsPort = 0;

    friend class CLocalImConnection;
};
