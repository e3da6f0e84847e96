/*
 * Serves HTTP and HTTPS on the loopback interface for tests, one request per connection. Both
 * listeners pass accepted sockets to attach(), which keeps a Connection with its own parser for
 * each; onReadyRead() feeds that parser and hands a complete request to dispatch(). There the
 * request is recorded and announced, then offered in turn to the built-in "/test/" paths, the
 * registered services, the files and the routes, with 404 as the last resort. Answers may also be
 * withheld, cut short or slowed down, so that a client's error handling can be tried. Everything
 * runs on signals of the event loop.
 */
#include "LocalHttpServer.h"

#include <QPointer>
#include <QTimer>

#include <memory>

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr int kMaxRecordedRequests = 1000;
// Bounds the "size" a client may ask for. testBytes() computes in int: at this cap its largest sum
// is about 2.08 billion, and from roughly 69 million bytes on it would overflow.
constexpr int kMaxGeneratedBytes = 64 * 1024 * 1024;

// QTcpServer that wraps each accepted socket in TLS with the given identity.
class TlsTcpServer : public QTcpServer
{
public:
    TlsTcpServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent)
        : QTcpServer(parent)
        , m_certificate(certificate)
        , m_key(key)
    {
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        // The socket is a child of the server, so deleting the server deletes the sockets it
        // accepted.
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->setProtocol(QSsl::SecureProtocols);
        // An overridden incomingConnection() has to queue the socket itself, or
        // nextPendingConnection() would not return it. The handshake goes on in the event loop
        // afterwards, and readyRead then delivers decrypted bytes.
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        // Stands in for codes without a phrase above, so 418 is sent as "418 Status".
        return "Status";
    }
}

QByteArray statusLine(int status)
{
    // Ends only the status line, not the head. responseHead() goes on with headers, while the
    // interim 100 answer adds just the blank line.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
}

// Every answer closes the connection after it.
QByteArray responseHead(
    int status, const QByteArray &contentType, int length, const QByteArray &extraHeaders = {})
{
    // The extra headers are pasted in as they are, so each must end with its own line break. The
    // length is the announced one; the cut and stalled answers rely on sending fewer bytes than it
    // says.
    return statusLine(status) + "Content-Type: " + contentType + "\r\nContent-Length: "
        + QByteArray::number(length) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n";
}

QByteArray jsonBytes(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A bare scalar: wrap and strip the array brackets.
    QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // QJsonDocument takes only an object or an array as its root. In compact form 5 becomes "[5]",
    // and dropping the first and last byte leaves "5"; the indented form would add white space
    // here.
    return text.mid(1, text.size() - 2);
}

int boundedSize(const LocalHttpRequest &request)
{
    // A missing, non-numeric or too large number for int reads as 0, and a negative one is raised
    // to 0.
    const int size = request.queryValue(QStringLiteral("size")).toInt();
    return qBound(0, size, kMaxGeneratedBytes);
}

} // namespace

void LocalHttpServer::Reply::setJson(const QJsonObject &object)
{
    // Only the body is replaced; status and content type stay as the service set them.
    body = QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void LocalHttpServer::Reply::setAnswer(int code, const QJsonValue &data, const QString &msg)
{
    QJsonObject o { { QStringLiteral("code"), code } };
    // Null data and an empty message leave their keys out altogether, so code 0 alone gives
    // {"code":0}. The code goes into the body and does not touch the HTTP status.
    if (!data.isUndefined() && !data.isNull())
        o.insert(QStringLiteral("data"), data);
    if (!msg.isEmpty())
        o.insert(QStringLiteral("msg"), msg);
    setJson(o);
}

LocalHttpServer::LocalHttpServer(QObject *parent)
    : QObject(parent)
{
}

LocalHttpServer::~LocalHttpServer()
{
    // The listeners are children of this object and own their sockets, so they are destroyed only
    // after the members are gone. Closing here first unhooks the handlers that use m_connections.
    close();
}

bool LocalHttpServer::loadFixture(const QJsonObject &http, const QString &baseDir, QString *error)
{
    auto failed = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // A missing "routes" or "files" reads as an empty array, so a fixture without an http section
    // loads successfully. Entries are registered as they are read; those before a refused entry
    // stay.
    const QJsonArray routes = http.value(QStringLiteral("routes")).toArray();
    for (const QJsonValue &value : routes) {
        const QJsonObject route = value.toObject();
        const QString path = route.value(QStringLiteral("path")).toString();
        if (!path.startsWith('/'))
            return failed(QStringLiteral("http route without a path starting with '/'"));
        const QByteArray method = route.value(QStringLiteral("method"))
                                      .toString(QStringLiteral("GET"))
                                      .toUpper()
                                      .toLatin1();
        const int status = route.value(QStringLiteral("status")).toInt(200);
        QByteArray body;
        QByteArray type = "application/json";
        // "json" wins over "body" when both are given, and it may hold a bare scalar too. An
        // explicit "contentType" below overrides the type chosen here.
        if (route.contains(QStringLiteral("json"))) {
            body = jsonBytes(route.value(QStringLiteral("json")));
        } else {
            body = route.value(QStringLiteral("body")).toString().toUtf8();
            type = "text/plain; charset=utf-8";
        }
        if (route.contains(QStringLiteral("contentType")))
            type = route.value(QStringLiteral("contentType")).toString().toLatin1();
        addRoute(method, path, status, body, type);
    }
    const QJsonArray files = http.value(QStringLiteral("files")).toArray();
    for (const QJsonValue &value : files) {
        const QJsonObject file = value.toObject();
        const QString path = file.value(QStringLiteral("path")).toString();
        if (!path.startsWith('/'))
            return failed(QStringLiteral("http file without a path starting with '/'"));
        QByteArray contents;
        if (file.contains(QStringLiteral("file"))) {
            // Relative names start at the fixture's folder; filePath() returns an absolute name
            // unchanged.
            const QString source
                = QDir(baseDir).filePath(file.value(QStringLiteral("file")).toString());
            QFile input(source);
            if (!input.open(QIODevice::ReadOnly))
                return failed(QStringLiteral("cannot read http file %1").arg(source));
            contents = input.readAll();
        } else if (file.contains(QStringLiteral("base64"))) {
            contents = QByteArray::fromBase64(
                file.value(QStringLiteral("base64")).toString().toLatin1());
        } else {
            contents = file.value(QStringLiteral("text")).toString().toUtf8();
        }
        addFile(path, contents,
            file.value(QStringLiteral("contentType"))
                .toString(QStringLiteral("application/octet-stream"))
                .toLatin1());
    }
    return true;
}

void LocalHttpServer::addRoute(const QByteArray &method, const QString &path, int status,
    const QByteArray &body, const QByteArray &contentType)
{
    // The method is stored in upper case because the parser raises the request's method as well.
    // The path is compared with the decoded path without its query, so register "/a b" rather than
    // "/a%20b".
    m_routes.insert(qMakePair(method.toUpper(), path), Route { status, body, contentType });
}

void LocalHttpServer::addFile(
    const QString &path, const QByteArray &contents, const QByteArray &contentType)
{
    m_files.insert(path, Route { 200, contents, contentType });
}

bool LocalHttpServer::listenHttp(quint16 port)
{
    // A second call replaces the listener and drops the connections the old one had accepted. If
    // listening fails, the new object stays but httpPort() gives 0.
    delete m_pHttp;
    m_pHttp = new QTcpServer(this);
    return startListener(m_pHttp, false, port);
}

bool LocalHttpServer::listenHttps(
    const QSslCertificate &certificate, const QSslKey &key, quint16 port)
{
    if (certificate.isNull() || key.isNull()) {
        qWarning() << "https: no certificate or key";
        return false;
    }
    delete m_pHttps;
    m_pHttps = new TlsTcpServer(certificate, key, this);
    return startListener(m_pHttps, true, port);
}

bool LocalHttpServer::startListener(QTcpServer *server, bool tls, quint16 port)
{
    // Connected before listen(), so that no early client is missed. One signal may stand for
    // several waiting sockets, hence the loop.
    connect(server, &QTcpServer::newConnection, this, [this, server, tls] {
        while (QTcpSocket *socket = server->nextPendingConnection())
            attach(socket, tls);
    });
    // Only the loopback interface is bound, so other machines cannot connect. Port 0 lets the
    // system choose; httpPort() and httpsPort() tell which port it became.
    if (!server->listen(QHostAddress::LocalHost, port)) {
        qWarning().noquote() << (tls ? "https" : "http")
                             << "cannot listen:" << server->errorString();
        return false;
    }
    return true;
}

bool LocalHttpServer::listenHttps(
    const QString &certPath, const QString &keyPath, quint16 port, QString *error)
{
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1 or %2").arg(certPath, keyPath);
        return false;
    }
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    // Read into memory because the key may be parsed twice; after the first attempt a file would
    // already be at its end.
    const QByteArray keyPem = keyFile.readAll();
    // QSslKey must be told the algorithm and is null when the PEM text holds another kind, so RSA
    // is tried first and then elliptic curve.
    QSslKey key(keyPem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || key.isNull()) {
        if (error)
            *error
                = QStringLiteral("%1 or %2 is not a PEM certificate or key").arg(certPath, keyPath);
        return false;
    }
    return listenHttps(certificate, key, port);
}

quint16 LocalHttpServer::httpPort() const
{
    return m_pHttp ? m_pHttp->serverPort() : 0;
}

quint16 LocalHttpServer::httpsPort() const
{
    return m_pHttps ? m_pHttps->serverPort() : 0;
}

QString LocalHttpServer::httpUrl(const QString &path) const
{
    // The path goes in last. Inserted first, a "%20" in it would be taken for a placeholder by the
    // next arg().
    return QStringLiteral("http://127.0.0.1:%1%2").arg(httpPort()).arg(path);
}

QString LocalHttpServer::httpsUrl(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(httpsPort()).arg(path);
}

void LocalHttpServer::close()
{
    // The listeners stop first, so no new socket arrives while the existing ones are taken down.
    if (m_pHttp)
        m_pHttp->close();
    if (m_pHttps)
        m_pHttps->close();
    // abort() emits disconnected at once, and the handler from attach() would change m_connections
    // during the loop. So the sockets are copied out, the map is emptied and the handlers are
    // unhooked first. That handler can then no longer delete the socket, which is why it is done
    // here, and deferred because close() may be running inside one of the socket's own signals.
    const QList<QTcpSocket *> sockets = m_connections.keys();
    m_connections.clear();
    m_held.clear();
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

int LocalHttpServer::heldCount() const
{
    int count = 0;
    // The pointer turns null once its socket is deleted, so a client that hung up is no longer
    // counted although its entry stays in the list.
    for (const QPointer<QTcpSocket> &socket : m_held)
        count += socket ? 1 : 0;
    return count;
}

void LocalHttpServer::releaseHeld()
{
    const QList<QPointer<QTcpSocket>> held = m_held;
    // The list is emptied before answering, so each held request is answered at most once.
    m_held.clear();
    for (const QPointer<QTcpSocket> &socket : held) {
        // A socket that has disconnected may still await its deferred deletion, so a non-null
        // pointer is not enough.
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            respond(socket, 200, "application/json", "{\"held\":true}");
    }
}

QByteArray LocalHttpServer::testBytes(int size)
{
    QByteArray bytes(qMax(0, size), Qt::Uninitialized);
    // Byte i depends only on i, so a test can compute what it expects: bytes 0, 1 and 2 are 7, 38
    // and 69. Without the i / 251 term the pattern would repeat every 256 bytes, and a block
    // misplaced by such a multiple would look right; with it byte 256 is 8, not 7.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 31 + i / 251 + 7) & 0xff);
    return bytes;
}

void LocalHttpServer::attach(QTcpSocket *socket, bool tls)
{
    // The entry has to exist before any data signal, as onReadyRead() ignores sockets it does not
    // find here.
    m_connections.insert(socket, Connection { LocalHttpRequest(), tls, false, false });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_connections.remove(socket);
        socket->deleteLater();
    });
    if (auto *ssl = qobject_cast<QSslSocket *>(socket)) {
        connect(
            ssl, &QAbstractSocket::errorOccurred, this, [this, ssl](QAbstractSocket::SocketError) {
                // An error before encryption is established counts as a failed handshake,
                // including a client that simply hangs up early. Later errors, such as the peer
                // closing after its answer, are not counted.
                if (!ssl->isEncrypted() && m_connections.contains(ssl)) {
                    ++m_nTlsFailures;
                    qDebug().noquote() << "https: handshake failed:" << ssl->errorString();
                }
            });
    }
}

void LocalHttpServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // Data is drained and counted even after the answer, although it is no longer parsed.
    const QByteArray bytes = socket->readAll();
    m_nBytesReceived += bytes.size();
    if (it->answered)
        return;
    const LocalHttpRequest::State state = it->request.feed(bytes);
    if (state == LocalHttpRequest::NeedMore) {
        // feed() reports NeedMore for every further piece of the body, so the flag keeps the
        // interim answer to one.
        if (it->request.expectsContinue() && !it->continueSent) {
            it->continueSent = true;
            socket->write(statusLine(100) + "\r\n");
        }
        return;
    }
    // Set before answering: whatever else arrives on this connection is ignored, including a
    // second request sent along with the first.
    it->answered = true;
    if (state == LocalHttpRequest::Failed) {
        const int status = it->request.failStatus();
        qDebug() << "http: malformed request, answering" << status;
        // A malformed request is answered here and never reaches dispatch(), so it is neither
        // recorded nor announced.
        respond(socket, status, "text/plain", reasonPhrase(status));
        return;
    }
    // Copied because handlers called from dispatch() may close the server, which removes the entry
    // that the iterator points to.
    const LocalHttpRequest request = it->request;
    dispatch(socket, request, it->tls);
}

void LocalHttpServer::dispatch(QTcpSocket *socket, const LocalHttpRequest &request, bool tls)
{
    Request record;
    record.method = request.method();
    record.path = request.path();
    record.query = request.query();
    record.tls = tls;
    record.contentType = request.header("content-type");
    record.body = request.body();
    record.fields = request.fields();
    record.files = request.files();
    record.fileNames = request.fileNames();
    // The oldest record makes room, so a long run keeps the latest 1000. Recording comes before
    // answering, so requests that get no answer show up as well.
    if (m_requests.size() >= kMaxRecordedRequests)
        m_requests.removeFirst();
    m_requests.append(record);
    emit requestReceived(request.method(), request.path());

    // A built-in that declines returns false without having written anything, and the request goes
    // on to the services, files and routes.
    if (request.path().startsWith(QLatin1String("/test/")) && serveBuiltIn(socket, request, tls))
        return;
    for (const Service &service : qAsConst(m_services)) {
        // Each service starts with a fresh reply, so nothing set by one that declined leaks into
        // the next. The first to return true ends the search.
        Reply reply;
        if (service(request, tls, reply)) {
            // The request is taken but nothing is written and the socket stays open, so the client
            // runs into its own timeout.
            if (reply.silent)
                return;
            // The head announces the full length, but the connection closes early: with a 100-byte
            // body and cutAfter 40 the client is promised 100 bytes and gets 40. A negative value
            // or one not below the body size leaves the reply whole.
            if (reply.cutAfter >= 0 && reply.cutAfter < reply.body.size()) {
                socket->write(responseHead(
                    reply.status, reply.contentType, reply.body.size(), reply.headers));
                socket->write(reply.body.left(int(reply.cutAfter)));
                socket->disconnectFromHost();
                return;
            }
            if (reply.bytesPerSecond > 0) {
                respondSlowly(socket, reply);
                return;
            }
            respond(socket, reply.status, reply.contentType, reply.body, reply.headers);
            return;
        }
    }
    const auto file = m_files.constFind(request.path());
    // Files answer GET only; another method on the same path can still match a route.
    if (request.method() == "GET" && file != m_files.constEnd()) {
        respond(socket, file->status, file->contentType, file->body);
        return;
    }
    auto route = m_routes.constFind(qMakePair(request.method(), request.path()));
    // The exact method is tried first, so a "*" route serves just the methods that have no route
    // of their own on this path.
    if (route == m_routes.constEnd())
        route = m_routes.constFind(qMakePair(QByteArray("*"), request.path()));
    if (route != m_routes.constEnd()) {
        respond(socket, route->status, route->contentType, route->body);
        return;
    }
    respond(socket, 404, "application/json", "{\"code\":404,\"msg\":\"not found\"}");
}

bool LocalHttpServer::serveBuiltIn(QTcpSocket *socket, const LocalHttpRequest &request, bool tls)
{
    // "/test/" is 6 characters long, so "/test/status/503" leaves "status/503", and skipping 7
    // more gives 503.
    const QString name = request.path().mid(6);
    if (name.startsWith(QLatin1String("status/"))) {
        const int status = name.mid(7).toInt();
        // Text that is not a number reads as 0 and is declined here. Codes below 200 are interim
        // ones and cannot be a final answer.
        if (status < 200 || status > 599)
            return false;
        const QByteArray text = QByteArray::number(status) + ' ' + reasonPhrase(status);
        respond(socket, status, "text/html", "<html><body><h1>" + text + "</h1></body></html>");
        return true;
    }
    // Claimed but left unanswered; unlike "hold", the socket is not kept for releaseHeld() and
    // stays open until the client leaves or close() runs.
    if (name == QLatin1String("slow"))
        return true;
    if (name == QLatin1String("hold")) {
        m_held.append(QPointer<QTcpSocket>(socket));
        return true;
    }
    if (name == QLatin1String("echo")) {
        respond(socket, 200, "application/json", echo(request));
        return true;
    }
    if (name == QLatin1String("bytes")) {
        respond(socket, 200, "application/octet-stream", testBytes(boundedSize(request)));
        return true;
    }
    if (name == QLatin1String("cut") || name == QLatin1String("stall")) {
        sendPartial(socket, request, name == QLatin1String("cut"));
        return true;
    }
    if (name == QLatin1String("redirect")) {
        const QString to = request.queryValue(QStringLiteral("to"));
        if (to.isEmpty())
            return false;
        // A local path becomes a full address on the listener the request came in on, so HTTPS
        // stays HTTPS; other text is sent as given.
        const QString location = !to.startsWith('/') ? to : tls ? httpsUrl(to) : httpUrl(to);
        respond(socket, 302, "text/plain", "moved", "Location: " + location.toUtf8() + "\r\n");
        return true;
    }
    return false;
}

void LocalHttpServer::sendPartial(QTcpSocket *socket, const LocalHttpRequest &request, bool cut)
{
    const QByteArray body = testBytes(boundedSize(request));
    socket->write(responseHead(200, "application/octet-stream", body.size()));
    // Half of the announced bytes are sent: of 101 the client gets 50. Closing then shows it a
    // broken transfer, while leaving the socket open makes it wait for the rest.
    socket->write(body.left(body.size() / 2));
    if (cut)
        socket->disconnectFromHost();
}

void LocalHttpServer::respondSlowly(QTcpSocket *socket, const Reply &reply)
{
    socket->write(responseHead(reply.status, reply.contentType, reply.body.size(), reply.headers));
    // The timer fires ten times a second, so each tick sends a tenth of the rate. At 5000 bytes
    // per second a 1200-byte body goes out as 500, 500 and 200; rates below 10 are raised to one
    // byte per tick.
    const int piece = int(qMax<qint64>(1, reply.bytesPerSecond / 10));
    // Owned by the socket, so the timer goes when the connection does.
    auto *timer = new QTimer(socket);
    // The counter and the body must outlive this call, since the reply is a local of dispatch();
    // the lambda therefore holds a shared counter and its own copy of the body.
    auto sent = std::make_shared<int>(0);
    const QByteArray body = reply.body;
    QPointer<QTcpSocket> target(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [target, timer, sent, body, piece]() {
        if (!target || target->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        const QByteArray next = body.mid(*sent, piece);
        target->write(next);
        *sent += next.size();
        // An empty body reaches this on the first tick, so the connection is closed in that case
        // too.
        if (*sent >= body.size()) {
            timer->stop();
            target->disconnectFromHost();
        }
    });
    timer->start(100);
}

void LocalHttpServer::respond(QTcpSocket *socket, int status, const QByteArray &contentType,
    const QByteArray &body, const QByteArray &extraHeaders)
{
    socket->write(responseHead(status, contentType, body.size(), extraHeaders));
    socket->write(body);
    // disconnectFromHost() waits until the written data has gone out before closing, so the answer
    // is not cut off; abort() would discard it.
    socket->disconnectFromHost();
}

QByteArray LocalHttpServer::echo(const LocalHttpRequest &request)
{
    QJsonObject fields;
    const QMap<QString, QString> formFields = request.fields();
    for (auto it = formFields.cbegin(); it != formFields.cend(); ++it)
        fields.insert(it.key(), it.value());
    QJsonObject files;
    const QMap<QString, QByteArray> uploaded = request.files();
    for (auto it = uploaded.cbegin(); it != uploaded.cend(); ++it) {
        // Size and MD5 let a test check that an upload arrived intact without getting the bytes
        // back.
        files.insert(it.key(),
            QJsonObject {
                { QStringLiteral("fileName"), request.fileNames().value(it.key()) },
                { QStringLiteral("size"), it.value().size() },
                { QStringLiteral("md5"),
                    QString::fromLatin1(
                        QCryptographicHash::hash(it.value(), QCryptographicHash::Md5).toHex()) },
            });
    }
    QJsonObject reply {
        { QStringLiteral("method"), QString::fromLatin1(request.method()) },
        { QStringLiteral("path"), request.path() },
        { QStringLiteral("query"), request.query() },
        { QStringLiteral("contentType"), QString::fromLatin1(request.header("content-type")) },
        { QStringLiteral("fields"), fields },
        { QStringLiteral("files"), files },
    };
    // File contents are summarised above, not echoed.
    if (files.isEmpty())
        reply.insert(QStringLiteral("body"), QString::fromUtf8(request.body()));
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}
