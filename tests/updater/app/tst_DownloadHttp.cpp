// The HTTP download connection against a raw peer on 127.0.0.1: its requests byte for byte,
// the answers it accepts, its redirects and its one retry with the cookie.
#include "DownloadTest.h"
#include "RawHttpPeer.h"

#include "updater/app/CDownloadHttp.h"

#include <QFile>

using kxtest::DownloadTest;
using kxtest::localSeconds;
using kxtest::RawHttpPeer;

namespace {

using Answer = RawHttpPeer::Answer;

// The test framework builds a new fixture for each test, so the shared peer starts with no
// requests and the shared connection with no URL, credentials or redirect behind it. Tests that
// walk a table mostly create a server and a connection per row instead, because the request count
// and the state of a connection carry over from one download to the next.
class HttpConnectionTest : public DownloadTest
{
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        // A fatal failure here keeps the test body from running, so no test waits on a peer that
        // could not listen.
        ASSERT_TRUE(peer.ok());
    }
    // Each request is answered by the status line and headers given, with a body of "0123".
    void answerAll(const QByteArray &status, const QByteArray &headers)
    {
        // The status and headers are captured by value: the handler is called long after this
        // function returns, when the arguments, often temporaries, are gone.
        peer.setHandler([status, headers](const RawHttpPeer::Request &, int) {
            return Answer { "HTTP/1.1 " + status + "\r\n" + headers + "\r\n0123" };
        });
    }
    QByteArray hostPort() const { return "127.0.0.1:" + QByteArray::number(peer.port()); }

    RawHttpPeer peer;
    CDownloadHttp http;
};

// No test sets this value, so it is the cookie the connection uses by itself on a retry. The
// closing line break is part of the match, so a longer cookie would not pass for it.
const QByteArray kCookie = "Cookie: LiftgateRetry=7c1e93a05bd\r\n";

} // namespace

TEST_F(HttpConnectionTest, TheProbeAsksForTheWholeFileByteForByte)
{
    // The announced length agrees with the four bytes of body that answerAll appends.
    answerAll("206 Partial Content", "Content-Length: 4\r\n");
    ASSERT_TRUE(http.SetUrl(peer.url(QStringLiteral("/dl/pkg/Setup.exe"))));
    EXPECT_EQ(http.QueryInfo(), DownloadOk);
    ASSERT_EQ(peer.requestCount(), 1);
    // The whole head is compared, which pins the order of the headers as well as their text. The
    // referrer is the folder of the requested file without a closing slash, so /dl/pkg/Setup.exe
    // gives /dl/pkg. The open range from 0 covers the whole file and at the same time shows, by a
    // 206, whether the server honours ranges.
    EXPECT_EQ(peer.requests().at(0).head,
        "GET /dl/pkg/Setup.exe HTTP/1.1\r\nHost: " + hostPort()
            + "\r\nAccept: */*\r\nPragma: no-cache\r\nUser-Agent: Downloader/2.0\r\n"
              "Referer: http://"
            + hostPort() + "/dl/pkg\r\nConnection: close\r\nRange: bytes=0-\r\n\r\n");
    EXPECT_EQ(http.ContentLength(), 4);
    EXPECT_TRUE(http.RangeSupported());

    // The port 80 is not written.
    CDownloadHttp plain;
    ASSERT_TRUE(plain.SetUrl(QStringLiteral("http://files.example/a.zip")));
    QByteArray request;
    // The request is examined as text, so no server has to exist at this host. The line breaks on
    // both sides of the match rule out a host followed by a port.
    ASSERT_TRUE(plain.BuildRequest(request));
    EXPECT_TRUE(request.contains("\r\nHost: files.example\r\n")) << request.constData();
}

TEST_F(HttpConnectionTest, APartAsksForItsRangeAndWritesItInPlace)
{
    QByteArray bytes(2000, '\0');
    // Letters are never zero, so bytes that were fetched can be told from the untouched rest of
    // the file. Offset 1100 holds 'i' (1100 % 26 is 8), and a block written a few bytes off its
    // place would not compare equal.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 26);
    peer.serveFile({ "/f.bin", bytes, {} });
    const QString local = folder() + QStringLiteral("f.tmp");
    {
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file has its full size before the part starts, and the scope closes it so that the
        // connection can open it by itself.
        ASSERT_TRUE(file.resize(2000));
    }
    ASSERT_TRUE(http.SetUrl(peer.url(QStringLiteral("/f.bin"))));
    http.SetIndex(0);
    http.SetLocalFile(local);
    http.SetAuth(QStringLiteral("user"), QStringLiteral("pass"));
    // The arguments are the part's start, its length and the bytes already done. The request
    // therefore begins at 1000 + 100 = 1100 and ends at 1000 + 500 - 1 = 1499, since the last byte
    // of an HTTP range is included: 400 bytes remain.
    EXPECT_EQ(http.Start(1000, 500, 100), DownloadOk);
    ASSERT_EQ(peer.requestCount(), 1);
    const RawHttpPeer::Request request = peer.requests().at(0);
    EXPECT_EQ(request.header("range"), "bytes=1100-1499");
    // Basic authentication sends the user and password set above, joined by a colon, in Base64.
    EXPECT_EQ(request.header("authorization"), "Basic dXNlcjpwYXNz");
    EXPECT_TRUE(request.head.startsWith(
        "GET /f.bin HTTP/1.1\r\nAuthorization: Basic dXNlcjpwYXNz\r\nHost: "));
    // The count is for the part as a whole: the 100 bytes done before plus the 400 fetched now.
    EXPECT_EQ(http.GetDone(), 500);
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_EQ(written.mid(1100, 400), bytes.mid(1100, 400));
    // The zeros on both sides show that the part neither moved to the start of the file nor ran
    // past its own end, which matters because other parts share the file.
    EXPECT_EQ(written.left(1100), QByteArray(1100, '\0'));
    EXPECT_EQ(written.mid(1500), QByteArray(500, '\0'));

    // Nothing is fetched for a part that is complete, or empty.
    EXPECT_EQ(http.Start(1000, 500, 500), DownloadOk);
    // For a length of 0 the last byte would come out as -1, which no range can express.
    EXPECT_EQ(http.Start(0, 0, 0), DownloadOk);
    EXPECT_EQ(peer.requestCount(), 1);
}

TEST_F(HttpConnectionTest, AcceptsRefusesAndRetriesAnswersByTheirStatus)
{
    const struct
    {
        // Printed with a failed check, to tell which row it belongs to.
        const char *row;
        QByteArray status;
        QByteArray headers;
        int result;
        // Requests the server sees in all: 1 when the first answer is accepted, 2 when it is
        // refused and asked for again with the cookie.
        int requests;
        bool ranges;
        // -1 stands for an unknown length. The value 4294967300 in the table is 2^32 + 4: cut to
        // 32 bits it would become 4 and look like a plausible length.
        int length;
        // -1 stands for an unknown date.
        qint64 modified;
    } rows[] = {
        { "206 serves ranges", "206 Partial Content",
            "Content-Length: 4\r\nLast-Modified: Tue, 15 Nov 1994 08:12:31 GMT\r\n", DownloadOk, 1,
            true, 4, localSeconds(1994, 11, 15, 8, 12, 31) },
        { "200 does not; a date without its zone is unknown", "200 OK",
            "Content-Length: 4\r\nLast-Modified: Tue, 15 Nov 1994 08:12:31\r\n", DownloadOk, 1,
            false, 4, -1 },
        { "a length beyond 32 bits is unknown", "200 OK", "Content-Length: 4294967300\r\n",
            DownloadOk, 1, false, -1, -1 },
        { "404 is retried once with the cookie", "404 Not Found", "Content-Length: 4\r\n",
            DownloadRefused, 2, false, -1, -1 },
        { "500 with a length is refused too", "500 Internal Server Error", "Content-Length: 4\r\n",
            DownloadRefused, 2, false, -1, -1 },
        { "no status", "", "Content-Length: 4\r\n", DownloadRefused, 2, false, -1, -1 },
        { "chunked framing is not the file", "200 OK", "Transfer-Encoding: chunked\r\n",
            DownloadRefused, 2, false, -1, -1 },
    };
    for (const auto &row : rows) {
        // A server per row lets the request count start at 0. It is destroyed before the loop
        // moves on, so its handler may hold the row by reference.
        RawHttpPeer server;
        server.setHandler([&row](const RawHttpPeer::Request &, int) {
            return Answer { "HTTP/1.1 " + row.status + "\r\n" + row.headers + "\r\n0123" };
        });
        CDownloadHttp connection;
        ASSERT_TRUE(connection.SetUrl(server.url(QStringLiteral("/a/f.zip"))));
        EXPECT_EQ(connection.QueryInfo(), row.result) << row.row;
        ASSERT_EQ(server.requestCount(), row.requests) << row.row;
        // The cookie belongs to the retry alone; the first request goes out without it whatever
        // the answer will be.
        EXPECT_FALSE(server.requests().at(0).has("cookie")) << row.row;
        if (row.requests == 2) {
            EXPECT_TRUE(server.requests().at(1).head.contains(kCookie)) << row.row;
        }
        // A refused answer leaves nothing behind: the 404 row announces 4 bytes, yet the length
        // stays -1 and ranges stay unsupported.
        EXPECT_EQ(connection.RangeSupported(), row.ranges) << row.row;
        EXPECT_EQ(connection.ContentLength(), row.length) << row.row;
        EXPECT_EQ(connection.LastModified(), row.modified) << row.row;
        // The refused retry leaves no cookie for the next attempt.
        EXPECT_TRUE(connection.Cookie().isEmpty()) << row.row;
    }
}

TEST_F(HttpConnectionTest, AnEmptyRetryCookieRetriesNothing)
{
    answerAll("404 Not Found", "Content-Length: 4\r\n");
    ASSERT_TRUE(http.SetUrl(peer.url(QStringLiteral("/f.zip"))));
    // The same 404 costs two requests with the built-in cookie. Setting an empty one switches the
    // retry off, so the first refusal is final.
    http.SetRetryCookie(QString());
    EXPECT_EQ(http.QueryInfo(), DownloadRefused);
    EXPECT_EQ(peer.requestCount(), 1);
}

TEST_F(HttpConnectionTest, AHeaderSplitAcrossWritesIsReadWhole)
{
    const QByteArray whole = "HTTP/1.1 206 Partial Content\r\nContent-Length: 4\r\n\r\n0123";
    // A cut at 10 falls inside the status line, just after the first digit of the status. The
    // other two fall inside the blank line that ends the header, between its two line breaks and
    // in the middle of the second, so a search through only the newest bytes would miss the end.
    for (const int at :
        { 10, int(whole.indexOf("\r\n\r\n")) + 2, int(whole.indexOf("\r\n\r\n")) + 3 }) {
        RawHttpPeer server;
        server.setHandler([&](const RawHttpPeer::Request &, int) {
            Answer answer { whole };
            answer.splitAt = at;
            return answer;
        });
        CDownloadHttp connection;
        ASSERT_TRUE(connection.SetUrl(server.url(QStringLiteral("/f.zip"))));
        EXPECT_EQ(connection.QueryInfo(), DownloadOk) << at;
        EXPECT_EQ(connection.ContentLength(), 4) << at;
        // One request means that the partial header was waited out, not taken for a refusal and
        // asked for again.
        EXPECT_EQ(server.requestCount(), 1) << at;
    }
}

TEST_F(HttpConnectionTest, APeerThatClosesOrSaysTooMuchEndsTheWait)
{
    const struct
    {
        const char *row;
        // Sent as they are, without a status line or length added, after which the peer closes.
        QByteArray bytes;
        bool networkUp;
        int result;
    } rows[] = {
        { "a silent close, network up", QByteArray(), true, DownloadNetworkFailed },
        { "a silent close, network down", QByteArray(), false, DownloadOffline },
        { "a close within the header", "HTTP/1.1 200 OK\r\nContent-Le", true,
            DownloadNetworkFailed },
        { "a header without end", "HTTP/1.1 200 OK\r\n" + QByteArray(70000, 'x'), true,
            DownloadRefused },
    };
    // The same silent close gives two results depending on whether the network is reported as up,
    // so a caller can tell a lost network from a failing server. The last row sends 70,000 bytes
    // without a blank line: that is a refused answer, not a network failure, and it keeps the
    // header from growing without end.
    for (const auto &row : rows) {
        network->setAlive(row.networkUp);
        RawHttpPeer server;
        server.setHandler(
            [&row](const RawHttpPeer::Request &, int) { return Answer { row.bytes }; });
        CDownloadHttp connection;
        ASSERT_TRUE(connection.SetUrl(server.url(QStringLiteral("/f.zip"))));
        EXPECT_EQ(connection.QueryInfo(), row.result) << row.row;
    }
}

TEST_F(HttpConnectionTest, FollowsRedirectsOnTheSameServer)
{
    // A relative location is resolved against the folder of the current object, here /a/b/. One
    // step up drops b and gives /a/other/new.zip. Four steps up exceed the two folders there are,
    // and the surplus ones stay at the root.
    const struct
    {
        const char *row;
        QByteArray location;
        QByteArray path;
    } rows[] = {
        { "steps up", "../other/new.zip", "/a/other/new.zip" },
        { "relative", "./new.zip", "/a/b/new.zip" },
        { "absolute path", "/c/new.zip", "/c/new.zip" },
        { "more steps than the path has", "../../../../new.zip", "/new.zip" },
    };
    for (const auto &row : rows) {
        RawHttpPeer server;
        server.setHandler([&row](const RawHttpPeer::Request &, int index) {
            // The index counts the requests from 0, so only the first is redirected and the second
            // gets the file.
            if (index == 0)
                return Answer { RawHttpPeer::answer(
                    302, "Location: " + row.location + "\r\n", {}) };
            return Answer { RawHttpPeer::answer(206, {}, "0123") };
        });
        CDownloadHttp connection;
        ASSERT_TRUE(connection.SetUrl(server.url(QStringLiteral("/a/b/old.zip"))));
        EXPECT_EQ(connection.QueryInfo(), DownloadOk) << row.row;
        ASSERT_EQ(server.requestCount(), 2) << row.row;
        EXPECT_EQ(server.requests().at(1).path, row.path) << row.row;
        // The connection itself moves to the new path, not just the one request.
        EXPECT_EQ(connection.Object().toUtf8(), row.path) << row.row;
        // The page that redirected is the next request's referrer.
        EXPECT_EQ(
            server.requests().at(1).header("referer"), server.url(QStringLiteral("/a/b")).toUtf8())
            << row.row;
    }
}

TEST_F(HttpConnectionTest, EndlessRedirectsEndAtTheBound)
{
    peer.setHandler([](const RawHttpPeer::Request &, int) {
        return Answer { RawHttpPeer::answer(302, "Location: /loop.zip\r\n", {}) };
    });
    ASSERT_TRUE(http.SetUrl(peer.url(QStringLiteral("/f.zip"))));
    EXPECT_EQ(http.QueryInfo(), DownloadRefused);
    // Five redirects are followed, the sixth is refused; then as many once with the cookie.
    const int rounds = CDownloadHttp::kMaxRedirects + 1;
    // With a bound of 5 each round has 6 requests, 12 in all. Index 0 asks for /f.zip, 1 to 5 for
    // /loop.zip, and index 6 opens the second round.
    ASSERT_EQ(peer.requestCount(), 2 * rounds);
    EXPECT_EQ(peer.requests().at(0).path, "/f.zip");
    EXPECT_EQ(peer.requests().at(1).path, "/loop.zip");
    // The retry asks again where the refused answer came from.
    EXPECT_EQ(peer.requests().at(rounds).path, "/loop.zip");
    EXPECT_TRUE(peer.requests().at(rounds).head.contains(kCookie));
}

TEST_F(HttpConnectionTest, ControlCharactersNeverReachARequest)
{
    // A Location with a lone line break, or naming another protocol, is a refused answer.
    for (const QByteArray &location :
        { QByteArray("/x\ry.zip"), QByteArray("/x\ty.zip"), QByteArray("https://h/x.zip") }) {
        RawHttpPeer server;
        server.setHandler([&location](const RawHttpPeer::Request &, int) {
            return Answer { RawHttpPeer::answer(302, "Location: " + location + "\r\n", {}) };
        });
        CDownloadHttp connection;
        ASSERT_TRUE(connection.SetUrl(server.url(QStringLiteral("/f.zip"))));
        EXPECT_EQ(connection.QueryInfo(), DownloadRefused) << location.constData();
        // These are the first request and its retry with the cookie. Both ask for the original
        // path, so no part of the bad location was used.
        EXPECT_EQ(server.requestCount(), 2) << location.constData();
        for (const RawHttpPeer::Request &request : server.requests())
            EXPECT_EQ(request.path, "/f.zip") << location.constData();
    }

    // Credentials or a cookie with a control character send nothing.
    answerAll("206 Partial Content", "Content-Length: 4\r\n");
    const struct
    {
        const char *row;
        QString user;
        QString password;
        QString cookie;
    } rows[] = {
        { "user", QStringLiteral("a\r\nX-Evil: 1"), QStringLiteral("p"), QString() },
        { "password", QStringLiteral("a"), QStringLiteral("p\n"), QString() },
        { "retry cookie", QString(), QString(), QStringLiteral("a=b\r\nX-Evil: 1") },
    };
    for (const auto &row : rows) {
        CDownloadHttp connection;
        ASSERT_TRUE(connection.SetUrl(peer.url(QStringLiteral("/f.zip"))));
        connection.SetAuth(row.user, row.password);
        if (!row.cookie.isEmpty()) {
            // The retry cookie is sent only after a refusal, so this row needs a 404 to reach the
            // point where the cookie would be written. The first request, without the cookie,
            // still goes out.
            peer.setHandler([](const RawHttpPeer::Request &, int) {
                return Answer { RawHttpPeer::answer(404, {}, {}) };
            });
            connection.SetRetryCookie(row.cookie);
        }
        // The peer is shared by the rows, so only the requests from this index on belong to the
        // current one.
        const int before = peer.requestCount();
        EXPECT_EQ(connection.QueryInfo(), DownloadRefused) << row.row;
        for (int i = before; i < peer.requestCount(); ++i)
            EXPECT_FALSE(peer.requests().at(i).head.contains("X-Evil")) << row.row;
    }

    // A request over its bound is not sent.
    CDownloadHttp longer;
    // The path alone has 8,201 characters, slash included.
    ASSERT_TRUE(longer.SetUrl(peer.url(QStringLiteral("/") + QString(8200, QLatin1Char('a')))));
    const int before = peer.requestCount();
    EXPECT_EQ(longer.QueryInfo(), DownloadRefused);
    // An unchanged count covers the retry too: a request that is too long is not attempted a
    // second time.
    EXPECT_EQ(peer.requestCount(), before);
}

// The credentials and the cookie are the origin server's: a redirect to another host gets
// neither.
TEST_F(HttpConnectionTest, ARedirectToAnotherHostTakesNoCredentialsOrCookie)
{
    // Both names lead to the same peer but differ as host names, so one server can play the origin
    // and the foreign host.
    const QByteArray foreign
        = "http://localhost:" + QByteArray::number(peer.port()) + "/mirror/f.zip";
    // The 404 comes first so that the cookie is in use when the redirect arrives; without it, the
    // check that the last request has no cookie would prove nothing.
    peer.setHandler([&foreign](const RawHttpPeer::Request &, int index) {
        switch (index) {
        case 0:
            return Answer { RawHttpPeer::answer(404, {}, {}) };
        case 1:
            return Answer { RawHttpPeer::answer(302, "Location: " + foreign + "\r\n", {}) };
        default:
            return Answer { RawHttpPeer::answer(206, {}, "0123") };
        }
    });
    ASSERT_TRUE(http.SetUrl(peer.url(QStringLiteral("/f.zip"))));
    http.SetAuth(QStringLiteral("user"), QStringLiteral("secret"));
    EXPECT_EQ(http.QueryInfo(), DownloadOk);
    ASSERT_EQ(peer.requestCount(), 3);
    const QList<RawHttpPeer::Request> requests = peer.requests();
    EXPECT_TRUE(requests.at(0).has("authorization"));
    EXPECT_FALSE(requests.at(0).has("cookie"));
    // The retry on the origin server keeps the credentials and adds the cookie, so both are there
    // to be dropped at the change of host.
    EXPECT_TRUE(requests.at(1).has("authorization"));
    EXPECT_TRUE(requests.at(1).head.contains(kCookie));
    EXPECT_EQ(requests.at(2).path, "/mirror/f.zip");
    EXPECT_EQ(requests.at(2).header("host"), "localhost:" + QByteArray::number(peer.port()));
    EXPECT_FALSE(requests.at(2).has("authorization"));
    EXPECT_FALSE(requests.at(2).has("cookie"));
}
