/*
 * Serves a generated organisation from a local HTTPS server and points the client's settings at
 * it, so a test can run a refresh and then look at the events, the database and the requests
 * received. SetUp attaches the service, starts the server and only then stores its port. TearDown
 * stops the directory side before it closes the server.
 */
#pragma once

// The directory download against the local server's user service over HTTPS.

#include "LocalDirectoryService.h"
#include "LocalHttpServer.h"
#include "OrgTestSupport.h"
#include "TestCertificateAuthority.h"
#include "session/http/CHttpClient.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QUrlQuery>

namespace orgtest {

// alice has a role that names u000007 and bob has none, so the two accounts differ in what the
// service tells them.
const char kServiceFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-access-token",
     "roles": [{"code": "CONTACT_USER_EXCLUDE", "value": "u000007", "id": 1}]},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"}
  ],
  "directory": {"generate": {"departments": 20, "users": 200}}
})";

class DownloadTest : public DirectoryTest
{
protected:
    void SetUp() override
    {
        QString caError;
        ca = TestCertificateAuthority::shared(&caError);
        ASSERT_TRUE(ca) << caError.toStdString();
        DirectoryTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be
        // checked here.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(fixture.loadJson(kServiceFixture));
        service = std::make_unique<CLocalDirectoryService>(fixture);
        service->attach(&http);
        QString error;
        ASSERT_TRUE(http.listenHttps(ca->serverCertPath(), ca->serverKeyPath(), 0, &error))
            << error.toStdString();
        CHttpClient::setCaBundlePath(ca->caPath());
        settings->setUserServerIP("127.0.0.1");
        // Readable only after listenHttps, since port 0 leaves the choice to the system.
        settings->setUserServerPort(http.httpsPort());
    }

    void TearDown() override
    {
        DirectoryTest::TearDown();
        http.close();
        // The connections the server closed go now, not at a turn of the loop that never comes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CHttpClient::setCaBundlePath(QString());
    }

    // Starts a refresh and waits for its events 200 and 201; the codes they carried.
    bool refresh(const QString &time, bool keepLocal, const QString &text = QStringLiteral("t"),
        int timeoutMs = 60000)
    {
        // Counted before the refresh starts, so events of earlier refreshes do not end the wait.
        // On a timeout the result is false and drainPools is not run.
        const int before = events->saved.size();
        orgHandler()->RefreshOrgGroup(time, REFRESH_ORG_ALL, keepLocal, text);
        return kxtest::waitUntil([&] { return events->saved.size() > before; }, timeoutMs)
            && drainPools();
    }
    int lastCode() const { return events->saved.isEmpty() ? -1 : events->saved.last().getErrorCode(); }

    // Also 0 when the query yields no row at all.
    int rows(const QString &table) { return column("select count(*) from " + table).value(0).toInt(); }

    // The package requests the service received, with their queries.
    QList<QUrlQuery> packageQueries()
    {
        QList<QUrlQuery> out;
        for (const LocalHttpServer::Request &r : http.requests()) {
            if (r.path.startsWith(QLatin1String("/imm-api/apiv2/organization/")))
                out << QUrlQuery(r.query);
        }
        return out;
    }

    // org.db grown past the size below which it counts as missing.
    void growOrgDb()
    {
        QSqlQuery q(db()->database());
        ASSERT_TRUE(q.exec("create table if not exists padding (x)"));
        ASSERT_TRUE(q.prepare("insert into padding values (?)"));
        q.addBindValue(QByteArray(1100000, 'p'));
        ASSERT_TRUE(q.exec());
        const QString path = db()->getDBPath();
        // The 1,100,000 bytes written exceed 1,048,576, but may still sit in the write-ahead log,
        // so both files are added up.
        ASSERT_GE(QFileInfo(path).size() + QFileInfo(path + "-wal").size(), 1048576);
    }

    CLocalFixture fixture;
    LocalHttpServer http;
    // Declared after fixture and http, so it is destroyed before them.
    std::unique_ptr<CLocalDirectoryService> service;
    const TestCertificateAuthority *ca = nullptr;
};

} // namespace orgtest
