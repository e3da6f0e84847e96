// The service-number web page window on the embedded browser, against pages of the local
// server, on a display of its own. The engine must be set up before the application object, so
// this program has a main of its own.
#include "KxClientCoreTest.h"
#include "KxClientTestSupport.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalWebPages.h"

#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeShellOpen.h"
#include "runtime/CSystemSettings.h"
#include "runtime/logwindow/CKxLogUtil.h"
#include "servicenumbers/CImStickyWidget.h"
#include "servicenumbers/CSNUrlCefViewDialog.h"
#include "session/messages/CMessageShare.h"
#include "shell/EmbeddedBrowser.h"
#include "shell/QCefWebView.h"

#include <json/json.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A page's engine answers slowly on a loaded machine: the waits are generous, never decisive.
constexpr int kPageWait = 60000;
// The tests fill this into addresses and then look for it in everything that leaves the window, so
// it must not occur in those texts by chance.
const QString kAccessToken = QStringLiteral("acc-secret-7f3");

int f(double pixels)
{
    return KxClient::scaled(pixels);
}

// Goes into the names of the saved pictures, so that runs at the two factors do not overwrite each
// other's.
QString suffix()
{
    return KxClient::uiFactor() > 1.0 ? QStringLiteral("15") : QStringLiteral("10");
}

// The window's browser, a view of the browser this program links.
QCefWebView *viewOf(CSNUrlCefViewDialog *window)
{
    // The cast is unchecked and holds because main installs a maker that returns a QCefWebView. A
    // null browser stays null, which open() relies on while it waits.
    return static_cast<QCefWebView *>(window->browser());
}

// The sender is given the card by reference, and a copy is kept here so that it can be read after
// the call.
struct SentCard
{
    QStringList ids;
    CMessageShare share;
};

struct StoredFavorite
{
    QString type;
    QString content;
    QString userId;
    QString source;
    QString messageId;
};

// The window is a single instance reached through static calls. The fixture gives it pages from a
// local server, replaces the senders of cards and favourites with recorders, and deletes the
// window after each test so that none finds the state of another.
class SNPageWindowX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_installation.isReady());
        ASSERT_TRUE(m_installation.startHub());
        // The signed-in name comes back as the favourite's userId.
        m_installation.signIn(QStringLiteral("alice"));
        ASSERT_TRUE(m_installation.useLanguage(0));
        // Set after the hub has started, because the settings are reached through it.
        CIMModels::GetInstance()->getSystemSettings()->setMapAccessToken(kAccessToken);
        m_server.addService(&m_pages);
        ASSERT_TRUE(m_server.listenHttp());
        // Both recorders capture this fixture and are held statically, so TearDown has to clear
        // them.
        CSNUrlCefViewDialog::setShareSender([this](const QStringList &ids, CMessageShare &share) {
            m_cards.append({ ids, share });
        });
        CSNUrlCefViewDialog::setFavoriteAdder(
            [this](const QString &type, const QString &content, const QString &userId,
                const QString &source, const QString &messageId) {
                m_favorites.append({ type, content, userId, source, messageId });
            });
        m_info.setSid(31);
        m_info.setTitle("Travel desk");
        // The card's picture when the page was opened without an article.
        m_info.setIcon("http://127.0.0.1/icons/31.png");
    }

    void TearDown() override
    {
        // The window goes before the recorders it could still call. Deleting a null pointer is
        // allowed, so a test may have closed the window itself.
        delete CSNUrlCefViewDialog::existingInstance();
        CSNUrlCefViewDialog::setShareSender(nullptr);
        CSNUrlCefViewDialog::setFavoriteAdder(nullptr);
    }

    QString url(const QString &pathAndQuery) const
    {
        // The last "/" of the server's address is dropped, because the given path brings its own.
        return m_server.httpUrl(QStringLiteral("/")).chopped(1) + pathAndQuery;
    }

    // The window with a page open and its load done.
    CSNUrlCefViewDialog *open(const QString &address, const QString &shareUrl, int shareRange,
        const CSNPushMsgListItem *item = nullptr)
    {
        CSNUrlCefViewDialog *window = CSNUrlCefViewDialog::getInstance();
        window->openUrl(
            address, QStringLiteral("Travel desk"), &m_info, shareUrl, shareRange, item);
        // Both the address and the title are waited for: the title comes from the page itself, so
        // it shows that the page was read and not merely asked for. The browser may not exist on
        // the first rounds, hence the null check.
        const bool loaded = kxtest::waitUntil(
            [&] {
                QCefWebView *view = viewOf(window);
                return view && view->url() == QUrl(address)
                    && view->title() == QLatin1String("Local page");
            },
            kPageWait);
        // A fatal assertion cannot be used in a function that returns a value, so a page that
        // failed to load is reported here and the test goes on.
        EXPECT_TRUE(loaded);
        return window;
    }

    kxclienttest::ClientInstallation m_installation;
    // Declared before the server, which holds a pointer to it, and so destroyed after the server.
    CLocalWebPages m_pages;
    LocalHttpServer m_server;
    // The window is given a pointer to this record, so the record lives in the fixture and not in
    // a helper.
    CSNListItemInfo m_info;
    QList<SentCard> m_cards;
    QList<StoredFavorite> m_favorites;
};

// One suite name per screen, so that the two programs' tests differ.
using KX_SNPAGE_SUITE = SNPageWindowX11;

// With share range 0, sending to a friend, copying the address and opening it outside are off,
// while adding a favourite and refreshing stay on. Ranges 1 and 2 leave everything on.
TEST_F(KX_SNPAGE_SUITE, ShareRangeZeroTurnsOffWhatLetsThePageLeave)
{
    struct Row
    {
        int shareRange;
        bool leaves;
    };
    // Range 0 comes first, so the later rows also show that the same window turns its actions on
    // again.
    for (const Row &row : { Row { 0, false }, Row { 2, true }, Row { 1, true } }) {
        SCOPED_TRACE(row.shareRange);
        CSNUrlCefViewDialog *window = CSNUrlCefViewDialog::getInstance();
        window->openUrl(url(QStringLiteral("/web/title.html")), QStringLiteral("Travel desk"),
            &m_info, QString(), row.shareRange, nullptr);
        EXPECT_EQ(window->sendToFriendAction()->isEnabled(), row.leaves);
        EXPECT_EQ(window->copyUrlAction()->isEnabled(), row.leaves);
        EXPECT_EQ(window->openBrowserAction()->isEnabled(), row.leaves);
        EXPECT_TRUE(window->addFavoriteAction()->isEnabled());
        EXPECT_TRUE(window->refreshAction()->isEnabled());
        EXPECT_EQ(window->shareRange(), row.shareRange);
    }
    // existingInstance() does not make a window, so this also shows that the loop's window is
    // still there.
    CSNUrlCefViewDialog *window = CSNUrlCefViewDialog::existingInstance();
    ASSERT_NE(window, nullptr);
    const QList<QAction *> actions = window->toolMenu()->actions();
    ASSERT_EQ(actions.size(), 5);
    // The first entry is compared by its text and the last by the action itself.
    EXPECT_EQ(actions[0]->text(), window->openBrowserAction()->text());
    EXPECT_EQ(actions[4], window->refreshAction());
    EXPECT_EQ(window->titleLabel()->text(), QStringLiteral("Travel desk"));
    // The forward picker hands its choice to the living window, and to nothing once it is gone.
    EXPECT_EQ(IMemberShareTarget::installed(), window);
    // Deleting the window must withdraw it both as the picker's target and as the single instance.
    delete window;
    EXPECT_EQ(IMemberShareTarget::installed(), nullptr);
    EXPECT_EQ(CSNUrlCefViewDialog::existingInstance(), nullptr);
}

// The page was opened with the user's tokens filled in; neither the card nor the favourite may
// carry one, whatever address each takes.
TEST_F(KX_SNPAGE_SUITE, CardsAndFavouritesCarryNoToken)
{
    // The first page had "$sso_token" filled (its share address shows where); the second the
    // access token under a name of the page's own, with no share address to compare.
    const QString filled = url(QStringLiteral("/web/title.html?token=") + kAccessToken
        + QStringLiteral("&id=88&sso=zz-sso-9&username=alice"));
    // "mam" is not a name known to hold a token, so this item can be recognised only by its value.
    const QString filledOwnName = url(QStringLiteral("/web/title.html?token=") + kAccessToken
        + QStringLiteral("&id=88&mam=") + kAccessToken + QStringLiteral("&username=alice"));
    // Compared with the filled address, "sso" holds a placeholder here, which marks that item as
    // one holding a token.
    const QString unfilled
        = url(QStringLiteral("/web/title.html?token=&id=88&sso=$sso_token&username=alice"));
    CSNPushMsgListItem article;
    article.setImgurlS("http://127.0.0.1/img/s.png");
    article.setSummary("Trains on time");
    // The item points to the local article above, which outlives the loop; null means that the
    // page has no article.
    struct Row
    {
        const char *name;
        QString address;
        QString shareUrl;
        const CSNPushMsgListItem *item;
        QString cardImage;
        QString cardSubtitle;
    };
    // Both rows come down to this address. The first loses "token" by its name and "sso" by
    // comparison with the share address; the second loses "token" by its name and "mam" by its
    // value.
    const QString cleanPage = url(QStringLiteral("/web/title.html?id=88&username=alice"));
    for (const Row &row : {
             Row { "share address and article", filled, unfilled, &article,
                 QStringLiteral("http://127.0.0.1/img/s.png"), QStringLiteral("Trains on time") },
             // Without a share address the card takes the browser's, which holds the tokens.
             Row { "browser address, no article", filledOwnName, QString(), nullptr,
                 QStringLiteral("http://127.0.0.1/icons/31.png"), QStringLiteral("Travel desk") },
         }) {
        SCOPED_TRACE(row.name);
        // The recorders last through the whole test, so each row starts by emptying them.
        m_cards.clear();
        m_favorites.clear();
        CSNUrlCefViewDialog *window = open(row.address, row.shareUrl, 2, row.item);
        ASSERT_NE(window->browser(), nullptr);
        // Proves that the token really was in the loaded page's address; without this, its absence
        // further down would show nothing.
        ASSERT_TRUE(viewOf(window)->url().toString().contains(kAccessToken));

        window->shareToMembers(QVector<QString> { QStringLiteral("bob"), QStringLiteral("carol") });
        ASSERT_EQ(m_cards.size(), 1);
        const CMessageShare &card = m_cards[0].share;
        EXPECT_EQ(m_cards[0].ids, (QStringList { QStringLiteral("bob"), QStringLiteral("carol") }));
        EXPECT_EQ(card.getUrl(), cleanPage.toStdString());
        EXPECT_EQ(card.getAction(), "openUrl");
        EXPECT_EQ(card.getActionType(), 1);
        EXPECT_EQ(card.getShareRange(), 2);
        // The card's title is the page's own, while the share page title is the one the window was
        // opened with.
        EXPECT_EQ(QString::fromStdString(card.getTitle()), QStringLiteral("Local page"));
        EXPECT_EQ(card.getSharePageTitle(), "Travel desk");
        EXPECT_EQ(QString::fromStdString(card.getImageUrl()), row.cardImage);
        EXPECT_EQ(QString::fromStdString(card.getSubTitle()), row.cardSubtitle);

        window->addFavoriteAction()->trigger();
        ASSERT_EQ(m_favorites.size(), 1);
        const StoredFavorite &favorite = m_favorites[0];
        EXPECT_EQ(favorite.type, QStringLiteral("1_2"));
        EXPECT_EQ(favorite.userId, QStringLiteral("alice"));
        EXPECT_FALSE(favorite.content.contains(kAccessToken));
        EXPECT_FALSE(favorite.content.contains(QStringLiteral("zz-sso-9")));
        // The favourite's content is JSON text, so its address is read from the parsed "body" and
        // compared exactly, beyond the plain search for tokens above.
        Json::Value root;
        ASSERT_TRUE(Json::Reader().parse(favorite.content.toStdString(), root));
        EXPECT_EQ(root["body"]["url"].asString(), cleanPage.toStdString())
            << favorite.content.toStdString();
        // The same message id stands inside the content and beside it.
        EXPECT_EQ(QString::fromStdString(root["mid"].asString()), favorite.messageId);

        // Copy and open-outside take the share address, cleaned as well.
        window->copyUrlAction()->trigger();
        // The clipboard keeps its text from row to row. After the second row it must be empty and
        // not still hold the first row's address, as there was no share address to copy.
        EXPECT_EQ(
            QApplication::clipboard()->text(), row.shareUrl.isEmpty() ? QString() : cleanPage);
    }
}

// Calls the cleaning function directly, without a window. An item can go for one of three reasons:
// its name is known to hold a token, its name is among the given keys, or one of the given values
// is found in it.
TEST_F(KX_SNPAGE_SUITE, TokenItemsAreTakenOutOfAnyAddress)
{
    // keys are names of items to drop whatever they hold; values are token texts to look for
    // throughout the address.
    struct Row
    {
        const char *name;
        QString address;
        QSet<QString> keys;
        QStringList values;
        QString expected;
    };
    const QString base = QStringLiteral("https://portal.example/p");
    for (const Row &row :
        {
            // The names "token", in any case, and "velka" go without being asked for. Values are
            // compared decoded, so "ab%2Bcd%2Fef%3D" matches "ab+cd/ef=". In a query the whole
            // item goes, and the "?" with the last one; in the path or fragment just the token's
            // text is cut, which leaves "//page" or a bare "#". The short "x9" does not touch
            // "x99", whereas "tok9x9" is found inside a longer value.
            Row { "a token item", base + QStringLiteral("?token=abc&id=1"), {}, {},
                base + QStringLiteral("?id=1") },
            Row { "the only item", base + QStringLiteral("?Token=abc"), {}, {}, base },
            Row { "a filled key", base + QStringLiteral("?a=1&sso=x9&b=2"),
                { QStringLiteral("sso") }, {}, base + QStringLiteral("?a=1&b=2") },
            Row { "a value seen filled", base + QStringLiteral("?ticket=pre-tok9x9-post&b=2"), {},
                { QStringLiteral("tok9x9") }, base + QStringLiteral("?b=2") },
            // A short value is taken only where it is the whole value.
            Row { "a short value", base + QStringLiteral("?a=12&b=x9&c=x99"), {},
                { QStringLiteral("x9") }, base + QStringLiteral("?a=12&c=x99") },
            Row { "an encoded value", base + QStringLiteral("?t=ab%2Bcd%2Fef%3D&b=2"), {},
                { QStringLiteral("ab+cd/ef=") }, base + QStringLiteral("?b=2") },
            Row { "the jump page's token", base + QStringLiteral("?velka=q&connect=x"), {}, {},
                base + QStringLiteral("?connect=x") },
            Row { "a token in the path", base + QStringLiteral("/tok9x9/page"), {},
                { QStringLiteral("tok9x9") }, base + QStringLiteral("//page") },
            Row { "a token encoded in part in the path", base + QStringLiteral("/a/tok9x9%2B/page"),
                {}, { QStringLiteral("tok9x9+") }, base + QStringLiteral("/a//page") },
            Row { "a token as a key", base + QStringLiteral("?tok9x9=1&b=2#tok9x9"), {},
                { QStringLiteral("tok9x9") }, base + QStringLiteral("?b=2#") },
            // The token's own '=' makes it straddle a key and its value.
            Row { "across key and value", base + QStringLiteral("?velktok9=x9a=1&b=2"), {},
                { QStringLiteral("tok9=x9") }, base + QStringLiteral("?b=2") },
            Row { "nothing to take", base + QStringLiteral("?id=1#top"), {},
                { QStringLiteral("tok9x9") }, base + QStringLiteral("?id=1#top") },
            Row { "empty", QString(), {}, {}, QString() },
        }) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            CSNUrlCefViewDialog::withoutTokens(row.address, row.keys, row.values), row.expected);
    }
}

// The browser is a frameless window of its own and not a child of the page window, so moving,
// resizing, minimising and hiding do not carry over by themselves. The placeholder marks the spot
// it has to follow, and each of these changes is checked against it.
TEST_F(KX_SNPAGE_SUITE, TheBrowserStaysOverThePlaceholder)
{
    CSNUrlCefViewDialog *window = open(url(QStringLiteral("/web/title.html")), QString(), 2);
    QCefWebView *browser = viewOf(window);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isWindow());
    EXPECT_TRUE(browser->windowFlags() & Qt::FramelessWindowHint);
    CImStickyWidget *placeholder = window->placeholder();
    EXPECT_EQ(placeholder->target(), browser);
    // The placeholder's position is turned into screen coordinates, because the browser's
    // geometry, being that of a window, is given in them.
    auto placed = [&] {
        return browser->geometry()
            == QRect(placeholder->mapToGlobal(QPoint(0, 0)), placeholder->size());
    };
    // Two different places, so that a browser which happened to stand right after the first move
    // is still caught by the second.
    for (const QPoint &to : { QPoint(40, 30), QPoint(200, 120) }) {
        window->move(to);
        // The windows move through the display server, so the new place is waited for and not
        // expected at once.
        ASSERT_TRUE(kxtest::waitUntil(placed)) << browser->geometry().x();
    }
    window->resize(f(900), f(650));
    ASSERT_TRUE(kxtest::waitUntil(placed));
    // From the top of the bar that holds the back button to the top of the placeholder it is 55
    // scaled pixels.
    EXPECT_EQ(placeholder->y() - window->backButton()->parentWidget()->y(), f(55));
    // A grab of the widget does not contain the browser, which is a separate window; that is why
    // the screen itself is read next.
    kxtest::grabToFile(window, QStringLiteral("sn_page_window_%1").arg(suffix()));
    // The browser is a window of its own: the screen shows the page's text over the window.
    auto pageShown = [&] {
        const QImage shot = QApplication::primaryScreen()
                                ->grabWindow(0, browser->x(), browser->y(), f(300), f(80))
                                .toImage();
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // One dark pixel in the corner of the page is taken as its text, and the search
                // ends there.
                if (qGray(shot.pixel(x, y)) < 100)
                    return true;
            }
        }
        return false;
    };
    // The engine paints some time after the load is reported, so the screen is read again until
    // text shows or the long wait ends.
    EXPECT_TRUE(kxtest::waitUntil(pageShown, kPageWait));
    QApplication::primaryScreen()
        ->grabWindow(0, window->x(), window->y(), window->width(), window->height())
        .save(kxtest::grabFolder() + QStringLiteral("/sn_page_screen_%1.png").arg(suffix()));
    // Minimised, the browser goes; shown normal, it comes back in place.
    window->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !browser->isVisible(); }));
    window->setWindowState(Qt::WindowNoState);
    window->show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return browser->isVisible() && placed(); }));
    window->hide();
    EXPECT_FALSE(browser->isVisible());
}

// The slot is called with all four combinations, without a page or a browser. The button shows in
// just one of them: loading is over and there is a page to go back to.
TEST_F(KX_SNPAGE_SUITE, TheBackButtonWaitsForTheLoad)
{
    CSNUrlCefViewDialog *window = CSNUrlCefViewDialog::getInstance();
    struct Row
    {
        bool loading;
        bool canGoBack;
        bool shown;
    };
    for (const Row &row : { Row { true, true, false }, Row { false, true, true },
             Row { false, false, false }, Row { true, false, false } }) {
        window->SLOT_loadingStateChanged(row.loading, row.canGoBack, false);
        // isHidden() asks about the button itself. isVisible() would be false here in any case,
        // since the window has not been shown.
        EXPECT_EQ(!window->backButton()->isHidden(), row.shown);
    }
    // Nothing needs the browser before the first page: no action does anything.
    window->SLOT_OnGobackClicked();
    window->SLOT_Refresh();
    // A known text, so that a copy which wrongly took place would be seen.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    window->SLOT_CopyUrl();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    window->shareToMembers(QStringList { QStringLiteral("bob") });
    ASSERT_EQ(m_cards.size(), 1);
    // Sharing does not need the browser: the card still goes out, with an empty address.
    EXPECT_EQ(m_cards[0].share.getUrl(), "");
    // No record was given yet: the card has the record's empty title.
    EXPECT_EQ(m_cards[0].share.getTitle(), "");
}

// The browser closing itself (a page's window.close()) closes the window; the next page builds
// both again.
TEST_F(KX_SNPAGE_SUITE, TheBrowserClosingClosesTheWindow)
{
    CSNUrlCefViewDialog *window = open(url(QStringLiteral("/web/title.html")), QString(), 2);
    // These pointers turn null when their objects are deleted, so the test can wait for both
    // without touching a dead object.
    QPointer<CSNUrlCefViewDialog> watched(window);
    QPointer<QWidget> browser(window->browser());
    ASSERT_FALSE(browser.isNull());
    browser->close();
    // Deletion follows the browser's own closing, which takes the engine a while, hence the long
    // wait.
    ASSERT_TRUE(kxtest::waitUntil([&] { return watched.isNull(); }, kPageWait));
    EXPECT_TRUE(kxtest::waitUntil([&] { return browser.isNull(); }, kPageWait));
    EXPECT_EQ(CSNUrlCefViewDialog::existingInstance(), nullptr);
    // The single instance was really given up: asking for it again makes a new window with a new
    // browser.
    CSNUrlCefViewDialog *again = open(url(QStringLiteral("/web/title.html")), QString(), 2);
    EXPECT_NE(again->browser(), nullptr);
}

// A process without a browser shows the window empty; nothing that needs the browser runs.
TEST_F(KX_SNPAGE_SUITE, WithoutABrowserTheWindowStaysEmpty)
{
    // The maker is shared by the whole program, so it is taken away for this one call.
    KxShell::setWebViewMaker(nullptr);
    CSNUrlCefViewDialog *window = CSNUrlCefViewDialog::getInstance();
    window->openUrl(url(QStringLiteral("/web/title.html")), QStringLiteral("Travel desk"), &m_info,
        QStringLiteral("https://portal.example/a"), 2, nullptr);
    // Put back straight after the page was opened and before any check, so that a failing check
    // cannot leave later tests without a browser.
    KxShell::setWebViewMaker([](QWidget *parent) -> QWidget * { return new QCefWebView(parent); });
    EXPECT_EQ(window->browser(), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->titleLabel()->text(), QStringLiteral("Travel desk"));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // A share address was given and the action exists, yet the clipboard must keep its text.
    window->copyUrlAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    window->shareToMembers(QStringList { QStringLiteral("bob") });
    ASSERT_EQ(m_cards.size(), 1);
    EXPECT_EQ(m_cards[0].share.getUrl(), "");
    // Unlike before the first page, the record has been taken over here, so the card has its title
    // although no page was loaded.
    EXPECT_EQ(m_cards[0].share.getTitle(), "Travel desk");
}

// The log line names where the page is, never what its query carries.
TEST_F(KX_SNPAGE_SUITE, TheLogLineLeavesTheQueryOut)
{
    // Static because the message handler is a plain function pointer and its lambda cannot
    // capture. Being static, the list outlives the test and is emptied first.
    static QStringList lines;
    lines.clear();
    // The log switch is remembered and put back afterwards, as it belongs to the whole program.
    const bool wasOpen = CKxLogUtil::m_bLogOpen;
    CKxLogUtil::m_bLogOpen = true;
    QLoggingCategory::setFilterRules(QStringLiteral("kx.*.debug=true"));
    QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { lines << message; });
    CSNUrlCefViewDialog::getInstance()->openUrl(
        url(QStringLiteral("/web/title.html?token=") + kAccessToken), QStringLiteral("T"), &m_info,
        QString(), 2, nullptr);
    // Handler, filter rules and switch are restored before the first assertion, so that a failure
    // cannot leave them changed for the tests that follow.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    CKxLogUtil::m_bLogOpen = wasOpen;
    const QStringList opened = lines.filter(QStringLiteral("CSNUrlCefViewDialog::openUrl:"));
    // Exactly one line is expected; if not, the whole log is printed with the failure.
    ASSERT_EQ(opened.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(opened[0].endsWith(url(QStringLiteral("/web/title.html"))))
        << opened[0].toStdString();
    EXPECT_FALSE(opened[0].contains(kAccessToken));
}

// The card goes out through the real message sender of a core signed in to the in-process local
// server: one message to each chosen member, with no token in it.
class SNPageShareX11 : public kxclienttest::ClientCoreTest
{
};
using KX_SNSHARE_SUITE = SNPageShareX11;

// The page is opened with the token filled in, and its share address has the item empty. The card
// is then followed through the real sender to the server's message log, where the receivers and
// the text of each message are checked.
TEST_F(KX_SNSHARE_SUITE, TheCardReachesEachChosenMemberWithoutAToken)
{
    startClient(kxclienttest::kClientFixture, "alice", "alice-pass");
    // A fatal failure inside startClient ends only that helper, so the test has to stop itself.
    ASSERT_FALSE(HasFatalFailure());
    settings->setMapAccessToken(kAccessToken);
    CSNListItemInfo info;
    info.setSid(31);
    info.setTitle("Travel desk");
    const QString page = servers->httpServer()->httpUrl(QStringLiteral("/web/title.html"));
    CSNUrlCefViewDialog *window = CSNUrlCefViewDialog::getInstance();
    window->openUrl(page + QStringLiteral("?token=") + kAccessToken + QStringLiteral("&id=5"),
        QStringLiteral("Travel desk"), &info, page + QStringLiteral("?token=&id=5"), 2, nullptr);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return window->browser() && viewOf(window)->title() == "Local page"; }, kPageWait));
    // The log may already hold messages, so only those after this count are looked at.
    const int before = servers->imServer()->messages().log().size();
    window->shareToMembers(QVector<QString> { QStringLiteral("bob"), QStringLiteral("carol") });
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return servers->imServer()->messages().log().size() >= before + 2; }));
    QStringList receivers;
    for (int i = before; i < servers->imServer()->messages().log().size(); ++i) {
        const QJsonObject message = servers->imServer()->messages().log()[i];
        // The whole message is searched as text, so a token in any of its fields would be found.
        const QByteArray text = QJsonDocument(message).toJson(QJsonDocument::Compact);
        receivers << message.value(QStringLiteral("toId")).toString();
        EXPECT_FALSE(text.contains(kAccessToken.toUtf8())) << text.toStdString();
        // "id=5" directly after the "?" shows that the token item went as a whole and left no
        // empty "token=" behind.
        EXPECT_TRUE(text.contains("title.html?id=5")) << text.toStdString();
    }
    // Sorted, because the order in which the messages arrive is not part of what is tested.
    receivers.sort();
    EXPECT_EQ(receivers, (QStringList { QStringLiteral("bob"), QStringLiteral("carol") }));
    // The fixture that deletes the window belongs to the other suite, so the test does it here
    // while the record it was opened with still exists.
    delete window;
}

} // namespace

// The engine starts when the tests run, not when they are only listed.
class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initEmbeddedBrowser(); }
    void TearDown() override { shutdownEmbeddedBrowser(); }
};

// The order matters: the engine is prepared before the application object, the environment for
// drawing is set before it as well, and the factor comes after it, because the screen is known
// only then. The engine itself starts later, from the test environment.
int main(int argc, char **argv)
{
    prepareEmbeddedBrowser();
    // This program links the browser itself: its views come from here, not from the module.
    KxShell::setWebViewMaker([](QWidget *parent) -> QWidget * { return new QCefWebView(parent); });
    // The engine draws with GL: Mesa's software renderer on the test's X server.
    qunsetenv("QT_XCB_GL_INTEGRATION");
    // Set before QApplication is made, since the platform's GL support reads its environment while
    // starting.
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    QApplication app(argc, argv);
    // The display's height decides the factor, so the same tests run at another size on another
    // display.
    KxClient::setUIFactor(KxClient::uiFactorForScreenHeight(app.primaryScreen()->size().height()));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);
    // The engine is shut down by the environment inside this call, while the application object
    // still exists.
    return RUN_ALL_TESTS();
}
