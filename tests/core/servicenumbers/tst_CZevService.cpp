/*
 * Checks the single sign-on tokens, jump addresses, cookies and service records of CZevService. A
 * token is built from a user text, the current time, an expiry time and a second text, then
 * encrypted and encoded. openToken reverses those steps with the openssl program, so the tests
 * compare readable content and don't depend on the service's own cipher code. The fixture stops
 * the clock, which makes the times predictable and lets two calls yield the same token. The
 * service reads its settings from FakeHost, so a test can change them between calls.
 */
#include "KxTestSupport.h"
#include "runtime/CKxSecretMask.h"
#include "runtime/CSystemSettings.h"
#include "servicenumbers/CZevService.h"
#include "servicenumbers/IServiceNumberHost.h"

#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The settings are handed out by address and the members are public. A change made after the
// service was built, such as a new jump page or user id, is seen by its next call.
struct FakeHost : IServiceNumberHost
{
    const CSystemSettings *snSettings() const override { return &settings; }
    QString snUserId() const override { return userId; }
    QString snPassword() const override { return password; }
    QString snUserHomePath() const override { return QString(); }
    QString snVCardPath() const override { return QString(); }
    CIMSNModel *snModel() const override { return nullptr; }
    CZevService *snZevService() const override { return nullptr; }
    QString snDisplayName(const QString &jid) const override
    {
        return displayName.isEmpty() ? jid : displayName;
    }

    CSystemSettings settings;
    QString userId = QStringLiteral("alice");
    QString password;
    QString displayName;
};

// The token as the portal reads it: undo both form encodings, Base64, then DES-ECB with the
// openssl command under the key setting.
struct OpenedToken
{
    QByteArray base64;
    QByteArray plain;
};

// Two rounds of percent decoding match the two rounds of encoding and leave the Base64 text. The
// key goes to openssl as hex digits, which is the form its -K option takes.
OpenedToken openToken(const QString &token, const QByteArray &key)
{
    OpenedToken opened;
    opened.base64 = QByteArray::fromPercentEncoding(QByteArray::fromPercentEncoding(token.toLatin1()));
    QProcess openssl;
    // DES sits in the legacy provider of OpenSSL 3. The default provider has to be named as well,
    // because loading one explicitly stops it from being loaded on its own.
    openssl.start(QStringLiteral("openssl"),
        { "enc", "-d", "-des-ecb", "-K", QString::fromLatin1(key.toHex()), "-provider", "legacy",
            "-provider", "default" });
    openssl.write(QByteArray::fromBase64(opened.base64));
    // Closing the input tells openssl that the data is complete. Without it the program would keep
    // waiting and the call below would run into its 30 second limit.
    openssl.closeWriteChannel();
    openssl.waitForFinished(30000);
    EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    opened.plain = openssl.readAllStandardOutput();
    return opened;
}

class ZevServiceTest : public ::testing::Test
{
protected:
    ZevServiceTest()
        : m_clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC))
    {
    }
    // The token carries milliseconds made from whole seconds with "000" appended as text. At
    // second 0 this gives "0000", not "0", and one test relies on that.
    QByteArray nowMs(qint64 plusSeconds = 0) const
    {
        return QByteArray::number(CKxClock::currentSecsSinceEpoch() + plusSeconds) + "000";
    }

    kxtest::FakeClock m_clock;
    FakeHost m_host;
};

} // namespace

TEST_F(ZevServiceTest, TokenOpensWithTheKeySettingAndCarriesBothTimes)
{
    m_host.settings.setSsoTokenKey(QByteArray::fromHex("0102030405a6b7c8"));
    CZevService service(&m_host);
    // The seconds are the lifetime: with 60 the second time in the token is 60000 milliseconds
    // after the first. The two texts may be empty or hold non-ASCII characters, which are expected
    // as UTF-8.
    const struct
    {
        const char *name;
        QString first;
        QString second;
        uint32_t seconds;
    } cases[] = {
        { "twelve hours", QStringLiteral("alice"), QString(), 43200 },
        { "second text and UTF-8 whatever the locale", QStringLiteral("Zoë 张"),
            QStringLiteral("x"), 7200 },
        { "longer than 127 bytes", QString(200, QLatin1Char('u')), QString(), 60 },
    };
    for (const auto &c : cases) {
        QString token;
        service.getVelkaToken(c.first, c.second, c.seconds, token);
        const OpenedToken opened = openToken(token, m_host.settings.getSsoTokenKey());
        EXPECT_EQ(opened.plain,
            c.first.toUtf8() + ',' + nowMs() + ',' + nowMs(c.seconds) + ',' + c.second.toUtf8()
                + ",1,0")
            << c.name;
    }
}

TEST_F(ZevServiceTest, SixteenBytesGiveThreeBlocksAndDoubleEncoding)
{
    // At the epoch both times shrink to "0000", which brings the plain text to a length that is an
    // exact multiple of the 8 byte DES block.
    m_clock.setDateTime(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    CZevService service(&m_host);
    QString token;
    // "a,0000,0000,,1,0" is 16 bytes: a whole block of padding follows.
    service.getVelkaToken(QStringLiteral("a"), QString(), 0, token);
    const OpenedToken opened = openToken(token, m_host.settings.getSsoTokenKey());
    EXPECT_EQ(opened.plain, QByteArray("a,0000,0000,,1,0"));
    // 16 bytes and 8 of padding make 24, and Base64 turns each 3 bytes into 4 characters: 24 / 3 *
    // 4 = 32.
    EXPECT_EQ(opened.base64.size(), 32);
    EXPECT_EQ(QByteArray::fromBase64(opened.base64).size(), 24);
    // Encoded twice: a "%" of the first pass reads "%25"; no "+", "/" or "=" survives.
    const QByteArray once = QByteArray::fromPercentEncoding(token.toLatin1());
    const QByteArray expectedOnce = QUrl::toPercentEncoding(QString::fromLatin1(opened.base64));
    EXPECT_EQ(once, expectedOnce);
    EXPECT_FALSE(token.contains(QLatin1Char('+')) || token.contains(QLatin1Char('/'))
        || token.contains(QLatin1Char('=')));
}

TEST_F(ZevServiceTest, JumpUrlCookieAndTheirMasking)
{
    // The password contains characters with a meaning in a form, "&", a space and "+", so a
    // missing encoding step would change the token's content.
    m_host.password = QStringLiteral("p&ss w+rd");
    m_host.settings.setSsoToken(QStringLiteral("https://sso.test/jump"));
    CZevService service(&m_host);

    const QString target = QStringLiteral("https://portal.test/page?a=1&b=2 c");
    const QString url = service.getJumpURL(target);
    const QString prefix = QStringLiteral("https://sso.test/jump?velka=");
    // The target's own "?", "=" and "&" are escaped so that its query stays inside the connect
    // value and isn't read as further parameters of the jump page. A space becomes "+".
    const QString suffix = QStringLiteral("&connect=https%3A%2F%2Fportal.test%2Fpage%3Fa%3D1%26b%3D2+c");
    ASSERT_TRUE(url.startsWith(prefix)) << url.toStdString();
    ASSERT_TRUE(url.endsWith(suffix)) << url.toStdString();
    const QString token = url.mid(prefix.size(), url.size() - prefix.size() - suffix.size());
    // User id and password are joined with "&" and form encoded before encryption: "alice&p&ss
    // w+rd" becomes "alice%26p%26ss+w%2Brd". This token lasts twelve hours.
    EXPECT_EQ(openToken(token, m_host.settings.getSsoTokenKey()).plain,
        "alice%26p%26ss+w%2Brd," + nowMs() + ',' + nowMs(43200) + ",,1,0");
    // The token alone equals the one inside the URL only because the clock stands still between
    // the two calls.
    EXPECT_EQ(service.getJumpURLToken(), token);

    // A logged jump URL or cookie shows neither the token nor the password.
    const QString masked = CKxSecretMask::mask(QStringLiteral("open ") + url);
    EXPECT_FALSE(masked.contains(token)) << masked.toStdString();

    // The argument is in hours, so 2 gives a lifetime of 7200 seconds. This token carries the user
    // id without the password.
    const QString cookie = service.getVelkaToken(2);
    ASSERT_TRUE(cookie.startsWith(QLatin1String("velkatest_sso_token="))) << cookie.toStdString();
    const QString cookieToken = cookie.mid(int(strlen("velkatest_sso_token=")));
    EXPECT_EQ(openToken(cookieToken, m_host.settings.getSsoTokenKey()).plain,
        "alice," + nowMs() + ',' + nowMs(7200) + ",,1,0");
    EXPECT_EQ(service.getVelkaTokenCookie(2), cookieToken);
    EXPECT_FALSE(CKxSecretMask::mask(cookie).contains(cookieToken));
    // The flag is read on each call and selects the cookie's name. User and clock are unchanged,
    // so the token is too, and its first 8 characters are enough to detect a partly masked value.
    m_host.settings.IsTestServer = false;
    EXPECT_TRUE(service.getVelkaToken(2).startsWith(QLatin1String("velka_sso_token=")));
    EXPECT_FALSE(CKxSecretMask::mask(service.getVelkaToken(2)).contains(cookieToken.left(8)));

    m_host.userId.clear();
    // Without a user there is no token, but the full cookie text still has its name and an empty
    // value.
    EXPECT_TRUE(service.getVelkaTokenCookie(2).isEmpty());
    EXPECT_EQ(service.getVelkaToken(2), "velka_sso_token=");
}

TEST_F(ZevServiceTest, JumpUrlOnlyForAnHttpsJumpPage)
{
    CZevService service(&m_host);
    // Refused are a bare name, plain http, https without a host and an empty setting. The token
    // holds the password, so no URL is built for such a page and a message is logged instead.
    for (const char *page : { "velka_sso_token", "http://sso.test/jump", "https://", "" }) {
        m_host.settings.setSsoToken(QString::fromLatin1(page));
        kxtest::MessageCapture capture;
        EXPECT_TRUE(service.getJumpURL(QStringLiteral("https://t.test/")).isEmpty()) << page;
        capture.stop();
        EXPECT_TRUE(capture.text().contains(QLatin1String("no https address"))) << page;
    }
}

TEST_F(ZevServiceTest, RecordsConditionAndJidTypes)
{
    m_host.settings.setZevServiceUrl(QStringLiteral("https://zev.test/s/"));
    CZevService service(&m_host);
    const QString todo = m_host.settings.getPortalServiceJid(false, 0);
    const QString schedule = m_host.settings.getPortalServiceJid(false, 1);
    const QString report = m_host.settings.getPortalServiceJid(false, 2);
    // The condition is a ready SQL fragment that names the three portal services in the order
    // to-do, schedule, report.
    EXPECT_EQ(service.getAllServiceJID(),
        QStringLiteral("FromJID='%1' or FromJID='%2' or FromJID='%3'").arg(todo, schedule, report));
    // This has to be an ASSERT because the next check dereferences the pointer. Kinds without a
    // record, such as JID_TYPE_USER, give a null pointer.
    ASSERT_NE(service.getServiceItem(JID_TYPE_ZEV_SCHEDULE), nullptr);
    EXPECT_EQ(service.getServiceItem(JID_TYPE_ZEV_SCHEDULE)->url,
        "https://zev.test/s/com.velka.zev.schedule");
    EXPECT_EQ(service.getServiceItem(JID_TYPE_ZEV_TODO)->linkKey, "docUrl");
    EXPECT_TRUE(service.isValidService(JID_TYPE_ZEV_INFOREPORT));
    EXPECT_FALSE(service.isValidService(JID_TYPE_SERVICE_NO));
    EXPECT_EQ(service.getServiceItem(JID_TYPE_USER), nullptr);

    // Known JIDs match whatever their case, as the upper-case report JID shows. In the last row
    // the JID itself is none of the three; its type comes from the display name, which merely
    // contains the schedule JID.
    const struct
    {
        QString jid;
        QString displayName;
        JID_TYPE type;
    } cases[] = {
        { QStringLiteral("ser_no_1"), QString(), JID_TYPE_SERVICE_NO },
        { QStringLiteral("Service_No_5"), QString(), JID_TYPE_SERVICE_NO },
        { QStringLiteral("bob"), QString(), JID_TYPE_UNKNOWN },
        { todo, QString(), JID_TYPE_ZEV_TODO },
        { report.toUpper(), QString(), JID_TYPE_ZEV_INFOREPORT },
        { QStringLiteral("service_no==x"), QStringLiteral("named ") + schedule,
            JID_TYPE_ZEV_SCHEDULE },
    };
    for (const auto &c : cases) {
        m_host.displayName = c.displayName;
        EXPECT_EQ(service.getJIDType(c.jid), c.type) << c.jid.toStdString();
    }

    // Loading with true replaces the JIDs with the other set of the settings. A JID fetched before
    // such a call no longer matches the service.
    service.LoadService(true);
    EXPECT_EQ(service.getServiceJID(JID_TYPE_ZEV_TODO), m_host.settings.getPortalServiceJid(true, 0));
    EXPECT_NE(service.getServiceJID(JID_TYPE_ZEV_TODO), todo);
}
