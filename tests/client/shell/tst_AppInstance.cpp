/*
 * Checks the object that joins the client's core to the desktop: its start and release,
 * translation, the masking of head photos, and the opening of links and mails. The fixture
 * prepares an installation, puts fakes in place of the desktop's shell and default browser and
 * runs init. Tests then call the object and read from the fake shell's request list what would
 * have reached the desktop, so no program is started. The object, the core and the Localizer live
 * for the whole process, so they have to be released after each test. Mask choice, mail address
 * checks and batching are static and are tested without the fixture.
 */
#include "KxClientTestSupport.h"
#include "foundation/CImageCache.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "lifecycle/KxCore.h"
#include "messageview/transfer/CUrlDownloader.h"
#include "models/hub/CIMModels.h"
#include "platform/fakes/FakeDefaultBrowser.h"
#include "platform/fakes/FakeShellOpen.h"
#include "runtime/CUserSettings.h"
#include "shell/CAppInstance.h"
#include "store/CUserAccount.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AppInstanceTest : public ::testing::Test
{
protected:
    // The scopes put the fakes in through KxPlatform's setters for as long as the fixture lives.
    // This happens before SetUp, so init already runs with the fakes.
    AppInstanceTest()
        : m_shell(std::make_shared<FakeShellOpen>())
        , m_browsers(std::make_shared<FakeDefaultBrowser>())
        , m_shellScope(&KxPlatform::setShellOpen, m_shell)
        , m_browserScope(&KxPlatform::setDefaultBrowser, m_browsers)
    {
    }
    void SetUp() override
    {
        // The installation has to be ready before init, which returns -1 when there is no app key.
        // English is fixed afterwards because some tests compare whole sentences shown to the
        // user.
        ASSERT_TRUE(m_installation.isReady());
        ASSERT_EQ(app()->init(), 0);
        Localizer::GetInstance()->SetLanguage(Localizer::English);
        ASSERT_TRUE(Localizer::GetInstance()->InitApplication(qApp));
    }
    // The core goes down first, then the application object, then the Localizer that supplies its
    // texts. Some tests have already called Release themselves, so it must stand being called
    // twice. The factor is global and is set back for the next test.
    void TearDown() override
    {
        KxCore::shutdown();
        CAppInstance::Release();
        Localizer::Release();
        KxClient::setUIFactor(1.0);
    }
    static CAppInstance *app() { return CAppInstance::GetInstance(); }
    static CUserSettings *userSettings()
    {
        return CIMModels::GetInstance()->getUserAccount()->getUserSettings();
    }
    // A program standing for the user's browser.
    QString browserProgram()
    {
        // The path given to the user settings as the browser. The fake shell only records the
        // start, so the script itself does not run.
        const QString path = m_installation.path() + QStringLiteral("/bin/browser");
        EXPECT_TRUE(kxtest::writeProgram(path, "#!/bin/sh\nexit 0\n"));
        return path;
    }

    // Members are destroyed in reverse order: the scopes end first, then the fakes they installed,
    // and the installation's files last. Keep the scopes declared after the fakes, since the
    // constructor hands the fakes to them.
    kxclienttest::ClientInstallation m_installation;
    std::shared_ptr<FakeShellOpen> m_shell;
    std::shared_ptr<FakeDefaultBrowser> m_browsers;
    KxPlatform::ScopedOverride<IShellOpen> m_shellScope;
    KxPlatform::ScopedOverride<IDefaultBrowser> m_browserScope;
};

} // namespace

TEST(AppInstanceInit, FailsWithoutAnAppKey)
{
    // A bare installation without the app key. This test has no fixture, so it shuts the core down
    // and releases the object itself; otherwise the failed instance would be left for later tests.
    kxtest::TempInstallation installation;
    EXPECT_EQ(CAppInstance::GetInstance()->init(), -1);
    KxCore::shutdown();
    CAppInstance::Release();
}

TEST_F(AppInstanceTest, TranslatesForTheCore)
{
    Localizer::GetInstance()->SetLanguage(Localizer::SimplifiedChinese);
    // After the language is changed the texts have to be loaded again. The check then asks the
    // model hub and not the Localizer, so it covers the way the core gets its texts through this
    // object.
    ASSERT_TRUE(Localizer::GetInstance()->ReloadTranslate());
    EXPECT_EQ(CIMModels::GetInstance()->getResString(QStringLiteral("IDS_TAB_TITLE_GROUPHELPER")),
        QString::fromUtf8("群助手"));
    // An unknown key gives an empty text, not the key itself.
    EXPECT_EQ(app()->translate(QStringLiteral("IDS_NOT_A_KEY")), QString());
}

TEST_F(AppInstanceTest, SmallServices)
{
    // The path is put together as base, "/skin" and the relative name.
    EXPECT_EQ(app()->getSkinPath(QStringLiteral(":/Login"), QStringLiteral("/login/bg.png")),
        QStringLiteral(":/Login/skin/login/bg.png"));
    EXPECT_EQ(app()->getVersion(), QStringLiteral("1.0.2"));
    EXPECT_EQ(CAppInstance::applicationName(), QStringLiteral("VelkaConnect"));
    EXPECT_EQ(CAppInstance::productName(), QStringLiteral("VelkaConnectProd"));
    app()->setTextField(QStringLiteral("x"));
    EXPECT_EQ(app()->getTextField(), QStringLiteral("x"));
    EXPECT_FALSE(app()->isHighDpi());
    KxClient::setUIFactor(1.5);
    // The factor is read live from KxClient, so a change shows at once, and 1.5 already counts as
    // high DPI while 1.0 does not.
    EXPECT_EQ(app()->getUIFactor(), 1.5);
    EXPECT_TRUE(app()->isHighDpi());
    // Two calls must give the same pointer: the cache and the style are shared, not made anew for
    // each caller.
    EXPECT_EQ(app()->getImageCache(), app()->getImageCache());
    EXPECT_EQ(app()->getSkinStyle(), app()->getSkinStyle());
}

TEST_F(AppInstanceTest, ReleasesTheUrlDownloaderAtTheEnd)
{
    // The event loop does not run between Release and the check, so the QPointer is null only if
    // Release deletes the downloader at once.
    const QPointer<CUrlDownloader> downloader = CUrlDownloader::GetInstance();
    app();
    CAppInstance::Release();
    EXPECT_TRUE(downloader.isNull());
}

// A global, so that the release function can count its calls without capturing anything.
int g_settingsWindowReleases = 0;

TEST_F(AppInstanceTest, ReleasesTheSettingsWindowFirst)
{
    CAppInstance::setSettingsWindowRelease([] {
        // Before the model hub goes: the window's controls still reach their settings.
        EXPECT_NE(CIMModels::instanceIfCreated(), nullptr);
        ++g_settingsWindowReleases;
    });
    app();
    CAppInstance::Release();
    // Taken out before TearDown calls Release again, so the function belongs to this test's
    // release alone.
    CAppInstance::setSettingsWindowRelease(nullptr);
    EXPECT_EQ(g_settingsWindowReleases, 1);
}

TEST(HeadImage, MaskByWidth)
{
    struct Row
    {
        int width;
        double factor;
        int mask;
    };
    // The limits are 80, 60, 40 and 30 times the factor, each belonging to the larger mask, and
    // anything narrower takes mask 14. At 1.5 the lowest limit is 45: width 45 gives mask 10 and
    // 44 gives 14. The rows stand on both sides of each limit, apart from 1, which stands for very
    // small widths.
    const Row rows[] = {
        { 80, 1.0, 13 },
        { 79, 1.0, 12 },
        { 60, 1.0, 12 },
        { 59, 1.0, 11 },
        { 40, 1.0, 11 },
        { 39, 1.0, 10 },
        { 30, 1.0, 10 },
        { 29, 1.0, 14 },
        { 1, 1.0, 14 },
        { 120, 1.5, 13 },
        { 119, 1.5, 12 },
        { 90, 1.5, 12 },
        { 89, 1.5, 11 },
        { 60, 1.5, 11 },
        { 59, 1.5, 10 },
        { 45, 1.5, 10 },
        { 44, 1.5, 14 },
    };
    for (const Row &row : rows)
        EXPECT_EQ(CAppInstance::maskIndexForWidth(row.width, row.factor), row.mask)
            << row.width << " at " << row.factor;
}

// The photo takes the mask chosen by its width: each mask slot holds a mask of its own alpha.
TEST_F(AppInstanceTest, ComposeTakesTheMaskOfTheWidth)
{
    CImageCache *cache = app()->getImageCache();
    // Slots 10 to 14 get alphas 40, 80, 120, 160 and 200, so the alpha of a finished head names
    // the mask that was used. The masks are one solid colour, so scaling them from 8 pixels to the
    // head's width leaves the alpha as it is.
    for (int slot = 10; slot <= 14; ++slot) {
        const QString path = m_installation.path() + QStringLiteral("/mask%1.png").arg(slot);
        ASSERT_TRUE(kxclienttest::solidImage(QSize(8, 8), qRgba(255, 255, 255, 40 * (slot - 9)))
                        .save(path));
        ASSERT_TRUE(cache->loadImage(slot, path));
    }
    const QImage photo = kxclienttest::solidImage(QSize(50, 50), qRgb(200, 100, 50));
    struct Row
    {
        double factor;
        int width;
        int mask;
    };
    const Row rows[] = { { 1.0, 80, 13 }, { 1.0, 79, 12 }, { 1.0, 29, 14 }, { 1.5, 120, 13 },
        { 1.5, 119, 12 }, { 1.5, 60, 11 }, { 1.5, 45, 10 }, { 1.5, 44, 14 } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.width);
        KxClient::setUIFactor(row.factor);
        // The caller owns the returned image, hence the unique_ptr.
        std::unique_ptr<QImage> head(
            app()->composeHeadImage(photo, QSize(row.width, row.width), true, false));
        ASSERT_EQ(head->size(), QSize(row.width, row.width));
        // The photo is opaque, so the alpha in the middle comes from the mask alone: width 80 at
        // factor 1.0 takes slot 13 and gives 40 * 4 = 160.
        EXPECT_EQ(qAlpha(head->pixel(row.width / 2, row.width / 2)), 40 * (row.mask - 9));
    }
}

// At each mask's own size the head photo has exactly the mask's alpha and, grey, the grey of
// (11 R + 16 G + 5 B) >> 5 of the photo; the photo's own alpha plays no part.
TEST_F(AppInstanceTest, ComposeMatchesMaskAndGreyPixelByPixel)
{
    CImageCache *cache = app()->getImageCache();
    for (int slot = 10; slot <= 14; ++slot) {
        // These are the installation's own masks, not the solid ones of the test above. Each one's
        // width has to choose its own slot at factor 1.0; only then is the mask used at its own
        // size and comparable pixel by pixel.
        const QImage *mask = cache->getImage(slot);
        ASSERT_FALSE(mask->isNull());
        const QSize size = mask->size();
        SCOPED_TRACE(size.width());
        ASSERT_EQ(CAppInstance::maskIndexForWidth(size.width(), 1.0), slot);
        // Colours change from pixel to pixel, so a shifted or swapped pixel shows. The alpha runs
        // between 60 and 249, never full, so a photo alpha that leaked into the result would show
        // as well.
        QImage photo(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                photo.setPixel(x, y,
                    qRgba(x * 255 / size.width(), y * 255 / size.height(), (x * y) % 256,
                        60 + (x + y) % 190));
        const QImage maskArgb = mask->convertToFormat(QImage::Format_ARGB32_Premultiplied);

        std::unique_ptr<QImage> grey(app()->composeHeadImage(photo, size, true, true));
        ASSERT_EQ(grey->size(), size);
        // Has to hold for the comparison below: pixel() returns the stored values of such an
        // image, already multiplied by alpha, and the expected colour is brought into the same
        // form with qPremultiply.
        ASSERT_EQ(grey->format(), QImage::Format_ARGB32_Premultiplied);
        // Differences are counted and checked once for each mask, so a fault gives one failure and
        // not thousands.
        int mismatches = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int alpha = qAlpha(maskArgb.pixel(x, y));
                const int g = CAppInstance::greyOf(photo.pixel(x, y));
                const QRgb expected = qPremultiply(qRgba(g, g, g, alpha));
                const QRgb got = grey->pixel(x, y);
                mismatches += qAlpha(got) != alpha || got != expected;
            }
        }
        EXPECT_EQ(mismatches, 0);
        // Not grey: still the mask's alpha and nothing else.
        std::unique_ptr<QImage> colour(app()->composeHeadImage(photo, size, true, false));
        mismatches = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                mismatches += qAlpha(colour->pixel(x, y)) != qAlpha(maskArgb.pixel(x, y));
        EXPECT_EQ(mismatches, 0);
    }
    // The grey formula itself.
    EXPECT_EQ(CAppInstance::greyOf(qRgb(255, 255, 255)), 255);
    // The weights 11, 16 and 5 add up to 32, which the shift by 5 divides out again. White
    // therefore stays 255, and a single channel of 32 gives its own weight.
    EXPECT_EQ(CAppInstance::greyOf(qRgb(32, 0, 0)), 11);
    EXPECT_EQ(CAppInstance::greyOf(qRgb(0, 32, 0)), 16);
    EXPECT_EQ(CAppInstance::greyOf(qRgb(0, 0, 32)), 5);
}

TEST_F(AppInstanceTest, ComposeWithoutMaskOnlyScales)
{
    // A 40 x 20 photo in a 30 x 30 head: without a mask the photo is stretched to the asked size
    // and its proportions are not kept. It has one colour, so scaling cannot change a pixel, and
    // its alpha of 128 has to survive.
    QImage photo(QSize(40, 20), QImage::Format_ARGB32);
    photo.fill(qRgba(10, 200, 30, 128));
    std::unique_ptr<QImage> plain(app()->composeHeadImage(photo, QSize(30, 30), false, false));
    // The grey flag has no effect unless a mask is used, so both images must be equal.
    std::unique_ptr<QImage> grey(app()->composeHeadImage(photo, QSize(30, 30), false, true));
    EXPECT_EQ(plain->size(), QSize(30, 30));
    EXPECT_EQ(*plain, *grey);
    EXPECT_EQ(plain->pixel(15, 15), qRgba(10, 200, 30, 128));
}

namespace {

struct LinkRow
{
    const char *name;
    QString text;
    // What reaches the desktop: nothing, the browser, the desktop's handler, the file manager.
    enum { Refused, Browser, Desktop, FileManager } outcome;
    // The address as it must arrive, fully encoded. Refused rows leave it empty, and it is not
    // read for them.
    const char *url;
};

// Only the web links depend on the login: the browser is a user setting, so before sign-in they go
// to the desktop's handler.
QList<LinkRow> linkRows(bool signedIn)
{
    const auto web = signedIn ? LinkRow::Browser : LinkRow::Desktop;
    // Web links are trimmed, get a lower-case scheme and host, and need a host. With the C++
    // escapes undone, a share is written \\host\share and becomes an smb address whose names are
    // encoded, "my share" to "my%20share" and "f#1.txt" to "f%231.txt". It needs both a valid host
    // and a share name, so \\fileserver alone is refused.
    return {
        { "https link", QStringLiteral("https://example.com/path?q=1"), web,
            "https://example.com/path?q=1" },
        { "scheme in capitals", QStringLiteral("HTTP://Example.COM/a"), web,
            "http://example.com/a" },
        { "spaces around", QStringLiteral("  https://example.com/  "), web,
            "https://example.com/" },
        { "a quote to break out", QStringLiteral("https://example.com/\" --flag"), LinkRow::Refused,
            "" },
        { "local file", QStringLiteral("file:///etc/passwd"), LinkRow::Refused, "" },
        { "script", QStringLiteral("javascript:alert(1)"), LinkRow::Refused, "" },
        { "browser flag", QStringLiteral("-flag"), LinkRow::Refused, "" },
        { "browser option", QStringLiteral("--user-data-dir=/tmp/x"), LinkRow::Refused, "" },
        { "mail link", QStringLiteral("mailto:a@example.com"), LinkRow::Refused, "" },
        { "no host", QStringLiteral("https:///path"), LinkRow::Refused, "" },
        { "other scheme", QStringLiteral("ftp://example.com/"), LinkRow::Refused, "" },
        { "shared file", QStringLiteral("\\\\fileserver\\share\\dir\\evil.exe"),
            LinkRow::FileManager, "smb://fileserver/share/dir/evil.exe" },
        { "share root", QStringLiteral("\\\\fileserver\\share"), LinkRow::FileManager,
            "smb://fileserver/share" },
        { "names to encode", QStringLiteral("\\\\host\\my share\\f#1.txt"), LinkRow::FileManager,
            "smb://host/my%20share/f%231.txt" },
        { "host without share", QStringLiteral("\\\\fileserver"), LinkRow::Refused, "" },
        { "no host at all", QStringLiteral("\\\\\\\\share"), LinkRow::Refused, "" },
        { "bad host", QStringLiteral("\\\\bad host\\share"), LinkRow::Refused, "" },
    };
}

} // namespace

TEST_F(AppInstanceTest, OpenUrlHandsOnlyWebLinksAndSharesOn)
{
    const QString browser = browserProgram();
    // The round before login has to come first, because the sign-in lasts for the rest of the
    // test.
    for (bool signedIn : { false, true }) {
        if (signedIn) {
            m_installation.signIn();
            userSettings()->setWebBrowser(browser);
        }
        for (const LinkRow &row : linkRows(signedIn)) {
            SCOPED_TRACE(std::string(row.name) + (signedIn ? ", signed in" : ", before login"));
            // The request list and the log start empty for each row, so a leftover of the row
            // before cannot satisfy or break this one's checks.
            m_shell->clear();
            kxtest::MessageCapture log;
            app()->openURL(row.text);
            const QList<FakeShellOpen::Request> &requests = m_shell->requests();
            if (row.outcome == LinkRow::Refused) {
                EXPECT_TRUE(requests.isEmpty());
                // A refusal must leave a trace in the log, not just do nothing.
                EXPECT_TRUE(log.text().contains(QStringLiteral("not opened")))
                    << log.text().toStdString();
                continue;
            }
            ASSERT_EQ(requests.size(), 1);
            const FakeShellOpen::Request &r = requests.first();
            switch (row.outcome) {
            case LinkRow::Browser:
                EXPECT_EQ(r.kind, FakeShellOpen::StartDetached);
                EXPECT_EQ(r.program, browser);
                // The link is handed over as one argument in a list, so nothing in it can be split
                // into further options.
                EXPECT_EQ(r.arguments, QStringList { QLatin1String(row.url) });
                break;
            case LinkRow::Desktop:
                EXPECT_EQ(r.kind, FakeShellOpen::OpenUrl);
                // FullyEncoded keeps the percent signs; the default form of toString would show
                // some of them decoded and hide a wrong encoding.
                EXPECT_EQ(r.url.toString(QUrl::FullyEncoded), QLatin1String(row.url));
                break;
            // Only the file manager is left here, as refused rows have already gone on to the next
            // row.
            default:
                EXPECT_EQ(r.kind, FakeShellOpen::ShowInFileManager);
                EXPECT_EQ(r.url.toString(QUrl::FullyEncoded), QLatin1String(row.url));
                break;
            }
        }
    }
}

TEST_F(AppInstanceTest, OpenUrlFallsBackToTheDesktopsBrowser)
{
    m_installation.signIn();
    // An empty browser setting means that the desktop's default browser is asked for. The choice
    // goes from the user's browser to the desktop's, and last to the desktop's link handler.
    userSettings()->setWebBrowser(QString());
    m_browsers->setDefaultBrowser(QStringLiteral("/usr/bin/desktop-browser"));
    app()->openURL(QStringLiteral("https://example.com/"));
    ASSERT_EQ(m_shell->requests().size(), 1);
    EXPECT_EQ(m_shell->requests().first().program, QStringLiteral("/usr/bin/desktop-browser"));

    // No browser known at all: the desktop's handler of the link.
    m_shell->clear();
    m_browsers->setDefaultBrowser(QString());
    app()->openURL(QStringLiteral("https://example.com/"));
    ASSERT_EQ(m_shell->requests().size(), 1);
    EXPECT_EQ(m_shell->requests().first().kind, FakeShellOpen::OpenUrl);
}

TEST(MailAddresses, OnlyPlainAddresses)
{
    struct Row
    {
        const char *address;
        bool plain;
    };
    // The whole text has to be one bare address. Names in angle brackets, quoted names, lists,
    // line breaks and anything after the domain are refused. In the name part unusual characters
    // such as ? and % are allowed, because sendMail encodes them.
    const Row rows[] = {
        { "alice@example.com", true },
        { "first.last+tag@sub.example.co", true },
        { "a?cc=evil@x.com", true }, // a legal name part; encoded, it opens no query
        { "c%41@x.com", true },
        { "user@localhost", true },
        { "b@y.com?cc=c@z.com", false },
        { "a@b.com&body=hi", false },
        { "x@y.com\r\nBcc: z@w.com", false },
        { "<x@y.com>", false },
        { "\"quoted\"@x.com", false },
        { "two@@x.com", false },
        { ".lead@x.com", false },
        { "a..b@x.com", false },
        { "a@-x.com", false },
        { "a@x.com;b@y.com", false },
        { "javascript:alert(1)", false },
        { "", false },
    };
    for (const Row &row : rows)
        EXPECT_EQ(CAppInstance::isPlainMailAddress(QString::fromUtf8(row.address)), row.plain)
            << row.address;
}

TEST(MailAddresses, BatchesCloseAtNineteenHundred)
{
    // 19 addresses of 99 characters and their ';' make exactly 1900: the 20th starts anew.
    QStringList addresses;
    // Four characters such as "u00@", 92 of domain and ".cn" make 99. The separator brings each to
    // 100, so 19 fill the 1900 exactly and a 20th would make 2000.
    for (int i = 0; i < 20; ++i)
        addresses << QStringLiteral("u%1@").arg(i, 2, 10, QLatin1Char('0'))
                + QString(92, QLatin1Char('d')) + QStringLiteral(".cn");
    ASSERT_EQ(addresses.first().size(), 99);
    const QStringList batches = CAppInstance::mailBatches(addresses);
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches.first().size(), 1900);
    // Each address is followed by its separator, the last one too. An empty list gives no batch at
    // all, so no empty mail would be opened.
    EXPECT_EQ(batches.last(), addresses.last() + QLatin1Char(';'));
    EXPECT_TRUE(CAppInstance::mailBatches({}).isEmpty());
}

TEST_F(AppInstanceTest, SendMailEncodesEveryAddress)
{
    kxtest::MessageCapture log;
    // Seven addresses, of which three are refused and logged: the one with "?cc=" after its
    // domain, the one with a line break and the one with "&body". The other four still go out in
    // one mail, and the spaces around the last are cut off.
    app()->sendMail({ QStringLiteral("alice@example.com"), QStringLiteral("a?cc=evil@x.com"),
        QStringLiteral("b@y.com?cc=c@z.com"), QStringLiteral("x@y.com\r\nBcc: z@w.com"),
        QStringLiteral("c%41@x.com"), QStringLiteral("a@b.com&body=hi"),
        QStringLiteral(" bob@example.com ") });
    ASSERT_EQ(m_shell->requests().size(), 1);
    const QUrl mail = m_shell->requests().first().url;
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    // The question mark of the second address arrives as %3F and so starts no query. The percent
    // sign is encoded as well: "c%41" becomes "c%2541" and is read back as the same name, not as
    // "cA".
    EXPECT_FALSE(mail.hasQuery());
    EXPECT_FALSE(mail.hasFragment());
    EXPECT_EQ(mail.toString(QUrl::FullyEncoded),
        QStringLiteral("mailto:alice@example.com;a%3Fcc=evil@x.com;c%2541@x.com;bob@example.com;"));
    EXPECT_EQ(log.text().count(QStringLiteral("not a mail address")), 3)
        << log.text().toStdString();
}

namespace {

// 200 addresses of 19 characters and their ';': 4000 characters.
QStringList manyAddresses()
{
    QStringList addresses;
    // Three digits with leading zeros keep each address at the same length, which makes the number
    // of batches easy to work out.
    for (int i = 0; i < 200; ++i)
        addresses << QStringLiteral("user%1@example.org").arg(i, 3, 10, QLatin1Char('0'));
    return addresses;
}

} // namespace

TEST_F(AppInstanceTest, SendMailInBatchesWithoutLosingAnAddress)
{
    const QStringList addresses = manyAddresses();
    app()->sendMail(addresses);
    // Each address takes 20 characters with its separator, so 95 fill a batch of 1900. The 200
    // addresses make batches of 95, 95 and 10.
    ASSERT_EQ(m_shell->requests().size(), 3);
    QStringList received;
    for (const FakeShellOpen::Request &r : m_shell->requests()) {
        const QString batch = r.url.path();
        EXPECT_LT(batch.size(), 1900 + 20);
        // The batches are joined in the order they were sent. Comparing with the original list
        // then shows a lost, doubled or misplaced address, also at the border between two batches.
        received << batch.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    EXPECT_EQ(received, addresses);
}

TEST_F(AppInstanceTest, SendMailReportsAMissingMailProgramOnce)
{
    // Makes the fake shell report failure, as if no program took the mail. The first failure has
    // to end the sending; otherwise the user would get the same notice three times.
    m_shell->setSucceeds(false);
    kxclienttest::BoxAnswers answers(10);
    app()->sendMail(manyAddresses());
    EXPECT_EQ(m_shell->requests().size(), 1); // the other batches are dropped
    // The notice: a box of its own with one OK button, 344 x 178, modal.
    ASSERT_EQ(answers.seen.size(), 1);
    // The sentence can be compared as it stands because SetUp fixed the language to English.
    EXPECT_EQ(
        answers.seen.first().text, QStringLiteral("No mail program was found to write the mail."));
    EXPECT_FALSE(answers.seen.first().yesNo);
    EXPECT_TRUE(answers.seen.first().modal);
    EXPECT_EQ(answers.seen.first().size, QSize(344, 178));
}
