// The local test server's HTTP side, spoken to over raw sockets.
#include "KxTestJson.h"
#include "KxTestSupport.h"
#include "LocalFixture.h"
#include "LocalHttpServer.h"
#include "LocalServerSet.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Sends the pieces one by one and collects the answer until the server closes the connection.
// With the server at hand each piece is sent once it has read the one before, so that every
// piece arrives alone.
QByteArray exchange(
    quint16 port, const QList<QByteArray> &pieces, const LocalHttpServer *server = nullptr)
{
    // Owned by this call and closed when it returns, so each exchange runs over a connection of
    // its own.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The failure is returned as if it were an answer. It cannot start with a status line, so the
    // row's first check fails and prints this text.
    if (!kxtest::waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return "no connection";
    for (const QByteArray &piece : pieces) {
        // Taken before the write because the wait below looks for growth from here. One server
        // answers all the rows of a table, so a fixed count would depend on the rows that ran
        // before.
        const qint64 read = server ? server->bytesReceived() : 0;
        socket.write(piece);
        // An empty write buffer means that the bytes have gone to the operating system, not that
        // the server has read them. That is why a second wait on the server's own count follows.
        kxtest::waitUntil([&] { return socket.bytesToWrite() == 0; });
        if (server)
            kxtest::waitUntil([&] { return server->bytesReceived() >= read + piece.size(); });
    }
    QByteArray answer;
    // Reading happens inside the condition, so the answer grows with each check until the socket
    // is unconnected. The result of the wait is ignored, and whatever has arrived by then is still
    // returned for the caller to judge.
    kxtest::waitUntil([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    // Takes what is still buffered in the socket after the wait has ended.
    return answer + socket.readAll();
}

// Makes one piece per byte. Sent through exchange with the server given, even the CRLF pairs and
// the blank line that ends the head arrive split.
QList<QByteArray> byteByByte(const QByteArray &text)
{
    QList<QByteArray> pieces;
    for (char c : text)
        pieces.append(QByteArray(1, c));
    return pieces;
}

// Runs complete, split and malformed requests against one server. Because the rows share it, a
// refused request must leave it able to answer the next one.
TEST(LocalHttpServerTest, ParsesAndRefusesRequestsAsTheyArrive)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.listenHttp());
    // Registered for GET alone; the DELETE row shows that another method on the same path is
    // answered with 404.
    server.addRoute("GET", "/api/ping", 200, R"({"code":0})");

    // Two parts, a plain field and a file. The file's text contains a CRLF of its own, so the end
    // of a line is not the end of the part; the boundary is.
    const QByteArray multipart
        = "--XyZ\r\nContent-Disposition: form-data; name=\"uid\"\r\n\r\n7\r\n"
          "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n"
          "Content-Type: text/plain\r\n\r\nline1\r\nline2\r\n--XyZ--\r\n";
    struct Row
    {
        const char *name;
        // Sent in this order as separate writes. Where there are two, the cut falls between head
        // and body or between two chunks, so the server has to keep its state from one read to the
        // next.
        QList<QByteArray> pieces;
        // Compared as the start of the answer, so a row may stop after the code. The 100-continue
        // row spans two responses: the interim one and the final 200 must follow each other
        // directly.
        QByteArray statusLine;
        // Looked for anywhere in the answer. An empty one is found in every answer, which leaves
        // just the status to check. The multipart row stops at the md5 key, so the digest itself
        // is not compared.
        QByteArray bodyPart;
    };
    // The form body a=1&b=x+y%21 is 12 bytes long, matching its Content-Length, and decodes to b =
    // "x y!". The chunks of 3 and 4 bytes join to a=1&b=2 before the fields are read. The 413 row
    // sends no body at all, so the announced length alone must be enough to refuse it, and the 431
    // row never ends its head, so the server must not wait for the blank line.
    const Row rows[] = {
        { "route, one byte at a time", byteByByte("GET /api/ping HTTP/1.1\r\nHost: x\r\n\r\n"),
            "HTTP/1.1 200 OK", R"({"code":0})" },
        { "unknown path", { "GET /nothing HTTP/1.1\r\n\r\n" }, "HTTP/1.1 404 Not Found",
            "not found" },
        { "wrong method for the route", { "DELETE /api/ping HTTP/1.1\r\n\r\n" }, "HTTP/1.1 404",
            "" },
        { "form body split from its head",
            { "POST /test/echo HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
              "Content-Length: 12\r\n\r\n",
                "a=1&b=x+y%21" },
            "HTTP/1.1 200 OK", R"("fields":{"a":"1","b":"x y!"})" },
        { "chunked body",
            { "POST /test/echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n\r\n3\r\na=1\r\n",
                "4\r\n&b=2\r\n0\r\n\r\n" },
            "HTTP/1.1 200 OK", R"("fields":{"a":"1","b":"2"})" },
        { "100-continue",
            { "POST /test/echo HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n\r\n",
                "k=v" },
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK", R"("fields":{"k":"v"})" },
        { "multipart with a file",
            { "POST /test/echo HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=XyZ\r\n"
              "Content-Length: "
                + QByteArray::number(multipart.size()) + "\r\n\r\n" + multipart },
            "HTTP/1.1 200 OK",
            R"("fields":{"uid":"7"},"files":{"file":{"fileName":"a.txt","md5")" },
        { "garbage request line", { "GARBAGE\r\n\r\n" }, "HTTP/1.1 400 Bad Request", "" },
        { "header line without colon", { "GET / HTTP/1.1\r\nbroken\r\n\r\n" }, "HTTP/1.1 400", "" },
        { "negative length", { "POST /test/echo HTTP/1.1\r\nContent-Length: -5\r\n\r\n" },
            "HTTP/1.1 400", "" },
        { "announced body over the bound",
            { "POST /test/echo HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n" },
            "HTTP/1.1 413 Payload Too Large", "" },
        { "endless head", { "GET / HTTP/1.1\r\nX: " + QByteArray(70000, 'a') }, "HTTP/1.1 431",
            "" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray answer = exchange(server.httpPort(), row.pieces, &server);
        // The message is cut to 200 bytes here to keep a failure readable.
        EXPECT_TRUE(answer.startsWith(row.statusLine)) << answer.left(200).toStdString();
        EXPECT_TRUE(answer.contains(row.bodyPart)) << answer.toStdString();
    }
}

// Follows a fixture from the file on disk through CLocalFixture and CLocalServerSet to the bytes a
// client receives.
TEST(LocalHttpServerTest, ServesTheFixtureSectionThroughTheServerSet)
{
    kxtest::TempDataRoot temp;
    // Written into the fixture's own directory, since the fixture names the file without a path.
    // It has to exist before the servers start.
    ASSERT_TRUE(kxtest::writeFile(temp.filePath("logo.bin"), QByteArray("\x01\x02\x03", 3)));
    const QByteArray json = R"({
        "http": {
            "routes": [
                {"method": "POST", "path": "/api/login", "status": 201, "json": {"code": 0}},
                {"method": "*", "path": "/api/any", "body": "text"}
            ],
            "files": [
                {"path": "/files/logo.bin", "file": "logo.bin"},
                {"path": "/files/b64.bin", "base64": "AAEC"}
            ]
        }
    })";
    ASSERT_TRUE(kxtest::writeFile(temp.filePath("fixture.json"), json));
    CLocalFixture fixture;
    QString error;
    ASSERT_TRUE(fixture.loadFile(temp.filePath("fixture.json"), &error)) << error.toStdString();
    CLocalServerSet servers;
    ASSERT_TRUE(servers.start(fixture, CLocalServerOptions(), &error)) << error.toStdString();
    ASSERT_NE(servers.httpServer(), nullptr);
    // The port is asked of the running server, and the same number must appear in the port lines.
    const quint16 port = servers.httpServer()->httpPort();
    EXPECT_TRUE(servers.portLines().contains(QStringLiteral("http_port=%1").arg(port)));

    struct Row
    {
        QByteArray request;
        QByteArray statusLine;
        // The text and file rows include the blank line before the body, so nothing may stand
        // between head and content. Their binary values carry an explicit length of 7, four bytes
        // of line ends plus three of content; AAEC decodes to 00 01 02, and a plain literal would
        // end at that zero byte.
        QByteArray bodyEnd;
    };
    // The "*" route answers a PUT, and entries that give no status answer 200. The login route is
    // bound to POST, so a GET on it is a 404.
    const Row rows[] = {
        { "POST /api/login HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 201",
            R"({"code":0})" },
        { "GET /api/login HTTP/1.1\r\n\r\n", "HTTP/1.1 404", "}" },
        { "PUT /api/any HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 200", "\r\n\r\ntext" },
        { "GET /files/logo.bin HTTP/1.1\r\n\r\n", "HTTP/1.1 200",
            QByteArray("\r\n\r\n\x01\x02\x03", 7) },
        { "GET /files/b64.bin HTTP/1.1\r\n\r\n", "HTTP/1.1 200",
            QByteArray("\r\n\r\n\x00\x01\x02", 7) },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.request.toStdString());
        const QByteArray answer = exchange(port, { row.request });
        EXPECT_TRUE(answer.startsWith(row.statusLine)) << answer.toStdString();
        EXPECT_TRUE(answer.endsWith(row.bodyEnd)) << answer.toStdString();
    }
}

TEST(LocalHttpServerTest, BadFixtureSectionIsRefusedWithAReason)
{
    struct Row
    {
        const char *name;
        // The content of the "http" section itself, without the enclosing key that a whole fixture
        // has.
        const char *json;
    };
    const Row rows[] = {
        { "route without path", R"({"routes": [{"method": "GET", "json": {}}]})" },
        { "file that cannot be read", R"({"files": [{"path": "/f", "file": "missing.bin"}]})" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Server and error text are new for each row, so the reason given for one row cannot
        // satisfy the check of the next.
        LocalHttpServer server;
        QString error;
        EXPECT_FALSE(server.loadFixture(
            kxtest::jsonObject(row.json), QStringLiteral("/nonexistent"), &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
