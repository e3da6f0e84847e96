// The fragments of service-number messages as markup, and hostile pushed fields read back from
// the page they were put into.
#include "SNViewFixture.h"

#include "servicenumbers/CSNResults.h"

using sntest::article;
using sntest::SNViewTest;

namespace {

// One row of ArticleCardsByTable. The articles and the push id go into
// GetNumberServiceContentHtml; the expected and absent pieces are checked in the markup it
// returns, and the two counts against the view's link lists after the call.
struct CardRow
{
    const char *name;
    QList<CSNPushMsgListItem> articles;
    int pushId;
    // Order matters here: inOrder searches for each piece only behind the end of the one before.
    QStringList expected; // pieces of markup the card holds, in order
    QStringList absent;
    // Entries in JumpUrls() after the call. One card can add more than one, because a jump article
    // shown alone gets an entry for its title and picture and another for its detail row.
    int jumpUrls;
    int pushMessages;
};

// Whether the pieces stand in the text in this order.
bool inOrder(const QString &text, const QStringList &pieces, QString *missing)
{
    int from = 0;
    for (const QString &piece : pieces) {
        const int at = text.indexOf(piece, from);
        if (at < 0) {
            *missing = piece;
            return false;
        }
        // Skipping the whole match also lets the same piece be listed twice when two separate
        // occurrences are wanted.
        from = at + piece.size();
    }
    return true;
}

} // namespace

// Each expected body runs from the end of the opening tag to the closing span, so a doubled or
// lost break fails the row as surely as a missing escape.
TEST_F(SNViewTest, TextKeepsItsLineBreaksAndEscapes)
{
    CKXNumberServiceWebView *view = makeView();
    struct Row
    {
        const char *name;
        QString text;
        QString body;
    };
    // A "\r\n" pair must give one <br>, not two, and a trailing line feed still gives its own
    // <br>. The last row holds the double quote, ampersand and apostrophe; escaping the ampersand
    // after the quotes would turn &quot; into &amp;quot; and fail.
    const Row rows[] = {
        { "windows line ends", QStringLiteral("a<b\r\nc"), QStringLiteral(">a&lt;b<br>c</span>") },
        { "bare line feeds", QStringLiteral("x\ny\n"), QStringLiteral(">x<br>y<br></span>") },
        { "quotes and amp", QStringLiteral("\"q\"&'"),
            QStringLiteral(">&quot;q&quot;&amp;&apos;</span>") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString html = view->GetTextMessageHtml(QString(), row.text, DIV_TYPE_LEFT);
        EXPECT_TRUE(
            html.contains(QStringLiteral("<span style=\"border:0px;word-break:break-all; ")))
            << html.toStdString();
        EXPECT_TRUE(html.contains(row.body)) << html.toStdString();
    }
    // Plain text has no link target, so building it must leave both lists empty. Otherwise the
    // positions in later cards would shift.
    EXPECT_TRUE(view->JumpUrls().isEmpty());
    EXPECT_TRUE(view->PushMessages().isEmpty());
}

// Checks the layouts that come from the number of articles and from their link kind. A single
// article gets a title row and further rows below it, while several get a large first picture with
// the title over it and small rows for the rest.
TEST_F(SNViewTest, ArticleCardsByTable)
{
    const QString head = QStringLiteral(
        "<div class=\"snmessage\" align=\"center\"><table width=\"480\" cellpadding=\"0\" "
        "cellspacing=\"0\" style=\"background-color:#ffffff;\">");
    // Links carry 1-based list positions instead of addresses. In the first row the title and
    // picture share opensnurl position 1 and the detail row uses position 2, hence two entries per
    // list. An opensncontent link reads order, push id, position, message id: push 7 with article
    // 88 gives "1,7,1:88". In the last row article C has an address, yet its third argument is 1
    // and not 2, so it becomes a content link and only A adds a jump address.
    const CardRow rows[] = {
        { "one jump article adds two entries to each list",
            { article("T", "https://p/a", 2, 5, 1, 0, "S", "http://i/b.png") }, 9,
            { head,
                QStringLiteral("<tr><td colspan=2><a href=\"@KXLINK:opensnurl,1,1:1\"><div><span "
                               "class=\"snmessage_todo_title\">T</span></div></a></td></tr>"),
                QStringLiteral(
                    "<tr><td colspan=2><a href=\"@KXLINK:opensnurl,1,1:1\"><img "
                    "src=\"http://i/b.png\" width=\"480\" height=\"280\"/></a></td></tr>"),
                QStringLiteral("<span class=\"snmessage_summary\">S</span>"),
                QStringLiteral("<tr height=\"40\"> \t\t\t\t<td class=\"snmessageitem_td\" "
                               "width=\"380\"> \t\t\t\t<a href=\"@KXLINK:opensnurl,1,2:2\"><div>"
                               "<span class=\"snmessage_viewdetail\">"),
                QStringLiteral("</table></div>") },
            { QStringLiteral("opensncontent") }, 2, 2 },
        { "no jump and msgId 0: no link target, the not-supported row",
            { article("T", "", 0, 0, 1, 3) }, 9,
            { head,
                QStringLiteral("<tr><td colspan=2><div><span class=\"snmessage_todo_title\">T"
                               "</span></div></a></td></tr>"),
                QStringLiteral("<tr><td colspan=2><div><span class=\"snmessage_summary\"></span>"
                               "</div></a></td></tr>"),
                QStringLiteral("<tr><td colspan=2><div><span class=\"snmessage_time\">"),
                QStringLiteral("</table></div>") },
            { QStringLiteral("<a href"), QStringLiteral("<img") }, 0, 0 },
        { "a content article", { article("T", "", 0, 88, 1, 0, "S") }, 7,
            { QStringLiteral("<a href=\"@KXLINK:opensncontent,1,7,1:88\">") },
            { QStringLiteral("snmessage_viewdetail"), QStringLiteral("snmessage_time") }, 0, 1 },
        { "several articles: every one linked",
            { article("A", "https://p/a", 2, 1, 1, 0, "", "http://i/a.png"),
                article("B", "", 0, 0, 2),
                article("C", "https://p/c", 1, 4, 0, 0, "", "", "http://i/c.png") },
            3,
            { head,
                QStringLiteral("<tr><td colspan=2><a href=\"@KXLINK:opensnurl,1,1:1\"><div "
                               "style=\"padding-bottom:10px\"><div style=\"position:relative;\">"
                               "<img src=\"http://i/a.png\" width=\"480\" height=\"280\"/>"),
                QStringLiteral("<span class=\"snmessage_title_invert\">A</span></div></div></div>"
                               "</td></tr>"),
                QStringLiteral("<tr height=\"80\"><td class=\"snmessageitem_td\" width=\"380\">"
                               "<a href=\"@KXLINK:opensncontent,2,3,2:0\"><span "
                               "class=\"snmessage_summary_mutiline\">B</span></a></td>"),
                QStringLiteral("<a href=\"@KXLINK:opensncontent,0,3,3:4\">"),
                QStringLiteral("<img src=\"http://i/c.png\" width=\"60\" height=\"60\"/></a></td>"
                               "</tr>"),
                QStringLiteral("</table></div>") },
            {}, 1, 3 },
    };
    for (const CardRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Positions go on counting within one view, so each row needs a new one for its links to
        // start at 1.
        CKXNumberServiceWebView *view = makeView();
        // The row is const, so the call is given its own copy of the list.
        QList<CSNPushMsgListItem> articles = row.articles;
        CSNPushListItem push;
        push.setPushId(row.pushId);
        const QString html
            = view->GetNumberServiceContentHtml(QString(), articles, &push, DIV_TYPE_CENTER);
        QString missing;
        // inOrder has run before the message is put together, so missing already names the piece
        // that was not found.
        EXPECT_TRUE(inOrder(html, row.expected, &missing))
            << "missing " << missing.toStdString() << "\nin " << html.toStdString();
        for (const QString &piece : row.absent)
            EXPECT_FALSE(html.contains(piece)) << piece.toStdString();
        EXPECT_EQ(view->JumpUrls().size(), row.jumpUrls);
        EXPECT_EQ(view->PushMessages().size(), row.pushMessages);
    }
}

// A link finds its address by position, so the lists must keep growing while earlier cards are on
// the page. Starting again at 1 for each message would make new links share positions with older
// ones.
TEST_F(SNViewTest, LinkPositionsGrowAcrossMessagesUntilReset)
{
    CKXNumberServiceWebView *view = makeView();
    // The returned markup is dropped on purpose: building it is enough to fill the lists, without
    // appending anything to the page. Two cards with two entries each make four.
    for (int i = 0; i < 2; ++i) {
        QList<CSNPushMsgListItem> one { article("T", "https://p/a", 2, 5) };
        view->GetNumberServiceContentHtml(QString(), one, nullptr, DIV_TYPE_CENTER);
    }
    EXPECT_EQ(view->JumpUrls().size(), 4);
    QList<CSNPushMsgListItem> one { article("T", "https://p/a", 2, 5) };
    // Four entries are already there, so the title link of the third card takes position 5. The
    // null push shows that these links need no push id.
    EXPECT_TRUE(view->GetNumberServiceContentHtml(QString(), one, nullptr, DIV_TYPE_CENTER)
                    .contains(QStringLiteral("@KXLINK:opensnurl,1,5:5")));
    // Resetting empties both lists together, so the positions in links made before it no longer
    // have entries behind them.
    view->ResetPage();
    EXPECT_TRUE(view->JumpUrls().isEmpty());
    EXPECT_TRUE(view->PushMessages().isEmpty());
}

TEST_F(SNViewTest, TodoCardsByReadState)
{
    struct Row
    {
        const char *name;
        // When false, no message is passed, as for a card in the history. The message id is then
        // empty both in the element id and in the link, which reads "1,:1" instead of "1,m1:1".
        bool withItem;
        int read;
        int openType;
        std::string jumpUrl;
        // The dot needs a message, a read flag of 0 and a link. The last two rows are unread as
        // well, but have no link and so no dot.
        bool dot;
        // Empty means the card must hold no anchor at all; the check below branches on this.
        QString link;
        int jumpUrls;
    };
    const Row rows[] = {
        { "unread and linked", true, 0, 1, "https://p/t", true,
            QStringLiteral("@KXLINK:opentodourl,1,m1:1"), 1 },
        { "read", true, 1, 1, "https://p/t", false, QStringLiteral("@KXLINK:opentodourl,1,m1:1"),
            1 },
        { "history, without item", false, 0, 1, "https://p/t", false,
            QStringLiteral("@KXLINK:opentodourl,1,:1"), 1 },
        { "openType 2: not linked", true, 0, 2, "https://p/t", false, QString(), 0 },
        { "no jump", true, 0, 1, "", false, QString(), 0 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CKXNumberServiceWebView *view = makeView();
        QList<CSNPushMsgListItem> one { article("Do it", row.jumpUrl, 0, 3, 1, row.openType) };
        CSNPushListItem push;
        push.setSourceType("todo");
        // The helper's result is held by a unique_ptr for the length of the row. The card call
        // gets only the raw pointer, or null for the history case.
        std::unique_ptr<CMessageItem> item(
            sntest::snMessage(QStringLiteral("m1"), 2, QString(), QString(), row.read));
        const QString html = view->GetNumberServiceContentHtml(
            QString(), one, &push, DIV_TYPE_CENTER, row.withItem ? item.get() : nullptr);
        EXPECT_TRUE(html.contains(row.withItem ? QStringLiteral("id=\"message_m1\"")
                                               : QStringLiteral("id=\"message_\"")));
        EXPECT_EQ(html.contains(QStringLiteral("snsmessage_cicle")), row.dot);
        if (row.link.isEmpty())
            EXPECT_FALSE(html.contains(QStringLiteral("<a href")));
        else
            EXPECT_TRUE(html.contains(row.link)) << html.toStdString();
        EXPECT_EQ(view->JumpUrls().size(), row.jumpUrls);
        // To-do links use the jump list alone. An entry in the push list would move the positions
        // of later content links.
        EXPECT_TRUE(view->PushMessages().isEmpty());
        // A summary-less card not linked with openType 2 says it cannot be opened.
        EXPECT_EQ(html.contains(QStringLiteral("snmessage_time")), row.openType == 2);
    }
    // Two articles make no to-do card.
    CKXNumberServiceWebView *view = makeView();
    // With two articles the result must contain neither a to-do card nor the usual article table,
    // so the check looks for the common part of their class names.
    QList<CSNPushMsgListItem> two { article("a"), article("b") };
    CSNPushListItem push;
    push.setSourceType("todo");
    EXPECT_FALSE(view->GetNumberServiceContentHtml(QString(), two, &push, DIV_TYPE_CENTER)
                     .contains(QStringLiteral("snmessage")));
}

// GetMessageHtml picks the fragment by the kind of the stored message: 0 is plain text, 1 a JSON
// reply, 2 a JSON push. An unknown kind, a body that does not parse or an unknown reply type gives
// an empty string.
TEST_F(SNViewTest, StoredMessagesByKind)
{
    CKXNumberServiceWebView *view = makeView();
    struct Row
    {
        const char *name;
        int kind;
        QString body;
        QString piece; // empty: no fragment
    };
    // Reply types are compared with case, so "Text" gives nothing where "text" gives a bubble. In
    // the push row the link "0,4,1:12" is made of order 0, as the JSON names none, push id 4, list
    // position 1 and message id 12. Position 1 holds only because all rows share one view and the
    // rows before it add no entries; a card placed earlier in the table would shift it.
    const Row rows[] = {
        { "own text", 0, QStringLiteral("hello"), QStringLiteral(">hello</span>") },
        { "text reply", 1,
            QStringLiteral("{\"code\":1,\"data\":{\"replyType\":\"text\",\"content\":\"hi\"}}"),
            QStringLiteral(">hi</span>") },
        { "image reply", 1,
            QStringLiteral(
                "{\"code\":1,\"data\":{\"replyType\":\"img\",\"content\":\"http://i/p.png\"}}"),
            QStringLiteral("<img class=\"img_br img_margin img_one\" src=\"http://i/p.png\"") },
        { "reply of another type", 1,
            QStringLiteral("{\"code\":1,\"data\":{\"replyType\":\"Text\",\"content\":\"hi\"}}"),
            QString() },
        { "reply that does not parse", 1, QStringLiteral("{not json"), QString() },
        { "image-text push", 2,
            sntest::pushBody(4, QStringLiteral("{\"title\":\"Art\",\"msgId\":12}")),
            QStringLiteral("@KXLINK:opensncontent,0,4,1:12") },
        { "push that does not parse", 2, QStringLiteral("]"), QString() },
        { "other kind", 5, QStringLiteral("x"), QString() },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<CMessageItem> item(
            sntest::snMessage(QStringLiteral("id"), row.kind, row.body, QString()));
        const QString html = view->GetMessageHtml(item.get());
        // Every string contains the empty string, so a row without a fragment must be checked with
        // isEmpty or it would pass whatever came back.
        if (row.piece.isEmpty())
            EXPECT_TRUE(html.isEmpty()) << html.toStdString();
        else
            EXPECT_TRUE(html.contains(row.piece)) << html.toStdString();
    }
}

// Puts markup into titles, summaries, addresses, texts and a message id, lets the web engine parse
// the result and then looks at the elements it made. This catches a broken quote or tag that a
// search in the markup string could miss.
TEST_F(SNViewTest, HostileFieldsStayTextInThePage)
{
    CKXNumberServiceWebView *view = makeView();
    // The fragments are added to the body of the loaded page, so nothing can be appended or
    // searched before loading ends.
    ASSERT_TRUE(waitLoaded());
    // Each payload element has its own id or tag name, which the selectors below look for, and the
    // script would change the page title if it ran.
    const std::string title = "<script>document.title='ran'</script><b id=\"t\">bold</b>";
    const std::string summary = "\"><img id=\"s\" src=x onerror=\"document.title='ran'\">";
    // The address closes an attribute and opens an element; the summary does the same with an
    // image. The picture address uses a scheme that is neither http nor https.
    QList<CSNPushMsgListItem> one { article(title, "https://p/a\"><i id=\"j\">", 2, 5, 1, 0,
        summary, "javascript:document.title='ran'") };
    // The large picture of the first article and the small one of the second go through different
    // parts of the layout, so each gets an unwanted scheme.
    QList<CSNPushMsgListItem> several { article(title, "", 0, 1, 1, 0, "", "data:text/html,x"),
        article("<u id=\"u\">x</u>", "", 0, 2, 1, 0, "", "", "file:///etc/passwd") };
    view->AppendImageTextReply(QString(), one, nullptr, DIV_TYPE_CENTER);
    view->AppendImageTextReply(QString(), several, nullptr, DIV_TYPE_CENTER);
    view->AppendTextReply(QString(), QStringLiteral("<i id=\"x\">no</i>"), DIV_TYPE_LEFT);
    view->AppendImageReply(QString(), QStringLiteral("\" onerror=\"x"), DIV_TYPE_LEFT);
    CSNPushListItem todo;
    todo.setSourceType("todo");
    QList<CSNPushMsgListItem> card { article(title, "https://p/t", 0, 1, 1, 1) };
    // The message id is hostile too, because a to-do card writes it into an element id and into
    // its link.
    std::unique_ptr<CMessageItem> item(
        sntest::snMessage(QStringLiteral("m\"><b id=\"m\">"), 2, QString(), QString(), 0));
    view->AppendReceivedMessage(item.get());
    QString html
        = view->GetNumberServiceContentHtml(QString(), card, &todo, DIV_TYPE_CENTER, item.get());
    // Inserting the card as raw markup makes the engine parse it in the same way as the other
    // fragments.
    frame()->findFirstElement(QStringLiteral("body")).appendInside(html);

    // If a field escaped its text or attribute, its element would exist in the page and the count
    // would not be 0.
    for (const char *selector : { "script", "b", "#t", "#s", "#j", "#u", "#x", "#m", "i", "u" })
        EXPECT_EQ(count(QLatin1String(selector)), 0) << selector;
    // The scripts and handlers above set this title, so it shows whether one ran, apart from which
    // elements exist.
    EXPECT_NE(frame()->title(), QStringLiteral("ran"));
    // Every picture address is http(s), one of ours, or empty.
    for (const QWebElement &img : frame()->findAllElements(QStringLiteral("img"))) {
        const QString src = img.attribute(QStringLiteral("src"));
        EXPECT_TRUE(src.isEmpty() || src.startsWith(QLatin1String("http://"))
            || src.startsWith(QLatin1String("https://")) || src.startsWith(QLatin1String("qrc:")))
            << src.toStdString();
        EXPECT_FALSE(img.hasAttribute(QStringLiteral("onerror")));
    }
    // The texts read back as they were pushed.
    const QWebElement titleSpan = element(QStringLiteral("span.snmessage_todo_title"));
    // The engine turns the entities back into characters, so equality proves that the text was
    // escaped exactly once: neither stripped nor escaped twice.
    EXPECT_EQ(titleSpan.toPlainText().toStdString(), title);
    EXPECT_EQ(
        element(QStringLiteral("span.snmessage_summary")).toPlainText().toStdString(), summary);
    EXPECT_EQ(element(QStringLiteral("span.snmessage_summary_mutiline")).toPlainText(),
        QStringLiteral("<u id=\"u\">x</u>"));
    // The link of the card still points at its own list entry.
    EXPECT_EQ(view->JumpUrls().first(), QStringLiteral("https://p/a\"><i id=\"j\">"));
}
