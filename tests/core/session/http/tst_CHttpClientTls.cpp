// HTTPS: certificates checked against a throw-away CA, HTTPS workers side by side.
#include "HttpTestSupport.h"
#include "KxTestSupport.h"
#include "LocalHttpServer.h"
#include "TestCertificateAuthority.h"
#include "session/http/CHttpClient.h"
#include "session/http/CHttpClientThread.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace httptest;

namespace {

// Runs CHttpClient against HTTPS servers on this machine and checks which certificates, kept
// connections and redirects it accepts. Two throw-away authorities are created once for the suite:
// one signs the servers' certificate, the other has nothing to do with it. SetUp points the
// client's static CA bundle at the first; a test that swaps the bundle turns the same server into
// an unknown one, and TearDown clears the setting again. The last table checks the redirect rule
// by itself, without a network.
class HttpsClientTest : public ::testing::Test
{
protected:
    // The tests of the suite share both authorities. A failure is kept in s_error, so that SetUp
    // can stop each test with the reason. If the first creation fails, the second is not tried and
    // the message is that of the first.
    static void SetUpTestSuite()
    {
        s_trusted = new TestCertificateAuthority;
        s_stranger = new TestCertificateAuthority;
        QString error;
        if (!s_trusted->create(&error) || !s_stranger->create(&error))
            s_error = error;
    }
    static void TearDownTestSuite()
    {
        delete s_trusted;
        delete s_stranger;
        s_trusted = s_stranger = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
        CHttpClient::setDefaultTimeouts(CHttpTimeouts());
        // Static like the timeouts, so it applies to every mode until a test names another bundle.
        CHttpClient::setCaBundlePath(s_trusted->caPath());
        QString error;
        // Port 0 lets the system choose a free port. The same server also listens for plain HTTP,
        // because the redirect test has to cross from one scheme to the other and count requests
        // in one place.
        ASSERT_TRUE(m_server.listenHttps(
            s_trusted->serverCertPath(), s_trusted->serverKeyPath(), 0, &error))
            << error.toStdString();
        ASSERT_TRUE(m_server.listenHttp());
        m_server.addRoute("GET", "/api/profile", 200, R"({"code":0})");
    }
    // Runs even if the test body ended early, so requests still held by a failed test are let go
    // and the bundle does not leak into later tests.
    void TearDown() override
    {
        m_server.releaseHeld();
        CHttpClient::setCaBundlePath(QString());
    }

    std::string tls(const QString &path) const { return m_server.httpsUrl(path).toStdString(); }
    QString target() const { return m_temp.filePath(QStringLiteral("download.bin")); }
    // Counts arrivals from the server's record, whereas heldCount() tells how many are waiting
    // now. The record does not shrink when requests are released.
    int holdRequests() const
    {
        int count = 0;
        for (const LocalHttpServer::Request &request : m_server.requests())
            count += request.path == QLatin1String("/test/hold") ? 1 : 0;
        return count;
    }

    static TestCertificateAuthority *s_trusted;
    static TestCertificateAuthority *s_stranger;
    static QString s_error;

    LocalHttpServer m_server;
    kxtest::TempDataRoot m_temp;
};

TestCertificateAuthority *HttpsClientTest::s_trusted = nullptr;
TestCertificateAuthority *HttpsClientTest::s_stranger = nullptr;
QString HttpsClientTest::s_error;

// An HTTPS server that keeps every connection open after its answer, as real servers do, and
// counts the connections it accepted.
class KeepAliveTlsServer : public QTcpServer
{
public:
    // Hides QTcpServer::listen, which is not virtual, so the base call has to be qualified. It
    // fails without listening if a file cannot be opened or parsed. The port is chosen by the
    // system, so url() is usable only after this has returned true.
    bool listen(const QString &certPath, const QString &keyPath)
    {
        QFile certFile(certPath);
        QFile keyFile(keyPath);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return false;
        m_certificate = QSslCertificate(certFile.readAll());
        const QByteArray key = keyFile.readAll();
        // QSslKey must be told the algorithm and is null if the data does not match it, so RSA is
        // tried first and elliptic curve second.
        m_key = QSslKey(key, QSsl::Rsa);
        if (m_key.isNull())
            m_key = QSslKey(key, QSsl::Ec);
        return !m_certificate.isNull() && !m_key.isNull()
            && QTcpServer::listen(QHostAddress::LocalHost, 0);
    }
    std::string url(const char *path) const
    {
        return "https://127.0.0.1:" + std::to_string(serverPort()) + path;
    }
    int connections() const { return m_nConnections; }

protected:
    // Replaces the base handling so that the accepted socket can speak TLS. The server is the
    // socket's parent, which removes any socket still open when the server goes.
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        // Counted before the handshake, so a connection that the client then refuses is included.
        ++m_nConnections;
        // Certificate and key must be in place before startServerEncryption below, as the
        // handshake uses them.
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // One buffer for each connection, kept alive by the lambda that shares it. It holds an
        // incomplete request until more bytes arrive with the next readyRead.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [socket, buffer] {
            *buffer += socket->readAll();
            // One read can bring less than a request or more than one, so the loop answers
            // whatever is complete and leaves the rest in the buffer.
            for (;;) {
                const int headerEnd = buffer->indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                int length = 0;
                // Splitting at the newline leaves a carriage return at the end of each line, which
                // trimmed() removes. The name with its colon is 15 characters long, so
                // "Content-Length: 3" gives 3. Without such a line the length stays 0 and a GET is
                // complete at its blank line.
                for (const QByteArray &line : buffer->left(headerEnd).split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toInt();
                }
                // The 4 is the blank line's own two line ends. With the headers ending at position
                // 100 and a body of 3 bytes, the request is complete at 107 bytes.
                if (buffer->size() < headerEnd + 4 + length)
                    return;
                buffer->remove(0, headerEnd + 4 + length);
                // The body is exactly 10 bytes long, and the header must say so: the connection
                // stays open, so the client has no other sign of where the answer ends.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                              "Content-Length: 10\r\n\r\n{\"code\":0}");
            }
        });
        // Deleted later and not at once, because the signal is emitted from inside the socket's
        // own code.
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
    int m_nConnections = 0;
};

struct ModeRow
{
    // Also compared as text: the tests look for "download" to choose an address or to skip the
    // row, so renaming it changes what they do.
    const char *name;
    // Builds the request for an address known only at run time. The file is a download's
    // destination, and the other rows ignore it.
    std::function<Start(const std::string &url, const std::string &file)> start;
};

const ModeRow kModes[] = {
    { "get",
        [](const std::string &url, const std::string &) -> Start {
            return [url](CHttpClient &c) { c.get(url); };
        } },
    { "post",
        [](const std::string &url, const std::string &) -> Start {
            return [url](CHttpClient &c) { c.post(url, "a=1"); };
        } },
    { "download",
        [](const std::string &url, const std::string &file) -> Start {
            return [url, file](CHttpClient &c) { c.download(url, "", file); };
        } },
    { "postFields",
        [](const std::string &url, const std::string &) -> Start {
            return [url](CHttpClient &c) {
                c.postFields(url, { { QStringLiteral("a"), QStringLiteral("1") } });
            };
        } },
};

TEST_F(HttpsClientTest, ServerSignedByTheConfiguredCaIsAccepted)
{
    for (const ModeRow &mode : kModes) {
        SCOPED_TRACE(mode.name);
        // Removes the file of an earlier round, so that the one read below can only come from this
        // download.
        QFile::remove(target());
        const bool download = std::string(mode.name) == "download";
        const std::string url = tls(
            download ? QStringLiteral("/test/bytes?size=5000") : QStringLiteral("/test/echo"));
        const Outcome result = runRequest(mode.start(url, localPath(target())));
        EXPECT_EQ(result.signalCount, 1);
        EXPECT_EQ(result.code, 0);
        if (download) {
            EXPECT_EQ(kxtest::readFile(target()), LocalHttpServer::testBytes(5000));
        }
    }
    EXPECT_EQ(m_server.tlsFailures(), 0);
    // The host name is checked against the certificate's names, localhost among them.
    const Outcome byName = runRequest([&](CHttpClient &c) {
        c.post(QStringLiteral("https://localhost:%1/test/echo")
                   .arg(m_server.httpsPort())
                   .toStdString(),
            "a=1");
    });
    EXPECT_EQ(byName.code, 0);
}

TEST_F(HttpsClientTest, ServerOfAnUnknownCaIsRefused)
{
    struct BundleRow
    {
        const char *name;
        QString bundle;
    };
    // The empty path stands for the system's authorities, which do not know the throw-away one. A
    // bundle file that does not exist must also end in a refusal and must not switch the check
    // off.
    const BundleRow bundles[] = {
        { "another CA", s_stranger->caPath() },
        { "system CAs", QString() },
        { "missing bundle file", m_temp.filePath(QStringLiteral("none.pem")) },
    };
    // Reading the whole system store for each handshake takes seconds under the sanitizers
    // on a busy machine: the connect limit must not decide this test.
    CHttpTimeouts generous;
    generous.setConnectMs(120000);
    generous.setRequestMs(120000);
    CHttpClient::setDefaultTimeouts(generous);
    for (const BundleRow &bundle : bundles) {
        CHttpClient::setCaBundlePath(bundle.bundle);
        for (const ModeRow &mode : kModes) {
            SCOPED_TRACE(std::string(bundle.name) + " / " + mode.name);
            // The wait is as generous as the limits: a bound against hangs, nothing more.
            Pending pending = startRequest(
                mode.start(tls(QStringLiteral("/test/bytes?size=10")), localPath(target())));
            const Outcome result = finish(pending, 240000);
            EXPECT_EQ(result.signalCount, 1);
            EXPECT_NE(result.code, 0);
            EXPECT_EQ(result.error, CHttpError::Tls);
            // Some failures may carry the bare word "error" as their body; anything else would
            // mean that content of the refused server got through.
            EXPECT_TRUE(result.body.isEmpty() || result.body == "error");
            EXPECT_FALSE(QFile::exists(target()));
        }
    }
    // Nothing was ever answered: no request got past the handshake.
    EXPECT_TRUE(m_server.requests().isEmpty());
}

// No lock around HTTPS: OpenSSL 3 needs none, so HTTPS workers run side by side like plain ones.
TEST_F(HttpsClientTest, HttpsRequestsOfWorkersRunSideBySide)
{
    // The two workers use different modes, multipart and form post. The empty field map is enough,
    // since only the wait at the server matters.
    Pending first = startRequest([&](CHttpClient &c) { c.postFields(tls("/test/hold"), {}); });
    Pending second = startRequest([&](CHttpClient &c) { c.post(tls("/test/hold"), "b=2"); });
    // Both can be held together only if the second finished its handshake while the first was
    // still without an answer.
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_server.heldCount() == 2; }))
        << "the second HTTPS request waited for the first";
    EXPECT_EQ(holdRequests(), 2);
    EXPECT_EQ(first.outcome->signalCount + second.outcome->signalCount, 0);

    m_server.releaseHeld();
    EXPECT_EQ(finish(first).code, 0);
    EXPECT_EQ(finish(second).code, 0);
}

TEST_F(HttpsClientTest, PlainRequestRunsBesideAHeldHttpsRequest)
{
    Pending held = startRequest([&](CHttpClient &c) { c.post(tls("/test/hold"), "a=1"); });
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_server.heldCount() == 1; }));

    // runRequest returns only with an outcome, so a plain request stuck behind the held one would
    // show up here as a failure.
    const Outcome plain = runRequest(
        [&](CHttpClient &c) { c.post(m_server.httpUrl("/test/echo").toStdString(), "b=2"); });
    EXPECT_EQ(plain.code, 0);
    // Checked after the plain request is done: the HTTPS one must still be waiting, otherwise the
    // two did not overlap.
    EXPECT_EQ(held.outcome->signalCount, 0);
    EXPECT_EQ(m_server.heldCount(), 1);

    m_server.releaseHeld();
    const Outcome done = finish(held);
    EXPECT_EQ(done.code, 0);
    EXPECT_EQ(done.body, QByteArray("{\"held\":true}"));
}

// A connection kept open after a request must not carry a request that names other trusted
// authorities: it was verified against the old ones.
TEST_F(HttpsClientTest, KeptConnectionIsNotReusedUnderAnotherCaBundle)
{
    KeepAliveTlsServer server;
    ASSERT_TRUE(server.listen(s_trusted->serverCertPath(), s_trusted->serverKeyPath()));
    // Downloads are skipped; the other rows ignore the file argument, so an empty string will do
    // for them.
    for (const ModeRow &mode : kModes) {
        if (std::string(mode.name) == "download")
            continue;
        SCOPED_TRACE(mode.name);
        // Set again in each round, because the round before ended with the other authority's
        // bundle.
        CHttpClient::setCaBundlePath(s_trusted->caPath());
        const int before = server.connections();
        EXPECT_EQ(runRequest(mode.start(server.url("/api/a"), std::string())).code, 0);
        EXPECT_EQ(runRequest(mode.start(server.url("/api/b"), std::string())).code, 0);
        // The second request went over the first one's connection.
        EXPECT_LE(server.connections(), before + 1);

        CHttpClient::setCaBundlePath(s_stranger->caPath());
        // Host and port are the same as before and only the bundle differs. Going over the kept
        // connection would succeed with code 0; a new handshake against the other authority has to
        // fail.
        const Outcome refused = runRequest(mode.start(server.url("/api/c"), std::string()));
        EXPECT_NE(refused.code, 0);
        EXPECT_EQ(refused.error, CHttpError::Tls);
    }
}

} // namespace

// Redirects of a download: https only to https, and an address with a token or key only on its
// own host ("localhost" and "127.0.0.1" are two hosts of the certificate).
TEST_F(HttpsClientTest, DownloadRedirectsKeepHttpsAndTokensOnTheirHost)
{
    const QString bytes = QStringLiteral("/test/bytes?size=1000");
    const auto https = [&](const QString &host, const QString &pathAndQuery) {
        // The path goes in last. It contains percent escapes such as %3A, and a further arg() call
        // could mistake their digits for a place marker.
        return QStringLiteral("https://%1:%2%3")
            .arg(host)
            .arg(m_server.httpsPort())
            .arg(pathAndQuery);
    };
    // Encoding the whole target keeps its own question mark and ampersands inside the value of
    // "to". The optional part goes in front: with "key=K1&" the address begins
    // /test/redirect?key=K1&to=, so the key belongs to the starting address.
    const auto redirect = [](const QString &to, const QString &more = QString()) {
        return QStringLiteral("/test/redirect?") + more + QStringLiteral("to=")
            + QString::fromUtf8(QUrl::toPercentEncoding(to));
    };
    const QString local = QStringLiteral("127.0.0.1");
    const QString named = QStringLiteral("localhost");
    // Both names lead to the same server and port, so only the rule about hosts can decide between
    // following and refusing. The first row redirects to a bare path, which keeps the scheme and
    // host it came from. In the last row the target carries no key; the starting address does, and
    // that is enough to refuse.
    const struct
    {
        const char *name;
        QString start;
        bool followed;
    } cases[] = {
        { "https to https", m_server.httpsUrl(redirect(QStringLiteral("/test/bytes?size=1000"))),
            true },
        { "https to http", m_server.httpsUrl(redirect(m_server.httpUrl(bytes + "&plain=1"))),
            false },
        { "http to https", m_server.httpUrl(redirect(m_server.httpsUrl(bytes))), true },
        { "another host without a token", https(local, redirect(https(named, bytes))), true },
        { "a token address on its own host",
            https(local, redirect(https(local, bytes + "&accessToken=SAMEHOST"))), true },
        { "a token address on another host",
            https(local, redirect(https(named, bytes + "&accessToken=OTHERHOST"))), false },
        { "from a key address to another host",
            https(local, redirect(https(named, bytes + "&from=key"), "key=K1&")), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target());
        // The record grows across the cases, so only requests after this mark belong to the
        // current one.
        const int before = m_server.requests().size();
        const Outcome result = runRequest([&](CHttpClient &client) {
            client.download(c.start.toStdString(), "", localPath(target()));
        });
        EXPECT_EQ(result.signalCount, 1);
        int reachedBytes = 0;
        for (const LocalHttpServer::Request &r : m_server.requests().mid(before))
            reachedBytes += r.path == QLatin1String("/test/bytes") ? 1 : 0;
        if (c.followed) {
            EXPECT_EQ(result.code, 0);
            EXPECT_EQ(kxtest::readFile(target()), LocalHttpServer::testBytes(1000));
            // Exactly one request at the destination if followed and none if refused. The refusal
            // must come before the destination is contacted, since a token in the address would
            // already have been sent by then.
            EXPECT_EQ(reachedBytes, 1);
        } else {
            EXPECT_NE(result.code, 0);
            // The same error is used for a lost https and for a token or key that would change
            // hosts.
            EXPECT_EQ(result.error, CHttpError::RefusedScheme);
            EXPECT_FALSE(QFile::exists(target()));
            EXPECT_EQ(reachedBytes, 0);
        }
    }
}

TEST(HttpRedirectRules, ByTable)
{
    const struct
    {
        const char *from;
        const char *to;
        bool allowed;
    } cases[] = {
        { "https://a/x", "https://a/y", true },
        { "https://a/x", "http://a/y", false },
        { "HTTPS://a/x", "Http://b/y", false },
        { "http://a/x", "https://b/y", true },
        { "http://a/x", "http://b/y", true },
        { "https://a/x?accessToken=t", "https://a/y", true },
        { "https://a/x?accessToken=t", "https://A/y?accessToken=t", true },
        { "https://a/x?accessToken=t", "https://b/y", false },
        { "https://a/x", "https://b/y?token=t", false },
        { "https://a/x", "https://b/y?X-Auth-Token=t", false },
        { "https://a/x", "https://b/y?appKey=k&uid=1", true },
        { "http://a:80/x?key=k", "http://a:8080/y?key=k", true },
    };
    for (const auto &c : cases) {
        // redirectRefusal returns an empty text if the redirect may be followed, so emptiness is
        // compared with the expected permission.
        EXPECT_EQ(CHttpClientThread::redirectRefusal(QUrl(c.from), QUrl(c.to)).isEmpty(), c.allowed)
            << c.from << " -> " << c.to;
    }
}
