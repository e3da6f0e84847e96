// The check against the update service and the comparison of versions.
#include "EngineTest.h"
#include "KxTestLoop.h"

#include "updater/app/CDownloaderManager.h"
#include "updater/app/UpdaterLog.h"

#include <QUrl>

using kxtest::EngineTest;

namespace {

// The line break falls between two members, where JSON allows white space, so the text is one
// valid reply. The tests also put other text before and after it.
const char kReply[] = R"({"code":0,"isLatest":false,"data":{"latestVersion":{"version":"2.0.1",
    "bundle":"https://example.invalid/a.exe","releaseNote":"new","forceUpdate":false}}})";

// Both arguments go into the reply as raw JSON, which lets a row pass a value of the wrong type.
// Since rest stands in front of "data", it has to end with its own comma, as in
// "isLatest":"false", and may be left out.
std::string replyWith(const std::string &latestVersion, const std::string &rest = std::string())
{
    return R"({"code":0,)" + rest + R"("data":{"latestVersion":)" + latestVersion + "}}";
}

} // namespace

TEST_F(EngineTest, VersionsCompareByTheirBase100Numbers)
{
    // Each piece is worth 100 times the one after it, and a version of fewer than four pieces is
    // filled up with zeros: "1.0.2" gives 1*1000000 + 0*10000 + 2*100 + 0 = 1000200. A fifth piece
    // moves all the others up by another factor of 100, so "1.2.3.4.5" starts at 1*100000000. A
    // piece above 99 is not cut but runs over into its neighbour. Twelve pieces would start at 100
    // to the power 11, which no longer fits, so the result stays at the largest qint64 instead of
    // wrapping to a negative number.
    const struct
    {
        const char *row;
        const char *version;
        qint64 number;
    } numbers[] = {
        { "three pieces", "1.0.2", 1000200 },
        { "four pieces", "1.0.2.3", 1000203 },
        { "two pieces", "2.1", 2010000 },
        { "five pieces are folded in", "1.2.3.4.5", 102030405 },
        { "empty", "", 0 },
        { "empty pieces are skipped", "1..2", 1020000 },
        { "leading digits of a piece", "1.2b.3", 1020300 },
        { "six runs of five digits fit", "99999.99999.99999.99999.99999.99999",
            99999LL * 10000000000LL + 99999LL * 100000000LL + 99999LL * 1000000LL
                + 99999LL * 10000LL + 99999LL * 100LL + 99999LL },
        { "beyond 64 bits it stays at the top", "1.1.1.1.1.1.1.1.1.1.1.1", 9223372036854775807LL },
    };
    for (const auto &row : numbers)
        EXPECT_EQ(CAppVersion::VersionToNumber(QLatin1String(row.version)), row.number) << row.row;

    // As text "1.0.10" sorts before "1.0.9", but as numbers it is 1001000 against 1000900. In the
    // same way "1.1" is 1010000 against 1009900 for "1.0.99". A fifth piece raises the whole
    // number: "1.0.2.0.1" is 100020001 against 1000200, so it counts as newer.
    const struct
    {
        const char *row;
        const char *client;
        const char *server;
        bool newer;
    } compared[] = {
        { "1.0.10 against 1.0.9", "1.0.9", "1.0.10", true },
        { "1.1 against 1.0.99", "1.0.99", "1.1", true },
        { "equal", "1.0.2", "1.0.2", false },
        { "older", "1.0.3", "1.0.2", false },
        { "five pieces against four", "1.0.2.0", "1.0.2.0.1", true },
        { "a client beyond 32 bits", "30.0.0.0", "30.0.0.1", true },
    };
    for (const auto &row : compared) {
        // The client's version is given at the start, so each pair needs a start of its own.
        // ParseReply then supplies the server's side without a request.
        ASSERT_TRUE(start(QStringLiteral("/enu"), QLatin1String(row.client))) << row.row;
        ASSERT_TRUE(engine->ParseReply(replyWith(
            std::string(R"({"version":")") + row.server + R"(","bundle":"https://x/y"})")))
            << row.row;
        EXPECT_EQ(engine->ServerVersion(), QLatin1String(row.server)) << row.row;
        // The first argument tells the engine to go by the reply just parsed; with false it could
        // ask the service instead.
        EXPECT_EQ(engine->HasNewVersion(true, false), row.newer) << row.row;
    }
}

TEST_F(EngineTest, TheReplyIsReadMemberByMemberAndAnythingElseIsNoNewerVersion)
{
    // A reply ends in one of three ways. It is taken over, as with code 0, code 1 or no code. It
    // is readable but offers nothing, as with code 2, isLatest true or a code beyond 64 bits, and
    // the engine keeps what it had. Or it is refused as a whole, and the engine keeps what it had
    // as well.
    const struct
    {
        const char *row;
        // Whatever stands around the object is skipped: a byte-order mark, a leading "callback("
        // and the closing bracket behind it. An object that is cut short is still refused.
        std::string reply;
        // One member of the wrong type spoils the whole reply, even beside a good version: a
        // bundle given as {} leaves 9.9 unused. A null is no wrong type and counts as absent, and
        // a missing "data" is readable too.
        bool readable;
        // An empty text differs from null here: "no data" replaces the version with nothing, while
        // null means the former one stays. A version that is taken has at most six pieces of one
        // to five ASCII digits, so "12345.0.0.0.0.1" passes while "123456.1" and a seventh piece
        // do not. The version becomes part of the installer's file name, where "1.0.3/../../x"
        // would lead out of the download folder; the limits also keep its number within 64 bits.
        const char *version; // the engine's version afterwards; null: unchanged
    } rows[] = {
        { "a whole reply", kReply, true, "2.0.1" },
        { "a byte-order mark before it", "\xEF\xBB\xBF" + std::string(kReply), true, "2.0.1" },
        { "text before the object", "callback(" + std::string(kReply) + ")", true, "2.0.1" },
        { "no code is code 0", R"({"data":{"latestVersion":{"version":"1.4"}}})", true, "1.4" },
        { "code 1", R"({"code":1,"data":{"latestVersion":{"version":"1.5"}}})", true, "1.5" },
        { "code 2 lists nothing", R"({"code":2,"data":{"latestVersion":{"version":"9.9"}}})", true,
            nullptr },
        { "isLatest true lists nothing",
            R"({"code":0,"isLatest":true,"data":{"latestVersion":{"version":"9.9"}}})", true,
            nullptr },
        { "no data", R"({"code":0})", true, "" },
        { "null members read as absent", R"({"code":null,"isLatest":null,"data":{"latestVersion":
            {"version":"1.6","bundle":null,"releaseNote":null,"forceUpdate":null}}})",
            true, "1.6" },
        { "not JSON", "<html>busy</html>", false, nullptr },
        { "cut short", R"({"code":0,"data":{"latestVersion":{"version":"1.)", false, nullptr },
        { "an array", "[1,2]", false, nullptr },
        { "code as text", R"({"code":"0","data":{"latestVersion":{"version":"9.9"}}})", false,
            nullptr },
        { "a code beyond 64 bits",
            R"({"code":18446744073709551615,"data":{"latestVersion":{"version":"9.9"}}})", true,
            nullptr },
        { "code not whole", R"({"code":0.5,"data":{"latestVersion":{"version":"9.9"}}})", false,
            nullptr },
        { "isLatest as text", replyWith(R"({"version":"9.9"})", R"("isLatest":"false",)"), false,
            nullptr },
        { "data as a list", R"({"code":0,"data":[{"latestVersion":{"version":"9.9"}}]})", false,
            nullptr },
        { "latestVersion as text", replyWith(R"("9.9")"), false, nullptr },
        { "version as a number", replyWith(R"({"version":9.9})"), false, nullptr },
        { "bundle as an object", replyWith(R"({"version":"9.9","bundle":{}})"), false, nullptr },
        { "releaseNote as a list", replyWith(R"({"version":"9.9","releaseNote":["a"]})"), false,
            nullptr },
        { "forceUpdate as text", replyWith(R"({"version":"9.9","forceUpdate":"true"})"), false,
            nullptr },
        { "six pieces of five digits",
            replyWith(R"({"version":"12345.0.0.0.0.1","bundle":"https://x/y"})"), true,
            "12345.0.0.0.0.1" },
        { "a path in the version", replyWith(R"({"version":"1.0.3/../../x"})"), false, nullptr },
        { "a parent folder", replyWith(R"({"version":".."})"), false, nullptr },
        { "seven pieces", replyWith(R"({"version":"1.2.3.4.5.6.7"})"), false, nullptr },
        { "six digits", replyWith(R"({"version":"123456.1"})"), false, nullptr },
        { "a trailing blank", replyWith(R"({"version":"1.0.3 "})"), false, nullptr },
        { "a line break", replyWith(R"({"version":"1.0.3\n"})"), false, nullptr },
        { "an empty piece", replyWith(R"({"version":"1..3"})"), false, nullptr },
        { "a sign", replyWith(R"({"version":"1.-3"})"), false, nullptr },
        { "other digits", replyWith("{\"version\":\"\xD9\xA1.\xD9\xA2\"}"), false, nullptr },
        { "a shell word", replyWith(R"({"version":"1.0;rm"})"), false, nullptr },
    };
    for (const auto &row : rows) {
        // Each row starts from the same known reply, so values that were kept can be told from
        // values that were cleared. forceUpdate is true here because false is also what an absent
        // member gives.
        ASSERT_TRUE(engine->ParseReply(R"({"data":{"latestVersion":{"version":"1.0.7",
            "bundle":"https://before/b.exe","releaseNote":"before","forceUpdate":true}}})"));
        EXPECT_EQ(engine->ParseReply(row.reply), row.readable) << row.row;
        const QString version = row.version ? QLatin1String(row.version) : QStringLiteral("1.0.7");
        EXPECT_EQ(engine->ServerVersion(), version) << row.row;
        // Where the version stays, the other three members must stay with it; a reply may not be
        // taken over by half.
        if (!row.version) {
            EXPECT_EQ(engine->BundleUrl(), QStringLiteral("https://before/b.exe")) << row.row;
            EXPECT_EQ(engine->ReleaseNote(), QStringLiteral("before")) << row.row;
            EXPECT_TRUE(engine->ForceUpdate()) << row.row;
        }
    }
    // Absent members are empty, an absent forceUpdate is false.
    ASSERT_TRUE(engine->ParseReply(replyWith(R"({"version":"3.0"})")));
    // The engine still held the "before" values from the last row, which was refused, so the empty
    // ones show that a new reply replaces all members and not just those it names.
    EXPECT_EQ(engine->BundleUrl(), QString());
    EXPECT_EQ(engine->ReleaseNote(), QString());
    EXPECT_FALSE(engine->ForceUpdate());
    // The installer's name is made of the version alone.
    EXPECT_EQ(engine->InstallerPath(),
        engine->DownloadDir() + QStringLiteral("VelkaConnect_install_3.0.exe"));
}

TEST_F(EngineTest, TheCheckAsksTheServiceWithTheEncodedTokenAndTheLanguage)
{
    // These characters mean something in a query or fall outside ASCII. Encoded, the token is
    // tok%26en%3D1%2B2%20%2F%C3%BC%25. Left as it is, it would end at the &, and its + could be
    // read as a blank.
    const QString token = QStringLiteral("tok&en=1+2 /\u00fc%");
    // The service has to know the token, since for an unknown one it offers no version and the
    // rows below would fail for the wrong reason.
    server.addToken(token);
    // hasLang is kept apart from lang so that a parameter that was not sent differs from one sent
    // empty. The switch is compared with its case: "/EN" sends nothing.
    const struct
    {
        const char *row;
        const char *language;
        bool hasLang;
        const char *lang;
    } rows[] = {
        { "/en sends lang en", "/en", true, "en" },
        { "/ja sends lang ja", "/ja", true, "ja" },
        { "/enu, what the client sends for English, sends none", "/enu", false, "" },
        { "/chs sends none", "/chs", false, "" },
        { "/EN is not /en", "/EN", false, "" },
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(start(QLatin1String(row.language), QStringLiteral("1.0.2"), token)) << row.row;
        // Clearing the records makes the single check found below the one of this row.
        server.service().clearRecords();
        ASSERT_EQ(check(), 1) << row.row;
        EXPECT_EQ(engine->ServerVersion(), QStringLiteral("1.0.3")) << row.row;
        EXPECT_EQ(engine->BundleUrl(),
            server.http().httpsUrl(QStringLiteral("/update/VelkaConnect_install_1.0.3.exe")))
            << row.row;
        // The note holds a backslash and the letter n as two characters; the engine passes them on
        // and does not turn them into a line break.
        EXPECT_EQ(engine->ReleaseNote(), QStringLiteral("Faster.\\nSafer.")) << row.row;
        EXPECT_TRUE(engine->ForceUpdate()) << row.row;
        EXPECT_TRUE(engine->HasNewVersion(true, false)) << row.row;
        ASSERT_EQ(server.service().checks().size(), 1) << row.row;
        const CLocalUpdateService::Check asked = server.service().checks().front();
        // The query is compared as it was sent, still encoded, and the token as the service
        // decoded it. Together they show that the text survives the way there unchanged.
        EXPECT_EQ(asked.query,
            QStringLiteral("accessToken=") + QString::fromLatin1(QUrl::toPercentEncoding(token)))
            << row.row;
        EXPECT_EQ(asked.token, token) << row.row;
        EXPECT_EQ(asked.user, QStringLiteral("alice")) << row.row;
        EXPECT_TRUE(asked.tls) << row.row;
        EXPECT_EQ(asked.hasLang, row.hasLang) << row.row;
        EXPECT_EQ(asked.lang, QLatin1String(row.lang)) << row.row;
        // The download manager has the same address.
        EXPECT_EQ(CDownloaderManager::Current()->CheckUrl(), app->BuildCheckUrl()) << row.row;
        // Any line that names the address leaves the token out.
        EXPECT_FALSE(UpdaterLog::masked(app->BuildCheckUrl()).contains(QStringLiteral("tok")))
            << row.row;
    }
}

TEST_F(EngineTest, AFailedOrUnusableCheckListsNoNewerVersion)
{
    using Answer = CLocalUpdateService::Answer;
    // The value of checked tells whether the service gave an answer at all, not whether the answer
    // was of use. Bad JSON or a hostile version still gives 1 with an empty version, while an HTTP
    // error, a time-out or a refused certificate gives 0.
    const struct
    {
        const char *row;
        Answer answer;
        int status;
        QByteArray prefix;
        int code;
        bool isLatest;
        // Without the CA file in the settings, the client has no ground to accept the test
        // server's certificate and the connection fails before any reply.
        bool withCa;
        // A null takes the token the server knows; "who-knows" is one it does not.
        const char *token;
        int checked;
        const char *version;
    } rows[] = {
        { "a plain answer", Answer::Normal, 0, {}, 0, false, true, nullptr, 1, "1.0.3" },
        { "text before the object", Answer::Normal, 0, "\xEF\xBB\xBF", 0, false, true, nullptr, 1,
            "1.0.3" },
        { "404 with a version in its body", Answer::Normal, 404, {}, 0, false, true, nullptr, 0,
            "" },
        { "500", Answer::Normal, 500, {}, 0, false, true, nullptr, 0, "" },
        { "no answer until the time-out", Answer::Silent, 0, {}, 0, false, true, nullptr, 0, "" },
        { "bad JSON", Answer::BadJson, 0, {}, 0, false, true, nullptr, 1, "" },
        { "mistyped members", Answer::Mistyped, 0, {}, 0, false, true, nullptr, 1, "" },
        { "a hostile version", Answer::HostileVersion, 0, {}, 0, false, true, nullptr, 1, "" },
        { "code 2", Answer::Normal, 0, {}, 2, false, true, nullptr, 1, "" },
        { "isLatest true", Answer::Normal, 0, {}, 0, true, true, nullptr, 1, "" },
        { "an unknown token", Answer::Normal, 0, {}, 0, false, true, "who-knows", 1, "" },
        { "a certificate of an unknown CA", Answer::Normal, 0, {}, 0, false, false, nullptr, 0,
            "" },
    };
    for (const auto &row : rows) {
        // The settings file has to be in place before start, because the publisher's key and the
        // CA file are read from it during the start-up.
        ASSERT_TRUE(writeSettings(keys->publicKey(QStringLiteral("publisher")),
            row.withCa ? server.caPath() : QString()));
        ASSERT_TRUE(start(QStringLiteral("/enu"), QStringLiteral("1.0.2"),
            row.token ? QLatin1String(row.token) : QLatin1String(kxtest::UpdateServer::kToken)))
            << row.row;
        // Only the row that waits for the time-out has a short one.
        if (row.answer == Answer::Silent)
            engine->SetCheckTimeouts(2000, 300);
        else
            engine->SetCheckTimeouts(30000, 30000);
        // The reference leads to the service's own record, so assigning a default one wipes
        // whatever the row before had set. Otherwise a 404 or a silent answer would carry over.
        CLocalUpdateService::Failures &failures = server.service().failures();
        failures = CLocalUpdateService::Failures();
        failures.answer = row.answer;
        failures.status = row.status;
        failures.prefix = row.prefix;
        // Each row has the service offer 1.0.3, which is newer than the client's 1.0.2. An empty
        // version therefore comes from the failure in that row and not from a lack of something to
        // offer.
        server.service().setAnswer(row.code, row.isLatest,
            QJsonObject { { QStringLiteral("version"), QStringLiteral("1.0.3") } });
        EXPECT_EQ(check(), row.checked) << row.row;
        EXPECT_EQ(engine->Checked(), row.checked) << row.row;
        // The 404 row follows rows that found 1.0.3, so its empty version also shows that no
        // earlier result is left standing.
        EXPECT_EQ(engine->ServerVersion(), QLatin1String(row.version)) << row.row;
        // A newer version is expected exactly where the row names one; with an empty version the
        // comparison must answer no.
        EXPECT_EQ(engine->HasNewVersion(true, false), *row.version != '\0') << row.row;
    }
    // The client gives up on the certificate before the server has read the alert it sent.
    EXPECT_TRUE(kxtest::waitUntil([&] { return server.http().tlsFailures() > 0; }));
}

TEST_F(EngineTest, HasNewVersionChecksOnceUnlessToldToUseTheLastResult)
{
    // With the last result and no check yet, nothing is asked.
    kxtest::runAside([&] { EXPECT_FALSE(engine->HasNewVersion(true, false)); });
    // The service's own record is the proof: the call answered false because it had no result, not
    // because a request had failed.
    EXPECT_TRUE(server.service().checks().isEmpty());
    kxtest::runAside([&] { EXPECT_TRUE(engine->HasNewVersion(false, false)); });
    // Passing false permits a request, and since no check has been completed yet, one is sent.
    EXPECT_EQ(server.service().checks().size(), 1);
    // A completed check is not repeated.
    kxtest::runAside([&] { EXPECT_TRUE(engine->HasNewVersion(false, false)); });
    EXPECT_EQ(server.service().checks().size(), 1);
    QString found;
    // Check does not look at the earlier result: it asks again, which raises the count to two, and
    // returns the version found.
    kxtest::runAside([&] { found = engine->Check(false); });
    EXPECT_EQ(found, QStringLiteral("1.0.3"));
    EXPECT_EQ(server.service().checks().size(), 2);
}
