// The link actions of the service-number view by table: what reaches the page window (a
// recording opener), the system's browser (FakeShellOpen) and the refusal box.
#include "SNViewFixture.h"

#include "platform/KxPlatform.h"
#include "platform/fakes/FakeShellOpen.h"
#include "runtime/CSystemSettings.h"
#include "servicenumbers/CZevService.h"

#include <QTest>
#include <QWebElement>

using sntest::article;

namespace {

// Holds one call of the page opener. SetUp fills it by position, so the order of these fields has
// to match the order of its brace list. The article arrives there as a pointer; its title is
// copied out and a flag records whether there was one, so an article with an empty title still
// differs from none.
struct Opened
{
    QString url;
    QString title;
    int sid = 0;
    QString shareUrl;
    int shareRange = -1;
    bool hasArticle = false;
    QString articleTitle;
};

// A test makes a view, lets it build the content of some articles so that it remembers them, and
// then clicks a link by its text. What the link did is read from three places: m_opened for the
// page window, m_shell for the system's browser, and a BoxAnswers of the test's own for the
// refusal box.
class SNLinksTest : public sntest::SNViewTest
{
protected:
    // m_shell is declared before m_shellScope and is therefore built first, so the override
    // receives a finished fake. Swapping the two members would hand it an empty pointer.
    SNLinksTest()
        : m_shell(std::make_shared<FakeShellOpen>())
        , m_shellScope(&KxPlatform::setShellOpen, m_shell)
    {
    }
    void SetUp() override
    {
        SNViewTest::SetUp();
        // This text is what the expected addresses show wherever the access token was filled in.
        settings()->setMapAccessToken(QStringLiteral("MAMTOKEN"));
        // With portal.test as the sole portal host, localhost in the rows below stands for a host
        // that must not receive tokens.
        settings()->setPortalHosts({ QStringLiteral("portal.test") });
        // The opener is set through a static call and captures this fixture, so it has to be taken
        // away again in TearDown before the fixture goes.
        CKXNumberServiceWebView::SetPageOpener(
            [this](const QString &url, const QString &title, const CSNListItemInfo &info,
                const QString &shareUrl, int shareRange, const CSNPushMsgListItem *a) {
                // The article may be null, so its title is read only behind the check.
                Opened o { url, title, info.getSid(), shareUrl, shareRange, a != nullptr,
                    a ? QString::fromStdString(a->getTitle()) : QString() };
                m_opened << o;
            });
        m_info.setSid(7);
        m_info.setTitle("News desk");
    }
    void TearDown() override
    {
        CKXNumberServiceWebView::SetPageOpener({});
        SNViewTest::TearDown();
    }
    static CSystemSettings *settings() { return CIMModels::GetInstance()->getSystemSettings(); }
    void click(const QString &link)
    {
        // "@" cannot stand in a scheme, so QUrl reads such a link as a relative path. Resolving it
        // gives "qrc:/@KXLINK:...", an absolute address of the kind a page based at qrc:/ reports.
        m_view->OnLinkClicked(QUrl(QStringLiteral("qrc:/")).resolved(QUrl(link)), m_info);
    }
    static QString ssoToken()
    {
        // Made anew on request and different over time, so the table uses its length and not its
        // text.
        return CIMModels::GetInstance()->getZevService()->getJumpURLToken();
    }
    static QString velkaToken()
    {
        return CIMModels::GetInstance()->getZevService()->getVelkaTokenCookie(2);
    }

    std::shared_ptr<FakeShellOpen> m_shell;
    KxPlatform::ScopedOverride<IShellOpen> m_shellScope;
    CSNListItemInfo m_info;
    QList<Opened> m_opened;
};

} // namespace

// In "opensncontent,1,7,3:88" the 1 comes back as the share range, 7 as pushId, 3 as the article's
// position and 88 as the id. Positions count from one: 3 finds "three", and 4 finds nothing in a
// list of three.
TEST_F(SNLinksTest, ContentLinks)
{
    CKXNumberServiceWebView *view = makeView();
    QList<CSNPushMsgListItem> three { article("one", "", 0, 1), article("two", "", 0, 2),
        article("three", "", 0, 3) };
    // The returned HTML is not needed here. The call matters because the view keeps the articles,
    // which the positions in the links refer to.
    view->GetNumberServiceContentHtml(QString(), three, nullptr, DIV_TYPE_CENTER);
    ASSERT_EQ(view->PushMessages().size(), 3);
    const QString detail = settings()->getSNArticleDetailUrl();
    const QString appKey = settings()->getAppKey();

    click(QStringLiteral("@KXLINK:opensncontent,1,7,3:88"));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0].url,
        detail
            + QStringLiteral("token=MAMTOKEN&id=88&base_appkey=%1&pushId=7&username=alice&sid=7")
                  .arg(appKey));
    // The share address is the opened one with the value of its token item left empty, so the
    // user's access token does not travel with a shared page.
    EXPECT_EQ(m_opened[0].shareUrl,
        detail
            + QStringLiteral("token=&id=88&base_appkey=%1&pushId=7&username=alice&sid=7")
                  .arg(appKey));
    EXPECT_EQ(m_opened[0].shareRange, 1);
    EXPECT_EQ(m_opened[0].articleTitle, QStringLiteral("three"));
    EXPECT_EQ(m_opened[0].title, QStringLiteral("News desk"));
    EXPECT_EQ(m_opened[0].sid, 7);

    // Only the action: share range 2, push id -1, no article; a position past the list none.
    click(QStringLiteral("@KXLINK:opensncontent:88"));
    click(QStringLiteral("@KXLINK:opensncontent,1,7,4:88"));
    // Both links opened a page although no article belongs to them; the missing article shows in
    // hasArticle alone.
    ASSERT_EQ(m_opened.size(), 3);
    EXPECT_EQ(m_opened[1].shareRange, 2);
    EXPECT_TRUE(m_opened[1].url.contains(QStringLiteral("&pushId=-1&")));
    EXPECT_FALSE(m_opened[1].hasArticle);
    EXPECT_FALSE(m_opened[2].hasArticle);

    // Malformed links do nothing.
    for (const char *bad : { "opensncontent,1:88", "@KXLINK::88", "@KXLINK:opensncontent",
             "@KXLINK:openother,1:1", "@kxlink:opensncontent:1" })
        click(QLatin1String(bad));
    // The five links fail in turn for a missing prefix, an empty action, a missing target, an
    // unknown action and a prefix in lower case, so the count stays at three.
    EXPECT_EQ(m_opened.size(), 3);
}

// Each row's address is remembered as the one article of a new view and reached through the same
// link, so the outcome depends on the address alone: page window, system's browser or refusal box.
TEST_F(SNLinksTest, JumpLinksByTable)
{
    // The word "tokens" in opened is a marker for the branch that checks the address by its form;
    // any other text there is compared exactly.
    struct Row
    {
        const char *name;
        QString address; // the remembered jump address the link points at
        QString opened; // what the page window gets; empty: nothing
        QString browser; // what the system's browser gets; empty: nothing
        bool refused;
    };
    const QString sso = ssoToken();
    const QString velka = velkaToken();
    // The rows whose address has a query gain "&username=alice" when they are let through; those
    // with placeholders and no query gain nothing. Tokens depend on the host as it stands after
    // filling: "portal.test$username.evil.test" becomes "portal.testalice.evil.test", which is no
    // portal host, so $mam_token stays unfilled.
    const Row rows[] = {
        { "a remembered address gets a user name", QStringLiteral("https://portal.test/a?x=1"),
            QStringLiteral("https://portal.test/a?x=1&username=alice"), QString(), false },
        { "the token item of a portal page", QStringLiteral("https://portal.test/p?token=old"),
            QStringLiteral("https://portal.test/p?token=MAMTOKEN&username=alice"), QString(),
            false },
        { "the token item of another host stays", QStringLiteral("https://localhost/p?token=old"),
            QStringLiteral("https://localhost/p?token=old&username=alice"), QString(), false },
        // The tokens carry the time they were made: read by their form below.
        { "placeholders at a portal host",
            QStringLiteral("https://portal.test/j/$sso_token/$velka_token/$mam_token/$language/"
                           "$username/$browserType"),
            QStringLiteral("tokens"), QString(), false },
        { "placeholders at another host keep the tokens out",
            QStringLiteral("https://localhost/j/$sso_token/$velka_token/$mam_token/$language/"
                           "$username"),
            QStringLiteral("https://localhost/j/$sso_token/$velka_token/$mam_token/en/alice"),
            QString(), false },
        { "a user name cannot move a token to another host",
            QStringLiteral("https://portal.test$username.evil.test/$mam_token"),
            QStringLiteral("https://portal.testalice.evil.test/$mam_token"), QString(), false },
        { "$sso_token at the very start stays", QStringLiteral("$sso_token"), QString(), QString(),
            true },
        { "encoded browsertype=local goes to the browser",
            QStringLiteral("https://portal.test/l?a=browsertype%3Dlocal"), QString(),
            QStringLiteral("https://portal.test/l?a=browsertype%3Dlocal&username=alice"), false },
        { "browsertype=none is refused", QStringLiteral("https://portal.test/n?browsertype=none"),
            QString(), QString(), true },
        { "a script address is refused", QStringLiteral("javascript:alert(1)"), QString(),
            QString(), true },
        { "a file address is refused", QStringLiteral("file:///etc/passwd"), QString(), QString(),
            true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CKXNumberServiceWebView *view = makeView();
        QList<CSNPushMsgListItem> one { article("first", row.address.toStdString(), 2, 5) };
        view->GetNumberServiceContentHtml(QString(), one, nullptr, DIV_TYPE_CENTER);
        // The two recorders belong to the fixture and outlast a row, so they are emptied before
        // the click.
        m_opened.clear();
        m_shell->clear();
        // Made before the click, so that a box raised while the link is handled is recorded, and
        // made anew for each row, so that the count is that row's own.
        kxclienttest::BoxAnswers boxes;
        click(QStringLiteral("@KXLINK:opensnurl,2,1:1"));
        if (row.opened.isEmpty()) {
            EXPECT_TRUE(m_opened.isEmpty());
        } else {
            ASSERT_EQ(m_opened.size(), 1);
            if (row.opened == QLatin1String("tokens")) {
                // Both tokens filled (their text may hold "/"), then the plain values.
                const QString url = m_opened[0].url;
                const QString head = QStringLiteral("https://portal.test/j/");
                // The values of $mam_token, $language, $username and $browserType, in the order
                // the row's address names them.
                const QString tail = QStringLiteral("/MAMTOKEN/en/alice/corvid");
                ASSERT_TRUE(url.startsWith(head) && url.endsWith(tail)) << url.toStdString();
                // Cutting by the known ends avoids splitting at "/", which the tokens themselves
                // may contain.
                const QString tokens = url.mid(head.size(), url.size() - head.size() - tail.size());
                // A "$" left over would mean that one of the two placeholders was not filled.
                EXPECT_FALSE(tokens.contains(QLatin1Char('$'))) << tokens.toStdString();
                // The samples were made earlier than the tokens in the address, so lengths are
                // compared loosely: at least half of each sample.
                EXPECT_GE(tokens.size(), sso.size() / 2 + velka.size() / 2);
            } else {
                EXPECT_EQ(m_opened[0].url.toStdString(), row.opened.toStdString());
            }
            EXPECT_EQ(m_opened[0].shareRange, 2);
            EXPECT_EQ(m_opened[0].articleTitle, QStringLiteral("first"));
            // The share address is the address before its values were filled.
            EXPECT_EQ(m_opened[0].shareUrl.toStdString(), row.address.toStdString());
        }
        if (row.browser.isEmpty()) {
            EXPECT_TRUE(m_shell->requests().isEmpty());
        } else {
            ASSERT_EQ(m_shell->requests().size(), 1);
            // Compared in encoded form, because the row expects "%3D" to reach the browser as it
            // was written.
            EXPECT_EQ(m_shell->requests().first().url.toString(QUrl::FullyEncoded).toStdString(),
                row.browser.toStdString());
        }
        EXPECT_EQ(boxes.seen.size(), row.refused ? 1 : 0);
        // The EXPECT above does not end the test, so a missing box must not lead to reading an
        // empty list.
        if (row.refused && !boxes.seen.isEmpty()) {
            EXPECT_EQ(boxes.seen.first().size, QSize(344, 178));
        }
    }

    // A target that is an address rather than a position is the address itself.
    makeView();
    m_opened.clear();
    click(QStringLiteral("@KXLINK:opensnurl,2,9:https://elsewhere.test/p?q=1"));
    ASSERT_EQ(m_opened.size(), 1);
    // An address given in the link itself gains the user name just as a remembered one does.
    EXPECT_EQ(m_opened[0].url.toStdString(), "https://elsewhere.test/p?q=1&username=alice");
    EXPECT_FALSE(m_opened[0].hasArticle);
}

// The card's address holds browsertype=none, which is refused. The click must still take the
// unread mark off the page and set the read flag of the stored message, so both are checked after
// the box has appeared.
TEST_F(SNLinksTest, TodoLinkMarksTheCardReadEvenWhenRefused)
{
    CKXNumberServiceWebView *view = makeView();
    ASSERT_TRUE(waitLoaded());
    std::unique_ptr<CMessageItem> item(sntest::snMessage(
        QStringLiteral("todo-1"), 2, QString(), QStringLiteral("2026-03-04 10:00:00"), 0));
    ASSERT_TRUE(history()->addMessageHistory(item.get()));
    // Written through, so that the read state is read back from the file.
    ASSERT_TRUE(history()->saveCacheToDB());
    CSNPushListItem todo;
    todo.setSourceType("todo");
    QList<CSNPushMsgListItem> card { article(
        "Approve", "https://portal.test/t?browsertype=none", 0, 1, 1, 1) };
    // Here the HTML is put into the page, unlike in the tests above, because a real mouse click
    // needs a link that is laid out.
    element(QStringLiteral("body"))
        .appendInside(
            view->GetNumberServiceContentHtml(QString(), card, &todo, DIV_TYPE_CENTER, item.get()));
    ASSERT_EQ(count(QStringLiteral("div.snsmessage_cicle")), 1);

    // Clicked through the page: the page hands the link to the view.
    QObject::connect(view, &QWebView::linkClicked, view,
        [this, view](const QUrl &url) { view->OnLinkClicked(url, m_info); });
    kxclienttest::BoxAnswers boxes;
    const QWebElement anchor = element(QStringLiteral("a"));
    ASSERT_TRUE(
        anchor.attribute(QStringLiteral("href")).startsWith(QLatin1String("@KXLINK:opentodourl,")));
    // Until the page is laid out the link has an empty rectangle, and the centre of that would
    // send the click elsewhere.
    ASSERT_TRUE(kxtest::waitUntil([&anchor] { return !anchor.geometry().isEmpty(); }));
    const QPoint at = anchor.geometry().center();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(kxtest::waitUntil([&boxes] { return !boxes.seen.isEmpty(); }));
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(count(QStringLiteral("div.snsmessage_cicle")), 0);
    // The caller owns the returned record, so it goes into a unique_ptr.
    std::unique_ptr<CMessageItem> stored(
        history()->getMessageHistoryItem(QStringLiteral("todo-1")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->m_nReadedFlag, 1);
}
