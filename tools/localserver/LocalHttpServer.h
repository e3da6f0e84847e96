#pragma once

#include "LocalHttpRequest.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// The HTTP/JSON services of the platform as the local test server plays them: an HTTP and an
// HTTPS listener on 127.0.0.1 answering fixture routes (method + path -> status + body) and
// files, plus built-in routes under /test/ that misbehave on purpose:
//   /test/status/<n>        status n with a small HTML page (404, 500, ...)
//   /test/slow              reads the request and never answers
//   /test/hold              answered {"held":true} only when releaseHeld() is called
//   /test/echo              JSON echo of method, path, query, content type, form or multipart
//                           fields and uploaded files (name, file name, size, MD5)
//   /test/bytes?size=N      N bytes of testBytes()
//   /test/cut?size=N        announces N bytes of testBytes(), sends half, closes
//   /test/stall?size=N      announces N bytes, sends half, then goes silent
//   /test/redirect?to=X     302 to X: a path on the same listener, or any URL as given
// Every request is recorded (requests()) and announced (requestReceived).
class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QString path;
        QString query;
        bool tls = false;
        QByteArray contentType;
        QByteArray body;
        QMap<QString, QString> fields;
        QMap<QString, QByteArray> files;
        QMap<QString, QString> fileNames;
    };

    // What a service answers.
    struct Reply
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        QByteArray headers; // extra header lines, each ending "\r\n"
        bool silent = false; // no answer at all: the client waits until it gives up
        // When not negative: the answer announces the whole body, sends this many bytes of it
        // and closes the connection.
        qint64 cutAfter = -1;
        // Above 0: the body goes out at about this many bytes a second, in tenths.
        qint64 bytesPerSecond = 0;

        // The body as compact JSON.
        void setJson(const QJsonObject &object);
        // The services' usual answer {"code", "data", "msg"}: "data" when given and not null,
        // "msg" when not empty.
        void setAnswer(int code, const QJsonValue &data = QJsonValue(),
            const QString &msg = QString());
    };
    // A stateful service (the user service, app management, ...): answers the requests it
    // knows and returns true; false leaves the request to the files and routes.
    using Service = std::function<bool(const LocalHttpRequest &request, bool tls, Reply &reply)>;

    explicit LocalHttpServer(QObject *parent = nullptr);
    ~LocalHttpServer() override;

    // Reads the fixture's "http" object; relative "file" paths are taken from baseDir.
    bool loadFixture(const QJsonObject &http, const QString &baseDir, QString *error = nullptr);
    // Method "*" matches any method; a later route for the same method and path replaces.
    void addRoute(const QByteArray &method, const QString &path, int status, const QByteArray &body,
        const QByteArray &contentType = "application/json");
    void addFile(const QString &path, const QByteArray &contents,
        const QByteArray &contentType = "application/octet-stream");
    // Services are asked in the order added, after the built-in routes.
    void addService(Service service) { m_services.append(std::move(service)); }
    // A service object answering through its handle(request, tls, reply); it outlives the
    // listeners.
    template <typename T> void addService(T *service)
    {
        addService([service](const LocalHttpRequest &request, bool tls, Reply &reply) {
            return service->handle(request, tls, reply);
        });
    }

    bool listenHttp(quint16 port = 0);
    bool listenHttps(const QSslCertificate &certificate, const QSslKey &key, quint16 port = 0);
    // PEM files; the key may be RSA or EC.
    bool listenHttps(const QString &certPath, const QString &keyPath, quint16 port = 0,
        QString *error = nullptr);
    quint16 httpPort() const;
    quint16 httpsPort() const;
    // "http://127.0.0.1:<port>" + path, and the same for HTTPS.
    QString httpUrl(const QString &path = QStringLiteral("/")) const;
    QString httpsUrl(const QString &path = QStringLiteral("/")) const;
    void close();

    int heldCount() const;
    void releaseHeld();
    QList<Request> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // TLS connections that ended before the handshake completed (a client refused us).
    int tlsFailures() const { return m_nTlsFailures; }
    // Bytes read from every connection so far, TLS ones after decryption.
    qint64 bytesReceived() const { return m_nBytesReceived; }

    // Deterministic bytes served by /test/bytes, /test/cut and /test/stall.
    static QByteArray testBytes(int size);

signals:
    void requestReceived(const QByteArray &method, const QString &path);

private:
    struct Route
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType;
    };
    struct Connection
    {
        LocalHttpRequest request;
        bool tls = false;
        bool continueSent = false;
        bool answered = false;
    };

    bool startListener(QTcpServer *server, bool tls, quint16 port);
    void attach(QTcpSocket *socket, bool tls);
    void onReadyRead(QTcpSocket *socket);
    void dispatch(QTcpSocket *socket, const LocalHttpRequest &request, bool tls);
    bool serveBuiltIn(QTcpSocket *socket, const LocalHttpRequest &request, bool tls);
    // The reply at its bytesPerSecond, then the connection closed.
    void respondSlowly(QTcpSocket *socket, const Reply &reply);
    void respond(QTcpSocket *socket, int status, const QByteArray &contentType,
        const QByteArray &body, const QByteArray &extraHeaders = QByteArray());
    void sendPartial(QTcpSocket *socket, const LocalHttpRequest &request, bool cut);
    static QByteArray echo(const LocalHttpRequest &request);

    QTcpServer *m_pHttp = nullptr;
    QTcpServer *m_pHttps = nullptr;
    QMap<QPair<QByteArray, QString>, Route> m_routes;
    QMap<QString, Route> m_files;
    QHash<QTcpSocket *, Connection> m_connections;
    QList<QPointer<QTcpSocket>> m_held;
    QList<Request> m_requests;
    QList<Service> m_services;
    int m_nTlsFailures = 0;
    qint64 m_nBytesReceived = 0;
};
