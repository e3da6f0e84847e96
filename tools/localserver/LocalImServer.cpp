/*
 * Plays the server side of a framed messaging protocol on a local TCP port, with behaviour and
 * accounts taken from a fixture. Bytes from a socket go through the frame parser to handlePacket,
 * which deals with heartbeats and the encryption switch and hands JSON text to handleText; that
 * picks a canned reply, the login, or one of the command handlers. Answers return through
 * sendJson, sendPacket and the write queue, where the server's failure settings can silence,
 * corrupt, merge or split them. The server object keeps the list of connections, shares the
 * message router and team service between them, and pushes texts to a user by name. Most commands
 * need a successful login on the same connection first.
 */
#include "LocalImServer.h"

#include "LocalCipher.h"
#include "LocalConnections.h"
#include "LocalTeamBoard.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

namespace {

void serverLog(const QString &line)
{
    // Never the bodies: they carry passwords and tokens.
    std::fprintf(stderr, "kx-localserver: %s\n", qPrintable(line));
}

} // namespace

// The server is the QObject parent of the connection, and the connection becomes the parent of its
// socket, so deleting the server takes both along. A disconnect is only relayed as closed; the
// object and the packets it recorded stay.
CLocalImConnection::CLocalImConnection(CLocalImServer *server, QTcpSocket *socket)
    : QObject(server)
    , m_pServer(server)
    , m_pSocket(socket)
    , m_pWrites(new CLocalWriteQueue(this, [this](const QByteArray &bytes) {
        // Returning false tells the queue that there is no socket left to write to.
        if (!m_pSocket)
            return false;
        m_pSocket->write(bytes);
        // Hands the bytes to the system at once, so that pieces queued as separate writes do not
        // pile up in Qt's buffer and leave as one.
        m_pSocket->flush();
        return true;
    }))
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &CLocalImConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &CLocalImConnection::closed);
}

CLocalImConnection::~CLocalImConnection() = default;

bool CLocalImConnection::isOpen() const
{
    return m_pSocket && m_pSocket->state() == QAbstractSocket::ConnectedState;
}

int CLocalImConnection::countPackets(char type) const
{
    return CLocalPacket::countType(m_packets, type);
}

// One readyRead may bring part of a packet or several packets, so the loop takes packets out until
// the parser needs more bytes; a partial packet waits there for the next call.
void CLocalImConnection::onReadyRead()
{
    const QByteArray bytes = m_pSocket->readAll();
    m_raw.append(bytes);
    m_parser.append(bytes);
    for (;;) {
        CLocalPacket packet;
        const CLocalFrameParser::Result r = m_parser.next(packet);
        if (r == CLocalFrameParser::NeedMore)
            return;
        // After a refused length the start of the next packet is unknown, so the buffered bytes
        // are thrown away and the connection ends.
        if (r == CLocalFrameParser::TooLong) {
            serverLog(QStringLiteral("oversized packet header from the client; closing"));
            m_parser.clear();
            close();
            return;
        }
        // Recorded before any check, so packets with a bad CRC or that fail to decrypt are counted
        // by countPackets too.
        m_packets.append(packet);
        handlePacket(packet);
    }
}

void CLocalImConnection::handlePacket(const CLocalPacket &packet)
{
    const CLocalFixture &fx = m_pServer->fixture();
    if (!packet.crcOk) {
        serverLog(QStringLiteral("packet '%1' with a bad CRC dropped").arg(QChar(packet.type)));
        return;
    }
    switch (packet.type) {
    case 'd':
    case 'e':
        // An empty 'd' or 'e' packet is a heartbeat, answered with the fixture's packet type, or
        // not at all when that is '\0'. With a body, the same types carry text and go on to
        // handleText.
        if (packet.body.isEmpty()) {
            if (fx.heartbeatReply != '\0')
                sendPacket(fx.heartbeatReply, QByteArray());
            return;
        }
        break;
    case 'f':
        // Every request for encryption is answered: '*' switches it on, '-' leaves it off.
        if (m_pServer->failures().holdEncryptionSwitch) {
            // The request is only remembered here; the answer goes out when
            // releaseEncryptionSwitch is called.
            m_bSwitchHeld = true;
            return;
        }
        setEncryption(fx.encrypt);
        return;
    default:
        break;
    }
    QByteArray text = packet.body;
    // The packet type alone decides on decryption: a '*' packet is opened even while m_bEncrypt is
    // off, and the other types are read as plain text.
    if (packet.type == '*') {
        if (!CLocalCipher::open(fx.sessionKey, packet.body, text)) {
            serverLog(QStringLiteral("encrypted packet that does not decrypt dropped"));
            return;
        }
    }
    handleText(text);
}

// Records and announces the text before parsing it, so text that is not valid JSON is still seen
// by listeners. From there the first handler that takes the command ends the search, which keeps a
// command from being answered twice.
void CLocalImConnection::handleText(const QByteArray &text)
{
    m_texts.append(text);
    emit textReceived(text);
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject()) {
        serverLog(QStringLiteral("received text is not a JSON object"));
        return;
    }
    const QJsonObject envelope = doc.object();
    const QString sid = envelope.value("sid").toString();
    const QString cid = envelope.value("cid").toString();
    serverLog(
        QStringLiteral("command %1/%2 sq=%3").arg(sid, cid).arg(envelope.value("sq").toInt()));
    // Canned replies come before everything else, the login included: one set for "auth/login"
    // answers the client but leaves the connection not logged in. An empty object swallows the
    // command without an answer.
    const auto canned = m_pServer->m_commandReplies.constFind(sid + QLatin1Char('/') + cid);
    if (canned != m_pServer->m_commandReplies.constEnd()) {
        if (!canned->isEmpty())
            reply(envelope, *canned);
        return;
    }
    if (sid == QLatin1String("auth") && cid == QLatin1String("login")) {
        handleLogin(envelope);
        return;
    }
    // These handlers return true once they have taken the command, even if their answer was an
    // error. Before login they are skipped, and the client gets 403 rather than the 404 for an
    // unknown command.
    if (m_bLoggedIn && handleMessaging(envelope))
        return;
    if (m_bLoggedIn && handleServiceCommand(envelope))
        return;
    if (m_bLoggedIn && m_pServer->teams().handle(this, envelope))
        return;
    QJsonObject err;
    if (!m_bLoggedIn) {
        err.insert("code", 403);
        err.insert("msg", "not logged in");
    } else {
        err.insert("code", 404);
        err.insert("msg", "unsupported command");
    }
    reply(envelope, "err", err);
}

bool CLocalImConnection::handleMessaging(const QJsonObject &envelope)
{
    const QString sid = envelope.value("sid").toString();
    const QString cid = envelope.value("cid").toString();
    const QJsonObject data = envelope.value("data").toObject();
    CLocalMessageRouter &router = m_pServer->m_messages;
    if (sid == QLatin1String("talk") && cid == QLatin1String("sendMsg")) {
        const QJsonValue message = data.value("msg");
        if (!message.isObject()) {
            reply(envelope, "err", QJsonObject { { "code", 400 }, { "msg", "no message" } });
            return true;
        }
        // The router runs first, because its result is the "msg" of the reply; whatever it pushes
        // to receivers is therefore handed on before the sender gets this answer.
        reply(envelope, "data",
            QJsonObject { { "msg", router.send(m_strUser, message.toObject()) } });
        return true;
    }
    if (sid == QLatin1String("talk") && cid == QLatin1String("msg")) {
        router.receipt(m_strUser, data.value("tids").toArray()); // no reply
        return true;
    }
    if (sid == QLatin1String("sync") && cid == QLatin1String("syncDone")) {
        // The acknowledgement goes out before the router starts its sync, so the client sees its
        // command answered ahead of any messages that follow from it.
        reply(envelope, "data", QJsonObject());
        router.sync(m_strUser);
        return true;
    }
    return false;
}

// Checks the enterprise key, then account and password, then the error the fixture sets for this
// user, and reports the first that applies. A failed login changes no state of the connection.
void CLocalImConnection::handleLogin(const QJsonObject &envelope)
{
    const CLocalFixture &fx = m_pServer->fixture();
    const QJsonObject login = envelope.value("data").toObject().value("login").toObject();
    const QString account = login.value("account").toString();
    const QString password = login.value("token").toString();
    const QString appKey = login.value("appKey").toString();

    QJsonObject err;
    const CLocalUser *user = fx.findUser(account);
    // The key is compared only when both sides have one; a fixture or client without a key skips
    // the check.
    if (!fx.appKey.isEmpty() && !appKey.isEmpty() && appKey != fx.appKey) {
        err.insert("code", 12002);
        err.insert("msg", "unknown enterprise");
    } else if (!user || user->password != password) {
        err.insert("code", 12001);
        err.insert("msg", "account or password error");
    } else if (user->loginErrorCode != 0) {
        err.insert("code", user->loginErrorCode);
        err.insert("msg", user->loginErrorMsg);
    }
    if (!err.isEmpty()) {
        reply(envelope, "err", err);
        return;
    }

    QJsonObject userInfo;
    userInfo.insert("username", user->username);
    userInfo.insert("mobile", user->mobile);
    userInfo.insert("email", user->email);
    QJsonObject privileges;
    privileges.insert("app_access", user->privileges);
    QJsonObject loginRes;
    loginRes.insert("secretKey", user->secretKey);
    loginRes.insert("accessToken", user->accessToken);
    loginRes.insert("privileges", privileges);
    loginRes.insert("userInfo", userInfo);
    QJsonObject data;
    if (!fx.servers.isEmpty())
        data.insert("servers", m_pServer->loginServers());
    data.insert("loginRes", loginRes);

    // State is set before the reply and the signal, so slots on loggedIn find the connection
    // already logged in. The name kept is the fixture's username, not the account as typed, since
    // pushToUser and kick compare with it.
    m_bLoggedIn = true;
    m_strUser = user->username;
    const QString os = login.value("os").toString();
    m_bMobile = os == QLatin1String("Android") || os == QLatin1String("iOS");
    reply(envelope, "data", data);
    emit m_pServer->loggedIn(this, m_strUser);
}

void CLocalImConnection::reply(
    const QJsonObject &envelope, const QString &key, const QJsonValue &value)
{
    reply(envelope, QJsonObject { { key, value } });
}

// Copies sid, cid and sq from the request so the client can match the answer: a request with sq 7
// gets a reply with sq 7. They overwrite members of the same name, and one the request lacks is
// left out, because inserting an undefined value removes the key.
void CLocalImConnection::reply(const QJsonObject &envelope, QJsonObject members)
{
    members.insert("sid", envelope.value("sid"));
    members.insert("cid", envelope.value("cid"));
    members.insert("sq", envelope.value("sq"));
    sendJson(QJsonDocument(members).toJson(QJsonDocument::Compact));
}

void CLocalImConnection::sendJson(const QByteArray &text)
{
    // Empty text is sent plain even with encryption on. A text that cannot be sealed is dropped
    // rather than sent in the clear.
    if (!m_bEncrypt || text.isEmpty()) {
        sendPacket(' ', text);
        return;
    }
    QByteArray body;
    if (!CLocalCipher::seal(m_pServer->fixture().sessionKey, text, body)) {
        serverLog(QStringLiteral("cannot encrypt an outgoing text"));
        return;
    }
    sendPacket('*', body);
}

void CLocalImConnection::sendPacket(char type, const QByteArray &body)
{
    const CLocalImFailures &f = m_pServer->failures();
    if (f.silent)
        return;
    QByteArray frame;
    // With both CRC settings on, the zero CRC wins. The XOR mask is not zero, so the corrupted
    // value always differs from the right one.
    if (f.zeroCrc)
        frame = CLocalFrame::encodeWithCrc(type, body, 0);
    else if (f.corruptCrc)
        frame = CLocalFrame::encodeWithCrc(type, body, uint16_t(CLocalFrame::crc16(body) ^ 0x5A5A));
    else
        frame = CLocalFrame::encode(type, body);
    writeFrame(frame);
}

// The 'g' answer goes through sendPacket and so is never encrypted itself; the flag affects the
// texts sent by sendJson afterwards.
void CLocalImConnection::setEncryption(bool on)
{
    sendPacket('g', QByteArray(1, on ? '*' : '-'));
    m_bEncrypt = on;
}

void CLocalImConnection::releaseEncryptionSwitch()
{
    if (!m_bSwitchHeld)
        return;
    m_bSwitchHeld = false;
    setEncryption(m_pServer->fixture().encrypt);
}

// Sends a header alone, announcing a body of the given length that never follows. It goes by
// sendRaw, so it leaves even when the silent setting is on.
void CLocalImConnection::sendOversizedHeader(uint32_t length)
{
    sendRaw(CLocalFrame::header(' ', length));
}

// Only the notice is sent, encrypted if the connection is; the socket stays open. The sq of 0 is
// fixed, as no request is being answered.
void CLocalImConnection::sendKicked()
{
    sendJson(QByteArrayLiteral("{\"sid\":\"auth\",\"cid\":\"kicked\",\"sq\":0,\"data\":{}}"));
}

void CLocalImConnection::writeFrame(const QByteArray &frame)
{
    const CLocalImFailures &f = m_pServer->failures();
    m_pWrites->write(frame, f.mergeWrites, f.splitChunk);
}

void CLocalImConnection::flushMerged()
{
    m_pWrites->flushHeld();
}

void CLocalImConnection::sendRaw(const QByteArray &bytes)
{
    m_pWrites->enqueue(bytes);
}

// Queued writes are dropped first so that none follows later; abort then ends the connection at
// once without waiting for unsent bytes.
void CLocalImConnection::close()
{
    m_pWrites->clear();
    if (m_pSocket)
        m_pSocket->abort();
}

CLocalImServer::CLocalImServer(const CLocalFixture &fixture, QObject *parent)
    : QObject(parent)
    , m_fixture(fixture)
    , m_messages(
          [this](const QString &user, const QByteArray &json) { return pushToUser(user, json); })
    , m_pServer(new QTcpServer(this))
{
    // Must exist before the receivers function below can be called, since that looks up teams
    // through m_pTeams.
    m_pTeams = std::make_unique<CLocalTeamServer>(this);
    addTeamBoardCommands(*m_pTeams);
    // A team's message goes to its members, as the team's conversation is theirs.
    m_messages.setReceivers([this](const QString &to, const QString &from) {
        // A name that is no team is its own single receiver. For a team the sender is left out, so
        // a message from one of three members goes to the other two.
        CLocalTeamServer::Team *team = m_pTeams->team(to);
        return team ? m_pTeams->memberIdsBut(*team, from) : QStringList { to };
    });
    // Messages that wait for their receivers from the start: {"from": user, "to": receiver
    // (a team member), "message": {...}}.
    for (const QJsonValue &v : fixture.root.value(QStringLiteral("offlineMessages")).toArray()) {
        const QJsonObject waiting = v.toObject();
        m_messages.queueWaiting(waiting.value(QStringLiteral("from")).toString(),
            waiting.value(QStringLiteral("to")).toString(),
            waiting.value(QStringLiteral("message")).toObject());
    }
    connect(m_pServer, &QTcpServer::newConnection, this, &CLocalImServer::onNewConnection);
}

CLocalImServer::~CLocalImServer() = default;

// Listens on the loopback address only. Port 0 lets the system choose a free one, which port()
// then tells.
bool CLocalImServer::listen(quint16 port)
{
    return m_pServer->listen(QHostAddress::LocalHost, port);
}

quint16 CLocalImServer::port() const
{
    return m_pServer->serverPort();
}

void CLocalImServer::onNewConnection()
{
    // One newConnection signal can stand for several waiting sockets, so all are taken.
    while (QTcpSocket *socket = m_pServer->nextPendingConnection()) {
        ++m_nAccepted;
        // A refused client is accepted and then dropped, and still counts in m_nAccepted. No
        // connection object takes over the socket, so it is deleted here.
        if (m_failures.refuse) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *connection = new CLocalImConnection(this, socket);
        m_connections.append(connection);
        emit connectionAccepted(connection);
    }
}

void CLocalImServer::dropAll()
{
    for (const QPointer<CLocalImConnection> &c : m_connections)
        if (c)
            c->close();
}

int CLocalImServer::kick(const QString &user)
{
    int n = 0;
    for (const QPointer<CLocalImConnection> &c : m_connections) {
        if (c && c->isOpen() && c->user() == user) {
            c->sendKicked();
            ++n;
        }
    }
    return n;
}

// Returns the number of connections the text was handed to; 0 means the user has no open,
// logged-in connection. Passing a connection as except keeps a text from returning to where it
// came from.
int CLocalImServer::pushToUser(
    const QString &user, const QByteArray &json, const CLocalImConnection *except)
{
    int n = 0;
    for (const QPointer<CLocalImConnection> &c : m_connections) {
        if (c && c != except && c->isOpen() && c->isLoggedIn() && c->user() == user) {
            c->sendJson(json);
            ++n;
        }
    }
    return n;
}

void CLocalImServer::setHttpPorts(quint16 httpPort, quint16 httpsPort)
{
    m_nHttpPort = httpPort;
    m_nHttpsPort = httpsPort;
}

// Fills the gaps in a copy of the fixture's servers with the ports in use, leaving explicit values
// alone. While listening on 40001, an im_server entry without a port gets 40001, and one with 5222
// keeps it. Call it after listen(), as port() is 0 before that.
QJsonObject CLocalImServer::loginServers() const
{
    const auto withoutPort = [](const QJsonObject &entry) {
        return entry.value(QStringLiteral("port")).toInt(0) == 0;
    };
    QJsonObject servers = m_fixture.servers;
    const QJsonValue im = servers.value(QStringLiteral("im_server"));
    if (im.isArray()) {
        QJsonArray list = im.toArray();
        for (int i = 0; i < list.size(); ++i) {
            QJsonObject entry = list.at(i).toObject();
            // A list item that is not an object would convert to an empty one and look like an
            // entry without a port, so the type is checked too.
            if (list.at(i).isObject() && withoutPort(entry)) {
                entry.insert(QStringLiteral("port"), int(port()));
                list.replace(i, entry);
            }
        }
        servers.insert(QStringLiteral("im_server"), list);
    }
    const quint16 webPort = m_nHttpsPort ? m_nHttpsPort : m_nHttpPort;
    // A map server without an address is the listeners' app management.
    QJsonObject map = servers.value(QStringLiteral("map_server")).toObject();
    if (servers.value(QStringLiteral("map_server")).isObject()
        && map.value(QStringLiteral("url")).toString().isEmpty() && webPort) {
        map.insert(QStringLiteral("url"),
            QStringLiteral("%1://127.0.0.1:%2/mam-api")
                .arg(m_nHttpsPort ? "https" : "http")
                .arg(webPort));
        servers.insert(QStringLiteral("map_server"), map);
    }
    QJsonObject user = servers.value(QStringLiteral("user_server")).toObject();
    if (servers.value(QStringLiteral("user_server")).isObject() && withoutPort(user) && webPort) {
        user.insert(QStringLiteral("port"), int(webPort));
        servers.insert(QStringLiteral("user_server"), user);
    }
    return servers;
}

// A later reply for the same sid and cid replaces the earlier one. The table is read for each
// incoming text, so a change also reaches connections already open.
void CLocalImServer::setCommandReply(
    const QString &sid, const QString &cid, const QJsonObject &answer)
{
    m_commandReplies.insert(sid + QLatin1Char('/') + cid, answer);
}

// The connections belong to the server; callers must not delete them or hold the plain pointers
// beyond their lifetime.
QList<CLocalImConnection *> CLocalImServer::connections() const
{
    return liveConnections(m_connections);
}

CLocalImConnection *CLocalImServer::lastConnection() const
{
    return lastLiveConnection(m_connections);
}
