// The custom menu bar of a service number and the actions of its entries, in a window of its
// own over the message view.
#include "SNViewFixture.h"

#include "KxGrab.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/Localizer.h"
#include "servicenumbers/CKxSNMenu.h"
#include "servicenumbers/SNMenuActions.h"

#include <QAction>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

namespace {

CSNMenuActionItem action(int type, const QString &value)
{
    CSNMenuActionItem a;
    a.setType(type);
    a.setValue(value.toStdString());
    return a;
}

// Both lists may be left out, which gives an entry that neither acts nor has a pop-up of its own
// entries.
CSNMenuItem entry(const char *name, int type, const QList<CSNMenuActionItem> &actions = {},
    const QList<CSNMenuItem> &subItems = {})
{
    CSNMenuItem item;
    item.setName(name);
    item.setType(type);
    item.getActions() = actions;
    item.getSubItems() = subItems;
    return item;
}

// Filled by position in SetUp, so the fields keep the order of that brace list.
struct OpenedPage
{
    QString url;
    QString title;
    QString shareUrl;
    int shareRange = -1;
    bool article = false;
};

// The actions leave through separate openers, and the fixture records them apart: m_pages gets
// what SNMenuActions opens itself, m_viewPages what arrives through the view's link handler, and
// m_articles the ids asked for. A test can thus tell which way a link took, not just that a page
// opened.
class SNMenuTest : public sntest::SNViewTest
{
protected:
    void SetUp() override
    {
        SNViewTest::SetUp();
        if (HasFatalFailure())
            return;
        m_info.setSid(31);
        m_info.setTitle("Travel desk");
        // The three recorders are set through static calls and capture this fixture, so TearDown
        // has to clear each of them.
        SNMenuActions::setPageOpener(
            [this](const QString &url, const QString &title, const CSNListItemInfo &,
                const QString &shareUrl, int shareRange, const CSNPushMsgListItem *article) {
                m_pages.append({ url, title, shareUrl, shareRange, article != nullptr });
            });
        CKXNumberServiceWebView::SetPageOpener(
            [this](const QString &url, const QString &, const CSNListItemInfo &, const QString &,
                int, const CSNPushMsgListItem *) { m_viewPages.append(url); });
        SNMenuActions::setArticleRequester([this](int id) { m_articles.append(id); });
    }
    void TearDown() override
    {
        m_bar.reset();
        SNMenuActions::setPageOpener(nullptr);
        SNMenuActions::setArticleRequester(nullptr);
        CKXNumberServiceWebView::SetPageOpener(nullptr);
        SNViewTest::TearDown();
    }

    // A second call destroys the earlier bar, so pointers to that bar or its buttons end there.
    // The width is in real pixels and is not scaled here.
    CKxSNMenu *makeBar(const QList<CSNMenuItem> &items, int width = 300)
    {
        m_bar = std::make_unique<CKxSNMenu>();
        CSNCustomerMenu menu;
        menu.getMenuItems() = items;
        m_bar->SetMenu(menu);
        // The bar stands 500 pixels down, which leaves room above it for the pop-up.
        m_bar->setGeometry(100, 500, width, KxClient::scaled(50));
        m_bar->show();
        EXPECT_TRUE(kxtest::waitUntil([this] { return m_bar->windowHandle()->isExposed(); }));
        return m_bar.get();
    }

    // The texts of the view's body, in order.
    QString bodyText() const
    {
        // Non-breaking spaces become plain ones, so that texts can be searched for as they were
        // written.
        return element(QStringLiteral("body")).toPlainText().replace(QChar(0xA0), QLatin1Char(' '));
    }

    CSNListItemInfo m_info;
    std::unique_ptr<CKxSNMenu> m_bar;
    QList<OpenedPage> m_pages;
    QStringList m_viewPages;
    QList<int> m_articles;
};

// The bar is 300 wide with three buttons, so the third covers 200 to 300 and has its centre at
// 250. A pop-up 80 wide then starts at 250 - 40 = 210, and the y of 0 is the bar's upper edge,
// where the pop-up has to end.
TEST_F(SNMenuTest, ThePopUpSitsCentredOverItsButtonAboveTheBar)
{
    const QList<CSNMenuItem> subs { entry("Timetable", 1), entry("Fares", 3) };
    CKxSNMenu *bar = makeBar({ entry("News", 1, { action(3, QStringLiteral("hi")) }),
        entry("Help", 1, { action(3, QStringLiteral("help")) }),
        entry("More", 1, { action(3, QStringLiteral("never run")) }, subs) });
    ASSERT_EQ(bar->buttons().size(), 3);
    // The buttons share the bar equally.
    EXPECT_LE(qAbs(bar->buttons()[0]->width() - bar->buttons()[2]->width()), 1);
    EXPECT_EQ(bar->subMenuPosition(2, 80), QPoint(210, 0));

    QStringList chosen;
    QObject::connect(bar, &CKxSNMenu::menuClicked,
        [&](CSNMenuItem &item) { chosen << QString::fromStdString(item.getName()); });
    // A type-1 entry with sub-entries opens its pop-up instead of running its actions.
    QTest::mouseClick(bar->buttons()[2], Qt::LeftButton);
    CKxSNSubMenu *popup = bar->subMenu();
    ASSERT_TRUE(kxtest::waitUntil([&] { return popup->isVisible(); }));
    // The entry's own action, "never run", was passed over in favour of the pop-up.
    EXPECT_EQ(chosen.count(), 0);
    ASSERT_EQ(popup->actions().size(), 2);
    EXPECT_EQ(popup->actions()[0]->text(), QStringLiteral("Timetable"));
    // Worked out again with the pop-up's real width, since the 80 above was only a sample.
    const QPoint expected = bar->mapToGlobal(bar->subMenuPosition(2, popup->width()));
    EXPECT_EQ(popup->x(), expected.x());
    // The pop-up's lower edge meets the upper edge of the bar.
    EXPECT_EQ(popup->y() + popup->height(), expected.y());
    kxtest::grabToFile(bar, QStringLiteral("sn_menu_bar_10"));

    // A sub-entry is handed on whatever its type.
    popup->actions()[1]->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0], QStringLiteral("Fares"));
    // Triggering an action from code does not close the menu. It is hidden by hand, so that the
    // last check shows that "News" opened no pop-up.
    popup->hide();

    // A top-level entry with actions of its own goes out at once.
    QTest::mouseClick(bar->buttons()[0], Qt::LeftButton);
    EXPECT_EQ(chosen, (QStringList { QStringLiteral("Fares"), QStringLiteral("News") }));
    EXPECT_FALSE(popup->isVisible());
}

// The slots are called with indexes directly, which allows indexes that no button has. Each signal
// must carry the entry that was chosen, so the names are collected in order.
TEST_F(SNMenuTest, ChosenEntriesCarryTheirOwnRecord)
{
    CKxSNMenu *bar
        = makeBar({ entry("News", 1, { action(3, QStringLiteral("hi")) }), entry("Empty", 0),
            entry("More", 0, {}, { entry("Timetable", 2, { action(2, QStringLiteral("12")) }) }) });
    QStringList names;
    QObject::connect(bar, &CKxSNMenu::menuClicked,
        [&](CSNMenuItem &item) { names << QString::fromStdString(item.getName()); });
    bar->SLOT_SubMenuClicked(0);
    // Type 0 without sub-entries: an empty pop-up, nothing chosen.
    bar->SLOT_SubMenuClicked(1);
    EXPECT_TRUE(bar->subMenu()->actions().isEmpty());
    bar->subMenu()->hide();
    bar->SLOT_SubMenuClicked(2);
    // Index 0 counts within the pop-up of "More", so it means "Timetable" and not the bar's first
    // entry.
    bar->subMenu()->SLOT_SubMenuClicked(0);
    // Stale indexes after a rebuild do nothing.
    bar->SLOT_SubMenuClicked(3);
    bar->SLOT_SubMenuClicked(-1);
    // The pop-up has one entry, so index 1 is already past its end.
    bar->subMenu()->SLOT_SubMenuClicked(1);
    // "Empty", the pop-up's opening and the three stale indexes have added nothing.
    EXPECT_EQ(names, (QStringList { QStringLiteral("News"), QStringLiteral("Timetable") }));

    // A new menu replaces every button; the old ones go with the event loop.
    QPointer<QWidget> old = bar->buttons()[0];
    CSNCustomerMenu menu;
    menu.getMenuItems() = { entry("Only", 1) };
    bar->SetMenu(menu);
    ASSERT_EQ(bar->buttons().size(), 1);
    // The old buttons leave the splitter at once, although the objects are deleted later.
    EXPECT_EQ(bar->splitter()->count(), 1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return old.isNull(); }));
}

// A value is either a web address that starts with its scheme and names a host, or a JSON object
// whose "pcjumpurl" is a string. Other text is not supported, while a JSON array is ignored, which
// is a separate result: the run below shows no box for it.
TEST_F(SNMenuTest, LinkValuesAreReadSafely)
{
    struct Row
    {
        const char *value;
        SNMenuActions::LinkKind kind;
        const char *target;
    };
    const Row rows[] = {
        { "https://portal.example/a?b=1", SNMenuActions::WebAddress, "" },
        { "http://portal.example/", SNMenuActions::WebAddress, "" },
        // "http:" somewhere in the text does not make an address.
        { "see http://portal.example/", SNMenuActions::NotSupported, "" },
        { "javascript:alert(1)//http://x", SNMenuActions::NotSupported, "" },
        { "file:///etc/passwd?http:", SNMenuActions::NotSupported, "" },
        { "ftp://portal.example/", SNMenuActions::NotSupported, "" },
        { "http:", SNMenuActions::NotSupported, "" },
        { R"({"pcjumpurl":"@KXLINK:opensnurl,1:https://portal.example/j"})",
            SNMenuActions::JumpLink, "@KXLINK:opensnurl,1:https://portal.example/j" },
        { R"({"url":"https://portal.example/"})", SNMenuActions::NotSupported, "" },
        { R"({"pcjumpurl":5})", SNMenuActions::NotSupported, "" },
        { R"(["https://portal.example/"])", SNMenuActions::Ignored, "" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        // Made anew for each row, so that an empty target really means that this value set none.
        QString target;
        EXPECT_EQ(SNMenuActions::readLink(QString::fromUtf8(row.value), &target), row.kind);
        EXPECT_EQ(target, QString::fromUtf8(row.target));
    }
    struct Id
    {
        const char *value;
        int id;
    };
    // The whole text has to be a number: "4x" gives 0 just as "abc" does. A negative id is
    // returned as it is, and it is run() that leaves it out.
    for (const Id &row : { Id { "abc", 0 }, Id { "42", 42 }, Id { "-3", -3 }, Id { "4x", 0 } }) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(SNMenuActions::articleId(QString::fromLatin1(row.value)), row.id);
    }
}

// One entry holds eleven actions, so one run shows both their effects and their order. Type 3
// writes text, 4 adds a picture, 1 follows a link and 2 asks for an article; type 9 has no effect.
// The texts stand first and last, so finding the last one proves that nothing in between stopped
// the run.
TEST_F(SNMenuTest, AnEntrysActionsRunInOrder)
{
    CKXNumberServiceWebView *view = makeView();
    ASSERT_TRUE(waitLoaded());
    // In place before the run, since the refused link raises its box in the middle of it.
    kxclienttest::BoxAnswers boxes;
    const CSNMenuItem item = entry("All", 1,
        { action(3, QStringLiteral("First text")),
            action(4, QStringLiteral("https://portal.example/p.png")),
            action(1, QStringLiteral("javascript:alert('http:')")),
            action(1, QStringLiteral("https://portal.example/page?x=1")),
            action(1,
                QStringLiteral(R"({"pcjumpurl":"@KXLINK:opensnurl,1:https://portal.example/j"})")),
            action(1, QStringLiteral(R"({"pcjumpurl":"https://portal.example/k?a=1"})")),
            action(1, QStringLiteral("[1]")), action(2, QStringLiteral("abc")),
            action(2, QStringLiteral("-4")), action(9, QStringLiteral("x")),
            action(3, QStringLiteral("Last text")) });
    SNMenuActions::run(item, view, m_info);

    // The refused link showed its box; the actions after it still ran.
    ASSERT_EQ(boxes.seen.size(), 1);
    // The one box belongs to the "javascript:" link; the array "[1]" raised none.
    EXPECT_EQ(boxes.seen[0].text,
        Localizer::GetInstance()->Translate(QStringLiteral("IDS_SN_NOT_SUPPORT")));
    EXPECT_EQ(boxes.seen[0].size, QSize(344, 178));
    ASSERT_EQ(m_pages.size(), 1);
    EXPECT_EQ(m_pages[0].url, QStringLiteral("https://portal.example/page?x=1"));
    // A plain web address is shared as it is, with the share range 2 and no article.
    EXPECT_EQ(m_pages[0].shareUrl, m_pages[0].url);
    EXPECT_EQ(m_pages[0].title, QStringLiteral("Travel desk"));
    EXPECT_EQ(m_pages[0].shareRange, 2);
    EXPECT_FALSE(m_pages[0].article);
    // The jump link went through the view's link handler.
    ASSERT_EQ(m_viewPages.size(), 2);
    // A "pcjumpurl" that is a plain address goes through the view as well. Only the beginning is
    // compared, because the view's handler may add items such as the user name.
    EXPECT_TRUE(m_viewPages[1].startsWith(QStringLiteral("https://portal.example/k?a=1")))
        << m_viewPages[1].toStdString();
    EXPECT_TRUE(m_viewPages[0].startsWith(QStringLiteral("https://portal.example/j")))
        << m_viewPages[0].toStdString();
    // "abc" asks for article 0; a negative id asks for nothing.
    EXPECT_EQ(m_articles, QList<int> { 0 });
    const QString text = bodyText();
    ASSERT_TRUE(text.contains(QStringLiteral("First text"))) << text.toStdString();
    EXPECT_LT(
        text.indexOf(QStringLiteral("First text")), text.indexOf(QStringLiteral("Last text")));
    // The picture is found by its address in the page and does not have to load.
    EXPECT_EQ(count(QStringLiteral("img[src=\"https://portal.example/p.png\"]")), 1);
}

TEST_F(SNMenuTest, TheBarAtBothFactors)
{
    for (double factor : { 1.0, 1.5 }) {
        // The factor comes first, as the bar is then built and sized by it: 420 by 50 at factor 1,
        // and 630 by 75 at 1.5.
        KxClient::setUIFactor(factor);
        CKxSNMenu *bar
            = makeBar({ entry("News", 1), entry("Services", 0, {}, { entry("Timetable", 1) }),
                          entry("Help", 1) },
                KxClient::scaled(420));
        ASSERT_EQ(bar->buttons().size(), 3);
        EXPECT_EQ(bar->height(), KxClient::scaled(50));
        const QImage shot = kxtest::grabToFile(bar,
            QStringLiteral("sn_menu_bar_%1")
                .arg(factor > 1 ? QStringLiteral("15") : QStringLiteral("10")));
        // The dividers are drawn between the buttons in their grey.
        const int divider = bar->buttons()[1]->geometry().left() - 1;
        // The pixel just left of the second button, at half the bar's height, lies on the divider
        // and clear of any button's text.
        EXPECT_EQ(QColor(shot.pixel(divider, bar->height() / 2)), QColor(174, 179, 186));
    }
}

} // namespace
