// The HTTP client against the local test server over real sockets on 127.0.0.1.
#include "HttpTestSupport.h"
#include "KxTestJson.h"
#include "KxTestSupport.h"
#include "LocalHttpServer.h"
#include "session/http/CHttpClient.h"
#include "session/http/CHttpClientThread.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <vector>

using namespace httptest;

namespace {

// Sends real requests through CHttpClient to a local server and checks both ends: the one outcome
// that runRequest hands back, and the request the server recorded. Each test gets its own server
// and temporary folder, while the client's CA bundle path and default timeouts are static and
// outlive a test, so SetUp puts them back first. startMode turns a Mode into a callable, which
// lets the table tests run one check over several kinds of request. Tests that must act midway
// begin with startRequest, wait until the server holds the request, and only then release, cancel
// or finish it.
class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both settings are static: without this reset, a test that set short timeouts or another
        // bundle could change the results of the tests after it.
        CHttpClient::setCaBundlePath(QString());
        CHttpClient::setDefaultTimeouts(CHttpTimeouts());
        // gtest skips the test body after a fatal failure in SetUp, so the tests can rely on a
        // listening server and an existing download folder.
        ASSERT_TRUE(m_server.listenHttp());
        // Two tests compare this body byte for byte, so a change here must be repeated there.
        m_server.addRoute("GET", "/api/profile", 200, R"({"code":0,"name":"Alice"})");
        ASSERT_TRUE(QDir().mkpath(downloadDir()));
    }

    std::string url(const QString &path) const { return m_server.httpUrl(path).toStdString(); }
    // A folder apart from the upload source and the other helper files, so that its listing shows
    // only what a download left behind.
    QString downloadDir() const { return m_temp.filePath(QStringLiteral("downloads")); }
    QString target() const { return downloadDir() + QStringLiteral("/picture.bin"); }
    // Hidden is asked for so that a leftover temporary file whose name starts with a dot would be
    // listed as well. On Unix, pipes and dangling links would need QDir::System and do not appear.
    QStringList downloadDirEntries() const
    {
        return QDir(downloadDir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Each call uses the same path, so a test has one upload source at a time. The upload test
    // expects this very name in the file part. A failed write is recorded as a test failure, but
    // the path is returned all the same.
    QString writeUploadFile(const QByteArray &contents)
    {
        const QString path = m_temp.filePath(QStringLiteral("photo.png"));
        EXPECT_TRUE(kxtest::writeFile(path, contents));
        return path;
    }

    LocalHttpServer m_server;
    kxtest::TempDataRoot m_temp;
};

// Every mode, by the name the tables below use.
enum class Mode { Get, Post, Download, Upload, PostFields };

// The names go into SCOPED_TRACE, so a failure inside a loop tells which mode it belongs to. The
// switch has no default, which lets a compiler warn about an enumerator that is not handled; the
// question mark is reached only by a value outside the enum.
const char *modeName(Mode mode)
{
    switch (mode) {
    case Mode::Get:
        return "get";
    case Mode::Post:
        return "post";
    case Mode::Download:
        return "download";
    case Mode::Upload:
        return "upload";
    case Mode::PostFields:
        return "postFields";
    }
    return "?";
}

// Nothing is sent until the returned callable is given a client. It captures the strings by value
// because callers pass temporaries such as url("/test/slow"). filePath has two meanings: the
// destination of a download and the source of an upload. The other three modes ignore it.
Start startMode(Mode mode, const std::string &url, const std::string &filePath)
{
    switch (mode) {
    case Mode::Get:
        return [url](CHttpClient &c) { c.get(url); };
    case Mode::Post:
        return [url](CHttpClient &c) { c.post(url, "a=1"); };
    case Mode::Download:
        return [url, filePath](CHttpClient &c) { c.download(url, "", filePath); };
    case Mode::Upload:
        return [url, filePath](CHttpClient &c) { c.upload(url, "a=1", filePath); };
    case Mode::PostFields:
        return [url](CHttpClient &c) {
            c.postFields(url, { { QStringLiteral("a"), QStringLiteral("1") } });
        };
    }
    return {};
}

// A new Mode has to be added here by hand, or the loops over this array leave it out without any
// sign. The tests with tables of their own need a new row as well.
const Mode kAllModes[] = { Mode::Get, Mode::Post, Mode::Download, Mode::Upload, Mode::PostFields };

TEST_F(HttpClientTest, GetDeliversBodyAndHeadersOnceOnTheGuiThread)
{
    // The lambda runs on a client that runRequest supplies, and the outcome gathers what its
    // finished signal carried. A count of 1 rules out both a lost and a repeated signal.
    const Outcome result = runRequest([&](CHttpClient &c) { c.get(url("/api/profile")); });
    EXPECT_EQ(result.signalCount, 1);
    EXPECT_TRUE(result.onGuiThread);
    EXPECT_TRUE(result.senderIsClient);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.error, CHttpError::None);
    EXPECT_EQ(result.body, QByteArray(R"({"code":0,"name":"Alice"})"));
    // A GET hands the response headers on; the form post test below expects an empty map instead.
    EXPECT_EQ(headerValue(result.headers, "Content-Type"), QStringLiteral("application/json"));
}

TEST_F(HttpClientTest, GetSendsRawUtf8BytesOfTheUrlUnchanged)
{
    // Unchanged refers to the byte values. The UTF-8 bytes C3 A5 must arrive as %C3%A5, where a
    // detour through Latin-1 would give %E5, and the space must arrive as %20. In the literal,
    // that space also ends the hex escape, which would otherwise swallow a following hex digit.
    const Outcome result
        = runRequest([&](CHttpClient &c) { c.get(url("/test/echo?name=\xc3\xa5 x")); });
    ASSERT_EQ(result.code, 0);
    // Fatal, because first() must not be called on an empty list.
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_EQ(m_server.requests().first().query, QStringLiteral("name=%C3%A5%20x"));
}

TEST_F(HttpClientTest, FormPostSendsThePostDataAsForm)
{
    // The caller passes data that is already form-encoded, and the client must send it as it is.
    // The server decodes a%20b%26c to "a b&c"; encoding it a second time would leave the percent
    // signs in the value, and decoding it before sending would cut the note at the ampersand.
    const Outcome result = runRequest(
        [&](CHttpClient &c) { c.post(url("/test/echo"), "user=alice&note=a%20b%26c"); });
    EXPECT_EQ(result.signalCount, 1);
    EXPECT_TRUE(result.onGuiThread);
    ASSERT_EQ(result.code, 0);
    // A post does not pass response headers on, so code that needs them cannot get them from this
    // mode.
    EXPECT_TRUE(result.headers.isEmpty());
    const QJsonObject echo = kxtest::jsonObject(result.body);
    EXPECT_EQ(echo.value("method").toString(), QStringLiteral("POST"));
    EXPECT_TRUE(
        echo.value("contentType").toString().startsWith("application/x-www-form-urlencoded"));
    const QJsonObject fields = echo.value("fields").toObject();
    EXPECT_EQ(fields.value("user").toString(), QStringLiteral("alice"));
    EXPECT_EQ(fields.value("note").toString(), QStringLiteral("a b&c"));
}

TEST_F(HttpClientTest, DownloadWritesTheFileAndReportsCodeOne)
{
    // The target exists beforehand, so this covers replacing a file and not just creating one.
    ASSERT_TRUE(kxtest::writeFile(target(), "old picture"));
    const Outcome result = runRequest([&](CHttpClient &c) {
        c.download(url("/test/bytes?size=300000"), "", localPath(target()));
    });
    EXPECT_EQ(result.signalCount, 1);
    EXPECT_TRUE(result.onGuiThread);
    ASSERT_EQ(result.code, 0);
    EXPECT_EQ(result.error, CHttpError::None);
    // Two different codes are in play: the signal's code is 0 for success, while the body is a
    // short JSON text with code 1 in place of the downloaded bytes, which go to the file alone.
    EXPECT_EQ(result.body, QByteArray("{\"code\": 1}"));
    EXPECT_EQ(kxtest::readFile(target()), LocalHttpServer::testBytes(300000));
    // Exactly one entry means that no temporary file was left beside the target.
    EXPECT_EQ(downloadDirEntries(), QStringList { QStringLiteral("picture.bin") });
}

TEST_F(HttpClientTest, DownloadFollowsARedirect)
{
    // The question mark and equals sign of the inner address are encoded, so the whole of
    // /test/bytes?size=1000 is the value of "to". Getting exactly 1000 test bytes shows that the
    // size survived and that the redirect's own answer was not saved as the file.
    const Outcome result = runRequest([&](CHttpClient &c) {
        c.download(url("/test/redirect?to=/test/bytes%3Fsize%3D1000"), "", localPath(target()));
    });
    ASSERT_EQ(result.code, 0);
    EXPECT_EQ(kxtest::readFile(target()), LocalHttpServer::testBytes(1000));
}

TEST_F(HttpClientTest, UploadSendsTheFormFieldsAndTheFile)
{
    const QByteArray contents = LocalHttpServer::testBytes(50000);
    const QString file = writeUploadFile(contents);
    // The post data is in form notation but must not travel as one string: "uid=7&kind=head" has
    // to become two separate form fields next to the file.
    const Outcome result = runRequest(
        [&](CHttpClient &c) { c.upload(url("/test/echo"), "uid=7&kind=head", localPath(file)); });
    EXPECT_EQ(result.signalCount, 1);
    ASSERT_EQ(result.code, 0);
    const QJsonObject echo = kxtest::jsonObject(result.body);
    EXPECT_TRUE(echo.value("contentType").toString().startsWith("multipart/form-data"));
    const QJsonObject fields = echo.value("fields").toObject();
    EXPECT_EQ(fields.size(), 2);
    EXPECT_EQ(fields.value("uid").toString(), QStringLiteral("7"));
    EXPECT_EQ(fields.value("kind").toString(), QStringLiteral("head"));
    // The file travels in a part named "file". Its size and MD5 stand for the contents, so the
    // echo need not carry 50000 bytes inside its JSON.
    const QJsonObject part = echo.value("files").toObject().value("file").toObject();
    EXPECT_EQ(part.value("size").toInt(), contents.size());
    EXPECT_EQ(part.value("md5").toString(),
        QString::fromLatin1(QCryptographicHash::hash(contents, QCryptographicHash::Md5).toHex()));
    // Only the last component of the local path may be sent, not the folder the file came from.
    EXPECT_EQ(part.value("fileName").toString(), QStringLiteral("photo.png"));
}

TEST_F(HttpClientTest, UploadWithoutPostDataSendsOnlyTheFilePart)
{
    // Empty post data must yield no field at all, not one with an empty name. The list of part
    // names then has to be exactly "file".
    const QString file = writeUploadFile("tiny");
    const Outcome result
        = runRequest([&](CHttpClient &c) { c.upload(url("/test/echo"), "", localPath(file)); });
    ASSERT_EQ(result.code, 0);
    const QJsonObject echo = kxtest::jsonObject(result.body);
    EXPECT_TRUE(echo.value("fields").toObject().isEmpty());
    EXPECT_EQ(echo.value("files").toObject().keys(), QStringList { QStringLiteral("file") });
}

TEST_F(HttpClientTest, UploadOfAMissingFileFails)
{
    // The source is never created. The caller must still hear one result, and the error kind tells
    // an unreadable source from a network failure; the code itself is only required to be nonzero.
    const std::string missing = localPath(m_temp.filePath(QStringLiteral("missing.png")));
    const Outcome result
        = runRequest([&](CHttpClient &c) { c.upload(url("/test/echo"), "a=1", missing); });
    EXPECT_EQ(result.signalCount, 1);
    EXPECT_NE(result.code, 0);
    EXPECT_EQ(result.error, CHttpError::ReadFailed);
}

TEST_F(HttpClientTest, PostFieldsSendsEachFieldAsAPart)
{
    // Each value tests one rule: non-ASCII text must survive the trip, an empty value must still
    // produce a part, and "a=b&c" must not be split or encoded as form data would be. The null
    // QString compares equal to the empty text that comes back.
    const QMap<QString, QString> sent { { QStringLiteral("name"), QStringLiteral("名字") },
        { QStringLiteral("empty"), QString() },
        { QStringLiteral("raw"), QStringLiteral("a=b&c") } };
    const Outcome result
        = runRequest([&](CHttpClient &c) { c.postFields(url("/test/echo"), sent); });
    EXPECT_EQ(result.signalCount, 1);
    ASSERT_EQ(result.code, 0);
    const QJsonObject echo = kxtest::jsonObject(result.body);
    EXPECT_TRUE(echo.value("contentType").toString().startsWith("multipart/form-data"));
    // Collecting the echo in the same map type lets one comparison catch missing, additional and
    // altered fields together.
    QMap<QString, QString> received;
    const QJsonObject fields = echo.value("fields").toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        received.insert(it.key(), it.value().toString());
    EXPECT_EQ(received, sent);
    EXPECT_TRUE(echo.value("files").toObject().isEmpty());
}

TEST_F(HttpClientTest, SpacesInTheUrlAreSentAsPercent20)
{
    const QString file = writeUploadFile("x");
    // GET is not in this list; the raw UTF-8 test above checks its space.
    for (Mode mode : { Mode::Post, Mode::Download, Mode::Upload, Mode::PostFields }) {
        SCOPED_TRACE(modeName(mode));
        // The server goes on recording across the loop, so without this the second mode would find
        // two requests where one is expected.
        m_server.clearRequests();
        // A download writes to its path. Given the upload file, it would overwrite the source that
        // the Upload round after it sends.
        const std::string path = mode == Mode::Download ? localPath(target()) : localPath(file);
        const Outcome result = runRequest(startMode(mode, url("/test/echo?q=a b c"), path));
        EXPECT_EQ(result.code, 0);
        ASSERT_EQ(m_server.requests().size(), 1);
        EXPECT_EQ(m_server.requests().first().query, QStringLiteral("q=a%20b%20c"));
    }
}

// An HTTP status of 400 or more is a failure in every mode; a download keeps the old file.
TEST_F(HttpClientTest, ErrorStatusIsAFailureInEveryMode)
{
    struct Row
    {
        Mode mode;
        int status;
        int expectedCode;
    };
    // GET reports through QNetworkReply, which has a code of its own for each of these statuses.
    // The worker modes give one RESULT_HTTP_STATUS for both 404 and 500, so a caller that wants to
    // treat the modes alike must look at the error and not at the code.
    const Row rows[] = {
        { Mode::Get, 404, QNetworkReply::ContentNotFoundError },
        { Mode::Get, 500, QNetworkReply::InternalServerError },
        { Mode::Post, 404, CHttpClientThread::RESULT_HTTP_STATUS },
        { Mode::Post, 500, CHttpClientThread::RESULT_HTTP_STATUS },
        { Mode::Download, 404, CHttpClientThread::RESULT_HTTP_STATUS },
        { Mode::Download, 500, CHttpClientThread::RESULT_HTTP_STATUS },
        { Mode::Upload, 404, CHttpClientThread::RESULT_HTTP_STATUS },
        { Mode::Upload, 500, CHttpClientThread::RESULT_HTTP_STATUS },
        { Mode::PostFields, 404, CHttpClientThread::RESULT_HTTP_STATUS },
        { Mode::PostFields, 500, CHttpClientThread::RESULT_HTTP_STATUS },
    };
    const QString file = writeUploadFile("upload");
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(modeName(row.mode)) + " " + std::to_string(row.status));
        // Written anew for each row, so that damage done by one row cannot show up as a failure of
        // the next.
        ASSERT_TRUE(kxtest::writeFile(target(), "old picture"));
        const std::string path = row.mode == Mode::Download ? localPath(target()) : localPath(file);
        const Outcome result = runRequest(
            startMode(row.mode, url(QStringLiteral("/test/status/%1").arg(row.status)), path));
        EXPECT_EQ(result.signalCount, 1);
        EXPECT_EQ(result.code, row.expectedCode);
        EXPECT_EQ(result.error, CHttpError::HttpStatus);
        // An empty body after an error status is required of GET and download alone; for the other
        // modes this test leaves the body open.
        if (row.mode == Mode::Get || row.mode == Mode::Download) {
            EXPECT_TRUE(result.body.isEmpty());
        }
        EXPECT_EQ(kxtest::readFile(target()), QByteArray("old picture"));
        EXPECT_EQ(downloadDirEntries(), QStringList { QStringLiteral("picture.bin") });
    }
}

// The codes differ by transport; the error is Timeout for all of them.
TEST_F(HttpClientTest, ServerThatNeverAnswersTimesOutInEveryMode)
{
    struct Row
    {
        Mode mode;
        int expectedCode;
    };
    // The split is the same as for error statuses: GET takes its code from Qt, while the four
    // worker modes share the worker's own constant.
    const Row rows[] = {
        { Mode::Get, QNetworkReply::TimeoutError },
        { Mode::Post, CHttpClientThread::RESULT_TIMED_OUT },
        { Mode::Download, CHttpClientThread::RESULT_TIMED_OUT },
        { Mode::Upload, CHttpClientThread::RESULT_TIMED_OUT },
        { Mode::PostFields, CHttpClientThread::RESULT_TIMED_OUT },
    };
    const QString file = writeUploadFile("upload");
    const CHttpTimeouts timeouts = shortTimeouts(250, 250, 0);
    for (const Row &row : rows) {
        SCOPED_TRACE(modeName(row.mode));
        const std::string path = row.mode == Mode::Download ? localPath(target()) : localPath(file);
        const Outcome result = runRequest(startMode(row.mode, url("/test/slow"), path), &timeouts);
        EXPECT_EQ(result.signalCount, 1);
        EXPECT_EQ(result.code, row.expectedCode);
        EXPECT_EQ(result.error, CHttpError::Timeout);
    }
    // No target was written before the loop, so a timed-out download must neither create it nor
    // leave a temporary file.
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_TRUE(downloadDirEntries().isEmpty());
}

TEST_F(HttpClientTest, DefaultTimeoutsReachNewClients)
{
    // Set before runRequest is called, and no timeouts are passed to that call, so only these
    // defaults can end the wait for a server that does not answer.
    CHttpClient::setDefaultTimeouts(shortTimeouts(200, 200, 0));
    const Outcome result = runRequest([&](CHttpClient &c) { c.post(url("/test/slow"), "a=1"); });
    // Put back before the check, since the setting is static and would otherwise stay in force for
    // any client made later.
    CHttpClient::setDefaultTimeouts(CHttpTimeouts());
    EXPECT_EQ(result.code, CHttpClientThread::RESULT_TIMED_OUT);
}

TEST_F(HttpClientTest, StalledDownloadTimesOutAndKeepsTheOldFile)
{
    ASSERT_TRUE(kxtest::writeFile(target(), "old picture"));
    // The first two limits are far longer than the test should take, so a quick end must come from
    // the third one, 200, which applies to a transfer that has begun and then stands still.
    const CHttpTimeouts timeouts = shortTimeouts(30000, 30000, 200);
    const Outcome result = runRequest(
        [&](CHttpClient &c) {
            c.download(url("/test/stall?size=200000"), "", localPath(target()));
        },
        &timeouts);
    EXPECT_EQ(result.code, CHttpClientThread::RESULT_TIMED_OUT);
    EXPECT_EQ(result.error, CHttpError::Timeout);
    EXPECT_TRUE(result.body.isEmpty());
    // The bytes that did arrive before the stall must not reach the target: the old contents stay
    // until a download is complete.
    EXPECT_EQ(kxtest::readFile(target()), QByteArray("old picture"));
    EXPECT_EQ(downloadDirEntries(), QStringList { QStringLiteral("picture.bin") });
}

TEST_F(HttpClientTest, InterruptedDownloadKeepsTheOldFileAndLeavesNoTempFile)
{
    ASSERT_TRUE(kxtest::writeFile(target(), "old picture"));
    const Outcome result = runRequest(
        [&](CHttpClient &c) { c.download(url("/test/cut?size=200000"), "", localPath(target())); });
    EXPECT_EQ(result.signalCount, 1);
    // Which error is reported is left open here. What counts is one failure signal, an empty body
    // and an untouched target, although part of the new contents had already come in.
    EXPECT_NE(result.code, 0);
    EXPECT_TRUE(result.body.isEmpty());
    EXPECT_EQ(kxtest::readFile(target()), QByteArray("old picture"));
    EXPECT_EQ(downloadDirEntries(), QStringList { QStringLiteral("picture.bin") });
}

TEST_F(HttpClientTest, DownloadIntoAFolderThatCannotBeWrittenFails)
{
    // None of these folders exist, and the client is expected to fail rather than create them. The
    // error is WriteFailed and not a network error, so a caller can tell the two apart.
    const std::string path = localPath(m_temp.filePath(QStringLiteral("no/such/folder/file.bin")));
    const Outcome result
        = runRequest([&](CHttpClient &c) { c.download(url("/test/bytes?size=10"), "", path); });
    EXPECT_EQ(result.signalCount, 1);
    EXPECT_EQ(result.code, CHttpClientThread::RESULT_WRITE_FAILED);
    EXPECT_EQ(result.error, CHttpError::WriteFailed);
    EXPECT_TRUE(result.body.isEmpty());
}

// Someone who can write the download folder plants a link (or something that is no file) at
// the target's name: the download is refused and what the link points to stays as it was.
TEST_F(HttpClientTest, DownloadTargetThatIsALinkOrNoFileIsRefused)
{
    const QString victim = m_temp.filePath(QStringLiteral("victim.txt"));
    // Each plant function returns false if it could not set up its case, which stops the test
    // before it checks an ordinary target by mistake. The dangling link catches a writer that
    // follows links, as it would create "none". A pipe without a reader would block a plain open
    // for writing, so the kind of the target has to be checked first.
    const struct
    {
        const char *name;
        std::function<bool()> plant;
    } cases[] = {
        { "a link to a file",
            [&] { return kxtest::writeFile(victim, "keep me") && QFile::link(victim, target()); } },
        { "a link to nothing",
            [&] { return QFile::link(m_temp.filePath(QStringLiteral("none")), target()); } },
        { "a folder", [&] { return QDir().mkpath(target()); } },
        { "a pipe", [&] { return ::mkfifo(QFile::encodeName(target()).constData(), 0600) == 0; } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.plant());
        // Started after planting and stopped before the checks, so the captured text belongs to
        // this one download.
        kxtest::MessageCapture capture;
        const Outcome result = runRequest([&](CHttpClient &client) {
            client.download(url("/test/bytes?size=10"), "", localPath(target()));
        });
        capture.stop();
        EXPECT_EQ(result.code, CHttpClientThread::RESULT_WRITE_FAILED);
        EXPECT_EQ(result.error, CHttpError::WriteFailed);
        EXPECT_TRUE(capture.text().contains(QStringLiteral("refused")))
            << capture.text().toStdString();
        // Its absence shows that the dangling link was not followed and its target created.
        EXPECT_FALSE(QFile::exists(m_temp.filePath(QStringLiteral("none"))));
        // Only the first case makes a victim file; in the others there is nothing to compare.
        if (QFileInfo(victim).exists()) {
            EXPECT_EQ(kxtest::readFile(victim), QByteArray("keep me"));
        }
        // QFile::remove takes away a link, a pipe or a file but not a folder, which the next line
        // handles. The name must be free again before the next case can plant something there.
        QFile::remove(target());
        QDir(target()).removeRecursively();
        QFile::remove(victim);
    }
    // A plain file there is replaced as before.
    ASSERT_TRUE(kxtest::writeFile(target(), "old"));
    const Outcome replaced = runRequest([&](CHttpClient &client) {
        client.download(url("/test/bytes?size=10"), "", localPath(target()));
    });
    EXPECT_EQ(replaced.code, 0);
    EXPECT_EQ(kxtest::readFile(target()), LocalHttpServer::testBytes(10));
}

// Links come from messages and servers: they must not make the client read local files.
TEST_F(HttpClientTest, OnlyHttpAndHttpsUrlsAreFetched)
{
    const QString secret = m_temp.filePath(QStringLiteral("secret.txt"));
    ASSERT_TRUE(kxtest::writeFile(secret, "local secret"));
    // This gives a file address with an absolute path, which a client without a scheme check could
    // open like any other address.
    const std::string fileUrl = QUrl::fromLocalFile(secret).toString().toStdString();

    const Outcome get = runRequest([&](CHttpClient &c) { c.get(fileUrl); });
    EXPECT_EQ(get.code, QNetworkReply::ProtocolUnknownError);
    EXPECT_EQ(get.error, CHttpError::RefusedScheme);
    EXPECT_TRUE(get.body.isEmpty());

    // GET and post go through different transports, so each needs its own proof that the scheme is
    // checked.
    const Outcome post = runRequest([&](CHttpClient &c) { c.post(fileUrl, "a=1"); });
    EXPECT_NE(post.code, 0);
    EXPECT_EQ(post.error, CHttpError::RefusedScheme);
    EXPECT_FALSE(post.body.contains("local secret"));

    const Outcome download
        = runRequest([&](CHttpClient &c) { c.download(fileUrl, "", localPath(target())); });
    EXPECT_NE(download.code, 0);
    EXPECT_EQ(download.error, CHttpError::RefusedScheme);
    EXPECT_FALSE(QFile::exists(target()));

    // Nor may a redirect lead there.
    const QString redirect = QStringLiteral("/test/redirect?to=")
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(fileUrl)));
    // The first address is plain http and passes any check made at the start. The refusal
    // therefore has to come when the redirect is about to be followed, and no target file may
    // appear. The file address is percent-encoded as a whole so that it stays one value of "to".
    const Outcome redirected
        = runRequest([&](CHttpClient &c) { c.download(url(redirect), "", localPath(target())); });
    EXPECT_NE(redirected.code, 0);
    EXPECT_EQ(redirected.error, CHttpError::RefusedScheme);
    EXPECT_FALSE(QFile::exists(target()));
}

TEST_F(HttpClientTest, ASecondRequestOnOneClientIsRefused)
{
    // A client serves one request. The post is issued before the GET can have reported back, and
    // it must neither signal an error of its own nor disturb the running request: one signal, the
    // GET's body, and one request at the server.
    const Outcome result = runRequest([&](CHttpClient &c) {
        c.get(url("/api/profile"));
        c.post(url("/test/echo"), "a=1");
    });
    EXPECT_EQ(result.signalCount, 1);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.body, QByteArray(R"({"code":0,"name":"Alice"})"));
    EXPECT_EQ(m_server.requests().size(), 1);
}

TEST_F(HttpClientTest, FailureLinesHideTokensOfTheUrl)
{
    const HttpDebugLines debugLines;
    kxtest::MessageCapture capture;
    const std::string target
        = url("/test/status/500?access_token=SECRET-TOKEN-42&password=hunter2&uid=1");
    // Post and GET run through different code and each can log a failure, so both are made with
    // the same address inside one capture.
    const Outcome post = runRequest([&](CHttpClient &c) { c.post(target, "a=1"); });
    const Outcome get = runRequest([&](CHttpClient &c) { c.get(target); });
    capture.stop();

    EXPECT_NE(post.code, 0);
    EXPECT_NE(get.code, 0);
    const QString all = capture.text();
    // The captured text must not be empty and must still show the harmless uid=1. Without these
    // two checks, the ones below would also pass if nothing had been logged.
    EXPECT_FALSE(capture.lines().isEmpty());
    EXPECT_TRUE(all.contains(QStringLiteral("uid=1"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("SECRET-TOKEN-42"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("hunter2"))) << all.toStdString();
}

TEST_F(HttpClientTest, UnreachableServerIsOneErrorInEveryMode)
{
    const kxtest::ClosedPort closed;
    ASSERT_TRUE(closed.isValid());
    // This local name hides the fixture's target() function, which is why the download path below
    // is reached through this->.
    const std::string target = "http://127.0.0.1:" + std::to_string(closed.port()) + "/api/x";
    const QString file = writeUploadFile("upload");
    for (Mode mode : kAllModes) {
        SCOPED_TRACE(modeName(mode));
        const std::string path
            = mode == Mode::Download ? localPath(this->target()) : localPath(file);
        const Outcome result = runRequest(startMode(mode, target, path));
        EXPECT_EQ(result.signalCount, 1);
        EXPECT_NE(result.code, 0);
        // The codes differ between the transports, so they are only required to be nonzero; the
        // error kind is what all five modes have in common.
        EXPECT_EQ(result.error, CHttpError::Connect);
    }
    EXPECT_FALSE(QFile::exists(this->target()));
}

// Worker requests share one transfer thread: fifty held at the server at once cost no thread
// of their own.
TEST_F(HttpClientTest, ManyWorkerRequestsRunSideBySideOnABoundedNumberOfThreads)
{
    // A first request brings up the threads that are created on first use, so they are already
    // part of the count taken next.
    ASSERT_EQ(runRequest([&](CHttpClient &c) { c.post(url("/test/echo"), "warm=1"); }).code, 0);
    const int threadsBefore = processThreadCount();

    constexpr int kRequests = 50;
    std::vector<Pending> pending;
    // Form posts and multipart posts alternate, 25 of each, so the limit is checked for a mixture
    // of both.
    for (int i = 0; i < kRequests; ++i) {
        if (i % 2 == 0)
            pending.push_back(
                startRequest([&](CHttpClient &c) { c.post(url("/test/hold"), "a=1"); }));
        else
            pending.push_back(startRequest([&](CHttpClient &c) {
                c.postFields(url("/test/hold"), { { QStringLiteral("n"), QString::number(i) } });
            }));
    }
    // Waiting for all 50 to be held proves that they are open at the same moment; requests run one
    // after the other would never get past the first.
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_server.heldCount() == kRequests; }, 15000))
        << "held: " << m_server.heldCount();
    // The two additional threads are slack. With a thread for each request, the count would have
    // risen by about 50.
    EXPECT_LE(processThreadCount(), threadsBefore + 2);

    m_server.releaseHeld();
    for (Pending &request : pending) {
        const Outcome result = finish(request);
        EXPECT_EQ(result.signalCount, 1);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.body, QByteArray("{\"held\":true}"));
    }
    // Once the results are delivered, the shared counter must be back at zero, or later tests that
    // wait for zero would run into their time limit.
    EXPECT_EQ(CHttpClientThread::pendingRequests(), 0);
}

// A client deleted or cancelled while its request is under way hears nothing more, and the
// request itself stops: the server sees the connection go, a download leaves no trace.
TEST_F(HttpClientTest, ClientDeletedOrCancelledMidRequestGetsNoResult)
{
    const QString file = writeUploadFile("upload");
    for (bool deleteIt : { true, false }) {
        for (Mode mode : kAllModes) {
            SCOPED_TRACE(std::string(deleteIt ? "delete / " : "cancel / ") + modeName(mode));
            ASSERT_TRUE(kxtest::writeFile(target(), "old picture"));
            const std::string path = mode == Mode::Download ? localPath(target()) : localPath(file);
            QObject listener;
            int signalCount = 0;
            auto *client = new CHttpClient;
            // startMode returns a callable, and the second pair of parentheses runs it at once on
            // this client.
            startMode(mode, url("/test/hold"), path)(*client);
            // Connecting after the start loses no signal, because /test/hold keeps the answer back
            // until releaseHeld.
            QObject::connect(client, &CHttpClient::HttpReplyFinished, &listener,
                [&signalCount] { ++signalCount; });
            // The request must have reached the server first; otherwise the test would only stop
            // something that had not been sent yet.
            ASSERT_TRUE(kxtest::waitUntil([&] { return m_server.heldCount() == 1; }));

            if (deleteIt)
                delete client;
            else
                client->cancel();
            // Nothing has been released at this point, so the count can only fall because the
            // client's side closed the connection.
            EXPECT_TRUE(kxtest::waitUntil([&] { return m_server.heldCount() == 0; }))
                << "the request was not stopped";
            // A worker request ends apart from this thread. The file checks below are meaningful
            // only once it no longer counts as pending.
            EXPECT_TRUE(
                kxtest::waitUntil([] { return CHttpClientThread::pendingRequests() == 0; }));
            m_server.releaseHeld();
            // Whatever the stopped request posted is delivered by now.
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(signalCount, 0);
            if (!deleteIt) {
                // Cancelling is not a failure, so the client keeps reporting no error. After
                // cancel() it still belongs to the test, which deletes it.
                EXPECT_EQ(client->getError(), CHttpError::None);
                delete client;
            }
            EXPECT_EQ(kxtest::readFile(target()), QByteArray("old picture"));
            EXPECT_EQ(downloadDirEntries(), QStringList { QStringLiteral("picture.bin") });
        }
    }
}

// The worker's result is already queued to the client when the client goes: it is dropped.
TEST_F(HttpClientTest, ResultOnItsWayToADeletedOrCancelledClientIsDropped)
{
    // This test must keep its own event loop still, so it needs a server that can answer without
    // that loop.
    ThreadedHttpServer server;
    ASSERT_TRUE(server.isListening());
    for (bool deleteIt : { true, false }) {
        SCOPED_TRACE(deleteIt ? "delete" : "cancel");
        QObject listener;
        int signalCount = 0;
        auto *client = new CHttpClient;
        client->post(server.url("/api/x"), "a=1");
        QObject::connect(
            client, &CHttpClient::HttpReplyFinished, &listener, [&signalCount] { ++signalCount; });
        // This thread's event loop does not run here: the result waits in its queue.
        ASSERT_TRUE(waitWithoutEvents([] { return CHttpClientThread::pendingRequests() == 0; }));
        if (deleteIt)
            delete client;
        else
            client->cancel();
        // The queued result is delivered now, and dropped.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(signalCount, 0);
        if (!deleteIt)
            delete client;
    }
    // One request for each of the two rounds. This shows that both were really answered, so there
    // was a result to drop.
    EXPECT_EQ(server.served(), 2);
}

TEST_F(HttpClientTest, OneNetworkManagerServesEveryGetOfAThread)
{
    // Two GETs overlap on purpose: the manager must be shared while both are under way, and the
    // third one shows that it also outlives them.
    Pending first = startRequest([&](CHttpClient &c) { c.get(url("/api/profile")); });
    Pending second = startRequest([&](CHttpClient &c) { c.get(url("/api/profile")); });
    QNetworkAccessManager *const manager = CHttpClient::threadNetworkManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(first.client->getNetworkManager(), manager);
    EXPECT_EQ(second.client->getNetworkManager(), manager);
    EXPECT_EQ(finish(first).code, 0);
    EXPECT_EQ(finish(second).code, 0);
    const Outcome third = runRequest([&](CHttpClient &c) { c.get(url("/api/profile")); });
    EXPECT_EQ(third.code, 0);
    EXPECT_EQ(CHttpClient::threadNetworkManager(), manager);

    // Another thread has a manager of its own, gone when the thread ends.
    QPointer<QNetworkAccessManager> other;
    // The lambda writes to these variables by reference. They are read only after wait() has
    // returned, so they need no lock.
    bool sameTwice = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        other = CHttpClient::threadNetworkManager();
        sameTwice = CHttpClient::threadNetworkManager() == other.data();
    }));
    thread->start();
    ASSERT_TRUE(thread->wait(10000));
    EXPECT_TRUE(sameTwice);
    // The QPointer turns null when its object is destroyed, which proves that the manager went
    // with its thread.
    EXPECT_TRUE(other.isNull());
    EXPECT_EQ(CHttpClient::threadNetworkManager(), manager);

    // Released as the core's shutdown does, after a client abandoned its request: the manager
    // goes at once with the reply, and the next GET of the thread has a manager again.
    QPointer<QNetworkAccessManager> released = manager;
    Pending inFlight = startRequest([&](CHttpClient &c) { c.get(url("/api/profile")); });
    // The client is deleted while its GET is still open, so the release has to cope with a reply
    // that nobody listens to any more.
    delete inFlight.client;
    CHttpClient::releaseThreadNetworkManagers();
    EXPECT_TRUE(released.isNull());
    EXPECT_EQ(inFlight.outcome->signalCount, 0);
    const Outcome after = runRequest([&](CHttpClient &c) { c.get(url("/api/profile")); });
    EXPECT_EQ(after.code, 0);
    // Only checked for being there. Comparing it with the former manager would prove nothing, as a
    // new object may be given the freed address.
    EXPECT_NE(CHttpClient::threadNetworkManager(), nullptr);
}

TEST_F(HttpClientTest, WorkerRunCarriesTheRequestOutOnTheCallingThread)
{
    // Uses the worker directly, without a CHttpClient around it. The space in the address shows
    // that the encoding as %20 is the worker's own doing and needs no preparation by the caller.
    CHttpClientThread worker(url("/test/echo?q=a b"), CHttpClientThread::METHOD_POST, "k=v", "");
    std::atomic<int> code { -1 };
    QByteArray body;
    QThread *emittedOn = nullptr;
    // Connected without a context object, so the lambda runs directly on the thread that emits the
    // signal. A receiver living on the test's thread would get the call queued, and emittedOn
    // would then name the wrong thread.
    QObject::connect(
        &worker, &CHttpClientThread::resultReady, [&](int nError, const QByteArray &bytes) {
            body = bytes;
            emittedOn = QThread::currentThread();
            code = nError;
        });
    // run() is an ordinary call here and must do the whole request on this thread, the signal
    // included, before it returns.
    std::unique_ptr<QThread> thread(QThread::create([&] { worker.run(); }));
    thread->start();
    ASSERT_TRUE(kxtest::waitUntil([&] { return thread->isFinished(); }, 15000));
    EXPECT_EQ(code.load(), 0);
    EXPECT_EQ(emittedOn, thread.get());
    const QJsonObject echo = kxtest::jsonObject(body);
    EXPECT_EQ(echo.value("query").toString(), QStringLiteral("q=a%20b"));
    EXPECT_EQ(echo.value("fields").toObject().value("k").toString(), QStringLiteral("v"));
}

} // namespace
