// The logic every message view shares, over a recording view: paging and the separators, prompt
// bars and unread counting, read-notice queues, the download and id-change events.
#include "HistoryViewFixture.h"

#include "runtime/CIMEventBus.h"
#include "store/CMessageHistoryItems.h"
#include "store/messages/CIMMessageEvents.h"

using namespace historytest;

namespace {

// QStringList::mid clips at the end of the list, so a range that runs too far gives a shorter
// slice instead of an error.
QStringList slice(const QStringList &list, int from, int count)
{
    return list.mid(from, count);
}

// Leaves only the calls that frame a page, so a test can compare a page's structure without
// spelling out its ids.
QStringList withoutMessages(const QStringList &calls)
{
    QStringList out;
    for (const QString &c : calls) {
        if (!c.startsWith(QLatin1String("msg:")))
            out << c;
    }
    return out;
}

} // namespace

// The first page holds twenty messages, ids[5] to ids[24]. The last three are unread, so the
// separator falls after the seventeenth drawn message. The five older ones wait for ShowNextPage.
TEST_F(HistoryViewTest, TwentyFiveWithThreeUnreadPageAndSeparatorOnce)
{
    const QStringList ids = storeConversation(25, 3);
    RecordingView view;
    view.LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    // 17 read ones, the separator, the 3 unread; the load-more link above them.
    QStringList expected { "begin", "removeloadmore", "loadmore" };
    for (const QString &id : slice(ids, 5, 17))
        expected << "msg:" + id;
    expected << "separator";
    for (const QString &id : slice(ids, 22, 3))
        expected << "msg:" + id;
    expected << "end";
    EXPECT_EQ(view.calls, expected);
    // The oldest id is that of the oldest message fetched, not of the oldest drawn: it is already
    // ids[0] while the page starts at ids[5].
    EXPECT_EQ(view.m_strOldestMsgId, ids.first());

    view.calls.clear();
    view.ShowNextPage();
    // The five messages left fit on this page, so the old link is removed and no new one is drawn.
    // The separator does not come a second time either.
    expected = QStringList { "begin", "removeloadmore" };
    for (const QString &id : slice(ids, 0, 5))
        expected << "msg:" + id;
    expected << "end";
    EXPECT_EQ(view.calls, expected);

    view.calls.clear();
    view.ShowNextPage();
    // With nothing left to draw, a page is still opened and closed, but no link is touched.
    EXPECT_EQ(view.calls, (QStringList { "begin", "end" }));
}

// With nothing unread there is no message to put the separator in front of, so it comes after the
// newest one and still counts as shown.
TEST_F(HistoryViewTest, WithoutUnreadTheSeparatorFollowsTheFirstPage)
{
    const QStringList ids = storeConversation(3, 0);
    RecordingView view;
    view.LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    EXPECT_EQ(view.calls,
        (QStringList { "begin", "removeloadmore", "msg:" + ids[0], "msg:" + ids[1], "msg:" + ids[2],
            "separator", "end" }));
    EXPECT_TRUE(view.m_bSeparatorShown);
}

// One message over the limit of a hundred: ids[0] is left out, m_bHasMore records that there is
// more, and the oldest id becomes ids[1]. With 100 unread, the test below expects neither.
TEST_F(HistoryViewTest, AHundredAndOneUnreadKeepTheNewestHundred)
{
    const QStringList ids = storeConversation(101, 101);
    RecordingView view;
    view.LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    EXPECT_TRUE(view.m_bHasMore);
    EXPECT_EQ(view.m_strOldestMsgId, ids[1]);
    // Five pages of twenty, newest first; only the last shows the view-history link.
    QStringList all;
    for (int page = 0; page < 5; ++page) {
        if (page > 0)
            view.ShowNextPage();
        // 100 messages at 20 a page make pages 0 to 4. Pages 0 to 3 end with messages still to
        // draw and offer "loadmore"; page 4 has drawn the last of them and offers "openmore"
        // instead.
        EXPECT_EQ(withoutMessages(view.calls),
            (QStringList { "begin", "removeloadmore", page < 4 ? "loadmore" : "openmore", "end" }))
            << "page " << page;
        // Each page is older than the one before it, so it goes in front of what was collected.
        // That restores the store's order for the comparison with ids.mid(1). Clearing the calls
        // keeps one page's record out of the next.
        all = view.drawn() + all;
        view.calls.clear();
    }
    EXPECT_EQ(all, ids.mid(1));
    EXPECT_FALSE(view.m_bSeparatorShown);
}

// The upper edge that still fits: all hundred are held, so the oldest id is ids[0] and m_bHasMore
// stays false. The first page is the newest twenty, ids[80] to ids[99].
TEST_F(HistoryViewTest, ExactlyAHundredUnreadComeFromTheHistory)
{
    const QStringList ids = storeConversation(100, 100);
    RecordingView view;
    view.LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    EXPECT_FALSE(view.m_bHasMore);
    EXPECT_EQ(view.m_strOldestMsgId, ids.first());
    EXPECT_EQ(view.drawn(), ids.mid(80));
}

// The view is at its end but not active, so arriving messages count as unread. The count and the
// first unread id are kept in every row, even where the tip stays hidden: the mention row reaches
// 12, past the threshold of ten, and shows only the mention bar.
TEST_F(HistoryViewTest, UnreadTipShowsFirstAtTheTenthAndAMentionKeepsItHidden)
{
    struct Row
    {
        const char *name;
        bool mentionFirst;
        int messages;
        bool tipVisible;
    };
    const Row rows[] = {
        { "nine messages", false, 9, false },
        { "the tenth", false, 10, true },
        { "a visible mention bar", true, 12, false },
    };
    for (const Row &row : rows) {
        // A new view for each row, since the count and the first unread id build up inside the
        // view.
        RecordingView view(true);
        view.atBottom = true;
        view.active = false;
        view.SetGroupChat(true);
        for (int i = 0; i < row.messages; ++i) {
            auto item = received(QStringLiteral("g%1").arg(i), "team_g");
            if (row.mentionFirst && i == 0)
                item->m_listAtMembers = QStringList { "alice" };
            view.AppendMessage(item.get(), true);
        }
        // isVisibleTo asks whether the tip would show if the host did, so the check does not
        // depend on the host being on screen.
        EXPECT_EQ(view.m_pUnreadTip->isVisibleTo(&view.host), row.tipVisible) << row.name;
        EXPECT_EQ(view.m_nUnreadTipCount, row.messages) << row.name;
        EXPECT_EQ(view.m_strFirstUnreadId, QStringLiteral("g0")) << row.name;
        if (row.tipVisible) {
            EXPECT_EQ(view.m_pUnreadTip->shownText(), QStringLiteral("10 new messages"));
        }
        EXPECT_EQ(view.m_pAtMePrompt->isVisibleTo(&view.host), row.mentionFirst) << row.name;
    }
}

// The bar keeps the id of the message that raised it. It goes away in OnScrollCheck, which looks
// at the scroll position again.
TEST_F(HistoryViewTest, ANewMessageAwayFromTheBottomShowsTheNewMessageBar)
{
    RecordingView view(true);
    view.atBottom = false;
    auto item = received(QStringLiteral("p1"));
    item->m_strBody = QStringLiteral("<b>not bold</b>");
    view.AppendMessage(item.get(), true);
    EXPECT_TRUE(view.m_pNewMsgPrompt->isVisibleTo(&view.host));
    EXPECT_EQ(view.m_pNewMsgPrompt->messageId(), QStringLiteral("p1"));
    // Scrolled to the end, the next check hides it.
    view.atBottom = true;
    view.OnScrollCheck();
    EXPECT_FALSE(view.m_pNewMsgPrompt->isVisibleTo(&view.host));
}

// Of five different messages only two are queued: r1 for the single chat and r4 for the group,
// each once although appended twice. r2 is left out for its type and subtype, r3 because it is
// already read, and r5 because alice sent it herself.
TEST_F(HistoryViewTest, ReadNoticesAreQueuedOncePerMessageAndEmptiedBySending)
{
    RecordingView view;
    view.LoadMessages(QStringLiteral("bob"), JID_TYPE_USER);
    auto p2p = received(QStringLiteral("r1"));
    view.AppendMessage(p2p.get(), false);
    view.AppendMessage(p2p.get(), false);
    auto help = received(QStringLiteral("r2"));
    help->m_nType = 1;
    help->m_nSubType = 9;
    view.AppendMessage(help.get(), false);
    auto read = received(QStringLiteral("r3"));
    read->m_nReadedFlag = 1;
    view.AppendMessage(read.get(), false);
    auto group = received(QStringLiteral("r4"), "team_g");
    view.AppendMessage(group.get(), false);
    view.AppendMessage(group.get(), false);
    auto own = received(QStringLiteral("r5"), "team_d", QStringLiteral("alice"));
    view.AppendMessage(own.get(), false);

    EXPECT_EQ(view.m_listP2pReadIds, QStringList { "r1" });
    EXPECT_EQ(view.m_listGroupReadIds, QStringList { "r4" });
    EXPECT_EQ(view.lastP2pRead, -1);

    // The message must be in the store before the notices go out, or there would be no row to read
    // the flag back from.
    ASSERT_TRUE(history()->addMessageHistory(p2p.get()));
    view.SendReadNotices();
    EXPECT_TRUE(view.m_listP2pReadIds.isEmpty());
    EXPECT_TRUE(view.m_listGroupReadIds.isEmpty());
    // Read back from the table (a cached copy of the store does not carry its read flag).
    history()->saveCacheToDB();
    CMessageHistoryItems page;
    page.m_nCurPage = 0;
    page.m_nPageSize = 10;
    ASSERT_TRUE(history()->getMessageHistoryItems(QStringLiteral("bob"), JID_TYPE_USER, page));
    ASSERT_EQ(page.m_listItems.size(), 1);
    EXPECT_EQ(page.m_listItems.first()->m_nReadedFlag, 1);
    // The page holds plain pointers, which the caller has to delete.
    qDeleteAll(page.m_listItems);
}

// The ids and their senders sit in two lists that run in step, so at1 and bob share an index and
// both lists must be emptied together. Alice is already among the stored readers after
// AppendMessage, before anything is sent.
TEST_F(HistoryViewTest, AMentionIsQueuedForItsSenderAndStored)
{
    RecordingView view;
    view.SetGroupChat(true);
    auto item = received(QStringLiteral("at1"), "team_g");
    item->m_listAtMembers = QStringList { "alice", "carol" };
    ASSERT_TRUE(history()->addMessageHistory(item.get()));
    view.AppendMessage(item.get(), false);
    EXPECT_EQ(view.m_listAtReadIds, QStringList { "at1" });
    EXPECT_EQ(view.m_listAtReadSenders, QStringList { "bob" });
    // The store hands out an item that belongs to the caller, hence the unique_ptr.
    std::unique_ptr<CMessageItem> stored(history()->getMessageHistoryItem(QStringLiteral("at1")));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->m_listReadedMembers.contains(QStringLiteral("alice")));
    view.SendReadNotices();
    EXPECT_TRUE(view.m_listAtReadIds.isEmpty());
    EXPECT_TRUE(view.m_listAtReadSenders.isEmpty());
}

TEST_F(HistoryViewTest, DownloadAndIdChangeEvents)
{
    RecordingView view;
    // Two drawn places share the key m1|t1, message id before the bar and task id after it. One
    // event updates both through a single imagestate call.
    view.m_mapImageItems.insert(0, QStringLiteral("m1|t1"));
    view.m_mapImageItems.insert(1, QStringLiteral("m1|t1"));
    view.m_listImages = QStringList { "m1|tmp1", "m2|tmp1x", "m3|t3" };

    struct Row
    {
        const char *name;
        int fileType;
        int error;
        const char *task;
        const char *expected;
    };
    // The order of the rows matters. t9 matches no drawn picture and does nothing. The failure
    // reports state 0 but keeps the entries, so the later success can still report state 1. The
    // success removes them, so its repeat is silent. The voice clip needs no entry in the map.
    const Row rows[] = {
        { "a picture nobody drew", 0, 0, "t9", nullptr },
        { "a failed picture", 0, 1, "t1", "imagestate:0:m1|t1:/p/t1" },
        { "a picture", 0, 0, "t1", "imagestate:1:m1|t1:/p/t1" },
        { "the same picture again", 0, 0, "t1", nullptr },
        { "a voice clip", 1, 0, "v1", "voicestate:1:m1|v1" },
    };
    for (const Row &row : rows) {
        view.calls.clear();
        CIMMessageFileDownloadedEvent event;
        event.setMsgID(QStringLiteral("m1"));
        event.setTaskID(QLatin1String(row.task));
        event.setFilePath(QStringLiteral("/p/") + QLatin1String(row.task));
        event.setFileType(row.fileType);
        event.setErrorCode(row.error);
        view.HandleEvent(&event);
        EXPECT_EQ(view.calls, row.expected ? QStringList { row.expected } : QStringList())
            << row.name;
    }
    EXPECT_TRUE(view.m_mapImageItems.isEmpty());

    // The audio event carries the same old id as an entry of the image list, which shows that the
    // file type decides and not the id.
    CIMFileTaskIDChangedEvent voice;
    voice.setFileType(CIMFileTaskIDChangedEvent::MSG_FILE_AUDIO);
    voice.setOldID(QStringLiteral("tmp1"));
    voice.setNewID(QStringLiteral("srv1"));
    view.HandleEvent(&voice);
    EXPECT_EQ(view.m_listImages, (QStringList { "m1|tmp1", "m2|tmp1x", "m3|t3" }));
    CIMFileTaskIDChangedEvent picture;
    picture.setFileType(CIMFileTaskIDChangedEvent::MSG_FILE_IMAGE);
    picture.setOldID(QStringLiteral("tmp1"));
    picture.setNewID(QStringLiteral("srv1"));
    view.HandleEvent(&picture);
    // The old id is replaced inside an entry wherever it stands, so m2|tmp1x turns into m2|srv1x
    // as well.
    EXPECT_EQ(view.m_listImages, (QStringList { "m1|srv1", "m2|srv1x", "m3|t3" }));
}

// The part before the bar changes from the local id to the server's only when the send succeeded
// and the local id is not empty: local1|a becomes srv|a, and other|b keeps its name throughout.
TEST_F(HistoryViewTest, CompletionRenamesTheImageListOnlyOnSuccess)
{
    RecordingView view;
    view.m_listImages = QStringList { "local1|a", "other|b" };
    view.CompleteMessageEnd(QStringLiteral("local1"), false, QStringLiteral("srv"));
    EXPECT_EQ(view.m_listImages, (QStringList { "local1|a", "other|b" }));
    view.CompleteMessageEnd(QString(), true, QStringLiteral("srv"));
    EXPECT_EQ(view.m_listImages, (QStringList { "local1|a", "other|b" }));
    view.CompleteMessageEnd(QStringLiteral("local1"), true, QStringLiteral("srv"));
    EXPECT_EQ(view.m_listImages, (QStringList { "srv|a", "other|b" }));
}

TEST_F(HistoryViewTest, RichTextSplitsIntoTextEmojiPicturesAndLinks)
{
    RecordingView view;
    // A known emoji becomes its picture; a code without one stays as its character.
    view.InsertRichText(QStringLiteral("hi \U0001F604 see www.example.com"), QTextCharFormat());
    // The checks below index into the list, so too short a list has to stop the test here. How the
    // text between the emoji and the link is cut up is left open.
    ASSERT_GE(view.calls.size(), 4);
    EXPECT_EQ(view.calls[0], QStringLiteral("text:hi "));
    EXPECT_TRUE(view.calls[1].startsWith(QLatin1String("image:file://")))
        << view.calls[1].toStdString();
    EXPECT_TRUE(view.calls[1].endsWith(QLatin1String("emoji_1f604.png")));
    EXPECT_EQ(view.calls.last(), QStringLiteral("url:www.example.com"));

    view.calls.clear();
    // The code is a hexadecimal code point. 10ffff has no picture, so the character itself is
    // written as text.
    view.OnParseEmotion(QStringLiteral("10ffff"));
    EXPECT_EQ(
        view.calls, QStringList { QStringLiteral("text:") + QString::fromUcs4(U"\U0010FFFF") });
}

// True adds at the end and false at the front: a, then a b, then c a b. The last call brings a|1
// again, which neither doubles it nor moves it.
TEST_F(HistoryViewTest, ImageListKeepsEachItemOnce)
{
    RecordingView view;
    view.AddImageToList(QStringLiteral("a|1"), true);
    view.AddImageToList(QStringLiteral("b|2"), true);
    view.AddImageToList(QStringLiteral("c|0"), false);
    view.AddImageToList(QStringLiteral("a|1"), false);
    EXPECT_EQ(view.m_listImages, (QStringList { "c|0", "a|1", "b|2" }));
    view.m_mapLinkUrls.insert(1, QStringLiteral("http://a"));
    view.m_nNextLinkIndex = 2;
    view.ClearItemMaps();
    EXPECT_TRUE(view.m_mapLinkUrls.isEmpty());
    // Link numbers start at 1, so clearing the map also has to set the counter back.
    EXPECT_EQ(view.m_nNextLinkIndex, 1);
}
