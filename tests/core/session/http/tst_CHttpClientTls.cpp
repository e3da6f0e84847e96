// HTTPS: certificates checked against a throw-away CA, HTTPS workers one at a time.
#include "HttpTestSupport.h"
#include "KxTestSupport.h"
#include "LocalHttpServer.h"
#include "TestCertificateAuthority.h"
#include "session/http/CHttpClient.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace httptest;

namespace {

class HttpsClientTest : public ::testing::Test
{
protected:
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
        CHttpClient::setCaBundlePath(s_trusted->caPath());
        QString error;
        ASSERT_TRUE(m_server.listenHttps(
            s_trusted->serverCertPath(), s_trusted->serverKeyPath(), 0, &error))
            << error.toStdString();
        ASSERT_TRUE(m_server.listenHttp());
        m_server.addRoute("GET", "/api/profile", 200, R"({"code":0})");
    }
    void TearDown() override
    {
        m_server.releaseHeld();
        CHttpClient::setCaBundlePath(QString());
    }

    std::string tls(const QString &path) const { return m_server.httpsUrl(path).toStdString(); }
    QString target() const { return m_temp.filePath(QStringLiteral("download.bin")); }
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

struct ModeRow
{
    const char *name;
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
    const BundleRow bundles[] = {
        { "another CA", s_stranger->caPath() },
        { "system CAs", QString() },
        { "missing bundle file", m_temp.filePath(QStringLiteral("none.pem")) },
    };
    for (const BundleRow &bundle : bundles) {
        CHttpClient::setCaBundlePath(bundle.bundle);
        for (const ModeRow &mode : kModes) {
            SCOPED_TRACE(std::string(bundle.name) + " / " + mode.name);
            const Outcome result = runRequest(
                mode.start(tls(QStringLiteral("/test/bytes?size=10")), localPath(target())));
            EXPECT_EQ(result.signalCount, 1);
            EXPECT_NE(result.code, 0);
            EXPECT_TRUE(result.body.isEmpty() || result.body == "error");
            EXPECT_FALSE(QFile::exists(target()));
        }
    }
    // Nothing was ever answered: no request got past the handshake.
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(HttpsClientTest, HttpsRequestsOfWorkersRunOneAfterTheOther)
{
    Pending first = startRequest([&](CHttpClient &c) { c.postFields(tls("/test/hold"), {}); });
    Pending second = startRequest([&](CHttpClient &c) { c.post(tls("/test/hold"), "b=2"); });
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_server.heldCount() == 1; }));
    kxtest::spinFor(300);
    EXPECT_EQ(holdRequests(), 1) << "the second HTTPS request did not wait for the first";

    m_server.releaseHeld();
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return holdRequests() == 2 && m_server.heldCount() == 1; }));
    // The one that got through has finished; the other is held at the server.
    auto finished = [&] { return first.outcome->signalCount + second.outcome->signalCount; };
    EXPECT_TRUE(kxtest::waitUntil([&] { return finished() == 1; }));
    EXPECT_EQ(finished(), 1);
    m_server.releaseHeld();
    EXPECT_EQ(finish(first).code, 0);
    EXPECT_EQ(finish(second).code, 0);
}

TEST_F(HttpsClientTest, PlainRequestRunsBesideAHeldHttpsRequest)
{
    Pending held = startRequest([&](CHttpClient &c) { c.post(tls("/test/hold"), "a=1"); });
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_server.heldCount() == 1; }));

    const Outcome plain = runRequest(
        [&](CHttpClient &c) { c.post(m_server.httpUrl("/test/echo").toStdString(), "b=2"); });
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(held.outcome->signalCount, 0);
    EXPECT_EQ(m_server.heldCount(), 1);

    m_server.releaseHeld();
    const Outcome done = finish(held);
    EXPECT_EQ(done.code, 0);
    EXPECT_EQ(done.body, QByteArray("{\"held\":true}"));
}

} // namespace
